// A map's items: which rows are tags and in what order, the top map's
// collections, and the refresh that reloads a map after any change and builds
// its tags again only when they changed.
#include <QPlainTextEdit>
#include <sqlite3.h>

#include "frame/refresh.h"
#include "store/map_names.h"
#include "tagmap/current_tag.h"
#include "tests/tagmap/tagmap_world.h"

using namespace tagmap_test;

namespace {

// Adds no state to the base fixture. Its tests tell a rebuild from a mere reload by a side effect
// on the tags' colours, so the map needs no counter for it. A rebuild wipes the mark, so a test
// that checks again has to call Whiten again first.
class TagMapItems : public TagMapTest {
protected:
    // Paints every tag white: a refresh that builds the tags again gives them
    // their colours back, one that does not leaves them white.
    static void Whiten(f_tagmap* w) { w->m_set_black_and_white_Click(); }
    // Samples the first tag alone, so the map must hold at least one. It also relies on that tag's
    // own colour not being white.
    static bool Rebuilt(const f_tagmap* w) { return w->pan[1]->BackColor() != tagmap_current::kWhite; }
};

}  // namespace

TEST_F(TagMapItems, CategoryTagsAreRowsOfTheCategoryOrListingIt) {
    // The six rows cover the ways to match or miss: another letter case, a place in a comma list,
    // a longer word that contains the name, a heading row with underscores, and the same category
    // in another collection.
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "plain", .seq = "001"},
                {.collection = "Agenda", .cat = "work", .title = "lower", .seq = "002"},
                {.collection = "Agenda", .cat = "Home,Work", .title = "both", .seq = "003"},
                {.collection = "Agenda", .cat = "Homework", .title = "homework", .seq = "004"},
                {.collection = "Agenda", .cat = "Work", .title = " _____ Work _____", .seq = "000"},
                {.collection = "Books", .cat = "Work", .title = "other collection", .seq = "001"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Titles(w), (QStringList{"plain", "lower", "both"}));
    // The pattern in this stored query would also take in Homework, and the heading row has the
    // category Work itself. Neither is among the titles above, so the map's tags are not simply
    // the rows that this text selects.
    EXPECT_EQ(Attributes_of(w).query.sql,
              QStringLiteral("select * from repos where collection = 'Agenda' and cat like '*Work*' "
                             "order by seq,item_title"));
}

TEST_F(TagMapItems, CategoryNamesWithQuotesAndPatternCharactersFindTheirRows) {
    // Each category map shows its own rows, and nothing is written to keep it alive.
    const QStringList categories = {"Doctor's \"visits\"", "Mum's", "Ideas * ? [draft]", "100% #1", "***"};
    std::vector<ItemRow> rows;
    for (const QString& c : categories) rows.push_back({.collection = "Agenda", .cat = c, .title = c + " item"});
    // Read as a pattern, "Ideas * ? [draft]" would match this row: the star takes "x", the
    // question mark "y", and the bracket set its one letter "d". The row must stay out because the
    // name is compared as plain text.
    rows.push_back({.collection = "Agenda", .cat = "Ideas x y d", .title = "not matched by a pattern"});
    Open_store(rows);
    for (const QString& c : categories) {
        SCOPED_TRACE(c.toStdString());
        f_tagmap* w = Open(QStringLiteral("Agenda: ") + c);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Titles(w), QStringList{c + " item"});
    }
    // A row titled "-" is the filler that a map without rows gets. A count of 0 shows that the
    // five maps found their own rows, and that none came up empty and was given a filler.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where item_title = '-'")).toInt(), 0);
}

