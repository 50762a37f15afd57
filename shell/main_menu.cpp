/*
 * Builds the program's general popup menu on a form without size, and handles that form's timer
 * and background keys. Choosing an entry does not run its command on the spot: the command joins a
 * queue that is emptied once the menu has returned, or at once when the entry is run by name. Load
 * registers the form as the current one and Form_Load then fills captions, check marks and
 * visibility from the stored parameters and globals, so the menu must be built before. The
 * per-collection entries can be built again at any later time. After each tick the form watches
 * the database file and works out when the next tick is needed.
 */
#include "shell/main_menu.h"

#include "platform/module_state.h"

#include "platform/guard.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "frame/commands.h"
#include "frame/hot_keys.h"
#include "frame/item_export.h"
#include "frame/view_placement.h"
#include "frame/view_protocol.h"
#include "platform/clock.h"
#include "platform/installed.h"
#include "platform/paths.h"
#include "shell/main_window_host.h"
#include "shell/preference_captions.h"
#include "shell/preference_commands.h"
#include "shell/shell_commands.h"
#include "shell/toolbar_pictures.h"
#include "startup/preferences.h"
#include "startup/program_lock.h"
#include "startup/shutdown.h"
#include "store/globals.h"
#include "store/numbers.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {

// A QPointer turns null by itself when the form is destroyed, for instance along with its parent
// window, so Menu_form() answers nullptr then and not a dangling pointer.
QPointer<f_ghost>& menuForm() {
    static QPointer<f_ghost> f;
    return f;
}

// A plain pointer, nullptr until hooks are installed. Nothing here deletes the hooks, so whoever
// installs them must keep them alive while they are installed.
MenuHooks*& installedHooks() {
    static MenuHooks* hooks = nullptr;
    return hooks;
}

// What uninstalled hooks answer in a release build: nothing is there.
class NoMenuHooks final : public MenuHooks {
public:
    void run_item(const QString&, bool) override {}
    bool sound_playing() override { return false; }
    void stop_sound() override {}
    QString web_site_address() override { return {}; }
    QStringList support_contacts() override { return {}; }
};

