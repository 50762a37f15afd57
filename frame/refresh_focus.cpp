#include "frame/refresh_focus.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "frame/main_window_face.h"
#include "frame/refresh.h"
#include "platform/guard.h"

namespace {

// The window a control belongs to for the user: its child window of the
// main window, else its own top-level window.
QWidget* usersWindowOf(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(p)) return p;
        if (p->isWindow()) return p;
    }
    return nullptr;
}

QMdiSubWindow* frontChild(QMdiArea* area) {
    if (!area) return nullptr;
    const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.crbegin(); it != stack.crend(); ++it)
        if ((*it)->isVisible()) return *it;
    return nullptr;
}

bool canTakeFocus(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && w->window()->isEnabled();
}

// One walk's hold.
class Hold : public QObject {
public:
    Hold() {
        // The program's window with the keyboard; when the user is in another
        // program, the window and control that get it back on return.
        top_ = QApplication::activeWindow();
        if (!top_) top_ = Main_window_face().window();
        if (!top_) return;
        focus_ = top_->focusWidget();
        window_ = focus_ ? usersWindowOf(focus_) : nullptr;
        if (auto* child = qobject_cast<QMdiSubWindow*>(window_.data())) area_ = child->mdiArea();
        else if (!window_) area_ = top_->findChild<QMdiArea*>();
        if (!window_ && area_) window_ = area_->currentSubWindow();
        front_ = frontChild(area_);
        // The user's window may move its own focus while it refreshes: the
        // control it gave the focus to last is the one to give back.
        platform::connectGuarded(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && window_ && usersWindowOf(now) == window_) focus_ = now;
        });
    }

    void giveBack() {
        if (!window_ || !window_->isVisible() || !top_) return;
        QWidget* now = QApplication::focusWidget();
        if (!now) now = top_->focusWidget();
        const bool focus_moved = now && usersWindowOf(now) != window_;
        if (auto* child = qobject_cast<QMdiSubWindow*>(window_.data()); child && area_) {
            // Another child window took the keyboard or came to the front.
            if (focus_moved || area_->currentSubWindow() != child) area_->setActiveSubWindow(child);
            if (front_ == child && frontChild(area_) != child) child->raise();
        } else if (focus_moved && window_->isWindow()) {
            window_->activateWindow();
            window_->raise();
        }
        if (focus_moved && canTakeFocus(focus_) && focus_->window() == window_->window() &&
            QApplication::focusWidget() != focus_)
            focus_->setFocus(Qt::OtherFocusReason);
    }

private:
    QPointer<QWidget> top_;
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
    QPointer<QMdiArea> area_;
    QPointer<QMdiSubWindow> front_;
};

}  // namespace

void Keep_the_users_window_through_refreshes() {
    Install_refresh_focus_keeper([]() -> std::function<void()> {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
        auto hold = std::make_shared<Hold>();
        return [hold] { hold->giveBack(); };
    });
}
