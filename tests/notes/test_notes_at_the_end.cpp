// The pad, the tree and the editors when the program ends or switches
// database while another program holds the database's lock: each window with
// unsaved text asks once, a text that cannot be written stays on screen, and
// the user reads plain words, never a bare engine error.
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include "notes/pad.h"
#include "startup/hooks.h"
#include "shell/main_menu.h"
#include "startup/shutdown.h"
#include "tests/notes/notes_world.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/other_writer.h"

using namespace notes_test;
using platform::Answer;

namespace {

// Another program's transaction; the session waits only a moment for it.
class OtherProgram : public testsupport::OtherProgramTransaction {
public:
    OtherProgram(const QString& path, bool exclusive) : OtherProgramTransaction(path, exclusive, true) {}
};
using testsupport::End_lock_message;

enum class Road { CtrlQ, CloseBox, Switch };

class NotesAtTheEnd : public NotesTest {
protected:
    void SetUp() override {
        Open_store({{.collection = "Agenda", .cat = "Work", .title = "call", .content = "old"},
                    {.collection = "Agenda", .cat = "Work", .title = "mail", .content = "mail text"},
                    {.collection = "Books", .cat = "Novels", .title = "dune", .content = QString(3000, u'd')}});
        second_ = world.makeItemStore(QStringLiteral("second.zuk"), {});
    }
    void TearDown() override {
        Main_hidden_form().Timer1->setEnabled(false);
        GLB_save_without_asking = true;
        Unload_single_view(ViewKind::Pad);
        GLB_save_without_asking = false;
        NotesTest::TearDown();
    }
    f_pad* Open_pad_with(const QString& text) {
        auto* p = dynamic_cast<f_pad*>(Show_single_view(ViewKind::Pad));
        if (p) Type(p->t_testo, text);
        return p;
    }
    f_tree* Open_tree_with(const QString& added) {
        GLB_select_item_nr = Item_nr_of(QStringLiteral("call"));
        Show_single_view(ViewKind::Tree);
        auto* t = static_cast<f_tree*>(Single_view(ViewKind::Tree));
        if (!t) return nullptr;
        t->Edit_box->setFocus();
        t->Edit_box->moveCursor(QTextCursor::End);
        QTest::keyClicks(t->Edit_box, added);
        return t;
    }
    void End(Road road) {
        switch (road) {
        case Road::CtrlQ: QTest::keyClick(Menu_form(), Qt::Key_Q, Qt::ControlModifier); break;
        case Road::CloseBox:
            Main_window()->close();
            QCoreApplication::processEvents();  // what the close could not save is told then
            break;
        case Road::Switch:
            Change_database();
            EXPECT_TRUE(QTest::qWaitFor([] { return !Main_hidden_form().Timer1->isActive(); }, 20000));
            break;
        }
    }
    QString Stored(const QString& sql) {
        auto db = platform::Database::open(db_path);
        return db->scalar(sql).toString();
    }
    QString File_name() const { return QFileInfo(db_path).fileName(); }
    QString second_;
};

struct EndCase {
    const char* name;
    bool pad;
    Road road;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class UnsavedTextAtTheEnd : public NotesAtTheEnd, public ::testing::WithParamInterface<EndCase> {};

}  // namespace

// The pad or the tree holds a text that cannot be written: the end asks once,
// says once why the text was not written, and stops with the window open and
// the text in it. Once the other program has let go, the same end saves the
// text and goes on.
TEST_P(UnsavedTextAtTheEnd, IsAskedForOnceAndKeptWhenItCannotBeWritten) {
    const EndCase c = GetParam();
    const QString typed = QStringLiteral(" typed while locked");
    QPointer<QWidget> window;
    if (c.pad) window = Open_pad_with(typed);
    else window = Open_tree_with(typed);
    ASSERT_TRUE(window);
    const QString question = c.pad ? QStringLiteral("Do you want to save the changes?")
                                   : QStringLiteral("Do you want to save contents of item \"call\"?");
    {
        OtherProgram other(db_path, false);
        world.dialogs->answerMessage(Answer::Yes);  // the question
        world.dialogs->answerMessage(Answer::Ok);   // the text was not written
        world.dialogs->answerMessage(Answer::Ok);   // what the end could not save
        End(c.road);
        const QStringList seen = world.dialogs->messages();
        EXPECT_EQ(seen.count(question), 1) << seen.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(seen.size(), 3) << seen.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(seen.last(), End_lock_message(File_name()));
        EXPECT_TRUE(world.dialogs->allAnswered());
        EXPECT_EQ(startup_hooks::ended_count, 0);
        EXPECT_EQ(GLB_db_path, db_path);
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        if (c.pad) EXPECT_EQ(static_cast<f_pad*>(window.data())->t_testo->toPlainText(), typed);
        else EXPECT_EQ(static_cast<f_tree*>(window.data())->Edit_box->toPlainText(), QStringLiteral("old") + typed);
    }
    // The other program has let go: the same end saves the text and goes on.
    world.dialogs->answerMessage(Answer::Yes);
    if (c.road == Road::Switch) world.dialogs->answerOpenFile(second_);
    End(c.road);
    EXPECT_TRUE(world.dialogs->allAnswered());
    if (c.road == Road::Switch) EXPECT_EQ(GLB_db_path, second_);
    else EXPECT_EQ(startup_hooks::ended_count, 1);
    if (c.pad)
        EXPECT_EQ(Stored(QStringLiteral("select item_content from repos where collection='pad'")), typed);
    else
        EXPECT_EQ(Stored(QStringLiteral("select item_content from repos where item_title='call'")),
                  QStringLiteral("old") + typed);
}

INSTANTIATE_TEST_SUITE_P(Roads, UnsavedTextAtTheEnd,
                         ::testing::Values(EndCase{"PadCtrlQ", true, Road::CtrlQ},
                                           EndCase{"PadCloseBox", true, Road::CloseBox},
                                           EndCase{"PadSwitch", true, Road::Switch},
                                           EndCase{"TreeCtrlQ", false, Road::CtrlQ},
                                           EndCase{"TreeCloseBox", false, Road::CloseBox},
                                           EndCase{"TreeSwitch", false, Road::Switch}),
                         [](const auto& info) { return std::string(info.param.name); });
// Another program keeps even readers out (an exclusive transaction) while the
// program ends with the tree, an editor, a sticky note and the pad open, one
// editor holding an edit the user does not keep or nothing to save: the user
// reads the one message about what could not be saved, no engine error, and
// the program ends.
class ExclusiveLockAtTheEnd : public NotesAtTheEnd, public ::testing::WithParamInterface<bool> {};

TEST_P(ExclusiveLockAtTheEnd, ShowsNoEngineErrorWhileTheViewsClose) {
    const bool discard_edit = GetParam();
    ASSERT_NE(Open_tree_with(QString()), nullptr);
    f_edit* editor = Open_editor(Item_nr_of(QStringLiteral("mail")));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(Open_editor(Item_nr_of(QStringLiteral("dune")), true), nullptr);
    ASSERT_NE(Open_pad_with(QString()), nullptr);
    if (discard_edit) {
        Type(editor->t_testo, QStringLiteral(" not kept"));
        world.dialogs->answerMessage(Answer::No);
    }
    OtherProgram other(db_path, true);
    world.dialogs->answerMessage(Answer::Ok);
    QTest::keyClick(Menu_form(), Qt::Key_Q, Qt::ControlModifier);
    const QStringList seen = world.dialogs->messages();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), End_lock_message(File_name())) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(seen.size(), discard_edit ? 2 : 1) << seen.join(QLatin1Char('\n')).toStdString();
    for (const QString& m : seen) EXPECT_FALSE(m.startsWith(QStringLiteral("Error "))) << m.toStdString();
    EXPECT_EQ(startup_hooks::ended_count, 1);
    EXPECT_TRUE(world.dialogs->allAnswered());
    other.release();
    EXPECT_EQ(Stored(QStringLiteral("select item_content from repos where item_title='mail'")),
              QStringLiteral("mail text"));
}