// Compares without regard to case: "Y" and "y" are yes, and everything else, an empty value
// included, is no.
bool isYes(const QString& key) {
    return Get_general_param(key).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

// A number as the program writes it: "10", "10.5".
QString numberText(double v) { return QString::number(v, 'g', 7); }

void separator(QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(QString::fromLatin1(name)); }

QMenu* submenu(QMenu* parent, const char* name, const QString& caption) {
    QMenu* m = parent->addMenu(caption);
    // The menu and its action get the same name, so a search for actions by name also finds
    // submenus; Run_menu_entry passes those over.
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

// The commands of chosen entries, waiting for the menu's own handler to
// return. A command may rebuild or close the main window, the menu form with
// its menu, or the views; none of them may go while the menu that was chosen
// from is still on the stack (its key or mouse handler, its popup).
std::vector<std::function<void()>>& chosenCommands() {
    static std::vector<std::function<void()>> commands;
    return commands;
}

// Takes the whole queue into a local list before running it. A command that queues another one
// then adds to the emptied queue, which gets its own deferred run, and does not change the list
// being walked through. With an empty queue nothing happens, so a second call does no harm.
void runChosenCommands() {
    std::vector<std::function<void()>> commands;
    commands.swap(chosenCommands());
    for (const auto& command : commands) platform::guarded(command);
}

void runAfterTheMenu(std::function<void()> command) {
    chosenCommands().push_back(std::move(command));
    // Asks for a deferred run just when the queue goes from empty to one entry. Entries added
    // before that run join the same batch and run in the order they were chosen.
    if (chosenCommands().size() == 1) platform::runLater(runChosenCommands);
}

}  // namespace

// ---- Module -----------------------------------------------------------------------

namespace main_menu_module {
void reset() {
    // Drops commands that still wait. A deferred run already asked for then finds an empty queue.
    chosenCommands().clear();
}
}  // namespace main_menu_module
static const platform::ModuleReset mainMenuReset{&main_menu_module::reset};

// Returns the hooks installed before, or nullptr, so that a caller can put them back later.
MenuHooks* Install_menu_hooks(MenuHooks* hooks) { return std::exchange(installedHooks(), hooks); }

MenuHooks& Menu_hooks() {
    return platform::installedOrAbsent<NoMenuHooks>(
        installedHooks(), "The menu's hooks were asked for before the program texts installed them.");
}

f_ghost* Menu_form() { return menuForm().data(); }

// Takes the form out of use at once but deletes it later, from the event loop, because the call
// may come from one of the form's own handlers. The timer is stopped and the pointer cleared
// first, so no tick starts and Menu_form() answers nullptr while the form waits for its deletion.
void Unload_menu_form() {
    f_ghost* f = Menu_form();
    if (!f) return;
    f->Timer1->setEnabled(false);
    menuForm() = nullptr;
    f->hide();
    f->deleteLater();
}

// ---- The form ----------------------------------------------------------------------

f_ghost::f_ghost(QWidget* main_window, bool load_later) : QWidget(main_window) {
    setObjectName(QStringLiteral("f_ghost"));
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(0, 0, 0, 0);
    Timer1 = new platform::FormTimer(this);
    Timer1->setIntervalMs(1000);
    platform::connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    db_watch_ = new QFileSystemWatcher(this);
    // A change to the database file or its folder shortens a long wait to one tick; it does no
    // other work itself. The watcher starts with no paths, and Watch_database_file gives it some
    // at the end of a tick.
    const auto wake = [this] {
        if (Timer1->interval() > kTickMs) Timer1->setIntervalMs(kTickMs);
    };
    platform::connectGuarded(db_watch_, &QFileSystemWatcher::fileChanged, this, wake);
    platform::connectGuarded(db_watch_, &QFileSystemWatcher::directoryChanged, this, wake);
    lab_measure = new QLabel(this);
    lab_measure->setObjectName(QStringLiteral("lab_measure"));
    lab_measure->hide();
    list_for_sort = new QListWidget(this);
    list_for_sort->setObjectName(QStringLiteral("list_for_sort"));
    list_for_sort->setSortingEnabled(true);
    list_for_sort->hide();
    Fill_design_pictures(pic);
    // Must come before Load: Form_Load sets captions and check marks on the entries made here.
    buildMenu();
    Install_shell_commands();
    // With load_later the form is not yet the one Menu_form() returns; the creator has to call
    // Load() for that.
    if (!load_later) Load();
}

void f_ghost::Load() {
    // Set before Form_Load, which calls Set_edition_menus, and that finds its form through
    // Menu_form(). In the other order the edition entries would keep their visibility from
    // buildMenu.
    menuForm() = this;
    Form_Load();
}

f_ghost::~f_ghost() {
    // Clears the pointer just when it still means this form. A form unloaded earlier may be
    // destroyed after a new one was loaded, and must not unregister the new one.
    if (menuForm() == this) menuForm() = nullptr;
}

// An element without a picture gives a null icon, and the map is left without a new entry for it,
// which operator[] would add.
QIcon f_ghost::Pic(int element) const {
    const auto it = pic.find(element);
    return it == pic.end() ? QIcon() : it->second;
}

void f_ghost::buildMenu() {
    // Each entry shows its command's caption and runs its command of the
    // registry once the menu's own handler has returned.
    const auto entry = [this](QMenu* menu, CommandId id) {
        QAction* a = menu->addAction(Command_caption(id));
        // This object name is what Run_menu_entry looks an entry up by.
        a->setObjectName(Command_entry_name(id));
        platform::connectGuarded(a, &QAction::triggered, this, [a, id](bool checked) {
            // A check mark is flipped by the command itself, as the public
            // Click operations do when other windows call them.
            if (a->isCheckable()) {
                // Qt has already flipped the mark when triggered arrives. Example: a marked entry
                // is clicked, checked is false, the mark is set back to true, and the command
                // later flips it to false. Without this step the two flips would cancel out. The
                // blocker keeps the correction from sending signals of its own.
                const QSignalBlocker block(a);
                a->setChecked(!checked);
            }
            runAfterTheMenu([id] { Run_command(id); });
        });
        return a;
    };
    // The handler connected in entry asks isCheckable() at the time of the click, so making the
    // action checkable after the connection is early enough.
    const auto checkEntry = [&entry](QMenu* menu, CommandId id) {
        QAction* a = entry(menu, id);
        a->setCheckable(true);
        return a;
    };
    m_popup = new QMenu(QStringLiteral("Popup"), this);
    m_popup->setObjectName(QStringLiteral("m_popup"));
    m_popup->menuAction()->setObjectName(QStringLiteral("m_popup"));
    QMenu* p = m_popup;

    m_help = submenu(p, "m_help", QStringLiteral("Help"));
    m_user_manual = entry(m_help, CommandId::UserManual);
    m_readme = entry(m_help, CommandId::Readme);
    m_hot_keys = entry(m_help, CommandId::HotKeys);
    m_hot_keys->setVisible(false);
    m_tips = entry(m_help, CommandId::Tips);
    m_web_site = entry(m_help, CommandId::WebSite);
    m_support = entry(m_help, CommandId::Support);
    m_release_notes = entry(m_help, CommandId::ReleaseNotes);
    m_about_this_program = entry(m_help, CommandId::AboutThisProgram);
    separator(p, "m_4");
    m_quit = entry(p, CommandId::Quit);
    m_lock_the_program = entry(p, CommandId::LockTheProgram);
    separator(p, "m_sep987");
    m_change_database = entry(p, CommandId::ChangeDatabase);
    m_change_password = entry(p, CommandId::ChangePassword);
    m_rename = entry(p, CommandId::RenameDatabase);
    m_save_as = entry(p, CommandId::SaveDatabaseAs);
    m_export_csv = entry(p, CommandId::ExportCsv);
    m_import_csv = entry(p, CommandId::ImportCsv);
    m_synchronize2 = entry(p, CommandId::Synchronize);
    separator(p, "m_sep_19");
    m_new_stores = submenu(p, "m_new_stores", QStringLiteral("Open table for collection..."));
    m_open_collection_map = submenu(p, "m_open_collection_map", QStringLiteral("Open tag map for collection..."));
    m_open_random_map = submenu(p, "m_open_random_map", QStringLiteral("Open random map for collection..."));
    m_open_random_single_item_frame =
        submenu(p, "m_open_random_single_item_frame", QStringLiteral("Open random item for collection..."));
    m_collections_map = entry(p, CommandId::CollectionsMap);
    m_default_map = entry(p, CommandId::DefaultMap);
    m_create_map = entry(p, CommandId::CreateMap);
    m_random_item_view = entry(p, CommandId::RandomItemView);
    m_random_map_from_pics_in_dir = entry(p, CommandId::RandomMapFromPicsInDir);
    m_random_item_from_pics_in_dir = entry(p, CommandId::RandomItemFromPicsInDir);
    separator(p, "m983678");
    m_create_item = entry(p, CommandId::CreateItem);
    m_create_sticky_note = entry(p, CommandId::CreateStickyNote);
    m_open_all_sticky_notes = entry(p, CommandId::OpenAllStickyNotes);
    m_close_all_sticky_notes = entry(p, CommandId::CloseAllStickyNotes);
    separator(p, "m0909");
    m_open_calendar = entry(p, CommandId::OpenCalendar);
    m_show_deadlines = entry(p, CommandId::ShowDeadlines);
    separator(p, "m766333");
    m_global_search = entry(p, CommandId::GlobalSearch);
    m_find_map = entry(p, CommandId::FindMap);
    m_file_search = entry(p, CommandId::FileSearch);
    separator(p, "m_242663");
    m_tree_view = entry(p, CommandId::TreeView);
    m_image_viewer = entry(p, CommandId::ImageViewer);
    m_open_pad = entry(p, CommandId::OpenPad);
    separator(p, "m878766");
    m_tile = entry(p, CommandId::Tile);
    // Starts disabled. QAction::trigger() does nothing on a disabled action, so Run_menu_entry
    // cannot run it in this state either.
    m_tile->setEnabled(false);
    m_close_all_tagmaps_and_tables = entry(p, CommandId::CloseAllTagmapsAndTables);
    m_allow_automatic_changes = checkEntry(p, CommandId::AllowAutomaticChanges);
    separator(p, "m225533");
    m_options = submenu(p, "m_options", QStringLiteral("Preferences"));
    QMenu* o = m_options;
    m_toolbar_and_collections = entry(o, CommandId::ToolbarAndCollections);
    m_show_toolbar = checkEntry(o, CommandId::ShowToolbar);
    m_large_toolbar = checkEntry(o, CommandId::LargeToolbar);
    m_mdiform_minimum_size = checkEntry(o, CommandId::MdiformMinimumSize);
    m_mdiform_minimum_size->setVisible(false);
    m_set_start_map = entry(o, CommandId::SetStartMap);
    m_open_start_map_at_startup = checkEntry(o, CommandId::OpenStartMapAtStartup);
    m_editor_ext = entry(o, CommandId::EditorExt);
    m_font_size = entry(o, CommandId::FontSize);
    m_change_back_color = entry(o, CommandId::ChangeBackColor);
    m_change_auto_dial_prefix = entry(o, CommandId::ChangeAutoDialPrefix);
    m_lock_interval = entry(o, CommandId::LockInterval);
    m_interval_of_random_item_change = entry(o, CommandId::IntervalOfRandomItemChange);
    m_Presence_of_similar_item_indicator = checkEntry(o, CommandId::PresenceOfSimilarItemIndicator);
    m_mind_management_functions = checkEntry(o, CommandId::MindManagementFunctions);
    m_skip_login = checkEntry(o, CommandId::SkipLogin);
    m_calendar_start_day = entry(o, CommandId::CalendarStartDay);
    m_set_change_background_image = entry(o, CommandId::SetChangeBackgroundImage);
    m_special_sounds = submenu(o, "m_special_sounds", QStringLiteral("Special sounds..."));
    m_sounds = checkEntry(m_special_sounds, CommandId::Sounds);
    m_sound_path_expiration = entry(m_special_sounds, CommandId::SoundPathExpiration);
    m_sound_startup = entry(m_special_sounds, CommandId::SoundStartup);

    // Element 0 of the per-collection arrays exists at design.
    auto element0 = [](QMenu* menu, const char* name, const char* caption) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name) + QStringLiteral("_0"));
        return a;
    };
    // The four elements 0 get no handler, and Build_collection_menus hides them. The entries that
    // can be chosen start at index 1.
    m_collection_x[0] = element0(m_new_stores, "m_collection_x", "Collection_x");
    m_collection_map_x[0] = element0(m_open_collection_map, "m_collection_map_x", "collection_map_x");
    m_random_map_x[0] = element0(m_open_random_map, "m_random_map_x", "random_map_x");
    m_random_single_item_frame_x[0] =
        element0(m_open_random_single_item_frame, "m_random_single_item_frame_x", "random_single-item_frame_x");

    // The popped-up menu is user activity.
    platform::connectGuarded(m_popup, &QMenu::aboutToShow, this, [] { GLB_idle_seconds = 0; });
}

