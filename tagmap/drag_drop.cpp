// Tags dragged with the mouse: within a map they take the place of the tag
// they are dropped on; dropped on another map they move or copy their item
// there (a category tag of a collection map moves the whole category); on
// the main window's background they are deleted after a question.
//
// The drag is the program's own mouse tracking: the tag button that took the
// press follows the mouse and ends the drag at the release (or Esc).
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <optional>

#include "frame/refresh.h"
#include "frame/view_registry.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "shell/main_window_drop.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/session.h"
#include "store/tagmap_rows.h"
#include "store/utilities.h"
#include "tagmap/mouse.h"
#include "tagmap/tag_rules.h"
#include "tagmap/tagmap_window.h"

namespace {

constexpr int kOtherViewSlot = 9999;
constexpr long kErrDuplicateKey = 3022;

// Disables or enables the calendar window while it is open.
void enableCalendar(bool on) {
    if (!GLB_calendar_open) return;
    if (View* calendar = Single_view(ViewKind::Calendar))
        if (QWidget* w = calendar->window()) w->setEnabled(on);
}

void refreshCalendar() {
    if (!GLB_calendar_open) return;
    if (View* calendar = Single_view(ViewKind::Calendar)) calendar->perform(ViewAction::Refresh);
}

// The tag button under a global position, in any map window.
TagButton* tagAt(const QPoint& global_pos) {
    for (QWidget* w = QApplication::widgetAt(global_pos); w; w = w->parentWidget())
        if (auto* b = qobject_cast<TagButton*>(w)) return b;
    return nullptr;
}

}  // namespace

void f_tagmap::Apply_order(const std::vector<int>& order) {
    const int n = static_cast<int>(order.size()) - 1;
    const std::vector<tagmap_items::MapTag> old = tags_;
    for (int i = 1; i <= n; ++i) tags_[i] = old[order[i]];
}

bool f_tagmap::Reorder_tags(int target) {
    const int s = VL_drag_idx;
    if (s < 1 || s > VL_nr_items || target < 1 || target > VL_nr_items) return false;
    Apply_order(tag_rules::Move_order(VL_nr_items, s, target));
    return true;
}

void f_tagmap::Show_order(int target) {
    bool force = false;
    Build_panels(force);
    Select_tag(target);
}

void f_tagmap::Move_tag_to_position(int target) {
    if (!Reorder_tags(target)) return;
    Save_order();
    Show_order(target);
}

void f_tagmap::Prepare_move_of_last_tag() {
    VL_last_click_time = platform::monotonicMs();
    VL_last_activity = platform::now();
    GLB_drag_copy = false;
    GLB_drag_map_slot = VL_slot;
    GLB_drag_colcat = VL_colcat;
    VL_drag_idx = VL_nr_items;
    GLB_drag_item_nr = tags_[VL_nr_items].item_nr;
    GLB_drag_title = tags_[VL_nr_items].title;
}

QStringList f_tagmap::Categories_in_map_order() const {
    QStringList categories;
    if (!VL_is_collection_map) return categories;
    for (int i = 1; i <= VL_nr_items; ++i)
        categories << (tags_[i].title == kPlaceholderTitle ? QString() : tags_[i].title);
    return categories;
}

