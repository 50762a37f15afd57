// Serial ports through termios: raw mode, no flow control, non-blocking reads.
#include "platform/serial.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

speed_t speedOf(int baud) {
    switch (baud) {
    case 300: return B300;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B300;
    }
}

SerialError errorOf(int err) {
    switch (err) {
    case EACCES:
    case EPERM: return SerialError::PermissionDenied;
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EIO:
    case ENOTTY: return SerialError::NoSuchPort;
    case EBUSY: return SerialError::Busy;
    default: return SerialError::Other;
    }
}

// Longest wait for written characters to go out at close: a dial command
// of 46 characters takes about 1.5 s at 300 baud.
constexpr int kDrainMs = 2000;

class TermiosPort : public SerialPort {
public:
    explicit TermiosPort(int fd) : fd_(fd) {}
    ~TermiosPort() override { close(); }

    int bytesAvailable() override {
        if (fd_ < 0) return 0;
        int n = 0;
        if (::ioctl(fd_, FIONREAD, &n) != 0) return 0;
        return n;
    }

    QByteArray read() override {
        QByteArray out;
        if (fd_ < 0) return out;
        char buf[256];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                out.append(buf, static_cast<qsizetype>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;  // nothing more now (EAGAIN), end of file or an error
        }
        return out;
    }

    void discardInput() override {
        if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
    }

    bool write(const QByteArray& data) override {
        if (fd_ < 0) return false;
        qsizetype done = 0;
        int idle = 0;
        while (done < data.size()) {
            const ssize_t n = ::write(fd_, data.constData() + done, static_cast<size_t>(data.size() - done));
            if (n > 0) {
                done += n;
                idle = 0;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ++idle < 200) {
                ::usleep(1000);  // the output buffer is full: a command line is short, wait a little
                continue;
            }
            return false;
        }
        return true;
    }

    void close() override {
        if (fd_ < 0) return;
        // Unread answers go; what was written (a hang-up, a dial just sent)
        // still goes out: a short wait for the line, then anything stuck on
        // it is dropped so that closing never hangs.
        ::tcflush(fd_, TCIFLUSH);
        for (int waited_ms = 0;; waited_ms += 5) {
            int pending = 0;
            if (::ioctl(fd_, TIOCOUTQ, &pending) != 0 || pending <= 0) break;
            if (waited_ms >= kDrainMs) {
                ::tcflush(fd_, TCOFLUSH);
                break;
            }
            ::usleep(5000);
        }
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// The devices of /dev whose names are the prefix followed by a number, by number.
QStringList numberedDevices(const QString& prefix) {
    QList<QPair<int, QString>> found;
    const QStringList names = QDir(QStringLiteral("/dev")).entryList({prefix + QLatin1Char('*')}, QDir::System | QDir::Files);
    for (const QString& name : names) {
        bool ok = false;
        const int n = name.mid(prefix.size()).toInt(&ok);
        if (ok) found.append({n, QStringLiteral("/dev/") + name});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    for (const auto& f : found) out << f.second;
    return out;
}

std::shared_ptr<Serial>& installed() {
    static std::shared_ptr<Serial> s;
    return s;
}

}  // namespace

QStringList TermiosSerial::modemPorts() {
    QStringList ports;
    for (int k = 0; k < 10; ++k) ports << QStringLiteral("/dev/ttyS%1").arg(k);
    ports << numberedDevices(QStringLiteral("ttyUSB"));
    ports << numberedDevices(QStringLiteral("ttyACM"));
    return ports;
}

std::unique_ptr<SerialPort> TermiosSerial::open(const QString& device, int baud, SerialError& error) {
    error = SerialError::None;
    const QByteArray path = QFile::encodeName(device);
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errorOf(errno);
        return nullptr;
    }
    auto fail = [&](int err) -> std::unique_ptr<SerialPort> {
        ::close(fd);
        error = errorOf(err);
        return nullptr;
    };
    if (!::isatty(fd)) return fail(ENOTTY);
    // No other program may open the port while the modem dials.
    if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL) return fail(errno);

    termios t{};
    if (::tcgetattr(fd, &t) != 0) return fail(errno);
    ::cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    const speed_t speed = speedOf(baud);
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) return fail(errno);
    ::tcflush(fd, TCIOFLUSH);
    return std::make_unique<TermiosPort>(fd);
}

Serial& serial() {
    auto& s = installed();
    if (!s) s = std::make_shared<TermiosSerial>();
    return *s;
}

void installSerial(std::shared_ptr<Serial> s) { installed() = std::move(s); }

}  // namespace platform
