/*
 * Asks for preference values, checks them and puts them to use. The value prompts loop until the
 * answer is valid or empty; an accepted one goes into its GLB_ variable, into the general
 * parameters through Set_general_param and, for most, into the menu caption. The calendar's start
 * day takes the other way round: it is stored first and then read back by Load_calendar_start_day.
 * Colour and picture come from dialogs and take effect by rebuilding the main window, so window
 * pointers must be fetched again afterwards. Install_command_handlers ties these functions to the
 * menu commands.
 */
#include "shell/preference_commands.h"

#include "frame/commands.h"

#include "frame/messages.h"
#include "platform/module_state.h"

#include <QAction>
#include <QLocale>
#include <QWidget>
#include <cmath>
#include <limits>

#include "frame/hot_keys.h"
#include "frame/view_protocol.h"
#include "frame/view_registry.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/forms.h"
#include "platform/services.h"
#include "shell/config_window.h"
#include "shell/main_menu.h"
#include "shell/main_window.h"
#include "shell/preference_captions.h"
#include "startup/database_commands.h"
#include "startup/preferences.h"
#include "startup/program_lock.h"
#include "store/numbers.h"
#include "store/session.h"
#include "store/utilities.h"

namespace preference_commands_module {
void reset() { GLB_calendar_start_day = 2; }
}  // namespace preference_commands_module
static const platform::ModuleReset preferenceCommandsReset{&preference_commands_module::reset};

namespace {

void invalidValue() { platform::msgBox(QStringLiteral("Invalid value")); }

// An interval in seconds that the random item windows' timer can take: at
// least one whole millisecond and at most the largest timer interval.
bool changeIntervalFitsTheTimer(float seconds) {
    // Also stops NaN and infinity, which must not reach the conversion to whole milliseconds.
    if (!std::isfinite(seconds) || seconds <= 0) return false;
    const double ms = std::nearbyint(static_cast<double>(seconds) * 1000.0);
    // 0.0004 seconds rounds to 0 ms and is refused; 2147483 seconds still fits an int of
    // milliseconds, 2147484 does not.
    return ms >= 1 && ms <= static_cast<double>(std::numeric_limits<int>::max());
}

}  // namespace

bool Numeric_answer(const QString& answer, double& value) { return Number_from_text(answer, value); }

void Change_font_size() {
    for (;;) {
        // The default answer is formatted like the stored text, so confirming it unchanged gives
        // the same size again.
        const QString answer = Input_box(QStringLiteral("New size (a value between 8 and 14)?"),
                                   QStringLiteral("Changing preferred font size"), Preference_number_text(GLB_font_size));
        if (answer.isEmpty()) return;
        double v = 0;
        // The limits are checked on the double, before it is narrowed to float. An answer of 9.1
        // passes and is stored and shown as "9.1", although the float is slightly off.
        if (!Numeric_answer(answer, v) || v < kLeastFontSize || v > kLargestFontSize) {
            invalidValue();
            continue;
        }
        GLB_font_size = static_cast<float>(v);
        Set_general_param(QStringLiteral("font_size"), Preference_number_text(GLB_font_size));
        if (f_ghost* f = Menu_form()) f->m_font_size->setText(Font_size_caption(GLB_font_size));
        return;
    }
}

void Change_editor_extension() {
    for (;;) {
        const QString answer =
            Input_box(QStringLiteral("New word processor extension (examples: 'txt', 'doc', wri')?"),
                QStringLiteral("Changing preferred editor extension"), GLB_editor_extension);
        if (answer.isEmpty()) return;
        // Blanks are counted too, as the answer is not trimmed: "doc" passes, "docx" and "wp" are
        // asked again.
        if (answer.size() != 3) {
            invalidValue();
            continue;
        }
        GLB_editor_extension = answer;
        Set_general_param(QStringLiteral("editor_extension"), answer);
        // This wording stays when the function is called directly; the EditorExt command replaces
        // it with Editor_extension_caption afterwards.
        if (f_ghost* f = Menu_form())
            f->m_editor_ext->setText(QStringLiteral("Word processor extension (now = ") + Double_ampersands(answer) +
                                     QLatin1Char(')'));
        return;
    }
}

void Change_random_item_interval() {
    for (;;) {
        const QString answer = Input_box(QStringLiteral("New interval (seconds)?"),
                                   QStringLiteral("Changing preferred interval of random single-item change"),
                                   Preference_number_text(GLB_change_interval));
        if (answer.isEmpty()) return;
        double v = 0;
        // Tested as float, the type it is kept in, so the check sees the very value the variable
        // will hold. Zero and negative numbers are refused.
        if (!Numeric_answer(answer, v) || !changeIntervalFitsTheTimer(static_cast<float>(v))) {
            invalidValue();
            continue;
        }
        // The menu caption is not touched here; the IntervalOfRandomItemChange command sets it
        // after this function returns.
        GLB_change_interval = static_cast<float>(v);
        Set_general_param(QStringLiteral("change_interval"), Preference_number_text(GLB_change_interval));
        return;
    }
}

