// Placing views in the main window: tiling in rows, fitting a view into the
// main window, sizing the main window around its views, the largest view
// size, the font rule and the collection icons.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <memory>
#include <vector>

#include "frame/screen_geometry.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "platform/forms.h"
#include "store/globals.h"
#include "tests/support/main_window_double.h"
#include "tests/support/world.h"

namespace {

// Twips as the window keeps them: whole pixels.
double px(double twips) { return std::round(twips / 15) * 15; }

// A view that is only a child window of the main window.
class PlacedView : public View {
public:
    // The area wraps the widget in a subwindow, and it is this frame that the placement code
    // moves.
    PlacedView(ViewKind kind, QMdiArea* area) : kind_(kind) {
        widget = new QWidget;
        sub = area->addSubWindow(widget);
        sub->show();
    }
    // Deleting the subwindow deletes the widget inside it too, so widget must not be deleted as
    // well.
    ~PlacedView() override { delete sub; }
    ViewKind kind() const override { return kind_; }
    // Loading a calendar raises the flag that tells it is open. Unload leaves it set, so a test
    // that loads one resets it.
    void Load() override {
        if (kind_ == ViewKind::Calendar) GLB_calendar_open = true;
    }
    void Unload() override {}
    QWidget* window() override { return widget; }

    QWidget* widget = nullptr;
    QMdiSubWindow* sub = nullptr;

private:
    ViewKind kind_;
};

// Puts real child windows into a real main window, while a double answers for the toolbar, title,
// option and pictures.
class Placement : public ::testing::Test {
protected:
    void SetUp() override {
        area = new QMdiArea;
        area->setMinimumSize(1, 1);  // the main window may become as small as the rules make it
        main.setCentralWidget(area);
        toolbar = new QToolBar;
        main.addToolBar(toolbar);
        toolbar->addAction(QStringLiteral("x"));
        main.show();
        // Tests start from 400 x 540 pixels at the screen's corner unless they set another size.
        setMain(0, 0, 6000, 8100);
        face.main = &main;
        face.bar = toolbar;
        // Read at the time of the call, as the toolbar's height depends on its layout.
        face.toolbar_twips = [this] { return platform::pixelsToTwips(toolbar->height()); };
        face.title_twips = [] { return 3000.0; };
        // Reads the field at each call, so a test can switch the option on halfway.
        face.minimum_size = [this] { return minimum_size; };
        // Just pictures 8 and 1 exist here; other numbers give an empty icon.
        face.pictures = [this](int element) { return element == 8 || element == 1 ? pic_icon : QIcon(); };
        face.form_icons = [this](int) { return form_icon; };
    }

    void setMain(double left, double top, double width, double height) {
        platform::setWindowTwips(&main, {left, top, width, height});
    }
    double toolbarTwips() const { return platform::pixelsToTwips(toolbar->height()); }

    // The fixture owns the view through views; the pointer returned is for use within the test.
    PlacedView* view(ViewKind kind, double left, double top, double width, double height) {
        views.push_back(std::make_unique<PlacedView>(kind, area));
        PlacedView* v = views.back().get();
        platform::setWindowTwips(v->widget, {left, top, width, height});
        return v;
    }
    // A tag map in the next slot.
    PlacedView* map(double width, double height) {
        PlacedView* v = view(ViewKind::TagMap, 600, 600, width, height);
        // The count goes up before it is used as the index, so the first map lands in slot 1. The
        // flag is set along with the form.
        ++GLB_map_count;
        GLB_map_forms[GLB_map_count] = v;
        GLB_map_in_use[GLB_map_count] = true;
        return v;
    }
    static platform::TwipsRect at(PlacedView* v) { return platform::windowTwips(v->widget); }

