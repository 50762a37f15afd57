/*
 * Keeps a navigation window and its sub-window frame together from attaching to closing, and shows
 * the window each key before the control does. Unload and closeEvent both ask Form_QueryUnload and
 * then go through Run_unload, whose unloaded_ flag also stops Show, the key filter and the
 * activation handler. A window can be without a frame, so showing and closing handle both cases.
 * Keys come in through eventFilter or keyPressEvent, and both hand them to Form_KeyDown.
 */
#include "notes/nav_window.h"

#include "platform/forms.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>

#include "frame/hot_keys.h"
#include "frame/main_window_face.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "notes/note_rules.h"
#include "platform/guard.h"
#include "store/session.h"

Nav_window::~Nav_window() = default;

QWidget* Nav_window::Frame() const {
    // frame_ is a QPointer and turns null when the sub-window is destroyed; callers then get the
    // window itself.
    if (frame_) return frame_;
    return const_cast<Nav_window*>(this);
}

void Nav_window::Attach_to_main_window(const QString& caption, const QIcon& icon) {
    setWindowTitle(caption);
    if (!frame_) {
        // When no frame comes back, frame_ stays null and a later call tries again; once there is
        // one, the handlers below are not connected a second time.
        if ((frame_ = Main_window_face().add_child_window(this))) {
            const ViewKind k = kind();
            Main_window_face().on_child_window_activated(this, [this, k](QMdiSubWindow* w) {
                if (w && w == frame_ && !unloaded_) GLB_active_form = Form_name(k);
            });
            // The frame shows the window's caption, also when it changes.
            platform::connectGuarded(this, &QWidget::windowTitleChanged, this, [this](const QString& title) {
                if (frame_) frame_->setWindowTitle(title);
            });
        }
    }
    if (frame_) frame_->setWindowTitle(caption);
    if (!icon.isNull()) Frame()->setWindowIcon(icon);
}

void Nav_window::Show() {
    if (unloaded_) return;
    platform::showAndActivate(this, frame_);
    GLB_active_form = Form_name(kind());
    Focus_first();
}

void Nav_window::Run_unload() {
    if (unloaded_) return;
    // Set before Form_Unload runs, so that a close started from inside the handler does not run it
    // again.
    unloaded_ = true;
    Form_Unload();
}

void Nav_window::Unload() {
    // A window already unloaded is not asked again. After a refusal neither the unload handler nor
    // the frame is touched.
    if (!unloaded_ && !Form_QueryUnload()) return;
    Run_unload();
    Close_frame();
}

void Nav_window::Close_frame() {
    if (frame_) {
        // Closing the sub-window also closes the widget inside it, so closeEvent follows;
        // unloaded_ is already true there and the question is not repeated.
        frame_->close();
    } else {
        hide();
        deleteLater();
    }
}

void Nav_window::closeEvent(QCloseEvent* event) {
    bool stay = false;
    platform::guarded([&] {
        if (!unloaded_ && !Form_QueryUnload()) {
            stay = true;
            return;
        }
        Run_unload();
    });
    if (stay) {
        event->ignore();
        return;
    }
    Forget_view(this);
    event->accept();
    if (!frame_) deleteLater();
}

void Nav_window::Form_KeyDown(int& KeyCode, int& Shift, QObject*) {
    Handle_global_hot_key(Shift, KeyCode);
}

void Nav_window::Preview_keys() {
    for (QWidget* w : findChildren<QWidget*>()) {
        w->installEventFilter(this);
        // Enter on the button that has the focus presses it, as Space does: the
        // keys the window uses itself never reach the button.
        if (auto* b = qobject_cast<QPushButton*>(w)) b->setAutoDefault(true);
    }
}

void Nav_window::keyPressEvent(QKeyEvent* event) {
    bool consumed = false;
    platform::guarded([&] {
        int code = Vb_key_code(event->key(), event->modifiers());
        int shift = Vb_shift_state(event->modifiers());
        // A key without a code must leave here, or the test below would take its 0 for a consumed
        // key.
        if (code == 0) return;
        Form_KeyDown(code, shift, this);
        consumed = code == 0;
    });
    if (!consumed) QWidget::keyPressEvent(event);
}

bool Nav_window::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || unloaded_) return false;
    auto* e = static_cast<QKeyEvent*>(event);
    int code = Vb_key_code(e->key(), e->modifiers());
    int shift = Vb_shift_state(e->modifiers());
    if (code == 0) return false;
    bool consumed = false;
    platform::guarded([&] {
        Form_KeyDown(code, shift, watched);
        consumed = code == 0;
    });
    return consumed;
}

QIcon Menu_form_picture(int element) {
    return Main_window_face().picture(element);
}

QIcon Main_window_icon() {
    if (QWidget* main = Main_window_face().window()) return main->windowIcon();
    return {};
}

double Stored_place(const QString& key, bool& present) {
    const QString text = Get_general_param(key).trimmed();
    // Blanks alone count as nothing stored, while a text without a leading number counts as stored
    // and gives 0.
    present = !text.isEmpty();
    return present ? Leading_number(text) : 0;
}
