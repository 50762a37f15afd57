#pragma once
// The print-calendar window f_print_calendar: two dates and a button that
// writes the report of the days between them (print_rules.h) and opens it in
// the text editor. Printing keeps the window open for another range.

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "frame/view_protocol.h"

class QMdiSubWindow;

class f_print_calendar : public QWidget, public View {
    Q_OBJECT
public:
    f_print_calendar();
    ~f_print_calendar() override;

    ViewKind kind() const override { return ViewKind::PrintCalendar; }
    void Load() override;
    void Unload() override;
    void Show() override;
    QWidget* window() override { return this; }

    void b_print_Click();
    void Save_print_calendar_position();
    void Restore_print_calendar_position();
    QWidget* Frame() const;

    QLabel* Label1 = nullptr;
    QDateEdit* date_from = nullptr;
    QLabel* Label2 = nullptr;
    QDateEdit* date_to = nullptr;
    QPushButton* b_print = nullptr;
    QPushButton* b_exit = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QMdiSubWindow> frame_;
    bool unloaded_ = false;
};
