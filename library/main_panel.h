#pragma once
// The image viewer's home window: opens pictures, searches folders for
// pictures, builds and runs slide shows, shows thumbnail sheets and keeps the
// viewer's options. At most one; opened by Open_image_viewer().

#include <QHash>
#include <QWidget>

#include "frame/view_protocol.h"
#include "library/panel_layout.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;

// Options owned by the panel; they outlast it.
inline int GLB_black_screen = 0;
inline bool GLB_panel_updating = false;
inline bool GLB_interval_changed = false;

namespace main_panel_module {
void reset();
}

class f_start : public QWidget, public View {
    Q_OBJECT
public:
    f_start();
    ~f_start() override;

    ViewKind kind() const override { return ViewKind::MainPanel; }
    void Load() override;
    void Unload() override;
    void Show() override;
    QWidget* window() override { return this; }
    // Its result list (List1): entries and one entry (empty outside the list).
    int Result_list_count();
    QString Result_list_item(int index) const;
    QStringList listed_entries(int max) const override;

    // Refreshes the panel from the viewer's state (also after a delete).
    void Activate();
    void associate_menu_enabled(bool enabled);
    // Lays out the controls in twips.
    void set_panel_layout();
    // The placed boxes of the last layout, in twips, by control name.
    const PanelLayout& layout_boxes() const { return layout_; }

    QMenuBar* menu_bar = nullptr;
    QMenu* m_do = nullptr;
    QAction* m_zedozada_main_panel = nullptr;
    QAction* m_sep_1 = nullptr;
    QAction* m_add_string_to_names_of_all_files_of_given_directory = nullptr;
    QAction* m_remove_string = nullptr;
    QAction* m_rename_all_files = nullptr;
    QAction* m_associate = nullptr;
    QAction* m_exit = nullptr;
    QMenu* m_info = nullptr;
    QAction* m_help = nullptr;
    QAction* m_web_site = nullptr;
    QAction* m_version_history = nullptr;
    QAction* m_about = nullptr;

    QGroupBox* fra_pictures = nullptr;
    QPushButton* b_open_picture = nullptr;
    QPushButton* b_open_last_picture = nullptr;
    QPushButton* b_delete_last_picture = nullptr;
    QPushButton* b_edit_last_picture = nullptr;
    QPushButton* b_search_picture = nullptr;
    QLabel* lab_string1 = nullptr;
    QLabel* lab_string2 = nullptr;
    QLabel* lab_string3 = nullptr;
    QLineEdit* t_search_string_1 = nullptr;
    QLineEdit* t_search_string_2 = nullptr;
    QLineEdit* t_search_string_3 = nullptr;
    QGroupBox* fra_andor = nullptr;
    QRadioButton* option_and = nullptr;
    QRadioButton* option_or = nullptr;
    QGroupBox* fra_slides = nullptr;
    QPushButton* b_build_slide_show = nullptr;
    QPushButton* b_open_slide_show = nullptr;
    QPushButton* b_resume_slide_show = nullptr;
    QPushButton* b_slideshow_from_search_results = nullptr;
    QCheckBox* c_random = nullptr;
    QCheckBox* c_auto_show = nullptr;
    QLabel* lab_show_interval = nullptr;
    QLineEdit* t_interval = nullptr;
    QGroupBox* fra_thumbnails = nullptr;
    QPushButton* b_build_and_show_thumbnails = nullptr;
    QPushButton* b_show_thumbnail_file = nullptr;
    QPushButton* b_thumbnails_from_search_results = nullptr;
    QCheckBox* c_fit_mode = nullptr;
    QCheckBox* c_black_screen = nullptr;
    QGroupBox* fra_ascending = nullptr;
    QRadioButton* o_sort_ascending = nullptr;
    QRadioButton* o_sort_descending = nullptr;
    QGroupBox* fra_by_file_name = nullptr;
    QRadioButton* o_sort_by_filename = nullptr;
    QRadioButton* o_sort_by_datetime = nullptr;
    QLabel* lab_last_picture = nullptr;
    QLineEdit* t_last_file = nullptr;
    QPushButton* b_rename_last_pic = nullptr;
    QLabel* l_picture_editor = nullptr;
    QLineEdit* t_picture_editor = nullptr;
    QPushButton* b_change_editor = nullptr;
    QLabel* lab_last_slideshow = nullptr;
    QLineEdit* t_last_slideshow = nullptr;
    QLabel* lab_last_thumbnail = nullptr;
    QLineEdit* t_last_thumbnail_file = nullptr;
    QLabel* lab_init_dir_for_search = nullptr;
    QLineEdit* t_init_dir_for_search = nullptr;
    QPushButton* b_change_init_dir_for_search = nullptr;
    QLabel* lab_search_results = nullptr;
    QListWidget* List1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool Leave();
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void connectCommands();
    void place(QWidget* w, const QString& name);

    // Show, delete and edit of the last picture are there only with one;
    // reached without one, they say so (true).
    void Enable_last_picture_commands();
    bool No_last_picture();
    // A last picture gone from the disk is forgotten, then named in a
    // message (true); show and delete then have nothing to act on.
    bool Last_picture_gone();

    // Commands.
    void b_open_picture_Click();
    void b_open_last_picture_Click();
    void b_delete_last_picture_Click();
    void b_edit_last_picture_Click();
    void b_rename_last_pic_Click();
    void b_search_picture_Click();
    void b_change_editor_Click();
    void b_change_init_dir_for_search_Click();
    void b_build_slide_show_Click();
    void b_open_slide_show_Click();
    void b_resume_slide_show_Click();
    // The results a window can show; the count of the others (names that
    // are not UTF-8) is told, and they are left out.
    QStringList Showable_results();
    void b_slideshow_from_search_results_Click();
    void b_thumbnails_from_search_results_Click();
    void c_random_Click();
    void c_auto_show_Click();
    void c_fit_mode_Click();
    void c_black_screen_Click();
    void t_interval_Change();
    void t_interval_LostFocus();
    void List1_DblClick();
    void m_associate_Click();
    void m_exit_Click();
    void m_help_Click();
    void m_zedozada_main_panel_Click();

    PanelLayout layout_;
    bool unloaded_ = false;
};
