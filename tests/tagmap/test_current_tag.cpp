// The current tag: highlighting by click and CTRL-click, the preview of the
// current tag, the grid moves of the keys, and the number of columns.
#include <QPlainTextEdit>

#include "frame/refresh.h"
#include "store/map_names.h"
#include "tagmap/current_tag.h"
#include "tests/tagmap/tagmap_world.h"

using namespace tagmap_test;

namespace {

// Drives tag maps with mouse and key events on a fresh store and checks which tag is current,
// which tags are highlighted, what the preview box shows and how the grid is divided. The tests
// fill the store with Open_store, open maps by name with Open, act, and read the outcome from
// button colours and positions, menu captions and the repos and map_params tables. Being current
// (idx) and being highlighted are separate states: a tag can be current without the colour, and
// several can have the colour at once. Clicks move the world's clock on first, so that two in a
// row stay single presses.
class TagMapCurrentTag : public TagMapTest {
protected:
    // A press that is not the second of a double press.
    void Click(f_tagmap* w, int i, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        world.clock->advanceMs(1000);
        Press(w, i, Qt::LeftButton, modifiers);
    }
};

}  // namespace

TEST_F(TagMapCurrentTag, FirstTagIsCurrentAfterTheLayout) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 4));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->idx(), 1);
    EXPECT_EQ(Highlighted(w), QList<int>{1});
    EXPECT_EQ(Current_item(w), Item_nr_of(QStringLiteral("item 1")));
    // Tags count from 1 and the current one wears the highlight, so the plain colour of a category
    // map can only be read from tag 2 on.
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(w->pan[i]->BackColor(), tagmap_current::kCategoryMapTag);
}

TEST_F(TagMapCurrentTag, ColoursByMapKind) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    f_tagmap* top = Open(kTopMapName);
    f_tagmap* collection = Open(QStringLiteral("Agenda"));
    ASSERT_TRUE(top && collection);
    // Tag 2 is read because tag 1 is current after the layout and would show the highlight instead
    // of the top map's own colour.
    EXPECT_EQ(top->pan[2]->BackColor(), tagmap_current::kTopMapTag);
    EXPECT_EQ(collection->pan[1]->BackColor(), tagmap_current::kHighlight);
    // Selecting the tag that is already highlighted takes the highlight off, which uncovers the
    // colour of a collection tag beneath it.
    collection->Select_tag(1);
    EXPECT_EQ(collection->pan[1]->BackColor(), tagmap_current::kCollectionTag);
}

TEST_F(TagMapCurrentTag, ClickingTheCurrentTagTakesItsColourButKeepsIt) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 4));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    Click(w, 1);
    // The layout had already highlighted tag 1, so this first click switches the colour off. The
    // tag stays current, and other views are still handed item 1.
    EXPECT_TRUE(Highlighted(w).isEmpty());
    EXPECT_EQ(w->idx(), 1);
    EXPECT_EQ(w->attributes().item_nr, Item_nr_of(QStringLiteral("item 1")));
    EXPECT_TRUE(w->pan_pan->hasFocus());  // a tag never keeps the focus
}

TEST_F(TagMapCurrentTag, CtrlClicksHighlightSeveralTags) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 6));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    Click(w, 2, Qt::ControlModifier);
    Click(w, 5, Qt::ControlModifier);
    // Tag 1 is in the list because its highlight from the layout survives: a CTRL-click adds a tag
    // and makes it current without clearing the others.
    EXPECT_EQ(Highlighted(w), (QList<int>{1, 2, 5}));
    EXPECT_EQ(w->idx(), 5);
    EXPECT_EQ(Current_item(w), Item_nr_of(QStringLiteral("item 5")));
    // A plain click takes the colour of the current tag only.
    Click(w, 3);
    // Tag 5 was current, so it alone loses the colour to tag 3. Tags 1 and 2 keep theirs, although
    // neither is current.
    EXPECT_EQ(Highlighted(w), (QList<int>{1, 2, 3}));
    EXPECT_EQ(w->idx(), 3);
    // A layout keeps only the current one.
    bool force = false;
    w->Build_panels(force);
    EXPECT_EQ(Highlighted(w), QList<int>{3});
}

