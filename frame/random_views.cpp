/*
 * Opens random item windows and random maps, and opens other views on what the active view shows.
 * An opener reads the active view's attributes, or in several cases lets the user choose a map
 * when there are none, and puts the result into the GLB_ variables before it opens the new view.
 * Random item windows form a chain: each opening schedules the next and carries its own copy of
 * the request. The request's selection is put into the shared variables for each later window and
 * taken out again afterwards.
 */
#include "frame/messages.h"
#include "frame/view_protocol.h"

#include "frame/commands.h"
#include "frame/random_views.h"
#include "platform/module_state.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <optional>

#include "frame/refresh.h"
#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/twips.h"
#include "store/collections.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/random_item_rows.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {

// While this is empty, pause() uses the platform's timer.
std::function<void(double, std::function<void()>)> g_pause;

// Goes on with then once the seconds have passed; the program runs meanwhile.
void pause(double seconds, std::function<void()> then) {
    if (g_pause)
        g_pause(seconds, std::move(then));
    else
        platform::runAfter(seconds, std::move(then));
}

// What one request for random item windows hands each of its windows.
struct RandomItemRequest {
    int count = 0;
    HandedQuery query;  // its SQL and what its rows are
    QString folder;
    QString colcat;
    QString db_path;  // the database it was asked on
};

void openRandomItemWindows(int n, const RandomItemRequest& request);

// Slots count from 1. A slot of 0 means that no collection was found, and it fails this test.
bool validSlot(int slot) {
    return slot >= 1 && slot <= kCollectionSlots;
}

// The answer to "How many items do you want?": 1 to 10, or 0 to stop.
int askHowMany() {
    for (;;) {
        const QString answer = Input_box(QStringLiteral("How many items do you want?"));
        const QString text = answer.trimmed();
        if (text.isEmpty()) return 0;
        bool ok = false;
        // A comma is read as a decimal point, so "2,5" gives 2.5 and then 2, while "3,5" gives 4.
        // The range is tested before rounding: "0,6" and "10,4" are asked again, and the result
        // stays within 1 to 10.
        double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || !std::isfinite(value) || value < 1 || value > 10) continue;
        return static_cast<int>(std::nearbyint(value));  // halves to the even number
    }
}

}  // namespace

namespace random_views_module {
void reset() {
    g_pause = nullptr;
}
void set_pause(std::function<void(double, std::function<void()>)> p) {
    g_pause = std::move(p);
}
}  // namespace random_views_module
static const platform::ModuleReset randomViewsReset{&random_views_module::reset};

// Slot numbers start at 1, which leaves 0 free to mean "none". The slot is only looked up, not
// marked as taken, so a second call before the view is loaded can return the same number.
int Free_random_item_slot() {
    for (int i = 1; i <= kMaxRandomItems; ++i)
        if (!GLB_random_item_in_use[i]) return i;
    platform::msgBox(QStringLiteral("No more random item forms loadable"));
    return 0;
}

int Free_random_map_slot() {
    for (int i = 1; i <= kMaxRandomMaps; ++i)
        if (!GLB_random_map_in_use[i]) return i;
    platform::msgBox(QStringLiteral("No more random map forms loadable"));
    return 0;
}

void Open_random_items() {
    // Tested first, so that the user is not asked for a number that could lead to nothing.
    if (!Has_view_factory(ViewKind::RandomItem)) {
        Say_view_not_available(ViewKind::RandomItem);
        return;
    }
    // Each window takes the query, or the picture folder, and empties it.
    RandomItemRequest request;
    // Copied before the question is put. The first window empties the shared variables, so the
    // later windows depend on this copy.
    request.query = {GLB_sql, GLB_sql_kind};
    request.folder = GLB_selected_folder;
    request.colcat = GLB_colcat;
    request.count = askHowMany();
    if (request.count == 0) return;
    // Read after the answer, so that it names the database that is open when the chain starts.
    request.db_path = GLB_db_path;
    openRandomItemWindows(0, request);
}

