// The tree's changes to the store: saving the content, renaming, deleting and
// creating items and categories, with their questions and messages.
#include <QTreeWidget>

#include "frame/refresh.h"
#include "frame/view_protocol.h"
#include "tests/notes/notes_world.h"
#include "tests/support/other_writer.h"

using namespace notes_test;
using platform::Answer;

namespace {

// Work is stored in two rows, once more as "work", and once joined with Home. This lets the tests
// tell rows that differ only in case, which belong to the category, from the joined row, which
// does not. Books has a single category for the last-category rule.
class TreeEditing : public NotesTest {
protected:
    void SetUp() override {
        Open_store({
            {.collection = "Agenda", .cat = "Work", .title = "call", .content = "old"},
            {.collection = "Agenda", .cat = "Work", .title = "mail"},
            {.collection = "Agenda", .cat = "work", .title = "lower"},
            {.collection = "Agenda", .cat = "Work,Home", .title = "both"},
            {.collection = "Agenda", .cat = "Home", .title = "paint"},
            {.collection = "Books", .cat = "Novels", .title = "dune"},
        });
    }
    // The global must be set before the view is shown, since the opening reads its start item from
    // there.
    f_tree* Open_tree_at(qint64 item) {
        GLB_select_item_nr = item;
        Show_single_view(ViewKind::Tree);
        return static_cast<f_tree*>(Single_view(ViewKind::Tree));
    }
    // Opening makes the named node current; the direct call then runs the click handling on it, so
    // that the tree's category and content box match the node before a key is sent. The text must
    // name a node that the tree has.
    f_tree* Open_tree_on(const QString& colcat) {
        GLB_colcat = colcat;
        Show_single_view(ViewKind::Tree);
        auto* t = static_cast<f_tree*>(Single_view(ViewKind::Tree));
        t->Tree_node_click(t->TreeView1->currentItem());
        return t;
    }
    // The condition is joined to the statement as text, while values go in as bound parameters in
    // the order of their question marks.
    int Count(const QString& where, const QVariantList& params = {}) {
        return Scalar(QStringLiteral("select count(*) from repos where ") + where, params).toInt();
    }
};

}  // namespace

TEST_F(TreeEditing, F12SavesAtOnceAndAClickAsksFirst) {
    const qint64 call = Item_nr_of(QStringLiteral("call"));
    f_tree* t = Open_tree_at(call);
    ASSERT_NE(t, nullptr);
    t->Edit_box->setPlainText(QStringLiteral("LINK=/tmp\nmore"));
    QTest::keyClick(t->Edit_box, Qt::Key_F12);
    // The box works with \n, and saving turns it into the \r\n used in the store.
    EXPECT_EQ(Field(call, QStringLiteral("item_content")), QStringLiteral("LINK=/tmp\r\nmore"));
    // The save also relabels the node: the new content is a link, which gives the title its "^".
    EXPECT_EQ(t->Node(Item_node_key(call))->text(0), QStringLiteral("^call"));
    EXPECT_TRUE(world.dialogs->prompts.empty());
    // A click elsewhere asks; No discards the edit.
    t->Edit_box->setPlainText(QStringLiteral("discarded"));
    // The answer must be waiting before the move, because the question comes up while the tree
    // leaves the item.
    world.dialogs->answerMessage(Answer::No);
    t->Go_to_tree_item(Item_nr_of(QStringLiteral("mail")));
    ASSERT_EQ(world.dialogs->prompts.size(), 1u);
    EXPECT_EQ(world.dialogs->prompts[0].text, QStringLiteral("Do you want to save contents of item \"call\"?"));
    EXPECT_EQ(world.dialogs->prompts[0].defaultButton, 2);
    // After No the store still has what F12 saved, not the text typed later.
    EXPECT_EQ(Field(call, QStringLiteral("item_content")), QStringLiteral("LINK=/tmp\r\nmore"));
}

