// Key events of the windows passed on to the global hot keys.
#include <QKeyEvent>

#include "frame/hot_keys.h"

bool Pass_key_to_global_hot_keys(const QKeyEvent* event) {
    if (!event) return false;
    int shift = Vb_shift_state(event->modifiers());
    int key_code = Vb_key_code(event->key(), event->modifiers());
    if (key_code == 0) return false;
    Handle_global_hot_key(shift, key_code);
    return key_code == 0;
}
