/*
 * Shows GLB_msgbox_text in a shared window and stores and restores the places of windows.
 * Load_text_window creates the window when there is none; its constructor builds the controls,
 * fills in the text, restores the stored place and lays the controls out, in that order. The text
 * can be selected but not altered, because Text1_Change puts shown_ back after an edit. Closing
 * saves the place under kPrefix through Save_window_position, and Restore_form_position reads it
 * for the next window.
 */
#include "frame/text_window.h"

#include "platform/module_state.h"

#include "platform/guard.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "frame/screen_geometry.h"
#include "platform/forms.h"
#include "platform/jet_sql.h"
#include "platform/line_ends.h"
#include "store/globals.h"
#include "store/session.h"

namespace {

const QString kPrefix = QStringLiteral("f_msgbox");

// The QPointer turns null by itself when the window is deleted, so it never leads to a destroyed
// window.
QPointer<f_msgbox>& instance() {
    static QPointer<f_msgbox> w;
    return w;
}

// A stored value, "" when none or when no database is open.
QString storedValue(const QString& key) {
    // Any failure to read counts as nothing stored, so a window can still open with its default
    // place and size.
    try {
        return Get_general_param(key);
    } catch (...) {
        return QString();
    }
}

QString numberText(double v) {
    return QString::number(v, 'g', 10);
}

void placeTwips(QWidget* w, double left, double top, double width, double height) {
    w->setGeometry(platform::twipsToPixels(left), platform::twipsToPixels(top),
                   std::max(0, platform::twipsToPixels(width)), std::max(0, platform::twipsToPixels(height)));
}

// How much of a window (twips across and down) must show on a screen for the
// user to reach it.
constexpr double kVisibleTwips = 600;

// Whether enough of the rectangle shows on the usable screen or on one of the
// desktop's screens.
bool showsOnAScreen(const platform::TwipsRect& r) {
    // Infinity and NaN have no pixel value, so they are refused before the conversion to whole
    // numbers.
    if (!std::isfinite(r.left) || !std::isfinite(r.top)) return false;
    const QRect window(platform::twipsToPixels(r.left), platform::twipsToPixels(r.top),
                       std::max(0, platform::twipsToPixels(r.width)), std::max(0, platform::twipsToPixels(r.height)));
    // A window smaller than 600 twips (40 pixels) must show whole: one 20 pixels wide needs all
    // 20.
    return Shows_on_a_screen(window, std::min(window.width(), platform::twipsToPixels(kVisibleTwips)),
                             std::min(window.height(), platform::twipsToPixels(kVisibleTwips)));
}

}  // namespace

QString Text_box_text(const QString& text) { return platform::lineFeeds(text); }

namespace text_window_module {
void reset() {
    if (f_msgbox* w = instance().data()) {
        // The pointer is cleared first, so Text_window answers null while the window is being
        // destroyed. Deleting sends no close event, so the place is not saved here.
        instance() = nullptr;
        delete w;
    }
    GLB_msgbox_text.clear();
}
}  // namespace text_window_module
static const platform::ModuleReset textWindowReset{&text_window_module::reset};

void Save_window_position(QWidget* form, const QString& prefix, bool position_only) {
    // A minimised window is skipped, so the place stored earlier stays.
    if (!form || platform::windowState(form) == platform::WindowState::Minimized) return;
    const platform::TwipsRect r = platform::windowTwips(form);
    Set_general_param(prefix + QStringLiteral("_top"), numberText(r.top));
    Set_general_param(prefix + QStringLiteral("_left"), numberText(r.left));
    if (position_only) return;
    Set_general_param(prefix + QStringLiteral("_width"), numberText(r.width));
    Set_general_param(prefix + QStringLiteral("_height"), numberText(r.height));
}

