#pragma once
// A look at each error before Show_error shows "Error <n> - <description>":
// a filter that told the user in its own words (a database file another
// program took away) returns true, and the engine's text is not shown.

#include <QString>

using Error_message_filter = bool (*)(long number, const QString& description);
void Set_error_message_filter(Error_message_filter filter);
