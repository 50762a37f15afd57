#pragma once
// The folder chooser: a drive list (the file system's root and the mounted
// removable volumes), a folder list (the current folder's ancestors, its
// siblings and its subfolders), the files of the folder shown and a path box.
// Shown modally; GLB_selected_folder is its input (the folder to start in,
// "" = the current folder) and its output (the chosen folder, "" =
// cancelled). A folder typed into the path box (OK or Enter) is the choice;
// one that does not exist brings "Path not found" and the chooser stays.

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

#include "frame/view_protocol.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// GLB_selected_folder (frame/view_protocol.h) is the chooser's input and
// output; it also carries a picture folder between views.

class f_sel_dir : public QDialog {
    Q_OBJECT
public:
    f_sel_dir();

    QComboBox* Drive1 = nullptr;
    QListWidget* Dir1 = nullptr;
    QListWidget* File1 = nullptr;
    QLineEdit* t_selected_dir = nullptr;
    QPushButton* b_ok = nullptr;
    QPushButton* b_cancel = nullptr;

    // The folder list's folder, and moving it (an existing folder).
    QString Dir1_path() const { return dir_path_; }
    void Set_Dir1_path(const QString& folder);

    void reject() override;  // the close box and Esc: as Cancel

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Activate();
    void Drive1_Change();
    void Dir1_Change();
    void Dir1_Open(QListWidgetItem* item);
    void b_ok_Click();
    void b_cancel_Click();
    void fillDir1();
    QString driveOf(const QString& path) const;

    QString dir_path_;
    QStringList drives_;
    QHash<QString, QString> drive_folder_;  // the current folder on each drive
    bool activated_ = false;
    bool leaving_ = false;
};

// Shows the chooser modally; read GLB_selected_folder afterwards.
void Show_folder_chooser();
