#pragma once
// The view protocol: what every view window of the program answers, and the
// hand-over variables through which openers and views talk.
//
// A view window (tag map, table, editor, calendar, tree, storm, random item,
// ...) derives from View besides its widget class, says which standard
// actions its kind performs, runs them with its own procedures and answers
// what it shows (attributes). The frame and the session reach views only
// through this interface and the registry of frame/view_registry.h, so they
// build and are tested without any real view.
//
// Load and unload contracts (see the registry for the slots):
//  - An opener never passes arguments: it writes the hand-over variables
//    below, creates the window through the factory registered for its kind,
//    puts it in its slot and calls Load(). Load() is the window's load
//    handler: it reads the hand-over variables, marks its slot or open flag
//    and builds itself. The opener then calls Show() unless the window
//    unloaded itself while loading (its flag is clear again).
//      tag map:     reads GLB_colcat and GLB_map_new_slot (the opener has
//                   marked GLB_map_in_use already); writes GLB_map_colcat of
//                   its slot; uses GLB_select_item_nr and sets it to 0.
//      table:       reads GLB_collection_idx; sets GLB_table_loaded of that
//                   slot; reads GLB_scheduled_only; on activation takes the
//                   presets GLB_request_text, GLB_cat_filter,
//                   GLB_title_filter, GLB_target_item_nr, GLB_new_item_pending.
//      editor:      when GLB_edit_item_nr is not 0, takes Free_edit_form_slot()
//                   and marks GLB_edit_in_use of it; becomes a sticky note when
//                   GLB_edit_as_sticky is set, then clears it.
//      random item: marks GLB_random_item_in_use of GLB_random_item_new_slot;
//                   copies GLB_sql (then empties it, its kind back to items)
//                   and GLB_colcat; refuses a list of categories; sets
//                   GLB_random_item_empty when its query finds nothing.
//      random map:  marks GLB_random_map_in_use of GLB_random_map_new_slot;
//                   copies GLB_sql with GLB_sql_kind, GLB_view_title,
//                   GLB_collection_idx and GLB_selected_folder, then empties
//                   them.
//      single windows (calendar, tree, map list, ...): set their open flag.
//  - Unload() is the window's unload handler followed by its closing: it
//    saves its place, clears the flag it set (or the slot's in-use flag) and
//    closes the window, which destroys itself (a widget view: deleteLater).
//    Where its close is accepted (whatever closed it) the window calls
//    Forget_view; a window whose close is refused (its user goes on
//    working, a run it holds goes on) keeps its flag and stays registered.
//    Its destruction makes the registry forget it too (View's destructor).
//  - Show() shows the window modeless, gives it the focus and brings it to
//    the front. Show_modal() (the map chooser) returns when it was closed.
//  - A view tells the registry when it is activated (View_activated).

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QWidget;

// What the rows of a query handed between windows are: items (whole rows of
// the item table), the items due (items too: the expired ones and those to
// remind, as the calendar hands them, which a window names in its caption)
// or categories (one "cat" column, as a collection map lists them). The
// window that makes the query says which; nobody reads it off the SQL text.
enum class HandedList { Items, Categories, DueItems };

// A query handed from one window to another as one value: its SQL, what its
// rows are, and the collection slot it belongs to (45: all collections).
struct HandedQuery {
    QString sql;
    HandedList kind = HandedList::Items;
    int slot = 0;
};

// The kinds of view windows, each named by its form name (GLB_active_form).
enum class ViewKind {
    TagMap,         // f_tagmap, up to 500
    Table,          // f_gentabx, one per collection slot
    Editor,         // f_edit, up to 500 (also sticky notes)
    RandomItem,     // f_random_item, up to 25
    RandomMap,      // f_storm, up to 25
    Calendar,       // f_calendar
    PrintCalendar,  // f_print_calendar
    Tree,           // f_tree
    MapList,        // f_list
    FileSearch,     // f_file_search
    GlobalFind,     // f_global_find
    Pad,            // f_pad
    MapChooser,     // f_select_map (modal)
    CreateMap,      // f_create_map
    MainPanel,      // f_start, the image viewer's main panel
    Sheet,          // f_provini, the thumbnail sheet
    Config,         // f_config
    Tip,            // f_tip
    Sync,           // f_sync
};
inline constexpr int kViewKindCount = static_cast<int>(ViewKind::Sync) + 1;

// "f_tagmap", "f_gentabx", ... as the program names its forms.
QString Form_name(ViewKind kind);
// The kind of a form name (ignoring case); false when it names none.
bool View_kind_of_form(const QString& form_name, ViewKind& kind);
// Kinds with instance arrays; the others are single windows.
bool Is_multi_instance(ViewKind kind);

// The standard actions a view may perform; each names the view's own
// procedure it runs (see the views).
enum class ViewAction {
    Refresh,            // reload its data from the database and redraw: Rinfresca of a tag map,
                        // editor, calendar, tree, map list and random item; Refresh_table of a table
    ExportText,         // write what it shows to a text file and open it: m_export_map_to_wordpad_Click
                        // (tag map), m_export_filtered_items_to_notepad_Click (table),
                        // Export_text_to_notepad (pad)
    NoteNearestItem,    // calendar: before its current item goes, note the next line's item to select
                        // (Get_position_of_nearest_item)
    NotePlace,          // random item: moved by its handle, it keeps its new centre (Set_previous_center)
    TakeDroppedItem,    // editor: the item dragged from the calendar dropped on its text (t_testo_DragDrop)
};

