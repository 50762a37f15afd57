#pragma once
// The layout of the table window in twips: from the window's outer size, its
// collection, the grid's columns, the measured widths of its labels and date
// pickers and the start-up sizes of a standard window, every control's place
// and size. Pure: the window reads its controls into a TableLayoutInput,
// calls Compute_table_layout and applies the result.

#include <QString>
#include <array>

struct TwRect {
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

struct TableLayoutInput {
    double W = 9600, H = 7200;  // outer size
    bool minimized = false;
    int coll_idx = 1;
    bool all_collections = false;
    bool with_dates = false;
    int column_count = 8;
    std::array<double, 11> col_width{};
    std::array<bool, 11> col_visible{};
    bool storm_visible = false;
    // Label widths (auto-sized to their captions) and the date pickers' widths.
    double lab_filters = 435, lab_collection = 390, lab_cat = 315, lab_mark = 390, lab_id = 165,
           lab_date_ref = 705, lab_title = 330, lab_date_exp = 1200, lab_date_rem = 1110, lab_content = 600;
    double t_date_exp_width = 1900, t_date_rem_width = 1900, t_date_ref_width = 1900;
    // The height a text field needs for a line of its font; fields are never lower.
    double field_height = 0;
    double fra_andor_width = 1200, fra_andor_height = 375;
    double pic_adjust_size = 180;
    double list_width = 2775;
    // Measured at start-up (the frame of a standard window).
    double screen_height = 0, screen_width = 0, usable_height = 0, usable_width = 0;
};

struct TableLayout {
    bool placed = false;     // false for a minimised window: nothing changes
    bool failed = false;     // a length came out negative: the pass ended there
    QString error_text;      // the description of that failure
    std::array<double, 11> col_width{};
    std::array<bool, 11> col_visible{};
    bool contacts_bold = false;  // title and content in bold 12 point
    double E = 0;                // the content box's extra height
    int buttons = 7;
    double list_height = 3600;
    // Window-level controls.
    TwRect grid, fra_filters, fra_edit, b_add, b_edit, b_save, b_delete, b_zoom, b_find, b_storm, b_exit, pic_adjust;
    // Inside fra_filters.
    TwRect lab_filters, t_filter_collection, look_filter_collection, t_filter_cat, look_filter_cat, t_filter_mark,
        t_filter_id, t_filter_date_ref, t_filter_title, t_filter_content, fra_andor, b_clear;
    // Inside fra_edit.
    TwRect lab_collection, t_collection, look_collection, lab_cat, t_cat, look_cat, lab_mark, t_mark, lab_id,
        t_item_id, lab_date_ref, t_date_ref, lab_title, t_item_title, lab_date_exp, t_date_exp, lab_date_rem,
        t_date_rem, lab_content, t_item_content, b_browse, b_browse_dir;
};

// One layout pass. The grid columns of the result are the columns after the
// pass's own changes (narrow columns hidden, sequence and reference date
// exchanged, the Journal's date shown).
TableLayout Compute_table_layout(const TableLayoutInput& in);

// Rounds a length down to a multiple of 15 twips (one pixel at 96 dpi).
inline double Snap_down_to_pixel(double twips) { return static_cast<double>(static_cast<long long>(twips / 15) * 15); }

// Keeps a table window within its bounds (7000 x 4000 at least, and within the
// main window: width less 170, height less the toolbar and 480); the upper
// bounds come last.
void Table_size_limits(double& width, double& height, double main_width, double main_height, double toolbar_height);
