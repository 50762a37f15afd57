#pragma once
// The global search dialog f_global_find: one text handed to the table of all
// collections, which lists every item whose category, title or content
// contains it.

#include "notes/nav_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

class f_global_find : public Nav_window {
    Q_OBJECT
public:
    f_global_find();

    ViewKind kind() const override { return ViewKind::GlobalFind; }
    void Load() override;

    // Hands the text to a new all-collections table and closes the dialog.
    void Start_search();

    QLabel* lab_string = nullptr;
    QLineEdit* t_string = nullptr;
    QPushButton* b_start_search = nullptr;
    QPushButton* b_exit = nullptr;

protected:
    void Form_Unload() override;
    void Form_KeyDown(int& KeyCode, int& Shift, QObject* from) override;
    void Focus_first() override;

private:
    void Global_find_restore_position();
    void Global_find_save_position();
};
