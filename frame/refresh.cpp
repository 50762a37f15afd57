/*
 * Refreshes the open views and reports what the active view shows. A refresh function creates a
 * RefreshWalk and hands it the open windows one at a time; the walk catches a window's failure, so
 * that the others still get their turn. Its destructor ends the shared reading, gives the user's
 * window back and shows the first failure. Nested walks share the depth, the failure and the quiet
 * flag, which is why only the outermost one prepares and closes.
 */
#include "frame/refresh.h"

#include <optional>

#include "frame/messages.h"
#include "frame/view_registry.h"
#include "platform/db.h"
#include "store/random_item_rows.h"
#include "store/read_transaction.h"
#include "store/tagmap_rows.h"
#include "store/utilities.h"

namespace {

struct Failure {
    long number;
    QString description;
};

// One refresh walk, possibly nested (a window's refresh may write and refresh
// again): the outermost holds the session's transaction and reports the first
// failure of the whole walk once.
int g_depth = 0;
std::optional<Failure> g_first_failure;
bool g_quiet_when_locked = false;

// Built at first use, so a hold can be installed even from another file's static initialiser.
Refresh_focus_hold& focusKeeper() {
    static Refresh_focus_hold hold;
    return hold;
}

class RefreshWalk {
public:
    RefreshWalk() {
        // The outer walk finds 0 and leaves 1; a nested one finds 1 and leaves 2. On the way back
        // 2 becomes 1 and returns at once, and 1 becomes 0 and does the closing work.
        if (g_depth++ == 0) {
            g_first_failure.reset();
            // The user's window, its control and the active view, as the walk finds them.
            active_form_ = GLB_active_form;
            active_slot_ = GLB_active_slot;
            if (const Refresh_focus_hold& hold = focusKeeper()) {
                try {
                    // The hold returns the function that later gives the focus back. If it fails,
                    // the walk goes on without one.
                    give_back_ = hold();
                } catch (const std::exception&) {
                }
            }
            // The open maps of one collection share one reading of its categories.
            Keep_category_values(true);
            // The transaction only makes the walk cheap: when it cannot be
            // had (another program writes), the views refresh without it.
            read_.emplace();
        }
    }
    ~RefreshWalk() {
        if (--g_depth != 0) return;
        Keep_category_values(false);
        // An exception must not leave a destructor, so a failure here is noted like that of a
        // window.
        try {
            read_->end();
        } catch (const std::exception& e) {
            note(e);
        }
        giveBackTheUsersWindow();
        if (g_first_failure) {
            // Copied and cleared before the box is shown, so that a walk started while it is open
            // keeps its own record.
            const Failure f = *g_first_failure;
            g_first_failure.reset();
            Show_error(f.number, f.description);
        }
    }

    template <typename Op>
    void ask(View* view, Op op) {
        try {
            // A slot marked as open but without a view becomes an ordinary failure, and the walk
            // continues.
            if (!view) throw platform::Error(91, QStringLiteral("Object variable or With block variable not set"));
            op(*view);
        } catch (const std::exception& e) {
            note(e);
        }
    }

private:
    static void note(const std::exception& e) {
        if (g_first_failure) return;
        if (auto* pe = dynamic_cast<const platform::Error*>(&e)) {
            // A locked database is passed over in quiet mode without being recorded, so a later
            // failure of another sort can still be reported.
            if (g_quiet_when_locked && pe->number() == platform::kErrDatabaseLocked) return;
            g_first_failure = Failure{pe->number(), pe->description()};
        } else {
            g_first_failure = Failure{platform::kErrGeneral, QString::fromLocal8Bit(e.what())};
        }
    }
    // The window the user worked in gets back the keyboard and the front,
    // and stays the active view, when it is still open.
    void giveBackTheUsersWindow() {
        if (give_back_) {
            try {
                give_back_();
            } catch (const std::exception& e) {
                note(e);
            }
        }
        if (GLB_active_form == active_form_ && GLB_active_slot == active_slot_) return;
        ViewKind kind;
        if (!View_kind_of_form(active_form_, kind)) return;
        const QString now_form = GLB_active_form;
        const int now_slot = GLB_active_slot;
        // The old form and slot are put in on trial, because Active_view() takes no arguments and
        // goes by these variables. If it finds no view, the window has closed and the newer pair
        // is put back.
        GLB_active_form = active_form_;
        GLB_active_slot = active_slot_;
        if (Active_view()) {
            View_activated(kind, active_slot_);
        } else {
            GLB_active_form = now_form;
            GLB_active_slot = now_slot;
        }
    }

