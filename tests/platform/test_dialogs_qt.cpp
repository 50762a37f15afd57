// The real Qt dialogs, answered with keys and clicks as a user would, on two
// screens of set sizes.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QTextDocument>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "platform/forms.h"
#include "tests/support/world.h"
#include "tests/support/cpu_timer.h"

using namespace platform;

namespace {

// This program's screens, set before its Qt application starts: a small one,
// where the pointer is, and beside it the large one of a user who met a due-item
// notice taller than the screen.
const QRect kSmallScreen(0, 0, 1024, 768);
const QRect kLargeScreen(1024, 0, 1280, 1024);

const bool kScreensSet = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen") return false;
    static QTemporaryDir dir;
    QFile config(dir.filePath("screens.json"));
    if (!dir.isValid() || !config.open(QIODevice::WriteOnly)) return false;
    auto screen = [](const char* name, const QRect& r) {
        return QStringLiteral(R"({"name": "%1", "x": %2, "y": %3, "width": %4, "height": %5,)"
                              R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})")
            .arg(QLatin1String(name))
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height());
    };
    config.write(QStringLiteral(R"({"screens": [%1, %2]})")
                     .arg(screen("small", kSmallScreen), screen("large", kLargeScreen))
                     .toUtf8());
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    return true;
}();

// Runs act on the next modal dialog once it is up.
void whenModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

Answer pressOn(const MessageBox& box, Qt::Key key, QString* title = nullptr) {
    whenModal([key, title](QWidget* w) {
        if (title) *title = w->windowTitle();
        QTest::keyClick(w, key);
    });
    return QtDialogs().message(box);
}

}  // namespace

TEST(QtDialogs, EnterTakesTheDefaultButtonAndEscapeCancels) {
    testsupport::World w;
    MessageBox box;
    box.text = "Save changes?";
    box.buttons = Buttons::YesNoCancel;
    box.icon = Icon::Question;
    const struct {
        int defaultButton;
        Qt::Key key;
        Answer answer;
    } cases[] = {
        {1, Qt::Key_Return, Answer::Yes},
        {2, Qt::Key_Return, Answer::No},
        {3, Qt::Key_Return, Answer::Cancel},
        {1, Qt::Key_Escape, Answer::Cancel},
    };
    for (const auto& c : cases) {
        box.defaultButton = c.defaultButton;
        EXPECT_EQ(pressOn(box, c.key), c.answer) << c.defaultButton << " " << c.key;
    }
    box.buttons = Buttons::RetryCancel;
    box.defaultButton = 1;
    EXPECT_EQ(pressOn(box, Qt::Key_Return), Answer::Retry);
}

