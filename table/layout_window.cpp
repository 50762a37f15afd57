// The table window's place, size and column widths (kept in the general
// parameters), and the layout pass that places every control.
#include <cmath>

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "frame/main_window_face.h"
#include "frame/messages.h"
#include "frame/screen_geometry.h"
#include "platform/date_time_field.h"
#include "platform/forms.h"
#include "platform/twips.h"
#include "store/collections.h"
#include "store/session.h"
#include "store/table_query.h"
#include "store/utilities.h"
#include "table/grid_model.h"
#include "table/table_layout.h"
#include "table/table_window.h"
#include "table/value_tests.h"

namespace {

// Slot 7 with "top" gives "f_gentabx_7_top". Saving and restoring both build their keys here, so a
// change of this form would leave the values already stored unread.
QString placeKey(int slot, const QString& what) {
    return QStringLiteral("f_gentabx_") + QString::number(slot) + QLatin1Char('_') + what;
}

// The size hint follows the label's text and font, so the result does not depend on the width an
// earlier layout pass gave the label.
double labelTwips(const QLabel* l) { return platform::pixelsToTwips(l->sizeHint().width()); }

// A negative width or height from the layout becomes 0, while left and top go through as they are.
// Visibility is not touched, so the caller sets it where it matters.
void place(QWidget* w, const TwRect& r) {
    w->setGeometry(platform::twipsToPixels(r.left), platform::twipsToPixels(r.top),
                   std::max(0, platform::twipsToPixels(r.width)), std::max(0, platform::twipsToPixels(r.height)));
}

void placeShown(QWidget* w, const TwRect& r) {
    place(w, r);
    w->setVisible(r.visible);
}

// The default width of a column in a slot's table; 0: hidden.
double defaultWidth(int slot, int column) {
    const bool all = slot == kAllCollectionsSlot;
    switch (column) {
    case 1: return all ? 1300 : 0;
    case 2: return 1500;
    case 3: return 450;
    // The whole "or" chain is the condition of the choice: 300 twips in the all-collections slot
    // and in slots 7 and 8, otherwise 0, which hides the column.
    case 4: return all || slot == 7 || slot == 8 ? 300 : 0;
    case 6: return slot == 6 || slot == 44 || all ? 450 : 0;
    case 7: return 2200;
    case 8: return 1500;
    case 9:
    case 10: return 800;
    default: return 0;
    }
}

// The caption of a date column at a width in twips (the long one from 990
// twips for the reminder date, from 900 for the expiry date).
QString dateCaption(int column, double twips) {
    // With the default width of 800 twips both date columns get their short captions.
    if (column == 10) return twips < 990 ? QStringLiteral("Rem.D") : QStringLiteral("Reminder date");
    return twips < 900 ? QStringLiteral("Exp.D") : QStringLiteral("Expiration date");
}

// The least width in pixels of a grid column that shows its caption whole (in
// bold, as the header shows the current column) and, for a date column, a
// date and time of the grid's pattern.
int fittingPixels(const QTableView* grid, const QString& caption, const QString& date_pattern) {
    const QHeaderView* header = grid->horizontalHeader();
    // A copy of the header's font is made bold, so the header itself keeps its font.
    QFont bold = header->font();
    bold.setBold(true);
    const int header_margin = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int need = QFontMetrics(bold).horizontalAdvance(caption) + header_margin + 2;
    if (!date_pattern.isEmpty()) {
        // Day, month, hour, minute and second all have two digits here, so a numeric pattern is
        // measured at its full count of digits.
        const QString sample = QDateTime(QDate(2028, 12, 28), QTime(23, 58, 58)).toString(date_pattern);
        // Qt's item views indent cell text by the focus frame margin plus one pixel on each side,
        // hence the doubling.
        const int cell_margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        need = std::max(need, QFontMetrics(grid->font()).horizontalAdvance(sample) + cell_margin + 2);
    }
    return need;
}

}  // namespace

