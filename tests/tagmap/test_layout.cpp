// The tag layout as numbers: the grid, the button sizes, the last-row
// adjustment, the window and main window sizes, the one restart.
#include <gtest/gtest.h>

#include "tagmap/layout.h"

using namespace tagmap_layout;
using tagmap_layout::WindowState;

namespace {

// A normal map window in a roomy main window on a 1024 x 738 screen.
Input base() {
    Input in;
    in.window = {0, 0, 3000, 4000};
    in.min_window_width = 0;
    in.tag_area = {0, 30, 2910, 3745};
    in.main_width = 12000;
    in.main_height = 9000;
    in.toolbar_height = 600;
    in.screen_width = 15360;
    in.screen_height = 11070;
    in.frame_extra_height = 0;
    in.frame_width = 120;
    in.nr_columns = 1;
    in.auto_size = false;
    return in;
}

Input autoSized(int nr_items, int columns, std::vector<double> captions) {
    Input in = base();
    in.auto_size = true;
    in.nr_items = nr_items;
    in.nr_columns = columns;
    in.caption_widths = std::move(captions);
    return in;
}

}  // namespace

TEST(TagLayout, RowsFillColumnsFirst) {
    struct Case { int items, columns, rows; };
    for (const Case& c : {Case{7, 3, 3}, Case{8, 5, 2}, Case{0, 1, 1}, Case{1, 10, 1}, Case{40, 1, 40}, Case{9, 3, 3}})
        EXPECT_EQ(Grid_rows(c.items, c.columns), c.rows) << c.items << " tags in " << c.columns << " columns";
}

TEST(TagLayout, SevenTagsInThreeColumnsMakeNineButtonsColumnByColumn) {
    Input in = base();
    in.nr_items = 7;
    in.nr_columns = 3;
    const Result r = Build_panels(in);
    ASSERT_TRUE(r.laid_out);
    EXPECT_EQ(r.rows, 3);
    EXPECT_EQ(r.columns, 3);
    ASSERT_EQ(r.buttons.size(), 9u);
    // Without auto size the window's size shares out: (3000 - 170) / 3 and (4000 - 415) / 3, snapped.
    EXPECT_EQ(r.tag_width, 930);
    EXPECT_EQ(r.tag_height, 1185);
    EXPECT_EQ(r.buttons[3], (Rect{930, 0, 930, 1185}));  // tag 4 heads column 2
    EXPECT_EQ(r.buttons[2].top, 2 * 1185);               // tag 3 ends column 1
    EXPECT_EQ(r.buttons[8].left, 2 * 930);
    // The tag area wraps the grid; the window wraps the tag area.
    const Rect& last = r.buttons.back();
    EXPECT_EQ(r.tag_area.width, last.right() + 70);
    EXPECT_EQ(r.tag_area.height, last.bottom() + 60);
    EXPECT_EQ(r.window.width, r.tag_area.width + 110);
    EXPECT_EQ(r.window.height, 30 + r.tag_area.height + 390);
}

TEST(TagLayout, LastRowTakesUpSmallGapsAndOverlaps) {
    // 3 rows in a window 4000 high: the tag area is 3745 high and the grid
    // ends at B = 3 x tag height; d = 3745 - B - 225.
    struct Case {
        double frame_extra;  // H
        double tag_height;
        double last_row_height;
    };
    const Case cases[] = {
        {0, 1185, 1185 - 35 - 15},  // overlap of 35: shorter by 35 + 15
        {300, 1095, 1095 + 235 - 300},  // gap of 235: taller by 235 - H
        {700, 960, 960},            // gap of 640: unchanged
    };
    for (const Case& c : cases) {
        Input in = base();
        in.nr_items = 3;
        in.frame_extra_height = c.frame_extra;
        const Result r = Build_panels(in);
        EXPECT_EQ(r.tag_height, c.tag_height) << "H " << c.frame_extra;
        ASSERT_EQ(r.buttons.size(), 3u);
        EXPECT_EQ(r.buttons[0].height, c.tag_height);
        EXPECT_EQ(r.buttons[2].height, c.last_row_height) << "H " << c.frame_extra;
    }
    // Auto size never adjusts the last row.
    Input in = autoSized(3, 1, {500, 500, 500});
    in.frame_extra_height = 300;
    const Result r = Build_panels(in);
    EXPECT_EQ(r.buttons[2].height, r.tag_height);
}

