#include "shell/main_menu.h"

#include "platform/module_state.h"

#include "platform/guard.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "startup/hooks.h"
#include "shell/main_window_host.h"
#include "shell/preference_captions.h"
#include "startup/preferences.h"
#include "startup/program_lock.h"
#include "startup/shutdown.h"
#include "shell/toolbar_pictures.h"
#include "store/item_export.h"
#include "store/folder_chooser.h"
#include "store/globals.h"
#include "store/hot_keys.h"
#include "store/item_rows.h"
#include "store/main_window_face.h"
#include "store/map_names.h"
#include "store/numbers.h"
#include "store/random_views.h"
#include "store/refresh.h"
#include "store/session.h"
#include "store/text_rules.h"
#include "store/trace.h"
#include "store/utilities.h"
#include "store/view_placement.h"
#include "store/view_protocol.h"
#include "store/commands.h"
#include "store/view_registry.h"

namespace {

QPointer<f_ghost>& menuForm() {
    static QPointer<f_ghost> f;
    return f;
}

MenuHooks& hooks() {
    static MenuHooks h;
    return h;
}

bool isYes(const QString& key) {
    return Get_general_param(key).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

QString yesNo(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }

// A number as the program writes it: "10", "10.5".
QString numberText(double v) { return QString::number(v, 'g', 7); }

QAction* entry(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QAction* checkEntry(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = entry(menu, name, caption);
    a->setCheckable(true);
    return a;
}

void separator(QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(QString::fromLatin1(name)); }

QMenu* submenu(QMenu* parent, const char* name, const QString& caption) {
    QMenu* m = parent->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

// The caption that the start-day preference shows when nothing else provides it.
QString defaultStartDayCaption() {
    const QString v = Get_general_param(QStringLiteral("calendar_start_day"));
    bool ok = false;
    double d = v.trimmed().toDouble(&ok);
    if (!ok || d < 1 || d > 7) d = 2;
    const int day = static_cast<int>(std::nearbyint(d));
    // 1 = Sunday; Qt counts Monday as 1.
    const QString name = QLocale().dayName(day == 1 ? 7 : day - 1, QLocale::LongFormat);
    return QStringLiteral("Change calendar starting day (now \"") + name + QStringLiteral("\")");
}

// The commands of chosen entries, waiting for the menu's own handler to
// return. A command may rebuild or close the main window, the menu form with
// its menu, or the views; none of them may go while the menu that was chosen
// from is still on the stack (its key or mouse handler, its popup).
std::vector<std::function<void()>>& chosenCommands() {
    static std::vector<std::function<void()>> commands;
    return commands;
}

void runChosenCommands() {
    std::vector<std::function<void()>> commands;
    commands.swap(chosenCommands());
    for (const auto& command : commands) platform::guarded(command);
}

void runAfterTheMenu(std::function<void()> command) {
    chosenCommands().push_back(std::move(command));
    if (chosenCommands().size() == 1) platform::runLater(runChosenCommands);
}

// Runs an operation of the loaded menu form, if any.
void withMenu(void (f_ghost::*operation)()) {
    if (f_ghost* f = Menu_form()) (f->*operation)();
}

}  // namespace

// ---- Module -----------------------------------------------------------------------

namespace main_menu_module {
void reset() {
    hooks() = MenuHooks{};
    chosenCommands().clear();
}
}  // namespace main_menu_module
static const platform::ModuleReset mainMenuReset{&main_menu_module::reset};

void Install_menu_hooks(const MenuHooks& h) {
    MenuHooks& c = hooks();
    if (h.run_item) c.run_item = h.run_item;
    if (h.sound_playing) c.sound_playing = h.sound_playing;
    if (h.stop_sound) c.stop_sound = h.stop_sound;
    if (h.web_site_address) c.web_site_address = h.web_site_address;
    if (h.support_contacts) c.support_contacts = h.support_contacts;
    if (h.calendar_start_day_caption) c.calendar_start_day_caption = h.calendar_start_day_caption;
}

f_ghost* Menu_form() { return menuForm().data(); }

void Unload_menu_form() {
    f_ghost* f = Menu_form();
    if (!f) return;
    f->Timer1->setEnabled(false);
    menuForm() = nullptr;
    f->hide();
    f->deleteLater();
}

QString Readme_path() {
    return platform::programFolder() +
           (GLB_organizer_edition ? QStringLiteral("/readme.txt") : QStringLiteral("/trel_readme.txt"));
}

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

bool Any_window_holds_unsaved_text() {
    auto modified = [](const QWidget* w) { return w && w->isWindowModified(); };
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && modified(w)) return true;
    for (QMdiSubWindow* sub : Main_window_face().child_windows())
        if (modified(sub) || modified(sub->widget())) return true;
    return false;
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
    buildMenu();
    connectCommands();
    if (!load_later) Load();
}

void f_ghost::Load() {
    menuForm() = this;
    Form_Load();
}

f_ghost::~f_ghost() {
    if (menuForm() == this) menuForm() = nullptr;
}

QIcon f_ghost::Pic(int element) const {
    const auto it = pic.find(element);
    return it == pic.end() ? QIcon() : it->second;
}

void f_ghost::buildMenu() {
    m_popup = new QMenu(QStringLiteral("Popup"), this);
    m_popup->setObjectName(QStringLiteral("m_popup"));
    m_popup->menuAction()->setObjectName(QStringLiteral("m_popup"));
    QMenu* p = m_popup;

    m_help = submenu(p, "m_help", QStringLiteral("Help"));
    m_user_manual = entry(m_help, "m_user_manual", QStringLiteral("User's guide and tutorial"));
    m_readme = entry(m_help, "m_readme", QStringLiteral("Readme.txt"));
    m_hot_keys = entry(m_help, "m_hot_keys", QStringLiteral("Hot keys (CTL+F1)"));
    m_hot_keys->setVisible(false);
    m_tips = entry(m_help, "m_tips", QStringLiteral("Tips"));
    m_web_site = entry(m_help, "m_web_site", QStringLiteral("Author's web site"));
    m_support = entry(m_help, "m_support", QStringLiteral("Customer service and technical support"));
    m_release_notes = entry(m_help, "m_release_notes", QStringLiteral("Version history"));
    m_about_this_program = entry(m_help, "m_about_this_program", QStringLiteral("About this program"));
    separator(p, "m_4");
    m_quit = entry(p, "m_quit", QStringLiteral("Quit the program (CTL+Q)"));
    m_lock_the_program = entry(p, "m_lock_the_program", QStringLiteral("Lock the program"));
    separator(p, "m_sep987");
    m_change_database = entry(p, "m_change_database", QStringLiteral("Change database "));
    m_change_password = entry(p, "m_change_password", QStringLiteral("Change database password"));
    m_rename = entry(p, "m_rename", QStringLiteral("Rename database"));
    m_save_as = entry(p, "m_save_as", QStringLiteral("Save database as..."));
    m_export_csv = entry(p, "m_export_csv", QStringLiteral("Export data as CSV file"));
    m_import_csv = entry(p, "m_import_csv", QStringLiteral("Import data from CSV file"));
    m_synchronize2 = entry(p, "m_synchronize2", QStringLiteral("Synchronize local database with foreign database"));
    separator(p, "m_sep_19");
    m_new_stores = submenu(p, "m_new_stores", QStringLiteral("Open table for collection..."));
    m_open_collection_map = submenu(p, "m_open_collection_map", QStringLiteral("Open tag map for collection..."));
    m_open_random_map = submenu(p, "m_open_random_map", QStringLiteral("Open random map for collection..."));
    m_open_random_single_item_frame =
        submenu(p, "m_open_random_single_item_frame", QStringLiteral("Open random item for collection..."));
    m_collections_map = entry(p, "m_collections_map", QStringLiteral("Open top map (ALT+0)"));
    m_default_map = entry(p, "m_default_map", QStringLiteral("Open start maps (ALT+1)"));
    m_create_map = entry(p, "m_create_map", QStringLiteral("Open or create map"));
    m_random_item_view = entry(p, "m_random_item_view", QStringLiteral("Open random item from all collections"));
    m_random_map_from_pics_in_dir =
        entry(p, "m_random_map_from_pics_in_dir", QStringLiteral("Open random map from pictures in a directory"));
    m_random_item_from_pics_in_dir =
        entry(p, "m_random_item_from_pics_in_dir", QStringLiteral("Open random item from pictures in a directory"));
    separator(p, "m983678");
    m_create_item = entry(p, "m_create_item", QStringLiteral("Create item"));
    m_create_sticky_note = entry(p, "m_create_sticky_note", QStringLiteral("Create sticky note"));
    m_open_all_sticky_notes = entry(p, "m_open_all_sticky_notes", QStringLiteral("Open all sticky notes"));
    m_close_all_sticky_notes = entry(p, "m_close_all_sticky_notes", QStringLiteral("Close all sticky notes"));
    separator(p, "m0909");
    m_open_calendar = entry(p, "m_open_calendar", QStringLiteral("Open calendar (CTL+F3)"));
    m_show_deadlines = entry(p, "m_show_deadlines", QStringLiteral("Table view of calendar items"));
    separator(p, "m766333");
    m_global_search = entry(p, "m_global_search", QStringLiteral("Global search (F4)"));
    m_find_map = entry(p, "m_find_map", QStringLiteral("Find  map (F6)"));
    m_file_search = entry(p, "m_file_search", QStringLiteral("File search (ALT+F3)"));
    separator(p, "m_242663");
    m_tree_view = entry(p, "m_tree_view", QStringLiteral("Tree view"));
    m_image_viewer = entry(p, "m_image_viewer", QStringLiteral("Image viewer"));
    m_open_pad = entry(p, "m_open_pad", QStringLiteral("Pad"));
    separator(p, "m878766");
    m_tile = entry(p, "m_tile", QStringLiteral("Tile maps (double click on background)"));
    m_tile->setEnabled(false);
    m_close_all_tagmaps_and_tables =
        entry(p, "m_close_all_tagmaps_and_tables", QStringLiteral("Close all tag maps and tables"));
    m_allow_automatic_changes =
        checkEntry(p, "m_allow_automatic_changes", QStringLiteral("Allow automatic changes on/off"));
    separator(p, "m225533");
    m_options = submenu(p, "m_options", QStringLiteral("Preferences"));
    QMenu* o = m_options;
    m_toolbar_and_collections = entry(o, "m_toolbar_and_collections", QStringLiteral("Toolbar and collections"));
    m_show_toolbar = checkEntry(o, "m_show_toolbar", QStringLiteral("Show toolbar on/off"));
    m_large_toolbar = checkEntry(o, "m_large_toolbar", QStringLiteral("Large toolbar on/off"));
    m_mdiform_minimum_size =
        checkEntry(o, "m_mdiform_minimum_size", QStringLiteral("Backgroung form minimum size on/off "));
    m_mdiform_minimum_size->setVisible(false);
    m_set_start_map = entry(o, "m_set_start_map", QStringLiteral("Assign start map"));
    m_open_start_map_at_startup =
        checkEntry(o, "m_open_start_map_at_startup", QStringLiteral("Open start maps at startup on/off"));
    m_editor_ext = entry(o, "m_editor_ext", QStringLiteral("Word processor extension for print (now ...)"));
    m_font_size = entry(o, "m_font_size", QStringLiteral("Font size (now ...)"));
    m_change_back_color = entry(o, "m_change_back_color", QStringLiteral("Change background color"));
    m_change_auto_dial_prefix = entry(o, "m_change_auto_dial_prefix", QStringLiteral("Change audo-dial prefix (now ...)"));
    m_lock_interval = entry(o, "m_lock_interval", QStringLiteral("Auto-lock timer (seconds, 0 = no auto lock, now = ...)"));
    m_interval_of_random_item_change =
        entry(o, "m_interval_of_random_item_change", QStringLiteral("Interval of random item change (now ... secs)"));
    m_Presence_of_similar_item_indicator = checkEntry(o, "m_Presence_of_similar_item_indicator",
                                                      QStringLiteral("Presence of similar item indicator on/off"));
    m_mind_management_functions =
        checkEntry(o, "m_mind_management_functions", QStringLiteral("Mind management functions on/off"));
    m_skip_login = checkEntry(o, "m_skip_login", QStringLiteral("Skip password check if password is blank on/off"));
    m_calendar_start_day = entry(o, "m_calendar_start_day", QStringLiteral("Calendar starting day (now ...)"));
    m_set_change_background_image =
        entry(o, "m_set_change_background_image", QStringLiteral("Set/change/remove background image"));
    m_special_sounds = submenu(o, "m_special_sounds", QStringLiteral("Special sounds..."));
    m_sounds = checkEntry(m_special_sounds, "m_sounds", QStringLiteral("Special sounds on/off"));
    m_sound_path_expiration =
        entry(m_special_sounds, "m_sound_path_expiration", QStringLiteral("Sound file for item expiration events"));
    m_sound_startup = entry(m_special_sounds, "m_sound_startup", QStringLiteral("Sound file for program startup"));

    // Element 0 of the per-collection arrays exists at design.
    auto element0 = [](QMenu* menu, const char* name, const char* caption) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name) + QStringLiteral("_0"));
        return a;
    };
    m_collection_x[0] = element0(m_new_stores, "m_collection_x", "Collection_x");
    m_collection_map_x[0] = element0(m_open_collection_map, "m_collection_map_x", "collection_map_x");
    m_random_map_x[0] = element0(m_open_random_map, "m_random_map_x", "random_map_x");
    m_random_single_item_frame_x[0] =
        element0(m_open_random_single_item_frame, "m_random_single_item_frame_x", "random_single-item_frame_x");

    // The popped-up menu is user activity.
    platform::connectGuarded(m_popup, &QMenu::aboutToShow, this, [] { GLB_idle_seconds = 0; });
}

