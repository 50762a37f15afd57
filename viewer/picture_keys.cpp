// The picture window's popup menu, its keys and the commands that live with
// them: quality, delete, rename, edit, copy to the clipboard, refresh,
// restore, the main window and exit.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>

#include "frame/item_running.h"
#include "frame/main_window_face.h"
#include "frame/messages.h"
#include "frame/view_protocol.h"
#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "library/picture_deleting.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "platform/services.h"
#include "startup/opening.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/utilities.h"
#include "viewer/picture_rules.h"
#include "viewer/picture_window.h"
#include "viewer/registries.h"
#include "viewer/viewer_state.h"

namespace {
// A monotonic clock, so that setting the system time cannot distort the interval between two keys
// that Form_KeyDown hands to Key_step.
double secondsNow() {
    return static_cast<double>(platform::monotonicMs()) / 1000.0;
}
}  // namespace

void form_nf::buildMenu() {
    m_popup = new QMenu(QStringLiteral("popup"), this);
    // For commands that are member functions without arguments. Entries that need an argument, a
    // free function or a local lambda are connected by hand below.
    auto add = [this](const char* caption, void (form_nf::*command)()) {
        QAction* a = m_popup->addAction(QString::fromUtf8(caption));
        platform::connectGuarded(a, &QAction::triggered, this, [this, command] { (this->*command)(); });
        return a;
    };
    auto slideShow = [this] {
        if (!GLB_build_slide_show_from_folder) {
            platform::msgBox(QStringLiteral("Slide shows are not available in this version yet."));
            return;
        }
        // The window makes way for the show: hidden while the folder is read,
        // closed once the show runs, shown again when none started.
        const int shows_before = GLB_fs_count;
        // The show counts as started only if the counter differs from its value before the build
        // and a show window exists. With 2 before and 3 after, and a window in the list, this
        // window closes; with 2 still, it comes back.
        Make_way_for([this] { GLB_build_slide_show_from_folder(Parent_dir_of_path(nf_path), false); },
                     [shows_before] { return GLB_fs_count != shows_before && !GLB_fs_windows.isEmpty(); });
    };
    auto thumbnails = [this] {
        if (!GLB_build_and_show_thumbnails) {
            platform::msgBox(QStringLiteral("Thumbnail sheets are not available in this version yet."));
            return;
        }
        // The sheet of the folder takes the window's place.
        Make_way_for([this] { GLB_build_and_show_thumbnails(Parent_dir_of_path(nf_path)); },
                     [] { return GLB_sheet_open; });
    };
    // This action and the thumbnails one are also triggered by the keys S and T, since their
    // commands are lambdas that exist only in this method. Disabling either action with
    // setEnabled(false) therefore silences its key as well.
    m_slide_show_all_pic_in_same_dir = m_popup->addAction(QStringLiteral("Slide show of all pictures in current directory (S)"));
    platform::connectGuarded(m_slide_show_all_pic_in_same_dir, &QAction::triggered, this, slideShow);
    m_thumbnails_all_pics_in_same_dir = m_popup->addAction(QStringLiteral("Thumbnails of all pictures in current directory (T)"));
    platform::connectGuarded(m_thumbnails_all_pics_in_same_dir, &QAction::triggered, this, thumbnails);
    m_show_folder = add("Show folder containing this picture (F)", &form_nf::Show_folder);
    m_popup->addSeparator();
    m_main_panel = m_popup->addAction(QStringLiteral("Image viewer main panel (P)"));
    platform::connectGuarded(m_main_panel, &QAction::triggered, this, [] { Show_viewer_main_panel(); });
    m_open_another_picture_without_closing_this_one = m_popup->addAction(QStringLiteral("Open another picture without closing this one"));
    platform::connectGuarded(m_open_another_picture_without_closing_this_one, &QAction::triggered, this,
                             [] { Choose_and_open_picture(); });
    m_close_this_picture_and_open_another_one = add("Close this picture and open another one", &form_nf::Close_and_open_another);
    m_open_next_picture = m_popup->addAction(QStringLiteral("Open next picture in  the same folder (PG DN)"));
    platform::connectGuarded(m_open_next_picture, &QAction::triggered, this, [this] { Open_next_previous_picture(true); });
    m_open_previous_picture = m_popup->addAction(QStringLiteral("Open previous picture in same folder (PG UP)"));
    platform::connectGuarded(m_open_previous_picture, &QAction::triggered, this, [this] { Open_next_previous_picture(false); });
    m_zedozada_main_panel = add("Veltrano Zedozada Organizer main window", &form_nf::Open_main_window);
    m_popup->addSeparator();
    m_delete_pic = add("Delete picture (DEL)", &form_nf::Delete_picture);
    m_copy_to_clipboard = add("Copy picture to clipboard (CTL+C)", &form_nf::Copy_to_clipboard);
    m_edit_pic = add("Edit picture (E)", &form_nf::Edit_picture);
    m_refresh_image = add("Refresh picture (F5)", &form_nf::Refresh_picture);
    m_rename_pic = add("Rename picture (N)", &form_nf::Rename_picture);
    m_copy_file = add("Copy original image file as... (A)", &form_nf::Copy_file_as);
    m_popup->addSeparator();
    m_change_jpg_quality = add("Change  quality of saved JPEG pictures (now nn)", &form_nf::Change_jpeg_quality);
    m_change_back_color = add("Change background color", &form_nf::Choose_background_color);
    m_allow_cropping = add("Allow image dragging for cropping and inhibit resize (C)", &form_nf::Toggle_drag_mode);
    // Choosing the entry flips its check mark by itself; the key C calls Toggle_drag_mode directly
    // and does not pass through this action.
    m_allow_cropping->setCheckable(true);
    m_save_in_jpeg_format = m_popup->addAction(QStringLiteral("Save image in JPEG format"));
    platform::connectGuarded(m_save_in_jpeg_format, &QAction::triggered, this, [this] { Save_jpeg_as(false); });
    m_save_cropped_image_as = m_popup->addAction(QStringLiteral("Save altered image (with original resolution) in JPEG format as... (J)"));
    platform::connectGuarded(m_save_cropped_image_as, &QAction::triggered, this, [this] { Save_jpeg_as(false); });
    m_save_jpeg_resized = m_popup->addAction(QStringLiteral("Save altered image (with resized resolution) in JPEG format as... (R)"));
    platform::connectGuarded(m_save_jpeg_resized, &QAction::triggered, this, [this] { Save_jpeg_as(true); });
    m_restore_uncropped_image = add("Restore image as it was before altering (CTL-Z)", &form_nf::Restore_picture);
    m_popup->addSeparator();
    m_zoom_in = add("Zoom in (+)", &form_nf::Zoom_in);
    m_zoom_out = add("Zoom out (-)", &form_nf::Zoom_out);
    m_original_resolution = add("Original resolution (/)", &form_nf::normal_size);
    m_web_resolution = add("Web publishing resolution -- max 792 x 544  (W)", &form_nf::Web_size);
    m_no_borders = add("Hide borders (H)", &form_nf::no_borders);
    m_acquario = m_popup->addAction(QStringLiteral("Motion on/off (M)"));
    // The flag is global, not a setting of this window, and no_borders() follows each change. The
    // key M repeats these two steps, so both places must change together.
    platform::connectGuarded(m_acquario, &QAction::triggered, this, [this] {
        GLB_motion_on = !GLB_motion_on;
        no_borders();
    });
    m_black = m_popup->addAction(QStringLiteral("Black background (B, Enter or double click)"));
    platform::connectGuarded(m_black, &QAction::triggered, this, [this] { Show_full_screen_on_black(true); });
    m_popup->addSeparator();
    m_exit = add("Exit ( ESC)", &form_nf::Exit_window);
}

