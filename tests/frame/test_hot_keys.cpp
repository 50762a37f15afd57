// The global hot keys: every row of the key table, the real-key rule
// (function keys never count as letters), the lock, and the key codes that
// views pass in.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <functional>

#include "frame/commands.h"
#include "frame/hot_keys.h"
#include "frame/view_protocol.h"
#include "frame/view_registry.h"
#include "platform/error.h"
#include "store/collections.h"
#include "tests/frame/fake_views.h"
#include "tests/support/world.h"

using testviews::Log;

namespace {

// The shift state is a sum of bits, so CTRL+SHIFT is 2 + 1 = 3 and CTRL+ALT is 2 + 4 = 6.
constexpr int kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4;
// Function keys count up from 112 for F1, which puts them on the character codes of small letters:
// 113 is also 'q' and 122, the code of F11, is also 'z'. Letter keys arrive as capitals, 65 to 90,
// so a handler that changed the case of a code before comparing it would take CTRL+F2 for CTRL+Q.
constexpr int kF2 = 113, kF12 = 123;

// Sets up registered views that log what they are asked, filled collections, an open session with
// one Agenda item and a counter in place of the quit command. Tests press keys and then look at
// the log, the globals or the counter.
class HotKeys : public ::testing::Test {
protected:
    void SetUp() override {
        views.Register_all();
        testviews::Fill_collections();
        GLB_coll_open_as_map[1] = true;  // Agenda opens as a tag map
        session = testviews::Open_session(world.makeItemStore(QStringLiteral("keys.zuk"),
                                                              {{.collection = "Agenda", .cat = "Work", .title = "one"}}));
        // Replaces the real command, so CTRL+Q can be counted instead of ending the test program.
        Install_command(CommandId::SaveAndQuit, [this] { ++quits; });
    }

    // Presses the key; returns whether it was consumed.
    bool press(int shift, int key) {
        // Cleared on each press, so log() afterwards holds just what this key caused and nothing
        // from views opened earlier in the test.
        Log().clear();
        // The handler reports through its arguments: it sets the key to 0 when it has consumed it.
        // Copies are passed so that both values can be compared with the originals.
        int s = shift, k = key;
        Handle_global_hot_key(s, k);
        EXPECT_EQ(s, shift) << "the shift state is never changed";
        EXPECT_TRUE(k == 0 || k == key) << "the key code is 0 or unchanged";
        return k == 0;
    }
    QString log() const { return Log().join(QStringLiteral(", ")); }

