// The keys of a random item window: its own (menu, Page Up/Down, Esc,
// Backspace, Enter, Space) and the program-wide ones it passes on.
#include "storm/random_item_window.h"

#include <QKeyEvent>

#include "storm/random_item_support.h"

using namespace random_item_window;

// Translates a Qt key press for one of the two handlers below. Escape, Backspace, Enter and Space
// without a modifier go to Form_KeyPress as character codes; other presses go to Form_KeyDown if
// they have a key code. What Form_KeyDown does not use itself passes to Handle_global_hot_key.
void f_random_item::keyPressEvent(QKeyEvent* event) {
    platform::guarded([&] {
        int key_code = Vb_key_code(event->key(), event->modifiers());
        int shift = Vb_shift_state(event->modifiers());
        // The keypad's Enter gets the code of Return, so combinations with a modifier work alike
        // from both keys.
        if (event->key() == Qt::Key_Enter) key_code = kVkReturn;
        if (event->key() == Qt::Key_Menu) key_code = 93;
        int ascii = 0;
        switch (event->key()) {
        case Qt::Key_Escape: ascii = 27; break;
        case Qt::Key_Backspace: ascii = 8; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: ascii = 13; break;
        case Qt::Key_Space: ascii = 32; break;
        default: break;
        }
        if (ascii != 0 && shift == 0) {
            Form_KeyPress(ascii);
            return;
        }
        if (key_code != 0) Form_KeyDown(key_code, shift);
    });
}

void f_random_item::Form_KeyDown(int& key_code, int& shift) {
    if (key_code == 93 && shift == 0) {
        key_code = 0;
        Show_popup(Frame()->mapToGlobal(QPoint(0, 0)));
        return;
    }
    // Unlike the menu key, 33 and 34 act whatever the shift state.
    if (key_code == 33) {
        key_code = 0;
        Random_item_previous();
        return;
    }
    if (key_code == 34) {
        key_code = 0;
        Random_item_next();
        return;
    }
    Handle_global_hot_key(shift, key_code);
}

void f_random_item::Form_KeyPress(int& key_ascii) {
    switch (key_ascii) {
    case 27:
        if (GLB_sound_playing) Stop_sound();
        // Escape has two stages: the first press stops the automatic change, the next closes the
        // window.
        if (Auto_change) {
            Auto_change = false;
            m_autochange->setChecked(false);
            Timer1->setEnabled(false);
            Frame()->hide();  // a blink: the changes have stopped
            Show();
        } else {
            // Closing waits until this key handler has returned.
            platform::runLater([this] { Unload(); }, this);
        }
        break;
    case 8:
        key_ascii = 0;
        Random_item_previous();
        break;
    case 13:
    case 32:
        key_ascii = 0;
        Random_item_next();
        break;
    default: break;
    }
}