// ---- Keys ---------------------------------------------------------------------------

void form_nf::keyPressEvent(QKeyEvent* e) {
    platform::guarded([&] {
        // Key-down first, then the character of the key, as the window
        // receives them.
        const QPointer<form_nf> self(this);
        // The keypad flag travels separately because Form_KeyDown strips it from the modifiers
        // before comparing them.
        Form_KeyDown(e->key(), e->modifiers(), e->modifiers() & Qt::KeypadModifier);
        // The key-down step can close this window, as Delete does through Exit_window. The guarded
        // pointer covers a window already destroyed, unloaded_ one that is only unloaded; touching
        // members without this test could reach a dead object.
        if (!self || unloaded_) return;
        const QString text = e->text();
        // Escape and Enter are passed as characters 27 and 13, which the printable test below
        // would reject. Ctrl and Alt combinations stop here, so Ctrl+C copies without also
        // toggling drag mode as a plain C does. Shift is let through, because characters such as +
        // or * may need it.
        if (e->key() == Qt::Key_Escape) Form_KeyPress(QChar(27));
        else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) Form_KeyPress(QChar(13));
        else if (!text.isEmpty() && text.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            Form_KeyPress(text.at(0));
    });
}

// Handles keys by code, before their character reaches Form_KeyPress. Drag mode decides what the
// arrows and paging keys do: without it they scroll an oversized picture or change picture, with
// it they move the picture or, with Shift, resize the window. Keys that no branch returns on fall
// through to copy, delete and refresh at the end, which work in both modes.
void form_nf::Form_KeyDown(int key, Qt::KeyboardModifiers mods, bool keypad) {
    usePictureSizes();
    // Leaves out the keypad flag; otherwise an arrow or paging key on the keypad would never
    // compare equal to NoModifier.
    const Qt::KeyboardModifiers shift = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_Z && shift == Qt::ControlModifier) return Restore_picture();
    if (key == Qt::Key_Menu) {
        if (shift == Qt::NoModifier) Show_picture_popup();
        return;
    }
    const double now = secondsNow();
    // The step factor comes from the time since the previous key, so the time is stored for every
    // key that gets this far, not just for arrows. Ctrl+Z and the Menu key return earlier and
    // leave it alone.
    int s = Key_step(nf_last_key_time, now);
    nf_last_key_time = now;

    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
    auto movePicture = [&](double dx, double dy, bool beep) {
        Imagex->Move(Imagex->Left() + dx, Imagex->Top() + dy);
        Set_position_caption();
        // Beeps when an edge lands exactly on 0, and only for the axis that moved. In steps of 15,
        // a picture at 30 goes to 15 and then 0 and beeps; one at 20 goes to 5 and then -10 and
        // passes silently.
        if (beep && ((dx != 0 && Imagex->Left() == 0) || (dy != 0 && Imagex->Top() == 0))) Warn_beep();
    };
    auto arrowMove = [&](double unit, bool beep) {
        // The picture moves against the arrow, as if the view travelled over it: Left with a
        // factor of 2 shifts it 30 twips to the right.
        if (key == Qt::Key_Left) movePicture(unit * s, 0, beep);
        else if (key == Qt::Key_Up) movePicture(0, unit * s, beep);
        else if (key == Qt::Key_Right) movePicture(-unit * s, 0, beep);
        else if (key == Qt::Key_Down) movePicture(0, -unit * s, beep);
    };

    if (!nf_drag_mode) {
        if (key == Qt::Key_PageUp) return Open_next_previous_picture(false);
        if (key == Qt::Key_PageDown) return Open_next_previous_picture(true);
        if (arrow) {
            // Scrolling needs the picture to overflow the inner window on at least one axis, and
            // then works on both. A window 6000 wide with a 240 frame and a 5900 picture gives
            // -140, so the arrows move it. When it fits, the arrow is swallowed.
            if (Width() - GLB_frame_width - Imagex->Width() < 0 || Height() - GLB_frame_height - Imagex->Height() < 0)
                arrowMove(15, false);
            return;
        }
    } else if (shift == Qt::NoModifier) {
        if (key == Qt::Key_PageUp) return movePicture(0, 300 * s, true);
        if (key == Qt::Key_PageDown) return movePicture(0, -300 * s, true);
        if (key == Qt::Key_End) return movePicture(-300 * s, 0, true);
        if (key == Qt::Key_Home) return movePicture(300 * s, 0, true);
        if (arrow) return arrowMove(15, true);
        if (keypad && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
            // The window grows by twice what the picture moves, which by itself adds the same room
            // on every side: a factor of 2 gives 30 twips of movement and 60 of growth. Minus
            // reverses this. The character of the same key still goes on to Form_KeyPress
            // afterwards.
            const double d = key == Qt::Key_Plus ? 15.0 * s : -15.0 * s;
            Imagex->Move(Imagex->Left() + d, Imagex->Top() + d);
            setWindowSize(Width() + 2 * d, Height() + 2 * d);
            Set_position_caption();
            if (Imagex->Left() == 0 || Imagex->Top() == 0) Warn_beep();
            return;
        }
    } else if (shift == Qt::ShiftModifier && arrow) {
        // Window resizing is held to half the fastest step: 45 twips a key instead of 90.
        if (s == 6) s = 3;
        if (key == Qt::Key_Left) setWidth(Width() - 15 * s);
        else if (key == Qt::Key_Up) setHeight(Height() - 15 * s);
        else if (key == Qt::Key_Right) setWidth(Width() + 15 * s);
        else setHeight(Height() + 15 * s);
        return;
    }
    if (key == Qt::Key_C && shift == Qt::ControlModifier) return Copy_to_clipboard();
    if (key == Qt::Key_Delete) return Delete_picture();
    if (key == Qt::Key_F5) return Refresh_picture();
}

