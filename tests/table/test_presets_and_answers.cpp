// What other views hand to a table window (category, item, find text,
// scheduled items), the re-query that keeps the user's place, and the
// window's answers to the other views.
#include <QDir>
#include <QFile>

#include "frame/refresh.h"
#include "store/preference_values.h"
#include "store/table_rows.h"
#include "tests/table/table_world.h"

using namespace table_test;

namespace {

std::vector<ItemRow> rows() {
    // The place in this list is the item number in the store: "meeting" is item 2. The word "work"
    // occurs in the category or the title of all four rows, which the find test counts on.
    return {{.collection = "Agenda", .cat = "Work", .title = "report", .seq = "001"},
            {.collection = "Agenda", .cat = "Work", .title = "meeting", .seq = "002"},
            {.collection = "Agenda", .cat = "Home", .title = "garden work", .seq = "001"},
            {.collection = "Books", .cat = "Work", .title = "Manual", .itemId = "1"}};
}

class Presets : public TableTest {};

TEST_F(Presets, CategoryTableFiltersOnTheCategoryWithAnd) {
    Open_store(rows());
    // The text before the colon picks the collection and its window, the text after it becomes the
    // category filter.
    Open_category_table(QStringLiteral("Agenda: Work"));
    f_gentabx* w = Table_window(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->t_filter_cat->text(), QStringLiteral("Work"));
    EXPECT_TRUE(w->o_and->isChecked());
    // "garden work" is left out although its title contains the word, because the filter looks at
    // the category and that item is in Home. The Books item in Work belongs to another collection.
    EXPECT_EQ(Column(w, 7), (QStringList{"report", "meeting"}));
    EXPECT_TRUE(GLB_cat_filter.isEmpty());
}

TEST_F(Presets, TableAtAnItemMakesItCurrent) {
    Open_store(rows());
    // The argument is an item number, not a row. "meeting" is item 2 and ends up in row 1; in the
    // plain Agenda table it is row 2, behind the Home item.
    Open_table_at_item(2);
    f_gentabx* w = Table_window(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Title_shown(w), QStringLiteral("meeting"));
    EXPECT_EQ(w->grid->currentIndex().row(), 1);
    // The target is used up by the opening. A number left here would still be waiting when the
    // next table opens.
    EXPECT_EQ(GLB_target_item_nr, 0);
}

TEST_F(Presets, RequestTextGoesIntoTheFiltersWithOr) {
    struct Case {
        QString mode;
        QString collection_filter;
    };
    // An empty mode puts the text into the collection filter too, while "global_find" leaves that
    // filter empty. The other filters are the same in both cases.
    for (const Case& c : {Case{QString(), QStringLiteral("work")}, Case{QStringLiteral("global_find"), QString()}}) {
        SCOPED_TRACE(c.mode.toStdString());
        Open_store(rows());
        // The globals are set before the window opens because it reads them while loading and then
        // empties them, as the checks at the end of the pass show.
        GLB_request_text = QStringLiteral("work");
        GLB_table_mode = c.mode;
        f_gentabx* w = Open(45);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->t_filter_collection->text(), c.collection_filter);
        EXPECT_EQ(w->t_filter_cat->text(), QStringLiteral("work"));
        EXPECT_EQ(w->t_filter_title->text(), QStringLiteral("work"));
        EXPECT_EQ(w->t_filter_content->text(), QStringLiteral("work"));
        EXPECT_TRUE(w->o_or->isChecked());
        // With the filters joined by OR, three items match by their category Work and "garden
        // work" by its title, which makes four. Joined by AND, no item would match.
        EXPECT_EQ(w->windowTitle(), QStringLiteral("All collections (items found: 4)"));
        EXPECT_TRUE(GLB_request_text.isEmpty());
        EXPECT_TRUE(GLB_table_mode.isEmpty());
        // Each pass needs a fresh store and window, so the fixture is taken down by hand. The
        // framework calls TearDown once more after the test, so it has to bear a repeated call.
        TearDown();
    }
}

TEST_F(Presets, NewItemRequestAndItsMarker) {
    Open_store(rows());
    Open_collection(1, false, true, true, true);  // table and new item, "§new item§"
    f_gentabx* w = Table_window(1);
    ASSERT_NE(w, nullptr);
    // The request leaves the window in insert mode with the marker standing in the title filter.
    // The marker is no search text of the user and has to go when the edit ends.
    EXPECT_EQ(Mode_shown(w), QStringLiteral("ins"));
    EXPECT_EQ(w->t_filter_title->text(), QStringLiteral("§new item§"));
    Type(w->t_item_title, QStringLiteral("fresh"));
    Key(w, Qt::Key_F12);
    // Ending the edit empties the marker filters and shows every item.
    EXPECT_TRUE(w->t_filter_title->text().isEmpty());
    // Three Agenda items from the store plus the new one. A marker left in the filter would have
    // hidden the older three.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Agenda (items found: 4)"));
    EXPECT_EQ(Title_shown(w), QStringLiteral("fresh"));
}

