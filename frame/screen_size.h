#pragma once
// The screen and the taskbar in twips, read from the platform's screen
// service: no window is needed, so the rules of every part may use them.

int Taskbar_width();
int Taskbar_height();
bool Taskbar_is_vertical();
bool Taskbar_at_left();
// The screen less the taskbar.
int Usable_screen_width();
int Usable_screen_height();
