// Random item windows and random maps, and the openers of views on what the
// active view shows.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "frame/random_views.h"
#include "store/item_rows.h"
#include "store/random_item_rows.h"
#include "tests/frame/fake_views.h"
#include "tests/support/waits.h"
#include "tests/support/world.h"

using testsupport::World;
using testviews::Log;
using testviews::TestView;
using testviews::Views;

namespace {

// Tests the openers of random item windows, random maps, tables, tag maps, trees and the calendar,
// using fake views that record what they were handed. A test usually puts a view in front with
// activate(), calls an opener, and checks the query, slot, filters or item the new view received.
// Much of the hand-over runs through globals such as GLB_sql, which must be set before the opener
// is called. Where the active view gives no answer, the opener takes one from the chooser, queued
// beforehand. The last test leaves the windows aside and compares the random selection with a
// plain reading of the same query.
const QString kAgendaItems = QStringLiteral("Select * from repos where collection='Agenda'");

// Each test starts with two items, 10 in Agenda under Work and 11 in Books under Novels, and with
// the fake views registered in place of real windows.
class RandomViews : public ::testing::Test {
protected:
    void SetUp() override {
        testviews::Fill_collections();
        session = testviews::Open_session(world.makeItemStore(
            QStringLiteral("items.zuk"), {{.collection = "Agenda", .cat = "Work", .title = "Call Bob", .itemNr = 10},
                                          {.collection = "Books", .cat = "Novels", .title = "Emma", .itemNr = 11}}));
        views.Register_all();
        // The replacement pause notes the seconds and runs the rest at once, so a whole batch is
        // open when Open_random_items returns.
        random_views_module::set_pause([this](double s, std::function<void()> then) {
            pauses.push_back(s);
            then();
        });
    }
    // Opens a window of the kind whose attributes are as given and makes it the active view.
    TestView* activate(ViewKind kind, qint64 item, const QString& sql, int slot, const QString& name,
                       HandedList listed = HandedList::Items) {
        TestView* v = nullptr;
        int at = 0;
        switch (kind) {
        case ViewKind::TagMap:
            Open_tag_map(QStringLiteral("Agenda: active %1").arg(GLB_map_count));
            // The count is read again after the opening, when it includes the new map, and serves
            // as the index given to View_activated.
            at = GLB_map_count;
            v = views.last(kind);
            break;
        case ViewKind::Table:
            // A case with slot 0 opens the table on 45, yet the query set below still carries 0.
            Open_table_view(slot == 0 ? 45 : slot);
            v = views.last(kind);
            at = v->slot;
            break;
        case ViewKind::RandomItem:
            // The opener refuses to run without a query, so it gets a filler; the caller's own
            // text replaces it in v->query.sql below.
            GLB_sql = QStringLiteral("x");
            world.dialogs->answerInput(QStringLiteral("1"));
            Open_random_items();
            v = views.last(kind);
            at = v->slot;
            break;
        default:
            // The remaining kinds are loaded as single views, for which the index stays 0.
            v = static_cast<TestView*>(Load_single_view(kind));
            break;
        }
        // These values overwrite whatever the opener gave the view, so the call under test sees
        // exactly the attributes of the case.
        v->item = item;
        v->query.sql = sql;
        v->query.kind = listed;
        v->query.slot = slot;
        v->map_text = name;
        View_activated(kind, at);
        // Opening a random item window pauses and prompts by itself; both records are emptied so
        // that a test counts only what its own call causes.
        pauses.clear();
        world.dialogs->prompts.clear();
        return v;
    }
    // Answers the count question with n (and the chooser, when given).
    void answerCount(int n) { world.dialogs->answerInput(QString::number(n)); }

