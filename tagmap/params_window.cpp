// The map window's parameters: reading them at load, storing them, and the
// window's place and size.
#include "frame/messages.h"
#include "tagmap/params.h"
#include <QAction>
#include <QFrame>
#include <QPlainTextEdit>
#include <QHash>
#include <QRandomGenerator>
#include <QWidget>
#include <cmath>
#include <limits>
#include "frame/main_window_face.h"
#include "frame/screen_geometry.h"
#include "frame/view_placement.h"
#include "platform/db.h"
#include "platform/guard.h"
#include "platform/jet_sql.h"
#include "store/session.h"
#include "store/tagmap_rows.h"
#include "store/utilities.h"
#include "tagmap/mouse.h"
#include "tagmap/tagmap_window.h"

using namespace tagmap_params;

namespace {

double rnd() {
    return QRandomGenerator::global()->generateDouble();
}

// The stored parameters of a map; none without a session.
QHash<QString, QString> storedParams(const QString& colcat) {
    // An empty result makes Load_parameters fall back to its defaults.
    if (!GLB_db || !GLB_db->isOpen()) return {};
    return Read_map_params(colcat);
}

// The parameter store ignores its own failures: a map keeps working.
void writeParams(const QString& colcat, const QList<QPair<QString, QString>>& values) {
    // Without a map name there is no key to store under, so the values are dropped silently, as
    // they are without an open session.
    if (colcat.isEmpty() || !GLB_db || !GLB_db->isOpen()) return;
    try {
        Write_map_params(colcat, values);
    } catch (const std::exception&) {
    }
}

}  // namespace

// Database and window work runs in separate steps, so one failure does not stop the rest: if the
// read fails, stored stays empty and the map loads as if it had no rows.
void f_tagmap::Load_parameters(const QString& name) {
    bool error_shown = false;
    auto step = [&](auto&& body) {
        try {
            body();
        } catch (const std::exception& e) {
            // One message for the whole load, however many steps fail.
            if (!error_shown) Show_error(e);
            error_shown = true;
        }
    };
    QHash<QString, QString> stored;
    step([&] { stored = storedParams(name); });
    // Keys are looked up in lower case, so a row is found only if the map read from the store is
    // keyed that way.
    auto has = [&](const QString& key) { return stored.contains(key.toLower()); };
    auto value = [&](const QString& key) { return stored.value(key.toLower()); };

    // Only "-1" turns this on; a missing row gives an empty text and so off, unlike auto size,
    // which is on without a row.
    VL_start_map = value(kStartMap) == QLatin1String("-1");
    m_set_map_as_default_map->setChecked(VL_start_map);
    VL_auto_size = Auto_size_value(value(kAutoSize), has(kAutoSize));
    m_auto_size->setChecked(VL_auto_size);

    // Height and width are settled and cut to the main window first, because the random top and
    // left are worked out from the final size. Without a main window nothing is cut and its size
    // counts as 0.
    step([&] {
        QWidget* main = Main_window_face().window();
        platform::TwipsRect r = platform::windowTwips(Frame());
        r.height = has(kHeight) ? Numeric_value(value(kHeight)) : kDefaultHeight;
        double main_height = 0, main_width = 0;
        if (main) {
            // The toolbar takes part of the inner height, so a map may not be taller than what is
            // left below it.
            const double limit = Form_inner_height(main) - Main_toolbar_height();
            if (r.height > limit) r.height = limit;
        }
        r.width = has(kWidth) ? Numeric_value(value(kWidth)) : kDefaultWidth;
        if (main && r.width > Form_inner_width(main)) r.width = Form_inner_width(main);
        if (main) {
            const platform::TwipsRect m = platform::windowTwips(main);
            main_height = m.height;
            main_width = m.width;
        }
        r.top = has(kTop) ? Numeric_value(value(kTop)) : Random_top(main_height, Taskbar_height(), r.height, rnd());
        r.left = has(kLeft) ? Numeric_value(value(kLeft)) : Random_left(main_width, r.width, rnd());
        platform::setWindowTwips(Frame(), r);
    });

    VL_nr_columns = Columns_value(value(kNrColumns), has(kNrColumns));
    M_change_nr_columns->setText(QStringLiteral("Number of columns (now %1)").arg(VL_nr_columns));

    // These three keep their present value when no row exists. The double selection is a global,
    // so loading this map changes it for the others too.
    if (has(kRandom)) VL_random = Integer_value(value(kRandom));
    if (has(kDoubleRandom)) GLB_double_random = Integer_value(value(kDoubleRandom));
    if (has(kOpenChildMaps)) VL_open_child_maps = Integer_value(value(kOpenChildMaps));
    m_random->setChecked(VL_random != 0);
    m_double_random_selection->setChecked(GLB_double_random != 0);
    m_auto_open_child_topics->setChecked(VL_open_child_maps != 0);

    if (has(kInterval)) VL_interval = Interval_value(value(kInterval));
    // A stored "40000" or "abc" comes back as 0 and gets a random interval from 1000 to 1500 ms;
    // so does a map without a row whose interval is still 0.
    if (VL_interval == 0) VL_interval = Random_interval(rnd());

    VL_autom = has(kAutom) ? Integer_value(value(kAutom)) : 0;
    if (VL_autom != 0) {
        // Maps opened together do not select in step.
        timer_autom->setEnabled(false);
        // The timer stays off until a random delay has passed. VL_closing is tested when the delay
        // ends, since the window may have begun to close in the meantime.
        platform::runAfter(rnd() * 0.3, [this] {
            if (!VL_closing) timer_autom->setEnabled(true);
        }, this);
    }
    m_auto->setChecked(VL_autom != 0);
    // The frequency entry names the interval the map now has.
    Set_caption_sec();
}

