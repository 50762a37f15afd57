#include "library/picture_deleting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/error.h"
#include "viewer/viewer_state.h"

namespace {

platform::Error accessError(const QString& what) {
    return platform::Error(75, QStringLiteral("Path/File access error: ") + what);
}

// A name in the temporary folder that no earlier copy holds: x.jpg, 2_x.jpg, 3_x.jpg ...
QString freeCopyName(const QString& name) {
    QString copy = GLB_tmp_pic + QLatin1Char('/') + name;
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = GLB_tmp_pic + QLatin1Char('/') + QString::number(n) + QLatin1Char('_') + name;
    return copy;
}

// The user's Trash folder can be had. Without one, Qt would put the file
// into a "files" folder under the current folder.
bool haveTrash() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::isAbsolutePath(data) && QDir().mkpath(data + QStringLiteral("/Trash"));
}

void removeKeepingCopy(const QString& path) {
    Ensure_temp_folder();
    const QString copy = freeCopyName(QFileInfo(path).fileName());
    QFile source(path);
    if (!source.copy(copy)) throw accessError(source.errorString());
    if (QFileInfo(copy).size() != QFileInfo(path).size()) {
        QFile::remove(copy);
        throw accessError(QStringLiteral("the safety copy of ") + path + QStringLiteral(" is incomplete"));
    }
    QFile original(path);
    if (!original.remove()) {
        QFile::remove(copy);
        throw accessError(original.errorString());
    }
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
    QFile file(path);
    if (haveTrash() && file.moveToTrash()) encodeTrashNote(file.fileName(), path);
    else removeKeepingCopy(path);
    GLB_deleted_files += QLatin1Char('|') + path;
    // The slide list passes over it from now on, as after a delete in the
    // slide show, and leaves it out of the slide-show files it writes.
    for (int i = 1; i <= GLB_slide_count; ++i)
        if (GLB_slide_paths[i].compare(path, Qt::CaseInsensitive) == 0) {
            GLB_slide_paths[i].clear();
            GLB_slide_seen[i] = 1;
        }
}
