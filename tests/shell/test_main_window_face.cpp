// The main window's face: a view added through it is a child window of the
// client area with the standard frame (or the flags it asks for), the active
// one, and closed with its frame; the Tile command it turns on and off;
// without a main window nothing happens and every answer is empty.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <memory>

#include "tests/support/main_window_world.h"

using testsupport::MainWindowWorld;

namespace {

using MainWindowFaceWorld = MainWindowWorld;

TEST_F(MainWindowFaceWorld, AViewAddedThroughTheFaceHasTheStandardFrameAndIsActive) {
    openStore();
    ASSERT_EQ(Main_window_face().window(), main());
    EXPECT_EQ(Main_window_face().toolbar(), main()->Toolbar1);

    // The standard frame, as the client area gives one asking for nothing.
    QPointer<QMdiSubWindow> plain = main()->client->addSubWindow(new QWidget);
    QPointer<QWidget> view = new QWidget;
    QList<QMdiSubWindow*> activated;
    Main_window_face().on_child_window_activated(view, [&](QMdiSubWindow* w) { activated << w; });
    QPointer<QMdiSubWindow> frame = Main_window_face().add_child_window(view);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->widget(), view);
    EXPECT_EQ(frame->mdiArea(), main()->client);
    EXPECT_EQ(frame->windowFlags(), plain->windowFlags());
    frame->show();
    EXPECT_EQ(Main_window_face().active_child_window(), frame);
    EXPECT_TRUE(activated.contains(frame.data()));
    EXPECT_EQ(Main_window_face().client_area_rect(), main()->client->viewport()->rect());
    EXPECT_FALSE(Main_window_face().client_area_rect().isEmpty());

    // Closing the frame deletes it and its view.
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(view.isNull());
    delete plain.data();
}

TEST_F(MainWindowFaceWorld, AViewKeepsTheFlagsItAsksFor) {
    openStore();
    QWidget* view = new QWidget;
    QPointer<QMdiSubWindow> frame = Main_window_face().add_child_window(view, Qt::FramelessWindowHint);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
    delete frame.data();
}

TEST_F(MainWindowFaceWorld, WithoutTheMainWindowNothingHappensAndEveryAnswerIsEmpty) {
    ASSERT_EQ(Main_window(), nullptr);
    MainWindowFace& face = Main_window_face();
    EXPECT_EQ(face.window(), nullptr);
    EXPECT_EQ(face.toolbar(), nullptr);
    EXPECT_EQ(face.active_child_window(), nullptr);
    EXPECT_EQ(face.current_child_window(), nullptr);
    EXPECT_TRUE(face.child_windows().isEmpty());
    EXPECT_TRUE(face.child_windows_back_to_front().isEmpty());
    EXPECT_TRUE(face.client_area_rect().isNull());
    EXPECT_FALSE(face.client_area_colour().isValid());
    EXPECT_EQ(face.toolbar_height(), 0);
    EXPECT_EQ(face.title_width(), 0);

    // A view stays a window of its own, not deleted with any frame.
    auto view = std::make_unique<QWidget>();
    EXPECT_EQ(face.add_child_window(view.get()), nullptr);
    EXPECT_EQ(face.add_child_window(view.get(), Qt::FramelessWindowHint), nullptr);
    EXPECT_EQ(view->parentWidget(), nullptr);

    bool activated = false;
    face.on_child_window_activated(view.get(), [&](QMdiSubWindow*) { activated = true; });
    QEvent resize(QEvent::Resize);
    EXPECT_FALSE(face.pass_to_client_area(view.get(), &resize));
    face.close_child_windows();
    face.enable_tile_command(true);
    EXPECT_FALSE(activated);
    EXPECT_EQ(Main_window(), nullptr);
}

TEST_F(MainWindowFaceWorld, TheTileCommandIsTurnedOnAndOff) {
    openStore();
    Main_window_face().enable_tile_command(false);
    EXPECT_FALSE(menu()->m_tile->isEnabled());
    Main_window_face().enable_tile_command(true);
    EXPECT_TRUE(menu()->m_tile->isEnabled());
}

}  // namespace
