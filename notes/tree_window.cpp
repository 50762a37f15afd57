// The tree view window: its controls, opening on a hand-over, the root nodes
// and the lazy loading of children, its place, the view protocol, node
// clicks, runs, the title search, going to an item, and its keys and menu.
#include "notes/tree_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTreeWidget>

#include "frame/hot_keys.h"
#include "frame/item_export.h"
#include "frame/item_running.h"
#include "frame/main_window_face.h"
#include "frame/random_views.h"
#include "frame/screen_geometry.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "notes/note_rules.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/text_box.h"
#include "startup/preferences.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/notes_rows.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {

// Each node carries its own data under these roles: its lower-case key, its collection slot as
// text, and the names of its collection and category. The editing code writes the last two as
// Qt::UserRole + 2 and + 3, so the numbers must stay in step with it.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kTagRole = Qt::UserRole + 1;
constexpr int kCollectionRole = Qt::UserRole + 2;
constexpr int kCategoryRole = Qt::UserRole + 3;
constexpr int kTreeIcon = 63;
constexpr int kVkSpace = 32, kVkF2 = 113, kVkF10 = 121, kVkF12 = 123, kVkInsert = 45, kVkDelete = 46;

QRect pixels(const Twips_box& b) {
    return QRect(platform::twipsToPixels(b.left), platform::twipsToPixels(b.top), platform::twipsToPixels(b.width),
                 platform::twipsToPixels(b.height));
}

}  // namespace

f_tree::f_tree() {
    setObjectName(QStringLiteral("f_tree"));
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    // Equal row heights let Qt skip measuring each row, which matters in a branch with many items.
    TreeView1->setUniformRowHeights(true);
    TreeView1->setIconSize(QSize(16, 16));
    Edit_box = new QPlainTextEdit(this);
    Edit_box->setObjectName(QStringLiteral("Edit_box"));
    Edit_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Edit_box->setReadOnly(true);  // until an item is shown
    pic_adjust = platform::sizeGripLabel(this);

    m_popup = platform::namedMenu(this, "m_popup", QStringLiteral("Popup"));
    auto entry = [this](const char* name, const QString& caption) {
        return platform::addNamedAction(m_popup, name, caption);
    };
    m_run_current_item = entry("m_run_current_item", QStringLiteral("Run current item (double click)"));
    m_sticky_note = entry("m_sticky_note", QStringLiteral("Sticky note of current item"));
    m_delete_selected_branch = entry("m_delete_selected_branch", QStringLiteral("Delete selected branch (DEL)"));
    m_rename_selected_branch = entry("m_rename_selected_branch", QStringLiteral("Rename selected branch (F2)"));
    m_create_sibling_of_selected_branch =
        entry("m_create_sibling_of_selected_branch", QStringLiteral("Create sibling of selected branch (INS)"));
    m_zoom = entry("m_zoom", QStringLiteral("Edit/Print content of current item (F10)"));
    m_search = entry("m_search", QStringLiteral("Search branch (F3)"));
    m_table_view = entry("m_table_view", QStringLiteral("Table view of current node  (SPACE)"));
    m_tagmap_view = entry("m_tagmap_view", QStringLiteral("Tag map view of current node"));
    m_random_map = entry("m_random_map", QStringLiteral("Random map of current node"));
    m_random_item = entry("m_random_item", QStringLiteral("Random item view of current node"));

    using platform::connectGuarded;
    connectGuarded(m_run_current_item, &QAction::triggered, this, [this] { Tree_run_item(); });
    connectGuarded(m_sticky_note, &QAction::triggered, this, [this] {
        // Set before the opening for the editor to find; Open_tree_item_editor takes it back when
        // no item is current.
        GLB_edit_as_sticky = true;
        Open_tree_item_editor();
    });
    connectGuarded(m_delete_selected_branch, &QAction::triggered, this, [this] { Delete_tree_branch(); });
    connectGuarded(m_rename_selected_branch, &QAction::triggered, this, [this] { Rename_tree_branch(); });
    connectGuarded(m_create_sibling_of_selected_branch, &QAction::triggered, this, [this] { Create_tree_sibling(); });
    connectGuarded(m_zoom, &QAction::triggered, this, [this] { Open_tree_item_editor(); });
    connectGuarded(m_search, &QAction::triggered, this, [this] { Find_tree_item(); });
    connectGuarded(m_table_view, &QAction::triggered, this, [] { Open_table_of_active_item(); });
    connectGuarded(m_tagmap_view, &QAction::triggered, this, [] { Open_tag_map_of_active_view(); });
    connectGuarded(m_random_map, &QAction::triggered, this, [] { Open_random_map_of_active_view(); });
    connectGuarded(m_random_item, &QAction::triggered, this, [] { Open_random_items_of_active_view(); });

    connectGuarded(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        // Changes of the current node made by the code itself are ignored: those methods call
        // Tree_node_click on their own when they want the node shown.
        if (selecting_ || Tree_loading || !current) return;
        // A mouse click on another node brings this signal first and itemClicked after it. The
        // node is remembered so that the second signal does not do the same work, with its save
        // question, again.
        clicked_by_change_ = current;
        Tree_node_click(current);
    });
    connectGuarded(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        if (clicked_by_change_ == item) {
            clicked_by_change_ = nullptr;
            return;
        }
        clicked_by_change_ = nullptr;
        // A click on the node that is current already brings no change signal, so it is handled
        // here.
        Tree_node_click(item);
    });
    connectGuarded(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { Tree_run_item(); });
    connectGuarded(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { Tree_expanded(node); });
    connectGuarded(Edit_box, &QPlainTextEdit::textChanged, this, [this] {
        // Texts put in by the code are not the user's edits; counting them would bring up the save
        // question for an untouched item.
        if (!Tree_loading && !setting_box_) Tree_content_changed = true;
    });
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(TreeView1, &QWidget::customContextMenuRequested, this, [this] { Show_popup(); });
    // Through these filters eventFilter sees the keys before the tree or the box acts on them.
    TreeView1->installEventFilter(this);
    Edit_box->installEventFilter(this);
}

