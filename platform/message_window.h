#pragma once
// The window of every message box: Qt's message box that never grows beyond
// the usable part of its screen.
// - A message that fits is laid out by Qt exactly as before.
// - A message too tall or too wide for the screen, or with a word too long to
//   be shown whole, is shown in a part that scrolls, by the mouse and by the
//   keys (Tab reaches it, the arrows and page keys scroll it); the window then
//   takes at most the usable screen, less its frame, and is centred on it.
// - The buttons, their keys (Enter, Escape, the accelerators), Ctrl+C and the
//   answer stay those of the message box.

#include <QMessageBox>
#include <QSize>

class QScrollArea;

namespace platform {

class MessageWindow : public QMessageBox {
public:
    explicit MessageWindow(QWidget* parent);

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void fitScreen();
    void showTextScrolling();

    QScrollArea* scroller_ = nullptr;
    QSize natural_;  // the size Qt gave the whole text
    bool tooWide_ = false;
};

}  // namespace platform
