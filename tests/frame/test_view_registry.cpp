// The view registry: factories, instance slots, the openers with their
// hand-over variables, and closing windows.
#include <gtest/gtest.h>

#include "frame/random_views.h"
#include "frame/view_registry.h"
#include "store/item_rows.h"
#include "tests/frame/fake_views.h"
#include "tests/support/viewer_double.h"
#include "tests/support/world.h"

using testsupport::World;
using testviews::Log;
using testviews::TestView;
using testviews::Views;

namespace {

// Each test gets a fresh World, session and set of fake views. The views are destroyed first
// because members go in reverse order of declaration, so a view that is destroyed can still reach
// the session and the world.
class Registry : public ::testing::Test {
protected:
    // The four items cover three collections. Items 12 and 13 carry the sticky mark in different
    // letter case, and EditorsAndStickyNotes expects both to open as sticky notes.
    void SetUp() override {
        testviews::Fill_collections();
        session = testviews::Open_session(world.makeItemStore(
            QStringLiteral("items.zuk"), {{.collection = "Agenda", .cat = "Work", .title = "Call Bob", .itemNr = 10},
                                          {.collection = "Books", .cat = "Novels", .title = "Emma", .itemNr = 11},
                                          {.collection = "Books", .cat = "Novels", .title = "Kim", .mark = "Sticky_Note", .itemNr = 12},
                                          {.collection = "Money", .cat = "Bills", .title = "Gas", .mark = "sticky_note", .itemNr = 13}}));
    }
    // Kept out of SetUp because the first test needs a registry without any factories.
    void registerAll() { views.Register_all(); }
    World world;
    testviews::SessionGuard session;
    Views views;
};

TEST_F(Registry, OpenersWithoutAViewOpenNothingAndSaySo) {
    // One answer is queued in advance for each of the six messages counted at the end.
    for (int i = 0; i < 6; ++i) world.dialogs->answerMessage(platform::Answer::Ok);
    Open_tag_map(QStringLiteral("Agenda: Work"));
    Open_table_view(3);
    Open_edit_form(10);
    Open_image_viewer();
    Open_all_sticky_notes();
    GLB_sql = QStringLiteral("Select * from repos");
    Open_random_items();  // not even the count question
    Open_random_map_of_active_view();
    // A missing view must not use up a tag map slot, so the count of slots handed out stays at 0.
    EXPECT_EQ(GLB_map_count, 0);
    EXPECT_FALSE(GLB_table_loaded[3]);
    EXPECT_EQ(Count_open_tag_maps(), 0);
    EXPECT_TRUE(GLB_edit_as_sticky);
    EXPECT_FALSE(Show_map_chooser());
    // A chooser that cannot open looks to its caller like one the user cancelled: the result is
    // false and this flag is set.
    EXPECT_TRUE(GLB_chooser_cancelled);
    Close_all_windows();
    // Each opener that was asked for a window says that it is not available.
    const QStringList said = world.dialogs->messages();
    EXPECT_EQ(said.size(), 6) << said.join(QLatin1Char('|')).toStdString();
    for (const QString& text : said) EXPECT_EQ(text, "This command is not available in this version yet.");
}

TEST_F(Registry, OpenTagMapHandsOverAndReplacesTheSameMap) {
    registerAll();
    // An empty name opens nothing and takes no slot, so the first real map below gets slot 1.
    Open_tag_map(QString());
    EXPECT_EQ(GLB_map_count, 0);

    // The item to select travels in a global that must be set before the call. The view picks up
    // 10, and the global is back at 0 afterwards, so the next map does not select the same item.
    GLB_select_item_nr = 10;
    Open_tag_map(QStringLiteral("Agenda: Work.Call Bob"));
    TestView* first = views.last(ViewKind::TagMap);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->slot, 1);
    EXPECT_TRUE(first->in_use_at_load);  // the opener marks the slot before the load
    EXPECT_EQ(first->colcat, QStringLiteral("Agenda: Work.Call Bob"));
    EXPECT_EQ(first->select_item, 10);
    EXPECT_EQ(GLB_select_item_nr, 0);
    // The window receives the whole text with the title, but the slot keeps just the collection
    // and category. That shorter key is what lets the next call recognise the same map.
    EXPECT_EQ(GLB_map_colcat[1], QStringLiteral("Agenda: Work"));
    EXPECT_EQ(first->shows, 1);