    // Members are destroyed in reverse order, so the views and the session go before the World
    // whose store the session was opened on.
    World world;
    testviews::SessionGuard session;
    Views views;
    std::vector<double> pauses;
};

// Each refused answer brings the same question again, so six answers make six prompts. 0, -3 and
// 11 lie outside the range and "word" is no number. 10.5 is refused although rounding to even
// would make it 10, so the range applies to the number as typed; 2.5 fits and becomes 2.
TEST_F(RandomViews, HowManyItemsIsAskedUntilTheAnswerFits) {
    GLB_sql = kAgendaItems;
    for (const char* a : {"0", "11", "word", "-3", "10.5", "2.5"}) world.dialogs->answerInput(QString::fromUtf8(a));
    Open_random_items();
    ASSERT_EQ(world.dialogs->prompts.size(), 6u);
    for (const auto& p : world.dialogs->prompts) {
        EXPECT_EQ(p.text, QStringLiteral("How many items do you want?"));
        EXPECT_EQ(p.title, QString());
        EXPECT_EQ(p.defaultValue, QString());
    }
    auto windows = views.of(ViewKind::RandomItem);
    ASSERT_EQ(windows.size(), 2u);  // 2.5 rounds to the even number
    for (auto* w : windows) EXPECT_EQ(w->query.sql, kAgendaItems);
    EXPECT_EQ(windows[1]->slot, 2);
    // A pause follows the last window as well: two windows, two pauses.
    EXPECT_EQ(pauses, (std::vector<double>{2, 2}));
    // The query is used up by the batch, so a later command cannot pick it up by accident.
    EXPECT_EQ(GLB_sql, QString());

    // Each window of the batch gets the query, even though each empties it.
    pauses.clear();
    GLB_sql = kAgendaItems;
    // Blanks around the number do no harm, and 10 is the largest count that passes. With the two
    // windows opened above, the total is 12.
    world.dialogs->answerInput(QStringLiteral(" 10 "));
    Open_random_items();
    EXPECT_EQ(views.of(ViewKind::RandomItem).size(), 12u);
    EXPECT_EQ(views.last(ViewKind::RandomItem)->query.sql, kAgendaItems);
    EXPECT_EQ(pauses.size(), 10u);
}

TEST_F(RandomViews, RandomItemWindowsComeTwoSecondsApartWhileTheProgramRuns) {
    // The real pause: the command returns with the first window open, and the
    // next one comes from a timer, the program's events running meanwhile.
    random_views_module::set_pause(nullptr);
    GLB_sql = kAgendaItems;
    answerCount(2);
    QElapsedTimer elapsed;
    elapsed.start();
    Open_random_items();
    EXPECT_EQ(views.of(ViewKind::RandomItem).size(), 1u);
    // The macro runs the event loop while it waits; without that the timer for the second window
    // could not fire.
    QTRY_COMPARE_WITH_TIMEOUT(views.of(ViewKind::RandomItem).size(), size_t(2), 5000);
    // Qt's coarse timers are accurate to 5%, which is 100 ms of 2000, so the bound is 1900 rather
    // than 2000.
    EXPECT_GE(elapsed.elapsed(), 1900);
    EXPECT_EQ(views.last(ViewKind::RandomItem)->query.sql, kAgendaItems);
    EXPECT_EQ(views.last(ViewKind::RandomItem)->slot, 2);
}

// The windows stand two seconds apart from the start of each opening: one
// that takes its time to open does not push the next ones, and their changes,
// later.
TEST_F(RandomViews, RandomItemWindowsStandTwoSecondsApartHoweverLongEachTakesToOpen) {
    // The hook moves the world's clock on by 300 ms while a random item window opens, which stands
    // for a slow opening without any real waiting.
    views.configure = [this](TestView& v) {
        if (v.kind() == ViewKind::RandomItem) world.clock->advanceMs(300);
    };
    GLB_sql = kAgendaItems;
    answerCount(3);
    Open_random_items();
    views.configure = nullptr;
    EXPECT_EQ(views.of(ViewKind::RandomItem).size(), 3u);
    ASSERT_EQ(pauses.size(), 3u);
    // The time spent opening is taken off the pause: 2 - 0.3 = 1.7 seconds.
    for (double p : pauses) EXPECT_NEAR(p, 1.7, 1e-9);
}

TEST_F(RandomViews, RandomItemsStopWithoutQueryOrSlot) {
    GLB_sql = kAgendaItems;
    world.dialogs->answerInput(QString());  // Cancel
    Open_random_items();
    // Cancel leaves the query in place, unlike a batch that runs, which empties it.
    EXPECT_EQ(GLB_sql, kAgendaItems);
    EXPECT_TRUE(views.all.empty());

    GLB_sql.clear();
    answerCount(1);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Open_random_items();
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("GLB_sql empty")});
    EXPECT_TRUE(views.all.empty());

    // A window whose query finds nothing is unloaded at once and frees its slot.
    views.configure = [](TestView& v) { v.finds_nothing = true; };
    GLB_sql = kAgendaItems;
    answerCount(1);
    Open_random_items();
    // The list keeps a window after it is unloaded, so the one that found nothing is still counted
    // here, with one unload and no show.
    ASSERT_EQ(views.all.size(), 1u);
    EXPECT_EQ(views.all[0]->unloads, 1);
    EXPECT_EQ(views.all[0]->shows, 0);
    // The flag must be down again, or it would still be set when the next window opens.
    EXPECT_FALSE(GLB_random_item_empty);
    EXPECT_FALSE(GLB_random_item_in_use[1]);
    views.configure = nullptr;

    // 24 windows open, 3 asked: one opens, then the message; the program goes on.
    for (int i = 1; i <= 24; ++i) GLB_random_item_in_use[i] = true;
    world.dialogs->prompts.clear();
    pauses.clear();
    GLB_sql = kAgendaItems;
    answerCount(3);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Open_random_items();
    // Slots 1 to 24 are marked as taken, so the first window of the batch gets 25 and the second
    // finds none free.
    EXPECT_EQ(views.last(ViewKind::RandomItem)->slot, 25);
    // One is the window unloaded in the step before, the other the one now in slot 25.
    EXPECT_EQ(views.of(ViewKind::RandomItem).size(), 2u);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("No more random item forms loadable")});
    // Only the window that opened is followed by a pause; the failure ends the batch, so the third
    // is not tried and there is a single message.
    EXPECT_EQ(pauses.size(), 1u);
    // The marks were set by hand with no windows behind them, so they are cleared by hand too;
    // closing windows would not free them.
    for (int i = 1; i <= 24; ++i) GLB_random_item_in_use[i] = false;
}

