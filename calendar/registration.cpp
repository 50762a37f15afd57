#include "calendar/registration.h"

#include "calendar/calendar_window.h"
#include "calendar/due_check.h"
#include "calendar/print_window.h"
#include "frame/view_registry.h"

void Register_calendar_view() {
    Register_view_factory(ViewKind::Calendar, [] { return static_cast<View*>(new f_calendar()); });
    Register_view_factory(ViewKind::PrintCalendar, [] { return static_cast<View*>(new f_print_calendar()); });
    Install_due_check();
    Install_calendar_drop([](const QPoint& global_pos) { return Drop_on_calendar(global_pos); });
}
