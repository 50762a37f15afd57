// An X server of a bench's own (Xvfb, 1280 x 1024), for programs that must
// show their windows as users see them.
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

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

}  // namespace bench
