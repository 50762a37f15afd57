#include "viewer/picture_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>

#include "frame/messages.h"
#include "frame/viewer_services.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/pictures.h"
#include "platform/services.h"
#include "store/session.h"
#include "store/utilities.h"
#include "viewer/viewer_state.h"


bool Is_picture_file_name(const QString& path) {
    const QString ext = path.right(4).toLower();
    return ext == QLatin1String(".jpg") || ext == QLatin1String(".gif") || ext == QLatin1String(".bmp");
}

QImage Decode_picture(const QString& path, QSize fit, QSize* natural) {
    return platform::decodePicture(path, fit, natural);
}

std::shared_ptr<PictureData> PictureData::load(const QString& path, QSize fit) {
    auto p = std::make_shared<PictureData>();
    p->path_ = path;
    p->display_ = Decode_picture(path, fit, &p->natural_);
    if (fit.isValid() && !p->display_.isNull()) {
        // What the decoder could not reduce (a PNG or GIF under a picture's
        // name, a JPEG far above its smallest scale) is brought down to the
        // size it is shown at: a window keeps that, never the whole picture,
        // which is read again when a zoom or a copy needs it. A JPEG read at
        // a scale that fits (at most twice the size each way) is kept as
        // read, which spares its load a reduction.
        const QSize d = p->display_.size();
        const double k = std::min({1.0, double(fit.width()) / d.width(), double(fit.height()) / d.height()});
        const QSize fitted(std::max(1, int(std::ceil(d.width() * k))), std::max(1, int(std::ceil(d.height() * k))));
        if (qint64(d.width()) * d.height() > qint64(fitted.width()) * fitted.height() * 4) {
            // The smooth reduction works on a 4-byte copy of a 3-byte source
            // (a JPEG whose header claims a huge size, read at its smallest
            // scale): past 64 MB a plain reduction to twice the size goes
            // first. Anything else is reduced in one smooth step, which keeps
            // fine lines from turning into stripes.
            if (p->display_.depth() < 32 && qint64(d.width()) * d.height() * 4 > (qint64(64) << 20) &&
                d.width() > 4 * fitted.width() && d.height() > 4 * fitted.height())
                p->display_ = p->display_.scaled(fitted * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            p->display_ = p->display_.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    if (p->display_.size() == p->natural_) p->full_ = p->display_;
    return p;
}

std::shared_ptr<PictureData> PictureData::fromImage(const QImage& image, const QString& path) {
    auto p = std::make_shared<PictureData>();
    p->path_ = path;
    p->natural_ = image.size();
    p->display_ = p->full_ = image;
    return p;
}

const QImage& PictureData::full() {
    if (full_.isNull() && !path_.isEmpty()) {
        try {
            full_ = Decode_picture(path_);
        } catch (const std::exception&) {
            // The display copy stands in, enlarged only within the memory budget.
            if (platform::withinPictureBudget(natural_))
                full_ = display_.scaled(natural_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        if (!full_.isNull() && full_.size() != natural_ && platform::withinPictureBudget(natural_))
            full_ = full_.scaled(natural_);
    }
    return full_.isNull() ? display_ : full_;
}

const QImage& PictureData::sourceFor(QSize shown) {
    if (!full_.isNull()) return full_;
    if (display_.width() >= shown.width() && display_.height() >= shown.height()) return display_;
    return full();
}

QStringList Picture_folder_list(const QString& folder) {
    QDir dir(folder);
    QStringList paths;
    const QStringList names =
        dir.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.gif"), QStringLiteral("*.bmp")},
                      QDir::Files | QDir::Hidden, QDir::NoSort);
    paths.reserve(names.size());
    for (const QString& n : names)
        if (Is_picture_file_name(n)) paths << dir.filePath(n);
    std::sort(paths.begin(), paths.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return paths;
}

QString Backup_path_of(const QString& picture_path) {
    const QString full = QFileInfo(picture_path).absoluteFilePath();
    const QString name = File_name_of_path(full);
    const QString code = QString::fromLatin1(
        QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    const QString stem = name.size() > 4 ? name.left(name.size() - 4) : name;
    return GLB_tmp_pic + QStringLiteral("/ORIGINAL_") + stem + QLatin1Char('-') + code + name.right(4).toLower();
}

bool Restore_original_picture(const QString& path) {
    const QString backup = GLB_tmp_pic.isEmpty() ? QString() : Backup_path_of(path);
    if (backup.isEmpty() || !QFileInfo::exists(backup)) {
        platform::msgBox(QStringLiteral("Backup file with same file name not found"));
        return false;
    }
    const QString swap = GLB_tmp_pic + QStringLiteral("/ORIGINAL_2") + File_name_of_path(backup).mid(9);
    if (!Copy_file(path, swap)) return false;
    if (!Copy_file(backup, path)) {
        QFile::remove(swap);
        return false;
    }
    Copy_file(swap, backup);
    QFile::remove(swap);
    return true;
}

void Copy_file_as(const QString& path) {
    const QString last = Parametro_da_registro(QStringLiteral("last_saved_as_file"));
    QString folder = Parent_dir_of_path(last);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = Parent_dir_of_path(GLB_pic_file);
    const QString chosen =
        platform::dialogs().saveFile(QString(), folder + QLatin1Char('/') + File_name_of_path(path), QString());
    if (chosen.isEmpty()) return;
    if (Copy_file(path, chosen)) Scrivi_parametro_in_registro(QStringLiteral("last_saved_as_file"), chosen);
}