// Escape pressed twice over an editor's "save?" question must not throw the
// text away: a question without Cancel stays up until a button answers it.
TEST(QtDialogs, AQuestionWithoutCancelIgnoresEscapeAndTheCloseButton) {
    testsupport::World w;
    MessageBox box;
    box.text = "Do you want to save the changes?";
    box.icon = Icon::Question;
    box.defaultButton = 1;
    const struct {
        Buttons buttons;
        Answer onReturn;
    } cases[] = {{Buttons::YesNo, Answer::Yes}, {Buttons::AbortRetryIgnore, Answer::Abort}};
    for (const auto& c : cases) {
        box.buttons = c.buttons;
        bool stayedUp = false;
        whenModal([&stayedUp](QWidget* dialog) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTest::keyClick(dialog, Qt::Key_Escape);
            dialog->close();
            stayedUp = dialog->isVisible();
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        EXPECT_EQ(QtDialogs().message(box), c.onReturn);
        EXPECT_TRUE(stayedUp);
    }
    // A single button or a Cancel still answer Escape.
    box.buttons = Buttons::Ok;
    EXPECT_EQ(pressOn(box, Qt::Key_Escape), Answer::Ok);
    box.buttons = Buttons::OkCancel;
    EXPECT_EQ(pressOn(box, Qt::Key_Escape), Answer::Cancel);
}

TEST(QtDialogs, AMessageWithoutTitleShowsTheProgramTitle) {
    testsupport::World w;
    const QString before = applicationTitle();
    setApplicationTitle("Veltrano Zedozada Organizer");
    QString shown;
    MessageBox box;
    box.text = "End of export.";
    EXPECT_EQ(pressOn(box, Qt::Key_Return, &shown), Answer::Ok);
    EXPECT_EQ(shown, "Veltrano Zedozada Organizer");
    box.title = "Own title";
    pressOn(box, Qt::Key_Return, &shown);
    EXPECT_EQ(shown, "Own title");
    setApplicationTitle(before);
}

// Item titles and file names go into messages as they are: what looks like
// markup is shown as typed, not read as formatting.
TEST(QtDialogs, AMessageShowsItsTextAsTyped) {
    testsupport::World w;
    for (const QString& text : {QStringLiteral("Events expired or to be reminded: Call <Anna> about <b>taxes</b>"),
                               QStringLiteral("<img src=\"/tmp/x.png\"> &amp; <i>notes</i>")}) {
        QString shown;
        int shown_width = 0, typed_width = 0;
        whenModal([&](QWidget* box) {
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (label) {
                // The label's own layout of its text against the text drawn as typed.
                QTextDocument laid_out;
                laid_out.setDefaultFont(label->font());
                if (label->textFormat() == Qt::PlainText) laid_out.setPlainText(label->text());
                else laid_out.setHtml(label->text());
                shown = laid_out.toPlainText();
                shown_width = label->fontMetrics().horizontalAdvance(shown);
                typed_width = label->fontMetrics().horizontalAdvance(text);
            }
            QTest::keyClick(box, Qt::Key_Return);
        });
        MessageBox box;
        box.text = text;
        QtDialogs().message(box);
        EXPECT_EQ(shown, text);
        EXPECT_EQ(shown_width, typed_width);
    }
}

TEST(QtDialogs, AnInputBoxGivesTheTypedTextOrEmptyOnCancel) {
    testsupport::World w;
    whenModal([](QWidget* d) {
        auto* edit = d->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "Misc");
        edit->selectAll();
        QTest::keyClicks(edit, "Books");
        QTest::keyClick(d, Qt::Key_Return);
    });
    EXPECT_EQ(QtDialogs().input("Name of category?", "", "Misc"), "Books");

    whenModal([](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(QtDialogs().input("Name of category?", "", "Misc"), "");
}

// An input box is as wide as its title (beside the frame's buttons), its
// prompt's longest line and its proposed answer ask, in whatever font; a
// prompt wider than the screen wraps inside a box as wide as the screen.
TEST(QtDialogs, AnInputBoxIsAsWideAsItsTitlePromptAndAnswerNeed) {
    testsupport::World w;
    struct Case {
        const char* title;
        QString prompt;
        const char* answer;
    };
    const Case cases[] = {
        {"Creating a sticky note", "Title of the note?", ""},
        {"Renaming the current database", "New name?", "the database of the family and of the garden 2026.zuk"},
        {"", "Start day? (1=Sunday, 2=Monday, 3=Tuesday, 4=Wednesday, 5=Thursday, 6=Friday, 7=Saturday)", "2"},
        {"Find records", "Character string to search for?\n(* = show all records)", "*"},
        {"Inserting telephone number for auto dialing", QString("word ").repeated(400), ""},
    };
    const QFont normal = QApplication::font();
    for (const double points : {10.0, 14.0}) {
        QFont font = normal;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(points) + " " + c.title + " " + c.prompt.left(30).toStdString());
            whenModal([&c](QWidget* d) {
                const QString title = d->windowTitle();
                EXPECT_EQ(title, *c.title ? QString::fromLatin1(c.title) : applicationTitle());
                const QRect usable = d->screen()->availableGeometry();
                EXPECT_LE(d->width(), usable.width());
                auto* label = d->findChild<QLabel*>();
                auto* field = d->findChild<QLineEdit*>();
                ASSERT_TRUE(label && field);
                const QFontMetrics fm(label->font());
                if (fm.horizontalAdvance(c.prompt) + 40 < usable.width()) {
                    EXPECT_GE(d->width(), platform::titleWidthNeeded(title));
                    for (const QString& line : c.prompt.split('\n'))
                        EXPECT_GE(label->contentsRect().width(), fm.horizontalAdvance(line)) << line.toStdString();
                    EXPECT_GT(field->width(), field->fontMetrics().horizontalAdvance(c.answer) + 4);
                } else {
                    EXPECT_TRUE(label->wordWrap());
                    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
                }
                QTest::keyClick(d, Qt::Key_Escape);
            });
            EXPECT_EQ(QtDialogs().input(c.prompt, c.title, c.answer), "");
        }
    }
    QApplication::setFont(normal);
}

