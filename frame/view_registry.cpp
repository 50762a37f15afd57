/*
 * Keeps account of the open view windows and carries out their opening and closing. An opener
 * leaves its request in globals, gets a window from the kind's factory, enters it in a slot array
 * or in g_single and only then calls Load, so that a window closing itself during its load can be
 * taken out again by Forget_view. The opener then looks at the entry once more and calls Show only
 * if the window is still there. Closing goes through Unload_view, which runs the window's Unload
 * and uses the flags to tell a real close from a refused one. Nothing here deletes a window; only
 * the pointers are dropped.
 */
#include "frame/view_registry.h"

#include "frame/messages.h"
#include "platform/module_state.h"

#include "frame/commands.h"

#include "frame/item_commands.h"
#include "frame/viewer_services.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/installed.h"
#include "platform/twips.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/table_query.h"
#include "store/tagmap_rows.h"
#include "store/utilities.h"

#include <utility>

namespace {

// Both arrays are indexed by index(kind). Multi-instance kinds have a factory here too, but their
// g_single entry stays null, because Load_single_view returns before it stores anything for them.
std::array<ViewFactory, kViewKindCount> g_factories;
std::array<View*, kViewKindCount> g_single{};
MainWindowEntryPoints* g_main_window = nullptr;
CalendarDropTarget* g_calendar_drop = nullptr;

// What uninstalled entry points answer in a release build: no main window.
class NoMainWindow final : public MainWindowEntryPoints {
public:
    bool is_minimized() override { return false; }
    void maximize() override {}
};

MainWindowEntryPoints& mainWindow() {
    return platform::installedOrAbsent<NoMainWindow>(
        g_main_window, "The registry asked for the main window before the shell installed its entry points.");
}

// The result is used as an array index without a check, so the ViewKind values must lie between 0
// and kViewKindCount - 1.
int index(ViewKind kind) { return static_cast<int>(kind); }

// The open flag a single window sets in its load; null for windows without one.
bool* singleFlag(ViewKind kind) {
    // Kinds that fall to the default, such as Config, Tip and Sync, are known to be open only by
    // their g_single entry. A new single window whose load sets an open flag needs a case here, or
    // stillOpen and Forget_view will not see that flag.
    switch (kind) {
    case ViewKind::Calendar: return &GLB_calendar_open;
    case ViewKind::Tree: return &GLB_tree_open;
    case ViewKind::MapList: return &GLB_map_list_open;
    case ViewKind::FileSearch: return &GLB_file_search_open;
    case ViewKind::GlobalFind: return &GLB_global_find_open;
    case ViewKind::Pad: return &GLB_pad_open;
    case ViewKind::MapChooser: return &GLB_chooser_open;
    case ViewKind::MainPanel: return &GLB_main_panel_open;
    case ViewKind::Sheet: return &GLB_sheet_open;
    default: return nullptr;
    }
}

template <typename Forms, typename Flags>
void forgetIn(Forms& forms, Flags& flags, View* view) {
    // Starts at 1 because index 0 is no slot. Pointer and flag are cleared together, since the
    // other functions read them as a pair.
    for (std::size_t i = 1; i < forms.size(); ++i) {
        if (forms[i] == view) {
            forms[i] = nullptr;
            flags[i] = false;
        }
    }
}

template <typename Forms, typename Flags>
void unloadAllIn(Forms& forms, Flags& flags, int last) {
    // last is a copy, so a map opened in a higher slot while this runs is not visited. A window
    // that refuses to close keeps its slot and the loop goes on to the next one.
    for (int i = 1; i <= last && i < static_cast<int>(forms.size()); ++i)
        if (flags[i]) Unload_view(forms[i]);
}

// Loads a window put in its slot; false when it unloaded itself meanwhile
// (its slot's flag, set by the opener or by the load, is clear again).
bool loadInSlot(View* view, View* const& slot_entry, const bool& in_use_flag) {
    try {
        view->Load();
    } catch (const platform::Error& e) {
        // With this error number the window has unloaded itself during Load, which is an accepted
        // outcome and not a failure. Other errors go on to the opener.
        if (e.number() == kErrObjectUnloaded) return false;
        throw;
    }
    // The two parameters are references into the arrays, so this reads the slot as Load left it,
    // not as it was at the call. Tables and editors have no flag set by their opener: if their
    // load leaves it clear, the result is false and the window is not shown.
    return slot_entry == view && in_use_flag;
}

// The tag-map slot for a new map: the next one of the session, or once all
// were handed out, the first slot whose map was closed. 0 when all are open.
int takeTagMapSlot() {
    // A closed map's slot is not reused while the counter can still grow: with 7 slots handed out
    // and map 3 closed, the next map gets 8. Once the counter is at 500, the search below would
    // return 3.
    if (GLB_map_count < kMaxTagMaps) return ++GLB_map_count;
    for (int i = 1; i <= kMaxTagMaps; ++i)
        if (!GLB_map_in_use[i]) return i;
    return 0;
}

}  // namespace

