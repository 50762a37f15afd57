#pragma once
// The registry of open view windows and the procedures that open and close
// them.
//
// Multi-instance kinds keep a fixed-size instance array with an in-use flag
// per slot (slots from 1; index 0 unused). Single windows keep an open flag
// (set by their load, cleared by their unload) and one instance here.
// Each view kind registers a factory at start-up; an opener whose kind has no
// factory opens nothing.
//
// A full instance array never ends the program: the opener shows its message
// and opens nothing. Tag-map slots are handed out in order for the session
// (GLB_map_count grows) and, once all 500 were used, the slots of closed maps
// are taken again.

#include <QPoint>
#include <QString>
#include <array>
#include <functional>

#include "frame/view_protocol.h"
#include "store/collections.h"

inline constexpr int kMaxTagMaps = 500;
inline constexpr int kMaxEditForms = 500;
inline constexpr int kMaxRandomItems = 25;
inline constexpr int kMaxRandomMaps = 25;

template <typename T, int N>
using SlotArray = std::array<T, N + 1>;

// Tag maps.
inline int GLB_map_count = 0;  // highest tag-map slot handed out since the database was opened
inline SlotArray<View*, kMaxTagMaps> GLB_map_forms{};
inline SlotArray<bool, kMaxTagMaps> GLB_map_in_use{};
inline SlotArray<QString, kMaxTagMaps> GLB_map_colcat;  // normalised map name of each slot
// Table views, one per collection slot.
inline CollectionArray<View*> GLB_table_forms{};
inline CollectionArray<bool> GLB_table_loaded{};
// Editors and sticky notes.
inline SlotArray<View*, kMaxEditForms> GLB_edit_forms{};
inline SlotArray<bool, kMaxEditForms> GLB_edit_in_use{};
// Random item windows and random maps.
inline SlotArray<View*, kMaxRandomItems> GLB_random_item_forms{};
inline SlotArray<bool, kMaxRandomItems> GLB_random_item_in_use{};
inline SlotArray<View*, kMaxRandomMaps> GLB_random_map_forms{};
inline SlotArray<bool, kMaxRandomMaps> GLB_random_map_in_use{};

// Open flags of the single windows (GLB_main_panel_open: viewer_services.h).
inline bool GLB_calendar_open = false;
inline bool GLB_tree_open = false;
inline bool GLB_map_list_open = false;
inline bool GLB_file_search_open = false;
inline bool GLB_global_find_open = false;
inline bool GLB_pad_open = false;
inline bool GLB_sheet_open = false;

namespace view_registry_module {
void reset();  // forgets every window and every factory
}

// ---- Factories and instances ------------------------------------------------

using ViewFactory = std::function<View*()>;
// Registers (or replaces) the factory of a kind; an empty one removes it.
void Register_view_factory(ViewKind kind, ViewFactory factory);
bool Has_view_factory(ViewKind kind);
// A new window of the kind, not yet loaded; null when no factory is registered.
View* Create_view(ViewKind kind);

// The instance of a single window (null when none); for multi-instance kinds null.
View* Single_view(ViewKind kind);
// Creates the single window when there is none and loads it; the instance
// (null without a factory or when it unloaded itself while loading).
View* Load_single_view(ViewKind kind);
// Load_single_view, then Show.
View* Show_single_view(ViewKind kind);
// Unloads the single window when it is loaded.
void Unload_single_view(ViewKind kind);

// Runs the window's unload; the registry forgets the window only when it
// really closed (its slot's in-use flag or its open flag cleared, or it
// forgot itself): a window that refused to close stays registered, so the
// commands that walk the open windows (close all, the end, a database
// switch, opening the single window again) still find it. Null does nothing.
void Unload_view(View* view);
// How many unloads the windows refused so far (a window whose user chose to
// go on working, whose pending text could not be saved, or whose run goes on,
// stays open).
int Unloads_refused();
// The window has really closed: drops every registry entry of it (slot
// pointer and in-use flag, single-window entry). Each view calls it where its
// close is accepted, whatever closed it (its close box, Unload_view, the main
// window closing its children); a single window without an open flag is
// forgotten only this way. View's destructor calls it too.
void Forget_view(View* view);

