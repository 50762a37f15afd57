// The slide-show window's status bar, popup menu, keys, mouse buttons and its
// two prompts (the next picture number and the interval).
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <cmath>

#include "frame/hot_keys.h"
#include "frame/item_running.h"
#include "frame/main_window_face.h"
#include "frame/view_protocol.h"
#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/text_box.h"
#include "startup/hooks.h"
#include "store/session.h"
#include "store/utilities.h"
#include "viewer/slide_show_window.h"
#include "viewer/viewer_state.h"

namespace {
void writeSetting(const char* key, const QString& value) {
    Scrivi_parametro_in_registro(QString::fromLatin1(key), value);
}
QString flag(bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); }
}  // namespace

void form_fs::buildMenu() {
    m_popup = new QMenu(QStringLiteral("Popup"), this);
    // The lambda takes command by value, since the action fires long after add has returned. The
    // returned action is kept in a member so that the load can later check or hide the entry.
    auto add = [this](const char* caption, void (form_fs::*command)()) {
        QAction* a = m_popup->addAction(QString::fromUtf8(caption));
        platform::connectGuarded(a, &QAction::triggered, this, [this, command] { (this->*command)(); });
        return a;
    };
    m_end_slide_show = add("Exit (ESC)", &form_fs::m_end_slide_show_Click);
    m_crop = add("Crop or resize image (C)", &form_fs::Crop_picture);
    m_show_folder = add("Show folder containing this picture (F)", &form_fs::Show_folder);
    m_normal_view = add("Close this view and open normal view (B)", &form_fs::m_normal_view_Click);
    m_open_with_default_viewer = add("Open normal view without closing this view", &form_fs::Open_normal_view_keeping_this);
    m_restore_uncropped_image = add("Restore image as it was before altering (CTL-Z)", &form_fs::Restore_picture);
    m_zoom_in = add("Zoom in (+)", &form_fs::Zoom_picture_in);
    m_zoom_out = add("Zoom out (-)", &form_fs::Zoom_picture_out);
    m_original_resolution = add("Original resolution (/)", &form_fs::normal_size);
    m_main_panel = add("Main panel (P)", &form_fs::m_main_panel_Click);
    m_sep1 = m_popup->addSeparator();
    m_resume_manual = add("Resume in manual mode (M)", &form_fs::m_resume_manual_Click);
    m_resume_auto = add("Resume in auto mode (U)", &form_fs::m_resume_auto_Click);
    m_random_mode = add("Random mode (R)", &form_fs::m_random_mode_Click);
    m_random_mode->setCheckable(true);
    m_sequential_mode = add("Sequential mode (S)", &form_fs::m_sequential_mode_Click);
    m_sequential_mode->setCheckable(true);
    m_select_next_picture_number = add("Select next picture number", &form_fs::Select_next_picture_number);
    m_sep2 = m_popup->addSeparator();
    m_delete_pic = add("Delete picture (DEL)", &form_fs::Delete_picture);
    m_copy_to_clipboard = add("Copy picture to clipboard (CTL+C)", &form_fs::Copy_to_clipboard);
    m_edit_picture = m_popup->addAction(QStringLiteral("Edit picture (E)"));
    platform::connectGuarded(m_edit_picture, &QAction::triggered, this, [this] { edit_last_picture(fs_path); });
    m_refresh_picture = add("Refresh picture (F5)", &form_fs::m_refresh_picture_Click);
    m_save_as = add("Save file as... (A)", &form_fs::Save_file_as);
    m_save_slide_show_file_as = add("Save slide show file as...", &form_fs::Save_slide_show_file_as);
    m_ewww = m_popup->addSeparator();
    m_hide_mousepointer = add("Hide mousepointer if too central on/off", &form_fs::m_hide_mousepointer_Click);
    m_hide_mousepointer->setCheckable(true);
    m_hide_show_status_bar = add("Hide status bar on/off (H)", &form_fs::l_show_hide_Click);
    m_hide_show_status_bar->setCheckable(true);
}

// ---- Status bar ----------------------------------------------------------------------