namespace {

// A window of the program on the given screen: the message boxes shown while
// it is active belong to it.
struct WindowOn {
    QWidget window;
    explicit WindowOn(const QRect& screen) {
        window.setGeometry(screen.x() + 60, screen.y() + 80, 500, 300);
        window.show();
    }
    void activate() {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// What the user sees of a message box while it is up.
struct Seen {
    QRect frame;
    QRect screen;
    QRect ok;  // the OK button, in screen pixels
    QPushButton* okButton = nullptr;
    QAbstractScrollArea* text = nullptr;  // the part that scrolls, when there is one
};

// Shows the box; look runs while it is up, then act answers it.
Answer showing(const MessageBox& box, const std::function<void(QWidget*, const Seen&)>& act) {
    whenModal([act](QWidget* w) {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([w] { return w->isActiveWindow(); }, 5000));
        Seen seen;
        seen.frame = w->frameGeometry();
        seen.screen = w->screen()->availableGeometry();
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->text().remove('&') == "OK") {
                seen.okButton = b;
                seen.ok = QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
            }
        for (auto* a : w->findChildren<QAbstractScrollArea*>())
            if (a->isVisible()) seen.text = a;
        act(w, seen);
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();  // a failed look
    });
    return QtDialogs().message(box);
}

QString dueItems(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1 - Meeting with the accountants about the yearly report, room %2 - 12/03/2024 10:00")
                     .arg(i)
                     .arg(100 + i);
    return QStringLiteral("Events expired or to be reminded: \n") + lines.join('\n');
}

}  // namespace

TEST(MessageWindow, ALongMessageStaysOnItsScreenAndItsOkButtonAnswersAClick) {
    if (!kScreensSet) GTEST_SKIP() << "screens are set on the offscreen platform only";
    testsupport::World w;
    MessageBox box;
    box.text = dueItems(150);
    for (const QRect& screen : {kSmallScreen, kLargeScreen}) {
        WindowOn owner(screen);
        owner.activate();
        Seen seen;
        const Answer answer = showing(box, [&seen](QWidget*, const Seen& s) {
            seen = s;
            ASSERT_NE(s.okButton, nullptr);
            QTest::mouseClick(s.okButton, Qt::LeftButton);
        });
        EXPECT_EQ(seen.screen, screen);
        EXPECT_TRUE(screen.contains(seen.frame)) << seen.frame.y() << " " << seen.frame.height();
        EXPECT_TRUE(screen.contains(seen.ok)) << seen.ok.y();
        EXPECT_EQ(answer, Answer::Ok);
        // Centred on its screen.
        EXPECT_LE(std::abs(seen.frame.center().x() - screen.center().x()), 1);
        EXPECT_LE(std::abs(seen.frame.center().y() - screen.center().y()), 1);
    }
}

