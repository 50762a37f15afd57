/*
 * Computes texts, window places and tree keys from plain values, with no state kept between calls.
 * Stored places and sizes arrive as strings and pass through Leading_number before the Restore
 * functions limit or replace them. The Layout functions then turn an outer size into boxes for the
 * controls, each box placed from those before it. The tree keys are made by the node key functions
 * and read back by Tree_node_kind_of and Split_category_key.
 */
#include "notes/note_rules.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "platform/line_ends.h"

// ---- Texts -----------------------------------------------------------------------

QString Text_for_box(const QString& stored) { return platform::lineFeeds(stored); }

QString Text_for_store(const QString& box_text) { return platform::crLineFeeds(box_text); }

QString Text_as_box_holds(const QString& text) {
    auto is_separator = [](QChar c) {
        return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c.unicode() == 0xFDD0 ||
               c.unicode() == 0xFDD1;
    };
    QString out = platform::lineFeeds(text);
    // A long text without separators is handed back as it is, not copied.
    if (std::none_of(out.cbegin(), out.cend(), is_separator)) return out;
    // One character replaces one, so the length stays the same and places in the text do not
    // shift.
    for (QChar& c : out)
        if (is_separator(c)) c = QLatin1Char('\n');
    return out;
}

int Find_text_from(const QString& text, const QString& what, int& pos) {
    // An empty text would match at any place, so it is answered first and pos is left alone.
    if (what.isEmpty()) return 0;
    if (pos < 1) pos = 1;
    for (;;) {
        // Noted before the search, so that a miss from position 1 ends the loop. A miss from
        // further on sets pos to 1 and tries once more; when nothing matches, pos is left at 1.
        const bool from_start = pos == 1;
        const int at = text.indexOf(what, pos - 1, Qt::CaseInsensitive);
        if (at >= 0) {
            // at counts from 0, the result from 1. Moving on by one character lets overlapping
            // matches be found: "aa" in "aaa" is found at 1, then at 2, and then at 1 again after
            // wrapping.
            pos = at + 2;
            return at + 1;
        }
        if (from_start) return 0;
        pos = 1;
    }
}

QString Edit_print_text(const QString& now_text, const QString& cat, const QString& title, const QString& content) {
    return now_text + QStringLiteral("  ") + cat + QStringLiteral(": ") + title + QStringLiteral("\r\n\r\n") + content;
}

QString Dropped_item_piece(const QString& cat, const QString& title, const QString& content) {
    QString piece;
    // An item "Call" of "Work" with content "x" gives "Work: Call", CR LF, "x"; under "misc" it
    // starts with "Call".
    if (cat.compare(QLatin1String("Misc"), Qt::CaseInsensitive) != 0) piece = cat + QStringLiteral(": ");
    piece += title;
    if (!content.isEmpty()) piece += QStringLiteral("\r\n") + content;
    return piece;
}

// ---- Places and sizes ------------------------------------------------------------------

double Leading_number(const QString& text) {
    // The point is the decimal sign: "12.5e3x" gives 12500, but "12,5" gives 12.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const auto m = number.match(text);
    if (!m.hasMatch()) return 0;
    bool ok = false;
    const double v = m.captured(0).trimmed().toDouble(&ok);
    // The pattern can match a number too large for a double, such as "1e999"; that gives 0 as
    // well.
    return ok ? v : 0;
}

namespace {

// A stored top or left: 0 from 45000 on.
double storedPlace(const QString& text) {
    const double v = Leading_number(text);
    // 44999 is kept and 45000 becomes 0; negative places pass unchanged.
    return v >= 45000 ? 0 : v;
}

}  // namespace

Twips_box Restore_edit_geometry(bool sticky, const QString& height, const QString& width, const QString& top,
                                const QString& left, double W, double H, double main_width) {
    Twips_box r;
    // Height and width are settled first, because the default top and left are worked out from
    // them. With H 12000 and nothing stored, a sticky note gets height 3000 and top (12000 - 500 -
    // 3000) / 2 = 4250.
    if (!height.isEmpty()) r.height = std::min(Leading_number(height), H - 500);
    else r.height = sticky ? 3000 : H - 500;
    if (!width.isEmpty()) r.width = std::min(Leading_number(width), W);
    else r.width = sticky ? 3000 : W;
    if (!top.isEmpty()) r.top = storedPlace(top);
    else r.top = (H - 500 - r.height) / 2;
    if (!left.isEmpty()) r.left = storedPlace(left);
    else r.left = sticky ? main_width - r.width - 120 : (W - r.width) / 2;
    return r;
}

Twips_box Restore_tree_geometry(const QString& height, const QString& width, const QString& top, const QString& left,
                                double W, double H) {
    Twips_box r;
    // A stored size is limited from above only. Without a stored place the window is centred: a
    // width of 6000 in W 15000 gives left 4500.
    r.height = height.isEmpty() ? H - 500 : std::min(Leading_number(height), H - 500);
    r.width = width.isEmpty() ? W : std::min(Leading_number(width), W);
    r.top = top.isEmpty() ? (H - 500 - r.height) / 2 : storedPlace(top);
    r.left = left.isEmpty() ? (W - r.width) / 2 : storedPlace(left);
    return r;
}

