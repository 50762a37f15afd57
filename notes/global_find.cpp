/*
 * Takes one search text and hands it to a freshly opened table of all collections through the
 * globals GLB_request_text and GLB_table_mode. Load places the dialog and shows it with an empty
 * field; the Search button or Enter in the field runs Start_search, which opens the table and
 * closes the dialog. Escape and the Exit button close it without a search. The place on the screen
 * is kept in the general parameters, in twips, from one opening to the next.
 */
#include "notes/global_find.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "frame/hot_keys.h"
#include "frame/screen_geometry.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/preference_values.h"
#include "store/session.h"

namespace {
constexpr int kGlobalFindIcon = 50;
QRect px(double l, double t, double w, double h) {
    return QRect(platform::twipsToPixels(l), platform::twipsToPixels(t), platform::twipsToPixels(w),
                 platform::twipsToPixels(h));
}
}  // namespace

f_global_find::f_global_find() {
    setObjectName(QStringLiteral("f_global_find"));
    lab_string = new QLabel(QStringLiteral("String to match"), this);
    lab_string->setGeometry(px(480, 480, 1305, 240));
    t_string = new QLineEdit(this);
    t_string->setObjectName(QStringLiteral("t_string"));
    t_string->setGeometry(px(1920, 435, 3375, 330));
    b_start_search = new QPushButton(QStringLiteral("&Search"), this);
    b_start_search->setObjectName(QStringLiteral("b_start_search"));
    b_start_search->setGeometry(px(360, 1080, 2295, 375));
    b_exit = new QPushButton(QStringLiteral("&Exit (ESC)"), this);
    b_exit->setObjectName(QStringLiteral("b_exit"));
    b_exit->setGeometry(px(3000, 1080, 2295, 375));
    platform::connectGuarded(b_start_search, &QPushButton::clicked, this, [this] { Start_search(); });
    platform::connectGuarded(b_exit, &QPushButton::clicked, this, [this] { Unload(); });
    Preview_keys();
}

void f_global_find::Load() {
    GLB_global_find_open = true;
    Attach_to_main_window(QStringLiteral("Global search"), Menu_form_picture(kGlobalFindIcon));
    QFont f = t_string->font();
    f.setPointSizeF(GLB_font_size);
    t_string->setFont(f);
    // Only the left and top set here last: the size is replaced below, once the place has been
    // read back.
    Global_find_restore_position();
    t_string->clear();
    const platform::TwipsRect r = platform::windowTwips(Frame());
    platform::setWindowTwips(Frame(), {r.left, r.top, 5800.0 + GLB_frame_extra_width, 2200.0 + GLB_frame_extra_height});
    Fit_form_in_main_window(Frame());
    if (frame_) frame_->show();
    else show();
    t_string->setFocus(Qt::OtherFocusReason);
}

void f_global_find::Focus_first() {
    t_string->setFocus(Qt::OtherFocusReason);
}

void f_global_find::Start_search() {
    Frame()->hide();
    GLB_request_text = t_string->text().trimmed();
    // A table of all collections that is already loaded goes first, so that the search gets a new
    // one. Text and mode are in place before it opens.
    if (GLB_table_loaded[kAllCollectionsSlot]) {
        Unload_view(GLB_table_forms[kAllCollectionsSlot]);
    }
    GLB_table_mode = QStringLiteral("global_find");
    Open_table_view(kAllCollectionsSlot);
    Unload();
}

void f_global_find::Form_KeyDown(int& KeyCode, int& Shift, QObject* from) {
    // A key dealt with here is set to 0 for the caller and does not reach the global hot keys.
    if (KeyCode == kVkEscape) {
        KeyCode = 0;
        Unload();
        return;
    }
    if (KeyCode == kVkReturn && from == t_string) {
        KeyCode = 0;
        Start_search();
        return;
    }
    Handle_global_hot_key(Shift, KeyCode);
}

void f_global_find::Global_find_restore_position() {
    const platform::TwipsRect r = platform::windowTwips(Frame());
    const double width = 5880 + GLB_frame_extra_width, height = 1800 + GLB_frame_extra_height + 405;
    bool has_top = false, has_left = false;
    double top = Stored_place(QStringLiteral("f_global_find_top"), has_top);
    double left = Stored_place(QStringLiteral("f_global_find_left"), has_left);
    // Without a stored place the dialog is centred: a usable height of 15000 and a height of 2205
    // give a top of 6397.5. A stored value above 45000 becomes 0, and negative results are raised
    // to 0 in the last line.
    top = has_top ? (top > 45000 ? 0 : top) : (Usable_screen_height() - height) / 2;
    left = has_left ? (left > 45000 ? 0 : left) : (Usable_screen_width() - width) / 2;
    platform::setWindowTwips(Frame(), {qMax(0.0, left), qMax(0.0, top), r.width > 0 ? r.width : width, height});
}

void f_global_find::Global_find_save_position() {
    // A minimized window has no place worth keeping, so the one stored earlier stays.
    if (platform::windowState(Frame()) == platform::WindowState::Minimized) return;
    const platform::TwipsRect r = platform::windowTwips(Frame());
    Set_general_param(QStringLiteral("f_global_find_top"), QString::number(r.top));
    Set_general_param(QStringLiteral("f_global_find_left"), QString::number(r.left));
}

void f_global_find::Form_Unload() {
    Global_find_save_position();
    GLB_global_find_open = false;
}
