// Dialling a number: the desktop's telephony handler, or a modem found on the
// serial ports (a double of the ports, and a clock that moves with every wait).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <deque>

#include "frame/dialling.h"
#include "frame/progress_window.h"
#include "platform/serial.h"
#include "startup/preferences.h"
#include "store/session.h"
#include "tests/support/fake_serial.h"
#include "tests/support/waits.h"
#include "tests/support/world.h"

using platform::SerialError;
using testsupport::FakeSerial;
using testsupport::World;

namespace {

const QString kPickUp = QStringLiteral(
    "To handle the call, please pick up the phone and either press Enter or click OK.\r\n"
    "To abort the call, press Enter or click OK without picking upo the phone.");
const QString kNotFound = QStringLiteral("Communication port with available modem not found");
const QString kNoReply = QStringLiteral("No reply from modem.");

// Runs the modem dialogue without hardware and without real time. The code under test hands each
// continuation to the pump, which only queues it; Dial_number below then works through the queue,
// moving the world's clock as it goes. Answers to message boxes must be queued before dialling,
// because the call runs to its end inside Dial_number.
class Dialling : public ::testing::Test {
protected:
    void SetUp() override {
        platform::installSerial(serial);
        // Every wait of the dialogue takes 10 ms of the test's clock.
        dialling_module::set_pump([this](std::function<void()> next) { waiting.push_back(std::move(next)); });
    }
    // Dials and runs the dialogue's waits until the call has ended.
    void Dial_number(const QString& number) {
        ::Dial_number(number);
        // A continuation usually queues the next one, so the loop ends only when the dialogue has
        // nothing left to wait for. Each entry is moved out and removed before it runs, which
        // keeps the queue valid while it grows.
        while (!waiting.empty()) {
            const std::function<void()> next = std::move(waiting.front());
            waiting.pop_front();
            world.clock->advanceMs(10);
            ++pumps;
            // The hook sees the state after the clock has moved but before the continuation runs,
            // so a click made here is noticed by that very step.
            if (on_pump) on_pump();
            QCoreApplication::processEvents();
            next();
        }
    }
    // Builds a device that answers commands; tests change single fields of the copy to make it
    // echo, stay silent or run slowly.
    FakeSerial::Device modem() {
        FakeSerial::Device d;
        d.modem = true;
        return d;
    }
    // Opening this device fails as if the port did not exist. The tests below expect such ports to
    // be absent from the opened list.
    FakeSerial::Device missing() {
        FakeSerial::Device d;
        d.openError = SerialError::NoSuchPort;
        return d;
    }

