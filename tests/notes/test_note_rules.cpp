// The rules of the editor and the tree that need no window: line ends, the
// text search, the restored places, the layouts, the texts of print and drop,
// and the category keys.
#include <gtest/gtest.h>

#include "notes/note_rules.h"
#include "tests/support/world.h"

// Checks the calculations behind the editor and the tree on plain values, so a failure here points
// to a rule and not to a window. The box uses LF and the store CR LF; a lone CR also counts as a
// line end. Going to the box and back must neither double nor lose a line end, or each save would
// change the content.
TEST(NoteRules, ContentsAreStoredWithCrLfAndShownWithLf) {
    EXPECT_EQ(Text_for_box(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a\nb\nc\nd"));
    EXPECT_EQ(Text_for_store(QStringLiteral("a\nb")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(Text_for_store(Text_for_box(QStringLiteral("x\r\n\r\ny"))), QStringLiteral("x\r\n\r\ny"));
}

TEST(NoteRules, SearchWalksTheMatchesAndWrapsOnce) {
    const QString text = QStringLiteral("one ABC two abc");
    int pos = 0;
    // Positions count from one, and zero means not found. pos is read and updated by the call: it
    // carries the last match, so the next call searches behind it. Case is ignored, so "ABC" at 5
    // comes first.
    EXPECT_EQ(Find_text_from(text, QStringLiteral("abc"), pos), 5);
    EXPECT_EQ(Find_text_from(text, QStringLiteral("abc"), pos), 13);
    // Nothing follows the match at 13, so the search starts over and finds 5 again.
    EXPECT_EQ(Find_text_from(text, QStringLiteral("abc"), pos), 5);
    // A single match is found again and again.
    pos = 0;
    EXPECT_EQ(Find_text_from(text, QStringLiteral("two"), pos), 9);
    EXPECT_EQ(Find_text_from(text, QStringLiteral("two"), pos), 9);
    // Blanks are part of the string; a miss from the start is a miss.
    pos = 0;
    // The match begins at the blank, one place before the 9 found for "two".
    EXPECT_EQ(Find_text_from(text, QStringLiteral(" two"), pos), 8);
    pos = 3;
    // Starting in the middle, the search also covers the beginning before it reports zero.
    EXPECT_EQ(Find_text_from(text, QStringLiteral("zzz"), pos), 0);
}

TEST(NoteRules, RestoredPlacesFollowTheStoredTextsAndTheScreen) {
    const double W = 15000, H = 11000, main_width = 14000;
    struct Case {
        const char* name;
        bool sticky;
        QString h, w, t, l;
        Twips_box expected;
    };
    // The stored texts are given as height, width, top, left, but the expected box as left, top,
    // width, height. A note without a place lands at left 14000 - 3000 - 120 = 10880 and top
    // (11000 - 500 - 3000) / 2 = 3750. In the last case "abc" counts as 0 and "12x" as 12, the
    // empty top is centred at 5250, and the negative left is kept.
    const Case cases[] = {
        {"note without place", true, {}, {}, {}, {}, {main_width - 3000 - 120, (H - 500 - 3000) / 2, 3000, 3000}},
        {"editor without place", false, {}, {}, {}, {}, {0, 0, W, H - 500}},
        {"stored place", true, "2500", "3500", "100", "200", {200, 100, 3500, 2500}},
        {"far top and left", true, "2500", "3500", "45000", "99999", {0, 0, 3500, 2500}},
        {"too large", false, "99000", "99000", "10", "20", {20, 10, W, H - 500}},
        {"not a number", true, "abc", "12x", "", "-300", {-300, (H - 500 - 0) / 2, 12, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Twips_box r = Restore_edit_geometry(c.sticky, c.h, c.w, c.t, c.l, W, H, main_width);
        EXPECT_DOUBLE_EQ(r.left, c.expected.left);
        EXPECT_DOUBLE_EQ(r.top, c.expected.top);
        EXPECT_DOUBLE_EQ(r.width, c.expected.width);
        EXPECT_DOUBLE_EQ(r.height, c.expected.height);
    }
    // The tree follows the same limits: width 99999 is cut to 15000, left 50000 becomes 0, and a
    // missing height takes the full 10500.
    const Twips_box tree = Restore_tree_geometry({}, QStringLiteral("99999"), {}, QStringLiteral("50000"), W, H);
    EXPECT_DOUBLE_EQ(tree.width, W);
    EXPECT_DOUBLE_EQ(tree.left, 0);
    EXPECT_DOUBLE_EQ(tree.height, H - 500);
}

TEST(NoteRules, EditorLayoutKeepsItsControlsInsideTheWindow) {
    const Frame_allowance frame;
    for (bool sticky : {false, true}) {
        SCOPED_TRACE(sticky ? "note" : "editor");
        // Below the least size the layout is that of the least size.
        const Edit_layout small = Layout_edit_window(sticky, 100, 100, {0, 0, 900, 240}, {0, 0, 900, 240}, 180, frame);
        const Edit_layout least = Layout_edit_window(sticky, Edit_min_width(sticky), Edit_min_height(sticky),
                                                     {0, 0, 900, 240}, {0, 0, 900, 240}, 180, frame);
        // A window of 100 by 100 is laid out as if it had the least size, so the text box cannot
        // shrink to nothing or turn negative.
        EXPECT_DOUBLE_EQ(small.t_testo.height, least.t_testo.height);
        const double W = 9000, H = 7000;
        const Edit_layout l = Layout_edit_window(sticky, W, H, {0, 0, 900, 240}, {0, 0, 900, 240}, 180, frame);
        EXPECT_LT(l.t_title.bottom(), l.t_testo.top);
        // W and H include the window frame, so its allowance is taken off before comparing with a
        // control's edge.
        EXPECT_LE(l.t_testo.right(), W - frame.width);
        if (!sticky) {
            EXPECT_LE(l.buttons[4].right(), W - frame.width);
            EXPECT_LE(l.buttons[0].bottom(), H - frame.height);
        }
        // The save marker is placed from the right edge of its neighbour and moves along when that
        // label gets wider.
        EXPECT_DOUBLE_EQ(l.lab_save.left, l.lab_do.right() + 90);
    }
    const Edit_layout editor = Layout_edit_window(false, 9000, 7000, {}, {}, 180, frame);
    EXPECT_DOUBLE_EQ(editor.t_title.left, 100);
    EXPECT_DOUBLE_EQ(editor.t_title.top, 150);
    EXPECT_DOUBLE_EQ(editor.buttons[0].left, 180);
    EXPECT_DOUBLE_EQ(editor.buttons[1].left, editor.buttons[0].right() + 240);
}

TEST(NoteRules, TreeLayoutGivesTheTreeAtMost5500Twips) {
    // Half of 20000 - 360 would be 9820, so the limit of 5500 applies and the content box gets the
    // other 14140. At a width of 6000 the half, 2820, is below the limit and is used.
    const Tree_layout wide = Layout_tree_window(20000, 9000, 180, {});
    EXPECT_DOUBLE_EQ(wide.tree.width, 5500);
    EXPECT_DOUBLE_EQ(wide.content.left, 60 + 5500 + 90);
    EXPECT_DOUBLE_EQ(wide.content.width, 20000 - 5500 - 360);
    const Tree_layout narrow = Layout_tree_window(6000, 4000, 180, {});
    EXPECT_DOUBLE_EQ(narrow.tree.width, (6000 - 360) / 2.0);
    // Here 100 - 360 is negative, so without a lower bound the tree would get a negative width.
    const Tree_layout tiny = Layout_tree_window(100, 100, 180, {});
    EXPECT_GE(tiny.tree.width, 0);
    EXPECT_GE(tiny.tree.height, 0);
}

TEST(NoteRules, PrintAndDropTexts) {
    EXPECT_EQ(Edit_print_text(QStringLiteral("01/03/26 09:00:00"), QStringLiteral("Work"), QStringLiteral("call"),
                              QStringLiteral("body")),
              QStringLiteral("01/03/26 09:00:00  Work: call\r\n\r\nbody"));
    // The category "misc" is not written before the title, and an empty content adds no line end,
    // so only the title remains.
    EXPECT_EQ(Dropped_item_piece(QStringLiteral("misc"), QStringLiteral("t"), QString()), QStringLiteral("t"));
    EXPECT_EQ(Dropped_item_piece(QStringLiteral("Work"), QStringLiteral("t"), QStringLiteral("c")),
              QStringLiteral("Work: t\r\nc"));
}

TEST(NoteRules, CategoryKeysKeepPointsAndColonsOfTheName) {
    QString collection, category;
    // The name holds a point, a colon and a blank, which also separate the parts of map keys. The
    // category must come back whole, while the collection comes back in small letters.
    Split_category_key(Category_node_key(QStringLiteral("Agenda"), QStringLiteral("v.2: plans")), collection, category);
    EXPECT_EQ(collection, QStringLiteral("agenda"));
    EXPECT_EQ(category, QStringLiteral("v.2: plans"));
    EXPECT_EQ(Tree_node_kind_of(QStringLiteral("COLCAT=x: y")), Tree_node_kind::Category);
    EXPECT_EQ(Tree_node_kind_of(QStringLiteral("dummy12")), Tree_node_kind::Dummy);
    // Reading stops at the first character that cannot belong to the number, and a text without a
    // leading number gives 0.
    EXPECT_EQ(Leading_number(QStringLiteral("1234.5abc")), 1234.5);
    EXPECT_EQ(Leading_number(QStringLiteral("abc")), 0);
}