// "Open random item from pictures in a directory": no query, a folder; every
// window of the batch gets the folder.
TEST_F(RandomViews, RandomItemsFromAPictureFolder) {
    // The folder is just a path here: the test does not create it, and the fake views only record
    // it.
    const QString folder = world.path(QStringLiteral("pics"));
    GLB_sql.clear();
    GLB_selected_folder = folder;
    answerCount(2);
    Open_random_items();
    // A selected folder stands in for the query, so the empty GLB_sql brings no message this time.
    EXPECT_TRUE(world.dialogs->messages().isEmpty());
    const auto windows = views.of(ViewKind::RandomItem);
    ASSERT_EQ(windows.size(), 2u);
    for (const TestView* v : windows) {
        EXPECT_EQ(v->folder, folder);
        EXPECT_TRUE(v->query.sql.isEmpty());
        EXPECT_EQ(v->shows, 1);
    }
    // Like the query, the folder is emptied once the batch has been given it.
    EXPECT_TRUE(GLB_selected_folder.isEmpty());
}

TEST_F(RandomViews, RandomMapOfACollection) {
    GLB_coll_name[5] = QStringLiteral("Bob's money");
    Open_random_map_for_collection(5);
    TestView* m = views.last(ViewKind::RandomMap);
    ASSERT_NE(m, nullptr);
    // The quote in the collection's name is doubled, without which the SQL text would end after
    // Bob.
    EXPECT_EQ(m->query.sql, QStringLiteral("Select * from repos where collection='Bob''s money'"));
    EXPECT_EQ(m->query.slot, 5);
    EXPECT_EQ(m->view_title, QString());
    EXPECT_EQ(m->shows, 1);

    GLB_sql = kAgendaItems;
    GLB_view_title = QStringLiteral("stale");
    answerCount(1);
    Open_random_items_for_collection(1);  // sets the slot and the title, keeps the query
    EXPECT_EQ(GLB_collection_idx, 1);
    EXPECT_EQ(GLB_view_title, QString());
    EXPECT_EQ(views.last(ViewKind::RandomItem)->query.sql, kAgendaItems);

    // Marking every slot makes the next opening fail without creating kMaxRandomMaps windows
    // first.
    for (int i = 1; i <= kMaxRandomMaps; ++i) GLB_random_map_in_use[i] = true;
    world.dialogs->prompts.clear();
    world.dialogs->answerMessage(platform::Answer::Ok);
    const size_t made = views.all.size();
    Open_random_map_for_collection(1);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("No more random map forms loadable")});
    // The total is unchanged, so the lack of a slot is noticed before any view is made.
    EXPECT_EQ(views.all.size(), made);
    for (int i = 1; i <= kMaxRandomMaps; ++i) GLB_random_map_in_use[i] = false;
}

