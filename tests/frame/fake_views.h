/*
 * Lets tests drive the view code without real windows and check what it asked for. A Views object
 * registers factories that build TestView objects and keeps ownership of them, while the caller of
 * a factory gets a plain pointer. On Load a TestView copies the GLB_ request globals for its kind
 * into its own fields, clears some of them and, depending on the kind, marks its slot or window as
 * open; Unload clears that mark and makes the registry forget the view. Load, Unload, Show and
 * refresh append to one shared Log, which a new Views empties. Fill_collections and SessionGuard
 * prepare the collection table and the store session.
 */
#pragma once
// Small test views that register through the view protocol, a log of what
// they were asked, and a collection table for the tests of store/ and frame/.

#include <QString>
#include <QStringList>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "frame/view_protocol.h"
#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "platform/db.h"
#include "platform/error.h"
#include "store/collections.h"
#include "store/map_names.h"
#include "store/session.h"

namespace testviews {

// A collection table like the program's defaults, enough for these tests.
inline void Fill_collections() {
    const char* names[] = {"Agenda", "Contacts", "File links", "Internet URLs", "Money", "Journal", "Books",
                           "Media", "Projects", "Ideas", "Goals", "Quotes", "Recipes", "Music", "Movies",
                           "Places", "Health", "Work"};
    const char* keys[] = {"A", "F11", "L", "I", "E", "J", "B", "M", "P", "D", "G", "Q", "R", "U", "V", "H", "T", "W"};
    // Every slot gets a value first, so nothing is left over from an earlier test. The number is
    // padded to two digits: slot 7 becomes "x07" and slot 20 stays "x20".
    for (int k = 1; k <= kCollectionSlots; ++k) {
        GLB_coll_name[k] = QStringLiteral("x%1").arg(k, 2, 10, QLatin1Char('0'));
        GLB_coll_hot_key[k].clear();
        GLB_coll_available[k] = true;
        GLB_coll_visible[k] = true;
    }
    // Slots count from 1 and the arrays from 0, so slot 2 takes names[1] and keys[1], "Contacts"
    // with "F11". Both arrays must keep 18 entries in the same order.
    for (int k = 1; k <= 18; ++k) {
        GLB_coll_name[k] = QString::fromLatin1(names[k - 1]);
        GLB_coll_hot_key[k] = QString::fromLatin1(keys[k - 1]);
    }
    GLB_coll_name[43] = QStringLiteral("Pad");
    GLB_coll_name[44] = QStringLiteral("Events");
    GLB_coll_name[45] = QStringLiteral("All collections");
    GLB_coll_hot_key[45] = QStringLiteral("0");
}

// Opens the store as the session; the session is closed when the returned
// guard goes (a connection must not outlive the test).
class SessionGuard {
public:
    // A default guard holds no session, so its destructor closes nothing; it can be assigned from
    // Open_session later.
    SessionGuard() = default;
    explicit SessionGuard(bool active) : active_(active) {}
    // Moving takes the duty to close away from the source, so one open session is closed once.
    // Declaring the moves also removes copying, which would close it twice.
    SessionGuard(SessionGuard&& o) noexcept : active_(std::exchange(o.active_, false)) {}
    SessionGuard& operator=(SessionGuard&& o) noexcept {
        active_ = std::exchange(o.active_, false);
        return *this;
    }
    ~SessionGuard() {
        if (active_) Close_session();
    }

private:
    bool active_ = false;
};
// The "::" in the body selects the program's function; without it the call would find this one and
// recurse. If opening throws, no guard is made and nothing is closed. The result must be kept,
// since a discarded guard closes the session at once.
[[nodiscard]] inline SessionGuard Open_session(const QString& path) {
    ::Open_session(path);
    return SessionGuard(true);
}

// What the test views were asked, in order: "<form>#<slot> <operation>".
inline QStringList& Log() {
    // One list serves every file that includes this header, because the function is inline and its
    // static is shared.
    static QStringList log;
    return log;
}

// A view whose kind is fixed at construction and whose behaviour is set through public fields. The
// counters and the fields copied at load stay readable after Unload, because the object itself
// lives on in Views::all.
class TestView : public View {
public:
    explicit TestView(ViewKind kind) : kind_(kind) {}
    ViewKind kind() const override { return kind_; }

    // Set before or while loading (a factory's configure hook).
    bool unload_while_loading = false;
    bool fail_load = false;
    bool finds_nothing = false;              // random item window: its query is empty
    // Holding a value is what makes the refresh fail, so the number itself may be anything, even
    // 0.
    std::optional<long> fail_refresh;        // error number raised by its refresh
    bool answers_refresh = true;             // false: it does not perform the refresh
    std::function<void(TestView&)> on_refresh;
    // What attributes() answers.
    qint64 item = 0;
    HandedQuery query;  // random views: also what they were handed
    QString map_text;
    bool sticky = false;
    int results = 0;  // image viewer panel: entries in its result list

