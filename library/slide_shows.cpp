/*
 * Makes the slide list from a slide-show file or from a folder's pictures, and starts the show.
 * Both ways fill the same global arrays, whose places count from 1 to GLB_slide_count.
 * Build_slide_show_from_folder writes its list to a file, names it in GLB_slide_show_file and
 * calls Run_slide_show_file; Read_slide_show_file_and_run loads the file named there and falls
 * back to a folder show when no picture is left. GLB_please_wait_state carries the user's Cancel
 * to the loops, which must ask for it themselves.
 */
#include "library/slide_shows.h"

#include <QFile>
#include <QFileInfo>

#include "frame/folder_chooser.h"
#include "frame/main_window_face.h"
#include "frame/messages.h"
#include "frame/progress_aside.h"
#include "frame/progress_window.h"
#include "frame/view_protocol.h"
#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "library/folder_scan.h"
#include "library/slide_show_file.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/twips.h"
#include "startup/hooks.h"
#include "store/session.h"
#include "store/utilities.h"
#include "viewer/registries.h"
#include "viewer/viewer_state.h"

namespace {

const QString kTooMany = QStringLiteral("Too many files, only the first 10,000 will be shown.");

// The answer stays true until the state text is replaced, so one Cancel can be seen by several
// tests in a row.
bool cancelPressed() {
    return GLB_please_wait_state.compare(QLatin1String("Cancel pressed"), Qt::CaseInsensitive) == 0;
}

void showProgress(const QString& text) {
    Unload_please_wait();
    // Setting the state anew also forgets an earlier Cancel, so each stage that calls showProgress
    // has to be cancelled by itself.
    GLB_please_wait_state = QStringLiteral("Show cancel");
    f_please_wait* w = Show_please_wait(text);
    if (w) {
        w->setFocus();
        // Draws the window at once, since the work that follows may keep the event loop waiting.
        w->repaint();
    }
}

// Nothing of the program is open: a file named on the command line that
// cannot be read ends the program after its message.
bool nothingElseOpen() {
    return GLB_nf_windows.isEmpty() && GLB_nf2_windows.isEmpty() && GLB_fs_windows.isEmpty() && !GLB_sheet_open &&
           !GLB_mdi_loaded && !GLB_main_panel_open;
}

}  // namespace

