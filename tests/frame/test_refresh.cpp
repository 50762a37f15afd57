// The refresh of all open views, the active view's attributes and whether any
// view is open.
#include <gtest/gtest.h>

#include "frame/random_views.h"
#include "frame/refresh.h"
#include "tests/frame/fake_views.h"
#include "tests/support/world.h"

using testsupport::World;
using testviews::Log;
using testviews::TestView;
using testviews::Views;

namespace {

// Opens a session on a store holding one item and registers the test views, which write their
// refreshes into Log().
class Refresh : public ::testing::Test {
protected:
    void SetUp() override {
        testviews::Fill_collections();
        // This one row is the first of the two that RunsInOneTransactionOfTheSession counts in
        // repos.
        path = world.makeItemStore(QStringLiteral("items.zuk"), {{.collection = "Agenda", .cat = "Work", .title = "a"}});
        session = testviews::Open_session(path);
        views.Register_all();
    }
    // Opens one window of each refreshed kind, in an order unlike the walk's.
    void openMixed() {
        GLB_edit_item_nr = 5;
        // Maps and editors take slots in the order of opening, so "Books: B" becomes map 1 and
        // "Agenda: A" map 2. Tables are logged under the number they are opened with, here 9
        // before 2.
        Open_edit_form(5);
        Open_tag_map(QStringLiteral("Books: B"));
        Open_table_view(9);
        Open_tag_map(QStringLiteral("Agenda: A"));
        Open_table_view(2);
        Load_single_view(ViewKind::Tree);
        Load_single_view(ViewKind::Calendar);
        Open_edit_form(6);
        Load_single_view(ViewKind::Pad);
        // Drops whatever the opening logged, so that the tests see the refreshes alone.
        Log().clear();
    }
    // Members are destroyed from the last to the first: the views go before the session, and the
    // world goes last.
    World world;
    QString path;
    testviews::SessionGuard session;
    Views views;
};

TEST_F(Refresh, WalksTheViewsInItsFixedOrder) {
    Refresh_all_views();
    EXPECT_TRUE(Log().isEmpty());

    openMixed();
    Refresh_all_views();
    // Nine windows are open but eight are refreshed, as the pad has no part in the walk. Table 2
    // comes before table 9 although it was opened later; maps and editors go by slot.
    EXPECT_EQ(Log(), (QStringList{"f_calendar#0 Rinfresca", "f_tree#0 Rinfresca", "f_gentabx#2 Refresh_table",
                                  "f_gentabx#9 Refresh_table", "f_tagmap#1 Rinfresca", "f_tagmap#2 Rinfresca",
                                  "f_edit#1 Rinfresca", "f_edit#2 Rinfresca"}));

    Log().clear();
    // The map to leave out is matched without regard to case: "agenda: a" skips the map opened as
    // "Agenda: A", which leaves 8 - 1 = 7 refreshes.
    Refresh_views_except_map(QStringLiteral("agenda: a"));
    EXPECT_FALSE(Log().contains(QStringLiteral("f_tagmap#2 Rinfresca")));
    EXPECT_TRUE(Log().contains(QStringLiteral("f_tagmap#1 Rinfresca")));
    EXPECT_EQ(Log().size(), 7);

    Log().clear();
    Refresh_maps_and_edit_forms();
    EXPECT_EQ(Log(), (QStringList{"f_tagmap#1 Rinfresca", "f_tagmap#2 Rinfresca", "f_edit#1 Rinfresca",
                                  "f_edit#2 Rinfresca"}));
    Log().clear();
    Refresh_all_tables();
    EXPECT_EQ(Log(), (QStringList{"f_gentabx#2 Refresh_table", "f_gentabx#9 Refresh_table"}));
}

TEST_F(Refresh, ClosedSlotsAndSlotsBeyondTheCountAreNotVisited) {
    Open_tag_map(QStringLiteral("Agenda: A"));
    Open_tag_map(QStringLiteral("Agenda: B"));
    // Slot 1 is emptied while slot 2 stays open, so the walk has to step over the gap and not stop
    // at it.
    Unload_view(GLB_map_forms[1]);
    // A slot marked beyond the session's count is never visited.
    TestView stray(ViewKind::TagMap);
    // Two maps were opened, so slot 3 lies beyond the count even with its form and its flag set.
    GLB_map_forms[3] = &stray;
    GLB_map_in_use[3] = true;
    Log().clear();
    Refresh_all_views();
    EXPECT_EQ(Log(), QStringList{QStringLiteral("f_tagmap#2 Rinfresca")});
}

TEST_F(Refresh, GoesOnPastFailingViewsAndReportsOnce) {
    openMixed();
    views.of(ViewKind::Table)[0]->fail_refresh = 3021;  // table 9
    views.of(ViewKind::TagMap)[0]->answers_refresh = false;  // map "Books: B" does not answer
    world.dialogs->answerMessage(platform::Answer::Ok);
    Refresh_all_views();
    EXPECT_EQ(Log().size(), 7);  // every window was asked except the one that does not answer
    EXPECT_EQ(Log().last(), QStringLiteral("f_edit#2 Rinfresca"));
    // Tables are walked before maps, so 3021 is met first and is the error reported. The map's own
    // failure, 438, shows in the second half, once table 9 no longer fails.
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Error 3021 - refresh failed")});

    // A nested refresh (a window that writes and refreshes) reports once too.
    views.of(ViewKind::Table)[0]->fail_refresh.reset();
    views.of(ViewKind::Editor)[0]->on_refresh = [](TestView&) {
        // The nested refresh reaches this same editor again. The flag makes the callback return at
        // that second entry; without it the refreshes would nest without end.
        static bool nested = false;
        if (nested) return;
        nested = true;
        Refresh_all_views();
        nested = false;
    };
    world.dialogs->prompts.clear();
    world.dialogs->answerMessage(platform::Answer::Ok);
    Refresh_all_views();
    // The silent map fails in the nested walk and in the outer one, yet a single message comes
    // out.
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("Error 438 - Object doesn't support this property or method")});
}

