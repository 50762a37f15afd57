// The save of the calendar's edit frame: the save question, validation, the
// insert of a new item (with the duplicate question) or the update of the
// current one, the notification rules, and the refresh of every view.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>

#include "calendar/calendar_rules.h"
#include "calendar/calendar_window.h"
#include "frame/hot_keys.h"
#include "frame/item_commands.h"
#include "frame/refresh.h"
#include "platform/clock.h"
#include "platform/date_time_field.h"
#include "platform/dialogs.h"
#include "platform/text_box.h"
#include "store/calendar_rows.h"
#include "store/collections.h"
#include "store/item_rows.h"
#include "store/utilities.h"

bool f_calendar::Check_save(bool ask) {
    bool result = true;
    Check_save(ask, result);
    return result;
}

void f_calendar::Check_save(bool ask, bool& result) {
    GLB_idle_seconds = 0;
    if (List1->isVisible()) List1->hide();
    result = true;
    if (asking_save_) {
        result = false;
        return;
    }
    if (!b_save->isEnabled()) return;  // nothing to save
    // A refresh while this save asks or tells the user anything (the
    // minute's due check), or while it places a new item, leaves the edit
    // to this save instead of asking again or saving it twice.
    const QScopedValueRollback<bool> asking(asking_save_, true);

    VL_filling_edit_frame = true;
    t_item_title->setText(t_item_title->text().trimmed());
    t_mark->setText(t_mark->text().trimmed());
    t_cat->setText(t_cat->text().trimmed());
    const QString typed = Box_text(t_item_content);
    const QString content = typed.trimmed();
    if (content != typed) t_item_content->setPlainText(content);
    VL_filling_edit_frame = false;
    const QString title = t_item_title->text();

    if (ask) {
        // An edit with neither title nor content is dropped without a question.
        bool drop = title.isEmpty() && content.isEmpty();
        if (!drop)
            drop = platform::msgBox(QStringLiteral("Do you want to save record \"") + title + QStringLiteral("\"?"),
                                    platform::Buttons::YesNo, platform::Icon::Question,
                                    QStringLiteral("Saving changes")) != platform::Answer::Yes;
        if (drop) {
            result = false;
            if (VL_current_item_nr == 0 || Brs(Calendar_item_row(VL_current_item_nr)) == 0)
                Clear_calendar_edit_frame();
            else
                Show_calendar_item();
            return;
        }
    }

    const QDateTime expiry = VL_shown_exp.Kept(t_date_exp->value());
    const QDateTime remind = VL_shown_rem.Kept(t_date_rem->value());
    const QString message = Calendar_validation_message(title, expiry, remind);
    if (!message.isEmpty()) {
        platform::msgBox(message);
        result = false;
        return;
    }
    if (!Title_fits_field(title)) {
        // Nothing is written; the title stays to be shortened.
        result = false;
        return;
    }

    const Busy_pointer busy;
    if (t_cat->text().isEmpty()) {
        VL_filling_edit_frame = true;
        t_cat->setText(QStringLiteral("Misc"));
        VL_filling_edit_frame = false;
    }
    const QDateTime now = platform::now();
    CalendarItemFields fields;
    fields.cat = t_cat->text();
    fields.title = title;
    fields.content = Box_text(t_item_content);
    fields.mark = t_mark->text();
    fields.expiry = expiry;
    fields.remind = remind;
    const bool inserting = VL_edit_mode.compare(QLatin1String("ins"), Qt::CaseInsensitive) == 0;
    qint64 saved = 0;

    if (inserting) {
        VL_item_collection = GLB_coll_name[1];
        fields.collection = VL_item_collection;
        const qint64 duplicate = Calendar_duplicate_item(VL_item_collection, fields.cat, title,
                                                         expiry.isValid() ? std::optional(expiry) : std::nullopt);
        if (duplicate != 0) {
            const platform::Answer a = platform::msgBox(
                QStringLiteral("Item ") + title + QStringLiteral(" already exists. Replace it?"), platform::Buttons::YesNo,
                platform::Icon::Question, QStringLiteral("Saving last changes"), 2);
            if (a != platform::Answer::Yes) {
                result = false;
                return;
            }
            const std::optional<CalendarItemDates> stored = Calendar_item_dates(duplicate);
            if (expiry.isValid() && stored && stored->expiry == expiry) {
                fields.notified = stored->notified;  // the same expiry: told or not as before
            } else {
                fields.notified = Calendar_notified_on_insert(expiry, now);
            }
            if (!Calendar_update_item(duplicate, fields)) {
                platform::msgBox(QStringLiteral("Item not found"));
                result = false;
                return;
            }
            saved = duplicate;
        } else {
            fields.notified = Calendar_notified_on_insert(expiry, now);
            saved = Calendar_insert_item(fields);
        }
        VL_item_cat = fields.cat;
        // A new item started beside another one is placed before it among the
        // dated items, as a drop on that item would place it (no questions
        // while inserting).
        if (VL_item_before_new != 0 && VL_item_before_new != saved) {
            GLB_drag_view_item_nr = saved;
            Drop_item_on_item(VL_item_before_new, true);
        }
        VL_item_before_new = 0;
    } else {
        const std::optional<CalendarItemDates> stored =
            VL_current_item_nr == 0 ? std::nullopt : Calendar_item_dates(VL_current_item_nr);
        // A date the user left as shown that another window stored anew
        // meanwhile stays as it is in the file, and so does a stored text the
        // program reads as no date; one left as shown is otherwise written as
        // it was read.
        auto keep = [](const Shown_date& shown, const QDateTime& value, const QDateTime& in_file) {
            return shown.Left_as_stored(value) || (shown.Untouched(value) && in_file != shown.stored);
        };
        fields.keep_expiry = stored && keep(VL_shown_exp, t_date_exp->value(), stored->expiry);
        fields.keep_remind = stored && keep(VL_shown_rem, t_date_rem->value(), stored->remind);
        const QDateTime told_expiry = fields.keep_expiry ? stored->expiry : expiry;
        const QDateTime told_remind = fields.keep_remind ? stored->remind : remind;
        fields.notified =
            stored ? Calendar_notified_on_update(told_expiry, told_remind, stored->notified, now) : QDateTime();
        const Shown_texts& shown = VL_shown_texts;
        fields.keep_title = shown.loaded && fields.title == shown.title;
        fields.keep_content = shown.loaded && fields.content == shown.content;
        fields.keep_mark = shown.loaded && fields.mark == shown.mark;
        fields.keep_cat = shown.loaded && fields.cat == shown.cat;
        if (!stored || !Calendar_update_item(VL_current_item_nr, fields)) {
            // Gone meanwhile: nothing is written and the edit stays.
            platform::msgBox(QStringLiteral("Item not found"));
            result = false;
            return;
        }
        saved = VL_current_item_nr;
        VL_item_cat = fields.cat;
    }

    // The saved item becomes the current one, selected again by the lists.
    GLB_edit_item_nr = saved;
    VL_current_item_nr = saved;
    if (inserting) {
        Color_selected_day();
        // A new item of the chosen day is shown again from the day list.
        const QDate day = Selected_day();
        if (expiry.date() == day || remind.date() == day) {
            VL_current_list = QStringLiteral("calendar");
            VL_focused_list = QStringLiteral("list_calendar");
        }
    }
    Reset_calendar_edit_buttons();
    Refresh_all_views();
    VL_edit_mode.clear();
}