// A view tells the registry it was activated: sets GLB_active_form and
// GLB_active_slot, and for a tag map GLB_active_map and GLB_active_colcat,
// for a table GLB_active_table.
void View_activated(ViewKind kind, int slot);
// The window GLB_active_form and GLB_active_slot name, when it is still open.
View* Active_view();

// What the registry asks of the main window above it. The shell implements
// it once and installs it with its faces (shell/shell_entries.h); a test's
// reset of the modules keeps it. A call before the installation stops a
// debug build with a message and logs an error in a release build, where
// the main window then counts as not minimised.
class MainWindowEntryPoints {
public:
    virtual ~MainWindowEntryPoints() = default;
    // The main window is minimised; a map opened then brings it back maximised.
    virtual bool is_minimized() = 0;
    virtual void maximize() = 0;
};
// Installs the entry points; returns the ones installed before (null at the
// first). They must outlive their installation.
MainWindowEntryPoints* Install_main_window_entry_points(MainWindowEntryPoints* entry_points);

// A drag of another window released over the calendar: the calendar, when it
// is built into the program, takes it (calendar/registration.h).
class CalendarDropTarget {
public:
    virtual ~CalendarDropTarget() = default;
    // True when the calendar took the drop at the point on the screen.
    virtual bool take_drop(const QPoint& global_pos) = 0;
};
// Installs the calendar's target (null: no calendar, nothing takes a drop);
// returns the one installed before. It must outlive its installation.
CalendarDropTarget* Install_calendar_drop_target(CalendarDropTarget* target);
// True when the calendar took the drop.
bool Drop_on_calendar_window(const QPoint& global_pos);

// Shows the map chooser modally after clearing GLB_chooser_cancelled (the
// caller sets GLB_colcat and GLB_chooser_mode first). False when it was left
// without a choice (also when no chooser is registered).
bool Show_map_chooser();

// ---- Openers -----------------------------------------------------------------

// Opens a new tag map on the map name (a name that may carry ".title"),
// replacing an open map of the same name.
void Open_tag_map(const QString& map_name);
void Open_top_map();
// A name with ":" opens that map; otherwise the table of the collection of
// that name, or the message <"name" not found>.
void Open_topic(const QString& name);
// The collection map whose hot-key letter is the key.
void Open_map_by_hot_key(const QString& key);
// Opens every start map (map parameter #start_map); tell: say when there is none.
void Carica_start_maps(bool tell);

// Opens the table of a collection slot (0 means 45), replacing an open one.
void Open_table_view(int slot);
void Open_table_by_collection_name(const QString& name);
void Open_collection(int slot, bool toggle, bool table_and_new_item, bool force_table, bool request_new_item);
void Open_category(const QString& map_name, bool toggle);
void Open_category_table(const QString& map_name);
void Open_table_at_item(qint64 item_nr);
void Open_all_collections_table();

// Opens an item as a sticky note (0 only sets GLB_edit_as_sticky).
void Open_edit_form(qint64 item_nr);
// Opens every sticky note, replacing those already open.
void Open_all_sticky_notes();
// Closes the open sticky notes: one item's, or all.
void Close_sticky_note(qint64 item_nr);
void Close_all_sticky_notes();
// First free editor slot; 0 after "No more edit forms loadable" when none is free.
int Free_edit_form_slot();

void Open_image_viewer();

// Tag-map slots in use among 1 to GLB_map_count.
int Count_open_tag_maps();
// Number of loaded table windows.
int Any_table_open();

void Unload_all_tag_maps();
void Unload_all_tables();
void Unload_all_random_maps();
void Unload_all_random_items();
// Closes the views; random item windows only when no table, tag map or tree
// is open (so a second call closes them).
void Close_all_windows();
