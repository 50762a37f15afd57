// Dragging tags with the mouse: reordering within a map, moving and copying
// items between maps, moving a category between collection maps, and a
// category dropped on the main window's background.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "frame/view_registry.h"
#include "platform/db.h"
#include "platform/error.h"
#include "platform/services.h"
#include "shell/main_window.h"
#include "store/map_names.h"
#include "store/utilities.h"
#include "tagmap/tag_rules.h"
#include "tests/tagmap/tagmap_world.h"

using namespace tagmap_test;

namespace {

// Drags tags with simulated mouse events and checks the rows in repos and cat_seq, the captions,
// the questions asked and the global drag state. Small views placed in the registry or in a table
// slot record what a drop's refresh does to them. Answers to message boxes are queued before the
// drag that raises them, because the release runs the whole drop. Tests that install a view,
// dialogs or a pointer handler undo this before they end, since those outlive the test body. The
// list of pointer changes is shared as well, so it is cleared just before each measured drag.
class TagMapDrag : public TagMapTest {
protected:
    // The condition is pasted into the SQL as it stands, so callers write their own quotes and
    // double an apostrophe inside a text.
    int Rows(const QString& where) {
        return Scalar(QStringLiteral("select count(*) from repos where ") + where).toInt();
    }
    // Reads a single value, so the title should occur once in the store. A row without a position
    // gives an empty string.
    QString Seq_of(const QString& title) {
        return Scalar(QStringLiteral("select seq from repos where item_title=?"), {title}).toString();
    }
    // Two maps side by side, so that a drag between them passes over no other window.
    void Side_by_side(f_tagmap* a, f_tagmap* b) {
        a->Frame()->move(0, 0);
        b->Frame()->move(a->Frame()->width() + 20, 0);
        // Lets the moves take effect before a drag works out its screen positions from the two
        // windows.
        QApplication::processEvents();
    }
};

// A window that, when asked to refresh, reads through its own connection how
// many rows of a category are on disk.
class DiskReadingView : public View {
public:
    DiskReadingView(QString path, QString category) : path_(std::move(path)), category_(std::move(category)) {}
    ViewKind kind() const override { return ViewKind::MapList; }
    // The test's registry factory hands out this object, and the flag marks the map list as open
    // for as long as it is loaded.
    void Load() override { GLB_map_list_open = true; }
    void Unload() override { GLB_map_list_open = false; }
    bool performs(ViewAction a) const override { return a == ViewAction::Refresh; }
    void run_action(ViewAction) override {
        // A new connection sees only what has been committed. A refresh sent while the move was
        // still in an open transaction would therefore count the old number of rows.
        auto other = platform::Database::open(path_);
        seen.push_back(other->scalar(QStringLiteral("select count(*) from repos where cat=?"), {category_}).toInt());
    }
    // One count for each refresh, in the order they came.
    std::vector<int> seen;

private:
    QString path_, category_;
};

// Each change of the pointer: true, the hourglass; false, the normal pointer.
std::vector<bool> pointer_changes;

// A table window as the refresh meets it: its re-query shows the hourglass
// while it runs and the normal pointer when it ends.
class RequeryingTable : public View {
public:
    ViewKind kind() const override { return ViewKind::Table; }
    // Nothing to load: the tests put the object straight into a table slot and set the slot's
    // loaded flag themselves.
    void Load() override {}
    void Unload() override {}
    bool performs(ViewAction a) const override { return a == ViewAction::Refresh; }
    void run_action(ViewAction) override {
        // Lasts until the end of the function, so the pointer is released in the middle of a
        // surrounding drop. That is the moment at which a drop not holding the hourglass itself
        // would show the normal pointer.
        const Busy_pointer busy;
        ++requeries;
    }
    int requeries = 0;
};

// A window whose reload fails.
class FailingView : public View {
public:
    ViewKind kind() const override { return ViewKind::MapList; }
    void Load() override { GLB_map_list_open = true; }
    void Unload() override { GLB_map_list_open = false; }
    bool performs(ViewAction a) const override { return a == ViewAction::Refresh; }
    void run_action(ViewAction) override {
        // The number and the text both come back in the message the user sees, "Error 3051 - The
        // file is locked by another program".
        throw platform::Error(3051, QStringLiteral("The file is locked by another program"));
    }
};

// The dialogs of the world, noting for each message whether the hourglass showed.
class PointerNotingDialogs : public testsupport::FakeDialogs {
public:
    explicit PointerNotingDialogs(std::shared_ptr<testsupport::FakeDialogs> inner) : inner_(std::move(inner)) {}
    platform::Answer message(const platform::MessageBox& box) override {
        // Noted before the message is passed on, so it is the pointer's state as the box appears.
        // An empty list means that no change was reported and counts as the normal pointer.
        hourglass_at_message.push_back(!pointer_changes.empty() && pointer_changes.back());
        // The inner dialogs give the answer and keep the record, so tests go on queueing answers
        // and reading messages there.
        return inner_->message(box);
    }
    std::vector<bool> hourglass_at_message;

private:
    std::shared_ptr<testsupport::FakeDialogs> inner_;
};

// The hourglass came on and stayed until the end, where it went.
void Expect_hourglass_throughout(const std::vector<bool>& changes) {
    const auto first_on = std::find(changes.begin(), changes.end(), true);
    // Also guards the call of back() below: with an empty list the search ends here, and the
    // assertion leaves this function, though not the test that called it.
    ASSERT_NE(first_on, changes.end()) << "the hourglass never showed";
    // Changes before the first hourglass do not count. On, on, off passes with its single off at
    // the end; on, off, on, off has two and fails, because the pointer was normal in between.
    EXPECT_EQ(std::count(first_on, changes.end(), false), 1) << "the pointer went back to normal in between";
    EXPECT_FALSE(changes.back());
}

}  // namespace

