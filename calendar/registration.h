#pragma once
// Makes the calendar part of the program: the registry of views opens it
// through the factory registered here. Called once at program start (and by
// tests), before the calendar opens.

void Register_calendar_view();
