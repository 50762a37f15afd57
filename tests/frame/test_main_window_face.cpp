// The main window's face: asked for before it is installed; the frames of
// its child windows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QWidget>
#include <memory>

#include "frame/main_window_face.h"
#include "tests/support/main_window_double.h"
#include "tests/support/world.h"

// The face asked for before the shell installed one is a fault of the
// wiring: a debug build stops there and says so; a release build logs it and
// answers as if no main window were loaded.
TEST(MainWindowFace, AskedForBeforeItIsInstalledItSaysSo) {
    MainWindowFace* installed = Install_main_window_face(nullptr);
#ifdef NDEBUG
    EXPECT_EQ(Main_window_face().window(), nullptr);
    EXPECT_TRUE(Main_window_face().child_windows().isEmpty());
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Main_window_face().window(), "main window's face was asked for before the shell installed it");
#endif
    Install_main_window_face(installed);
    EXPECT_EQ(&Main_window_face(), installed);
}

// A framed child window uncovered, as a random item window moving off it
// uncovers it (its title bar, a side of its border, its view, or some of
// them), is on the screen as it was before it was covered, active or not.
TEST(MainWindowFace, AChildWindowUncoveredIsDrawnAsBefore) {
    QWidget main;
    auto* area = new QMdiArea(&main);
    area->setGeometry(0, 0, 480, 360);
    testsupport::MainWindowDouble face;
    face.main = &main;
    face.area = area;
    main.resize(480, 360);
    main.show();

    const auto solid = [](QColor colour) {
        auto* w = new QWidget;
        QPalette p = w->palette();
        p.setColor(QPalette::Window, colour);
        w->setPalette(p);
        w->setAutoFillBackground(true);
        return w;
    };
    auto* view = solid(Qt::white);
    view->setWindowTitle(QStringLiteral("A map with a title"));
    QMdiSubWindow* frame = Main_window_face().add_child_window(view);
    ASSERT_NE(frame, nullptr);
    frame->setGeometry(20, 20, 300, 200);
    frame->show();
    QMdiSubWindow* cover = Main_window_face().add_child_window(solid(Qt::blue), Qt::FramelessWindowHint);
    ASSERT_NE(cover, nullptr);
    const auto screen = [&] {
        QCoreApplication::processEvents();
        const QRect shown = frame->geometry().translated(area->viewport()->mapTo(&main, QPoint()));
        return main.screen()->grabWindow(main.winId()).toImage().copy(shown);
    };
    const QRect inside = view->geometry().translated(frame->pos());

    const struct {
        const char* what;
        QRect over;
        QRect then;  // where the cover goes next, before it goes
    } cases[] = {
        {"title bar, border and view", QRect(0, 0, 200, 120), QRect()},
        {"the same, then the view alone", QRect(0, 0, 200, 120), QRect(inside.left() + 40, inside.top() + 40, 100, 60)},
        {"left border and view", QRect(0, inside.top() + 20, 100, 60), QRect()},
        {"right and bottom border", QRect(inside.right() - 30, inside.bottom() - 30, 100, 100), QRect()},
        {"the view alone", QRect(inside.left() + 10, inside.top() + 10, 100, 60), QRect()},
    };
    for (const bool active : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (active ? ", active" : ", inactive"));
            // (The cover, shown, becomes the active child window.)
            cover->setGeometry(400, 300, 40, 40);
            cover->show();
            if (active) {
                area->setActiveSubWindow(frame);
                cover->raise();
            }
            ASSERT_EQ(area->activeSubWindow() == frame, active);
            const QImage before = screen();
            // (Its title bar drawn: the title, its buttons, on a gradient.)
            QSet<QRgb> colours;
            for (int y = 0; y < view->y(); ++y)
                for (int x = 0; x < before.width(); ++x) colours.insert(before.pixel(x, y));
            ASSERT_GT(colours.size(), 10);
            cover->setGeometry(c.over);
            EXPECT_NE(screen(), before);
            if (!c.then.isNull()) {
                cover->setGeometry(c.then);
                EXPECT_NE(screen(), before);
            }
            cover->hide();
            EXPECT_EQ(screen(), before);
        }
    }
}