namespace view_registry_module {
void reset() {
    // Only forgets: no window is unloaded, so windows still open would lose their entries here.
    // The installed main window and calendar target stay, and so does the count of refused
    // unloads. GLB_main_panel_open is cleared by viewer_module::reset.
    g_factories.fill(ViewFactory());
    g_single.fill(nullptr);
    GLB_map_count = 0;
    GLB_map_forms.fill(nullptr);
    GLB_map_in_use.fill(false);
    GLB_map_colcat.fill(QString());
    GLB_table_forms.fill(nullptr);
    GLB_table_loaded.fill(false);
    GLB_edit_forms.fill(nullptr);
    GLB_edit_in_use.fill(false);
    GLB_random_item_forms.fill(nullptr);
    GLB_random_item_in_use.fill(false);
    GLB_random_map_forms.fill(nullptr);
    GLB_random_map_in_use.fill(false);
    GLB_calendar_open = GLB_tree_open = GLB_map_list_open = false;
    GLB_file_search_open = GLB_global_find_open = GLB_pad_open = GLB_sheet_open = false;
}
}  // namespace view_registry_module
static const platform::ModuleReset viewRegistryReset{&view_registry_module::reset};

// ---- Factories and instances ------------------------------------------------

void Register_view_factory(ViewKind kind, ViewFactory factory) {
    g_factories[index(kind)] = std::move(factory);
}

bool Has_view_factory(ViewKind kind) {
    return static_cast<bool>(g_factories[index(kind)]);
}

View* Create_view(ViewKind kind) {
    const ViewFactory& factory = g_factories[index(kind)];
    return factory ? factory() : nullptr;
}

View* Single_view(ViewKind kind) {
    return Is_multi_instance(kind) ? nullptr : g_single[index(kind)];
}

View* Load_single_view(ViewKind kind) {
    if (Is_multi_instance(kind)) return nullptr;
    // A window already open is returned as it is, without a second Load.
    if (View* open = g_single[index(kind)]) return open;
    View* view = Create_view(kind);
    if (!view) {
        Say_view_not_available(kind);
        return nullptr;
    }
    // Entered before Load, so that code running inside the load finds the window through
    // Single_view and a Forget_view from there has an entry to clear. The comparison after the
    // load depends on this.
    g_single[index(kind)] = view;
    try {
        view->Load();
    } catch (const platform::Error& e) {
        if (e.number() != kErrObjectUnloaded) throw;
    }
    if (g_single[index(kind)] != view) return nullptr;
    // A window whose load sets its open flag and left it clear closed itself.
    bool* flag = singleFlag(kind);
    // The chooser is left out of this test: it is returned even when its flag is clear after Load.
    if (flag && kind != ViewKind::MapChooser && !*flag) {
        Forget_view(view);
        return nullptr;
    }
    return view;
}

View* Show_single_view(ViewKind kind) {
    View* view = Load_single_view(kind);
    if (view) view->Show();
    return view;
}

void Unload_single_view(ViewKind kind) {
    if (View* view = Single_view(kind)) Unload_view(view);
}

namespace {
// The window still holds its slot or open flag, or (a single window without
// an open flag) is still registered: its close was refused (its user chose to
// go on working, or a run it holds goes on), so it stays open and registered.
// A window that really closed cleared its flag or forgot itself already.
bool stillOpen(View* view) {
    // Pointer and flag must both match. A slot that still holds the pointer but has a clear flag
    // counts as closed, and Unload_view then removes the pointer through Forget_view.
    auto held = [view](const auto& forms, const auto& flags) {
        for (std::size_t i = 1; i < forms.size(); ++i)
            if (forms[i] == view && flags[i]) return true;
        return false;
    };
    if (held(GLB_map_forms, GLB_map_in_use) || held(GLB_table_forms, GLB_table_loaded) ||
        held(GLB_edit_forms, GLB_edit_in_use) || held(GLB_random_item_forms, GLB_random_item_in_use) ||
        held(GLB_random_map_forms, GLB_random_map_in_use))
        return true;
    for (int k = 0; k < kViewKindCount; ++k)
        if (g_single[k] == view) {
            const bool* flag = singleFlag(static_cast<ViewKind>(k));
            // A single window without an open flag counts as open for as long as it is registered.
            // It has to call Forget_view itself when it closes, otherwise its unload is counted as
            // refused.
            if (!flag || *flag) return true;
        }
    return false;
}

// Only ever grows, so a caller that wants to know whether a certain close was refused has to
// compare the values before and after it.
int g_unloads_refused = 0;
}  // namespace

