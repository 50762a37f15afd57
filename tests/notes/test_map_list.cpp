// The map list: the maps of the store filtered as the user types, the list a
// tag map hands over, the open buttons, Esc, and its place.
#include "frame/refresh.h"
#include "frame/screen_geometry.h"
#include "notes/map_list.h"
#include "store/map_names.h"
#include "store/tagmap_rows.h"
#include "tests/notes/navigation_world.h"

using namespace notes_test;

namespace {

// Works the map list window over a small store. A test sets the globals the window reads on
// opening, shows it, uses its filter box, check box and buttons, then compares the entries, the
// caption and the requests gathered in opened. There are two ways in: Open_list gives a filter
// text with a count of zero, while a test that fills GLB_map_list and sets GLB_map_list_count gets
// exactly those keys. Either way the globals must be set before Show.
class MapList : public NavigationTest {
protected:
    void SetUp() override {
        // Seven items make five maps: "call" and "mail" share Agenda: Work, which is listed once,
        // and a category starting with ">" is a reference and gets no entry. Tests below count on
        // five, so a new row here changes their numbers.
        Open_navigation_store({
            {.collection = "Agenda", .cat = "Work", .title = "call"},
            {.collection = "Agenda", .cat = "Work", .title = "mail"},
            {.collection = "Agenda", .cat = "Home", .title = "paint"},
            {.collection = "Agenda", .cat = "> Agenda: Work", .title = "ref"},
            {.collection = "Ideas", .cat = "O'Neil", .title = "q"},
            {.collection = "Work", .cat = "Notes", .title = "n"},
            {.collection = "Books", .cat = "Novels", .title = "dune"},
        });
    }
    // The count of zero makes the window filter the store's maps by GLB_request_text instead of
    // showing handed keys. Callers check the result for null before they use it.
    f_list* Open_list(const QString& filter) {
        GLB_request_text = filter;
        GLB_map_list_count = 0;
        return Show<f_list>(ViewKind::MapList);
    }
    QString Caption(f_list* l) { return l->windowTitle(); }
};

}  // namespace