void Restore_form_position(QWidget* form, const QString& prefix, bool position_only) {
    if (!form) return;
    platform::TwipsRect r = platform::windowTwips(form);
    // An empty value centres the window, while one of 45000 or more becomes 0. Negative values
    // pass here and are judged by showsOnAScreen below.
    auto edge = [](const QString& stored, double centred) {
        if (stored.isEmpty()) return centred;
        const double v = platform::jetVal(stored);
        return v < 45000 ? v : 0.0;
    };
    r.top = edge(storedValue(prefix + QStringLiteral("_top")), (Usable_screen_height() - r.height) / 2);
    r.left = edge(storedValue(prefix + QStringLiteral("_left")), (Usable_screen_width() - r.width) / 2);
    if (!position_only) {
        // Only a stored size is limited: with a usable width of 28800 the limit is 27800, so a
        // stored 30000 gives 27800. The fallback is used as it is.
        auto size = [](const QString& stored, double fallback, double limit) {
            if (stored.isEmpty()) return fallback;
            const double v = platform::jetVal(stored);
            return v >= limit ? limit : v;
        };
        r.width = size(storedValue(prefix + QStringLiteral("_width")), 5000, Usable_screen_width() - 1000);
        r.height = size(storedValue(prefix + QStringLiteral("_height")), 6000, Usable_screen_height() - 900);
    }
    // A stored edge that leaves no part of the window on the screen (a place
    // from a larger screen, or garbage) gives way to the centred place, so
    // the window is never out of the user's reach.
    if (!showsOnAScreen(r)) {
        // Each direction is judged alone, so a good top survives a bad left. For a height of 6000
        // on a screen of 16200, a top of 15900 fails because 15900 + 600 passes the bottom, and
        // -5500 fails because only 500 twips remain visible.
        auto reachable = [](double edge, double size, double screen) {
            const double size_shown = std::min(std::max(size, 0.0), kVisibleTwips);
            return std::isfinite(edge) && edge + size_shown <= screen && edge + std::max(size, 0.0) >= size_shown;
        };
        if (!reachable(r.top, r.height, Usable_screen_height())) r.top = (Usable_screen_height() - r.height) / 2;
        if (!reachable(r.left, r.width, Usable_screen_width())) r.left = (Usable_screen_width() - r.width) / 2;
    }
    platform::setWindowTwips(form, r);
}

f_msgbox::f_msgbox()
    : QWidget(nullptr, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    setObjectName(kPrefix);
    // Closing also destroys the window, so a later Load_text_window builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);

    b_ok = new QPushButton(QStringLiteral("OK"), this);
    b_ok->setObjectName(QStringLiteral("b_ok"));
    b_ok->setDefault(true);
    b_ok->setAutoDefault(true);
    platform::connectGuarded(b_ok, &QPushButton::clicked, this, [this] { close(); });

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setUndoRedoEnabled(false);
    // A fixed-pitch font: the hot-key list and the version history line up with tabs.
    QFont font(QStringLiteral("Courier New"), 9);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // QFontInfo describes the font really found, which may not be the one asked for; the system's
    // fixed font then steps in.
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(9);
    }
    Text1->setFont(font);
    Text1->setTabStopDistance(8 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
    platform::connectGuarded(Text1, &QPlainTextEdit::textChanged, this, [this] { Text1_Change(); });
    setTabOrder(b_ok, Text1);

    pic_adjust = platform::sizeGripLabel(this);
    pic_adjust->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The text box would use Enter itself, so the filter sees the keys of the controls first and
    // lets Enter and Escape close the window from there.
    for (QWidget* w : {static_cast<QWidget*>(b_ok), static_cast<QWidget*>(Text1), Text1->viewport()})
        w->installEventFilter(this);

    // Load.
    platform::setWindowTwips(this, {0, 0, kDesignWidth, kDesignHeight});
    setWindowTitle(GLB_product_short_name);
    Show_current_text();
    Restore_form_position(this, kPrefix, false);
    set_layout();
}

void f_msgbox::Show_current_text() {
    shown_ = Text_box_text(GLB_msgbox_text);
    // While setting_ is on, Text1_Change ignores the change signal that setPlainText sends.
    setting_ = true;
    Text1->setPlainText(shown_);
    setting_ = false;
}