TEST_F(TagMapCurrentTag, PreviewShowsTheContentOrTheListOfTheCurrentTag) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "call", .content = "about the offer", .seq = "001"},
                {.collection = "Agenda", .cat = "Work", .title = "mail", .seq = "002"},
                {.collection = "Agenda", .cat = "Home", .title = "paint", .seq = "001"}});
    f_tagmap* items = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(items, nullptr);
    QTest::keyClick(items->pan_pan, Qt::Key_F9);  // the preview box
    // Tag 1 is current after the layout, so going to 2 and then back to 1 makes both calls real
    // changes. Tag 2 has no content and must leave the box empty.
    items->Select_tag(2);
    EXPECT_EQ(items->Edit_box->toPlainText(), QString());
    items->Select_tag(1);
    EXPECT_EQ(items->Edit_box->toPlainText(), QStringLiteral("about the offer"));

    f_tagmap* collection = Open(QStringLiteral("Agenda"));
    ASSERT_NE(collection, nullptr);
    QTest::keyClick(collection->pan_pan, Qt::Key_F9);
    collection->Select_tag(2);  // Work
    // On a collection map the preview lists the category's items, numbered from 1, one title to a
    // line with a line end after the last.
    EXPECT_EQ(collection->Edit_box->toPlainText(), QStringLiteral("1) call\n2) mail\n"));

    // While a layout is pending (the window was resized a moment ago) the
    // preview keeps its text.
    collection->Frame()->resize(collection->Frame()->width() + 30, collection->Frame()->height());
    // No events are processed after the resize, so the layout is still pending here. The current
    // tag moves to Home, but the box goes on listing the items of Work.
    collection->Select_tag(1);
    EXPECT_EQ(collection->Edit_box->toPlainText(), QStringLiteral("1) call\n2) mail\n"));
    EXPECT_EQ(collection->idx(), 1);
}

TEST_F(TagMapCurrentTag, ColumnsPromptTakesRoundedNumbersFromOneToTen) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 6));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    // The answers are given in turn to one prompt that is asked again after each refusal, and
    // wrong counts the refusals. The cases build on each other: the last one expects 4 because the
    // one before it set 4. As 10.4 is accepted as 10, rounding comes before the range check, and
    // 2.5 goes to 2, not 3.
    struct Case { QStringList answers; int columns; int wrong; };
    const Case cases[] = {
        {{QStringLiteral("3")}, 3, 0},
        {{QStringLiteral("2.5")}, 2, 0},
        {{QStringLiteral("10.4")}, 10, 0},
        {{QStringLiteral("0"), QStringLiteral("11"), QStringLiteral("-2"), QStringLiteral("many"), QStringLiteral("4")}, 4, 4},
        {{QString()}, 4, 0},  // empty: no change
    };
    for (const Case& c : cases) {
        // Each case starts with an empty record, because prompts[0] below must be its own first
        // question. The message count starts anew too: the last case expects 0 after four refusals
        // in the one before.
        world.dialogs->prompts.clear();
        for (const QString& a : c.answers) world.dialogs->answerInput(a);
        // Every refused answer raises a message box that needs an Ok of its own, queued before the
        // menu entry is triggered.
        for (int i = 0; i < c.wrong; ++i) world.dialogs->answerMessage(platform::Answer::Ok);
        const int before = Columns_setting(w);
        w->M_change_nr_columns->trigger();
        EXPECT_EQ(Columns_setting(w), c.columns) << c.answers.join(",").toStdString();
        EXPECT_EQ(Grid_shown(w).columns, c.columns);
        EXPECT_EQ(w->M_change_nr_columns->text(), QStringLiteral("Number of columns (now %1)").arg(c.columns));
        EXPECT_EQ(world.dialogs->messages().count(QStringLiteral("Wrong value.")), c.wrong);
        ASSERT_FALSE(world.dialogs->prompts.empty());
        EXPECT_EQ(world.dialogs->prompts[0].title, QStringLiteral("Change nr of columns"));
        EXPECT_EQ(world.dialogs->prompts[0].text, QStringLiteral("New number of columns?"));
        EXPECT_EQ(world.dialogs->prompts[0].defaultValue, QString::number(before));
    }
    EXPECT_EQ(Param(QStringLiteral("Agenda: Work"), QStringLiteral("#nr_columns")), QStringLiteral("4"));
}