// Three arrays work together: col_twips_ is the width in use, rule_twips_ the width as given
// before any growth, and grown_twips_ what the last pass left. If 800 is given and 1000 is needed,
// the pass leaves 1000, 800 and 1000. The next pass finds col_twips_ equal to grown_twips_ and
// keeps 800 as the rule, so growth is not mistaken for a new choice.
void f_gentabx::Apply_col_twips() {
    // Stays true until the widths and the geometry are done. A return added in between would leave
    // it set.
    applying_widths_ = true;
    // Before the grid is first painted, the view is not told of each width:
    // it would paint the resized columns again just after that first paint.
    // Its geometry is brought up to date once, below.
    const QSignalBlocker quiet(grid_painted_ ? nullptr : grid->horizontalHeader());
    for (int c = 0; c < kGridColumns; ++c) {
        // Zero or less means hidden. Clearing the other two widths makes any later positive width
        // count as newly given.
        if (col_twips_[c] <= 0) {
            rule_twips_[c] = grown_twips_[c] = 0;
            grid->setColumnHidden(c, true);
            continue;
        }
        grid->setColumnHidden(c, false);
        // A width given anew (stored, reset or set by hand), not the one the
        // last growth left.
        if (col_twips_[c] != grown_twips_[c]) rule_twips_[c] = col_twips_[c];
        // A column the layout keeps (wider than 150 twips) grows to show its
        // caption and its dates whole.
        if (col_twips_[c] > 150) {
            // Column 6 is measured as a date in every slot, columns 9 and 10 only in a table with
            // dates. The others pass an empty pattern, and then the caption alone decides.
            const bool date_column = c == 6 || (VL_with_dates && (c == 9 || c == 10));
            const QString pattern = date_column ? model->datePattern() : QString();
            QString caption = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            // The caption follows the width before growth. A reminder column given 800 and grown
            // to 1000 for its dates keeps "Rem.D"; judged by 1000 it would switch to the long
            // caption and might have to grow again.
            if (VL_with_dates && (c == 9 || c == 10)) caption = dateCaption(c, rule_twips_[c]);
            const double fit = platform::pixelsToTwips(fittingPixels(grid, caption, pattern));
            if (col_twips_[c] < fit) col_twips_[c] = fit;
        }
        grown_twips_[c] = col_twips_[c];
        // A small positive width may round to no pixels at all; a column that is not hidden keeps
        // at least one.
        grid->setColumnWidth(c, std::max(1, platform::twipsToPixels(col_twips_[c])));
    }
    // The slot is protected in Qt's view class, so it is called by name. It makes up for the
    // header signals blocked above.
    if (!grid_painted_) QMetaObject::invokeMethod(grid, "updateGeometries");
    applying_widths_ = false;
}

// Takes over from the grid which columns are hidden, not how wide the shown ones are: their widths
// in col_twips_ stay as they were.
void f_gentabx::Read_col_twips() {
    for (int c = 0; c < kGridColumns; ++c)
        if (grid->isColumnHidden(c)) col_twips_[c] = 0;
}

void f_gentabx::Table_restore_position() {
    QWidget* f = Frame();
    platform::TwipsRect r = platform::windowTwips(f);
    const platform::TwipsRect design = r;
    // The flag separates a missing value from a stored zero: blank text counts as absent, "0" as
    // present.
    auto stored = [this](const char* key, bool& present) {
        const QString s = Get_general_param(placeKey(VL_coll_idx, QString::fromLatin1(key)));
        present = !s.trimmed().isEmpty();
        return Numeric_value(s);
    };
    bool has = false;
    double v = stored("top", has);
    // A stored place beyond 45000 twips is not used: 50000 puts the window at 0, as does a
    // negative value.
    r.top = has ? (v > 45000 ? 0 : v) : (Usable_screen_height() - design.height) / 2;
    if (r.top < 0) r.top = 0;
    v = stored("left", has);
    r.left = has ? (v > 45000 ? 0 : v) : (Usable_screen_width() - design.width) / 2;
    if (r.left < 0) r.left = 0;
    v = stored("height", has);
    if (has) r.height = v;
    else r.width = 9600, r.height = 7200;
    v = stored("width", has);
    if (has) r.width = v;
    else r.width = 9600, r.height = 7200;
    platform::setWindowTwips(f, r);
    // This reads the size back from the window, so it has to come after the window has been given
    // its new place.
    check_form_size_limits();
}

