// The month view, the day strip and the busy days: colours of the strip and
// of the chosen day, the bold days and the counts per day, clicks on the
// strip, the day searches, and the month view's events.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTextCharFormat>
#include <algorithm>

#include "calendar/calendar_rules.h"
#include "calendar/calendar_window.h"
#include "frame/messages.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "store/calendar_rows.h"
#include "store/trace.h"

namespace {
// Packed with blue in the high byte and red in the low one: 0xFFFFC0 is full blue, full green and
// less red, hence light cyan.
constexpr long kLightGreen = 0xC0FFC0, kLightCyan = 0xFFFFC0, kDarkOrange = 0x0040C0;

void setLabelFont(QLabel* l, bool bold, bool italic) {
    QFont f = l->font();
    f.setBold(bold);
    f.setItalic(italic);
    l->setFont(f);
}
}  // namespace

// ---- The month view widget -----------------------------------------------------------------

CalendarMonthView::CalendarMonthView(QWidget* parent) : QCalendarWidget(parent) {
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    // Six weeks of two-digit days in the month view's small square.
    QFont f = font();
    f.setPointSizeF(std::min(f.pointSizeF(), 8.0));
    setFont(f);
    setFocusPolicy(Qt::ClickFocus);
    // Finds the inner table by the object name Qt gives it. If a Qt build names it otherwise, the
    // pointer is null and setDayAreaColor does nothing.
    day_area_ = findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    if (day_area_) {
        day_area_->setFocusPolicy(Qt::ClickFocus);
        day_area_->setAutoFillBackground(true);
    }
    setDayAreaColor(0xC0FFC0);
}

// Cells count from 1, so cell 1 is the first day drawn and cell 42 the last of the six weeks,
// often days of the neighbouring months.
QDate CalendarMonthView::cell(int j) const {
    return Calendar_first_cell(yearShown(), monthShown(), firstWeekday()).addDays(j - 1);
}

void CalendarMonthView::setBold(const QDate& day, bool bold) {
    // Starts from the day's present format, so that only the weight changes.
    QTextCharFormat f = dateTextFormat(day);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    setDateTextFormat(day, f);
}

bool CalendarMonthView::isBold(const QDate& day) const {
    return dateTextFormat(day).fontWeight() >= QFont::Bold;
}

void CalendarMonthView::clearBold() {
    // A null date makes Qt drop the formats of all dates at once, not only the weight.
    setDateTextFormat(QDate(), QTextCharFormat());
}

void CalendarMonthView::setDayAreaColor(long packed) {
    if (!day_area_) return;
    QPalette p = day_area_->palette();
    p.setColor(QPalette::Base, platform::colorFromPacked(packed));
    day_area_->setPalette(p);
}

// Turns Qt's numbering into one where 1 is Sunday and 7 Saturday: Qt's 7 gives 1, its 1 (Monday)
// gives 2, its 6 gives 7.
int CalendarMonthView::firstWeekday() const {
    const int qt = firstDayOfWeek();  // 1 Monday ... 7 Sunday
    return qt == 7 ? 1 : qt + 1;
}

void CalendarMonthView::setFirstWeekday(int day) {
    // Values outside 1 to 7 fall back to 2, Monday. The conversion below reverses firstWeekday: 1
    // gives Qt's 7 and 2 gives its 1.
    if (day < 1 || day > 7) day = 2;
    setFirstDayOfWeek(static_cast<Qt::DayOfWeek>(day == 1 ? 7 : day - 1));
}

// ---- The chosen day ----------------------------------------------------------------------------

QDate f_calendar::Selected_day() const {
    return monthview->selectedDate();
}

void f_calendar::Set_selected_day(const QDate& day) {
    // With the signals held, monthview_SelChange does not run. Callers that choose a new day
    // therefore set VL_shown_day, the colours and the list themselves.
    const QSignalBlocker block(monthview);
    monthview->setSelectedDate(day);
    monthview->setCurrentPage(day.year(), day.month());
}

void f_calendar::Fill_day_strip() {
    const QDate today = platform::now().date();
    // Label 1 is today and label 40 is 39 days ahead; the strip's labels count from 1 throughout.
    for (int i = 1; i <= 40; ++i) {
        CalendarStripLabel* l = Lab_day[static_cast<size_t>(i)];
        l->setBackColor(Calendar_strip_color(i, today));
        l->setText(QString::number(today.addDays(i - 1).day()));
    }
}

