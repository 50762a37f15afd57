// Opening files and addresses with the desktop and starting programs, always
// from an argument list (never through a shell).
#include "platform/shell.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include "platform/dialogs.h"
#include "platform/guard.h"

namespace platform {

namespace {

// A failure of the desktop's opener within this time is its answer to the
// request; later the opener has become the program it started (some desktops
// wait for it), whose end is that program's own business.
constexpr qint64 kOpenerAnswerMs = 15000;

QString openerFailure(int status, const QString& shown) {
    const QString quoted = QLatin1Char('"') + shown + QLatin1Char('"');
    switch (status) {
    case 2: return quoted + QStringLiteral(" cannot be opened: it cannot be read.");
    case 3: return QStringLiteral("There is no program to open ") + quoted + QLatin1Char('.');
    default:
        return quoted + QStringLiteral(" could not be opened (the desktop's opener ended with status %1).").arg(status);
    }
}

// Hands one argument to the desktop's opener (xdg-open). False when the
// opener cannot be started; a failure it reports later is shown to the user.
bool startOpener(const QString& argument, const QString& shown) {
    auto* p = new QProcess(QCoreApplication::instance());
    p->setProgram(QStringLiteral("xdg-open"));
    p->setArguments({argument});
    // What it starts keeps running after this program: it must not share
    // pipes with it.
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    connectGuarded(p, &QProcess::finished, p, [p, shown, clock](int status, QProcess::ExitStatus how) {
        p->deleteLater();
        if (how != QProcess::NormalExit || status == 0 || clock.elapsed() > kOpenerAnswerMs) return;
        msgBox(openerFailure(status, shown));
    });
    p->start();
    if (!p->waitForStarted(5000)) {
        p->deleteLater();
        return false;
    }
    return true;
}

}  // namespace

bool DesktopShell::openPath(const QString& path) {
    if (path.isEmpty()) return false;
    // A file address, so that no name is ever read as an option of the opener.
    return startOpener(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded), path);
}

bool DesktopShell::openUrl(const QUrl& url) {
    if (!url.isValid() || url.isEmpty()) return false;
    if (url.isLocalFile()) return openPath(url.toLocalFile());
    const QString encoded = url.toString(QUrl::FullyEncoded);
    return startOpener(encoded, url.toDisplayString());
}

bool DesktopShell::startProgram(const QString& program, const QStringList& arguments) {
    if (program.isEmpty()) return false;
    return QProcess::startDetached(program, arguments);
}

bool DesktopShell::hasHandlerFor(const QString& scheme) {
    if (scheme.isEmpty()) return false;
    QProcess p;
    p.start(QStringLiteral("xdg-mime"),
            {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    if (!p.waitForStarted(2000)) return false;
    if (!p.waitForFinished(2000)) {
        p.kill();
        p.waitForFinished(500);
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return !out.isEmpty() && out.endsWith(QStringLiteral(".desktop"));
}

}  // namespace platform
