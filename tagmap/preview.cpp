// The content preview box under the tags (read-only: the content is edited in
// the item editor), its switch, and the links to a file or a folder that a
// command puts into the current item's content.
#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>

#include "frame/folder_chooser.h"
#include "frame/hot_keys.h"
#include "frame/item_running.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/services.h"
#include "platform/text_box.h"
#include "store/item_rows.h"
#include "store/session.h"
#include "store/utilities.h"
#include "tagmap/tagmap_window.h"

// Switches the preview box, unless flag and box disagree: then the flag takes the state of the box
// and nothing else changes, so the next call does the switching.
void f_tagmap::M_popup_view_edit_item_content2_Click() {
    const bool shown = fra_edit->isVisibleTo(this);
    if (VL_preview_on != shown) {
        // Only brings the flag back in line with the box.
        VL_preview_on = shown;
        Set_hourglass(false);
        return;
    }
    VL_preview_on = !VL_preview_on;
    // Two menu entries show the same switch and must be checked together.
    M_popup_view_edit_item_content->setChecked(VL_preview_on);
    M_popup_view_edit_item_content2->setChecked(VL_preview_on);
    bool force = false;
    Build_panels(force);
}

// Undoes what was typed into the box by putting VL_preview_text back, then tells the user where
// editing is possible. Changes made while the window loads or fills the box itself are let
// through.
void f_tagmap::Edit_box_Change() {
    if (VL_busy || VL_loading || VL_filling_preview) return;
    if (Box_text(Edit_box).compare(VL_preview_text, Qt::CaseInsensitive) == 0) return;
    // Setting the text raises this change event again; the flag makes that inner call return at
    // once.
    VL_filling_preview = true;
    Set_box_plain_text(Edit_box, VL_preview_text);
    VL_filling_preview = false;
    platform::msgBox(!VL_is_top_map && !VL_is_collection_map ? QStringLiteral("Press F10 for editing.")
                                                             : QStringLiteral("this item cannot be edited"));
}

// Serves three watched objects: the viewport of the box, where its mouse events arrive, the box
// itself for keys, and the frame around it. Returning true keeps the event from the watched
// object.
bool f_tagmap::eventFilter(QObject* watched, QEvent* event) {
    bool handled = false;
    if (watched == Edit_box->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            platform::guarded([this] { M_popup_view_edit_item_content2_Click(); });
            handled = true;
        } else if (event->type() == QEvent::MouseButtonPress &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            platform::guarded([&] { m_edit_popup->popup(at); });
            handled = true;
        }
    } else if (watched == Edit_box && event->type() == QEvent::KeyPress) {
        // The window sees the keys of the box first.
        auto* key = static_cast<QKeyEvent*>(event);
        int code = Vb_key_code(key->key(), key->modifiers());
        int shift = Vb_shift_state(key->modifiers());
        // A key without a code is left to the box.
        if (code != 0) {
            const int before = code;
            // code is passed on so that Form_KeyDown can change it: 0 afterwards means the key was
            // used and the box must not see it. kVkApps is withheld from the box whatever the
            // result.
            platform::guarded([&] { Form_KeyDown(code, shift); });
            handled = code == 0 || before == kVkApps;
        }
    } else if (watched == fra_edit && event->type() == QEvent::MouseButtonPress) {
        // A press on the frame, outside the text, opens the item editor.
        platform::guarded([this] { edit_content(); });
        handled = true;
    }
    return handled || QWidget::eventFilter(watched, event);
}

void f_tagmap::m_sticky_note_Click() {
    if (VL_is_top_map || VL_is_collection_map) {
        // edit_content refuses these maps: no later editor opens as a sticky note.
        GLB_edit_as_sticky = false;
        edit_content();
        return;
    }
    // Set before the call because edit_content opens the editor itself; it clears the request
    // again when the cell holds no item or no editor is available.
    GLB_edit_as_sticky = true;
    edit_content();
}

// Steps shared by the two link commands: the refusal and the question. True to go on.
bool f_tagmap::May_link(int i) {
    // A title that names a map with items already opens that map, so it cannot carry a link as
    // well.
    if (Map_has_items(tags_[i].title, true)) {
        platform::msgBox(QStringLiteral("Funtion not available for this type of item"));
        return false;
    }
    const QString& content = tags_[i].content;
    // Content that is empty or only repeats the title, whatever the case, is replaced without a
    // question.
    if (!content.isEmpty() && content.compare(tags_[i].title, Qt::CaseInsensitive) != 0) {
        if (platform::msgBox(QStringLiteral("Do you want to replace the item's current content? (\"") +
                                 content.left(30) + QStringLiteral("...\")"),
                             platform::Buttons::OkCancel) != platform::Answer::Ok)
            return false;
    }
    return true;
}

// Steps shared by the two link commands: the content, the box, the caption, the save.
void f_tagmap::Set_link(int i, const QString& path) {
    // The prefix is what Doppio_click_or_enter_su_pan looks for when it decides to run the item.
    tags_[i].content = QStringLiteral("LINK=") + path;
    if (fra_edit->isVisibleTo(this)) Fill_preview(tags_[i].content);
    // The tag may have no cell on screen. The mark is added only when missing, so replacing a link
    // does not give "^^".
    if (i < static_cast<int>(pan.size()) && pan[i] && !pan[i]->text().endsWith(QLatin1Char('^')))
        pan[i]->setText(pan[i]->text() + QLatin1Char('^'));
    // Names the changed item before Save_items runs.
    VL_changed_content_nr = tags_[i].item_nr;
    Save_items();
}


// The item stays untouched until a path is chosen, its name proves decodable and the document step
// succeeds; leaving at any of these points changes neither the content nor the remembered path.
void f_tagmap::m_insert_link_to_a_file_Click() {
    const int i = idx();
    if (i < 1 || i > VL_nr_items) return;
    if (!May_link(i)) return;
    const QString path = platform::services().dialogs->openOrNewFile(
        QStringLiteral("Select a file"), Get_general_param(QStringLiteral("last_link_path")), {});
    if (path.isEmpty()) return;
    if (const QString lost = Undecodable_name_message(path, QStringLiteral("linked")); !lost.isEmpty()) {
        platform::msgBox(lost);
        return;
    }
    if (!Create_linked_document(path, QStringLiteral("\n"))) return;
    Set_link(i, path);
    // Remembered only after the link is set, as the starting point of the next file choice.
    Set_general_param(QStringLiteral("last_link_path"), path);
}

void f_tagmap::m_insert_link_to_directory_Click() {
    const int i = idx();
    if (i < 1 || i > VL_nr_items) return;
    if (!May_link(i)) return;
    // The chooser starts from this global, so a folder that no longer exists is replaced by the
    // root.
    if (!QFileInfo(GLB_selected_folder).isDir()) GLB_selected_folder = QStringLiteral("/");
    Show_folder_chooser();
    // The same global brings the answer back; an empty one ends the command with the item
    // unchanged.
    const QString folder = GLB_selected_folder;
    if (folder.isEmpty()) return;
    Set_link(i, folder);
}
