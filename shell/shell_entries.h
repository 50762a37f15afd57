#pragma once
// The shell's faces for the parts below it: the main window as the views, the
// placement and the session see it (frame/main_window_face.h), and the main
// window's load and unload, the menu form and the help window as the opening,
// the lock, the end of the program and the database switch reach them
// (startup/shell_face.h). Each is implemented once, here.

// Installs both faces. Called before the first opening (the program's
// wiring, the test programs' main, Install_main_window_services); a second
// call installs the same faces again.
void Install_shell_entries();
