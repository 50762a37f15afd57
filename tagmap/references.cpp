// References between maps: a reference to this map or to the current item
// put on the clipboard; a reference row inserted into a map by pointing at
// another map (its title bar) or at one of its tags; and a new map made from
// the lines of the current tag's content.
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include "frame/item_commands.h"
#include "frame/messages.h"
#include "frame/refresh.h"
#include "frame/view_registry.h"
#include "platform/dialogs.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/tagmap_rows.h"
#include "store/utilities.h"
#include "tagmap/tag_rules.h"
#include "tagmap/tagmap_window.h"

void f_tagmap::m_build_reference_to_this_item_and_copy_it_to_clipboard_Click() {
    const int i = idx();
    const QString title = i >= 1 && i <= VL_nr_items ? tags_[i].title : QString();
    QGuiApplication::clipboard()->setText(tag_rules::Item_reference_text(VL_collection, VL_cat, title));
}

void f_tagmap::m_build_reference_to_this_map_and_copy_it_to_clipboard_Click() {
    QGuiApplication::clipboard()->setText(tag_rules::Map_reference_text(VL_collection, VL_cat));
}

void f_tagmap::m_insert_reference_to_another_map_Click() {
    if (VL_is_top_map) {
        platform::msgBox(QStringLiteral("Operation not allowed in top map."));
        return;
    }
    const platform::Answer a = platform::msgBox(
        QStringLiteral("To insert reference to another tag map, press OK and click on the top bar of the tag map to "
                       "be referred to.\nTo insert reference to a given item of a tag map, press OK and click on the "
                       "item to be referred to."),
        platform::Buttons::OkCancel, platform::Icon::None, QStringLiteral("Inserting reference to another map"));
    if (a == platform::Answer::Ok) GLB_pending_reference_slot = VL_slot;
}

bool f_tagmap::Complete_pending_reference(const QString& reference) {
    if (GLB_pending_reference_slot <= 0) return false;
    const int slot = GLB_pending_reference_slot;
    GLB_pending_reference_slot = 0;
    if (slot > kMaxTagMaps || !GLB_map_in_use[slot]) return false;
    if (slot == VL_slot) return false;  // pointing at the waiting map itself cancels
    const QString target_map = GLB_map_colcat[slot];
    const QString title = VL_is_top_map ? QStringLiteral("> ") + kTopMapName : QStringLiteral("> ") + reference;
    if (title.size() > kTitleFieldLength) {
        // The title field holds 255 characters: the reference is not written.
        Show_error(kErrFieldTooSmall, kFieldTooSmallText);
        return false;
    }
    const QString collection = Collection_of(target_map);
    const QString category = Is_collection_name(target_map) ? title : Category_of(target_map);
    if (Reference_row_exists(collection, category, title)) {
        platform::msgBox(QStringLiteral("Reference already present."));
        return false;
    }
    Insert_reference_row(collection, category, title);
    Refresh_views_except_map(VL_colcat);
    if (f_tagmap* waiting = Tag_map_in_slot(slot)) waiting->SetFocus();
    return true;
}

void f_tagmap::m_Create_items_from_content_Click() {
    const int i = idx();
    if (i < 1 || i > VL_nr_items) return;
    const qint64 nr = tags_[i].item_nr;
    QString collection, category;
    Create_category_from_lines(tags_[i].content, VL_collection, tags_[i].title, collection, category);
    if (collection.isEmpty() && category.isEmpty()) return;
    if (platform::msgBox(QStringLiteral("Do you want to replace content of current item with pointer to the new tag map?"),
                         platform::Buttons::YesNo, platform::Icon::Question) != platform::Answer::Yes)
        return;
    // The new map may have refreshed this one: find the tag again.
    for (int k = 1; k <= VL_nr_items; ++k) {
        if (tags_[k].item_nr != nr || nr == 0) continue;
        tags_[k].content = tag_rules::Map_reference_text(collection, category);
        VL_changed_content_nr = nr;
        Save_items();
        break;
    }
    Refresh_all_views();
}