namespace {

// Place and size as the parameters store them; nothing for a window kept
// out of sight (top 45000) or minimised.
void placeAndSize(f_tagmap& w, QList<QPair<QString, QString>>& out) {
    // A minimised window adds nothing, so the place and size stored earlier stay as they are.
    if (platform::windowState(w.Frame()) == platform::WindowState::Minimized) return;
    const platform::TwipsRect r = platform::windowTwips(w.Frame());
    if (r.top == kUnplacedTop) return;
    out << qMakePair(kTop, Number_text(r.top)) << qMakePair(kLeft, Number_text(r.left));
    double height = r.height;
    // The height is stored without the preview box: a window of 6000 twips with a box of 1000
    // stores 5000. isVisibleTo tells whether the box is switched on within the window, even when
    // the window itself is not on screen.
    if (w.fra_edit && w.fra_edit->isVisibleTo(&w)) height -= platform::pixelsToTwips(w.Edit_box->height());
    out << qMakePair(kHeight, Number_text(height)) << qMakePair(kWidth, Number_text(r.width));
}

}  // namespace

// Start map, auto size and child maps are not among these values; start map and child maps are
// stored by their own commands at the moment they are switched.
void f_tagmap::Save_parameters() {
    QList<QPair<QString, QString>> values;
    placeAndSize(*this, values);
    values << qMakePair(kNrColumns, QString::number(VL_nr_columns)) << qMakePair(kRandom, QString::number(VL_random))
           << qMakePair(kDoubleRandom, QString::number(GLB_double_random))
           << qMakePair(kInterval, QString::number(VL_interval)) << qMakePair(kAutom, QString::number(VL_autom));
    writeParams(VL_colcat, values);
}

// Stores the place and size alone, leaving the other parameters as last saved.
void f_tagmap::Salva_posizione_form() {
    if (VL_colcat.isEmpty()) return;
    QList<QPair<QString, QString>> values;
    placeAndSize(*this, values);
    writeParams(VL_colcat, values);
}

void f_tagmap::m_set_map_as_default_map_Click() {
    VL_start_map = !VL_start_map;
    m_set_map_as_default_map->setChecked(VL_start_map);
    // Off is stored by removing the row, which Load_parameters reads as off.
    if (VL_start_map) Set_map_param(VL_colcat, kStartMap, QStringLiteral("-1"));
    else Delete_map_param(VL_colcat, kStartMap);
}
