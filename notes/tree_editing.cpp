// The tree view's changes to the item store: saving the content box into the
// current item, renaming, deleting and creating items and categories. Each
// writes the store first, then updates the nodes, then refreshes the views.
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "frame/item_commands.h"
#include "frame/item_export.h"
#include "frame/messages.h"
#include "frame/refresh.h"
#include "frame/view_protocol.h"
#include "notes/note_rules.h"
#include "notes/tree_window.h"
#include "platform/dialogs.h"
#include "platform/text_box.h"
#include "store/item_rows.h"
#include "store/notes_rows.h"
#include "store/utilities.h"

namespace {

const QString kDuplicate = QStringLiteral("An item with this name already exists in the same category.");

platform::Answer askYesNo(const QString& text) {
    return platform::msgBox(text, platform::Buttons::YesNo, platform::Icon::Question, {}, 2);
}

}  // namespace

// False means an exception stopped the save. After a No the result is true but
// Tree_content_changed stays set: callers such as Find_tree_item read that as a declined edit and
// decide when to drop it.
bool f_tree::Save_tree_item_content(bool ask) {
    if (!Tree_content_changed) return true;
    // Only an item has a content to keep: a collection or a category has
    // none to ask about (its box takes no typing).
    if (Tree_item_nr == 0) {
        Tree_content_changed = false;
        return true;
    }
    Note_item row;
    const QString content = Text_for_store(Box_text(Edit_box));
    try {
        if (ask) {
            const auto answer = askYesNo(QStringLiteral("Do you want to save contents of item \"") +
                                         Get_item_title(Tree_item_nr) + QStringLiteral("\"?"));
            if (answer != platform::Answer::Yes) return true;
        }
        // The row supplies the title and the expiry date that the node's line needs below; the
        // content comes from the box.
        if (!Read_note_item_start(Tree_item_nr, row)) {
            platform::msgBox(QStringLiteral("Error 20011226"));
            return true;
        }
        // If this throws, the steps below are skipped, so the node keeps its old line and the
        // change mark stays set.
        Save_note_item_content(Tree_item_nr, content);
    } catch (const std::exception& e) {
        // Not read or not written (the database in use by another program, a
        // full disk): the text stays in the content box for another try.
        Show_error(e);
        return false;
    }
    if (QTreeWidgetItem* node = Node(Item_node_key(Tree_item_nr)))
        node->setText(0, Format_item_line(row.title, content, row.date_expiry, Tree_slot, false));
    // Cleared before the refresh: a refresh that reaches this window runs Rinfresca, which comes
    // back here through Tree_node_click and then returns at the first test.
    Tree_content_changed = false;
    Refresh_all_views();
    TreeView1->setFocus(Qt::OtherFocusReason);
    return true;
}

// An item node whose row another window deleted: the window's current item
// is then 0, which must not read as a category node.
bool f_tree::Item_node_gone(const QTreeWidgetItem* node) {
    if (Tree_node_kind_of(Key_of(node)) != Tree_node_kind::Item || Tree_item_nr != 0) return false;
    platform::msgBox(QStringLiteral("Item not found."));
    TreeView1->setFocus(Qt::OtherFocusReason);
    return true;
}

// Gives the selected node with its number and present name, or null when there is nothing to edit,
// after a message if something is selected. With a node returned, item_nr 0 means a category; the
// callers choose their branch by that.
QTreeWidgetItem* f_tree::Node_to_edit(const QString& collection_refusal, qint64& item_nr, QString& current) {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return nullptr;
    if (Tree_node_kind_of(Key_of(node)) == Tree_node_kind::Collection) {
        platform::msgBox(collection_refusal);
        TreeView1->setFocus(Qt::OtherFocusReason);
        return nullptr;
    }
    if (Item_node_gone(node)) return nullptr;
    item_nr = attributes().item_nr;
    current = item_nr != 0 ? Get_item_title(item_nr) : node->text(0);
    // One closing "~" in a category node's text is not taken as part of its name: "Ideas~" gives
    // "Ideas". An item's name comes from the store and is left whole.
    if (item_nr == 0 && current.endsWith(QLatin1Char('~'))) current.chop(1);
    return node;
}

