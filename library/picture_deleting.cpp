#include "library/picture_deleting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>

#include "platform/error.h"
#include "viewer/viewer_state.h"

namespace {

// Why the user's Trash cannot be had ("" when it can). Without one, Qt
// would put the file into a "files" folder under the current folder.
QString trashMissing() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!QDir::isAbsolutePath(data)) return QStringLiteral("there is no folder for the user's data");
    const QString trash = data + QStringLiteral("/Trash");
    if (QDir().mkpath(trash)) return QString();
    return QStringLiteral("its folder ") + trash + QStringLiteral(" cannot be made");
}

// A picture on another file system goes to a Trash at that file system's
// top folder, which the user may not be allowed to make.
QString whyRefused(const QString& path, const QString& error) {
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    const QStorageInfo home(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    if (disk.isValid() && home.isValid() && disk.rootPath() != home.rootPath())
        return QStringLiteral("it lies on another file system (") + disk.rootPath() +
               QStringLiteral("), where no Trash can be made (") + error + QLatin1Char(')');
    return error;
}

platform::Error refused(const QString& path, const QString& why) {
    return platform::Error(75, QStringLiteral("The Trash cannot take ") + path + QStringLiteral(": ") + why +
                                   QStringLiteral(". The picture stays where it is."));
}

// The Trash's note of where a file came from holds its path percent-encoded,
// as file managers read it to put the file back. Qt writes the path as it
// stands: a name with "%" would be read as another name, or as none, and a
// name with a line break would break the note. The note is written again
// with the path encoded (a note already encoded is left as it is).
void encodeTrashNote(const QString& trashed, const QString& path) {
    const QFileInfo kept(trashed);
    const QString note =
        kept.dir().absoluteFilePath(QStringLiteral("../info/") + kept.fileName() + QStringLiteral(".trashinfo"));
    QFile in(note);
    if (!in.open(QIODevice::ReadOnly)) return;
    const QByteArray text = in.readAll();
    in.close();
    // Qt names the file by its absolute path, cleaned of "." and "..": a
    // path given with them (a slide-show file's relative line) is looked for
    // as Qt wrote it.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const QString& written : {QDir::cleanPath(absolute), absolute, path}) {
        const QByteArray raw = QFile::encodeName(written);
        const QByteArray encoded = raw.toPercentEncoding("/");
        const QByteArray as_written = "\nPath=" + raw + "\nDeletionDate=";
        const qsizetype at = text.indexOf(as_written);
        if (at < 0) continue;
        if (raw == encoded) return;
        QByteArray fixed = text;
        fixed.replace(at, as_written.size(), "\nPath=" + encoded + "\nDeletionDate=");
        QSaveFile out(note);
        if (out.open(QIODevice::WriteOnly) && out.write(fixed) == fixed.size()) out.commit();
        return;
    }
}

}  // namespace

void Delete_picture_file(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) throw platform::Error(53, QStringLiteral("File not found"));
    // Only the Trash keeps a deleted picture for the user: a copy in the
    // viewer's temporary folder would go when the program ends.
    const QString missing = trashMissing();
    if (!missing.isEmpty()) throw refused(path, missing);
    QFile file(path);
    if (!file.moveToTrash()) throw refused(path, whyRefused(path, file.errorString()));
    encodeTrashNote(file.fileName(), path);
    GLB_deleted_files += QLatin1Char('|') + path;
    // The slide list passes over it from now on, as after a delete in the
    // slide show, and leaves it out of the slide-show files it writes.
    for (int i = 1; i <= GLB_slide_count; ++i)
        if (GLB_slide_paths[i].compare(path, Qt::CaseInsensitive) == 0) {
            GLB_slide_paths[i].clear();
            GLB_slide_seen[i] = 1;
        }
}
