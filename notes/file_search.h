#pragma once
// The file search window f_file_search: files and folders under a start
// folder whose names contain a text, found breadth first; a found entry is
// opened, or becomes a link item of the table of file links (or of internet
// links for ".url" and ".htm" files).

#include <QString>
#include <QStringList>

#include "notes/nav_window.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class f_file_search : public Nav_window {
    Q_OBJECT
public:
    f_file_search();

    ViewKind kind() const override { return ViewKind::FileSearch; }
    void Load() override;

    void search_file();
    void Save_form_position();
    void Open_selected();
    void Create_link();
    void Browse();
    void Change_init_dir();
    bool Searching() const { return searching_; }

    QLabel* lab_string1 = nullptr;
    QLineEdit* t_search_string_1 = nullptr;
    QCheckBox* c_include_dir_names = nullptr;
    QPushButton* b_search_file = nullptr;
    QPushButton* b_browse = nullptr;
    QLabel* lab_init_dir_for_search = nullptr;
    QLineEdit* t_init_dir_for_search = nullptr;
    QPushButton* b_change_init_dir_for_search = nullptr;
    QLabel* lab_search_results = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* b_stop = nullptr;
    QPushButton* b_create_link = nullptr;
    QPushButton* b_open = nullptr;
    QPushButton* b_exit = nullptr;

    bool Stop_requested = false;
    bool Search_box_focused = false;

protected:
    void Form_Unload() override;
    void Form_KeyDown(int& KeyCode, int& Shift, QObject* from) override;
    void Focus_first() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load_form_position();
    void Show_results(QStringList& pending);
    bool searching_ = false;
    bool restart_ = false;
    QStringList results_;  // sorted ignoring case
};
