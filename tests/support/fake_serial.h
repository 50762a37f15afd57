#pragma once
// A test double of the serial ports: a table of devices, each missing, not
// openable, silent, or a modem that answers the commands it is sent. Every
// line written is recorded per device.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/serial.h"

namespace testsupport {

class FakeSerial : public platform::Serial {
public:
    struct Device {
        // Set: open() fails with it.
        platform::SerialError openError = platform::SerialError::None;
        // Answers "OK" to "AT" and to a dial command.
        bool modem = false;
        // Echoes every character it receives (before any answer).
        bool echo = false;
        // Answers the dial command ("ATD...") with OK; false: stays silent after it.
        bool answersDial = true;
        // Answers the hang-up ("ATH") with OK; false: stays silent after it.
        bool answersHangUp = true;
        // The line is slow, as a real one at 300 baud: what is written
        // reaches the device at the next poll of the port, and closing the
        // port throws away what has not gone out yet.
        bool slowLine = false;
        // What was written to the device, in order, and how often it was opened and closed.
        QByteArray written;
        int opens = 0;
        int closes = 0;
        // Pending input.
        QByteArray input;
    };

    // The ports in the order of modemPorts(); a name not in devices cannot be
    // opened, nor one open already (the real ports are opened exclusively).
    QStringList ports;
    QMap<QString, Device> devices;
    // Devices opened, in order.
    QStringList opened;
    // Runs on every poll of an open port (bytesAvailable): tests move their clock here.
    std::function<void()> onPoll;

    // Adds a port (and its device) at the end of the list.
    Device& add(const QString& name, const Device& device);
    Device& add(const QString& name);
    // The command lines written to a device, without their carriage returns.
    QStringList commands(const QString& name) const;

    QStringList modemPorts() override { return ports; }
    std::unique_ptr<platform::SerialPort> open(const QString& device, int baud, platform::SerialError& error) override;
    int lastBaud = 0;
};

}  // namespace testsupport