    // The same map in other letter case: the open window goes, a new slot is taken.
    Open_tag_map(QStringLiteral("AGENDA: WORK"));
    EXPECT_EQ(first->unloads, 1);
    // GLB_map_count is the highest slot handed out, not the number of open windows. Slots 1 and 2
    // have been used here, and one window is open.
    EXPECT_EQ(GLB_map_count, 2);
    EXPECT_EQ(Count_open_tag_maps(), 1);
    EXPECT_EQ(GLB_map_forms[2], views.last(ViewKind::TagMap));
    EXPECT_EQ(GLB_map_forms[1], nullptr);

    Open_top_map();
    EXPECT_EQ(GLB_map_colcat[3], QStringLiteral("Top map"));
    EXPECT_EQ(Count_open_tag_maps(), 2);
}

TEST_F(Registry, TagMapSlotsOfTheSession) {
    registerAll();
    // Closing a map does not free its slot for the next one while fresh slots remain, so three
    // rounds of open and close use slots 1, 2 and 3.
    for (int i = 0; i < 3; ++i) {
        Open_tag_map(QStringLiteral("Books: Novels"));
        Unload_view(GLB_map_forms[GLB_map_count]);
    }
    EXPECT_EQ(GLB_map_count, 3);
    EXPECT_EQ(Count_open_tag_maps(), 0);

    // A window that closes itself while loading: no message, nothing shown.
    views.configure = [](TestView& v) { v.unload_while_loading = true; };
    Open_tag_map(QStringLiteral("Agenda: Work"));
    EXPECT_EQ(views.last(ViewKind::TagMap)->shows, 0);
    EXPECT_EQ(Count_open_tag_maps(), 0);

    // A window that fails to load is closed and the error shown.
    views.configure = [](TestView& v) { v.fail_load = true; };
    world.dialogs->answerMessage(platform::Answer::Ok);
    Open_tag_map(QStringLiteral("Agenda: Work"));
    // The list holds this single message, which also shows that the self-closing window before it
    // reported nothing. Both attempts still used a slot each, 4 and 5.
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Error 5 - Invalid procedure call or argument")});
    EXPECT_EQ(Count_open_tag_maps(), 0);
    views.configure = nullptr;

    // Once all 500 slots were handed out, closed ones are taken again.
    while (GLB_map_count < kMaxTagMaps) Open_tag_map(QStringLiteral("Agenda: m%1").arg(GLB_map_count));
    EXPECT_EQ(Count_open_tag_maps(), kMaxTagMaps - 5);
    Open_tag_map(QStringLiteral("Agenda: again"));
    // The search for a closed slot starts from the bottom and finds slot 1, while the count stays
    // at its maximum.
    EXPECT_EQ(GLB_map_colcat[1], QStringLiteral("Agenda: again"));
    EXPECT_EQ(GLB_map_count, kMaxTagMaps);

    while (Count_open_tag_maps() < kMaxTagMaps) Open_tag_map(QStringLiteral("Books: f%1").arg(Count_open_tag_maps()));
    world.dialogs->prompts.clear();
    world.dialogs->answerMessage(platform::Answer::Ok);
    const size_t made = views.all.size();
    Open_tag_map(QStringLiteral("Books: one too many"));
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Error 9 - No more tag map forms loadable")});
    // The check for a free slot comes before the factory is called, so a refused opening leaves no
    // half-made view behind.
    EXPECT_EQ(views.all.size(), made);
    // Reopening an open map still works: its own slot is freed first.
    Open_tag_map(QStringLiteral("agenda: again"));
    // The slot now carries the new spelling, which proves the window was replaced rather than
    // kept.
    EXPECT_EQ(GLB_map_colcat[1], QStringLiteral("agenda: again"));
    EXPECT_EQ(Count_open_tag_maps(), kMaxTagMaps);
}