TEST_F(MapList, FilterNarrowsByCollectionOrCategoryIgnoringCase) {
    f_list* l = Open_list(QStringLiteral("work"));
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(GLB_map_list_open);
    EXPECT_TRUE(l->c_filter->isChecked());
    // Both halves of a key are searched: "work" is the category of the first entry and the
    // collection of the second. The reference category "> Agenda: Work" holds the word too and
    // still stays out.
    EXPECT_EQ(Entries(l->lista), (QStringList{"Agenda: Work", "Work: Notes"}));
    EXPECT_EQ(Caption(l), QStringLiteral("Maps - (found: 2)"));
    // The first row is current at once, so the open buttons have an entry to work on before the
    // user picks one.
    EXPECT_EQ(l->lista->currentRow(), 0);

    struct Case {
        const char* typed;
        bool checked;
        QStringList entries;
    };
    // Every map of the store in the order shown, which is also what an inactive filter must give
    // back.
    const QStringList all{"Agenda: Home", "Agenda: Work", "Books: Novels", "Ideas: O'Neil", "Work: Notes"};
    const Case cases[] = {
        {"", false, all},                             // emptied: every map, box unchecked
        {"   ", false, all},                          // blanks only: the box stays unchecked
        {"'", true, {"Ideas: O'Neil"}},               // a quote is a plain character
        {"*", true, {}},                              // so is a star
        {"NOV", true, {"Books: Novels"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from an emptied box, cleared by key events as a user would do it. For
        // the empty case no further key follows, so it tests the clearing itself.
        l->t_filter->selectAll();
        QTest::keyClick(l->t_filter, Qt::Key_Backspace);
        QTest::keyClicks(l->t_filter, QString::fromUtf8(c.typed));
        EXPECT_EQ(l->c_filter->isChecked(), c.checked);
        EXPECT_EQ(Entries(l->lista), c.entries);
        // The caption follows the filter as well: one for the quote, zero for the star, five when
        // the box is unchecked.
        EXPECT_EQ(Caption(l), QStringLiteral("Maps - (found: %1)").arg(c.entries.size()));
    }
    // Unchecking by hand lists every map and keeps the text.
    l->t_filter->setText(QStringLiteral("nov"));
    // A click toggles, so this relies on the box being checked while "nov" stands in the field.
    QTest::mouseClick(l->c_filter, Qt::LeftButton);
    EXPECT_FALSE(l->c_filter->isChecked());
    EXPECT_EQ(l->t_filter->text(), QStringLiteral("nov"));
    EXPECT_EQ(Entries(l->lista), all);
}

TEST_F(MapList, SelectedModeShowsTheHandedKeysSortedUntilTheFilterChanges) {
    GLB_map_list = {QStringLiteral("Work: Notes.n"), QStringLiteral("agenda: Work.call"), QStringLiteral("Books: Novels.x")};
    GLB_map_list_count = 3;
    f_list* l = Show<f_list>(ViewKind::MapList);
    ASSERT_NE(l, nullptr);
    // Sorting ignores case: by character code the small "agenda" would come last. The keys appear
    // as handed over, spelling included, and are not looked up in the store, which has no item "x"
    // in Books: Novels.
    EXPECT_EQ(Entries(l->lista), (QStringList{"agenda: Work.call", "Books: Novels.x", "Work: Notes.n"}));
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Maps - (found: 3)"));
    // Opening uses up the count, so a later opening does not show the same handed keys again.
    EXPECT_EQ(GLB_map_list_count, 0);
    EXPECT_FALSE(l->c_filter->isChecked());
    // A refresh of the views keeps the handed keys.
    Refresh_all_views();
    // Three and not five: the refresh has not replaced the handed keys with the maps of the store.
    EXPECT_EQ(l->lista->count(), 3);
    // None of the handed keys contains "home", so the match can only come from the store's maps:
    // typing leaves the handed list for good.
    QTest::keyClicks(l->t_filter, QStringLiteral("home"));
    EXPECT_EQ(Entries(l->lista), QStringList{"Agenda: Home"});
}

TEST_F(MapList, NewMapsAppearAfterTheViewsRefresh) {
    f_list* l = Open_list(QString());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->lista->count(), 5);
    // The row goes straight into the table without telling the window, so only the refresh below
    // can bring it into the list.
    Sql(QStringLiteral("insert into repos (collection, cat, item_title) values ('Books', 'Poetry', '-')"));
    EXPECT_EQ(l->lista->count(), 5);  // typing works on the maps in memory
    Refresh_all_views();
    EXPECT_TRUE(Entries(l->lista).contains(QStringLiteral("Books: Poetry")));
}

TEST_F(MapList, ButtonsOpenTheEntryItsCollectionAndTheTopViews) {
    // The filter leaves the single entry Books: Novels, which is current from the start and is
    // what the buttons act on.
    f_list* l = Open_list(QStringLiteral("novels"));
    ASSERT_NE(l, nullptr);
    QTest::mouseClick(l->b_open_item_map, Qt::LeftButton);
    QTest::mouseClick(l->b_open_collection_map, Qt::LeftButton);
    QTest::mouseClick(l->b_open_top_map, Qt::LeftButton);
    QTest::mouseClick(l->b_open_item_table, Qt::LeftButton);
    QTest::mouseClick(l->b_open_collection_table, Qt::LeftButton);
    QTest::mouseClick(l->b_open_top_table, Qt::LeftButton);
    // Each click adds one request, so the index below is the order of the clicks. The assertion
    // ends the test before a missing request could be read past the end.
    ASSERT_EQ(opened.size(), 6u);
    EXPECT_EQ(opened[0].colcat, QStringLiteral("Books: Novels"));
    EXPECT_EQ(opened[1].colcat, QStringLiteral("Books"));
    EXPECT_EQ(opened[2].colcat, kTopMapName);
    // Map requests carry a key in colcat, table requests a collection slot and a category filter.
    // The entry's table is filtered by "Novels", the collection's table has an empty filter.
    EXPECT_EQ(opened[3].slot, Collection_index(QStringLiteral("Books")));
    EXPECT_EQ(opened[3].cat_filter, QStringLiteral("Novels"));
    EXPECT_EQ(opened[4].slot, Collection_index(QStringLiteral("Books")));
    EXPECT_EQ(opened[4].cat_filter, QString());
    EXPECT_EQ(opened[5].slot, kAllCollectionsSlot);
    EXPECT_TRUE(GLB_map_list_open);  // the list stays open

    // With an empty list the map buttons do nothing and the table opens all collections.
    opened.clear();
    // No map matches, so there is no entry to act on. The map button adds nothing, and the one
    // request counted below is the table's.
    l->t_filter->setText(QStringLiteral("nothing like this"));
    QTest::mouseClick(l->b_open_item_map, Qt::LeftButton);
    QTest::mouseClick(l->b_open_collection_table, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].slot, kAllCollectionsSlot);
}

TEST_F(MapList, EscClosesAndThePlaceIsKept) {
    // Both stored values lie far outside the screen, so the window has to correct them when it
    // opens.
    Set_general_param(QStringLiteral("f_list_width"), QStringLiteral("999999"));
    Set_general_param(QStringLiteral("f_list_top"), QStringLiteral("50000"));
    f_list* l = Open_list(QString());
    ASSERT_NE(l, nullptr);
    const platform::TwipsRect r = platform::windowTwips(l->Frame());
    // The width must end up between 5500 twips and the usable screen less 1000. The 15 twips of
    // tolerance are one pixel at 96 dpi.
    EXPECT_LE(r.width, Usable_screen_width() - 1000 + 15);
    EXPECT_GE(r.width, 5500 - 15);
    QTest::keyClick(l->lista, Qt::Key_Escape);
    EXPECT_FALSE(GLB_map_list_open);
    EXPECT_EQ(Single_view(ViewKind::MapList), nullptr);
    EXPECT_FALSE(Get_general_param(QStringLiteral("f_list_width")).isEmpty());
    // The stored width has been overwritten, so the impossible value does not come back at the
    // next opening.
    EXPECT_NE(Get_general_param(QStringLiteral("f_list_width")), QStringLiteral("999999"));
}

