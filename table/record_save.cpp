// The save of the table window's edit frame: the save question, the checks,
// the write of a new or changed row, the positions of its category, and the
// grid put back on the saved row.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocument>

#include "frame/hot_keys.h"
#include "frame/item_commands.h"
#include "frame/messages.h"
#include "frame/refresh.h"
#include "platform/clock.h"
#include "platform/date_time_field.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/forms.h"
#include "platform/text_box.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/session.h"
#include "store/table_rows.h"
#include "store/text_rules.h"
#include "store/utilities.h"
#include "table/grid_model.h"
#include "table/table_window.h"
#include "table/value_tests.h"

namespace {

void refuse(const QString& text) { platform::msgBox(text); }

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// A record's date: Null when the field is empty.
QVariant dateOrNull(const QDateTime& d) { return d.isValid() ? QVariant(d) : QVariant(); }

QString withoutSortMark(QString caption) {
    if (caption.endsWith(QLatin1Char('*'))) caption.chop(1);
    return caption;
}

}  // namespace

void f_gentabx::Check_save(bool& ask, bool& ok) {
    GLB_idle_seconds = 0;
    ok = true;
    last_save_dropped_ = false;
    const QString mode = VL_edit_mode;
    if (!b_save->isEnabled()) return;

    {
        const bool old = VL_filling_fields;
        VL_filling_fields = true;
        for (QLineEdit* f : {t_collection, t_mark, t_cat, t_item_title})
            if (Trim_blanks(f->text()) != f->text()) f->setText(Trim_blanks(f->text()));
        const QString content = Content_text();
        const QString trimmed = Trim_blanks(content);
        if (trimmed != content) {
            // The blanks are taken from the box's two ends: the text between
            // them (megabytes, maybe) is not put into the box again.
            qsizetype lead = 0;
            while (lead < content.size() && content.at(lead) == QLatin1Char(' ')) ++lead;
            const qsizetype trail = content.size() - lead - trimmed.size();
            QTextDocument* doc = t_item_content->document();
            const bool undo = doc->isUndoRedoEnabled();
            const bool was_setting = setting_content_;
            setting_content_ = true;
            doc->setUndoRedoEnabled(false);
            QTextCursor c(doc);
            c.movePosition(QTextCursor::End);
            c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, static_cast<int>(trail));
            c.removeSelectedText();
            c.movePosition(QTextCursor::Start);
            c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, static_cast<int>(lead));
            c.removeSelectedText();
            doc->setUndoRedoEnabled(undo);
            setting_content_ = was_setting;
            loaded_content_ = trimmed;
            shown_content_ = Box_text(t_item_content);
            shown_content_known_ = true;
            content_box_as_loaded_ = true;
        }
        VL_filling_fields = old;
    }

    if (ask) {
        const platform::Answer a = platform::msgBox(
            QStringLiteral("Do you want to save record ") + quoted(t_item_title->text()) + QLatin1Char('?'),
            platform::Buttons::YesNoCancel, platform::Icon::Question, QStringLiteral("Saving last changes"), 1);
        if (a == platform::Answer::Cancel) {
            // The edit stays pending; the caller does not go on.
            ask = false;
            ok = false;
            return;
        }
        if (a == platform::Answer::No) {
            ok = false;
            last_save_dropped_ = true;
            if (Grid_rows() == 0) Table_clear_edit_fields();
            else Table_show_current_record();
            return;
        }
    }

    // Checks, the first that fails is told.
    const int k = VL_coll_idx;
    const QString title = t_item_title->text();
    auto fail = [&ok](const QString& text) {
        refuse(text);
        ok = false;
    };
    // A date the field cannot show stays as stored while the user leaves it.
    const QDateTime expiry = shown_exp_.Kept(t_date_exp->value()), remind = shown_rem_.Kept(t_date_rem->value());
    if (VL_with_dates && expiry.isValid() && remind.isValid() && remind > expiry)
        return fail(QStringLiteral("Reminder date is later than date expiry."));
    if ((k == 7 || k == 8) && t_item_id->text().isEmpty())
        return fail(quoted(QStringLiteral("Id")) + QStringLiteral(" should not be empty."));
    if ((k == 7 || k == 8) && !Is_numeric_text(t_item_id->text()))
        return fail(quoted(lab_id->text()) + QStringLiteral(" should be numeric."));
    if (title.isEmpty())
        return fail(quoted(withoutSortMark(model->caption(7))) + QStringLiteral(" should not be empty."));
    if (t_collection->text().isEmpty()) return fail(QStringLiteral("Collection should not be empty."));
    if (t_cat->text().isEmpty()) return fail(QStringLiteral("Category should not be empty."));
    if ((k == 11 || k == 13) && !Is_numeric_text(title))
        return fail(quoted(QStringLiteral("Year")) + QStringLiteral(" should be numeric."));
    if (VL_all_collections && !Is_collection(t_collection->text())) {
        fail(QStringLiteral("Collection is not valid."));
        t_collection->setFocus();
        return;
    }

    if (!Title_fits_field(title)) {
        // Nothing is written; the title stays to be shortened.
        ok = false;
        return;
    }

    const Busy_pointer hourglass;
    const int p_rec = std::max(Current_row(), 0);
    const int p_top = Top_row();
    const QString collection = t_collection->text(), cat = t_cat->text();

    TableRecord rec;
    rec.collection = collection;
    rec.cat = cat;
    rec.mark = t_mark->text();
    rec.item_id = t_item_id->text();
    rec.title = title;
    rec.content = Content_text();
    rec.date_ref = dateOrNull(shown_ref_.Kept(t_date_ref->value()));
    rec.date_expiry = dateOrNull(expiry);
    rec.date_remind = dateOrNull(remind);
    // A collection without dates keeps its hidden dates as they are.
    rec.write_expiry_and_reminder = VL_with_dates;
    // A stored text the program reads as no date, left as shown, stays as
    // it is in the file.
    rec.keep_expiry = shown_exp_.Left_as_stored(t_date_exp->value());
    rec.keep_remind = shown_rem_.Left_as_stored(t_date_rem->value());
    if (shown_ref_.Left_as_stored(t_date_ref->value())) rec.write_date_ref = false;

    qint64 saved_nr = 0;
    const qint64 shown_before = VL_item_nr;
    const bool inserting = mode.compare(QLatin1String("ins"), Qt::CaseInsensitive) == 0;
    if (!inserting && shown_texts_.item_nr != 0 && shown_texts_.item_nr == VL_item_nr) {
        // An edit writes what the user changed; a field left as it was read
        // keeps what is stored now (another window may have changed it).
        rec.write_collection = rec.collection != shown_texts_.collection;
        rec.write_cat = rec.cat != shown_texts_.cat;
        rec.write_mark = rec.mark != shown_texts_.mark;
        rec.write_item_id = rec.item_id != shown_texts_.item_id;
        rec.write_title = rec.title != shown_texts_.title;
        rec.write_content = rec.content != shown_texts_.content;
        if (shown_exp_.Untouched(t_date_exp->value())) rec.keep_expiry = true;
        if (shown_rem_.Untouched(t_date_rem->value())) rec.keep_remind = true;
        if (shown_ref_.Untouched(t_date_ref->value())) rec.write_date_ref = false;
    }
    try {
        // The Replace question comes before anything is written.
        qint64 duplicate = 0;
        if (inserting) {
            duplicate = Find_duplicate_item(collection, cat, title, rec.item_id);
            if (duplicate != 0 &&
                platform::msgBox(QStringLiteral("Item ") + title +
                                     QStringLiteral(" already exists with same id. Replace it?"),
                                 platform::Buttons::YesNo, platform::Icon::Question,
                                 QStringLiteral("Saving last changes"), 2) != platform::Answer::Yes) {
                ok = false;
                return;
            }
        }
        saved_nr = inserting ? Save_new_table_record(rec, duplicate, shown_before, platform::now())
                             : Save_edited_table_record(VL_item_nr, rec, shown_before, platform::now());
    } catch (const platform::Error& e) {
        ok = false;
        if (e.number() == platform::kErrDuplicateKey && (k == 7 || k == 8))
            refuse(QStringLiteral("Id ") + t_item_id->text() + QStringLiteral(" is already used."));
        else
            Show_error(e);
        return;
    }
    if (saved_nr == 0) {
        // Another window or program deleted the row meanwhile: nothing is
        // written, and what the user typed stays in the frame to be kept.
        Write_trace(QStringLiteral("f_gentabx not saved: item_nr=") + QString::number(VL_item_nr) +
                    QStringLiteral(" was deleted meanwhile"));
        ok = false;
        const QPointer<f_gentabx> self(this);
        refuse(QStringLiteral("This item was deleted meanwhile (by another window or program), so the changes "
                              "cannot be saved to it.\r\nWhat you typed is still in the edit frame."));
        if (!self || VL_closing) return;
        // The grid no longer lists the deleted row; the frame keeps the edit.
        model->dropPages();
        Table_requery_keep_position();
        return;
    }

    Write_trace(QStringLiteral("f_gentabx saved item_nr=") + QString::number(saved_nr));
    const QPointer<f_gentabx> self(this);
    Table_end_edit_mode();
    if (!self || VL_closing) return;
    model->dropPages();
    Refresh_all_views();
    if (!self || VL_closing) return;

    // Back to the saved row, by its number.
    if (Grid_rows() == 0) {
        // The filters hide the only row there was: the frame is emptied.
        Table_clear_edit_fields();
        ok = true;
        return;
    }
    int row = model->rowOf(saved_nr);
    if (row < 0 && (inserting || Grid_rows() > 1)) {
        // The saved row left the filters: they are emptied to show it.
        bool filtered = false;
        for (QLineEdit* f : {t_filter_mark, t_filter_collection, t_filter_cat, t_filter_title, t_filter_content,
                             t_filter_date_ref})
            filtered = filtered || !f->text().isEmpty();
        if (filtered) {
            {
                const bool old = VL_querying;
                VL_querying = true;
                for (QLineEdit* f : {t_filter_mark, t_filter_collection, t_filter_cat, t_filter_title,
                                     t_filter_content, t_filter_date_ref})
                    f->clear();
                VL_querying = old;
            }
            full_numbers_wanted_ = true;
            Filter_changed();
            full_numbers_wanted_ = false;
            row = model->rowOf(saved_nr);
        }
    }
    if (row >= 0) {
        Set_current_row(row);
        Set_top_row(p_top + (row - p_rec));
        grid->scrollTo(model->index(row, 7));
        Table_show_current_record();
    } else {
        Table_show_current_record();
    }
    grid->setVisible(true);
    if (grid->isEnabled()) grid->setFocus();
    if (Remove_map_placeholders(collection + QStringLiteral(": ") + cat)) Refresh_all_views();
    ok = true;
}

void f_gentabx::grid_RowColChange() {
    GLB_idle_seconds = 0;
    if (VL_row_change_busy) return;
    VL_row_change_busy = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{VL_row_change_busy};
    const int row = Current_row();
    bool ask = true, ok = true;
    Check_save(ask, ok);
    if (!ok && !last_save_dropped_) {
        // The edit was kept: the grid stays on the row being edited.
        if (last_row_ >= 0) Set_current_row(last_row_);
        return;
    }
    if (Grid_rows() == 0 || row < 0) Table_clear_edit_fields();
    else Table_show_current_record();
    b_save->setEnabled(false);
    last_row_ = row;
}