f_tree::~f_tree() = default;

// The window that is placed, sized and closed: the frame inside the main window, or this widget
// itself where there is none.
QWidget* f_tree::Frame() const {
    if (frame_) return frame_;
    return const_cast<f_tree*>(this);
}

// ---- Opening and closing --------------------------------------------------------------------

void f_tree::Load() {
    Form_Load();
}

void f_tree::Form_Load() {
    Set_hourglass(true);
    // While this is set, the handlers for selection, expansion, box changes and resizing do
    // nothing. It is cleared at the very end, when nodes, layout and text are in place.
    Tree_loading = true;
    Tree_category.clear();
    Tree_collection.clear();
    Tree_item_nr = 0;
    Tree_slot = 0;
    GLB_tree_open = true;
    setWindowTitle(QStringLiteral("Tree view"));
    const QIcon icon = Main_window_face().picture(kTreeIcon);
    if (!frame_) {
        if ((frame_ = Main_window_face().add_child_window(this))) {
            Main_window_face().on_child_window_activated(this, [this](QMdiSubWindow* w) {
                if (w && w == frame_ && !unloaded_) GLB_active_form = Form_name(ViewKind::Tree);
            });
        }
    }
    if (!icon.isNull()) Frame()->setWindowIcon(icon);
    m_random_map->setVisible(GLB_mind_mgt);
    m_random_item->setVisible(GLB_mind_mgt);

    Restore_tree_position();
    Keep_form_on_screen(Frame());
    Layout_tree_window();
    // The roots must exist before the handed-over name is looked up, since Node finds just the
    // nodes already built.
    Build_roots();

    const QString key = GLB_colcat.trimmed();
    if (!key.isEmpty() && key.compare(GLB_coll_name[kAllCollectionsSlot], Qt::CaseInsensitive) != 0) {
        // The first colon splits the name: "Work: Ideas" gives collection "Work" and category
        // "Ideas", and "Work:a:b" gives category "a:b". Without a colon the whole name is a
        // collection.
        const int colon = key.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            // The category is the whole rest after the colon: its name may hold ".".
            const QString collection = key.left(colon).trimmed();
            const QString category = key.mid(colon + 1).trimmed();
            Tree_collection = collection;
            Tree_category = category;
            const QString collection_key = Collection_node_key(collection);
            // The placeholder goes first because Load_tree_children refuses a node that has
            // children. With it gone, no children means not loaded yet, and the click on the next
            // line loads them.
            Remove_dummy_child(collection_key);
            if (QTreeWidgetItem* c = Node(collection_key); c && c->childCount() == 0) Tree_node_click(c);
            // Built from the local names: the click above clears Tree_category.
            const QString category_key = Category_node_key(collection, category);
            Remove_dummy_child(category_key);
            if (QTreeWidgetItem* n = Node(category_key)) {
                if (n->childCount() == 0) Tree_node_click(n);
                Select_node(n);
            }
        } else {
            Tree_collection = key;
            Tree_category.clear();
            if (QTreeWidgetItem* c = Node(Collection_node_key(key))) {
                if (c->childCount() == 0) Tree_node_click(c);
                Select_node(c);
            }
        }
    }
    // The handed-over values are used once; left in place, they would steer the next opening as
    // well.
    GLB_colcat.clear();
    GLB_sql.clear();
    GLB_sql_kind = HandedList::Items;
    Fit_form_in_main_window(Frame());
    if (frame_) frame_->show();
    else show();
    // The window has its final size now: the controls take theirs before the
    // content box gets a text, which is laid out once, at the box's size (a
    // long content takes a second a megabyte each time it is laid out).
    Layout_tree_window();
    TreeView1->setFocus(Qt::OtherFocusReason);
    Set_box_text(QString());
    if (GLB_select_item_nr != 0) {
        const qint64 item = GLB_select_item_nr;
        // Cleared before the call, so the request is spent even if the item is not found.
        GLB_select_item_nr = 0;
        Go_to_tree_item(item);
    }
    Tree_content_changed = false;
    Tree_loading = false;
    Set_hourglass(false);
}

