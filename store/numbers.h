#pragma once
// Numbers that come from outside the program: typed into a box, stored as
// preference text or read from a settings file. One rule reads them all, and
// conversions to whole numbers are checked against the range they can hold.

#include <QString>

// A number as text: blanks around it are allowed and the first comma is the
// decimal mark ("2,5" is 2.5, "1,000" is 1); no digit grouping, nothing else
// ("abc", "", "12abc", "1.000,5"). False when it is no finite number.
bool Number_from_text(const QString& text, double& out);

// The range of a Long: the whole numbers that settings, preferences and the
// program's counters hold.
inline constexpr long kLongMin = -2147483647L - 1;
inline constexpr long kLongMax = 2147483647L;

// A number rounded to a whole Long, an exact half to the even one. False (and
// out untouched) when the result is out of the Long range or v is not finite.
bool Rounded_long(double v, long& out);
// A number cut to a whole number toward zero and clamped to the Long range
// (0 when not finite).
long Clamped_long(double v);
