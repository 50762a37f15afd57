#pragma once
// The text window f_msgbox: one long read-only text with a title (the version
// history, the about text, the hot-key list), which the user can scroll,
// select and copy from, resize, move and close; and the two operations that
// remember a window's place in the general parameters of the open database.
//
// Places are twips. Keys: prefix + "_top", "_left", "_width", "_height".

#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The text that the text window shows (set before the window loads or gets a new text).
inline QString GLB_msgbox_text;

namespace text_window_module {
void reset();  // closes the window without storing its place; clears the text
}

// Stores the form's top and left (and width and height unless position_only)
// unless the form is minimised.
void Save_window_position(QWidget* form, const QString& prefix, bool position_only);
// Puts the form at its stored place (and size unless position_only): a stored
// top or left of 45000 or more counts as 0, an empty one centres the form (at
// its current size) on the usable screen; an empty width or height gives 5000
// or 6000; a width or height is at most the usable screen less 1000 or 900.
// A stored top or left that would leave no part of the form on any screen
// gives way to the centred place of that edge.
void Restore_form_position(QWidget* form, const QString& prefix, bool position_only);

class f_msgbox : public QWidget {
    Q_OBJECT
public:
    // Loads the window (not yet visible): caption, text, stored place, layout.
    f_msgbox();

    QPushButton* b_ok = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QLabel* pic_adjust = nullptr;

    // Places and sizes the controls for the window's size.
    void set_layout();
    // Shows GLB_msgbox_text (a window that is open takes a new text).
    void Show_current_text();

    // The size the window has before its stored size is put back, in twips.
    static constexpr int kDesignWidth = 9000;
    static constexpr int kDesignHeight = 4500;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Text1_Change();
    bool handleKey(QKeyEvent* e);
    QString shown_;
    bool setting_ = false;
    bool in_layout_ = false;
};

// The loaded text window, nullptr when none.
// A text with its line ends as a text box holds them ("\n" for CR LF or CR).
QString Text_box_text(const QString& text);
f_msgbox* Text_window();
// The loaded text window, loaded now when there is none.
f_msgbox* Load_text_window();