namespace {

// Opens window n of the request, then the next one two seconds after this
// one began to open, however long its opening took: the windows stand two
// seconds apart, and so do their changes, which then come together for every
// window whose place in that rhythm is the same. The
// windows belong to the database they were asked on: once its connection
// has closed for another file (a change of database, the end of the
// program) the rest are not opened; a password change, which opens the same file again, lets them
// come. Each later window is handed the request's own selection, and the
// hand-over it found goes back as it was, so that another request made
// meanwhile neither lends its selection nor loses it.
void openRandomItemWindows(int n, const RandomItemRequest& request) {
    if (n >= request.count) return;
    // Taken before any work, so that the time spent opening this window can be deducted from the
    // pause.
    const qint64 began = platform::monotonicMs();
    if (!GLB_db || GLB_db_path != request.db_path) return;
    struct HandOver {
        HandedQuery query;
        QString folder, colcat;
    };
    std::optional<HandOver> found;
    // Window 0 finds its selection still in the shared variables. From window 1 on, the present
    // contents are saved and the request's own are put in their place.
    if (n > 0) {
        found = HandOver{{GLB_sql, GLB_sql_kind}, GLB_selected_folder, GLB_colcat};
        GLB_sql = request.query.sql;
        GLB_sql_kind = request.query.kind;
        GLB_selected_folder = request.folder;
        GLB_colcat = request.colcat;
    }
    // Runs on every way out of the function, including an exception. For window 0 nothing was
    // saved, so the variables stay as that window left them.
    const auto give_back = qScopeGuard([&] {
        if (!found) return;
        GLB_sql = found->query.sql;
        GLB_sql_kind = found->query.kind;
        GLB_selected_folder = found->folder;
        GLB_colcat = found->colcat;
    });
    // A window needs a query or a folder. With neither, the return also ends the chain, because
    // the next window is scheduled only at the bottom.
    if (GLB_sql.isEmpty() && GLB_selected_folder.isEmpty()) {
        platform::msgBox(QStringLiteral("GLB_sql empty"));
        return;
    }
    const int slot = Free_random_item_slot();
    if (slot == 0) return;
    // Published before the view is created, so that the slot number can be read during creation
    // and Load.
    GLB_random_item_new_slot = slot;
    Set_hourglass(true);
    View* view = Create_view(ViewKind::RandomItem);
    if (!view) {
        Set_hourglass(false);
        return;
    }
    // Entered in the table before Load, so that the view can already be found by its slot while it
    // loads.
    GLB_random_item_forms[slot] = view;
    try {
        view->Load();
    } catch (...) {
        // The hourglass must go on this path too. The exception then leaves the function, and no
        // further window is scheduled.
        Set_hourglass(false);
        throw;
    }
    // The flag is lowered for the next window, and the window that loaded with it raised is
    // unloaded without being shown. The chain still goes on. Otherwise the window is shown only if
    // it still holds its slot after Load.
    if (GLB_random_item_empty) {
        GLB_random_item_empty = false;
        Unload_view(view);
    } else if (GLB_random_item_forms[slot] == view && GLB_random_item_in_use[slot]) {
        view->Show();
    }
    Set_hourglass(false);
    const double spent = static_cast<double>(platform::monotonicMs() - began) / 1000.0;
    // An opening that took 0.5 seconds leaves a pause of 1.5; one that took 3 seconds gives -1,
    // which is raised to 0. The capture copies the request, because the reference passed in need
    // not live until the pause is over.
    pause(std::clamp(2 - spent, 0.0, 2.0), [=] { openRandomItemWindows(n + 1, request); });
}

}  // namespace

void Open_random_items_for_collection(int slot) {
    GLB_collection_idx = slot;
    GLB_view_title.clear();
    Open_random_items();
}

// The slot is used directly as an index into GLB_coll_name, so the caller must pass one that is in
// its range.
QString Collection_items_query(int slot) {
    return Collection_menu_selection(GLB_coll_name[slot]);
}

void Open_random_map() {
    if (!Has_view_factory(ViewKind::RandomMap)) {
        Say_view_not_available(ViewKind::RandomMap);
        return;
    }
    const int slot = Free_random_map_slot();
    if (slot == 0) return;
    // The same order as for a random item window: publish the slot, create the view, enter it in
    // the table, then load it.
    GLB_random_map_new_slot = slot;
    Set_hourglass(true);
    View* view = Create_view(ViewKind::RandomMap);
    if (view) {
        GLB_random_map_forms[slot] = view;
        try {
            view->Load();
            // Load may leave the slot free or in other hands, so both the entry and its flag are
            // checked before the view is shown.
            if (GLB_random_map_forms[slot] == view && GLB_random_map_in_use[slot]) view->Show();
        } catch (...) {
            Set_hourglass(false);
            throw;
        }
    }
    Set_hourglass(false);
}

void Open_random_map_for_collection(int slot) {
    // An invalid slot returns before any shared variable is changed.
    if (!validSlot(slot)) return;
    GLB_collection_idx = slot;
    GLB_view_title.clear();
    GLB_sql = Collection_selection(GLB_coll_name[slot]);
    // The kind says what the rows of GLB_sql are, so the two have to be set together.
    GLB_sql_kind = HandedList::Items;
    Open_random_map();
}

