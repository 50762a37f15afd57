// The table window's item commands as a user reaches them: row drags and the
// two sorts, the bulk replacements and the deletion of the filtered records,
// in-grid editing, the lookup list, running an item (address, reference,
// contact mail, script), the sum of bracketed numbers, and the links of the
// content with the file they create.
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QListWidget>
#include <QToolButton>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

#include "platform/twips.h"
#include "store/preference_values.h"
#include "table/script_runner.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/waits.h"

#include "tests/table/table_world.h"
#include "tests/support/cpu_timer.h"

using namespace table_test;

namespace {

class TableItems : public TableTest {
protected:
    static QPoint Row_point(f_gentabx* w, int row) {
        return w->grid->visualRect(w->grid->model()->index(row, 7)).center();
    }
    // Shift+press on one row, release on another: a row drag.
    static void Drag_row(f_gentabx* w, int from, int to) {
        QTest::mousePress(w->grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, Row_point(w, from));
        QTest::mouseRelease(w->grid->viewport(), Qt::LeftButton, Qt::NoModifier, Row_point(w, to));
        QApplication::processEvents();
    }
    QStringList Seqs(const QStringList& titles) {
        QStringList out;
        for (const QString& t : titles) out << Field(Nr(t), "seq");
        return out;
    }
    std::vector<ItemRow> Abcd() {
        return {{.collection = "Money", .cat = "c", .title = "A", .seq = "001"},
                {.collection = "Money", .cat = "c", .title = "B", .seq = "002"},
                {.collection = "Money", .cat = "c", .title = "C", .seq = "003"},
                {.collection = "Money", .cat = "c", .title = "D", .seq = "004"},
                {.collection = "Money", .cat = "other", .title = "E", .seq = "001"}};
    }
};

TEST_F(TableItems, RowDragPlacesTheRecordBeforeTheTarget) {
    Open_store(Abcd());
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Column(w, 7), (QStringList{"A", "B", "C", "D", "E"}));
    Drag_row(w, 3, 1);  // D onto B: no question
    EXPECT_TRUE(world.dialogs->prompts.empty());
    EXPECT_EQ(Seqs({"A", "D", "B", "C"}), (QStringList{"001", "002", "003", "004"}));
    EXPECT_EQ(Title_shown(w), QStringLiteral("D"));

    const int a = Column(w, 7).indexOf("A"), c = Column(w, 7).indexOf("C");
    Drag_row(w, a, c);  // A onto C: A takes C's place, nobody keeps 001
    EXPECT_EQ(Seqs({"D", "B", "A", "C"}), (QStringList{"002", "003", "004", "005"}));
}

TEST_F(TableItems, DragIntoAnotherCategoryAsksAndLeavesAGap) {
    Open_store(Abcd());
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    world.dialogs->answerMessage(Answer::No);
    Drag_row(w, 1, 4);  // B onto E (category "other")
    ASSERT_EQ(world.dialogs->messages(),
              QStringList{"Category will be changed from \"c\" to \"other\". Proceed?"});
    EXPECT_EQ(Field(Nr("B"), "cat"), QStringLiteral("c"));
    world.dialogs->answerMessage(Answer::Yes);
    Drag_row(w, Column(w, 7).indexOf("B"), Column(w, 7).indexOf("E"));
    EXPECT_EQ(Field(Nr("B"), "cat"), QStringLiteral("other"));
    EXPECT_EQ(Seqs({"B", "E", "A", "C"}), (QStringList{"001", "002", "001", "003"}));
    // A release with no drag started changes nothing.
    QTest::mouseRelease(w->grid->viewport(), Qt::LeftButton, Qt::NoModifier, Row_point(w, 0));
    EXPECT_EQ(world.dialogs->prompts.size(), 2u);
}

