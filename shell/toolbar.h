#pragma once
// The main window's toolbar: one button per shown collection and the tool
// buttons (calendar, global search, views of the active window, start maps,
// pad, image viewer, lock, print, general menu, toolbar preferences, close
// all). Its pictures are the menu form's picture array, made from the SVG
// files of resources/icons (shell/toolbar_pictures.h). The toolbar is the
// shell's (shell/): it reaches the main window that carries it through its
// face (frame/main_window_face.h) and shell/main_window_host.h.

#include <QString>
#include <QStringList>

#include "shell/toolbar_pictures.h"

// Builds the toolbar of the main window (its load calls it after the
// background colour); loads the menu form when it is not loaded.
void Build_toolbar();
// The keys of the toolbar's buttons, in toolbar order.
QStringList Toolbar_button_keys();
// A button's click: its command of the registry (frame/commands.h) runs
// through the guard with the Alt or Ctrl of the click; the toolbar takes no
// click from then until the event loop has had a turn after the command.
void Toolbar1_ButtonClick(const QString& key);
// The print button's dispatch.
void Toolbar_print();

// Draws the small pictures the toolbar's buttons may show, which its design
// pictures then take instead of drawing them at their first paint.
void Draw_toolbar_pictures_ahead();
