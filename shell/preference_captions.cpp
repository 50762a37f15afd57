/*
 * Builds the menu captions that show a preference's present value, with numbers going through one
 * shared format.
 */
#include "shell/preference_captions.h"

#include "store/utilities.h"

QString Preference_number_text(double v) { return QString::number(v, 'g', 7); }

QString Font_size_caption(double size) {
    return QStringLiteral("Font size (now = ") + Preference_number_text(size) + QLatin1Char(')');
}

QString Editor_extension_caption(const QString& extension) {
    // Qt menus take a single "&" as a shortcut mark and do not show it, so typed text goes through
    // Double_ampersands.
    return QStringLiteral("Preferred word processor extension (now = ") + Double_ampersands(extension) + QLatin1Char(')');
}

QString Random_interval_caption(double seconds) {
    return QStringLiteral("Interval of random item change (now = ") + Preference_number_text(seconds) +
           QStringLiteral(" secs)");
}

QString Auto_dial_prefix_caption(const QString& prefix) {
    return QStringLiteral("Change auto-dial prefix (now = ") + Double_ampersands(prefix) + QLatin1Char(')');
}

