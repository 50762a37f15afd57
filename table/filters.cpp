// The table window's filters and its grid query: the query built from the
// filter fields, Find, Clear, the header sort, the presets handed over by
// other windows and the count in the caption.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "frame/hot_keys.h"
#include "frame/messages.h"
#include "frame/view_placement.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "store/collections.h"
#include "store/table_query.h"
#include "store/table_rows.h"
#include "store/utilities.h"
#include "table/grid_model.h"
#include "table/table_window.h"
#include "table/value_tests.h"

namespace {

// While the user types, the grid is queried at most once in this time.
constexpr qint64 kQueryIntervalMs = 2000;

}  // namespace

bool f_gentabx::Run_grid_query(const GridQuery& q, bool& retried) {
    retried = false;
    // The rows shown are being replaced: the engine is the new query's alone.
    model->stopNumbersRead();
    // Without a filter the rows come in the order of an index: the first
    // screen is read at once, the count and the other item numbers in
    // threads of their own beside it (the count shown once it is there, the
    // numbers waited for when they are needed first).
    const bool first_screen_first = q.filter_where.isEmpty() && !full_numbers_wanted_;
    auto run = [this, &q, first_screen_first](bool numeric) {
        if (!first_screen_first) {
            model->setNumbers(Table_grid_numbers(q, numeric));
            return;
        }
        GridFirstNumbers first = Table_grid_first_numbers(q, numeric, TableGridModel::kPageRows);
        model->setFirstNumbers(std::move(first.first), first.total, std::move(first.rest), std::move(first.count));
    };
    try {
        run(true);
    } catch (const platform::Error& e) {
        if (e.number() != platform::kErrTypeMismatch || q.numbers_sql == q.numbers_sql_plain) throw;
        if (t_collection->text() == GLB_coll_name[kAllCollectionsSlot] || VL_coll_idx == 6) {
            Set_hourglass(false);
            platform::msgBox(QStringLiteral("Check data format of item title"));
        }
        run(false);
        retried = true;
    }
    return true;
}

void f_gentabx::Filter_changed() {
    GLB_idle_seconds = 0;
    if (VL_querying) return;
    QScopedValueRollback querying(VL_querying, true);
    filter_timer_->stop();
    const Busy_pointer busy;
    VL_last_query_time = platform::monotonicMs();

    GridFilters f;
    f.mark = t_filter_mark->text();
    f.collection = t_filter_collection->text();
    f.cat = t_filter_cat->text();
    f.id = t_filter_id->text();
    f.title = t_filter_title->text();
    f.content = t_filter_content->text();
    const QString date_from = t_filter_date_ref->text().trimmed();
    if (!date_from.isEmpty() && !Text_to_date(date_from, f.date_from)) f.date_from = QDateTime();
    f.use_or = !o_and->isChecked();
    f.scheduled_only = VL_scheduled_only;
    if (VL_sort_col < 1) VL_sort_col = 2;
    GridSort sort;
    sort.column = VL_sort_col;
    sort.dir = VL_sort_dir;

    GridQuery q;
    bool retried = false;
    try {
        q = Build_grid_query(VL_coll_idx, VL_coll_name, f, sort);
        Run_grid_query(q, retried);
    } catch (const platform::Error& e) {
        model->restartNumbersRead();
        // A malformed search text leaves the grid as it was, without a message.
        if (e.number() == platform::kErrSql) return;
        Show_error(e);
        return;
    }
    VL_filter_where = q.filter_where;
    VL_grid_sql = retried ? q.sql_plain : q.sql;

    Update_col_headers();
    if (VL_sort_col >= 1 && VL_sort_col < TableGridModel::kColumns)
        model->setCaption(VL_sort_col, model->caption(VL_sort_col) + QLatin1Char('*'));

    int row = model->rowCount() > 0 ? 0 : -1;
    if (GLB_target_item_nr != 0) {
        const int at = model->rowOf(GLB_target_item_nr);
        if (at >= 0) row = at;
        GLB_target_item_nr = 0;
    }
    if (row >= 0) Set_current_row(row);
    // A pending edit in the frame is kept: only a frame that is not being
    // edited shows the new current record.
    if (!Edit_in_progress()) {
        if (row >= 0) Table_show_current_record();
        else Table_clear_edit_fields();
    }
    Table_show_count();
    Table_warn_long_contents();
}

void f_gentabx::Filter_field_changed() {
    if (VL_querying || VL_loading || VL_closing) return;
    const qint64 since = platform::monotonicMs() - VL_last_query_time;
    if (since >= kQueryIntervalMs || since < 0) {
        Table_requery_keep_position();
        return;
    }
    // Keystrokes within the interval are gathered into one query at its end.
    if (!filter_timer_->isActive()) filter_timer_->start(static_cast<int>(kQueryIntervalMs - since));
}

