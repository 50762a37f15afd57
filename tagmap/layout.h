#pragma once
// The tag layout of a map window as a computation on twips: the grid's rows
// and columns, the button sizes, the place of every button, the sizes of the
// tag area, the preview box, the map window and (when the tags do not fit)
// the main window. The window (tagmap_window.cpp) measures the texts, hands
// the numbers in, and gives its widgets the result; nothing here touches a
// widget, so the rules are tested on their own.
//
// Button i (1-based) of a grid with r rows lies in column (i - 1) / r + 1 and
// row (i - 1) % r + 1: the grid fills column by column.

#include <QString>
#include <vector>

#include <QtGlobal>

namespace tagmap_layout {

// The state of a window as the layout sees it.
enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

// Fixed numbers of the layout, in twips.
inline constexpr double kPreviewHeight = 990;    // the preview box (1000 snapped to whole pixels)
inline constexpr double kSideMargin = 60;
inline constexpr double kBottomMargin = 60;
inline constexpr double kVerticalAllowance = 255;
inline constexpr double kHorizontalAllowance = 90;
inline constexpr double kAutoTagHeight = 300;
inline constexpr double kMinTagHeight = 195;     // 200 snapped to whole pixels
inline constexpr double kMaxPreviewLineWidth = 10000;

// The largest multiple of 15 twips not above the value.
double Snap(double value);

// Rounds to the nearest whole number, halves to the even one.
double Round_even(double value);

struct Rect {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
    bool operator==(const Rect&) const = default;
};

struct Input {
    // The map window (outer frame, in the main window's client area).
    Rect window;
    WindowState window_state = WindowState::Normal;
    // The smallest width the platform gives the window (read when it is not
    // maximised; a maximised window counts 0).
    double min_window_width = 0;
    bool preview_visible = false;  // the preview box shows now
    bool preview_on = false;       // the preview box is wanted
    Rect tag_area;                 // where the tag area stands now

    // The main window (outer size) and its toolbar.
    double main_width = 0;
    double main_height = 0;
    double toolbar_height = 0;
    WindowState main_state = WindowState::Normal;

    // The usable screen (less the taskbar) and the frame measures of start-up:
    // H, the frame height beyond 405 twips, and W, the smallest frame width.
    double screen_width = 0;
    double screen_height = 0;
    double frame_extra_height = 0;  // H
    double frame_width = 0;         // W

    int nr_columns = 1;  // 1..10
    int nr_items = 0;    // the tags, trailing fillers already dropped
    bool auto_size = false;
    bool force = false;

    // Measured text widths in twips: the window caption in bold Arial 10, the
    // caption of every tag (nr_items of them, in tag order), and the widest
    // line of the tags' contents (used with the preview box on).
    double title_width = 0;
    std::vector<double> caption_widths;
    double widest_preview_line = 0;
};

struct Result {
    bool laid_out = false;  // false for a minimised window: nothing changes
    int rows = 0;
    int columns = 0;
    double tag_width = 0;
    double tag_height = 0;
    double widest = 0;            // the widest caption of the last pass
    std::vector<Rect> buttons;    // rows x columns, in tag order
    Rect tag_area;
    Rect window;
    bool preview_shown = false;   // the preview box is shown under the grid
    Rect preview;
    // The main window after the layout grew or restored it.
    double main_width = 0;
    double main_height = 0;
    WindowState main_state = WindowState::Normal;
    // The tags did not fit into the main window: auto size is given up
    // ("#auto_size" becomes "0"); force is the caller's flag afterwards.
    bool auto_size_given_up = false;
    bool auto_size = false;
    bool force = false;
    bool restarted = false;  // the grid did not fit once and was laid out again
};

// The grid of the tag layout, from the current window and main window.
Result Build_panels(const Input& in);

// The rows of a grid of n tags in c columns (at least 1).
int Grid_rows(int nr_items, int nr_columns);

}  // namespace tagmap_layout