TEST(TagMapMoveOrder, DraggedTagTakesTheDroppedOnIndex) {
    auto titles = [](const std::vector<int>& order) {
        QList<int> out;
        // Orders count from 1, so the unused entry 0 is left out of the comparison.
        for (std::size_t i = 1; i < order.size(); ++i) out << order[i];
        return out;
    };
    // Entry i names the old tag that now stands at place i. Moving 2 to 5 shifts 3, 4 and 5 down
    // by one, so the dragged tag lands on place 5 itself, not in front of it.
    EXPECT_EQ(titles(tag_rules::Move_order(6, 2, 5)), (QList<int>{1, 3, 4, 5, 2, 6}));
    // Towards the front the tags between shift the other way: 5 takes place 2, and 2, 3 and 4 each
    // move up by one.
    EXPECT_EQ(titles(tag_rules::Move_order(6, 5, 2)), (QList<int>{1, 5, 2, 3, 4, 6}));
    EXPECT_EQ(titles(tag_rules::Move_order(6, 3, 3)), (QList<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(TagMapDrag, ReorderWithinAMapWritesThePositions) {
    Open_store(Items("Agenda", "Work", 6));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    Drag(w, 2, w, 5);
    EXPECT_EQ(Titles(w).mid(0, 6), (QStringList{"item 1", "item 3", "item 4", "item 5", "item 2", "item 6"}));
    // Positions are stored as three-digit text. The tags that made room are rewritten too: item 3
    // moves from 003 to 002.
    EXPECT_EQ(Seq_of(QStringLiteral("item 2")), QStringLiteral("005"));
    EXPECT_EQ(Seq_of(QStringLiteral("item 3")), QStringLiteral("002"));
    // The current tag follows the dragged item to its new place.
    EXPECT_EQ(w->idx(), 5);
    EXPECT_FALSE(GLB_tag_drag_active);

    // Puts a second between the two presses, so that the next one is not taken as the second half
    // of a double press.
    world.clock->advanceMs(1000);
    Drag(w, 5, w, 2);
    EXPECT_EQ(Titles(w).mid(0, 6), (QStringList{"item 1", "item 2", "item 3", "item 4", "item 5", "item 6"}));
    // A release where the press was reorders nothing.
    world.clock->advanceMs(1000);
    Drag(w, 3, w, 3);
    EXPECT_EQ(Seq_of(QStringLiteral("item 3")), QStringLiteral("003"));
}

TEST_F(TagMapDrag, ReorderOnACollectionMapRewritesTheCategoryOrder) {
    Open_store({{.collection = "Agenda", .cat = "A", .title = "x"},
                {.collection = "Agenda", .cat = "B", .title = "x"},
                {.collection = "Agenda", .cat = "C", .title = "x"}});
    f_tagmap* w = Open(QStringLiteral("Agenda"));
    ASSERT_NE(w, nullptr);
    Drag(w, 3, w, 1);
    EXPECT_EQ(Titles(w).mid(0, 3), (QStringList{"C", "A", "B"}));
    // All three categories are checked, since the move of C to the front also shifts A to 2 and B
    // to 3. In cat_seq the position is compared as a number.
    for (const auto& [cat, seq] : {std::pair{"C", 1}, std::pair{"A", 2}, std::pair{"B", 3}})
        EXPECT_EQ(Scalar(QStringLiteral("select seq from cat_seq where cat=?"), {QString::fromLatin1(cat)}).toInt(), seq)
            << cat;
}

TEST_F(TagMapDrag, MoveToAnotherMapRemovesItsPlaceholderAndCopyKeepsIt) {
    // The apostrophe takes a quote character through the statements of the copy and the move, and
    // the item id is there to show that a copy does not inherit it.
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "it's", .itemId = "ID1", .seq = "004"},
                {.collection = "Agenda", .cat = "Work", .title = "stay", .seq = "005"},
                {.collection = "Agenda", .cat = "Empty", .title = "-"},
                {.collection = "Agenda", .cat = "Copies", .title = "-"}});
    f_tagmap* work = Open(QStringLiteral("Agenda: Work"));
    f_tagmap* copies = Open(QStringLiteral("Agenda: Copies"));
    ASSERT_NE(copies, nullptr);
    Side_by_side(work, copies);
    // SHIFT turns the drag into a copy: the placeholder "-" of the target stays, and both rows of
    // Work remain.
    Drag(work, 1, copies, 1, Qt::ShiftModifier);
    EXPECT_EQ(Rows(QStringLiteral("cat='Copies' and item_title='-'")), 1);
    // The copy takes its place after the placeholder when the map writes its positions.
    EXPECT_EQ(Scalar(QStringLiteral("select seq from repos where cat='Copies' and item_title='it''s'")).toString(),
              QStringLiteral("002"));
    // The id stays with the original, so that two rows never share it.
    EXPECT_TRUE(Scalar(QStringLiteral("select item_id from repos where cat='Copies' and item_title='it''s'")).isNull());
    EXPECT_EQ(Rows(QStringLiteral("cat='Work'")), 2);
    copies->m_exit_Click();

    f_tagmap* empty = Open(QStringLiteral("Agenda: Empty"));
    Side_by_side(work, empty);
    world.clock->advanceMs(1000);
    Drag(work, 1, empty, 1);
    // One row means both that the item arrived and that the placeholder went, since the category
    // held only "-" before.
    EXPECT_EQ(Rows(QStringLiteral("cat='Empty'")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select item_title from repos where cat='Empty'")).toString(), QStringLiteral("it's"));
    EXPECT_EQ(Titles(work).first(), QStringLiteral("stay"));  // the source map reloaded
    EXPECT_TRUE(world.dialogs->prompts.empty());          // no question onto a category map
}

TEST_F(TagMapDrag, OtherWindowsRefreshAfterTheMoveIsOnDisk) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "moved", .seq = "001"},
                {.collection = "Agenda", .cat = "Work", .title = "stay", .seq = "002"},
                {.collection = "Agenda", .cat = "Later", .title = "due", .seq = "001"}});
    std::unique_ptr<DiskReadingView> list;
    // The factory returns a bare pointer while the test owns the view. It also captures local
    // variables by reference, so the view is unloaded and the factory emptied before they go out
    // of scope.
    Register_view_factory(ViewKind::MapList, [&] {
        list = std::make_unique<DiskReadingView>(db_path, QStringLiteral("Later"));
        return list.get();
    });
    ASSERT_NE(Load_single_view(ViewKind::MapList), nullptr);
    f_tagmap* work = Open(QStringLiteral("Agenda: Work"));
    f_tagmap* later = Open(QStringLiteral("Agenda: Later"));
    Side_by_side(work, later);
    Drag(work, 1, later, 1);
    // Without a single refresh the loop below would pass without checking anything. The 2 it
    // expects is the one row Later had plus the moved one.
    ASSERT_FALSE(list->seen.empty());
    // Every refresh, read by another connection, finds the moved item stored.
    for (int rows : list->seen) EXPECT_EQ(rows, 2);
    Unload_single_view(ViewKind::MapList);
    Register_view_factory(ViewKind::MapList, {});
}