TEST_F(Refresh, RunsInOneTransactionOfTheSession) {
    openMixed();
    int in_transaction = 0;
    for (auto& v : views.all)
        v->on_refresh = [&](TestView&) { in_transaction += GLB_db->inTransaction() ? 1 : 0; };
    // A window that writes while it refreshes: the write is committed at the end.
    views.of(ViewKind::Calendar)[0]->on_refresh = [&](TestView&) {
        // This callback replaces the one the loop gave the calendar, so it has to add its own
        // count, or the total would stop at 7.
        in_transaction += GLB_db->inTransaction() ? 1 : 0;
        GLB_db->execute(QStringLiteral("insert into repos (collection, cat, item_title) values ('Agenda', 'Work', '-')"));
    };
    Refresh_all_views();
    EXPECT_EQ(in_transaction, 8);
    EXPECT_FALSE(GLB_db->inTransaction());
    // A second connection sees committed rows alone, so a count of 2, the fixture's item and the
    // calendar's row, shows that the insert was committed.
    auto other = platform::Database::open(path);
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from repos")).toLongLong(), 2);
    other->close();

    // Without a session the views are still refreshed.
    Close_session();
    Log().clear();
    // The callbacks use GLB_db, so they are taken off before the refresh that runs with no
    // session.
    for (auto& v : views.all) v->on_refresh = nullptr;
    Refresh_all_views();
    EXPECT_EQ(Log().size(), 8);
}

