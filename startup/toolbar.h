#pragma once
// The main window's toolbar: one button per shown collection and the tool
// buttons (calendar, global search, views of the active window, start maps,
// pad, image viewer, lock, print, general menu, toolbar preferences, close
// all). Its pictures are the menu form's picture array, made here from the
// SVG files of resources/icons (compiled into the program).

#include <QIcon>
#include <QString>
#include <QStringList>

class f_ghost;

// Builds the toolbar of the main window (its load calls it after the
// background colour); loads the menu form when it is not loaded.
void Build_toolbar();
// The keys of the toolbar's buttons, in toolbar order.
QStringList Toolbar_button_keys();
// A button's click: its command of the registry (store/commands.h) runs
// through the guard with the Alt or Ctrl of the click; the toolbar takes no
// click from then until the event loop has had a turn after the command.
void Toolbar1_ButtonClick(const QString& key);
// The print button's dispatch.
void Toolbar_print();

// The design-time picture of an element of the menu form's picture array:
// collection icons (1-18, 43-45, large + 100), tool images (50-64, 69-70,
// large + 100), drag icons (71, 73), the default icon (0); null for the
// elements that hold none.
QIcon Design_picture(int element);
// The icon of the icon-only forms of slots 8, 12, 13, 14, 16, 17 and 43.
QIcon Form_icon(int slot);
// The program's own icon.
QIcon Program_icon();
// Draws the small pictures the toolbar's buttons may show, which its design
// pictures then take instead of drawing them at their first paint.
void Draw_toolbar_pictures_ahead();
// Fills the design-time elements of the menu form's picture array.
void Fill_design_pictures(f_ghost& form);
