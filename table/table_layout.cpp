/*
 * Computes the places and sizes of the table window's controls in twips, in one pass from top to
 * bottom. Compute_table_layout copies the column widths and flags of its input into the result,
 * corrects them there and derives the rectangles from them. Later lines read right() and bottom()
 * of rectangles filled earlier, so the order of the statements is part of the calculation: a line
 * moved above the one it depends on would silently work with zeros. The pass ends early for a
 * minimised window and for a grid of negative height or width. Table_size_limits is independent of
 * that pass and only clamps a width and a height.
 */
#include "table/table_layout.h"

#include <algorithm>

// In a small main window the lower bound gives way: with a main width of 6000, a width of 5000
// first becomes 7000 and then 5830. The main window has to be larger than the margins, or the
// result is zero or less.
void Table_size_limits(double& width, double& height, double main_width, double main_height, double toolbar_height) {
    if (width < 7000) width = 7000;
    if (height < 4000) height = 4000;
    if (width > main_width - 170) width = main_width - 170;
    if (height > main_height - toolbar_height - 480) height = main_height - toolbar_height - 480;
}

TableLayout Compute_table_layout(const TableLayoutInput& in) {
    TableLayout L;
    L.col_width = in.col_width;
    L.col_visible = in.col_visible;
    // The columns are copied before this return, so the result of a minimised window holds the
    // columns that were passed in.
    if (in.minimized) return L;
    L.placed = true;
    auto& CW = L.col_width;
    auto& CV = L.col_visible;
    const double W = in.W, H = in.H;

    // Grid columns.
    if (((CV[2] && CW[2] > 100) || (CV[4] && CW[4] > 100)) && CV[5]) {
        // Column 5 gives way to column 6 as soon as column 2 or 4 is shown wider than 100. A
        // column 6 that was hidden gets at least 400, because the loop below hides it again at 150
        // or less.
        CV[5] = false;
        if (!CV[6]) {
            CV[6] = true;
            if (CW[6] < 400) CW[6] = 400;
        }
    }
    // A width of exactly 150 is hidden, 151 stays. The second test keeps the index inside the
    // arrays whatever column_count is passed.
    for (int k = 1; k <= in.column_count && k < 11; ++k)
        if (CW[k] <= 150) {
            CW[k] = 0;
            CV[k] = false;
        }

    // Fixed sizes.
    L.b_clear.width = 950;
    L.buttons = in.storm_visible ? 8 : 7;
    L.list_height = 3600;
    L.grid.left = 60;
    L.grid.top = 60;
    L.fra_filters.left = 45;
    for (TwRect* r : {&L.look_collection, &L.look_cat, &L.look_filter_collection, &L.look_filter_cat}) r->width = 240;
    L.lab_filters.left = 30;
    L.lab_filters.width = in.lab_filters;
    L.lab_filters.height = 195;

    // Heights.
    const double S = 300;
    // A third of the height above 5000 goes to the content box, cut to whole twips; the grid,
    // which subtracts E below, keeps the rest. H = 7200 gives 2200 / 3 = 733 and a box 1583 high.
    L.E = H < 5000 ? 0 : static_cast<double>(static_cast<long long>((H - 5000) / 3));
    L.t_item_content.height = 850 + L.E;
    // Has to follow the loop over the narrow columns, which sets the width of a column it hides to
    // 0: here slot 6 gets its date column back, with a width that can be read.
    if (in.coll_idx == 6 && !CV[6]) {
        CW[6] = 1100;
        CV[6] = true;
    }
    const double D = in.with_dates ? 3210 : 2790;
    // What is left of H after the rows under the grid. H = 7200 without dates, with usable_height
    // 0 and E = 733, gives 3562. D is 420 larger with dates, for the additional row of date
    // fields.
    L.grid.height = H - in.usable_height - D - S + 260 - 120 - 30 + 75 - L.E;
    if (L.grid.height < 0) {
        // placed is already true here, and the rectangles of the rest of the pass still hold
        // zeros, so failed has to be tested before the result is applied.
        L.failed = true;
        L.error_text = QStringLiteral("Invalid property value");
        return L;
    }
    L.grid.width = W - 270 - in.usable_width;
    if (L.grid.width < 0) {
        L.failed = true;
        L.error_text = QStringLiteral("Invalid property value");
        return L;
    }
    L.t_date_exp.height = L.t_date_rem.height = L.t_date_ref.height = 330;
    L.t_date_exp.width = in.t_date_exp_width;
    L.t_date_rem.width = in.t_date_rem_width;
    L.t_date_ref.width = in.t_date_ref_width;
    for (TwRect* r : {&L.t_filter_collection, &L.t_filter_cat, &L.t_filter_mark, &L.t_filter_id, &L.t_filter_date_ref,
                      &L.t_filter_title, &L.t_filter_content, &L.t_collection, &L.t_cat, &L.t_mark, &L.t_item_id,
                      &L.t_item_title})
        r->height = std::max(S, in.field_height);
    for (TwRect* r : {&L.look_collection, &L.look_cat, &L.look_filter_collection, &L.look_filter_cat})
        r->height = S - 15;
    L.b_clear.height = S - 30;
    for (TwRect* r : {&L.lab_collection, &L.lab_cat, &L.lab_mark, &L.lab_id, &L.lab_date_ref, &L.lab_title,
                      &L.lab_date_exp, &L.lab_date_rem, &L.lab_content})
        r->height = 195;
    L.lab_collection.width = in.lab_collection;
    L.lab_cat.width = in.lab_cat;
    L.lab_mark.width = in.lab_mark;
    L.lab_id.width = in.lab_id;
    L.lab_date_ref.width = in.lab_date_ref;
    L.lab_title.width = in.lab_title;
    L.lab_date_exp.width = in.lab_date_exp;
    L.lab_date_rem.width = in.lab_date_rem;
    L.lab_content.width = in.lab_content;
    L.fra_andor.width = in.fra_andor_width;
    L.fra_andor.height = in.fra_andor_height;

    // Filter row.
    const bool collection_shown = in.all_collections && CW[1] > 270;
    if (!collection_shown) L.t_filter_collection.width = 0;
    for (TwRect* r : {&L.t_filter_collection, &L.look_filter_collection, &L.lab_collection, &L.t_collection,
                      &L.look_collection})
        r->visible = collection_shown;
    L.t_filter_collection.left = L.lab_filters.right() + 45;
    L.fra_filters.top = L.grid.bottom() + 75;
    if (CW[3] < 100 || !CV[3]) {
        L.t_filter_mark.width = 0;
        L.t_filter_mark.visible = false;
    } else {
        L.t_filter_mark.width = CW[3] - 140 > 0 ? CW[3] - 30 : 0;
        L.t_filter_mark.visible = true;
    }
    L.t_filter_cat.left = CV[1] ? CW[1] + 270 : L.t_filter_collection.left;
    L.lab_filters.top = 45;
    L.t_filter_mark.top = L.lab_filters.top;
    for (TwRect* r : {&L.t_filter_collection, &L.t_filter_cat, &L.t_filter_id, &L.t_filter_date_ref,
                      &L.t_filter_title, &L.t_filter_content})
        r->top = L.t_filter_mark.top;
    L.b_clear.top = L.look_filter_cat.top = L.t_filter_mark.top + 15;
    L.fra_andor.top = L.t_filter_content.top - 90;
    {
        const double X = CW[1] - L.look_filter_collection.width - 240;
        L.t_filter_collection.width = X > 0 ? X : 270;
    }
    L.look_filter_collection.left = L.t_filter_collection.right() + 30;
    L.look_filter_collection.top = L.t_filter_mark.top + 15;
    {
        const double Y = CW[2] - L.look_filter_cat.width - 60 - (in.all_collections ? 0 : 165);
        L.t_filter_cat.width = Y > 0 ? Y : 0;
    }
    L.look_filter_cat.left = L.t_filter_cat.right() + 30;
    L.t_filter_mark.left = L.look_filter_cat.right() + 45;
    // From here each field of the row starts where the one before it ends. When that one's column
    // is hidden, the field takes over its left edge instead, so no gap stays in the row.
    L.t_filter_id.left = CV[3] ? L.t_filter_mark.right() : L.t_filter_mark.left;
    L.t_filter_id.visible = CV[4];
    L.t_filter_id.width = CV[4] ? CW[4] : 0;
    L.t_filter_date_ref.left = CV[4] ? L.t_filter_id.right() : L.t_filter_id.left;
    L.t_filter_date_ref.visible = CV[6];
    L.t_filter_date_ref.width = CV[6] ? CW[6] : 0;
    L.t_filter_title.left = CV[6] ? L.t_filter_date_ref.right() : L.t_filter_date_ref.left;
    // The exchange at the top hides column 5 but leaves its width. Without this line the title
    // filter would be too wide by that amount: with CW[7] = 3000 it is to be 2955.
    if (!CV[5]) CW[5] = 0;
    L.t_filter_title.width = CW[7] - 45 + CW[5];
    L.t_filter_content.left = L.t_filter_title.right();
    L.t_filter_content.width = CW[8];
    L.t_filter_content.visible = CV[8];
    L.fra_filters.height = L.t_filter_mark.bottom() + 105;
    L.fra_filters.width = W - 240;
    {
        const double A = L.fra_filters.width - L.fra_andor.width - L.b_clear.width - 90;
        const double Z = A - L.t_filter_content.left;
        // A is the right limit that leaves room for the and/or frame and Clear. With W = 9600 and
        // the default frame width A is 7120; a field starting at 6000 has Z = 1120 and gets 1000.
        // At Z of 450 or less it gets the minimum of 200.
        if (L.t_filter_content.right() > A) L.t_filter_content.width = Z - 250 > 200 ? Z - 120 : 200;
    }

    // Edit frame.
    L.fra_edit.top = L.fra_filters.bottom() + 60;
    L.fra_edit.left = L.fra_filters.left;
    L.fra_edit.width = W - 250;
    L.lab_mark.top = 45;
    L.t_mark.top = L.lab_collection.top = L.t_collection.top = 45;
    L.look_collection.top = L.t_collection.top + 15;
    L.contacts_bold = in.coll_idx == 2;
    L.t_item_id.width = CW[4];
    L.t_mark.width = CW[3];
    L.t_cat.width = CW[2];
    L.t_collection.width = CW[1];
    L.lab_mark.visible = L.t_mark.visible = CV[3];
    if (!CV[3]) L.t_mark.width = 0;
    L.lab_id.visible = L.t_item_id.visible = CV[4];
    if (!CV[4]) L.t_item_id.width = 0;
    for (TwRect* r : {&L.lab_cat, &L.t_cat, &L.lab_id, &L.t_item_id, &L.lab_date_ref, &L.t_date_ref, &L.lab_title,
                      &L.t_item_title})
        r->top = L.lab_mark.top;
    L.look_cat.top = L.t_cat.top + 15;
    L.lab_collection.left = 30;
    L.t_collection.left = L.lab_collection.right() + 30;
    L.look_collection.left = L.t_collection.right() + 15;
    L.lab_cat.left = in.all_collections ? L.look_collection.right() + 60 : L.lab_collection.left;
    // When the collection column is too narrow to show its controls, the category label moves to
    // the left edge, as it does in a table of a single collection.
    if (in.all_collections && !collection_shown) L.lab_cat.left = L.lab_collection.left;
    L.t_cat.left = L.lab_cat.right() + 30;
    L.look_cat.left = L.t_cat.right() + 30;
    L.lab_mark.left = L.look_cat.right() + 30;
    L.t_mark.left = L.lab_mark.right() + 30;
    L.lab_id.left = CV[3] ? L.t_mark.right() + 60 : L.lab_mark.left;
    L.t_item_id.left = L.lab_id.right() + 30;
    L.lab_date_ref.left = CV[4] ? L.t_item_id.right() + 60 : L.lab_id.left;
    L.t_date_ref.left = L.lab_date_ref.right() + 30;
    L.lab_title.left = CV[6] ? L.t_date_ref.right() + 60 : L.lab_date_ref.left;
    L.t_item_title.left = L.lab_title.right() + 30;
    if (in.with_dates) {
        L.lab_date_exp.top = L.t_cat.bottom() + 60;
        L.lab_date_exp.left = L.lab_collection.left;
        L.t_date_exp.left = L.lab_date_exp.right() + 45;
        L.t_date_exp.top = L.lab_date_exp.top;
        L.lab_date_rem.left = L.t_date_exp.right() + 350;
        L.lab_date_rem.top = L.lab_date_exp.top;
        L.t_date_rem.left = L.lab_date_rem.right() + 45;
        L.t_date_rem.top = L.t_date_exp.top;
    } else {
        L.lab_date_exp.visible = L.t_date_exp.visible = L.lab_date_rem.visible = L.t_date_rem.visible = false;
    }
    L.lab_content.top = in.with_dates ? L.t_date_exp.bottom() + 60 : L.t_mark.bottom() + 60;
    L.t_item_content.top = L.lab_content.top;
    L.t_date_ref.visible = L.lab_date_ref.visible = CV[6];
    if (!CV[6]) CW[6] = 0;
    L.lab_content.left = L.lab_collection.left;
    L.t_item_content.left = L.lab_content.right() + 30;
    {
        const double V = L.fra_edit.width - L.t_item_title.left - 105;
        L.t_item_title.width = V > 100 ? V : 100;
    }
    // 350 is not a whole number of pixels: it is cut to 23 pixels, 345 twips. The two browse
    // buttons then share the content box's height, one above the other.
    L.b_browse.width = Snap_down_to_pixel(350);
    L.b_browse_dir.width = L.b_browse.width;
    L.b_browse.height = L.t_item_content.height / 2;
    L.b_browse_dir.height = L.b_browse.height;
    L.t_item_content.width = L.fra_edit.width - L.b_browse.width - L.lab_content.width - 170;
    L.b_browse.left = L.t_item_content.right() + 30;
    L.b_browse_dir.left = L.b_browse.left;
    L.b_browse.top = L.t_item_content.top;
    L.b_browse_dir.top = L.b_browse.bottom();

    // Right end of the filter row.
    L.b_clear.left = L.fra_filters.width - L.b_clear.width - 60 - L.fra_andor.width - 60;
    // Second cut, against the real left edge of Clear: 7090 for W = 9600. A title field from 5000
    // to 7500 shrinks to 2030. The content field keeps its left edge at the old end of the title,
    // 7500, and so comes out at width 0.
    if (L.b_clear.left < L.t_filter_title.right() - 60) {
        const double w = L.b_clear.left - L.t_filter_title.left - 60;
        L.t_filter_title.width = w > 0 ? w : 0;
    }
    if (L.b_clear.left < L.t_filter_content.right() - 60) {
        const double w = L.b_clear.left - L.t_filter_content.left - 60;
        L.t_filter_content.width = w > 0 ? w : 0;
    }
    L.fra_andor.left = L.b_clear.right() + 30;

    // Edit frame height and button row.
    L.fra_edit.height = L.t_item_content.bottom() + 105;
    L.b_find.top = L.fra_edit.bottom() + 90;
    L.b_find.height = 330;
    // The width is cut to whole pixels so that the buttons adjoin exactly. W = 9600 with seven
    // buttons gives 1285.7, cut to 1275, and the row starts at 292.5.
    L.b_find.width = Snap_down_to_pixel((W - in.usable_width - 600) / L.buttons);
    for (TwRect* r : {&L.b_add, &L.b_edit, &L.b_save, &L.b_delete, &L.b_storm, &L.b_zoom, &L.b_exit}) {
        r->top = L.b_find.top;
        r->height = L.b_find.height;
        r->width = L.b_find.width;
    }
    L.b_storm.visible = in.storm_visible;
    L.b_add.left = (W - L.buttons * L.b_find.width) / 2 - 45;
    L.b_edit.left = L.b_add.right();
    L.b_save.left = L.b_edit.right();
    L.b_delete.left = L.b_save.right();
    L.b_zoom.left = L.b_delete.right();
    L.b_find.left = L.b_zoom.right();
    L.b_storm.left = L.b_find.right();
    // Exit closes up to Find when Storm is hidden; L.buttons counts seven then, so the row stays
    // centred.
    L.b_exit.left = in.storm_visible ? L.b_storm.right() : L.b_find.right();

    L.pic_adjust.width = L.pic_adjust.height = in.pic_adjust_size;
    L.pic_adjust.left = W - in.pic_adjust_size - in.screen_width;
    L.pic_adjust.top = H - in.pic_adjust_size - in.screen_height;
    return L;
}