TEST(TagLayout, AutoSizeWidthComesFromTheWidestCaption) {
    // 1500 + 30 + 200 = 1730, snapped to 1725.
    Result r = Build_panels(autoSized(2, 1, {900, 1500}));
    EXPECT_EQ(r.widest, 1530);
    EXPECT_EQ(r.tag_width, 1725);
    EXPECT_EQ(r.tag_height, 300);

    // A caption only a little wider than the running widest does not raise it.
    r = Build_panels(autoSized(3, 1, {1500, 1520, 1000}));
    EXPECT_EQ(r.widest, 1530);

    // A window title wider than the tags: (title + 800) / columns + 200.
    Input in = autoSized(4, 2, {500, 500, 500, 500});
    in.title_width = 3000;
    r = Build_panels(in);
    EXPECT_EQ(r.widest, 1900);
    EXPECT_EQ(r.tag_width, Snap(2100));

    // The window's smallest width is the least.
    in.min_window_width = 2500;
    EXPECT_EQ(Build_panels(in).widest, 2500);
}

TEST(TagLayout, PreviewLinesShareTheColumnsUpToTenThousandTwips) {
    Input in = autoSized(2, 2, {800, 800});
    in.preview_on = true;
    in.widest_preview_line = 12000;
    Result r = Build_panels(in);
    EXPECT_EQ(r.widest, 5000);
    EXPECT_EQ(r.tag_width, Snap(5200));
    // A main window narrower than 5000 + W + 600 (maximised: it cannot grow) bounds it.
    in.main_width = 5000;
    in.main_state = WindowState::Maximized;
    r = Build_panels(in);
    EXPECT_EQ(r.widest, 5000 - 120 - 600);
    // The preview box comes under the grid and the window grows for it.
    EXPECT_TRUE(r.preview_shown);
    EXPECT_EQ(r.preview, (Rect{0, r.tag_area.bottom() + 20, r.window.width - 120, 990}));
    EXPECT_EQ(r.window.height, 30 + r.tag_area.height + 390 + 990 + 60 - 30);
}

TEST(TagLayout, FortyTagsInOneColumnTakeTheirHeightFromWindowAndScreen) {
    // 465 + 300 x 40 does not fit the main window: height from the window,
    // at least 195.
    Input in = autoSized(40, 1, std::vector<double>(40, 600));
    in.main_height = 12000;
    in.screen_height = 14000;
    Result r = Build_panels(in);
    EXPECT_EQ(r.tag_height, 195);  // (4000 - 0 - 255 - 240) / 40 = 87, raised to 195

    // A taller window shares its height out.
    in.window.height = 10000;
    r = Build_panels(in);
    EXPECT_EQ(r.tag_height, Snap(std::floor((10000.0 - 495) / 40)));

    // The screen caps the grid: Int((scrH - 1200 - P) / 40), also below 195.
    in.window.height = 4000;
    in.screen_height = 8000;
    r = Build_panels(in);
    EXPECT_EQ(r.tag_height, Snap(170));  // 165
    in.preview_on = true;
    r = Build_panels(in);
    EXPECT_EQ(r.tag_height, Snap(145));  // 135
}

TEST(TagLayout, MainWindowGrowsToTheRightAndTheLayoutStartsOverOnce) {
    // Two columns of 3000-twip tags in a main window 5000 wide: the second
    // column ends at 6000, so the main window becomes 6000 + 240.
    Input in = autoSized(2, 2, {2770, 2770});
    in.main_width = 5000;
    const Result r = Build_panels(in);
    EXPECT_TRUE(r.restarted);
    EXPECT_EQ(r.tag_width, 3000);
    EXPECT_EQ(r.main_width, 6240);
    EXPECT_FALSE(r.auto_size_given_up);
    EXPECT_TRUE(r.auto_size);
    EXPECT_EQ(r.buttons[1].left, 3000);
}

