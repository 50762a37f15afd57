// The tree view: roots and lazy loading, the order of categories and items,
// opening on a selection or an item, node clicks and their menus, the view
// protocol, runs of references, the title search, and the keys.
#include <QTreeWidget>

#include "frame/random_views.h"
#include "frame/refresh.h"
#include "frame/view_protocol.h"
#include "tests/notes/notes_world.h"

using namespace notes_test;
using platform::Answer;

namespace {

// Each test starts from the store seeded in SetUp, opens the tree with Open_tree, then looks up
// nodes by key and compares widget state, fields and globals.
class Tree : public NotesTest {
protected:
    void SetUp() override {
        // The rows are entered out of their display order: "call" comes before "mail" but has the
        // later position 002, and "late" has an empty position and the category in lower case. A
        // tree that kept the order of insertion would fail the order test.
        Open_store({
            {.collection = "Agenda", .cat = "Work", .title = "call", .content = "LINK=https://example.org", .seq = "002"},
            {.collection = "Agenda", .cat = "Work", .title = "mail", .content = "plain text", .seq = "001"},
            {.collection = "Agenda", .cat = "work", .title = "late", .seq = ""},
            {.collection = "Agenda", .cat = "Home", .title = "paint"},
            {.collection = "Agenda", .cat = "Zoo", .title = "> Books: Novels"},
            {.collection = "Agenda", .cat = "v.2: plans", .title = "dotted"},
            {.collection = "Books", .cat = "Novels", .title = "dune"},
            {.collection = "Books", .cat = "Novels", .title = "emma", .content = "> Agenda: Home\r\n\r\n"},
        });
        // Work has two positions in different case, 1 and 5, and Home has 2. The order test
        // expects Work before Home, so the 1 must win: with 5 Work would come after Home. Zoo and
        // "v.2: plans" have no position at all.
        Sql(QStringLiteral("insert into cat_seq (collection, cat, seq) values ('Agenda', 'Home', 2), "
                           "('Agenda', 'Work', 1), ('Agenda', 'WORK', 5)"));
    }
    // The wanted start selection is passed through two globals, so they must be set before the
    // view is shown. Both are written on each call, which clears a request left by an earlier one.
    // The result can be null, so callers assert on it first.
    f_tree* Open_tree(const QString& colcat = {}, qint64 item = 0) {
        GLB_colcat = colcat;
        GLB_select_item_nr = item;
        Show_single_view(ViewKind::Tree);
        return static_cast<f_tree*>(Single_view(ViewKind::Tree));
    }
    // A null node gives an empty list, so a failed lookup shows up as a mismatch and not as a
    // crash.
    static QStringList Children(const QTreeWidgetItem* node) {
        QStringList out;
        for (int i = 0; node && i < node->childCount(); ++i) out << node->child(i)->text(0);
        return out;
    }
    // The rectangle is in viewport coordinates, hence the click goes to the viewport and not to
    // the tree widget. The node must be on view: one below a collapsed parent has no rectangle to
    // click.
    static void Click(f_tree* t, QTreeWidgetItem* node) {
        const QRect r = t->TreeView1->visualItemRect(node);
        QTest::mouseClick(t->TreeView1->viewport(), Qt::LeftButton, {}, r.center());
    }
};

}  // namespace

TEST_F(Tree, RootsAreTheVisibleCollectionsWithDummiesWhenTheyHaveRows) {
    // Set before the opening, because the roots are built from the visible collections.
    GLB_coll_visible[3] = false;
    f_tree* t = Open_tree();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Frame()->windowTitle(), QStringLiteral("Tree view"));
    EXPECT_TRUE(GLB_tree_open);
    QTreeWidgetItem* agenda = t->Node(QStringLiteral("collection=agenda"));
    ASSERT_NE(agenda, nullptr);
    // The single dummy child gives the collapsed root its expand button while its categories are
    // not yet loaded.
    EXPECT_EQ(Children(agenda), QStringList{QStringLiteral("dummy")});
    EXPECT_FALSE(agenda->isExpanded());
    // A collection without rows shows no expand button; a hidden one is not there.
    EXPECT_EQ(t->Node(Collection_node_key(GLB_coll_name[2]))->childCount(), 0);
    EXPECT_EQ(t->Node(Collection_node_key(GLB_coll_name[3])), nullptr);
    EXPECT_EQ(t->TreeView1->topLevelItem(0), agenda);
}

