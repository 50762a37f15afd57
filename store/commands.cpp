/*
 * Ties each CommandId to a name, the view it opens and an optional built-in action through a
 * constant table indexed by the id's integer value. Beside the table stand two arrays of functions
 * filled at run time, and commandOf searches the owner's array, then the defaults, then the table.
 * Run_command first asks Command_available, which also wants a factory for the command's view, and
 * does its work under the guard. Run_command_if_installed goes straight to commandOf and never
 * looks at the view. The registered reset empties both arrays, while the table stays as built.
 */
#include "store/commands.h"

#include <QRegularExpression>
#include <array>

#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/module_state.h"
#include "store/map_names.h"
#include "store/random_views.h"
#include "store/view_registry.h"

namespace {

using Builtin = void (*)(const CommandChoice&);

// One row of the table. It holds literals and a plain function pointer so that the table can be
// constexpr and checked while compiling; a built-in must therefore be a lambda without captures
// and gets all it needs from the CommandChoice.
struct CommandInfo {
    CommandId id;
    const char* name;  // the menu entry's name ("m_..."), else the button's or key's
    // Also empty where the choice decides what opens, as with OpenCollectionButton;
    // Command_available then asks for no view factory.
    std::optional<ViewKind> view;
    // Null means that the command is unavailable until some part installs a function for it.
    Builtin builtin = nullptr;  // for the commands that only call the store's openers
};

// Unloads the view first, so that it starts anew instead of coming back in its old state. The F4
// command calls Show_single_view alone for the same GlobalFind view, because it is to show the
// search as it is.
void showFresh(ViewKind kind) {
    Unload_single_view(kind);
    Show_single_view(kind);
}

using V = ViewKind;
using C = const CommandChoice&;
// The commands in the order of their ids; a table out of that order, or one
// that misses an id, does not build.
constexpr std::array<CommandInfo, kCommandCount> kInfos{{
    {CommandId::UserManual, "m_user_manual", {}},
    {CommandId::Readme, "m_readme", {}},
    {CommandId::HotKeys, "m_hot_keys", {}},
    {CommandId::Tips, "m_tips", {}},
    {CommandId::WebSite, "m_web_site", {}},
    {CommandId::Support, "m_support", {}},
    {CommandId::ReleaseNotes, "m_release_notes", {}},
    {CommandId::AboutThisProgram, "m_about_this_program", {}},
    {CommandId::Quit, "m_quit", {}},
    {CommandId::LockTheProgram, "m_lock_the_program", {}},
    {CommandId::ChangeDatabase, "m_change_database", {}},
    {CommandId::ChangePassword, "m_change_password", {}},
    {CommandId::RenameDatabase, "m_rename", {}},
    {CommandId::SaveDatabaseAs, "m_save_as", {}},
    {CommandId::ExportCsv, "m_export_csv", {}},
    {CommandId::ImportCsv, "m_import_csv", {}},
    {CommandId::Synchronize, "m_synchronize2", V::Sync, [](C) { Show_single_view(ViewKind::Sync); }},
    {CommandId::CollectionsMap, "m_collections_map", V::TagMap, [](C) { Open_top_map(); }},
    {CommandId::DefaultMap, "m_default_map", V::TagMap, [](C) { Carica_start_maps(true); }},
    {CommandId::CreateMap, "m_create_map", V::CreateMap},
    {CommandId::RandomItemView, "m_random_item_view", V::RandomItem},
    {CommandId::RandomMapFromPicsInDir, "m_random_map_from_pics_in_dir", V::RandomMap},
    {CommandId::RandomItemFromPicsInDir, "m_random_item_from_pics_in_dir", V::RandomItem},
    {CommandId::CreateItem, "m_create_item", V::Table},
    {CommandId::CreateStickyNote, "m_create_sticky_note", V::Editor},
    {CommandId::OpenAllStickyNotes, "m_open_all_sticky_notes", V::Editor, [](C) { Open_all_sticky_notes(); }},
    {CommandId::CloseAllStickyNotes, "m_close_all_sticky_notes", {}},
    {CommandId::OpenCalendar, "m_open_calendar", V::Calendar, [](C) { Open_calendar(); }},
    {CommandId::ShowDeadlines, "m_show_deadlines", V::Table, [](C) { Open_all_collections_table(); }},
    {CommandId::GlobalSearch, "m_global_search", V::GlobalFind, [](C) { showFresh(ViewKind::GlobalFind); }},
    {CommandId::FindMap, "m_find_map", V::MapChooser, [](C) { Find_map_by_title(); }},
    {CommandId::FileSearch, "m_file_search", V::FileSearch, [](C) { Show_single_view(ViewKind::FileSearch); }},
    {CommandId::TreeView, "m_tree_view", V::Tree, [](C) { Open_tree_of_active_view(); }},
    {CommandId::ImageViewer, "m_image_viewer", V::MainPanel, [](C) { Open_image_viewer(); }},
    {CommandId::OpenPad, "m_open_pad", V::Pad, [](C) { showFresh(ViewKind::Pad); }},
    {CommandId::Tile, "m_tile", {}},
    {CommandId::CloseAllTagmapsAndTables, "m_close_all_tagmaps_and_tables", {}},
    {CommandId::AllowAutomaticChanges, "m_allow_automatic_changes", {}},
    {CommandId::ToolbarAndCollections, "m_toolbar_and_collections", V::Config, [](C) { showFresh(ViewKind::Config); }},
    {CommandId::ShowToolbar, "m_show_toolbar", {}},
    {CommandId::LargeToolbar, "m_large_toolbar", {}},
    {CommandId::MdiformMinimumSize, "m_mdiform_minimum_size", {}},
    {CommandId::SetStartMap, "m_set_start_map", {}},
    {CommandId::OpenStartMapAtStartup, "m_open_start_map_at_startup", {}},
    {CommandId::EditorExt, "m_editor_ext", {}},
    {CommandId::FontSize, "m_font_size", {}},
    {CommandId::ChangeBackColor, "m_change_back_color", {}},
    {CommandId::ChangeAutoDialPrefix, "m_change_auto_dial_prefix", {}},
    {CommandId::LockInterval, "m_lock_interval", {}},
    {CommandId::IntervalOfRandomItemChange, "m_interval_of_random_item_change", {}},
    {CommandId::PresenceOfSimilarItemIndicator, "m_Presence_of_similar_item_indicator", {}},
    {CommandId::MindManagementFunctions, "m_mind_management_functions", {}},
    {CommandId::SkipLogin, "m_skip_login", {}},
    {CommandId::CalendarStartDay, "m_calendar_start_day", {}},
    {CommandId::SetChangeBackgroundImage, "m_set_change_background_image", {}},
    {CommandId::Sounds, "m_sounds", {}},
    {CommandId::SoundPathExpiration, "m_sound_path_expiration", {}},
    {CommandId::SoundStartup, "m_sound_startup", {}},
    // A plain click opens the collection as it is set to open, an Alt
    // click the other way, a Ctrl click its table with a new item.
    {CommandId::OpenCollectionButton, "coll", {}, [](C c) { Open_collection(c.slot, c.alt, c.ctrl, false, c.ctrl); }},
    {CommandId::TableOfActiveView, "table_view", V::Table, [](C) { Open_table_of_active_item(); }},
    {CommandId::TagMapOfActiveView, "map_view_of_cat", V::TagMap, [](C) { Open_tag_map_of_active_view(); }},
    {CommandId::RandomMapOfActiveView, "random_map_view", V::RandomMap, [](C) { Open_random_map_of_active_view(); }},
    {CommandId::RandomItemsOfActiveView, "random_item", V::RandomItem, [](C) { Open_random_items_of_active_view(); }},
    {CommandId::Print, "print", {}},
    {CommandId::GeneralMenu, "help", {}},
    {CommandId::CloseAllAndFocusMain, "clear", {}},
    // CTRL and a letter opens the collection as it is set to open, ALT
    // and the letter the other way.
    {CommandId::OpenCollectionByKey, "ctrl or alt+letter", {}, [](C c) { Open_collection(c.slot, c.alt, false, false, false); }},
    // The contacts table whatever its setting; with CTRL a new item.
    {CommandId::OpenContacts, "F11", V::Table, [](C c) {
         GLB_target_item_nr = 0;
         // The collection is fixed at slot 2, so the choice's own slot is ignored and only its Alt
         // and Ctrl count.
         Open_collection(2, c.alt, c.ctrl, true, false);
     }},
    {CommandId::ShowGlobalSearch, "F4", V::GlobalFind, [](C) { Show_single_view(ViewKind::GlobalFind); }},
    {CommandId::CloseAllWindows, "alt+z", {}, [](C) { Close_all_windows(); }},
    {CommandId::SaveAndQuit, "ctrl+q", {}},
    // The entries of one collection: the slot is the choice's.
    {CommandId::CollectionTable, "m_collection_x", V::Table, [](C c) { Open_table_view(c.slot); }},
    {CommandId::CollectionTagMap, "m_collection_map_x", V::TagMap, [](C c) {
         // Slot 45 stands for all collections and leads to the top map. Other slots index
         // GLB_coll_name directly, so the choice must hold a slot within the array's 0 to 45.
         if (c.slot == kAllCollectionsSlot) Open_top_map();
         else Open_tag_map(GLB_coll_name[c.slot]);
     }},
    {CommandId::CollectionRandomMap, "m_random_map_x", V::RandomMap, [](C c) { Open_random_map_for_collection(c.slot); }},
    {CommandId::CollectionRandomItems, "m_random_single_item_frame_x", V::RandomItem, [](C c) {
         // The kind describes the query just stored, so the two globals are set as a pair, and
         // before the opener is called.
         GLB_sql = Collection_items_query(c.slot);
         GLB_sql_kind = HandedList::Items;
         Open_random_items_for_collection(c.slot);
     }},
    // The background's keys, carried out by the menu form, but the
    // character's map.
    {CommandId::BackgroundEscape, "esc", {}},
    {CommandId::BackgroundEnter, "enter", {}},
    {CommandId::BackgroundHelp, "F1", {}},
    {CommandId::MapOfHotKey, "letter", {}, [](C c) { Open_map_by_hot_key(QString(QChar(c.slot))); }},
}};

// Compares each row's id with its position. If the row of Quit (id 8) were left out, position 8
// would hold LockTheProgram (id 9) and the check would fail. Rows left out at the end are filled
// with zeros by the array's initialisation, so their id is 0 and their name null, which fails too.
constexpr bool inIdOrder() {
    for (int i = 0; i < kCommandCount; ++i)
        if (static_cast<int>(kInfos[i].id) != i || kInfos[i].name == nullptr) return false;
    return true;
}
// The lookups below index the table by id without a search, so they depend on this order.
// kCommandCount is computed from MapOfHotKey, so a new id belongs before that one in the enum,
// with its row at the same place here.
static_assert(inIdOrder(), "the commands' table must list every CommandId once, in the enum's order");

const std::array<CommandInfo, kCommandCount>& infos() { return kInfos; }

// The functions installed by the parts that own the commands, by id; an empty function means none.
std::array<std::function<void()>, kCommandCount> g_installed;
// Kept apart from g_installed, so that removing an owner's command brings the entry's default back
// into force.
std::array<std::function<void()>, kCommandCount> g_defaults;

int index(CommandId id) { return static_cast<int>(id); }

// The command that runs for the id: the owner's, else the entry's own, else
// the built-in one; empty when there is none.
std::function<void()> commandOf(CommandId id, const CommandChoice& choice) {
    // Copies: the command may install commands anew (a rebuilt menu
    // re-registers its own), which must not destroy the one running.
    if (const auto& installed = g_installed[index(id)]) return installed;
    if (const auto& own = g_defaults[index(id)]) return own;
    // Only a built-in learns the choice, which is copied into the closure. Installed functions
    // take no arguments, so slot, Alt and Ctrl do not reach them by this way.
    if (const Builtin builtin = infos()[index(id)].builtin) return [builtin, choice] { builtin(choice); };
    return {};
}

}  // namespace