// Handles the character of a key, with letters taken in either case. Every branch returns straight
// after its command, because some of them, such as Exit_window, unload the window.
void form_nf::Form_KeyPress(QChar c) {
    const QChar k = c.toUpper();
    if (c == QChar(27)) return Exit_window();
    if (c == QChar(13)) return Show_full_screen_on_black(true);
    switch (k.unicode()) {
    case 'T': return m_thumbnails_all_pics_in_same_dir->trigger();
    case 'S': return m_slide_show_all_pic_in_same_dir->trigger();
    case 'F': return Show_folder();
    case 'A': return Copy_file_as();
    case 'B': return Show_full_screen_on_black(true);
    case 'C': return Toggle_drag_mode();
    case 'H': return no_borders();
    case 'J': return Save_jpeg_as(false);
    case 'M':
        GLB_motion_on = !GLB_motion_on;
        return no_borders();
    case 'P': return Show_viewer_main_panel();
    case 'N': return Rename_picture();
    case 'R': return Save_jpeg_as(true);
    case 'E': return Edit_picture();
    case 'W': return Web_size();
    case '/': return normal_size();
    case '*': return Maximise_to_screen();
    case '+':
    case '-':
        // Outside drag mode these characters zoom. In drag mode they only run the resize handler
        // again and make the picture visible, the keypad keys having already changed the window in
        // Form_KeyDown.
        if (!nf_drag_mode) return k == QLatin1Char('+') ? Zoom_in() : Zoom_out();
        Form_Resize();
        Imagex->setShown(true);
        return;
    default: return;
    }
}

