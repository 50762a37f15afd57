// The rules of the tag maps that need no window: stored parameters, grid
// positions, the columns prompt's answers, double presses, which rows are a
// category's tags, and when a refresh builds the tags again.
#include <gtest/gtest.h>

#include "tagmap/current_tag.h"
#include "store/tagmap_rows.h"
#include "tagmap/items.h"
#include "tagmap/mouse.h"
#include "tagmap/params.h"
#include "tagmap/tag_rules.h"
#include "tests/support/world.h"

using namespace tagmap_params;

// A stored count outside one to ten is not clamped to the nearer end but falls back to 1, so "11"
// gives 1 and not 10. Inside the range a fraction is rounded with halves going to the even number:
// "2.5" gives 2 and "3.5" gives 4. Text after the number is ignored, as in "7abc".
TEST(TagMapParams, ColumnsAreOneToTenElseOne) {
    struct Case { const char* stored; bool present; int columns; };
    const Case cases[] = {{"0", true, 1},  {"11", true, 1}, {"word", true, 1}, {"10", true, 10}, {"3", true, 3},
                          {"2.5", true, 2}, {"3.5", true, 4}, {"-2", true, 1}, {"", false, 1}, {"7abc", true, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(Columns_value(QString::fromLatin1(c.stored), c.present), c.columns) << c.stored;
}

// The stored text is compared as text, not as a number: "-1.0" is off although it equals -1. A
// missing row means on while a row with an empty text means off, which is why presence is passed
// apart from the value.
TEST(TagMapParams, AutoSizeIsOnWithoutRowAndOnlyForMinusOne) {
    EXPECT_TRUE(Auto_size_value(QString(), false));
    EXPECT_TRUE(Auto_size_value(QStringLiteral("-1"), true));
    for (const char* v : {"0", "1", "", "yes", "-1.0"}) EXPECT_FALSE(Auto_size_value(QString::fromLatin1(v), true)) << v;
}

TEST(TagMapParams, NumbersAreTheLeadingNumberOfTheText) {
    EXPECT_EQ(Numeric_value(QStringLiteral("1234.5")), 1234.5);
    EXPECT_EQ(Numeric_value(QStringLiteral("800 twips")), 800);
    EXPECT_EQ(Numeric_value(QStringLiteral("abc")), 0);
    // Halves go to the even neighbour here too: 2.5 falls to 2, while 1249.5 rises to 1250.
    EXPECT_EQ(Integer_value(QStringLiteral("2.5")), 2);
    EXPECT_EQ(Integer_value(QStringLiteral("1249.5")), 1250);
    EXPECT_EQ(Integer_value(QStringLiteral("-1")), -1);
    EXPECT_EQ(Number_text(4500), QStringLiteral("4500"));
    EXPECT_EQ(Number_text(-30), QStringLiteral("-30"));
    EXPECT_EQ(Number_text(12.5), QStringLiteral("12.5"));
}

TEST(TagMapParams, RandomPlaceIsUpToNearly2000TwipsBeforeTheMiddle) {
    // Main window 9000 high, taskbar 450, window 5000: the middle offset is 1775.
    EXPECT_EQ(Random_top(9000, 450, 5000, 0.0), 1775 - 2000 + 1);
    // The offset is (9000 - 450 - 5000) / 2 = 1775. The draw adds 0.99995 * 2000 = 1999.9, cut to
    // 1999, so the highest place is 1775 itself and the lowest, with a draw of 0, is -224.
    EXPECT_EQ(Random_top(9000, 450, 5000, 0.99995), 1775 - 2000 + 1 + 1999);
    EXPECT_EQ(Random_left(12000, 2000, 0.5), 5000 - 2000 + 1 + 1000);
    EXPECT_EQ(Random_interval(0.0), 1000);
    // Both ends can be reached: a draw just under 1 must still give 1500. Multiplying it by 500
    // and cutting the fraction would stop at 1499.
    EXPECT_EQ(Random_interval(0.99999), 1500);
    EXPECT_EQ(Random_interval(0.3), 1150);
}

TEST(TagMapCurrentTag, IndexAndPositionGoColumnByColumn) {
    using tagmap_current::Index_of;
    using tagmap_current::Position_of;
    // Tags, columns and rows all count from one, so k = (col - 1) * rows + row. With 3 rows, tag 4
    // is (2 - 1) * 3 + 1: the top of column 2.
    struct Case { int k, col, row; };
    // 3 rows.
    for (const Case& c : {Case{1, 1, 1}, Case{3, 1, 3}, Case{4, 2, 1}, Case{6, 2, 3}, Case{7, 3, 1}}) {
        int col = 0, row = 0;
        Position_of(c.k, 3, col, row);
        EXPECT_EQ(col, c.col) << c.k;
        EXPECT_EQ(row, c.row) << c.k;
        // The way back is fed with the position just computed, so the two functions must stay
        // exact inverses of each other.
        EXPECT_EQ(Index_of(col, row, 3), c.k);
    }
}

// Rounding comes before the range check: "10.5" goes to the even 10 and is accepted, while "0.5"
// goes to 0 and is refused. Unlike a stored value, an answer out of range is refused instead of
// being turned into 1.
TEST(TagMapCurrentTag, ColumnsAnswerRoundsIntoOneToTen) {
    struct Case { const char* answer; bool ok; int columns; };
    const Case cases[] = {{"3", true, 3},    {"2.5", true, 2},  {"10.4", true, 10}, {" 4 ", true, 4},
                          {"0", false, 0},   {"11", false, 0},  {"-2", false, 0},   {"abc", false, 0},
                          {"10.5", true, 10}, {"0.5", false, 0}, {"1.5", true, 2}};
    for (const Case& c : cases) {
        int n = 0;
        EXPECT_EQ(tagmap_current::Columns_answer(QString::fromLatin1(c.answer), n), c.ok) << c.answer;
        // The number is compared for accepted answers only; what a refused answer leaves in it is
        // not fixed here.
        if (c.ok) {
            EXPECT_EQ(n, c.columns) << c.answer;
        }
    }
}

TEST(TagMapCurrentTag, ColoursByMapKind) {
    using namespace tagmap_current;
    EXPECT_EQ(Map_kind_color(true, false), 0xC0FFFF);
    EXPECT_EQ(Map_kind_color(false, true), 0xC0FFC0);
    EXPECT_EQ(Map_kind_color(false, false), 0xC0C0C0);
    EXPECT_EQ(kHighlight, 0xFFFFC0);
}

// The limit itself is excluded: 290 ms apart is a double press, 300 ms is not. Two presses at the
// same moment count, but a negative distance needs its own check, since -1 is also below 300.
TEST(TagMapMouse, DoublePressIsUnderThreeTenthsOfASecond) {
    using tagmap_mouse::Is_double_press;
    EXPECT_FALSE(Is_double_press(std::nullopt, 100));  // no single press before
    EXPECT_TRUE(Is_double_press(1000, 1290));
    EXPECT_TRUE(Is_double_press(1000, 1000));
    EXPECT_FALSE(Is_double_press(1000, 1300));
    EXPECT_FALSE(Is_double_press(1000, 999));  // a clock that went back
}

TEST(TagMapMouse, PressedTagReferenceAndOpenEntry) {
    using namespace tagmap_mouse;
    // With the flag set, the title becomes the category of the collection, joined by a colon.
    // Without it the title is an item, joined by a point to the full name of its map.
    EXPECT_EQ(Pressed_tag_reference(true, QStringLiteral("Agenda"), QStringLiteral("Agenda"), QStringLiteral("Work")),
              QStringLiteral("Agenda: Work"));
    EXPECT_EQ(Pressed_tag_reference(false, QStringLiteral("Agenda"), QStringLiteral("Agenda: Work"), QStringLiteral("Call")),
              QStringLiteral("Agenda: Work.Call"));
    EXPECT_EQ(Open_entry_caption(true, false, false), QStringLiteral("Open current collection (ENTER or double click)"));
    EXPECT_EQ(Open_entry_caption(false, true, false), QStringLiteral("Open current category (ENTER or double click)"));
    EXPECT_EQ(Open_entry_caption(false, false, true), QStringLiteral("Run current item (ENTER or double click)"));
    EXPECT_EQ(Open_entry_caption(false, false, false), QString());
}

// The category field is a list split at commas, whose elements are compared trimmed and without
// case. "Homework" contains the word but is another element. Only a title that is the complete
// heading, underscores on both sides, is left out; "_____ Work" is still a tag.
TEST(TagMapItems, CategoryTagsAreWholeElementsAndNotTheHeading) {
    using tagmap_items::Is_tag_of_category;
    const QString work = QStringLiteral("Work");
    struct Case { const char* cat; const char* title; bool tag; };
    const Case cases[] = {{"Work", "a", true},       {"work", "a", true},        {"Home,Work", "a", true},
                          {"home, WORK ", "a", true}, {"Homework", "a", false},   {"Work,Homework", "a", true},
                          {"Home", "a", false},       {"Work", " _____ Work _____", false},
                          {"Work", " _____ WORK _____", false}, {"Work", "_____ Work", true}};
    for (const Case& c : cases)
        EXPECT_EQ(Is_tag_of_category(QString::fromLatin1(c.cat), QString::fromLatin1(c.title), work), c.tag)
            << c.cat << " / " << c.title;
}

TEST(TagMapItems, QueriesQuoteTheirNamesAndOrderBySlot) {
    using namespace tagmap_items;
    EXPECT_EQ(Category_order(6), QStringLiteral(" order by cvdate(item_title) desc"));
    EXPECT_EQ(Category_order(11), QStringLiteral(" order by  val(item_title)"));
    EXPECT_EQ(Category_order(13), QStringLiteral(" order by  val(item_title)"));
    EXPECT_EQ(Category_order(1), QStringLiteral(" order by seq,item_title"));
    // Two kinds of quoting meet here. The apostrophe is doubled for the SQL string, and the
    // category's own * and ? go into brackets so that the like pattern takes them literally; the
    // outer stars remain wildcards. Such a pattern also finds "Homework" for "Work", a row that
    // Is_tag_of_category refuses.
    EXPECT_EQ(Category_map_sql(QStringLiteral("Bob's"), QStringLiteral("50% * off?"), Category_order(1)),
              QStringLiteral("select * from repos where collection = 'Bob''s' and cat like '*50% [*] off[?]*' "
                             "order by seq,item_title"));
    EXPECT_TRUE(Collection_categories_sql(QStringLiteral("O'Neil")).contains(QStringLiteral("repos.collection = 'O''Neil'")));
}

// The first argument is the tag as it was and the second as it is now. The copy is reset before
// most of the changes so that each one is judged alone; the reminder is added on top of the
// emptied content, which has just been shown not to count.
TEST(TagMapItems, ChangesThatCount) {
    using tagmap_items::MapTag;
    using tagmap_items::Tag_differs;
    const QDateTime d1(QDate(2026, 1, 2), QTime(9, 0)), d2(QDate(2026, 1, 3), QTime(9, 0));
    MapTag a{5, QStringLiteral("Call"), QString(), QStringLiteral("x"), QString(), d1, QDateTime(), d1};
    MapTag b = a;
    EXPECT_FALSE(Tag_differs(a, b));
    b.title = QStringLiteral("CALL");  // case does not count
    EXPECT_FALSE(Tag_differs(a, b));
    b = a;
    b.content = QString();  // Null and empty content are the same
    EXPECT_FALSE(Tag_differs(a, b));
    b.date_remind = d2;  // a reminder added does not count
    EXPECT_FALSE(Tag_differs(a, b));
    b = a;
    b.date_notified = d2;  // a notified date moved does
    EXPECT_TRUE(Tag_differs(a, b));
    b = a;
    b.date_expiry = QDateTime();  // an expiry removed does
    EXPECT_TRUE(Tag_differs(a, b));
    b = a;
    b.item_nr = 6;
    EXPECT_TRUE(Tag_differs(a, b));
    b = a;
    b.mark = QStringLiteral("m");
    EXPECT_TRUE(Tag_differs(a, b));
}

// The counts are the tags now and the tags before, followed by the captions that vanished. Going
// from 5 to 3 needs no rebuild if both lost tags were "-", but one real caption among them is
// enough to need it. A greater count needs it with nothing vanished, and the leading flag forces
// it even at equal counts.
TEST(TagMapItems, OnlyVanishedFillersNeedNoRebuild) {
    using tagmap_items::Needs_rebuild;
    const QString dash = QStringLiteral("-");
    EXPECT_FALSE(Needs_rebuild(false, 3, 5, {dash, dash}));
    EXPECT_TRUE(Needs_rebuild(false, 3, 5, {dash, QStringLiteral("Call")}));
    EXPECT_TRUE(Needs_rebuild(false, 6, 5, {}));
    EXPECT_FALSE(Needs_rebuild(false, 5, 5, {}));
    EXPECT_TRUE(Needs_rebuild(true, 5, 5, {}));
}

// A map name and an item reference share one notation: "Agenda: Work.Call" is the item Call of the
// map "Agenda: Work". A category "Work. Q1" would therefore read as an item of Work, so it has no
// map name of its own.
TEST(TagMapRules, CategoriesThatAMapNameCarries) {
    struct Case {
        const char* category;
        bool named;
    };
    // A point that ends the name or doubles stays in the category; any other
    // point, or a ">" after the start, makes the name one of an item or a reference.
    for (const Case& c : {Case{"Work", true}, Case{"Doctor's \"visits\"", true}, Case{"Ideas * ? [draft]", true},
                          Case{"Home,Work", true}, Case{"etc.", true}, Case{"x..y", true}, Case{"Work. Q1", false},
                          Case{"Dr. Smith", false}, Case{"v1.2", false}, Case{"a > b", false}}) {
        SCOPED_TRACE(c.category);
        EXPECT_EQ(tag_rules::Category_has_map_name(QStringLiteral("Agenda"), QString::fromUtf8(c.category)), c.named);
    }
}
