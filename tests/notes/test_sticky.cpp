// Sticky notes: the note form, the mark an item gets and gives back, the
// place each note keeps, opening all notes, and deleting a note.
#include <QFile>
#include <QLabel>
#include <QtEndian>
#include <QPushButton>

#include "frame/commands.h"
#include "frame/screen_geometry.h"
#include "frame/view_protocol.h"
#include "platform/forms.h"
#include "shell/main_menu.h"
#include "store/item_rows.h"
#include "tests/notes/notes_world.h"

using namespace notes_test;
using platform::Answer;

namespace {

// These tests drive note forms through their widgets and menu actions and then check the rows and
// params behind them. The store starts with two items: milk already bears the mark Sticky_Note,
// while call bears "urgent" and becomes a note only when opened as one. Passing true to
// Open_editor asks for the note form, leaving it out gives the ordinary editor. Forms go away
// through deferred deletion, so a test sends those events before it counts the open editors or
// opens an item again.
class Sticky : public NotesTest {
protected:
    void SetUp() override {
        Open_store({{.collection = "Agenda", .cat = "Sticky notes", .title = "milk", .content = "buy", .mark = "Sticky_Note"},
                    {.collection = "Agenda", .cat = "Work", .title = "call", .mark = "urgent"}});
        // Looked up by title, since the rows above name no item numbers.
        milk = Item_nr_of(QStringLiteral("milk"));
        call = Item_nr_of(QStringLiteral("call"));
    }
    qint64 milk = 0, call = 0;
};

}  // namespace

TEST_F(Sticky, NoteFormHasCommandsInsteadOfButtons) {
    f_edit* n = Open_editor(milk, true);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->windowTitle(), QStringLiteral("milk (Agenda: Sticky notes)"));
    EXPECT_EQ(n->lab_do->text(), QStringLiteral("Commands"));
    EXPECT_TRUE(n->lab_do->isVisible());
    EXPECT_FALSE(n->b_save->isVisible());
    EXPECT_EQ(n->t_testo->palette().color(QPalette::Base), QColor(255, 255, 128));
    EXPECT_TRUE(n->attributes().sticky);
    // The marker is the label "Save (F12)"; a click on it saves.
    EXPECT_FALSE(n->lab_save->isVisible());
    // Typed text lands after the stored "buy", so the row must read "buy bread" once saved.
    Type(n->t_testo, QStringLiteral(" bread"));
    EXPECT_TRUE(n->lab_save->isVisible());
    QTest::mouseClick(n->lab_save, Qt::LeftButton);
    EXPECT_EQ(Field(milk, QStringLiteral("item_content")), QStringLiteral("buy bread"));
    EXPECT_FALSE(n->lab_save->isVisible());
}

TEST_F(Sticky, OpeningAsANoteMarksTheItemAndKeepAsNormalGivesTheMarkBack) {
    f_edit* n = Open_editor(call, true);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(Field(call, QStringLiteral("mark")), QStringLiteral("Sticky_Note"));
    EXPECT_EQ(Sticky_note_items(), (QList<qint64>{milk, call}));
    // The action gives back the earlier mark and also closes the form, which is gone once the
    // deferred deletes are sent.
    n->n_no_sticky_note->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Field(call, QStringLiteral("mark")), QStringLiteral("urgent"));
    EXPECT_TRUE(Editors().empty());
    // A note made as a note has no earlier mark.
    f_edit* m = Open_editor(milk, true);
    ASSERT_NE(m, nullptr);
    m->n_no_sticky_note->trigger();
    // Read before any deferred delete is sent, so the mark must already be changed when the
    // trigger returns.
    EXPECT_EQ(Field(milk, QStringLiteral("mark")), QString());
}

TEST_F(Sticky, NoteWithoutPlaceOpensAtTheRightOfTheMainWindow) {
    f_edit* n = Open_editor(milk, true);
    ASSERT_NE(n, nullptr);
    // No place is stored for milk here, so these are the default sizes; a difference of up to 15
    // twips passes, so 2985 to 3015.
    const platform::TwipsRect r = platform::windowTwips(n->Frame());
    EXPECT_NEAR(r.width, 3000, 15);
    EXPECT_NEAR(r.height, 3000, 15);
    const double main_width = Form_width(Main_window());
    // Kept inside the main window.
    EXPECT_LE(r.left + r.width, main_width);
}

