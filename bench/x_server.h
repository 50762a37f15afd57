#pragma once
// An X server of the bench's own (Xvfb), so that the programs it starts draw
// on a real screen as a user's do.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>
#include <memory>

namespace bench {

// An X server of its own, on the first free display from :140 on.
class Xvfb {
public:
    Xvfb() {
        for (int n = 140; n < 200 && display_.isEmpty(); ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            process_.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"),
                                                    QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!process_.waitForStarted(5000)) return;
            for (int i = 0; i < 100 && process_.state() == QProcess::Running; ++i) {
                if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
                    display_ = QStringLiteral(":%1").arg(n);
                    break;
                }
                QThread::msleep(100);
            }
            if (display_.isEmpty()) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }
    ~Xvfb() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
    }
    QString display() const { return display_; }

private:
    QProcess process_;
    QString display_;
};

// The bench's processes on an X server of its own: started in the bench
// process (not in the program processes it starts with --first-use, which
// find it in their environment) unless QT_QPA_PLATFORM is set; none when
// the machine has no Xvfb (the programs then run offscreen).
inline std::unique_ptr<Xvfb> Use_own_x_server(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--first-use=")) return nullptr;
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return nullptr;
    auto x = std::make_unique<Xvfb>();
    if (x->display().isEmpty()) return nullptr;
    qputenv("DISPLAY", x->display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    return x;
}

}  // namespace bench
