// The tree on an item whose content is tens of megabytes (a saved log):
// opening the tree on it, clicking away and back, and what its nodes show.
// The content is read and shown once per click; the labels of the other
// nodes do not need the whole of it.
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>

#include "frame/item_export.h"
#include "platform/text_box.h"
#include "store/map_names.h"
#include "tests/notes/notes_world.h"

using namespace notes_test;

namespace {

class TreeLongContents : public NotesTest {
protected:
    static QString Log(int megabytes) {
        return Repeated_to_megabytes(
            QStringLiteral("08:00:01 INFO request handled \U0001F600 \u05E9\u05DC\u05D5\u05DD path=/a?x=1\r\n"), megabytes);
    }
    static void Click(f_tree* t, QTreeWidgetItem* node) {
        const QRect r = t->TreeView1->visualItemRect(node);
        QTest::mouseClick(t->TreeView1->viewport(), Qt::LeftButton, {}, r.center());
        Settle();
    }
};

}  // namespace

// Opening the tree on a 20 MB item read its row twice and the whole content
// of every item of its category, filled the box with its slower setter and
// read the box back for the link marker: 4 to 6 s of processor time. The
// item still shows whole, and each node its marks.
TEST_F(TreeLongContents, AHugeItemIsShownWholeWhenOpenedAndClicked) {
    const QString log = Log(20);
    Open_store({
        {.collection = "Agenda", .cat = "Home", .title = "big log", .seq = "002",
         .dateExpiry = QStringLiteral("2027-03-01 10:00:00")},
        {.collection = "Agenda", .cat = "Home", .title = "paint", .content = "buy white", .seq = "001"},
        {.collection = "Agenda", .cat = "Home", .title = "site", .content = "LINK=https://example.org", .seq = "003"},
        {.collection = "Agenda", .cat = "Home", .title = "blank", .content = "   ", .seq = "004"},
    });
    const qint64 big = Item_nr_of(QStringLiteral("big log"));
    Sql(QStringLiteral("update repos set item_content=? where item_nr=?"), {log, big});

    f_tree* t = Open_tree_on(big);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Key_of(t->TreeView1->currentItem()), Item_node_key(big));
    EXPECT_EQ(t->Tree_item_nr, big);
    EXPECT_EQ(t->Edit_box->document()->characterCount(), Text_for_box(log).size() + 1);
    EXPECT_TRUE(t->Edit_box->document()->firstBlock().text().startsWith(QStringLiteral("08:00:01 INFO")));
    EXPECT_FALSE(t->m_run_current_item->isVisible());
    Click(t, t->Node(Item_node_key(Item_nr_of(QStringLiteral("site")))));
    EXPECT_TRUE(t->m_run_current_item->isVisible());

    Click(t, t->Node(Item_node_key(big)));
    EXPECT_EQ(t->Tree_item_nr, big);
    EXPECT_EQ(t->Edit_box->document()->characterCount(), Text_for_box(log).size() + 1);
    EXPECT_FALSE(t->m_run_current_item->isVisible());
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

// The lines of the other items of a category need only the start of their
// contents, and keep their marks: a link, a content, a content after many
// blanks, a reference line longer than the start read.
TEST_F(TreeLongContents, HugeContentsBesideAnItemAreNotReadForTheirLines) {
    const QString log = Log(8);
    Open_store({{.collection = "Agenda", .cat = "Days", .title = "paint", .content = "buy white", .seq = "001"}});
    const struct {
        const char* title;
        QString content;
    } huge[] = {
        {"log", log},
        {"link", QStringLiteral("LINK=/var/log/x\r\n") + log},
        {"blanks first", QString(kContentStartLength + 10, QLatin1Char(' ')) + log},
        {"reference", QStringLiteral("> Agenda: Days") + QString(kContentStartLength, QLatin1Char(' ')) +
                             QStringLiteral("x\r\n") + log},
    };
    for (const auto& h : huge)
        Sql(QStringLiteral("insert into repos (collection, cat, seq, item_title, item_content) values "
                           "('Agenda', 'Days', '002', ?, ?)"),
            {QString::fromUtf8(h.title), h.content});
    const qint64 paint = Item_nr_of(QStringLiteral("paint"));

    f_tree* t = Open_tree_on(paint);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Tree_item_nr, paint);
    QTreeWidgetItem* days = t->Node(QStringLiteral("colcat=agenda: days"));
    ASSERT_NE(days, nullptr);
    QStringList shown;
    for (int i = 0; i < days->childCount(); ++i) shown << days->child(i)->text(0);
    // The reference line goes on past the start read: it names no map.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("~paint"), QStringLiteral("~blanks first"), QStringLiteral("^link"),
                                  QStringLiteral("~log"), QStringLiteral("~reference")}));
}
