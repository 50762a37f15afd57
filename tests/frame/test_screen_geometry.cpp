// Screen, taskbar and window measures in twips, and the small placement
// operations built on them.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "frame/screen_geometry.h"
#include "frame/view_placement.h"
#include "platform/forms.h"
#include "store/session.h"
#include "tests/frame/fake_views.h"
#include "tests/support/main_window_double.h"
#include "tests/support/world.h"

namespace {

// Measures are in twips at 15 to the pixel, so the screen of 1024 x 768 is 15360 x 11520.
class Geometry : public ::testing::Test {
protected:
    // No taskbar is set as such: its side and thickness follow from what the usable area leaves
    // out of the screen.
    void taskbar(const QRect& usable) { world.screen->usable = usable; }  // the screen is 1024 x 768
    // A shown top-level window at a place in twips.
    std::unique_ptr<QWidget> window(double left, double top, double width, double height) {
        auto w = std::make_unique<QWidget>();
        w->show();
        platform::setWindowTwips(w.get(), {left, top, width, height});
        return w;
    }
    testsupport::World world;
};

TEST_F(Geometry, TaskbarMeasuresBySide) {
    // A taskbar of 60 pixels at the left is 60 * 15 = 900 wide, runs the full height of 11520 and
    // leaves 964 * 15 = 14460 usable. The one at the bottom takes 768 - 738 = 30 pixels, which is
    // 450 high.
    struct {
        const char* side;
        QRect usable;
        int bar_width, bar_height;
        bool vertical, at_left;
        int usable_width, usable_height;
    } const cases[] = {
        {"bottom", QRect(0, 0, 1024, 738), 15360, 450, false, true, 15360, 11070},
        {"top", QRect(0, 40, 1024, 728), 15360, 600, false, true, 15360, 10920},
        {"left, 60 pixels", QRect(60, 0, 964, 768), 900, 11520, true, true, 14460, 11520},
        {"right", QRect(0, 0, 984, 768), 600, 11520, true, false, 14760, 11520},
        {"none", QRect(0, 0, 1024, 768), 0, 0, false, true, 15360, 11520},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        taskbar(c.usable);
        EXPECT_EQ(Taskbar_width(), c.bar_width);
        EXPECT_EQ(Taskbar_height(), c.bar_height);
        EXPECT_EQ(Taskbar_is_vertical(), c.vertical);
        // False just for the upright taskbar at the right; a level one, or none, counts as at the
        // left.
        EXPECT_EQ(Taskbar_at_left(), c.at_left);
        EXPECT_EQ(Usable_screen_width(), c.usable_width);
        EXPECT_EQ(Usable_screen_height(), c.usable_height);
    }
}

TEST_F(Geometry, CentringBesideATaskbarAtTheLeft) {
    taskbar(QRect(60, 0, 964, 768));  // 900 twips at the left
    auto w = window(0, 0, 6000, 3000);
    Center_form_beside_taskbar(w.get());
    // (14460 - 6000) / 2 = 4230, moved on by the taskbar's 900 to 5130.
    EXPECT_DOUBLE_EQ(Form_left(w.get()), (14460 - 6000) / 2 + 900);
    EXPECT_DOUBLE_EQ(Form_top(w.get()), (11520 - 3000) / 2);
    // Wider than the usable width: it still starts beside the taskbar.
    auto wide = window(0, 0, 15000, 3000);
    // Centring alone would give (14460 - 15000) / 2 + 900 = 630, which is under the taskbar, so
    // the left edge is held at 900.
    Center_form_beside_taskbar(wide.get());
    EXPECT_DOUBLE_EQ(Form_left(wide.get()), 900);
    // Center_form makes no shift: centred in an area from the screen's edge.
    Center_form(w.get());
    EXPECT_DOUBLE_EQ(Form_left(w.get()), (14460 - 6000) / 2);
    // A taskbar at the bottom or the right adds nothing.
    for (QRect usable : {QRect(0, 0, 1024, 738), QRect(0, 0, 984, 768)}) {
        taskbar(usable);
        Center_form_beside_taskbar(w.get());
        // 4680 with the taskbar at the bottom, where the full 15360 is usable, and 4380 with it at
        // the right, where 14760 is.
        EXPECT_DOUBLE_EQ(Form_left(w.get()), (Usable_screen_width() - 6000) / 2);
    }
}

TEST_F(Geometry, CenterFormLeavesAMinimisedOrMaximisedWindowInPlace) {
    auto w = window(300, 450, 6000, 3000);
    platform::setWindowState(w.get(), platform::WindowState::Minimized);
    // Read after minimising, since that may itself change the place; the comparison then shows
    // what Center_form does and nothing else.
    const platform::TwipsRect before = platform::windowTwips(w.get());
    Center_form(w.get());
    const platform::TwipsRect after = platform::windowTwips(w.get());
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
}

TEST_F(Geometry, SnapToPixelGrid) {
    // Rounds down to whole pixels: 1000 / 15 is 66.67, so 66 pixels or 990 twips, and 14 is less
    // than one pixel.
    EXPECT_EQ(Snap_to_pixel_grid(1000), 990);
    EXPECT_EQ(Snap_to_pixel_grid(14), 0);
    EXPECT_EQ(Snap_to_pixel_grid(15), 15);
}

TEST_F(Geometry, EdgesAndInnerSizeOfAViewAndItsFrame) {
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(800, 600);
    main.show();
    auto* view = new QWidget;
    QMdiSubWindow* sub = area->addSubWindow(view);
    sub->show();
    // Given in pixels; in twips this is left 150, top 300, width 4500 and height 3000.
    sub->setGeometry(10, 20, 300, 200);
    // The view and its frame stand for the same window.
    EXPECT_DOUBLE_EQ(Form_left(view), 150);
    EXPECT_DOUBLE_EQ(Form_right(view), 150 + 4500);
    EXPECT_DOUBLE_EQ(Form_bottom(sub), 300 + 3000);
    EXPECT_DOUBLE_EQ(Right_edge(view), Right_edge_of(sub));
    EXPECT_DOUBLE_EQ(Bottom_edge(view), 3300);
    // The client area is never larger than the window.
    EXPECT_LE(Form_inner_width(sub), Form_width(sub));
    EXPECT_LE(Form_inner_height(sub), Form_height(sub));
    // The inner width is that of the view's own widget, while the edges above are those of the
    // frame around it.
    EXPECT_EQ(Form_inner_width(view), view->width() * 15);
    int cw = 0, ch = 0;
    Client_size(&main, cw, ch);
    // Client_size answers in pixels, unlike the twips measures above.
    EXPECT_EQ(cw, main.width());
    EXPECT_EQ(ch, main.height());
}

TEST_F(Geometry, KeepFormOnScreenFitsAViewInsideTheMainWindow) {
    auto main = window(0, 0, 9000, 6000);
    testsupport::MainWindowDouble face;
    // Keep_form_on_screen gets just the view; the main window it fits the view into comes from
    // this double.
    face.main = main.get();
    auto view = window(-300, -600, 12000, 9000);
    Keep_form_on_screen(view.get());
    EXPECT_DOUBLE_EQ(Form_left(view.get()), 0);
    EXPECT_DOUBLE_EQ(Form_top(view.get()), 0);
    // The view is cut to what the main window can show: 9000 becomes 6000 - 810 = 5190 high, and
    // 12000 becomes 9000 - 180 = 8820 wide.
    EXPECT_DOUBLE_EQ(Form_height(view.get()), 6000 - 810);
    EXPECT_DOUBLE_EQ(Form_width(view.get()), 9000 - 180);
    // A small main window gets a least size first.
    platform::setWindowTwips(main.get(), {0, 0, 3000, 1500});
    Keep_form_on_screen(view.get());
    // (in whole pixels)
    EXPECT_NEAR(Form_width(main.get()), 4000, 7.5);
    EXPECT_NEAR(Form_height(main.get()), 2000, 7.5);
    EXPECT_NEAR(Form_height(view.get()), Form_height(main.get()) - 810, 7.5);
}

TEST_F(Geometry, KeepFormOnScreenRestoresAMinimisedMainWindow) {
    auto main = window(0, 0, 9000, 6000);
    testsupport::MainWindowDouble face;
    face.main = main.get();
    platform::setWindowState(main.get(), platform::WindowState::Minimized);
    auto view = window(0, 0, 3000, 3000);
    Keep_form_on_screen(view.get());
    EXPECT_TRUE(Form_is_normal(main.get()));
}

TEST_F(Geometry, SixFortyByFourEighty) {
    auto w = window(0, 0, 3000, 3000);
    Set_form_size_640x480(w.get());
    // 640 * 15 = 9600 and 480 * 15 = 7200.
    EXPECT_DOUBLE_EQ(Form_width(w.get()), 9600);
    EXPECT_DOUBLE_EQ(Form_height(w.get()), 7200);
}

TEST_F(Geometry, DragIconsComeFromThePictureArray) {
    testsupport::MainWindowDouble face;
    QList<int> asked;
    // Notes which picture is asked for and hands back an empty icon; the property checked below is
    // set even so.
    face.pictures = [&](int element) {
        asked << element;
        return QIcon();
    };
    QWidget control;
    Set_drag_icon(&control, 1);
    Set_drag_icon(&control, 0);
    // A 1 asks for picture 71 and a 0 for picture 73.
    EXPECT_EQ(asked, (QList<int>{71, 73}));
    EXPECT_TRUE(control.property("DragIcon").isValid());
}

TEST_F(Geometry, ARememberedPlaceOutsideTheScreenCountsAsEmpty) {
    auto session = testviews::Open_session(world.makeItemStore(QStringLiteral("g.zuk")));
    // The fallback passed below is -1. A value of 45000 or more counts as empty, and so does one
    // that reaches a given extent: 15359 passes for 15360, while 15360 does not. An extent of 0
    // sets no such limit. Negative values are kept, and "abc" reads as 0 and not as empty.
    struct {
        const char* value;
        double extent;
        double result;
    } const cases[] = {
        {"", 0, -1},         {"3000", 0, 3000},       {"44999", 0, 44999},   {"45000", 0, -1},
        {"60000", 0, -1},    {"15360", 15360, -1},    {"15359", 15360, 15359}, {"-200", 15360, -200},
        {"abc", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Set_general_param(QStringLiteral("place"), QString::fromLatin1(c.value));
        EXPECT_DOUBLE_EQ(Remembered_twips(Get_general_param(QStringLiteral("place")), -1, c.extent), c.result);
    }
}

}  // namespace