void f_tagmap::Pan_DragDrop(int Index) {
    if (VL_is_top_map) return;
    if (Index < 1 || Index > VL_nr_items) return;
    if (GLB_drag_view_item_nr != 0) {
        GLB_drag_item_nr = GLB_drag_view_item_nr;
        GLB_drag_view_item_nr = 0;
        GLB_drag_map_slot = kOtherViewSlot;
    }
    const QPointer<f_tagmap> self(this);

    if (GLB_drag_map_slot == VL_slot) {
        // A reorder within the map.
        if (VL_drag_idx == 0 || VL_drag_idx == Index) return;
        // The map's layout, the calendar and the tables reload: the hourglass
        // shows until all of them are done.
        const Tag_hourglass_hold hourglass;
        Move_tag_to_position(Index);
        refreshCalendar();
        VL_drag_idx = 0;
        Refresh_all_tables();
        if (self && !VL_closing) SetFocus();
        return;
    }

    if (GLB_drag_item_nr == 0) {
        // A category of a collection map: the whole category moves, without a question.
        if (!VL_is_collection_map) {
            platform::msgBox(
                QStringLiteral("Drag/drop is not allowed between a collection map and a non-collection map."));
            return;
        }
        QString from = Collection_of(GLB_drag_colcat);
        if (f_tagmap* source = Tag_map_in_slot(GLB_drag_map_slot)) from = source->VL_collection;
        // Every open window reloads: the hourglass shows meanwhile.
        const Tag_hourglass_hold hourglass;
        Move_category_rows(from, GLB_drag_title, VL_collection);
        Refresh_all_views();
        if (self && !VL_closing) SetFocus();
        return;
    }

    // An item: moved or copied into this map. A filler the grid added on a
    // collection map names no category.
    if (VL_is_collection_map && tags_[Index].title == kPlaceholderTitle &&
        !Map_rows_exist(VL_collection, kPlaceholderTitle))
        return;
    const qint64 dragged = GLB_drag_item_nr;
    const bool copy = GLB_drag_copy;
    const QString category = VL_is_collection_map ? tags_[Index].title : VL_cat;
    const QString collection = VL_collection;
    const qint64 after = VL_is_collection_map ? 0 : tags_[Index].item_nr;
    if (VL_is_collection_map) {
        enableCalendar(false);
        const platform::Answer a = platform::msgBox(
            QStringLiteral("Do you want to ") + (copy ? QStringLiteral("copy") : QStringLiteral("move")) +
                QStringLiteral(" item \"") + Get_item_title(dragged) + QStringLiteral("\" to category '") + category +
                QStringLiteral("' of collection '") + collection + QStringLiteral("'?"),
            platform::Buttons::OkCancel);
        if (a != platform::Answer::Ok) {
            enableCalendar(true);
            return;
        }
    }
    // From here the maps reload and every open window refreshes: the
    // hourglass shows until the drop is done, and goes before a message.
    std::optional<Tag_hourglass_hold> hourglass;
    hourglass.emplace();
    const auto row = Read_map_item(dragged);
    if (!row) {
        enableCalendar(true);
        hourglass.reset();
        platform::msgBox(QStringLiteral("Error 2000 09 11 1750"));
        return;
    }
    const QString title = row->title;
    try {
        try {
            if (copy) Copy_item_to_map(dragged, collection, category);
            else Move_item_to_map(dragged, collection, category, after);
        } catch (const platform::Error& e) {
            if (e.number() != kErrDuplicateKey) throw;
            enableCalendar(true);
            hourglass.reset();
            platform::msgBox(QStringLiteral("Duplicate item title"));
            if (self && !VL_closing) Rinfresca();
            return;
        }
        // The item is stored: this map shows it and writes its positions,
        // then every other window (the source map among them) reloads once.
        enableCalendar(true);
        const QString map_name = VL_colcat;
        Rinfresca();
        if (self && !VL_closing) {
            for (int i = 1; i <= VL_nr_items; ++i) {
                if (tags_[i].title.compare(title, Qt::CaseInsensitive) == 0) {
                    Select_tag(i);
                    break;
                }
            }
            Select_tag(VL_nr_items);
            Save_items();
        }
        Refresh_views_except_map(map_name);
        if (self && !VL_closing) SetFocus();
    } catch (...) {
        enableCalendar(true);
        hourglass.reset();
        // The map shows the store as it is again, then the guard reports the error.
        if (self && !VL_closing) platform::guarded([this] { Rinfresca(); });
        throw;
    }
}

bool Drop_on_tag_map(const QPoint& global_pos) {
    TagButton* target = tagAt(global_pos);
    if (!target || !target->Form() || target->Form()->VL_closing) return false;
    target->Form()->Pan_DragDrop(target->Index);
    return true;
}

void f_tagmap::Drag_move(const QPoint& global_pos) {
    Track_drag_over_main_window(pic_drag, global_pos);
}

void f_tagmap::Drag_release(const QPoint& global_pos) {
    const QPointer<f_tagmap> self(this);
    if (TagButton* target = tagAt(global_pos)) {
        f_tagmap* form = target->Form();
        const int index = target->Index;
        if (form == this && index == VL_drag_idx) {
            // Released where it was pressed: no drag.
            Drop_on_main_window(pic_drag, QPoint(-1000000, -1000000));
            return;
        }
        if (form && !form->VL_closing) form->Pan_DragDrop(index);
        if (self) Drop_on_main_window(pic_drag, QPoint(-1000000, -1000000));
        return;
    }
    if (Drop_on_calendar_window(global_pos)) {
        if (self) Drop_on_main_window(pic_drag, QPoint(-1000000, -1000000));
        return;
    }
    Drop_on_main_window(pic_drag, global_pos);
}

void f_tagmap::End_drag() {
    if (f_tagmap* source = Tag_map_in_slot(GLB_drag_map_slot)) {
        source->VL_drag_idx = 0;
        Track_drag_over_main_window(source->pic_drag, QPoint(-1000000, -1000000));
    }
    GLB_tag_drag_active = false;
    GLB_drag_colcat.clear();
    GLB_drag_title.clear();
    GLB_drag_item_nr = 0;
    GLB_drag_copy = false;
    GLB_drag_map_slot = 0;
}