void f_ghost::connectCommands() {
    // Each entry runs its command of the registry: the one installed by the
    // part of the program that owns it, else the entry's own.
    auto on = [this](QAction* a, std::function<void()> own) {
        const auto id = Command_of_entry(a->objectName());
        if (!id) return;
        if (own) Install_default_command(*id, std::move(own));
        platform::connectGuarded(a, &QAction::triggered, this, [a, id = *id](bool checked) {
            // A check mark is flipped by the command itself, as the public
            // Click operations do when other windows call them.
            if (a->isCheckable()) {
                const QSignalBlocker block(a);
                a->setChecked(!checked);
            }
            runAfterTheMenu([id] { Run_command(id); });
        });
    };
    const std::function<void()> nothing;  // installed by the part that owns it, or built into the registry
    on(m_user_manual, nothing);
    // The readme is the program's own file: it is opened as a file or not at
    // all; its path never goes anywhere else.
    on(m_readme, [] {
        const QString readme = Readme_path();
        if (!QFileInfo(readme).isFile()) {
            platform::msgBox(QStringLiteral("File not found"));
            return;
        }
        platform::shell().openPath(readme);
    });
    on(m_hot_keys, nothing);
    on(m_tips, nothing);
    on(m_web_site, [] {
        const QString address = hooks().web_site_address ? hooks().web_site_address() : QString();
        if (address.isEmpty()) {
            platform::msgBox(QStringLiteral("No web site address is set."));
            return;
        }
        if (hooks().run_item) hooks().run_item(address, true);
    });
    on(m_support, [] {
        const QStringList contacts = hooks().support_contacts ? hooks().support_contacts() : QStringList();
        platform::msgBox(Support_message_text(contacts), platform::Buttons::Ok, platform::Icon::None,
                         QStringLiteral("Customer service and technical support"));
    });
    on(m_release_notes, nothing);
    on(m_about_this_program, nothing);
    on(m_quit, [] { End_program(); });
    on(m_lock_the_program, [this] {
        // A lock held back (a transaction runs) comes at the next tick: the
        // tick comes each second until it has.
        const QPointer<f_ghost> self(this);
        Lock_the_program();
        if (self) Timer1->setIntervalMs(Next_tick_ms());
    });
    on(m_change_database, [] { Change_database(); });
    on(m_change_password, nothing);
    on(m_rename, nothing);
    on(m_save_as, nothing);
    on(m_export_csv, nothing);
    on(m_import_csv, nothing);
    on(m_synchronize2, nothing);
    on(m_collections_map, nothing);
    on(m_default_map, nothing);
    on(m_create_map, [] {
        if (View* v = Show_single_view(ViewKind::CreateMap); v && v->window()) v->window()->update();
    });
    on(m_random_item_view, [] { withMenu(&f_ghost::m_random_item_view_Click); });
    auto fromPictures = [](bool map) {
        return [map] {
            GLB_selected_folder = Get_general_param(QStringLiteral("last_picture_dir"));
            Show_folder_chooser();
            if (GLB_selected_folder.isEmpty()) return;
            Set_general_param(QStringLiteral("last_picture_dir"), GLB_selected_folder);
            GLB_collection_idx = 45;
            GLB_sql.clear();
            if (map) Open_random_map();
            else Open_random_items();
        };
    };
    on(m_random_map_from_pics_in_dir, fromPictures(true));
    on(m_random_item_from_pics_in_dir, fromPictures(false));
    on(m_create_item, [] {
        GLB_request_text = QStringLiteral("§new item§");
        Open_collection(45, false, true, true, true);
    });
    on(m_create_sticky_note, [] {
        const QString title = Input_box(QStringLiteral("Title of the note?"), QStringLiteral("Creating a sticky note"));
        if (title.isEmpty()) return;
        const qint64 item = Create_sticky_note_item(GLB_coll_name[1], title);
        GLB_edit_as_sticky = true;
        GLB_collection_idx = Collection_index(GLB_coll_name[1]);
        const int slot = Free_edit_form_slot();
        if (slot == 0) return;
        View* view = Create_view(ViewKind::Editor);
        if (!view) return;
        GLB_edit_forms[slot] = view;
        GLB_edit_item_nr = item;
        view->Load();
        if (GLB_edit_forms[slot] == view && GLB_edit_in_use[slot]) view->Show();
    });
    on(m_open_all_sticky_notes, nothing);
    on(m_close_all_sticky_notes, [] { Close_all_sticky_notes(); });
    on(m_open_calendar, nothing);
    on(m_show_deadlines, nothing);
    on(m_global_search, nothing);
    on(m_find_map, nothing);
    on(m_file_search, nothing);
    on(m_tree_view, nothing);
    on(m_image_viewer, nothing);
    on(m_open_pad, nothing);
    on(m_tile, [] { Tile_windows(); });
    // The background's own keys.
    Install_default_command(CommandId::BackgroundEscape, [] {
        if (hooks().sound_playing && hooks().sound_playing() && hooks().stop_sound) hooks().stop_sound();
        if (!Any_view_open() && !Any_window_holds_unsaved_text()) End_program();
    });
    Install_default_command(CommandId::BackgroundEnter, [] {
        f_ghost* f = Menu_form();
        if (!f) return;
        MainWindowFace& main = Main_window_face();
        f->m_popup->popup(main.window() ? main.client_area_screen_position() : f->mapToGlobal(QPoint(0, 0)));
    });
    Install_default_command(CommandId::BackgroundHelp, [] { startup_hooks::current().show_help_topic(2); });
    on(m_close_all_tagmaps_and_tables, [] {
        Close_all_windows();
        if (QWidget* w = Main_window_face().window()) w->update();
    });
    on(m_allow_automatic_changes, [] {
        GLB_allow_automatic_changes = !GLB_allow_automatic_changes;
        if (f_ghost* f = Menu_form()) f->m_allow_automatic_changes->setChecked(GLB_allow_automatic_changes);
    });
    on(m_toolbar_and_collections, nothing);
    on(m_show_toolbar, [] { withMenu(&f_ghost::m_show_toolbar_Click); });
    on(m_large_toolbar, [] {
        f_ghost* f = Menu_form();
        if (!f) return;
        f->m_large_toolbar->setChecked(!f->m_large_toolbar->isChecked());
        Set_general_param(QStringLiteral("large_toolbar"), yesNo(f->m_large_toolbar->isChecked()));
        Rebuild_main_window();
    });
    on(m_mdiform_minimum_size, [] { withMenu(&f_ghost::m_mdiform_minimum_size_Click); });
    on(m_set_start_map, [] {
        platform::msgBox(QStringLiteral("To assign/reassign a start map, open the desired map and call the function \"set "
                                        "this map as start map\"."));
    });
    on(m_open_start_map_at_startup, [] {
        GLB_open_start_maps = !GLB_open_start_maps;
        Set_general_param(QStringLiteral("global_search_auto_start"), yesNo(GLB_open_start_maps));
        if (f_ghost* f = Menu_form()) f->m_open_start_map_at_startup->setChecked(GLB_open_start_maps);
    });
    on(m_editor_ext, nothing);
    on(m_font_size, nothing);
    on(m_change_back_color, nothing);
    on(m_change_auto_dial_prefix, nothing);
    on(m_lock_interval, [] { Change_lock_interval(); });
    on(m_interval_of_random_item_change, nothing);
    on(m_Presence_of_similar_item_indicator, [] {
        f_ghost* f = Menu_form();
        if (!f) return;
        QAction* a = f->m_Presence_of_similar_item_indicator;
        a->setChecked(!a->isChecked());
        Set_general_param(QStringLiteral("presence_of_similar_items_indicator"), yesNo(a->isChecked()));
        GLB_similar_item_indicator = a->isChecked();
    });
    on(m_mind_management_functions, [] {
        GLB_mind_mgt = !GLB_mind_mgt;
        if (f_ghost* f = Menu_form()) f->m_mind_management_functions->setChecked(GLB_mind_mgt);
        Set_general_param(QStringLiteral("mind_mgt"), yesNo(GLB_mind_mgt));
        Rebuild_main_window();
        Set_edition_menus();
    });
    on(m_skip_login, [] { m_skip_login_Click(); });
    on(m_calendar_start_day, nothing);
    on(m_set_change_background_image, nothing);
    on(m_sounds, [] {
        GLB_sounds_on = !GLB_sounds_on;
        Set_general_param(QStringLiteral("sounds"), yesNo(GLB_sounds_on));
        if (f_ghost* f = Menu_form()) f->m_sounds->setChecked(GLB_sounds_on);
    });
    on(m_sound_path_expiration, [] {
        if (f_ghost* f = Menu_form())
            f->Set_special_sound(QStringLiteral("sound_path_expirations"), QStringLiteral("calendar item expiration events"));
    });
    on(m_sound_startup, [] {
        if (f_ghost* f = Menu_form()) f->Set_special_sound(QStringLiteral("sound_path_startup"), QStringLiteral("program startup"));
    });
}