    testsupport::World world;  // screen 1024 x 768, taskbar of 30 pixels at the bottom
    QMainWindow main;
    testsupport::MainWindowDouble face;
    QMdiArea* area = nullptr;
    QToolBar* toolbar = nullptr;
    // Declared after main and so destroyed before it. Were main to go first, it would delete the
    // subwindows along with its area, and the views would delete them a second time.
    std::vector<std::unique_ptr<PlacedView>> views;
    bool minimum_size = false;
    // The two icons differ, so that a comparison of cache keys tells which source an icon came
    // from.
    QIcon pic_icon = QIcon(QPixmap(16, 16));
    QIcon form_icon = QIcon(QPixmap(32, 32));
};

TEST_F(Placement, TilingGrowsTheMainWindowToTheRightThenStartsANewRow) {
    ASSERT_EQ(Usable_screen_width(), 15360);
    std::vector<PlacedView*> maps;
    // The second map is 2400 high and the others 2100, which makes it the one that sets the start
    // of the next row.
    for (int i = 0; i < 6; ++i) maps.push_back(map(3000, i == 1 ? 2400 : 2100));
    Tile_windows();
    // The first fits; each next one widens the main window by its width
    // (+ 175) while the screen allows.
    const double lefts[] = {0, 3000, 6000, 9000, 12000};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(at(maps[i]).left, lefts[i]) << i;
        EXPECT_DOUBLE_EQ(at(maps[i]).top, 0) << i;
    }
    // 15175 is not a whole number of pixels; it becomes 1012 pixels or 15180.
    EXPECT_DOUBLE_EQ(Form_width(&main), px(12000 + 3000 + 175));
    // The sixth starts a row below the tallest window of the first.
    EXPECT_DOUBLE_EQ(at(maps[5]).left, 0);
    EXPECT_DOUBLE_EQ(at(maps[5]).top, 2400);
}

TEST_F(Placement, TheCalendarComesFirstThenTheMapsThenTheEditors) {
    PlacedView* editor = view(ViewKind::Editor, 900, 900, 2000, 1500);
    // The editor is made first and sits in slot 3, so neither the order of creation nor a gap in
    // the slots decides its place.
    GLB_edit_forms[3] = editor;
    GLB_edit_in_use[3] = true;
    PlacedView* m = map(1500, 1500);
    // The calendar is reached through the registry as a single window.
    Register_view_factory(ViewKind::Calendar, [this] { return new PlacedView(ViewKind::Calendar, area); });
    View* calendar = Load_single_view(ViewKind::Calendar);
    ASSERT_NE(calendar, nullptr);
    GLB_calendar_open = true;
    platform::setWindowTwips(calendar->window(), {3000, 3000, 1050, 1050});
    Tile_windows();
    EXPECT_DOUBLE_EQ(platform::windowTwips(calendar->window()).left, 0);
    // The calendar takes 0 to 1050, the map 1050 to 2550, and the editor follows. The row ends at
    // 4550, within the 6000 of the main window.
    EXPECT_DOUBLE_EQ(at(m).left, 1050);
    EXPECT_DOUBLE_EQ(at(editor).left, 2550);
    GLB_calendar_open = false;
    // The factory made this view and it is not held in views, so it is deleted here while the area
    // still exists.
    delete calendar;
}

TEST_F(Placement, AMaximisedMainWindowNeverGrowsWhileTiling) {
    platform::setWindowState(&main, platform::WindowState::Maximized);
    // The window system may apply the state late; the widths below are read once it is in force.
    ASSERT_TRUE(QTest::qWaitFor([this] { return platform::windowState(&main) == platform::WindowState::Maximized; }));
    const double width = Form_width(&main);
    const int inner = Form_inner_width(&main);
    std::vector<PlacedView*> maps;
    // At 0.4 of the inner width, two maps take 0.8 and a third would need 1.2.
    for (int i = 0; i < 4; ++i) maps.push_back(map(inner * 0.4, 1500));
    Tile_windows();
    EXPECT_DOUBLE_EQ(Form_width(&main), width);
    EXPECT_DOUBLE_EQ(at(maps[0]).top, 0);
    EXPECT_DOUBLE_EQ(at(maps[1]).top, 0);
    EXPECT_DOUBLE_EQ(at(maps[2]).top, 1500);  // two fit in a row
    EXPECT_DOUBLE_EQ(at(maps[2]).left, 0);
}

TEST_F(Placement, AWindowThatDoesNotFitBelowEndsTheTiling) {
    setMain(12000, 600, 4500, 4500);  // partly off the screen's right edge
    PlacedView* first = map(3000, 2000);
    PlacedView* tall = map(3000, 4500);
    PlacedView* after = map(1000, 1000);
    Tile_windows();
    EXPECT_DOUBLE_EQ(at(first).left, 0);
    // All maps are created at 600, 600, so a left of 600 shows that the tiling did not touch this
    // one. The last map is small but is not tried either, as the tiling ended before it.
    EXPECT_DOUBLE_EQ(at(tall).left, 600);  // not moved
    EXPECT_DOUBLE_EQ(at(after).left, 600);
    // The main window grew for the tall one, and was not moved back.
    EXPECT_DOUBLE_EQ(Form_width(&main), px(3000 + 3000 + 175));
    EXPECT_DOUBLE_EQ(Form_left(&main), 12000);
}

