#pragma once
// The text of a plain text box as the user sees and typed it: shared by every
// window that edits an item's text (platform/text_box.h).

#include "platform/text_box.h"
