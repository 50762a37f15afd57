// The keys of the storm window: its own (menu, F7, F8, F9, Insert, F3, *,
// Enter, Esc) and the program-wide ones it passes on.
#include "storm/storm_window.h"

#include <QKeyEvent>

#include "frame/hot_keys.h"
#include "frame/item_running.h"
#include "frame/view_registry.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "storm/window_support.h"

using namespace storm_window;

void f_storm::keyPressEvent(QKeyEvent* event) {
    platform::guarded([&] {
        if (Storm_busy) {
            // A key stops a running arrangement and is itself ignored.
            Storm_busy = false;
            return;
        }
        int key_code = Vb_key_code(event->key(), event->modifiers());
        int shift = Vb_shift_state(event->modifiers());
        // Qt reports the keypad's Enter as a separate key, and here it counts as Return.
        if (event->key() == Qt::Key_Enter) key_code = kVkReturn;
        if (key_code != 0) Form_KeyDown(key_code, shift);
        // Form_KeyDown sets the code to 0 for a key it has used up. The keypad's * (106) thus
        // shows the content once, not again through Form_KeyPress.
        if (key_code == 0) return;
        int ascii = 0;
        if (event->key() == Qt::Key_Escape) ascii = 27;
        else if (!event->text().isEmpty()) ascii = event->text().at(0).unicode();
        if (ascii != 0) Form_KeyPress(ascii);
    });
}

void f_storm::Form_KeyDown(int& key_code, int& shift) {
    const bool plain = shift == 0;
    Storm_last_input_time = Now();
    if (key_code == kVkApps && plain) {
        key_code = 0;
        Popup_window_menu(false);
        return;
    }
    if (key_code == 106 && plain) {
        key_code = 0;
        m_show_content_Click();
        return;
    }
    if (key_code == kVkReturn && plain) {
        // Setting the last input 1000 back exceeds the 3 that Timer1_Timer waits, so outside focus
        // mode a focused tag can be released at once. The key is not used up and goes on to the
        // program-wide keys.
        Storm_last_input_time = Now() - 1000;
        Timer1_Timer();
    }
    if (key_code == 118 && plain) {
        key_code = 0;
        m_arrange_sorted_Click();
        return;
    }
    if (key_code == 119 && plain) {
        key_code = 0;
        m_arrange_unsorted_Click();
        return;
    }
    // Unlike the other keys here, this one works with any shift state.
    if (key_code == 120) {
        key_code = 0;
        m_sound->setChecked(!m_sound->isChecked());
        m_sound_Click();
        return;
    }
    if (key_code == 45 && plain) {
        ins_item();
        key_code = 0;
        return;
    }
    if (key_code == kVkF3 && plain) {
        Find_tag();
        key_code = 0;
        return;
    }
    Handle_global_hot_key(shift, key_code);
}

void f_storm::Form_KeyPress(int& key_ascii) {
    if (Storm_busy) {
        Storm_busy = false;
        key_ascii = 0;
        return;
    }
    // Catches a * typed as a character, whose key code is not 106.
    if (key_ascii == '*') {
        key_ascii = 0;
        m_show_content_Click();
        return;
    }
    // Esc works in stages. While the storm sound is on, it only turns that off; otherwise the
    // first press pauses the window and the next one closes it.
    if (key_ascii != 27) return;
    if (GLB_sound_playing) Stop_sound();
    if (GLB_storm_sound) {
        Stop_sound();
        GLB_storm_sound = false;
        m_sound->setChecked(false);
        Storm_sound_on = false;
    } else if (Storm_paused) {
        // Closing waits for a later turn of the event loop, so the window is not taken down while
        // its own key handler is still running.
        platform::runLater([this] { Unload_view(this); }, this);
    } else {
        Storm_paused = true;
        m_auto_mode->setChecked(false);
        Storm_focus_mode = !Storm_focus_mode;
        m_focus_mode_Click();
    }
}