TEST_F(MapList, CategoriesWithAPointOpenAsThemselves) {
    // "Agenda: Dr. Smith" read as a map name is the item "Smith" of
    // "Agenda: Dr": the list opens the category itself, in the table when no
    // map name carries it, and on the item a handed-over line names.
    for (const char* cat : {"Dr. Smith", "Dr", "etc."})
        Sql(QStringLiteral("insert into repos (collection, cat, item_title) values ('Agenda', ?, 'visit')"),
            {QString::fromUtf8(cat)});
    const int agenda = Collection_index(QStringLiteral("Agenda"));
    // All three new items are titled "visit", so only the category tells their numbers apart.
    auto nr_in = [this](const char* cat) {
        return Scalar(QStringLiteral("select item_nr from repos where cat = ? and item_title = 'visit'"),
                      {QString::fromUtf8(cat)})
            .toLongLong();
    };
    // The point in the filter matters: "Agenda: Dr" has none and drops out, leaving one entry. The
    // rows were added before the window opened, so no refresh is needed.
    f_list* l = Open_list(QStringLiteral("Dr."));
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(Entries(l->lista), QStringList{"Agenda: Dr. Smith"});
    QTest::mouseClick(l->b_open_item_map, Qt::LeftButton);
    QTest::mouseClick(l->b_open_item_table, Qt::LeftButton);
    l->t_filter->setText(QStringLiteral("etc"));
    QTest::mouseClick(l->b_open_item_map, Qt::LeftButton);
    QTest::mouseClick(l->b_open_item_table, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 4u);
    // Even the map button asks for a table here, since the name "Agenda: Dr. Smith" would be read
    // as an item of another category. The filter carries the whole category.
    EXPECT_EQ(opened[0].kind, ViewKind::Table);
    EXPECT_EQ(opened[0].slot, agenda);
    EXPECT_EQ(opened[0].cat_filter, QStringLiteral("Dr. Smith"));
    EXPECT_EQ(opened[1].cat_filter, QStringLiteral("Dr. Smith"));
    // Nothing follows the point in "etc.", so the name still stands for the category and opens as
    // a map.
    EXPECT_EQ(opened[2].kind, ViewKind::TagMap);
    EXPECT_EQ(opened[2].colcat, QStringLiteral("Agenda: etc."));
    EXPECT_EQ(opened[3].cat_filter, QStringLiteral("etc."));
    // The window is unloaded so that the next Show builds a new one, which reads the handed keys.
    Unload_single_view(ViewKind::MapList);

    // The other maps holding "visit", as a tag map hands them over.
    opened.clear();
    // The map that asks, Agenda: Dr, is left out of the result. The item numbers are filled in
    // beside the keys, because a key such as "Agenda: etc..visit" does not show clearly where the
    // category ends.
    GLB_map_list = Other_maps_with_title(QStringLiteral("visit"), QStringLiteral("Agenda"), QStringLiteral("Dr"),
                                         &GLB_map_list_items);
    // Without this count the window would ignore the keys and list the store's maps.
    GLB_map_list_count = static_cast<int>(GLB_map_list.size());
    l = Show<f_list>(ViewKind::MapList);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(Entries(l->lista), (QStringList{"Agenda: Dr. Smith.visit", "Agenda: etc..visit"}));
    QTest::mouseClick(l->b_open_item_map, Qt::LeftButton);
    QTest::mouseClick(l->b_open_item_table, Qt::LeftButton);
    l->lista->setCurrentRow(1);
    QTest::mouseClick(l->b_open_item_map, Qt::LeftButton);
    QTest::mouseClick(l->b_open_item_table, Qt::LeftButton);
    QTest::mouseClick(l->b_open_collection_map, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 5u);
    EXPECT_EQ(opened[0].kind, ViewKind::Table);
    EXPECT_EQ(opened[0].cat_filter, QStringLiteral("Dr. Smith"));
    // The request names the very item of the handed line, not just its category.
    EXPECT_EQ(opened[0].item, nr_in("Dr. Smith"));
    EXPECT_EQ(opened[1].cat_filter, QStringLiteral("Dr. Smith"));
    EXPECT_EQ(opened[2].kind, ViewKind::TagMap);
    EXPECT_EQ(opened[2].colcat, QStringLiteral("Agenda: etc."));
    EXPECT_EQ(opened[2].item, nr_in("etc."));
    EXPECT_EQ(opened[3].cat_filter, QStringLiteral("etc."));
    // From a handed key with an item, the collection button still takes the collection alone.
    EXPECT_EQ(opened[4].colcat, QStringLiteral("Agenda"));
    // Neither SetUp nor the inserts above add an item titled "-", so a count above zero would mean
    // that a click had created one.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where item_title = '-'")).toInt(), 0);
}
