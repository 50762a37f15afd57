#pragma once
// The due-item check of the calendar (see due_check.cpp) and its installation
// as the opening's and the minute refresh's hook.

void Calendar_check_expired_items(bool& open_calendar);
void Install_due_check();
