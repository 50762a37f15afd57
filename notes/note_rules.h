#pragma once
// The rules of the item editor, the sticky notes and the tree view that need
// no window: line ends between the store and the text boxes, what counts as a
// change, the text search, the texts of print and drop, the window layouts
// and the remembered places, all sizes in twips (15 per pixel), and the node
// keys of the tree.

#include <QString>
#include <array>

// ---- Texts -----------------------------------------------------------------------

// Contents are stored with CR LF line ends; the text boxes work with "\n".
QString Text_for_box(const QString& stored);
QString Text_for_store(const QString& box_text);
// The text a box gives back after showing text: a CR LF, a lone CR or LF,
// a paragraph or line separator and the two frame marks each become one "\n".
// Lets a window know what its box holds without reading a long text back.
QString Text_as_box_holds(const QString& text);


// Searches what (blanks included, ignoring case) in text from the 1-based
// position pos (0 counts as 1), wrapping once to the start. Returns the
// 1-based place of the match and moves pos one after it; 0 when there is none.
int Find_text_from(const QString& text, const QString& what, int& pos);

// The text a print hands to the text editor: date and time, two blanks,
// "cat: title", an empty line, then the content.
QString Edit_print_text(const QString& now_text, const QString& cat, const QString& title, const QString& content);
// What a dropped item adds to a content: "cat: " unless the category is
// "Misc", the title, and a line end and the content when there is content.
QString Dropped_item_piece(const QString& cat, const QString& title, const QString& content);

// ---- Places and sizes ------------------------------------------------------------------

struct Twips_box {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

// The leading number of a stored place or size ("1234abc" -> 1234, "x" -> 0).
double Leading_number(const QString& text);

// Restored place of an editor or a note: stored texts (empty: none stored),
// the usable screen (width W, height H) and the main window's width.
Twips_box Restore_edit_geometry(bool sticky, const QString& height, const QString& width, const QString& top,
                                const QString& left, double usable_width, double usable_height,
                                double main_width);
// Restored place of the tree window.
Twips_box Restore_tree_geometry(const QString& height, const QString& width, const QString& top,
                                const QString& left, double usable_width, double usable_height);

// Least outer size of each form of the editor window.
double Edit_min_height(bool sticky);
double Edit_min_width(bool sticky);

// The controls of the editor window for its outer size. lab_do: its own size
// (placed at 60, 30); frame: the frame allowances (excess over 405 by 120
// twips) and the measured frame height and width.
struct Edit_layout {
    Twips_box lab_do;
    Twips_box lab_save;
    Twips_box t_title;
    Twips_box t_testo;
    std::array<Twips_box, 5> buttons;  // save and exit, save, find, print, exit without saving
    Twips_box pic_adjust;
};
struct Frame_allowance {
    double extra_width = 0, extra_height = 0;  // over 120 and 405
    double width = 120, height = 405;          // measured border width, caption and borders
};
Edit_layout Layout_edit_window(bool sticky, double width, double height, const Twips_box& lab_do,
                               const Twips_box& lab_save, double pic_size, const Frame_allowance& frame);

// The tree and the content box of the tree window for its outer size.
struct Tree_layout {
    Twips_box tree;
    Twips_box content;
    Twips_box pic_adjust;
};
Tree_layout Layout_tree_window(double width, double height, double pic_size, const Frame_allowance& frame);

// ---- Tree node keys --------------------------------------------------------------------

enum class Tree_node_kind { None, Collection, Category, Item, Dummy };
Tree_node_kind Tree_node_kind_of(const QString& key);
QString Collection_node_key(const QString& collection);
QString Category_node_key(const QString& collection, const QString& category);
QString Item_node_key(qint64 item_nr);
// The collection and category of a category key ("colcat=agenda: work.x"):
// split at the first ":", the category being the whole trimmed rest.
void Split_category_key(const QString& key, QString& collection, QString& category);