// ---- Commands ------------------------------------------------------------------------

void form_nf::Change_jpeg_quality() {
    // Asks again until the answer is valid. An empty answer leaves the current quality as it was,
    // and nothing is stored before Jpeg_quality_answer has accepted the text.
    for (;;) {
        const QString answer = Input_box(QStringLiteral("New quality (min=10, max=99, suggested=80)?"),
                                         QStringLiteral("Set new JPEG quality"), QString::number(GLB_jpeg_quality));
        if (answer.isEmpty()) return;
        int quality = 0;
        if (!Jpeg_quality_answer(answer, quality)) {
            platform::msgBox(QStringLiteral("Invalid value: ") + answer);
            continue;
        }
        GLB_jpeg_quality = quality;
        Scrivi_parametro_in_registro(QStringLiteral("jpeg_quality"), QString::number(quality));
        Set_jpeg_quality_caption();
        return;
    }
}

void form_nf::Delete_picture() {
    if (platform::msgBox(QStringLiteral("Do you really want to delete file ") + nf_path + QLatin1Char('?'),
                         platform::Buttons::OkCancel, platform::Icon::Critical, QStringLiteral("Deleting last picture"),
                         2) != platform::Answer::Ok)
        return;
    // To the desktop's Trash; the slide list passes over it from now on. When
    // the Trash cannot take it, the picture stays, in this window too.
    try {
        Delete_picture_file(nf_path);
    } catch (const platform::Error& e) {
        Show_error(e);
        return;
    }
    // Reached only after the deletion succeeded. The path, the clipboard (where Rename_picture
    // puts a path) and the remembered last picture are emptied so that none of them still names
    // the deleted file. Exit_window comes last because it unloads the window.
    nf_path.clear();
    QGuiApplication::clipboard()->clear();
    Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), QString());
    Exit_window();
}

