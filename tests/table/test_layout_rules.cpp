// The table window's layout in twips (content box, bands, filters under their
// columns, the hiding of narrow columns, the button row), the window's size
// bounds, and the rules of the item commands: the sum of bracketed numbers,
// item scripts, the key notation and the mail address of a contact.
#include <gtest/gtest.h>

#include "table/item_commands.h"
#include "table/table_layout.h"

namespace {

// A window of one collection without dates, with the usual columns.
TableLayoutInput plainWindow(double W = 9600, double H = 7200) {
    TableLayoutInput in;
    in.W = W;
    in.H = H;
    in.coll_idx = 5;
    in.column_count = 8;
    // Both lists are indexed by column number and agree with one another: a hidden column has
    // width 0 here. The tests below count on 3 being the mark, 7 the title and 8 the content.
    in.col_width = {0, 0, 1500, 450, 0, 0, 0, 2200, 1500, 0, 0};
    in.col_visible = {false, false, true, true, false, false, false, true, true, false, false};
    return in;
}

TEST(TableLayout, ContentBoxGrowsByAThirdAboveFiveThousandTwips) {
    const struct {
        double H, E, grid_height;
    } cases[] = {{4000, 0, 4000 - 2905}, {5000, 0, 5000 - 2905}, {5003, 1, 5003 - 2905 - 1}, {8000, 1000, 8000 - 2905 - 1000}};
    // E is a third of the height above 5000. 5003 gives 3 / 3 = 1 and 8000 gives 3000 / 3 = 1000,
    // so the expected values are whole numbers and can be compared exactly. The grid pays for the
    // growth: 8000 - 2905 - 1000 = 4095.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.H);
        const TableLayout L = Compute_table_layout(plainWindow(7000, c.H));
        ASSERT_TRUE(L.placed);
        EXPECT_EQ(L.E, c.E);
        EXPECT_EQ(L.t_item_content.height, 850 + c.E);
        EXPECT_EQ(L.grid.height, c.grid_height);
        // Bands: filter frame 450 high, edit frame 1360 + E, buttons end at H - 480.
        EXPECT_EQ(L.fra_filters.height, 450);
        EXPECT_EQ(L.fra_edit.height, 1360 + c.E);
        EXPECT_EQ(L.b_find.bottom(), c.H - 480);
    }
    TableLayoutInput dated = plainWindow(9600, 7200);
    // Dates need a taller edit frame, 1750 instead of 1360 before E is added, and the button row
    // ends 30 higher. The frame is compared with D.E itself because 2200, the height above 5000,
    // is not divisible by three.
    dated.with_dates = true;
    dated.column_count = 10;
    const TableLayout D = Compute_table_layout(dated);
    EXPECT_EQ(D.t_item_content.top, 795);
    EXPECT_EQ(D.fra_edit.height, 1750 + D.E);
    EXPECT_EQ(D.b_find.bottom(), 7200 - 510);
}

TEST(TableLayout, NarrowColumnsHideAtOneHundredFiftyTwips) {
    TableLayoutInput in = plainWindow();
    // The two widths stand on either side of the bound, which is inclusive: 150 hides the column
    // and sets its width to 0, while 151 stays as it is.
    in.col_width[7] = 150;
    in.col_width[8] = 151;
    const TableLayout L = Compute_table_layout(in);
    EXPECT_FALSE(L.col_visible[7]);
    EXPECT_EQ(L.col_width[7], 0);
    EXPECT_TRUE(L.col_visible[8]);
    EXPECT_EQ(L.col_width[8], 151);
    EXPECT_FALSE(L.t_filter_content.visible == false);  // the content filter follows its visible column
}

TEST(TableLayout, MinimisedWindowChangesNothing) {
    TableLayoutInput in = plainWindow();
    // A minimised window leaves the pass before the rule for narrow columns. The width of 100
    // would otherwise hide column 7 and become 0, so its survival shows that the input columns are
    // handed back untouched.
    in.minimized = true;
    in.col_width[7] = 100;
    const TableLayout L = Compute_table_layout(in);
    EXPECT_FALSE(L.placed);
    EXPECT_TRUE(L.col_visible[7]);
    EXPECT_EQ(L.col_width[7], 100);
}

