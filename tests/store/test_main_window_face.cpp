// The views' face of the main window while no main window is loaded: every
// operation does nothing and every answer is empty.
#include <gtest/gtest.h>

#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>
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
