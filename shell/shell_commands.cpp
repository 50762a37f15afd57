/*
 * Holds the bodies of the shell's own commands and the table that pairs them with command ids,
 * which Install_shell_commands() hands to the registry as defaults. Bodies that touch the menu
 * form ask Menu_form() on the spot and leave that part out when no form is loaded. A toggle keeps
 * a global flag, a check mark and a stored Y/N parameter in step, as far as it has them. The
 * openers pass their arguments through globals such as GLB_collection_idx and GLB_sql, so these
 * must be set before the opening call.
 */
#include "shell/shell_commands.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

#include "frame/commands.h"
#include "frame/folder_chooser.h"
#include "frame/item_export.h"
#include "frame/main_window_face.h"
#include "frame/messages.h"
#include "frame/random_views.h"
#include "frame/refresh.h"
#include "frame/view_placement.h"
#include "frame/view_protocol.h"
#include "frame/view_registry.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "shell/main_menu.h"
#include "shell/main_window_host.h"
#include "shell/preference_commands.h"
#include "shell/toolbar.h"
#include "startup/hooks.h"
#include "startup/preferences.h"
#include "startup/program_lock.h"
#include "startup/shutdown.h"
#include "store/globals.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/random_item_rows.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {

// The toggles store an on/off choice in this form, so code that reads those parameters has to
// compare with these letters.
QString yesNo(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }

// Runs an operation of the loaded menu form, if any.
void withMenu(void (f_ghost::*operation)()) {
    // Without a loaded form nothing happens, so a table row can name a member function and need no
    // check of its own.
    if (f_ghost* f = Menu_form()) (f->*operation)();
}

// ---- Help ------------------------------------------------------------------------

// The readme is the program's own file: it is opened as a file or not at
// all; its path never goes anywhere else.
void openReadme() {
    const QString readme = Readme_path();
    // isFile() is false for a folder as well as for a missing path, so openPath() gets nothing but
    // an existing file.
    if (!QFileInfo(readme).isFile()) {
        platform::msgBox(QStringLiteral("File not found"));
        return;
    }
    platform::shell().openPath(readme);
}

void openWebSite() {
    MenuHooks& hooks = Menu_hooks();
    const QString address = hooks.web_site_address();
    // An empty address ends in a message, so that run_item() is not called with nothing to run.
    if (address.isEmpty()) {
        platform::msgBox(QStringLiteral("No web site address is set."));
        return;
    }
    hooks.run_item(address, true);
}

void showSupport() {
    const QStringList contacts = Menu_hooks().support_contacts();
    platform::msgBox(Support_message_text(contacts), platform::Buttons::Ok, platform::Icon::None,
                     QStringLiteral("Customer service and technical support"));
}

// ---- The program -------------------------------------------------------------------

void lockTheProgram() {
    // A lock held back (a transaction runs) comes at the next tick: the tick
    // comes each second until it has.
    Lock_the_program();
    if (f_ghost* f = Menu_form()) f->Timer1->setIntervalMs(f->Next_tick_ms());
}

// ---- Maps and items ----------------------------------------------------------------

void createMap() {
    // There may be no view, and a view may have no window; both are checked before the repaint is
    // requested.
    if (View* v = Show_single_view(ViewKind::CreateMap); v && v->window()) v->window()->update();
}

// Asks for a picture folder and opens a random map or random items from it. GLB_selected_folder
// carries the folder both ways: it is preset with the remembered folder, and after the chooser an
// empty value ends the command and leaves the remembered folder unchanged.
void randomFromPictures(bool map) {
    GLB_selected_folder = Get_general_param(QStringLiteral("last_picture_dir"));
    Show_folder_chooser();
    if (GLB_selected_folder.isEmpty()) return;
    Set_general_param(QStringLiteral("last_picture_dir"), GLB_selected_folder);
    GLB_collection_idx = 45;
    // GLB_sql is shared with the other random openers, such as the calendar case of
    // m_random_item_view_Click(), so a query left over from one of them is cleared before the view
    // opens.
    GLB_sql.clear();
    if (map) Open_random_map();
    else Open_random_items();
}

