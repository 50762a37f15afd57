/*
 * Window-free rules for a press on a tag: whether it completes a double press, which reference
 * text it gives and what the pop-up's open entry says.
 */
#include "tagmap/mouse.h"



namespace tagmap_mouse {

bool Is_double_press(std::optional<qint64> last_ms, qint64 now_ms) {
    // Presses at 1000 and 1299 pair up, at 1000 and 1300 not; a time before the last press is no
    // double press.
    return last_ms && now_ms >= *last_ms && now_ms - *last_ms < kDoublePressMs;
}

QString Pressed_tag_reference(bool is_collection_map, const QString& collection, const QString& map_name,
                              const QString& title) {
    if (is_collection_map) return collection + QStringLiteral(": ") + title;
    return map_name + QLatin1Char('.') + title;
}

QString Open_entry_caption(bool is_top_map, bool is_collection_map, bool has_link_marker) {
    QString caption;
    if (is_top_map) caption = QStringLiteral("Open current collection");
    else if (is_collection_map) caption = QStringLiteral("Open current category");
    else if (has_link_marker) caption = QStringLiteral("Run current item");
    else return QString();
    return caption + QStringLiteral(" (ENTER or double click)");
}

}  // namespace tagmap_mouse

