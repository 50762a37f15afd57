// From a map to other views: a table of the collection (filtered on the map's
// category and positioned on the current item, or starting with its search),
// random item views and random maps over the map, a category or the current
// tag. The map fills the hand-over variables and calls the view's opener.
#include <QFileInfo>

#include "frame/commands.h"
#include "frame/random_views.h"
#include "frame/view_registry.h"
#include "platform/dialogs.h"
#include "store/map_names.h"
#include "tagmap/tag_rules.h"
#include "tagmap/tagmap_window.h"

namespace {

// A view that is not part of this version says so instead of doing nothing.
bool available(ViewKind kind, const QString& /*name*/) {
    if (Has_view_factory(kind)) return true;
    Say_view_not_available(kind);
    return false;
}

}  // namespace

void f_tagmap::m_random_item_of_this_map_Click() {
    GLB_collection_idx = VL_collection_idx;
    GLB_view_title = VL_cat;
    if (VL_is_top_map) GLB_sql = tag_rules::All_items_sql(false);
    else if (VL_is_collection_map) GLB_sql = tag_rules::Items_of_collection_sql(VL_collection, false);
    else GLB_sql = VL_sql;
    GLB_sql_kind = HandedList::Items;  // the items of any map, whatever it lists
    if (!available(ViewKind::RandomItem, QStringLiteral("random item view"))) return;
    Open_random_items();
}

void f_tagmap::m_random_view_of_his_map_Click() {
    GLB_view_title = VL_cat;
    GLB_collection_idx = VL_collection_idx;
    if (VL_is_top_map) GLB_sql = tag_rules::All_items_sql(true);
    else if (VL_is_collection_map) GLB_sql = tag_rules::Items_of_collection_sql(VL_collection, true);
    else GLB_sql = VL_sql;
    GLB_sql_kind = HandedList::Items;  // the items of any map, whatever it lists
    if (!available(ViewKind::RandomMap, QStringLiteral("random map view"))) return;
    Open_random_map();
}

void f_tagmap::Random_items_of_selected_tag() {
    const int i = idx();
    if (i < 1 || i > VL_nr_items) return;
    const QString title = tags_[i].title;
    GLB_collection_idx = VL_collection_idx;
    GLB_sql = tag_rules::Items_with_title_sql(Collection_of(VL_colcat), Category_of(VL_colcat), title);
    GLB_sql_kind = HandedList::Items;
    GLB_colcat = VL_colcat + QLatin1Char('.') + title;
    const QString& content = tags_[i].content;
    if (!content.isEmpty()) {
        const QFileInfo info(content);
        if (info.exists() && (info.isDir() || content.endsWith(QLatin1Char('/')))) GLB_selected_folder = content;
    }
    if (!available(ViewKind::RandomItem, QStringLiteral("random item view"))) return;
    Open_random_items();
}

void f_tagmap::Random_map_of_selected_category() {
    const int i = idx();
    if (i < 1 || i > VL_nr_items) return;
    const QString title = tags_[i].title;
    GLB_view_title = title;
    GLB_sql_kind = HandedList::Items;
    if (title.left(2).compare(QLatin1String("> "), Qt::CaseInsensitive) != 0) {
        GLB_collection_idx = VL_collection_idx;
        GLB_sql = tag_rules::Items_of_map_sql(VL_collection, title);
    } else {
        const QString name = title.mid(2);
        GLB_view_title = Category_of(name);
        GLB_collection_idx = Collection_index(Collection_of(name));
        GLB_sql = tag_rules::Items_of_map_sql(Collection_of(name), Category_of(name));
    }
    if (!available(ViewKind::RandomMap, QStringLiteral("random map view"))) return;
    Open_random_map();
}

void f_tagmap::Search_in_this_collection() {
    if (!available(ViewKind::Table, QStringLiteral("table view"))) return;
    GLB_find_pending = true;
    Open_table_view(VL_collection_idx);
}

void f_tagmap::m_table_view_of_this_map_Click() {
    GLB_request_text.clear();
    GLB_cat_filter.clear();
    GLB_title_filter.clear();
    GLB_target_item_nr = 0;
    if (!available(ViewKind::Table, QStringLiteral("table view"))) return;
    const int i = idx();
    const bool has_tag = i >= 1 && i <= VL_nr_items;
    if (VL_is_top_map) {
        Open_table_view(kAllCollectionsSlot);
    } else if (VL_is_collection_map) {
        GLB_cat_filter = has_tag ? tags_[i].title : QString();
        Open_table_by_collection_name(VL_collection);
    } else {
        GLB_cat_filter = VL_cat;
        GLB_target_item_nr = has_tag ? tags_[i].item_nr : 0;
        Open_table_by_collection_name(VL_collection);
    }
}
