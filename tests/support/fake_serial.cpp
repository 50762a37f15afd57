// The serial ports double: modems answer "OK" to whole command lines.
#include "tests/support/fake_serial.h"

namespace testsupport {

namespace {

// An open port holds only its name, its unsent data and its unfinished line; input, counters and
// modem settings stay in the owner's device table, where a test can change them mid-run. The
// FakeSerial must outlive the port, because the destructor's close() still updates that table.
class FakePort : public platform::SerialPort {
public:
    FakePort(FakeSerial& owner, QString name) : owner_(owner), name_(std::move(name)) {}
    ~FakePort() override { close(); }

    // onPoll runs first, so whatever it changes already counts for this poll. On a slow line this
    // call is also what moves written data to the device, so an answer can show up in the same
    // poll.
    int bytesAvailable() override {
        if (owner_.onPoll) owner_.onPoll();
        if (open_ && !outgoing_.isEmpty()) {
            const QByteArray sent = outgoing_;
            outgoing_.clear();
            deliver(sent);
        }
        return open_ ? static_cast<int>(dev().input.size()) : 0;
    }
    QByteArray read() override {
        if (!open_) return {};
        QByteArray out = dev().input;
        dev().input.clear();
        return out;
    }
    void discardInput() override {
        if (open_) dev().input.clear();
    }
    bool write(const QByteArray& data) override {
        if (!open_) return false;
        if (dev().slowLine) outgoing_ += data;
        else deliver(data);
        return true;
    }
    // Counts one close per port, even when the destructor follows an explicit call; open() relies
    // on this to tell whether the device is free.
    void close() override {
        if (!open_) return;
        open_ = false;
        outgoing_.clear();
        ++dev().closes;
    }

private:
    // The device receives the characters and answers each complete command line.
    void deliver(const QByteArray& data) {
        FakeSerial::Device& d = dev();
        d.written += data;
        if (d.echo) d.input += data;
        pending_ += data;
        // Answer each complete command line.
        for (int cr; (cr = pending_.indexOf('\r')) >= 0;) {
            const QByteArray line = pending_.left(cr).trimmed().toUpper();
            pending_.remove(0, cr + 1);
            if (!d.modem) continue;
            const bool dial = line.startsWith("ATD");
            const bool hang_up = line == "ATH";
            if ((!dial || d.answersDial) && (!hang_up || d.answersHangUp)) d.input += "\r\nOK\r\n";
        }
    }

    FakeSerial::Device& dev() { return owner_.devices[name_]; }
    FakeSerial& owner_;
    QString name_;
    QByteArray pending_;
    QByteArray outgoing_;
    bool open_ = true;
};

}  // namespace

FakeSerial::Device& FakeSerial::add(const QString& name, const Device& device) {
    ports << name;
    devices[name] = device;
    return devices[name];
}

FakeSerial::Device& FakeSerial::add(const QString& name) {
    return add(name, Device());
}

// Splits at carriage returns, so "AT\rATD5\r" gives "AT" and "ATD5"; a last piece without its
// return is listed too. An unknown name gives an empty list.
QStringList FakeSerial::commands(const QString& name) const {
    QStringList out;
    const QByteArray w = devices.value(name).written;
    for (const QByteArray& part : w.split('\r'))
        if (!part.isEmpty()) out << QString::fromLatin1(part);
    return out;
}

std::unique_ptr<platform::SerialPort> FakeSerial::open(const QString& device, int baud,
                                                       platform::SerialError& error) {
    lastBaud = baud;
    error = platform::SerialError::None;
    if (!devices.contains(device)) {
        error = platform::SerialError::NoSuchPort;
        return nullptr;
    }
    Device& d = devices[device];
    if (d.openError != platform::SerialError::None) {
        error = d.openError;
        return nullptr;
    }
    // Failed attempts are not counted, so one open and no close means a port still holds the
    // device.
    if (d.opens > d.closes) {
        error = platform::SerialError::Busy;
        return nullptr;
    }
    ++d.opens;
    opened << device;
    d.input.clear();
    return std::make_unique<FakePort>(*this, device);
}

}  // namespace testsupport