TEST_F(TagMapItems, PositionsSortByNumberPastNineHundredNinetyNine) {
    // Positions are stored as text. Compared as text they would run 002, 1000, 999; compared as
    // numbers they run 2, 999, 1000, which is the order expected below.
    Open_store({{.collection = "Agenda", .cat = "Long", .title = "thousand", .seq = "1000"},
                {.collection = "Agenda", .cat = "Long", .title = "two", .seq = "002"},
                {.collection = "Agenda", .cat = "Long", .title = "last of three digits", .seq = "999"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Long"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Titles(w), (QStringList{"two", "last of three digits", "thousand"}));
}

TEST_F(TagMapItems, JournalIsNewestFirstUnlessATitleIsNoDate) {
    // Titles carry dates in two forms, day/month/year and year-month-day. The Days category mixes
    // both, so sorting the text could not give newest first. The Notes category has one title that
    // is no date.
    Open_store({{.collection = "Journal", .cat = "Days", .title = "05/03/2026"},
                {.collection = "Journal", .cat = "Days", .title = "2026-12-01"},
                {.collection = "Journal", .cat = "Days", .title = "20/01/2025"},
                {.collection = "Journal", .cat = "Notes", .title = "12/02/2026"},
                {.collection = "Journal", .cat = "Notes", .title = "a thought"},
                {.collection = "Journal", .cat = "Notes", .title = "01/01/2026"}});
    f_tagmap* w = Open(QStringLiteral("Journal: Days"));
    ASSERT_NE(w, nullptr);
    // A Journal tag shows its title's date.
    EXPECT_EQ(Captions(w), (QStringList{"01/12/26 - ", "05/03/26 - ", "20/01/25 - "}));
    EXPECT_TRUE(world.dialogs->prompts.empty());

    // The answer is set before the map opens, because the message comes up during the opening.
    world.dialogs->answerMessage(platform::Answer::Ok);
    w = Open(QStringLiteral("Journal: Notes"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("The items order may be wrong because an item is not a valid date.")});
    // With one title that is no date the whole map gives up newest first, not just that item. 1
    // January now stands before 12 February, as the titles sort as text, and the undated title
    // comes last.
    EXPECT_EQ(Captions(w), (QStringList{"01/01/26 - ", "12/02/26 - ", "a thought"}));
}

// Runs the same body once per collection name listed in the instantiation below, and inherits the
// store and the helpers of the item tests.
class TagMapChronology : public TagMapItems, public ::testing::WithParamInterface<const char*> {};

TEST_P(TagMapChronology, OrdersByTheNumberOfItsTitles) {
    const char* collection = GetParam();
    // The positions 001 to 003 contradict the years on purpose. Order by position would begin with
    // 1900, and order by text would put "1900 a" before "800 c". Only the leading number, sign
    // included, gives -50, 800, 1900.
    Open_store({{.collection = collection, .cat = "Years", .title = "1900 a", .seq = "001"},
                {.collection = collection, .cat = "Years", .title = "-50 b", .seq = "002"},
                {.collection = collection, .cat = "Years", .title = "800 c", .seq = "003"}});
    f_tagmap* w = Open(QString::fromLatin1(collection) + QStringLiteral(": Years"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Titles(w), (QStringList{"-50 b", "800 c", "1900 a"}));
}
INSTANTIATE_TEST_SUITE_P(Chronologies, TagMapChronology, ::testing::Values("World chrono", "Zedozada chrono"));

TEST_F(TagMapItems, CollectionMapShowsCategoriesInTheirStoredOrder) {
    // Five rows give four tags: the two Mid rows share one, and "Home, Work" stays a single
    // category here although the category maps treat it as a list.
    Open_store({{.collection = "Agenda", .cat = "Zeta", .title = "z"},
                {.collection = "Agenda", .cat = "Alpha", .title = "a"},
                {.collection = "Agenda", .cat = "Mid", .title = "m"},
                {.collection = "Agenda", .cat = "Home, Work", .title = "hw"},
                {.collection = "Agenda", .cat = "Mid", .title = "m2"}});
    // Alpha and "Home, Work" get no row here, which makes them the categories without a position.
    // Zeta before Mid is the reverse of their order by name, so the stored numbers must be what
    // decides.
    Sql(QStringLiteral("insert into cat_seq (collection, cat, seq) values ('Agenda', 'Zeta', 1), ('Agenda', 'Mid', 2)"));
    f_tagmap* w = Open(QStringLiteral("Agenda"));
    ASSERT_NE(w, nullptr);
    // Categories without a position first, by name; then by position.
    EXPECT_EQ(Titles(w), (QStringList{"Alpha", "Home, Work", "Zeta", "Mid"}));
    // A category tag hands no item to other views.
    for (int i = 1; i <= 4; ++i) {
        w->Select_tag(i);
        EXPECT_EQ(Current_item(w), 0);
    }
}

TEST_F(TagMapItems, TopMapListsVisibleCollectionsInSlotOrder) {
    Open_store();
    GLB_mind_mgt = false;
    // Two separate reasons to leave a collection out: slot 3 is available but hidden, slot 5 is
    // not available at all.
    GLB_coll_visible[3] = false;
    GLB_coll_available[5] = false;
    f_tagmap* w = Open(kTopMapName);
    ASSERT_NE(w, nullptr);
    QStringList expected;
    // The expected list is built from the same global tables that the program uses, so it follows
    // a change of the collection names. Slots marked in GLB_coll_mind_mgt are skipped because
    // GLB_mind_mgt is off at this point.
    for (int k = 1; k <= 44; ++k)
        if (GLB_coll_available[k] && k != 3 && !GLB_coll_mind_mgt[k]) expected << GLB_coll_name[k];
    // Compares just as many titles as there are expected collections, so tags that follow them do
    // not matter here.
    EXPECT_EQ(Titles(w).mid(0, expected.size()), expected);
    EXPECT_FALSE(Titles(w).contains(QStringLiteral("World chrono")));
    EXPECT_FALSE(Titles(w).contains(QStringLiteral("All collections")));

    // The map is opened again after the switch, and the checks below look at that second opening.
    GLB_mind_mgt = true;
    w = Open(kTopMapName);
    EXPECT_TRUE(Titles(w).contains(QStringLiteral("World chrono")));
    // Pins the place as well as the presence: the collection appears directly behind Encyclopedia
    // and is not appended at the end.
    EXPECT_EQ(Titles(w).indexOf(QStringLiteral("World chrono")), Titles(w).indexOf(QStringLiteral("Encyclopedia")) + 1);
}

TEST_F(TagMapItems, RefreshShowsASavedItemAndKeepsAnUnchangedMap) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 3));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    // The first refresh runs with nothing changed. It proves that white tags survive a refresh,
    // without which the later checks for a rebuild would mean nothing.
    Whiten(w);
    Refresh_all_views();
    EXPECT_FALSE(Rebuilt(w));

    // The stored title stays "item 2"; the caption changes because an item with content is marked
    // with "~". That change of caption is what makes the tags be built again.
    Sql(QStringLiteral("update repos set item_content='now with content' where item_title='item 2'"));
    Refresh_all_views();
    EXPECT_TRUE(Rebuilt(w));
    EXPECT_EQ(w->pan[2]->text(), QStringLiteral("~item 2"));
    QTest::keyClick(w->pan_pan, Qt::Key_F9);  // the preview box shows the new content
    w->Select_tag(2);
    EXPECT_EQ(w->Edit_box->toPlainText(), QStringLiteral("now with content"));

    // The rebuild just checked gave the tags their colours back, so they are painted white once
    // more before the next change.
    Whiten(w);
    Sql(QStringLiteral("insert into repos (collection, cat, item_title, seq) values ('Agenda', 'Work', 'item 4', '004')"));
    Refresh_all_views();
    EXPECT_TRUE(Rebuilt(w));
    EXPECT_EQ(Titles(w).mid(0, 4), (QStringList{"item 1", "~item 2", "item 3", "item 4"}));
}

// A map beside an item of twenty megabytes no longer reads that content
// again at each refresh (a save anywhere): a letter changed in the middle of
// the huge content, or its first line, still reaches the preview and the
// caption.
TEST_F(TagMapItems, AHugeContentDoesNotHoldUpTheRefreshOfItsMap) {
    QString log;
    for (int i = 0; i < 200000; ++i)
        log += QStringLiteral("%1 a line of the log, one of two hundred thousand in twenty megabytes....\r\n")
                   .arg(i, 6, 10, QLatin1Char('0'));
    Open_store({{.collection = "Agenda", .cat = "Log", .title = "short", .content = "s", .seq = "001"},
                {.collection = "Agenda", .cat = "Log", .title = "log", .content = log, .seq = "002"},
                {.collection = "Agenda", .cat = "Work", .title = "elsewhere"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Log"));
    ASSERT_NE(w, nullptr);
    // A save elsewhere refreshes the map; the huge content is left as held.
    Sql(QStringLiteral("update repos set item_title=? where collection='Agenda' and cat='Work'"), {QStringLiteral("saved")});
    // The changed row belongs to another category, yet this map reloads too. Both of its tags must
    // keep the "~" that stands for content, even though the huge text did not change.
    Refresh_all_views();
    EXPECT_EQ(Titles(w), (QStringList{"~short", "~log"}));

    QTest::keyClick(w->pan_pan, Qt::Key_F9);
    w->Select_tag(2);
    // The checks below read the text of the preview box, so the box has to be open with the log
    // selected before the content changes.
    ASSERT_TRUE(w->fra_edit->isVisible());
    QString changed = log;
    changed[log.size() / 2 + 3] = QLatin1Char('X');  // same length, same start and end
    Sql(QStringLiteral("update repos set item_content=? where item_title='log'"), {changed});
    Refresh_all_views();
    EXPECT_TRUE(w->Edit_box->toPlainText().contains(QLatin1Char('X')));
    // A first line that begins with LINK= changes the mark in the caption from "~" to "^", so this
    // edit must reach the tag as well as the preview.
    Sql(QStringLiteral("update repos set item_content=? where item_title='log'"),
        {QStringLiteral("LINK=/tmp\r\n") + log});
    Refresh_all_views();
    EXPECT_EQ(Titles(w), (QStringList{"~short", "^log"}));
    EXPECT_TRUE(w->Edit_box->toPlainText().startsWith(QStringLiteral("LINK=/tmp")));
}

TEST_F(TagMapItems, ChangesThatDoNotShowDoNotRebuild) {
    // A Null content is empty and a reminder date added is no change of the
    // tags; a title whose case changed shows anew.
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    Whiten(w);
    // Writes an empty string where the row held Null. The two must compare as equal, or a save
    // that changes nothing visible would build the map again.
    Sql(QStringLiteral("update repos set item_content='' where item_title='item 1'"));
    Sql(QStringLiteral("update repos set date_remind='2026-04-01 10:00:00' where item_title='item 2'"));
    Refresh_all_views();
    EXPECT_FALSE(Rebuilt(w));
    // Only the letter case differs, so the comparison that decides on a rebuild has to be case
    // sensitive, unlike the matching of category names.
    Sql(QStringLiteral("update repos set item_title='ITEM 2' where item_title='item 2'"));
    Refresh_all_views();
    EXPECT_TRUE(Rebuilt(w));
    EXPECT_EQ(w->pan[2]->text(), QStringLiteral("ITEM 2"));
    Whiten(w);
    // Unlike the reminder date, an expiry date is part of the caption: 2026-04-01 is put before
    // the title as "01/04/2026 - ". The tags therefore have to be built again.
    Sql(QStringLiteral("update repos set date_expiry='2026-04-01 00:00:00' where item_title='item 1'"));
    Refresh_all_views();
    EXPECT_TRUE(Rebuilt(w));
    EXPECT_EQ(w->pan[1]->text(), QStringLiteral("01/04/2026 - item 1"));
}

TEST_F(TagMapItems, FillersVanishingFromTheEndNeedNoRebuild) {
    // Three tags and two fillers in the database; the fillers go.
    auto rows = Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 3);
    rows.push_back({.collection = "Agenda", .cat = "Work", .title = "-", .seq = "004"});
    rows.push_back({.collection = "Agenda", .cat = "Work", .title = "-", .seq = "005"});
    Open_store(rows);
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    // Filler rows in the database count as buttons at first: three items and two fillers make
    // five.
    ASSERT_EQ(Captions(w).size(), 5);
    Whiten(w);
    Sql(QStringLiteral("delete from repos where item_title='-'"));
    Refresh_all_views();
    EXPECT_FALSE(Rebuilt(w));
    // The five buttons remain although the database now holds three rows. The last two already
    // read "-", so leaving them in place shows the same picture as a rebuild would.
    EXPECT_EQ(Captions(w), (QStringList{"item 1", "item 2", "item 3", "-", "-"}));
    // The map holds three tags: END goes to the third.
    QTest::keyClick(w->pan_pan, Qt::Key_End);
    // The number of tags held is kept apart from the number of buttons. If End went by the buttons
    // it would land on 5, a filler with no row behind it.
    EXPECT_EQ(Highlighted(w), QList<int>{3});
    Whiten(w);

    // A real tag that vanished does.
    Sql(QStringLiteral("delete from repos where item_title='item 3'"));
    Refresh_all_views();
    EXPECT_TRUE(Rebuilt(w));
    EXPECT_EQ(Titles(w), (QStringList{"item 1", "item 2"}));
}

TEST_F(TagMapItems, EmptiedMapGetsAFillerOrClosesWhenAsked) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 1));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    // A category exists through its rows, so a map whose last row is gone would have nothing to
    // stand for. The refresh writes a "-" row to the database, not just to the screen.
    Sql(QStringLiteral("delete from repos"));
    Refresh_all_views();
    EXPECT_EQ(Captions(w), QStringList{QStringLiteral("-")});
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where cat='Work' and item_title='-'")).toInt(), 1);

    // Removes the filler written a moment ago, so the map is empty for a second time, now with the
    // other setting.
    Sql(QStringLiteral("delete from repos"));
    GLB_close_emptied_maps = true;
    Refresh_all_views();
    // The setting is global, so it is put back before the checks. The refresh above closed the
    // map, and w is not used after it.
    GLB_close_emptied_maps = false;
    EXPECT_EQ(Count_open_tag_maps(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos")).toInt(), 0);
}

TEST_F(TagMapItems, OpenMapKeepsLoadingPast200AndHoldsAtMost500) {
    // Starts exactly at 200 items, so the one added next is the first beyond that number. It must
    // load without a message.
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 200));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    Sql(QStringLiteral("insert into repos (collection, cat, item_title, seq) values ('Agenda', 'Work', 'item 201', '201')"));
    Refresh_all_views();
    EXPECT_EQ(Titles(w).value(201 - 1), QStringLiteral("item 201"));
    EXPECT_TRUE(world.dialogs->prompts.empty());

    {
        // Puts the 304 inserts into one transaction, which spares SQLite a commit for each row.
        // The commit comes before the refresh, and the block ends the transaction's life there.
        platform::Transaction t(*GLB_db);
        for (int i = 202; i <= 505; ++i)
            Sql(QStringLiteral("insert into repos (collection, cat, item_title, seq) values ('Agenda', 'Work', ?, ?)"),
                {QStringLiteral("item %1").arg(i), QStringLiteral("%1").arg(i)});
        t.commit();
    }
    world.dialogs->answerMessage(platform::Answer::Ok);
    Refresh_all_views();
    EXPECT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_TRUE(world.dialogs->messages().value(0).contains(QStringLiteral("500")));
    // Titles count from 0 and tags from 1, hence the subtraction. Items 501 to 505 are in the
    // database but beyond the limit.
    EXPECT_EQ(Titles(w).value(500 - 1), QStringLiteral("item 500"));
    EXPECT_GE(Captions(w).size(), 500);
    // The captions may number more than 500, but must stay strictly below the size of the item
    // vector.
    EXPECT_LT(Captions(w).size(), kItemVectorSize);
    // Said once.
    Refresh_all_views();
    // The map still has more rows than it can hold, so the second refresh meets the same condition
    // and must stay silent.
    EXPECT_EQ(world.dialogs->messages().size(), 1);
}

