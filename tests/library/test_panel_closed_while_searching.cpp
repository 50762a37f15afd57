// The viewer main panel closed by the user while its picture search runs:
// the search stops and nothing of the gone panel is touched afterwards (run
// under the address sanitizer, the old ending read the deleted panel's
// controls to put them back).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "library/main_panel.h"
#include "library/registration.h"
#include "startup/hooks.h"
#include "startup/main_window.h"
#include "store/view_registry.h"
#include "store/viewer_services.h"
#include "tests/support/world.h"
#include "viewer/registration.h"
#include "viewer/viewer_state.h"

namespace {

void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

class PanelClosedWhileSearching : public ::testing::Test {
protected:
    testsupport::World world;
    void SetUp() override {
        testsupport::resetModuleState();
        startup_hooks::reset();
        // The main window counts as loaded: the panel's close does not end
        // the test program.
        GLB_mdi_loaded = true;
        Register_viewer();
        Register_library();
    }
    void TearDown() override {
        Unload_single_view(ViewKind::MainPanel);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GLB_mdi_loaded = false;
        EXPECT_TRUE(world.dialogs->allAnswered());
    }
};

// The close box, and the program closing the viewer's windows (as a switch
// of database does), each while the search is in its folders.
TEST_F(PanelClosedWhileSearching, TheSearchStopsAndThePanelGoes) {
    const QString root = world.path(QStringLiteral("photos"));
    for (int f = 0; f < 10; ++f)
        for (int i = 0; i < 100; ++i) Touch(root + QStringLiteral("/day %1/shot %2.jpg").arg(f).arg(i));
    for (const bool unload : {false, true}) {
        SCOPED_TRACE(unload ? "windows closed" : "close box");
        GLB_init_dir_for_search = root;
        Open_image_viewer();
        QPointer<f_start> panel(dynamic_cast<f_start*>(Single_view(ViewKind::MainPanel)));
        ASSERT_TRUE(panel);
        panel->show();
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (++ticks != 20 || !panel) return;
            if (unload)
                Unload_single_view(ViewKind::MainPanel);
            else
                panel->close();
        });
        tick.start(0);
        world.dialogs->answerMessage(platform::Answer::Yes);
        panel->b_search_picture->click();
        tick.stop();
        EXPECT_GE(ticks, 20) << "the search ended before the close";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(panel.isNull());
        EXPECT_FALSE(GLB_main_panel_open);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

}  // namespace