void f_tree::Show() {
    if (unloaded_) return;
    platform::showAndActivate(this, frame_);
    GLB_active_form = Form_name(ViewKind::Tree);
    TreeView1->setFocus(Qt::OtherFocusReason);
}

void f_tree::Unload() {
    if (!Form_Unload()) return;
    Close_frame();
}

bool f_tree::Form_Unload() {
    // Unload calls this method and then closes the frame, which can bring a close event that calls
    // it again. The second call ends here, so the save question and the storing of the place come
    // once.
    if (unloaded_) return true;
    if (!Save_tree_item_content(!GLB_save_without_asking)) return false;
    // Set after the save has gone through: when it fails, the window stays open and keeps working
    // with its text.
    unloaded_ = true;
    Salva_posizione_non_tagmap_window();
    GLB_tree_open = false;
    return true;
}

void f_tree::Close_frame() {
    if (frame_) {
        frame_->close();
    } else {
        hide();
        deleteLater();
    }
}

void f_tree::closeEvent(QCloseEvent* event) {
    bool stay = false;
    platform::guarded([&] { stay = !Form_Unload(); });
    if (stay) {
        event->ignore();
        return;
    }
    // The registry forgets the window when it goes.
    Forget_view(this);
    event->accept();
    if (!frame_) deleteLater();
}

// ---- Nodes ----------------------------------------------------------------------------------

QString f_tree::Key_of(const QTreeWidgetItem* node) {
    return node ? node->data(0, kKeyRole).toString() : QString();
}

QString f_tree::Tag_of(const QTreeWidgetItem* node) {
    return node ? node->data(0, kTagRole).toString() : QString();
}

QString f_tree::Collection_of_node(const QTreeWidgetItem* node) {
    return node ? node->data(0, kCollectionRole).toString() : QString();
}

QString f_tree::Category_of_node(const QTreeWidgetItem* node) {
    return node ? node->data(0, kCategoryRole).toString() : QString();
}

// Finds a node whatever the case of the key, since Add_node files keys in lower case. Null means
// that no such node is loaded, which is usual for a branch not opened yet, so callers must test
// for it.
QTreeWidgetItem* f_tree::Node(const QString& key) const {
    return nodes_.value(key.toLower(), nullptr);
}

QIcon f_tree::Collection_icon(int slot) const {
    return slot >= 1 && slot < icons_.size() ? icons_[slot] : QIcon();
}

// Adds the node as the last child of parent, or as a root when parent is null, and files it under
// its key. A key already in use gives null and adds nothing; "Work" and "WORK" count as the same
// key.
QTreeWidgetItem* f_tree::Add_node(QTreeWidgetItem* parent, const QString& key, const QString& text, int slot) {
    const QString lower = key.toLower();
    if (nodes_.contains(lower)) return nullptr;
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
    node->setText(0, text);
    node->setData(0, kKeyRole, lower);
    node->setData(0, kTagRole, QString::number(slot));
    node->setIcon(0, Collection_icon(slot));
    nodes_.insert(lower, node);
    ++node_count_;
    return node;
}

// A placeholder is not filed in nodes_: Node does not find it, and it is recognised by the kind of
// its key when it stands as first child.
void f_tree::Add_dummy(QTreeWidgetItem* parent, const QString& key, const QString& text) {
    auto* dummy = new QTreeWidgetItem(parent);
    dummy->setText(0, text);
    dummy->setData(0, kKeyRole, key.toLower());
    ++node_count_;
}

void f_tree::Forget_keys(QTreeWidgetItem* node) {
    // Deleting a node deletes its children too, so the whole branch leaves the index; any entry
    // left behind would point to freed memory.
    for (int i = 0; i < node->childCount(); ++i) Forget_keys(node->child(i));
    const QString key = Key_of(node);
    // The entry is removed if it is this node's own. A placeholder has no entry, and another node
    // filed under the same key keeps its place.
    if (nodes_.value(key) == node) nodes_.remove(key);
}

void f_tree::Remove_node(QTreeWidgetItem* node) {
    if (!node) return;
    Forget_keys(node);
    // A node made later may get the same address, and its first click would then be taken for one
    // already handled.
    if (clicked_by_change_ == node) clicked_by_change_ = nullptr;
    delete node;
}

