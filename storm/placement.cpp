// Where a storm window's tags first appear, and the window's place and size,
// kept per selection in the general parameters.
#include "storm/storm_window.h"

#include "frame/screen_size.h"
#include "frame/view_placement.h"
#include "platform/forms.h"
#include "store/session.h"
#include "storm/window_support.h"

using namespace storm_window;

void f_storm::Set_lab_position(int k) {
    StormTag* l = lab(k);
    if (!l) return;
    l->setLeft(storm::First_left(Window_width(), l->Width(), Rnd()));
    l->setTop(storm::First_top(Window_height(), l->Height(), Rnd()));
}

void f_storm::Storm_restore_position() {
    const QString base = storm::Position_key_base(Storm_collection, Storm_title);
    platform::TwipsRect r = platform::windowTwips(Frame());
    QString v = Get_general_param(base + QStringLiteral("_left"));
    r.left = v.isEmpty() ? 0 : storm::Leading_number(v);
    v = Get_general_param(base + QStringLiteral("_top"));
    r.top = v.isEmpty() ? 0 : storm::Leading_number(v);
    // A size smaller than the frame can take would leave nothing to see or
    // take hold of: such a size, or one that is no number, gives the usual one.
    const QSize smallest = Frame()->minimumSizeHint().expandedTo(QSize(1, 1));
    r.width = storm::Stored_size(Get_general_param(base + QStringLiteral("_width")), Usable_screen_width(),
                                 platform::pixelsToTwips(smallest.width()));
    r.height = storm::Stored_size(Get_general_param(base + QStringLiteral("_height")), Usable_screen_height(),
                                  platform::pixelsToTwips(smallest.height()));
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    const int view_width = Usable_view_width();
    const int view_height = Usable_view_height();
    if (view_width > 0 && r.width > view_width) r.width = view_width;
    if (view_height > 0 && r.height > view_height) r.height = view_height;
    platform::setWindowTwips(Frame(), r);
}

void f_storm::Storm_save_position() {
    if (platform::windowState(Frame()) == platform::WindowState::Minimized) return;
    const QString base = storm::Position_key_base(Storm_collection, Storm_title);
    const platform::TwipsRect r = platform::windowTwips(Frame());
    Set_general_param(base + QStringLiteral("_left"), QString::number(r.left));
    Set_general_param(base + QStringLiteral("_top"), QString::number(r.top));
    Set_general_param(base + QStringLiteral("_width"), QString::number(r.width));
    Set_general_param(base + QStringLiteral("_height"), QString::number(r.height));
}