namespace commands_module {
// Afterwards only the built-in commands can run, until the other parts install theirs again.
void reset() {
    for (auto& c : g_installed) c = nullptr;
    for (auto& d : g_defaults) d = nullptr;
}
}  // namespace commands_module
static const platform::ModuleReset commandsReset{&commands_module::reset};

// The "m_" prefix alone tells a menu entry from a button or key: "m_quit" comes back as it is,
// "print" gives an empty string.
QString Command_entry_name(CommandId id) {
    const QString name = Command_name(id);
    return name.startsWith(QLatin1String("m_")) ? name : QString();
}

QString Command_name(CommandId id) { return QString::fromLatin1(infos()[index(id)].name); }

std::optional<CommandId> Command_of_entry(const QString& entry_name) {
    // Names of buttons and keys are in the same table, so without this test "print" would be found
    // as if it were a menu entry.
    if (!entry_name.startsWith(QLatin1String("m_"))) return std::nullopt;
    // A collection's entry is its array's name and its slot.
    static const QRegularExpression collection_entry(QStringLiteral("^(m_\\w+_x)_\\d+$"));
    // "m_collection_map_x_12" is cut to "m_collection_map_x", the name of CollectionTagMap. The
    // slot 12 is dropped here, so whoever runs the command must pass it in the CommandChoice.
    // "m_export_csv" does not match and is looked up whole.
    const QRegularExpressionMatch m = collection_entry.match(entry_name);
    const QString name = m.hasMatch() ? m.captured(1) : entry_name;
    // The comparison is exact, including case: one entry's name is written with a capital,
    // "m_Presence_of_similar_item_indicator".
    for (int i = 0; i < kCommandCount; ++i)
        if (name == QLatin1String(infos()[i].name)) return static_cast<CommandId>(i);
    return std::nullopt;
}

