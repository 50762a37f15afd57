#pragma once
// Reading a picture file (.jpg, .gif, .bmp and what else Qt reads).

#include <QImage>
#include <QSize>
#include <QString>

namespace platform {

// The picture of the file. A JPEG is decoded at the smallest of its scales
// (1/8, 1/4, 1/2, 1) that still covers fit (no fit: whole); other formats are
// decoded whole. natural receives the natural size. Raises platform::Error 53
// (no such file), 75 (no access) or 481 (not a picture).
QImage decodePicture(const QString& path, QSize fit = {}, QSize* natural = nullptr);

}  // namespace platform