TEST_F(RandomViews, RandomMapOfTheActiveView) {
    struct Case {
        const char* label;
        ViewKind kind;
        qint64 item;
        const char* sql;
        HandedList listed;
        int slot;
        const char* name;
        const char* expected_sql;
        const char* expected_title;
        int expected_slot;
    };
    // A table's query is passed on as it stands. A map that lists categories or collections has
    // its query turned into one for the items behind them, so the Agenda map gives all items of
    // Agenda. The tree has no query, so one is built from slot 7, Books, and the name Novels. The
    // calendar gives the items with an expiry date, and its slot 0 becomes 45, the slot of the
    // whole store.
    const Case cases[] = {
        {"table with a category filter", ViewKind::Table, 11, "select * from repos where cat='Novels'", HandedList::Items,
         7, "Novels", "select * from repos where cat='Novels'", "Novels", 7},
        {"collection map", ViewKind::TagMap, 0, "select distinct cat from repos where collection='Agenda'",
         HandedList::Categories, 1, "", "Select * from repos where collection ='Agenda'", "", 1},
        {"top map", ViewKind::TagMap, 0, "SELECT DISTINCT collection from repos", HandedList::Categories, 45, "",
         "Select * from repos", "", 45},
        {"tree on a category", ViewKind::Tree, 0, "", HandedList::Items, 7, "Novels",
         "Select * from repos where collection ='Books' and cat='Novels'", "Novels", 7},
        {"calendar", ViewKind::Calendar, 10, "", HandedList::Items, 0, "",
         "select * from repos where date_expiry is not null", "", 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Emptied so that no query left from an earlier case can be taken for the result of this
        // one.
        GLB_sql.clear();
        activate(c.kind, c.item, QString::fromUtf8(c.sql), c.slot, QString::fromUtf8(c.name), c.listed);
        Open_random_map_of_active_view();
        TestView* m = views.last(ViewKind::RandomMap);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->query.sql, QString::fromUtf8(c.expected_sql));
        // The new map always lists items, even when the active view lists categories.
        EXPECT_EQ(m->query.kind, HandedList::Items);
        EXPECT_EQ(m->view_title, QString::fromUtf8(c.expected_title));
        EXPECT_EQ(m->query.slot, c.expected_slot);
        Close_all_windows();
    }
}