INSTANTIATE_TEST_SUITE_P(Edits, ExclusiveLockAtTheEnd, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "EditAnsweredNo" : "NothingToSave"); });

// Another program keeps even readers out while the user closes the tree, an
// editor or the pad holding an unsaved text: the text cannot be written, the
// user is told (after the question, where the window can ask it: the tree
// cannot read the title it asks about), and the window stays with the text,
// which the next closing saves once the other program has let go.
TEST_F(NotesAtTheEnd, AWindowClosedWhileReadersAreKeptOutKeepsItsText) {
    const QString typed = QStringLiteral(" typed while kept out");
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
        std::function<QString(QWidget*)> shown;
        QString stored_sql;
        QString expected;
        bool asks;
    };
    const Case cases[] = {
        {"tree", [&]() -> QWidget* { return Open_tree_with(typed); },
         [](QWidget* w) { return static_cast<f_tree*>(w)->Edit_box->toPlainText(); },
         QStringLiteral("select item_content from repos where item_title='call'"), QStringLiteral("old") + typed, false},
        {"editor",
         [&]() -> QWidget* {
             f_edit* e = Open_editor(Item_nr_of(QStringLiteral("mail")));
             if (e) Type(e->t_testo, typed);
             return e;
         },
         [](QWidget* w) { return static_cast<f_edit*>(w)->t_testo->toPlainText(); },
         QStringLiteral("select item_content from repos where item_title='mail'"), QStringLiteral("mail text") + typed, true},
        {"pad", [&]() -> QWidget* { return Open_pad_with(typed); },
         [](QWidget* w) { return static_cast<f_pad*>(w)->t_testo->toPlainText(); },
         QStringLiteral("select item_content from repos where collection='pad'"), typed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.dialogs->prompts.clear();
        QPointer<QWidget> w = c.open();
        ASSERT_TRUE(w);
        QWidget* frame = w->parentWidget() ? w->parentWidget() : w.data();
        {
            OtherProgram other(db_path, true);
            if (c.asks) world.dialogs->answerMessage(Answer::Yes);
            world.dialogs->answerMessage(Answer::Ok);
            frame->close();
            QCoreApplication::processEvents();
            const QStringList seen = world.dialogs->messages();
            ASSERT_EQ(seen.size(), c.asks ? 2 : 1) << seen.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(seen.last().startsWith(QStringLiteral("Error 3008 - "))) << seen.last().toStdString();
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(c.shown(w), c.expected);
        }
        world.dialogs->answerMessage(Answer::Yes);
        frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(w && w->isVisible());
        EXPECT_EQ(Stored(c.stored_sql), c.expected);
        EXPECT_TRUE(world.dialogs->allAnswered());
    }
}