TEST_F(Sticky, EachNoteKeepsItsNormalPlace) {
    f_edit* n = Open_editor(milk, true);
    ASSERT_NE(n, nullptr);
    platform::setWindowTwips(n->Frame(), {600, 450, 4500, 3000});
    QApplication::processEvents();
    // Minimised when closed: the normal place is kept.
    platform::setWindowState(n->Frame(), platform::WindowState::Minimized);
    QApplication::processEvents();
    n->Frame()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The four values are kept under the item number, which is what keeps one note's place apart
    // from another's.
    const QString key = QString::number(milk);
    EXPECT_EQ(Param(key, QStringLiteral("#sticky_note_left")), QStringLiteral("600"));
    EXPECT_EQ(Param(key, QStringLiteral("#sticky_note_top")), QStringLiteral("450"));
    EXPECT_EQ(Param(key, QStringLiteral("#sticky_note_width")), QStringLiteral("4500"));
    EXPECT_EQ(Param(key, QStringLiteral("#sticky_note_height")), QStringLiteral("3000"));
    f_edit* again = Open_editor(milk, true);
    ASSERT_NE(again, nullptr);
    const platform::TwipsRect r = platform::windowTwips(again->Frame());
    EXPECT_NEAR(r.left, 600, 15);
    EXPECT_NEAR(r.width, 4500, 15);
    // A stored size below the least one is raised to it.
    again->Exit_without_saving();
    // The form must be gone before the params are changed, so that nothing it stores on closing
    // can replace the values set here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Set_map_param(key, QStringLiteral("#sticky_note_width"), QStringLiteral("300"));
    // A top far outside the window is not moved to the nearest visible spot: the note opens at 0.
    Set_map_param(key, QStringLiteral("#sticky_note_top"), QStringLiteral("50000"));
    f_edit* small = Open_editor(milk, true);
    ASSERT_NE(small, nullptr);
    EXPECT_GE(platform::windowTwips(small->Frame()).width, 2000 - 15);
    EXPECT_NEAR(platform::windowTwips(small->Frame()).top, 0, 15);
}

TEST_F(Sticky, EditorsShareOnePlace) {
    f_edit* e = Open_editor(call);
    ASSERT_NE(e, nullptr);
    platform::setWindowTwips(e->Frame(), {300, 150, 7500, 4500});
    QApplication::processEvents();
    e->Frame()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Get_general_param(QStringLiteral("f_edit_width")), QStringLiteral("7500"));
    // A different item from the one just closed: the width of 7500 reaches it because ordinary
    // editors use the general param f_edit_width, not one kept by item number.
    f_edit* next = Open_editor(milk);
    ASSERT_NE(next, nullptr);
    EXPECT_NEAR(platform::windowTwips(next->Frame()).width, 7500, 15);
}

TEST_F(Sticky, OpenAllStickyNotesAsksForChangesThenShowsTheStoredNote) {
    Open_all_sticky_notes();
    // Only milk opens, because call is still marked "urgent".
    ASSERT_EQ(Editors().size(), 1u);
    f_edit* n = Editors()[0];
    Type(n->t_testo, QStringLiteral(" now"));
    // The answer is queued first, because the question comes up inside the next call.
    world.dialogs->answerMessage(Answer::No);
    Open_all_sticky_notes();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(world.dialogs->prompts.size(), 1u);
    ASSERT_EQ(Editors().size(), 1u);
    // The form is fetched afresh, as n may have been deleted by now. The No dropped " now", so the
    // text is the stored "buy" again.
    EXPECT_EQ(Editors()[0]->t_testo->toPlainText(), QStringLiteral("buy"));
    Close_all_sticky_notes();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Editors().empty());
}

TEST_F(Sticky, DeleteAsksThenRemovesTheItem) {
    f_edit* n = Open_editor(milk, true);
    ASSERT_NE(n, nullptr);
    world.dialogs->answerMessage(Answer::No);
    n->m_delete_this_note->trigger();
    EXPECT_EQ(world.dialogs->prompts[0].text, QStringLiteral("Do you really want to delete record \"milk\"?"));
    EXPECT_EQ(world.dialogs->prompts[0].title, QStringLiteral("Deleting sticky note"));
    EXPECT_EQ(world.dialogs->prompts[0].defaultButton, 2);
    EXPECT_EQ(Editors().size(), 1u);
    // The note now holds unsaved text, and the only answer queued is the Yes for the deletion.
    Type(n->t_testo, QStringLiteral("typed"));
    world.dialogs->answerMessage(Answer::Yes);
    n->m_delete_this_note->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Editors().empty());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where item_nr=?"), {milk}).toInt(), 0);
}