double Edit_min_height(bool sticky) { return sticky ? 1500 : 3000; }
double Edit_min_width(bool sticky) { return sticky ? 2000 : 6000; }

Edit_layout Layout_edit_window(bool sticky, double width, double height, const Twips_box& lab_do,
                               const Twips_box& lab_save, double pic_size, const Frame_allowance& frame) {
    Edit_layout l;
    // Raised to the least size before anything is derived from it, so the boxes for a smaller
    // window are those of the least size.
    width = std::max(width, Edit_min_width(sticky));
    height = std::max(height, Edit_min_height(sticky));
    l.lab_do = {60, 30, lab_do.width, lab_do.height};
    l.lab_save = {l.lab_do.right() + 90, l.lab_do.top, lab_save.width, lab_save.height};
    // The editor's label is hidden: its place only sets where the title starts.
    const double title_top = sticky ? l.lab_do.bottom() + 30 : 150;
    l.t_title = {sticky ? 60.0 : 100.0, title_top, width - (sticky ? 260 : 350), 330};
    // For an editor 9000 high without extra frame the text starts at 510 and is 9000 - 330 - 1230
    // = 7440 high. It ends at 7950, which puts the buttons at 8100.
    l.t_testo = {l.t_title.left, l.t_title.bottom() + 30, l.t_title.width,
                 height - frame.extra_height - l.t_title.height - (sticky ? 750 : 1230)};
    l.t_testo.height = std::max(0.0, l.t_testo.height);
    const double gap = 240;
    // Five buttons share what six gaps leave: a width of 6000 gives (6000 - 1440) / 5 = 912. The
    // first stands at 180, the second at 180 + 912 + 240 = 1332.
    const double button_width = std::max(0.0, std::floor((width - frame.extra_width - 6 * gap) / 5));
    double left = gap - 60;
    for (Twips_box& b : l.buttons) {
        b = {left, l.t_testo.bottom() + 150, button_width, 375};
        left = b.right() + gap;
    }
    if (sticky)
        l.pic_adjust = {width - pic_size - 120 - frame.extra_width, height - pic_size - 380, pic_size, pic_size};
    else
        l.pic_adjust = {width - pic_size - frame.width, height - pic_size - frame.height, pic_size, pic_size};
    return l;
}

Tree_layout Layout_tree_window(double width, double height, double pic_size, const Frame_allowance& frame) {
    Tree_layout l;
    l.tree.top = 60;
    l.tree.left = 60;
    // Up to the limit of 5500 the tree takes half: width 9000 gives tree and content 4320 each. At
    // 12000 the tree stops at 5500 and the content gets 6140. The lower limit keeps a narrow
    // window from giving a negative width.
    l.tree.width = std::clamp((width - frame.extra_width - 360) / 2, 0.0, 5500.0);
    l.tree.height = std::max(0.0, height - frame.extra_height - 600);
    l.content = {l.tree.right() + 90, l.tree.top, std::max(0.0, width - l.tree.width - 360), l.tree.height};
    l.pic_adjust = {width - pic_size - 120 - frame.extra_width, height - pic_size - 400 - frame.extra_height, pic_size,
                    pic_size};
    return l;
}

// ---- Tree node keys --------------------------------------------------------------------

Tree_node_kind Tree_node_kind_of(const QString& key) {
    // No prefix here begins another, so the order of the tests does not matter. An unknown or
    // empty key gives None.
    if (key.startsWith(QLatin1String("collection="), Qt::CaseInsensitive)) return Tree_node_kind::Collection;
    if (key.startsWith(QLatin1String("colcat="), Qt::CaseInsensitive)) return Tree_node_kind::Category;
    if (key.startsWith(QLatin1String("item="), Qt::CaseInsensitive)) return Tree_node_kind::Item;
    if (key.startsWith(QLatin1String("dummy"), Qt::CaseInsensitive)) return Tree_node_kind::Dummy;
    return Tree_node_kind::None;
}

QString Collection_node_key(const QString& collection) {
    // Lower case makes spellings that differ only in case share one node, so the original spelling
    // cannot be read back from the key.
    return (QStringLiteral("collection=") + collection).toLower();
}

QString Category_node_key(const QString& collection, const QString& category) {
    return (QStringLiteral("colcat=") + collection + QStringLiteral(": ") + category).toLower();
}

QString Item_node_key(qint64 item_nr) {
    return QStringLiteral("item=") + QString::number(item_nr);
}

void Split_category_key(const QString& key, QString& collection, QString& category) {
    // "colcat=agenda: work.x" leaves "agenda: work.x", split into "agenda" and "work.x". Without
    // "=", indexOf gives -1 and mid(0) keeps the whole key.
    const QString rest = key.mid(key.indexOf(QLatin1Char('=')) + 1).trimmed();
    const int colon = rest.indexOf(QLatin1Char(':'));
    collection = colon < 0 ? rest : rest.left(colon).trimmed();
    // Later colons stay in the category: "a: b: c" gives "b: c". A rest without a colon is all
    // collection, with an empty category.
    category = colon < 0 ? QString() : rest.mid(colon + 1).trimmed();
}