TEST(TableLayout, CollectionControlsFollowTheCollectionColumn) {
    TableLayoutInput in = plainWindow();
    in.coll_idx = 45;
    in.all_collections = true;
    in.column_count = 10;
    in.col_visible[1] = true;
    // 270 is above the 150 at which a column hides, but the collection's filter and edit controls
    // have a bound of their own and need more than 270. At 270 the category label moves to the
    // left edge at 30.
    in.col_width[1] = 270;
    TableLayout L = Compute_table_layout(in);
    EXPECT_FALSE(L.t_filter_collection.visible);
    EXPECT_FALSE(L.look_filter_collection.visible);
    EXPECT_FALSE(L.t_collection.visible);
    EXPECT_FALSE(L.lab_collection.visible);
    EXPECT_EQ(L.lab_cat.left, 30);
    // Kept before L is computed again: this width belongs to the state without collection
    // controls, the one comparable with a window of one collection at the end of the test.
    const double all_cat_filter = L.t_filter_cat.width;
    in.col_width[1] = 271;
    L = Compute_table_layout(in);
    EXPECT_TRUE(L.t_filter_collection.visible);
    EXPECT_TRUE(L.t_collection.visible);
    // With the collection controls shown, the category label starts 60 after the collection's
    // look-up button instead of at the fixed 30.
    EXPECT_EQ(L.lab_cat.left, L.look_collection.right() + 60);
    // A window of one collection: no collection controls, a category filter 165 narrower.
    const TableLayout one = Compute_table_layout(plainWindow());
    EXPECT_FALSE(one.t_collection.visible);
    EXPECT_EQ(one.t_filter_cat.width, all_cat_filter - 165);
}

TEST(TableLayout, MarkFilterWidthFollowsTheMarkColumn) {
    const struct {
        double width;
        bool shown;
        double filter;
    } cases[] = {{99, false, 0}, {140, false, 0}, {151, true, 121}, {450, true, 420}};  // 150 or less: hidden column
    // A shown mark filter is 30 narrower than its column: 151 - 30 = 121 and 450 - 30 = 420. With
    // a hidden column the width is 0, not a negative number or a remainder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        TableLayoutInput in = plainWindow();
        in.col_width[3] = c.width;
        const TableLayout L = Compute_table_layout(in);
        EXPECT_EQ(L.t_filter_mark.visible, c.shown);
        EXPECT_EQ(L.t_filter_mark.width, c.filter);
    }
}

TEST(TableLayout, HiddenIdColumnGivesItsPlaceToTheReferenceDate) {
    TableLayoutInput in = plainWindow();
    in.coll_idx = 6;  // Journal: a hidden reference date comes back at 1100
    const TableLayout L = Compute_table_layout(in);
    EXPECT_FALSE(L.t_filter_id.visible);
    EXPECT_FALSE(L.t_item_id.visible);
    EXPECT_FALSE(L.lab_id.visible);
    // The input has column 6 hidden with width 0, so both the visibility and the 1100 come from
    // the layout pass and not from the caller.
    EXPECT_TRUE(L.col_visible[6]);
    EXPECT_EQ(L.col_width[6], 1100);
    // The Id controls are invisible but still get a position, which the reference date takes over.
    // A change that skips placing hidden controls would break this.
    EXPECT_EQ(L.t_filter_date_ref.left, L.t_filter_id.left);
    EXPECT_EQ(L.lab_date_ref.left, L.lab_id.left);
    // The lambda changes one field of the plain window, so the bold contacts follow from
    // collection 2 alone.
    EXPECT_TRUE(Compute_table_layout([] {
                    TableLayoutInput c = plainWindow();
                    c.coll_idx = 2;
                    return c;
                }())
                    .contacts_bold);
}