// A content with no-break spaces and emoji keeps them when the user adds a
// line in the content box and saves it.
TEST_F(TreeEditing, SavingKeepsNoBreakSpacesAndEmoji) {
    const qint64 call = Item_nr_of(QStringLiteral("call"));
    // The text mixes a no-break space, an emoji that takes two UTF-16 units, a \r\n and
    // right-to-left letters. QTextDocument::toPlainText turns no-break spaces into plain ones, so
    // a save that relied on it alone would change the content.
    const QString content = QStringLiteral("10\u00A0\u20AC \U0001F600\r\n\u05E9\u05DC\u05D5\u05DD");
    // Written before the tree opens, so that the box loads this content.
    Sql(QStringLiteral("update repos set item_content=? where item_nr=?"), {content, call});
    f_tree* t = Open_tree_at(call);
    ASSERT_NE(t, nullptr);
    t->Edit_box->setFocus();
    t->Edit_box->moveCursor(QTextCursor::End);
    QTest::keyClicks(t->Edit_box, QStringLiteral("!"));
    QTest::keyClick(t->Edit_box, Qt::Key_F12);
    // The whole content is compared, so a changed character or line end anywhere fails the test,
    // not just a lost "!".
    EXPECT_EQ(Field(call, QStringLiteral("item_content")), content + QStringLiteral("!"));
}

// Another program holds the write lock when the user closes the tree with an
// edited content and says Yes: the error is shown and the tree stays open with
// the text, which the next closing saves.
TEST_F(TreeEditing, AFailedSaveOnClosingKeepsTheTreeAndTheText) {
    const qint64 call = Item_nr_of(QStringLiteral("call"));
    f_tree* t = Open_tree_at(call);
    ASSERT_NE(t, nullptr);
    t->Edit_box->setFocus();
    t->Edit_box->moveCursor(QTextCursor::End);
    QTest::keyClicks(t->Edit_box, QStringLiteral(" and new"));
    {
        // The lock lasts as long as this object, that is until the end of the block; the second
        // closing comes after it and can write.
        testsupport::OtherProgramWriting other(db_path);
        // Two answers are needed: Yes for the question about saving, Ok for the error that
        // follows. The error is therefore the second message.
        world.dialogs->answerMessage(Answer::Yes);
        world.dialogs->answerMessage(Answer::Ok);
        t->Frame()->close();
        ASSERT_EQ(world.dialogs->messages().size(), 2);
        EXPECT_TRUE(world.dialogs->messages()[1].startsWith(QStringLiteral("Error 3008 - ")));
        // The failed save must stop the closing. If the view went away here, the typed text would
        // be lost with it.
        EXPECT_TRUE(GLB_tree_open);
        EXPECT_EQ(Single_view(ViewKind::Tree), t);
        EXPECT_EQ(t->Edit_box->toPlainText(), QStringLiteral("old and new"));
    }
    // The text still counts as unsaved, so the same question comes again; this time no error box
    // follows and one answer is enough.
    world.dialogs->answerMessage(Answer::Yes);
    t->Frame()->close();
    // The deferred deletion of the closed view is carried out before the state is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(GLB_tree_open);
    EXPECT_EQ(Field(call, QStringLiteral("item_content")), QStringLiteral("old and new"));
}

