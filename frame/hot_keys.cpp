#include "frame/hot_keys.h"

#include "platform/module_state.h"

#include <QString>
#include <vector>

#include "frame/commands.h"
#include "frame/view_protocol.h"
#include "store/collections.h"

namespace {

// The character a key stands for: letters and digits of the main keyboard
// only (function keys and other keys stand for none).
QChar keyCharacter(int key_code) {
    if ((key_code >= 'A' && key_code <= 'Z') || (key_code >= '0' && key_code <= '9')) return QChar(key_code);
    return QChar();
}

// A key that runs a command, read from the key text of the command's row.
struct Binding {
    CommandId id;
    int shift;  // the Ctrl and Alt the text names
    int key_code;
    bool any_shift;
    int needs_slot;
};

// "CTL+F3" -> Ctrl and F3, "ALT+0" -> Alt and 0, "F4" -> F4; a letter or a digit stands for its key.
bool readKeyText(const QString& text, int& shift, int& key_code) {
    QString rest = text;
    shift = 0;
    if (rest.startsWith(QLatin1String("CTL+"))) shift = kCtrlMask, rest = rest.mid(4);
    else if (rest.startsWith(QLatin1String("ALT+"))) shift = kAltMask, rest = rest.mid(4);
    if (rest.size() == 1) {
        key_code = rest.at(0).unicode();
        return !keyCharacter(key_code).isNull();
    }
    bool ok = false;
    const int n = rest.startsWith(QLatin1Char('F')) ? rest.mid(1).toInt(&ok) : 0;
    key_code = kVkF1 + n - 1;
    return ok && n >= 1 && n <= 24;
}

// The keys of the commands' rows that run their command, in the rows' order.
const std::vector<Binding>& bindings() {
    static const std::vector<Binding> all = [] {
        std::vector<Binding> out;
        for (int i = 0; i < kCommandCount; ++i) {
            const CommandRow& row = Command_row(static_cast<CommandId>(i));
            if (row.key_use == KeyUse::Shown) continue;
            Binding b{row.id, 0, 0, row.key_use == KeyUse::RunsWithAnyShift, row.key_needs_slot};
            if (readKeyText(QString::fromLatin1(row.key), b.shift, b.key_code)) out.push_back(b);
        }
        return out;
    }();
    return all;
}

// The binding of the key, among the function keys' (function) or the
// others'; nullptr when none, or when its collection is not available.
const Binding* bindingOf(int shift, int key_code, bool function) {
    if ((key_code >= kVkF1 && key_code < kVkF1 + 24) != function) return nullptr;
    for (const Binding& b : bindings()) {
        if (b.key_code != key_code || (!b.any_shift && b.shift != shift)) continue;
        if (b.needs_slot != 0 && !GLB_coll_available[b.needs_slot]) continue;
        return &b;
    }
    return nullptr;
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

int Vb_shift_state(Qt::KeyboardModifiers modifiers) {
    int shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= kShiftMask;
    if (modifiers & Qt::ControlModifier) shift |= kCtrlMask;
    if (modifiers & Qt::AltModifier) shift |= kAltMask;
    return shift;
}

int Vb_key_code(int qt_key, Qt::KeyboardModifiers modifiers) {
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
    default: return 0;
    }
}

void Handle_global_hot_key(int& shift, int& key_code) {
    if (GLB_program_locked) return;
    const int key = key_code;
    if (key == kVkAlt && shift == kAltMask) return;
    const CommandChoice choice{.alt = shift == kAltMask, .ctrl = shift == kCtrlMask};
    // The key is consumed before its command runs: a command that fails has
    // still taken the key.
    const auto run = [&key_code](CommandId id, const CommandChoice& c = {}) {
        key_code = 0;
        Run_command(id, c);
    };
    // The function keys of the commands' rows.
    if (const Binding* b = bindingOf(shift, key, true)) return run(b->id, b->any_shift ? choice : CommandChoice{});
    // F3 is the calendar's (CTRL) and the file search's (ALT): taken whatever the shift state.
    if (key == kVkF3) {
        key_code = 0;
        return;
    }
    if (shift < kCtrlMask) return;
    GLB_request_text.clear();
    // The letters and digits of the commands' rows, then the collections' letters.
    if (const Binding* b = bindingOf(shift, key, false)) return run(b->id);
    if (key == kVkAlt || key >= 90) return;
    if (shift != kCtrlMask && shift != kAltMask) return;
    const QChar c = keyCharacter(key);
    if (c.isNull()) return;
    for (int k = 1; k <= kCollectionSlots; ++k) {
        if (GLB_coll_hot_key[k].compare(QString(c), Qt::CaseInsensitive) == 0)
            return run(CommandId::OpenCollectionByKey, {.slot = k, .alt = choice.alt, .ctrl = choice.ctrl});
    }
}