void Unload_view(View* view) {
    if (!view) return;
    try {
        view->Unload();
    } catch (...) {
        // A window whose Unload throws is dropped from the registry even if its flags are still
        // set, so it is not found again by the functions that walk the open windows. The caller
        // still gets the error.
        Forget_view(view);
        throw;
    }
    // From here on the pointer is only compared with the entries, not followed, so the check does
    // not need the window to exist any longer.
    if (stillOpen(view)) {
        ++g_unloads_refused;
        return;
    }
    Forget_view(view);
}

int Unloads_refused() { return g_unloads_refused; }

void Forget_view(View* view) {
    if (!view) return;
    forgetIn(GLB_map_forms, GLB_map_in_use, view);
    forgetIn(GLB_table_forms, GLB_table_loaded, view);
    forgetIn(GLB_edit_forms, GLB_edit_in_use, view);
    forgetIn(GLB_random_item_forms, GLB_random_item_in_use, view);
    forgetIn(GLB_random_map_forms, GLB_random_map_in_use, view);
    // Calling this again for the same window changes nothing, because no entry matches any more.
    // That lets a view forget itself during Unload and Unload_view do it once more afterwards.
    for (int k = 0; k < kViewKindCount; ++k) {
        if (g_single[k] != view) continue;
        g_single[k] = nullptr;
        if (bool* flag = singleFlag(static_cast<ViewKind>(k))) *flag = false;
    }
}

void View_activated(ViewKind kind, int slot) {
    GLB_active_form = Form_name(kind);
    GLB_active_slot = slot;
    if (kind == ViewKind::TagMap) {
        GLB_active_map = slot;
        // The range check guards the read from GLB_map_colcat. With a slot outside 1 to 500,
        // GLB_active_map still takes the number but GLB_active_colcat keeps its former name.
        if (slot >= 1 && slot <= kMaxTagMaps) GLB_active_colcat = GLB_map_colcat[slot];
    } else if (kind == ViewKind::Table) {
        GLB_active_table = slot;
    }
}

View* Active_view() {
    ViewKind kind;
    if (!View_kind_of_form(GLB_active_form, kind)) return nullptr;
    const int s = GLB_active_slot;
    auto pick = [s](const auto& forms, const auto& flags) -> View* {
        // The active slot is not cleared when its window closes, so the flag decides: if table 3
        // was active and has been closed, GLB_active_slot is still 3 and the result is null.
        if (s < 1 || s >= static_cast<int>(forms.size()) || !flags[s]) return nullptr;
        return forms[s];
    };
    switch (kind) {
    case ViewKind::TagMap: return pick(GLB_map_forms, GLB_map_in_use);
    case ViewKind::Table: return pick(GLB_table_forms, GLB_table_loaded);
    case ViewKind::Editor: return pick(GLB_edit_forms, GLB_edit_in_use);
    case ViewKind::RandomItem: return pick(GLB_random_item_forms, GLB_random_item_in_use);
    case ViewKind::RandomMap: return pick(GLB_random_map_forms, GLB_random_map_in_use);
    default: return Single_view(kind);
    }
}

MainWindowEntryPoints* Install_main_window_entry_points(MainWindowEntryPoints* entry_points) {
    return std::exchange(g_main_window, entry_points);
}

CalendarDropTarget* Install_calendar_drop_target(CalendarDropTarget* target) {
    return std::exchange(g_calendar_drop, target);
}

bool Drop_on_calendar_window(const QPoint& global_pos) { return g_calendar_drop && g_calendar_drop->take_drop(global_pos); }

