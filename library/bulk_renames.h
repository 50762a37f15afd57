#pragma once
// The main panel's bulk renames over the files of a folder chosen in the
// folder dialog: a string added in front of the names, a leading string
// removed, pictures renamed to a numbered sequence.

void Add_string_to_file_names();
void Remove_string_from_file_names();
void Rename_files_to_sequence();
