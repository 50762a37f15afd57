#pragma once
// What the single navigation windows (map list, global search, pad,
// open-or-create-map dialog, file search) share: their frame as a child
// window of the main window, showing, closing once, and seeing the keys
// before their controls.

#include <QIcon>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include "frame/view_protocol.h"

class Nav_window : public QWidget, public View {
    Q_OBJECT
public:
    Nav_window() = default;
    ~Nav_window() override;

    QWidget* window() override { return this; }
    void Show() override;
    void Unload() override;

    // The window's frame in the main window (the sub-window), or the window itself.
    QWidget* Frame() const;
    bool Unloaded() const { return unloaded_; }

protected:
    // Puts the window into the main window (once) with its caption and icon.
    void Attach_to_main_window(const QString& caption, const QIcon& icon);
    // Every control of the window passes its keys to Form_KeyDown first.
    void Preview_keys();
    // Asked before the window closes, whoever closes it: false keeps it open
    // (a pending text could not be saved and stays on screen).
    virtual bool Form_QueryUnload() { return true; }
    // The window's own unload handler; runs once, whoever closes the window.
    virtual void Form_Unload() = 0;
    // Keys seen before the controls (key codes and shift state of the hot
    // keys); set KeyCode to 0 to consume the key. `from` is the control.
    virtual void Form_KeyDown(int& KeyCode, int& Shift, QObject* from);
    // Where the focus goes when the window is shown.
    virtual void Focus_first() {}
    void Close_frame();

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QMdiSubWindow> frame_;

private:
    void Run_unload();
    bool unloaded_ = false;
};

// The icon of an element of the menu form's picture array (null without one).
QIcon Menu_form_picture(int element);
// The main window's icon.
QIcon Main_window_icon();
// The number stored under a general parameter (its leading number);
// `present` tells whether anything was stored.
double Stored_place(const QString& key, bool& present);