void createItem() {
    // The request travels in a global, so it has to be in place before Open_collection() runs.
    GLB_request_text = QStringLiteral("§new item§");
    Open_collection(45, false, true, true, true);
}

// A new note of the first collection, opened in an editor as a sticky note.
void createStickyNote() {
    const QString title = Input_box(QStringLiteral("Title of the note?"), QStringLiteral("Creating a sticky note"));
    // An empty title ends the command before an item has been created.
    if (title.isEmpty()) return;
    const qint64 item = Create_sticky_note_item(GLB_coll_name[1], title);
    GLB_edit_as_sticky = true;
    GLB_collection_idx = Collection_index(GLB_coll_name[1]);
    const int slot = Free_edit_form_slot();
    if (slot == 0) return;
    View* view = Create_view(ViewKind::Editor);
    if (!view) return;
    // Load() takes no arguments, so the slot and the item number are put into the globals before
    // it is called.
    GLB_edit_forms[slot] = view;
    GLB_edit_item_nr = item;
    view->Load();
    // Load() may have given the slot up again. The view is shown only if the slot still holds this
    // same pointer and is marked in use; the pointer is compared first, so a view that is gone is
    // not touched.
    if (GLB_edit_forms[slot] == view && GLB_edit_in_use[slot]) view->Show();
}

void closeAllTagMapsAndTables() {
    Close_all_windows();
    if (QWidget* w = Main_window_face().window()) w->update();
}

// The flag is flipped first and the check mark follows it, so the switch also works with no menu
// form loaded. Unlike the toggles below, this one writes no parameter.
void toggleAutomaticChanges() {
    GLB_allow_automatic_changes = !GLB_allow_automatic_changes;
    if (f_ghost* f = Menu_form()) f->m_allow_automatic_changes->setChecked(GLB_allow_automatic_changes);
}

// ---- Preferences held in the menu's check marks ------------------------------------------

void toggleLargeToolbar() {
    // Here the check mark itself is the state: without a menu form there is nothing to flip, and
    // so nothing is stored or rebuilt.
    f_ghost* f = Menu_form();
    if (!f) return;
    f->m_large_toolbar->setChecked(!f->m_large_toolbar->isChecked());
    Set_general_param(QStringLiteral("large_toolbar"), yesNo(f->m_large_toolbar->isChecked()));
    // The rebuild comes last, when the new choice is both checked and stored, so that it finds the
    // new value in either place.
    Rebuild_main_window();
}

// Only explains how it is done: the start map is set from the open map, and this entry changes
// nothing.
void sayHowToSetTheStartMap() {
    platform::msgBox(QStringLiteral("To assign/reassign a start map, open the desired map and call the function \"set "
                                    "this map as start map\"."));
}

void toggleStartMapsAtStartup() {
    GLB_open_start_maps = !GLB_open_start_maps;
    // The parameter is called global_search_auto_start while the flag and the menu entry speak of
    // start maps; look for both names when you change this option.
    Set_general_param(QStringLiteral("global_search_auto_start"), yesNo(GLB_open_start_maps));
    if (f_ghost* f = Menu_form()) f->m_open_start_map_at_startup->setChecked(GLB_open_start_maps);
}

void toggleSimilarItemIndicator() {
    f_ghost* f = Menu_form();
    if (!f) return;
    QAction* a = f->m_Presence_of_similar_item_indicator;
    // The new check mark is the source for both the parameter and the global flag, so all three
    // agree afterwards even if they differed before.
    a->setChecked(!a->isChecked());
    Set_general_param(QStringLiteral("presence_of_similar_items_indicator"), yesNo(a->isChecked()));
    GLB_similar_item_indicator = a->isChecked();
}

