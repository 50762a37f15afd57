/*
 * Turns the stored texts of a map's parameters into numbers within bounds, and numbers back into
 * text. Columns_value and Interval_value rest on Integer_value, which rests on Numeric_value, so a
 * text without a number reaches them as 0 and gets their fallback. The static object at the end
 * registers the reset of the globals shared by the map windows.
 */
#include "tagmap/params.h"

#include <cmath>
#include <limits>

#include "platform/jet_sql.h"
#include "platform/module_state.h"
#include "tagmap/mouse.h"

namespace tagmap_params {

double Numeric_value(const QString& text) {
    return platform::jetVal(text);
}

int Integer_value(const QString& text) {
    // 2.5 gives 2 and 3.5 gives 4. The limits are tested before the cast, because converting a
    // double outside the range of int is undefined.
    const double v = std::nearbyint(Numeric_value(text));
    if (!std::isfinite(v)) return 0;
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

int Columns_value(const QString& text, bool present) {
    if (!present) return 1;
    const int n = Integer_value(text);
    return n < 1 || n > 10 ? 1 : n;
}

bool Auto_size_value(const QString& text, bool present) {
    return !present || text == QLatin1String("-1");
}

double Random_top(double main_height, double taskbar_height, double height, double rnd) {
    const float half = (static_cast<float>(main_height) - static_cast<float>(taskbar_height) - static_cast<float>(height)) / 2.0f;
    // With a main height of 12000, no taskbar and a height of 5000, half is 3500: rnd 0 gives 1501
    // and rnd 0.5 gives 2501.
    return std::floor(static_cast<float>(rnd) * 2000.0f) + (half - 2000.0f + 1.0f);
}

double Random_left(double main_width, double width, double rnd) {
    const float half = (static_cast<float>(main_width) - static_cast<float>(width)) / 2.0f;
    return std::floor(static_cast<float>(rnd) * 2000.0f) + (half - 2000.0f + 1.0f);
}

int Random_interval(double rnd) {
    return static_cast<int>(std::nearbyint(rnd * 500 + 1000));
}

int Interval_value(const QString& text) {
    const int ms = Integer_value(text);
    return ms >= 1 && ms <= 32767 ? ms : 0;
}

QString Number_text(double value) {
    // The bound keeps the cast well inside qint64; 5000.0 is stored as "5000" and 12.5 as "12.5".
    if (value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 10);
}

}  // namespace tagmap_params

namespace tagmap_module {
void reset() {
    GLB_double_random = 0;
    GLB_drag_copy = false;
    GLB_drag_map_slot = 0;
}
}  // namespace tagmap_module

static const platform::ModuleReset tagmapReset{&tagmap_module::reset};