// Takes item, category and collection from the active view. Without such a view the user picks a
// map, and its reference is split into collection, category and title, which become the table's
// filters.
void Open_table_of_active_item() {
    GLB_title_filter.clear();
    ViewAttributes active;
    if (Get_active_form_attributes(active)) {
        GLB_target_item_nr = active.item_nr;
        const int slot = active.query.slot;
        if (slot != 0 && validSlot(slot) && GLB_table_loaded[slot]) {
            // The table of that collection stays as it is; slot 45 opens instead.
            Open_collection(kAllCollectionsSlot, false, false, false, false);
        } else {
            GLB_cat_filter = active.map_text;
            GLB_collection_idx = slot;
            Open_table_view(slot);
        }
        return;
    }
    // Emptied first, so that an earlier choice cannot pass for the answer. If the chooser succeeds
    // and this is still empty, the table of all collections opens without a category filter.
    GLB_colcat.clear();
    if (!Show_map_chooser()) return;
    if (GLB_colcat.isEmpty()) {
        GLB_cat_filter.clear();
        Open_table_view(kAllCollectionsSlot);
        return;
    }
    GLB_cat_filter = Category_of(GLB_colcat);
    GLB_title_filter = Title_of_reference(GLB_colcat);
    Open_table_by_collection_name(Collection_of(GLB_colcat));
}

void Open_random_map_of_active_view() {
    ViewAttributes active;
    if (!Get_active_form_attributes(active)) {
        // The main panel yields no attributes, so it is handled apart: when its list 1 has
        // entries, a marker text goes into the folder variable in place of a path.
        if (GLB_active_form.compare(Form_name(ViewKind::MainPanel), Qt::CaseInsensitive) == 0 && GLB_main_panel_open) {
            View* panel = Single_view(ViewKind::MainPanel);
            if (panel && !panel->listed_entries(1).isEmpty()) {
                GLB_selected_folder = QStringLiteral("§from_f_start_list§");
                Open_random_map();
                return;
            }
        }
        GLB_colcat.clear();
        if (!Show_map_chooser()) return;
        if (GLB_colcat.isEmpty()) {
            platform::msgBox(QStringLiteral("Invalid selection."));
            return;
        }
        // Fills the attributes as an active view would have done, so that the code below serves
        // both cases.
        active.map_text = Category_of(GLB_colcat);
        active.query.slot = Collection_index(Collection_of(GLB_colcat));
        if (active.query.slot == 0) {
            // The top map stands for all collections; any other name that is
            // no collection cannot be shown.
            QString title;
            if (Normalize_map_name(GLB_colcat, title).compare(kTopMapName, Qt::CaseInsensitive) != 0) {
                platform::msgBox(QStringLiteral("Invalid selection."));
                return;
            }
            active.query.slot = kAllCollectionsSlot;
            active.query.sql = All_items_selection();
        } else {
            const QString& collection = GLB_coll_name[active.query.slot];
            active.query.sql = active.map_text.isEmpty() ? Collection_selection(collection, true)
                                                         : Category_selection(collection, active.map_text, true);
        }
    }
    // From here on a missing collection counts as all collections, and the tests below rely on
    // that.
    if (active.query.slot == 0) active.query.slot = kAllCollectionsSlot;
    GLB_view_title = active.map_text;
    GLB_collection_idx = active.query.slot;
    // A list of items that the view brings along goes first. Without one, an empty category
    // selects the whole collection, or all items for the slot of all collections. With a category,
    // GLB_sql is left for the next test.
    if (!active.query.sql.isEmpty() && active.query.kind == HandedList::Items) {
        GLB_sql = active.query.sql;
        GLB_sql_kind = HandedList::Items;
    } else if (active.map_text.isEmpty()) {
        GLB_sql = active.query.slot == kAllCollectionsSlot
                      ? All_items_selection()
                      : Collection_selection(GLB_coll_name[active.query.slot], true);
        GLB_sql_kind = HandedList::Items;
    }
    // Reached with GLB_sql empty, a category and a single collection: that category's items are
    // selected.
    if (GLB_sql.isEmpty() && !active.map_text.isEmpty() && active.query.slot != kAllCollectionsSlot &&
        validSlot(active.query.slot)) {
        GLB_sql = Category_selection(GLB_coll_name[active.query.slot], active.map_text, true);
        GLB_sql_kind = HandedList::Items;
    }
    Open_random_map();
}