// With a collection or a category selected, the content box belongs to no
// item: what is typed there is not taken, and Esc, F12 or a click on another
// node asks about no item and writes nothing. An item still asks by its name.
TEST_F(TreeEditing, OnlyAnItemsContentIsAskedAbout) {
    // The contents are joined into one string, so text written to any row changes it. group_concat
    // skips nulls, and ifnull gives such rows an empty place instead.
    const QString before = Scalar(QStringLiteral("select group_concat(ifnull(item_content, ''), '|') from repos")).toString();
    for (const QString& node : {QStringLiteral("Agenda: Work"), QStringLiteral("Agenda")}) {
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_F12}) {
            SCOPED_TRACE(node.toStdString() + " " + std::to_string(key));
            // The prompts pile up over the rounds and are checked for being empty, so each of the
            // four rounds starts with a cleared list.
            world.dialogs->prompts.clear();
            f_tree* t = Open_tree_on(node);
            ASSERT_NE(t, nullptr);
            ASSERT_EQ(t->Tree_item_nr, 0);
            t->Edit_box->setFocus();
            QTest::keyClicks(t->Edit_box, QStringLiteral("typed"));
            // The box is read-only on these nodes and drops the typed keys.
            EXPECT_EQ(t->Edit_box->toPlainText(), QString());
            // Text put there by other means is not asked about either.
            t->Edit_box->setPlainText(QStringLiteral("pasted"));
            QTest::keyClick(t->Edit_box, key);
            // Esc closes the tree through the event loop, so that round waits for it; F12 leaves
            // the tree open for the unloading below.
            if (key == Qt::Key_Escape) {
                QTRY_VERIFY(!GLB_tree_open);
            }
            // The text after << is evaluated only when the check fails, so the first prompt is not
            // read from an empty list.
            EXPECT_TRUE(world.dialogs->prompts.empty()) << world.dialogs->prompts[0].text.toStdString();
            Unload_single_view(ViewKind::Tree);
            // Without this the old view could still await deletion when the next round opens a
            // tree.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    EXPECT_EQ(Scalar(QStringLiteral("select group_concat(ifnull(item_content, ''), '|') from repos")).toString(), before);
    // From an item to its category: the item's edit is asked about by name.
    const qint64 call = Item_nr_of(QStringLiteral("call"));
    f_tree* t = Open_tree_at(call);
    ASSERT_NE(t, nullptr);
    t->Edit_box->setFocus();
    t->Edit_box->moveCursor(QTextCursor::End);
    QTest::keyClicks(t->Edit_box, QStringLiteral(" more"));
    world.dialogs->answerMessage(Answer::Yes);
    // The edit belongs to the item being left, so it must be saved under call's number before the
    // tree takes over the category.
    t->Tree_node_click(t->Node(QStringLiteral("colcat=agenda: work")));
    ASSERT_EQ(world.dialogs->prompts.size(), 1u);
    EXPECT_EQ(world.dialogs->prompts[0].text, QStringLiteral("Do you want to save contents of item \"call\"?"));
    EXPECT_EQ(Field(call, QStringLiteral("item_content")), QStringLiteral("old more"));
    // With the category selected the box is closed for typing again.
    EXPECT_TRUE(t->Edit_box->isReadOnly());
}

TEST_F(TreeEditing, CollectionNodesAreNotChanged) {
    GLB_colcat = QStringLiteral("Agenda");
    Show_single_view(ViewKind::Tree);
    auto* t = static_cast<f_tree*>(Single_view(ViewKind::Tree));
    ASSERT_NE(t, nullptr);
    const std::pair<Qt::Key, QString> cases[] = {{Qt::Key_F2, "Collection cannot be renamed."},
                                                 {Qt::Key_Delete, "Collection cannot be deleted."},
                                                 {Qt::Key_Insert, "Collection cannot be added."}};
    for (const auto& [key, message] : cases) {
        SCOPED_TRACE(message.toStdString());
        // Each refusal shows one message box, so each round queues one Ok.
        world.dialogs->answerMessage(Answer::Ok);
        QTest::keyClick(t->TreeView1, key);
        // Messages of earlier rounds stay in the list, hence the comparison with the last one.
        EXPECT_EQ(world.dialogs->messages().last(), message);
    }
}

TEST_F(TreeEditing, RenameAnItem) {
    const qint64 mail = Item_nr_of(QStringLiteral("mail"));
    f_tree* t = Open_tree_at(mail);
    ASSERT_NE(t, nullptr);
    // The same title in other case changes nothing.
    world.dialogs->answerInput(QStringLiteral("MAIL"));
    // The comparison ignores case: "MAIL" equals "mail", so the stored title keeps its old
    // spelling.
    QTest::keyClick(t->TreeView1, Qt::Key_F2);
    EXPECT_EQ(Field(mail, QStringLiteral("item_title")), QStringLiteral("mail"));
    EXPECT_EQ(world.dialogs->prompts[0].title, QStringLiteral("Renaming element"));
    EXPECT_EQ(world.dialogs->prompts[0].defaultValue, QStringLiteral("mail"));
    // The apostrophe would end a quoted SQL string, so it shows that the title reaches the table
    // whole.
    world.dialogs->answerInput(QStringLiteral("Bob's mail"));
    QTest::keyClick(t->TreeView1, Qt::Key_F2);
    EXPECT_EQ(Field(mail, QStringLiteral("item_title")), QStringLiteral("Bob's mail"));
    EXPECT_EQ(t->Node(Item_node_key(mail))->text(0), QStringLiteral("Bob's mail"));
}