void Read_slide_show_file_and_run() {
    GLB_seen_count = 0;
    GLB_backward = false;
    int first_unseen = 0;
    bool changed = false, remove_all = false, asked = false;
    // The name is taken once, so reading, rewriting and the fallback to the file's folder all mean
    // the same file, even if the global changes meanwhile.
    const QString file = GLB_slide_show_file;
    Clear_slide_list();
    SlideShowFileContents contents;
    try {
        Ensure_temp_folder();
        contents = Parse_slide_show_lines(Read_text_file_lines(file, kMaxListFileBytes), Parent_dir_of_path(file));
    } catch (const std::exception& e) {
        // A platform::Error brings its own number and description; any other exception is shown as
        // number 5 with its what() text.
        const auto* pe = dynamic_cast<const platform::Error*>(&e);
        platform::msgBox(QStringLiteral("errore ") + QString::number(pe ? pe->number() : 5) + QStringLiteral(" - ") +
                         (pe ? pe->description() : QString::fromLocal8Bit(e.what())));
        if (nothingElseOpen()) End_viewer();
        return;
    }
    const SlideShowSettings& s = contents.settings;
    // Only settings the file carries are taken over; the others keep the values they had before.
    if (s.resume_index) GLB_resume_index = *s.resume_index;
    // On is held as -1 and off as 0. Build_thumbnail_list relies on this when it compares
    // GLB_random with 0.
    if (s.random) GLB_random = *s.random ? -1 : 0;
    if (s.autom) GLB_autom = *s.autom ? -1 : 0;
    if (s.interval) GLB_interval = *s.interval;
    if (s.comments_visible) GLB_comments_visible = *s.comments_visible;
    // This counts the marks of the whole file, pictures not found included, so it can be higher
    // than the number of seen pictures in the list.
    GLB_seen_count = contents.seen_marks;

    // A picture's line as the file holds it: its path and whether it was seen.
    const auto lineOf = [](const SlideShowPicture& picture) {
        return picture.path + (picture.seen ? QStringLiteral("|1") : QStringLiteral("|0"));
    };
    QStringList kept;
    bool too_many = false;
    for (const SlideShowPicture& picture : contents.pictures) {
        // These lines are not looked up on disk, so a missing picture past the limit is neither
        // asked about nor removed.
        if (too_many) {
            // Past a full list: kept as read, for every later writing of the file.
            if (!picture.path.trimmed().isEmpty())
                GLB_slide_lines_beyond << lineOf(picture);
            continue;
        }
        const QFileInfo info(picture.path);
        // A blank line counts as a picture not found: it raises the question and, once removed,
        // causes the file to be rewritten.
        if (picture.path.trimmed().isEmpty() || !info.exists()) {
            changed = true;
            if (!remove_all) {
                // Any answer but Ok gives up the whole show. The file on disk is still as it was,
                // because it is written only after the loop.
                if (platform::msgBox(QStringLiteral("Path ") + picture.path +
                                         QStringLiteral(" not found. Do you want to remove it from slide show file?"),
                                     platform::Buttons::OkCancel) != platform::Answer::Ok) {
                    Set_hourglass(false);
                    Clear_slide_list();
                    return;
                }
                // Offered once, after the first removal. With Yes the later missing pictures go
                // silently; with No each of them is asked about, but this question does not
                // return.
                if (!asked) {
                    asked = true;
                    remove_all = platform::msgBox(QStringLiteral("Do you want to remove from slide show file any other "
                                                                 "pictures not found?"),
                                                  platform::Buttons::YesNo) == platform::Answer::Yes;
                }
            }
            continue;
        }
        // Tested after the look-up on disk, so missing pictures use up no place. The first picture
        // over the limit is saved here, the following ones by the branch at the top of the loop.
        if (GLB_slide_count >= kMaxSlides) {
            too_many = true;
            GLB_slide_lines_beyond << lineOf(picture);
            continue;
        }
        // Places start at 1, which leaves 0 free to mean "none yet" in first_unseen.
        const int i = ++GLB_slide_count;
        GLB_slide_paths[i] = picture.path;
        GLB_slide_seen[i] = picture.seen ? 1 : 0;
        GLB_slide_dates[i] = info.lastModified();
        kept << lineOf(picture);
        if (first_unseen == 0 && !picture.seen) first_unseen = i;
    }
    if (too_many) platform::msgBox(kTooMany);
    if (changed) {
        // Only the pictures kept, in full; written beside the file, then renamed over it.
        try {
            Write_text_file_lines(file, kept + GLB_slide_lines_beyond);
        } catch (const std::exception& e) {
            // A failed writing is only reported; the list in memory is complete, so the show still
            // starts.
            Show_error(e);
        }
    }
    if (GLB_slide_count > 0) {
        GLB_slide_show_on = true;
        GLB_slide_history_pos = 0;
        GLB_slide_history.fill(0);
        Release_handed_picture();
        GLB_pic_shown_width = 0;
        // The index is set one before the first unseen picture: if that is 5, the index is 4. When
        // all were seen, first_unseen is 0 and max keeps the index from becoming -1.
        GLB_slide_index = std::max(0, first_unseen - 1);
        New_slide_show_window();
        return;
    }
    Open_image_viewer();
    Build_slide_show_from_folder(Parent_dir_of_path(file), false);
}

void Scan_folders_for_pictures(const QString& folder, const QString& filter, const QString& output_file,
                               Left_out_count* left_out) {
    Set_hourglass(true);
    showProgress(QStringLiteral("Scanning folders, this may take some time...\r\n(click Cancel to stop scanning)"));
    QStringList found;
    bool stopped = false;
    // A stop asked for while nothing ran (Esc that closed the main panel) is
    // not meant for this walk.
    GLB_stop_scan = false;
    Walk_folder_tree(
        folder, filter, [&](const QString& path) { found << path; },
        [&] {
            // Once stopped, the answer stays false without handling events again, however often
            // the walk asks.
            if (stopped) return false;
            // The walk holds the thread, so a click on Cancel gets through only here. Both stop
            // signs are therefore read after this call.
            platform::doEvents();
            if (cancelPressed()) stopped = true;
            if (GLB_stop_scan) {
                // The request is used up here, so it cannot end a later scan as well.
                GLB_stop_scan = false;
                stopped = true;
            }
            return !stopped;
        },
        left_out);
    try {
        // Written after a stop too, so the caller gets the pictures found until then. An error is
        // shown but not passed on, and the caller must cope with a missing output file.
        Write_text_file_lines(output_file, found);
    } catch (const std::exception& e) {
        const Progress_aside aside;  // the scan's progress would cover the error
        Show_error(e);
    }
    Set_hourglass(false);
    Unload_please_wait();
}