TEST(MessageWindow, TheKeysScrollALongMessageAndStillAnswerIt) {
    if (!kScreensSet) GTEST_SKIP() << "screens are set on the offscreen platform only";
    testsupport::World w;
    WindowOn owner(kLargeScreen);
    MessageBox box;
    box.text = dueItems(150);
    box.buttons = Buttons::YesNoCancel;
    box.defaultButton = 2;
    const struct {
        Qt::Key key;
        Answer answer;
    } cases[] = {
        {Qt::Key_Return, Answer::No},
        {Qt::Key_Escape, Answer::Cancel},
    };
    for (const auto& c : cases) {
        owner.activate();
        int scrolled = -1;
        const Answer answer = showing(box, [&](QWidget* d, const Seen& s) {
            ASSERT_NE(s.text, nullptr);
            // Tab reaches the text, Page Down and End scroll it.
            for (int i = 0; i < 4 && d->focusWidget() != s.text; ++i) QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(d->focusWidget(), s.text);
            QTest::keyClick(d->focusWidget(), Qt::Key_PageDown);
            scrolled = s.text->verticalScrollBar()->value();
            QTest::keyClick(d->focusWidget(), c.key);
        });
        EXPECT_GT(scrolled, 0);
        EXPECT_EQ(answer, c.answer) << c.key;
    }
}

// A question of the synchronisation about two long values of many lines each.
QString syncQuestion() {
    QString value;
    for (int i = 1; i <= 6; ++i)
        value += QStringLiteral("dorkaderu lotrijika cestolo filostolo stostoterel dorven tridornesto rustoan %1.\r\n").arg(i);
    value = value.left(511) + QStringLiteral("...");
    return QStringLiteral("Item found with different values in local and foreign databases\r\n\r\nCollection: Work\r\n"
                          "Cat: Meetings\r\nItem title: Yearly report #1200\r\n\r\nField: item_content\r\n\r\n"
                          "--------- Value in local database:    \r\n") +
           value + QStringLiteral("\r\n\r\n--------- Value in foreign database: \r\n") + value +
           QStringLiteral(" (changed)\r\n\r\nCOPY VALUES FROM FOREIGN TO LOCAL?");
}

