#pragma once
// The parameters a map keeps between runs (rows of map_params under the map
// name): its window's place and size, its columns, auto size, start map,
// child maps and automatic selection. The rules that turn the stored texts
// into values are here, without any window; the window reads and writes them
// in params.cpp.

#include <QString>

// The double random selection, shared by all maps: the map loaded or
// switched last decides it, every map writes it when it saves.
inline int GLB_double_random = 0;

namespace tagmap_params {

// Keys of map_params.
inline const QString kStartMap = QStringLiteral("#start_map");
inline const QString kAutoSize = QStringLiteral("#auto_size");
inline const QString kHeight = QStringLiteral("#height");
inline const QString kWidth = QStringLiteral("#width");
inline const QString kTop = QStringLiteral("#top");
inline const QString kLeft = QStringLiteral("#left");
inline const QString kNrColumns = QStringLiteral("#nr_columns");
inline const QString kRandom = QStringLiteral("#randomico");
inline const QString kDoubleRandom = QStringLiteral("#double_random");
inline const QString kOpenChildMaps = QStringLiteral("#open_child_topics");
inline const QString kInterval = QStringLiteral("#intervallo");
inline const QString kAutom = QStringLiteral("#autom");

inline constexpr double kDefaultHeight = 5000;
inline constexpr double kDefaultWidth = 2000;
// A window whose top is exactly this does not store its place.
inline constexpr double kUnplacedTop = 45000;

// The leading number of a text ("." as decimal point); 0 when none.
double Numeric_value(const QString& text);
// The numeric value rounded to the nearest whole number, halves to even.
int Integer_value(const QString& text);
// "#nr_columns": the integer value; below 1 or above 10 gives 1.
int Columns_value(const QString& text, bool present);
// "#auto_size": on without a row, else only for "-1".
bool Auto_size_value(const QString& text, bool present);
// The place of a window without a stored place: up to 1999 twips above (or
// left of) the middle of the main window, rnd in [0, 1).
double Random_top(double main_height, double taskbar_height, double height, double rnd);
double Random_left(double main_width, double width, double rnd);
// The automatic selection's interval without a stored one: 1000..1500 ms.
int Random_interval(double rnd);
// "#intervallo": the integer value when it is an interval the map can run
// (1..32767 ms, what the frequency command accepts); 0 otherwise (negative,
// too long, no number), which then takes the random default.
int Interval_value(const QString& text);
// A number as the parameter stores it (whole numbers without a fraction,
// others with "." as the decimal point).
QString Number_text(double value);

}  // namespace tagmap_params

namespace tagmap_module {
void reset();  // the variables the map windows share
}