TEST_F(Registry, WindowsThatCloseWhileLoadingAreNotShown) {
    registerAll();
    views.configure = [](TestView& v) { v.unload_while_loading = true; };
    // Each opener is paired with the kind of view it should create, so the loop can find that view
    // and check that the opener noticed it was gone before showing it.
    const std::pair<ViewKind, std::function<void()>> openers[] = {
        {ViewKind::TagMap, [] { Open_tag_map(QStringLiteral("Agenda: Work")); }},
        {ViewKind::Table, [] { Open_table_view(3); }},
        {ViewKind::Editor, [] { Open_edit_form(10); }},
        {ViewKind::RandomMap, [] { Open_random_map(); }},
        {ViewKind::Tree, [] { Show_single_view(ViewKind::Tree); }},
        {ViewKind::MainPanel, [] { Open_image_viewer(); }},
    };
    for (const auto& [kind, open] : openers) {
        SCOPED_TRACE(Form_name(kind).toStdString());
        open();
        TestView* v = views.last(kind);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->loads, 1);
        EXPECT_EQ(v->shows, 0);
        EXPECT_EQ(Single_view(kind), nullptr);
    }
    // No flag may stay set for a window that closed during its load, or the registry would go on
    // treating it as open.
    EXPECT_FALSE(Any_table_open() || Count_open_tag_maps() || GLB_edit_in_use[1] || GLB_random_map_in_use[1] ||
                 GLB_tree_open || GLB_main_panel_open);
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

TEST_F(Registry, OpenTagMapRestoresAMinimisedMainWindow) {
    registerAll();
    // The main window as the registry sees it: minimised until maximised.
    struct MinimisedMainWindow final : MainWindowEntryPoints {
        bool minimized = true;
        int maximizes = 0;
        // The object installs itself while it is being constructed, after its two state members
        // are set, and remembers what was installed before.
        MainWindowEntryPoints* previous = Install_main_window_entry_points(this);
        // The object is local to the test, so the previous entry points must go back before it
        // dies, or the registry would keep a dangling pointer.
        ~MinimisedMainWindow() override { Install_main_window_entry_points(previous); }
        bool is_minimized() override { return minimized; }
        void maximize() override {
            ++maximizes;
            minimized = false;
        }
    } main_window;
    Open_tag_map(QStringLiteral("Agenda: Work"));
    Open_tag_map(QStringLiteral("Books: Novels"));
    // The first map maximises the window and clears the minimised state, so the second map finds
    // nothing to restore.
    EXPECT_EQ(main_window.maximizes, 1);
}

TEST_F(Registry, TopicsHotKeysAndStartMaps) {
    registerAll();
    Open_topic(QStringLiteral("Agenda: Work"));
    EXPECT_NE(views.map(QStringLiteral("Agenda: Work")), nullptr);
    // A bare collection name opens that collection's table, whatever its letter case: "books"
    // leads to slot 7.
    Open_topic(QStringLiteral("books"));
    EXPECT_TRUE(GLB_table_loaded[7]);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Open_topic(QStringLiteral("Nowhere"));
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("\"Nowhere\" not found")});

    Open_map_by_hot_key(QStringLiteral("f11"));
    EXPECT_NE(views.map(QStringLiteral("Contacts")), nullptr);
    Open_map_by_hot_key(QStringLiteral("0"));
    EXPECT_NE(views.map(QStringLiteral("All collections")), nullptr);
    const int before = GLB_map_count;
    // A key without a map is ignored, and no slot is taken.
    Open_map_by_hot_key(QStringLiteral("%"));
    EXPECT_EQ(GLB_map_count, before);

    // Closing the maps opened so far makes the final count cover the start maps alone.
    Unload_all_tag_maps();
    world.dialogs->prompts.clear();
    // The argument decides whether a lack of start maps is reported: false stays silent, true
    // shows the message.
    Carica_start_maps(false);
    EXPECT_TRUE(world.dialogs->prompts.empty());
    world.dialogs->answerMessage(platform::Answer::Ok);
    Carica_start_maps(true);
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("No start map is defined. To define a start map, open a map and call the "
                                         "function \"set this map as start map\".")});

    // Four maps are marked, but three open. No item belongs to "Agenda: Gone", so it is skipped,
    // while "top map" is found despite its letter case.
    for (const char* m : {"Books: Novels", "Agenda: Gone", "top map", "Money"})
        Set_map_param(QString::fromUtf8(m), QStringLiteral("#start_map"), QStringLiteral("-1"));
    Carica_start_maps(true);
    EXPECT_NE(views.map(QStringLiteral("Books: Novels")), nullptr);
    EXPECT_NE(views.map(QStringLiteral("Top map")), nullptr);
    EXPECT_NE(views.map(QStringLiteral("Money")), nullptr);
    EXPECT_EQ(Count_open_tag_maps(), 3);
}