// Nothing is written without a valid slot and an open database, nor while the window is minimized,
// so the last ordinary place survives. The column widths are saved under the same conditions.
void f_gentabx::Save_form_position() {
    if (VL_coll_idx < 1 || !GLB_db || !GLB_db->isOpen()) return;
    if (platform::windowState(Frame()) == platform::WindowState::Minimized) return;
    const platform::TwipsRect r = platform::windowTwips(Frame());
    Set_general_param(placeKey(VL_coll_idx, QStringLiteral("top")), QString::number(qRound(r.top)));
    Set_general_param(placeKey(VL_coll_idx, QStringLiteral("left")), QString::number(qRound(r.left)));
    Set_general_param(placeKey(VL_coll_idx, QStringLiteral("height")), QString::number(qRound(r.height)));
    Set_general_param(placeKey(VL_coll_idx, QStringLiteral("width")), QString::number(qRound(r.width)));
    Table_save_col_widths();
}

// Limits the window's size against the main window and its toolbar, and leaves the place alone.
// Both windows must be in the normal state, because the size of a maximized or minimized one is
// not the user's chosen size.
void f_gentabx::check_form_size_limits() {
    QWidget* f = Frame();
    QWidget* main = Main_window_face().window();
    if (!main || !frame_) return;
    if (platform::windowState(f) != platform::WindowState::Normal ||
        platform::windowState(main) != platform::WindowState::Normal)
        return;
    platform::TwipsRect r = platform::windowTwips(f);
    const platform::TwipsRect m = platform::windowTwips(main);
    double toolbar = 0;
    if (auto* bar = main->findChild<QToolBar*>(); bar && bar->isVisible())
        toolbar = platform::pixelsToTwips(bar->height());
    double w = r.width, h = r.height;
    // Width and height go in by reference and come back limited. The window is set again only if
    // one of them changed, which spares a needless resize.
    Table_size_limits(w, h, m.width, m.height, toolbar);
    if (w != r.width || h != r.height) {
        r.width = w;
        r.height = h;
        platform::setWindowTwips(f, r);
    }
}

void f_gentabx::set_col_widths() {
    const int k = VL_coll_idx;
    col_twips_[0] = 0;
    col_twips_[5] = 0;
    for (int n = 1; n <= VL_column_count; ++n) {
        if (n == 5) continue;
        if (n == 1 && k != kAllCollectionsSlot) {
            col_twips_[1] = 0;
            continue;
        }
        // Column 3 of slot 7 is read from "f_gentabx_7_col_3_width". Blank text gives the default,
        // but a stored 0 is a value and keeps the column hidden.
        const QString s = Get_general_param(placeKey(k, QStringLiteral("col_%1_width").arg(n)));
        const double stored = s.trimmed().isEmpty() ? defaultWidth(k, n) : Numeric_value(s);
        // A width wider than any column can be (or no finite number) was not
        // left by this window: the column takes its default.
        col_twips_[n] = std::isfinite(stored) && stored <= platform::pixelsToTwips(platform::kMaxWidgetPixels)
                            ? stored
                            : defaultWidth(k, n);
    }
    for (int n = VL_column_count + 1; n < kGridColumns; ++n) col_twips_[n] = 0;
    // Widths up to 150 twips count as hidden: 150 becomes 0 and 151 stays. This comes before the
    // widths are applied, where a positive width would show the column.
    for (int n = 1; n <= VL_column_count; ++n)
        if (col_twips_[n] <= 150) col_twips_[n] = 0;
    Apply_col_twips();
    if (VL_with_dates) Table_date_col_captions();
}

// Stores the widths as given, not as grown to fit captions and dates; otherwise a change to a
// larger font would widen the columns for good. A hidden column is stored as 0 and so stays hidden
// at the next load.
void f_gentabx::Table_save_col_widths() {
    Read_col_twips();
    for (int c = 1; c <= VL_column_count; ++c)
        Set_general_param(placeKey(VL_coll_idx, QStringLiteral("col_%1_width").arg(c)),
                          QString::number(qRound(rule_twips_[c])));
}

void f_gentabx::Reset_col_widths() {
    for (int n = 1; n < kGridColumns; ++n) {
        col_twips_[n] = n <= VL_column_count && !(n == 1 && VL_coll_idx != kAllCollectionsSlot)
                            ? defaultWidth(VL_coll_idx, n)
                            : 0;
    }
    // The widths reach the grid before the layout pass, which takes the hidden columns from the
    // grid. The date captions come last, since the pass may change the widths again.
    Apply_col_twips();
    bool loading = false;
    set_layout(loading);
    Table_date_col_captions();
}

