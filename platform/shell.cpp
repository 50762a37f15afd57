// Opening files and addresses with the desktop and starting programs, always
// from an argument list (never through a shell).
#include "platform/shell.h"

#include <QDesktopServices>
#include <QProcess>

namespace platform {

bool DesktopShell::openPath(const QString& path) {
    if (path.isEmpty()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopShell::openUrl(const QUrl& url) {
    if (!url.isValid() || url.isEmpty()) return false;
    return QDesktopServices::openUrl(url);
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
