// The storm window's own menu: auto mode, position and colour change, focus
// mode, the sound, and the settings kept for later windows (pictures, their
// size, the background colour, transparent tags); "Show content" shows the
// items' contents (or titles) as the captions.
#include "storm/storm_window.h"

#include "frame/item_running.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/services.h"
#include "store/numbers.h"
#include "store/session.h"
#include "store/storm_rows.h"
#include "store/utilities.h"
#include "storm/window_support.h"

using namespace storm_window;

// The handlers flip or ask for one setting, bring the menu's check mark or text into line with it
// and, for settings that outlast the window, write it through Set_general_param. Movement, colour
// change and focus mode are flags whose work is driven by Timer1 and Timer_focus.
// Storm_show_content is the common end of the background colour, transparency and content
// commands: it goes over the tags and redoes caption, tip and colours from the stored items. The
// two picture commands change no tag already on show, so they tell the user to open the window
// again.
void f_storm::m_auto_mode_Click() {
    Storm_paused = !Storm_paused;
    m_auto_mode->setChecked(!Storm_paused);
}

void f_storm::m_position_change_Click() {
    Storm_position_change = !Storm_position_change;
    m_position_change->setChecked(Storm_position_change);
    // Position and colour change share Timer1. Either command starts it, and switching one off
    // leaves it running because the other may still need it.
    if (Storm_position_change) Timer1->setEnabled(true);
}

void f_storm::m_color_change_Click() {
    Storm_color_change = !Storm_color_change;
    m_color_change->setChecked(Storm_color_change);
    if (Storm_color_change) Timer1->setEnabled(true);
}

void f_storm::m_focus_mode_Click() {
    Storm_focus_mode = !Storm_focus_mode;
    m_focus_mode->setChecked(Storm_focus_mode);
    Timer_focus->setEnabled(Storm_focus_mode);
    // The old focus is taken away in both directions, before tag 1 gets it, so that switching on
    // starts from a clean state and switching off leaves no tag in focus.
    Storm_unfocus_tag();
    if (Storm_focus_mode) Storm_focus_tag(1);
}

void f_storm::m_sound_Click() {
    Storm_sound_on = !Storm_sound_on;
    m_sound->setChecked(Storm_sound_on);
    if (Storm_sound_on) {
        const QString last = Get_general_param(QStringLiteral("last_sound_path"));
        const QString p = platform::dialogs().openFile(QStringLiteral("Select a sound file"), last,
                                                       QStringLiteral("Sound (*.wav)"));
        if (!p.isEmpty()) {
            Play_wave_file(p, false);
            GLB_sound_playing = false;
            GLB_storm_sound = true;
            // The path is stored only after a file was chosen, so a cancelled dialog keeps the
            // earlier path as its next starting point.
            Set_general_param(QStringLiteral("last_sound_path"), p);
        }
    } else {
        Stop_sound();
        GLB_storm_sound = false;
    }
}

void f_storm::m_use_pictures_Click() {
    // The action has toggled its own check already.
    Set_general_param(QStringLiteral("use_pictures"), m_use_pictures->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    platform::msgBox(QStringLiteral("To see the effect of this command you should close and re-open this random map window."));
}

void f_storm::m_change_picture_size_Click() {
    double value = 0;
    for (;;) {
        const QString answer = platform::inputBox(QStringLiteral("Picture size? (pixels)\r\nMin=60, Max=600"),
                                                  QStringLiteral("Changing picture size"),
                                                  QString::number(Storm_picture_size));
        // A cancelled, empty or blank answer ends the command with the size unchanged. Text that
        // is no number brings the message and the question again.
        if (answer.trimmed().isEmpty()) return;
        if (Number_from_text(answer, value)) break;
        platform::msgBox(QStringLiteral("Invalida value"));
    }
    // A number outside the limits is not refused but goes through the clamp. The parameter and the
    // menu text below use the clamped size, not the typed one.
    Storm_picture_size = storm::Clamp_picture_size(value);
    Set_general_param(QStringLiteral("random_map_picture_size"), QString::number(Storm_picture_size));
    m_change_picture_size->setText(QStringLiteral("Change picture size (now %1 pixels)").arg(Storm_picture_size));
    platform::msgBox(
        QStringLiteral("To see the effect of this command you should exit the random map window and open it again"));
}

void f_storm::m_change_back_color_Click() {
    const auto chosen = platform::dialogs().chooseColor(platform::colorFromPacked(dialog_color_));
    if (!chosen) return;  // Cancel changes nothing
    // The packed colour is kept as the starting colour of the next dialog, and the same value goes
    // to the global, the window and the stored parameter, which must agree.
    dialog_color_ = platform::packedFromColor(*chosen);
    GLB_random_map_back_color = dialog_color_;
    Back_color = dialog_color_;
    QPalette p = palette();
    p.setColor(QPalette::Window, platform::colorFromPacked(Back_color));
    setPalette(p);
    Set_general_param(QStringLiteral("random_map_back_color"), QString::number(dialog_color_));
    // Run here for its Set_tag_colors call, so that the tags follow the new background.
    Storm_show_content();
}

void f_storm::m_transparent_tags_Click() {
    // The flag is kept as 0 or -1, and the parameter stores the same two values as text.
    GLB_random_map_transparent = GLB_random_map_transparent ? 0 : -1;
    m_transparent_tags->setChecked(GLB_random_map_transparent != 0);
    Set_general_param(QStringLiteral("random_map_transparent"),
                      GLB_random_map_transparent ? QStringLiteral("-1") : QStringLiteral("0"));
    Storm_show_content();
}

void f_storm::m_show_content_Click() {
    Storm_content_on = !Storm_content_on;
    m_show_content->setChecked(Storm_content_on);
    Storm_show_content();
}

// Tags are numbered from 1. A tag that is missing, has no item number or whose item cannot be read
// keeps its present caption and tip.
void f_storm::Storm_show_content() {
    for (int k = 1; k <= Storm_tag_count; ++k) {
        StormTag* l = lab(k);
        if (!l) continue;
        const qint64 nr = Item_nr_of_tag(l);
        if (nr == 0) continue;
        const auto item = Read_storm_item(nr);
        if (!item) continue;
        const QString c = storm::Content_caption(item->content);
        const QString t = QStringLiteral(" ") + item->title + QStringLiteral(" ");
        // Title and content swap places: whichever is not the caption becomes the tip, so both
        // stay within reach.
        if (Storm_content_on) {
            l->setCaption(c);
            l->setTip(t);
        } else {
            l->setCaption(t);
            l->setTip(c);
        }
        Set_tag_colors(l);
        // A text tag must grow or shrink with its new caption, while a picture tag keeps the size
        // it has.
        if (!Is_picture_tag(k)) l->adjustSize();
    }
}
