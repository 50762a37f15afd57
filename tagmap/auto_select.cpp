// The automatic selection: while the user leaves a map alone (8 seconds
// after the last press or key), its timer moves the current tag to the next
// tag or to a random one, optionally keeping the previous one highlighted
// beside it (double random selection). The settings are map parameters.
#include <QAction>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRandomGenerator>

#include "frame/main_window_face.h"
#include "frame/view_protocol.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "store/globals.h"
#include "store/session.h"
#include "tagmap/current_tag.h"
#include "tagmap/params.h"
#include "tagmap/tag_rules.h"
#include "tagmap/tagmap_window.h"

namespace {

QString flagText(int flag) {
    return flag ? QStringLiteral("-1") : QStringLiteral("0");
}

// A tag map is the active window of the main window, or no window is active.
bool mapIsActive() {
    if (!Main_window_face().window()) return true;
    QMdiSubWindow* active = Main_window_face().active_child_window();
    if (!active) return true;
    auto* map = qobject_cast<f_tagmap*>(active->widget());
    return map && map->Tag.startsWith(QLatin1String("Zedozada"), Qt::CaseInsensitive);
}

}  // namespace

void f_tagmap::timer_autom_Timer() {
    Auto_select_tick();
}

void f_tagmap::Auto_select_tick() {
    // Without the automatic selection the timer stops; turning it on starts it.
    if (!VL_autom) {
        timer_autom->setEnabled(false);
        return;
    }
    if (!GLB_allow_automatic_changes || GLB_input_box_open) return;
    if (!VL_autom || VL_busy || VL_closing) return;
    if (!mapIsActive()) return;
    if (VL_last_activity.isValid() && VL_last_activity.msecsTo(platform::now()) < 8000) return;
    if (VL_nr_items < 1) return;
    auto filler = [this](int i) {
        return i < static_cast<int>(pan.size()) && pan[i] && pan[i]->text() == QLatin1String("-");
    };
    const int n = tag_rules::Next_auto_tag(VL_random != 0, idx(), VL_nr_items,
                                           QRandomGenerator::global()->generateDouble(), filler);
    timer_autom->setIntervalMs(VL_interval);
    Set_caption_sec();
    const int previous = idx();
    Select_tag(n);
    if (GLB_double_random && VL_random && VL_nr_items > 2) {
        const int j = tag_rules::Second_random_tag(previous, n, VL_nr_items, filler);
        if (j >= 1 && j < static_cast<int>(pan.size()) && pan[j]) {
            pan[j]->setBackColor(tagmap_current::kHighlight);
            VL_second_tag_idx = j;
        }
    }
}

// The timer from now on: a first step at once, then at the map's interval.
void f_tagmap::Restart_auto_timer() {
    timer_autom->setEnabled(false);
    timer_autom->setIntervalMs(1);
    timer_autom->setEnabled(VL_autom != 0);
}

void f_tagmap::m_auto_Click() {
    VL_autom = VL_autom ? 0 : -1;
    Set_map_param(VL_colcat, tagmap_params::kAutom, flagText(VL_autom));
    m_auto->setChecked(VL_autom != 0);
    VL_last_activity = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    Restart_auto_timer();
    Auto_select_tick();
}

void f_tagmap::m_random_Click() {
    VL_random = VL_random ? 0 : -1;
    Set_map_param(VL_colcat, tagmap_params::kRandom, flagText(VL_random));
    m_random->setChecked(VL_random != 0);
    Restart_auto_timer();
    Auto_select_tick();
}

void f_tagmap::m_double_random_selection_Click() {
    GLB_double_random = GLB_double_random ? 0 : -1;
    Set_map_param(VL_colcat, tagmap_params::kDoubleRandom, flagText(GLB_double_random));
    m_double_random_selection->setChecked(GLB_double_random != 0);
    VL_second_tag_idx = 0;
    Restart_auto_timer();
    Auto_select_tick();
}

void f_tagmap::m_change_frequency_Click() {
    const QPointer<f_tagmap> self(this);
    for (;;) {
        const QString answer =
            Input_box(QStringLiteral("New frequency in seconds?"), QString(), tag_rules::Seconds_text(VL_interval));
        if (!self || answer.trimmed().isEmpty()) return;
        int ms = 0;
        if (tag_rules::Frequency_answer(answer, ms)) {
            VL_interval = ms;
            break;
        }
        platform::msgBox(QStringLiteral("Wrong input"));
    }
    Set_map_param(VL_colcat, tagmap_params::kInterval, QString::number(VL_interval));
    timer_autom->setEnabled(false);
    timer_autom->setIntervalMs(1);
    timer_autom->setEnabled(true);
    Set_caption_sec();
}

void f_tagmap::Set_caption_sec() {
    m_change_frequency->setText(QStringLiteral("&Frequency of auto-selection (now ") +
                                tag_rules::Seconds_text(VL_interval) + QLatin1Char(')'));
}

void f_tagmap::m_operations_on_selected_item_Open() {
    if (!VL_autom) return;
    VL_autom = 0;
    Set_map_param(VL_colcat, tagmap_params::kAutom, QStringLiteral("0"));
    m_auto->setChecked(false);
}
