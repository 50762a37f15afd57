// The views' face of the main window: while no main window is loaded every
// operation does nothing and every answer is empty; its child windows.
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

#include "store/main_window_face.h"
#include "tests/support/world.h"

TEST(MainWindowFace, WithoutTheMainWindowNothingHappensAndEveryAnswerIsEmpty) {
    main_window_face_module::reset();
    EXPECT_EQ(Main_window_widget(), nullptr);
    EXPECT_EQ(Main_window_toolbar(), nullptr);
    EXPECT_EQ(Active_child_window(), nullptr);
    EXPECT_TRUE(Client_area_rect().isNull());
    EXPECT_FALSE(Client_area_colour().isValid());

    // A view stays a window of its own, not deleted with any frame.
    auto view = std::make_unique<QWidget>();
    EXPECT_EQ(Add_child_window(view.get()), nullptr);
    EXPECT_EQ(Add_child_window(view.get(), Qt::FramelessWindowHint), nullptr);
    EXPECT_EQ(view->parentWidget(), nullptr);

    bool activated = false;
    On_child_window_activated(view.get(), [&](QMdiSubWindow*) { activated = true; });
    QEvent resize(QEvent::Resize);
    EXPECT_FALSE(Pass_to_client_area(view.get(), &resize));
    Bring_up_main_window();
    Enable_tile_command(true);
    EXPECT_FALSE(activated);
}

TEST(MainWindowFace, AnEntryPointLeftOutAnswersEmpty) {
    main_window_face_module::reset();
    QWidget main;
    MainWindowFace face;
    face.window = [&] { return &main; };  // a main window without a client area or toolbar
    Install_main_window_face(face);
    EXPECT_EQ(Main_window_widget(), &main);
    QWidget view;
    EXPECT_EQ(Add_child_window(&view), nullptr);
    EXPECT_EQ(Active_child_window(), nullptr);
    EXPECT_TRUE(Client_area_rect().isNull());
    Enable_tile_command(false);
    main_window_face_module::reset();
    EXPECT_EQ(Main_window_widget(), nullptr);
}

// A framed child window uncovered, as a random item window moving off it
// uncovers it (its title bar, a side of its border, its view, or some of
// them), is on the screen as it was before it was covered, active or not.
TEST(MainWindowFace, AChildWindowUncoveredIsDrawnAsBefore) {
    main_window_face_module::reset();
    QWidget main;
    auto* area = new QMdiArea(&main);
    area->setGeometry(0, 0, 480, 360);
    MainWindowFace face;
    face.window = [&] { return &main; };
    face.client_area = [area] { return area; };
    Install_main_window_face(face);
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
    QMdiSubWindow* frame = Add_child_window(view);
    ASSERT_NE(frame, nullptr);
    frame->setGeometry(20, 20, 300, 200);
    frame->show();
    QMdiSubWindow* cover = Add_child_window(solid(Qt::blue), Qt::FramelessWindowHint);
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
    main_window_face_module::reset();
}