TEST_F(Registry, TableOpeners) {
    registerAll();
    // Slot 0 stands for the table of all collections, which lives in slot 45.
    Open_table_view(0);
    EXPECT_TRUE(GLB_table_loaded[45]);
    TestView* all = views.last(ViewKind::Table);
    Open_table_view(45);
    EXPECT_EQ(all->unloads, 1);  // reopening replaces the window
    EXPECT_EQ(Any_table_open(), 1);

    Open_table_by_collection_name(QStringLiteral("no such"));
    EXPECT_EQ(views.last(ViewKind::Table)->slot, 45);

    // A failing table load is ignored; the window stays as far as it got.
    views.configure = [](TestView& v) { v.fail_load = true; };
    Open_table_view(2);
    // Unlike a tag map, which is closed with an error message when its load fails, a table keeps
    // its slot marked as loaded.
    EXPECT_TRUE(GLB_table_loaded[2]);
    EXPECT_TRUE(world.dialogs->prompts.empty());
    views.configure = nullptr;

    // Leftovers from an earlier opening are planted here. The category opener must clear them, or
    // the table would look for item 77 and filter by "stale".
    GLB_target_item_nr = 77;
    GLB_title_filter = QStringLiteral("stale");
    Open_category_table(QStringLiteral("books: Novels"));
    TestView* t = views.last(ViewKind::Table);
    EXPECT_EQ(t->slot, 7);
    EXPECT_EQ(t->cat_filter, QStringLiteral("Novels"));
    EXPECT_EQ(t->title_filter, QString());
    EXPECT_EQ(t->target_item, 0);

    // The opener finds the slot and category from the item's row: item 11 is in Books, Novels, so
    // slot 7 opens with that filter and 11 as its target.
    Open_table_at_item(11);
    t = views.last(ViewKind::Table);
    EXPECT_EQ(t->slot, 7);
    EXPECT_EQ(t->target_item, 11);
    EXPECT_EQ(t->cat_filter, QStringLiteral("Novels"));
    const size_t made = views.all.size();
    Open_table_at_item(999);
    EXPECT_EQ(views.all.size(), made);
    // A failed lookup must also leave the hand-over variables empty, so that the next table does
    // not inherit them.
    EXPECT_EQ(GLB_cat_filter, QString());
    EXPECT_EQ(GLB_request_text, QString());

    GLB_request_text = QStringLiteral("x");
    Open_all_collections_table();
    t = views.last(ViewKind::Table);
    EXPECT_EQ(t->slot, 45);
    EXPECT_TRUE(t->scheduled_only);
    EXPECT_EQ(t->request_text, QString());
}