TEST_F(Placement, TilingMovesTheMainWindowBackOntoTheScreen) {
    // Its right edge is near 17000 and its lower edge at 13500, beyond the usable 15360 x 11070,
    // so both directions have to be put right.
    setMain(12000, 9000, 5000, 4500);
    map(1000, 1000);
    Tile_windows();
    EXPECT_DOUBLE_EQ(Form_left(&main), Usable_screen_width() - Form_width(&main));
    EXPECT_DOUBLE_EQ(Form_top(&main), Usable_screen_height() - Form_height(&main));
}

TEST_F(Placement, AWindowThatFitsNoRowEndsTheTiling) {
    PlacedView* wide = map(Usable_screen_width(), 1000);  // wider than the screen less 175
    // x and y are where the next window goes and bottom is the lower end of the current row.
    // Place_tiled_window reads and updates all three.
    int x = 0, y = 0, bottom = 0;
    EXPECT_FALSE(Place_tiled_window(wide->widget, x, y, bottom));
    // After a first window in the row, it is tried in a new row once.
    PlacedView* small = map(1050, 1050);
    x = y = bottom = 0;
    EXPECT_TRUE(Place_tiled_window(small->widget, x, y, bottom));
    EXPECT_FALSE(Place_tiled_window(wide->widget, x, y, bottom));
    // The failed second try leaves its mark: x is back at 0 and y has moved down to the small
    // window's lower end at 1050.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1050);
}

TEST_F(Placement, AMinimisedViewKeepsItsPlaceButTakesItsTurn) {
    PlacedView* m = map(1000, 1000);
    platform::setWindowState(m->widget, platform::WindowState::Minimized);
    int x = 300, y = 0, bottom = 0;
    // The answer is true, so the tiling goes on to the next window, but x stays at 300 because a
    // minimised view uses no room in the row.
    EXPECT_TRUE(Place_tiled_window(m->widget, x, y, bottom));
    EXPECT_EQ(x, 300);
}

TEST_F(Placement, FittingMovesAViewRightOfTheOriginAndGrowsTheMainWindow) {
    PlacedView* v = view(ViewKind::Table, -600, -300, 3000, 2100);
    Fit_form_in_main_window(v->widget);
    EXPECT_DOUBLE_EQ(at(v).left, 0);
    EXPECT_DOUBLE_EQ(at(v).top, 0);
    EXPECT_DOUBLE_EQ(Form_width(&main), 6000);  // nothing stuck out
    // Sticking out to the right: the main window grows by that much.
    const double frame = Form_width(&main) - Form_inner_width(&main);
    platform::setWindowTwips(v->widget, {4500, 0, 3000, 2100});
    // The view ends at 4500 + 3000 = 7500. Were the inner width the full 6000, it would stick out
    // by 1500 and the main window would grow to 7500.
    const double over = 4500 + 3000 - Form_inner_width(&main);
    Fit_form_in_main_window(v->widget);
    EXPECT_DOUBLE_EQ(Form_width(&main), 6000 + over);
    EXPECT_DOUBLE_EQ(Form_inner_width(&main), Form_width(&main) - frame);
    // The child then still overlaps the frame allowance and moves left.
    EXPECT_DOUBLE_EQ(at(v).left, px(Form_width(&main) - 180 - 3000));
}

TEST_F(Placement, FittingMovesAViewIntoAMainWindowThatCannotGrow) {
    setMain(0, 0, 15360, 6000);  // as wide as the screen
    PlacedView* v = view(ViewKind::Table, 13500, 4500, 3000, 2100);
    // How far the view's lower edge at 6600 goes past the inner height that the toolbar leaves
    // free.
    const double over_down = 4500 + 2100 - (Form_inner_height(&main) - toolbarTwips());
    Fit_form_in_main_window(v->widget);
    EXPECT_DOUBLE_EQ(Form_width(&main), 15360);
    // 15360 - 180 - 3000 = 12180: with no room to widen the main window, the view gives way.
    EXPECT_DOUBLE_EQ(at(v).left, px(15360 - 180 - 3000));
    // Downwards the main window grows within the usable height.
    EXPECT_DOUBLE_EQ(Form_height(&main), px(6000 + over_down));
    // The same final shift as to the left, with an allowance of 470 plus the toolbar in place of
    // 180.
    EXPECT_DOUBLE_EQ(at(v).top, px(Form_height(&main) - 470 - toolbarTwips() - 2100));
}

