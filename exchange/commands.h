#pragma once
// The exchange commands of the general menu and of the opening: the CSV
// export and import of all items and the database clean-up, with their
// dialogs, messages and progress window.

// "Export data as CSV file": asks for the file and writes every item.
void Export_csv();
// "Import data from CSV file": asks for the file and adds its items.
void Import_csv();
// The clean-up run by the opening every 30 days; reports nothing, and a
// failure removes nothing.
void Clean_up_database_now();