TEST_F(Presets, RefreshKeepsTheCurrentItemWhereverItMoved) {
    Open_store(rows());
    f_gentabx* w = Open(1);
    ASSERT_NE(w, nullptr);
    // Rows are sorted by category and then by position: "garden work" in Home, then "report" 001
    // and "meeting" 002 in Work, so row 2 is "meeting".
    Click_row(w, 2);
    const QString shown = Title_shown(w);
    ASSERT_EQ(shown, QStringLiteral("meeting"));
    // Another view moves the item up its category, then every view refreshes.
    GLB_db->execute(QStringLiteral("update repos set seq='000' where item_title='meeting'"));
    Refresh_all_views();
    // Position 000 now sorts before 001, so "meeting" moves from row 2 to row 1. The selection
    // follows the item and not the row number.
    EXPECT_EQ(Column(w, 7), (QStringList{"garden work", "meeting", "report"}));
    EXPECT_EQ(Title_shown(w), shown);
    EXPECT_EQ(w->grid->currentIndex().row(), 1);

    // A filter that removes the current item keeps the place.
    Click_row(w, 1);
    world.clock->advanceMs(5000);
    w->t_filter_title->setText(QStringLiteral("r"));  // report, garden work
    // "meeting" has no r and drops out of the list. There is no item left to follow, so row 1
    // stays current and now holds "report".
    EXPECT_EQ(w->grid->currentIndex().row(), 1);
    EXPECT_EQ(Title_shown(w), QStringLiteral("report"));
}

TEST_F(Presets, AnswersToOtherViews) {
    const QString pictures = world.path(QStringLiteral("pics"));
    QDir().mkpath(pictures);
    Open_store({{.collection = "Agenda", .cat = "Photos", .title = "holiday", .content = "PICDIR=" + pictures}});
    f_gentabx* w = Open(1);
    ASSERT_NE(w, nullptr);
    ViewAttributes a;
    // Preset to a kind the window does not answer with, so that the check for Items below proves
    // the field was written.
    a.query.kind = HandedList::Categories;
    ASSERT_TRUE(Get_active_form_attributes(a));
    EXPECT_EQ(a.item_nr, 1);
    EXPECT_EQ(a.query.kind, HandedList::Items);
    // The query handed over yields the rows the grid shows.
    QStringList handed;
    // The query is run apart from the window and its titles are compared in order, so a lost
    // filter or sort order in the handed SQL would show.
    for (auto rs = GLB_db->openRecordset(a.query.sql); !rs->eof(); rs->moveNext())
        handed << rs->text(QStringLiteral("item_title"));
    EXPECT_EQ(handed, Column(w, 7));
    EXPECT_TRUE(a.query.sql.startsWith(QStringLiteral("Select item_nr,repos.collection")));
    EXPECT_EQ(a.query.slot, 1);
    EXPECT_EQ(a.map_text, QStringLiteral("Photos"));
    EXPECT_EQ(GLB_selected_folder, pictures);
    EXPECT_EQ(GLB_active_colcat, QStringLiteral("Agenda: Photos"));
    // The SQL handed over runs on its own.
    EXPECT_EQ(Open_shared_recordset(a.query.sql), 1);

    // The item last shown stays the answer when the grid empties.
    GLB_db->execute(QStringLiteral("delete from repos"));
    w->Refresh_table();
    // The number outlives its row: the store is empty, yet the answer is still 1. Whoever asks
    // must be prepared for an item that no longer exists.
    EXPECT_EQ(w->attributes().item_nr, 1);
    EXPECT_FALSE(w->fra_edit->isEnabled());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Agenda (items found: 0)"));
}

}  // namespace