TEST_F(Tree, ExpandingLoadsCategoriesOnceEachThenItemsInOrder) {
    f_tree* t = Open_tree();
    ASSERT_NE(t, nullptr);
    QTreeWidgetItem* agenda = t->Node(QStringLiteral("collection=agenda"));
    // The categories replace the dummy within this call; the children are read next with no event
    // processing between.
    agenda->setExpanded(true);
    // Without a position first by name, then by position; "Work" and "work" are one category.
    EXPECT_EQ(Children(agenda), (QStringList{QStringLiteral("v.2: plans"), QStringLiteral("Zoo"), QStringLiteral("Work"),
                                             QStringLiteral("Home")}));
    // Keys are in lower case even though the node shows "Work", so lookups must use the lower-case
    // form.
    QTreeWidgetItem* work = t->Node(QStringLiteral("colcat=agenda: work"));
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(t->Tag_of(work), QStringLiteral("1"));
    work->setExpanded(true);
    // "late" has no position and goes first, then 001 and 002. The prefix follows the content:
    // none for "late" without content, "~" for the plain text of "mail", "^" for the link of
    // "call".
    EXPECT_EQ(Children(work), (QStringList{QStringLiteral("late"), QStringLiteral("~mail"), QStringLiteral("^call")}));
    // A reference shows the icon of the collection it names.
    EXPECT_EQ(t->Tag_of(t->Node(Item_node_key(Item_nr_of(QStringLiteral("late"))))), QStringLiteral("1"));
}

TEST_F(Tree, OpensOnACategoryWhoseNameHasPoints) {
    // The category name has a point and a colon of its own. Cutting the text at its last colon, or
    // reading the point as the start of an item title, would look for another category.
    f_tree* t = Open_tree(QStringLiteral("Agenda: v.2: plans"));
    ASSERT_NE(t, nullptr);
    QTreeWidgetItem* cat = t->Node(QStringLiteral("colcat=agenda: v.2: plans"));
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(t->TreeView1->currentItem(), cat);
    // The category on which the tree opens is already loaded, without an explicit expansion.
    EXPECT_EQ(Children(cat), QStringList{QStringLiteral("dotted")});
    t->Tree_node_click(cat);
    const ViewAttributes a = t->attributes();
    // Item number 0 means that no item is selected. The map text keeps the category's name without
    // the collection before it.
    EXPECT_EQ(a.item_nr, 0);
    EXPECT_EQ(a.query.slot, 1);
    EXPECT_EQ(a.map_text, QStringLiteral("v.2: plans"));
}

TEST_F(Tree, OpensOnAnItemAndOnTheAllCollectionsNameSelectsNothing) {
    const qint64 dune = Item_nr_of(QStringLiteral("dune"));
    f_tree* t = Open_tree({}, dune);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Key_of(t->TreeView1->currentItem()), Item_node_key(dune));
    EXPECT_EQ(t->Tree_item_nr, dune);
    // The request is used up by the opening; left standing, it would send the next opening to the
    // same item.
    EXPECT_EQ(GLB_select_item_nr, 0);
    Unload_single_view(ViewKind::Tree);
    // This carries out pending deferred deletions, so the first tree is gone before the second one
    // opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f_tree* again = Open_tree(GLB_coll_name[45]);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->Tree_category.isEmpty());
    EXPECT_EQ(again->Tree_item_nr, 0);
    EXPECT_TRUE(again->TreeView1->selectedItems().isEmpty());
}