void Build_slide_show_from_folder(const QString& folder, bool list_only) {
    try {
        if (!folder.isEmpty()) {
            GLB_selected_folder = folder;
        } else {
            // The remembered folder is put in place before the chooser opens, and the same
            // variable is read after it. If it is empty then, the call ends with the slide list
            // untouched.
            GLB_selected_folder = Parametro_da_registro(QStringLiteral("last_slide_show_dir"));
            Set_hourglass(false);
            Show_folder_chooser();
        }
        if (GLB_selected_folder.isEmpty()) return;
        Set_hourglass(true);
        Scrivi_parametro_in_registro(QStringLiteral("last_slide_show_dir"), GLB_selected_folder);
        const QString f = Folder_without_slash(GLB_selected_folder);
        Clear_slide_list();
        std::vector<FolderPicture> pictures;
        bool one_folder = true;
        // With list_only the question is left out, so the list holds the pictures of this one
        // folder.
        if (!list_only && Has_subfolders(f)) {
            Unload_please_wait();
            const platform::Answer a = platform::msgBox(QStringLiteral("Do you want to include files in subfolders?"),
                                                        platform::Buttons::YesNoCancel, platform::Icon::Question);
            if (a == platform::Answer::Cancel) {
                Set_hourglass(false);
                return;
            }
            if (a == platform::Answer::Yes) {
                one_folder = false;
                Ensure_temp_folder();
                const QString scan = GLB_tmp_pic + QStringLiteral("/dirscan.tmp");
                Left_out_count left_out;
                Scan_folders_for_pictures(f, QString(), scan, &left_out);
                // This resets the state, so a Cancel during the scan ended the scan alone, and
                // what it found is still read below.
                showProgress(QStringLiteral("Scanning folders, this may take some time...\r\n(Click Cancel to stop scanning)"));
                Set_hourglass(true);
                QStringList lines;
                try {
                    // If the scan's file cannot be read, lines stays empty and the call ends with
                    // the "No pictures found" message.
                    lines = Read_text_file_lines(scan);
                } catch (const std::exception&) {
                }
                for (const QString& line : lines) {
                    if (cancelPressed()) break;
                    // Tested before adding, so a scan of exactly kMaxSlides pictures fills the
                    // list without the message.
                    if (static_cast<int>(pictures.size()) >= kMaxSlides) {
                        Unload_please_wait();
                        Set_hourglass(false);
                        platform::msgBox(kTooMany);
                        break;
                    }
                    pictures.push_back({line, QFileInfo(line).lastModified()});
                }
                QFile::remove(scan);
                Unload_please_wait();
                const QString told = Left_out_in_subfolders_message(left_out);
                if (!told.isEmpty()) {
                    Set_hourglass(false);
                    platform::msgBox(told);
                }
            }
        }
        if (one_folder) {
            bool more = false;
            int left_out = 0;
            pictures = List_folder_pictures(f, kMaxSlides, &more, &left_out);
            if (more) platform::msgBox(kTooMany);
            // Stepping through the folder from a picture window goes on without a word.
            if (left_out > 0 && !list_only)
                platform::msgBox(Left_out_pictures_message(left_out, QStringLiteral("the folder")));
        }

        Set_hourglass(true);
        // Must not stay set: the empty list, the normal end and the catch below each set it back.
        GLB_reloading_sheet = true;
        showProgress(QStringLiteral("Sorting pictures, this may take some time...\r\n(click on Cancel if you will run the "
                                    "slide show only in random mode)"));
        if (pictures.empty()) {
            Set_hourglass(false);
            Unload_please_wait();
            GLB_please_wait_state.clear();
            GLB_reloading_sheet = false;
            platform::msgBox(QStringLiteral("No pictures found in selected directory."));
            return;
        }
        // Cancel skips the sorting alone; the show goes on with the pictures in the order they
        // were listed.
        if (!cancelPressed()) Sort_folder_pictures(pictures, GLB_sort_by_datetime, GLB_sort_descending);
        GLB_slide_count = static_cast<int>(pictures.size());
        QStringList lines;
        for (int i = 1; i <= GLB_slide_count; ++i) {
            // The vector counts from 0 and the slide arrays from 1, so pictures[0] goes to place
            // 1.
            GLB_slide_paths[i] = pictures[i - 1].path;
            GLB_slide_dates[i] = pictures[i - 1].date;
            lines << pictures[i - 1].path;
        }
        Ensure_temp_folder();
        const QString file = GLB_tmp_pic + QStringLiteral("/_slideshow.ssf");
        Scrivi_parametro_in_registro(QStringLiteral("last_slide_show"), file);
        // The lines carry no keys and no seen marks. Read back, the pictures count as not seen and
        // the current settings stay.
        Write_text_file_lines(file, lines);
        GLB_reloading_sheet = false;
        GLB_please_wait_state.clear();
        Unload_please_wait();
        // Set only after the writing succeeded; if that throws, the global still names the earlier
        // file.
        GLB_slide_show_file = file;
        GLB_ssf_named_by_user = false;
        if (!list_only) Run_slide_show_file();
        Set_hourglass(false);
    } catch (const std::exception& e) {
        // The exception may come from any step above, so the flag, the progress state, its window
        // and the hourglass are all put back before the error is shown.
        GLB_reloading_sheet = false;
        GLB_please_wait_state.clear();
        Unload_please_wait();
        Set_hourglass(false);
        Show_error(e);
    }
}