TEST_F(TagMapDrag, ItemOntoACategoryOfACollectionMapAsksFirst) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "call"},
                {.collection = "Books", .cat = "Novels", .title = "a novel"}});
    f_tagmap* work = Open(QStringLiteral("Agenda: Work"));
    f_tagmap* books = Open(QStringLiteral("Books"));
    Side_by_side(work, books);
    // Cancel must leave the store alone: Novels still has its one row, and the call can be dragged
    // again below.
    world.dialogs->answerMessage(platform::Answer::Cancel);
    Drag(work, 1, books, 1);
    EXPECT_EQ(world.dialogs->prompts.back().text,
              QStringLiteral("Do you want to move item \"call\" to category 'Novels' of collection 'Books'?"));
    EXPECT_EQ(Rows(QStringLiteral("cat='Novels'")), 1);
    world.clock->advanceMs(1000);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Drag(work, 1, books, 1);
    // Joins both columns into one value, because the move has to change the collection as well as
    // the category.
    EXPECT_EQ(Scalar(QStringLiteral("select collection||':'||cat from repos where item_title='call'")).toString(),
              QStringLiteral("Books:Novels"));
}

TEST_F(TagMapDrag, CategoryMovesBetweenCollectionMapsWithoutAQuestion) {
    Open_store({{.collection = "Agenda", .cat = "Trips", .title = "a"},
                {.collection = "Agenda", .cat = "Trips", .title = "b"},
                {.collection = "Agenda", .cat = "Work", .title = "c"},
                {.collection = "Books", .cat = "Novels", .title = "d"}});
    f_tagmap* agenda = Open(QStringLiteral("Agenda:"));  // the collection map under a name with a colon
    f_tagmap* books = Open(QStringLiteral("Books"));
    Side_by_side(agenda, books);
    // Tag 1 is Trips. Both of its items must change collection and keep their category name.
    Drag(agenda, 1, books, 1);
    EXPECT_EQ(Rows(QStringLiteral("collection='Books' and cat='Trips'")), 2);
    EXPECT_TRUE(world.dialogs->prompts.empty());

    // A category onto a category map is refused.
    f_tagmap* novels = Open(QStringLiteral("Books: Novels"));
    Side_by_side(agenda, novels);
    world.clock->advanceMs(1000);
    // Queued for the refusal message. Trips has left the Agenda map by now, so tag 1 of the next
    // drag is Work.
    world.dialogs->answerMessage(platform::Answer::Ok);
    Drag(agenda, 1, novels, 1);
    EXPECT_EQ(world.dialogs->messages().last(),
              QStringLiteral("Drag/drop is not allowed between a collection map and a non-collection map."));
}

