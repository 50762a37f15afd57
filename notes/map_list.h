#pragma once
// The map list f_list: every map of the item table ("collection: category"),
// narrowed by a filter typed at any time, or the maps a tag map hands over
// (GLB_map_list, GLB_map_list_count); it opens the chosen map, its
// collection's map, the top map or the matching tables. Each line keeps the
// collection and category of its rows (and the item it names), so that a
// category holding a point ("Dr. Smith") is never read as a map and a title;
// a category no map name carries opens in the table. The maps are read
// once into memory and read again when the views refresh, so filtering
// while typing never waits for the database.

#include <QHash>
#include <QList>
#include <QString>

#include "notes/nav_window.h"
#include "store/notes_rows.h"
#include "store/tagmap_rows.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class f_list : public Nav_window {
    Q_OBJECT
public:
    f_list();

    ViewKind kind() const override { return ViewKind::MapList; }
    void Load() override;
    // Refresh: Rinfresca.
    bool performs(ViewAction action) const override { return action == ViewAction::Refresh; }
    void Rinfresca();

    // Refills the list from the maps in memory with the current filter.
    void Show_topic_list();
    // The selected line ("" when none).
    QString Selected_entry() const;
    // The map or item the selected line names (empty when none).
    Map_list_item Selected_item() const;

    QListWidget* lista = nullptr;
    QLabel* lab_filter = nullptr;
    QCheckBox* c_filter = nullptr;
    QLineEdit* t_filter = nullptr;
    QPushButton* b_open_item_map = nullptr;
    QPushButton* b_open_collection_map = nullptr;
    QPushButton* b_open_top_map = nullptr;
    QPushButton* b_open_item_table = nullptr;
    QPushButton* b_open_collection_table = nullptr;
    QPushButton* b_open_top_table = nullptr;
    QPushButton* b_cancel = nullptr;
    QLabel* pic_adjust = nullptr;

    bool Loading = false;

protected:
    void run_action(ViewAction) override { Rinfresca(); }
    void Form_Unload() override;
    void Form_KeyDown(int& KeyCode, int& Shift, QObject* from) override;
    void Focus_first() override;

private:
    void List_restore_position();
    void List_save_position();
    void Filter_changed();
    void Update_caption();
    // Reads the maps of the item table into memory.
    void Read_maps();
    // The selected map, on its item when the line names one.
    void Open_selected_map();

    QList<Map_pair> maps_;
    QHash<QString, int> map_of_entry_;  // a line's text: its pair in maps_ (the first one)
    bool selected_mode_ = false;  // showing the keys a tag map handed over
};