QString Load_calendar_start_day() {
    double d = 0;
    // The range is tested before rounding, so the rounded day stays within 1 to 7: 6.6 becomes 7,
    // while 7.4 falls back to 2.
    if (!Numeric_answer(Get_general_param(QStringLiteral("calendar_start_day")), d) || d < 1 || d > 7) d = 2;
    GLB_calendar_start_day = static_cast<int>(std::nearbyint(d));  // halves to the even number
    // 1 = Sunday; the locale counts Monday as 1 and Sunday as 7.
    const int day = GLB_calendar_start_day == 1 ? 7 : GLB_calendar_start_day - 1;
    return QStringLiteral("Change calendar starting day (now \"") + QLocale().dayName(day, QLocale::LongFormat) +
           QStringLiteral("\")");
}

void Change_calendar_start_day() {
    double v = 0;
    for (;;) {
        const QString answer =
            Input_box(QStringLiteral("Start day? (1=Sunday, 2=Monday, 3=Tuesday, 4=Wednesday, 5=Thursday, 6=Friday, "
                               "7=Saturday)"),
                QStringLiteral("Set calendar start day"), QString::number(GLB_calendar_start_day));
        if (answer.isEmpty()) return;
        // Fractions pass here and are stored as typed; Load_calendar_start_day rounds them, so 3.5
        // is stored as "3.5" and read as 4.
        if (Numeric_answer(answer, v) && v >= 1 && v <= 7) break;
    }
    Set_general_param(QStringLiteral("calendar_start_day"), Preference_number_text(v));
    // Reading the stored parameter back sets GLB_calendar_start_day, which must happen before the
    // open calendar refreshes below.
    const QString caption = Load_calendar_start_day();
    if (f_ghost* f = Menu_form()) f->m_calendar_start_day->setText(caption);
    if (!GLB_calendar_open) return;
    if (View* calendar = Single_view(ViewKind::Calendar)) {
        // The calendar's own entry shows the same caption.
        if (QWidget* w = calendar->window())
            for (QAction* a : w->findChildren<QAction*>(QStringLiteral("m_calendar_start_day"))) a->setText(caption);
        calendar->perform(ViewAction::Refresh);
    }
}

void Change_auto_dial_prefix() {
    for (;;) {
        const QString answer = Input_box(QStringLiteral("New prefix (may include comma to indicate pause)"),
                                   QStringLiteral("Changing auto-dial prefix"), GLB_auto_dial_prefix);
        // Blanks alone count as empty, so the prefix cannot be cleared from this prompt.
        if (answer.trimmed().isEmpty()) return;
        // Commas are pauses; what is left must be a number.
        QString digits = answer;
        // "0,55" is tested as "055" and passes; a lone comma leaves nothing and is refused. The
        // number itself is not used: the answer is stored with its commas.
        digits.remove(QLatin1Char(','));
        double v = 0;
        if (!Numeric_answer(digits, v)) {
            invalidValue();
            continue;
        }
        GLB_auto_dial_prefix = answer;
        Set_general_param(QStringLiteral("auto_dial_prefix"), answer);
        if (f_ghost* f = Menu_form()) f->m_change_auto_dial_prefix->setText(Auto_dial_prefix_caption(answer));
        return;
    }
}

void Show_lock_interval_caption() {
    if (f_ghost* f = Menu_form()) f->m_lock_interval->setText(Lock_interval_caption());
}

void Change_lock_interval() {
    for (;;) {
        // The variable holds seconds and the prompt works in minutes: 90 seconds is offered as
        // "1.5".
        QString answer = Input_box(
            QStringLiteral("New interval (minimum 0.5 minutes)? (minutes, 0 = no auto-lock)"),
            QStringLiteral("Changing preferred auto-lock interval"),
            QString::number(static_cast<double>(GLB_lock_interval) / 60.0, 'f', 1));
        if (answer.isEmpty()) return;
        double minutes = 0;
        if (!Number_from_text(answer, minutes)) {
            platform::msgBox(QStringLiteral("Invalid value"));
            continue;
        }
        // Negative answers end up here too, as only 0 is let through below the minimum.
        if (minutes != 0 && minutes < 0.5) {
            platform::msgBox(QStringLiteral("Value should not be less than 0.5 minutes"));
            continue;
        }
        long seconds = 0;  // halves to the even number
        // 0.51 minutes is 30.6 seconds and becomes 31. A result that does not fit a long is
        // refused.
        if (!Rounded_long(minutes * 60, seconds)) {
            platform::msgBox(QStringLiteral("Invalid value"));
            continue;
        }
        GLB_lock_interval = seconds;
        // Idle time gathered under the old interval must not count towards the new one.
        GLB_idle_seconds = 0;
        // The count starts now, at a tick each second when it may lock.
        if (f_ghost* f = Menu_form(); f && f->Timer1->interval() != f->Next_tick_ms()) {
            f->tick.last_tick_time = platform::now();
            f->Timer1->setIntervalMs(f->Next_tick_ms());
        }
        Set_general_param(QStringLiteral("lock_interval"), QString::number(GLB_lock_interval));
        Show_lock_interval_caption();
        // Only a notice: the interval is already stored and stays so.
        if (GLB_lock_interval != 0 && GLB_password.isEmpty())
            platform::msgBox(QStringLiteral("No database password is set. The auto-lock function will not function when "
                                            "the database password is blank."));
        return;
    }
}