TEST(TableLayout, ButtonRowAndRightEndOfTheFilterRow) {
    TableLayoutInput in = plainWindow(9600, 7200);
    in.storm_visible = true;
    TableLayout L = Compute_table_layout(in);
    EXPECT_EQ(L.b_find.width, 1125);
    EXPECT_EQ(L.b_add.left, 255);
    EXPECT_EQ(L.grid.width, 9330);
    EXPECT_EQ(L.fra_filters.width, 9360);
    // The Clear button marks the right end of the filter row. The filters stop 60 before it, 7090
    // - 60 = 7030, which is the limit used in the checks below.
    EXPECT_EQ(L.b_clear.left, 7090);
    EXPECT_EQ(L.b_exit.left, L.b_storm.right());
    EXPECT_LE(L.t_filter_content.right(), 7030);
    // A title filter that would end beyond 7150 is cut back to end at 7030.
    in.col_width[7] = 9000;
    L = Compute_table_layout(in);
    EXPECT_EQ(L.t_filter_title.right(), 7030);
    // The title filter has used up the row, so the content filter shrinks to nothing instead of
    // getting a negative width or running under the Clear button.
    EXPECT_EQ(L.t_filter_content.width, 0);
    // Without the Storm button seven buttons share the row.
    in.storm_visible = false;
    L = Compute_table_layout(in);
    EXPECT_EQ(L.buttons, 7);
    // With Storm hidden, Exit closes up to Find and leaves no gap where the missing button stood.
    EXPECT_EQ(L.b_exit.left, L.b_find.right());
}

TEST(TableLayout, NegativeGridHeightEndsThePass) {
    // At a height of 2000 there is no growth, and the grid would get 2000 - 2905 = -905. The pass
    // reports this through failed and stops there.
    TableLayoutInput in = plainWindow(7000, 2000);
    const TableLayout L = Compute_table_layout(in);
    EXPECT_TRUE(L.failed);
    EXPECT_EQ(L.fra_edit.top, 0);  // nothing after the grid was placed
}

TEST(TableLayout, SizeBoundsLetTheMainWindowWin) {
    double w = 5000, h = 3000;
    // The first two arguments are changed in place. Both start below the minimum and are raised to
    // 7000 and 4000.
    Table_size_limits(w, h, 20000, 12000, 400);
    EXPECT_EQ(w, 7000);
    EXPECT_EQ(h, 4000);
    w = 9600, h = 7200;
    // The main window's bound is applied after the minimum: 6000 - 170 = 5830 stands although it
    // is below 7000. Swapping the two steps would let the table grow wider than the main window
    // allows.
    Table_size_limits(w, h, 6000, 12000, 400);
    EXPECT_EQ(w, 5830);
}

// ---- Sum of bracketed numbers --------------------------------------------------------

TEST(BracketSum, AddsNumbersInTheLocalesNotation) {
    const QLocale point(QLocale::English, QLocale::UnitedStates), comma(QLocale::Italian, QLocale::Italy);
    const struct {
        QStringList texts;
        QLocale locale;
        double total;
        QString shown;
    } cases[] = {
        {{"Rent [450]", "Food [120.5] [30]"}, point, 600.5, "Total = 600.5"},
        {{"[a[5]"}, point, 0, "Total = 0"},
        {{"never closed [12"}, point, 0, "Total = 0"},
        {{"[1.250,5]"}, comma, 1250.5, "Total = 1250,5"},
        {{"", "[ 3 ]", "[x] [4]"}, point, 7, "Total = 7"},
    };
    // One BracketSum runs through the texts of a case, so 450 + 120.5 + 30 gives 600.5. A bracket
    // reaches from its first "[" to the next "]": "[a[5]" holds "a[5", which is no number and adds
    // nothing. Blanks around a number are accepted, and the shown total has no thousands
    // separator.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts.join('|').toStdString());
        BracketSum sum;
        for (const QString& t : c.texts) Add_bracket_numbers(t, c.locale, sum);
        EXPECT_FALSE(sum.too_long);
        EXPECT_DOUBLE_EQ(sum.total, c.total);
        EXPECT_EQ(Bracket_total_text(sum.total, c.locale), c.shown);
    }
    BracketSum sum;
    // Sixteen digits are too long for a number. The flag is raised and the offending text is kept
    // without its brackets.
    Add_bracket_numbers(QStringLiteral("[1234567890123456] [1]"), point, sum);
    EXPECT_TRUE(sum.too_long);
    EXPECT_EQ(sum.long_text, QStringLiteral("1234567890123456"));
}

// ---- Item scripts ---------------------------------------------------------------------

