#pragma once
// What the menu form (shell/main_menu.h) and the toolbar (shell/toolbar.h)
// ask of the main window that carries them, beyond its face
// (frame/main_window_face.h). The main window builds both and provides these
// (shell/main_window.cpp); the two reach it only through its face and them.

// How the last click on the toolbar was made (the left button with Alt
// alone, with Ctrl alone); both are cleared as they are taken.
void Take_toolbar_click(bool& alt, bool& ctrl);
// Builds the main window afresh (after a preference that shapes it): unloads
// it, shows it again, starts the menu form's timer and hides the toolbar when
// the show-toolbar option is off. False when a view kept itself open.
bool Rebuild_main_window();