TEST_F(TagMapItems, RenamedMapTakesItsNewNameAtTheRefresh) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    Sql(QStringLiteral("update repos set cat='Job'"));
    // The old name is given in lower case while the map was opened as "Agenda: Work", so the
    // refresh must find the renamed map whatever the letter case. Both globals have to be set
    // during the refresh, and are cleared after it so that a later one does not rename again.
    GLB_renamed_from = QStringLiteral("agenda: work");
    GLB_renamed_to = QStringLiteral("Agenda: Job");
    Refresh_all_views();
    GLB_renamed_from.clear();
    GLB_renamed_to.clear();
    // It stores its place under its new name.
    EXPECT_NE(Param(QStringLiteral("Agenda: Job"), QStringLiteral("#width")), QStringLiteral("<none>"));
    EXPECT_EQ(Attributes_of(w).category, QStringLiteral("Job"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Job"));
    // The map reads its rows under the new category. Under the old one it would have found none
    // and been given a filler.
    EXPECT_EQ(Titles(w), (QStringList{"item 1", "item 2"}));
}

TEST_F(TagMapItems, ItemListsOfCollectionsAndCategories) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = " _____ Work _____", .seq = "000"},
                {.collection = "Agenda", .cat = "Work", .title = "call", .seq = "001"},
                {.collection = "Agenda", .cat = "Home,Work", .title = "mail", .seq = "002"},
                {.collection = "Agenda", .cat = "Homework", .title = "sums", .seq = "003"},
                {.collection = "Agenda", .cat = "Empty", .title = " _____ Empty _____"}});
    f_tagmap* collection = Open(QStringLiteral("Agenda"));
    ASSERT_NE(collection, nullptr);
    // The heading row is left out and takes no number, so counting starts at the first real item.
    // "mail" belongs through its list of categories; "sums" does not, as Homework is a different
    // name.
    EXPECT_EQ(collection->Get_item_list(QStringLiteral("Work")), QStringLiteral("1) call\r\n2) mail\r\n"));
    // A category with nothing but its heading row counts as empty.
    EXPECT_EQ(collection->Get_item_list(QStringLiteral("Empty")), QStringLiteral("[void]"));
    f_tagmap* top = Open(kTopMapName);
    ASSERT_NE(top, nullptr);
    // The same method lists categories when called on the top map. "Home,Work" is one entry there
    // and is not split into its parts.
    EXPECT_EQ(top->Get_item_list(QStringLiteral("Agenda")),
              QStringLiteral("1) Empty\r\n2) Home,Work\r\n3) Homework\r\n4) Work\r\n"));
}

