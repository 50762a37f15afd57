/*
 * Holds the fixed table of the program's commands and turns a menu entry's name, a toolbar
 * button's key or an id into the code that runs. Lookups by id index the table directly, so its
 * order must follow the enum, which the compiler checks. Two arrays filled at run time can
 * override a row's own body, and one helper settles the precedence for both ways of running a
 * command. Run_command checks availability first and works inside the guard, while
 * Run_command_if_installed calls the command directly and reports whether it ran.
 */
#include "frame/commands.h"

#include <QRegularExpression>
#include <array>

#include "frame/item_commands.h"
#include "frame/random_views.h"
#include "frame/view_registry.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/module_state.h"
#include "store/map_names.h"

namespace {

// Unloads the view before showing it, so that it starts anew. A plain Show_single_view, as the F4
// row uses, leaves the search as it was.
void showFresh(ViewKind kind) {
    Unload_single_view(kind);
    Show_single_view(kind);
}

using V = ViewKind;
using C = const CommandChoice&;
using B = CommandButton;
// Short forms for the key_use column. Rows are filled by position, so a skipped column still needs
// a placeholder: {} in this column gives KeyUse::Shown, the enum's first value. Where two rows
// name the same key, only one may run it: F4 is Shown for GlobalSearch and Runs for
// ShowGlobalSearch, and CTL+Q is Shown for Quit and Runs for SaveAndQuit.
constexpr KeyUse kRuns = KeyUse::Runs;
constexpr KeyUse kRunsWithAnyShift = KeyUse::RunsWithAnyShift;

// clang-format off
constexpr std::array<CommandRow, kCommandCount> kRows{{
    // Help.
    {CommandId::UserManual, "m_user_manual", "User's guide and tutorial"},
    {CommandId::Readme, "m_readme", "Readme.txt"},
    {CommandId::HotKeys, "m_hot_keys", "Hot keys", "CTL+F1"},
    {CommandId::Tips, "m_tips", "Tips"},
    {CommandId::WebSite, "m_web_site", "Author's web site"},
    {CommandId::Support, "m_support", "Customer service and technical support"},
    {CommandId::ReleaseNotes, "m_release_notes", "Version history"},
    {CommandId::AboutThisProgram, "m_about_this_program", "About this program"},
    // The program and its database. CTL+Q itself saves the main window's place first.
    {CommandId::Quit, "m_quit", "Quit the program", "CTL+Q"},
    {CommandId::LockTheProgram, "m_lock_the_program", "Lock the program", "", {}, 0, B{"chiave", 61, "Lock the program"}},
    {CommandId::ChangeDatabase, "m_change_database", "Change database "},
    {CommandId::ChangePassword, "m_change_password", "Change database password"},
    {CommandId::RenameDatabase, "m_rename", "Rename database"},
    {CommandId::SaveDatabaseAs, "m_save_as", "Save database as..."},
    {CommandId::ExportCsv, "m_export_csv", "Export data as CSV file"},
    {CommandId::ImportCsv, "m_import_csv", "Import data from CSV file"},
    {CommandId::Synchronize, "m_synchronize2", "Synchronize local database with foreign database", "", {}, 0, {},
     V::Sync, [](C) { Show_single_view(ViewKind::Sync); }},
    // Maps and items.
    {CommandId::CollectionsMap, "m_collections_map", "Open top map", "ALT+0", kRuns, 0, {},
     V::TagMap, [](C) { Open_top_map(); }},
    {CommandId::DefaultMap, "m_default_map", "Open start maps", "ALT+1", kRuns, 0, B{"start_map", 55, "Open start map"},
     V::TagMap, [](C) { Carica_start_maps(true); }},
    {CommandId::CreateMap, "m_create_map", "Open or create map", "", {}, 0, {}, V::CreateMap},
    {CommandId::RandomItemView, "m_random_item_view", "Open random item from all collections", "", {}, 0, {}, V::RandomItem},
    {CommandId::RandomMapFromPicsInDir, "m_random_map_from_pics_in_dir", "Open random map from pictures in a directory",
     "", {}, 0, {}, V::RandomMap},
    {CommandId::RandomItemFromPicsInDir, "m_random_item_from_pics_in_dir", "Open random item from pictures in a directory",
     "", {}, 0, {}, V::RandomItem},
    {CommandId::CreateItem, "m_create_item", "Create item", "", {}, 0, {}, V::Table},
    {CommandId::CreateStickyNote, "m_create_sticky_note", "Create sticky note", "", {}, 0, {}, V::Editor},
    {CommandId::OpenAllStickyNotes, "m_open_all_sticky_notes", "Open all sticky notes", "", {}, 0, {},
     V::Editor, [](C) { Open_all_sticky_notes(); }},
    {CommandId::CloseAllStickyNotes, "m_close_all_sticky_notes", "Close all sticky notes"},
    {CommandId::OpenCalendar, "m_open_calendar", "Open calendar", "CTL+F3", kRuns, 0, B{"calendar", 64, "Calendar"},
     V::Calendar, [](C) { Open_calendar(); }},
    {CommandId::ShowDeadlines, "m_show_deadlines", "Table view of calendar items", "", {}, 0, {},
     V::Table, [](C) { Open_all_collections_table(); }},
    // The key F4 shows the search as it is left (ShowGlobalSearch).
    {CommandId::GlobalSearch, "m_global_search", "Global search", "F4", KeyUse::Shown, 0,
     B{"global_search", 50, "Global search"}, V::GlobalFind, [](C) { showFresh(ViewKind::GlobalFind); }},
    {CommandId::FindMap, "m_find_map", "Find  map", "F6", kRunsWithAnyShift, 0, {},
     V::MapChooser, [](C) { Find_map_by_title(); }},
    {CommandId::FileSearch, "m_file_search", "File search", "ALT+F3", kRuns, 0, {},
     V::FileSearch, [](C) { Show_single_view(ViewKind::FileSearch); }},
    {CommandId::TreeView, "m_tree_view", "Tree view", "", {}, 0, B{"tree", 63, "Tree view"},
     V::Tree, [](C) { Open_tree_of_active_view(); }},
    {CommandId::ImageViewer, "m_image_viewer", "Image viewer", "", {}, 0, B{"imvora", 59, "Image viewer"},
     V::MainPanel, [](C) { Open_image_viewer(); }},
    {CommandId::OpenPad, "m_open_pad", "Pad", "", {}, 0, B{"pad", 57, "Pad"}, V::Pad, [](C) { showFresh(ViewKind::Pad); }},
    {CommandId::Tile, "m_tile", "Tile maps (double click on background)"},
    {CommandId::CloseAllTagmapsAndTables, "m_close_all_tagmaps_and_tables", "Close all tag maps and tables"},
    {CommandId::AllowAutomaticChanges, "m_allow_automatic_changes", "Allow automatic changes on/off"},
    // Preferences; an entry that shows its value ("now ...") takes it at the menu form's load.
    {CommandId::ToolbarAndCollections, "m_toolbar_and_collections", "Toolbar and collections", "", {}, 0,
     B{"config", 58, "Tool bar and collections preferences"}, V::Config, [](C) { showFresh(ViewKind::Config); }},
    {CommandId::ShowToolbar, "m_show_toolbar", "Show toolbar on/off"},
    {CommandId::LargeToolbar, "m_large_toolbar", "Large toolbar on/off"},
    {CommandId::MdiformMinimumSize, "m_mdiform_minimum_size", "Backgroung form minimum size on/off "},
    {CommandId::SetStartMap, "m_set_start_map", "Assign start map"},
    {CommandId::OpenStartMapAtStartup, "m_open_start_map_at_startup", "Open start maps at startup on/off"},
    {CommandId::EditorExt, "m_editor_ext", "Word processor extension for print (now ...)"},
    {CommandId::FontSize, "m_font_size", "Font size (now ...)"},
    {CommandId::ChangeBackColor, "m_change_back_color", "Change background color"},
    {CommandId::ChangeAutoDialPrefix, "m_change_auto_dial_prefix", "Change audo-dial prefix (now ...)"},
    {CommandId::LockInterval, "m_lock_interval", "Auto-lock timer (seconds, 0 = no auto lock, now = ...)"},
    {CommandId::IntervalOfRandomItemChange, "m_interval_of_random_item_change", "Interval of random item change (now ... secs)"},
    {CommandId::PresenceOfSimilarItemIndicator, "m_Presence_of_similar_item_indicator", "Presence of similar item indicator on/off"},
    {CommandId::MindManagementFunctions, "m_mind_management_functions", "Mind management functions on/off"},
    {CommandId::SkipLogin, "m_skip_login", "Skip password check if password is blank on/off"},
    {CommandId::CalendarStartDay, "m_calendar_start_day", "Calendar starting day (now ...)"},
    {CommandId::SetChangeBackgroundImage, "m_set_change_background_image", "Set/change/remove background image"},
    {CommandId::Sounds, "m_sounds", "Special sounds on/off"},
    {CommandId::SoundPathExpiration, "m_sound_path_expiration", "Sound file for item expiration events"},
    {CommandId::SoundStartup, "m_sound_startup", "Sound file for program startup"},
    // A collection's button: a plain click opens the collection as it is
    // set to open, an Alt click the other way, a Ctrl click its table with
    // a new item. Its key is "coll" and the slot.
    {CommandId::OpenCollectionButton, "coll", "", "", {}, 0, {}, {},
     [](C c) { Open_collection(c.slot, c.alt, c.ctrl, false, c.ctrl); }},
    {CommandId::TableOfActiveView, "table_view", "", "", {}, 0, B{"table_view", 54, "Table view of active form"},
     V::Table, [](C) { Open_table_of_active_item(); }},
    {CommandId::TagMapOfActiveView, "map_view_of_cat", "", "", {}, 0, B{"map_view_of_cat", 52, "Tag map view of active form"},
     V::TagMap, [](C) { Open_tag_map_of_active_view(); }},
    {CommandId::RandomMapOfActiveView, "random_map_view", "", "", {}, 0,
     B{"random_map_view", 53, "Random map view of active form"}, V::RandomMap, [](C) { Open_random_map_of_active_view(); }},
    {CommandId::RandomItemsOfActiveView, "random_item", "", "", {}, 0, B{"random_item", 56, "Random item view of active form"},
     V::RandomItem, [](C) { Open_random_items_of_active_view(); }},
    {CommandId::Print, "print", "", "", {}, 0, B{"print", 62, "Print (export to text editor)"}},
    {CommandId::GeneralMenu, "help", "", "", {}, 0, B{"help", 69, "General menu"}},
    {CommandId::CloseAllAndFocusMain, "clear", "", "", {}, 0, B{"clear", 51, "Close all tag maps and tables"}},
    // CTRL and a collection's letter opens it as it is set to open, ALT and
    // the letter the other way (frame/hot_keys.cpp).
    {CommandId::OpenCollectionByKey, "ctrl or alt+letter", "", "", {}, 0, {}, {},
     [](C c) { Open_collection(c.slot, c.alt, false, false, false); }},
    // The contacts table whatever its setting; with CTRL a new item.
    {CommandId::OpenContacts, "F11", "", "F11", kRunsWithAnyShift, 2, {}, V::Table, [](C c) {
         // The global has to be set before the call, as Open_collection gets no item number among
         // its arguments. The slot is fixed at 2 and the choice's slot is ignored; it must stay
         // equal to the row's key_needs_slot, otherwise the key would depend on one collection and
         // open another.
         GLB_target_item_nr = 0;
         Open_collection(2, c.alt, c.ctrl, true, false);
     }},
    {CommandId::ShowGlobalSearch, "F4", "", "F4", kRuns, 1, {}, V::GlobalFind, [](C) { Show_single_view(ViewKind::GlobalFind); }},
    {CommandId::CloseAllWindows, "alt+z", "", "ALT+Z", kRuns, 0, {}, {}, [](C) { Close_all_windows(); }},
    {CommandId::SaveAndQuit, "ctrl+q", "", "CTL+Q", kRuns},
    // The entries of one collection: the slot is the choice's.
    {CommandId::CollectionTable, "m_collection_x", "", "", {}, 0, {}, V::Table, [](C c) { Open_table_view(c.slot); }},
    {CommandId::CollectionTagMap, "m_collection_map_x", "", "", {}, 0, {}, V::TagMap, [](C c) {
         // Tested first, so that GLB_coll_name is indexed only with the slot of a single
         // collection.
         if (c.slot == kAllCollectionsSlot) Open_top_map();
         else Open_tag_map(GLB_coll_name[c.slot]);
     }},
    {CommandId::CollectionRandomMap, "m_random_map_x", "", "", {}, 0, {},
     V::RandomMap, [](C c) { Open_random_map_for_collection(c.slot); }},
    {CommandId::CollectionRandomItems, "m_random_single_item_frame_x", "", "", {}, 0, {}, V::RandomItem, [](C c) {
         // The opener receives only the slot. The query and the kind of list it yields travel in
         // these two globals, so both must be set before the call.
         GLB_sql = Collection_items_query(c.slot);
         GLB_sql_kind = HandedList::Items;
         Open_random_items_for_collection(c.slot);
     }},
    // The background's keys, carried out by the menu form, but the
    // character's map.
    {CommandId::BackgroundEscape, "esc"},
    {CommandId::BackgroundEnter, "enter"},
    {CommandId::BackgroundHelp, "F1"},
    {CommandId::MapOfHotKey, "letter", "", "", {}, 0, {}, {}, [](C c) { Open_map_by_hot_key(QString(QChar(c.slot))); }},
}};
// clang-format on

constexpr bool inIdOrder() {
    // Row i must carry the id with the value i. If the rows of HotKeys (2) and Tips (3) changed
    // places, the loop would find 3 at i = 2 and return false. A row left out shifts the later
    // ones down and leaves the last element zeroed, with id 0 and a null name, which fails too.
    for (int i = 0; i < kCommandCount; ++i)
        if (static_cast<int>(kRows[i].id) != i || kRows[i].name == nullptr) return false;
    return true;
}
// Without this check a misplaced row would compile and make an id show the caption, and run the
// body, of another command.
static_assert(inIdOrder(), "the commands' table must list every CommandId once, in the enum's order");

const std::array<CommandRow, kCommandCount>& rows() { return kRows; }

// Commands set at run time, indexed by id; an empty function means none is set. This array holds
// the owner's commands and takes precedence over g_defaults, which in turn takes precedence over
// the body in the row.
std::array<std::function<void()>, kCommandCount> g_installed;
std::array<std::function<void()>, kCommandCount> g_defaults;

int index(CommandId id) { return static_cast<int>(id); }

// The command that runs for the id: the owner's, else the entry's own, else
// the built-in one; empty when there is none.
std::function<void()> commandOf(CommandId id, const CommandChoice& choice) {
    // Copies: the command may install commands anew (a rebuilt menu
    // re-registers its own), which must not destroy the one running.
    if (const auto& installed = g_installed[index(id)]) return installed;
    if (const auto& own = g_defaults[index(id)]) return own;
    // Only a built-in body receives the choice. Functions in the two arrays take no arguments, so
    // a command installed over OpenCollectionButton would not learn the slot or the Alt and Ctrl
    // state from here. The choice is captured by copy because the returned function outlives the
    // reference.
    if (const CommandBody body = rows()[index(id)].body) return [body, choice] { body(choice); };
    return {};
}

}  // namespace