// A message that fits its screen takes the room of Qt's own box, and its text
// looks the same there, in the default font and the largest one.
TEST(MessageWindow, AShortMessageKeepsTheSizeAndPlaceOfQtsMessageBox) {
    if (!kScreensSet) GTEST_SKIP() << "screens are set on the offscreen platform only";
    testsupport::World w;
    WindowOn owner(kLargeScreen);
    const QFont normal = QApplication::font();
    for (const double points : {normal.pointSizeF(), 14.0})
    for (const QString& text : {QStringLiteral("Invalid value"), dueItems(5), syncQuestion()}) {
        SCOPED_TRACE(std::to_string(points) + " " + text.left(20).toStdString());
        QFont font = normal;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        MessageBox box;
        box.text = text;
        box.icon = Icon::Exclamation;
        owner.activate();
        QRect shown;
        QImage shownText;
        showing(box, [&](QWidget* d, const Seen& s) {
            shown = s.frame;
            EXPECT_EQ(s.text, nullptr);
            if (auto* label = d->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) shownText = label->grab().toImage();
            QTest::keyClick(d, Qt::Key_Return);
        });
        QMessageBox plain(&owner.window);
        plain.setWindowTitle(applicationTitle());
        plain.setTextFormat(Qt::PlainText);
        plain.setText(text);
        plain.setIcon(QMessageBox::Warning);
        plain.addButton(QMessageBox::Ok);
        QRect expected;
        QImage expectedText;
        whenModal([&](QWidget* d) {
            expected = d->frameGeometry();
            if (auto* label = d->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                expectedText = label->grab().toImage();
            QTest::keyClick(d, Qt::Key_Return);
        });
        plain.exec();
        QApplication::setFont(normal);
        // Widened about its centre where its title would not fit in a title bar.
        const int need = platform::titleWidthNeeded(applicationTitle());
        if (expected.width() < need) {
            EXPECT_GE(shown.width(), need);
            EXPECT_NEAR(shown.center().x(), expected.center().x(), 3);
            EXPECT_EQ(shown.top(), expected.top());
            EXPECT_EQ(shown.height(), expected.height());
        } else {
            EXPECT_EQ(shown, expected) << text.left(20).toStdString();
            EXPECT_FALSE(expectedText.isNull());
            EXPECT_TRUE(shownText == expectedText);
        }
    }
}

// The questions of a series share one window, yet each answers as a box of
// its own would: the focus and Enter on its default button, Escape; whatever
// the question before it showed or was answered with (focus moved to another
// button, a text that scrolled). Each looks as its own box, its text and
// size, except that one with the buttons and title of the question before,
// whose text fits that box, keeps the box as it stands, its text whole in it;
// one that does not fit takes its own box.
TEST(MessageWindow, EachQuestionOfASeriesLooksAndAnswersAsABoxOfItsOwn) {
    if (!kScreensSet) GTEST_SKIP() << "screens are set on the offscreen platform only";
    testsupport::World w;
    WindowOn owner(kLargeScreen);
    const QString shortText = QStringLiteral("Do you want to copy item FROM FOREIGN TO LOCAL?");
    const QString summary = QStringLiteral("Synchronization of collection \"Notes\" terminated.\r\n\r\n"
                                           "Items imported from foreign database: 1");
    const auto ync = Buttons::YesNoCancel;
    // Messages of other kinds among the questions (a summary, a question
    // answered by its buttons only) take the series' window with their own
    // buttons, keys and size.
    const struct {
        QString text;
        Buttons buttons;
        std::vector<Qt::Key> keys;
        Answer answer;
        bool keepsBox = false;  // shown in the box of the question before
    } cases[] = {
        {syncQuestion(), ync, {Qt::Key_Return}, Answer::Yes},
        {shortText, ync, {Qt::Key_Tab, Qt::Key_Return}, Answer::No, true},
        {summary, Buttons::Ok, {Qt::Key_Escape}, Answer::Ok},
        {syncQuestion(), ync, {Qt::Key_Return}, Answer::Yes},
        {shortText, Buttons::YesNo, {Qt::Key_Escape, Qt::Key_Return}, Answer::Yes},
        {summary, Buttons::Ok, {Qt::Key_Escape}, Answer::Ok},
        {shortText, ync, {Qt::Key_Escape}, Answer::Cancel},
        {syncQuestion(), ync, {Qt::Key_Return}, Answer::Yes},
        {dueItems(150), ync, {Qt::Key_Return}, Answer::Yes},
        {shortText, ync, {Qt::Key_Return}, Answer::Yes},
    };
    struct Shown {
        QRect frame;
        QImage text;
        bool textWhole = false;
        QString focus;
        Answer answer;
        QWidget* window;
    };
    const auto ask = [&](const auto& c) {
        MessageBox box;
        box.text = c.text;
        box.buttons = c.buttons;
        box.title = QStringLiteral("Synchronizing local and foreign databases");
        owner.activate();
        Shown shown{};
        shown.answer = showing(box, [&](QWidget* d, const Seen& s) {
            shown.frame = s.frame;
            shown.window = d;
            if (auto* label = d->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); label && label->isVisible()) {
                shown.text = label->grab().toImage();
                shown.textWhole = label->width() >= label->minimumSizeHint().width() &&
                                  label->height() >= label->heightForWidth(label->width());
            }
            if (auto* b = qobject_cast<QAbstractButton*>(d->focusWidget())) shown.focus = b->text();
            for (Qt::Key key : c.keys) QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, key);
        });
        return shown;
    };
    std::vector<Shown> own;
    for (const auto& c : cases) own.push_back(ask(c));
    const platform::QuestionSeries series;
    QWidget* first = nullptr;
    QRect before;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Shown shown = ask(cases[i]);
        EXPECT_EQ(shown.answer, cases[i].answer);
        EXPECT_EQ(shown.answer, own[i].answer);
        EXPECT_EQ(shown.focus, own[i].focus);
        EXPECT_FALSE(own[i].focus.isEmpty());
        if (cases[i].keepsBox) {
            EXPECT_EQ(shown.frame, before);
            EXPECT_NE(shown.frame, own[i].frame);
            EXPECT_TRUE(shown.textWhole);
        } else {
            EXPECT_EQ(shown.frame, own[i].frame);
            EXPECT_TRUE(shown.text == own[i].text);
        }
        before = shown.frame;
        // One window for the series until a text scrolled in it.
        if (i == 0) first = shown.window;
        else if (i < 9) { EXPECT_EQ(shown.window, first); }
    }
}