bool Show_map_chooser() {
    // Tested first so that a missing chooser counts as cancelled without the message
    // Load_single_view would bring. Each path that returns false leaves GLB_chooser_cancelled
    // true, so callers may read either.
    if (!Has_view_factory(ViewKind::MapChooser)) {
        GLB_chooser_cancelled = true;
        return false;
    }
    GLB_chooser_cancelled = false;
    // Without this, Load_single_view would hand back a chooser left open earlier instead of
    // building one for the present request.
    Unload_single_view(ViewKind::MapChooser);
    View* chooser = Load_single_view(ViewKind::MapChooser);
    if (!chooser) {
        GLB_chooser_cancelled = true;
        return false;
    }
    chooser->Show_modal();
    return !GLB_chooser_cancelled;
}

// ---- Tag maps ----------------------------------------------------------------

void Open_tag_map(const QString& map_name) {
    if (map_name.isEmpty()) return;
    if (!Has_view_factory(ViewKind::TagMap)) {
        Say_view_not_available(ViewKind::TagMap);
        return;
    }
    QString title;
    const QString normalized = Normalize_map_name(map_name, title);
    // Runs before a slot is taken. When all 500 have been handed out and are in use, reopening a
    // map that is already open still works, because closing the old one frees its slot for the new
    // one.
    for (int i = 1; i <= GLB_map_count; ++i) {
        if (GLB_map_in_use[i] && Same_map_name(GLB_map_colcat[i], normalized)) Unload_view(GLB_map_forms[i]);
    }

    const int slot = takeTagMapSlot();
    if (slot == 0) {
        Show_error(9, QStringLiteral("No more tag map forms loadable"));
        return;
    }
    const Busy_pointer busy;
    View* view = Create_view(ViewKind::TagMap);
    if (!view) return;
    // The slot is filled in completely before the load, so Load can rely on it. GLB_colcat carries
    // the name as it was passed, while GLB_map_colcat keeps the normalised one that later calls
    // compare with Same_map_name.
    GLB_map_forms[slot] = view;
    GLB_map_new_slot = slot;
    GLB_colcat = map_name;
    GLB_map_in_use[slot] = true;
    GLB_map_colcat[slot] = normalized;
    try {
        if (!loadInSlot(view, GLB_map_forms[slot], GLB_map_in_use[slot])) return;
        view->Show();
        MainWindowEntryPoints& main_window = mainWindow();
        if (main_window.is_minimized()) main_window.maximize();
    } catch (const std::exception& e) {
        // A window that failed to build is closed; the user sees why.
        if (GLB_map_forms[slot] == view) {
            // A second error while closing the failed window is dropped, so that the user sees the
            // first one, which tells why the map did not open.
            try {
                Unload_view(view);
            } catch (...) {
            }
        }
        // busy lives until the function returns, so the pointer is set back by hand before the
        // message appears.
        Set_hourglass(false);
        Show_error(e);
    }
}

void Open_top_map() {
    Open_tag_map(kTopMapName);
}

void Open_topic(const QString& name) {
    if (name.contains(QLatin1Char(':'))) {
        Open_tag_map(name);
        return;
    }
    if (!Find_collection_by_name(name, true))
        platform::msgBox(QLatin1Char('"') + name + QStringLiteral("\" not found"));
}

void Open_map_by_hot_key(const QString& key) {
    // An empty key would compare equal to the first collection without a hot key and open its map.
    if (key.isEmpty()) return;
    for (int k = 1; k <= kCollectionSlots; ++k) {
        if (GLB_coll_hot_key[k].compare(key, Qt::CaseInsensitive) == 0) {
            Open_tag_map(GLB_coll_name[k]);
            return;
        }
    }
}

void Carica_start_maps(bool tell) {
    const QStringList maps = Start_map_names();
    if (maps.isEmpty()) {
        if (tell)
            platform::msgBox(QStringLiteral("No start map is defined. To define a start map, open a map and call the "
                                            "function \"set this map as start map\"."));
        return;
    }
    for (const QString& m : maps) {
        // A start map without items is passed over silently, with one exception: the name "top
        // map", in any case, such as "Top Map", opens the top map.
        if (Map_has_items(m, true))
            Open_tag_map(m);
        else if (m.compare(QLatin1String("top map"), Qt::CaseInsensitive) == 0)
            Open_top_map();
    }
}

// ---- Tables ------------------------------------------------------------------

