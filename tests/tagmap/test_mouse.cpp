// The mouse on the tags: single and double presses, the drag a press starts,
// the pop-up of a right press, and opening a tag: a sub-map, an item in the
// editor, a reference, a link or a web address.
#include <QFile>
#include <QLabel>
#include <QMenu>

#include "frame/refresh.h"
#include "store/map_names.h"
#include "tagmap/mouse.h"
#include "tests/tagmap/tagmap_world.h"

using namespace tagmap_test;

namespace {

// An editor that records the item it was opened on and whether as a sticky
// note; as the item editor does, it closes at once when it is given no item,
// and takes the sticky-note request when it opens.
class FakeEditor : public View {
public:
    ViewKind kind() const override { return ViewKind::Editor; }
    void Load() override {
        if (GLB_edit_item_nr == 0) return;
        slot = Free_edit_form_slot();
        GLB_edit_in_use[slot] = true;
        opened().push_back(GLB_edit_item_nr);
        sticky().push_back(GLB_edit_as_sticky);
        GLB_edit_as_sticky = false;
    }
    void Unload() override {
        if (slot) GLB_edit_in_use[slot] = false;
    }
    static std::vector<qint64>& opened() {
        static std::vector<qint64> items;
        return items;
    }
    static std::vector<bool>& sticky() {
        static std::vector<bool> notes;
        return notes;
    }
    int slot = 0;
};

class TagMapMouse : public TagMapTest {
protected:
    void SetUp() override {
        FakeEditor::opened().clear();
        FakeEditor::sticky().clear();
        editors_.clear();
    }
    void Register_editor() {
        Register_view_factory(ViewKind::Editor, [this] {
            editors_.push_back(std::make_unique<FakeEditor>());
            return editors_.back().get();
        });
    }
    void TearDown() override {
        TagMapTest::TearDown();
        editors_.clear();
    }
    // Two presses the given time apart on the monotonic clock.
    void Presses(f_tagmap* w, int first, int second, qint64 apart_ms, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        world.clock->advanceMs(1000);
        QPointer<f_tagmap> alive(w);
        Press(w, first, Qt::LeftButton, modifiers);
        world.clock->advanceMs(apart_ms);
        if (alive && Slot_of(w) != 0) Press(w, second, Qt::LeftButton, modifiers);
    }
    // The titles of the open maps in slot order.
    static QStringList Open_maps() {
        QStringList out;
        for (int i = 1; i <= GLB_map_count; ++i)
            if (GLB_map_in_use[i]) out << GLB_map_colcat[i];
        return out;
    }
    std::vector<std::unique_ptr<FakeEditor>> editors_;
};

}  // namespace

TEST_F(TagMapMouse, TwoPressesUnderThreeTenthsOfASecondOpenTheTag) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "call"}, {.collection = "Agenda", .cat = "Home", .title = "paint"}});
    f_tagmap* w = Open(QStringLiteral("Agenda"));
    ASSERT_NE(w, nullptr);
    Presses(w, 2, 2, 300);
    EXPECT_EQ(Open_maps(), QStringList{QStringLiteral("Agenda")});
    Presses(w, 2, 2, 290);
    EXPECT_EQ(Open_maps(), (QStringList{QStringLiteral("Agenda"), QStringLiteral("Agenda: Work")}));
    // A third press close after is again a double press: the map opens anew.
    world.clock->advanceMs(5);
    Press(w, 2);
    EXPECT_EQ(GLB_map_count, 3);
    EXPECT_EQ(Open_maps(), (QStringList{QStringLiteral("Agenda"), QStringLiteral("Agenda: Work")}));
}