void f_ghost::Form_Load() {
    tick.last_refresh_time = Seconds_since_midnight() - 1;
    tick.last_tick_time = platform::now();
    tick.lock_in_progress = false;
    ctrl_m_flag = false;
    setGeometry(0, 0, 0, 0);
    m_popup->menuAction()->setVisible(false);
    if (parentWidget()) setWindowIcon(parentWidget()->windowIcon());
    m_calendar_start_day->setText(hooks().calendar_start_day_caption ? hooks().calendar_start_day_caption()
                                                                     : defaultStartDayCaption());
    m_mdiform_minimum_size->setChecked(isYes(QStringLiteral("mdiform_min_size")));
    m_show_toolbar->setChecked(isYes(QStringLiteral("show_toolbar")));
    m_Presence_of_similar_item_indicator->setChecked(isYes(QStringLiteral("presence_of_similar_items_indicator")));
    GLB_similar_item_indicator = m_Presence_of_similar_item_indicator->isChecked();
    m_large_toolbar->setChecked(isYes(QStringLiteral("large_toolbar")));
    m_skip_login->setChecked(
        Parametro_da_registro(QStringLiteral("skip_login")).compare(QLatin1String("N"), Qt::CaseInsensitive) != 0);
    m_mind_management_functions->setChecked(GLB_mind_mgt);
    m_image_viewer->setVisible(!GLB_image_viewer_hidden);
    m_random_item_from_pics_in_dir->setVisible(GLB_mind_mgt);
    m_open_start_map_at_startup->setChecked(GLB_open_start_maps);
    m_sounds->setChecked(GLB_sounds_on);
    m_allow_automatic_changes->setChecked(GLB_allow_automatic_changes);
    m_change_auto_dial_prefix->setText(Auto_dial_prefix_caption(GLB_auto_dial_prefix));
    m_font_size->setText(QStringLiteral("Preferred font size (now = ") + numberText(GLB_font_size) + QLatin1Char(')'));
    m_editor_ext->setText(Editor_extension_caption(GLB_editor_extension));
    m_interval_of_random_item_change->setText(Random_interval_caption(GLB_change_interval));
    m_lock_interval->setText(Lock_interval_caption());
    Autosize_main_window_if_enabled();
    Build_collection_menus(*this);
    Set_edition_menus();
    // The spare collection slots take their icon file, else the default icon.
    for (int k = 19; k <= 42; ++k) {
        const QString file = platform::programFolder() + QStringLiteral("/x%1.ico").arg(k - 18, 2, 10, QLatin1Char('0'));
        QIcon icon;
        if (Path_exist(file)) icon = QIcon(file);
        pic[k] = icon.isNull() || icon.availableSizes().isEmpty() ? Pic(0) : icon;
    }
}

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
            delete e;  // a second build replaces the elements
            const QString name = GLB_coll_name[k];
            const QString key = GLB_coll_hot_key[k];
            QString caption = name;
            if (a < 2) {
                if (k == 2) {
                    caption += a == 0 ? QStringLiteral(" (F11)") : QStringLiteral(" (ALT+F11)");
                } else if (!key.isEmpty()) {
                    const bool as_map = GLB_coll_open_as_map[k];
                    const bool ctl = a == 0 ? !as_map : as_map;
                    caption += QStringLiteral(" (") + (ctl ? QStringLiteral("CTL+") : QStringLiteral("ALT+")) + key +
                               QLatin1Char(')');
                }
            }
            e = arr.menu->addAction(Double_ampersands(caption));
            e->setObjectName(Command_entry_name(arr.command) + QLatin1Char('_') + QString::number(k));
            e->setVisible(GLB_coll_visible[k] && !(GLB_coll_mind_mgt[k] && !GLB_mind_mgt));
            platform::connectGuarded(e, &QAction::triggered, &form, [command = arr.command, k] {
                runAfterTheMenu([command, k] { Run_command(command, CommandChoice{.slot = k}); });
            });
        }
        (*arr.entries)[0]->setVisible(false);
    }
}