void form_fs::set_comments(bool& visible, bool restart) {
    bool v = visible;
    if (!Shows_slides()) v = false;
    // The caption doubles as the state: 400 spaces mean a hidden bar, and l_show_hide_Click tests
    // for a blank text to decide which way to switch. The label itself stays on in a show, and as
    // setCaption sizes it to its text, the blanks leave a wide strip to click.
    l_show_hide->setCaption(v ? QStringLiteral("Hide status (H)") : QString(400, QLatin1Char(' ')));
    l_random->setCaption(GLB_random ? QStringLiteral(" Random ") : QStringLiteral("Sequential"));
    l_auto->setCaption(GLB_autom ? QStringLiteral("Manual/Auto*(F9)") : QStringLiteral("Manual*/Auto(F9)"));
    l_interval->setCaption(QStringLiteral("Interval=") + QString::number(GLB_interval));
    // With 10 slides and 3 seen this reads Unseen=7; once the list has been gone through and
    // started over it reads Unseen=(7).
    const QString unseen = QString::number(GLB_slide_count - GLB_seen_count);
    l_unseen->setCaption(QStringLiteral(" Unseen=") + (fs_wrapped ? QLatin1Char('(') + unseen + QLatin1Char(')') : unseen));
    l_exit->setCaption(QStringLiteral(" Exit "));

    const double top = Height() - l_filename->Height() - 30;
    for (StatusLabel* l : {l_filename, l_show_hide, l_auto, l_interval, l_random, l_exit, l_unseen, l_backward, l_forward})
        l->setTop(top);
    l_show_hide->setLeft(0);
    StatusLabel* before = l_show_hide;
    for (StatusLabel* l : {l_auto, l_interval, l_random, l_exit, l_unseen}) {
        l->setLeft(before->Left() + before->Width() + 300);
        before = l;
    }
    // The arrows stand about the screen's centre: the left one ends 300 twips before it and the
    // right one begins 200 after it. When the labels on the left reach that far, both move to the
    // right of Unseen.
    l_backward->setLeft(Screen_width() / 2 - l_backward->Width() - 300);
    l_forward->setLeft(l_backward->Left() + l_backward->Width() + 500);
    if (l_backward->Left() < l_unseen->Left() + l_unseen->Width() + 200) {
        l_backward->setLeft(l_unseen->Left() + l_unseen->Width() + 200);
        l_forward->setLeft(l_backward->Left() + l_backward->Width() + 200);
    }
    l_filename->setLeft(Width() - l_filename->Width() - 90);
    for (StatusLabel* l : {l_filename, l_auto, l_interval, l_random, l_forward, l_backward, l_unseen, l_exit}) {
        l->setVisible(v);
        if (v) l->raise();
    }
    l_show_hide->setVisible(Shows_slides());
    if (Shows_slides()) l_show_hide->raise();
    if (restart) restart_timer();
}

void form_fs::update_comment() {
    const QString text =
        fs_path + QStringLiteral(" (") + QString::number(GLB_slide_index) + QLatin1Char('/') + QString::number(GLB_slide_count) + QLatin1Char(')');
    // A long text keeps its last 79 characters, so the file name and the counter survive: 120
    // characters become three dots and 79, 82 in all. The label is set against the right edge
    // again when set_comments runs next, which the load does after choosing.
    l_filename->setCaption(text.size() > 80 ? QStringLiteral("...") + text.right(79) : text);
    l_filename->setToolTip(Plain_tool_tip(text));
    // No caption is drawn; the desktop's task list names the window by it.
    setWindowTitle(QStringLiteral("Slide show - ") + File_name_of_path(fs_path));
}

// Presses on the picture and on the black background both come here. The advance stops before the
// menu opens, so that the slide the menu acts on stays put; a button other than the right one
// steps on, which Advance_manually ignores for one picture.
void form_fs::mousedown(Qt::MouseButton button) {
    if (button == Qt::RightButton) {
        Stop_advance();
        Show_popup();
        return;
    }
    Advance_manually();
}

void form_fs::Show_popup() {
    m_popup->popup(QCursor::pos());
}

