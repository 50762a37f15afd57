/*
 * Parses text in the C locale and narrows doubles to the Long range. Both narrowing functions test
 * for a finite value and for the range before they cast, because casting an out-of-range double to
 * long is undefined.
 */
#include "store/numbers.h"

#include <QLocale>
#include <cmath>

bool Number_from_text(const QString& text, double& out) {
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0) t[comma] = QLatin1Char('.');
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool Rounded_long(double v, long& out) {
    if (!std::isfinite(v)) return false;
    const double r = std::nearbyint(v);
    if (r < static_cast<double>(kLongMin) || r > static_cast<double>(kLongMax)) return false;
    out = static_cast<long>(r);
    return true;
}

long Clamped_long(double v) {
    if (!std::isfinite(v)) return 0;
    const double t = std::trunc(v);
    if (t <= static_cast<double>(kLongMin)) return kLongMin;
    if (t >= static_cast<double>(kLongMax)) return kLongMax;
    return static_cast<long>(t);
}