// What a view shows: its current item, the query it hands over (its rows,
// what they are, its collection slot), the fourth value (category, filter,
// title or map name, by kind); for an editor, whether it is a sticky note.
struct ViewAttributes {
    qint64 item_nr = 0;
    HandedQuery query;
    QString map_text;
    bool sticky = false;
};

// Raised by a view operation that the window does not answer.
inline constexpr long kErrNotAnswered = 438;  // "Object doesn't support this property or method"
// Raised by a window that unloaded itself while it was loading.
inline constexpr long kErrObjectUnloaded = 364;

class View {
public:
    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    // Makes the registry forget the window (its slot or single-window entry).
    virtual ~View();

    virtual ViewKind kind() const = 0;

    // Lifecycle (see the contracts above).
    virtual void Load() = 0;
    virtual void Unload() = 0;
    virtual void Show() {}
    virtual void Show_modal() { Show(); }
    // The window itself, when it is a widget (moving, enabling); may be null.
    virtual QWidget* window() { return nullptr; }

    // The protocol: standard actions and one query, the same for every kind.
    // perform() of an action the view does not perform raises
    // platform::Error(kErrNotAnswered); a caller that goes on without the
    // action asks performs() first.
    virtual bool performs(ViewAction action) const;
    void perform(ViewAction action);
    // What the view shows (its form_attributes, which also gives what
    // Get_item_nr and Get_sticky_format answer). Raises
    // platform::Error(kErrNotAnswered) where the kind shows no item.
    virtual ViewAttributes attributes();
    // The first entries (at most max) of the list the view hands to other
    // windows: the image viewer's main panel, its result list (List1). None
    // elsewhere.
    virtual QStringList listed_entries(int max) const;

protected:
    // Runs an action performs() answered true for; each view dispatches to
    // its own procedure.
    virtual void run_action(ViewAction action);
};

// ---- Hand-over variables -------------------------------------------------
// Written by the openers, read by the window that loads next (and cleared by
// it where its contract says so).

inline QString GLB_colcat;             // map name (maybe with ".title") of the next tag map; tree and chooser selection
inline int GLB_map_new_slot = 0;       // slot of the tag map being loaded
inline qint64 GLB_select_item_nr = 0;  // item to select in the next tag map or tree
inline int GLB_collection_idx = 0;     // collection slot of the next table / random map
inline QString GLB_request_text;       // next table: "", a find text or "§new item§"; map list filter
inline QString GLB_cat_filter;         // category filter preset of the next table
inline QString GLB_title_filter;       // title filter preset of the next table
inline qint64 GLB_target_item_nr = 0;  // item to position on in the next table or calendar
inline bool GLB_scheduled_only = false;   // next table: only items with an expiry date
inline bool GLB_new_item_pending = false; // next activated table starts a new item
inline QString GLB_table_mode;         // next table: "global_find" when the presets come from the global search
inline bool GLB_find_pending = false;  // next activated table starts its search
inline bool GLB_link_insert_pending = false;  // next table will receive a link: no search at its first activation
inline qint64 GLB_edit_item_nr = 0;    // item of the next editor
inline bool GLB_edit_as_sticky = false;   // the next editor is a sticky note
inline QString GLB_edit_preset_title;  // next editor: texts to show in place of the stored ones
inline QString GLB_edit_preset_content;
inline QString GLB_sql;                // items of the next random item or random map window
inline HandedList GLB_sql_kind = HandedList::Items;  // what the rows of GLB_sql are
inline QString GLB_view_title;         // title of the next random map
inline QString GLB_selected_folder;    // picture folder ("§from_f_start_list§": viewer results)
inline int GLB_random_item_new_slot = 0;
inline int GLB_random_map_new_slot = 0;
inline bool GLB_random_item_empty = false;  // the random item window just loaded found nothing
inline QString GLB_chooser_mode;       // "collection_only": the chooser offers collections only
inline bool GLB_chooser_cancelled = false;  // the chooser was left without a choice
inline bool GLB_chooser_open = false;
// Set while a procedure shows an input box: the views' animation timers wait.
inline bool GLB_input_box_open = false;
// An input box of the program: GLB_input_box_open is set while it is open, so
// the views' timers wait. Cancel gives "".
QString Input_box(const QString& prompt, const QString& title = {}, const QString& default_value = {});

// The view activated last: its form name and its slot in its registry.
inline QString GLB_active_form;
inline int GLB_active_slot = 0;
inline QString GLB_active_colcat;  // map name of the tag map activated last
inline int GLB_active_map = 0;     // slot of the tag map activated last
inline int GLB_active_table = 0;   // collection slot of the table activated last

// Tag maps: a renamed map takes the new name at its next refresh; the
// category delete closes maps it left empty.
inline QString GLB_renamed_from;
inline QString GLB_renamed_to;
inline bool GLB_close_emptied_maps = false;

// Drags between windows, described by the window that starts them.
inline QString GLB_drag_colcat;          // tag map: its map name
inline QString GLB_drag_title;           // tag map: the dragged tag's title
inline qint64 GLB_drag_item_nr = 0;      // tag map: the dragged item (0: category or collection tag)
inline qint64 GLB_drag_view_item_nr = 0; // calendar: the item dragged from its lists
inline bool GLB_random_drag = false;     // random item window dragged by its handle
inline int GLB_random_drag_slot = 0;
inline double GLB_random_drag_dx = 0;    // twips
inline double GLB_random_drag_dy = 0;

namespace view_protocol_module {
void reset();
}