void Set_edition_menus() {
    f_ghost* f = Menu_form();
    if (!f) return;
    for (QAction* a : {f->m_open_random_map->menuAction(), f->m_open_random_single_item_frame->menuAction(),
                       f->m_random_item_view, f->m_interval_of_random_item_change, f->m_random_map_from_pics_in_dir})
        a->setVisible(GLB_mind_mgt);
}

void Run_chosen_menu_commands() { runChosenCommands(); }

void Run_menu_entry(const QString& entry_name) {
    f_ghost* f = Menu_form();
    if (!f) return;
    for (QAction* a : f->findChildren<QAction*>(entry_name)) {
        if (a->menu()) continue;
        a->trigger();
        Run_chosen_menu_commands();
        return;
    }
}

void Popup_general_menu(int& button) {
    if (button != 2) return;
    f_ghost* f = Menu_form();
    if (!f) return;
    f->m_popup->popup(QCursor::pos());
}

// ---- Public operations -------------------------------------------------------------

void f_ghost::m_mdiform_minimum_size_Click() {
    m_mdiform_minimum_size->setChecked(!m_mdiform_minimum_size->isChecked());
    Set_general_param(QStringLiteral("mdiform_min_size"), yesNo(m_mdiform_minimum_size->isChecked()));
    if (m_mdiform_minimum_size->isChecked()) Autosize_main_window_if_enabled();
}

