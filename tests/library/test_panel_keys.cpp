// The image viewer's main panel from the keyboard: Enter in a find box moves
// to "search picture...", and Enter there runs the search.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "library/main_panel.h"
#include "library/registration.h"
#include "startup/hooks.h"
#include "shell/main_window.h"
#include "store/view_registry.h"
#include "store/viewer_services.h"
#include "tests/support/world.h"
#include "viewer/registration.h"
#include "viewer/viewer_state.h"

namespace {
class PanelKeys : public ::testing::Test {
protected:
    testsupport::World world;
    void SetUp() override {
        testsupport::resetModuleState();
        startup_hooks::reset();
        GLB_mdi_loaded = true;  // closing the panel never ends the test program
        Register_viewer();
        Register_library();
    }
};
}  // namespace

TEST_F(PanelKeys, EnterInTheFindBoxThenEnterOnSearchRunsTheSearch) {
    const QString root = world.path(QStringLiteral("holiday"));
    QDir().mkpath(root);
    for (const char* name : {"boat1.jpg", "boat2.jpg", "town.jpg"}) {
        QFile f(root + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    GLB_init_dir_for_search = root;
    Open_image_viewer();
    auto* panel = dynamic_cast<f_start*>(Single_view(ViewKind::MainPanel));
    ASSERT_NE(panel, nullptr);
    panel->t_search_string_1->setFocus();
    QTest::keyClicks(panel->t_search_string_1, QStringLiteral("boat"));
    QTest::keyClick(panel->t_search_string_1, Qt::Key_Return);
    ASSERT_EQ(panel->window()->focusWidget(), panel->b_search_picture);
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::keyClick(panel->b_search_picture, Qt::Key_Return);
    EXPECT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_EQ(panel->Result_list_count(), 2);
}