TEST_F(TagMapDrag, EscEndsADragAndClearsItsState) {
    Open_store(Items("Agenda", "Work", 3));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    Press_down(w, 2);
    // The press alone sets the drag going, before any movement of the mouse.
    EXPECT_TRUE(GLB_tag_drag_active);
    QTest::keyClick(w->pan_pan, Qt::Key_Escape);
    EXPECT_FALSE(GLB_tag_drag_active);
    EXPECT_EQ(GLB_drag_item_nr, 0);
    EXPECT_EQ(Tag_map_in_slot(Slot_of(w)), w);  // the Esc ended the drag, not the map
    // A release over another tag afterwards moves nothing.
    const QPoint over = w->pan[2]->mapFromGlobal(w->pan[3]->mapToGlobal(w->pan[3]->rect().center()));
    QTest::mouseMove(w->pan[2], over);
    // The button that took the press still gets the move and the release. With the drag state
    // cleared by Esc, they must not be taken as a drop on tag 3.
    QTest::mouseRelease(w->pan[2], Qt::LeftButton, Qt::NoModifier, over);
    EXPECT_EQ(Titles(w), (QStringList{"item 1", "item 2", "item 3"}));
    EXPECT_EQ(Seq_of(QStringLiteral("item 2")), QStringLiteral("002"));
    EXPECT_TRUE(world.dialogs->messages().isEmpty());
}

