// The item editor as a user drives it: opening with its caption and texts,
// saving with F12 and its marker, the closing question with Yes, No and
// Cancel, changes made by another window, an item deleted elsewhere, the
// text search, the print and the drop of an item.
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "frame/refresh.h"
#include "frame/view_protocol.h"
#include "tests/notes/notes_world.h"
#include "tests/notes/tab_walk.h"

using namespace notes_test;
using platform::Answer;

namespace {

class Editor : public NotesTest {
protected:
    void SetUp() override {
        Open_store({{.collection = "Agenda", .cat = "Work", .title = "call", .content = "line one\r\nline two"},
                    {.collection = "Agenda", .cat = "Misc", .title = "loose"},
                    {.collection = "Books", .cat = "Novels", .title = "dune", .content = "desert"}});
        call = Item_nr_of(QStringLiteral("call"));
    }
    static void Press(f_edit* e, int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(e->t_testo, static_cast<Qt::Key>(key), m);
    }
    qint64 call = 0;
};

}  // namespace

TEST_F(Editor, OpensWithItsCaptionAndStoredTexts) {
    f_edit* e = Open_editor(call);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Title and content of item \"Agenda: Work - call\""));
    EXPECT_EQ(e->t_title->toPlainText(), QStringLiteral("call"));
    EXPECT_EQ(e->t_testo->toPlainText(), QStringLiteral("line one\nline two"));
    EXPECT_TRUE(e->b_save->isVisible());
    EXPECT_FALSE(e->lab_do->isVisible());
    EXPECT_EQ(e->attributes().item_nr, call);
    // Nothing typed: closing asks nothing.
    e->Frame()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Editors().empty());
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

TEST_F(Editor, MissingItemSaysSoAndOpensNothing) {
    world.dialogs->answerMessage(Answer::Ok);
    EXPECT_EQ(Open_editor(999), nullptr);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Item not found.")});
    EXPECT_TRUE(Editors().empty());
    // Item 0 opens nothing and says nothing.
    EXPECT_EQ(Open_editor(0), nullptr);
}

TEST_F(Editor, PresetsShowAsUnchangedUntilTyped) {
    for (bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "untouched");
        GLB_edit_preset_title = QStringLiteral("new title");
        GLB_edit_preset_content = QStringLiteral("new\r\ncontent");
        f_edit* e = Open_editor(call);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->t_title->toPlainText(), QStringLiteral("new title"));
        EXPECT_TRUE(GLB_edit_preset_title.isEmpty());
        if (typed) Type(e->t_testo, QStringLiteral("!"));
        QTest::keyClick(e->t_testo, Qt::Key_F12);
        EXPECT_EQ(Field(call, QStringLiteral("item_title")), typed ? QStringLiteral("new title") : QStringLiteral("call"));
        EXPECT_EQ(Field(call, QStringLiteral("item_content")),
                  typed ? QStringLiteral("new\r\ncontent!") : QStringLiteral("line one\r\nline two"));
        e->Exit_without_saving();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Closing untouched presets asks nothing.
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

TEST_F(Editor, F12SavesWithCrLfAndClearsTheMarker) {
    f_edit* e = Open_editor(call);
    ASSERT_NE(e, nullptr);
    const QColor face = e->b_save->palette().color(QPalette::Button);
    Type(e->t_testo, QStringLiteral("\nthree"));
    EXPECT_EQ(e->b_save->palette().color(QPalette::Button), QColor(192, 255, 255));
    QTest::keyClick(e->t_testo, Qt::Key_F12);
    EXPECT_EQ(Field(call, QStringLiteral("item_content")), QStringLiteral("line one\r\nline two\r\nthree"));
    EXPECT_EQ(e->b_save->palette().color(QPalette::Button), face);
    // The caption keeps the title read at opening.
    e->t_title->setPlainText(QStringLiteral("renamed"));
    QTest::keyClick(e->t_testo, Qt::Key_F12);
    EXPECT_EQ(Field(call, QStringLiteral("item_title")), QStringLiteral("renamed"));
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Title and content of item \"Agenda: Work - call\""));
}

