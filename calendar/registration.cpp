/*
 * Connects the calendar window and its print window to the program by registering a factory for
 * each and installing a drop target.
 */
#include "calendar/registration.h"

#include "calendar/calendar_window.h"
#include "calendar/print_window.h"
#include "frame/view_registry.h"

namespace {

// The calendar takes a drag of another window released over it.
class TheCalendarDrop final : public CalendarDropTarget {
public:
    bool take_drop(const QPoint& global_pos) override { return Drop_on_calendar(global_pos); }
};

}  // namespace

void Register_calendar_view() {
    Register_view_factory(ViewKind::Calendar, [] { return static_cast<View*>(new f_calendar()); });
    Register_view_factory(ViewKind::PrintCalendar, [] { return static_cast<View*>(new f_print_calendar()); });
    // Static because its address is handed out and must stay valid after this function returns.
    static TheCalendarDrop drop;
    Install_calendar_drop_target(&drop);
}
