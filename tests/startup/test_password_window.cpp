// The password window: what it shows, how it edits the password and its ways out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "platform/forms.h"
#include "startup/hooks.h"
#include "startup/password_window.h"
#include "store/globals.h"
#include "store/session.h"
#include "tests/startup/password_script.h"
#include "tests/support/startup_hooks_double.h"
#include "tests/support/world.h"

using testsupport::PasswordScript;
using testsupport::World;

namespace {

// Checks the password window in two ways. Some tests build an f_password directly and read its
// widgets; the others call Ask_database_password, which holds control until the window is
// answered. For those a PasswordScript step has to be queued before the call, since it acts from
// inside it, on the open window. What the user did comes back as the returned Password_answer, and
// an entered password in the global GLB_password. The fixture sets the product name and database
// path that the window shows, and its World records the message prompts that some tests inspect.
class PasswordWindow : public ::testing::Test {
protected:
    void SetUp() override {
        GLB_product_short_name = QStringLiteral("Zuk");
        GLB_db_path = QStringLiteral("/home/me/Veltrano Data/items.zuk");
    }
    // A member, so every test gets a World of its own: gtest builds a new fixture object for each
    // test, before SetUp runs.
    World world;
};

TEST_F(PasswordWindow, ShowsTheDatabaseAndItsCaption) {
    f_password w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zuk - Enter the database password or select another database"));
    // The path has 32 characters, well below the cut at seventy, so the label has to hold it
    // unshortened.
    EXPECT_EQ(w.lab_database->text(), GLB_db_path);
    EXPECT_EQ(w.Label3->text(), QStringLiteral("Database"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Password"));
    EXPECT_EQ(w.b_enter->text(), QStringLiteral("&Enter"));
    EXPECT_EQ(w.b_change_db->text(), QStringLiteral("Change &Database"));
    EXPECT_EQ(w.b_cancel->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(w.Command1->text(), QStringLiteral("&Help"));
    EXPECT_EQ(w.t_password->echoMode(), QLineEdit::Password);
    // Without this hint the title bar is asked to offer no close button, which leaves the window's
    // own controls as the ways out.
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
}

// A path is drawn as it is written, whatever markup its names hold: the
// window's label looks as it does when told the text is plain.
TEST_F(PasswordWindow, PathsThatLookLikeMarkupAreShownAsWritten) {
    // Comparing text() would prove nothing here: QLabel returns the string it was given even when
    // it draws it as rich text. So the test compares pictures, first as the window set the label
    // up, then with plain text forced.
    for (const QString& path : {QStringLiteral("/home/me/<b>work</b> notes.zuk"),
                                QStringLiteral("/home/me/<img src=x>/a &amp; b.zuk"),
                                QStringLiteral("/home/me/<i>it's \"mine\"</i>.zuk")}) {
        SCOPED_TRACE(path.toStdString());
        GLB_db_path = path;
        f_password w;
        // A fixed size gives both pictures the same dimensions and room for the path; a resize
        // between the two grabs would make them differ for another reason.
        w.lab_database->resize(600, 30);
        const QImage shown = w.lab_database->grab().toImage();
        w.lab_database->setTextFormat(Qt::PlainText);
        w.lab_database->setText(path);
        EXPECT_EQ(shown, w.lab_database->grab().toImage());
    }
}

TEST_F(PasswordWindow, LongPathsAreCutAtSeventyCharacters) {
    // One slash and 69 letters make exactly seventy characters, the longest path left whole. One
    // more character gives the first seventy plus three dots, 73 in all.
    const QString seventy = QStringLiteral("/") + QString(69, QLatin1Char('a'));
    EXPECT_EQ(Password_window_database_text(seventy), seventy);
    EXPECT_EQ(Password_window_database_text(seventy + QStringLiteral("b")), seventy + QStringLiteral("..."));
}

// Blanks in front go while the user types, so the box already shows abc. A blank at the end stays
// in the box, because another word may follow it, and is taken off when the password is entered.
TEST_F(PasswordWindow, EnteredPasswordsKeepEveryCharacterButTheBlanksAround) {
    struct Case {
        QString typed;
        QString box;  // what the box holds before Enter
        QString password;
    };
    const Case cases[] = {
        {QStringLiteral("   abc"), QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral("two words "), QStringLiteral("two words "), QStringLiteral("two words")},
        {QStringLiteral("a much longer password of 40 characters!"), QStringLiteral("a much longer password of 40 characters!"),
         QStringLiteral("a much longer password of 40 characters!")},
        {QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        // A value no case expects, so an Enter that left the password unchanged would fail the
        // comparison below.
        GLB_password = QStringLiteral("before");
        QString box;
        PasswordScript script;
        // The step captures c and box by reference; both outlive it because it runs inside the
        // Ask_database_password call of the same round.
        script.then([&](f_password& w) {
            QTest::keyClicks(w.t_password, c.typed);
            // Read before Enter is pressed, to tell what typing does to the text from what
            // entering does to it.
            box = w.t_password->text();
            QTest::keyClick(w.t_password, Qt::Key_Enter);
        });
        EXPECT_EQ(Ask_database_password(), Password_answer::Entered);
        EXPECT_EQ(box, c.box);
        EXPECT_EQ(GLB_password, c.password);
    }
    EXPECT_TRUE(world.dialogs->prompts.empty());  // no message about the length
}

TEST_F(PasswordWindow, BlanksPastedInFrontAreRemovedAndTheCursorStays) {
    f_password w;
    // setText emits textChanged but not textEdited, so the blanks must go on any change of the
    // text, not just on typed keys.
    w.t_password->setText(QStringLiteral("  secret"));
    EXPECT_EQ(w.t_password->text(), QStringLiteral("secret"));
    // Position 3 lies between sec and ret, so the inserted X has to land there.
    w.t_password->setCursorPosition(3);
    w.t_password->insert(QStringLiteral("X"));
    EXPECT_EQ(w.t_password->text(), QStringLiteral("secXret"));
}

// Esc in the password box and the Cancel button give the same answer. Of the three answers,
// Entered is the one that may change GLB_password; the others have to leave the old value, as the
// caller may go on using it.
TEST_F(PasswordWindow, WaysOut) {
    struct Case {
        std::function<void(f_password&)> act;
        Password_answer answer;
    };
    const Case cases[] = {
        {[](f_password& w) { QTest::keyClick(w.t_password, Qt::Key_Escape); }, Password_answer::Cancelled},
        {[](f_password& w) { w.b_cancel->click(); }, Password_answer::Cancelled},
        {[](f_password& w) { w.b_change_db->click(); }, Password_answer::Change_database},
        {[](f_password& w) {
             QTest::keyClicks(w.t_password, QStringLiteral("~zihkxt ujrsykzq~"));
             w.b_enter->click();
         },
         Password_answer::Entered},
    };
    for (const Case& c : cases) {
        // A marker put back before every case, so that a password stored by one case cannot pass
        // for the result of the next.
        GLB_password = QStringLiteral("kept");
        PasswordScript script;
        script.then(c.act);
        EXPECT_EQ(Ask_database_password(), c.answer);
        if (c.answer != Password_answer::Entered) EXPECT_EQ(GLB_password, QStringLiteral("kept"));
        else EXPECT_EQ(GLB_password, QStringLiteral("~zihkxt ujrsykzq~"));
    }
}

TEST_F(PasswordWindow, CloseRequestsAndHelpKeepTheWindowOpen) {
    int topic = 0;
    // The hook double catches the help topic in a local variable, so the test can tell that the
    // button asked for help and with which number.
    testsupport::Startup_hooks_double().on_show_help_topic = [&topic](int t) { topic = t; };
    bool still_open = false;
    PasswordScript script;
    script.then([&](f_password& w) {
        w.Command1->click();
        // A close request has to be refused, as it carries no answer to return to the caller.
        w.close();
        QTest::keyClick(w.b_enter, Qt::Key_Escape);  // Esc outside the password box
        // Noted before Cancel is clicked; after the call the window is gone in any case. The
        // Cancel is needed too, since nothing else in this step ends the call.
        still_open = w.isVisible();
        w.b_cancel->click();
    });
    EXPECT_EQ(Ask_database_password(), Password_answer::Cancelled);
    EXPECT_TRUE(still_open);
    EXPECT_EQ(topic, 68);
}

// Asked while the program shows no window (a start), the window stays in
// front of the other programs' windows, which could else cover it; over a
// window of the program (a database switch, the lock) it is an ordinary one,
// and its help comes up in front of it.
TEST_F(PasswordWindow, StaysInFrontOnlyWhileTheProgramShowsNoOtherWindow) {
    // Reads the flags of the native window, which is what the desktop acts on. windowHandle is
    // null until that window exists, hence the test before it is used.
    const auto onTop = [](f_password& w) {
        return w.windowHandle() && (w.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    };
    for (const bool main_shown : {false, true}) {
        SCOPED_TRACE(main_shown);
        QWidget main;
        main.resize(400, 300);
        if (main_shown) {
            main.show();
            // Showing a window is asynchronous on some platforms; the wait makes sure the main
            // window is really up before the password is asked.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        }
        // The last two start at the opposite of what is expected, so a step that did not run makes
        // the test fail.
        bool in_front = false, after_help = true, visible_after_help = false;
        PasswordScript script;
        script.then([&](f_password& w) {
            in_front = onTop(w);
            w.Command1->click();
            after_help = onTop(w);
            // QWidget::setWindowFlags hides a shown window, so giving up the place in front could
            // make the window vanish; this checks that it did not.
            visible_after_help = w.isVisible();
            w.b_cancel->click();
        });
        EXPECT_EQ(Ask_database_password(), Password_answer::Cancelled);
        EXPECT_EQ(in_front, !main_shown);
        EXPECT_FALSE(after_help);
        EXPECT_TRUE(visible_after_help);
    }
}

TEST_F(PasswordWindow, CallersMayAdjustTheWindowBeforeItShows) {
    PasswordScript script;
    script.enter(QStringLiteral("x"));
    Ask_database_password([](f_password& w) {
        w.setWindowTitle(QStringLiteral("Enter current password"));
        w.b_change_db->setEnabled(false);
    });
    // A fatal check, because the next line indexes the first entry.
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].caption, QStringLiteral("Enter current password"));
}

// Without a window manager no title bar shows the caption: the question a
// caller puts in it stands above the password too, whole, and the window is
// wide enough for its caption in a title bar. The window's own caption is
// not repeated.
TEST_F(PasswordWindow, TheCallersQuestionShowsAboveThePassword) {
    for (const char* question : {"", "Enter current password", "Enter new password", "Repeat new password"}) {
        SCOPED_TRACE(question);
        PasswordScript script;
        // The step runs after the caller's callback below has set the caption, so it sees the
        // finished window. Where the callback leaves the caption alone, the question label has to
        // stay hidden.
        script.then([question](f_password& w) {
            const bool asked = *question != 0;
            EXPECT_EQ(w.lab_question->isVisible(), asked);
            if (asked) {
                EXPECT_EQ(w.lab_question->text(), QString::fromLatin1(question));
                // A label narrower than its text would cut the question off.
                EXPECT_GE(w.lab_question->width(), w.lab_question->fontMetrics().horizontalAdvance(question));
                EXPECT_LT(w.lab_question->y() + w.lab_question->height(), w.t_password->y());
            }
            EXPECT_EQ(w.Label1->text(), QStringLiteral("Password"));
            EXPECT_GE(w.width(), platform::titleWidthNeeded(w.windowTitle()));
            QTest::keyClick(w.t_password, Qt::Key_Escape);
        });
        Ask_database_password([question](f_password& w) {
            if (*question) w.setWindowTitle(QString::fromLatin1(question));
        });
    }
}

}  // namespace