TEST_F(Registry, OpenCollectionAndCategoryFollowTheCollectionSettings) {
    registerAll();
    struct Case {
        int slot;
        // The flags after as_map follow the argument order of Open_collection. as_map is the
        // stored setting, not an argument.
        bool as_map, toggle, table_new, force, request;
        const char* opened;  // "map:<name>" or "table:<slot>"
    };
    // The stored setting chooses map or table and toggle reverses it, so false with toggle gives a
    // map. In these cases force and table_new give a table even when the setting says map. Slot 45
    // as a map is the top map.
    const Case cases[] = {
        {1, true, false, false, false, false, "map:Agenda"},
        {1, true, true, false, false, false, "table:1"},
        {1, false, true, false, false, false, "map:Agenda"},
        {1, true, false, false, true, false, "table:1"},
        {1, true, false, true, false, false, "table:1"},
        {45, true, false, false, false, false, "map:Top map"},
        {45, false, false, false, false, false, "table:45"},
        {2, true, false, false, false, true, "map:Contacts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        Close_all_windows();
        // Both values are still set after a call, as the checks below show, so they must be reset
        // or one case would leak into the next.
        GLB_request_text.clear();
        GLB_new_item_pending = false;
        GLB_coll_open_as_map[c.slot] = c.as_map;
        Open_collection(c.slot, c.toggle, c.table_new, c.force, c.request);
        const QString opened = QString::fromUtf8(c.opened);
        if (opened.startsWith(QLatin1String("map:")))
            EXPECT_NE(views.map(opened.mid(4)), nullptr);
        else
            EXPECT_TRUE(GLB_table_loaded[opened.mid(6).toInt()]);
        EXPECT_EQ(GLB_new_item_pending, c.table_new);
        EXPECT_EQ(GLB_request_text, c.request ? QStringLiteral("§new item§") : QString());
    }

    Close_all_windows();
    const size_t made = views.all.size();
    Open_category(QStringLiteral("Nowhere: x"), false);
    EXPECT_EQ(views.all.size(), made);
    // Categories have their own setting, separate from that of the collection. Passing true
    // reverses it, so the same category first opens as a map and then as a filtered table.
    GLB_cat_open_as_map[7] = true;
    Open_category(QStringLiteral("Books: Novels"), false);
    EXPECT_NE(views.map(QStringLiteral("Books: Novels")), nullptr);
    Open_category(QStringLiteral("Books: Novels"), true);
    EXPECT_TRUE(GLB_table_loaded[7]);
    EXPECT_EQ(views.last(ViewKind::Table)->cat_filter, QStringLiteral("Novels"));
}

TEST_F(Registry, EditorsAndStickyNotes) {
    registerAll();
    GLB_edit_as_sticky = false;
    Open_edit_form(0);
    // Even a call that opens nothing puts the flag back to its default of true, which is why the
    // next editor is sticky although the test had set false.
    EXPECT_TRUE(GLB_edit_as_sticky);
    EXPECT_TRUE(views.all.empty());

    Open_edit_form(11);
    TestView* e = views.last(ViewKind::Editor);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->slot, 1);
    EXPECT_EQ(e->item, 11);
    EXPECT_TRUE(e->sticky);
    EXPECT_FALSE(GLB_edit_as_sticky);
    EXPECT_EQ(GLB_collection_idx, 7);
    EXPECT_EQ(e->shows, 1);

    // An ordinary editor of a sticky item stays; sticky notes are replaced.
    GLB_edit_as_sticky = false;
    // This does by hand what the opener would do: set the hand-over variables, put the view in
    // slot 2, then load it. The view is not made by a factory, so it does not appear in the views
    // list.
    GLB_edit_item_nr = 12;
    TestView ordinary(ViewKind::Editor);
    GLB_edit_forms[2] = &ordinary;
    ordinary.Load();
    ASSERT_EQ(ordinary.slot, 2);
    ASSERT_FALSE(ordinary.sticky);
    Open_all_sticky_notes();
    Open_all_sticky_notes();
    auto editors = views.of(ViewKind::Editor);
    // The five are the editor of item 11, then items 12 and 13 from the first run and the same two
    // from the second.
    ASSERT_EQ(editors.size(), 5u);
    EXPECT_EQ(editors[1]->unloads, 1);  // item 12, replaced by the second run
    EXPECT_EQ(editors[2]->unloads, 1);  // item 13
    EXPECT_EQ(editors[3]->item, 12);
    EXPECT_EQ(editors[4]->item, 13);
    EXPECT_EQ(ordinary.unloads, 0);
    EXPECT_TRUE(GLB_edit_in_use[1] && GLB_edit_in_use[2]);

    // All slots in use: the message, and nothing opens; the program goes on.
    for (int i = 1; i <= kMaxEditForms; ++i) GLB_edit_in_use[i] = true;
    world.dialogs->answerMessage(platform::Answer::Ok);
    const size_t made = views.all.size();
    Open_edit_form(10);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("No more edit forms loadable")});
    EXPECT_EQ(views.all.size(), made);
    for (int i = 4; i <= kMaxEditForms; ++i) GLB_edit_in_use[i] = false;
}