TEST_F(Placement, FittingAMainWindowOffTheScreenBringsItBack) {
    // On the screen at first, as 12000 + 3000 = 15000. Growing for the view, which ends at 5000,
    // pushes it past 15360, and it goes to the left edge of the screen and not just far enough to
    // fit.
    setMain(12000, 0, 3000, 6000);
    PlacedView* v = view(ViewKind::Table, 2000, 0, 3000, 2000);
    Fit_form_in_main_window(v->widget);
    EXPECT_DOUBLE_EQ(Form_left(&main), 0);
    // With a taskbar upright at the left the main window goes beside it.
    world.screen->usable = QRect(60, 0, 964, 768);
    // The first fit moved and widened the main window, so it is set up afresh for the second
    // taskbar.
    setMain(12000, 0, 3000, 6000);
    platform::setWindowTwips(v->widget, {2000, 0, 3000, 2000});
    Fit_form_in_main_window(v->widget);
    EXPECT_DOUBLE_EQ(Form_left(&main), 900);
}

TEST_F(Placement, FittingDoesNothingWithAMaximisedMainWindow) {
    platform::setWindowState(&main, platform::WindowState::Maximized);
    ASSERT_TRUE(QTest::qWaitFor([this] { return platform::windowState(&main) == platform::WindowState::Maximized; }));
    PlacedView* v = view(ViewKind::Table, -600, -300, 3000, 2000);
    // Without the maximised state both edges would be pulled to 0, as in the first fitting test.
    Fit_form_in_main_window(v->widget);
    EXPECT_DOUBLE_EQ(at(v).left, -600);
    EXPECT_DOUBLE_EQ(at(v).top, -300);
}

TEST_F(Placement, AutosizeWithNoViewsTakesTheTitleAndTheLeastHeight) {
    Autosize_main_window();
    // With no view to count, the title of 3000 plus 1200 is the widest need.
    EXPECT_DOUBLE_EQ(Form_width(&main), 3000 + 1200);
    EXPECT_DOUBLE_EQ(Form_height(&main), px(800));
    // (175 and 460 are less)
}

TEST_F(Placement, AutosizeFitsTheCountedViewsAndStaysOnTheScreen) {
    map(6000, 3000);
    view(ViewKind::Editor, 0, 0, 9000, 9000);  // editors do not count
    setMain(12000, 0, 5000, 5000);
    Autosize_main_window();
    // The map starts at 600, 600, so its far edges count: 6000 + 600 + 175 = 6775 wide, 6780 in
    // whole pixels, and 3000 + 600 + 460 = 4060 high, which becomes 4065.
    EXPECT_DOUBLE_EQ(Form_width(&main), px(6000 + 600 + 175));
    EXPECT_DOUBLE_EQ(Form_height(&main), px(3000 + 600 + 460));
    EXPECT_DOUBLE_EQ(Form_left(&main), Usable_screen_width() - Form_width(&main));
}

TEST_F(Placement, AutosizeIfEnabledFollowsTheOptionAndTheWindowState) {
    Autosize_main_window_if_enabled();
    EXPECT_DOUBLE_EQ(Form_width(&main), 6000);  // option off
    // From here the option is on, so the unchanged width below comes from the maximised state
    // alone.
    minimum_size = true;
    platform::setWindowState(&main, platform::WindowState::Maximized);
    ASSERT_TRUE(QTest::qWaitFor([this] { return platform::windowState(&main) == platform::WindowState::Maximized; }));
    const double maximised = Form_width(&main);
    Autosize_main_window_if_enabled();
    EXPECT_DOUBLE_EQ(Form_width(&main), maximised);  // not normal
    platform::setWindowState(&main, platform::WindowState::Normal);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form_is_normal(&main); }));
    Autosize_main_window_if_enabled();
    // 3000 + 1200, the size for no views, once the option is on and the window is normal.
    EXPECT_DOUBLE_EQ(Form_width(&main), 4200);
}