    // What the window took over when it loaded.
    int slot = 0;
    QString colcat, request_text, cat_filter, title_filter, view_title, folder, chooser_mode;
    qint64 select_item = 0, target_item = 0;
    bool scheduled_only = false, new_item_pending = false, in_use_at_load = false;

    int loads = 0, shows = 0, unloads = 0;
    // The map chooser's answers: a selection, or nullopt for Cancel.
    static std::deque<std::optional<QString>>& chooser_answers() {
        static std::deque<std::optional<QString>> answers;
        return answers;
    }

    // The slot is still 0 until Load has chosen one, and stays 0 for kinds without slots.
    QString name() const { return Form_name(kind_) + QLatin1Char('#') + QString::number(slot); }

    void Load() override {
        ++loads;
        switch (kind_) {
        case ViewKind::TagMap: {
            slot = GLB_map_new_slot;
            // Records whether the slot was already marked in use before this load. This branch
            // does not set the mark itself, though Unload clears it.
            in_use_at_load = GLB_map_in_use[slot];
            colcat = GLB_colcat;
            QString title;
            // The title is only needed as an output argument and is dropped; the normalized name
            // is what Views::map later compares with.
            GLB_map_colcat[slot] = Normalize_map_name(GLB_colcat, title);
            select_item = GLB_select_item_nr;
            // The selection is used up here, so the next map loaded does not select the same item.
            // The Tree branch below reads the same global but leaves it set.
            GLB_select_item_nr = 0;
            cat_filter = GLB_cat_filter;
            break;
        }
        case ViewKind::Table:
            slot = GLB_collection_idx;
            GLB_table_loaded[slot] = true;
            scheduled_only = GLB_scheduled_only;
            request_text = GLB_request_text;
            cat_filter = GLB_cat_filter;
            title_filter = GLB_title_filter;
            target_item = GLB_target_item_nr;
            new_item_pending = GLB_new_item_pending;
            break;
        case ViewKind::Editor:
            // With item number 0 no editor slot is claimed, and both slot and item keep their
            // initial 0.
            if (GLB_edit_item_nr != 0) {
                slot = Free_edit_form_slot();
                GLB_edit_in_use[slot] = true;
                item = GLB_edit_item_nr;
                sticky = GLB_edit_as_sticky;
                // The sticky request applies to one editor only; left set, it would carry over to
                // the next one.
                GLB_edit_as_sticky = false;
            }
            break;
        case ViewKind::RandomItem:
            slot = GLB_random_item_new_slot;
            GLB_random_item_in_use[slot] = true;
            query.sql = GLB_sql;
            query.kind = GLB_sql_kind;
            // The query, its kind and the folder are handed over once: they are copied first and
            // then reset, so a later window cannot pick up an old request.
            GLB_sql.clear();
            GLB_sql_kind = HandedList::Items;
            folder = GLB_selected_folder;
            GLB_selected_folder.clear();
            colcat = GLB_colcat;
            if (finds_nothing) GLB_random_item_empty = true;
            break;
        case ViewKind::RandomMap:
            slot = GLB_random_map_new_slot;
            GLB_random_map_in_use[slot] = true;
            // The three parts must be copied before the resets below, or the view would record an
            // empty query and collection 0.
            query = {GLB_sql, GLB_sql_kind, GLB_collection_idx};
            view_title = GLB_view_title;
            folder = GLB_selected_folder;
            GLB_sql.clear();
            GLB_sql_kind = HandedList::Items;
            GLB_view_title.clear();
            GLB_collection_idx = 0;
            GLB_selected_folder.clear();
            break;
        case ViewKind::Calendar:
            GLB_calendar_open = true;
            target_item = GLB_target_item_nr;
            break;
        case ViewKind::Tree:
            GLB_tree_open = true;
            colcat = GLB_colcat;
            select_item = GLB_select_item_nr;
            break;
        case ViewKind::MapList:
            GLB_map_list_open = true;
            request_text = GLB_request_text;
            break;
        case ViewKind::FileSearch: GLB_file_search_open = true; break;
        case ViewKind::GlobalFind: GLB_global_find_open = true; break;
        case ViewKind::Pad: GLB_pad_open = true; break;
        case ViewKind::MapChooser:
            GLB_chooser_open = true;
            chooser_mode = GLB_chooser_mode;
            colcat = GLB_colcat;
            break;
        case ViewKind::MainPanel: GLB_main_panel_open = true; break;
        case ViewKind::Sheet: GLB_sheet_open = true; break;
        default: break;
        }
        // Logged after the switch, because name() needs the slot chosen there, and before the
        // throw, so that a failing load shows up in the log too. A load that fails has already
        // taken its globals and set its marks.
        Log() << name() + QStringLiteral(" Load");
        if (fail_load) throw platform::Error(5, QStringLiteral("Invalid procedure call or argument"));
        // Exercises a window that closes itself during its own load: the log then has Load
        // followed by Unload, and the view is forgotten before Load returns to its caller.
        if (unload_while_loading) Unload();
    }