void Open_table_view(int slot) {
    const int k = slot == 0 ? kAllCollectionsSlot : slot;
    if (k < 1 || k > kCollectionSlots) return;
    // Each collection slot has just one table entry, so the old window has to go before the new
    // one takes its place.
    if (GLB_table_loaded[k]) Unload_view(GLB_table_forms[k]);
    if (!Has_view_factory(ViewKind::Table)) {
        Say_view_not_available(ViewKind::Table);
        return;
    }
    GLB_collection_idx = k;
    // The count of the rows a table opens with and the read of their
    // numbers go through all of them: they run while the window is built,
    // and are let go once the table is open.
    struct Reads_ahead {
        // Being a destructor, this runs on every way out from here, also when Create_view gives
        // null or when no read was begun.
        ~Reads_ahead() { End_begun_grid_reads(); }
    } reads_ahead;
    // The query built here is given none of these four restrictions, so it suits only a table that
    // opens on all its rows. With a category in GLB_cat_filter, for example, nothing is read
    // ahead.
    if (GLB_request_text.isEmpty() && GLB_cat_filter.isEmpty() && GLB_title_filter.isEmpty() && !GLB_scheduled_only)
        Begin_grid_reads(Build_grid_query(k, GLB_coll_name[k], {}, Grid_opening_sort(k)));
    View* view = Create_view(ViewKind::Table);
    if (!view) return;
    GLB_table_forms[k] = view;
    // Errors while the table loads and shows leave it as far as it got.
    try {
        if (loadInSlot(view, GLB_table_forms[k], GLB_table_loaded[k])) view->Show();
    } catch (const std::exception&) {
    }
}

void Open_table_by_collection_name(const QString& name) {
    Open_table_view(Collection_index(name));
}

void Open_collection(int slot, bool toggle, bool table_and_new_item, bool force_table, bool request_new_item) {
    if (slot < 1 || slot > kCollectionSlots) return;
    // The order decides: the stored setting first, then the toggle, then the demands for a table,
    // which win over both. A collection stored as table with toggle and force_table both set
    // becomes a map for a moment and ends as a table.
    bool as_map = GLB_coll_open_as_map[slot];
    if (toggle) as_map = !as_map;
    if (table_and_new_item || force_table) as_map = false;
    // Set before the window opens. As the text is not empty, Open_table_view also skips its reads
    // ahead.
    if (request_new_item) GLB_request_text = QStringLiteral("§new item§");
    if (as_map) {
        if (slot == kAllCollectionsSlot)
            Open_top_map();
        else
            Open_tag_map(GLB_coll_name[slot]);
    } else {
        if (table_and_new_item) GLB_new_item_pending = true;
        Open_table_view(slot);
    }
}

void Open_category(const QString& map_name, bool toggle) {
    const int k = Collection_index(Collection_of(map_name));
    // An unknown collection has to stop here, because slot 0 holds no collection and
    // Open_table_view would take 0 as the table of all collections.
    if (k == 0) return;
    bool as_map = GLB_cat_open_as_map[k];
    if (toggle) as_map = !as_map;
    if (as_map) {
        if (k == kAllCollectionsSlot)
            Open_top_map();
        else
            Open_tag_map(map_name);
    } else {
        Open_category_table(map_name);
    }
}

void Open_category_table(const QString& map_name) {
    // These globals outlive the table they were set for. What an earlier opener left in them is
    // replaced before the table loads, or an old title filter or target item would act on this
    // one.
    GLB_request_text.clear();
    GLB_cat_filter = Category_of(map_name);
    GLB_title_filter.clear();
    GLB_target_item_nr = 0;
    Open_table_by_collection_name(Collection_of(map_name));
}

void Open_table_at_item(qint64 item_nr) {
    GLB_request_text.clear();
    GLB_cat_filter.clear();
    GLB_title_filter.clear();
    ItemPlace place;
    // The three texts above are already cleared when the item is not found, but no window is
    // opened or closed.
    if (!Find_item_place(item_nr, place)) return;
    GLB_cat_filter = place.cat;
    GLB_target_item_nr = item_nr;
    Open_table_by_collection_name(place.collection);
}

void Open_all_collections_table() {
    GLB_request_text.clear();
    GLB_scheduled_only = true;
    Open_table_view(kAllCollectionsSlot);
}

// ---- Editors and sticky notes ---------------------------------------------------

int Free_edit_form_slot() {
    // Only finds a slot and does not reserve it: until a load sets the in-use flag, a second call
    // returns the same number. Unlike tag maps, editors reuse a closed slot at once.
    for (int i = 1; i <= kMaxEditForms; ++i)
        if (!GLB_edit_in_use[i]) return i;
    platform::msgBox(QStringLiteral("No more edit forms loadable"));
    return 0;
}