TEST_F(Refresh, ActiveFormAttributes) {
    openMixed();
    for (auto& v : views.all) {
        // The number tells the kinds apart: below, maps answer 40, tables 41, editors 42, the
        // calendar 45 and the tree 47.
        v->item = 40 + static_cast<int>(v->kind());
        v->query.sql = QStringLiteral("select from ") + Form_name(v->kind());
        v->query.slot = 3;
        v->map_text = QStringLiteral("text");
        if (v->kind() == ViewKind::TagMap) v->query.kind = HandedList::Categories;
    }
    // Opened after the loop, so it gets none of the texts set there, just the item number and slot
    // given here.
    Open_random_map();
    views.last(ViewKind::RandomMap)->item = 7;
    views.last(ViewKind::RandomMap)->query.slot = 0;
    // form and slot choose the active form; the other fields hold the wanted answer. Where nothing
    // answers, that is item 0, an empty query and slot 45.
    struct Case {
        const char* form;
        int slot;
        bool answered;
        qint64 item;
        const char* sql;
        int collection_slot;
    };
    // The calendar gives its own item number, but a fixed query and slot 0 in place of the ones
    // set above. The pad is open and still gets no answer.
    const Case cases[] = {
        {"f_tagmap", 2, true, 40, "select from f_tagmap", 3},
        {"F_TAGMAP", 3, false, 0, "", 45},  // no such open map
        {"f_gentabx", 9, true, 41, "select from f_gentabx", 3},
        {"f_gentabx", 5, false, 0, "", 45},
        {"f_edit", 2, true, 42, "select from f_edit", 3},
        {"f_storm", 1, true, 7, "", 0},
        {"f_tree", 0, true, 47, "select from f_tree", 3},
        {"f_calendar", 0, true, 45, "select * from repos where date_expiry is not null", 0},
        {"f_start", 0, false, 0, "", 45},
        {"f_pad", 0, false, 0, "", 45},
        {"", 0, false, 0, "", 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        GLB_active_form = QString::fromUtf8(c.form);
        GLB_active_slot = c.slot;
        // Starts from stale values, so that a field the call leaves untouched shows up, above all
        // when it returns false.
        ViewAttributes a{-1, {QStringLiteral("stale"), HandedList::Categories, -1}, QStringLiteral("stale"), true};
        EXPECT_EQ(Get_active_form_attributes(a), c.answered);
        EXPECT_EQ(a.item_nr, c.item);
        EXPECT_EQ(a.query.sql, QString::fromUtf8(c.sql));
        const bool map = c.answered && QByteArray(c.form) == "f_tagmap";
        EXPECT_EQ(a.query.kind, map ? HandedList::Categories : HandedList::Items);
        EXPECT_EQ(a.query.slot, c.collection_slot);
        const bool has_text = c.answered && QByteArray(c.form) != "f_calendar" && QByteArray(c.form) != "f_storm";
        EXPECT_EQ(a.map_text, has_text ? QStringLiteral("text") : QString());
    }
}

TEST_F(Refresh, AnyViewOpen) {
    EXPECT_FALSE(Any_view_open());
    Load_single_view(ViewKind::Calendar);
    Load_single_view(ViewKind::Tree);
    Load_single_view(ViewKind::Pad);
    Open_edit_form(3);
    // The calendar, the tree, the pad and an editor are open at this point, and none of them
    // counts.
    EXPECT_FALSE(Any_view_open());

    const std::function<void()> openers[] = {
        [] { Open_table_view(4); },
        [] { Open_tag_map(QStringLiteral("Agenda: x")); },
        [] { Open_random_map(); },
        [] { Load_single_view(ViewKind::MapList); },
        [] { Load_single_view(ViewKind::FileSearch); },
        [] {
            // Marks a random item as open by its slot flag alone, with no window behind it.
            GLB_random_item_new_slot = 2;
            GLB_random_item_in_use[2] = true;
        },
    };
    // Every opener has to be enough by itself, so all is shut again before the next one; a
    // leftover would make the next true meaningless.
    for (const auto& open : openers) {
        open();
        EXPECT_TRUE(Any_view_open());
        Close_all_windows();
        Close_all_windows();
        Unload_single_view(ViewKind::MapList);
        Unload_single_view(ViewKind::FileSearch);
        GLB_random_item_in_use[2] = false;
        EXPECT_FALSE(Any_view_open());
    }
}

}  // namespace
