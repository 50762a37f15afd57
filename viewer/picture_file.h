#pragma once
// Picture files: decoding (JPEG through libjpeg-turbo, scaled down while
// decoding where the shown size allows; other formats through Qt's readers),
// the pictures of a folder, and the backups of altered pictures.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// The last four characters are ".jpg", ".gif" or ".bmp" (any case).
bool Is_picture_file_name(const QString& path);


// Decodes a picture file. With a valid fit, a JPEG is decoded at the
// smallest of its scales (1/8, 1/4, 1/2, 1) that still covers fit; other
// formats are decoded whole. natural receives the natural size. Raises
// platform::Error 53 (no such file) or 481 (not a picture).
QImage Decode_picture(const QString& path, QSize fit = {}, QSize* natural = nullptr);

// One loaded picture, decoded once and shared by the windows that show it: a
// display copy (with a fit: at most four times the area of the picture
// fitted into it) and the whole picture, decoded on first need.
class PictureData {
public:
    // Reads the file; fit as for Decode_picture. Raises as Decode_picture.
    static std::shared_ptr<PictureData> load(const QString& path, QSize fit = {});
    // A picture made in memory (handed over, altered).
    static std::shared_ptr<PictureData> fromImage(const QImage& image, const QString& path = {});

    const QString& path() const { return path_; }
    QSize natural() const { return natural_; }
    // Good for drawing at the size (pixels): the display copy when it is
    // large enough, else the whole picture.
    const QImage& sourceFor(QSize shown);
    // The whole picture at its natural size.
    const QImage& full();

private:
    QString path_;
    QSize natural_;
    QImage display_;
    QImage full_;
};

// The pictures (.jpg, .gif, .bmp) of a folder as full paths, sorted by path
// text without regard to case.
QStringList Picture_folder_list(const QString& folder);

// The backup of an altered picture in the viewer's temporary folder: one per
// full path ("ORIGINAL_<name>-<code of the full path><extension>").
QString Backup_path_of(const QString& picture_path);
// Exchanges the picture file with its backup (a second call brings the
// alteration back). Without a backup: "Backup file with same file name not
// found". False when nothing was exchanged.
bool Restore_original_picture(const QString& path);
// The save dialog, then a copy of the picture file under the chosen name
// (written beside it and renamed over it).
void Copy_file_as(const QString& path);
