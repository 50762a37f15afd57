#pragma once
// The open-or-create-map dialog f_create_map: a map named by collection and
// category, typed or picked from look-up lists, opened as a tag map, opened
// as the collection's table filtered on the category, or created with its
// placeholder item "-". Cancel, Esc and the open commands only hide the
// dialog, which keeps its texts for the next opening.

#include <QString>

#include "notes/nav_window.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class f_create_map : public Nav_window {
    Q_OBJECT
public:
    f_create_map();

    ViewKind kind() const override { return ViewKind::CreateMap; }
    void Load() override;

    void Create_map_from_dialog();
    void Fill_create_map_list(const QString& kind);
    void b_select_Click();
    void b_open_table_view_of_map_Click();
    // Hides the dialog (Cancel, Esc, after opening).
    void Hide_dialog();

    QLineEdit* t_collection = nullptr;
    QLineEdit* t_cat = nullptr;
    QLabel* lab_collection = nullptr;
    QLabel* lab_category = nullptr;
    QWidget* Picture1 = nullptr;
    QWidget* Picture2 = nullptr;
    QToolButton* b_look_collections = nullptr;
    QToolButton* b_look_categories = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* b_create_map = nullptr;
    QPushButton* b_select = nullptr;
    QPushButton* b_open_table_view_of_map = nullptr;
    QPushButton* b_cancel = nullptr;

    QString List_kind;

protected:
    void Form_Unload() override;
    void Form_KeyDown(int& KeyCode, int& Shift, QObject* from) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Choose_entry();
    void Load_form_position();
    void Save_form_position();
};
