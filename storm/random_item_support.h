#pragma once
// What the random item window's files share: the program's services they
// call, the random draw, the clock of the quick clicks, twips and pixels, and
// the labels' colours and fonts. For the window's own files only.

#include <QLabel>
#include <QRandomGenerator>
#include <QTime>

#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/pictures.h"
#include "startup/main_window.h"
#include "startup/preference_commands.h"
#include "store/collections.h"
#include "store/commands.h"
#include "store/globals.h"
#include "store/hot_keys.h"
#include "store/item_running.h"
#include "store/map_names.h"
#include "store/preference_values.h"
#include "store/random_views.h"
#include "store/session.h"
#include "store/trace.h"
#include "store/utilities.h"
#include "store/view_placement.h"
#include "store/view_registry.h"
#include "store/viewer_services.h"

namespace random_item_window {

// A press and release within this time is a click, not a drag.
inline constexpr double kClickSeconds = 0.3;
inline constexpr int kDefaultChangeMs = 3000;

// A uniform draw in [0, 1).
inline double rnd() {
    return QRandomGenerator::global()->generateDouble();
}

inline double secondsSinceMidnight() {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

inline int px(double twips) {
    return platform::twipsToPixels(twips);
}
inline double tw(int pixels) {
    return platform::pixelsToTwips(pixels);
}

// A label on a background of its own, in black.
inline void setLabelColours(QLabel* label, long back) {
    QPalette p = label->palette();
    p.setColor(QPalette::Window, platform::colorFromPacked(back));
    p.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(p);
    label->setAutoFillBackground(true);
}

inline void setLabelFont(QLabel* label, double points, bool bold) {
    QFont f = label->font();
    f.setPointSizeF(points);
    f.setBold(bold);
    label->setFont(f);
}

}  // namespace random_item_window
