// Moving along the links between maps: the parent map, the child maps (the
// collections of the top map, the categories of a collection, the categories
// named by a category map's items and the maps its reference tags point to),
// and the maps whose items refer to this one.
#include <QAction>
#include <QPointer>

#include "frame/commands.h"
#include "frame/view_registry.h"
#include "platform/dialogs.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/session.h"
#include "store/tagmap_rows.h"
#include "store/text_rules.h"
#include "tagmap/params.h"
#include "tagmap/tag_rules.h"
#include "tagmap/tagmap_window.h"

namespace {

bool isReference(const QString& title) {
    return title.left(2).compare(QLatin1String("> "), Qt::CaseInsensitive) == 0;
}

// The maps opened so far by the child-map opening under way, the map that
// started it first. Maps that open their child maps when they open can refer
// to each other round a loop; a map already reached is not opened again, so
// the opening ends and every map of the loop stays open once.
QStringList& openingChain() {
    static QStringList chain;
    return chain;
}

// Adds the map to the chain; false when it was there already.
bool joinChain(const QString& map_name) {
    for (const QString& reached : std::as_const(openingChain()))
        if (Same_map_name(reached, map_name)) return false;
    openingChain() << map_name;
    return true;
}

}  // namespace

void Open_category_at_item(const QString& collection, const QString& category, qint64 item_nr) {
    if (tag_rules::Category_has_map_name(collection, category)) {
        GLB_select_item_nr = item_nr;
        Open_tag_map(collection + QStringLiteral(": ") + category);
        GLB_select_item_nr = 0;
        return;
    }
    if (!Has_view_factory(ViewKind::Table)) {
        Say_view_not_available(ViewKind::Table);
        return;
    }
    GLB_request_text.clear();
    GLB_cat_filter = Trim_blanks(category);
    GLB_title_filter.clear();
    GLB_target_item_nr = item_nr;
    Open_table_by_collection_name(collection);
}

void f_tagmap::Open_parent_map() {
    if (VL_is_top_map) {
        platform::msgBox(QStringLiteral("Top map has no parent map."));
        return;
    }
    if (VL_is_collection_map) Open_top_map();
    else Open_tag_map(VL_collection);
}

void f_tagmap::Open_all_child_maps() {
    // The titles as they are now: every opening may refresh this map.
    std::vector<QString> titles;
    for (int i = 1; i <= VL_nr_items; ++i) titles.push_back(tags_[i].title);
    const bool top = VL_is_top_map;
    const QString collection = VL_collection;
    struct ChainRun {
        bool first = openingChain().isEmpty();
        ~ChainRun() {
            if (first) openingChain().clear();
        }
    } run;
    joinChain(VL_colcat);
    auto open = [](const QString& map_name) {
        if (joinChain(map_name)) Open_tag_map(map_name);
    };
    for (const QString& t : titles) {
        if (top) {
            open(t);
        } else if (isReference(t)) {
            const QString r = t.mid(2);
            if (Map_has_items(r, true)) open(r);
        } else if (tag_rules::Category_has_map_name(collection, t)) {
            // A title with a point names an item of another map, not a child.
            const QString r = collection + QStringLiteral(": ") + t;
            if (Map_has_items(r, false)) open(r);
        }
    }
}

void f_tagmap::Close_child_maps() {
    std::vector<QString> children;
    for (int i = 1; i <= VL_nr_items; ++i) {
        const QString& t = tags_[i].title;
        if (VL_is_top_map) children.push_back(t);
        else if (isReference(t)) children.push_back(t.mid(2));
        else children.push_back(VL_collection + QStringLiteral(": ") + t);
    }
    for (const QString& child : children)
        for (int j = 1; j <= GLB_map_count; ++j)
            if (GLB_map_in_use[j] && GLB_map_forms[j] != this &&
                GLB_map_colcat[j].compare(child, Qt::CaseInsensitive) == 0)
                Unload_view(GLB_map_forms[j]);
}

void f_tagmap::m_auto_open_child_topics_Click() {
    VL_open_child_maps = VL_open_child_maps ? 0 : -1;
    m_auto_open_child_topics->setChecked(VL_open_child_maps != 0);
    Set_map_param(VL_colcat, tagmap_params::kOpenChildMaps, VL_open_child_maps ? QStringLiteral("-1") : QStringLiteral("0"));
}

void f_tagmap::Open_referring_maps() {
    // Each referring item by its row, not by its "map.title" line: a category
    // or a title may hold points of its own ("Dr. Smith", "etc.").
    QList<qint64> referring;
    Find_references_to_map(VL_colcat, &referring);
    for (const qint64 nr : std::as_const(referring)) {
        const std::optional<MapItemRow> row = Read_map_item(nr);
        if (row) Open_category_at_item(row->collection, row->cat, nr);
    }
}
