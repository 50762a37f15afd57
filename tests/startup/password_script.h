#pragma once
// Answers the program's password windows as a user would: each time a new
// password window is shown modally, the next scripted action types into it and
// presses its keys or buttons. A window with no action left fails the test and
// is cancelled, so a test never hangs on it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "startup/password_window.h"

namespace testsupport {

class PasswordScript {
public:
    struct Seen {
        QString caption;
        QString database;
    };

    PasswordScript() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    ~PasswordScript() {
        EXPECT_TRUE(actions_.empty()) << actions_.size() << " password window(s) expected but not shown";
    }

    // Types the text and presses Enter in the password box.
    PasswordScript& enter(const QString& password) {
        actions_.push_back([password](f_password& w) {
            QTest::keyClicks(w.t_password, password);
            QTest::keyClick(w.t_password, Qt::Key_Return);
        });
        return *this;
    }
    PasswordScript& changeDatabase() {
        actions_.push_back([](f_password& w) { w.b_change_db->click(); });
        return *this;
    }
    PasswordScript& cancel() {
        actions_.push_back([](f_password& w) { QTest::keyClick(w.t_password, Qt::Key_Escape); });
        return *this;
    }
    PasswordScript& then(std::function<void(f_password&)> action) {
        actions_.push_back(std::move(action));
        return *this;
    }

    std::vector<Seen> seen;

private:
    void poll() {
        auto* w = qobject_cast<f_password*>(QApplication::activeModalWidget());
        if (!w || w == last_.data() || !w->isVisible()) return;
        last_ = w;
        seen.push_back({w->windowTitle(), w->lab_database->text()});
        if (actions_.empty()) {
            ADD_FAILURE() << "Unexpected password window: " << w->windowTitle().toStdString();
            w->b_cancel->click();
            return;
        }
        auto action = std::move(actions_.front());
        actions_.pop_front();
        action(*w);
    }

    QTimer timer_;
    QPointer<f_password> last_;
    std::deque<std::function<void(f_password&)>> actions_;
};

}  // namespace testsupport