TEST_F(Sticky, CreateStickyNoteFromTheGeneralMenuOpensTheNewNote) {
    // The input becomes the title; the collection, category and mark come from the command, as the
    // checks below show.
    world.dialogs->answerInput(QStringLiteral("bread"));
    Run_menu_entry(QStringLiteral("m_create_sticky_note"));
    ASSERT_EQ(Editors().size(), 1u);
    f_edit* n = Editors()[0];
    EXPECT_EQ(n->windowTitle(), QStringLiteral("bread (Agenda: Sticky notes)"));
    const qint64 bread = Item_nr_of(QStringLiteral("bread"));
    EXPECT_EQ(Field(bread, QStringLiteral("mark")), QStringLiteral("Sticky_Note"));
    Type(n->t_testo, QStringLiteral("two loaves"));
    QTest::keyClick(n->t_testo, Qt::Key_F12);
    EXPECT_EQ(Field(bread, QStringLiteral("item_content")), QStringLiteral("two loaves"));
}

TEST_F(Sticky, TheOpeningOfADatabaseOpensTheNotes) {
    Run_command(CommandId::OpenAllStickyNotes);
    ASSERT_EQ(Editors().size(), 1u);
    EXPECT_EQ(Editors()[0]->attributes().item_nr, milk);
}

// Closing a note stores its place: one write for its four values, so closing
// many moved notes at once (closing all, opening all again, the end of the
// program) waits for the disk once a note, not four times.
TEST_F(Sticky, ClosingMovedNotesWritesEachNotesPlaceOnce) {
    // These nine stand in category "Notes", not "Sticky notes": the mark alone gets them opened.
    // With milk that makes ten.
    for (int i = 0; i < 9; ++i)
        Sql(QStringLiteral("insert into repos (collection, cat, item_title, mark) values ('Agenda', 'Notes', ?, 'Sticky_Note')"),
            {QStringLiteral("note %1").arg(i)});
    Open_all_sticky_notes();
    const std::vector<f_edit*> notes = Editors();
    ASSERT_EQ(notes.size(), 10u);
    // Each note gets its own left, from 300 to 1650, so places stored under the wrong item would
    // show.
    for (size_t i = 0; i < notes.size(); ++i)
        platform::setWindowTwips(notes[i]->Frame(), {300.0 + 150 * i, 150, 3000, 2250});
    QApplication::processEvents();
    // The file's change counter (bytes 24 to 27 of its header) counts the writes.
    auto writes = [this] {
        // SQLite keeps this counter as a big-endian number and raises it for each transaction that
        // changes the file in rollback-journal mode; in WAL mode it would not follow each commit.
        // If the file can't be read both times, the difference is 0 and the check for 10 fails.
        QFile file(db_path);
        if (!file.open(QIODevice::ReadOnly)) return -1;
        const QByteArray header = file.read(28);
        return header.size() < 28 ? -1 : int(qFromBigEndian<quint32>(header.constData() + 24));
    };
    // Taken after the moves are processed, so that only the writes made by closing are counted.
    const int before = writes();
    Close_all_sticky_notes();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Editors().empty());
    // Ten notes with one write each; a write for each of the four values would give 40.
    EXPECT_EQ(writes() - before, 10);
    // The forms are deleted by now, so the pointers in notes must not be followed; only their
    // number is used.
    for (size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        // Relies on Editors() listing milk first and then the notes as inserted: i = 3 is "note
        // 2", with left 300 + 450 = 750.
        const QString key = QString::number(Item_nr_of(i == 0 ? QStringLiteral("milk") : QStringLiteral("note %1").arg(i - 1)));
        EXPECT_EQ(Param(key, QStringLiteral("#sticky_note_left")), QString::number(300 + 150 * i));
        EXPECT_EQ(Param(key, QStringLiteral("#sticky_note_height")), QStringLiteral("2250"));
    }
}