void f_gentabx::grid_ColResize() {
    if (col_twips_[5] < 100) col_twips_[5] = 0;
    col_twips_[0] = 0;
    // Column 1 is kept only in the all-collections slot, and there only while the grid shows it.
    if (VL_coll_idx != kAllCollectionsSlot || grid->isColumnHidden(1)) col_twips_[1] = 0;
    Apply_col_twips();
    bool loading = false;
    set_layout(loading);
    Table_date_col_captions();
}

// Returns true only after resizing the window; the caller then leaves the rest to the layout pass
// of the new size.
bool f_gentabx::Widen_for_title(const TableLayoutInput& in, const TableLayout& L) {
    // A window too narrow for the record's title (the first row of the edit
    // frame leaves it a sliver) grows, within the main window's area, until
    // the title box is as wide as the title column.
    const double least_title = in.col_visible[7] && in.col_width[7] > 150 ? in.col_width[7] : 2200;
    if (!frame_ || L.t_item_title.width >= least_title) return false;
    if (platform::windowState(frame_) != platform::WindowState::Normal) return false;
    if (!Main_window_face().window()) return false;
    double room = platform::pixelsToTwips(Main_window_face().client_area_rect().width());
    if (QWidget* main = Main_window_face().window(); main && platform::windowState(main) == platform::WindowState::Normal)
        room = std::min(room, platform::windowTwips(main).width - 170);
    platform::TwipsRect r = platform::windowTwips(frame_);
    // With a title box of 700, a wanted 2200 and a window of 9000 twips, the new width is 10500,
    // or less if the main window has less room.
    const double wider = std::min(room, r.width + least_title - L.t_item_title.width);
    // The comparison is in pixels, so a gain lost in rounding does not count as wider. Without
    // this the caller could give up its pass for a resize that never comes.
    if (platform::twipsToPixels(wider) <= platform::twipsToPixels(r.width)) return false;
    r.width = wider;
    // A window that would pass the right edge moves left: at 3000 with a width of 10500 and room
    // for 12000, it goes to 1500.
    if (r.left + r.width > room) r.left = std::max(0.0, room - r.width);
    platform::setWindowTwips(frame_, r);
    return true;
}

