// The menu of a storm tag: rename or delete its item, open it in the table,
// in its tag map or as a sticky note.
#include "storm/storm_window.h"

#include "frame/item_commands.h"
#include "frame/refresh.h"
#include "frame/view_protocol.h"
#include "frame/view_registry.h"
#include "platform/dialogs.h"
#include "store/item_rows.h"
#include "store/storm_rows.h"
#include "store/utilities.h"
#include "storm/window_support.h"

using namespace storm_window;

void f_storm::m_rename_tag_Click() {
    // Runs in two phases: everything up to the new title can still return with the captions
    // untouched; after that the caption, the focused label's fit and the other views are brought
    // up to date in turn.
    Storm_unfocus_tag();
    const auto item = Read_storm_item(Storm_popup_item_nr);
    if (!item) {
        platform::msgBox(QStringLiteral("Error"));
        return;
    }
    const QString old = item->title;
    QString renamed;
    Change_item_title(old, Storm_popup_item_nr, renamed);
    if (renamed.isEmpty()) return;
    Set_hourglass(true);
    // Captions carry a space on each side, so both texts are trimmed before the comparison, which
    // ignores case. The first match takes the new title. A picture tag's hidden label was sized to
    // its picture, so it keeps that size.
    if (!Storm_content_on) {
        for (int k = 1; k <= Storm_tag_count; ++k) {
            if (lab(k)->Caption().trimmed().compare(old.trimmed(), Qt::CaseInsensitive) == 0) {
                lab(k)->setCaption(QStringLiteral(" ") + renamed + QStringLiteral(" "));
                if (!Is_picture_tag(k)) lab(k)->adjustSize();
                break;
            }
        }
    }
    Storm_fit_tag_label(renamed);
    Refresh_all_views();
    update();
    Set_hourglass(false);
}

void f_storm::m_del_tag_Click() {
    const auto item = Read_storm_item(Storm_popup_item_nr);
    if (!item) return;
    if (platform::msgBox(QStringLiteral("Do you want to delete item \"") + item->title + QStringLiteral("\"?"),
                         platform::Buttons::YesNo, platform::Icon::None, QStringLiteral("Deleting item"), 2) !=
        platform::Answer::Yes)
        return;
    Set_hourglass(true);
    Delete_storm_item(item->item_nr);
    // A Tag that holds a picture path fails the conversion and is passed over. Hidden tags keep
    // their index, so the count and the other tags' numbers stay valid.
    for (int k = 1; k <= Storm_tag_count; ++k) {
        bool ok = false;
        const qint64 nr = lab(k)->Tag.toLongLong(&ok);
        if (ok && nr == item->item_nr) lab(k)->hide();
    }
    Refresh_all_views();
    update();
    Set_hourglass(false);
}

void f_storm::m_table_view_of_tag_Click() {
    // Tags of the TOP MAP carry item number 0 and have no item to open.
    if (Storm_popup_item_nr == 0) return;
    const auto item = Read_storm_item(Storm_popup_item_nr);
    if (!item) return;
    // The filters and the target item travel in globals, so they are set before the table is
    // opened.
    GLB_cat_filter = item->cat;
    GLB_title_filter.clear();
    GLB_target_item_nr = item->item_nr;
    Open_table_by_collection_name(item->collection);
}

void f_storm::m_map_view_of_tag_Click() {
    const auto item = Read_storm_item(Storm_popup_item_nr);
    if (!item) return;
    // Collection Books, category Novels and title Emma give "Books: Novels.Emma".
    Open_tag_map(item->collection + QStringLiteral(": ") + item->cat + QStringLiteral(".") + item->title);
}

void f_storm::m_sticky_note_of_tag_Click() {
    if (Storm_popup_item_nr == 0) return;
    // Read only to make sure the item still exists; the edit form gets just its number.
    if (!Read_storm_item(Storm_popup_item_nr)) return;
    Open_edit_form(Storm_popup_item_nr);
}