void f_ghost::m_show_toolbar_Click() {
    m_show_toolbar->setChecked(!m_show_toolbar->isChecked());
    Set_general_param(QStringLiteral("show_toolbar"), yesNo(m_show_toolbar->isChecked()));
    if (QWidget* bar = Main_window_face().toolbar()) bar->setVisible(m_show_toolbar->isChecked());
}

void f_ghost::m_random_item_view_Click() {
    GLB_collection_idx = 0;
    GLB_view_title.clear();
    if (GLB_active_form.compare(QLatin1String("f_gentabx"), Qt::CaseInsensitive) == 0) {
        GLB_collection_idx = GLB_active_table;
    } else if (GLB_active_form.compare(QLatin1String("f_tagmap"), Qt::CaseInsensitive) == 0) {
        GLB_collection_idx = Collection_index(Collection_of(GLB_active_colcat));
    } else if (GLB_active_form.compare(QLatin1String("f_calendar"), Qt::CaseInsensitive) == 0) {
        GLB_sql = QStringLiteral("Select * from repos where date_expiry is not null");
        Open_random_items();
        return;
    }
    if (GLB_collection_idx == 0 || GLB_collection_idx == kAllCollectionsSlot)
        GLB_sql = QStringLiteral("Select * from repos");
    else
        GLB_sql = Collection_items_query(GLB_collection_idx);
    Open_random_items();
}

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
    if (!self) return;
    Watch_database_file();
    Timer1->setIntervalMs(Next_tick_ms());
}