std::optional<ViewKind> Command_view(CommandId id) { return infos()[index(id)].view; }

void Install_command(CommandId id, std::function<void()> command) { g_installed[index(id)] = std::move(command); }

void Install_default_command(CommandId id, std::function<void()> command) {
    g_defaults[index(id)] = std::move(command);
}

// Needs a function from one of commandOf's three sources and, if the command names a view, a
// factory for it. CreateMap has a view but no built-in, so it needs both an installed function and
// the factory; Print names no view, so an installed function is enough.
bool Command_available(CommandId id) {
    if (!g_installed[index(id)] && !g_defaults[index(id)] && !infos()[index(id)].builtin) return false;
    const auto view = Command_view(id);
    return !view || Has_view_factory(*view);
}

void Run_command(CommandId id, const CommandChoice& choice) {
    platform::guarded([id, choice] {
        // Must come before the call below: commandOf returns an empty function when there is no
        // source, and calling an empty std::function throws.
        if (!Command_available(id)) {
            Say_not_available();
            return;
        }
        commandOf(id, choice)();
    });
}

bool Run_command_if_installed(CommandId id) {
    // The default choice stands for slot 0 without Alt or Ctrl, so this suits commands that do not
    // depend on a slot.
    const auto command = commandOf(id, {});
    if (!command) return false;
    command();
    return true;
}

void Say_not_available() {
    platform::msgBox(QStringLiteral("This command is not available in this version yet."));
}

// The kind is not used: the message is the same for every view.
void Say_view_not_available(ViewKind) { Say_not_available(); }