namespace commands_module {
// Empties both arrays, after which only commands with a body in their row can run until others are
// installed again. The table itself is constant and needs no reset.
void reset() {
    for (auto& c : g_installed) c = nullptr;
    for (auto& d : g_defaults) d = nullptr;
}
}  // namespace commands_module
static const platform::ModuleReset commandsReset{&commands_module::reset};

// For a collection's command this gives the array's name without a slot, such as "m_collection_x".
QString Command_entry_name(CommandId id) {
    const QString name = Command_name(id);
    return name.startsWith(QLatin1String("m_")) ? name : QString();
}

QString Command_name(CommandId id) { return QString::fromLatin1(rows()[index(id)].name); }

// Strips the slot from a collection's entry before the search: "m_collection_map_x_3" is cut to
// "m_collection_map_x" and gives CollectionTagMap. The slot is not returned, so the caller has to
// take it from the name itself.
std::optional<CommandId> Command_of_entry(const QString& entry_name) {
    // Names of buttons and keys such as "print" or "esc" stand in the same column of the table;
    // this test keeps them from being found as menu entries.
    if (!entry_name.startsWith(QLatin1String("m_"))) return std::nullopt;
    // A collection's entry is its array's name and its slot.
    static const QRegularExpression collection_entry(QStringLiteral("^(m_\\w+_x)_\\d+$"));
    const QRegularExpressionMatch m = collection_entry.match(entry_name);
    const QString name = m.hasMatch() ? m.captured(1) : entry_name;
    // The comparison is exact and case-sensitive, so "m_Presence_of_similar_item_indicator" is
    // found only with its capital P. If two rows shared a name, the first would win.
    for (int i = 0; i < kCommandCount; ++i)
        if (name == QLatin1String(rows()[i].name)) return static_cast<CommandId>(i);
    return std::nullopt;
}

