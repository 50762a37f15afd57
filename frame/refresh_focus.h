#pragma once
// The windows' side of the refresh walk (frame/refresh.h): what holds the
// window the user works in, and its keyboard focus, through a refresh of the
// other views.
//
// As the walk begins it notes the window that has the keyboard (a child
// window of the main window, or a window of its own), the control in it, and
// the child window in front. When the walk ends with the keyboard or the
// front in another window, that window gets them back, on the control it
// last gave the focus to (a refresh of the user's own window may move its
// focus inside it). A window that closed meanwhile is not brought back.

// Installs the hold into the refresh walk (the main window's services do, as
// they are installed).
void Keep_the_users_window_through_refreshes();