TEST_F(TreeEditing, RenameACategoryReachesEveryCaseButNotJoinedRows) {
    f_tree* t = Open_tree_on(QStringLiteral("Agenda: Work"));
    ASSERT_NE(t, nullptr);
    // The name of another category of the collection is refused.
    world.dialogs->answerInput(QStringLiteral("HOME"));
    world.dialogs->answerMessage(Answer::Ok);
    QTest::keyClick(t->TreeView1, Qt::Key_F2);
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("An item with this name already exists in the same category.")});
    // Comparison in the store ignores case: the two rows with "Work" and the one with "work" make
    // 3. The joined "Work,Home" is another value and is not counted.
    EXPECT_EQ(Count(QStringLiteral("cat='Work'")), 2 + 1);
    world.dialogs->answerInput(QStringLiteral("Office"));
    QTest::keyClick(t->TreeView1, Qt::Key_F2);
    // The row with "work" is renamed along with the others, again 3 in all.
    EXPECT_EQ(Count(QStringLiteral("cat='Office'")), 3);
    EXPECT_EQ(Count(QStringLiteral("cat='Work,Home'")), 1);
    QTreeWidgetItem* node = t->Node(QStringLiteral("colcat=agenda: office"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), QStringLiteral("Office"));
    // The node's key changes with its name, so a lookup by the old key finds nothing.
    EXPECT_EQ(t->Node(QStringLiteral("colcat=agenda: work")), nullptr);
    EXPECT_EQ(t->Tree_category, QStringLiteral("Office"));
}

TEST_F(TreeEditing, DeleteAnItemAndTheLastItemOfACategory) {
    const qint64 paint = Item_nr_of(QStringLiteral("paint")), call = Item_nr_of(QStringLiteral("call"));
    f_tree* t = Open_tree_at(call);
    ASSERT_NE(t, nullptr);
    world.dialogs->answerMessage(Answer::No);
    QTest::keyClick(t->TreeView1, Qt::Key_Delete);
    EXPECT_EQ(world.dialogs->prompts[0].text, QStringLiteral("Do you really want to delete item \"call\"?"));
    // No leaves the row alone; the same key is then sent again with Yes.
    EXPECT_EQ(Count(QStringLiteral("item_nr=?"), {call}), 1);
    world.dialogs->answerMessage(Answer::Yes);
    QTest::keyClick(t->TreeView1, Qt::Key_Delete);
    EXPECT_EQ(Count(QStringLiteral("item_nr=?"), {call}), 0);
    EXPECT_EQ(t->Node(Item_node_key(call)), nullptr);
    // The category stays because "mail" and "lower" are still in it.
    EXPECT_NE(t->Node(QStringLiteral("colcat=agenda: work")), nullptr);
    // The only item of a category takes its category node along.
    t->Go_to_tree_item(paint);
    world.dialogs->answerMessage(Answer::Yes);
    QTest::keyClick(t->TreeView1, Qt::Key_Delete);
    // The row "both" has the joined category "Work,Home", which does not count as Home, so it does
    // not keep this node alive.
    EXPECT_EQ(t->Node(QStringLiteral("colcat=agenda: home")), nullptr);
    // A current node must remain after the deletion, as the keys act on it.
    EXPECT_NE(t->TreeView1->currentItem(), nullptr);
}