void f_tree::Rename_tree_branch() {
    qint64 item_nr = 0;
    QString current;
    QTreeWidgetItem* node = Node_to_edit(QStringLiteral("Collection cannot be renamed."), item_nr, current);
    if (!node) return;
    const QString answer = Input_box(QStringLiteral("New name?"), QStringLiteral("Renaming element"), current);
    // A cancelled or empty answer ends here, and so does a change of case alone, such as "ideas"
    // to "Ideas".
    if (answer.isEmpty() || answer.compare(current, Qt::CaseInsensitive) == 0) {
        TreeView1->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (item_nr != 0) {
        Note_item row;
        if (!Read_note_item_start(item_nr, row)) return;
        if (!Title_fits_field(answer)) return;
        Set_note_item_title(item_nr, answer);
        node->setText(0, Format_item_line(answer, row.content, row.date_expiry, Tree_slot, false));
    } else {
        const QString collection = Tree_collection;
        const QString old_name = Tree_category;
        const QString new_key = Category_node_key(collection, answer);
        QTreeWidgetItem* other = Node(new_key);
        // Both places are asked: the node index knows just the branches loaded so far, while the
        // store also knows the others. Finding the node itself under the new key is no clash.
        if ((other && other != node) ||
            (answer.compare(old_name, Qt::CaseInsensitive) != 0 && Category_exists(collection, answer))) {
            platform::msgBox(kDuplicate);
            return;
        }
        Rename_category(collection, old_name, answer);
        // The node takes the new name and key.
        nodes_.remove(Key_of(node));
        node->setText(0, answer);
        node->setData(0, Qt::UserRole, new_key);
        // Load_tree_children and Tree_node_click take the category's name from this role, so with
        // the old value the node would go on asking for the old category.
        node->setData(0, Qt::UserRole + 3, answer);
        nodes_.insert(new_key, node);
    }
    Refresh_all_views();
    TreeView1->setFocus(Qt::OtherFocusReason);
}

void f_tree::Delete_tree_branch() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    if (Tree_node_kind_of(Key_of(node)) == Tree_node_kind::Collection) {
        platform::msgBox(QStringLiteral("Collection cannot be deleted."));
        return;
    }
    if (Item_node_gone(node)) return;
    const qint64 item_nr = attributes().item_nr;
    if (item_nr != 0) {
        Note_item row;
        if (!Read_note_item_start(item_nr, row)) return;
        if (askYesNo(QStringLiteral("Do you really want to delete item \"") + row.title + QStringLiteral("\"?")) !=
            platform::Answer::Yes) {
            TreeView1->setFocus(Qt::OtherFocusReason);
            return;
        }
        Delete_note_item(item_nr);
        // The pending text belonged to the deleted item. Left marked as changed, it would be
        // offered for saving by the refresh or by the click below.
        Tree_content_changed = false;
        Refresh_all_views();
        // The node is looked up by key after the refresh, so one that has gone by then gives null.
        QTreeWidgetItem* item_node = Node(Item_node_key(item_nr));
        if (item_node) {
            QTreeWidgetItem* parent = item_node->parent();
            // The last item under a category takes the category node with it, and the selection
            // moves to a neighbour of the category. With other items left, just the item's node
            // goes.
            Remove_and_select_neighbour(parent && parent->childCount() == 1 ? parent : item_node);
        }
        // Remove_and_select_neighbour selects without running the click handler, so the new
        // current node is shown by this call.
        Tree_node_click(TreeView1->currentItem());
        TreeView1->setFocus(Qt::OtherFocusReason);
        return;
    }
    QTreeWidgetItem* parent = node->parent();
    // This counts the nodes under the collection, and the last one is refused before the user is
    // asked anything.
    if (parent && parent->childCount() == 1) {
        platform::msgBox(QStringLiteral("Last category of a collection cannot be deleted."));
        return;
    }
    if (askYesNo(QStringLiteral("Do you really want to delete category \"") + Tree_category + QStringLiteral("\"?")) !=
        platform::Answer::Yes)
        return;
    Delete_category(Tree_collection, Tree_category);
    Tree_content_changed = false;
    Refresh_all_views();
    Remove_and_select_neighbour(node);
    Tree_node_click(TreeView1->currentItem());
    TreeView1->setFocus(Qt::OtherFocusReason);
}

void f_tree::Create_tree_sibling() {
    qint64 item_nr = 0;
    QString current;
    QTreeWidgetItem* node = Node_to_edit(QStringLiteral("Collection cannot be added."), item_nr, current);
    if (!node) return;
    const QString answer = Input_box(QStringLiteral("Name of new sibling?"), QStringLiteral("Creating new sibling"), current);
    if (answer.isEmpty()) return;
    QTreeWidgetItem* parent = node->parent();
    if (item_nr != 0) {
        Note_item row;
        // The new item takes its collection and category from the row of the selected item, read
        // afresh here, not from the window's fields.
        if (!Read_note_item_start(item_nr, row)) return;
        if (!Title_fits_field(answer)) return;
        const qint64 new_nr = Insert_titled_item(row.collection, row.cat, answer);
        QTreeWidgetItem* added =
            Add_node(parent, Item_node_key(new_nr), Format_item_line(answer, QString(), QVariant(), Tree_slot, false),
                     Tree_slot);
        if (!added) {
            platform::msgBox(kDuplicate);
            return;
        }
        Set_item_icon(added, answer, Tree_slot);
    } else {
        const QString collection = Tree_collection;
        const QString key = Category_node_key(collection, answer);
        // A category the collection has already is not added again.
        if (Node(key) || Category_exists(collection, answer)) {
            platform::msgBox(kDuplicate);
            return;
        }
        Insert_category_placeholder(collection, answer);
        QTreeWidgetItem* added = Add_node(parent, key, answer, Tree_slot);
        if (!added) {
            platform::msgBox(kDuplicate);
            return;
        }
        // These two roles are what the node later uses to load its items; without them it would
        // ask for empty names.
        added->setData(0, Qt::UserRole + 2, collection);
        added->setData(0, Qt::UserRole + 3, answer);
        // The placeholder child gives the new node its expand mark. Tree_expanded removes it at
        // the first opening and then tries to load real items.
        Add_dummy(added, QStringLiteral("dummy") + QString::number(node_count_), QString());
        added->setExpanded(false);
    }
    Refresh_all_views();
    TreeView1->setFocus(Qt::OtherFocusReason);
}