    World world;
    std::shared_ptr<FakeSerial> serial = std::make_shared<FakeSerial>();
    // Counts waits of 10 ms each, so "pumps > 100" means that more than one second of test time
    // has passed. It grows across several calls unless a test resets it.
    int pumps = 0;
    std::function<void()> on_pump;
    std::deque<std::function<void()>> waiting;
};

TEST_F(Dialling, TheDesktopHandlerIsUsedBeforeAnyModem) {
    // A working modem is present as well, so the empty opened list checked further down proves
    // that the handler was preferred rather than the only choice.
    serial->add(QStringLiteral("/dev/ttyS0"), modem());
    world.shell->handledSchemes << QStringLiteral("tel");
    GLB_auto_dial_prefix = QStringLiteral("9,");
    world.dialogs->answerMessage(platform::Answer::Ok);
    Dial_number(QStringLiteral("+44 20 7946 0000"));

    ASSERT_EQ(world.dialogs->prompts.size(), 1u);
    const auto& ask = world.dialogs->prompts[0];
    EXPECT_EQ(ask.title, QStringLiteral("Dial Number"));
    EXPECT_EQ(ask.text, QStringLiteral("Please pickup the phone and click OK to dial 9,+44 20 7946 0000"));
    EXPECT_EQ(ask.buttons, platform::Buttons::OkCancel);
    EXPECT_EQ(ask.icon, platform::Icon::Information);
    ASSERT_EQ(world.shell->calls.size(), 1u);
    // The prefix comes first and the whole number is then encoded for the address: blanks become
    // %20, while "+" and "," stay as they are.
    EXPECT_EQ(world.shell->calls[0].target, QStringLiteral("tel:9,+44%2020%207946%200000"));
    EXPECT_TRUE(serial->opened.isEmpty());

    // Cancel dials nothing; a handler that fails is reported.
    world.shell->calls.clear();
    world.dialogs->answerMessage(platform::Answer::Cancel);
    Dial_number(QStringLiteral("1"));
    EXPECT_TRUE(world.shell->calls.empty());

    world.shell->succeed = false;
    world.dialogs->answerMessage(platform::Answer::Ok);
    // Two answers are needed: the first confirms the pick-up question, the second closes the error
    // message that follows the failed handler.
    world.dialogs->answerMessage(platform::Answer::Ok);
    Dial_number(QStringLiteral("123"));
    const auto& error = world.dialogs->prompts.back();
    EXPECT_EQ(error.title, QStringLiteral("Dial Number Error"));
    EXPECT_EQ(error.icon, platform::Icon::Critical);
    // The prefix set at the start still applies, so 123 is reported as 9,123.
    EXPECT_EQ(error.text, QStringLiteral("Unable to dial number 9,123\r\n\r\nMake sure no other devices are using the serial port"));
}

TEST_F(Dialling, AModemBehindMissingPortsDialsAndHangsUp) {
    serial->add(QStringLiteral("/dev/ttyS0"), missing());
    serial->add(QStringLiteral("/dev/ttyS1"), missing());
    // Two ports answer here, and only the first of them may be opened: the search stops at ttyS2
    // and never reaches ttyS3.
    serial->add(QStringLiteral("/dev/ttyS2"), modem());
    serial->add(QStringLiteral("/dev/ttyS3"), modem());
    GLB_auto_dial_prefix = QStringLiteral("0");
    QString label;
    // The call window is gone by the time Dial_number returns, so its text has to be collected
    // during the waits; the last text seen is kept.
    on_pump = [&] {
        if (f_please_wait* w = Please_wait_window()) label = w->Label1->text();
    };
    world.dialogs->answerMessage(platform::Answer::Ok);
    const qint64 start = world.clock->mono;
    Dial_number(QStringLiteral("5551234"));

    EXPECT_EQ(serial->opened, QStringList{QStringLiteral("/dev/ttyS2")});
    EXPECT_EQ(serial->lastBaud, 300);
    // "AT" checks that a modem is there, the dial command carries prefix and number (0 and 5551234
    // give 05551234) and ends in ";", and "ATH" hangs up.
    EXPECT_EQ(serial->commands(QStringLiteral("/dev/ttyS2")),
              (QStringList{QStringLiteral("AT"), QStringLiteral("ATDT05551234;"), QStringLiteral("ATH")}));
    EXPECT_EQ(serial->devices[QStringLiteral("/dev/ttyS2")].closes, 1);
    EXPECT_EQ(label, QStringLiteral("Calling 05551234, please wait...\n"
                                    "(click on this window or press ESC if you want to abort the call)"));
    // The call window stays 8 seconds, then the user is asked to pick up.
    EXPECT_GE(world.clock->mono - start, 8000);
    // Eight seconds are 800 waits of 10 ms; the margin of 200 ms leaves 20 more for the probe, the
    // dial command and the hang-up.
    EXPECT_LT(world.clock->mono - start, 8200);
    EXPECT_EQ(world.dialogs->messages(), QStringList{kPickUp});
    EXPECT_EQ(Please_wait_window(), nullptr);
    EXPECT_FALSE(GLB_call_in_progress);  // the call has ended
}

TEST_F(Dialling, SilentPortsAreSkippedOnlyBeforeTheFifth) {
    // A device that opens but never answers (or only echoes) is closed and the next one tried.
    FakeSerial::Device echo;
    // This device sends back what it receives but gives no reply of its own. Taking the echoed
    // "AT" for an answer would wrongly end the search here.
    echo.echo = true;
    serial->add(QStringLiteral("/dev/ttyS0"), FakeSerial::Device{});
    serial->add(QStringLiteral("/dev/ttyS1"), echo);
    FakeSerial::Device echoing_modem = modem();
    // A real modem may echo too, so the reply must still be found when the command's echo is mixed
    // into the input.
    echoing_modem.echo = true;
    serial->add(QStringLiteral("/dev/ttyS2"), echoing_modem);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Dial_number(QStringLiteral("42"));
    EXPECT_EQ(serial->opened, (QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1"), QStringLiteral("/dev/ttyS2")}));
    EXPECT_EQ(serial->devices[QStringLiteral("/dev/ttyS0")].closes, 1);
    EXPECT_EQ(serial->devices[QStringLiteral("/dev/ttyS1")].closes, 1);
    EXPECT_EQ(serial->commands(QStringLiteral("/dev/ttyS2")).last(), QStringLiteral("ATH"));
    EXPECT_EQ(world.dialogs->messages(), QStringList{kPickUp});

    // From the fifth port on, a silent port ends the search.
    serial = std::make_shared<FakeSerial>();
    platform::installSerial(serial);
    world.dialogs->prompts.clear();
    // Missing ports fill positions one to four, which makes ttyS4 the fifth. It opens but stays
    // silent, so the search ends with "No reply" and the working modem on ttyS5 is never tried.
    for (int k = 0; k < 4; ++k) serial->add(QStringLiteral("/dev/ttyS%1").arg(k), missing());
    serial->add(QStringLiteral("/dev/ttyS4"), FakeSerial::Device{});
    serial->add(QStringLiteral("/dev/ttyS5"), modem());
    world.dialogs->answerMessage(platform::Answer::Ok);
    Dial_number(QStringLiteral("42"));
    EXPECT_EQ(serial->opened, QStringList{QStringLiteral("/dev/ttyS4")});
    EXPECT_EQ(world.dialogs->messages(), QStringList{kNoReply});
}

TEST_F(Dialling, NoModemFound) {
    world.dialogs->answerMessage(platform::Answer::Ok);
    Dial_number(QStringLiteral("1"));  // no port at all
    EXPECT_EQ(world.dialogs->messages(), QStringList{kNotFound});

    for (int k = 0; k < 10; ++k) serial->add(QStringLiteral("/dev/ttyS%1").arg(k), missing());
    FakeSerial::Device locked;
    // The port exists but may not be opened. That is told apart from a missing port: the usual
    // message gains a hint about access rights.
    locked.openError = SerialError::PermissionDenied;
    serial->add(QStringLiteral("/dev/ttyUSB0"), locked);
    world.dialogs->prompts.clear();
    world.dialogs->answerMessage(platform::Answer::Ok);
    Dial_number(QStringLiteral("1"));
    // Stops the test when there is no message, because the next line reads the first entry.
    ASSERT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_TRUE(world.dialogs->messages()[0].startsWith(kNotFound + QStringLiteral("\r\n\r\nYou need access to the serial ports")));
    EXPECT_TRUE(serial->opened.isEmpty());
}

TEST_F(Dialling, ClickingTheCallWindowAbortsTheCall) {
    serial->add(QStringLiteral("/dev/ttyS0"), modem());
    on_pump = [&] {
        // The first click comes at wait 101, about 1010 ms after the start, when the call is
        // already under way. The limit of 2000 ms below then shows that the abort cuts the eight
        // seconds short.
        if (f_please_wait* w = Please_wait_window(); w && pumps > 100) QTest::mouseClick(w, Qt::LeftButton);
    };
    const qint64 start = world.clock->mono;
    Dial_number(QStringLiteral("7"));  // no pick-up message: none is queued
    EXPECT_LT(world.clock->mono - start, 2000);
    // An aborted call is hung up just like a finished one; without "ATH" the line would stay busy.
    EXPECT_EQ(serial->commands(QStringLiteral("/dev/ttyS0")),
              (QStringList{QStringLiteral("AT"), QStringLiteral("ATDT7;"), QStringLiteral("ATH")}));
    EXPECT_TRUE(world.dialogs->prompts.empty());
    EXPECT_FALSE(GLB_call_in_progress);
}

TEST_F(Dialling, TheModemDialogueRunsFromTimersWhileTheProgramGoesOn) {
    // Without a pump the dialogue uses real timers. The waiting queue stays empty, so the test
    // calls the global Dial_number and lets the QTRY macros run the event loop until each state is
    // reached.
    dialling_module::set_pump(nullptr);
    serial->add(QStringLiteral("/dev/ttyS0"), modem());
    ::Dial_number(QStringLiteral("7"));
    // The command has returned: the modem was asked, its answer comes later.
    EXPECT_EQ(serial->commands(QStringLiteral("/dev/ttyS0")), QStringList{QStringLiteral("AT")});
    QTRY_VERIFY(Please_wait_window() != nullptr);
    EXPECT_TRUE(GLB_call_in_progress);
    // No "ATH" yet: while the call window is up, the call is still open.
    EXPECT_EQ(serial->commands(QStringLiteral("/dev/ttyS0")),
              (QStringList{QStringLiteral("AT"), QStringLiteral("ATDT7;")}));
    QTest::mouseClick(Please_wait_window(), Qt::LeftButton);
    // The states are awaited in the order in which they come about: the call counts as ended, then
    // the hang-up is sent, then the port closes.
    QTRY_VERIFY(!GLB_call_in_progress);
    QTRY_COMPARE(serial->commands(QStringLiteral("/dev/ttyS0")).last(), QStringLiteral("ATH"));
    // The port is closed once the modem has answered the hang-up.
    QTRY_COMPARE(serial->devices[QStringLiteral("/dev/ttyS0")].closes, 1);
    QTRY_VERIFY(Please_wait_window() == nullptr);
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

TEST_F(Dialling, NoAnswerToTheDialCommandHangsUpAfterTenSeconds) {
    FakeSerial::Device m = modem();
    // The modem still answers the "AT" probe and is therefore chosen; only the dial command gets
    // no reply. The wait for it is longer than the probe's, and the line must be hung up and the
    // port closed even though the call never succeeded.
    m.answersDial = false;
    serial->add(QStringLiteral("/dev/ttyS0"), m);
    world.dialogs->answerMessage(platform::Answer::Ok);
    const qint64 start = world.clock->mono;
    Dial_number(QStringLiteral("7"));
    EXPECT_GT(world.clock->mono - start, 10000);
    EXPECT_EQ(world.dialogs->messages(), QStringList{kNoReply});
    EXPECT_EQ(serial->commands(QStringLiteral("/dev/ttyS0")).last(), QStringLiteral("ATH"));
    EXPECT_EQ(serial->devices[QStringLiteral("/dev/ttyS0")].closes, 1);
}

TEST_F(Dialling, OnlyATelephoneNumberIsDialled) {
    // Letters and ";" are commands to a modem ("L" redials, "S=" dials a
    // stored number, ";" ends the dial command): what is not a number is
    // refused before any modem or handler is asked.
    const QString hint = QStringLiteral("\r\n\r\nA number to dial holds only digits, blanks and + * # , - . ( ) /");
    struct Case {
        QString number;
        QString message;  // "" when it is dialled
    };
    // The messages show the number with the prefix 0 in front, so 123;ATZ appears as 0123;ATZ. The
    // empty and the blank number are still reported as missing, which means the prefix alone does
    // not count as a number. A thousand digits plus the prefix exceed the limit of 40. The last
    // two cases together use every permitted sign and must go through.
    const Case cases[] = {
        {QStringLiteral("555-CALL-NOW"), QStringLiteral("Not a telephone number: 0555-CALL-NOW") + hint},
        {QStringLiteral("123;ATZ"), QStringLiteral("Not a telephone number: 0123;ATZ") + hint},
        {QStringLiteral("12\u00e934"), QStringLiteral("Not a telephone number: 012\u00e934") + hint},
        {QString(), QStringLiteral("There is no telephone number to dial.")},
        {QStringLiteral("   "), QStringLiteral("There is no telephone number to dial.")},
        {QString(1000, QLatin1Char('1')),
         QStringLiteral("Number too long to dial (more than 40 characters): 0") + QString(1000, QLatin1Char('1'))},
        {QStringLiteral("+44 (20) 7946-0000"), QString()},
        {QStringLiteral("*31#0800.123/45,6"), QString()},
    };
    GLB_auto_dial_prefix = QStringLiteral("0");
    // The same rules must hold for both ways of dialling, so every case runs once with the modem
    // and once with the handler.
    for (const bool handler : {false, true}) {
        for (const Case& c : cases) {
            // Shortened to 20 characters, so that the case with a thousand digits does not flood a
            // failure report.
            SCOPED_TRACE((handler ? "tel handler: " : "modem: ") + c.number.left(20).toStdString());
            // A new double for each case keeps ports opened by an earlier case out of the counts
            // below.
            serial = std::make_shared<FakeSerial>();
            serial->add(QStringLiteral("/dev/ttyS0"), modem());
            platform::installSerial(serial);
            world.shell->handledSchemes.clear();
            if (handler) world.shell->handledSchemes << QStringLiteral("tel");
            world.shell->calls.clear();
            world.dialogs->prompts.clear();
            world.dialogs->answerMessage(platform::Answer::Ok);
            Dial_number(c.number);
            if (c.message.isEmpty()) {
                // Dialled means exactly one request: one call to the shell with a handler, one
                // opened port without. The cast gives both branches the same type.
                EXPECT_EQ(handler ? world.shell->calls.size() : size_t(serial->opened.size()), 1u);
                continue;
            }
            EXPECT_EQ(world.dialogs->messages(), QStringList{c.message});
            EXPECT_TRUE(serial->opened.isEmpty());
            EXPECT_TRUE(world.shell->calls.empty());
        }
    }
}

TEST_F(Dialling, ThePortSettingNamesTheOnlyPortTried) {
    serial->add(QStringLiteral("/dev/ttyS0"), modem());
    serial->add(QStringLiteral("/dev/ttyS2"), modem());
    serial->devices[QStringLiteral("/dev/ttyUSB1")] = modem();
    struct Case {
        const char* setting;
        const char* port;
    };
    // COM ports count from 1 and ttyS ports from 0, so COM3 means ttyS2. A bare name gets "/dev/"
    // in front, and a full path is used unchanged.
    for (const Case& c : {Case{"COM3", "/dev/ttyS2"}, Case{"ttyUSB1", "/dev/ttyUSB1"}, Case{"/dev/ttyUSB1", "/dev/ttyUSB1"}}) {
        SCOPED_TRACE(c.setting);
        Scrivi_parametro_in_registro(QString::fromLatin1(kModemPortSetting), QString::fromLatin1(c.setting));
        EXPECT_EQ(Modem_ports(), QStringList{QString::fromLatin1(c.port)});
    }
    serial->opened.clear();
    // The setting left by the last round of the loop is still /dev/ttyUSB1, so this call must use
    // it although ttyS0 and ttyS2 hold working modems.
    world.dialogs->answerMessage(platform::Answer::Ok);
    Dial_number(QStringLiteral("7"));
    EXPECT_EQ(serial->opened, QStringList{QStringLiteral("/dev/ttyUSB1")});

    // A set port that stays silent says so.
    serial->devices[QStringLiteral("/dev/ttyUSB1")].modem = false;
    world.dialogs->prompts.clear();
    world.dialogs->answerMessage(platform::Answer::Ok);
    Dial_number(QStringLiteral("7"));
    EXPECT_EQ(world.dialogs->messages(), QStringList{kNoReply});
}

}  // namespace

namespace {

// At 300 baud "ATH" takes a while on the line: the port may not be closed
// (which throws away what has not gone out) before the modem has it, or the
// line stays off hook.
TEST_F(Dialling, TheHangUpReachesTheModemBeforeThePortCloses) {
    // The four ways a call can end: the user is asked to pick up, the call window is clicked, the
    // dial command gets no reply, or the modem falls silent after dialling. Each must send a
    // complete "ATH" and close the port once.
    enum class End { PickUpMessage, ClickOnCallWindow, NoAnswerToDial, SilentAfterDial };
    for (const End end : {End::PickUpMessage, End::ClickOnCallWindow, End::NoAnswerToDial, End::SilentAfterDial}) {
        SCOPED_TRACE(static_cast<int>(end));
        const QString port = QStringLiteral("/dev/ttyS0");
        serial = std::make_shared<FakeSerial>();
        FakeSerial::Device m = modem();
        m.slowLine = true;
        m.answersDial = end != End::NoAnswerToDial;
        serial->add(port, m);
        platform::installSerial(serial);
        world.dialogs->prompts.clear();
        // The click below depends on the waits since this call began; a count kept from the
        // previous round would trigger it too early.
        pumps = 0;
        on_pump = [&] {
            f_please_wait* w = Please_wait_window();
            // The call window appears only once the dial command was accepted, so from here on the
            // modem is silent and the hang-up itself gets no answer.
            if (end == End::SilentAfterDial && w) serial->devices[port].modem = false;
            if (end == End::ClickOnCallWindow && w && pumps > 100) QTest::mouseClick(w, Qt::LeftButton);
        };
        if (end != End::ClickOnCallWindow) world.dialogs->answerMessage(platform::Answer::Ok);
        const qint64 start = world.clock->mono;
        Dial_number(QStringLiteral("5551234"));

        EXPECT_EQ(serial->commands(port),
                  (QStringList{QStringLiteral("AT"), QStringLiteral("ATDT5551234;"), QStringLiteral("ATH")}));
        EXPECT_EQ(serial->devices[port].closes, 1);
        EXPECT_FALSE(GLB_call_in_progress);
        EXPECT_EQ(Please_wait_window(), nullptr);
        // A modem that no longer answers does not hold the port for long.
        EXPECT_LT(world.clock->mono - start, 14000);
    }
}

}  // namespace

// A second number dialled while the first call's hang-up still waits for the
// modem's answer (a modem that hangs up without a word keeps the port up to
// 2 seconds) is dialled once the first has hung up: nothing is refused.
TEST_F(Dialling, ANumberDialledDuringTheHangUpOfAnotherIsDialledAfterIt) {
    const QString port = QStringLiteral("/dev/ttyS0");
    FakeSerial::Device m = modem();
    // The hang-up gets no reply, so the port stays open for a while after "ATH". That gap is where
    // the second number is dialled.
    m.answersHangUp = false;
    serial->add(port, m);
    bool second_dialled = false;
    on_pump = [&] {
        const QStringList sent = serial->commands(port);
        // The gap is recognised by "ATH" being the last command while the port has not been closed
        // yet. The flag is set before dialling, so the second call's own hang-up does not start a
        // third.
        if (!second_dialled && !sent.isEmpty() && sent.last() == QStringLiteral("ATH") &&
            serial->devices[port].closes == 0) {
            second_dialled = true;
            ::Dial_number(QStringLiteral("222"));
        }
    };
    // One answer for each call's pick-up message.
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Dial_number(QStringLiteral("111"));

    // If the gap was never hit, only one call was made and the checks below would say nothing
    // about the overlap.
    ASSERT_TRUE(second_dialled);
    // The second "AT" follows the first "ATH": the dialogues run one after the other and never mix
    // their commands on the line.
    EXPECT_EQ(serial->commands(port),
              (QStringList{QStringLiteral("AT"), QStringLiteral("ATDT111;"), QStringLiteral("ATH"), QStringLiteral("AT"),
                           QStringLiteral("ATDT222;"), QStringLiteral("ATH")}));
    // The second call opens the port anew instead of taking over the first call's connection, so
    // opens and closes match.
    EXPECT_EQ(serial->devices[port].opens, 2);
    EXPECT_EQ(serial->devices[port].closes, 2);
    EXPECT_EQ(world.dialogs->messages(), (QStringList{kPickUp, kPickUp}));
    EXPECT_FALSE(GLB_call_in_progress);
    EXPECT_EQ(Please_wait_window(), nullptr);
}
