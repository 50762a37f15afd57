#pragma once
// What the storm window's files share: the clock of the input times, the
// random draws, a tag's item number and the conversion of a mouse position.
// For the window's own files only.

#include <QPointF>
#include <QRandomGenerator>
#include <cmath>

#include "platform/clock.h"
#include "platform/twips.h"
#include "storm/storm_rules.h"
#include "storm/storm_window.h"
#include "store/preference_values.h"

namespace storm_window {

// Seconds of the monotonic clock: the times of the user's input.
inline double Now() {
    return platform::monotonicMs() / 1000.0;
}

// A uniform draw in [0, 1).
inline double Rnd() {
    return QRandomGenerator::global()->generateDouble();
}

// A whole number 1..n drawn at random.
inline int Draw(int n) {
    return static_cast<int>(std::floor(n * Rnd())) + 1;
}

// The item number a tag stands for: the number its tag text begins with (0 for none).
inline qint64 Item_nr_of_tag(const StormTag* label) {
    return label ? static_cast<qint64>(storm::Leading_number(label->Tag)) : 0;
}

// A position in pixels as twips.
inline QPointF Twips(QPointF pixels) {
    return {pixels.x() * platform::twipsPerPixel(), pixels.y() * platform::twipsPerPixel()};
}

// The tags' usual font size: the preferred one (the preferences keep it
// within the sizes the font command offers).
inline double Base_font_size() {
    return GLB_font_size > 0 ? GLB_font_size : 10;
}

}  // namespace storm_window
