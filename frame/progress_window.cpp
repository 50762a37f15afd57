/*
 * Builds the "please wait" window and keeps track of the current one through a single QPointer.
 * Loading replaces the window that is there; the caller then sets the text and calls set_layout,
 * which measures the label and resizes the window around it. Cancel answers through
 * GLB_please_wait_state, while a click or Escape acts only during a call, by clearing
 * GLB_call_in_progress. A static initialiser also lends the window to the dialling code.
 */
#include "frame/progress_window.h"

#include <QFont>
#include <QLabel>

#include "frame/dialling.h"

#include "platform/module_state.h"

#include "platform/guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include "frame/screen_geometry.h"
#include "platform/forms.h"
#include "store/utilities.h"

namespace {

QPointer<f_please_wait>& instance() {
    // A QPointer turns null by itself when its widget is destroyed, so a window deleted elsewhere
    // leaves no dangling pointer here.
    static QPointer<f_please_wait> w;
    return w;
}

// The window's size and place; it has no frame of its own (a thin border is
// drawn inside it), so its outer size is its widget size.
void setTwips(QWidget* w, double left, double top, double width, double height) {
    w->setGeometry(platform::twipsToPixels(left), platform::twipsToPixels(top), platform::twipsToPixels(width),
                   platform::twipsToPixels(height));
}

double twips(int pixels) { return platform::pixelsToTwips(pixels); }

}  // namespace

namespace progress_window_module {
void reset() {
    delete instance().data();
    GLB_please_wait_state.clear();
    GLB_call_in_progress = false;
}
}  // namespace progress_window_module
static const platform::ModuleReset progressWindowReset{&progress_window_module::reset};

f_please_wait::f_please_wait() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("f_please_wait"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("f_please_wait { border: 1px solid palette(dark); background: palette(window); }"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont font = Label1->font();
    font.setBold(true);
    font.setPointSize(12);
    Label1->setFont(font);
    // The filter takes presses on the label, so that a click on the text counts as a click on the
    // window.
    Label1->installEventFilter(this);
    b_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    b_cancel->setObjectName(QStringLiteral("b_cancel"));
    // Gives the button its natural size, which set_layout later reads to place it.
    b_cancel->adjustSize();
    b_cancel->setVisible(false);
    platform::connectGuarded(b_cancel, &QPushButton::clicked, this, [this] { b_cancel_Click(); });
    // Load.
    Label1->setText(Copy_string(QStringLiteral("Please wait...")));
    set_layout();
}

void f_please_wait::set_layout() {
    Label1->adjustSize();
    const double label_width = twips(Label1->width());
    const double label_height = twips(Label1->height());
    // For a label 3000 by 300 twips: 3600 is below the minimum, so the width is 6000 and the
    // label's left is 1500. Its bottom is 700 and the height 1200; with a button 400 high the
    // button's top is 900 and the height 1620.
    double width = label_width + 600;
    if (width < 6000) width = 6000;
    const double label_top = 400;
    setTwips(Label1, (width - label_width) / 2, label_top, label_width, label_height);
    const double label_bottom = label_top + label_height;
    double height = label_bottom + 500;
    const bool show_cancel = GLB_please_wait_state == QLatin1String("Show cancel");
    b_cancel->setVisible(show_cancel);
    if (show_cancel) {
        const double button_width = twips(b_cancel->width());
        const double button_height = twips(b_cancel->height());
        const double button_top = label_bottom + 200;
        setTwips(b_cancel, (width - button_width) / 2, button_top, button_width, button_height);
        height = button_top + button_height + 320;
    }
    // Centred in the usable screen area.
    setTwips(this, (Usable_screen_width() - width) / 2, (Usable_screen_height() - height) / 2, width, height);
}

bool f_please_wait::event(QEvent* e) {
    // Laid out again on activation, so that a text or state changed since the last layout is taken
    // up.
    if (e->type() == QEvent::WindowActivate) set_layout();
    return QWidget::event(e);
}

void f_please_wait::b_cancel_Click() {
    // The answer stands in the variable before the window goes, so the caller can still read it
    // afterwards.
    GLB_please_wait_state = QStringLiteral("Cancel pressed");
    unloadMe();
}

void f_please_wait::clickedOrEscape() {
    // Outside a call a click or Escape does nothing, and an ordinary progress window stays.
    if (!GLB_call_in_progress) return;
    GLB_call_in_progress = false;
    unloadMe();
}

void f_please_wait::unloadMe() {
    // The pointer is cleared at once, but the object is deleted later because this runs inside one
    // of its own event handlers. A window loaded in between is left alone by the comparison.
    if (instance().data() == this) instance() = nullptr;
    hide();
    deleteLater();
}

void f_please_wait::mousePressEvent(QMouseEvent* e) {
    platform::guarded([&] {
        clickedOrEscape();
        e->accept();
    });
}

void f_please_wait::keyPressEvent(QKeyEvent* e) {
    platform::guarded([&] {
        if (e->key() == Qt::Key_Escape) {
            clickedOrEscape();
            e->accept();
            return;
        }
        QWidget::keyPressEvent(e);
    });
}

bool f_please_wait::eventFilter(QObject* watched, QEvent* e) {
    return platform::guardedValue(false, [&]() -> bool {
        if (watched == Label1 && e->type() == QEvent::MouseButtonPress) {
            clickedOrEscape();
            return true;
        }
        return QWidget::eventFilter(watched, e);
    });
}

f_please_wait* Please_wait_window() { return instance().data(); }

f_please_wait* Load_please_wait() {
    Unload_please_wait();
    auto* w = new f_please_wait();
    instance() = w;
    w->show();
    return w;
}

f_please_wait* Show_please_wait(const QString& text) {
    f_please_wait* w = Load_please_wait();
    w->Label1->setText(text);
    w->set_layout();
    // Lets the window paint before the caller starts work that keeps the event loop waiting.
    platform::doEvents();
    return w;
}

void Unload_please_wait() {
    if (f_please_wait* w = instance().data()) {
        // Cleared before the delete, so that code running during the destruction finds no window.
        instance() = nullptr;
        delete w;
    }
}

namespace {
// The call window of the modem dialling: the progress window with its text.
void showCallWindow(const QString& dialled) {
    Unload_please_wait();
    f_please_wait* w = Load_please_wait();
    QFont font = w->Label1->font();
    font.setPointSize(10);
    w->Label1->setFont(font);
    w->Label1->setText(QStringLiteral("Calling ") + dialled + QStringLiteral(", please wait...") + QLatin1Char('\n') +
                       QStringLiteral("(click on this window or press ESC if you want to abort the call)"));
    // Must follow the change of font and text, since the layout measures the label as it is now.
    w->set_layout();
}
const bool callWindowInstalled = (dialling_module::set_call_window(&showCallWindow, &Unload_please_wait), true);
}  // namespace