    // Filled by the outermost walk only; in a nested walk it stays empty and is not touched.
    std::optional<SessionReadTransaction> read_;
    QString active_form_;
    int active_slot_ = 0;
    std::function<void()> give_back_;
};

void refresh(View& v) { v.perform(ViewAction::Refresh); }

void refreshMapsAndEditors(RefreshWalk& walk, const QString* except_map) {
    // A window's refresh may open or close others; the bounds are read as the walk goes.
    for (int i = 1; i <= GLB_map_count && i <= kMaxTagMaps; ++i) {
        if (!GLB_map_in_use[i]) continue;
        // The map left out is matched by name without regard to case.
        if (except_map && GLB_map_colcat[i].compare(*except_map, Qt::CaseInsensitive) == 0) continue;
        walk.ask(GLB_map_forms[i], refresh);
    }
    for (int i = 1; i <= kMaxEditForms; ++i)
        if (GLB_edit_in_use[i]) walk.ask(GLB_edit_forms[i], refresh);
}

void refreshTables(RefreshWalk& walk) {
    for (int k = 1; k <= kCollectionSlots; ++k)
        if (GLB_table_loaded[k]) walk.ask(GLB_table_forms[k], refresh);
}

void refreshAll(const QString* except_map) {
    // Declared before the first window is asked. Its destructor runs when the function ends, and
    // that is when a failure is shown.
    RefreshWalk walk;
    if (GLB_calendar_open) walk.ask(Single_view(ViewKind::Calendar), refresh);
    if (GLB_tree_open) walk.ask(Single_view(ViewKind::Tree), refresh);
    if (GLB_map_list_open) walk.ask(Single_view(ViewKind::MapList), refresh);
    refreshTables(walk);
    refreshMapsAndEditors(walk, except_map);
    for (int i = 1; i <= kMaxRandomItems; ++i)
        if (GLB_random_item_in_use[i]) walk.ask(GLB_random_item_forms[i], refresh);
}

}  // namespace

void Refresh_all_views() {
    refreshAll(nullptr);
}

void Refresh_views_except_map(const QString& map_name) {
    refreshAll(&map_name);
}

void Refresh_maps_and_edit_forms() {
    RefreshWalk walk;
    refreshMapsAndEditors(walk, nullptr);
}

void Refresh_quiet_when_locked(bool quiet) { g_quiet_when_locked = quiet; }

void Install_refresh_focus_keeper(Refresh_focus_hold hold) { focusKeeper() = std::move(hold); }

void Refresh_all_tables() {
    RefreshWalk walk;
    refreshTables(walk);
}

bool Get_active_form_attributes(ViewAttributes& attributes) {
    // Set before any test, so a caller that gets false still holds empty attributes with the slot
    // of all collections.
    attributes = ViewAttributes{};
    attributes.query.slot = kAllCollectionsSlot;

    ViewKind kind;
    if (!View_kind_of_form(GLB_active_form, kind)) return false;
    View* view = nullptr;
    switch (kind) {
    case ViewKind::Tree:
        // A single view counts only while its open flag is set; the kinds that use slots are
        // looked up through Active_view(). Any other kind, such as the main panel, gives false.
        if (GLB_tree_open) view = Single_view(kind);
        break;
    case ViewKind::Calendar:
        if (GLB_calendar_open) view = Single_view(kind);
        break;
    case ViewKind::TagMap:
    case ViewKind::Table:
    case ViewKind::Editor:
    case ViewKind::RandomMap:
    case ViewKind::RandomItem:
        view = Active_view();
        break;
    default:
        return false;
    }
    if (!view) return false;

    if (kind == ViewKind::Calendar) {
        // Of the calendar's own attributes only the item number is kept. The query is the list of
        // dated items, with slot 0 because it belongs to no single collection.
        attributes = ViewAttributes{};
        attributes.item_nr = view->attributes().item_nr;
        attributes.query = {Dated_items_selection(), HandedList::Items, 0};
        return true;
    }
    attributes = view->attributes();
    return true;
}

// The flags of the tree, the calendar and the edit windows are not tested here.
bool Any_view_open() {
    if (Any_table_open() > 0) return true;
    for (int i = 1; i <= kMaxRandomMaps; ++i)
        if (GLB_random_map_in_use[i]) return true;
    for (int i = 1; i <= kMaxRandomItems; ++i)
        if (GLB_random_item_in_use[i]) return true;
    if (Count_open_tag_maps() > 0) return true;
    return GLB_map_list_open || GLB_file_search_open;
}
