#pragma once
// The mouse on the tags: what a press means (a double press within 0.3
// seconds opens the tag), and the drag state a press on a tag starts, shared
// with the windows a tag is dropped on.

#include <QString>
#include <QtGlobal>
#include <optional>

// Set when a tag drag starts (with the drag variables of frame/view_protocol.h):
// the press had SHIFT alone (the drop copies), and the slot of the map it came from.
inline bool GLB_drag_copy = false;
inline int GLB_drag_map_slot = 0;

namespace tagmap_mouse {

// Two presses less than this apart (monotonic clock) are a double press.
inline constexpr qint64 kDoublePressMs = 300;

// The press at now_ms is the second of a double press after the single press
// at last_ms (none before the first single press).
bool Is_double_press(std::optional<qint64> last_ms, qint64 now_ms);

// The reference a press offers to a map waiting for one: on a collection map
// the collection, ": " and the category; on the others the map name, "." and
// the tag's title.
QString Pressed_tag_reference(bool is_collection_map, const QString& collection, const QString& map_name,
                              const QString& title);

// The caption of the pop-up's open entry for the map kind; empty when the
// entry is hidden (an item without link marker).
QString Open_entry_caption(bool is_top_map, bool is_collection_map, bool has_link_marker);

}  // namespace tagmap_mouse
