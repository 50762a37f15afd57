// The search syntax of the filter fields and the grid query built from them.
#include <gtest/gtest.h>

#include "platform/db.h"
#include "platform/error.h"
#include "store/session.h"
#include "store/table_query.h"
#include "store/table_search_condition.h"
#include "table/value_tests.h"
#include "tests/support/world.h"

namespace {

// Builds the expected text for one word, blanks at both ends included: cond("abc") gives "
// repos.item_title like '*abc*' ". The word goes in as it stands, so a case with a quote must pass
// it already doubled.
QString cond(const QString& x) { return QStringLiteral(" repos.item_title like '*") + x + QStringLiteral("*' "); }

// Each case pins one rule of the syntax. Connectors count in any letter case but only as whole
// words, so "brand new" stays one word. Brackets group only when the text has a connector: "(a)"
// alone is searched literally, while "(a) and (b)" gives two groups.
TEST(SearchCondition, SyntaxTable) {
    const QString f = QStringLiteral("repos.item_title");
    struct Case {
        QString text, expected;
    } cases[] = {
        {"abc", cond("abc")},
        {"  abc  ", cond("abc")},
        {"a and b", cond("a") + " and " + cond("b")},
        {"a AND b Or c", cond("a") + " and " + cond("b") + " or " + cond("c")},
        {"a and (b or c)", cond("a") + " and " + " ( " + cond("b") + " or " + cond("c") + " ) "},
        {"(a)", cond("(a)")},
        {"(a) and (b)", " ( " + cond("a") + " ) " + " and " + " ( " + cond("b") + " ) "},
        {"brand new", cond("brand new")},
        {"it's and x", cond("it''s") + " and " + cond("x")},
        {"*", " repos.item_title like '*[*]*' "},
        {"??", " repos.item_title like '*" + Sql_escape("??", true) + "*' "},
        {"a*b", cond("a*b")},
        {"   ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The comparison is exact, so the blanks count: two joined words have two blanks on each
        // side of the connector, one from cond and one from the connector itself.
        EXPECT_EQ(Build_search_condition(f, c.text), c.expected);
    }
}

TEST(SearchCondition, MalformedTextIsRefusedAsSyntaxError) {
    for (const char* text : {"a and (b or c", "a and b)", "a and and b", "a or and b", "(a and b) c", "a and ()",
                             "(a and b", "a (b) and c"}) {
        SCOPED_TRACE(text);
        try {
            // Reaching the line after this call means that the text was accepted; the failure is
            // recorded there and the loop goes on with the next text.
            Build_search_condition(QStringLiteral("f"), QString::fromUtf8(text));
            ADD_FAILURE() << "accepted";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.number(), platform::kErrSql);
        }
        // The overload that binds its words must refuse the same texts, so both forms are tried on
        // every one.
        QVariantList params;
        EXPECT_THROW(Build_search_condition(QStringLiteral("f"), QString::fromUtf8(text), params), platform::Error);
    }
}

TEST(SearchCondition, BoundFormBindsEveryWordAsPattern) {
    // The list starts with a value of its own to show that the builder appends: a caller may
    // already have bound earlier placeholders, and their order must hold.
    QVariantList params{QStringLiteral("before")};
    const QString sql = Build_search_condition(QStringLiteral("f"), QStringLiteral("x' or 1=1 and (b or *)"), params);
    EXPECT_EQ(sql, QStringLiteral(" f like ?  or  f like ?  and  (  f like ?  or  f like ?  ) "));
    // Values follow the order of the question marks. The quote in x' is not doubled, because a
    // bound value is no part of the SQL text, but a lone * still becomes [*] to stand for itself.
    EXPECT_EQ(params, (QVariantList{"before", "*x'*", "*1=1*", "*b*", "*[*]*"}));
}

// The bound conditions run against real rows: the words keep the program's
// LIKE meaning, ignoring case.
TEST(SearchCondition, BoundConditionSelectsTheRightRows) {
    testsupport::World world;
    const QString path = world.makeItemStore(
        QStringLiteral("s.zuk"),
        {{.collection = "Agenda", .cat = "c", .title = "Alpha beta"}, {.collection = "Agenda", .cat = "c", .title = "alpha gamma"},
         {.collection = "Agenda", .cat = "c", .title = "delta"}, {.collection = "Agenda", .cat = "c", .title = "50% off"},
         {.collection = "Agenda", .cat = "c", .title = "star * here"}});
    auto db = platform::Database::open(path);
    auto titles = [&db](const QString& text) {
        // A fresh list for each search, since the builder appends and the query has placeholders
        // only for this text's words.
        QVariantList params;
        const QString c = Build_search_condition(QStringLiteral("item_title"), text, params);
        auto rs = db->openRecordset(QStringLiteral("select item_title from repos where ") + c +
                                        QStringLiteral(" order by item_nr"),
                                    params);
        QStringList out;
        for (; !rs->eof(); rs->moveNext()) out << rs->text(QStringLiteral("item_title"));
        return out;
    };
    // ALPHA matches the first two rows; the bracketed group then drops "alpha gamma", which has
    // neither beta nor delta.
    EXPECT_EQ(titles("ALPHA and (beta or delta)"), QStringList{"Alpha beta"});
    EXPECT_EQ(titles("gamma or delta"), (QStringList{"alpha gamma", "delta"}));
    // Inside a word ? stands for one character, and a text made only of * looks for the star
    // itself, so the next search finds one row and not all five.
    EXPECT_EQ(titles("a?pha"), (QStringList{"Alpha beta", "alpha gamma"}));
    EXPECT_EQ(titles("*"), QStringList{"star * here"});
    EXPECT_EQ(titles("50%"), QStringList{"50% off"});
}

class GridQueryText : public ::testing::Test {
protected:
    testsupport::World world;  // fixes the locale for the date filter
};

TEST_F(GridQueryText, TitleFilterInOneCollection) {
    GridFilters f;
    f.title = QStringLiteral("abc");
    GridSort s;
    const GridQuery q = Build_grid_query(1, QStringLiteral("Agenda"), f, s);
    const QString base = Table_base_sql(1, QStringLiteral("Agenda"));
    // The base query has to end in a where clause, because the filters are appended to it with "
    // and ( ".
    EXPECT_TRUE(base.endsWith(QStringLiteral(" where repos.collection = 'Agenda' ")));
    EXPECT_EQ(q.sql, base + " and ( " + " " + " (" + cond("abc") + ") " + " )" + Grid_order_by(s));
    // filter_where holds the same conditions that stand between " and ( " and " )" in the full
    // query, without the sort.
    EXPECT_EQ(q.filter_where, " " + QStringLiteral(" (") + cond("abc") + ") ");
}

TEST_F(GridQueryText, ContactsWithoutFiltersSortsByTitle) {
    GridSort s;
    s.column = 7;
    const GridQuery q = Build_grid_query(2, QStringLiteral("Contacts"), GridFilters{}, s);
    // With no filter set the sort follows the base query directly; no empty " and ( )" is left
    // between them.
    EXPECT_EQ(q.sql, Table_base_sql(2, QStringLiteral("Contacts")) +
                         " order by item_title    ,repos.collection  ,cat_seq.seq   ,repos.cat  ,repos.seq  ,date_expiry  ");
    EXPECT_TRUE(q.filter_where.isEmpty());
}

TEST_F(GridQueryText, BaseQueriesByCollection) {
    // Without a single collection to select, "where 1=1" holds for every row and keeps a where
    // clause to which filters can be added.
    EXPECT_EQ(Table_base_sql(45, QString()),
              "Select item_nr,repos.collection,repos.cat,mark,item_id,repos.seq,date_ref,item_title,item_content, "
              "date_expiry, date_remind from repos left join cat_seq on repos.collection=cat_seq.collection and "
              "repos.cat=cat_seq.cat  where 1=1 ");
    EXPECT_EQ(Table_base_sql(3, "O'Brien"),
              "Select item_nr,repos.collection,repos.cat,mark,item_id,repos.seq,date_ref, item_title ,item_content "
              "from repos left join cat_seq on repos.collection=cat_seq.collection and repos.cat=cat_seq.cat "
              "where repos.collection = 'O''Brien' ");
}

TEST_F(GridQueryText, ConnectorsImageScheduledAndDate) {
    GridFilters f;
    f.mark = "x";
    f.title = "y";
    f.use_or = true;
    // The adjacent literals join into ")  OR  (": each filter keeps its own brackets, so an "or"
    // typed inside one field cannot mix with the connector between fields.
    EXPECT_TRUE(Build_grid_query(1, "Agenda", f, {}).filter_where.contains(") " " OR " " ("));
    f.use_or = false;
    EXPECT_TRUE(Build_grid_query(1, "Agenda", f, {}).filter_where.contains(") " " AND " " ("));

    GridFilters img;
    img.content = "%IMAGE%";
    EXPECT_EQ(Build_grid_query(1, "Agenda", img, {}).filter_where, " " + Image_condition());
    // Only the exact marker turns into the image condition. This text differs in case and has a
    // blank after it, so it is searched as ordinary text, trimmed.
    img.content = "%image% ";
    EXPECT_TRUE(Build_grid_query(1, "Agenda", img, {}).filter_where.contains("like '*%image%*'"));

    GridFilters sched;
    sched.scheduled_only = true;
    EXPECT_EQ(Build_grid_query(45, "All collections", sched, {}).filter_where, "  date_expiry is not null ");

    // The reference-date filter as the window reads it from the typed text.
    GridFilters date;
    EXPECT_TRUE(Text_to_date(QStringLiteral("31/12/2025"), date.date_from));
    EXPECT_EQ(Build_grid_query(6, "Journal", date, {}).filter_where, "  date_ref >= cvdate('2025-12-31 00:00:00')");
    // Clears the December date read above; otherwise it could still be there after the refused
    // text and produce a condition in the last check.
    date.date_from = QDateTime();
    EXPECT_FALSE(Text_to_date(QStringLiteral("31/13/2025"), date.date_from));
    EXPECT_TRUE(Build_grid_query(6, "Journal", date, {}).filter_where.isEmpty());
}

TEST_F(GridQueryText, SortDirectionAndNumericSorts) {
    GridSort s;
    s.column = 7;
    s.dir[7] = "DESC";
    // The direction set for the chosen column is applied to all the keys that follow it, not just
    // to the first.
    EXPECT_EQ(Grid_order_by(s),
              " order by item_title  DESC  ,repos.collection DESC ,cat_seq.seq DESC  ,repos.cat DESC ,repos.seq DESC "
              ",date_expiry DESC ");
    const GridQuery chrono = Build_grid_query(11, "World chrono", {}, s);
    EXPECT_TRUE(chrono.sql.contains(" order by val(item_title)  DESC "));
    // sql_plain keeps the textual sort key where sql wraps it in val().
    EXPECT_FALSE(chrono.sql_plain.contains("val("));
    s.column = 2;
    const GridQuery books = Build_grid_query(7, "Books", {}, s);
    EXPECT_FALSE(books.sql.contains("val("));  // item_id is not a key of this order
    s.column = 4;
    EXPECT_TRUE(Build_grid_query(7, "Books", {}, s).sql.contains(" order by val(item_id) "));
    EXPECT_TRUE(Build_grid_query(8, "Media", {}, s).numbers_sql.contains(" order by val(item_id) "));
}

TEST_F(GridQueryText, NumericSortLeavesAFilterTextAsTyped) {
    // A filter text that reads like the sort clause stays as typed; only the sort key turns numeric.
    GridFilters f;
    f.title = QStringLiteral("order by item_id");
    GridSort s;
    s.column = 4;
    const GridQuery q = Build_grid_query(7, QStringLiteral("Books"), f, s);
    // The expected ending is made from the sort clause alone. A replacement run over the whole
    // query would also change the filter's quoted words into "order by val(item_id)".
    const QString numeric = Grid_order_by(s).replace(" order by item_id ", " order by val(item_id) ");
    EXPECT_TRUE(q.sql.contains(QStringLiteral("like '*order by item_id*'"))) << q.sql.toStdString();
    EXPECT_TRUE(q.sql.endsWith(numeric)) << q.sql.toStdString();
    EXPECT_TRUE(q.numbers_sql.endsWith(numeric)) << q.numbers_sql.toStdString();
}

TEST(ValueTests, NumbersAndDates) {
    for (const char* yes : {"12", " -3.5 ", "1e3", "+7", ".5"}) EXPECT_TRUE(Is_numeric_text(yes)) << yes;
    for (const char* no : {"", "abc", "12abc", "1.2.3", "-"}) EXPECT_FALSE(Is_numeric_text(no)) << no;
    testsupport::World world;
    QDateTime d;
    // Asserted, not just expected, because the next line reads the date this call stores.
    ASSERT_TRUE(Text_to_date("31/12/1999 23:59:00", d));
    EXPECT_EQ(d, QDateTime(QDate(1999, 12, 31), QTime(23, 59)));
    // Day comes first and the two-digit year falls in this century: 01/02/03 is 1 February 2003.
    ASSERT_TRUE(Text_to_date("01/02/03", d));
    EXPECT_EQ(d.date(), QDate(2003, 2, 1));
    EXPECT_TRUE(Text_to_date("2026-03-01 10:00", d));
    // A day the month does not have is refused, not carried over into March.
    EXPECT_FALSE(Text_to_date("31/02/2000", d));
    EXPECT_FALSE(Text_to_date("hello", d));
}

}  // namespace
