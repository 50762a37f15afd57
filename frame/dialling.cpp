#include "frame/dialling.h"

#include "platform/module_state.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <deque>
#include <memory>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/serial.h"
#include "platform/services.h"
#include "store/preference_values.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {

constexpr int kBaud = 300;  // "300,N,8,1"
constexpr qint64 kModemAnswerMs = 150;
constexpr qint64 kDialAnswerMs = 10000;
constexpr qint64 kCallWindowMs = 8000;
// At 300 baud "ATH" takes about 0.13 s on the line and the answer 0.2 s;
// closing the port throws away what has not gone out yet, which would leave
// the line off hook. The port stays open until the modem answers, or this.
constexpr qint64 kHangUpAnswerMs = 2000;
// From this port on, an open port that does not answer ends the search.
constexpr int kLastSilentPortSkipped = 4;

const char* const kNoReply = "No reply from modem.";

using Step = std::function<void()>;

void defaultPump(Step next) {
    platform::runAfter(0.01, std::move(next));
}

std::function<void(Step)>& pump() {
    static std::function<void(Step)> p = defaultPump;
    return p;
}

// The modem call under way, and the numbers dialled meanwhile, in order.
struct ModemCall;
std::weak_ptr<ModemCall>& activeCall() {
    static std::weak_ptr<ModemCall> call;
    return call;
}

std::deque<QString>& waitingNumbers() {
    static std::deque<QString> numbers;
    return numbers;
}

qint64 elapsedSince(qint64 start) {
    return platform::monotonicMs() - start;
}

// One dialogue with the modem: sends a command line and gathers the reply.
class Modem {
public:
    explicit Modem(std::unique_ptr<platform::SerialPort> port) : port_(std::move(port)) {}
    ~Modem() { close(); }

    void send(const QString& command) {
        // Errors of the port are ignored: the next step runs.
        port_->discardInput();
        reply_.clear();
        port_->write(command.toLatin1() + '\r');
    }
    // Reads what arrived; true when the reply holds "OK".
    bool answered() {
        if (port_->bytesAvailable() != 0) reply_ += port_->read();
        return reply_.toUpper().contains("OK");
    }
    void hangUp() { send(QStringLiteral("ATH")); }
    void close() {
        if (port_) port_->close();
    }

private:
    std::unique_ptr<platform::SerialPort> port_;
    QByteArray reply_;
};

