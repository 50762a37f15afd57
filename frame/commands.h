#pragma once
// The registry of the program's commands: the one road by which the general
// menu's entries, the toolbar's buttons and the global hot keys run what they
// stand for. Each command has one row here: its id, the name of its entry,
// button or key, the caption and the key text the general menu shows, its
// toolbar button, the window it opens and, for the commands that only call
// the item store's openers, its body. The menu, the toolbar and the hot keys
// (frame/hot_keys.h) take their captions, key texts and keys from the rows and
// run the command by its id with Run_command, through the program's guard.
// The part of the program that carries a command out installs its body here
// (the shell's own: shell/shell_commands.h). A command whose window is not in
// this version yet says so when chosen, so that no entry, button or key does
// nothing.

#include <QString>
#include <functional>
#include <optional>

#include "frame/view_protocol.h"

enum class CommandId {
    // The entries of the general menu.
    UserManual, Readme, HotKeys, Tips, WebSite, Support, ReleaseNotes, AboutThisProgram,
    Quit, LockTheProgram, ChangeDatabase, ChangePassword, RenameDatabase, SaveDatabaseAs,
    ExportCsv, ImportCsv, Synchronize,
    CollectionsMap, DefaultMap, CreateMap, RandomItemView, RandomMapFromPicsInDir, RandomItemFromPicsInDir,
    CreateItem, CreateStickyNote, OpenAllStickyNotes, CloseAllStickyNotes,
    OpenCalendar, ShowDeadlines, GlobalSearch, FindMap, FileSearch, TreeView, ImageViewer, OpenPad,
    Tile, CloseAllTagmapsAndTables, AllowAutomaticChanges,
    ToolbarAndCollections, ShowToolbar, LargeToolbar, MdiformMinimumSize, SetStartMap, OpenStartMapAtStartup,
    EditorExt, FontSize, ChangeBackColor, ChangeAutoDialPrefix, LockInterval, IntervalOfRandomItemChange,
    PresenceOfSimilarItemIndicator, MindManagementFunctions, SkipLogin, CalendarStartDay,
    SetChangeBackgroundImage, Sounds, SoundPathExpiration, SoundStartup,
    // Toolbar buttons without an entry of their own: a collection's button,
    // the views of the active window, print, the general menu, close all.
    OpenCollectionButton, TableOfActiveView, TagMapOfActiveView, RandomMapOfActiveView, RandomItemsOfActiveView,
    Print, GeneralMenu, CloseAllAndFocusMain,
    // Global hot keys without an entry of their own: a collection's letter,
    // the contacts table (F11), the global search as it is (F4), close all
    // views (ALT+Z), save the main window's place and end (CTRL+Q).
    OpenCollectionByKey, OpenContacts, ShowGlobalSearch, CloseAllWindows, SaveAndQuit,
    // The general menu's entries of one collection (the choice's slot): its
    // table, its tag map, its random map and its random items.
    CollectionTable, CollectionTagMap, CollectionRandomMap, CollectionRandomItems,
    // The keys of the main window's background when no view is active: Esc
    // (stop the sound; end when nothing is open), Enter (the general menu at
    // the background's corner), F1 (help), and a character (the map of that
    // hot key; the choice's slot holds the character).
    BackgroundEscape, BackgroundEnter, BackgroundHelp, MapOfHotKey,
};
inline constexpr int kCommandCount = static_cast<int>(CommandId::MapOfHotKey) + 1;

// What chose a command: the collection slot of a collection button, letter
// or entry (or the character of a key), and whether Alt or Ctrl was held
// with the click or key.
struct CommandChoice {
    int slot = 0;
    bool alt = false;
    bool ctrl = false;
};

// ---- The command's row -------------------------------------------------------------

// How the key named in a row's key text works: named in the entry's caption
// only (its press runs another command, or none), or pressed anywhere it runs
// the row's command, with exactly the Ctrl or Alt of the text, or with any
// of them (the choice then carries the Alt or Ctrl held).
enum class KeyUse : char { Shown, Runs, RunsWithAnyShift };

// The toolbar's button of a command: its key (the button's object name), its
// picture in the menu form's picture array and its tool tip.
struct CommandButton {
    const char* key = nullptr;
    int picture = 0;
    const char* tip = nullptr;
};

// The commands that only call the item store's openers carry their body in
// their row; the others are carried out by the part that owns them, which
// installs the body (shell/shell_commands.h for the shell's own).
using CommandBody = void (*)(const CommandChoice&);

// Everything the program shows of a command, and its built-in body. Rows are
// listed in the order of the ids; a table out of that order, or one that
// misses an id, does not build.
struct CommandRow {
    CommandId id;
    // The menu entry's name ("m_..."), else the button's or key's.
    const char* name;
    // The general menu entry's caption without its key ("" without an entry).
    const char* caption = "";
    // The key the caption names, as the menu writes it ("CTL+F3", "ALT+0",
    // "F4"); "" for none. Keys other than function keys are a letter or a digit.
    const char* key = "";
    KeyUse key_use = KeyUse::Shown;
    // A key that runs the command does so only while this collection slot is
    // available (0: always).
    int key_needs_slot = 0;
    CommandButton button{};
    // The window the command opens, when it opens one.
    std::optional<ViewKind> view{};
    CommandBody body = nullptr;
};

// The command's row.
const CommandRow& Command_row(CommandId id);
// The entry's caption as the menu shows it: "Open calendar (CTL+F3)".
QString Command_caption(CommandId id);
// The command of a toolbar button's key (a collection's button "coll7" names
// OpenCollectionButton and gives its slot); none for an unknown key.
std::optional<CommandId> Command_of_button(const QString& key, int* slot = nullptr);

// The name of the general menu's entry of the command ("m_export_csv");
// empty for a toolbar button's or a hot key's own command.
QString Command_entry_name(CommandId id);
// The command's name for messages and traces: its entry's name, else the
// name of its button or key ("print", "ctrl+letter").
QString Command_name(CommandId id);
// The command of a general menu entry's name; a collection's entry
// ("m_collection_x_7") names its array's command. None when no entry has the
// name.
std::optional<CommandId> Command_of_entry(const QString& entry_name);
// The window a command opens, when it opens one.
std::optional<ViewKind> Command_view(CommandId id);

// Installs (or, with an empty function, removes) the command. A command
// installed by the part that owns it replaces one installed as the entry's
// own default, which replaces the registry's built-in one.
void Install_command(CommandId id, std::function<void()> command);
void Install_default_command(CommandId id, std::function<void()> command);
// Installed or built in, and its window (if it opens one) can be made.
bool Command_available(CommandId id);
// Runs the command through the program's guard; one that is not available
// shows Say_not_available().
void Run_command(CommandId id, const CommandChoice& choice = {});
// Runs the command when one is installed or built in, without a message
// otherwise and outside the guard: for the opening of a database, which asks
// for the sticky notes, the tips and the help contents and handles its own
// errors. True when it ran.
bool Run_command_if_installed(CommandId id);

// "This command is not available in this version yet."
void Say_not_available();
// The opener of a kind of window that this version cannot make says so.
void Say_view_not_available(ViewKind kind);