TEST_F(TagMapMouse, DoublePressOnAnotherTagSelectsItThenOpensIt) {
    Open_store({{.collection = "Agenda", .cat = "Home", .title = "paint"}, {.collection = "Agenda", .cat = "Work", .title = "call"}});
    f_tagmap* w = Open(QStringLiteral("Agenda"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->idx(), 1);
    Presses(w, 2, 2, 100);
    EXPECT_EQ(w->idx(), 2);
    EXPECT_TRUE(Open_maps().contains(QStringLiteral("Agenda: Work")));
}

TEST_F(TagMapMouse, TopMapOpensTheCollectionAsItIsSetToOpen) {
    Open_store({{.collection = "Books", .cat = "Novels", .title = "a"}});
    f_tagmap* top = Open(kTopMapName);
    ASSERT_NE(top, nullptr);
    const int books = Titles(top).indexOf(QStringLiteral("Books")) + 1;
    Presses(top, books, books, 50);
    EXPECT_TRUE(Open_maps().contains(QStringLiteral("Books")));
}

TEST_F(TagMapMouse, CategoryWhoseItemsHaveGoneOpensNothing) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "call"}});
    f_tagmap* w = Open(QStringLiteral("Agenda"));
    ASSERT_NE(w, nullptr);
    Sql(QStringLiteral("delete from repos"));
    Presses(w, 1, 1, 50);
    EXPECT_EQ(Open_maps(), QStringList{QStringLiteral("Agenda")});
}

TEST_F(TagMapMouse, PressStartsADragExceptOnTheTopMap) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "call", .seq = "001"},
                {.collection = "Agenda", .cat = "Work", .title = "mail", .seq = "002"}});
    f_tagmap* top = Open(kTopMapName);
    ASSERT_NE(top, nullptr);
    Presses(top, 1, 2, 1000);
    EXPECT_TRUE(GLB_drag_colcat.isEmpty());
    EXPECT_EQ(GLB_drag_map_slot, 0);

    f_tagmap* collection = Open(QStringLiteral("Agenda"));
    world.clock->advanceMs(1000);
    Press_down(collection, 1);
    EXPECT_EQ(GLB_drag_colcat, QStringLiteral("Agenda"));
    EXPECT_EQ(GLB_drag_title, QStringLiteral("Work"));
    EXPECT_EQ(GLB_drag_item_nr, 0);
    EXPECT_EQ(GLB_drag_map_slot, Slot_of(collection));
    // The release ends the drag and clears its state.
    QTest::mouseRelease(collection->pan[1], Qt::LeftButton);
    EXPECT_TRUE(GLB_drag_colcat.isEmpty());
    EXPECT_EQ(GLB_drag_map_slot, 0);

    f_tagmap* items = Open(QStringLiteral("Agenda: Work"));
    struct Case { Qt::KeyboardModifiers modifiers; bool copy; };
    for (const Case& c : {Case{Qt::ShiftModifier, true}, Case{Qt::ShiftModifier | Qt::ControlModifier, false},
                          Case{Qt::NoModifier, false}}) {
        world.clock->advanceMs(1000);
        Press_down(items, 2, c.modifiers);
        EXPECT_EQ(GLB_drag_copy, c.copy) << c.modifiers;
        EXPECT_EQ(GLB_drag_item_nr, Item_nr_of(QStringLiteral("mail")));
        EXPECT_EQ(GLB_drag_title, QStringLiteral("mail"));
        EXPECT_EQ(GLB_drag_colcat, QStringLiteral("Agenda: Work"));
        // The drag image stands over the pressed tag.
        EXPECT_TRUE(items->pan[2]->geometry().contains(items->pic_drag->geometry()));
        QTest::mouseRelease(items->pan[2], Qt::LeftButton, c.modifiers);
    }
    // The drag image is the middle half of the tag.
    const QRect tag = items->pan[2]->geometry();
    EXPECT_EQ(items->pic_drag->geometry(),
              QRect(tag.x() + tag.width() / 4, tag.y() + tag.height() / 4, tag.width() / 2, tag.height() / 2));
}