void form_fs::m_refresh_picture_Click() {
    // The choice of the slide steps on again to the current one; one picture
    // chooses none, and a show running in another window keeps its place.
    if (Shows_slides()) GLB_slide_index = GLB_slide_index - 1;
    // A pending step back would lead from the lowered index to the slide before: at slide 5 the
    // index is now 4, and only a forward step returns to 5. In random order fs_repeat_current
    // makes chooseSlide take the current history entry instead.
    GLB_backward = false;
    fs_reloading = true;
    fs_repeat_current = true;
    // The load takes its path from GLB_pic_file, which another window may have changed since.
    GLB_pic_file = fs_path;
    Reload_in_place();
}

// ---- Label clicks ----------------------------------------------------------------------

void form_fs::l_show_hide_Click() {
    // One picture has no status bar: the show's own stays as it is.
    if (!Shows_slides()) return;
    // A blank caption means the bar is hidden now, so the click shows it. The refresh at the end
    // is needed because sizePicture leaves room for the bar only while it is visible.
    GLB_comments_visible = l_show_hide->text().trimmed().isEmpty();
    m_hide_show_status_bar->setChecked(!GLB_comments_visible);
    writeSetting("comments_hidden", flag(!GLB_comments_visible));
    bool visible = GLB_comments_visible;
    set_comments(visible, false);
    m_refresh_picture_Click();
}

void form_fs::l_auto_Click() {
    GLB_autom = GLB_autom ? 0 : -1;
    writeSetting("autom", flag(GLB_autom));
    bool visible = GLB_comments_visible;
    set_comments(visible, true);
}

void form_fs::l_random_Click() {
    GLB_random = GLB_random ? 0 : -1;
    writeSetting("random", flag(GLB_random));
    bool visible = GLB_comments_visible;
    set_comments(visible, true);
}

void form_fs::l_backward_Click() {
    GLB_backward = true;
    // A step back ends auto mode for this run without touching the stored setting, whereas
    // l_forward_Click leaves auto on and the load starts a full interval again.
    GLB_autom = 0;
    Show_next_slide();
}

void form_fs::l_forward_Click() {
    GLB_backward = false;
    Show_next_slide();
}

void form_fs::l_exit_Click() {
    Open_image_viewer();
    Unload();
}

// ---- Prompts -------------------------------------------------------------------------------

void form_fs::Select_next_picture_number() {
    for (;;) {
        const QString answer = Input_box(QStringLiteral("Picture number? (type a number from 1 to ") +
                                             QString::number(GLB_slide_count) + QLatin1Char(')'),
                                         QStringLiteral("Select next picture number"), QString::number(GLB_slide_index));
        if (answer.trimmed().isEmpty()) return;
        bool ok = false;
        const double n = answer.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(n)) {
            platform::msgBox(QStringLiteral("Format error"));
            continue;
        }
        const double rounded = std::nearbyint(n);
        if (rounded < 1 || rounded > GLB_slide_count) {
            platform::msgBox(QStringLiteral("Numeber not allowed"));
            continue;
        }
        // chooseSlide takes GLB_resume_index before looking at the order or the history and then
        // sets it back to 0, so the jump works once and in both modes.
        GLB_resume_index = static_cast<int>(rounded);
        l_forward_Click();
        return;
    }
}

void form_fs::Interval_prompt() {
    // Auto is off while the box is open, so a timer tick in the meantime returns without changing
    // the slide.
    const int saved = GLB_autom;
    GLB_autom = 0;
    const QString answer = Input_box(QStringLiteral("New interval?"), QStringLiteral("Set new interval in milliseconds"),
                                     QString::number(GLB_interval));
    bool ok = false;
    const double n = answer.trimmed().toDouble(&ok);
    // Below 2e9 the rounded number fits a 32-bit long. An unreadable answer keeps the old
    // interval. 0 and negative numbers are accepted, and the load then starts no timer: auto mode
    // shows one more slide and stays there.
    if (ok && std::isfinite(n) && std::fabs(n) < 2e9) {
        GLB_interval = static_cast<long>(std::nearbyint(n));
        writeSetting("interval", QString::number(GLB_interval));
    }
    bool visible = GLB_comments_visible;
    set_comments(visible, true);
    GLB_autom = saved;
    if (saved) restart_timer();
}

// ---- Menu commands -----------------------------------------------------------------------------

