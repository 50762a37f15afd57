#pragma once
// The shell's entry points for the session below it: the main window, the
// menu form and the help window as the opening, the lock, the end of the
// program and the database switch reach them (startup/shell_face.h).

// Installs them into the session's face. Called once before the first
// opening (the program's wiring, the test programs' main).
void Install_shell_entries();