TEST(TagLayout, MainWindowGrowsDownwardForTheFirstTagBeyondItsEdge) {
    // Ten rows of 300 twips; only the last one ends below 4300 - 600 - 465.
    Input in = autoSized(10, 1, std::vector<double>(10, 600));
    in.main_height = 4300;
    in.window.height = 3500;
    in.screen_height = 20000;
    Result r = Build_panels(in);
    EXPECT_TRUE(r.restarted);
    EXPECT_EQ(r.tag_height, 300);
    EXPECT_EQ(r.main_height, 3000 + 465 + 600 + 465);
    EXPECT_FALSE(r.auto_size_given_up);

    // The main window grows for the first tag beyond its edge only: a later
    // one that still does not fit gives auto size up, and the window takes
    // the main window's height less the toolbar and 465 meanwhile.
    in.main_height = 4000;
    r = Build_panels(in);
    EXPECT_TRUE(r.restarted);
    EXPECT_EQ(r.main_height, 2700 + 465 + 600 + 465);
    EXPECT_TRUE(r.auto_size_given_up);
    EXPECT_FALSE(r.auto_size);
}

TEST(TagLayout, MainWindowGrowsAtMostToTheScreenThenAutoSizeIsGivenUp) {
    // The main window already stands at the screen's height less 450.
    Input in = autoSized(30, 1, std::vector<double>(30, 600));
    in.main_height = 7550;
    in.window.height = 12000;
    in.screen_height = 8000;
    in.force = true;
    const Result r = Build_panels(in);
    EXPECT_TRUE(r.restarted);
    EXPECT_EQ(r.main_height, 8000 - 450);
    EXPECT_TRUE(r.auto_size_given_up);
    EXPECT_FALSE(r.auto_size);
    EXPECT_FALSE(r.force);
}

TEST(TagLayout, MinimisedMainWindowIsRestoredWhenTheTagsDoNotFit) {
    Input in = autoSized(2, 2, {2770, 2770});
    in.main_width = 5000;
    in.main_state = WindowState::Minimized;
    const Result r = Build_panels(in);
    EXPECT_EQ(r.main_state, WindowState::Normal);
    EXPECT_GT(r.main_width, 5000);
}

TEST(TagLayout, MaximisedMainWindowIsNotResized) {
    Input in = autoSized(2, 2, {2770, 2770});
    in.main_width = 5000;
    in.main_state = WindowState::Maximized;
    const Result r = Build_panels(in);
    EXPECT_EQ(r.main_width, 5000);
    EXPECT_EQ(r.main_state, WindowState::Maximized);
}

TEST(TagLayout, MinimisedWindowIsNotLaidOut) {
    Input in = base();
    in.nr_items = 5;
    in.window_state = WindowState::Minimized;
    const Result r = Build_panels(in);
    EXPECT_FALSE(r.laid_out);
    EXPECT_TRUE(r.buttons.empty());
    EXPECT_EQ(r.window, in.window);
}

TEST(TagLayout, WindowIsBroughtBackOntoTheScreenAndLosesThePreviewBox) {
    Input in = base();
    in.nr_items = 2;
    in.window = {11000, 500, 3000, 4000};  // left beyond scrW - 1000
    in.screen_width = 11500;
    Result r = Build_panels(in);
    EXPECT_EQ(r.window.left, 0);
    EXPECT_EQ(r.window.top, 0);

    // The preview box shown: the window loses its height before the grid is sized.
    in = base();
    in.nr_items = 1;
    in.preview_visible = true;
    r = Build_panels(in);
    EXPECT_EQ(r.tag_height, Snap(4000 - 1050 - 415));
    EXPECT_FALSE(r.preview_shown);

    // A window larger than the screen takes the screen's size first.
    in = base();
    in.nr_items = 1;
    in.window = {0, 0, 20000, 20000};
    r = Build_panels(in);
    EXPECT_EQ(r.tag_width, Snap(15360 - 170));
    EXPECT_EQ(r.tag_height, Snap(11070 - 850 - 415));
}

TEST(TagLayout, MaximisedWindowKeepsItsSize) {
    Input in = base();
    in.nr_items = 4;
    in.window_state = WindowState::Maximized;
    in.min_window_width = 5000;
    const Result r = Build_panels(in);
    EXPECT_EQ(r.window, in.window);
    EXPECT_EQ(r.widest, Round_even((0 + 800) / 1.0));  // the smallest width counts 0
}