TEST_F(RandomViews, RandomMapFromTheChooserOrTheViewerResults) {
    // The form named here offers no selection to work from, so each call below asks the chooser.
    GLB_active_form = QStringLiteral("f_pad");
    struct Case {
        // No value means the chooser was cancelled, which passes silently; an empty text is a
        // choice, and is answered with a message.
        std::optional<QString> choice;
        const char* expected_sql;  // "" when nothing opens
        const char* message;
        int expected_slot;
    };
    // A choice reads "collection: category". The collection is found whatever its case, and the
    // query carries the stored name, so "books" gives 'Books' and slot 7. "Top map" stands for the
    // whole store, slot 45, and a collection that does not exist is refused.
    const Case cases[] = {
        {std::nullopt, "", "", 0},
        {QString(), "", "Invalid selection.", 0},
        {QStringLiteral("Books: Novels"), "Select * from repos where collection ='Books' and cat='Novels'", "", 7},
        {QStringLiteral("books"), "Select * from repos where collection ='Books'", "", 7},
        {QStringLiteral("Top map"), "Select * from repos", "", 45},
        {QStringLiteral("Nowhere: x"), "", "Invalid selection.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice.value_or(QStringLiteral("(cancel)")).toStdString());
        world.dialogs->prompts.clear();
        // Maps from earlier cases stay open, so a case that opens nothing is checked against the
        // count before it, not against zero.
        const size_t made = views.of(ViewKind::RandomMap).size();
        TestView::chooser_answers().push_back(c.choice);
        if (*c.message) world.dialogs->answerMessage(platform::Answer::Ok);
        Open_random_map_of_active_view();
        EXPECT_EQ(world.dialogs->messages(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        if (!*c.expected_sql) {
            EXPECT_EQ(views.of(ViewKind::RandomMap).size(), made);
            continue;
        }
        TestView* m = views.last(ViewKind::RandomMap);
        EXPECT_EQ(m->query.sql, QString::fromUtf8(c.expected_sql));
        EXPECT_EQ(m->query.slot, c.expected_slot);
    }

    // The image viewer's main panel with search results: a random map of its pictures.
    TestView* panel = static_cast<TestView*>(Load_single_view(ViewKind::MainPanel));
    panel->results = 3;
    GLB_active_form = QStringLiteral("f_start");
    Open_random_map_of_active_view();
    // The map's folder holds a fixed marker text instead of a path when it is opened from the
    // viewer's results.
    EXPECT_EQ(views.last(ViewKind::RandomMap)->folder, QStringLiteral("§from_f_start_list§"));
    // Without results it asks the chooser.
    panel->results = 0;
    TestView::chooser_answers().push_back(std::nullopt);
    const size_t made = views.of(ViewKind::RandomMap).size();
    Open_random_map_of_active_view();
    EXPECT_EQ(views.of(ViewKind::RandomMap).size(), made);
    // The queued cancel has been taken, which proves the chooser was asked; an unchanged count
    // alone would not show that.
    EXPECT_TRUE(TestView::chooser_answers().empty());
}

TEST_F(RandomViews, RandomItemsOfTheActiveView) {
    struct Case {
        const char* label;
        ViewKind kind;
        const char* sql;
        HandedList listed;
        int slot;
        const char* name;
        const char* expected_sql;
    };
    // Whether a query is rewritten depends on what the view lists, not on its text: the second
    // case has "Select Distinct" inside a title filter and must come through untouched. Slot 0
    // names no collection, so only the category is left as a condition. The texts are compared
    // exactly, and the spacing differs from that of the random map ("collection='Books'" against
    // "collection ='Books'"), so expected strings cannot be shared between the two tests.
    const Case cases[] = {
        {"table query", ViewKind::Table, "select * from repos where cat='x'", HandedList::Items, 3, "x",
         "select * from repos where cat='x'"},
        {"table filtered on a text that reads like a category query", ViewKind::Table,
         "select * from repos where item_title like '%Select Distinct%'", HandedList::Items, 3, "",
         "select * from repos where item_title like '%Select Distinct%'"},
        {"collection map", ViewKind::TagMap, "select distinct cat from repos where collection='Agenda'",
         HandedList::Categories, 1, "", "Select * from repos where collection='Agenda'"},
        {"top map", ViewKind::TagMap, "select distinct collection from repos", HandedList::Categories, 45, "",
         "Select * from repos"},
        {"category without query", ViewKind::Tree, "", HandedList::Items, 7, "Novels",
         "Select * from repos where collection='Books' and cat='Novels'"},
        {"category without collection", ViewKind::Tree, "", HandedList::Items, 0, "Novels",
         "Select * from repos where cat='Novels'"},
        {"collection without query", ViewKind::Tree, "", HandedList::Items, 7, "",
         "Select * from repos where collection='Books'"},
        {"all without query", ViewKind::Tree, "", HandedList::Items, 45, "", "Select * from repos "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        activate(c.kind, 0, QString::fromUtf8(c.sql), c.slot, QString::fromUtf8(c.name), c.listed);
        // None of the cases uses 99, so an opener that wrote the slot would be noticed.
        GLB_collection_idx = 99;
        answerCount(1);
        Open_random_items_of_active_view();
        EXPECT_EQ(views.last(ViewKind::RandomItem)->query.sql, QString::fromUtf8(c.expected_sql));
        EXPECT_EQ(views.last(ViewKind::RandomItem)->query.kind, HandedList::Items);
        EXPECT_EQ(GLB_collection_idx, 99);  // neither the slot nor the title is set here
        Close_all_windows();
        Close_all_windows();
    }

    // The active view is a random item window: the chooser decides.
    const std::pair<std::optional<QString>, const char*> choices[] = {
        {QStringLiteral("Books: Novels.Emma"), "Select * from repos where collection='Books' and cat='Novels' and item_title='Emma'"},
        {QStringLiteral("Books: Novels"), "Select * from repos where collection='Books' and cat='Novels'"},
        {QStringLiteral("Books"), "Select * from repos where collection='Books'"},
        {QString(), "Select * from repos"},
        {std::nullopt, ""},
    };
    // A choice reads "collection: category.title", and a part left out drops its condition from
    // the query. An empty choice gives all items here, whereas the random map refuses it; a cancel
    // opens nothing.
    for (const auto& [choice, expected] : choices) {
        // The query "ignored" belongs to the active window and must not turn up in the new one.
        activate(ViewKind::RandomItem, 10, QStringLiteral("ignored"), 1, QString());
        // Counted after activate(), which opens a random item window itself.
        const size_t made = views.of(ViewKind::RandomItem).size();
        TestView::chooser_answers().push_back(choice);
        // A count is queued only where a query results, since after a cancel there is nothing to
        // ask it for.
        if (*expected) answerCount(1);
        Open_random_items_of_active_view();
        if (*expected)
            EXPECT_EQ(views.last(ViewKind::RandomItem)->query.sql, QString::fromUtf8(expected));
        else
            EXPECT_EQ(views.of(ViewKind::RandomItem).size(), made);
        Close_all_windows();
    }
}

TEST_F(RandomViews, TableOfTheActiveItem) {
    activate(ViewKind::TagMap, 11, QString(), 7, QStringLiteral("Novels"));
    // A title filter left from an earlier command must not reach the new table, which would then
    // hide items.
    GLB_title_filter = QStringLiteral("stale");
    Open_table_of_active_item();
    TestView* books = views.last(ViewKind::Table);
    ASSERT_NE(books, nullptr);
    EXPECT_EQ(books->slot, 7);
    // The name of the active map becomes the table's category filter, and its item the row to go
    // to.
    EXPECT_EQ(books->cat_filter, QStringLiteral("Novels"));
    EXPECT_EQ(books->title_filter, QString());
    EXPECT_EQ(books->target_item, 11);

    // That table is open already: it stays, and slot 45 opens on the item.
    Open_table_of_active_item();
    EXPECT_EQ(books->unloads, 0);
    EXPECT_EQ(views.last(ViewKind::Table)->slot, 45);
    EXPECT_EQ(views.last(ViewKind::Table)->target_item, 11);
    // With this flag set, slot 45 opens as its map and not as a table.
    GLB_coll_open_as_map[45] = true;
    Open_table_of_active_item();
    EXPECT_NE(views.map(QStringLiteral("Top map")), nullptr);

    Close_all_windows();
    // With no active form the chooser decides: the collection gives the slot, the category and the
    // title give the two filters.
    GLB_active_form.clear();
    TestView::chooser_answers().push_back(QStringLiteral("Books: Novels.Emma"));
    Open_table_of_active_item();
    TestView* t = views.last(ViewKind::Table);
    EXPECT_EQ(t->slot, 7);
    EXPECT_EQ(t->cat_filter, QStringLiteral("Novels"));
    EXPECT_EQ(t->title_filter, QStringLiteral("Emma"));
    // An empty choice means the whole store, slot 45; the cancel further down opens no table.
    TestView::chooser_answers().push_back(QString());
    Open_table_of_active_item();
    EXPECT_EQ(views.last(ViewKind::Table)->slot, 45);
    const size_t made = views.of(ViewKind::Table).size();
    TestView::chooser_answers().push_back(std::nullopt);
    Open_table_of_active_item();
    EXPECT_EQ(views.of(ViewKind::Table).size(), made);
}

TEST_F(RandomViews, TagMapOfTheActiveView) {
    activate(ViewKind::Table, 11, QString(), 7, QStringLiteral("Novels"));
    Open_tag_map_of_active_view();
    TestView* m = views.map(QStringLiteral("Books: Novels"));
    ASSERT_NE(m, nullptr);
    // The table's active item is handed on, so the map opens with it selected.
    EXPECT_EQ(m->select_item, 11);

    // With no item the map is found from slot and name alone: 7 with Novels gives "Books: Novels",
    // 7 without a name gives "Books", and 45 gives "Top map".
    const std::tuple<int, const char*, const char*> cases[] = {
        {7, "Novels", "Books: Novels"}, {7, "", "Books"}, {45, "", "Top map"}};
    for (const auto& [slot, name, map] : cases) {
        Close_all_windows();
        activate(ViewKind::Tree, 0, QString(), slot, QString::fromUtf8(name));
        Open_tag_map_of_active_view();
        EXPECT_NE(views.map(QString::fromUtf8(map)), nullptr) << map;
    }

    Close_all_windows();
    GLB_active_form.clear();
    TestView::chooser_answers().push_back(QStringLiteral("Agenda: Work"));
    Open_tag_map_of_active_view();
    EXPECT_NE(views.map(QStringLiteral("Agenda: Work")), nullptr);
    EXPECT_EQ(GLB_cat_filter, QStringLiteral("Work"));
    // An empty choice is refused here, although the table opener takes it for the whole store.
    TestView::chooser_answers().push_back(QString());
    world.dialogs->answerMessage(platform::Answer::Ok);
    Open_tag_map_of_active_view();
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Invalid selection.")});
}

TEST_F(RandomViews, TreeAndCalendarOfTheActiveView) {
    // This tree is open beforehand, to show that opening another one unloads it first or last, but
    // exactly once.
    TestView* old_tree = static_cast<TestView*>(Load_single_view(ViewKind::Tree));
    activate(ViewKind::TagMap, 11, QString(), 7, QStringLiteral("Novels"));
    Open_tree_of_active_view();
    EXPECT_EQ(old_tree->unloads, 1);
    TestView* tree = views.last(ViewKind::Tree);
    EXPECT_EQ(tree->select_item, 11);
    // An item takes precedence: the tree gets it to select, and no collection and category text.
    EXPECT_EQ(tree->colcat, QString());
    EXPECT_EQ(tree->shows, 1);

    // Without an item the same map hands over its collection and category instead, "Books:
    // Novels".
    views.last(ViewKind::TagMap)->item = 0;
    Open_tree_of_active_view();
    EXPECT_EQ(views.last(ViewKind::Tree)->colcat, QStringLiteral("Books: Novels"));
    EXPECT_EQ(views.last(ViewKind::Tree)->select_item, 0);

    // The calendar opens on the active item; when open it is refreshed instead.
    views.last(ViewKind::TagMap)->item = 10;
    Open_calendar();
    TestView* calendar = views.last(ViewKind::Calendar);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->target_item, 10);
    // The record is emptied so that it holds just what the second call does: one refresh of the
    // open calendar.
    Log().clear();
    GLB_active_form.clear();
    Open_calendar();
    EXPECT_EQ(views.of(ViewKind::Calendar).size(), 1u);
    EXPECT_EQ(Log(), QStringList{QStringLiteral("f_calendar#0 Rinfresca")});
    // No target item is left behind for the next view that opens.
    EXPECT_EQ(GLB_target_item_nr, 0);
}

// The selection of a random item window, for each form of query the program
// hands it: the same item numbers in the same order, and the same heading
// rows, as the whole query gives; on items shaped like a user's (long
// contents, quotes, headings in another case, dates).
TEST(RandomItemSelection, GivesTheRowsOfTheWholeQueryInItsOrder) {
    World world;
    testviews::Fill_collections();
    // 21 letters and blanks repeated 800 times make contents of 16800 characters.
    const QString long_text = QString(QStringLiteral("words of a long note ")).repeated(800);
    std::vector<testsupport::ItemRow> items;
    // The different divisors mix the properties: every fourth item is in the collection Bob's,
    // every third in the category Bob's, every tenth is titled like its heading in capitals, and
    // every fifth has no date. The seq runs only from 0 to 6, so many rows tie on it, and the
    // other titles begin with a number from 1 to 12 for the order on val(item_title).
    for (int i = 0; i < 60; ++i) {
        const QString cat = i % 3 ? QStringLiteral("Work, 50% off") : QStringLiteral("Bob's");
        items.push_back({.collection = i % 4 ? "Agenda" : "Bob's",
                         .cat = cat,
                         .title = i % 10 == 0 ? Heading_text(cat).toUpper()
                                              : QStringLiteral("%1/0%2/2026 item").arg(1 + i % 12).arg(1 + i % 9),
                         .content = i % 2 ? long_text : QString(),
                         .seq = QString::number(i % 7),
                         .dateExpiry = i % 5 != 3 ? QVariant(QDateTime(QDate(2020 + i % 12, 1 + i % 12, 1), QTime(8, 0)))
                                             : QVariant()});
    }
    testviews::SessionGuard session = testviews::Open_session(world.makeItemStore(QStringLiteral("items.zuk"), items));
    for (const char* sql :
         {"Select * from repos", "Select * from repos where date_expiry is not null",
          "select * from repos where collection = 'Bob''s' and cat like '*50% off*' order by seq desc, item_title",
          "select * from repos where collection = 'Agenda' and cat like '*Work*' order by seq,item_title ;  ",
          "Select * from repos where collection = 'Agenda' order by  val(item_title)"}) {
        SCOPED_TRACE(sql);
        // One query ends in a semicolon and blanks. The plain reading gets it without them, while
        // Read_random_item_selection is given the text as it stands.
        QString whole = QString::fromUtf8(sql).trimmed();
        if (whole.endsWith(QLatin1Char(';'))) whole.chop(1);
        std::vector<std::pair<qint64, bool>> expected;
        // The expected rows come from reading the whole query in its own order; a row is a heading
        // when its title equals the heading of its category, ignoring case, as the test's headings
        // are in capitals.
        for (auto rs = GLB_db->openRecordset(whole); !rs->eof(); rs->moveNext())
            expected.emplace_back(rs->value(QStringLiteral("item_nr")).toLongLong(),
                                  rs->text(QStringLiteral("item_title"))
                                          .compare(Heading_text(rs->text(QStringLiteral("cat"))), Qt::CaseInsensitive) == 0);
        std::vector<std::pair<qint64, bool>> got;
        for (const RandomSelectionRow& r : Read_random_item_selection(QString::fromUtf8(sql)))
            got.emplace_back(r.item_nr, r.heading);
        // Two empty lists would be equal, so a query that finds nothing must fail here.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(got, expected);
        // Each query has to meet a heading, or that flag would go untested. The one on Bob's with
        // "50% off" meets the items with i = 20 and 40, divisible by 4 and by 10 but not by 3.
        EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const auto& r) { return r.second; })) << "a heading row";
    }
}

}  // namespace
