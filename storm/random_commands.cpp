// The menu of a random item window: the switches of its automatic changes,
// the change interval, the picture in normal size, another selection and the
// table view of the item.
#include "storm/random_item_window.h"

#include "storm/random_item_support.h"

using namespace random_item_window;

// Switching on asks for a new choice at once instead of waiting for the first tick of Timer1.
// Switching off stops Timer1 only: the effect timer sees the cleared flag at its next step, puts
// the text back to its normal size and stops itself.
void f_random_item::m_autochange_Click() {
    Auto_change = !Auto_change;
    m_autochange->setChecked(Auto_change);
    if (Auto_change) {
        Timer1->setEnabled(true);
        if (GLB_random_item_fading_effect != 0 || GLB_random_item_color_effect != 0) timer_special->setEnabled(true);
        GLB_random_drag_slot = 0;
        GLB_random_drag = false;
        Random_item_choose(true);
    } else {
        Timer1->setEnabled(false);
    }
}

void f_random_item::m_selection_change_on_off_Click() {
    Selection_change = !Selection_change;
    m_selection_change_on_off->setChecked(Selection_change);
}

void f_random_item::m_random_item_position_change_Click() {
    Position_change = !Position_change;
    m_random_item_position_change->setChecked(Position_change);
    Random_item_choose(true);
}

void f_random_item::m_color_change_Click() {
    Colour_change = !Colour_change;
    m_color_change->setChecked(Colour_change);
}

void f_random_item::m_col_and_cat_visible_Click() {
    // On is kept as -1 and off as 0, both in the global and in the saved parameter.
    GLB_random_item_colcat_visible = GLB_random_item_colcat_visible != 0 ? 0 : -1;
    Colcat_visible = GLB_random_item_colcat_visible != 0;
    m_col_and_cat_visible->setChecked(Colcat_visible);
    Set_general_param(QStringLiteral("random_item_colcat_visible"), Colcat_visible ? QStringLiteral("-1") : QStringLiteral("0"));
    // The forced redraw must not move the window to a random place, so position changes are off
    // while display_tag runs; it then centres the window on its previous middle.
    const bool keep = Position_change;
    Position_change = false;
    display_tag(true);
    Position_change = keep;
}

// While one of the interval boxes is open the window's automatic changes
// pause (their check mark stays) and the effect timer does not stop itself.
void f_random_item::With_interval_box_open(const std::function<void()>& ask) {
    const bool keep = Auto_change;
    Interval_box_open = true;
    Auto_change = false;
    // The destructor puts both flags back on every way out of ask(), an early return inside the
    // box or an exception included.
    struct Restore {
        f_random_item* f;
        bool keep;
        ~Restore() {
            f->Auto_change = keep;
            f->Interval_box_open = false;
        }
    } restore{this, keep};
    ask();
}

void f_random_item::m_interval_of_random_item_change_Click() {
    With_interval_box_open([this] {
        Change_random_item_interval();
        m_interval_of_random_item_change->setText(random_item::Change_interval_caption(GLB_change_interval));
    });
}

void f_random_item::m_view_image_Click() {
    Auto_change = false;
    m_autochange->setChecked(false);
    if (!Picture_path.isEmpty()) Open_picture_in_viewer(Picture_path, false);
}

void f_random_item::m_change_selection_Click() {
    Auto_change = false;
    m_autochange->setChecked(false);
    GLB_colcat = Window_selection;
    // A cancelled choice leaves the selection SQL as it was, but the automatic changes stay off.
    if (!Show_map_chooser()) return;
    GLB_sql = random_item::Selection_sql(GLB_colcat);
    GLB_sql_kind = HandedList::Items;
    reloading_ = true;
    // Clears the flag even when Load_content throws, so the window cannot stay marked as
    // reloading.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{reloading_};
    Load_content();
}

void f_random_item::m_table_view_of_item_Click() {
    // In picture mode the history holds file paths, which are no item numbers, and at position 0
    // nothing has been chosen yet.
    if (!Picture_files.isEmpty() || history_.pos < 1) return;
    bool ok = false;
    const qint64 nr = history_.current().toLongLong(&ok);
    if (ok && nr != 0) Open_table_at_item(nr);
}