void f_ghost::Form_Load() {
    // Set one second back, so right after loading Next_tick_ms would see 1 second gone and 59 left
    // until the minute refresh.
    tick.last_refresh_time = Seconds_since_midnight() - 1;
    tick.last_tick_time = platform::now();
    tick.lock_in_progress = false;
    ctrl_m_flag = false;
    setGeometry(0, 0, 0, 0);
    m_popup->menuAction()->setVisible(false);
    if (parentWidget()) setWindowIcon(parentWidget()->windowIcon());
    m_calendar_start_day->setText(Load_calendar_start_day());
    m_mdiform_minimum_size->setChecked(isYes(QStringLiteral("mdiform_min_size")));
    m_show_toolbar->setChecked(isYes(QStringLiteral("show_toolbar")));
    m_Presence_of_similar_item_indicator->setChecked(isYes(QStringLiteral("presence_of_similar_items_indicator")));
    // Here the global follows the check mark, which was just read from the stored parameter. For
    // the marks set from globals below it is the other way round.
    GLB_similar_item_indicator = m_Presence_of_similar_item_indicator->isChecked();
    m_large_toolbar->setChecked(isYes(QStringLiteral("large_toolbar")));
    // The opposite default to isYes: anything but "N" or "n" sets the mark, an empty value too.
    m_skip_login->setChecked(
        Parametro_da_registro(QStringLiteral("skip_login")).compare(QLatin1String("N"), Qt::CaseInsensitive) != 0);
    m_mind_management_functions->setChecked(GLB_mind_mgt);
    m_image_viewer->setVisible(!GLB_image_viewer_hidden);
    m_random_item_from_pics_in_dir->setVisible(GLB_mind_mgt);
    m_open_start_map_at_startup->setChecked(GLB_open_start_maps);
    m_sounds->setChecked(GLB_sounds_on);
    m_allow_automatic_changes->setChecked(GLB_allow_automatic_changes);
    m_change_auto_dial_prefix->setText(Auto_dial_prefix_caption(GLB_auto_dial_prefix));
    // The number is written with up to seven significant digits and no trailing zeros, so a size
    // of 10.50 shows as 10.5.
    m_font_size->setText(QStringLiteral("Preferred font size (now = ") + numberText(GLB_font_size) + QLatin1Char(')'));
    m_editor_ext->setText(Editor_extension_caption(GLB_editor_extension));
    m_interval_of_random_item_change->setText(Random_interval_caption(GLB_change_interval));
    m_lock_interval->setText(Lock_interval_caption());
    Autosize_main_window_if_enabled();
    Build_collection_menus(*this);
    Set_edition_menus();
    // The spare collection slots take their icon file, else the default icon.
    for (int k = 19; k <= 42; ++k) {
        // Slot 19 takes x01.ico and slot 42 takes x24.ico, the number being padded to two digits.
        const QString file = platform::programFolder() + QStringLiteral("/x%1.ico").arg(k - 18, 2, 10, QLatin1Char('0'));
        QIcon icon;
        if (Path_exist(file)) icon = QIcon(file);
        // A QIcon made from a file that exists but holds no readable picture need not be null, so
        // the list of sizes is looked at as well.
        pic[k] = icon.isNull() || icon.availableSizes().isEmpty() ? Pic(0) : icon;
    }
}