namespace {
// A short question of the synchronisation, in its box.
MessageBox copyQuestion() {
    MessageBox box;
    box.buttons = Buttons::YesNoCancel;
    box.title = QStringLiteral("Synchronizing local and foreign databases");
    box.text = QStringLiteral("Do you want to copy item FROM FOREIGN TO LOCAL?");
    return box;
}
}  // namespace

// Keys that reach a question of a series after its answer (typed on, read
// with the answer) answer nothing: neither that question, whose answer
// stays the one given, nor the next, which comes up with the focus on its
// own default button.
TEST(MessageWindow, KeysReadAfterTheAnswerOfAQuestionInASeriesAnswerNothing) {
    testsupport::World w;
    WindowOn owner(kLargeScreen);
    const platform::QuestionSeries series;
    MessageBox box = copyQuestion();
    owner.activate();
    whenModal([](QWidget* d) {
        // Return answers Yes; Tab and Return after it would answer No.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Return})
            QTest::keyClick(d->windowHandle(), key);
    });
    EXPECT_EQ(QtDialogs().message(box), Answer::Yes);
    QString focus;
    whenModal([&](QWidget* d) {
        if (auto* b = qobject_cast<QAbstractButton*>(d->focusWidget())) focus = b->text().remove(QLatin1Char('&'));
        QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
    });
    box.text = QStringLiteral("Do you want to copy item FROM LOCAL TO FOREIGN?");
    EXPECT_EQ(QtDialogs().message(box), Answer::Cancel);
    EXPECT_EQ(focus, QStringLiteral("Yes"));
}