std::optional<ViewKind> Command_view(CommandId id) { return rows()[index(id)].view; }

const CommandRow& Command_row(CommandId id) { return rows()[index(id)]; }

QString Command_caption(CommandId id) {
    const CommandRow& row = Command_row(id);
    QString caption = QString::fromUtf8(row.caption);
    // Looks at the first character of the key text, so the field must never be null; a row without
    // a key has "" and keeps its bare caption.
    if (*row.key) caption += QStringLiteral(" (") + QLatin1String(row.key) + QLatin1Char(')');
    return caption;
}

// Compares the key in lower case, so button keys in the table must be written in lower case to be
// found. A button's key may differ from its row's name: "chiave" gives LockTheProgram, whose name
// is "m_lock_the_program".
std::optional<CommandId> Command_of_button(const QString& key, int* slot) {
    const QString k = key.toLower();
    if (k.startsWith(QLatin1String("coll"))) {
        // "Coll7" becomes "coll7", and the text from position 4 gives slot 7. Text that is not a
        // number gives 0. For other buttons the caller's slot is left untouched.
        if (slot) *slot = k.mid(4).toInt();
        return CommandId::OpenCollectionButton;
    }
    // The null test skips rows without a button; an empty key would otherwise compare equal to
    // their null key and return the first such row.
    for (const CommandRow& row : rows())
        if (row.button.key && k == QLatin1String(row.button.key)) return row.id;
    return std::nullopt;
}