// The node to select once this one is gone: the next sibling, else the previous one, else the
// parent. Among A, B and C, removing B gives C and removing C gives B; an only child gives its
// parent, and a lone root gives null.
QTreeWidgetItem* f_tree::Neighbour_of(QTreeWidgetItem* node) const {
    QTreeWidgetItem* parent = node->parent();
    const int i = parent ? parent->indexOfChild(node) : TreeView1->indexOfTopLevelItem(node);
    const int count = parent ? parent->childCount() : TreeView1->topLevelItemCount();
    auto at = [&](int k) { return parent ? parent->child(k) : TreeView1->topLevelItem(k); };
    if (i + 1 < count) return at(i + 1);
    if (i > 0) return at(i - 1);
    return parent;
}

void f_tree::Remove_and_select_neighbour(QTreeWidgetItem* node) {
    if (!node) return;
    // Found before the removal, while the node still has its place among its siblings.
    QTreeWidgetItem* next = Neighbour_of(node);
    // Deleting the current node makes Qt pick another one and signal it. The mark covers both
    // steps, so no node is clicked on the way; callers click the final one themselves.
    selecting_ = true;
    Remove_node(node);
    TreeView1->setCurrentItem(next);
    selecting_ = false;
}

// Moves the selection without showing the node's content. A null node is ignored and the old
// selection stays, so the result of Node can be passed in untested.
void f_tree::Select_node(QTreeWidgetItem* node) {
    if (!node) return;
    selecting_ = true;
    TreeView1->setCurrentItem(node);
    TreeView1->scrollToItem(node);
    selecting_ = false;
}

void f_tree::Set_box_text(const QString& text) {
    setting_box_ = true;
    Set_box_long_plain_text(Edit_box, text);
    setting_box_ = false;
}

// The first line of the content box, as Box_text would give it, without
// reading the whole of a long content.
QString f_tree::Box_first_line() const {
    QString line = Edit_box->document()->firstBlock().text();
    // One paragraph of the box can hold several lines parted by the Unicode line separator, so the
    // paragraph is cut at the first of them.
    const int end = line.indexOf(QChar::LineSeparator);
    if (end >= 0) line.truncate(end);
    return line;
}

void f_tree::Set_item_icon(QTreeWidgetItem* node, const QString& title, int slot) {
    QIcon icon = Collection_icon(slot);
    if (title.startsWith(QLatin1String("> "), Qt::CaseInsensitive)) {
        // An item titled "> Work: Ideas" points to another place and takes the icon of the
        // collection "Work". If that name has no slot from 1 to 44, it keeps the icon of its own
        // collection.
        const int target = Collection_index(Collection_of(title.mid(2)));
        if (target >= 1 && target <= 44) icon = Collection_icon(target);
    }
    node->setIcon(0, icon);
}

void f_tree::Build_roots() {
    // 45 places let the slots 1 to 44 serve as indexes directly; place 0 stays an empty icon.
    icons_.fill(QIcon(), 45);
    for (int k = 1; k <= 44; ++k) icons_[k] = Main_window_face().picture(k);
    QHash<QString, qint64> counts;
    // Counts are summed under lower-case names, so rows filed as "Work" (3) and "work" (2) count
    // as 5 for one collection.
    for (const auto& c : Collection_row_counts()) counts[c.first.toLower()] += c.second;
    int position = 0;
    for (int k = 1; k <= 44; ++k) {
        // A hidden or unnamed collection gets no root, so later searches for its key give null.
        if (!GLB_coll_visible[k] || GLB_coll_name[k].isEmpty()) continue;
        QTreeWidgetItem* root = Add_node(nullptr, Collection_node_key(GLB_coll_name[k]), GLB_coll_name[k], k);
        if (!root) continue;
        ++position;
        root->setData(0, kCollectionRole, GLB_coll_name[k]);
        // A collection with rows gets a placeholder child and so an expand mark; its categories
        // are read when it is first opened.
        if (counts.value(GLB_coll_name[k].toLower(), 0) > 0)
            Add_dummy(root, QStringLiteral("dummy") + QString::number(position), QStringLiteral("dummy"));
        root->setExpanded(false);
    }
    GLB_active_form = Form_name(ViewKind::Tree);
    Tree_slot = 1;
}