TEST_F(TagMapMouse, ReferenceTagsOpenTheirMapCreatingItWhenEmpty) {
    Open_store({{.collection = "Agenda", .cat = "Links", .title = "> Top map", .seq = "001"},
                {.collection = "Agenda", .cat = "Links", .title = "> Agenda: Later", .seq = "002"},
                {.collection = "Agenda", .cat = "Links", .title = "notes", .content = "> Books: Novels\r\nmore", .seq = "003"},
                {.collection = "Books", .cat = "Novels", .title = "a novel"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Links"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pan[2]->text(), QStringLiteral("> Agenda: Later !"));  // its map does not exist yet
    Presses(w, 1, 1, 50);
    EXPECT_TRUE(Open_maps().contains(QStringLiteral("Top map")));

    Presses(w, 2, 2, 50);
    EXPECT_TRUE(Open_maps().contains(QStringLiteral("Agenda: Later")));
    EXPECT_EQ(Scalar(QStringLiteral("select item_title from repos where cat='Later'")).toString(), QStringLiteral("-"));
    EXPECT_EQ(w->pan[2]->text(), QStringLiteral("> Agenda: Later"));  // the map refreshed: the reference works now

    Presses(w, 3, 3, 50);
    EXPECT_TRUE(Open_maps().contains(QStringLiteral("Books: Novels")));
}

TEST_F(TagMapMouse, ReferenceToAMissingCollectionWritesNothing) {
    Open_store({{.collection = "Agenda", .cat = "Links", .title = "> Nowhere: Thing", .seq = "001"},
                {.collection = "Agenda", .cat = "Links", .title = "> Nothing at all", .seq = "002"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Links"));
    ASSERT_NE(w, nullptr);
    const int rows = Scalar(QStringLiteral("select count(*) from repos")).toInt();
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Presses(w, 1, 1, 50);
    Presses(w, 2, 2, 50);
    EXPECT_EQ(world.dialogs->messages(), (QStringList{QStringLiteral("Map \"Nowhere: Thing\" not found."),
                                                      QStringLiteral("Map \"Nothing at all\" not found.")}));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos")).toInt(), rows);
    EXPECT_EQ(Open_maps(), QStringList{QStringLiteral("Agenda: Links")});
}

TEST_F(TagMapMouse, PlainItemOpensInTheEditorWhenItWasCurrent) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "call", .seq = "001"},
                {.collection = "Agenda", .cat = "Work", .title = "draft", .content = "> just a thought", .seq = "002"}});
    Register_editor();
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    // Tag 2 was not current: the double press selects it but opens no editor.
    Presses(w, 2, 2, 50);
    EXPECT_EQ(w->idx(), 2);
    EXPECT_TRUE(FakeEditor::opened().empty());
    // Now it is current: its content is no reference to a map, so it opens in the editor.
    Presses(w, 2, 2, 50);
    EXPECT_EQ(FakeEditor::opened(), std::vector<qint64>{Item_nr_of(QStringLiteral("draft"))});
    EXPECT_EQ(Open_maps(), QStringList{QStringLiteral("Agenda: Work")});
    // ENTER opens the current tag too.
    QTest::keyClick(w->pan_pan, Qt::Key_Return);
    EXPECT_EQ(FakeEditor::opened().size(), 2u);
}

TEST_F(TagMapMouse, LinksAndWebAddressesRun) {
    const QString file = world.path(QStringLiteral("report.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "report", .content = "LINK=  " + file + "  ", .seq = "001"},
                {.collection = "Agenda", .cat = "Work", .title = "site", .content = "https://example.org/a\r\nnotes", .seq = "002"},
                {.collection = "Agenda", .cat = "Work", .title = "www.example.com", .seq = "003"},
                {.collection = "Agenda", .cat = "Work", .title = "lost", .content = "link=/no/such/file.txt", .seq = "004"},
                {.collection = "Agenda", .cat = "Work", .title = "noted", .content = "LINK=" + file + " \r\nnotes", .seq = "005"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pan[1]->text(), QStringLiteral("^report"));
    Presses(w, 1, 1, 50);
    ASSERT_EQ(world.shell->calls.size(), 1u);
    EXPECT_EQ(world.shell->calls[0].kind, QStringLiteral("path"));
    EXPECT_EQ(world.shell->calls[0].target, file);

    Presses(w, 2, 2, 50);
    ASSERT_EQ(world.shell->calls.size(), 2u);
    EXPECT_EQ(world.shell->calls[1].target, QStringLiteral("https://example.org/a"));
    Presses(w, 3, 3, 50);
    ASSERT_EQ(world.shell->calls.size(), 3u);
    EXPECT_TRUE(world.shell->calls[2].target.contains(QStringLiteral("www.example.com")));

    world.dialogs->answerMessage(platform::Answer::Ok);
    Presses(w, 4, 4, 50);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Path not found: /no/such/file.txt")});

    // The path ends with its line, and the blank before the line's end is no part of it.
    Presses(w, 5, 5, 50);
    ASSERT_EQ(world.shell->calls.size(), 4u);
    EXPECT_EQ(world.shell->calls[3].target, file);
    EXPECT_EQ(world.dialogs->messages().size(), 1);
}

TEST_F(TagMapMouse, RightPressShowsThePopUpWithTheOpenEntryByKind) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "plain", .seq = "001"},
                {.collection = "Agenda", .cat = "Work", .title = "linked", .content = "LINK=/tmp", .seq = "002"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    Press(w, 1, Qt::RightButton);
    EXPECT_TRUE(w->m_popup->isVisible());
    EXPECT_FALSE(w->m_open_item->isVisible());
    EXPECT_FALSE(w->m_open_item_separator->isVisible());
    EXPECT_EQ(w->idx(), 1);
    w->m_popup->close();

    Press(w, 2, Qt::RightButton);
    EXPECT_EQ(w->idx(), 2);
    EXPECT_TRUE(w->m_open_item->isVisible());
    EXPECT_TRUE(w->m_open_item_separator->isVisible());
    EXPECT_EQ(w->m_open_item->text(), QStringLiteral("Run current item (ENTER or double click)"));
    w->m_popup->close();
    EXPECT_TRUE(GLB_drag_colcat.isEmpty());  // a right press starts no drag

    f_tagmap* c = Open(QStringLiteral("Agenda"));
    Press(c, 1, Qt::RightButton);
    EXPECT_EQ(c->m_open_item->text(), QStringLiteral("Open current category (ENTER or double click)"));
    c->m_popup->close();
    // Its command opens the current tag.
    c->m_open_item->trigger();
    EXPECT_TRUE(Open_maps().contains(QStringLiteral("Agenda: Work")));
}

// A cell the grid filled has no item: its sticky note or editor opens
// nothing, and the next item opened with F10 opens in the editor, not as a
// sticky note (which would have marked it as one on disk).
TEST_F(TagMapMouse, NoteOfAGridFillerOpensNothingAndLeavesTheNextEditorPlain) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "only", .content = "text"}});
    Register_editor();
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w->pan_pan, Qt::Key_3);
    ASSERT_EQ(Titles(w), (QStringList{"~only", "-", "-"}));
    QTest::keyClick(w->pan_pan, Qt::Key_Right);
    ASSERT_EQ(w->idx(), 2);
    w->m_sticky_note->trigger();
    QTest::keyClick(w->pan_pan, Qt::Key_F10);
    EXPECT_TRUE(FakeEditor::opened().empty());

    QTest::keyClick(w->pan_pan, Qt::Key_Left);
    QTest::keyClick(w->pan_pan, Qt::Key_F10);
    EXPECT_EQ(FakeEditor::opened(), std::vector<qint64>{Item_nr_of(QStringLiteral("only"))});
    EXPECT_EQ(FakeEditor::sticky(), std::vector<bool>{false});
}