TEST_F(TagMapCurrentTag, NewColumnsDeleteTheMapsEmptyFillerRows) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 3));
    Sql(QStringLiteral("insert into repos (collection, cat, item_title, item_content, seq) values "
                       "('Agenda', 'Work', '-', '', '004'), ('Agenda', 'Work', '-', '', '005'), "
                       "('Agenda', 'Home', '-', '', '001')"));
    Sql(QStringLiteral("insert into repos (collection, cat, item_title, seq) values ('Agenda', 'Work', '-', '006')"));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    // Three items and the three fillers of Work; the filler of Home belongs to another category
    // and is not on this map.
    ASSERT_EQ(Captions(w).size(), 6);
    QTest::keyClick(w->pan_pan, Qt::Key_2);  // the digit keys set the columns
    EXPECT_EQ(Columns_setting(w), 2);
    // Fillers with empty content went; the one whose content is Null stays.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where cat='Work' and item_title='-'")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where cat='Home'")).toInt(), 1);
    // Three items and the remaining filler make four tags, which fill two rows of two columns.
    EXPECT_EQ(Grid_shown(w).rows, 2);
    EXPECT_EQ(Captions(w), (QStringList{"item 1", "item 2", "item 3", "-"}));
}

TEST_F(TagMapCurrentTag, ArrowKeysMoveInTheGridAndWrap) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 6));
    // The column count is stored before the map opens, so that it is laid out with it from the
    // start: six tags in two columns give three rows.
    Sql(QStringLiteral("insert into map_params (colcat, param, value) values ('Agenda: Work', '#nr_columns', '2')"));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Grid_shown(w).rows, 3);
    struct Step { Qt::Key key; int col, row; };
    const Step steps[] = {{Qt::Key_Right, 2, 1}, {Qt::Key_Right, 1, 1}, {Qt::Key_Left, 2, 1}, {Qt::Key_Up, 2, 3},
                          {Qt::Key_Down, 2, 1}, {Qt::Key_Down, 2, 2}, {Qt::Key_Home, 1, 1}, {Qt::Key_End, 2, 3}};
    // Each key starts from the cell the previous one reached. From (1,1), RIGHT goes to (2,1), and
    // the next RIGHT wraps within the row to (1,1). UP from (2,1) wraps within the column to
    // (2,3), and DOWN brings it back to (2,1).
    for (const Step& s : steps) {
        QTest::keyClick(w->pan_pan, s.key);
        EXPECT_EQ(Highlighted(w), QList<int>{w->idx()});
        ASSERT_EQ(Highlighted(w).size(), 1);
        EXPECT_EQ(Cell_of(w, Highlighted(w)[0]), QPoint(s.col, s.row)) << s.key;
    }
    // With another map open, RIGHT at the last column goes to that map.
    f_tagmap* other = Open(QStringLiteral("Agenda"));
    ASSERT_NE(other, nullptr);
    // Opening the second map took the focus, so it is given back first. END left the current tag
    // in the last column, where RIGHT now leaves the map instead of wrapping.
    w->SetFocus();
    QTest::keyClick(w->pan_pan, Qt::Key_Right);
    EXPECT_EQ(GLB_active_slot, Slot_of(other));
}