// Fills a collection with its categories or a category with its items, and tells whether it found
// any. It does nothing for a node that has children, even a lone placeholder, so callers remove
// that first. Children take over the slot of their parent.
bool f_tree::Load_tree_children(QTreeWidgetItem* node, int& slot) {
    if (!node || node->childCount() > 0) return false;
    slot = Tag_of(node).toInt();
    const QString key = Key_of(node);
    switch (Tree_node_kind_of(key)) {
    case Tree_node_kind::Collection: {
        const QString collection = Collection_of_node(node);
        const QStringList cats = Tree_categories(collection);
        if (cats.isEmpty()) return false;
        for (const QString& cat : cats) {
            QTreeWidgetItem* c = Add_node(node, Category_node_key(collection, cat), cat, slot);
            if (!c) continue;
            c->setData(0, kCollectionRole, collection);
            c->setData(0, kCategoryRole, cat);
            Add_dummy(c, QStringLiteral("dummy") + QString::number(node_count_), QString());
            c->setExpanded(false);
        }
        // Expanding by code also fires itemExpanded; the mark makes Tree_expanded return at once.
        selecting_ = true;
        node->setExpanded(true);
        selecting_ = false;
        return true;
    }
    case Tree_node_kind::Category: {
        const QList<Note_item> items = Tree_category_items(Collection_of_node(node), Category_of_node(node));
        if (items.isEmpty()) return false;
        const int tag = slot;
        // Painting is held back while the items go in, so a large category is not redrawn for each
        // new row.
        TreeView1->setUpdatesEnabled(false);
        for (const Note_item& item : items) {
            const QString item_key = Item_node_key(item.item_nr);
            QTreeWidgetItem* n = Add_node(node, item_key, item.title, tag);
            // The key holds the item's number, so null means this item has a node already. It is
            // reported and the remaining items are still added.
            if (!n) {
                platform::msgBox(QStringLiteral("Duplicated item found: ") + item_key);
                continue;
            }
            try {
                n->setText(0, Format_item_line(item.title, item.content, item.date_expiry, tag, false));
            } catch (const std::exception&) {
                // The node keeps its title.
            }
            Set_item_icon(n, item.title, tag);
        }
        TreeView1->setUpdatesEnabled(true);
        node->setExpanded(true);
        return true;
    }
    default:
        return false;
    }
}

void f_tree::Remove_dummy_child(const QString& key) {
    QTreeWidgetItem* node = Node(key);
    if (!node || node->childCount() == 0) return;
    QTreeWidgetItem* first = node->child(0);
    // Just a placeholder is removed; a branch with real children stays as it is.
    if (Tree_node_kind_of(Key_of(first)) == Tree_node_kind::Dummy) Remove_node(first);
}

void f_tree::Tree_expanded(QTreeWidgetItem* node) {
    if (Tree_loading || selecting_ || !node || node->childCount() == 0) return;
    QTreeWidgetItem* first = node->child(0);
    // A real first child means the branch was loaded before, and opening it again needs no work.
    if (Tree_node_kind_of(Key_of(first)) != Tree_node_kind::Dummy) return;
    // Removed before the click, which loads children only into a node that has none.
    Remove_node(first);
    Tree_node_click(node);
}

// ---- Place -------------------------------------------------------------------------------------

void f_tree::Restore_tree_position() {
    auto param = [](const char* key) { return Get_general_param(QString::fromLatin1(key)).trimmed(); };
    const Twips_box r = Restore_tree_geometry(param("f_tree_height"), param("f_tree_width"), param("f_tree_top"),
                                              param("f_tree_left"), Usable_screen_width(), Usable_screen_height());
    platform::setWindowTwips(Frame(), {r.left, r.top, r.width, r.height});
    Fit_small_form_to_main_window(Frame());
}

void f_tree::Layout_tree_window() {
    // A minimized window has no useful size to divide, so the controls keep the places they had.
    if (platform::windowState(Frame()) == platform::WindowState::Minimized) return;
    Frame_allowance frame;
    frame.extra_width = GLB_frame_extra_width;
    frame.extra_height = GLB_frame_extra_height;
    frame.width = GLB_frame_width;
    frame.height = GLB_frame_height;
    // The widget's own size leaves out the frame, so the frame's measures are added to get the
    // outer size, in twips.
    const double W = platform::pixelsToTwips(width()) + GLB_frame_width;
    const double H = platform::pixelsToTwips(height()) + GLB_frame_height;
    // The leading :: picks the free function that works out the rectangles; without it the name
    // would mean this method.
    const Tree_layout l = ::Layout_tree_window(W, H, 180, frame);
    TreeView1->setGeometry(pixels(l.tree));
    Edit_box->setGeometry(pixels(l.content));
    QFont f = Edit_box->font();
    // Qt needs a point size above zero, so a missing or negative setting falls back to 10.
    f.setPointSizeF(GLB_font_size > 0 ? GLB_font_size : 10);
    Edit_box->setFont(f);
    pic_adjust->move(pixels(l.pic_adjust).topLeft());
    pic_adjust->show();
}

void f_tree::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // During loading Form_Load calls the layout itself, once the window has its place and size.
    if (Tree_loading) return;
    platform::guarded([&] { Layout_tree_window(); });
}

