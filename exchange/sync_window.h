#pragma once
// The synchronisation window f_sync ("Synchronizing local database with
// foreign database"): one row per collection slot 1 to 44 with its include
// box, the four options (import, export, overwrite local, overwrite foreign),
// the foreign database with "Change ", and "Synchronize" and "Close". Every
// choice is kept in the general parameters of the open database: the include
// boxes and the options as soon as they are clicked, the foreign database and
// the place when the window closes. "Synchronize" runs Esegui (sync_run.cpp).
//
// A single child window of the main window (fixed border, no minimise or
// maximise button) that sees the keys before its controls: Esc closes it,
// and every key goes on to the global hot keys. Sizes are in twips.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "frame/view_protocol.h"
#include "store/collections.h"

class QCheckBox;
class QLabel;
class QMdiSubWindow;
class QPushButton;

inline constexpr int kSyncSlots = 44;

class f_sync : public QWidget, public View {
    Q_OBJECT
public:
    f_sync();
    ~f_sync() override;

    static constexpr double kDesignWidth = 10065;
    static constexpr double kDesignHeight = 5175;

    ViewKind kind() const override { return ViewKind::Sync; }
    void Load() override;
    void Unload() override;
    void Show() override;
    QWidget* window() override;

    QLabel* lab_col_collection = nullptr;
    QLabel* lab_col_visible = nullptr;
    QLabel* lab_toolbar_icons = nullptr;
    // Element k is the row of slot k (1 to 44); element 0 is the hidden template.
    CollectionArray<QLabel*> icona{};
    CollectionArray<QLabel*> lab_collection{};
    CollectionArray<QCheckBox*> check_included{};
    QCheckBox* c_import = nullptr;
    QCheckBox* c_export = nullptr;
    QCheckBox* c_overwrite_local = nullptr;
    QCheckBox* c_overwrite_foreign = nullptr;
    QLabel* lab_foreign_database = nullptr;
    QLabel* lab_path_foreign_database = nullptr;
    QPushButton* b_change = nullptr;
    QLabel* lab_status_bar = nullptr;
    QPushButton* b_execute = nullptr;
    QPushButton* b_close = nullptr;

    // The foreign database; empty while none is chosen.
    QString VL_foreign_database;

    // The synchronisation run.
    void Esegui();
    void Choose_foreign_database();
    void Save_sync_options();
    void Salva_posizione_non_tagmap_window();
    void Restore_sync_position();
    void Layout_sync_collection_rows();
    void Set_tab_order();
    // The window became active: the include boxes take the stored values.
    void Form_Activate();
    void Form_KeyDown(int& key_code, int& shift);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void Close_frame();
    QWidget* Frame();
    void Place(QWidget* control, double left, double top, double width, double height);
    void Store_include_box(int slot);
    void Store_option(QCheckBox* box, const QString& key);

    QPointer<QMdiSubWindow> frame_;
    bool loading_ = false;
    bool unloaded_ = false;
    bool running_ = false;
    // The user was told that the run keeps the window; the other closes of
    // the same command say nothing more.
    bool told_running_ = false;
};

// True when the two paths name one file (canonical path, then device and inode).
bool Same_database_file(const QString& a, const QString& b);