    // Members are destroyed in reverse order, so the session closes first, then the views go, and
    // the world they live in goes last. Keep this order when adding members.
    testsupport::World world;
    testviews::Views views;
    testviews::SessionGuard session;
    int quits = 0;
};

// One key press with its expected outcome; what names the row in a failure message, and log is
// written exactly as HotKeys::log() joins the entries.
struct Row {
    const char* what;
    int shift;
    int key;
    bool consumed;
    const char* log;  // what the views were asked ("" = nothing)
};

TEST_F(HotKeys, EveryRowOfTheTable) {
    // The number after # is the slot for a table and the map number for a tag map. CTRL opens a
    // collection the way its open-as-map flag says and ALT the opposite way: slot 1 has the flag,
    // so CTRL+A gives a map and ALT+A the table f_gentabx#1. Digit 0 stands apart: CTRL+0 is slot
    // 45 and ALT+0 the top map.
    const Row rows[] = {
        {"the Alt key alone", kAlt, 18, false, ""},
        {"F4 opens the global search", kNone, 115, true, "f_global_find#0 Load, f_global_find#0 Show"},
        {"SHIFT+F4 is not a hot key", kShift, 115, false, ""},
        {"CTRL+F4 is not a hot key", kCtrl, 115, false, ""},
        {"F11 opens the contacts table", kNone, 122, true, "f_gentabx#2 Load, f_gentabx#2 Show"},
        {"ALT+F11 opens the contacts table too", kAlt, 122, true, "f_gentabx#2 Load, f_gentabx#2 Show"},
        {"SHIFT+F11 too", kShift, 122, true, "f_gentabx#2 Load, f_gentabx#2 Show"},
        {"F3 alone is consumed and does nothing", kNone, 114, true, ""},
        {"SHIFT+F3 likewise", kShift, 114, true, ""},
        {"CTRL+F3 opens the calendar", kCtrl, 114, true, "f_calendar#0 Load, f_calendar#0 Show"},
        {"ALT+F3 opens the file search", kAlt, 114, true, "f_file_search#0 Load, f_file_search#0 Show"},
        {"a letter without CTRL or ALT", kNone, 'A', false, ""},
        {"SHIFT and a letter", kShift, 'A', false, ""},
        {"ALT+0 opens the top map", kAlt, '0', true, "f_tagmap#1 Load, f_tagmap#1 Show"},
        {"CTRL+0 opens slot 45 as set (its table)", kCtrl, '0', true, "f_gentabx#45 Load, f_gentabx#45 Show"},
        {"CTRL+A opens Agenda as set (a tag map)", kCtrl, 'A', true, "f_tagmap#1 Load, f_tagmap#1 Show"},
        {"ALT+A opens Agenda the other way (its table)", kAlt, 'A', true, "f_gentabx#1 Load, f_gentabx#1 Show"},
        {"CTRL+B opens Books as set (its table)", kCtrl, 'B', true, "f_gentabx#7 Load, f_gentabx#7 Show"},
        {"CTRL+SHIFT+A is not consumed", kCtrl | kShift, 'A', false, ""},
        {"CTRL+ALT+A is not consumed", kCtrl | kAlt, 'A', false, ""},
        {"CTRL+Z is not consumed (code 90)", kCtrl, 'Z', false, ""},
        {"CTRL+X names no collection", kCtrl, 'X', false, ""},
        {"CTRL+F2 is not CTRL+Q", kCtrl, kF2, false, ""},
        {"ALT+F12 is nothing", kAlt, kF12, false, ""},
        {"CTRL and a keypad digit is no digit", kCtrl, 96, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        views.all.clear();  // every row starts with no view open
        // Reset together with the views, because the rows that open a map all expect it to be
        // number 1.
        GLB_map_count = 0;
        EXPECT_EQ(press(r.shift, r.key), r.consumed);
        EXPECT_EQ(log(), QString::fromLatin1(r.log));
    }
    // No row is CTRL+Q, so the counter must still be 0; a function key mistaken for the letter
    // would show up here.
    EXPECT_EQ(quits, 0);
}

TEST_F(HotKeys, CtrlF11StartsANewItemInTheContactsTable) {
    EXPECT_TRUE(press(kCtrl, 122));
    // ASSERT rather than EXPECT, since the next lines use the pointer.
    ASSERT_NE(views.last(ViewKind::Table), nullptr);
    EXPECT_EQ(views.last(ViewKind::Table)->slot, 2);
    // This flag is what sets CTRL+F11 apart from F11 with the other shift states, which open the
    // same table.
    EXPECT_TRUE(views.last(ViewKind::Table)->new_item_pending);
}

TEST_F(HotKeys, WithoutTheirCollectionF4AndF11AreNoHotKeys) {
    // F4 depends on slot 1 being available and F11 on slot 2; without them the key is left
    // unconsumed instead of being swallowed.
    GLB_coll_available[1] = false;
    GLB_coll_available[2] = false;
    EXPECT_FALSE(press(kNone, 115));
    EXPECT_FALSE(press(kNone, 122));
    // ALT+F11 is not ALT+Z: nothing is closed.
    Open_table_view(7);
    EXPECT_FALSE(press(kAlt, 122));
    // Table 7 is opened first so that there is something to lose: code 122 read as the letter z
    // would close it.
    EXPECT_TRUE(GLB_table_loaded[7]);
    EXPECT_EQ(log(), QString());
}

TEST_F(HotKeys, AltZClosesAllWindows) {
    // One table and one map are opened, so that closing is checked for both kinds of view.
    Open_table_view(7);
    Open_tag_map(QStringLiteral("Agenda: Work"));
    EXPECT_TRUE(press(kAlt, 'Z'));
    EXPECT_FALSE(GLB_table_loaded[7]);
    EXPECT_EQ(Count_open_tag_maps(), 0);
}

TEST_F(HotKeys, CtrlQQuits) {
    EXPECT_TRUE(press(kCtrl, 'Q'));
    EXPECT_EQ(quits, 1);
    // Only the count matters for these two presses, so their results are ignored: neither ALT nor
    // CTRL with SHIFT may quit.
    press(kAlt, 'Q');  // the collection whose letter is Q
    press(kCtrl | kShift, 'Q');
    EXPECT_EQ(quits, 1);
}

TEST_F(HotKeys, AltOneOpensTheStartMapsOrSaysThereIsNone) {
    world.dialogs->answerMessage(platform::Answer::Ok);
    EXPECT_TRUE(press(kAlt, '1'));
    ASSERT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_TRUE(world.dialogs->messages().front().startsWith(QStringLiteral("No start map is defined.")));
}

TEST_F(HotKeys, F6FindsAMapByTitle) {
    // An empty answer ends the search after the question; the key counts as consumed all the same.
    world.dialogs->answerInput(QString());  // the question is left without an answer
    EXPECT_TRUE(press(kShift, 117));
    ASSERT_EQ(world.dialogs->prompts.size(), 1u);
    EXPECT_EQ(world.dialogs->prompts.front().title, QStringLiteral("Find map by string in title"));
}

// The request text is emptied as soon as CTRL or ALT is down, before it is known whether the key
// means anything: CTRL+SHIFT+A is refused and still clears it, while SHIFT alone leaves it.
TEST_F(HotKeys, CtrlOrAltEmptiesTheRequestTextEvenWhenNotHandled) {
    GLB_request_text = QStringLiteral("left over");
    EXPECT_FALSE(press(kCtrl | kShift, 'A'));
    EXPECT_EQ(GLB_request_text, QString());
    GLB_request_text = QStringLiteral("left over");
    EXPECT_FALSE(press(kShift, 'A'));
    EXPECT_EQ(GLB_request_text, QStringLiteral("left over"));
}

// Letters ignore both the visible and the available flag, unlike F4 and F11, which need their
// collection to be available.
TEST_F(HotKeys, ACollectionWithALetterOpensEvenWhenHidden) {
    GLB_coll_visible[7] = false;
    GLB_coll_available[7] = false;
    EXPECT_TRUE(press(kCtrl, 'B'));
    EXPECT_TRUE(GLB_table_loaded[7]);
}

TEST_F(HotKeys, NothingWorksWhileTheProgramIsLocked) {
    // The three presses cover a function key, the quit command and a collection letter; each must
    // stay unconsumed.
    GLB_program_locked = true;
    EXPECT_FALSE(press(kNone, 115));
    EXPECT_FALSE(press(kCtrl, 'Q'));
    EXPECT_FALSE(press(kCtrl, 'A'));
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(log(), QString());
}

// A hot key runs its command of the registry through the guard: the command
// the owner installed runs, and its error ends with the common message while
// the key stays consumed.
TEST_F(HotKeys, AHotKeyRunsItsCommandOfTheRegistryThroughTheGuard) {
    int runs = 0;
    Install_command(CommandId::OpenCalendar, [&runs] { ++runs; });
    EXPECT_TRUE(press(kCtrl, 114));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(log(), QString()) << "the installed command runs, not the built-in opener";
    // The error's number and text come back as "Error 3008 - Database is locked". The exception
    // must not leave the handler, or press would end before it could report the key as consumed.
    Install_command(CommandId::OpenCollectionByKey, [] { throw platform::Error(3008, QStringLiteral("Database is locked")); });
    world.dialogs->answerMessage(platform::Answer::Ok);
    EXPECT_TRUE(press(kCtrl, 'B'));
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Error 3008 - Database is locked")});
}

TEST(KeyCodes, QtKeysBecomeTheProgramsKeyCodes) {
    // Letters give their capital's code with or without SHIFT. Digits start at 48 but keypad
    // digits at 96, so the keypad modifier turns 1 from 49 into 97. Both Enter keys give 13, and a
    // key without a code, such as É, gives 0.
    struct {
        int qt;
        Qt::KeyboardModifiers mods;
        int code;
    } const cases[] = {
        {Qt::Key_A, Qt::NoModifier, 65},       {Qt::Key_Z, Qt::ShiftModifier, 90},
        {Qt::Key_0, Qt::NoModifier, 48},       {Qt::Key_1, Qt::KeypadModifier, 97},
        {Qt::Key_F1, Qt::NoModifier, 112},     {Qt::Key_F11, Qt::NoModifier, 122},
        {Qt::Key_Alt, Qt::AltModifier, 18},    {Qt::Key_Menu, Qt::NoModifier, 93},
        {Qt::Key_Return, Qt::NoModifier, 13},  {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Escape, Qt::NoModifier, 27},  {Qt::Key_Delete, Qt::NoModifier, 46},
        {Qt::Key_Space, Qt::NoModifier, 32},   {Qt::Key_Eacute, Qt::NoModifier, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Vb_key_code(c.qt, c.mods), c.code) << c.qt;
    // SHIFT 1 plus ALT 4 is 5; in the next check the keypad modifier adds nothing to CTRL's 2.
    EXPECT_EQ(Vb_shift_state(Qt::ShiftModifier | Qt::AltModifier), 5);
    EXPECT_EQ(Vb_shift_state(Qt::ControlModifier | Qt::KeypadModifier), 2);
}

// Checks the step from a Qt event to the handler: CTRL+A is consumed as in the key table, and a
// plain letter is reported as not consumed, so that the view can use it as typing.
TEST_F(HotKeys, AKeyEventOfAViewPassesThrough) {
    const QKeyEvent ctrl_a(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(Pass_key_to_global_hot_keys(&ctrl_a));
    const QKeyEvent plain_a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_FALSE(Pass_key_to_global_hot_keys(&plain_a));
}

}  // namespace