// One pass gathers the sizes and label widths, lets Compute_table_layout work out every rectangle,
// then applies the columns and places the controls. It may resize the window itself, through the
// size limits or the widening for the title.
void f_gentabx::set_layout(bool& /*loading*/) {
    QWidget* f = Frame();
    if (platform::windowState(f) == platform::WindowState::Minimized) return;
    check_form_size_limits();
    // The window's outer size as a standard window frame of 120 x 405 twips
    // around this widget's area.
    TableLayoutInput in;
    in.W = platform::pixelsToTwips(width()) + 120;
    in.H = platform::pixelsToTwips(height()) + 405;
    in.screen_width = 120;
    in.screen_height = 405;
    in.coll_idx = VL_coll_idx;
    in.all_collections = VL_all_collections;
    in.with_dates = VL_with_dates;
    in.column_count = VL_column_count;
    // Zeroes the widths of hidden columns first, so that width and visibility agree in the input.
    Read_col_twips();
    for (int c = 0; c < kGridColumns; ++c) {
        in.col_width[c] = col_twips_[c];
        in.col_visible[c] = !grid->isColumnHidden(c);
    }
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false while
    // the window around it is not yet shown.
    in.storm_visible = !b_storm->isHidden();
    in.lab_filters = labelTwips(lab_filters);
    in.lab_collection = labelTwips(lab_collection);
    in.lab_cat = labelTwips(lab_cat);
    in.lab_mark = labelTwips(lab_mark);
    in.lab_id = labelTwips(lab_id);
    in.lab_date_ref = labelTwips(lab_date_ref);
    in.lab_title = labelTwips(lab_title);
    in.lab_date_exp = labelTwips(lab_date_exp);
    in.lab_date_rem = labelTwips(lab_date_rem);
    in.lab_content = labelTwips(lab_content);
    // The date pickers are as wide as their date and time in their font.
    auto pickerTwips = [](const QWidget* p) {
        return platform::pixelsToTwips(std::max(p->minimumWidth(), p->minimumSizeHint().width()));
    };
    // A text field is high enough for a line of its font.
    for (const QLineEdit* f : {t_filter_mark, t_cat, t_item_title})
        in.field_height = std::max(in.field_height, platform::pixelsToTwips(f->minimumSizeHint().height()));
    in.t_date_exp_width = pickerTwips(t_date_exp);
    in.t_date_rem_width = pickerTwips(t_date_rem);
    in.t_date_ref_width = pickerTwips(t_date_ref);
    const TableLayout L = Compute_table_layout(in);
    if (!L.placed) return;
    if (!L.failed && Widen_for_title(in, L)) return;  // the pass of the wider window placed everything
    // The layout's widths replace the old ones, and the call below may still grow them to fit
    // captions and dates.
    for (int c = 0; c < kGridColumns; ++c) col_twips_[c] = L.col_visible[c] ? L.col_width[c] : 0;
    Apply_col_twips();
    grid->setWordWrap(true);
    // On a failure the column widths are already applied, but the controls stay where the last
    // good pass put them.
    if (L.failed) {
        Show_error(380, L.error_text);
        return;
    }
    place(grid, L.grid);
    place(fra_filters, L.fra_filters);
    placeShown(lab_filters, L.lab_filters);
    placeShown(t_filter_collection, L.t_filter_collection);
    placeShown(look_filter_collection, L.look_filter_collection);
    place(t_filter_cat, L.t_filter_cat);
    place(look_filter_cat, L.look_filter_cat);
    placeShown(t_filter_mark, L.t_filter_mark);
    placeShown(t_filter_id, L.t_filter_id);
    placeShown(t_filter_date_ref, L.t_filter_date_ref);
    place(t_filter_title, L.t_filter_title);
    placeShown(t_filter_content, L.t_filter_content);
    place(fra_andor, L.fra_andor);
    place(b_clear, L.b_clear);
    b_clear->raise();
    fra_andor->raise();

    place(fra_edit, L.fra_edit);
    placeShown(lab_collection, L.lab_collection);
    placeShown(t_collection, L.t_collection);
    placeShown(look_collection, L.look_collection);
    place(lab_cat, L.lab_cat);
    place(t_cat, L.t_cat);
    place(look_cat, L.look_cat);
    placeShown(lab_mark, L.lab_mark);
    placeShown(t_mark, L.t_mark);
    placeShown(lab_id, L.lab_id);
    placeShown(t_item_id, L.t_item_id);
    // The reference date shows only if the layout wants it and the table has dates or is slot 6.
    // The pair is therefore placed first and shown or hidden separately.
    const bool ref_allowed = VL_with_dates || VL_coll_idx == 6;
    place(lab_date_ref, L.lab_date_ref);
    place(t_date_ref, L.t_date_ref);
    lab_date_ref->setVisible(L.lab_date_ref.visible && ref_allowed);
    t_date_ref->setVisible(L.t_date_ref.visible && ref_allowed);
    place(lab_title, L.lab_title);
    place(t_item_title, L.t_item_title);
    if (VL_with_dates) {
        place(lab_date_exp, L.lab_date_exp);
        place(t_date_exp, L.t_date_exp);
        place(lab_date_rem, L.lab_date_rem);
        place(t_date_rem, L.t_date_rem);
    }
    place(lab_content, L.lab_content);
    place(t_item_content, L.t_item_content);
    place(b_browse, L.b_browse);
    place(b_browse_dir, L.b_browse_dir);
    if (L.contacts_bold) {
        for (QWidget* w : std::initializer_list<QWidget*>{t_item_title, t_item_content}) {
            // Size and weight are changed on a copy of each field's own font, so its family stays.
            QFont font = w->font();
            font.setPointSize(12);
            font.setBold(true);
            w->setFont(font);
        }
    }
    for (auto [b, r] : std::initializer_list<std::pair<QPushButton*, TwRect>>{
             {b_add, L.b_add}, {b_edit, L.b_edit}, {b_save, L.b_save}, {b_delete, L.b_delete}, {b_zoom, L.b_zoom},
             {b_find, L.b_find}, {b_storm, L.b_storm}, {b_exit, L.b_exit}})
        place(b, r);
    place(pic_adjust, L.pic_adjust);
    // Only the size of the list is set here; its position is left as it is.
    List1->resize(platform::twipsToPixels(2775), platform::twipsToPixels(L.list_height));
    fra_filters->update();
}
