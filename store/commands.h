#pragma once
// The registry of the program's commands: the one road by which the general
// menu's entries, the toolbar's buttons and the global hot keys run what they
// stand for. Each of them is connected to a command by its id and runs it
// with Run_command, through the program's guard. The part of the program that
// carries a command out installs it here; the commands that only call the
// item store's openers are built in. A command whose window is not in this
// version yet says so when chosen, so that no entry, button or key does
// nothing.

#include <QString>
#include <functional>
#include <optional>

#include "store/view_protocol.h"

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