TEST_F(Editor, ClosingQuestionYesNoAndCancel) {
    struct Case {
        const char* name;
        Answer answer;
        bool stays_open;
        QString stored_title;
    };
    const Case cases[] = {{"yes", Answer::Yes, false, "CALL"},
                          {"no", Answer::No, false, "call"},
                          {"cancel", Answer::Cancel, true, "call"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sql(QStringLiteral("update repos set item_title='call' where item_nr=?"), {call});
        world.dialogs->prompts.clear();
        f_edit* e = Open_editor(call);
        ASSERT_NE(e, nullptr);
        // A change of letter case is a change.
        e->t_title->setPlainText(QStringLiteral("CALL"));
        world.dialogs->answerMessage(c.answer);
        QTest::keyClick(e->t_testo, Qt::Key_Escape);
        QTRY_COMPARE(world.dialogs->prompts.size(), 1u);
        EXPECT_EQ(world.dialogs->prompts[0].text, QStringLiteral("Do you want to save the changes in item \"call\" ?"));
        EXPECT_EQ(world.dialogs->prompts[0].buttons, platform::Buttons::YesNoCancel);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Editors().size(), c.stays_open ? 1u : 0u);
        EXPECT_EQ(Field(call, QStringLiteral("item_title")), c.stored_title);
        if (c.stays_open) {
            // Still registered: a refresh reaches it and a new editor takes another slot.
            EXPECT_EQ(Editors()[0], e);
            f_edit* other = Open_editor(Item_nr_of(QStringLiteral("dune")));
            ASSERT_NE(other, nullptr);
            EXPECT_NE(other, e);
            EXPECT_EQ(Editors().size(), 2u);
            other->Exit_without_saving();
            e->Exit_without_saving();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST_F(Editor, CancelledClosingThroughTheRegistryKeepsTheSlot) {
    f_edit* e = Open_editor(call);
    ASSERT_NE(e, nullptr);
    Type(e->t_testo, QStringLiteral("x"));
    world.dialogs->answerMessage(Answer::Cancel);
    Unload_view(e);
    QTRY_COMPARE(Editors().size(), 1u);
    EXPECT_EQ(Editors()[0], e);
    EXPECT_TRUE(e->isVisible());
}

TEST_F(Editor, ChangesMadeElsewhereAreFollowed) {
    f_edit* e = Open_editor(call);
    ASSERT_NE(e, nullptr);
    // No local edits: the new texts come without a question.
    Sql(QStringLiteral("update repos set item_content='from elsewhere' where item_nr=?"), {call});
    Refresh_all_views();
    EXPECT_EQ(e->t_testo->toPlainText(), QStringLiteral("from elsewhere"));
    EXPECT_TRUE(world.dialogs->prompts.empty());
    // Local edits: the question comes; No keeps them and a save overwrites.
    Type(e->t_testo, QStringLiteral(" + mine"));
    Sql(QStringLiteral("update repos set item_content='Again' where item_nr=?"), {call});
    world.dialogs->answerMessage(Answer::No);
    Refresh_all_views();
    ASSERT_EQ(world.dialogs->prompts.size(), 1u);
    EXPECT_EQ(world.dialogs->prompts[0].title, QStringLiteral("Item changed by another process"));
    EXPECT_EQ(world.dialogs->prompts[0].defaultButton, 2);
    EXPECT_EQ(e->t_testo->toPlainText(), QStringLiteral("from elsewhere + mine"));
    QTest::keyClick(e->t_testo, Qt::Key_F12);
    EXPECT_EQ(Field(call, QStringLiteral("item_content")), QStringLiteral("from elsewhere + mine"));
    // A change of letter case elsewhere is a change too.
    Sql(QStringLiteral("update repos set item_content='FROM ELSEWHERE + MINE' where item_nr=?"), {call});
    Refresh_all_views();
    EXPECT_EQ(e->t_testo->toPlainText(), QStringLiteral("FROM ELSEWHERE + MINE"));
}

TEST_F(Editor, ItemDeletedElsewhereKeepsTheTypedText) {
    f_edit* e = Open_editor(call);
    ASSERT_NE(e, nullptr);
    Sql(QStringLiteral("delete from repos where item_nr=?"), {call});
    Refresh_all_views();
    EXPECT_EQ(Editors().size(), 1u);
    Type(e->t_testo, QStringLiteral(" typed"));
    world.dialogs->answerMessage(Answer::Ok);
    QTest::keyClick(e->t_testo, Qt::Key_F12);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Item not found.")});
    EXPECT_EQ(Editors().size(), 1u);
    EXPECT_EQ(e->t_testo->toPlainText(), QStringLiteral("line one\nline two typed"));
    EXPECT_TRUE(Scalar(QStringLiteral("select count(*) from repos where item_nr=?"), {call}).toInt() == 0);
    e->Exit_without_saving();
}

TEST_F(Editor, F3FindsTheNextMatchAndWraps) {
    Sql(QStringLiteral("update repos set item_content='abc x ABC' where item_nr=?"), {call});
    f_edit* e = Open_editor(call);
    ASSERT_NE(e, nullptr);
    const int expected[] = {0, 6, 0};
    for (int start : expected) {
        world.dialogs->answerInput(QStringLiteral("abc"));
        QTest::keyClick(e->t_testo, Qt::Key_F3);
        EXPECT_EQ(e->t_testo->textCursor().selectionStart(), start);
        EXPECT_EQ(e->t_testo->textCursor().selectedText(), start == 0 ? QStringLiteral("abc") : QStringLiteral("ABC"));
    }
    EXPECT_EQ(world.dialogs->prompts.back().title, QStringLiteral("Find text in item content"));
    EXPECT_EQ(world.dialogs->prompts.back().defaultValue, QStringLiteral("abc"));
    world.dialogs->answerInput(QStringLiteral("zzz"));
    world.dialogs->answerMessage(Answer::Ok);
    QTest::keyClick(e->t_testo, Qt::Key_F3);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("String not found")});
    // Blanks only: nothing is searched.
    world.dialogs->answerInput(QStringLiteral("   "));
    QTest::keyClick(e->t_testo, Qt::Key_F3);
}

TEST_F(Editor, PrintShowsTheStoredTitleAndTheBoxContent) {
    f_edit* e = Open_editor(call);
    ASSERT_NE(e, nullptr);
    e->t_title->setPlainText(QStringLiteral("unsaved title"));
    QTest::mouseClick(e->b_print, Qt::LeftButton);
    ASSERT_EQ(world.shell->calls.size(), 1u);
    QFile f(world.shell->calls[0].target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("  Work: call\r\n\r\nline one\r\nline two"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("unsaved title")));
    e->Exit_without_saving();
}

TEST_F(Editor, DroppedItemsAreAppendedAfterAQuestion) {
    f_edit* e = Open_editor(call);
    ASSERT_NE(e, nullptr);
    GLB_drag_view_item_nr = Item_nr_of(QStringLiteral("loose"));
    world.dialogs->answerMessage(Answer::Yes);
    e->t_testo_DragDrop();
    EXPECT_EQ(GLB_drag_view_item_nr, 0);
    EXPECT_EQ(world.dialogs->prompts[0].text,
              QStringLiteral("Do you want to paste item \"loose\" into content of item \"call\"?"));
    EXPECT_EQ(e->t_testo->toPlainText(), QStringLiteral("line one\nline two\n\nloose"));
    GLB_drag_view_item_nr = Item_nr_of(QStringLiteral("dune"));
    world.dialogs->answerMessage(Answer::Yes);
    e->t_testo_DragDrop();
    EXPECT_EQ(e->t_testo->toPlainText(), QStringLiteral("line one\nline two\n\nloose\n\nNovels: dune\ndesert"));
    // Nothing was saved; a gone item says so.
    EXPECT_EQ(Field(call, QStringLiteral("item_content")), QStringLiteral("line one\r\nline two"));
    GLB_drag_view_item_nr = 4242;
    world.dialogs->answerMessage(Answer::Ok);
    e->t_testo_DragDrop();
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Error 2003 01 01 1520"));
    EXPECT_EQ(GLB_drag_view_item_nr, 0);
    e->Exit_without_saving();
}

TEST_F(Editor, CtrlShiftTInsertsTheDateOnlyInTheContent) {
    f_edit* e = Open_editor(call);
    ASSERT_NE(e, nullptr);
    e->t_title->setFocus();
    QTest::keyClick(e->t_title, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(e->t_title->toPlainText(), QStringLiteral("call"));
    e->t_testo->moveCursor(QTextCursor::End);
    QTest::keyClick(e->t_testo, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_GT(e->t_testo->toPlainText().size(), QStringLiteral("line one\nline two").size() + 5);
    e->Exit_without_saving();
}

TEST_F(Editor, ATitleLongerThanTheFieldIsNotSavedAndStays) {
    f_edit* e = Open_editor(call);
    ASSERT_NE(e, nullptr);
    e->t_title->setPlainText(QString(256, QLatin1Char('x')));
    world.dialogs->answerMessage(Answer::Ok);
    QTest::keyClick(e->t_testo, Qt::Key_F12);
    ASSERT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_TRUE(world.dialogs->messages()[0].startsWith(QStringLiteral("Error 3163 - ")));
    EXPECT_EQ(Field(call, QStringLiteral("item_title")), QStringLiteral("call"));
    // Closing asks; Yes fails the same way and the window stays with its text.
    world.dialogs->answerMessage(Answer::Yes);
    world.dialogs->answerMessage(Answer::Ok);
    e->Frame()->close();
    EXPECT_EQ(Editors().size(), 1u);
    EXPECT_EQ(e->t_title->toPlainText().size(), 256);
    e->Exit_without_saving();
}

// Texts pasted from the web or typed in many languages hold no-break spaces,
// right-to-left text and emoji: they are stored as they are shown, and an
// untouched item stays untouched however often the views refresh.
TEST_F(Editor, SpecialCharactersAreKeptAndAnUntouchedItemStaysUnchanged) {
    const QString nbsp(QChar(0x00A0));
    const QString content = QStringLiteral("Prix") + nbsp + QStringLiteral(": 10") + nbsp +
                            QStringLiteral("\u20AC\r\n\u05E9\u05DC\u05D5\u05DD \U0001F600");
    const QString title = QStringLiteral("R\u00E9union") + nbsp + QStringLiteral("\u0627\u062C\u062A\u0645\u0627\u0639");
    Sql(QStringLiteral("update repos set item_title=?, item_content=? where item_nr=?"), {title, content, call});
    f_edit* e = Open_editor(call);
    ASSERT_NE(e, nullptr);
    // Another window saves another item: the views refresh, this one stays as it was.
    Sql(QStringLiteral("update repos set item_content='x' where item_title='dune'"));
    Refresh_all_views();
    EXPECT_FALSE(e->lab_save->isVisible());
    EXPECT_EQ(e->b_save->palette().color(QPalette::Button), QPalette().color(QPalette::Button));
    // Typing and saving keeps every character that was not touched.
    Type(e->t_testo, QStringLiteral("!"));
    QTest::keyClick(e->t_testo, Qt::Key_F12);
    EXPECT_EQ(Field(call, QStringLiteral("item_content")), content + QStringLiteral("!"));
    EXPECT_EQ(Field(call, QStringLiteral("item_title")), title);
    // Closing an editor whose texts were saved asks nothing.
    Refresh_all_views();
    e->Frame()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Editors().empty());
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

// Text pasted from a document may hold line and paragraph separators, which
// the content box shows as line breaks. A save elsewhere must not make an
// editor with a local edit ask whether another program changed its item.
TEST_F(Editor, SeparatorsInTheContentDoNotLookLikeAChangeElsewhere) {
    const QString cases[] = {QStringLiteral("one\u2028two"), QStringLiteral("one\u2029two"),
                             QStringLiteral("one\u2028\u2029two\r\nthree")};
    for (const QString& content : cases) {
        SCOPED_TRACE(content.toStdString());
        world.dialogs->prompts.clear();
        Sql(QStringLiteral("update repos set item_content=? where item_nr=?"), {content, call});
        f_edit* e = Open_editor(call);
        ASSERT_NE(e, nullptr);
        Type(e->t_testo, QStringLiteral("!"));
        Sql(QStringLiteral("update repos set item_content=item_content || 'x' where item_title='dune'"));
        Refresh_all_views();
        EXPECT_TRUE(world.dialogs->prompts.empty());
        EXPECT_TRUE(e->t_testo->toPlainText().endsWith(QStringLiteral("two!")) ||
                    e->t_testo->toPlainText().endsWith(QStringLiteral("three!")));
        // A real change elsewhere is still noticed.
        Sql(QStringLiteral("update repos set item_content='changed' where item_nr=?"), {call});
        world.dialogs->answerMessage(Answer::No);
        Refresh_all_views();
        EXPECT_EQ(world.dialogs->messages().size(), 1);
        GLB_save_without_asking = true;
        Unload_view(e);
        GLB_save_without_asking = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A minimised editor follows a change made elsewhere, finds, prints and
// takes a drop with the new text, asks nothing on closing, and shows the new
// text when it is restored.
TEST_F(Editor, AMinimisedEditorFollowsChangesAndShowsThemWhenRestored) {
    f_edit* e = Open_editor(call);
    ASSERT_NE(e, nullptr);
    platform::setWindowState(e->Frame(), platform::WindowState::Minimized);
    QApplication::processEvents();
    ASSERT_FALSE(e->t_testo->isVisible());
    Sql(QStringLiteral("update repos set item_content='new\r\ntext' where item_nr=?"), {call});
    Refresh_all_views();
    EXPECT_TRUE(world.dialogs->prompts.empty());
    world.dialogs->answerInput(QStringLiteral("TEXT"));
    e->Edit_find_text();
    EXPECT_TRUE(world.dialogs->messages().empty());
    platform::setWindowState(e->Frame(), platform::WindowState::Normal);
    QApplication::processEvents();
    EXPECT_EQ(e->t_testo->toPlainText(), QStringLiteral("new\ntext"));
    EXPECT_EQ(e->t_testo->textCursor().selectedText(), QStringLiteral("text"));
    // Minimised again: a dropped item is added to the new text and saved.
    platform::setWindowState(e->Frame(), platform::WindowState::Minimized);
    QApplication::processEvents();
    Sql(QStringLiteral("update repos set item_content='newer' where item_nr=?"), {call});
    Refresh_all_views();
    GLB_drag_view_item_nr = Item_nr_of(QStringLiteral("dune"));
    world.dialogs->answerMessage(Answer::Yes);
    e->t_testo_DragDrop();
    e->Save_command();
    EXPECT_EQ(Field(call, QStringLiteral("item_content")), QStringLiteral("newer\r\n\r\nNovels: dune\r\ndesert"));
    e->Frame()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Editors().empty());
    EXPECT_EQ(world.dialogs->prompts.size(), 2u);
}

// Tab goes from the title through the content and the buttons below as they
// stand on the screen, and back with Shift+Tab, in the editor and in a
// sticky note.
TEST_F(Editor, TabFollowsTheScreen) {
    for (const bool sticky : {false, true}) {
        SCOPED_TRACE(sticky);
        f_edit* e = Open_editor(call, sticky);
        ASSERT_NE(e, nullptr);
        e->Frame()->activateWindow();
        const QList<QWidget*> walk = Expect_tab_follows_the_screen(e, e->t_title);
        EXPECT_TRUE(walk.contains(e->t_testo));
        EXPECT_EQ(walk.contains(e->b_cancel), !sticky);
        e->Frame()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(Editors().empty());
    }
}
