/*
 * Places the calendar window's controls in one pass from top to bottom. The screen class picks a
 * set of constants, the outer size is fixed or raised to a minimum, and each band takes its top
 * from the bottom of the one above. Later boxes are read off earlier ones, so the order of the
 * steps matters. The window's final size comes last, from the edit frame's far corner, and can
 * differ from the size passed in.
 */
#include "calendar/layout.h"

#include <cmath>

namespace {

// Rounds down to a multiple of 15, so the result is never more than v: 268.3 becomes 255.
double snap(double v) {
    return std::floor(v / 15.0) * 15.0;
}

// The rows in constsOf fill these fields by position. list_base is the list height at hmin, e the
// extra height of the edit frame.
struct Consts {
    double wmin, hmin, band_margin, list_base, day_scale_num, day_scale_den, e, button;
};

Consts constsOf(int screen_class) {
    switch (screen_class) {
    case 1: return {9335, 5650, 235, 700, 208, 9335, 0, 1080};
    case 2: return {10735, 7295, 355, 1250, 240, 10735, 550, 1200};
    default: return {10735, 8655, 355, 1660, 240, 10735, 1190, 1200};
    }
}

}  // namespace

// An unknown name gives an all-zero box and adds nothing to the map.
const CalendarBox& CalendarLayout::operator[](const QString& name) const {
    static const CalendarBox none;
    const auto it = box.find(name);
    return it == box.end() ? none : it->second;
}