TEST_F(TagMapItems, AmpersandsShowAsTheyStand) {
    Open_store({{.collection = "Agenda", .cat = "R&D", .title = "Salt & pepper", .seq = "001"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: R&D"));
    ASSERT_NE(w, nullptr);
    // Qt takes a single "&" in a button's text as the mark of a shortcut key, so the text doubles
    // it to show one.
    EXPECT_EQ(w->pan[1]->text(), QStringLiteral("Salt && pepper"));
    f_tagmap* c = Open(QStringLiteral("Agenda"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->pan[1]->text(), QStringLiteral("R&&D"));  // shown as it stands
    // An unchanged collection map with "&" in a name is not built again.
    c->m_set_black_and_white_Click();
    Refresh_all_views();
    // The button's text is "R&&D" and the stored name "R&D". A refresh that compared the two as
    // they are would find a difference each time and build the map again.
    EXPECT_EQ(c->pan[1]->BackColor(), tagmap_current::kWhite);
}

// A refresh of every view reads only the categories that can hold a map's
// tags: each map still shows every row of its category in any letter case,
// and those listing it among others.
TEST_F(TagMapItems, EveryOpenMapShowsTheSameTagsAfterARefreshOfEveryView) {
    // "Home, work " has a space on either side of the name, which must not count. The three forms
    // of Élan differ in the case of an accented letter, which SQLite's own case folding does not
    // cover because it handles ASCII letters only. "ÉLAN,Work" must appear in two maps.
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "plain", .seq = "001"},
                {.collection = "Agenda", .cat = "WORK", .title = "upper", .seq = "002"},
                {.collection = "Agenda", .cat = "Home, work ", .title = "listed", .seq = "003"},
                {.collection = "Agenda", .cat = "Homework", .title = "homework", .seq = "004"},
                {.collection = "Agenda", .cat = "Élan", .title = "élan 1", .seq = "001"},
                {.collection = "Agenda", .cat = "élan", .title = "élan 2", .seq = "002"},
                {.collection = "Agenda", .cat = "ÉLAN,Work", .title = "élan and work", .seq = "003"},
                {.collection = "Agenda", .cat = "Ideas * ? [draft]", .title = "idea", .seq = "001"},
                {.collection = "Agenda", .cat = "Ideas x y d", .title = "not an idea", .seq = "002"},
                {.collection = "Agenda", .cat = "100% #1", .title = "percent", .seq = "001"},
                {.collection = "Agenda", .cat = "Doctor's \"visits\"", .title = "visit", .seq = "001"}});
    const QStringList maps = {"Work", "Élan", "Ideas * ? [draft]", "100% #1", "Doctor's \"visits\""};
    QList<QStringList> shown;
    for (const QString& m : maps) {
        f_tagmap* w = Open(QStringLiteral("Agenda: ") + m);
        ASSERT_NE(w, nullptr) << m.toStdString();
        shown << Titles(w);
    }
    EXPECT_EQ(shown[0], (QStringList{"plain", "upper", "listed", "élan and work"}));
    EXPECT_EQ(shown[1], (QStringList{"élan 1", "élan 2", "élan and work"}));
    // A new item in each map: every map reloads and shows it after its own.
    for (const QString& m : maps)
        GLB_db->execute(QStringLiteral("insert into repos (collection, cat, seq, item_title) values ('Agenda', ?, '900', ?)"),
                        {m, m + QStringLiteral(" new")});
    // One refresh serves the five maps together. Position 900 puts each new item behind the map's
    // own rows.
    Refresh_all_views();
    for (int i = 0; i < maps.size(); ++i) {
        SCOPED_TRACE(maps[i].toStdString());
        f_tagmap* w = nullptr;
        // Looks the map up again by its name in the table of open maps, whose slots count from 1.
        // If it is not there, w stays null and the check below stops the test.
        for (int s = 1; s <= GLB_map_count; ++s)
            if (GLB_map_in_use[s] && GLB_map_colcat[s] == QStringLiteral("Agenda: ") + maps[i]) w = Tag_map_in_slot(s);
        ASSERT_NE(w, nullptr);
        // For Work this compares five titles, the four shown before and "Work new". A row lost or
        // gained by the shared reading would shift the list.
        EXPECT_EQ(Titles(w).mid(0, shown[i].size() + 1), shown[i] + QStringList{maps[i] + QStringLiteral(" new")});
    }
}

namespace {
// Kept outside the functions because SQLite calls the handler as a plain C function.
int engine_steps = 0;
// Returning 0 lets the statement go on; any other value would interrupt it.
int countSteps(void*) {
    ++engine_steps;
    return 0;
}
// The engine's work (in thousands of its steps) for a refresh of every view.
int Refresh_work() {
    engine_steps = 0;
    // Counting the engine's steps instead of time makes the result independent of the machine's
    // speed. Only work on this connection is counted, and the handler is taken off again after the
    // refresh so that later statements do not add to it.
    sqlite3_progress_handler(GLB_db->handle(), 1000, &countSteps, nullptr);
    Refresh_all_views();
    sqlite3_progress_handler(GLB_db->handle(), 0, nullptr, nullptr);
    return engine_steps;
}
}  // namespace

// Twelve open maps of a collection of thousands of items: the refresh after a
// change reads the collection's categories once, not once per map.
TEST_F(TagMapItems, OpenMapsOfALargeCollectionShareOneReadingInARefresh) {
    std::vector<ItemRow> rows;
    // Spreads 4000 rows over 40 categories, 100 in each. None of them is opened; they are there to
    // make a reading of the whole collection expensive next to the three rows of each map.
    for (int i = 1; i <= 4000; ++i)
        rows.push_back({.collection = "Agenda", .cat = QStringLiteral("Bulk %1").arg(i % 40), .title = QStringLiteral("bulk %1").arg(i)});
    for (int m = 1; m <= 12; ++m) {
        const auto items = Items("Agenda", QStringLiteral("Map %1").arg(m), 3, QStringLiteral("map %1 item").arg(m));
        rows.insert(rows.end(), items.begin(), items.end());
    }
    Open_store(rows);
    ASSERT_NE(Open(QStringLiteral("Agenda: Map 1")), nullptr);
    // Measured while one map is open, before the other eleven are, to give the cost of a single
    // reading.
    const int one_map = Refresh_work();
    for (int m = 2; m <= 12; ++m) ASSERT_NE(Open(QStringLiteral("Agenda: Map %1").arg(m)), nullptr);
    const int twelve_maps = Refresh_work();
    // If each map read the collection for itself, the work would be near twelve times that of one
    // map. The factor of 3 leaves room for what each map has to do on its own.
    EXPECT_LT(twelve_maps, 3 * one_map) << "one map: " << one_map << ", twelve maps: " << twelve_maps;
}