void f_ghost::Watch_database_file() {
    const QStringList files = db_watch_->files();
    if (files.size() == 1 && files.first() == GLB_db_path) return;
    if (!files.isEmpty()) db_watch_->removePaths(files);
    if (const QStringList folders = db_watch_->directories(); !folders.isEmpty()) db_watch_->removePaths(folders);
    if (GLB_db_path.isEmpty() || !QFileInfo::exists(GLB_db_path)) return;
    db_watch_->addPath(GLB_db_path);
    db_watch_->addPath(QFileInfo(GLB_db_path).absolutePath());
}

int f_ghost::Next_tick_ms() const {
    const bool counting = GLB_lock_interval != 0 || GLB_idle_seconds >= kForcedLock;
    if (counting || tick.lock_in_progress || GLB_program_locked || GLB_switching_database) return kTickMs;
    constexpr double kRefreshSeconds = 60;
    const double since = Seconds_since_midnight() - tick.last_refresh_time;
    if (since < 0 || since >= kRefreshSeconds) return kTickMs;
    // On the second the refresh falls due, as the ticks each second would.
    const int ms = static_cast<int>(std::ceil(kRefreshSeconds - since)) * kTickMs;
    return std::clamp(ms, kTickMs, static_cast<int>(kRefreshSeconds) * kTickMs);
}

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
        if (Path_exist(chosen)) {
            Set_general_param(key, chosen);
            startup_hooks::current().play_sound_file(chosen, false);
        } else {
            Set_general_param(key, QStringLiteral("none"));
        }
    } catch (const std::exception& e) {
        Show_error(e);
    }
}

