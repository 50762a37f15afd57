#pragma once
// The end of the program asked by the system (SIGTERM, SIGINT, SIGHUP: a
// logout, a shutdown, kill): the main window is closed as by its close box,
// so the views close and save their places and the program ends through its
// normal end. A second signal ends the program the system's way.
//
// Part of the session (startup/): the main window is reached through
// startup/shell_face.h.

// Installs the handler once; later calls do nothing.
void Close_main_window_on_termination();