CalendarLayout Layout_calendar_form(double W, double H, int screen_class, double picker_width, int frame_extra_width,
                                    int frame_extra_height) {
    const Consts k = constsOf(screen_class);
    const bool small = screen_class == 1;
    // 1. The window's size.
    if (small) {
        W = k.wmin;
        H = k.hmin;
    } else {
        // With H at least hmin the lists are never lower than list_base, and with W at least wmin
        // the gaps between the buttons stay positive.
        if (H < k.hmin) H = k.hmin;
        if (W < k.wmin) W = k.wmin;
    }
    CalendarLayout L;
    auto& b = L.box;
    // 2. The smallest screens show no mark, category or filter fields.
    L.full_layout = !small;
    const double F = W - k.band_margin;
    const double lists_height = k.list_base + (H - k.hmin);
    // In class 2 a width of 10735 gives 240 a day, and 12000 gives 268.3, cut to 255: the days
    // widen in steps, the lists smoothly.
    const double D = snap(k.day_scale_num * W / k.day_scale_den);
    const double e = k.e;
    const double B = k.button;

    // 3. Band 1: the expired and today lists.
    b[QStringLiteral("Lab_exp")] = {0, 30, 0, kListCaptionHeight};
    b[QStringLiteral("Lab_today")] = {0, 30, 0, kListCaptionHeight};
    // References into a std::map stay valid when entries are added, so expired can still be read
    // after list_today is inserted.
    CalendarBox& expired = b[QStringLiteral("list_expired")];
    expired = {90, b[QStringLiteral("Lab_exp")].bottom() + 30, (F - 30) / 2 - 660, lists_height};
    CalendarBox& today = b[QStringLiteral("list_today")];
    // The right edge comes to F - 170 at any width, as does that of List_calendar below. With F =
    // 10380, expired is 4515 wide and today 5515.
    today = {expired.right() + 90, expired.top, F - expired.width - 350, lists_height};
    b[QStringLiteral("Lab_exp")].left = expired.left;
    b[QStringLiteral("Lab_exp")].width = expired.width;
    b[QStringLiteral("Lab_today")].left = today.left;
    b[QStringLiteral("Lab_today")].width = today.width;
    const CalendarBox band1{75, 90, F, expired.bottom() + 60};
    b[QStringLiteral("fra_exp_and_today")] = band1;

    // 4. Band 2: the month view, the day list and the strip.
    CalendarBox band2{75, band1.bottom() + 90, F, 0};
    const CalendarBox month{60, 60, kMonthViewWidth, kMonthViewHeight};
    b[QStringLiteral("monthview")] = month;
    b[QStringLiteral("List_calendar")] = {month.right() + 60, month.top + 30, F - month.width - 290, kDayListHeight};
    CalendarBox histo{month.left, month.bottom() + 60, 0, kStripHeight};

    // 5. The day strip.
    const CalendarBox day_expired{-30, 0, 1.5 * D, kDayLabelHeight};
    b[QStringLiteral("Lab_day_expired")] = day_expired;
    b[QStringLiteral("Lab_histo_expired")] = {day_expired.left, day_expired.bottom(), day_expired.width,
                                              kStripHeight - day_expired.height};
    for (int i = 1; i <= 40; ++i) {
        // Day 1 starts at the end of the expired label, rounded down: with D = 255 that label ends
        // at 352.5 and day 1 starts at 345. D is already a multiple of 15, so the day labels touch
        // without gaps.
        const double left = snap(day_expired.right() + (i - 1) * D);
        L.lab_day[static_cast<size_t>(i)] = {left, 0, snap(D), kDayLabelHeight};
        L.lab_histo[static_cast<size_t>(i)] = {left, kDayLabelHeight, snap(D), kStripHeight - kDayLabelHeight};
    }
    const CalendarBox day_more{L.lab_day[40].right(), 0, 1.5 * D, kDayLabelHeight};
    b[QStringLiteral("lab_day_more")] = day_more;
    const CalendarBox histo_more{day_more.left, day_more.bottom(), day_more.width, kStripHeight - kDayLabelHeight};
    b[QStringLiteral("lab_histo_more")] = histo_more;
    histo.width = histo_more.right();

    // 6. The height of band 2; the edit frame below it.
    if (small) {
        // The band ends where the strip would begin, 2490 high instead of 3105, and the edit frame
        // moves up.
        band2.height = histo.top;
        L.strip_visible = false;
    } else {
        band2.height = histo.bottom() + 120;
    }
    b[QStringLiteral("fra_histo")] = histo;
    b[QStringLiteral("fra_calendar")] = band2;
    CalendarBox edit{75, band2.bottom() + 90, F, 1605 + e};

    // 7. The edit frame: title and expiry.
    b[QStringLiteral("lab_title")] = {60, 120, 240, kListCaptionHeight};
    b[QStringLiteral("t_item_title")] = {345, 75, small ? 8650 : F - 240 - 240, 360};
    CalendarBox date_exp{90, 0, picker_width, kPickerHeight};
    CalendarBox lab_date_exp{90, 0, picker_width, kListCaptionHeight};
    CalendarBox date_rem = date_exp;
    CalendarBox lab_date_rem = lab_date_exp;
    // 8. The dates: side by side on the smallest screens, else one below the other.
    if (small) {
        lab_date_exp.top = 550;
        lab_date_rem.top = 550;
        date_exp.top = lab_date_exp.bottom();
        date_rem.top = lab_date_exp.bottom();
        date_rem.left = date_exp.right() + 200;
        lab_date_rem.left = date_rem.left;
    } else {
        // With e = 550 the four tops are 470, 665, 1040 and 1235.
        lab_date_exp.top = e - 80;
        date_exp.top = lab_date_exp.bottom();
        lab_date_rem.top = date_exp.bottom();
        date_rem.top = lab_date_rem.bottom();
        date_rem.left = date_exp.left;
        lab_date_rem.left = date_exp.left;
    }
    b[QStringLiteral("t_date_exp")] = date_exp;
    b[QStringLiteral("lab_date_exp")] = lab_date_exp;
    b[QStringLiteral("t_date_rem")] = date_rem;
    b[QStringLiteral("lab_date_rem")] = lab_date_rem;

    // 9. Mark and category beside the expiry, their filters beside the reminder.
    constexpr double look_width = 240;
    // Each box starts from the one before it, so a wider picker pushes the whole row to the right.
    // The smallest screens get these boxes too, but there the filters land on the mark and
    // category themselves: the caller must heed full_layout.
    const CalendarBox lab_mark{date_exp.right() + 90, lab_date_exp.top, 500, kListCaptionHeight};
    const CalendarBox t_mark{lab_mark.left, date_exp.top, 500, date_exp.height};
    const CalendarBox look_mark{t_mark.right(), t_mark.top + 30, look_width, t_mark.height - 15};
    const CalendarBox lab_cat{look_mark.right() + 90, lab_date_exp.top, 1400, kListCaptionHeight};
    const CalendarBox t_cat{lab_cat.left, date_exp.top, 1400, date_exp.height};
    const CalendarBox look_cat{t_cat.right(), t_cat.top + 30, look_width, t_cat.height - 15};
    b[QStringLiteral("lab_mark")] = lab_mark;
    b[QStringLiteral("t_mark")] = t_mark;
    b[QStringLiteral("look_mark")] = look_mark;
    b[QStringLiteral("lab_cat")] = lab_cat;
    b[QStringLiteral("t_cat")] = t_cat;
    b[QStringLiteral("look_cat")] = look_cat;
    b[QStringLiteral("lab_mark_filter")] = {lab_mark.left, lab_date_rem.top, lab_mark.width, kListCaptionHeight};
    b[QStringLiteral("t_mark_filter")] = {t_mark.left, date_rem.top, t_mark.width, date_rem.height};
    b[QStringLiteral("look_mark_filter")] = {look_mark.left, date_rem.top + 30, look_width, date_rem.height - 15};
    b[QStringLiteral("lab_cat_filter")] = {lab_cat.left, lab_date_rem.top, lab_cat.width, kListCaptionHeight};
    b[QStringLiteral("t_cat_filter")] = {t_cat.left, date_rem.top, t_cat.width, date_rem.height};
    b[QStringLiteral("look_cat_filter")] = {look_cat.left, date_rem.top + 30, look_width, date_rem.height - 15};

    // 10. The content and the frame's height.
    CalendarBox lab_content{0, 450, 540, kListCaptionHeight};
    lab_content.left = (L.full_layout ? look_cat.right() : date_rem.right()) - 500;
    b[QStringLiteral("lab_content")] = lab_content;
    const double content_left = lab_content.right() + 15;
    // The field ends at 1115 + e, 85 above the buttons, whatever e is.
    b[QStringLiteral("t_item_content")] = {content_left, lab_content.top + 50, F - content_left - 150, 615 + e};
    b[QStringLiteral("fra_edit")] = edit;

    // 11. The buttons, one row.
    const double g = std::nearbyint((F - 8 * B) / 9);
    double left = g - 30;
    for (const char* name : {"b_add", "b_edit", "b_save", "b_delete", "b_done", "b_zoom", "b_find", "b_cancel"}) {
        b[QString::fromLatin1(name)] = {left, 1200 + e, B, kButtonHeight};
        left += B + g;
    }

    // 12. The window fits what was placed.
    L.window_height = edit.bottom() + 400 + 30 + frame_extra_height;
    L.window_width = edit.right() + 160 + frame_extra_width;
    return L;
}