// Fills four submenus with one entry per collection slot: table, tag map, random map and random
// items. It may be called again when names, keys or visibility change. It works on the form it is
// given, not on Menu_form().
void Build_collection_menus(f_ghost& form) {
    struct Array {
        CollectionArray<QAction*>* entries;
        QMenu* menu;
        CommandId command;
    };
    const Array arrays[] = {
        {&form.m_collection_x, form.m_new_stores, CommandId::CollectionTable},
        {&form.m_collection_map_x, form.m_open_collection_map, CommandId::CollectionTagMap},
        {&form.m_random_map_x, form.m_open_random_map, CommandId::CollectionRandomMap},
        {&form.m_random_single_item_frame_x, form.m_open_random_single_item_frame, CommandId::CollectionRandomItems}};
    for (int a = 0; a < 4; ++a) {
        const Array& arr = arrays[a];
        for (int k = 1; k <= kCollectionSlots; ++k) {
            QAction*& e = (*arr.entries)[k];
            // Deleting a QAction also takes it out of its menu. This is possible from a command
            // chosen in one of these menus because such commands run after the action's own
            // handler has returned.
            delete e;  // a second build replaces the elements
            const QString name = GLB_coll_name[k];
            const QString key = GLB_coll_hot_key[k];
            QString caption = name;
            // Just the table and tag map submenus, the first two of the array, show keys in their
            // captions.
            if (a < 2) {
                // Slot 2 shows the key from the OpenContacts command row, plain for the table and
                // with ALT for the tag map; its entry in GLB_coll_hot_key is not used here.
                if (k == 2) {
                    // The contacts' key opens them as a table, with ALT too.
                    const QLatin1String contacts_key(Command_row(CommandId::OpenContacts).key);
                    caption += (a == 0 ? QStringLiteral(" (") : QStringLiteral(" (ALT+")) + contacts_key + QLatin1Char(')');
                } else if (!key.isEmpty()) {
                    const bool as_map = GLB_coll_open_as_map[k];
                    // CTL goes with the view the collection prefers and ALT with the other one.
                    // Example: with key B and GLB_coll_open_as_map set, the table entry ends in
                    // (ALT+B) and the tag map entry in (CTL+B).
                    const bool ctl = a == 0 ? !as_map : as_map;
                    caption += QStringLiteral(" (") + (ctl ? QStringLiteral("CTL+") : QStringLiteral("ALT+")) + key +
                               QLatin1Char(')');
                }
            }
            // Qt reads a single ampersand in an action's text as the mark of a shortcut letter, so
            // a name such as "R&D" would otherwise lose it.
            e = arr.menu->addAction(Double_ampersands(caption));
            e->setObjectName(Command_entry_name(arr.command) + QLatin1Char('_') + QString::number(k));
            // A collection marked in GLB_coll_mind_mgt needs GLB_mind_mgt on as well as its own
            // visible flag; for the others the flag alone decides.
            e->setVisible(GLB_coll_visible[k] && !(GLB_coll_mind_mgt[k] && !GLB_mind_mgt));
            // The command and slot are captured by value, since the array and the loop variable
            // are gone when the entry is chosen.
            platform::connectGuarded(e, &QAction::triggered, &form, [command = arr.command, k] {
                runAfterTheMenu([command, k] { Run_command(command, CommandChoice{.slot = k}); });
            });
        }
        (*arr.entries)[0]->setVisible(false);
    }
}

