// Commands on a map as a whole: renaming it, deleting its rows, copying the
// items of another map into it, its titles to the clipboard, its text export,
// and the list of the other maps that hold an item with the current title.
#include <QPointer>

#include "frame/commands.h"
#include "frame/item_export.h"
#include "frame/refresh.h"
#include "frame/view_registry.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/session.h"
#include "store/tagmap_rows.h"
#include "store/utilities.h"
#include "tagmap/tag_rules.h"
#include "tagmap/tagmap_window.h"

void f_tagmap::Rename_map() {
    if (VL_is_top_map) {
        platform::msgBox(QStringLiteral("The top map cannot be renamed."));
        return;
    }
    if (VL_is_collection_map) {
        platform::msgBox(QStringLiteral("Collection maps cannot be renamed."));
        return;
    }
    const QPointer<f_tagmap> self(this);
    const QString answer =
        Input_box(QStringLiteral("New name of map?"), QStringLiteral("Changing map name"), VL_colcat).trimmed();
    if (!self || answer.isEmpty() || answer == VL_colcat) return;
    const QString collection = Collection_of(answer);
    if (!Is_collection(collection)) {
        platform::msgBox(QStringLiteral("Collection \"") + collection + QStringLiteral("\" does not exist."));
        return;
    }
    // The answer names a map: all of it after the colon is the category, a
    // point included ("Agenda: Dr. Smith" is the category "Dr. Smith", not the
    // item "Smith" of "Agenda: Dr").
    const bool has_colon = answer.contains(QLatin1Char(':'));
    const QString category = has_colon ? tag_rules::Category_of_new_map_name(answer) : Category_of(answer);
    const bool exists = has_colon ? Map_rows_exist(collection, category) : Map_has_items(answer, true);
    if (answer.compare(VL_colcat, Qt::CaseInsensitive) != 0 && exists) {
        platform::msgBox(QStringLiteral("Topic \"") + answer + QStringLiteral("\" already existing"));
        return;
    }
    Set_hourglass(true);
    try {
        Rename_map_rows(VL_collection, VL_cat, collection, category);
    } catch (...) {
        Set_hourglass(false);
        throw;
    }
    if (!tag_rules::Category_has_map_name(collection, category)) {
        // No map name carries the new category: this window closes, storing
        // nothing under a name no map opens, and the category's items show in
        // the table, as Enter shows them on the collection map.
        VL_colcat.clear();
        Unload_view(this);
        Refresh_all_views();
        Set_hourglass(false);
        Open_category_at_item(collection, category, 0);
        return;
    }
    VL_colcat = collection + QStringLiteral(": ") + category;
    VL_collection = collection;
    VL_collection_idx = Collection_index(collection);
    VL_cat = category;
    if (VL_slot >= 1 && VL_slot <= kMaxTagMaps) GLB_map_colcat[VL_slot] = VL_colcat;
    Save_parameters();
    Refresh_all_views();
    Set_hourglass(false);
    // The map opens anew under its new name; this window closes with it.
    Open_tag_map(VL_colcat);
}

void f_tagmap::Delete_map_rows() {
    if (VL_is_top_map) {
        platform::msgBox(QStringLiteral("Operation not allowed for top map."));
        return;
    }
    if (VL_is_collection_map) {
        platform::msgBox(QStringLiteral("Operation not allowed for collection maps."));
        return;
    }
    if (platform::msgBox(QStringLiteral("Do you really want to delete map \"") + VL_colcat + QStringLiteral("\"?"),
                         platform::Buttons::YesNo, platform::Icon::None, QStringLiteral("Deleting map"),
                         2) != platform::Answer::Yes)
        return;
    Set_hourglass(true);
    try {
        Delete_category_rows(VL_collection, VL_cat);
    } catch (...) {
        Set_hourglass(false);
        throw;
    }
    // No place is stored for a map that is gone.
    VL_colcat.clear();
    Unload_view(this);
    Refresh_all_views();
    Set_hourglass(false);
}

void f_tagmap::m_copy_items_from_another_map_Click() {
    if (VL_is_top_map) {
        platform::msgBox(QStringLiteral("Operation not allowed in top map."));
        return;
    }
    if (VL_is_collection_map) {
        platform::msgBox(QStringLiteral("Operation not allowed in collection map."));
        return;
    }
    if (platform::msgBox(QStringLiteral("To copy items from another tag map, press OK and click on the top bar of the "
                                        "tag map you want to copy the items from."),
                         platform::Buttons::OkCancel, platform::Icon::None,
                         QStringLiteral("Copying items from another map")) == platform::Answer::Ok)
        GLB_pending_copy_slot = VL_slot;
}

bool f_tagmap::Complete_pending_copy(const QString& /*map_name*/) {
    if (GLB_pending_copy_slot <= 0) return false;
    const int slot = GLB_pending_copy_slot;
    GLB_pending_copy_slot = 0;
    if (slot > kMaxTagMaps || !GLB_map_in_use[slot] || slot == VL_slot) return false;
    const QString destination = GLB_map_colcat[slot];
    const QString to_collection = Collection_of(destination), to_category = Category_of(destination);
    if (!Map_rows_exist(to_collection, to_category)) return false;
    Copy_missing_items(VL_collection, VL_cat, to_collection, to_category);
    Refresh_all_views();
    if (!VL_closing) SetFocus();
    return true;
}

void f_tagmap::m_copy_items_to_clipboard_Click() {
    Copy_items_to_clipboard(VL_sql, VL_sql_kind(), VL_collection);
}

void f_tagmap::m_export_map_to_wordpad_Click() {
    Print_items_to_text_file(VL_sql, VL_sql_kind(), VL_collection);
}

void f_tagmap::m_show_other_topics_with_similar_item_Click() {
    const int i = idx();
    if (i < 1 || i > VL_nr_items) return;
    QList<Map_list_item> items;
    QStringList list = Other_maps_with_title(tags_[i].title, VL_collection, VL_cat, &items);
    if (list.size() > kMaxMapListEntries) {
        list = list.mid(0, kMaxMapListEntries);
        items = items.mid(0, kMaxMapListEntries);
    }
    GLB_map_list = list;
    GLB_map_list_items = items;
    GLB_map_list_count = static_cast<int>(list.size());
    if (GLB_map_list_count == 0) {
        platform::msgBox(QStringLiteral("No other maps exist with same item."));
        return;
    }
    if (!Has_view_factory(ViewKind::MapList)) {
        Say_view_not_available(ViewKind::MapList);
        return;
    }
    Show_single_view(ViewKind::MapList);
}