// Replaces whatever the owner installed before. An empty function uncovers the default or, failing
// that, the row's body.
void Install_command(CommandId id, std::function<void()> command) { g_installed[index(id)] = std::move(command); }

void Install_default_command(CommandId id, std::function<void()> command) {
    g_defaults[index(id)] = std::move(command);
}

// Looks at the same three sources as commandOf, and the two must stay in step. CreateMap has no
// body in its row, so it needs an installed command as well as a factory for its view; Synchronize
// has a body and depends on the factory alone.
bool Command_available(CommandId id) {
    if (!g_installed[index(id)] && !g_defaults[index(id)] && !rows()[index(id)].body) return false;
    const auto view = Command_view(id);
    // A command that names no window passes on the first test alone.
    return !view || Has_view_factory(*view);
}

void Run_command(CommandId id, const CommandChoice& choice) {
    // The id and the choice are captured by value, and the availability check runs inside the
    // guard along with the command.
    platform::guarded([id, choice] {
        if (!Command_available(id)) {
            Say_not_available();
            return;
        }
        // The check above ensures that the function is not empty; calling an empty one would
        // throw. The returned copy lives until the call ends, even if the command replaces its own
        // entry meanwhile.
        commandOf(id, choice)();
    });
}

// Does not ask whether the command's window can be made, unlike Run_command. The command gets a
// default choice, with slot 0 and neither Alt nor Ctrl, so it suits commands that need no slot. An
// exception from the command passes to the caller.
bool Run_command_if_installed(CommandId id) {
    const auto command = commandOf(id, {});
    if (!command) return false;
    command();
    return true;
}

void Say_not_available() {
    platform::msgBox(QStringLiteral("This command is not available in this version yet."));
}

// The kind is ignored: every view gets the same message.
void Say_view_not_available(ViewKind) { Say_not_available(); }
