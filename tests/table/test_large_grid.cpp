// A grid of more rows than one page: the first screen comes at once, its
// count in the caption once it is there, the other item numbers when they
// are needed, and rows are read by page.
#include <QScrollBar>

#include <future>

#include "store/table_query.h"

#include "tests/table/table_world.h"

using namespace table_test;

namespace {

// The number of rows a first screen's read tells: at once, or by its count.
qint64 countOf(GridFirstNumbers& first) {
    return first.total >= 0 ? first.total : first.count->take().value(0);
}

class LargeGrid : public TableTest {
protected:
    void SetUp() override {
        std::vector<ItemRow> rows;
        for (int i = 1; i <= 450; ++i)
            rows.push_back({.collection = "Money", .cat = QStringLiteral("Cat %1").arg(i % 3),
                            .title = QStringLiteral("item %1").arg(i, 4, 10, QLatin1Char('0')),
                            .seq = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))});
        Open_store(rows);
    }
};

TEST_F(LargeGrid, OpensOnTheFirstPageAndReadsTheRestByPage) {
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    QTRY_VERIFY(w->windowTitle() == QStringLiteral("Money (items found: 450)"));
    EXPECT_EQ(w->grid->model()->rowCount(), 450);
    EXPECT_FALSE(w->model->numbersComplete());
    const int pages = w->model->pagesRead();
    EXPECT_EQ(pages, 1);
    // The whole grid, row by row: one read per page of rows.
    const QStringList titles = Column(w, 7);
    EXPECT_EQ(titles.size(), 450);
    EXPECT_EQ(titles.value(0), QStringLiteral("item 0003"));  // "Cat 0" first, positions by number
    EXPECT_EQ(titles.value(449), QStringLiteral("item 0449"));
    EXPECT_TRUE(w->model->numbersComplete());
    EXPECT_EQ(w->model->pagesRead(), 3);
    w->grid->verticalScrollBar()->setValue(w->grid->verticalScrollBar()->maximum());
    w->grid->viewport()->repaint();
    EXPECT_EQ(w->model->pagesRead(), 3);
    // The rest of the numbers also come by themselves once the window is idle.
    f_gentabx* again = Open(5);
    ASSERT_NE(again, nullptr);
    QTRY_VERIFY(again->model->numbersComplete());
}