void toggleMindManagement() {
    GLB_mind_mgt = !GLB_mind_mgt;
    if (f_ghost* f = Menu_form()) f->m_mind_management_functions->setChecked(GLB_mind_mgt);
    Set_general_param(QStringLiteral("mind_mgt"), yesNo(GLB_mind_mgt));
    // The flag, the check mark and the parameter are set before the rebuild and the edition menus,
    // so that both steps work from the new state.
    Rebuild_main_window();
    Set_edition_menus();
}

void toggleSounds() {
    GLB_sounds_on = !GLB_sounds_on;
    Set_general_param(QStringLiteral("sounds"), yesNo(GLB_sounds_on));
    if (f_ghost* f = Menu_form()) f->m_sounds->setChecked(GLB_sounds_on);
}

// The first text is the parameter's key; the second completes the dialog's title "Select a sound
// file for ...".
void chooseExpirationSound() {
    if (f_ghost* f = Menu_form())
        f->Set_special_sound(QStringLiteral("sound_path_expirations"), QStringLiteral("calendar item expiration events"));
}

void chooseStartupSound() {
    if (f_ghost* f = Menu_form()) f->Set_special_sound(QStringLiteral("sound_path_startup"), QStringLiteral("program startup"));
}

// ---- The toolbar's own buttons -------------------------------------------------------------

void popUpTheGeneralMenu() {
    int button = 2;
    Popup_general_menu(button);
}

// Closes the windows like closeAllTagMapsAndTables(), but then gives the main window the keyboard
// focus instead of a repaint.
void closeAllAndFocusMain() {
    Close_all_windows();
    if (QWidget* main = Main_window_face().window()) main->setFocus();
}

// ---- The background's keys ---------------------------------------------------------------

// Esc stops the sound, and ends the program when nothing is open.
void backgroundEscape() {
    MenuHooks& hooks = Menu_hooks();
    // One key press can do both: the sound stops first, and the same press ends the program if no
    // view is open and no window is marked as modified.
    if (hooks.sound_playing()) hooks.stop_sound();
    if (!Any_view_open() && !Any_window_holds_unsaved_text()) End_program();
}

// Enter pops the general menu up at the background's corner.
void backgroundEnter() {
    f_ghost* f = Menu_form();
    if (!f) return;
    MainWindowFace& main = Main_window_face();
    // Without a main window there is no client area to measure, so the menu form's own top left
    // corner gives the position.
    f->m_popup->popup(main.window() ? main.client_area_screen_position() : f->mapToGlobal(QPoint(0, 0)));
}

void backgroundHelp() { Startup_hooks().show_help_topic(2); }

// One row of the table. The body is a plain function pointer, so a lambda in the table must not
// capture anything.
struct ShellCommand {
    CommandId id;
    void (*body)();
};

