#pragma once
// The map chooser f_select_map, a modal dialog: a collection, a category of
// it and maybe an item title, typed or picked from look-up lists, handed back
// as a selection key in GLB_colcat (GLB_chooser_cancelled tells whether a
// choice was made). With GLB_chooser_mode "collection_only" it offers the
// collection alone. Opened through Show_map_chooser (frame/view_registry.h).

#include <QDialog>
#include <QString>

#include "frame/view_protocol.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;

class f_select_map : public QDialog, public View {
    Q_OBJECT
public:
    f_select_map();
    ~f_select_map() override;

    ViewKind kind() const override { return ViewKind::MapChooser; }
    void Load() override;
    void Unload() override;
    void Show() override;
    void Show_modal() override;
    QWidget* window() override { return this; }

    // Shows (or hides) the look-up list of a kind: "collections", "categories", "items".
    void Fill_select_map_list(const QString& kind);
    void b_select_Click();
    void b_cancel_Click();

    QLineEdit* t_collection = nullptr;
    QLineEdit* t_cat = nullptr;
    QLineEdit* t_item = nullptr;
    QLabel* lab_collection = nullptr;
    QLabel* lab_category = nullptr;
    QLabel* lab_item = nullptr;
    QWidget* Picture1 = nullptr;
    QWidget* Picture2 = nullptr;
    QWidget* Picture3 = nullptr;
    QToolButton* b_look_collections = nullptr;
    QToolButton* b_look_categories = nullptr;
    QToolButton* b_look_item = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* b_select = nullptr;
    QPushButton* b_cancel = nullptr;

    QString List_kind;

    void reject() override;  // the close box: as Cancel

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Choose_entry();
    void Chooser_restore_position();
    void Chooser_save_position();
    void Form_Unload();
    double Height_for_buttons() const;
    bool unloaded_ = false;
};