// A name that breaks the rules brings the question back; a clash with another file or a failed
// rename ends the command with the picture unchanged.
void form_nf::Rename_picture() {
    for (;;) {
        const QString answer =
            Input_box(QStringLiteral("New file name?"), QStringLiteral("Renaming last file"), File_name_of_path(nf_path))
                .trimmed();
        if (answer.isEmpty()) return;
        // Only the last four characters count, and case is ignored: for "a.jpg" the answer "b.JPG"
        // is accepted and "b.png" refused.
        if (answer.right(4) != nf_path.trimmed().right(4) &&
            answer.right(4).compare(nf_path.trimmed().right(4), Qt::CaseInsensitive) != 0) {
            platform::msgBox(QStringLiteral("File extension cannot be modified"));
            continue;
        }
        // A slash would turn the rename into a move to another folder.
        if (answer.contains(QLatin1Char('/')) || answer == QLatin1String(".") || answer == QLatin1String("..") ||
            answer.contains(QChar(0))) {
            platform::msgBox(QStringLiteral("Invalid file name"));
            continue;
        }
        // The name without the blanks typed around it, as the thumbnail
        // sheet renames: a name ending in a blank is no picture's name.
        const QString target = Parent_dir_of_path(nf_path) + QLatin1Char('/') + answer;
        // An existing target is accepted when it is the picture itself, as when only the case of
        // letters changes on a file system that ignores case.
        if (QFileInfo::exists(target) && QFileInfo(target).canonicalFilePath() != QFileInfo(nf_path).canonicalFilePath()) {
            platform::msgBox(QStringLiteral("Error 58 - File already exists"));
            return;
        }
        QFile file(nf_path);
        if (!file.rename(target)) {
            platform::msgBox(QStringLiteral("Error 75 - Path/File access error: ") + file.errorString());
            return;
        }
        // Must come before Refresh_picture, which reloads from nf_path.
        nf_path = target;
        QGuiApplication::clipboard()->setText(nf_path);
        Refresh_picture();
        return;
    }
}

void form_nf::Edit_picture() {
    // Read again at each use, so an editor assigned since the last call takes effect. The picture
    // is not reloaded here after editing; F5 does that.
    GLB_picture_editor = Parametro_da_registro(QStringLiteral("picture_editor"));
    if (GLB_picture_editor.isEmpty()) {
        platform::msgBox(QStringLiteral("Picture editor path not assigned. Go to Image Viewer main panel and assign it."));
        return;
    }
    if (!Path_exist(GLB_picture_editor)) {
        platform::msgBox(QStringLiteral("Path of picture editor is wrong. Go to main menu and reassign it."));
        return;
    }
    platform::shell().startProgram(GLB_picture_editor, {nf_path});
}

void form_nf::Copy_to_clipboard() {
    Set_hourglass(true);
    QGuiApplication::clipboard()->clear();
    // Takes the whole picture, not the reduced copy made for the screen. That may mean decoding
    // the file again, hence the hourglass. With no picture loaded the clipboard is left empty.
    if (Imagex->picture) QGuiApplication::clipboard()->setImage(Imagex->picture->full());
    Set_hourglass(false);
}

// The reload takes no arguments: the path and the position settings are left in globals and
// fields, so they must be set before Reload_in_place is called. Rename and restore end here too.
void form_nf::Refresh_picture() {
    GLB_viewer_flag_a = true;
    GLB_pic_file = nf_path;
    nf_keep_position = true;
    nf_rel_left = nf_rel_top = 0;
    Reload_in_place();
}

void form_nf::Restore_picture() {
    // The file and its backup change places, so a second call brings the alteration back. Without
    // an exchange there is nothing new to load.
    if (Restore_original_picture(nf_path)) Refresh_picture();
}

void form_nf::Exit_window() {
    // Both flags are read before Unload(), and the panel is shown only once this window is gone.
    if (GLB_slide_show_on || GLB_main_panel_open) {
        Unload();
        Show_viewer_main_panel();
    } else {
        Unload();
    }
}

void form_nf::Open_main_window() {
    // Both the loaded flag and a window are needed to bring the main window forward; otherwise the
    // program's start routine runs with an empty command.
    if (QWidget* main = Main_window_face().window(); GLB_mdi_loaded && main) {
        main->show();
        main->activateWindow();
        return;
    }
    Glb_comando.clear();
    start_or_restart(true);
    if (!unloaded_) activateWindow();
}

void form_nf::Close_and_open_another() {
    // The new picture is opened first, so a choice that comes to nothing leaves this window open.
    if (Choose_and_open_picture()) Unload();
}

// Hides the window while build runs, then unloads it if took_place says the replacement is there,
// or shows it again if not. took_place is called after build, so it must test the state that build
// leaves behind.
void form_nf::Make_way_for(const std::function<void()>& build, const std::function<bool()>& took_place) {
    const QPointer<form_nf> self(this);
    hide();
    try {
        build();
    } catch (...) {
        // A failed build must not leave the window hidden, so it is shown again before the
        // exception goes on to the caller.
        if (self) {
            show();
            activateWindow();
        }
        throw;
    }
    // The window may have been destroyed during build, in which case there is nothing left to show
    // or unload.
    if (!self) return;
    if (took_place()) return Unload();
    show();
    activateWindow();
}

void form_nf::Show_folder() {
    Open_path_or_search(Parent_dir_of_path(nf_path));
}

void form_nf::Copy_file_as() {
    ::Copy_file_as(nf_path);
}