// ---- Keys --------------------------------------------------------------------------

void f_ghost::Form_KeyDown(int& key_code, int shift) {
    if (key_code == kVkApps && shift == 0) {
        key_code = 0;
        m_popup->popup(QCursor::pos());
        return;
    }
    ctrl_m_flag = key_code == 'M' && shift == kCtrlMask;
    Handle_global_hot_key(shift, key_code);
    if (key_code == kVkF1) {
        key_code = 0;
        Run_command(CommandId::BackgroundHelp);
    }
}

void f_ghost::Form_KeyPress(int& key_ascii) {
    const int key = key_ascii;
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
    Run_command(CommandId::MapOfHotKey, CommandChoice{.slot = key});
}

void f_ghost::keyPressEvent(QKeyEvent* event) {
    platform::guarded([&] {
        event->accept();
        const Qt::KeyboardModifiers mods = event->modifiers();
        int shift = Vb_shift_state(mods);
        int key_code = Vb_key_code(event->key(), mods);
        platform::guarded([&] {
            if (key_code != 0) Form_KeyDown(key_code, shift);
        });
        // The character the key types: none with Alt; a control character with Ctrl.
        int ascii = 0;
        const int vk = Vb_key_code(event->key(), mods);
        if (mods & Qt::AltModifier) {
            ascii = 0;
        } else if (mods & Qt::ControlModifier) {
            if (vk >= 'A' && vk <= 'Z') ascii = vk - 64;
        } else if (vk == kVkReturn || vk == kVkEscape) {
            ascii = vk;
        } else if (!event->text().isEmpty() && event->text().at(0).unicode() >= 32) {
            ascii = event->text().at(0).unicode();
        }
        if (ascii != 0) platform::guarded([&] { Form_KeyPress(ascii); });
    });
}

