/*
 * Computes the grid of tag buttons and the sizes of the windows around it, all in twips and
 * without touching a widget. Build_panels copies the input into the result, picks a tag size from
 * the widest caption or from the window's size, and places the buttons column by column. If a
 * button would pass the main window's edge, it adjusts that window where its state allows and
 * starts the pass again, once. Afterwards the tag area, map window and preview box are fitted to
 * the last button.
 */
#include "tagmap/layout.h"

#include <algorithm>
#include <cmath>

namespace tagmap_layout {


double Snap(double value) {
    return std::floor(value / 15.0) * 15.0;
}

double Round_even(double value) {
    return std::nearbyint(value);  // the default rounding mode rounds halves to even
}

// 7 items in 3 columns give 7 / 3 = 2 full rows plus one for the remainder, so 3. No items still
// give 1 row, which Build_panels needs to have a last button.
int Grid_rows(int nr_items, int nr_columns) {
    const int c = std::max(1, nr_columns);
    int rows = nr_items / c + (nr_items % c != 0 ? 1 : 0);
    return rows < 1 ? 1 : rows;
}

namespace {

// The widest caption: the window caption shared by the columns, the tag
// captions, the preview lines shared by the columns, then bounded by the main
// window and by the window's smallest width.
double widestCaption(const Input& in, int columns, double main_width, double min_width) {
    double widest = Round_even((in.title_width + 800) / columns);
    // The 30 twips are added only to a caption that beats the current width: with widest at 1000,
    // a caption of 990 changes nothing and one of 1010 gives 1040.
    for (double w : in.caption_widths)
        if (w > widest) widest = Round_even(w + 30);
    if (in.preview_on) {
        const double w = std::min(Round_even(in.widest_preview_line), kMaxPreviewLineWidth);
        if (w / columns > widest) widest = Round_even(w / columns);
    }
    if (main_width - in.frame_width - 600 < widest) widest = Round_even(main_width - in.frame_width - 600);
    // Applied last, so the smallest width wins over the main window's bound.
    if (widest < min_width) widest = min_width;
    return widest;
}

}  // namespace

Result Build_panels(const Input& in) {
    Result r;
    r.main_width = in.main_width;
    r.main_height = in.main_height;
    r.main_state = in.main_state;
    r.auto_size = in.auto_size;
    r.force = in.force;
    r.window = in.window;
    r.tag_area = in.tag_area;
    if (in.window_state == WindowState::Minimized) return r;
    r.laid_out = true;

    const bool normal = in.window_state == WindowState::Normal;
    const int columns = std::clamp(in.nr_columns, 1, 10);
    const double H = in.frame_extra_height;
    const double toolbar = in.toolbar_height;
    const double scrW = in.screen_width, scrH = in.screen_height;
    Rect& win = r.window;
    Rect& area = r.tag_area;
    bool preview_visible = in.preview_visible;
    bool second_pass = false;

    for (;;) {
        const double min_width = in.window_state == WindowState::Maximized ? 0 : in.min_window_width;
        const double widest = widestCaption(in, columns, r.main_width, min_width);
        r.widest = widest;

        // The preview box goes away for the layout; it comes back below the grid.
        if (preview_visible) {
            // The height is taken off so that the tags are sized without the preview box, and is
            // added back after the loop. Clearing preview_visible keeps a second pass from taking
            // it off again.
            if (win.height - kPreviewHeight - kBottomMargin > 500) {
                if (normal) win.height -= kPreviewHeight + kBottomMargin;
            } else if (normal) {
                win.height = 500;
            }
            preview_visible = false;
        }

        // A window off the screen comes back to its top left; one larger than the screen shrinks.
        if (normal) {
            if (win.top > scrH - 1000 || win.left > scrW - 1000) {
                win.top = 0;
                win.left = 0;
            }
            if (win.top < 0) win.top = 0;
            if (win.left < 0) win.left = 0;
            if (win.height > scrH - 850 || win.width > scrW) {
                win.height = scrH - 850;
                win.width = scrW;
            }
        }

        const int rows = Grid_rows(in.nr_items, columns);
        double tag_w, tag_h;
        if (r.auto_size || r.force) {
            tag_w = widest + 200;
            tag_h = kAutoTagHeight;
            // With a main height of 9000 and a toolbar of 500 the limit is 8035: 25 rows need 465
            // + 7500 = 7965 and keep the automatic height, 26 need 8265 and share the window's
            // height instead.
            if (465 + tag_h * rows > r.main_height - toolbar - 465)
                tag_h = std::floor((win.height - H - kVerticalAllowance - 4 * kSideMargin) / rows);
        } else {
            tag_w = std::floor((win.width - 2 * kSideMargin - 50) / columns);
            tag_h = std::floor((win.height - 30 - 385 - H) / rows);
        }
        if (tag_h < kMinTagHeight) tag_h = kMinTagHeight;
        const double preview = in.preview_on ? kPreviewHeight : 0;
        // Comes after the minimum height and may go below it: 30 rows on a screen 7200 high with
        // the preview on get (7200 - 1200 - 990) / 30 = 167, snapped to 165.
        if (rows * tag_h > scrH - 1200 - preview) tag_h = std::floor((scrH - 1200 - preview) / rows);
        if (tag_h < 0) tag_h = 0;
        if (tag_w < 0) tag_w = 0;
        tag_w = Snap(tag_w);
        tag_h = Snap(tag_h);

        if (win.height > kVerticalAllowance)
            area = {0, 30, win.width - kHorizontalAllowance, win.height - kVerticalAllowance};

        r.rows = rows;
        r.columns = columns;
        r.tag_width = tag_w;
        r.tag_height = tag_h;
        r.buttons.clear();
        r.buttons.reserve(static_cast<std::size_t>(rows) * columns);

        bool restart = false;
        for (int col = 1; col <= columns && !restart; ++col) {
            for (int row = 1; row <= rows; ++row) {
                Rect b{(col - 1) * tag_w, (row - 1) * tag_h, tag_w, tag_h};
                const double R = b.right(), B = b.bottom();
                // Both tests read r by reference, so they give a new answer once the main window
                // has grown.
                const auto too_wide = [&] { return R + 120 > r.main_width - 120; };
                const auto too_high = [&] { return B + 465 > r.main_height - toolbar - 465; };
                if (too_wide() || too_high()) {
                    if (!second_pass) {
                        // The main window grows to take the grid, once per layout.
                        if (r.main_state == WindowState::Minimized) r.main_state = WindowState::Normal;
                        const bool main_normal = r.main_state == WindowState::Normal;
                        // R + 240 is the smallest width at which too_wide turns false; the
                        // screen's width may still cut it below.
                        if (too_wide() && main_normal) r.main_width = R + 240;
                        if (too_high() && main_normal) {
                            const double h = B + 465 + toolbar + 465;
                            r.main_height = h <= scrH - 450 ? h : scrH - 450;
                        }
                        if (main_normal) {
                            r.main_width = std::min(r.main_width, scrW);
                            r.main_height = std::min(r.main_height, scrH);
                        }
                        // Still true when the screen limits the height or the main window is
                        // maximised. Automatic size is then dropped, and the next pass divides the
                        // window's height among the rows.
                        if (too_high()) {
                            r.auto_size = false;
                            r.auto_size_given_up = true;
                            r.force = false;
                        }
                        second_pass = true;
                        r.restarted = true;
                        restart = true;
                        break;
                    }
                    if (normal) win.height = r.main_height - toolbar - 465;
                    r.auto_size = false;
                    r.auto_size_given_up = true;
                }
                // The last row takes up a small gap or overlap at the bottom of the tag area.
                if (!r.auto_size && !r.force && row == rows) {
                    // With an area height of 6000 and B at 5500, d is 275 and the button grows by
                    // 275 - H; with d at -100 it shrinks by 115. A larger gap or overlap is left
                    // alone.
                    const double d = Round_even(area.height - B - 150 - 75);
                    if (d >= 1 && d < 400) b.height += d - H;
                    else if (d >= -399 && d < 0) b.height += d - 15;
                }
                r.buttons.push_back(b);
            }
        }
        if (!restart) break;
    }

    // The grid has at least one row and one column, so a last button exists; it is the bottom
    // right one and sets the area's size.
    const Rect& last = r.buttons.back();
    area.width = last.right() + 70;
    area.height = last.bottom() + H + 60;
    if (normal) win.width = area.width + kSideMargin + 50;
    if (normal) win.height = area.top + area.height + 390;
    if (in.preview_on) {
        // Needs the window width set just above, so it must stay after it.
        r.preview = {0, area.bottom() + 20, win.width - 2 * kSideMargin, kPreviewHeight};
        if (normal) win.height += kPreviewHeight + kBottomMargin - 30;
        r.preview_shown = true;
    }
    return r;
}

}  // namespace tagmap_layout