TEST_F(TreeEditing, DeleteACategoryButNotTheLastOne) {
    f_tree* t = Open_tree_on(QStringLiteral("Agenda: Work"));
    ASSERT_NE(t, nullptr);
    world.dialogs->answerMessage(Answer::Yes);
    QTest::keyClick(t->TreeView1, Qt::Key_Delete);
    EXPECT_EQ(world.dialogs->prompts[0].text, QStringLiteral("Do you really want to delete category \"Work\"?"));
    // The row with "work" goes as well, since the comparison ignores case; the joined row is kept,
    // as the next check shows.
    EXPECT_EQ(Count(QStringLiteral("collection='Agenda' and cat='Work'")), 0);
    EXPECT_EQ(Count(QStringLiteral("cat='Work,Home'")), 1);
    EXPECT_EQ(t->Node(QStringLiteral("colcat=agenda: work")), nullptr);
    Unload_single_view(ViewKind::Tree);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Novels is the one category of Books, so deleting it is refused with a message and without
    // touching its row.
    f_tree* books = Open_tree_on(QStringLiteral("Books: Novels"));
    world.dialogs->answerMessage(Answer::Ok);
    QTest::keyClick(books->TreeView1, Qt::Key_Delete);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Last category of a collection cannot be deleted."));
    EXPECT_EQ(Count(QStringLiteral("cat='Novels'")), 1);
}

TEST_F(TreeEditing, CreateSiblings) {
    const qint64 mail = Item_nr_of(QStringLiteral("mail"));
    f_tree* t = Open_tree_at(mail);
    ASSERT_NE(t, nullptr);
    world.dialogs->answerInput(QStringLiteral("letter"));
    QTest::keyClick(t->TreeView1, Qt::Key_Insert);
    EXPECT_EQ(world.dialogs->prompts[0].title, QStringLiteral("Creating new sibling"));
    const qint64 letter = Item_nr_of(QStringLiteral("letter"));
    // Item_nr_of gives 0 when the title is not found, so this shows that the row was written.
    ASSERT_NE(letter, 0);
    // The new item takes its collection and category from the selected item.
    EXPECT_EQ(Field(letter, QStringLiteral("collection")), QStringLiteral("Agenda"));
    EXPECT_EQ(Field(letter, QStringLiteral("cat")), QStringLiteral("Work"));
    QTreeWidgetItem* node = t->Node(Item_node_key(letter));
    ASSERT_NE(node, nullptr);
    // The new node is put after its siblings instead of being sorted in among them.
    EXPECT_EQ(node->parent()->child(node->parent()->childCount() - 1), node);
    // Creating a sibling does not move the selection to it.
    EXPECT_EQ(t->Tree_item_nr, mail);
    // A category sibling gets its placeholder row; a name the collection has is refused first.
    t->Tree_node_click(t->Node(QStringLiteral("colcat=agenda: work")));
    // The click handling and the widget's current node are both set to the category, so that the
    // next Insert creates a category and not an item.
    t->TreeView1->setCurrentItem(t->Node(QStringLiteral("colcat=agenda: work")));
    // "home" clashes with the stored "Home", because names are compared without regard to case.
    world.dialogs->answerInput(QStringLiteral("home"));
    world.dialogs->answerMessage(Answer::Ok);
    QTest::keyClick(t->TreeView1, Qt::Key_Insert);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("An item with this name already exists in the same category."));
    // The refusal has to come before the placeholder is written, or a row titled "-" would be left
    // in Home.
    EXPECT_EQ(Count(QStringLiteral("cat='Home' and item_title='-'")), 0);
    world.dialogs->answerInput(QStringLiteral("Garden"));
    QTest::keyClick(t->TreeView1, Qt::Key_Insert);
    // A category lives in the rows that carry its name, so a new one needs a first row to have a
    // node.
    EXPECT_EQ(Count(QStringLiteral("collection='Agenda' and cat='Garden' and item_title='-'")), 1);
    QTreeWidgetItem* garden = t->Node(QStringLiteral("colcat=agenda: garden"));
    ASSERT_NE(garden, nullptr);
    // One child is enough for the collapsed node to show its expand button.
    EXPECT_EQ(garden->childCount(), 1);
    EXPECT_FALSE(garden->isExpanded());
}