namespace {

class Positions : public TableTest {};

// The moved item follows the one it was placed after; the others keep their
// order and the moved item's old number stays a gap.
TEST_F(Positions, RenumberingPlacesTheMovedItemAfterTheOther) {
    Open_store({{.collection = "Money", .cat = "Bank", .title = "one", .seq = "001"},
                {.collection = "Money", .cat = "Bank", .title = "two", .seq = "002"},
                {.collection = "Money", .cat = "Bank", .title = "three", .seq = "003"},
                {.collection = "Money", .cat = "Bank", .title = "four", .seq = "004"},
                {.collection = "Money", .cat = "Other", .title = "elsewhere", .seq = "009"},
                {.collection = "Money", .cat = "Bank", .title = "unplaced"}});
    // The third argument is the item to follow, the fourth the one that moves: "one" goes after
    // "three". The category is given in lower case and still matches "Bank".
    Renumber_category(QStringLiteral("Money"), QStringLiteral("bank"), Nr("three"), Nr("one"));
    auto seq = [this](const char* title) { return Field(Nr(QString::fromLatin1(title)), "seq"); };
    // An item without a position sorts first. The old order is unplaced 1, one 2, two 3, three 4,
    // four 5. Number 2 is left unused, "one" takes 5 behind "three", and "four" moves on to 6.
    EXPECT_EQ(seq("unplaced"), QStringLiteral("001"));
    EXPECT_EQ(seq("two"), QStringLiteral("003"));
    EXPECT_EQ(seq("three"), QStringLiteral("004"));
    EXPECT_EQ(seq("one"), QStringLiteral("005"));
    EXPECT_EQ(seq("four"), QStringLiteral("006"));
    // The other category of the same collection is not renumbered.
    EXPECT_EQ(seq("elsewhere"), QStringLiteral("009"));
}

TEST_F(Positions, PositionsPastNineHundredNinetyNineSortByNumber) {
    std::vector<ItemRow> rows;
    // Positions are padded to three digits, so item 7 gets "007", while 1000 and 1001 come out
    // with four.
    for (int i = 1; i <= 1001; ++i)
        rows.push_back({.collection = "Money", .cat = "Bank", .title = QStringLiteral("t%1").arg(i),
                        .seq = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))});
    Open_store(rows);
    // Sorted as text, "1000" would stand between "100" and "101", and t1000 would be numbered 101.
    // Sorted by number it keeps 1000, the moved t1 gets 1001 and t1001 moves on to 1002. The 1
    // that t1 held stays free, so t2 keeps 002.
    Renumber_category(QStringLiteral("Money"), QStringLiteral("Bank"), Nr("t1000"), Nr("t1"));
    EXPECT_EQ(Field(Nr("t1000"), "seq"), QStringLiteral("1000"));
    EXPECT_EQ(Field(Nr("t1"), "seq"), QStringLiteral("1001"));
    EXPECT_EQ(Field(Nr("t1001"), "seq"), QStringLiteral("1002"));
    EXPECT_EQ(Field(Nr("t2"), "seq"), QStringLiteral("002"));
}

}  // namespace

namespace {

class CurrentRecord : public TableTest {};

TEST_F(CurrentRecord, RunEntryAndPictureFolderFollowTheShownItem) {
    const QString with_pictures = world.path(QStringLiteral("pictures"));
    const QString without = world.path(QStringLiteral("empty"));
    QDir().mkpath(with_pictures);
    QDir().mkpath(without);
    // The temporary file object closes at the end of the statement and leaves an empty a.gif. That
    // is enough for the thumbnail entry, which depends on a picture file being there and not on
    // its content.
    QFile(with_pictures + QStringLiteral("/a.gif")).open(QIODevice::WriteOnly);
    Open_store({{.collection = "Money", .cat = "c", .title = "1 link", .content = "LINK=/tmp/file.pdf", .seq = "001"},
                {.collection = "Money", .cat = "c", .title = "2 plain", .content = "just words", .seq = "002"},
                {.collection = "Money", .cat = "c", .title = "3 folder", .content = "picdir=" + with_pictures + "/\r\n\r\n", .seq = "003"},
                {.collection = "Money", .cat = "c", .title = "4 empty folder", .content = "PICDIR=" + without, .seq = "004"}});
    GLB_mind_mgt = true;  // the random views' entries are shown
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    struct Case {
        int row;
        QString caption;
        bool thumbnails;
        QString folder;
    } cases[] = {{0, "Run current item (ENTER or double click)", false, ""},
                 {1, "Open current item (ENTER or double click)", false, ""},
                 {2, "Open current item (ENTER or double click)", true, with_pictures},
                 {3, "Open current item (ENTER or double click)", false, without}};
    // A LINK line turns the caption into Run, while a picture folder keeps Open. The third item's
    // folder is written with a lower-case key, a final slash and blank lines, and comes out
    // without them. An existing folder without pictures is still selected, but its thumbnail entry
    // is disabled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Click_row(w, c.row);
        EXPECT_TRUE(w->m_open_or_run_current_item->isVisible());
        EXPECT_EQ(w->m_open_or_run_current_item->text(), c.caption);
        EXPECT_EQ(w->m_open_random_map_with_thumbnails_from_directory->isEnabled(), c.thumbnails);
        EXPECT_EQ(GLB_selected_folder, c.folder);
        EXPECT_EQ(GLB_active_colcat, QStringLiteral("Money: c"));
    }
}

}  // namespace