// Shows or hides the entries that depend on GLB_mind_mgt. Does nothing while no form is loaded.
void Set_edition_menus() {
    f_ghost* f = Menu_form();
    if (!f) return;
    for (QAction* a : {f->m_open_random_map->menuAction(), f->m_open_random_single_item_frame->menuAction(),
                       f->m_random_item_view, f->m_interval_of_random_item_change, f->m_random_map_from_pics_in_dir})
        a->setVisible(GLB_mind_mgt);
}

// Runs what is queued without waiting for the deferred run, which then finds nothing to do. Call
// it when no menu handler is on the stack, since a command may destroy the menu.
void Run_chosen_menu_commands() { runChosenCommands(); }

// Runs an entry by its object name as if it had been chosen, and returns after its command has
// run. Commands queued earlier run too, before it. An unknown name, or no loaded form, does
// nothing.
void Run_menu_entry(const QString& entry_name) {
    f_ghost* f = Menu_form();
    if (!f) return;
    for (QAction* a : f->findChildren<QAction*>(entry_name)) {
        if (a->menu()) continue;
        a->trigger();
        Run_chosen_menu_commands();
        // Leaves the loop at once: the command may have deleted the form or the actions in this
        // list.
        return;
    }
}

void Popup_general_menu(int& button) {
    if (button != 2) return;
    f_ghost* f = Menu_form();
    if (!f) return;
    // popup() returns without waiting for a choice; the chosen entry reports through its triggered
    // signal.
    f->m_popup->popup(QCursor::pos());
}