TEST_F(Placement, ClampAndTheLargestViewSize) {
    setMain(300, 300, 20000, 20000);
    Clamp_main_window_to_screen();
    EXPECT_DOUBLE_EQ(Form_width(&main), Usable_screen_width());
    EXPECT_DOUBLE_EQ(Form_height(&main), Usable_screen_height());
    // Clamping cuts the size to 15360 x 11070 but leaves the place, so the window still starts at
    // 300.
    EXPECT_DOUBLE_EQ(Form_left(&main), 300);
    GLB_frame_extra_height = 30;
    GLB_frame_extra_width = 15;
    // The largest view is the main window less the frame's extra, the toolbar and 480. The width
    // leaves out the toolbar: 15360 - 15 - 170 = 15175.
    EXPECT_EQ(Usable_view_height(), static_cast<int>(Form_height(&main) - 30 - toolbarTwips() - 480));
    EXPECT_EQ(Usable_view_width(), static_cast<int>(Form_width(&main) - 15 - 170));
}

TEST_F(Placement, ACollapsedWindowTakesTheMainWindowsSize) {
    // A height of 990 counts as collapsed and 1050 below does not, so the limit lies between the
    // two.
    PlacedView* low = view(ViewKind::Tree, 900, 900, 3000, 990);
    Fit_small_form_to_main_window(low->widget);
    EXPECT_DOUBLE_EQ(at(low).left, 0);
    EXPECT_DOUBLE_EQ(at(low).height, px(8100 - 1200));
    EXPECT_DOUBLE_EQ(at(low).width, px(6000 - 140));
    PlacedView* tall = view(ViewKind::Tree, 900, 900, 3000, 1050);
    Fit_small_form_to_main_window(tall->widget);
    EXPECT_DOUBLE_EQ(at(tall).left, 900);
}

TEST(FontRule, SizeByCharactersPerWidth) {
    // The count is scaled to a width of 15360: 30 characters in 7680 weigh as much as 60 in 15360,
    // and both give 14. Size 32 holds up to 21 characters, 24 up to 39 and 18 up to 59. The
    // preferred size is an upper bound, so 10 characters stay at 24 when 24 is asked for. A width
    // of 0 gives 14.
    struct {
        int characters;
        double width;
        int preferred, size;
    } const cases[] = {
        {30, 7680, 24, 14}, {10, 15360, 24, 24}, {10, 15360, 32, 32}, {21, 15360, 32, 32}, {22, 15360, 32, 24},
        {39, 15360, 24, 24}, {40, 15360, 24, 18}, {59, 15360, 24, 18}, {60, 15360, 24, 14}, {5, 0, 24, 14},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scale_font_to_width_twips(c.characters, c.width, c.preferred), c.size)
            << c.characters << " in " << c.width;
}

TEST_F(Placement, CollectionIconsComeFromThePictureArrayOrTheIconForms) {
    QWidget w;
    Set_collection_icon(8, &w);  // media: the icon form, though pic holds one
    EXPECT_EQ(w.windowIcon().cacheKey(), form_icon.cacheKey());
    Set_collection_icon(1, &w);
    EXPECT_EQ(w.windowIcon().cacheKey(), pic_icon.cacheKey());
    for (int slot : {12, 13, 14, 16, 17, 43}) {
        // Cleared before each slot, so that an icon left by the slot before cannot pass for this
        // one.
        w.setWindowIcon(QIcon());
        Set_collection_icon(slot, &w);
        EXPECT_EQ(w.windowIcon().cacheKey(), form_icon.cacheKey()) << slot;
    }
}

TEST_F(Placement, ABadCollectionPictureIsReportedAndTheWindowLoads) {
    // The exception has to be caught inside Set_collection_icon: it becomes one message that names
    // the collection from GLB_coll_name, and the caller goes on.
    face.pictures = [](int) -> QIcon { throw std::runtime_error("bad picture"); };
    GLB_coll_name[5] = QStringLiteral("Money");
    world.dialogs->answerMessage(platform::Answer::Ok);
    QWidget w;
    Set_collection_icon(5, &w);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Icon for collection Money has probably a bad format. ")});
}

}  // namespace
