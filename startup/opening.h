#pragma once
// Choosing and opening a database, then showing the main window.

// first_time: the program is starting (not switching database).
void start_or_restart(bool first_time);