TEST_F(LargeGrid, AnswersKeysWhileTheRestOfTheNumbersAreRead) {
    // The read of the other numbers is held until the keys are answered.
    std::promise<void> go;
    const std::shared_future<void> gate = go.get_future().share();
    Set_grid_numbers_read_hook([gate] { gate.wait_for(std::chrono::seconds(30)); });
    f_gentabx* w = Open(5);
    Set_grid_numbers_read_hook({});
    ASSERT_NE(w, nullptr);
    QTRY_VERIFY(w->windowTitle() == QStringLiteral("Money (items found: 450)"));
    EXPECT_EQ(Title_shown(w), QStringLiteral("item 0003"));
    Key(w, Qt::Key_Down);
    Key(w, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(w->grid->currentIndex().row(), 2);
    EXPECT_EQ(Title_shown(w), QStringLiteral("item 0009"));
    EXPECT_FALSE(w->model->numbersComplete());
    go.set_value();
    QTRY_VERIFY(w->model->numbersComplete());
    EXPECT_EQ(w->grid->currentIndex().row(), 2);
    // The numbers, in the grid's order, as the grid's statement yields them.
    const QVector<qint64> expected = Table_item_numbers(Sql_handed(w), {});
    EXPECT_EQ(w->model->numbers(), expected);
    EXPECT_EQ(expected.size(), 450);
}

TEST_F(LargeGrid, ShowsTheFirstRowsBeforeTheirCountAndTheCountOnceThere) {
    // The count and the whole read are held: the first screen comes
    // without them, the caption without a count.
    std::promise<void> count_go, numbers_go;
    const std::shared_future<void> count_gate = count_go.get_future().share();
    const std::shared_future<void> numbers_gate = numbers_go.get_future().share();
    Set_grid_count_read_hook([count_gate] { count_gate.wait_for(std::chrono::seconds(30)); });
    Set_grid_numbers_read_hook([numbers_gate] { numbers_gate.wait_for(std::chrono::seconds(30)); });
    f_gentabx* w = Open(5);
    Set_grid_count_read_hook({});
    Set_grid_numbers_read_hook({});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Money"));
    EXPECT_EQ(Title_shown(w), QStringLiteral("item 0003"));
    EXPECT_EQ(w->grid->model()->rowCount(), TableGridModel::kPageRows);
    EXPECT_TRUE(w->b_edit->isEnabled());
    Key(w, Qt::Key_Down);
    EXPECT_EQ(Title_shown(w), QStringLiteral("item 0006"));
    // The count comes before the other numbers: the caption and the rows
    // the grid holds follow it.
    count_go.set_value();
    QTRY_VERIFY(w->windowTitle() == QStringLiteral("Money (items found: 450)"));
    EXPECT_EQ(w->grid->model()->rowCount(), 450);
    EXPECT_FALSE(w->model->numbersComplete());
    EXPECT_EQ(w->grid->currentIndex().row(), 1);
    numbers_go.set_value();
    const QStringList titles = Column(w, 7);
    EXPECT_EQ(titles.size(), 450);
    EXPECT_EQ(titles.value(449), QStringLiteral("item 0449"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Money (items found: 450)"));
}

TEST_F(LargeGrid, TheOtherNumbersAreReadAgainAfterTheirReadWasStoppedForAQuery) {
    // Each read is held, so that it is still under way when a query stops it.
    std::promise<void> go;
    const std::shared_future<void> gate = go.get_future().share();
    Set_grid_numbers_read_hook([gate] { gate.wait_for(std::chrono::seconds(30)); });
    f_gentabx* kept = Open(5);
    ASSERT_NE(kept, nullptr);
    const QVector<qint64> expected = Table_item_numbers(Sql_handed(kept), {});
    ASSERT_EQ(expected.size(), 450);
    // The query failed and the rows shown stay: the numbers come by themselves.
    kept->model->stopNumbersRead();
    Set_grid_numbers_read_hook({});
    kept->model->restartNumbersRead();
    QTRY_VERIFY(kept->model->numbersComplete());
    EXPECT_EQ(kept->model->numbers(), expected);
    // Needed at once: the whole grid, row by row.
    Set_grid_numbers_read_hook([gate] { gate.wait_for(std::chrono::seconds(30)); });
    f_gentabx* w = Open(5);
    Set_grid_numbers_read_hook({});
    ASSERT_NE(w, nullptr);
    // The count is not held: the grid holds every row once it is there.
    QTRY_VERIFY(w->windowTitle() == QStringLiteral("Money (items found: 450)"));
    EXPECT_FALSE(w->model->numbersComplete());
    w->model->stopNumbersRead();
    const QStringList titles = Column(w, 7);
    EXPECT_EQ(titles.size(), 450);
    EXPECT_EQ(titles.value(449), QStringLiteral("item 0449"));
    EXPECT_EQ(w->model->numbers(), expected);
    go.set_value();
}

TEST_F(LargeGrid, TheFirstScreenCountsTheRowsTheSessionSees) {
    // The count and the whole read run on further connections, begun ahead
    // of the window or beside the first numbers: they must read the rows of
    // the query asked, and the session's own open transaction must not be
    // hidden from the count.
    const GridQuery all = Build_grid_query(5, QStringLiteral("Money"), {}, {});
    GridFilters titled;
    titled.title = QStringLiteral("item 01");
    const GridQuery filtered = Build_grid_query(5, QStringLiteral("Money"), titled, {});
    struct Case {
        const char* name;
        const GridQuery* begun;  // the count begun ahead, if any
        const GridQuery* asked;
        bool in_transaction;
        qint64 total;
    };
    for (const Case& c : {Case{"alone", nullptr, &all, false, 450}, Case{"begun", &all, &all, false, 450},
                          Case{"begun for another query", &all, &filtered, false, 100},
                          Case{"begun for the filtered query", &filtered, &filtered, false, 100},
                          Case{"in a transaction", &all, &all, true, 451}}) {
        SCOPED_TRACE(c.name);
        if (c.begun) Begin_grid_reads(*c.begun);
        if (c.in_transaction) {
            GLB_db->beginTrans();
            GLB_db->execute(QStringLiteral("insert into repos (collection, cat, item_title, seq) "
                                           "values ('Money', 'Cat 1', 'item new', '000')"));
        }
        GridFirstNumbers first = Table_grid_first_numbers(*c.asked, true, TableGridModel::kPageRows);
        // Fewer rows than a screen need no whole read.
        const QVector<qint64> rest = first.rest ? first.rest->take() : first.first;
        const qint64 total = countOf(first);
        const QVector<qint64> expected = Table_item_numbers(c.asked->numbers_sql, c.asked->params);
        if (c.in_transaction) GLB_db->rollbackTrans();
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(first.first, expected.mid(0, TableGridModel::kPageRows));
        // The whole read begun ahead, or beside the count: the numbers the
        // session sees, or those the file holds.
        EXPECT_EQ(rest.size(), c.in_transaction ? 450 : c.total);
        if (!c.in_transaction) {
            EXPECT_EQ(rest, expected);
        }
    }
}

TEST_F(LargeGrid, TheCountIsOfTheRowsTheGridLists) {
    // The grid lists an item once for each order row of its category: the
    // program writes one at most, a file may hold two (of one name in other
    // letter cases too).
    GridFilters titled;
    titled.title = QStringLiteral("item 01");
    const struct {
        const char* name;
        const char* order_rows;
        qint64 all, filtered;
    } cases[] = {
        {"no order rows", "", 450, 100},
        {"one a category", "insert into cat_seq values ('Money', 'Cat 0', 2), ('Money', 'Cat 1', 1)", 450, 100},
        {"two for a category", "insert into cat_seq values ('Money', 'Cat 1', 1), ('Money', 'Cat 1', 3)", 600, 134},
        {"two in other cases", "insert into cat_seq values ('Money', 'Cat 2', 1), ('MONEY', 'cat 2', 3)", 600, 133},
        {"two of another collection", "insert into cat_seq values ('Notes', 'Cat 1', 1), ('Notes', 'Cat 1', 3)", 450, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GLB_db->execute(QStringLiteral("delete from cat_seq"));
        if (*c.order_rows) GLB_db->execute(QString::fromLatin1(c.order_rows));
        for (const auto& [filters, total] : {std::pair{GridFilters{}, c.all}, std::pair{titled, c.filtered}}) {
            for (const bool begun : {false, true}) {
                const GridQuery q = Build_grid_query(5, QStringLiteral("Money"), filters, {});
                if (begun) Begin_grid_reads(q);
                GridFirstNumbers first = Table_grid_first_numbers(q, true, TableGridModel::kPageRows);
                const QVector<qint64> listed = Table_item_numbers(q.numbers_sql, q.params);
                EXPECT_EQ(listed.size(), total);
                EXPECT_EQ(countOf(first), total);
                EXPECT_EQ(first.rest ? first.rest->take() : first.first, listed);
            }
        }
        // As the user sees it: the table's title and its rows.
        f_gentabx* w = Open(5);
        ASSERT_NE(w, nullptr);
        QTRY_VERIFY(w->windowTitle() == QStringLiteral("Money (items found: %1)").arg(c.all));
        EXPECT_EQ(w->grid->model()->rowCount(), c.all);
        EXPECT_EQ(Column(w, 7).size(), c.all);
        w->Frame()->close();
        QTRY_VERIFY(!GLB_table_loaded[5]);
    }
}

TEST_F(LargeGrid, TheNumbersReadByCategoryAreThoseOfTheQuery) {
    // The numbers of the grids in category order are read a category at a
    // time, the first screen and the whole read: they must list what the
    // query lists, also for names in other letter cases, items without a
    // collection or a category, categories with no or two order rows, and
    // items of equal keys.
    GLB_db->execute(QStringLiteral("delete from repos"));
    const char* const collections[] = {"Money", "MONEY", "Agenda", nullptr, "Zoo", "money"};
    const char* const cats[] = {"b", "B", "a", nullptr, "c", "d", "", "A"};
    const char* const seqs[] = {"", "2", "10", "002"};
    const char* const titles[] = {"t", "T", "u"};
    GLB_db->beginTrans();
    for (int i = 0; i < 400; ++i) {
        auto value = [](const char* text) { return text ? QVariant(QString::fromLatin1(text)) : QVariant(); };
        GLB_db->execute(QStringLiteral("insert into repos (collection, cat, seq, item_title) values (?, ?, ?, ?)"),
                        {value(collections[i % 6]), value(cats[i % 8]), value(seqs[i % 4]), value(titles[i % 3])});
    }
    GLB_db->commitTrans();
    GLB_db->execute(QStringLiteral("insert into cat_seq values ('Money', 'b', 2), ('money', 'A', 1), "
                                   "('Money', 'd', 0), ('MONEY', 'D', 5), ('Agenda', 'c', 3), ('Zoo', 'x', 1)"));
    for (const int slot : {kAllCollectionsSlot, 5}) {
        SCOPED_TRACE(slot);
        const GridQuery q = Build_grid_query(slot, QStringLiteral("Money"), {}, Grid_opening_sort(slot));
        ASSERT_NE(q.first_screen, GridQuery::FirstScreen::ByQuery);
        const QVector<qint64> whole = Table_item_numbers(q.numbers_sql, q.params);
        ASSERT_EQ(whole.size(), slot == kAllCollectionsSlot ? 434 : 234);  // the two order rows of "d"
        for (const int limit : {1, 5, 60, 200, 2000}) {
            SCOPED_TRACE(limit);
            EXPECT_EQ(Table_grid_first_page(q, true, limit), whole.mid(0, limit));
        }
        EXPECT_EQ(Table_grid_numbers(q, true), whole);
        EXPECT_EQ(Grid_numbers_read(q, true).take(), whole);
    }
}

TEST_F(LargeGrid, ItemsPastTheFirstPageAreFoundAndKept) {
    GLB_target_item_nr = 449;  // as the calendar hands an item over
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Title_shown(w), QStringLiteral("item 0449"));
    EXPECT_EQ(w->grid->currentIndex().row(), 449);
    // A saved change keeps the item current.
    Type(w->t_mark, QStringLiteral("x"));
    Key(w, Qt::Key_F12);
    EXPECT_EQ(Field(449, "mark"), QStringLiteral("x"));
    EXPECT_EQ(Title_shown(w), QStringLiteral("item 0449"));
    EXPECT_EQ(w->grid->currentIndex().row(), 449);
}

}  // namespace
