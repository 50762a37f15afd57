#pragma once
// The menu form f_ghost: a child window of the main window of size 0 that
// carries the general menu (popped up by a right click on the main window's
// background or toolbar, by the toolbar's menu button, by the context-menu
// key and by Enter), the one-second timer of the lock and of the minute
// refresh, the picture array pic (collection and tool icons, drag icons), the
// measuring label and the sorting list, and four options held in the check
// marks of its entries (m_mdiform_minimum_size, m_large_toolbar,
// m_show_toolbar, m_Presence_of_similar_item_indicator).
//
// The menu form is the shell's (shell/): it reaches the main window that
// carries it through its face (frame/main_window_face.h) and
// shell/main_window_host.h.
//
// No entry has a shortcut: the keys named in the captions are the global hot
// keys, which the menu form passes on like every view.
//
// The general menu is laid out here (which commands, in which order, the
// submenus and separators); each entry takes its caption and key text from
// its command's row and runs its command of the registry (frame/commands.h),
// as the toolbar's buttons and the global hot keys do. The shell's own
// bodies are in shell/shell_commands.h; entries whose command belongs to
// another part of the program (the help texts, the database commands, the
// preference prompts, the CSV commands) run the command that part installed;
// the openers of the item store are built into the registry; until a command
// is there its entry says that it is not available.

#include <QDateTime>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QWidget>

class QFileSystemWatcher;
#include <functional>
#include <map>

#include "platform/forms.h"
#include "startup/shell_face.h"
#include "store/collections.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;

class f_ghost : public QWidget {
    Q_OBJECT
public:
    // Builds the form's parts (pictures, menus, commands), then loads it (it
    // becomes the menu form and reads the preferences) unless load_later is
    // set: Load does that then, once a database is open.
    explicit f_ghost(QWidget* main_window, bool load_later = false);
    void Load();
    ~f_ghost() override;

    // The one-second tick (interval 1000 ms; off after each load until a caller starts it).
    platform::FormTimer* Timer1 = nullptr;

    // The general menu's root; never shown as a menu bar.
    QMenu* m_popup = nullptr;
    QMenu* m_help = nullptr;
    QAction* m_user_manual = nullptr;
    QAction* m_readme = nullptr;
    QAction* m_hot_keys = nullptr;
    QAction* m_tips = nullptr;
    QAction* m_web_site = nullptr;
    QAction* m_support = nullptr;
    QAction* m_release_notes = nullptr;
    QAction* m_about_this_program = nullptr;
    QAction* m_quit = nullptr;
    QAction* m_lock_the_program = nullptr;
    QAction* m_change_database = nullptr;
    QAction* m_change_password = nullptr;
    QAction* m_rename = nullptr;
    QAction* m_save_as = nullptr;
    QAction* m_export_csv = nullptr;
    QAction* m_import_csv = nullptr;
    QAction* m_synchronize2 = nullptr;
    QMenu* m_new_stores = nullptr;
    QMenu* m_open_collection_map = nullptr;
    QMenu* m_open_random_map = nullptr;
    QMenu* m_open_random_single_item_frame = nullptr;
    QAction* m_collections_map = nullptr;
    QAction* m_default_map = nullptr;
    QAction* m_create_map = nullptr;
    QAction* m_random_item_view = nullptr;
    QAction* m_random_map_from_pics_in_dir = nullptr;
    QAction* m_random_item_from_pics_in_dir = nullptr;
    QAction* m_create_item = nullptr;
    QAction* m_create_sticky_note = nullptr;
    QAction* m_open_all_sticky_notes = nullptr;
    QAction* m_close_all_sticky_notes = nullptr;
    QAction* m_open_calendar = nullptr;
    QAction* m_show_deadlines = nullptr;
    QAction* m_global_search = nullptr;
    QAction* m_find_map = nullptr;
    QAction* m_file_search = nullptr;
    QAction* m_tree_view = nullptr;
    QAction* m_image_viewer = nullptr;
    QAction* m_open_pad = nullptr;
    // Enabled by the tag maps while one is loaded.
    QAction* m_tile = nullptr;
    QAction* m_close_all_tagmaps_and_tables = nullptr;
    QAction* m_allow_automatic_changes = nullptr;
    QMenu* m_options = nullptr;
    QAction* m_toolbar_and_collections = nullptr;
    QAction* m_show_toolbar = nullptr;
    QAction* m_large_toolbar = nullptr;
    QAction* m_mdiform_minimum_size = nullptr;
    QAction* m_set_start_map = nullptr;
    QAction* m_open_start_map_at_startup = nullptr;
    QAction* m_editor_ext = nullptr;
    QAction* m_font_size = nullptr;
    QAction* m_change_back_color = nullptr;
    QAction* m_change_auto_dial_prefix = nullptr;
    QAction* m_lock_interval = nullptr;
    QAction* m_interval_of_random_item_change = nullptr;
    QAction* m_Presence_of_similar_item_indicator = nullptr;
    QAction* m_mind_management_functions = nullptr;
    QAction* m_skip_login = nullptr;
    QAction* m_calendar_start_day = nullptr;
    QAction* m_set_change_background_image = nullptr;
    QMenu* m_special_sounds = nullptr;
    QAction* m_sounds = nullptr;
    QAction* m_sound_path_expiration = nullptr;
    QAction* m_sound_startup = nullptr;
    // One entry per collection slot (1 to 45); element 0 exists and is hidden.
    CollectionArray<QAction*> m_collection_x{};
    CollectionArray<QAction*> m_collection_map_x{};
    CollectionArray<QAction*> m_random_map_x{};
    CollectionArray<QAction*> m_random_single_item_frame_x{};