void f_tree::Salva_posizione_non_tagmap_window() {
    const platform::TwipsRect r = platform::windowTwips(Frame());
    // Nine significant digits are enough to read a float back exactly as it was.
    auto text = [](double v) { return QString::number(static_cast<float>(v), 'g', 9); };
    Set_general_param(QStringLiteral("f_tree_top"), text(r.top));
    Set_general_param(QStringLiteral("f_tree_left"), text(r.left));
    Set_general_param(QStringLiteral("f_tree_width"), text(r.width));
    Set_general_param(QStringLiteral("f_tree_height"), text(r.height));
}

// ---- The view protocol ---------------------------------------------------------------------------

bool f_tree::performs(ViewAction action) const { return action == ViewAction::Refresh; }

void f_tree::run_action(ViewAction action) {
    if (action == ViewAction::Refresh) Rinfresca();
}

ViewAttributes f_tree::attributes() {
    ViewAttributes a;
    a.item_nr = Tree_item_nr;
    a.query.slot = Tree_slot;
    a.map_text = Tree_category;
    const QString text = Box_first_line();
    // Asking for the attributes also has an effect: a first line such as "PICDIR=D:/Photos" makes
    // that folder the selected one if it exists. Letter case does not matter. An empty name is
    // passed over, as adding "/" would test the root folder instead.
    if (text.left(7).compare(QLatin1String("PICDIR="), Qt::CaseInsensitive) == 0) {
        const QString folder = text.mid(7).trimmed();
        if (!folder.isEmpty() && Path_exist(folder + QStringLiteral("/"))) GLB_selected_folder = folder;
    }
    return a;
}

void f_tree::Rinfresca() {
    if (unloaded_) return;
    // A refresh is a click on the current node, so a pending edit is settled first, with its
    // question.
    if (QTreeWidgetItem* node = TreeView1->currentItem()) Tree_node_click(node);
}

// ---- Navigation --------------------------------------------------------------------------------------

void f_tree::Tree_node_click(QTreeWidgetItem* node) {
    // Makes the node the window's current place: settles the pending edit, loads missing children,
    // then sets the Tree_ fields, the content box and the menu from the node and its row. Handlers
    // and navigation methods all come through here, so these stay in step.
    if (!node) return;
    // An edit that could not be saved stays in the content box.
    if (!Save_tree_item_content(true)) return;
    GLB_idle_seconds = 0;
    int slot = 0;
    Load_tree_children(node, slot);
    const QString key = Key_of(node);
    // The item the box shows already (a refresh after a save) keeps its text
    // where it still holds the stored one, with the user's cursor and scroll
    // place: a long content takes a second a megabyte to lay out again.
    const qint64 shown_item = Tree_item_nr;
    const bool same_item = shown_item != 0 && key == Item_node_key(shown_item).toLower();
    if (!same_item) Set_box_text(QString());
    // After a No to the save question the mark is still set; here the declined edit is given up.
    Tree_content_changed = false;
    // Stays 0 unless the row is read below, so a collection, a category or a deleted item leaves
    // no item current and the box read-only.
    Tree_item_nr = 0;
    Tree_category.clear();
    GLB_active_form = Form_name(ViewKind::Tree);
    Tree_slot = Tag_of(node).toInt();
    Tree_collection = Tree_slot >= 1 && Tree_slot <= kCollectionSlots ? GLB_coll_name[Tree_slot] : QString();
    m_sticky_note->setVisible(false);
    Note_item row;
    bool have_row = false;
    switch (Tree_node_kind_of(key)) {
    case Tree_node_kind::Category:
        Tree_category = Category_of_node(node);
        break;
    case Tree_node_kind::Item: {
        m_sticky_note->setVisible(true);
        bool numeric = false;
        // The number follows a prefix of five characters, so Item_node_key and this cut must
        // agree.
        const qint64 nr = key.mid(5).trimmed().toLongLong(&numeric);
        if (!numeric) {
            platform::msgBox(QStringLiteral("Invalid branch key"));
            return;
        }
        if (Read_note_item(nr, row)) {
            have_row = true;
            const QString shown = Text_for_box(row.content);
            // For the same item the comparison also catches a declined edit: the box still holds
            // the typed text, which differs from the row, and gets the stored text back.
            if (!same_item || Box_text(Edit_box) != Text_as_box_holds(shown)) Set_box_text(shown);
            Tree_content_changed = false;
            Tree_item_nr = row.item_nr;
            Tree_category = row.cat;
        } else if (same_item) {
            // The row of the item shown has gone, so its text must not stay in the box.
            Set_box_text(QString());
        }
        if (TreeView1->isVisible()) TreeView1->setFocus(Qt::OtherFocusReason);
        break;
    }
    default:
        break;
    }
    // The content box is typed into only for an item, which keeps what is typed.
    Edit_box->setReadOnly(Tree_item_nr == 0);
    // An item or a category sets Tree_category; a collection leaves it empty and so cannot be
    // renamed, deleted or given a sibling from the menu.
    const bool editable = !Tree_category.isEmpty();
    m_rename_selected_branch->setEnabled(editable);
    m_delete_selected_branch->setEnabled(editable);
    m_create_sibling_of_selected_branch->setEnabled(editable);
    m_run_current_item->setVisible(false);
    if (have_row) {
        try {
            node->setText(0, Format_item_line(row.title, row.content, row.date_expiry, Tree_slot, false));
        } catch (const std::exception&) {
        }
    }
    if (Tree_item_nr != 0) {
        try {
            // The stored content, not the box read back: the same first line and prefixes.
            if (Has_link_marker(row.title, row.content)) m_run_current_item->setVisible(true);
        } catch (const std::exception&) {
        }
    }
}