// The shell's own commands, in the general menu's order, then the toolbar's
// and the background's.
const ShellCommand kShellCommands[] = {
    {CommandId::Readme, openReadme},
    {CommandId::WebSite, openWebSite},
    {CommandId::Support, showSupport},
    {CommandId::Quit, [] { End_program(); }},
    {CommandId::LockTheProgram, lockTheProgram},
    {CommandId::ChangeDatabase, [] { Change_database(); }},
    {CommandId::CreateMap, createMap},
    {CommandId::RandomItemView, [] { withMenu(&f_ghost::m_random_item_view_Click); }},
    {CommandId::RandomMapFromPicsInDir, [] { randomFromPictures(true); }},
    {CommandId::RandomItemFromPicsInDir, [] { randomFromPictures(false); }},
    {CommandId::CreateItem, createItem},
    {CommandId::CreateStickyNote, createStickyNote},
    {CommandId::CloseAllStickyNotes, [] { Close_all_sticky_notes(); }},
    {CommandId::Tile, [] { Tile_windows(); }},
    {CommandId::CloseAllTagmapsAndTables, closeAllTagMapsAndTables},
    {CommandId::AllowAutomaticChanges, toggleAutomaticChanges},
    {CommandId::ShowToolbar, [] { withMenu(&f_ghost::m_show_toolbar_Click); }},
    {CommandId::LargeToolbar, toggleLargeToolbar},
    {CommandId::MdiformMinimumSize, [] { withMenu(&f_ghost::m_mdiform_minimum_size_Click); }},
    {CommandId::SetStartMap, sayHowToSetTheStartMap},
    {CommandId::OpenStartMapAtStartup, toggleStartMapsAtStartup},
    {CommandId::LockInterval, [] { Change_lock_interval(); }},
    {CommandId::PresenceOfSimilarItemIndicator, toggleSimilarItemIndicator},
    {CommandId::MindManagementFunctions, toggleMindManagement},
    {CommandId::SkipLogin, [] { m_skip_login_Click(); }},
    {CommandId::Sounds, toggleSounds},
    {CommandId::SoundPathExpiration, chooseExpirationSound},
    {CommandId::SoundStartup, chooseStartupSound},
    {CommandId::Print, [] { Toolbar_print(); }},
    {CommandId::GeneralMenu, popUpTheGeneralMenu},
    {CommandId::CloseAllAndFocusMain, closeAllAndFocusMain},
    {CommandId::BackgroundEscape, backgroundEscape},
    {CommandId::BackgroundEnter, backgroundEnter},
    {CommandId::BackgroundHelp, backgroundHelp},
};

}  // namespace

void Install_shell_commands() {
    // The bodies carry no state of their own, so running this again when the form or the toolbar
    // is built once more hands over the same pointers.
    for (const ShellCommand& c : kShellCommands) Install_default_command(c.id, c.body);
}

QString Readme_path() {
    // The edition flag decides only the file name. The result is a path and no promise that the
    // file exists; openReadme() checks that.
    return platform::programFolder() +
           (GLB_organizer_edition ? QStringLiteral("/readme.txt") : QStringLiteral("/trel_readme.txt"));
}

// Joins an introduction, one dashed line for each contact and a closing paragraph with line
// breaks. Two contacts give four lines; an empty list leaves just the introduction and the
// closing.
QString Support_message_text(const QStringList& contacts) {
    const QString title = GLB_product_title;
    QStringList lines;
    lines << QStringLiteral("You can get customer service and technical support for ") + title +
                 QStringLiteral(" in one of the following ways:");
    for (const QString& c : contacts) lines << QStringLiteral("- ") + c;
    lines << QStringLiteral("You are kindly invited to contact us for any problems, inquiries or comments. We appreciate "
                            "being informed of your experience with ") +
                 title + QStringLiteral(" and are willing to improve this program according to your comments and suggestions.");
    return lines.join(QLatin1Char('\n'));
}

// Goes by the modified mark alone and compares no text. It searches twice, because the child
// windows inside the main window are not among the top-level widgets.
bool Any_window_holds_unsaved_text() {
    auto modified = [](const QWidget* w) { return w && w->isWindowModified(); };
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && modified(w)) return true;
    // The mark may sit on the frame or on the view inside it, so both are asked; a frame without a
    // widget is accepted. A hidden child window counts too, unlike a hidden top-level one.
    for (QMdiSubWindow* sub : Main_window_face().child_windows())
        if (modified(sub) || modified(sub->widget())) return true;
    return false;
}

