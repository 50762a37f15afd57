// Picture windows while a database is open: placed under the main window's
// toolbar, fitted to the height left under it, and closing the last one
// leaves the program running.
#include <gtest/gtest.h>

#include <QTest>
#include <QToolBar>

#include "frame/screen_geometry.h"
#include "platform/forms.h"
#include "tests/support/main_window_world.h"
#include "tests/viewer/viewer_world.h"

namespace {

class WithMainWindowTest : public testsupport::MainWindowWorld {
protected:
    void SetUp() override {
        MainWindowWorld::SetUp();
        Init_viewer_sizes();
        Register_viewer();
        openStore({{"show_toolbar", "Y"}});
    }
    void TearDown() override {
        viewer_registries_module::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowWorld::TearDown();
    }
    form_nf* Open(int w, int h) {
        const QString path = world.path(QStringLiteral("p%1.jpg").arg(w));
        EXPECT_TRUE(viewer_test::Quarters(w, h).save(path));
        GLB_viewer_flag_a = true;
        Open_picture_in_viewer(path, false);
        return Newest_picture_window();
    }
};

TEST_F(WithMainWindowTest, WindowsStandUnderTheToolbarAndTheProgramGoesOn) {
    ASSERT_TRUE(GLB_mdi_loaded);
    form_nf* w = Open(200, 100);
    ASSERT_NE(w, nullptr);
    const double toolbar = platform::pixelsToTwips(main()->Toolbar1->height());
    EXPECT_NEAR(w->Top(), Form_top(main()) + toolbar + 380, 15);
    // A tall picture takes the height left under the toolbar.
    form_nf* tall = Open(300, 3000);
    ASSERT_NE(tall, nullptr);
    EXPECT_NEAR(tall->Height(), Form_height(main()) - GLB_frame_extra_height - toolbar - 480, 15);
    // The general menu's entry for the main window is hidden while it is open.
    tall->Show_picture_popup();
    EXPECT_FALSE(tall->m_zedozada_main_panel->isVisible());
    tall->m_popup->close();
    Close_picture_windows();
    EXPECT_TRUE(GLB_nf_windows.isEmpty());
    EXPECT_EQ(startup_hooks::ended_count, 0);
}

TEST_F(WithMainWindowTest, APictureTallerThanTheRoomUnderTheToolbarIsFittedToIt) {
    // Placed under the toolbar, each fits the screen's usable height but not
    // what is left of the screen below the toolbar; the last fits both and
    // keeps its size. The main window's own height does not count: with a
    // short main window, a picture that fits below its toolbar is not shrunk.
    for (const bool short_main : {false, true}) {
        SCOPED_TRACE(short_main ? "short main window" : "main window as opened");
        if (short_main) main()->resize(main()->width(), 300);
        const double toolbar = platform::pixelsToTwips(main()->Toolbar1->height());
        const double room = Usable_screen_height() - (Form_top(main()) + toolbar + 380);
        for (const int h : {680, 710, 600, 400}) {
            SCOPED_TRACE(h);
            form_nf* w = Open(h / 2, h);
            ASSERT_NE(w, nullptr);
            EXPECT_LE(w->Top() + w->Height(), Usable_screen_height() + 15) << "the whole window on the screen";
            const QRect pic = w->Imagex->geometry();
            EXPECT_NEAR(double(pic.width()) / pic.height(), 0.5, 0.01) << "its proportions kept";
            if (platform::pixelsToTwips(h) + GLB_frame_height > room) {
                EXPECT_LT(pic.height(), h);
                EXPECT_TRUE(w->windowTitle().contains(QStringLiteral(" - Res. ratio "))) << w->windowTitle().toStdString();
            } else {
                EXPECT_EQ(pic.height(), h);
            }
        }
        Close_picture_windows();
    }
}

}  // namespace
