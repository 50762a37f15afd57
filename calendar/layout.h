#pragma once
// The calendar window's layout as a computation in twips: three bands one
// below the other (the expired and today lists, the month view with the day
// list and the day strip, the edit frame), widths that follow the window's
// width and list heights that follow its height, by screen class. The window
// applies the result to its widgets.

#include <QString>
#include <array>
#include <map>

struct CalendarBox {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

struct CalendarLayout {
    // The window's outer size after the layout.
    double window_width = 0;
    double window_height = 0;
    // The mark, category and filter fields are shown (not on the smallest screens).
    bool full_layout = true;
    // The day strip and histogram are shown (not on the smallest screens).
    bool strip_visible = true;
    // The controls by name, each relative to its frame: fra_exp_and_today
    // (Lab_exp, Lab_today, list_expired, list_today), fra_calendar (monthview,
    // List_calendar, fra_histo), fra_histo (the strip's labels), fra_edit
    // (the edit fields, their labels and the buttons); the frames relative
    // to the window.
    std::map<QString, CalendarBox> box;
    // The strip's day and count labels 1 to 40 (index 0 unused).
    std::array<CalendarBox, 41> lab_day{};
    std::array<CalendarBox, 41> lab_histo{};

    const CalendarBox& operator[](const QString& name) const;
};

// Design sizes that the layout keeps.
inline constexpr double kMonthViewWidth = 2520, kMonthViewHeight = 2370;
inline constexpr double kDayListHeight = 2400;
inline constexpr double kStripHeight = 495;
inline constexpr double kDayLabelHeight = 255;
inline constexpr double kListCaptionHeight = 195;
inline constexpr double kPickerHeight = 375;
inline constexpr double kButtonHeight = 300;

// Lays the window out from its outer size (W x H twips) and screen class.
// picker_width: the width the date fields took from the clock format;
// frame_extra_*: how much the system's window frame exceeds the classic one.
CalendarLayout Layout_calendar_form(double width, double height, int screen_class, double picker_width,
                                    int frame_extra_width, int frame_extra_height);