// An item's title holds 255 characters, as in the editor and the table: a
// longer name typed for a rename or a new sibling is refused with the
// engine's message and nothing is written; 255 characters are taken.
TEST_F(TreeEditing, TitlesLongerThanTheFieldAreRefused) {
    const qint64 mail = Item_nr_of(QStringLiteral("mail"));
    // 254 times x and one y make 255 characters, the longest title allowed; the z below makes 256.
    // The different last letter would reveal a title cut one character short.
    const QString fits = QString(254, QLatin1Char('x')) + QStringLiteral("y");
    const QString too_long = fits + QLatin1Char('z');
    for (const Qt::Key key : {Qt::Key_F2, Qt::Key_Insert}) {
        SCOPED_TRACE(key == Qt::Key_F2 ? "rename" : "new sibling");
        f_tree* t = Open_tree_at(mail);
        ASSERT_NE(t, nullptr);
        // Counted before the refused attempt, so that a row added by Insert would show up.
        const int rows = Count(QStringLiteral("1=1"));
        world.dialogs->answerInput(too_long);
        world.dialogs->answerMessage(Answer::Ok);
        QTest::keyClick(t->TreeView1, key);
        ASSERT_FALSE(world.dialogs->messages().isEmpty());
        EXPECT_TRUE(world.dialogs->messages().last().startsWith(QStringLiteral("Error 3163 - "))) << world.dialogs->messages().last().toStdString();
        // Cutting the long title to 255 characters instead of refusing it would fail here for the
        // rename, and at the row count for the new sibling.
        EXPECT_EQ(Field(mail, QStringLiteral("item_title")), QStringLiteral("mail"));
        EXPECT_EQ(Count(QStringLiteral("1=1")), rows);
        EXPECT_EQ(Count(QStringLiteral("length(item_title) > 255")), 0);
        EXPECT_EQ(t->Node(Item_node_key(mail))->text(0), QStringLiteral("mail"));
        // The same open tree takes the next name, so a refusal leaves it usable.
        world.dialogs->answerInput(fits);
        QTest::keyClick(t->TreeView1, key);
        EXPECT_EQ(Count(QStringLiteral("item_title=?"), {fits}), 1);
        // The title is put back before the delete. After the rename round mail itself has the long
        // title, and the delete would otherwise remove it; after the Insert round this changes
        // nothing and the delete removes the new sibling.
        GLB_db->execute(QStringLiteral("update repos set item_title='mail' where item_nr=?"), {mail});
        GLB_db->execute(QStringLiteral("delete from repos where item_title=?"), {fits});
        Unload_view(t);
    }
}

// Another window deletes the item the tree shows. The node stays until the
// tree is opened again; renaming, deleting or adding beside it must not take
// it for a category and act on the rows whose category is empty.
TEST_F(TreeEditing, AnItemDeletedElsewhereIsNotTakenForACategory) {
    // This row is the bait: if the missing item were read as a category with an empty name, a
    // rename or delete would hit it.
    Sql(QStringLiteral("insert into repos (collection, cat, item_title) values ('Agenda', '', 'no category')"));
    const struct {
        const char* title;
        Qt::Key key;
    } cases[] = {{"call", Qt::Key_F2}, {"mail", Qt::Key_Delete}, {"paint", Qt::Key_Insert}};
    f_tree* t = Open_tree_at(Item_nr_of(QStringLiteral("dune")));
    ASSERT_NE(t, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        world.dialogs->prompts.clear();
        const qint64 item = Item_nr_of(QString::fromLatin1(c.title));
        t->Go_to_tree_item(item);
        // The item's node must be current before its row goes away, as the key acts on the current
        // node.
        ASSERT_EQ(t->TreeView1->currentItem(), t->Node(Item_node_key(item)));
        Sql(QStringLiteral("delete from repos where item_nr=?"), {item});
        Refresh_all_views();
        // Counted after the outside deletion, so a difference later can come only from the key.
        const int rows = Count(QStringLiteral("1"));
        world.dialogs->answerMessage(Answer::Ok);
        QTest::keyClick(t->TreeView1, c.key);
        EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Item not found.")});
        // Input questions do not appear among the messages, so the prompts are counted too: one
        // prompt means that no name was asked for and no deletion was offered.
        EXPECT_EQ(world.dialogs->prompts.size(), 1u);
        EXPECT_EQ(Count(QStringLiteral("1")), rows);
        EXPECT_EQ(Count(QStringLiteral("item_title='no category' and cat=''")), 1);
    }
}
