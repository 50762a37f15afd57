#pragma once
// The due-item check of the calendar (see due_check.cpp), which the opening
// and the minute refresh run through the start-up's hooks.

void Calendar_check_expired_items(bool& open_calendar);
// The check, then an open calendar carried over midnight.
void Calendar_due_check(bool& open_calendar);