TEST_F(TagMapDrag, CategoryDroppedOnTheBackgroundClosesItsEmptiedMap) {
    Open_store({{.collection = "Agenda", .cat = "Trips", .title = "a"},
                {.collection = "Agenda", .cat = "Work", .title = "c"}});
    f_tagmap* trips = Open(QStringLiteral("Agenda: Trips"));
    f_tagmap* agenda = Open(QStringLiteral("Agenda"));
    ASSERT_NE(trips, nullptr);
    // The slot is noted now because the drop closes this map, after which its pointer must not be
    // used.
    const int trips_slot = Slot_of(trips);
    trips->Frame()->move(0, 0);
    agenda->Frame()->move(trips->Frame()->width() + 10, 0);
    QApplication::processEvents();
    // A point of the background below both maps.
    MDIForm1* main = Main_window();
    QWidget* viewport = main->client->viewport();
    // Five pixels in from the lower right corner of the background area.
    const QPoint background = viewport->mapToGlobal(QPoint(viewport->width() - 5, viewport->height() - 5));
    QWidget* source = agenda->pan[1];
    world.dialogs->answerMessage(platform::Answer::Yes);
    // The mouse steps are written out because Drag aims at a tag button and there is none under
    // this point.
    QTest::mousePress(source, Qt::LeftButton, {}, source->rect().center());
    QTest::mouseMove(source, source->mapFromGlobal(background));
    QTest::mouseRelease(source, Qt::LeftButton, {}, source->mapFromGlobal(background));
    ASSERT_EQ(world.dialogs->prompts.size(), 1u);
    EXPECT_EQ(world.dialogs->prompts[0].text,
              QStringLiteral("Do you want to delete category \"Agenda: Trips\" with all its items?"));
    // Carries out deletions that were put off with deleteLater, so that the slot is looked at once
    // the closed window is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(GLB_map_in_use[trips_slot]);
    EXPECT_EQ(Rows(QStringLiteral("cat='Trips'")), 0);  // no "-" filler either
    // The flag must be down again after the drop, or it would carry over to later changes that
    // empty a map.
    EXPECT_FALSE(GLB_close_emptied_maps);
}

