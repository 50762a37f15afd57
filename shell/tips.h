#pragma once
// The tips window f_tip ("Tip of the day"): one tip at a time from the table
// "tips" of lang.db in the program folder, stepping forwards and backwards
// with wrap-around, the help topic of a tip, and whether the window opens at
// every start. The last tip shown is remembered in the registry
// ("last_tip_nr"), so each start continues with the following one.
//
// In the information-manager edition the tips about the image viewer, the
// improvement functions and the mind-management functions are skipped, "ZUK"
// in a tip reads "Bruvo", and no tip count is shown.
//
// Part of the shell (shell/), above the session (startup/).

#include <QString>
#include <QWidget>
#include <memory>

#include "frame/view_protocol.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class Database;
}

namespace tips_module {
void reset();  // closes the tips window
}

// lang.db in the program folder.
QString Tips_database_path();
// The tips the program was installed with, shown when lang.db cannot be read.
QString Built_in_tips_path();
// The tip text as the current edition shows it.
QString text_with_trel_replacing_ZUK_if_needed(const QString& text);

class f_tip : public QWidget, public View {
    Q_OBJECT
public:
    f_tip();
    ~f_tip() override;

    ViewKind kind() const override { return ViewKind::Tip; }
    void Load() override;
    void Unload() override;
    void Show() override;
    QWidget* window() override;

    QWidget* Picture2 = nullptr;
    QLabel* pic_icon = nullptr;
    QLabel* lab_did_you_know = nullptr;
    QLabel* lab_tip_title = nullptr;
    QPlainTextEdit* t_tip_content = nullptr;
    QPushButton* b_help_topic = nullptr;
    QPushButton* b_next = nullptr;
    QPushButton* b_previous = nullptr;
    QPushButton* b_close = nullptr;
    QCheckBox* c_show_on_startup = nullptr;
    QLabel* lab_tip_n_of_m = nullptr;

    // The number of the tip shown (or reached by the last step) and its help topic.
    int Current_tip_nr() const { return current_; }
    long Help_nr() const { return help_nr_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Show_tip(int direction);
    void Lay_out();
    void Form_Unload();
    void t_tip_content_Change();
    bool handleKey(QObject* target, QKeyEvent* e);

    std::unique_ptr<platform::Database> tips_;
    bool have_tips_ = false;
    int highest_ = 0;
    int lowest_ = 0;
    int current_ = 0;
    long help_nr_ = 0;
    QString shown_;
    bool setting_ = false;
    bool unloaded_ = false;
};

// Shows the tips window, modeless; an open one is brought forward.
void Show_tips_window();
// The open tips window, nullptr when none.
f_tip* Tips_window();
