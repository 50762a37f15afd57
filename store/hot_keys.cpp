/*
 * Translates Qt keys and modifiers into classic virtual-key codes and a shift mask, and runs the
 * program-wide commands bound to them. Vb_key_code and Vb_shift_state yield the kind of numbers
 * that Handle_global_hot_key compares. That function sets key_code to 0 when it takes a key and
 * leaves it alone otherwise, which is how its caller learns the result. Fixed keys are tried
 * first, then the letters and digits that open collections.
 */
#include "store/hot_keys.h"

#include "platform/module_state.h"

#include <QString>

#include "store/collections.h"
#include "store/commands.h"
#include "store/view_protocol.h"

namespace {

// The character a key stands for: letters and digits of the main keyboard
// only (function keys and other keys stand for none).
QChar keyCharacter(int key_code) {
    if ((key_code >= 'A' && key_code <= 'Z') || (key_code >= '0' && key_code <= '9')) return QChar(key_code);
    return QChar();
}

}  // namespace

namespace hot_keys_module {
void reset() {
    GLB_idle_seconds = 0;
    GLB_program_locked = false;
    GLB_save_without_asking = false;
}
}  // namespace hot_keys_module
static const platform::ModuleReset hotKeysReset{&hot_keys_module::reset};

// The masks are combined, so a later test such as shift == kCtrlMask means Ctrl without Shift or
// Alt. Other modifiers, the keypad one included, leave no trace here.
int Vb_shift_state(Qt::KeyboardModifiers modifiers) {
    int shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= kShiftMask;
    if (modifiers & Qt::ControlModifier) shift |= kCtrlMask;
    if (modifiers & Qt::AltModifier) shift |= kAltMask;
    return shift;
}

int Vb_key_code(int qt_key, Qt::KeyboardModifiers modifiers) {
    // Qt numbers A to Z and 0 to 9 by their ASCII codes, which are the virtual-key codes too.
    // Digits of the keypad have their own range from 96, so keypad 5 gives 101.
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return qt_key;
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)
        return (modifiers & Qt::KeypadModifier) ? 96 + (qt_key - Qt::Key_0) : qt_key;
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return kVkF1 + (qt_key - Qt::Key_F1);
    switch (qt_key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return kVkReturn;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: case Qt::Key_AltGr: return kVkAlt;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return kVkEscape;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Menu: return kVkApps;
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return (modifiers & Qt::KeypadModifier) ? 107 : 187;
    case Qt::Key_Minus: return (modifiers & Qt::KeypadModifier) ? 109 : 189;
    case Qt::Key_Period: return (modifiers & Qt::KeypadModifier) ? 110 : 190;
    case Qt::Key_Slash: return (modifiers & Qt::KeypadModifier) ? 111 : 191;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    // 0 means no virtual-key code is known for the key.
    default: return 0;
    }
}

void Handle_global_hot_key(int& shift, int& key_code) {
    if (GLB_program_locked) return;
    const int key = key_code;
    // Pressing Alt itself ends here, before GLB_request_text is cleared further down.
    if (key == kVkAlt && shift == kAltMask) return;
    // Both flags stay false when modifiers are combined, as in Ctrl+Shift.
    const CommandChoice choice{.alt = shift == kAltMask, .ctrl = shift == kCtrlMask};
    // The key is consumed before its command runs: a command that fails has
    // still taken the key.
    const auto run = [&key_code](CommandId id, const CommandChoice& c = {}) {
        key_code = 0;
        Run_command(id, c);
    };
    if (key == kVkF4 && shift == 0) {
        if (GLB_coll_available[1]) run(CommandId::ShowGlobalSearch);
        // F4 without collection 1 is left unconsumed.
        return;
    }
    if (key == kVkF6) return run(CommandId::FindMap);
    if (key == kVkF11 && GLB_coll_available[2]) return run(CommandId::OpenContacts, choice);
    if (key == kVkF3) {
        key_code = 0;  // consumed whatever the shift state
        if (shift == kCtrlMask) Run_command(CommandId::OpenCalendar);
        else if (shift == kAltMask) Run_command(CommandId::FileSearch);
        return;
    }
    // Plain and merely shifted keys stop here and remain ordinary typing. The comparison relies on
    // the Shift mask being smaller than the Ctrl and Alt masks.
    if (shift < kCtrlMask) return;
    GLB_request_text.clear();
    const QChar c = keyCharacter(key);
    if (c == QLatin1Char('0') && shift == kAltMask) return run(CommandId::CollectionsMap);
    if (c == QLatin1Char('1') && shift == kAltMask) return run(CommandId::DefaultMap);
    if (c == QLatin1Char('Z') && shift == kAltMask) return run(CommandId::CloseAllWindows);
    if (c == QLatin1Char('Q') && shift == kCtrlMask) return run(CommandId::SaveAndQuit);
    // 90 is the code of Z, so a collection whose hot key is Z is not reached by the loop below,
    // and Ctrl+Z passes through unconsumed.
    if (key == kVkAlt || key >= 90) return;
    if (shift != kCtrlMask && shift != kAltMask) return;
    if (c.isNull()) return;
    // Slots count from 1, and the first one with a matching hot key wins when two share it.
    for (int k = 1; k <= kCollectionSlots; ++k) {
        if (GLB_coll_hot_key[k].compare(QString(c), Qt::CaseInsensitive) == 0)
            return run(CommandId::OpenCollectionByKey, {.slot = k, .alt = choice.alt, .ctrl = choice.ctrl});
    }
}

