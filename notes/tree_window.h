#pragma once
// The tree view f_tree: the visible collections, their categories and their
// items as a tree beside a box with the selected item's content. Children
// load when a node is first expanded (a node not loaded yet carries one dummy
// child). One window at most (GLB_tree_open); Open_tree_of_active_view opens
// it on the active view's item or selection (GLB_select_item_nr, GLB_colcat).
//
// Node keys, lower case and looked up ignoring case: "collection=<name>",
// "colcat=<collection>: <category>", "item=<number>", "dummy...". Category
// names may hold "." and ":" after the first colon; the window keeps the
// collection and the stored category spelling of each node beside its key.
//
// The window's capabilities: building and loading the nodes, its place and
// the view protocol (tree_window.cpp), clicks, runs, search and keys
// (tree_window.cpp), and the editing of the store (tree_editing.cpp).

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

#include "frame/view_protocol.h"

class QAction;
class QLabel;
class QMdiSubWindow;
class QMenu;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

class f_tree : public QWidget, public View {
    Q_OBJECT
public:
    f_tree();
    ~f_tree() override;

    // ---- View protocol ---------------------------------------------------------
    ViewKind kind() const override { return ViewKind::Tree; }
    void Load() override;    // Form_Load
    void Unload() override;  // Form_Unload, then the window closes
    void Show() override;
    QWidget* window() override { return this; }
    // Refresh: Rinfresca.
    bool performs(ViewAction action) const override;
    // form_attributes: the selected item, no query, the collection slot and
    // the map name of the selected node; a selected "PICDIR=" content naming
    // a folder puts it in GLB_selected_folder.
    ViewAttributes attributes() override;
    void Rinfresca();

    QWidget* Frame() const;

    // ---- Nodes -----------------------------------------------------------------------
    void Build_roots();
    bool Load_tree_children(QTreeWidgetItem* node, int& slot);
    void Remove_dummy_child(const QString& key);
    // The node of a key (ignoring case); null when none.
    QTreeWidgetItem* Node(const QString& key) const;
    static QString Key_of(const QTreeWidgetItem* node);
    static QString Tag_of(const QTreeWidgetItem* node);

    // ---- Place ---------------------------------------------------------------------------
    void Restore_tree_position();
    void Layout_tree_window();
    void Salva_posizione_non_tagmap_window();

    // ---- Navigation ---------------------------------------------------------------------
    void Tree_node_click(QTreeWidgetItem* node);
    void Tree_run_item();
    void Find_tree_item();
    void Go_to_tree_item(qint64 item_nr);
    void Open_tree_item_editor();
    void Form_KeyDown(int& KeyCode, int& Shift, bool tree_has_focus);
    void Show_popup();

    // ---- Editing (tree_editing.cpp) ---------------------------------------------------------
    // Saves an edited content into the current item; false when the write
    // failed (the error was shown; the text stays in the content box).
    bool Save_tree_item_content(bool ask);
    void Rename_tree_branch();
    void Delete_tree_branch();
    void Create_tree_sibling();
    // The current node to rename or to add a sibling to, its item (0 for a
    // category) and the name it shows (a category without its "~"); null
    // when there is none or it is a collection (after the refusal).
    bool Item_node_gone(const QTreeWidgetItem* node);
    QTreeWidgetItem* Node_to_edit(const QString& collection_refusal, qint64& item_nr, QString& current);

    // ---- Controls ---------------------------------------------------------------------------
    QTreeWidget* TreeView1 = nullptr;
    QPlainTextEdit* Edit_box = nullptr;
    QLabel* pic_adjust = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_run_current_item = nullptr;
    QAction* m_sticky_note = nullptr;
    QAction* m_delete_selected_branch = nullptr;
    QAction* m_rename_selected_branch = nullptr;
    QAction* m_create_sibling_of_selected_branch = nullptr;
    QAction* m_zoom = nullptr;
    QAction* m_search = nullptr;
    QAction* m_table_view = nullptr;
    QAction* m_tagmap_view = nullptr;
    QAction* m_random_map = nullptr;
    QAction* m_random_item = nullptr;

    // ---- Window state -----------------------------------------------------------------------
    bool Tree_loading = false;
    int Tree_slot = 0;
    QString Tree_collection;
    QString Tree_category;  // stored spelling of the current category
    qint64 Tree_item_nr = 0;
    bool Tree_content_changed = false;
    QString Tree_find_text;
    qint64 Tree_find_last_nr = 0;

protected:
    void run_action(ViewAction action) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    // False when a pending content could not be saved: the window stays.
    bool Form_Unload();
    void Close_frame();
    QTreeWidgetItem* Add_node(QTreeWidgetItem* parent, const QString& key, const QString& text, int slot);
    void Add_dummy(QTreeWidgetItem* parent, const QString& key, const QString& text);
    void Remove_node(QTreeWidgetItem* node);
    // Removes the node and makes its next sibling (else the previous one, else its parent) current.
    void Remove_and_select_neighbour(QTreeWidgetItem* node);
    QTreeWidgetItem* Neighbour_of(QTreeWidgetItem* node) const;
    void Forget_keys(QTreeWidgetItem* node);
    void Select_node(QTreeWidgetItem* node);
    void Set_item_icon(QTreeWidgetItem* node, const QString& title, int slot);
    void Set_box_text(const QString& text);
    QString Box_first_line() const;
    void Tree_expanded(QTreeWidgetItem* node);
    void Go_to_reference(const QString& reference);
    // The node's collection name and, for a category or item node, its category (stored spelling).
    static QString Collection_of_node(const QTreeWidgetItem* node);
    static QString Category_of_node(const QTreeWidgetItem* node);
    QIcon Collection_icon(int slot) const;

    QHash<QString, QTreeWidgetItem*> nodes_;
    QVector<QIcon> icons_;
    QPointer<QMdiSubWindow> frame_;
    bool unloaded_ = false;
    bool selecting_ = false;           // the code moves the selection: no click
    bool setting_box_ = false;         // the code fills the content box: no change
    QTreeWidgetItem* clicked_by_change_ = nullptr;
    int node_count_ = 0;
};
