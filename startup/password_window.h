#pragma once
// The password window: asks for the database password at the opening of a
// database, at the program lock and at the password change. Shown modally;
// its three buttons (and Enter and Esc in the password box) are its only ways
// out. Passwords of any length are accepted; blanks before the text are
// removed as they are typed, blanks after it when the password is entered.

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// How the password window was left.
enum class Password_answer {
    Cancelled,        // "Cancel" or Esc
    Entered,          // "Enter" or the Enter key: GLB_password holds the typed text
    Change_database,  // "Change Database": choose another database file
};

inline Password_answer GLB_password_answer = Password_answer::Cancelled;

namespace password_window_module {
void reset();
}

class f_password : public QDialog {
    Q_OBJECT
public:
    // Loads the window: caption, database path, centred on the usable screen.
    f_password();

    // The question a caller asks in its own caption ("Enter new password"),
    // shown above the password too: without a window manager no title bar
    // shows the caption. Hidden while the window has its own caption.
    QLabel* lab_question = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lab_database = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* t_password = nullptr;
    QPushButton* b_enter = nullptr;
    QPushButton* b_change_db = nullptr;
    QPushButton* b_cancel = nullptr;
    QPushButton* Command1 = nullptr;

    // An explanation under the password (the lock's), in a row of its own
    // above the buttons, wrapped at the window's width; the window grows
    // down to show it whole.
    void Set_explanation(const QString& text);

    void b_enter_Click();
    void b_change_db_Click();
    void b_cancel_Click();
    void Command1_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void t_password_Change();
    void fitToContents();
    QLabel* lab_explanation_ = nullptr;
    QString load_caption_;
    void finish(Password_answer answer);
    bool leaving_ = false;
    std::function<void()> entered_;
    friend Password_answer Ask_database_password(const std::function<void(f_password&)>&,
                                                 const std::function<void()>&);
};

// The first 70 characters of a database path, with "..." when it is longer.
QString Password_window_database_text(const QString& db_path);

// Loads the password window, lets the caller adjust it (caption, b_change_db),
// shows it modally and returns how it was left. On Entered, GLB_password holds
// the typed password with the blanks around it removed; entered (when given)
// is called then, as the window goes, so that the work the password opens
// begins before the window has left the screen.
Password_answer Ask_database_password(const std::function<void(f_password&)>& prepare = {},
                                      const std::function<void()>& entered = {});
