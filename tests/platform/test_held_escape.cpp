// Esc held down: its repeats reach only the control the key went down in.
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <gtest/gtest.h>

#include "tests/support/waits.h"

namespace {

// Counts the Esc presses a control receives; inside a child window, closes
// it on one, as a view's Esc does.
class EscapeCounter : public QListWidget {
public:
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() != Qt::Key_Escape) return QListWidget::keyPressEvent(event);
        ++escapes;
        if (QWidget* frame = parentWidget() ? parentWidget()->parentWidget() : nullptr)
            if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) sub->close();
    }
};

// A main window with its own Esc (which ends the program) and, inside it, a
// view whose Esc closes it, with a pop-up menu.
struct Screen {
    QWidget main;
    QMdiArea* area = new QMdiArea(&main);
    EscapeCounter* background = new EscapeCounter;
    EscapeCounter* view = new EscapeCounter;
    QMdiSubWindow* frame;
    QMenu* menu = new QMenu(view);

    Screen() {
        background->setParent(&main);
        background->setGeometry(0, 0, 50, 50);
        area->setGeometry(60, 0, 500, 400);
        auto* holder = new QWidget;
        view->setParent(holder);
        frame = area->addSubWindow(holder);
        menu->addAction(QStringLiteral("Zoom"));
        main.resize(600, 420);
        main.show();
        frame->show();
        main.activateWindow();
        view->setFocus();
    }
};

// The repeats of a held Esc, sent where the window system sends them: to the
// control that has the keyboard now.
void repeatEscape(QWidget* to, int times) {
    for (int i = 0; i < times; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(to, &press);
        QApplication::processEvents();
    }
}

TEST(HeldEscape, ClosesTheMenuOnTopAndNothingUnderIt) {
    Screen s;
    QTRY_VERIFY(s.view->hasFocus());
    s.menu->popup(s.view->mapToGlobal(QPoint(5, 5)));
    QTRY_VERIFY(s.menu->isVisible());
    QTest::keyClick(s.menu, Qt::Key_Escape);
    QTRY_VERIFY(!s.menu->isVisible());
    repeatEscape(s.view, 5);
    EXPECT_EQ(s.view->escapes, 0) << "the held key closed the view under the menu";
    EXPECT_TRUE(s.frame->isVisible());
    EXPECT_EQ(s.background->escapes, 0);
    // A new press acts on the view.
    QTest::keyClick(s.view, Qt::Key_Escape);
    EXPECT_EQ(s.view->escapes, 1);
}

TEST(HeldEscape, ClosesTheViewAndNotTheWindowUnderIt) {
    Screen s;
    QTRY_VERIFY(s.view->hasFocus());
    QTest::keyClick(s.view, Qt::Key_Escape);
    QTRY_VERIFY(!s.frame->isVisible());
    repeatEscape(s.background, 5);
    EXPECT_EQ(s.background->escapes, 0) << "the held key went on to the main window";
}

TEST(HeldEscape, RepeatsInTheControlPressedStillReachIt) {
    Screen s;
    QTest::keyClick(s.background, Qt::Key_Escape);
    repeatEscape(s.background, 3);
    EXPECT_EQ(s.background->escapes, 4);
}

}  // namespace
