#pragma once
// The registry of the program's commands. Menu entries, toolbar buttons and
// hot keys are connected to a command by its id; the part of the program
// that carries a command out installs it here. A command whose window is not
// in this version yet says so when chosen, so that no entry does nothing.

#include <QString>
#include <functional>
#include <optional>

#include "store/view_protocol.h"

enum class CommandId {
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
};
inline constexpr int kCommandCount = static_cast<int>(CommandId::SoundStartup) + 1;

// The name of the general menu's entry of the command ("m_export_csv").
QString Command_entry_name(CommandId id);
// The command of a general menu entry's name; none when the entry has no
// command of the registry (the per-collection entries).
std::optional<CommandId> Command_of_entry(const QString& entry_name);
// The window a command opens, when it opens one.
std::optional<ViewKind> Command_view(CommandId id);

// Installs (or, with an empty function, removes) the command. A command
// installed by the part that owns it replaces one installed as the entry's
// own default.
void Install_command(CommandId id, std::function<void()> command);
void Install_default_command(CommandId id, std::function<void()> command);
// Installed, and its window (if it opens one) can be made.
bool Command_available(CommandId id);
// Runs the command through the program's guard; one that is not available
// shows Say_not_available().
void Run_command(CommandId id);

// "This command is not available in this version yet."
void Say_not_available();
// The opener of a kind of window that this version cannot make says so.
void Say_view_not_available(ViewKind kind);