QString portFromSetting(const QString& setting) {
    const QString s = setting.trimmed();
    static const QRegularExpression com(QStringLiteral("^COM(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(s);
    if (m.hasMatch()) {
        const int n = m.captured(1).toInt();
        return QStringLiteral("/dev/ttyS%1").arg(n > 0 ? n - 1 : 0);
    }
    if (!s.contains(QLatin1Char('/'))) return QStringLiteral("/dev/") + s;
    return s;
}

struct CallWindow {
    void (*show)(const QString& dialled) = nullptr;
    void (*hide)() = nullptr;
};
CallWindow& callWindow() {
    static CallWindow w;
    return w;
}

void showCallWindow(const QString& dialled) {
    if (callWindow().show) callWindow().show(dialled);
}

void hideCallWindow() {
    if (callWindow().hide) callWindow().hide();
}

// Waits up to the time for "OK" in the reply, counted from start, then
// goes on with done(whether it came).
void waitForOk(const std::shared_ptr<Modem>& modem, qint64 start, qint64 limit_ms, std::function<void(bool)> done) {
    pump()([modem, start, limit_ms, done = std::move(done)] {
        if (modem->answered()) return done(true);
        if (elapsedSince(start) > limit_ms) return done(false);
        waitForOk(modem, start, limit_ms, done);
    });
}

void notFound(bool permission_denied) {
    Set_hourglass(false);
    QString text = QStringLiteral("Communication port with available modem not found");
    if (permission_denied)
        text += QStringLiteral("\r\n\r\nYou need access to the serial ports to dial with a modem "
                               "(for instance as a member of the group \"dialout\").");
    platform::msgBox(text);
}

}  // namespace

namespace dialling_module {
void reset() {
    pump() = defaultPump;
    waitingNumbers().clear();
    activeCall().reset();
}
void set_call_window(void (*show)(const QString& dialled), void (*hide)()) {
    callWindow().show = show;
    callWindow().hide = hide;
}
void set_pump(std::function<void(std::function<void()> next)> p) {
    pump() = p ? std::move(p) : std::function<void(Step)>(defaultPump);
}
}  // namespace dialling_module
static const platform::ModuleReset diallingReset{&dialling_module::reset};

QStringList Modem_ports() {
    const QString setting = Parametro_da_registro(QString::fromLatin1(kModemPortSetting));
    if (!setting.trimmed().isEmpty()) return {portFromSetting(setting)};
    return platform::serial().modemPorts();
}

void Dial_with_tapi(const QString& number) {
    if (platform::msgBox(QStringLiteral("Please pickup the phone and click OK to dial ") + number,
                         platform::Buttons::OkCancel, platform::Icon::Information,
                         QStringLiteral("Dial Number")) != platform::Answer::Ok)
        return;
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(number);
    if (!platform::shell().openUrl(url)) {
        platform::msgBox(QStringLiteral("Unable to dial number ") + number + QStringLiteral("\r\n\r\n") +
                             QStringLiteral("Make sure no other devices are using the serial port"),
                         platform::Buttons::Ok, platform::Icon::Critical, QStringLiteral("Dial Number Error"));
    }
}

namespace {

// The characters a number to dial may hold: digits, the keys * and #, "+",
// "," (a pause) and the blanks and marks that only group the digits. Any
// other character could be a command to the modem ("L" redials, "S=" dials
// a stored number, ";" ends the dial command).
bool isDialCharacter(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QStringLiteral(" +*#,-.()/").contains(c);
}

// A modem takes a command line of 40 characters at least; no telephone
// number needs more.
constexpr int kLongestDialText = 40;

// Says why the text cannot be dialled; true when it can.
bool Is_dialable(const QString& number, const QString& dialled) {
    if (number.trimmed().isEmpty()) {
        platform::msgBox(QStringLiteral("There is no telephone number to dial."));
        return false;
    }
    if (!std::all_of(dialled.begin(), dialled.end(), isDialCharacter)) {
        platform::msgBox(QStringLiteral("Not a telephone number: ") + dialled +
                         QStringLiteral("\r\n\r\nA number to dial holds only digits, blanks and + * # , - . ( ) /"));
        return false;
    }
    if (dialled.size() > kLongestDialText) {
        platform::msgBox(QStringLiteral("Number too long to dial (more than %1 characters): ").arg(kLongestDialText) +
                         dialled);
        return false;
    }
    return true;
}

// One call through a modem, from the search for the modem to the hang-up.
// Each wait of the dialogue goes on from the pump. One call at a time: the
// port is held from the search to the end of the hang-up; a number dialled
// meanwhile waits and is dialled once the call before it has ended (when
// the last step holding it is done).
struct ModemCall {
    QString dialled;
    QStringList ports;
    bool permission_denied = false;
    qint64 call_time = 0;
    std::shared_ptr<Modem> modem;
    ~ModemCall();
};

void findModem(const std::shared_ptr<ModemCall>& call, int port_nr);

void startModemCall(const QString& dialled) {
    auto call = std::make_shared<ModemCall>();
    call->dialled = dialled;
    call->ports = Modem_ports();
    activeCall() = call;
    findModem(call, 1);
}

void dialNextWaiting() {
    if (!activeCall().expired() || waitingNumbers().empty()) return;
    const QString next = waitingNumbers().front();
    waitingNumbers().pop_front();
    startModemCall(next);
}

ModemCall::~ModemCall() {
    // The port closes with the modem, before the next call opens it.
    if (modem) modem->close();
    // A program that ends dials no more.
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
        waitingNumbers().clear();
        return;
    }
    if (!waitingNumbers().empty()) pump()([] { platform::guarded([] { dialNextWaiting(); }); });
}

void dialWith(const std::shared_ptr<ModemCall>& call);

// Tries the ports from port_nr on for a modem that answers "AT" with "OK".
void findModem(const std::shared_ptr<ModemCall>& call, int port_nr) {
    for (;; ++port_nr) {
        if (port_nr > call->ports.size()) return notFound(call->permission_denied);
        platform::SerialError error = platform::SerialError::None;
        std::unique_ptr<platform::SerialPort> port;
        try {
            port = platform::serial().open(call->ports.at(port_nr - 1), kBaud, error);
        } catch (...) {
            port.reset();
        }
        if (!port) {
            if (error == platform::SerialError::PermissionDenied) call->permission_denied = true;
            if (port_nr >= call->ports.size()) return notFound(call->permission_denied);
            continue;
        }
        auto candidate = std::make_shared<Modem>(std::move(port));
        candidate->send(QStringLiteral("AT"));
        Set_hourglass(true);
        waitForOk(candidate, platform::monotonicMs(), kModemAnswerMs, [call, candidate, port_nr](bool ok) {
            if (ok) {
                call->modem = candidate;
                return dialWith(call);
            }
            candidate->close();
            if (port_nr <= kLastSilentPortSkipped && port_nr < call->ports.size()) return findModem(call, port_nr + 1);
            Set_hourglass(false);
            platform::msgBox(QString::fromLatin1(kNoReply));
        });
        return;
    }
}

void endCall(const std::shared_ptr<ModemCall>& call) {
    // The call has ended.
    GLB_call_in_progress = false;
    call->modem->hangUp();
    const std::shared_ptr<Modem> modem = call->modem;
    waitForOk(modem, platform::monotonicMs(), kHangUpAnswerMs, [modem, call](bool) {
        modem->close();
        Set_hourglass(false);
    });
}

// The call window stays until the user clicks it or the time is over.
void waitForPickUp(const std::shared_ptr<ModemCall>& call) {
    if (elapsedSince(call->call_time) < kCallWindowMs && GLB_call_in_progress)
        return pump()([call] { waitForPickUp(call); });
    hideCallWindow();
    Set_hourglass(false);
    if (GLB_call_in_progress)
        platform::msgBox(QStringLiteral("To handle the call, please pick up the phone and either press Enter or click OK.") +
                         QStringLiteral("\r\n") +
                         QStringLiteral("To abort the call, press Enter or click OK without picking upo the phone."));
    endCall(call);
}

void dialWith(const std::shared_ptr<ModemCall>& call) {
    call->modem->send(QStringLiteral("ATDT") + call->dialled + QLatin1Char(';'));
    call->call_time = platform::monotonicMs();
    waitForOk(call->modem, call->call_time, kDialAnswerMs, [call](bool ok) {
        if (!ok) {
            platform::msgBox(QString::fromLatin1(kNoReply));
            return endCall(call);
        }
        GLB_call_in_progress = true;
        Set_hourglass(true);
        showCallWindow(call->dialled);
        waitForPickUp(call);
    });
}

}  // namespace

void Dial_number(const QString& number) {
    const QString dialled = GLB_auto_dial_prefix + number;
    if (!Is_dialable(number, dialled)) return;
    if (platform::shell().hasHandlerFor(QStringLiteral("tel"))) {
        Dial_with_tapi(dialled);
        return;
    }
    if (!activeCall().expired() || !waitingNumbers().empty()) {
        waitingNumbers().push_back(dialled);
        return;
    }
    startModemCall(dialled);
}
