#pragma once
// What the desktop's Trash of the test world ($XDG_DATA_HOME/Trash) holds.

#include <QDir>
#include <QFile>
#include <QUrl>

namespace trash_test {

// The file the Trash keeps for a path deleted from its place ("" when none):
// the entry whose .trashinfo names that path.
inline QString Trashed_copy_of(const QString& path) {
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
    const QDir info(trash + QStringLiteral("/info"));
    for (const QString& name : info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files)) {
        QFile f(info.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("Path=") && QUrl::fromPercentEncoding(line.mid(5).trimmed()) == path)
                return trash + QStringLiteral("/files/") + name.chopped(int(qstrlen(".trashinfo")));
    }
    return {};
}

inline QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace trash_test