TEST_F(Tree, ClicksSetTheMenusAndTheContent) {
    // Opening on the category loads its items, so the nodes clicked below exist and are on view.
    f_tree* t = Open_tree(QStringLiteral("Agenda: Work"));
    ASSERT_NE(t, nullptr);
    QTreeWidgetItem* agenda = t->Node(QStringLiteral("collection=agenda"));
    Click(t, agenda);
    EXPECT_FALSE(t->m_rename_selected_branch->isEnabled());
    EXPECT_FALSE(t->m_sticky_note->isVisible());
    EXPECT_TRUE(t->Edit_box->toPlainText().isEmpty());
    Click(t, t->Node(QStringLiteral("colcat=agenda: work")));
    EXPECT_TRUE(t->m_delete_selected_branch->isEnabled());
    EXPECT_EQ(t->Tree_category, QStringLiteral("Work"));
    // The content decides about the run action: "call" holds a link and shows it, "mail" holds
    // plain text and hides it again.
    Click(t, t->Node(Item_node_key(Item_nr_of(QStringLiteral("call")))));
    EXPECT_TRUE(t->m_run_current_item->isVisible());
    EXPECT_TRUE(t->m_sticky_note->isVisible());
    EXPECT_EQ(t->Edit_box->toPlainText(), QStringLiteral("LINK=https://example.org"));
    Click(t, t->Node(Item_node_key(Item_nr_of(QStringLiteral("mail")))));
    EXPECT_FALSE(t->m_run_current_item->isVisible());
    EXPECT_EQ(t->Edit_box->toPlainText(), QStringLiteral("plain text"));
}

TEST_F(Tree, DoubleClickFollowsReferencesOrRunsTheItem) {
    f_tree* t = Open_tree(QStringLiteral("Agenda: Zoo"));
    ASSERT_NE(t, nullptr);
    QTreeWidgetItem* ref = t->Node(Item_node_key(Item_nr_of(QStringLiteral("> Books: Novels"))));
    ASSERT_NE(ref, nullptr);
    t->TreeView1->setCurrentItem(ref);
    t->Tree_run_item();
    // The reference is in the title here. Following it moves the current node into Books, a branch
    // that this test has not expanded.
    EXPECT_EQ(t->Key_of(t->TreeView1->currentItem()), QStringLiteral("colcat=books: novels"));
    // A content reference followed by empty lines is followed.
    QTreeWidgetItem* emma = t->Node(Item_node_key(Item_nr_of(QStringLiteral("emma"))));
    // The items of Novels are loaded by this expansion, so emma is looked up again after it, and
    // that second result is the one asserted on.
    t->TreeView1->currentItem()->setExpanded(true);
    emma = t->Node(Item_node_key(Item_nr_of(QStringLiteral("emma"))));
    ASSERT_NE(emma, nullptr);
    t->TreeView1->setCurrentItem(emma);
    t->Tree_run_item();
    EXPECT_EQ(t->Key_of(t->TreeView1->currentItem()), QStringLiteral("colcat=agenda: home"));
    // A link is run.
    t->Go_to_tree_item(Item_nr_of(QStringLiteral("call")));
    t->Tree_run_item();
    // A count of one also shows that the two references followed before did not reach the shell.
    ASSERT_EQ(world.shell->calls.size(), 1u);
    EXPECT_EQ(world.shell->calls[0].target, QStringLiteral("https://example.org"));
}

// A user keeps notes under a reference in the first line of a content:
// the double click follows the reference of that line.
TEST_F(Tree, DoubleClickFollowsTheReferenceOnTheFirstLineOfANote) {
    // The last line is a reference too, to another collection, so landing on "paint" proves that
    // the first line was taken.
    Sql(QStringLiteral("insert into repos (collection, cat, item_title, item_content) values ('Books', 'Novels', "
                       "'notes', '> Agenda: Home.paint\r\nCall before noon\r\n> Books: Novels')"));
    f_tree* t = Open_tree({}, Item_nr_of(QStringLiteral("notes")));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Tree_item_nr, Item_nr_of(QStringLiteral("notes")));
    t->Tree_run_item();
    // The part after the point names an item: "Agenda: Home.paint" ends on the item, while
    // "Agenda: Home" in emma's content ends on the category.
    EXPECT_EQ(t->Key_of(t->TreeView1->currentItem()), Item_node_key(Item_nr_of(QStringLiteral("paint"))));
    EXPECT_EQ(t->Tree_item_nr, Item_nr_of(QStringLiteral("paint")));
    EXPECT_TRUE(world.shell->calls.empty());
}