TEST_F(Registry, ActiveViewAndForgettingDestroyedWindows) {
    registerAll();
    Open_tag_map(QStringLiteral("Agenda: Work"));
    View_activated(ViewKind::TagMap, 1);
    EXPECT_EQ(GLB_active_form, QStringLiteral("f_tagmap"));
    EXPECT_EQ(GLB_active_colcat, QStringLiteral("Agenda: Work"));
    EXPECT_EQ(GLB_active_map, 1);
    EXPECT_EQ(Active_view(), GLB_map_forms[1]);
    Open_table_view(7);
    View_activated(ViewKind::Table, 7);
    EXPECT_EQ(GLB_active_table, 7);
    EXPECT_EQ(Active_view(), GLB_table_forms[7]);

    Open_image_viewer();
    TestView* panel = views.last(ViewKind::MainPanel);
    // The main panel exists once, so a second call shows the existing window again without another
    // load.
    Open_image_viewer();
    EXPECT_EQ(views.of(ViewKind::MainPanel).size(), 1u);
    EXPECT_EQ(panel->loads, 1);
    EXPECT_EQ(panel->shows, 2);

    // A window that is destroyed without the registry (closed by the user and
    // deleted) is forgotten with its flag.
    {
        TestView own(ViewKind::RandomMap);
        // The new slot must be set before the load, because the view reads it there to learn which
        // slot is its own.
        GLB_random_map_new_slot = 3;
        GLB_random_map_forms[3] = &own;
        own.Load();
        View_activated(ViewKind::RandomMap, 3);
        EXPECT_EQ(Active_view(), &own);
    }
    // The destructor must clear the pointer, the flag and the active view together, or Active_view
    // would return a destroyed window.
    EXPECT_EQ(GLB_random_map_forms[3], nullptr);
    EXPECT_FALSE(GLB_random_map_in_use[3]);
    EXPECT_EQ(Active_view(), nullptr);
    views.all.clear();
    EXPECT_EQ(Count_open_tag_maps(), 0);
    EXPECT_FALSE(GLB_main_panel_open);
    EXPECT_EQ(Single_view(ViewKind::MainPanel), nullptr);
}

TEST_F(Registry, CloseAllWindows) {
    registerAll();
    int pictures_closed = 0;
    testsupport::ViewerDouble viewer;
    // The picture windows write to the same log as the views, so their place in the closing order
    // can be checked too.
    viewer.on_close_picture_windows = [&] { ++pictures_closed; Log() << QStringLiteral("pictures"); };
    Open_tag_map(QStringLiteral("Agenda: Work"));
    GLB_random_item_new_slot = 1;
    Register_view_factory(ViewKind::RandomItem, nullptr);
    TestView random(ViewKind::RandomItem);
    GLB_random_item_forms[1] = &random;
    random.Load();
    for (ViewKind k : {ViewKind::Sync, ViewKind::Tip, ViewKind::Calendar, ViewKind::Pad, ViewKind::Config,
                       ViewKind::MainPanel, ViewKind::Sheet, ViewKind::MapList, ViewKind::FileSearch})
        Load_single_view(k);
    Open_edit_form(10);
    // Loading also writes to the log, so it is emptied to leave just the closing steps.
    Log().clear();

    Close_all_windows();
    EXPECT_EQ(random.unloads, 0);  // a tag map was open
    // The tag map goes first and the editor last. In between, the single views close in the
    // reverse of their loading order, with the picture windows after the configuration window.
    EXPECT_EQ(Log(), (QStringList{"f_tagmap#1 Unload", "f_provini#0 Unload", "f_start#0 Unload", "f_config#0 Unload",
                                  "pictures", "f_pad#0 Unload", "f_calendar#0 Unload", "f_tip#0 Unload",
                                  "f_sync#0 Unload", "f_edit#1 Unload"}));
    // The map list and the file search survive the call, so they are missing from the log above.
    EXPECT_TRUE(GLB_map_list_open);
    EXPECT_TRUE(GLB_file_search_open);

    Close_all_windows();
    // No tag map is open on the second call, so the random item window is now closed as well.
    EXPECT_EQ(random.unloads, 1);
    EXPECT_EQ(pictures_closed, 2);
}

}  // namespace
