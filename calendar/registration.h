#pragma once
// Makes the calendar part of the program: the registry of views opens it
// through the factory registered here, and a drag of another window released
// over it reaches the drop target installed here. Called once at program start (and by
// tests), before the calendar opens.

void Register_calendar_view();