TEST_F(Tree, SearchWalksTheMatchesInItemOrderAndWraps) {
    f_tree* t = Open_tree();
    ASSERT_NE(t, nullptr);
    const qint64 mail = Item_nr_of(QStringLiteral("mail")), emma = Item_nr_of(QStringLiteral("emma"));
    // "MA" is found in "mail" and "emma" whatever the case. Each search goes on after the selected
    // item, so the third round passes the end and comes back to "mail".
    for (qint64 expected : {mail, emma, mail}) {
        // The answer is queued before the key press, because the dialog is opened and answered
        // while the key is handled.
        world.dialogs->answerInput(QStringLiteral("MA"));
        QTest::keyClick(t->TreeView1, Qt::Key_F3);
        EXPECT_EQ(t->Tree_item_nr, expected);
        EXPECT_EQ(t->Key_of(t->TreeView1->currentItem()), Item_node_key(expected));
    }
    EXPECT_EQ(world.dialogs->prompts.back().title, QStringLiteral("Find tree item"));
    // The last search text is offered again as the default.
    EXPECT_EQ(world.dialogs->prompts.back().defaultValue, QStringLiteral("MA"));
    world.dialogs->answerInput(QStringLiteral("nowhere"));
    world.dialogs->answerMessage(Answer::Ok);
    QTest::keyClick(t->TreeView1, Qt::Key_F3);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("String not found")});
}

TEST_F(Tree, F10OpensTheEditorAndTheMenuASticyNote) {
    f_tree* t = Open_tree({}, Item_nr_of(QStringLiteral("paint")));
    ASSERT_NE(t, nullptr);
    QTest::keyClick(t->TreeView1, Qt::Key_F10);
    ASSERT_EQ(Editors().size(), 1u);
    EXPECT_FALSE(Editors()[0]->attributes().sticky);
    t->m_sticky_note->trigger();
    // The sticky note opens beside the first editor and does not replace it; the newer view comes
    // last in the list.
    ASSERT_EQ(Editors().size(), 2u);
    EXPECT_TRUE(Editors()[1]->attributes().sticky);
}

TEST_F(Tree, ClosingKeepsThePlace) {
    f_tree* t = Open_tree();
    ASSERT_NE(t, nullptr);
    platform::setWindowTwips(t->Frame(), {300, 150, 9000, 6000});
    QTest::keyClick(t->TreeView1, Qt::Key_Escape);
    // Closing finishes in the event loop, so the test waits here. After that the tree may be gone,
    // and just globals and stored parameters are read.
    QTRY_VERIFY(!GLB_tree_open);
    EXPECT_EQ(Get_general_param(QStringLiteral("f_tree_width")), QStringLiteral("9000"));
    EXPECT_EQ(Get_general_param(QStringLiteral("f_tree_left")), QStringLiteral("300"));
}

TEST_F(Tree, TreeViewOfTheActiveEditorShowsItsItem) {
    const qint64 emma = Item_nr_of(QStringLiteral("emma"));
    f_edit* e = Open_editor(emma);
    ASSERT_NE(e, nullptr);
    // The window becomes active through events, and the tree is opened for the active view, so the
    // test must wait for this first.
    QTRY_COMPARE(GLB_active_form, QStringLiteral("f_edit"));
    Open_tree_of_active_view();
    auto* t = static_cast<f_tree*>(Single_view(ViewKind::Tree));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Key_of(t->TreeView1->currentItem()), Item_node_key(emma));
    // The box gives line ends as a single \n, while the store holds \r\n.
    EXPECT_EQ(t->Edit_box->toPlainText(), QStringLiteral("> Agenda: Home\n\n"));
    // The tree is now the active view: its item is what the other views are asked for.
    ViewAttributes active;
    ASSERT_TRUE(Get_active_form_attributes(active));
    EXPECT_EQ(active.item_nr, emma);
    EXPECT_EQ(active.map_text, QStringLiteral("Novels"));
}