// ---- Public operations -------------------------------------------------------------

// The tick comes each second while an auto-lock interval is set (the idle
// seconds count as soon as the database has a password, which may come at
// any moment), a lock was asked for or is under way, or the database is
// being switched. Otherwise a tick only looks whether the minute refresh is
// due: the next one comes when it is, and the program sleeps until then.
void f_ghost::Timer1_Timer() {
    // After such a pause nothing was counted: a lock that became possible
    // meanwhile counts from this tick on.
    if (Timer1->interval() > kTickMs) tick.last_tick_time = QDateTime();
    // A lock's end may close the program, and this form with it.
    const QPointer<f_ghost> self(this);
    One_second_tick();
    // From here on members may be touched again, which would not be possible had the tick
    // destroyed the form.
    if (!self) return;
    Watch_database_file();
    // Last, because the wait depends on the state the tick left behind, such as a lock that has
    // begun or ended.
    Timer1->setIntervalMs(Next_tick_ms());
}

// Keeps the watcher on the current database file and its folder. It runs at each tick, so a change
// of GLB_db_path is picked up there.
void f_ghost::Watch_database_file() {
    const QStringList files = db_watch_->files();
    // QFileSystemWatcher drops a file that is deleted or renamed. The list is then empty, this
    // test fails, and the path is added again below if a file is there once more.
    if (files.size() == 1 && files.first() == GLB_db_path) return;
    if (!files.isEmpty()) db_watch_->removePaths(files);
    if (const QStringList folders = db_watch_->directories(); !folders.isEmpty()) db_watch_->removePaths(folders);
    // With no path or no file, nothing stays watched; a later tick tries again.
    if (GLB_db_path.isEmpty() || !QFileInfo::exists(GLB_db_path)) return;
    db_watch_->addPath(GLB_db_path);
    // The folder is watched too, so that a file replaced by a new one of the same name is noticed
    // although the watch on the old file has ended.
    db_watch_->addPath(QFileInfo(GLB_db_path).absolutePath());
}