void form_fs::m_end_slide_show_Click() {
    End_slide_show();
    unsetCursor();
    Open_image_viewer();
}

void form_fs::m_normal_view_Click() {
    if (Shows_slides()) GLB_slide_show_on = false;
    unsetCursor();
    Picture1_DblClick();
}

void form_fs::m_main_panel_Click() {
    Open_image_viewer();
    End_slide_show();
}

void form_fs::m_resume_manual_Click() {
    GLB_autom = 0;
    writeSetting("autom", QStringLiteral("0"));
    bool visible = GLB_comments_visible;
    set_comments(visible, true);
    // With auto off set_comments only stopped the timer, so the step has to be made here;
    // m_resume_auto_Click leaves it to the restarted timer.
    Show_next_slide();
}

void form_fs::m_resume_auto_Click() {
    GLB_autom = -1;
    writeSetting("autom", QStringLiteral("-1"));
    bool visible = GLB_comments_visible;
    set_comments(visible, true);
}

void form_fs::m_random_mode_Click() {
    GLB_random = -1;
    // Qt has already switched the check of the clicked entry, and a second click would clear it,
    // so both entries are set outright.
    m_random_mode->setChecked(true);
    m_sequential_mode->setChecked(false);
    writeSetting("random", QStringLiteral("-1"));
    bool visible = GLB_comments_visible;
    set_comments(visible, true);
    if (!GLB_autom) Picture1_DblClick();
}

void form_fs::m_sequential_mode_Click() {
    if (!GLB_random) {
        if (GLB_slide_index == 1) {
            platform::msgBox(QStringLiteral("Mode is already sequential"));
            m_sequential_mode->setChecked(true);
            return;
        }
        if (platform::msgBox(QStringLiteral("Mode is already sequential. Do you want to go to the first slide?"),
                             platform::Buttons::YesNo, platform::Icon::Question,
                             QStringLiteral("Sequntial Mode requested")) != platform::Answer::Yes) {
            m_sequential_mode->setChecked(true);
            return;
        }
        // The forward step adds one before it looks, so 0 leads to slide 1. Coming from random
        // order the index is kept: after slide 17 the show goes on with 18.
        GLB_slide_index = 0;
    }
    GLB_random = 0;
    m_random_mode->setChecked(false);
    m_sequential_mode->setChecked(true);
    writeSetting("random", QStringLiteral("0"));
    Picture1_DblClick();
}

// Only the setting is written; the next load reads it and parks the pointer or stops hiding it.
void form_fs::m_hide_mousepointer_Click() {
    // The entry's check was switched by the click.
    writeSetting("hide_mousepointer", flag(m_hide_mousepointer->isChecked()));
}

void form_fs::Show_folder() {
    Open_path_or_search(Parent_dir_of_path(fs_path));
}

// ---- Keys ------------------------------------------------------------------------------------------

void form_fs::keyPressEvent(QKeyEvent* e) {
    platform::guarded([&] {
        const QPointer<form_fs> self(this);
        Form_KeyDown(e->key(), e->modifiers());
        // A key may have closed the window, or even deleted it during a message box, and then no
        // member may be touched.
        if (!self || unloaded_) return;
        // One key press goes through both tables, as key-down and then as a character. Characters
        // typed with Ctrl or Alt are left out, so Alt+E does not open the editor.
        if (e->key() == Qt::Key_Escape) Form_KeyPress(QChar(27));
        else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) Form_KeyPress(QChar(13));
        else if (!e->text().isEmpty() && e->text().at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            Form_KeyPress(e->text().at(0));
    });
}

