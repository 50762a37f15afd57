// The real Qt dialogs, answered with keys as a user would.
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "tests/support/world.h"

using namespace platform;

namespace {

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
