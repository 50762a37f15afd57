// The map window's items: loading them into the item vector, the refresh,
// the captions and the lists the preview box shows.
#include "frame/messages.h"
#include "tagmap/items.h"
#include <QWidget>
#include <optional>
#include "frame/item_export.h"
#include "frame/view_protocol.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/forms.h"
#include "startup/preferences.h"
#include "store/collections.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/session.h"
#include "store/tagmap_rows.h"
#include "store/text_rules.h"
#include "store/utilities.h"
#include "tagmap/tag_rules.h"
#include "tagmap/tagmap_window.h"

using namespace tagmap_items;

namespace {

// An invalid date is passed on as a null QVariant, so Format_item_line sees no date at all.
QVariant dateOrNull(const QDateTime& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

}  // namespace

// The index goes straight into tags_, whose loaded slots start at 1. The last argument of
// Format_item_line is true on the top and collection maps, where a tag is a name and not an item
// row. Ampersands are doubled because a Qt button reads a single one as the mark of a shortcut
// key.
QString f_tagmap::Tag_caption_text(int i) const {
    const bool kind = VL_is_top_map || VL_is_collection_map;
    return Double_ampersands(
        Format_item_line(tags_[i].title, tags_[i].content, dateOrNull(tags_[i].date_expiry), VL_collection_idx, kind));
}

void f_tagmap::clear_item_vector(int i) {
    tags_[i] = MapTag{};
}

// Fills tags_ from slot 1 and returns whether the tags must be built again. False does not mean
// success: a refused map and a caught error return it too. VL_nr_items is set only once a branch
// has filled its slots, so an error leaves the old count; -1 marks a map refused for its size.
bool f_tagmap::Load_items(const QString& /*name*/) {
    const int old = VL_nr_items;
    const bool renamed = VL_colcat.compare(GLB_renamed_to, Qt::CaseInsensitive) == 0;
    bool differs = false;
    // The caption the layout gave button i, when there is one.
    auto button_caption = [this](int i) -> std::optional<QString> {
        // A slot beyond pan, or a null entry in it, gives nullopt; the callers then skip the
        // caption test instead of counting a difference.
        if (i < static_cast<int>(pan.size()) && pan[i]) return pan[i]->text();
        return std::nullopt;
    };
    try {
        if (!VL_is_top_map && !VL_is_collection_map) {
            const MapItemOrder order = Map_item_order(VL_collection_idx);
            VL_sql = Category_map_sql(VL_collection, VL_cat, Map_item_order_clause(order));
            // The long contents the map holds: read again only when changed.
            QHash<qint64, QString> held;
            // Item number 0 is skipped because it identifies no row. After a refused load old is
            // -1 and the loop does not run.
            for (int k = 1; k <= old && k < kItemVectorSize; ++k)
                if (tags_[k].item_nr != 0 && tags_[k].content.size() > kLongContentBytes / 4)
                    held.insert(tags_[k].item_nr, tags_[k].content);
            std::vector<MapItemRow> stored;
            try {
                stored = Read_category_map_rows(VL_collection, VL_cat, order, &held);
            } catch (const platform::Error& e) {
                // Only a type mismatch in the Journal order of a named category has a fallback;
                // other errors are thrown on. The fallback replaces VL_sql along with the rows, so
                // commands that use this text follow the order the map shows.
                if (e.number() != platform::kErrTypeMismatch || order != MapItemOrder::JournalDate || VL_cat.isEmpty())
                    throw;
                VL_sql = Category_map_sql(VL_collection, VL_cat, kJournalFallbackOrder);
                stored = Read_category_map_rows(VL_collection, VL_cat, MapItemOrder::Title, &held);
                Set_hourglass(false);
                platform::msgBox(kJournalOrderMessage);
            }
            // The map's tags: rows of the category, or listing it among others.
            std::vector<MapTag> rows;
            rows.reserve(stored.size());
            for (MapItemRow& r : stored) {
                // Tested before the title is moved out of r. Rows dropped here do not count
                // towards the limits below.
                if (!Is_tag_of_category(r.cat, r.title, VL_cat)) continue;
                rows.push_back(MapTag{r.item_nr, std::move(r.title), std::move(r.content), std::move(r.item_id),
                                         std::move(r.mark), r.date_expiry, r.date_remind, r.date_notified});
            }
            const qint64 count = static_cast<qint64>(rows.size());
            if (count > kMaxTagsWhileLoading && VL_loading) {
                Set_hourglass(false);
                platform::msgBox(QStringLiteral("This map has too many tags (") + QString::number(count) +
                                 QStringLiteral(") and will not be open. You can still open it in table view."));
                // A negative count keeps a refused map apart from an empty one: at 0 Rinfresca
                // could write a filler row, while below 0 its rebuild step unloads the window.
                VL_nr_items = -1;
                return false;
            }
            if (count > kMaxTags) {
                Too_many_rows_note();
                rows.resize(kMaxTags);
            }
            int i = 0;
            for (const MapTag& row : rows) {
                ++i;
                if (i <= old && !differs) {
                    // Must run before tags_[i] is overwritten below. After the first difference
                    // the comparing stops but the copying goes on. Rows past old are not compared:
                    // from 5 tags to 7, the higher count alone makes Needs_rebuild return true.
                    differs = Tag_differs(tags_[i], row);
                    if (!differs) {
                        // The caption the tag would get now (the layout's rule).
                        if (const auto caption = button_caption(i)) {
                            const QString now = row.item_nr != 0 && row.title != kPlaceholderTitle
                                                    ? Double_ampersands(Format_item_line(
                                                          row.title, row.content, dateOrNull(row.date_expiry),
                                                          VL_collection_idx, false))
                                                    : Double_ampersands(row.title);
                            // This comparison is exact while Tag_differs ignores case, so a title
                            // changed from "milk" to "Milk" is noticed here.
                            differs = *caption != now;
                        }
                    }
                }
                tags_[i] = row;
            }
            VL_nr_items = i;
        } else if (VL_is_collection_map) {
            VL_sql = Collection_categories_sql(VL_collection);
            QStringList categories = Categories_in_order(VL_collection);
            if (categories.isEmpty()) {
                // A collection without rows gets its first category and item.
                Insert_first_collection_rows(VL_collection);
                categories = Read_collection_categories(VL_collection);
            }
            int i = 0;
            for (const QString& category : std::as_const(categories)) {
                const QString name = category.trimmed();
                // Tested before i is raised, so exactly kMaxTags categories are kept and the note
                // appears only when there is at least one more.
                if (i >= kMaxTags) {
                    Too_many_rows_note();
                    break;
                }
                ++i;
                if (i <= old && !differs) {
                    differs = tags_[i].item_nr != 0 || tags_[i].title.compare(name, Qt::CaseInsensitive) != 0 ||
                              !tags_[i].content.isEmpty();
                    // A category tag shows its name as it stands.
                    if (!differs)
                        if (const auto caption = button_caption(i)) differs = *caption != Double_ampersands(name);
                }
                tags_[i].item_nr = 0;
                tags_[i].title = name;
                tags_[i].content.clear();
            }
            VL_nr_items = i;
        } else {
            int i = 0;
            for (int k = 1; k <= 44; ++k) {
                // A skipped collection leaves no gap, so tag and collection numbers can drift
                // apart: with collection 2 hidden and 1 and 3 shown, collection 3 becomes tag 2.
                if (!GLB_coll_available[k] || !GLB_coll_visible[k]) continue;
                if (GLB_coll_mind_mgt[k] && !GLB_mind_mgt) continue;
                ++i;
                tags_[i].item_nr = 0;
                tags_[i].title = GLB_coll_name[k];
                tags_[i].content.clear();
            }
            VL_nr_items = i;
        }
    } catch (const std::exception& e) {
        Set_hourglass(false);
        Show_error(e);
        return false;
    }

    std::vector<QString> vanished;
    // Loading overwrites only the slots up to the new count, so the ones behind it still hold the
    // old titles. From 8 tags to 6, slots 7 and 8 are collected.
    for (int k = std::max(VL_nr_items + 1, 1); k <= old && k < kItemVectorSize; ++k) vanished.push_back(tags_[k].title);
    return Needs_rebuild(renamed || differs, VL_nr_items, old, vanished);
}

// Brings the window up to date: it follows a rename, loads the items, and lays the tags out again
// only when the load or the column count calls for it. It may unload the window on the way.
void f_tagmap::Rinfresca() {
    if (VL_closing) return;
    if (!GLB_renamed_from.isEmpty() && VL_colcat.compare(GLB_renamed_from, Qt::CaseInsensitive) == 0) {
        // A category renamed to a name no map name carries ("Dr. Smith"):
        // its map cannot follow, and closes rather than show another map.
        const QString to_collection = Collection_of(GLB_renamed_to);
        if (!tag_rules::Category_has_map_name(to_collection, tag_rules::Category_of_new_map_name(GLB_renamed_to))) {
            VL_colcat.clear();  // no place is kept for a map that no longer exists
            Unload();
            return;
        }
        VL_colcat = GLB_renamed_to;
        VL_cat = Category_of(VL_colcat);
        setWindowTitle(VL_cat);
    }
    // Comes after the rename block, so that VL_colcat already holds the new name when the
    // parameters are saved.
    Save_parameters();
    bool rebuild = false;
    bool filler_written = false;
    // Runs at most twice: the second pass reads back the filler row written by the first, and
    // filler_written stops a third.
    for (;;) {
        const bool changed = Load_items(VL_colcat);
        // A map emptied by a category delete closes, whether or not its tags
        // changed, and keeps no placeholder row.
        if (VL_nr_items == 0 && GLB_close_emptied_maps && !VL_is_top_map) {
            Unload();
            return;
        }
        if (changed) {
            rebuild = true;
            break;
        }
        if (VL_nr_items != 0) break;
        // An empty map keeps a filler row. The top map has no rows of its own,
        // and a map still empty after its filler is shown empty.
        if (VL_is_top_map || filler_written) break;
        Insert_map_placeholder(VL_collection, VL_cat);
        filler_written = true;
        Tag_hourglass_off();
    }
    // Unchanged tags still need a new layout when the column count no longer matches VL_grid_cols.
    if (!rebuild) rebuild = VL_nr_columns != VL_grid_cols;
    if (!rebuild) return;
    if (VL_nr_items >= 0) {
        bool force = false;
        Build_panels(force);
    } else {
        Unload();
    }
}

void f_tagmap::M_refresh_topic_Click() {
    Rinfresca();
}

// On the top map title names a collection and its categories are listed; elsewhere it is taken as
// a category of VL_collection. The number rises only for entries that are kept, so the list runs
// 1), 2), 3) without gaps, and an empty list reads "[void]".
QString f_tagmap::Get_item_list(const QString& title) {
    QString list;
    int n = 0;
    const QString heading = Heading_text(title);
    if (VL_is_top_map) {
        for (const QString& cat : Categories_in_order(title)) {
            if (cat.compare(heading, Qt::CaseInsensitive) == 0) continue;
            list += QString::number(++n) + QStringLiteral(") ") + cat + QStringLiteral("\r\n");
        }
    } else {
        for (const auto& [t, cat] : Titles_of_category_like(VL_collection, title)) {
            if (!Is_tag_of_category(cat, t, title)) continue;
            list += QString::number(++n) + QStringLiteral(") ") + t + QStringLiteral("\r\n");
        }
    }
    return list.isEmpty() ? QStringLiteral("[void]") : list;
}

void f_tagmap::Too_many_rows_note() {
    // The flag is set before the box opens, so a load that runs while the box is up does not open
    // a second one.
    if (told_vector_full_) return;
    told_vector_full_ = true;
    Set_hourglass(false);
    platform::msgBox(QStringLiteral("This map has more than ") + QString::number(kMaxTags) +
                     QStringLiteral(" tags: only the first ") + QString::number(kMaxTags) +
                     QStringLiteral(" are shown. You can see all of them in table view."));
}