    // The picture array: element k (1 to 45) is the icon of collection slot
    // k and k + 100 its large form; the tool-button images (small and + 100
    // large); the drag icons 71 and 73; element 0 is the default icon.
    std::map<int, QIcon> pic;
    // Sizes itself to its text: measures the width of a text.
    QLabel* lab_measure = nullptr;
    // Sorted list of lines.
    QListWidget* list_for_sort = nullptr;

    // Form variables, set again at each load: what the lock's tick counts
    // from (startup/program_lock.h reaches it through the shell's face).
    TickState tick;
    bool ctrl_m_flag = false;

    // Public operations. The three Click operations and the special sounds'
    // prompt are the bodies of their entries' commands (shell/shell_commands.cpp).
    void m_mdiform_minimum_size_Click();
    void m_random_item_view_Click();
    void m_show_toolbar_Click();
    void Timer1_Timer();
    // The interval to the next tick (milliseconds): a second, or until the
    // minute refresh when nothing counts meanwhile.
    int Next_tick_ms() const;
    static constexpr int kTickMs = 1000;
    void Set_special_sound(const QString& key, const QString& description);

    // The menu form's keys (key down and key press in one event).
    void Form_KeyDown(int& key_code, int shift);
    void Form_KeyPress(int& key_ascii);
    // The element of pic, or a null icon.
    QIcon Pic(int element) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    void buildMenu();
    // The database file and its folder watched, so that a file another
    // program takes away or replaces wakes the tick within a second, while
    // an idle tick waits for the minute refresh.
    void Watch_database_file();
    QFileSystemWatcher* db_watch_ = nullptr;
};

// The loaded menu form, nullptr when none.
f_ghost* Menu_form();
// Loads the menu form into the main window when it is not loaded (the main
// window's, shell/main_window.cpp).
f_ghost* Load_menu_form();
// Unloads the menu form (its timer stops with it).
void Unload_menu_form();

// Pops up the general menu at the mouse when button is 2 (the right button).
void Popup_general_menu(int& button);
// Fills the four per-collection entry arrays of the menu form.
void Build_collection_menus(f_ghost& form);
// The random-view entries follow the mind-management option.
void Set_edition_menus();
// A chosen entry's command runs once the menu's own handler has returned
// (a queued call), so that a command may rebuild or close the main window,
// the menu form and the views. This runs the waiting commands now.
void Run_chosen_menu_commands();
// Runs the command of an entry of the menu form (by its name), as its click
// does, and lets it run at once.
void Run_menu_entry(const QString& entry_name);

// What the menu form asks of the parts that run items and play sounds and of
// the program texts. The program texts implement it once
// (Install_texts_tips_and_help_hooks); a test's reset of the modules keeps
// it. A call before the installation stops a debug build with a message and
// logs an error in a release build, where nothing then happens and the
// answers are empty.
class MenuHooks {
public:
    virtual ~MenuHooks() = default;
    // Runs an item's content (the maker's web address), showing errors.
    virtual void run_item(const QString& content, bool show_errors) = 0;
    // A sound is playing; stops it.
    virtual bool sound_playing() = 0;
    virtual void stop_sound() = 0;
    // The maker's web address and support contacts ("" and none by default).
    virtual QString web_site_address() = 0;
    virtual QStringList support_contacts() = 0;
};
// Installs the hooks; returns the ones installed before (null at the first).
// The hooks must outlive their installation.
MenuHooks* Install_menu_hooks(MenuHooks* hooks);
// The installed hooks.
MenuHooks& Menu_hooks();

namespace main_menu_module {
void reset();  // forgets the chosen commands that wait
}