TEST(ItemScript, LinesNeedTheirLineBreak) {
    // The start marker counts once its line is ended by a line break, so a marker alone gives an
    // empty script.
    EXPECT_TRUE(Parse_item_script(QStringLiteral("#SCRIPTSTART#")).isEmpty());
    const QVector<ScriptLine> lines = Parse_item_script(QStringLiteral(
        "notes first\r\n#scriptstart# ignored\r\nRUN=/usr/bin/editor a b\r\n\r\na comment\r\nwait=2.5\r\n"
        "WAIT=10/Untitled\r\nKEYS=hello~\r\nKEYS=never sent"));
    // Four lines remain: the notes, the rest of the marker's line, the blank line and the comment
    // are skipped, and the last KEYS is dropped because no line break follows it. The command
    // words are read in either case.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].kind, ScriptLine::Run);
    EXPECT_EQ(lines[0].text, QStringLiteral("/usr/bin/editor a b"));
    EXPECT_EQ(lines[1].kind, ScriptLine::Wait);
    EXPECT_DOUBLE_EQ(lines[1].seconds, 2.5);
    EXPECT_TRUE(lines[1].title.isEmpty());
    EXPECT_DOUBLE_EQ(lines[2].seconds, 10);
    EXPECT_EQ(lines[2].title, QStringLiteral("Untitled"));
    EXPECT_EQ(lines[3].kind, ScriptLine::Keys);
    EXPECT_EQ(lines[3].text, QStringLiteral("hello~"));
}

TEST(ItemScript, EndMarkerAndFormatError) {
    QVector<ScriptLine> lines =
        Parse_item_script(QStringLiteral("#SCRIPTSTART#\r\nRUN=a\r\n#ScriptEnd#\r\nRUN=b\r\n"));
    ASSERT_EQ(lines.size(), 1);
    lines = Parse_item_script(QStringLiteral("#SCRIPTSTART#\r\nWAIT=abc\r\nRUN=b\r\n"));
    // A wait that is not a number ends the parsing. The error entry carries the bad value, and the
    // RUN after it is not returned, so nothing behind the error can be executed.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].kind, ScriptLine::FormatError);
    EXPECT_EQ(lines[0].text, QStringLiteral("abc"));
}

TEST(KeyNotation, ReadsModifiersBracesAndRepeats) {
    QVector<KeyStroke> keys;
    QString error;
    ASSERT_TRUE(Parse_key_notation(QStringLiteral("a+b^(cd){ENTER}{TAB 2}~%{F4}{+}"), keys, error)) << error.toStdString();
    // The ten strokes are a, b, c, d, Return, Tab twice, Return, F4 and a literal plus. A modifier
    // covers the next key or the bracketed group, so Control holds for c and d and has ended at
    // {ENTER}.
    ASSERT_EQ(keys.size(), 10);
    EXPECT_EQ(keys[0].key, QStringLiteral("a"));
    EXPECT_TRUE(keys[1].shift);
    EXPECT_TRUE(keys[2].control);
    EXPECT_TRUE(keys[3].control);
    EXPECT_EQ(keys[4].key, QStringLiteral("Return"));
    EXPECT_FALSE(keys[4].control);
    EXPECT_EQ(keys[5].key, QStringLiteral("Tab"));
    EXPECT_EQ(keys[6].key, QStringLiteral("Tab"));
    EXPECT_EQ(keys[7].key, QStringLiteral("Return"));
    EXPECT_TRUE(keys[8].alt);
    EXPECT_EQ(keys[8].key, QStringLiteral("F4"));
    EXPECT_EQ(keys[9].key, QStringLiteral("+"));
    // An unknown key name, an open brace or bracket and a stray closing one each make the whole
    // text fail with a message.
    for (const char* bad : {"{NOSUCHKEY}", "{ENTER", "(ab", "a)", "}"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Parse_key_notation(QString::fromLatin1(bad), keys, error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(ContactMail, AddressAroundTheAtSign) {
    const struct {
        const char* content;
        const char* address;
    } cases[] = {{"mail:anna@example.org", "anna@example.org"},
                 {"Anna (anna@example.org), tel", "anna@example.org"},
                 {"anna@example.org, bob@x.y", "anna@example.org,"},
                 {"first line\r\nbob@x.y]rest", "bob@x.y"},
                 {"no address", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(Mail_address_around_at(QString::fromLatin1(c.content)), QString::fromLatin1(c.address));
    }
}

}  // namespace
