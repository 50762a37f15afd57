// The views' face of the main window: a view added through it is a child
// window of the client area with the standard frame (or the flags it asks
// for), the active one, and closed with its frame; the Tile command it turns
// on and off.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "tests/support/main_window_world.h"

using testsupport::MainWindowWorld;

namespace {

using MainWindowFaceWorld = MainWindowWorld;

TEST_F(MainWindowFaceWorld, AViewAddedThroughTheFaceHasTheStandardFrameAndIsActive) {
    openStore();
    ASSERT_EQ(Main_window_widget(), main());
    EXPECT_EQ(Main_window_toolbar(), main()->Toolbar1);

    // The standard frame, as the client area gives one asking for nothing.
    QPointer<QMdiSubWindow> plain = main()->client->addSubWindow(new QWidget);
    QPointer<QWidget> view = new QWidget;
    QList<QMdiSubWindow*> activated;
    On_child_window_activated(view, [&](QMdiSubWindow* w) { activated << w; });
    QPointer<QMdiSubWindow> frame = Add_child_window(view);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->widget(), view);
    EXPECT_EQ(frame->mdiArea(), main()->client);
    EXPECT_EQ(frame->windowFlags(), plain->windowFlags());
    frame->show();
    EXPECT_EQ(Active_child_window(), frame);
    EXPECT_TRUE(activated.contains(frame.data()));
    EXPECT_EQ(Client_area_rect(), main()->client->viewport()->rect());
    EXPECT_FALSE(Client_area_rect().isEmpty());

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
    QPointer<QMdiSubWindow> frame = Add_child_window(view, Qt::FramelessWindowHint);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
    delete frame.data();
}

TEST_F(MainWindowFaceWorld, TheTileCommandIsTurnedOnAndOff) {
    openStore();
    Enable_tile_command(false);
    EXPECT_FALSE(menu()->m_tile->isEnabled());
    Enable_tile_command(true);
    EXPECT_TRUE(menu()->m_tile->isEnabled());
}

}  // namespace