void f_tree::Tree_run_item() {
    // A false result means the edit could not be written, so nothing is run and the text stays in
    // the box.
    if (!Save_tree_item_content(true)) return;
    QTreeWidgetItem* node = TreeView1->currentItem();
    const QString key = Key_of(node);
    if (Tree_node_kind_of(key) != Tree_node_kind::Item) return;
    bool numeric = false;
    const qint64 nr = key.mid(5).trimmed().toLongLong(&numeric);
    if (!numeric) {
        platform::msgBox(QStringLiteral("Invalid branch key"));
        return;
    }
    const QString title = Get_item_title(nr);
    if (title.startsWith(QLatin1String("> "))) {
        const QString reference = title.mid(2);
        // An item titled "> Work: Ideas" leads to that place. If nothing is there, the method
        // still ends here and does not run the content.
        if (Map_has_items(reference, true)) Go_to_reference(reference);
        return;
    }
    const QString first_line = Box_first_line();
    if (first_line.startsWith(QLatin1String("> "))) {
        // The reference is the first line: notes may follow it below.
        const QString reference = first_line.mid(2);
        // Unlike a title, a first line whose reference has no items falls through, and the content
        // is run below.
        if (Map_has_items(reference, true)) {
            Go_to_reference(reference);
            return;
        }
    }
    // What runs is the content in the store, so an edit the user declined to save has no part in
    // it.
    if (nr != 0) Run_item(Get_item_content(nr), false);
}

void f_tree::Go_to_reference(const QString& reference) {
    // The pending edit was offered for saving already.
    Tree_content_changed = false;
    const QString collection_key = Collection_node_key(Collection_of(reference));
    // The branches are loaded from the top down: category nodes exist after the collection is
    // loaded, and item nodes after their category is.
    Remove_dummy_child(collection_key);
    if (QTreeWidgetItem* c = Node(collection_key); c && c->childCount() == 0) Tree_node_click(c);
    if (Title_of_reference(reference).isEmpty()) {
        Select_node(Node(Category_node_key(Collection_of(reference), Category_of(reference))));
    } else {
        QString title;
        const QString map = Normalize_map_name(reference, title);
        const QString category_key = Category_node_key(Collection_of(map), Category_of(map));
        Remove_dummy_child(category_key);
        if (QTreeWidgetItem* n = Node(category_key); n && n->childCount() == 0) Tree_node_click(n);
        Select_node(Node(Item_node_key(Find_item_nr(reference))));
    }
    // Select_node does not show the node, so this click does. If the target had no node, the
    // selection has not moved and the old node is shown again.
    Tree_node_click(TreeView1->currentItem());
}

void f_tree::Find_tree_item() {
    if (!Save_tree_item_content(true)) return;
    // The save has returned true, so a mark still set means the user answered No. The edit is not
    // dropped yet: cancelling the next box leaves it in place.
    const bool declined = Tree_content_changed;
    const QString answer = Input_box(QStringLiteral("String?"), QStringLiteral("Find tree item"), Tree_find_text).trimmed();
    if (answer.isEmpty()) return;
    Tree_find_text = answer;
    // A declined edit goes with the item the search leaves.
    if (declined) Tree_content_changed = false;
    // The search goes on after the last item found, even with a new text. When it gives nothing,
    // it starts once more from 0, so after the last match the first comes round again; a second
    // miss means there is no match at all.
    qint64 found = Find_item_by_title_after(answer, Tree_find_last_nr);
    if (found == 0) {
        Tree_find_last_nr = 0;
        found = Find_item_by_title_after(answer, 0);
        if (found == 0) {
            platform::msgBox(QStringLiteral("String not found"));
            return;
        }
    }
    Tree_find_last_nr = found;
    Go_to_tree_item(found);
}

