#pragma once
// The black backdrop: a plain black window over the usable screen area that
// keeps itself behind the other windows, so pictures are seen against black.

#include <QWidget>

class f_black : public QWidget {
    Q_OBJECT
public:
    f_black();
    ~f_black() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
};

// Shows the backdrop (at most one) behind the other windows.
void Show_black_backdrop();
// Closes the backdrop when it is open.
void Unload_black_backdrop();
// The open backdrop, or null.
f_black* Black_backdrop();
