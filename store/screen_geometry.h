#pragma once
// Measures of the screen and the taskbar in twips (15 per pixel).

int Taskbar_width();
int Taskbar_height();
bool Taskbar_is_vertical();
bool Taskbar_at_left();
// The screen less the taskbar.
int Usable_screen_width();
int Usable_screen_height();
