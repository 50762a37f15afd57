#include "startup/preferences.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantList>
#include <cmath>

#include "platform/clock.h"
#include "startup/collection_table.h"
#include "startup/main_window.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/utilities.h"

namespace preferences_module {
void reset() {
    GLB_open_start_maps = false;
    GLB_auto_dial_prefix.clear();
    GLB_lock_interval = 180;
    GLB_editor_extension = QStringLiteral("txt");
    GLB_font_size = 10;
    GLB_random_item_colcat_visible = 0;
    GLB_back_color = 0;
    GLB_random_item_color_effect = 0;
    GLB_random_item_fading_effect = 0;
    GLB_random_map_back_color = 0;
    GLB_random_map_transparent = 0;
    GLB_change_interval = 3;
    GLB_modulation_interval = 160;
    GLB_mind_mgt = false;
}
}  // namespace preferences_module

namespace {

const char* const kKeys[] = {
    "global_search_auto_start", "sounds", "auto_dial_prefix", "lock_interval", "editor_extension", "font_size",
    "random_item_colcat_visible", "back_color", "random_item_special_color_effect",
    "random_item_special_fading_effect", "random_map_back_color", "random_map_transparent", "change_interval",
    "modulation_interval", "mind_mgt",
};

// The first stored value of each preference key, in one query.
QHash<QString, QString> readPreferenceValues() {
    QStringList marks;
    QVariantList params;
    for (const char* key : kKeys) {
        marks << QStringLiteral("?");
        params << QString::fromLatin1(key);
    }
    if (!GLB_db || !GLB_db->isOpen()) throw platform::Error(3420, QStringLiteral("Object invalid or no longer set."));
    auto rs = GLB_db->openRecordset(QStringLiteral("select param, value from gen_params where param in (") +
                                        marks.join(QLatin1Char(',')) + QStringLiteral(") order by rowid"),
                                    params);
    QHash<QString, QString> values;
    for (; !rs->eof(); rs->moveNext()) {
        const QString key = rs->text(QStringLiteral("param")).toLower();
        if (!values.contains(key)) values.insert(key, rs->text(QStringLiteral("value")));
    }
    return values;
}

// A stored text that reads as a number: blanks around it are allowed, a comma
// may stand for the decimal point; anything else ("abc", "", "12abc") is no number.
bool numericValue(const QString& text, double& out) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    out = QLocale::c().toDouble(t, &ok);
    if (ok && std::isfinite(out)) return true;
    QString comma = t;
    comma.replace(QLatin1Char(','), QLatin1Char('.'));
    out = QLocale::c().toDouble(comma, &ok);
    return ok && std::isfinite(out);
}

// The conversion to a whole number: to the nearest, an exact half to the even one.
long wholeNumber(double v) { return static_cast<long>(std::nearbyint(v)); }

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
    if (numericValue(get("lock_interval"), v)) GLB_lock_interval = v == 0 ? 0 : (v < 30 ? 30 : wholeNumber(v));

    GLB_editor_extension = QStringLiteral("txt");
    if (!get("editor_extension").isEmpty()) GLB_editor_extension = get("editor_extension");

    GLB_font_size = 10;
    if (numericValue(get("font_size"), v) && v > 0) GLB_font_size = static_cast<float>(v);

    GLB_random_item_colcat_visible = 0;
    if (numericValue(get("random_item_colcat_visible"), v)) GLB_random_item_colcat_visible = static_cast<int>(wholeNumber(v));

    GLB_back_color = 0;
    if (numericValue(get("back_color"), v)) GLB_back_color = v;

    GLB_random_item_color_effect = 0;
    if (numericValue(get("random_item_special_color_effect"), v)) GLB_random_item_color_effect = static_cast<int>(wholeNumber(v));

    GLB_random_item_fading_effect = 0;
    if (numericValue(get("random_item_special_fading_effect"), v)) GLB_random_item_fading_effect = static_cast<int>(wholeNumber(v));

    GLB_random_map_back_color = 0;
    if (numericValue(get("random_map_back_color"), v)) GLB_random_map_back_color = v;

    GLB_random_map_transparent = 0;
    if (numericValue(get("random_map_transparent"), v)) GLB_random_map_transparent = static_cast<int>(wholeNumber(v));

    GLB_change_interval = 3;
    if (numericValue(get("change_interval"), v) && v > 0) GLB_change_interval = static_cast<float>(v);

    GLB_modulation_interval = 160;
    if (numericValue(get("modulation_interval"), v) && v > 0) GLB_modulation_interval = static_cast<float>(v);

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

void Set_main_window_title() {
    if (MDIForm1* w = Main_window()) w->setWindowTitle(Main_window_title(GLB_db_path, platform::now()));
}
