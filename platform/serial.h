#pragma once
// Serial ports for a modem, through termios. The program only dials: it opens
// a port, sends short command lines and reads what the modem answers.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// One open port. Every operation is non-blocking.
class SerialPort {
public:
    virtual ~SerialPort() = default;
    // Characters received and not read yet.
    virtual int bytesAvailable() = 0;
    // Returns and removes the characters received so far.
    virtual QByteArray read() = 0;
    // Throws away what was received and not read yet.
    virtual void discardInput() = 0;
    // Sends the characters; false when they could not all be sent.
    virtual bool write(const QByteArray& data) = 0;
    virtual void close() = 0;
};

enum class SerialError {
    None,
    NoSuchPort,        // no device, or no serial hardware behind it
    PermissionDenied,  // the user may not open serial ports
    Busy,              // another program holds the port
    Other,
};

class Serial {
public:
    virtual ~Serial() = default;
    // The ports a modem is looked for on, in the order they are tried.
    virtual QStringList modemPorts() = 0;
    // Opens the device with 8 data bits, no parity, 1 stop bit at the given
    // speed. Null with the reason in error when it cannot be opened.
    virtual std::unique_ptr<SerialPort> open(const QString& device, int baud, SerialError& error) = 0;
};

// The serial ports of the machine through termios.
class TermiosSerial : public Serial {
public:
    // /dev/ttyS0 to /dev/ttyS9 (the first ten serial ports, always tried),
    // then the USB serial adapters and modems present (/dev/ttyUSB*, then
    // /dev/ttyACM*, by number).
    QStringList modemPorts() override;
    std::unique_ptr<SerialPort> open(const QString& device, int baud, SerialError& error) override;
};

// The installed serial ports: the real ones unless a test installs a double.
Serial& serial();
void installSerial(std::shared_ptr<Serial> serial);

}  // namespace platform