TEST_F(TableItems, SortsNumberInTitleOrderAsText) {
    std::vector<ItemRow> rows;
    for (int i = 0; i < 1200; ++i)
        rows.push_back({.collection = "Money", .cat = i % 2 ? "b" : "a", .title = QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'))});
    rows.push_back({.collection = "Other", .cat = "a", .title = "elsewhere", .seq = "777"});
    Open_store(rows);
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    w->m_sort_all_cat->trigger();
    // Category a holds the even titles (600), then b continues the counter.
    EXPECT_EQ(Field(Nr("t0000"), "seq"), QStringLiteral("001"));
    EXPECT_EQ(Field(Nr("t1198"), "seq"), QStringLiteral("600"));
    EXPECT_EQ(Field(Nr("t0001"), "seq"), QStringLiteral("601"));
    EXPECT_EQ(Field(Nr("t1199"), "seq"), QStringLiteral("1200"));
    EXPECT_EQ(Field(Nr("elsewhere"), "seq"), QStringLiteral("777"));
    // The current category alone, from 001 again.
    Click_row(w, Column(w, 7).indexOf("t0001"));
    w->m_sort_current_cat->trigger();
    EXPECT_EQ(Field(Nr("t0001"), "seq"), QStringLiteral("001"));
    EXPECT_EQ(Field(Nr("t0000"), "seq"), QStringLiteral("001"));
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

// Runs the command and tells, for each row it wrote, whether the busy
// pointer was on at that moment; busy_after: whether it is on at the end.
struct Busy_record {
    std::vector<bool> while_writing;
    bool after = false;
};
Busy_record Busy_while_writing(const std::function<void()>& command) {
    static bool busy = false;
    static std::vector<bool> seen;
    busy = false;
    seen.clear();
    const platform::BusyCursorHandler before = platform::setBusyCursorHandler([](bool on) { busy = on; });
    sqlite3_update_hook(
        GLB_db->handle(), [](void*, int, const char*, const char*, sqlite3_int64) { seen.push_back(busy); }, nullptr);
    command();
    sqlite3_update_hook(GLB_db->handle(), nullptr, nullptr);
    platform::setBusyCursorHandler(before);
    return {seen, busy};
}

// Both sorts write with the busy pointer on (a collection of 100,000 items
// takes seconds) and take it off at the end; items of one title stand in
// the order of their contents.
TEST_F(TableItems, SortsWriteWithTheBusyPointerOn) {
    Open_store({{.collection = "Money", .cat = "a", .title = "same", .content = "z", .seq = "001"},
                {.collection = "Money", .cat = "a", .title = "same", .content = "m", .seq = "002"},
                {.collection = "Money", .cat = "a", .title = "Alpha", .seq = "003"},
                {.collection = "Money", .cat = "b", .title = "beta", .seq = "009"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    Busy_record busy = Busy_while_writing([&] { w->m_sort_all_cat->trigger(); });
    EXPECT_EQ(Scalar("select group_concat(item_content || '/' || seq, ' ') from "
                     "(select * from repos where item_title='same' order by seq)")
                  .toString(),
              QStringLiteral("m/002 z/003"));
    EXPECT_EQ(Field(Nr("Alpha"), "seq"), QStringLiteral("001"));
    EXPECT_EQ(Field(Nr("beta"), "seq"), QStringLiteral("004"));
    EXPECT_EQ(busy.while_writing, std::vector<bool>(3, true));  // "m" keeps its 002
    EXPECT_FALSE(busy.after);
    Click_row(w, Column(w, 7).indexOf("beta"));
    busy = Busy_while_writing([&] { w->m_sort_current_cat->trigger(); });
    EXPECT_EQ(Field(Nr("beta"), "seq"), QStringLiteral("001"));
    EXPECT_EQ(busy.while_writing, std::vector<bool>{true});
    EXPECT_FALSE(busy.after);
}

// The three bulk replacements rewrite every row they name (seconds on
// 100,000 items): the busy pointer is on while they write.
TEST_F(TableItems, BulkReplacementsWriteWithTheBusyPointerOn) {
    Open_store({{.collection = "Money", .cat = "c", .title = "a"},
                {.collection = "Money", .cat = "c", .title = "b"},
                {.collection = "Money", .cat = "e", .title = "f"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    struct Step {
        QAction* entry;
        const char* current;  // the record current when the command is chosen
        QString old_name, new_name;
        const char* field;
    };
    const Step steps[] = {{w->m_bulk_replace_of_category, "a", "c", "d", "cat"},
                          {w->m_bulk_replace_of_collection, "a", "Money", "Cash", "collection"},
                          {w->m_bulk_replace_collection_for_all_cats, "f", "Cash", "Money", "collection"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.entry->objectName().toStdString());
        Click_row(w, Column(w, 7).indexOf(QString::fromLatin1(step.current)));
        world.dialogs->answerInput(step.old_name);
        world.dialogs->answerInput(step.new_name);
        const Busy_record busy = Busy_while_writing([&] { step.entry->trigger(); });
        EXPECT_EQ(Field(Nr("b"), step.field), step.new_name);
        EXPECT_EQ(busy.while_writing, std::vector<bool>(2, true));
        EXPECT_FALSE(busy.after);
    }
}

// On a full disk a sort or a bulk replacement that cannot write all its
// rows writes none: the message tells the failure, the positions and names
// stay as they were, the pointer is the normal one and the file is whole.
TEST_F(TableItems, ASortOrAReplacementOnAFullDiskChangesNothing) {
    std::vector<ItemRow> rows;
    const QString long_text(3000, QLatin1Char('x'));
    for (int i = 0; i < 300; ++i)
        rows.push_back({.collection = "Money", .cat = "c", .title = QStringLiteral("t%1").arg(299 - i, 3, 10, QLatin1Char('0')),
                        .content = long_text, .seq = QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'))});
    Open_store(rows);
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    Click_row(w, 0);
    const QString before = Scalar("select group_concat(seq || cat || collection) from repos").toString();
    for (QAction* entry : {w->m_sort_all_cat, w->m_bulk_replace_of_category}) {
        SCOPED_TRACE(entry->objectName().toStdString());
        if (entry == w->m_bulk_replace_of_category) {
            world.dialogs->answerInput(QStringLiteral("c"));
            world.dialogs->answerInput(QStringLiteral("d"));
        }
        world.dialogs->answerMessage(Answer::Ok);
        Busy_record busy;
        {
            const testsupport::FileSizeLimit full(64 * 1024);
            busy = Busy_while_writing([&] { entry->trigger(); });
        }
        ASSERT_FALSE(world.dialogs->messages().isEmpty());
        EXPECT_TRUE(world.dialogs->messages().last().startsWith(QStringLiteral("Error "))) << world.dialogs->messages().last().toStdString();
        EXPECT_FALSE(busy.after);
        EXPECT_EQ(Scalar("select group_concat(seq || cat || collection) from repos").toString(), before);
        EXPECT_EQ(GLB_db->integrityCheck(), QStringLiteral("ok"));
        world.dialogs->prompts.clear();
    }
}

TEST_F(TableItems, BulkCategoryRenameFollowsTheFilter) {
    Open_store({{.collection = "Money", .cat = "Home's", .title = "a"},
                {.collection = "Money", .cat = "Home's", .title = "b"},
                {.collection = "Money", .cat = "Work", .title = "c"},
                {.collection = "Other", .cat = "Home's", .title = "d"}});
    GLB_db->execute(QStringLiteral("insert into cat_seq (collection, cat, seq) values ('Money', 'Home''s', '001')"));
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    w->t_filter_cat->setText(QStringLiteral("Work"));
    w->Filter_changed();
    Click_row(w, 0);
    world.dialogs->answerInput(QStringLiteral("home's"));
    world.dialogs->answerInput(QStringLiteral(" House's "));
    w->m_bulk_replace_of_category->trigger();
    ASSERT_GE(world.dialogs->prompts.size(), 2u);
    EXPECT_EQ(world.dialogs->prompts[0].title, QStringLiteral("Bulk replace of category of collection \"Money\""));
    EXPECT_EQ(world.dialogs->prompts[0].defaultValue, QStringLiteral("Work"));
    EXPECT_EQ(world.dialogs->prompts[1].defaultValue, QStringLiteral("home's"));
    EXPECT_EQ(Field(Nr("a"), "cat"), QStringLiteral("House's"));
    EXPECT_EQ(Field(Nr("d"), "cat"), QStringLiteral("Home's"));
    EXPECT_EQ(Scalar("select cat from cat_seq where collection='Money'").toString(), QStringLiteral("Home's"));
    EXPECT_EQ(w->t_filter_cat->text(), QStringLiteral("House's"));
    EXPECT_EQ(Column(w, 7), (QStringList{"a", "b"}));
}

TEST_F(TableItems, BulkCollectionRenamesAndTheirRefusals) {
    Open_store({{.collection = "Money", .cat = "x", .title = "a"}, {.collection = "Money", .cat = "y", .title = "b"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    // Cancel at the second question changes nothing.
    world.dialogs->answerInput(QStringLiteral("Money"));
    world.dialogs->answerInput(QString());
    w->m_bulk_replace_collection_for_all_cats->trigger();
    EXPECT_EQ(Field(Nr("a"), "collection"), QStringLiteral("Money"));
    // For the current category only.
    world.dialogs->answerInput(QStringLiteral("money"));
    world.dialogs->answerInput(QStringLiteral("Cash"));
    w->m_bulk_replace_of_collection->trigger();
    EXPECT_EQ(Field(Nr("a"), "collection"), QStringLiteral("Cash"));
    EXPECT_EQ(Field(Nr("b"), "collection"), QStringLiteral("Money"));
    // For the entire database, any new text.
    world.dialogs->answerInput(QStringLiteral("Money"));
    world.dialogs->answerInput(QStringLiteral("no such slot"));
    w->m_bulk_replace_collection_for_all_cats->trigger();
    EXPECT_EQ(Field(Nr("b"), "collection"), QStringLiteral("no such slot"));
    // An empty table: the replacements refuse with their message.
    world.dialogs->prompts.clear();
    w->t_collection->setText(QString());
    world.dialogs->answerMessage(Answer::Ok);
    w->m_bulk_replace_of_category->trigger();
    EXPECT_EQ(world.dialogs->messages(), QStringList{"Error 2000 09 20 1400"});
}

TEST_F(TableItems, DeleteAllFilteredRecordsDeletesWhatItCounted) {
    Open_store({{.collection = "Money", .cat = "x", .title = "keep 1"},
                {.collection = "Money", .cat = "x", .title = "gone 1"},
                {.collection = "Money", .cat = "x", .title = "gone 2"},
                {.collection = "Money", .cat = "x", .title = "gone 3"},
                {.collection = "Other", .cat = "x", .title = "gone elsewhere"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    w->t_filter_title->setText(QStringLiteral("gone"));
    w->Filter_changed();
    world.dialogs->answerMessage(Answer::No);
    w->m_delete_all_filtered_records->trigger();
    ASSERT_EQ(world.dialogs->prompts.size(), 1u);
    EXPECT_EQ(world.dialogs->prompts[0].text, QStringLiteral("3 records will be deleted. Proceed?"));
    EXPECT_EQ(world.dialogs->prompts[0].defaultButton, 2);
    EXPECT_EQ(Scalar("select count(*) from repos").toInt(), 5);
    world.dialogs->answerMessage(Answer::Yes);
    w->m_delete_all_filtered_records->trigger();
    EXPECT_EQ(Scalar("select count(*) from repos").toInt(), 2);
    EXPECT_EQ(Nr("gone elsewhere") != 0, true);
    EXPECT_TRUE(Column(w, 7).isEmpty());
    // Nothing filtered: nothing asked.
    w->m_delete_all_filtered_records->trigger();
    EXPECT_EQ(world.dialogs->prompts.size(), 2u);
}

// Opens the first row's title cell for editing in the grid, as a click on
// it does; its editor, or null.
QLineEdit* Edit_first_title(f_gentabx* w) {
    w->grid->setFocus();
    w->grid->setCurrentIndex(w->model->index(0, 7));
    w->grid->edit(w->model->index(0, 7));
    QApplication::processEvents();
    return w->grid->viewport()->findChild<QLineEdit*>();
}

TEST_F(TableItems, InGridEditWritesOnEnterAndDateColumnsRefuse) {
    Open_store({{.collection = "Money", .cat = "x", .title = "old title", .content = "plain"},
                {.collection = "Money", .cat = "x", .title = "second"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    QLineEdit* editor = Edit_first_title(w);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("new title"));
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);  // stores without opening
    QTRY_VERIFY(Nr("new title") != 0);
    EXPECT_EQ(Field(Nr("new title"), "item_title"), QStringLiteral("new title"));
    EXPECT_EQ(Title_shown(w), QStringLiteral("new title"));
    // The change is written once: a cell opened again and closed without
    // typing writes nothing, so a title another program wrote since stays.
    GLB_db->execute(QStringLiteral("update repos set item_title='changed elsewhere' where item_nr=?"),
                    {Nr("new title")});
    w->grid->edit(w->model->index(0, 7));
    QApplication::processEvents();
    editor = w->grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_NE(Nr("changed elsewhere"), 0);
    GLB_db->execute(QStringLiteral("update repos set item_title='new title' where item_title='changed elsewhere'"));

    // A collection cell takes only a collection name.
    w->grid->setCurrentIndex(w->model->index(0, 2));
    world.dialogs->answerMessage(Answer::Ok);
    w->Table_write_row_edit(Nr("new title"), 1, QStringLiteral("Nowhere"));
    EXPECT_EQ(Field(Nr("new title"), "collection"), QStringLiteral("Money"));
    EXPECT_TRUE(world.dialogs->messages().last().contains(QStringLiteral("is not a collection")));

    // A date cell refuses to enter editing.
    world.dialogs->prompts.clear();
    world.dialogs->answerMessage(Answer::Ok);
    w->grid->edit(w->model->index(0, 6));
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{"This column cannot be edited directly on the row. You should use the \"edit\" function."});
}

// A cell edit left with Esc writes nothing, and leaves nothing pending: the
// cell opened again and closed without typing does not write its shown value
// over what another window stored meanwhile.
TEST_F(TableItems, AnInGridEditLeftWithEscLeavesNothingPending) {
    Open_store({{.collection = "Money", .cat = "x", .title = "old title"},
                {.collection = "Money", .cat = "x", .title = "second"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    QLineEdit* editor = Edit_first_title(w);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral(" typed"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_NE(Nr("old title"), 0);
    ASSERT_TRUE(w->isVisible());

    GLB_db->execute(QStringLiteral("update repos set item_title='changed elsewhere' where item_title='old title'"));
    editor = Edit_first_title(w);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_NE(Nr("changed elsewhere"), 0);
    EXPECT_EQ(Nr("old title"), 0);
}

// A content edited in its grid cell keeps all of its text: a long one (past
// a line box's usual limit of 32767 characters) with its line breaks gets
// only what the user typed.
TEST_F(TableItems, AnInGridEditOfALongContentKeepsItWhole) {
    QString content;
    for (int line = 0; content.size() < 40000; ++line)
        content += QStringLiteral("Line %1 of a long note, with \"quotes\" and 50% done_ok\r\n").arg(line);
    Open_store({{.collection = "Money", .cat = "x", .title = "long", .content = content}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    w->grid->setFocus();
    w->grid->setCurrentIndex(w->model->index(0, 8));
    w->grid->edit(w->model->index(0, 8));
    QApplication::processEvents();
    auto* editor = w->grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->end(false);
    QTest::keyClicks(editor, QStringLiteral("ok"));
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QTRY_COMPARE(Field(Nr("long"), "item_content").size(), content.size() + 2);
    EXPECT_EQ(Field(Nr("long"), "item_content"), content + QStringLiteral("ok"));
}

// A content of megabytes does not open in its grid cell (its line box froze
// the window for seconds): the user is sent to the edit frame, and nothing
// is written.
TEST_F(TableItems, AContentOfMegabytesIsNotEditedInItsCell) {
    QString content;
    for (int line = 0; content.size() < 2000000; ++line) content += QStringLiteral("Line %1 of a log\r\n").arg(line);
    Open_store({{.collection = "Money", .cat = "x", .title = "log", .content = content}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    w->grid->setFocus();
    w->grid->setCurrentIndex(w->model->index(0, 8));
    world.dialogs->answerMessage(Answer::Ok);
    testsupport::Cpu_timer t;
    t.start();
    w->grid->edit(w->model->index(0, 8));
    QApplication::processEvents();
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(w->grid->viewport()->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{"This content is too long to be edited directly on the row. You should use the \"edit\" "
                          "function."});
    EXPECT_EQ(Field(Nr("log"), "item_content"), content);
}

// A row another program deletes while its cell is edited in the grid: the
// user is told that the change could not be stored, and nothing is written.
TEST_F(TableItems, AnInGridEditOfARowDeletedMeanwhileIsTold) {
    Open_store({{.collection = "Money", .cat = "x", .title = "old title"},
                {.collection = "Money", .cat = "x", .title = "second"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    QLineEdit* editor = Edit_first_title(w);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("new title"));
    {
        std::unique_ptr<platform::Database> other = platform::Database::open(db_path);
        other->execute(QStringLiteral("delete from repos where item_title='old title'"));
    }
    world.dialogs->answerMessage(Answer::Ok);
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QTRY_COMPARE(world.dialogs->messages(),
                 QStringList{"This item was deleted meanwhile (by another window or program), so the change "
                             "cannot be saved to it."});
    EXPECT_EQ(Scalar("select count(*) from repos").toInt(), 1);
    EXPECT_EQ(Nr("new title"), 0);
    EXPECT_EQ(Column(w, 7), QStringList{"second"});
}

// A title longer than the field's 255 characters typed into a grid cell is
// refused with the engine's message and nothing is written.
TEST_F(TableItems, AnInGridTitleLongerThanTheFieldIsRefused) {
    Open_store({{.collection = "Money", .cat = "x", .title = "old title"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    QLineEdit* editor = Edit_first_title(w);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("a"));
    editor->setText(QString(256, QLatin1Char('t')));
    world.dialogs->answerMessage(Answer::Ok);
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QTRY_COMPARE(world.dialogs->messages(),
                 QStringList{"Error 3163 - The field is too small to accept the amount of data you attempted to add. "
                             "Try inserting or pasting less data."});
    EXPECT_EQ(Field(1, "item_title"), QStringLiteral("old title"));
    EXPECT_EQ(Column(w, 7), QStringList{"old title"});
}

TEST_F(TableItems, LookupListOpensClosesAndPicks) {
    Open_store({{.collection = "Money", .cat = "Bank", .title = "a"},
                {.collection = "Money", .cat = " bank ", .title = "b"},
                {.collection = "Money", .cat = "Cash", .title = "c"},
                {.collection = "Other", .cat = "Elsewhere", .title = "d"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    w->look_filter_cat->click();
    ASSERT_TRUE(w->List1->isVisible());
    QStringList lines;
    for (int i = 0; i < w->List1->count(); ++i) lines << w->List1->item(i)->text();
    EXPECT_EQ(lines, (QStringList{"", "bank", "Cash"}));  // the first in query order, trimmed
    EXPECT_LE(w->List1->geometry().bottom(), w->height() - platform::twipsToPixels(800) + 1);
    w->look_filter_cat->click();
    EXPECT_FALSE(w->List1->isVisible());
    w->look_filter_cat->click();
    QTest::mouseClick(w->List1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      w->List1->visualItemRect(w->List1->item(2)).center());
    EXPECT_EQ(w->t_filter_cat->text(), QStringLiteral("Cash"));
    EXPECT_FALSE(w->List1->isVisible());
    // Esc closes an open list and nothing else.
    w->look_filter_cat->click();
    QTest::keyClick(w->List1, Qt::Key_Escape);
    EXPECT_FALSE(w->List1->isVisible());
    EXPECT_EQ(Table_window(5), w);
}

class FakeDesktop : public ScriptDesktop {
public:
    bool offered = true;
    QStringList windows;
    QStringList typed;
    quint64 focused = 0;
    bool available(QString& why) override {
        why = QStringLiteral("no X11 in this test");
        return offered;
    }
    quint64 findWindow(const QString& prefix, quint64) override {
        for (int i = 0; i < windows.size(); ++i)
            if (windows[i].startsWith(prefix, Qt::CaseInsensitive)) return quint64(i + 1);
        return 0;
    }
    void focusWindow(quint64 w) override { focused = w; }
    bool sendKeys(const QVector<KeyStroke>& keys, QString&) override {
        for (const KeyStroke& k : keys) typed << k.key;
        return true;
    }
};

TEST_F(TableItems, RandomViewsOfTheCurrentRecordSelectItsCategoryAndTitle) {
    Open_store({{.collection = "Money", .cat = "it's", .title = "O'Brien"},
                {.collection = "Money", .cat = "it's", .title = "other"},
                {.collection = "Money", .cat = "else", .title = "O'Brien"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    for (int row = 0; row < 3; ++row) {
        Click_row(w, row);
        if (w->t_cat->text() == QStringLiteral("it's") && Title_shown(w) == QStringLiteral("O'Brien")) break;
    }
    ASSERT_EQ(w->t_cat->text(), QStringLiteral("it's"));
    ASSERT_EQ(Title_shown(w), QStringLiteral("O'Brien"));
    const struct {
        QAction* entry;
        int rows;  // what the view's query selects
    } cases[] = {{w->m_random_map_of_current_category, 2}, {w->m_random_item_of_selected_record, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry->objectName().toStdString());
        GLB_sql.clear();
        world.dialogs->answerMessage(Answer::Ok);  // the random views are not in this test's program
        c.entry->trigger();
        int rows = 0;
        for (auto rs = GLB_db->openRecordset(GLB_sql); !rs->eof(); rs->moveNext()) ++rows;
        EXPECT_EQ(rows, c.rows) << GLB_sql.toStdString();
    }
}

TEST_F(TableItems, RunningItemsFromTheTable) {
    Open_store({{.collection = "Money", .cat = "x", .title = "1 web", .content = "www.example.org/page"},
                {.collection = "Money", .cat = "x", .title = "2 ref", .content = "> Nowhere: at all\r\nmore"},
                {.collection = "Money", .cat = "x", .title = "3 link", .content = "link=/tmp"},
                {.collection = "Money", .cat = "x", .title = "4 script",
                 .content = "#SCRIPTSTART#\r\nRUN=/bin/true one \"two words\"\r\nWAIT=0.01\r\nWAIT=5/untitled\r\nKEYS=ab{ENTER}\r\nKEYS=not sent"},
                {.collection = "Money", .cat = "x", .title = "5 bad wait", .content = "#SCRIPTSTART#\r\nWAIT=abc\r\nRUN=/bin/true\r\n"}});
    auto desktop = std::make_shared<FakeDesktop>();
    desktop->windows = {"Other", "Untitled - Editor"};
    script_runner_module::set_desktop(desktop);
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    w->grid->setFocus();

    Click_row(w, 0);
    QTest::keyClick(w->grid, Qt::Key_Return);
    ASSERT_EQ(world.shell->calls.size(), 1u);
    EXPECT_EQ(world.shell->calls[0].kind, QStringLiteral("url"));
    EXPECT_EQ(world.shell->calls[0].target, QStringLiteral("https://www.example.org/page"));

    Click_row(w, 1);
    world.dialogs->answerMessage(Answer::Ok);
    w->m_open_or_run_current_item->trigger();
    EXPECT_EQ(world.dialogs->messages(), QStringList{"Map \"Nowhere: at all\" not found."});

    Click_row(w, 3);
    w->Table_open_or_run_item();
    ASSERT_EQ(world.shell->calls.size(), 2u);
    EXPECT_EQ(world.shell->calls[1].kind, QStringLiteral("program"));
    EXPECT_EQ(world.shell->calls[1].arguments, (QStringList{"one", "two words"}));
    // The script's waits go on from timers.
    QTRY_VERIFY(Main_window()->isVisible());
    EXPECT_EQ(desktop->focused, 2u);
    EXPECT_EQ(desktop->typed, (QStringList{"a", "b", "Return"}));
    EXPECT_TRUE(Main_window()->isVisible());

    // Without windows of other programs the script stops with a message.
    desktop->offered = false;
    desktop->typed.clear();
    world.dialogs->prompts.clear();
    world.dialogs->answerMessage(Answer::Ok);
    w->Table_open_or_run_item();
    QTRY_VERIFY(Main_window()->isVisible());
    ASSERT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_TRUE(world.dialogs->messages()[0].contains(QStringLiteral("no X11 in this test")));
    EXPECT_TRUE(desktop->typed.isEmpty());
    EXPECT_TRUE(Main_window()->isVisible());

    world.dialogs->prompts.clear();
    Click_row(w, 4);
    world.dialogs->answerMessage(Answer::Ok);
    w->Table_open_or_run_item();
    EXPECT_EQ(world.dialogs->messages(), QStringList{"Format error: abc"});
    EXPECT_EQ(world.shell->calls.size(), 3u);  // the RUN after it never ran
    EXPECT_TRUE(Main_window()->isVisible());
}

TEST_F(TableItems, ContactsContentWritesAMail) {
    Open_store({{.collection = GLB_coll_name[2].isEmpty() ? "Contacts" : GLB_coll_name[2], .cat = "x", .title = "Anna",
                 .content = "mail:anna@example.org home"}});
    world.dialogs->answerInput(QStringLiteral("*"));  // the Contacts table asks for a search first
    f_gentabx* w = Open(2);
    ASSERT_NE(w, nullptr);
    Click_row(w, 0);
    w->Table_open_or_run_item();
    ASSERT_EQ(world.shell->calls.size(), 1u);
    EXPECT_TRUE(world.shell->calls[0].target.startsWith(QStringLiteral("mailto:")));
    EXPECT_TRUE(world.shell->calls[0].target.contains(QStringLiteral("anna")));
}

// A link's path ends with its line, and the blanks around it are no part of it.
TEST_F(TableItems, ALinkOpensItsPathWithoutTheBlanksAroundIt) {
    const QString file = world.path(QStringLiteral("report.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Open_store({{.collection = "Money", .cat = "x", .title = "1", .content = "LINK=" + file + " \r\nnotes", .seq = "001"},
                {.collection = "Money", .cat = "x", .title = "2", .content = "link=  " + file + "  ", .seq = "002"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        world.shell->calls.clear();
        Click_row(w, row);
        w->grid->setFocus();
        QTest::keyClick(w->grid, Qt::Key_Return);
        ASSERT_EQ(world.shell->calls.size(), 1u);
        EXPECT_EQ(world.shell->calls[0].kind, QStringLiteral("path"));
        EXPECT_EQ(world.shell->calls[0].target, file);
    }
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

TEST_F(TableItems, SumOfBracketedNumbersOfTheFilteredRecords) {
    Open_store({{.collection = "Money", .cat = "x", .title = "Rent [450]"},
                {.collection = "Money", .cat = "x", .title = "Food [120.5]", .content = "[30]"},
                {.collection = "Other", .cat = "x", .title = "Not here [1000]"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    world.dialogs->answerMessage(Answer::Ok);
    w->m_sum_numbers_in_square_brackes->trigger();
    EXPECT_EQ(world.dialogs->messages(), QStringList{"Total = 600.5"});
    w->t_filter_title->setText(QStringLiteral("nothing matches"));
    w->Filter_changed();
    world.dialogs->answerMessage(Answer::Ok);
    w->m_sum_numbers_in_square_brackes->trigger();
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Total = 0"));
}

TEST_F(TableItems, FileLinkCreatesOnlyANewFile) {
    Open_store({{.collection = "Money", .cat = "x", .title = "a", .content = "old text"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    Click_row(w, 0);
    w->b_edit->click();
    const QString fresh = world.path(QStringLiteral("fresh.txt"));
    world.dialogs->answerOpenFile(fresh);
    w->b_browse->click();
    // The dialog takes a name that is not there yet.
    EXPECT_EQ(world.dialogs->prompts.back().kind, QStringLiteral("open or new"));
    EXPECT_EQ(w->Content_text(), QStringLiteral("LINK=") + fresh);
    QFile f(fresh);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed(), QStringLiteral("Title of document ") + fresh);
    f.close();
    // An existing file is left as it is; cancelling changes nothing.
    QFile existing(world.path(QStringLiteral("kept.txt")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();
    world.dialogs->answerOpenFile(existing.fileName());
    w->b_browse->click();
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("kept"));
    world.dialogs->answerOpenFile(QString());
    w->b_browse->click();
    EXPECT_EQ(w->Content_text(), QStringLiteral("LINK=") + existing.fileName());
}

// A file that cannot be made is told, and the content keeps its text.
TEST_F(TableItems, AFileLinkThatCannotBeMadeIsToldAndChangesNothing) {
    Open_store({{.collection = "Money", .cat = "x", .title = "a", .content = "old text"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    Click_row(w, 0);
    w->b_edit->click();
    const QString nowhere = world.path(QStringLiteral("no folder/new.txt"));
    world.dialogs->answerOpenFile(nowhere);
    world.dialogs->answerMessage(Answer::Ok);
    w->b_browse->click();
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Error 75 - Path/File access error: ") + nowhere});
    EXPECT_EQ(w->Content_text(), QStringLiteral("old text"));
}

TEST_F(TableItems, AFileWhoseNameIsNoTextIsNotReplacedByANewOne) {
    // A name that is not UTF-8 reaches the program with a replacement
    // character: no such file exists under that name, and making one would
    // link a new empty file instead of the one chosen.
    Open_store({{.collection = "Money", .cat = "x", .title = "a", .content = "old text"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    Click_row(w, 0);
    w->b_edit->click();
    const QString dir = world.path(QStringLiteral("odd"));
    QDir().mkpath(dir);
    const QByteArray raw = QFile::encodeName(dir) + "/caf\xe9 menu.txt";
    QFile chosen;
    ASSERT_TRUE(chosen.open(std::fopen(raw.constData(), "w"), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    chosen.close();
    const QString seen = QFile::decodeName(raw);
    ASSERT_FALSE(QFileInfo::exists(seen));
    world.dialogs->answerOpenFile(seen);
    world.dialogs->answerMessage(Answer::Ok);
    w->b_browse->click();
    ASSERT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_EQ(world.dialogs->messages()[0],
              QStringLiteral("The name of this file is not valid text (UTF-8), so it cannot be linked; rename it "
                             "first: ") + seen);
    EXPECT_EQ(w->Content_text(), QStringLiteral("old text"));
    EXPECT_FALSE(QFileInfo::exists(seen)) << "no new file";
}

}  // namespace
