// The termios serial ports, against a pseudo-terminal standing in for a modem.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/serial.h"

namespace {

// The controlling side of a pseudo-terminal; the program opens its other side.
class Pty {
public:
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        const char* name = ::ptsname(master_);
        if (name) device_ = QString::fromLocal8Bit(name);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~Pty() {
        if (master_ >= 0) ::close(master_);
    }
    QString device() const { return device_; }
    void send(const QByteArray& data) { ASSERT_EQ(::write(master_, data.constData(), data.size()), data.size()); }
    // What the program wrote, waiting up to a second for `size` characters.
    QByteArray received(int size) {
        QByteArray out;
        for (int i = 0; i < 100 && out.size() < size; ++i) {
            char buf[64];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) out.append(buf, n);
            else ::usleep(10000);
        }
        return out;
    }

private:
    int master_ = -1;
    QString device_;
};

int waitForInput(platform::SerialPort& port, int size) {
    for (int i = 0; i < 100; ++i) {
        if (port.bytesAvailable() >= size) break;
        ::usleep(10000);
    }
    return port.bytesAvailable();
}

TEST(Serial, ACommandAndItsAnswerThroughATerminal) {
    Pty pty;
    ASSERT_FALSE(pty.device().isEmpty());
    platform::TermiosSerial serial;
    platform::SerialError error = platform::SerialError::Other;
    auto port = serial.open(pty.device(), 300, error);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(error, platform::SerialError::None);
    EXPECT_EQ(port->bytesAvailable(), 0);
    EXPECT_TRUE(port->read().isEmpty());  // nothing yet, and no wait

    // Raw mode: the carriage return goes out as it is.
    EXPECT_TRUE(port->write("AT\r"));
    EXPECT_EQ(pty.received(3), QByteArray("AT\r"));

    pty.send("\r\nOK\r\n");
    EXPECT_EQ(waitForInput(*port, 6), 6);
    EXPECT_EQ(port->read(), QByteArray("\r\nOK\r\n"));
    EXPECT_EQ(port->bytesAvailable(), 0);

    // Emptying the receive buffer throws away what came before.
    pty.send("noise");
    ASSERT_EQ(waitForInput(*port, 5), 5);
    port->discardInput();
    EXPECT_EQ(port->bytesAvailable(), 0);

    // The port is exclusive while it is open.
    auto second = serial.open(pty.device(), 300, error);
    if (::geteuid() != 0) {  // the superuser passes the exclusive lock
        EXPECT_EQ(second, nullptr);
        EXPECT_EQ(error, platform::SerialError::Busy);
    }
    second.reset();
    port->close();
    EXPECT_FALSE(port->write("ATH\r"));
    EXPECT_EQ(port->bytesAvailable(), 0);
}

// A line written just before the port closes (a hang-up, a dial) reaches
// the other side whole: closing does not throw away what has not gone out.
TEST(Serial, WhatIsWrittenBeforeClosingGoesOut) {
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(run);
        Pty pty;
        platform::SerialError error = platform::SerialError::Other;
        auto port = platform::TermiosSerial().open(pty.device(), 300, error);
        ASSERT_NE(port, nullptr);
        ASSERT_TRUE(port->write("ATDT5551234;\r"));
        port->close();
        ASSERT_EQ(pty.received(13), QByteArray("ATDT5551234;\r"));
    }
}

TEST(Serial, PortsThatCannotBeOpened) {
    platform::TermiosSerial serial;
    platform::SerialError error = platform::SerialError::None;
    EXPECT_EQ(serial.open(QStringLiteral("/dev/ttyNoSuchPort42"), 300, error), nullptr);
    EXPECT_EQ(error, platform::SerialError::NoSuchPort);

    // A file that is no terminal.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("not-a-port"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(serial.open(file, 300, error), nullptr);
    EXPECT_EQ(error, platform::SerialError::NoSuchPort);

    if (::geteuid() != 0) {  // the superuser may open anything
        ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions()));
        EXPECT_EQ(serial.open(file, 300, error), nullptr);
        EXPECT_EQ(error, platform::SerialError::PermissionDenied);
    }
}

TEST(Serial, ThePortsAModemIsLookedForOn) {
    const QStringList ports = platform::TermiosSerial().modemPorts();
    ASSERT_GE(ports.size(), 10);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(ports[k], QStringLiteral("/dev/ttyS%1").arg(k));
    for (int k = 10; k < ports.size(); ++k)
        EXPECT_TRUE(ports[k].startsWith(QStringLiteral("/dev/ttyUSB")) || ports[k].startsWith(QStringLiteral("/dev/ttyACM")));
}

}  // namespace