    void Unload() override {
        ++unloads;
        Log() << name() + QStringLiteral(" Unload");
        switch (kind_) {
        case ViewKind::TagMap: GLB_map_in_use[slot] = false; break;
        case ViewKind::Table: GLB_table_loaded[slot] = false; break;
        case ViewKind::Editor: GLB_edit_in_use[slot] = false; break;
        case ViewKind::RandomItem: GLB_random_item_in_use[slot] = false; break;
        case ViewKind::RandomMap: GLB_random_map_in_use[slot] = false; break;
        case ViewKind::Calendar: GLB_calendar_open = false; break;
        case ViewKind::Tree: GLB_tree_open = false; break;
        case ViewKind::MapList: GLB_map_list_open = false; break;
        case ViewKind::FileSearch: GLB_file_search_open = false; break;
        case ViewKind::GlobalFind: GLB_global_find_open = false; break;
        case ViewKind::Pad: GLB_pad_open = false; break;
        case ViewKind::MapChooser: GLB_chooser_open = false; break;
        case ViewKind::MainPanel: GLB_main_panel_open = false; break;
        case ViewKind::Sheet: GLB_sheet_open = false; break;
        default: break;
        }
        Forget_view(this);  // the window closed
    }

    void Show() override {
        ++shows;
        Log() << name() + QStringLiteral(" Show");
    }

    void Show_modal() override {
        ++shows;
        // Each modal show uses up one queued answer, the oldest first. With the queue empty,
        // answer stays nullopt and the chooser behaves as if Cancel was chosen. Unlike Show,
        // nothing is logged.
        auto& answers = chooser_answers();
        std::optional<QString> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        // This mode lasts for one showing, whether it ends in a selection or in Cancel;
        // chooser_mode still holds what was read at load.
        if (GLB_chooser_mode == QLatin1String("collection_only")) GLB_chooser_mode.clear();
        if (answer)
            GLB_colcat = *answer;
        else
            GLB_chooser_cancelled = true;
    }

    bool performs(ViewAction action) const override { return action == ViewAction::Refresh && answers_refresh; }
    ViewAttributes attributes() override { return {item, query, map_text, sticky}; }
    QStringList listed_entries(int max) const override {
        QStringList entries;
        // The smaller of results and max decides: results 3 and max 2 give "entry 0" and "entry
        // 1", and a max of 0 gives an empty list.
        for (int k = 0; k < std::min(results, max); ++k) entries << QStringLiteral("entry %1").arg(k);
        return entries;
    }

protected:
    // The refresh is logged by the name the window's kind runs it with.
    void run_action(ViewAction) override {
        Log() << name() + QLatin1Char(' ') +
                     (kind_ == ViewKind::Table ? QStringLiteral("Refresh_table") : QStringLiteral("Rinfresca"));
        // The hook runs before the failure is raised, so a test can have a refresh that changes
        // something and then fails.
        if (on_refresh) on_refresh(*this);
        if (fail_refresh) throw platform::Error(*fail_refresh, QStringLiteral("refresh failed"));
    }

private:
    ViewKind kind_;
};

// Owns the test views and registers their factories.
class Views {
public:
    Views() {
        Log().clear();
        TestView::chooser_answers().clear();
    }
    ~Views() {
        // Destroying the views makes the registry forget them.
        all.clear();
        TestView::chooser_answers().clear();
    }

    void Register(ViewKind kind) {
        // The factory keeps a pointer to this Views, so it may be called only while the object
        // lives. Configure is looked up at each creation and can therefore be set after
        // registering; it runs before the caller receives the view, early enough to affect Load.
        Register_view_factory(kind, [this, kind]() -> View* {
            all.push_back(std::make_unique<TestView>(kind));
            TestView* v = all.back().get();
            if (configure) configure(*v);
            return v;
        });
    }
    void Register_all() {
        // Relies on the ViewKind values running from 0 to kViewKindCount - 1 without gaps.
        for (int k = 0; k < kViewKindCount; ++k) Register(static_cast<ViewKind>(k));
    }

    // Views created of a kind, in order of creation.
    std::vector<TestView*> of(ViewKind kind) const {
        // Closed views are included, since nothing leaves the list before the Views object is
        // destroyed. The same holds for last().
        std::vector<TestView*> out;
        for (const auto& v : all)
            if (v->kind() == kind) out.push_back(v.get());
        return out;
    }
    TestView* last(ViewKind kind) const {
        auto v = of(kind);
        return v.empty() ? nullptr : v.back();
    }
    // The open tag map showing the map name (ignoring case), or null.
    TestView* map(const QString& name) const {
        // Slots start at 1. The stored names are normalized ones, so the name passed in must have
        // that form apart from case. The cast below requires that the open maps were made by these
        // factories.
        for (int i = 1; i <= GLB_map_count; ++i)
            if (GLB_map_in_use[i] && GLB_map_colcat[i].compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<TestView*>(GLB_map_forms[i]);
        return nullptr;
    }

    std::function<void(TestView&)> configure;
    std::vector<std::unique_ptr<TestView>> all;
};

}  // namespace testviews