void Open_random_items_of_active_view() {
    // When a random item window is itself the active one, its attributes are passed over and the
    // user chooses a map instead.
    const bool active_is_random_item =
        GLB_active_form.compare(Form_name(ViewKind::RandomItem), Qt::CaseInsensitive) == 0;
    ViewAttributes active;
    if (!active_is_random_item && Get_active_form_attributes(active)) {
        const bool all_collections = active.query.slot == 0 || active.query.slot == kAllCollectionsSlot;
        // Set once in advance, because each branch below selects items, even when the view itself
        // lists categories.
        GLB_sql_kind = HandedList::Items;
        if (!active.query.sql.isEmpty()) {
            if (active.query.kind == HandedList::Items)
                GLB_sql = active.query.sql;
            else  // a collection or top map lists categories, not items
                GLB_sql = all_collections ? All_items_selection() : Collection_selection(GLB_coll_name[active.query.slot]);
        } else if (!active.map_text.isEmpty()) {
            // Without a collection, the category's items in every collection.
            GLB_sql = validSlot(active.query.slot)
                          ? Category_selection(GLB_coll_name[active.query.slot], active.map_text)
                          : Category_selection_in_all_collections(active.map_text);
        } else {
            GLB_sql = all_collections ? All_items_selection(true)
                                      : Collection_selection(GLB_coll_name[active.query.slot]);
        }
        Open_random_items();
        return;
    }
    GLB_colcat.clear();
    if (!Show_map_chooser()) return;
    const QString c = Collection_of(GLB_colcat);
    const QString k = Category_of(GLB_colcat);
    const QString t = Title_of_reference(GLB_colcat);
    GLB_sql_kind = HandedList::Items;
    // The tests go from the widest choice to the narrowest: no reference, collection only,
    // category, title. Each one relies on those before it having failed.
    if (GLB_colcat.isEmpty())
        GLB_sql = All_items_selection();
    else if (k.isEmpty())
        GLB_sql = Collection_selection(c);
    else if (t.isEmpty())
        GLB_sql = Category_selection(c, k);
    else
        GLB_sql = Title_selection(c, k, t);
    Open_random_items();
}

void Open_tag_map_of_active_view() {
    ViewAttributes active;
    if (Get_active_form_attributes(active)) {
        if (active.item_nr != 0) {
            // An item takes precedence over the view's collection and category: its own reference
            // names the map, and its number is set before the map opens.
            GLB_select_item_nr = active.item_nr;
            Open_tag_map(Colcat_of_item(active.item_nr));
        } else if (active.query.slot == kAllCollectionsSlot && active.map_text.isEmpty()) {
            Open_top_map();
        } else if (validSlot(active.query.slot)) {
            const QString& collection = GLB_coll_name[active.query.slot];
            // Collection and category are joined as "collection: category", for example "Books:
            // Novels"; without a category the collection's name alone is the map's name.
            Open_tag_map(active.map_text.isEmpty() ? collection : collection + QStringLiteral(": ") + active.map_text);
        }
        return;
    }
    GLB_colcat.clear();
    if (!Show_map_chooser()) return;
    if (GLB_colcat.isEmpty()) {
        platform::msgBox(QStringLiteral("Invalid selection."));
        return;
    }
    GLB_cat_filter = Category_of(GLB_colcat);
    Open_tag_map(GLB_colcat);
}

void Open_tree_of_active_view() {
    // A tree that is open goes first, and both selections are cleared. With no active view, or
    // none that names an item or a collection, the tree therefore opens without a preselection.
    Unload_single_view(ViewKind::Tree);
    GLB_select_item_nr = 0;
    GLB_colcat.clear();
    ViewAttributes active;
    if (Get_active_form_attributes(active)) {
        if (active.item_nr != 0)
            GLB_select_item_nr = active.item_nr;
        else if (validSlot(active.query.slot))
            GLB_colcat = active.map_text.isEmpty()
                             ? GLB_coll_name[active.query.slot]
                             : GLB_coll_name[active.query.slot] + QStringLiteral(": ") + active.map_text;
    }
    Show_single_view(ViewKind::Tree);
}

void Open_calendar() {
    ViewAttributes active;
    // Set before the calendar is refreshed or loaded, so that both ways find the same target; 0
    // means no item.
    GLB_target_item_nr = Get_active_form_attributes(active) ? active.item_nr : 0;
    Write_trace(QStringLiteral("Open_calendar before unload"));
    // A calendar that is already open is refreshed in place instead of being loaded a second time.
    if (GLB_calendar_open) {
        if (View* calendar = Single_view(ViewKind::Calendar)) calendar->perform(ViewAction::Refresh);
    } else {
        Show_single_view(ViewKind::Calendar);
    }
    Write_trace(QStringLiteral("Open_calendar after load"));
}