// Another dialog asked while a series' window is kept up between two
// questions (a command given meanwhile) comes up in its place: the kept
// window, which takes no input, goes first, and the dialog belongs to the
// owner of the questions.
TEST(MessageWindow, ADialogAskedBetweenTwoQuestionsOfASeriesTakesTheirWindowsPlace) {
    testsupport::World w;
    WindowOn owner(kLargeScreen);
    const std::pair<const char*, std::function<void()>> dialogs[] = {
        {"input", [] { QtDialogs().input(QStringLiteral("New name?"), QStringLiteral("Rename"), QString()); }},
        {"folder", [] { QtDialogs().chooseFolder(QStringLiteral("Folder of pictures"), QDir::tempPath()); }},
    };
    for (const auto& [name, ask] : dialogs) {
        SCOPED_TRACE(name);
        const platform::QuestionSeries series;
        const MessageBox box = copyQuestion();
        owner.activate();
        QPointer<QWidget> kept;
        whenModal([&](QWidget* d) {
            kept = d;
            QTest::keyClick(d->windowHandle(), Qt::Key_Return);
        });
        ASSERT_EQ(QtDialogs().message(box), Answer::Yes);
        ASSERT_TRUE(kept && kept->isVisible());  // kept up for the next question
        QWidget* asked = nullptr;
        QWidget* belongs_to = nullptr;
        bool kept_shown = true;
        whenModal([&](QWidget* d) {
            asked = d;
            belongs_to = d->parentWidget();
            kept_shown = kept && kept->isVisible();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        ask();
        EXPECT_NE(asked, kept.data());
        EXPECT_EQ(belongs_to, &owner.window);
        EXPECT_FALSE(kept_shown);
    }
}

TEST(MessageWindow, ALongLineWithoutBlanksStaysWithinTheScreenWidthAndScrollsSideways) {
    if (!kScreensSet) GTEST_SKIP() << "screens are set on the offscreen platform only";
    testsupport::World w;
    const QString line = QStringLiteral("Backup") + QString(400, QLatin1Char('x')) + QStringLiteral("2024");
    MessageBox box;
    box.text = QStringLiteral("File not found: ") + line;
    for (const QRect& screen : {kSmallScreen, kLargeScreen}) {
        WindowOn owner(screen);
        owner.activate();
        const Answer answer = showing(box, [&](QWidget* d, const Seen& s) {
            EXPECT_TRUE(screen.contains(s.frame)) << s.frame.x() << " " << s.frame.width();
            EXPECT_TRUE(screen.contains(s.ok));
            ASSERT_NE(s.text, nullptr);
            // The whole line can be brought into view.
            const QScrollBar* across = s.text->horizontalScrollBar();
            const auto* label = d->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            EXPECT_GE(across->maximum() + s.text->viewport()->width(), label->fontMetrics().horizontalAdvance(line));
            QTest::keyClick(d, Qt::Key_Return);
        });
        EXPECT_EQ(answer, Answer::Ok);
    }
}

// The due-item notice after a large import lists every newly due item: the box
// is up and answered at once, on its screen, however long the list.
TEST(MessageWindow, AHugeMessageAppearsAtOnceAndItsOkButtonAnswersAClick) {
    if (!kScreensSet) GTEST_SKIP() << "screens are set on the offscreen platform only";
    testsupport::World w;
    WindowOn owner(kSmallScreen);
    // Bounds well above the times here (0.1 s and 0.5 s), far below the seconds
    // Qt takes to lay such a text out whole (16 s and over a minute).
    const struct {
        int count;
        qint64 bound;
    } cases[] = {{20000, 1500}, {100000, 5000}};
    for (const auto [count, bound] : cases) {
        MessageBox box;
        box.text = dueItems(count);
        owner.activate();
        testsupport::Cpu_timer clock;
        clock.start();
        qint64 upAfter = -1;
        Seen seen;
        const Answer answer = showing(box, [&](QWidget*, const Seen& s) {
            upAfter = clock.elapsed();
            seen = s;
            ASSERT_NE(s.okButton, nullptr);
            QTest::mouseClick(s.okButton, Qt::LeftButton);
        });
        const qint64 answeredAfter = clock.elapsed();
        std::printf("%d lines: up after %lld ms, answered after %lld ms\n", count, static_cast<long long>(upAfter),
                    static_cast<long long>(answeredAfter));
        EXPECT_EQ(answer, Answer::Ok);
        EXPECT_LT(answeredAfter, bound) << count;
        EXPECT_TRUE(kSmallScreen.contains(seen.frame)) << seen.frame.y() << " " << seen.frame.height();
        EXPECT_TRUE(kSmallScreen.contains(seen.ok));
        ASSERT_NE(seen.text, nullptr);
    }
}

// In the huge box the keys still work: Tab reaches the text, End shows its last
// line, Ctrl+C with nothing selected copies the whole message and Escape
// answers.
TEST(MessageWindow, AHugeMessageScrollsByTheKeysAndCopiesWhole) {
    if (!kScreensSet) GTEST_SKIP() << "screens are set on the offscreen platform only";
    testsupport::World w;
    WindowOn owner(kLargeScreen);
    owner.activate();
    MessageBox box;
    box.text = dueItems(20000);
    box.buttons = Buttons::OkCancel;
    QGuiApplication::clipboard()->clear();
    bool lastLineShown = false;
    const Answer answer = showing(box, [&](QWidget* d, const Seen& s) {
        ASSERT_NE(s.text, nullptr);
        EXPECT_TRUE(kLargeScreen.contains(s.frame));
        // The lines are shown whole, not wrapped: the text is as wide as they ask.
        const QString last = box.text.section('\n', -1);
        EXPECT_GE(s.text->viewport()->width(), s.text->fontMetrics().horizontalAdvance(last));
        for (int i = 0; i < 4 && d->focusWidget() != s.text; ++i) QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(d->focusWidget(), s.text);
        QTest::keyClick(d->focusWidget(), Qt::Key_End);
        const QScrollBar* down = s.text->verticalScrollBar();
        lastLineShown = down->maximum() > 0 && down->value() == down->maximum();
        QTest::keyClick(d->focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(answer, Answer::Cancel);
    EXPECT_TRUE(lastLineShown);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), box.text);
}
