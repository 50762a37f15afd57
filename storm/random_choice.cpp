// The random choice of a random item window: the item-change tick, a new
// item or picture drawn at random, and the ten-entry history that "next" and
// "previous" walk.
#include "storm/random_item_window.h"

#include <QApplication>
#include <QPointer>

#include "storm/random_item_support.h"

using namespace random_item_window;

bool f_random_item::Load_selection() {
    // The rows are read again after any write to the file, also one that
    // reached no refresh of this window (a table moving items to another
    // category, another program), so what was added or deleted counts at once.
    const ItemStoreStamp stamp = Read_item_store_stamp();
    if (stamp != rows_stamp_) rows_loaded_ = false;
    if (!rows_loaded_) {
        rows_stamp_ = stamp;
        rows_ = Window_sql.isEmpty() ? std::vector<RandomSelectionRow>{} : Read_random_item_selection(Window_sql);
        rows_loaded_ = true;
    }
    return !rows_.empty();
}

void f_random_item::Restart_timer() {
    Timer1->setEnabled(false);
    Timer1->setIntervalMs(random_item::Change_interval_ms(GLB_change_interval).value_or(kDefaultChangeMs));
    Timer1->setEnabled(true);
}

void f_random_item::Timer1_Timer() {
    if (unloaded_) return;
    if (GLB_allow_automatic_changes && !GLB_input_box_open) Random_item_choose(false);
}

void f_random_item::Random_item_choose(bool force) {
    if (unloaded_) return;
    Restart_timer();
    if (GLB_random_drag_slot != 0 || GLB_chooser_open || GLB_global_find_open) return;
    const bool s = (Position_change || Colour_change || Selection_change) && Auto_change;
    if (!s && !force) {
        Effect_restart();
        return;
    }
    GLB_idle_seconds = 0;
    if (!Selection_change && !force) {
        display_tag(false);
        Effect_restart();
        return;
    }
    if (Picture_files.isEmpty()) {
        Load_selection();
        const auto n = static_cast<qint64>(rows_.size());
        if (history_.size > n) history_.size = static_cast<int>(n);
        if (n == 0) {
            // No change comes while the message shows: each would say it again.
            Timer1->setEnabled(false);
            Set_hourglass(false);
            const QPointer<f_random_item> self(this);
            platform::msgBox(QStringLiteral("No items found"));
            if (!self || unloaded_) return;
            if (Loading && !reloading_)
                GLB_random_item_empty = true;
            else
                platform::runLater([this] { Unload(); }, this);
            return;
        }
        const qint64 pos = random_item::Choose_row(rows_, rnd());
        history_.push(QString::number(rows_[static_cast<size_t>(pos)].item_nr));
    } else {
        const int k = random_item::Choose_picture(Picture_shown, rnd());
        history_.push(Picture_files[k]);
    }
    display_tag(force);
    Effect_restart();
}

void f_random_item::Random_item_next() {
    GLB_random_drag_slot = 0;
    GLB_random_drag = false;
    if (history_.has_next()) {
        ++history_.pos;
        display_tag(true);
        Timer1->setEnabled(false);
        Timer1->setEnabled(true);
    } else {
        Random_item_choose(true);
    }
}

void f_random_item::Random_item_previous() {
    Auto_change = false;
    m_autochange->setChecked(false);
    if (history_.pos >= 2) {
        --history_.pos;
        display_tag(true);
        Timer1->setEnabled(false);
        Timer1->setEnabled(true);
    } else {
        QApplication::beep();
    }
}
