// The due-item check: announces newly due items once with a sound and a
// notice, advances the recurring items whose expiry has come, and brings up
// the calendar. The opening of a database runs it with the open-calendar flag
// set, the minute refresh with the flag clear.
#include <QFileInfo>
#include <memory>
#include <utility>

#include "calendar/calendar_window.h"
#include "calendar/due_check.h"
#include "calendar/reminders.h"
#include "frame/item_running.h"
#include "frame/main_window_face.h"
#include "frame/messages.h"
#include "frame/random_views.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "store/calendar_rows.h"
#include "store/calendar_writes.h"
#include "store/collections.h"
#include "store/session.h"
#include "store/text_rules.h"
#include "store/utilities.h"

namespace {
// A check asked for while one runs (the notice is modal, the sound plays
// before it; the timer goes on) returns at once.
bool g_checking = false;
// A check waits for the end of the questions that run.
bool g_after_questions = false;

// The notice of the newly due items, then the calendar.
void tellDue(const QString& notice, bool any_due, bool open_calendar) {
    bool shown = false;
    if (!notice.isEmpty()) {
        try {
            if (QWidget* w = Main_window_face().window()) {
                w->raise();
                w->activateWindow();
            }
        } catch (...) {
        }
        platform::msgBox(Notice_text(notice));
        shown = true;
    }
    if (any_due && (open_calendar || shown)) {
        Write_trace(QStringLiteral("Check_expired_items calling Open_calendar"));
        Open_calendar();
    }
}
}  // namespace

void Calendar_check_expired_items(bool& open_calendar) {
    if (g_checking) return;
    if (!GLB_coll_available[1]) return;
    // While a run asks question after question (a synchronisation), the
    // notice and the calendar would come up over its questions, for items it
    // has just brought in: the check comes after the run, once for all.
    if (platform::questionSeriesRunning()) {
        if (!std::exchange(g_after_questions, true))
            platform::afterQuestionSeries([open = open_calendar] {
                g_after_questions = false;
                bool calendar = open;
                if (GLB_db) Calendar_check_expired_items(calendar);
            });
        return;
    }
    g_checking = true;
    struct Leave {
        ~Leave() { g_checking = false; }
    };
    // The check ends when the notice has been told, after the sound.
    auto leave = std::make_shared<Leave>();

    Notice_lines notice_lines;
    QString notice;
    bool any_due = false;
    QString sound;
    try {
        const QDateTime now = platform::now();
        any_due = Calendar_any_due(now);
        if (!any_due) return;
        // Collect first, build the notice, then mark and advance in one go.
        const std::vector<CalendarDueRow> rows = Calendar_due_rows(now);
        // An item the user is changing in the calendar moves on at the check
        // after its save, from what the user saved.
        const f_calendar* calendar = Calendar_window();
        const qint64 under_edit = calendar ? calendar->Item_under_edit() : 0;
        std::vector<qint64> untold, recurring;
        for (const CalendarDueRow& r : rows) {
            // Only a code with a next date moves the item ("+W", "+" alone never do).
            if (r.item_id.startsWith(QLatin1Char('+')) && r.expiry.isValid() && r.expiry <= now &&
                Parse_recurrence(r.item_id).step != RecurrenceStep::None && r.item_nr != under_edit)
                recurring.push_back(r.item_nr);
            if (r.told) continue;
            notice_lines.Add(r.title);
            untold.push_back(r.item_nr);
        }
        // Most minutes have nothing new: no write, so no write lock either
        // (another program writing to the file is not waited for).
        if (!untold.empty() || !recurring.empty())
            Calendar_record_due_items(untold, recurring, now,
                                      [now](const CalendarOccurrenceRow& row) { return Next_occurrence_of(row, now); });
        notice = notice_lines.Text();
        if (!notice.isEmpty()) {
            sound = Get_general_param(QStringLiteral("sound_path_expirations"));
            const QString fallback = platform::programFolder() + QStringLiteral("/expired.wav");
            if (sound.isEmpty() && QFileInfo::exists(fallback)) {
                sound = fallback;
                Set_general_param(QStringLiteral("sound_path_expirations"), sound);
            }
            if (sound.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) sound.clear();
        }
    } catch (const std::exception& e) {
        Show_error(e);
        return;
    }
    auto tell = [notice, any_due, open = open_calendar, leave] { tellDue(notice, any_due, open); };
    if (sound.isEmpty()) return tell();
    try {
        Play_sound_file(sound, true, tell);
    } catch (const std::exception& e) {
        Show_error(e);
    }
}

void Calendar_due_check(bool& open_calendar) {
    Calendar_check_expired_items(open_calendar);
    // The minute refresh also carries an open calendar over midnight.
    if (f_calendar* w = Calendar_window()) w->Follow_day_change();
}
