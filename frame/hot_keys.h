#pragma once
// The global hot keys that work the same in every view, and the program-wide
// activity state that every view keeps up to date (the idle count, the lock).
//
// Every view's key handler passes the keys it does not use itself to
// Handle_global_hot_key, with the key code and shift state the program's
// logic was written with (Vb_key_code, Vb_shift_state), and looks at the key
// code afterwards: 0 means the key was consumed. Each hot key runs its
// command of the registry (frame/commands.h) through the guard: the keys are
// those the commands' rows name as running their command (the key texts the
// general menu shows), then CTRL or ALT and a collection's letter.

#include <Qt>
#include <QtGlobal>

class QKeyEvent;

// ---- Activity and lock ---------------------------------------------------------

// Seconds without user activity. Views set it to 0 on user actions and on
// each automatic change (tag-map layout, storm focus step, new random item,
// table filter run, new slide). kForcedLock asks for a lock at the next tick.
inline long GLB_idle_seconds = 0;
inline constexpr long kForcedLock = 1000000;
// Set while the program is locked: every window of the program is hidden, the
// hot keys do nothing, and the views' timers wait (GLB_input_box_open is set
// for the same time, so timers that wait for input boxes wait too).
inline bool GLB_program_locked = false;
// Set while the program ends from the lock (Cancel, third wrong password):
// the views' unload handlers save pending edits without asking.
inline bool GLB_save_without_asking = false;

namespace hot_keys_module {
void reset();
}

// ---- Key codes -------------------------------------------------------------------

// Shift state: 1 SHIFT + 2 CTRL + 4 ALT.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;
// Key codes of the keys the program names.
inline constexpr int kVkReturn = 13;
inline constexpr int kVkAlt = 18;
inline constexpr int kVkEscape = 27;
inline constexpr int kVkApps = 93;  // the context-menu key
inline constexpr int kVkF1 = 112;
inline constexpr int kVkF3 = 114;
inline constexpr int kVkF4 = 115;
inline constexpr int kVkF6 = 117;
inline constexpr int kVkF11 = 122;

// The key code of a Qt key (letters 65-90, digits 48-57, keypad digits
// 96-105, F1-F24 112-135, ...); 0 for a key without one.
int Vb_key_code(int qt_key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
int Vb_shift_state(Qt::KeyboardModifiers modifiers);

// ---- The hot keys ----------------------------------------------------------------

// Runs the global hot key's command for (shift, key code); sets key_code to 0
// when it consumed the key. The keys are compared as real keys: CTRL+F2 is
// not CTRL+Q. CTRL+Q runs CommandId::SaveAndQuit, which the main window
// installs. Does nothing while the program is locked.
void Handle_global_hot_key(int& shift, int& key_code);
// A key event of a view: true when the global hot keys consumed it.
bool Pass_key_to_global_hot_keys(const QKeyEvent* event);