TEST_F(TagMapDrag, ReorderWhoseRowWentMeanwhileWritesNothing) {
    Open_store(Items("Agenda", "Work", 4));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    // Removes the row behind the map's back: the map still shows four tags, so the drag below
    // works with an item that no longer exists.
    Sql(QStringLiteral("delete from repos where item_title='item 3'"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Drag(w, 1, w, 4);
    EXPECT_EQ(world.dialogs->messages(), QStringList{"Error 2000 09 12 1415"});
    // Whole or nothing: every position stays, and the map shows the store again.
    EXPECT_EQ(Seq_of(QStringLiteral("item 1")), QStringLiteral("001"));
    // The new order would have been 2, 3, 4, 1, with item 2 at 001. Its unchanged 002 shows that
    // no part of the reorder was kept when the row of item 3 was not found.
    EXPECT_EQ(Seq_of(QStringLiteral("item 2")), QStringLiteral("002"));
    EXPECT_EQ(Titles(w).mid(0, 3), (QStringList{"item 1", "item 2", "item 4"}));
}

TEST_F(TagMapDrag, ItemDraggedFromAnotherViewDropsOnATag) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "w", .seq = "001"},
                {.collection = "Agenda", .cat = "Later", .title = "due"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    // This is how another view announces its drag: it leaves the item number here, and the drop
    // reads it when given a point on the screen.
    GLB_drag_view_item_nr = Item_nr_of(QStringLiteral("due"));
    EXPECT_TRUE(Drop_on_tag_map(w->pan[1]->mapToGlobal(w->pan[1]->rect().center())));
    EXPECT_EQ(Rows(QStringLiteral("cat='Work' and item_title='due'")), 1);
    // Back to 0 after the drop, so that the next one does not carry the same item again.
    EXPECT_EQ(GLB_drag_view_item_nr, 0);
}

TEST_F(TagMapDrag, TheHourglassShowsFromTheDropUntilEveryWindowHasReloaded) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "moved", .seq = "001"},
                {.collection = "Agenda", .cat = "Work", .title = "stay", .seq = "002"},
                {.collection = "Agenda", .cat = "Later", .title = "due", .seq = "001"},
                {.collection = "Agenda", .cat = "Trips", .title = "trip", .seq = "001"},
                {.collection = "Books", .cat = "Novels", .title = "novel", .seq = "001"}});
    // Other maps open beside them reload too.
    ASSERT_NE(Open(QStringLiteral("Agenda: Trips")), nullptr);
    ASSERT_NE(Open(QStringLiteral("Books: Novels")), nullptr);
    // Records every change of the pointer from here on. The handler returned is the one to put
    // back at the end.
    const auto previous = platform::setBusyCursorHandler([](bool on) { pointer_changes.push_back(on); });

    // An item onto another category map.
    f_tagmap* work = Open(QStringLiteral("Agenda: Work"));
    f_tagmap* later = Open(QStringLiteral("Agenda: Later"));
    Side_by_side(work, later);
    // Opening and moving the maps may have changed the pointer already; only the drop itself is to
    // be judged.
    pointer_changes.clear();
    Drag(work, 1, later, 1);
    // Shows that the drop really moved the item, so the pointer changes belong to a completed move
    // and not to a refused one.
    EXPECT_EQ(Rows(QStringLiteral("cat='Later'")), 2);
    Expect_hourglass_throughout(pointer_changes);

    // A category onto another collection map.
    f_tagmap* agenda = Open(QStringLiteral("Agenda"));
    f_tagmap* books = Open(QStringLiteral("Books"));
    Side_by_side(agenda, books);
    world.clock->advanceMs(1000);
    pointer_changes.clear();
    // Looked up by its caption, because the number of the Trips tag depends on which categories
    // the map lists.
    Drag(agenda, Tag_showing(agenda, QStringLiteral("Trips")), books, 1);
    EXPECT_EQ(Rows(QStringLiteral("collection='Books' and cat='Trips'")), 1);
    Expect_hourglass_throughout(pointer_changes);
    platform::setBusyCursorHandler(previous);
}

// A table open beside the maps re-queries in the middle of a drop or a
// reorder: the pointer stays the hourglass until every window has reloaded.
TEST_F(TagMapDrag, TheHourglassStaysWhileATableReloadsInTheDrop) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "moved", .seq = "001"},
                {.collection = "Agenda", .cat = "Work", .title = "stay", .seq = "002"},
                {.collection = "Agenda", .cat = "Work", .title = "third", .seq = "003"},
                {.collection = "Agenda", .cat = "Later", .title = "due", .seq = "001"}});
    RequeryingTable table;
    // Stands in for an opened table window: the object goes into slot 1 and the flag makes the
    // refresh treat the slot as loaded.
    GLB_table_forms[1] = &table;
    GLB_table_loaded[1] = true;
    const auto previous = platform::setBusyCursorHandler([](bool on) { pointer_changes.push_back(on); });
    f_tagmap* work = Open(QStringLiteral("Agenda: Work"));
    f_tagmap* later = Open(QStringLiteral("Agenda: Later"));
    Side_by_side(work, later);

    struct Case {
        const char* what;
        f_tagmap* to;
        int onto;
    };
    // The second case works on what the first one leaves. After the reorder the map reads stay,
    // third, moved, so the item that then goes to Later is "stay".
    for (const Case& c : {Case{"a reorder within the map", work, 3}, Case{"a move to another map", later, 1}}) {
        SCOPED_TRACE(c.what);
        world.clock->advanceMs(1000);
        const int requeries = table.requeries;
        pointer_changes.clear();
        Drag(work, 1, c.to, c.onto);
        // The table must have re-queried during this drop; otherwise the pointer check below would
        // not cover the case it is meant for.
        EXPECT_GT(table.requeries, requeries);
        Expect_hourglass_throughout(pointer_changes);
    }
    EXPECT_EQ(Rows(QStringLiteral("cat='Later'")), 2);
    platform::setBusyCursorHandler(previous);
    // The table is a local object, and the clean-up after the test body runs when it is already
    // gone, so the slot must not point to it any more.
    GLB_table_loaded[1] = false;
    GLB_table_forms[1] = nullptr;
}