void f_tree::Go_to_tree_item(qint64 item_nr) {
    // Where the item is: its content is read once, by the click below.
    Note_item row;
    // A missing row ends the method before any field or pending edit is touched.
    if (!Read_note_item_start(item_nr, row)) return;
    // A pending edit belongs to the item shown until now: it is settled
    // before the window's current item changes.
    if (Tree_content_changed) {
        if (!Save_tree_item_content(true)) return;
        // Covers a No: the declined edit must not be saved by the clicks below.
        Tree_content_changed = false;
    }
    Tree_collection = row.collection;
    Tree_category = row.cat;
    const QString collection_key = Collection_node_key(row.collection);
    Remove_dummy_child(collection_key);
    if (QTreeWidgetItem* c = Node(collection_key); c && c->childCount() == 0) Tree_node_click(c);
    // Taken from the row, not from the fields, because the click above may have reset them.
    const QString category_key = Category_node_key(row.collection, row.cat);
    Remove_dummy_child(category_key);
    if (QTreeWidgetItem* n = Node(category_key); n && n->childCount() == 0) Tree_node_click(n);
    // Set before the final click, which then treats the item as already shown and rewrites the box
    // if its text differs from the stored one.
    Tree_item_nr = row.item_nr;
    if (Tree_item_nr == 0) {
        platform::msgBox(QStringLiteral("Error 2001 12 27 20 30"));
        return;
    }
    QTreeWidgetItem* node = Node(Item_node_key(row.item_nr));
    if (!node) return;  // a hidden collection: the selection stays
    Select_node(node);
    Tree_node_click(node);
}

void f_tree::Open_tree_item_editor() {
    if (Tree_item_nr == 0) {
        // Taken back so that the next normal opening of an editor does not come up as a sticky
        // note.
        GLB_edit_as_sticky = false;
        return;
    }
    GLB_collection_idx = Tree_slot;
    GLB_edit_item_nr = Tree_item_nr;
    if (!Has_view_factory(ViewKind::Editor)) return;
    const int slot = Free_edit_form_slot();
    if (slot == 0) return;
    View* editor = Create_view(ViewKind::Editor);
    if (!editor) return;
    // The editor stands in its slot before it loads. Loading may give the slot up again, so it is
    // shown only if the slot still holds this editor and is marked as in use.
    GLB_edit_forms[slot] = editor;
    editor->Load();
    if (GLB_edit_forms[slot] == editor && GLB_edit_in_use[slot]) editor->Show();
}

void f_tree::Show_popup() {
    m_popup->popup(QCursor::pos());
}

void f_tree::Form_KeyDown(int& KeyCode, int& Shift, bool tree_has_focus) {
    // The window's own keys, pressed without Shift, Ctrl or Alt, come before the global ones.
    // KeyCode set to 0 marks a key as used; a key left unused goes on to the global hot keys at
    // the end.
    if (Shift == 0) {
        switch (KeyCode) {
        case kVkApps: KeyCode = 0; Show_popup(); return;
        case kVkEscape: {
            KeyCode = 0;
            // The close is handed to runLater because this code runs inside a key event of one of
            // the window's own controls. The pointer turns null if the window is deleted before
            // then.
            const QPointer<f_tree> self(this);
            platform::runLater([self] {
                if (self && !self->unloaded_) self->Frame()->close();
            }, this);
            return;
        }
        case kVkSpace:
            // In the content box a blank is typed.
            if (!tree_has_focus) break;
            KeyCode = 0;
            Open_table_of_active_item();
            return;
        case kVkF2: KeyCode = 0; Rename_tree_branch(); return;
        case kVkF3: KeyCode = 0; Find_tree_item(); return;
        case kVkF10: KeyCode = 0; Open_tree_item_editor(); return;
        case kVkInsert: KeyCode = 0; Create_tree_sibling(); return;
        case kVkF12: KeyCode = 0; Save_tree_item_content(false); return;
        case kVkDelete:
            // In the content box Delete must remove text, not the branch.
            if (!tree_has_focus) break;
            KeyCode = 0;
            Delete_tree_branch();
            return;
        default: break;
        }
    }
    // A blank typed in the content box, with or without Shift, must reach the box and not be taken
    // for a global hot key.
    if (KeyCode == kVkSpace && !tree_has_focus) return;
    Handle_global_hot_key(Shift, KeyCode);
}

bool f_tree::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != TreeView1 && watched != Edit_box)) return false;
    auto* e = static_cast<QKeyEvent*>(event);
    int code = Vb_key_code(e->key(), e->modifiers());
    int shift = Vb_shift_state(e->modifiers());
    // Code 0 stands for a key without a code here; it goes to the control unchanged and is not
    // mistaken for a used one.
    if (code == 0) return false;
    bool consumed = false;
    platform::guarded([&] {
        Form_KeyDown(code, shift, watched == TreeView1);
        // Form_KeyDown changes code through its reference: 0 afterwards means the key was used,
        // and returning true then keeps it from the control.
        consumed = code == 0;
    });
    return consumed;
}