namespace {

// Creates an editor in the first free slot and shows it; false when no
// editor could be opened (no free slot, no editor registered).
bool openEditorInFreeSlot() {
    if (!Has_view_factory(ViewKind::Editor)) {
        Say_view_not_available(ViewKind::Editor);
        return false;
    }
    const int slot = Free_edit_form_slot();
    if (slot == 0) return false;
    View* view = Create_view(ViewKind::Editor);
    if (!view) return false;
    GLB_edit_forms[slot] = view;
    if (loadInSlot(view, GLB_edit_forms[slot], GLB_edit_in_use[slot])) view->Show();
    // Also true when the editor closed itself during its load. False is kept for cases in which
    // opening the next item would fail as well, which is how Open_all_sticky_notes uses it.
    return true;
}

}  // namespace

void Open_edit_form(qint64 item_nr) {
    GLB_edit_as_sticky = true;
    if (item_nr == 0) return;
    GLB_edit_item_nr = item_nr;
    // Set before the editor is created, like the item number, so that both are in place when its
    // Load runs.
    GLB_collection_idx = Collection_index(Collection_of(Colcat_of_item(item_nr)));
    openEditorInFreeSlot();
}

void Close_sticky_note(qint64 item_nr) {
    for (int i = 1; i <= kMaxEditForms; ++i) {
        if (!GLB_edit_in_use[i] || !GLB_edit_forms[i]) continue;
        const ViewAttributes shown = GLB_edit_forms[i]->attributes();
        // An ordinary editor on the same item stays open. The loop does not stop at the first
        // match, so further notes of this item are closed too.
        if (shown.item_nr == item_nr && shown.sticky) {
            Unload_view(GLB_edit_forms[i]);
        }
    }
}

void Close_all_sticky_notes() {
    const Busy_pointer busy;
    for (qint64 item : Sticky_note_items()) Close_sticky_note(item);
}

void Open_all_sticky_notes() {
    const Busy_pointer busy;
    for (qint64 item : Sticky_note_items()) {
        GLB_edit_as_sticky = true;
        GLB_edit_item_nr = item;
        Close_sticky_note(item);
        // The old note was closed just before, so its slot can be used again. Stopping at the
        // first failure keeps a missing factory or a lack of slots from bringing the same message
        // for each remaining item.
        if (!openEditorInFreeSlot()) break;
    }
}

void Open_image_viewer() {
    Show_single_view(ViewKind::MainPanel);
}

// ---- Counting and closing ---------------------------------------------------------

int Count_open_tag_maps() {
    int n = 0;
    for (int i = 1; i <= GLB_map_count && i <= kMaxTagMaps; ++i)
        if (GLB_map_in_use[i]) ++n;
    return n;
}

int Any_table_open() {
    int n = 0;
    for (int k = 1; k <= kCollectionSlots; ++k)
        if (GLB_table_loaded[k]) ++n;
    return n;
}

void Unload_all_tag_maps() { unloadAllIn(GLB_map_forms, GLB_map_in_use, GLB_map_count); }
void Unload_all_tables() { unloadAllIn(GLB_table_forms, GLB_table_loaded, kCollectionSlots); }
void Unload_all_random_maps() { unloadAllIn(GLB_random_map_forms, GLB_random_map_in_use, kMaxRandomMaps); }
void Unload_all_random_items() { unloadAllIn(GLB_random_item_forms, GLB_random_item_in_use, kMaxRandomItems); }

void Close_all_windows() {
    // Has to be worked out before anything is closed. With one table open, this call closes the
    // table and leaves the random items; taken after the unloads, the test could already be true
    // and they would go as well.
    const bool nothing_else_open = Any_table_open() == 0 && Count_open_tag_maps() == 0 && !GLB_tree_open;
    if (nothing_else_open) Unload_all_random_items();
    Unload_all_tag_maps();
    Unload_all_tables();
    Unload_all_random_maps();
    Unload_single_view(ViewKind::Sheet);
    Unload_single_view(ViewKind::MainPanel);
    Unload_single_view(ViewKind::Config);
    // Picture windows are not in this registry, so the viewer is asked to close them.
    Close_viewer_picture_windows();
    for (ViewKind kind : {ViewKind::Pad, ViewKind::Tree, ViewKind::Calendar, ViewKind::Tip, ViewKind::Sync})
        Unload_single_view(kind);
    unloadAllIn(GLB_edit_forms, GLB_edit_in_use, kMaxEditForms);
}
