#include "startup/preferences.h"

#include "platform/module_state.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantList>
#include <cmath>
#include <limits>

#include "platform/clock.h"
#include "startup/collection_table.h"
#include "store/globals.h"
#include "store/numbers.h"
#include "store/session.h"
#include "store/utilities.h"

namespace preferences_module {
void reset() { preference_values_module::reset(); }
}  // namespace preferences_module
static const platform::ModuleReset preferencesReset{&preferences_module::reset};

namespace {

const char* const kKeys[] = {
    "global_search_auto_start", "sounds", "auto_dial_prefix", "lock_interval", "editor_extension", "font_size",
    "random_item_colcat_visible", "back_color", "random_item_special_color_effect",
    "random_item_special_fading_effect", "random_map_back_color", "random_map_transparent", "change_interval",
    "modulation_interval", "mind_mgt",
};

// The first stored value of each preference key, in one query.
QHash<QString, QString> readPreferenceValues() {
    QStringList keys;
    for (const char* key : kKeys) keys << QString::fromLatin1(key);
    return Get_general_params(keys);
}

// A stored text that reads as a number, by the rule of typed numbers
// (Number_from_text); anything else ("abc", "", "12abc") is no number.
bool numericValue(const QString& text, double& out) { return Number_from_text(text, out); }

// A stored whole number: to the nearest, an exact half to the even one; a value
// beyond the Long range is no number, so its preference keeps the default.
bool wholeNumber(const QString& text, long& out) {
    double v = 0;
    return numericValue(text, v) && Rounded_long(v, out);
}

// A stored Single above 0: the value must stay above 0 and finite once a Single
// ("1e-119" would become 0, "1e39" infinite); else the default stays.
bool positiveSingle(const QString& text, float& out) {
    double v = 0;
    if (!numericValue(text, v) || !(v > 0) || v > std::numeric_limits<float>::max()) return false;
    const float f = static_cast<float>(v);
    if (!(f > 0)) return false;
    out = f;
    return true;
}

bool isYes(const QString& v) { return v.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0; }

}  // namespace

void Load_general_preferences() {
    const QHash<QString, QString> values = readPreferenceValues();
    auto get = [&values](const char* key) { return values.value(QString::fromLatin1(key)); };
    double v = 0;

    GLB_open_start_maps = isYes(get("global_search_auto_start"));
    GLB_sounds_on = get("sounds").compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
    GLB_auto_dial_prefix = get("auto_dial_prefix");

    GLB_lock_interval = 180;
    long n = 0;
    if (numericValue(get("lock_interval"), v)) {
        if (v == 0) GLB_lock_interval = 0;
        else if (v < 30) GLB_lock_interval = 30;
        else if (Rounded_long(v, n)) GLB_lock_interval = n;  // beyond the Long range: the default
    }

    GLB_editor_extension = QStringLiteral("txt");
    if (!get("editor_extension").isEmpty()) GLB_editor_extension = get("editor_extension");

    GLB_font_size = 10;
    float size = 0;
    if (positiveSingle(get("font_size"), size) && size >= kLeastFontSize && size <= kLargestFontSize)
        GLB_font_size = size;

    GLB_random_item_colcat_visible = 0;
    if (wholeNumber(get("random_item_colcat_visible"), n)) GLB_random_item_colcat_visible = static_cast<int>(n);

    GLB_back_color = 0;
    // A colour is a Long: a value beyond that range keeps the default.
    if (numericValue(get("back_color"), v) && Rounded_long(v, n)) GLB_back_color = v;

    GLB_random_item_color_effect = 0;
    if (wholeNumber(get("random_item_special_color_effect"), n)) GLB_random_item_color_effect = static_cast<int>(n);

    GLB_random_item_fading_effect = 0;
    if (wholeNumber(get("random_item_special_fading_effect"), n)) GLB_random_item_fading_effect = static_cast<int>(n);

    GLB_random_map_back_color = 0;
    if (numericValue(get("random_map_back_color"), v) && Rounded_long(v, n)) GLB_random_map_back_color = v;

    GLB_random_map_transparent = 0;
    if (wholeNumber(get("random_map_transparent"), n)) GLB_random_map_transparent = static_cast<int>(n);

    GLB_change_interval = 3;
    positiveSingle(get("change_interval"), GLB_change_interval);

    GLB_modulation_interval = 160;
    positiveSingle(get("modulation_interval"), GLB_modulation_interval);

    Load_collection_renames();
    Load_collection_flags();

    GLB_mind_mgt = isYes(get("mind_mgt"));
}

QString Main_window_title(const QString& db_path, const QDateTime& now) {
    const QLocale locale;
    QString when = locale.toString(now.date(), QLocale::ShortFormat);
    if (now.time() != QTime(0, 0, 0)) {
        // The locale's own time form, of the current minute: without seconds.
        QString format = locale.timeFormat(QLocale::ShortFormat);
        format.remove(QRegularExpression(QStringLiteral("[^hHmaApP]?s+")));
        when += QLatin1Char(' ') + locale.toString(now.time(), format);
    }
    return GLB_product_short_name + QStringLiteral(" (") + Name_without_extension(db_path) + QStringLiteral(") ") + when;
}

const QStringList& Main_window_place_keys() {
    static const QStringList keys{QStringLiteral("mdiform_width"), QStringLiteral("mdiform_height"),
                                  QStringLiteral("mdiform_top"), QStringLiteral("mdiform_left")};
    return keys;
}
