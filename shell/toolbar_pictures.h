#pragma once
// The pictures of the toolbar and of the menu form's picture array: SVG files
// of resources/icons, compiled into the program and drawn at the size asked
// for, each at its first paint unless drawn ahead.

#include <QIcon>
#include <map>
#include <vector>

// The design-time picture of an element of the menu form's picture array:
// collection icons (1-18, 43-45, large + 100), tool images (50-64, 69-70,
// large + 100), drag icons (71, 73), the default icon (0); null for the
// elements that hold none.
QIcon Design_picture(int element);
// The icon of the icon-only forms of slots 8, 12, 13, 14, 16, 17 and 43.
QIcon Form_icon(int slot);
// The program's own icon.
QIcon Program_icon();
// Draws the small pictures of the collections and of these tool images,
// which their design pictures then take instead of drawing them at their
// first paint.
void Draw_design_pictures_ahead(const std::vector<int>& tool_elements);
// Fills a picture array with the design-time elements.
void Fill_design_pictures(std::map<int, QIcon>& pic);
