// The current tag of a map window: highlighting, selection and the columns prompt.
#include "tagmap/current_tag.h"
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <cmath>
#include "frame/view_protocol.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/text_box.h"
#include "store/item_rows.h"
#include "store/session.h"
#include "store/tagmap_rows.h"
#include "store/utilities.h"
#include "tagmap/tagmap_window.h"

using namespace tagmap_current;

namespace {
// A text the preview box takes noticeably long to lay out (a tenth of a
// megabyte and more).
constexpr qsizetype kLongPreviewText = 100000;
}  // namespace

int f_tagmap::idx() const {
    return Index_of(VL_cur_col, VL_cur_row, VL_grid_rows);
}

void f_tagmap::X_y_from_idx(int k) {
    Position_of(k, VL_grid_rows, VL_cur_col, VL_cur_row);
}

void f_tagmap::Evidenzia(bool on) {
    const int i = idx();
    TagButton* button = i >= 1 && i < static_cast<int>(pan.size()) ? pan[i] : nullptr;
    if (!on) {
        const long color = Map_kind_color(VL_is_collection_map, VL_is_top_map);
        if (button) button->setBackColor(color);
        if (VL_second_tag_idx != 0 && VL_second_tag_idx < static_cast<int>(pan.size()) && pan[VL_second_tag_idx])
            pan[VL_second_tag_idx]->setBackColor(color);
        return;
    }
    if (button) button->setBackColor(kHighlight);
    if (i < 1 || i >= kItemVectorSize) return;
    VL_current_item_nr = tags_[i].item_nr;
    if (!VL_relayout_pending && VL_preview_on)
        Fill_preview(VL_is_top_map || VL_is_collection_map ? Get_item_list(tags_[i].title) : tags_[i].content);
}

void f_tagmap::Fill_preview(const QString& text) {
    VL_filling_preview = true;
    // A content of megabytes takes a while to lay out in the box: the text it
    // shows already (the same tag highlighted again by a layout) stays.
    if (!preview_source_ || *preview_source_ != text) {
        // The hourglass while a long text is laid out, unless a layout shows it already.
        const bool hourglass = text.size() > kLongPreviewText && !QApplication::overrideCursor();
        if (hourglass) Set_hourglass(true);
        Set_box_long_plain_text(Edit_box, text);
        preview_source_ = text;
        VL_preview_text = Box_text(Edit_box);
        if (hourglass) Tag_hourglass_off();
    }
    VL_filling_preview = false;
    Edit_box->moveCursor(QTextCursor::Start);
}

void f_tagmap::Select_tag(int k) {
    TagButton* button = k >= 1 && k < static_cast<int>(pan.size()) ? pan[k] : nullptr;
    if (button && button->BackColor() == kHighlight) {
        X_y_from_idx(k);
        Evidenzia(false);
        VL_ctrl_click = false;
        return;
    }
    if (!VL_ctrl_click) Evidenzia(false);
    X_y_from_idx(k);
    Evidenzia(true);
    VL_ctrl_click = false;
}

void f_tagmap::M_change_nr_columns_Click() {
    for (;;) {
        const QString answer = Input_box(QStringLiteral("New number of columns?"),
                                                  QStringLiteral("Change nr of columns"), QString::number(VL_nr_columns));
        if (answer.isEmpty()) return;
        int n = 0;
        if (Columns_answer(answer, n)) {
            Set_number_of_columns(n);
            return;
        }
        platform::msgBox(QStringLiteral("Wrong value."));
    }
}

void f_tagmap::Set_number_of_columns(int n) {
    VL_nr_columns = n;
    Set_map_param(VL_colcat, QStringLiteral("#nr_columns"), QString::number(n));
    M_change_nr_columns->setText(QStringLiteral("Number of columns (now %1)").arg(n));
    // The grid brings its own fillers: the stored ones of this map go.
    Delete_empty_map_placeholders(VL_collection, VL_cat);
    Rinfresca();
}