// A drop onto another map reloads each open window once: a table beside
// the maps re-queries once, after the map wrote its positions.
TEST_F(TagMapDrag, ADropReloadsEachWindowOnce) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "moved", .seq = "001"},
                {.collection = "Agenda", .cat = "Work", .title = "stay", .seq = "002"},
                {.collection = "Agenda", .cat = "Later", .title = "due", .seq = "001"}});
    RequeryingTable table;
    GLB_table_forms[1] = &table;
    GLB_table_loaded[1] = true;
    f_tagmap* work = Open(QStringLiteral("Agenda: Work"));
    f_tagmap* later = Open(QStringLiteral("Agenda: Later"));
    Side_by_side(work, later);
    Drag(work, 1, later, 1, Qt::ShiftModifier);
    // The table was in its slot before the maps opened, so opening them must not re-query it
    // either. A refresh for the copy and another for the written positions would make 2.
    EXPECT_EQ(table.requeries, 1);
    EXPECT_EQ(Rows(QStringLiteral("cat='Later' and seq is null")), 0);  // the copy's position written
    // With SHIFT the drag copies, so the source map lists both of its items as before.
    EXPECT_EQ(Titles(work), (QStringList{"moved", "stay"}));
    GLB_table_loaded[1] = false;
    GLB_table_forms[1] = nullptr;
}

// A window whose reload fails during a drop: its message shows with the
// normal pointer, and the pointer is normal once the drop is done.
TEST_F(TagMapDrag, AFailedReloadInTheDropShowsItsMessageWithTheNormalPointer) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "moved", .seq = "001"},
                {.collection = "Agenda", .cat = "Work", .title = "stay", .seq = "002"},
                {.collection = "Agenda", .cat = "Later", .title = "due", .seq = "001"}});
    FailingView failing;
    Register_view_factory(ViewKind::MapList, [&] { return &failing; });
    ASSERT_NE(Load_single_view(ViewKind::MapList), nullptr);
    // Wraps the world's dialogs and takes their place in the services. The answer queued below on
    // the world's own object is still found, because the wrapper passes each message on.
    auto dialogs = std::make_shared<PointerNotingDialogs>(world.dialogs);
    platform::services().dialogs = dialogs;
    const auto previous = platform::setBusyCursorHandler([](bool on) { pointer_changes.push_back(on); });
    f_tagmap* work = Open(QStringLiteral("Agenda: Work"));
    f_tagmap* later = Open(QStringLiteral("Agenda: Later"));
    Side_by_side(work, later);
    world.dialogs->answerMessage(platform::Answer::Ok);
    pointer_changes.clear();
    Drag(work, 1, later, 1);
    EXPECT_EQ(world.dialogs->messages(), (QStringList{"Error 3051 - The file is locked by another program"}));
    // Exactly one message, shown while the pointer was normal: the hourglass has to be taken off
    // before the box opens.
    EXPECT_EQ(dialogs->hourglass_at_message, (std::vector<bool>{false}));
    ASSERT_FALSE(pointer_changes.empty());
    EXPECT_FALSE(pointer_changes.back());
    // The failed reload does not undo the move: Later holds its own item and the moved one.
    EXPECT_EQ(Rows(QStringLiteral("cat='Later'")), 2);
    platform::setBusyCursorHandler(previous);
    platform::services().dialogs = world.dialogs;
    // Unloaded, and the factory emptied, while the failing view still exists, since both refer to
    // this local object.
    Unload_single_view(ViewKind::MapList);
    Register_view_factory(ViewKind::MapList, {});
}