namespace {

// The main window shows the colour now, rebuilt as at any preference that
// shapes it, and paints its background at once.
void applyBackColor(double color) {
    GLB_back_color = color;
    if (MDIForm1* w = Main_window()) w->Set_back_color(color);
    // A colour number is whole; a system colour is negative.
    Set_general_param(QStringLiteral("back_color"), QString::number(static_cast<qint64>(std::llround(color))));
    Rebuild_main_window();
    // Asked for again, because the rebuild unloads the window and the pointer used above may no
    // longer be valid.
    if (MDIForm1* w = Main_window()) w->Timer1_Timer();
}

}  // namespace

void Change_background_color() {
    try {
        const double prev = GLB_back_color;
        // The colour the dialog starts from: the one shown; Cancel keeps it.
        QColor current = platform::colorFromPacked(static_cast<long>(prev < 0 ? 0 : prev));
        for (;;) {
            const std::optional<QColor> chosen = platform::dialogs().chooseColor(current);
            if (chosen && chosen->isValid()) current = *chosen;
            // The colour is applied and stored before the question, so YES has nothing left to do
            // and Cancel must write the previous colour back. NO opens the dialog again from the
            // colour just tried.
            applyBackColor(static_cast<double>(platform::packedFromColor(current)));
            const platform::Answer a = platform::msgBox(
                QStringLiteral("Press YES to keep the new color, NO to change color again, CANCEL to restore the "
                               "previous color and exit"),
                platform::Buttons::YesNoCancel, platform::Icon::Question, QStringLiteral("Changin background color"));
            if (a == platform::Answer::No) continue;
            // Restores the number as it was, a negative system colour included, not the value the
            // dialog started from.
            if (a == platform::Answer::Cancel) applyBackColor(prev);
            return;
        }
    } catch (const std::exception& e) {
        Show_error(e);
    }
}

void Change_background_image() {
    try {
        QString name = platform::dialogs().openFile(QStringLiteral("Open"), GLB_background_image,
                                                    QStringLiteral("Image (*.jpg;*.gif;*.bmp)"));
        // An empty name is what a cancelled dialog gives, so removal needs its own question. After
        // a Yes the empty name runs on through the lines below and is stored as "no picture".
        if (name.isEmpty()) {
            if (platform::msgBox(QStringLiteral("Do you want to remove the background image?"), platform::Buttons::YesNo,
                                 platform::Icon::Exclamation) != platform::Answer::Yes)
                return;
        }
        // File names differ by letter case here: the same text is the same file.
        if (name == GLB_background_image) return;
        GLB_background_image = name;
        Set_general_param(QStringLiteral("background_image"), name);
        Rebuild_main_window();
    } catch (...) {
        // The picture command ends quietly on any error.
    }
}

void Install_command_handlers() {
    Install_command(CommandId::EditorExt, [] {
        Change_editor_extension();
        // Runs after an empty answer as well, which merely writes the present extension again.
        if (f_ghost* f = Menu_form()) f->m_editor_ext->setText(Editor_extension_caption(GLB_editor_extension));
    });
    Install_command(CommandId::FontSize, [] { Change_font_size(); });
    Install_command(CommandId::ChangeBackColor, [] { Change_background_color(); });
    Install_command(CommandId::ChangeAutoDialPrefix, [] { Change_auto_dial_prefix(); });
    Install_command(CommandId::IntervalOfRandomItemChange, [] {
        // The prompt leaves the caption to its caller, so the command writes it here from the
        // variable.
        Change_random_item_interval();
        if (f_ghost* f = Menu_form())
            f->m_interval_of_random_item_change->setText(Random_interval_caption(GLB_change_interval));
    });
    Install_command(CommandId::CalendarStartDay, [] { Change_calendar_start_day(); });
    Install_command(CommandId::SetChangeBackgroundImage, [] { Change_background_image(); });

    Install_database_commands();
    Register_config_window();
}