void m_skip_login_Click() {
    f_ghost* f = Menu_form();
    if (!f) return;
    f->m_skip_login->setChecked(!f->m_skip_login->isChecked());
    // This choice goes through Scrivi_parametro_in_registro(), not Set_general_param() like the
    // other check marks here, so do not look for it among the general parameters.
    Scrivi_parametro_in_registro(QStringLiteral("skip_login"),
                                 f->m_skip_login->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}

// ---- The menu form's public operations ----------------------------------------------

void f_ghost::m_mdiform_minimum_size_Click() {
    m_mdiform_minimum_size->setChecked(!m_mdiform_minimum_size->isChecked());
    Set_general_param(QStringLiteral("mdiform_min_size"), yesNo(m_mdiform_minimum_size->isChecked()));
    // The size is adjusted only when the option has just been switched on; switching it off leaves
    // the window as it is.
    if (m_mdiform_minimum_size->isChecked()) Autosize_main_window_if_enabled();
}

void f_ghost::m_show_toolbar_Click() {
    m_show_toolbar->setChecked(!m_show_toolbar->isChecked());
    Set_general_param(QStringLiteral("show_toolbar"), yesNo(m_show_toolbar->isChecked()));
    // The choice is stored even when there is no toolbar; an existing one follows the check mark
    // at once.
    if (QWidget* bar = Main_window_face().toolbar()) bar->setVisible(m_show_toolbar->isChecked());
}

// Draws from what the active form shows: the active table's collection for f_gentabx, the
// collection found from GLB_active_colcat for f_tagmap, the entries with an expiry date for
// f_calendar, and all items for other forms.
void f_ghost::m_random_item_view_Click() {
    GLB_collection_idx = 0;
    GLB_view_title.clear();
    if (GLB_active_form.compare(QLatin1String("f_gentabx"), Qt::CaseInsensitive) == 0) {
        GLB_collection_idx = GLB_active_table;
    } else if (GLB_active_form.compare(QLatin1String("f_tagmap"), Qt::CaseInsensitive) == 0) {
        GLB_collection_idx = Collection_index(Collection_of(GLB_active_colcat));
    } else if (GLB_active_form.compare(QLatin1String("f_calendar"), Qt::CaseInsensitive) == 0) {
        // The calendar brings its own query, so it opens the view right here; going on would
        // replace that query with the one for all items, as the index is still 0.
        GLB_sql = QStringLiteral("Select * from repos where date_expiry is not null");
        Open_random_items();
        return;
    }
    // The index is still 0 when no case above has set it. An active table 3, for example, leads to
    // the query of collection 3, while 0 and kAllCollectionsSlot both lead to all items.
    if (GLB_collection_idx == 0 || GLB_collection_idx == kAllCollectionsSlot)
        GLB_sql = All_items_selection();
    else
        GLB_sql = Collection_items_query(GLB_collection_idx);
    Open_random_items();
}

// Asks for a sound file and stores its path under the key; the word "none" is stored for a removed
// sound. Cancel is the way to remove one: an unset parameter becomes "none" at once, a stored path
// only after a Yes, and an existing "none" stays without a question.
void f_ghost::Set_special_sound(const QString& key, const QString& description) {
    try {
        const QString current = Get_general_param(key);
        const QString chosen = platform::dialogs().openFile(
            QStringLiteral("Select a sound file for ") + description + QStringLiteral(" (press Cancel to remove sound)"),
            current, QStringLiteral("Soound file (*.wav)"));
        if (chosen.isEmpty()) {
            if (current.isEmpty()) {
                Set_general_param(key, QStringLiteral("none"));
            } else if (current.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0) {
                if (platform::msgBox(QStringLiteral("Do you want to remove sound \"") + current + QStringLiteral("\"?"),
                                     platform::Buttons::YesNo, platform::Icon::None, {}, 2) == platform::Answer::Yes)
                    Set_general_param(key, QStringLiteral("none"));
            }
            return;
        }
        // A path that does not exist is not kept: "none" takes its place. An existing file is
        // stored and then played, so that the user hears the choice.
        if (Path_exist(chosen)) {
            Set_general_param(key, chosen);
            Startup_hooks().play_sound_file(chosen, false);
        } else {
            Set_general_param(key, QStringLiteral("none"));
        }
    } catch (const std::exception& e) {
        // An exception from the store, the dialog or the playing is shown here and does not reach
        // the menu command that called.
        Show_error(e);
    }
}
