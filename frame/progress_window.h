#pragma once
// The progress window: tells the user that a long operation runs and, when the
// caller asks for it, offers a Cancel button that the caller polls between the
// steps of its work. It does no work itself; callers drive it through the two
// variables below.
//
// Use: Unload_please_wait(); optionally GLB_please_wait_state = "Show cancel";
// Load_please_wait(); set Label1's text and call set_layout(); let the message
// pump run; work, stopping when the state is "Cancel pressed" (any case);
// Unload_please_wait(); set the state back to "".

#include <QString>
#include <QWidget>

#include "frame/dialling.h"

class QLabel;
class QPushButton;

// Command and answer channel: "Show cancel" (exact) asks for the Cancel
// button; the button answers "Cancel pressed".
inline QString GLB_please_wait_state;

namespace progress_window_module {
void reset();  // unloads the window, clears the variables
}

class f_please_wait : public QWidget {
    Q_OBJECT
public:
    f_please_wait();

    QLabel* Label1 = nullptr;
    QPushButton* b_cancel = nullptr;

    // Lays the window out for Label1's text and GLB_please_wait_state, then
    // centres it on the usable screen (all sizes in twips).
    void set_layout();

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void b_cancel_Click();
    void clickedOrEscape();
    void unloadMe();
};

// The loaded progress window, nullptr when none.
f_please_wait* Please_wait_window();
// Unloads any loaded progress window, then loads one and shows it (not modal).
f_please_wait* Load_please_wait();
// Loads the window (as above) with the given message and lets it paint.
f_please_wait* Show_please_wait(const QString& text);
void Unload_please_wait();