// Another program holds the write lock while the user saves in an editor or a
// sticky note (F12, "Save and exit", the note's "Save (F12)" marker): the
// error is told once, the window stays with its texts and its unsaved-change
// marker, and the same command saves once the other program has let go.
TEST_F(NotesAtTheEnd, ASaveWhileAnotherProgramWritesKeepsTheWindowAndItsTexts) {
    struct Case {
        const char* name;
        bool sticky;
        std::function<void(f_edit*)> save;
        bool closes;
    };
    const Case cases[] = {
        {"editor F12", false, [](f_edit* e) { QTest::keyClick(e->t_testo, Qt::Key_F12); }, false},
        {"editor save and exit", false, [](f_edit* e) { QTest::mouseClick(e->b_save_and_exit, Qt::LeftButton); }, true},
        {"note marker", true, [](f_edit* e) { QTest::mouseClick(e->lab_save, Qt::LeftButton); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.dialogs->prompts.clear();
        const qint64 mail = Item_nr_of(QStringLiteral("mail"));
        const QString before = Stored(QStringLiteral("select item_content from repos where item_title='mail'"));
        QPointer<f_edit> e = Open_editor(mail, c.sticky);
        ASSERT_TRUE(e);
        Type(e->t_testo, QStringLiteral(" +"));
        const QString shown = e->t_testo->toPlainText();
        {
            OtherProgram other(db_path, false);
            world.dialogs->answerMessage(Answer::Ok);
            c.save(e);
            QCoreApplication::processEvents();
            ASSERT_EQ(world.dialogs->messages().size(), 1);
            EXPECT_TRUE(world.dialogs->messages().first().startsWith(QStringLiteral("Error 3008 - ")));
            ASSERT_TRUE(e);
            EXPECT_TRUE(e->Frame()->isVisible());
            EXPECT_EQ(e->t_testo->toPlainText(), shown);
            if (c.sticky) { EXPECT_TRUE(e->lab_save->isVisible()); }
            EXPECT_EQ(Stored(QStringLiteral("select item_content from repos where item_title='mail'")), before);
        }
        c.save(e);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Stored(QStringLiteral("select item_content from repos where item_title='mail'")),
                  QString(shown).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
        EXPECT_EQ(!e || !e->Frame()->isVisible(), c.closes);
        if (e && c.sticky) { EXPECT_FALSE(e->lab_save->isVisible()); }
        EXPECT_TRUE(world.dialogs->allAnswered());
        if (e) {
            GLB_save_without_asking = true;
            Unload_view(e.data());
            GLB_save_without_asking = false;
        }
    }
}

// The disk fills while the user saves a long text in the pad, the tree or an
// editor: the error is told, the window keeps the text, the file stays whole
// with what it held, and a save once there is room again writes the text.
TEST_F(NotesAtTheEnd, ASaveOnAFullDiskKeepsTheTextAndTheFileWhole) {
    const QString long_text = [] {
        QString s;
        for (int i = 0; i < 2000; ++i) s += QStringLiteral("line %1 of a long note, \"quoted\" [x] *? 100%\n").arg(i);
        return s;
    }();
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
        std::function<QPlainTextEdit*(QWidget*)> box;
        QString stored_sql;
    };
    const Case cases[] = {
        {"pad", [&]() -> QWidget* { return Open_pad_with(QString()); },
         [](QWidget* w) { return static_cast<f_pad*>(w)->t_testo; },
         QStringLiteral("select item_content from repos where collection='pad'")},
        {"tree", [&]() -> QWidget* { return Open_tree_with(QString()); },
         [](QWidget* w) { return static_cast<f_tree*>(w)->Edit_box; },
         QStringLiteral("select item_content from repos where item_title='call'")},
        {"editor", [&]() -> QWidget* { return Open_editor(Item_nr_of(QStringLiteral("mail"))); },
         [](QWidget* w) { return static_cast<f_edit*>(w)->t_testo; },
         QStringLiteral("select item_content from repos where item_title='mail'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.dialogs->prompts.clear();
        QPointer<QWidget> w = c.open();
        ASSERT_TRUE(w);
        QPlainTextEdit* box = c.box(w);
        box->setPlainText(long_text);
        const QString before = Stored(c.stored_sql);
        {
            testsupport::FileSizeLimit full(QFileInfo(db_path).size());
            world.dialogs->answerMessage(Answer::Ok);
            QTest::keyClick(box, Qt::Key_F12);
        }
        ASSERT_EQ(world.dialogs->messages().size(), 1);
        EXPECT_TRUE(world.dialogs->messages().first().startsWith(QStringLiteral("Error 3035 - Could not write the database file")))
            << world.dialogs->messages().first().toStdString();
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(box->toPlainText(), long_text);
        EXPECT_EQ(Stored(c.stored_sql), before);
        EXPECT_EQ(platform::Database::open(db_path)->integrityCheck(), QStringLiteral("ok"));
        QTest::keyClick(box, Qt::Key_F12);
        EXPECT_EQ(Stored(c.stored_sql), QString(long_text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
        EXPECT_TRUE(world.dialogs->allAnswered());
    }
}

// An editor whose opener flagged its slot in use before the window loaded
// (as the calendar's "Zoom (F10)" does) takes that slot, not a second one:
// closing it frees the slot, and Ctrl+Q in it ends the program.
TEST_F(NotesAtTheEnd, AnEditorWhoseOpenerFlaggedItsSlotEndsWithTheProgram) {
    GLB_edit_item_nr = Item_nr_of(QStringLiteral("mail"));
    const int slot = Free_edit_form_slot();
    View* view = Create_view(ViewKind::Editor);
    ASSERT_NE(view, nullptr);
    GLB_edit_forms[slot] = view;
    GLB_edit_in_use[slot] = true;
    view->Load();
    ASSERT_TRUE(GLB_edit_forms[slot] == view && GLB_edit_in_use[slot]);
    view->Show();
    auto* editor = static_cast<f_edit*>(view);
    EXPECT_EQ(Editors().size(), 1u);
    EXPECT_EQ(Free_edit_form_slot(), slot + 1);
    QTest::keyClick(editor->t_testo, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(startup_hooks::ended_count, 1);
    EXPECT_TRUE(Editors().empty());
    EXPECT_EQ(Free_edit_form_slot(), slot);
    EXPECT_TRUE(world.dialogs->prompts.empty());
}