int f_ghost::Next_tick_ms() const {
    const bool counting = GLB_lock_interval != 0 || GLB_idle_seconds >= kForcedLock;
    if (counting || tick.lock_in_progress || GLB_program_locked || GLB_switching_database) return kTickMs;
    constexpr double kRefreshSeconds = 60;
    const double since = Seconds_since_midnight() - tick.last_refresh_time;
    // The seconds start again at midnight: with a last refresh at 86390 and a time of 5, since is
    // -86385. That counts as due, and the next tick comes after the short interval.
    if (since < 0 || since >= kRefreshSeconds) return kTickMs;
    // On the second the refresh falls due, as the ticks each second would.
    const int ms = static_cast<int>(std::ceil(kRefreshSeconds - since)) * kTickMs;
    // Example: 12.4 seconds after the last refresh 47.6 remain, rounded up to 48 ticks. Rounding
    // down would wake the program before the refresh is due.
    return std::clamp(ms, kTickMs, static_cast<int>(kRefreshSeconds) * kTickMs);
}

// ---- Keys --------------------------------------------------------------------------

void f_ghost::Form_KeyDown(int& key_code, int shift) {
    if (key_code == kVkApps && shift == 0) {
        key_code = 0;
        m_popup->popup(QCursor::pos());
        return;
    }
    // Ctrl+M types character 13, the same as Enter. The flag lets Form_KeyPress tell them apart,
    // so it has to be set here, before the character is handled.
    ctrl_m_flag = key_code == 'M' && shift == kCtrlMask;
    Handle_global_hot_key(shift, key_code);
    if (key_code == kVkF1) {
        key_code = 0;
        Run_command(CommandId::BackgroundHelp);
    }
}

void f_ghost::Form_KeyPress(int& key_ascii) {
    const int key = key_ascii;
    // The character counts as used up whatever happens below, so the code is kept in key first.
    key_ascii = 0;
    if (key == kVkEscape) {
        Run_command(CommandId::BackgroundEscape);
        return;
    }
    if (key == kVkReturn) {
        if (ctrl_m_flag) ctrl_m_flag = false;
        else Run_command(CommandId::BackgroundEnter);
        return;
    }
    // The slot carries the character code, not a collection number: a typed "a" arrives as 97.
    Run_command(CommandId::MapOfHotKey, CommandChoice{.slot = key});
}

// Turns one Qt key event into a key-down call followed by a key-press call, the latter just for
// keys that type a character.
void f_ghost::keyPressEvent(QKeyEvent* event) {
    platform::guarded([&] {
        event->accept();
        const Qt::KeyboardModifiers mods = event->modifiers();
        int shift = Vb_shift_state(mods);
        int key_code = Vb_key_code(event->key(), mods);
        // Guarded apart from the rest, so that a failure in the key-down part does not keep the
        // character from being handled.
        platform::guarded([&] {
            if (key_code != 0) Form_KeyDown(key_code, shift);
        });
        // The character the key types: none with Alt; a control character with Ctrl.
        int ascii = 0;
        // Worked out again from the event, because Form_KeyDown may have set key_code to 0. A key
        // handled there still goes on to Form_KeyPress if it types a character.
        const int vk = Vb_key_code(event->key(), mods);
        // Tested before Ctrl, so Ctrl and Alt together type nothing.
        if (mods & Qt::AltModifier) {
            ascii = 0;
        } else if (mods & Qt::ControlModifier) {
            // Ctrl+A gives 1 and Ctrl+Z gives 26; Ctrl with a key other than a letter gives no
            // character.
            if (vk >= 'A' && vk <= 'Z') ascii = vk - 64;
        } else if (vk == kVkReturn || vk == kVkEscape) {
            ascii = vk;
        } else if (!event->text().isEmpty() && event->text().at(0).unicode() >= 32) {
            // Takes the first UTF-16 unit of the text. Codes below 32, such as Tab and Backspace,
            // were left out by the test above and stay 0.
            ascii = event->text().at(0).unicode();
        }
        if (ascii != 0) platform::guarded([&] { Form_KeyPress(ascii); });
    });
}