void form_fs::Form_KeyDown(int key, Qt::KeyboardModifiers mods) {
    // The keypad flag is masked out, so the comparisons with one exact modifier hold for keypad
    // keys as well.
    const Qt::KeyboardModifiers shift = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool slides = Shows_slides();
    // The picture moves against the key, as if the view moved with it: Left shifts it 480 twips to
    // the right, and End 4800 to the left.
    auto move = [this](double dx, double dy) { Picture1->Move(Picture1->Left() + dx, Picture1->Top() + dy); };
    if (key == Qt::Key_Z && shift == Qt::ControlModifier) return Restore_picture();
    if (key == Qt::Key_PageUp && !slides) return move(0, 4800);
    if (key == Qt::Key_PageDown && !slides) return move(0, -4800);
    if (key == Qt::Key_End) return move(-4800, 0);
    if (key == Qt::Key_Home) return move(4800, 0);
    if (key == Qt::Key_Left) return move(480, 0);
    if (key == Qt::Key_Up) return move(0, 480);
    if (key == Qt::Key_Right) return move(-480, 0);
    if (key == Qt::Key_Down) return move(0, -480);
    if (key == Qt::Key_Menu) {
        if (shift == Qt::NoModifier) Show_popup();
        return;
    }
    // Ctrl+C has to be tested before plain C, which does not look at the modifiers and would crop.
    if (key == Qt::Key_C && shift == Qt::ControlModifier) return Copy_to_clipboard();
    if (key == Qt::Key_F5) {
        Stop_advance();
        return m_refresh_picture_Click();
    }
    // The order and the advance are the show's: one picture alone leaves
    // them to the show that runs beside it, or to the next one.
    if (key == Qt::Key_R) {
        if (slides) m_random_mode_Click();
        return;
    }
    if (key == Qt::Key_A) {
        Stop_advance();
        return Save_file_as();
    }
    if (key == Qt::Key_C) return Crop_picture();
    if (key == Qt::Key_M) {
        if (slides) {
            Stop_advance();
            m_resume_manual_Click();
        }
        return;
    }
    if (key == Qt::Key_U) {
        if (slides) m_resume_auto_Click();
        return;
    }
    if (key == Qt::Key_B) {
        if (slides) {
            GLB_autom = 0;
            GLB_slide_show_on = false;
        }
        return Picture1_DblClick();
    }
    // From here on the keys belong to a show; for one picture Page Up and Page Down were used
    // above to move it.
    if (!slides) return;
    if (key == Qt::Key_F9) return l_auto_Click();
    if (key == Qt::Key_Delete) {
        GLB_autom = 0;
        return Delete_picture();
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_PageUp) {
        GLB_backward = true;
        GLB_autom = 0;
        return Show_next_slide();
    }
    if (key == Qt::Key_Space || key == Qt::Key_PageDown) {
        GLB_backward = false;
        GLB_autom = 0;
        return Show_next_slide();
    }
}

void form_fs::Form_KeyPress(QChar c) {
    // Letters handled by the key-down table (R, A, C, M, U, B) are consumed there.
    switch (c.toUpper().unicode()) {
    // Without this case these keys would fall to the default and recentre the picture a moment
    // after their command ran.
    case 'R': case 'A': case 'C': case 'M': case 'U': case 'B': case ' ': return;
    case 'E': return edit_last_picture(fs_path);
    case 'F': return Show_folder();
    case 'H': return l_show_hide_Click();
    case 'S':
        if (Shows_slides()) m_sequential_mode_Click();
        return;
    case 27:
        // With the database side open the program goes on (its windows may
        // hold unsaved work), and so it does with a show running in another
        // window.
        if (!Shows_slides() && GLB_nf_windows.isEmpty() && Open_list_slots(GLB_fs_windows) == QList<int>{Tag.toInt()} && !GLB_mdi_loaded) {
            End_viewer();
            return;
        }
        unsetCursor();
        return End_slide_show();
    case 13:
        if (!fs_loading) Picture1_DblClick();
        return;
    case '+': return Zoom_picture_in();
    case '-': return Zoom_picture_out();
    case '/':
        normal_size();
        return Recentre();
    default: return Recentre();
    }
}

void form_fs::Recentre() {
    if (unloaded_) return;
    // The longer side is kept and the other derived from it: a landscape picture of ratio 1.5 and
    // width 9000 gets height 6000. A ratio not yet known counts as 1, which also avoids dividing
    // by zero.
    const double ratio = GLB_pic_ratio > 0 ? GLB_pic_ratio : 1;
    if (GLB_pic_orig_width > GLB_pic_orig_height) Picture1->setHeight(Picture1->Width() / ratio);
    else Picture1->setWidth(Picture1->Height() * ratio);
    centrePicture();
    Picture1->setShown(true);
}