void Show_lock_interval_caption() {
    if (f_ghost* f = Menu_form()) f->m_lock_interval->setText(Lock_interval_caption());
}

void Change_lock_interval() {
    for (;;) {
        QString answer = Input_box(
            QStringLiteral("New interval (minimum 0.5 minutes)? (minutes, 0 = no auto-lock)"),
            QStringLiteral("Changing preferred auto-lock interval"),
            QString::number(static_cast<double>(GLB_lock_interval) / 60.0, 'f', 1));
        if (answer.isEmpty()) return;
        double minutes = 0;
        if (!Number_from_text(answer, minutes)) {
            platform::msgBox(QStringLiteral("Invalid value"));
            continue;
        }
        if (minutes != 0 && minutes < 0.5) {
            platform::msgBox(QStringLiteral("Value should not be less than 0.5 minutes"));
            continue;
        }
        long seconds = 0;  // halves to the even number
        if (!Rounded_long(minutes * 60, seconds)) {
            platform::msgBox(QStringLiteral("Invalid value"));
            continue;
        }
        GLB_lock_interval = seconds;
        GLB_idle_seconds = 0;
        // The count starts now, at a tick each second when it may lock.
        if (f_ghost* f = Menu_form(); f && f->Timer1->interval() != f->Next_tick_ms()) {
            f->tick.last_tick_time = platform::now();
            f->Timer1->setIntervalMs(f->Next_tick_ms());
        }
        Set_general_param(QStringLiteral("lock_interval"), QString::number(GLB_lock_interval));
        Show_lock_interval_caption();
        if (GLB_lock_interval != 0 && GLB_password.isEmpty())
            platform::msgBox(QStringLiteral("No database password is set. The auto-lock function will not function when "
                                            "the database password is blank."));
        return;
    }
}

void m_skip_login_Click() {
    f_ghost* f = Menu_form();
    if (!f) return;
    f->m_skip_login->setChecked(!f->m_skip_login->isChecked());
    Scrivi_parametro_in_registro(QStringLiteral("skip_login"),
                                 f->m_skip_login->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}