// Clears all counts and bold days, brings the kept dates up to date if needed, then marks the
// strip and the visible month from them.
void f_calendar::Mark_busy_days() {
    for (int i = 1; i <= 40; ++i) Lab_histo[static_cast<size_t>(i)]->clear();
    Lab_histo_expired->clear();
    lab_histo_more->clear();
    monthview->clearBold();
    // The dates of the days are read again only when the file may have
    // changed: the opening lays the window out and builds its views, each
    // marking the days.
    const ItemStoreStamp mark = Read_item_store_stamp();
    // A read prepared beforehand is used once, as the move empties the member. It brings its own
    // stamp; if the file has changed since, the comparison below still leads to a fresh read.
    if (const std::unique_ptr<Calendar_busy_days_read> read = std::move(busy_days_read_)) {
        // Reset before take, so that an exception there does not leave the old dates passing as
        // current.
        busy_days_mark_ = {};
        busy_days_ = read->take();
        busy_days_mark_ = busy_days_read_mark_;
    }
    if (mark != busy_days_mark_) {
        busy_days_mark_ = {};  // nothing kept if the read fails
        busy_days_ = Calendar_busy_days();
        busy_days_mark_ = mark;
    }
    if (busy_days_.empty()) return;
    const CalendarBusyCounts c =
        Count_busy_days(busy_days_, platform::now().date(), monthview->cell(1), monthview->cell(42));
    for (const QDate& d : c.bold) monthview->setBold(d, true);
    if (GLB_trace) {
        QStringList days;
        for (const QDate& d : c.bold) days << d.toString(Qt::ISODate);
        Write_trace(QStringLiteral("calendar bold days: ") + days.join(QLatin1Char(' ')));
    }
    auto caption = [](int n) { return n > 0 ? QString::number(n) : QString(); };
    // The counts are indexed from 0 and the labels from 1, so label 1, today, shows strip[0]. A
    // count of 0 gives an empty label.
    for (int i = 1; i <= 40; ++i) Lab_histo[static_cast<size_t>(i)]->setText(caption(c.strip[static_cast<size_t>(i - 1)]));
    Lab_histo_expired->setText(caption(c.expired));
    lab_histo_more->setText(caption(c.more));
}

void f_calendar::Color_selected_day() {
    const long colour = Selected_day() == platform::now().date() ? kLightGreen : kLightCyan;
    monthview->setDayAreaColor(colour);
    List_calendar->setBackColor(colour);
    Highlight_day_strip();
}

void f_calendar::Highlight_day_strip() {
    if (VL_loading) return;
    // Every label goes back to plain first, since the one highlighted before is not remembered.
    for (int i = 1; i <= 40; ++i) {
        CalendarStripLabel* l = Lab_day[static_cast<size_t>(i)];
        setLabelFont(l, false, false);
        l->setForeColor(0);
    }
    for (CalendarStripLabel* l : {Lab_day_expired, lab_day_more}) {
        setLabelFont(l, false, false);
        l->setForeColor(0);
    }
    // Position on the strip, with today as 1. Yesterday gives 0 and lights the expired label, 39
    // days ahead gives 40, the last day label, and 40 days ahead gives 41, the label for later
    // days.
    const qint64 k = platform::now().date().daysTo(Selected_day()) + 1;
    if (k < 1) {
        Lab_day_expired->setForeColor(kDarkOrange);
        setLabelFont(Lab_day_expired, true, false);
    } else if (k <= 40) {
        CalendarStripLabel* l = Lab_day[static_cast<size_t>(k)];
        setLabelFont(l, true, true);
        l->setForeColor(kDarkOrange);
    } else {
        lab_day_more->setForeColor(kDarkOrange);
        setLabelFont(lab_day_more, true, false);
    }
}

// ---- Day searches -----------------------------------------------------------------------------

void f_calendar::Show_day(const QDate& day) {
    // The selection is set without signals, so the steps of monthview_SelChange follow by hand.
    // The colouring must come after it, because it asks Selected_day.
    Set_selected_day(day);
    VL_shown_day = day;
    Color_selected_day();
    Build_calendar_list(QDateTime(day, QTime(0, 0)), QStringLiteral("calendar"));
    Mark_busy_days();
}

void f_calendar::Show_next_free_day() {
    const QDate d = Selected_day();
    Show_day(Calendar_next_free_day(d, Calendar_expiry_days_from(d.addDays(1))));
}

void f_calendar::Show_previous_free_day() {
    const QDate d = Selected_day();
    Show_day(Calendar_previous_free_day(d, Calendar_expiry_days_before(d)));
}

void f_calendar::Show_next_occupied_day() {
    // Starts the day after the chosen one, so that repeating the command moves on instead of
    // finding the same day.
    const std::vector<QDate> days = Calendar_expiry_days_from(Selected_day().addDays(1), 1);
    if (days.empty()) {
        platform::msgBox(QStringLiteral("No day found."), platform::Buttons::Ok, platform::Icon::None,
                         QStringLiteral("Show next day occupied"));
        return;
    }
    Show_day(days.front());
}

void f_calendar::Show_previous_occupied_day() {
    const std::vector<QDate> days = Calendar_expiry_days_before(Selected_day(), 1);
    if (days.empty()) {
        platform::msgBox(QStringLiteral("No day found."), platform::Buttons::Ok, platform::Icon::None,
                         QStringLiteral("Show previous day occupied"));
        return;
    }
    Show_day(days.front());
}

void f_calendar::m_select_today_Click() {
    if (!monthview->isEnabled()) return;
    const QDate today = platform::now().date();
    Set_selected_day(today);
    VL_shown_day = today;
    Color_selected_day();
    Build_calendar_list(QDateTime(today, QTime(0, 0)), QStringLiteral("calendar"));
    Focus_list(List_calendar);
}

