// The mouse on the tags of a map window: presses, double presses, the
// pop-up of a right press, and opening the current tag.
#include "frame/messages.h"
#include "tagmap/mouse.h"
#include <algorithm>
#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include "frame/commands.h"
#include "frame/hot_keys.h"
#include "frame/item_commands.h"
#include "frame/item_running.h"
#include "frame/view_registry.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/tagmap_rows.h"
#include "store/utilities.h"
#include "tagmap/tag_rules.h"
#include "tagmap/tagmap_window.h"

using namespace tagmap_mouse;

namespace {

// Case is ignored, so "link=" in a content counts as "LINK=".
bool startsWith(const QString& text, const char* prefix) {
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// Clears a flag on every way out of a scope.
struct FlagGuard {
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    bool& flag_;
};

// Whether the collection still has rows in the category (blanks around a
// stored name ignored, as the collection map shows it).
bool Has_category(const QString& collection, const QString& category) {
    const QStringList stored = Read_collection_categories(collection);
    return std::any_of(stored.begin(), stored.end(), [&](const QString& c) {
        return c.trimmed().compare(category, Qt::CaseInsensitive) == 0;
    });
}

}  // namespace

void f_tagmap::Pan_GotFocus(int Index) {
    // Tags are numbered from 1, and the index must fit both the item count and the cells built so
    // far.
    if (Index < 1 || Index > VL_nr_items || Index >= static_cast<int>(pan.size())) return;
    // Read before Select_tag, so it keeps the tag that was current before this focus;
    // Doppio_click_or_enter_su_pan compares it with the current one before it opens the editor.
    VL_focus_idx = idx();
    Select_tag(Index);
    if (pan_pan->isVisible()) pan_pan->setFocus(Qt::MouseFocusReason);
}

void f_tagmap::Pan_MouseMove(int /*Index*/) {
    GLB_idle_seconds = 0;
}

void f_tagmap::Pan_MouseDown(int Index, int Button, int Shift, double /*X*/, double /*Y*/) {
    Write_trace(QStringLiteral("Pan_MouseDown entry"));
    if (Index < 1 || Index > VL_nr_items || Index >= static_cast<int>(pan.size())) return;
    // Shift is compared as a whole value, so only CTRL alone counts; CTRL with SHIFT gives 3 and
    // leaves the flag as it is.
    if (Shift == 2) VL_ctrl_click = true;

    // A right press returns before the click time is read or set, so it neither starts nor
    // completes a double press.
    if (Button == 2) {
        Select_tag(Index);
        // The marker matters only on category maps; the other two kinds have an open entry for
        // every tag.
        const bool marker =
            !VL_is_top_map && !VL_is_collection_map && Has_link_marker(tags_[Index].title, tags_[Index].content);
        const QString caption = Open_entry_caption(VL_is_top_map, VL_is_collection_map, marker);
        const bool visible = !caption.isEmpty();
        if (visible) m_open_item->setText(caption);
        m_open_item->setVisible(visible);
        m_open_item_separator->setVisible(visible);
        m_popup->popup(QCursor::pos());
        return;
    }

    const QString reference =
        Pressed_tag_reference(VL_is_collection_map, VL_collection, VL_colcat, tags_[Index].title);
    // A press that answers a waiting map ends here: it starts no drag and does not count as the
    // first of a double press.
    if (Complete_pending_reference(reference)) return;

    const qint64 now = platform::monotonicMs();
    // The time stays that of the first press, so a third quick press is measured from the first
    // one and not from the second.
    if (Is_double_press(VL_last_click_time, now)) {
        // The click time is kept for the window and not for each tag, so the second press may land
        // on another tag, which must become current before it is opened.
        if (VL_focus_idx != Index) Select_tag(Index);
        Doppio_click_or_enter_su_pan(Shift == 4, Shift == 2);
        return;
    }
    VL_last_click_time = now;
    VL_last_activity = platform::now();

    if (VL_is_top_map) return;  // collections cannot be dragged
    // The drag shows the middle half of the tag.
    const QRect b = pan[Index]->geometry();
    // A tag of 100 by 40 at (10, 20) gives a drag picture of 50 by 20 at (35, 30).
    pic_drag->setGeometry(b.x() + b.width() / 4, b.y() + b.height() / 4, b.width() / 2, b.height() / 2);
    GLB_random_drag = false;
    // The drag is armed by the press itself. The lines below describe its source in globals, since
    // the drop may land on another window.
    GLB_tag_drag_active = true;
    VL_drag_idx = Index;
    GLB_drag_copy = Shift == 1;
    GLB_drag_map_slot = VL_slot;
    GLB_drag_colcat = VL_colcat;
    GLB_drag_item_nr = tags_[Index].item_nr;
    GLB_drag_title = tags_[Index].title;
}

// Tests run from the most specific to the most general and the first match ends the call: a
// reference in the title, a reference in the content, the map kind, LINK= or DIAL=, a URL in the
// content, a URL in the title, and last the editor. A call made while another is still opening
// something returns at once.
void f_tagmap::Doppio_click_or_enter_su_pan(bool alt, bool ctrl) {
    Write_trace(QStringLiteral("Doppio_click_or_enter_su_pan entry"));
    if (VL_opening) return;
    FlagGuard opening(VL_opening);
    // Turns null if this window is destroyed while something opens; tested before Rinfresca or
    // edit_content is called.
    const QPointer<f_tagmap> self(this);

    const int i = idx();
    if (i < 1 || i > VL_nr_items) return;
    // Title and content are copied, because an opening may refresh this map and change tags_ under
    // a reference.
    const QString t = tags_[i].title;
    const QString c = tags_[i].content;

    auto open_or_create = [&](const QString& r) {
        if (Map_has_items(r, true)) {
            Open_category(r, false);
            return;
        }
        // A map is made only in a collection that exists.
        if (Collection_index(Collection_of(r)) == 0) {
            platform::msgBox(QStringLiteral("Map \"") + r + QStringLiteral("\" not found."));
            return;
        }
        Create_map(r);
        Open_category(r, false);
        // Only a creation needs the refresh; opening a map that already had items returned
        // earlier.
        if (self && !VL_closing) Rinfresca();
    };

    if (t.compare(QStringLiteral("> ") + kTopMapName, Qt::CaseInsensitive) == 0) {
        Open_top_map();
        return;
    }
    if (startsWith(t, "> ")) {
        // Drops the two characters of the mark: "> Work: Home" opens "Work: Home".
        open_or_create(t.mid(2));
        return;
    }
    if (startsWith(c, "> ")) {
        const QString r = First_text_line(c).mid(2);
        if (Map_has_items(r, true)) {
            Open_category(r, false);
            return;
        }
        // The map has no items but its name holds a collection, so it is created or reported as
        // not found. Without a collection part the content is treated as plain text and the tests
        // below go on.
        if (!Collection_of(r).isEmpty()) {
            open_or_create(r);
            return;
        }
    }
    if (VL_is_top_map) {
        Open_collection(Collection_index(t), alt, ctrl, false, false);
        return;
    }
    if (VL_is_collection_map) {
        if (!tag_rules::Category_has_map_name(VL_collection, t)) {
            // No map name carries this category (its name would open another
            // map): its items open in the table, as SPACE opens them.
            if (Has_category(VL_collection, t)) m_table_view_of_this_map_Click();
            return;
        }
        const QString r = VL_collection + QStringLiteral(": ") + t;
        // A category without items opens nothing and gives no message.
        if (Map_has_items(r, false)) Open_category(r, alt);
        return;
    }
    // Only category maps get this far, so the tag is an ordinary item.
    if (startsWith(c, "LINK=")) {
        Run_link();
        return;
    }
    if (startsWith(c, "DIAL=")) {
        Run_item(c, false);
        return;
    }
    if (Open_url(c)) return;
    if (Open_url(t)) return;
    if (i == VL_focus_idx) {
        if (self && !VL_closing) edit_content();
    }
}

void f_tagmap::m_open_item_Click() {
    // Makes the last test of Doppio_click_or_enter_su_pan true, so a plain item chosen from the
    // pop-up opens in the editor.
    VL_focus_idx = idx();
    Doppio_click_or_enter_su_pan(false, false);
}

void f_tagmap::Run_link() {
    const int i = idx();
    if (i < 1 || i > VL_nr_items) return;
    Run_item(Link_path(tags_[i].content), true);
}

void f_tagmap::edit_content() {
    if (VL_is_top_map) {
        platform::msgBox(
            QStringLiteral("The content of this item cannot be edited (the item is a pointer to a collection)."));
        return;
    }
    if (VL_is_collection_map) {
        platform::msgBox(
            QStringLiteral("The content of this item cannot be edited (the item is a pointer to a category)."));
        return;
    }
    const int i = idx();
    if (i < 1 || i > VL_nr_items || tags_[i].item_nr == 0) {
        // A cell the grid filled holds no item: no editor opens, and the
        // request for a sticky note goes with it rather than reach the next one.
        GLB_edit_as_sticky = false;
        return;
    }
    // The editor is created by kind alone, so the item to edit is handed over in this global
    // before the view exists.
    GLB_edit_item_nr = tags_[i].item_nr;
    if (!Has_view_factory(ViewKind::Editor)) {
        GLB_edit_as_sticky = false;
        Say_view_not_available(ViewKind::Editor);
        return;
    }
    const int slot = Free_edit_form_slot();
    if (slot == 0) return;
    View* editor = Create_view(ViewKind::Editor);
    if (!editor) return;
    // The slot is filled before Load, so that the check after it can tell whether the editor is
    // still the one registered there.
    GLB_edit_forms[slot] = editor;
    try {
        editor->Load();
    } catch (const platform::Error& e) {
        // An editor that was unloaded during its own Load is a normal end and is passed over;
        // other errors go on to the caller.
        if (e.number() != kErrObjectUnloaded) throw;
        return;
    }
    // The pointer is only compared until the slot confirms it, because Load may have led to the
    // editor being unloaded.
    if (GLB_edit_forms[slot] == editor && GLB_edit_in_use[slot]) editor->Show();
}
