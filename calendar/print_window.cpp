/*
 * Runs a small child window that asks for two dates and prints the calendar between them. The
 * constructor builds the controls, Load then puts the window in its frame and sets size, position
 * and dates, and Show brings it up. The position is kept in the general parameters between
 * openings. The exit button and Escape go through Unload, while closing the frame directly goes to
 * closeEvent; both share unloaded_, so the position is saved once.
 */
#include "calendar/print_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>

#include "calendar/print_rules.h"
#include "frame/main_window_face.h"
#include "frame/screen_geometry.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "platform/clock.h"
#include "platform/guard.h"
#include "platform/twips.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {
void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(platform::twipsToPixels(left), platform::twipsToPixels(top), platform::twipsToPixels(width),
                   platform::twipsToPixels(height));
}
}  // namespace

f_print_calendar::f_print_calendar() {
    setObjectName(QStringLiteral("f_print_calendar"));
    Label1 = new QLabel(QStringLiteral("from"), this);
    date_from = new QDateEdit(this);
    Label2 = new QLabel(QStringLiteral("to"), this);
    date_to = new QDateEdit(this);
    b_print = new QPushButton(QStringLiteral("&Print"), this);
    b_exit = new QPushButton(QStringLiteral("&Exit (ESC)"), this);
    date_from->setObjectName(QStringLiteral("date_from"));
    date_to->setObjectName(QStringLiteral("date_to"));
    b_print->setObjectName(QStringLiteral("b_print"));
    b_exit->setObjectName(QStringLiteral("b_exit"));
    for (QDateEdit* d : {date_from, date_to}) d->setCalendarPopup(true);
    place(Label1, 480, 240, 300, 195);
    place(date_from, 840, 240, 1335, 375);
    place(Label2, 600, 720, 135, 195);
    place(date_to, 840, 720, 1335, 375);
    place(b_print, 480, 1320, 1815, 375);
    place(b_exit, 480, 1800, 1815, 375);
    platform::connectGuarded(b_print, &QPushButton::clicked, this, [this] { b_print_Click(); });
    // Unloading waits until the click has been handled, because it closes the window that owns the
    // clicked button.
    platform::connectGuarded(b_exit, &QPushButton::clicked, this, [this] { platform::runLater([this] { Unload(); }, this); });
}

f_print_calendar::~f_print_calendar() = default;

// Before Load, or once the frame is destroyed and the QPointer is null, the widget stands in as
// its own frame, so callers need no null check.
QWidget* f_print_calendar::Frame() const {
    if (frame_) return frame_;
    return const_cast<f_print_calendar*>(this);
}

void f_print_calendar::Load() {
    if (!frame_) frame_ = Main_window_face().add_child_window(this);
    setWindowTitle(QStringLiteral("Print calendar"));
    setWindowIcon(Main_window_face().picture(64));
    // In twips: left edge and width of the buttons plus a right margin, 480 + 1815 + 540 = 2835.
    // The height likewise ends below b_exit: 1800 + 375 + 645 = 2820.
    const int w = 480 + 1815 + 540 + GLB_frame_extra_width;
    const int h = 1800 + 375 + 645 + GLB_frame_extra_height;
    Frame()->resize(platform::twipsToPixels(w), platform::twipsToPixels(h));
    // Must follow the resize, since centring uses the frame's size.
    Restore_print_calendar_position();
    Fit_form_in_main_window(Frame());
    const QDate today = platform::now().date();
    date_from->setDate(today);
    date_to->setDate(today);
}

void f_print_calendar::Show() {
    Frame()->show();
    Frame()->raise();
    b_print->setFocus();
}

void f_print_calendar::Restore_print_calendar_position() {
    auto coordinate = [](const QString& key, int usable, int size) {
        const QString v = Get_general_param(key);
        double pos = 0;
        // Nothing stored centres the frame: 15000 usable and a size of 2835 give 6082.5. A text
        // that is no number, or a value above 45000, gives 0, and so does a negative result, as
        // when the frame is larger than the usable area.
        if (v.trimmed().isEmpty()) {
            pos = (usable - size) / 2.0;
        } else {
            bool ok = false;
            pos = v.trimmed().toDouble(&ok);
            if (!ok || pos > 45000) pos = 0;
        }
        return pos < 0 ? 0 : pos;
    };
    const int wt = static_cast<int>(platform::pixelsToTwips(Frame()->width()));
    const int ht = static_cast<int>(platform::pixelsToTwips(Frame()->height()));
    const double top = coordinate(QStringLiteral("f_print_calendar_top"), Usable_screen_height(), ht);
    const double left = coordinate(QStringLiteral("f_print_calendar_left"), Usable_screen_width(), wt);
    Frame()->move(platform::twipsToPixels(left), platform::twipsToPixels(top));
}

void f_print_calendar::Save_print_calendar_position() {
    // A minimized frame does not stand at its normal place, so the values stored before are kept.
    if (Frame()->isMinimized()) return;
    Set_general_param(QStringLiteral("f_print_calendar_top"),
                      QString::number(static_cast<int>(platform::pixelsToTwips(Frame()->y()))));
    Set_general_param(QStringLiteral("f_print_calendar_left"),
                      QString::number(static_cast<int>(platform::pixelsToTwips(Frame()->x()))));
}

void f_print_calendar::b_print_Click() {
    // Years of items take seconds to write.
    const Busy_pointer busy;
    Print_calendar_range(date_from->date(), date_to->date());
}

void f_print_calendar::Unload() {
    if (unloaded_) return;
    // Set before closing, so that closeEvent, which the close brings about, does not save the
    // position again.
    unloaded_ = true;
    platform::guarded([&] { Save_print_calendar_position(); });
    if (frame_) {
        frame_->close();
    } else {
        // Without a frame the widget arranges its own deletion, which waits for the event loop.
        close();
        deleteLater();
    }
}

void f_print_calendar::keyPressEvent(QKeyEvent* event) {
    platform::guarded([&] {
        if (event->key() == Qt::Key_Escape) {
            platform::runLater([this] { Unload(); }, this);
            return;
        }
        QWidget::keyPressEvent(event);
    });
}

void f_print_calendar::closeEvent(QCloseEvent* event) {
    platform::guarded([&] {
        if (!unloaded_) {
            unloaded_ = true;
            Save_print_calendar_position();
        }
    });
    event->accept();
    Forget_view(this);
}