void f_gentabx::b_find_Click() {
    QString answer = Input_box(QStringLiteral("Character string to search for?\n(* = show all records)"),
                               QStringLiteral("Find records"), QStringLiteral("*"));
    if (answer.trimmed().isEmpty()) return;
    if (answer == QLatin1String("*")) answer.clear();
    {
        QScopedValueRollback querying(VL_querying, true);
        t_filter_cat->setText(answer);
        t_filter_title->setText(answer);
        t_filter_content->setText(answer);
        o_or->setChecked(true);
    }
    Filter_changed();
    VL_edit_mode = QStringLiteral("find");
    Table_end_edit_mode();
}

void f_gentabx::b_clear_Click() {
    clear_filters();
    grid->setFocus();
}

void f_gentabx::grid_HeadClick(int column) {
    if (!grid->isEnabled()) return;
    VL_sort_col = column;
    if (column >= 1 && column < TableGridModel::kColumns) {
        VL_sort_dir[column] = VL_sort_dir[column].compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0
                                  ? QStringLiteral("DESC")
                                  : QStringLiteral("ASC");
        Table_requery_keep_position();
    }
}

void f_gentabx::m_filter_on_pictures_Click() {
    {
        QScopedValueRollback querying(VL_querying, true);
        t_filter_content->setText(QStringLiteral("%image%"));
        o_and->setChecked(true);
    }
    Filter_changed();
}

void f_gentabx::m_refresh_grid_Click() { Refresh_table(); }

void f_gentabx::o_and_Click() {
    if (VL_loading) return;
    Table_requery_keep_position();
    if (grid->isEnabled()) grid->setFocus();
}

void f_gentabx::o_or_Click() {
    Table_requery_keep_position();
    if (grid->isEnabled()) grid->setFocus();
}

// ---- Presets, clearing, count ------------------------------------------------------------

bool f_gentabx::Table_presets_pending() const {
    return !GLB_title_filter.isEmpty() || !GLB_cat_filter.isEmpty() || !GLB_request_text.isEmpty() ||
           GLB_target_item_nr != 0 || VL_scheduled_only;
}

void f_gentabx::set_filters() {
    if (!Table_presets_pending()) return;
    {
        QScopedValueRollback querying(VL_querying, true);
        VL_skip_auto_find = true;
        if (VL_scheduled_only) VL_sort_col = 9;
        if (!GLB_request_text.isEmpty()) {
            if (VL_all_collections && GLB_table_mode != QLatin1String("global_find"))
                t_filter_collection->setText(GLB_request_text);
            t_filter_cat->setText(GLB_request_text);
            t_filter_title->setText(GLB_request_text);
            t_filter_content->setText(GLB_request_text);
            o_or->setChecked(true);
        }
        if (!GLB_cat_filter.isEmpty()) {
            t_filter_cat->setText(GLB_cat_filter);
            o_and->setChecked(true);
        }
        if (!GLB_title_filter.isEmpty()) {
            t_filter_title->setText(GLB_title_filter);
            o_and->setChecked(true);
        }
        GLB_request_text.clear();
        GLB_table_mode.clear();
        GLB_cat_filter.clear();
        GLB_title_filter.clear();
    }
    Filter_changed();
}

void f_gentabx::clear_filters() {
    {
        QScopedValueRollback querying(VL_querying, true);
        if (VL_scheduled_only) {
            VL_scheduled_only = false;
            VL_sort_col = 1;
            Set_collection_icon(VL_coll_idx, this);
        }
        for (QLineEdit* f : {t_filter_mark, t_filter_collection, t_filter_cat, t_filter_title, t_filter_content,
                             t_filter_date_ref})
            f->clear();
        o_or->setChecked(true);
    }
    Table_requery_keep_position();
}

void f_gentabx::Table_show_count() {
    VL_record_count = model->rowCount();
    b_edit->setEnabled(VL_record_count != 0 && VL_edit_mode.isEmpty());
    b_delete->setEnabled(VL_record_count != 0 && VL_edit_mode.isEmpty());
    b_storm->setEnabled(VL_record_count != 0);
    // The first rows show before their count: the caption gets it once it is
    // there (the model tells).
    if (!model->countKnown()) {
        setWindowTitle(VL_coll_name);
        return;
    }
    setWindowTitle(VL_coll_name +
                   (VL_scheduled_only ? QStringLiteral(" - SCHEDULED ITEMS ONLY (items found: ")
                                      : QStringLiteral(" (items found: ")) +
                   QString::number(VL_record_count) + QLatin1Char(')'));
}

void f_gentabx::Table_warn_long_contents() {
    // The warning belongs to a grid that cannot show records with long
    // contents (it counts them but shows no row). This grid shows every
    // record it counts, so it never warns and never leaves a record out.
}