void f_calendar::Strip_click(int index) {
    // Index 1 is today, so index 8 is the day one week ahead.
    const QDate day = platform::now().date().addDays(index - 1);
    Set_selected_day(day);
    Color_selected_day();
    Build_calendar_list(QDateTime(day, QTime(0, 0)), QStringLiteral("calendar"));
    VL_shown_day = day;
    // The day list gains the focus anew, as after the month view had it: its
    // first line is shown also when the list kept the focus from the day before.
    const bool kept_focus = QApplication::focusWidget() == List_calendar;
    Focus_list(List_calendar);
    // A widget that already has the focus gets no new focus event. The rebuild has cleared the
    // selection, and this call selects the first line again.
    if (kept_focus) List_GotFocus(QStringLiteral("calendar"));
    Mark_busy_days();
    Highlight_day_strip();
}

// ---- The strip's keys ------------------------------------------------------------------------------

CalendarStripLabel* f_calendar::Strip_day(int index) const {
    // Maps the 42 positions of the key mark: 0 is the expired label, 1 to 40 are the days, 41 is
    // the label for later days.
    if (index <= 0) return Lab_day_expired;
    if (index >= 41) return lab_day_more;
    return Lab_day[static_cast<size_t>(index)];
}

void f_calendar::Strip_focus(bool in) {
    if (strip_mark_ >= 0) Strip_day(strip_mark_)->setKeyMark(false);
    strip_mark_ = -1;
    if (!in) return;
    // A strip_mark_ of -1 means no mark. Days beyond the strip are held to its ends: a day last
    // week gives 0, one 60 days ahead gives 41. The clamp works on the 64-bit value, before it is
    // narrowed to int.
    strip_mark_ = static_cast<int>(std::clamp<qint64>(platform::now().date().daysTo(Selected_day()) + 1, 0, 41));
    Strip_day(strip_mark_)->setKeyMark(true);
}

// Returns true when the key was used. The arrows stop at 0 and 41 and do not wrap round.
bool f_calendar::Strip_key(int key) {
    constexpr int kReturn = 13, kSpace = 32, kLeft = 37, kRight = 39;
    if (strip_mark_ < 0) return false;
    if (key == kLeft || key == kRight) {
        Strip_day(strip_mark_)->setKeyMark(false);
        strip_mark_ = std::clamp(strip_mark_ + (key == kLeft ? -1 : 1), 0, 41);
        Strip_day(strip_mark_)->setKeyMark(true);
        return true;
    }
    if (key != kReturn && key != kSpace) return false;
    // Copied first, because the action can move the focus away, and losing it sets strip_mark_ to
    // -1.
    const int index = strip_mark_;
    // The two ends stand for a range, not for one day, so they search for the nearest day with
    // items before or after the chosen one.
    if (index == 0) Show_previous_occupied_day();
    else if (index == 41) Show_next_occupied_day();
    else Strip_click(index);
    return true;
}

// ---- Month view events ---------------------------------------------------------------------------

void f_calendar::monthview_DateClick(const QDate& date) {
    if (List1->isVisible()) List1->hide();
    bool ignored = true;
    Check_save(true, ignored);
    if (b_save->isEnabled()) return;  // the pending edit stays: no other day
    // Runs for a click on the day already shown as well, which monthview_SelChange passes over, so
    // such a click rebuilds the list.
    Build_calendar_list(QDateTime(date, QTime(0, 0)), QStringLiteral("calendar"));
    Focus_list(List_calendar);
    if (List_calendar->ListCount() == 0) Clear_calendar_edit_frame();
}

void f_calendar::monthview_SelChange(const QDate& start) {
    // VL_shown_day is the last day accepted. Besides ending the call here when nothing changed, it
    // is the day to go back to when a save fails.
    if (start == VL_shown_day) return;
    bool ignored = true;
    Check_save(true, ignored);
    if (b_save->isEnabled()) {
        // Set_selected_day holds the signals, so going back does not start this handler again.
        Set_selected_day(VL_shown_day);  // the pending edit stays: no other day
        return;
    }
    Color_selected_day();
    // Another month (or the same month of another year) shows other cells.
    if (start.month() != VL_shown_day.month() || start.year() != VL_shown_day.year()) Timer1->setEnabled(true);
    // Has to follow the comparison of months, which needs the day shown before.
    VL_shown_day = start;
    Build_calendar_list(QDateTime(start, QTime(0, 0)), QStringLiteral("calendar"));
    Highlight_day_strip();
}

void f_calendar::monthview_GotFocus() {
    // Entering the month view saves a pending edit before another day can be chosen with it.
    bool ignored = true;
    Check_save(true, ignored);
    monthview->setDayAreaColor(Selected_day() == platform::now().date() ? kLightGreen : kLightCyan);
}

void f_calendar::monthview_LostFocus() {
    monthview->setDayAreaColor(Selected_day() == platform::now().date() ? kLightGreen : kLightCyan);
}

void f_calendar::Timer1_Timer() {
    // Switched off first, so each start marks the days once. monthview_SelChange starts it on a
    // change of month, which leaves the marking until after that handler.
    Timer1->setEnabled(false);
    Mark_busy_days();
}