void f_msgbox::Text1_Change() {
    if (setting_ || Text1->toPlainText() == shown_) return;
    // The text stays as it was; the caret and the scroll position too.
    const int pos = Text1->textCursor().position();
    const int scroll = Text1->verticalScrollBar()->value();
    setting_ = true;
    Text1->setPlainText(shown_);
    QTextCursor c = Text1->textCursor();
    // setPlainText moves the caret to the start, so it is put back, limited to the text's length:
    // typing at the end of 10 characters leaves the caret at 11, which becomes 10.
    c.setPosition(std::min(pos, static_cast<int>(shown_.size())));
    Text1->setTextCursor(c);
    // The scroll position is restored after the caret, because setting the caret may scroll the
    // box to it.
    Text1->verticalScrollBar()->setValue(scroll);
    setting_ = false;
}

void f_msgbox::set_layout() {
    // Resizing the window below can raise a resize event that calls this method again; in_layout_
    // stops that second run.
    if (in_layout_ || platform::windowState(this) == platform::WindowState::Minimized) return;
    in_layout_ = true;
    const double bw = GLB_frame_extra_width, bh = GLB_frame_extra_height;
    platform::TwipsRect r = platform::windowTwips(this);
    const double w = r.width;
    const double text_top = 90;
    const double ok_height = 300, ok_width = 1500;
    const double text_width = w - bw - 300;
    // The window's width cancels out, so the left margin is always (300 - 90) / 2 = 105 twips.
    const double text_left = (w - bw - 90 - text_width) / 2;
    if (platform::windowState(this) == platform::WindowState::Normal && r.height < 2000) {
        r.height = 2000;
        platform::setWindowTwips(this, r);
        // The rectangle is read again so that the layout follows the height the window really
        // took. A maximised window is not resized.
        r = platform::windowTwips(this);
    }
    const double h = r.height;
    // The button's lower edge ends 440 twips above h - bh. With h 6000 and bh 500 the text is 4550
    // high, the button starts at 4760 and ends at 5060.
    const double text_height = h - bh - ok_height - 650;
    placeTwips(Text1, text_left, text_top, text_width, text_height);
    const double ok_top = text_top + text_height + 120;
    placeTwips(b_ok, (w - 90 - ok_width) / 2, ok_top, ok_width, ok_height);
    const double grip = platform::pixelsToTwips(pic_adjust->width());
    placeTwips(pic_adjust, w - grip - 120 - bw, h - grip - 400 - bh, grip, grip);
    in_layout_ = false;
}

void f_msgbox::resizeEvent(QResizeEvent* e) {
    platform::guarded([&] {
        QWidget::resizeEvent(e);
        set_layout();
    });
}

void f_msgbox::changeEvent(QEvent* e) {
    platform::guarded([&] {
        QWidget::changeEvent(e);
        if (e->type() == QEvent::ActivationChange && isActiveWindow()) Text1->setFocus();
        // Layout is skipped while minimised, so it is done when the state changes back.
        if (e->type() == QEvent::WindowStateChange) set_layout();
    });
}

void f_msgbox::closeEvent(QCloseEvent* e) {
    platform::guarded([&] {
        Save_window_position(this, kPrefix, false);
        // The deletion after a close comes later, so the pointer is cleared now; a
        // Load_text_window in between then builds a new window instead of returning the closing
        // one.
        if (instance().data() == this) instance() = nullptr;
        e->accept();
    });
}

// True means the key was used and must go no further. Enter goes through the button's click, which
// closes the window as Escape does.
bool f_msgbox::handleKey(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        b_ok->click();
        return true;
    default:
        return false;
    }
}

bool f_msgbox::eventFilter(QObject* watched, QEvent* e) {
    return platform::guardedValue(false, [&]() -> bool {
        if (e->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(e))) return true;
        return QWidget::eventFilter(watched, e);
    });
}

void f_msgbox::keyPressEvent(QKeyEvent* e) {
    platform::guarded([&] {
        // Reached by keys sent to the window itself or left unused by a control; the same rules
        // apply to them.
        if (!handleKey(e)) QWidget::keyPressEvent(e);
    });
}

f_msgbox* Text_window() {
    return instance().data();
}

// The window is not shown here. One that already exists comes back with its old text, so
// Show_current_text is needed after GLB_msgbox_text changes.
f_msgbox* Load_text_window() {
    if (!instance()) instance() = new f_msgbox();
    return instance().data();
}
