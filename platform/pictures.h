#pragma once
// Reading a picture file (.jpg, .gif, .bmp and what else Qt reads).
//
// Memory is bounded: before a picture is decoded, the memory its decoding
// takes is worked out from its header (the picture made, a turned copy, and
// for a progressive or multi-scan JPEG the whole-image buffers of its
// coefficients, which the decoder keeps at full size whatever the scale); a
// picture above kPictureMemoryBudget is refused as not a picture. Decodes
// running at once (the thumbnail sheet's workers, a slide show's next
// picture) share kDecodeMemoryBudget: one that would go over it waits for
// the others to finish.
//
// Pictures are shown upright: a JPEG's EXIF orientation is applied to the
// pixels, and the natural size is the upright one.

#include <QImage>
#include <QSize>
#include <QString>

namespace platform {

inline constexpr qint64 kPictureMemoryBudget = qint64(768) << 20;
inline constexpr qint64 kDecodeMemoryBudget = qint64(1024) << 20;

// The picture of the file. A JPEG is decoded at the smallest of its scales
// (1/8, 1/4, 1/2, 1) that still covers fit (no fit: whole); an uncompressed
// BMP given a fit is read row by row and reduced by the largest whole factor
// that still covers it, holding a few rows and the reduced picture, never the
// whole one; other formats are decoded whole. natural receives the natural (upright) size. Raises
// platform::Error 53 (no such file), 75 (no access) or 481 (not a picture,
// or one above the memory budget).
QImage decodePicture(const QString& path, QSize fit = {}, QSize* natural = nullptr);

// A picture of this size (4 bytes a pixel) fits in kPictureMemoryBudget.
bool withinPictureBudget(QSize size);

// The EXIF orientation (1 to 8) of a JPEG's bytes; 1 when it has none.
int jpegOrientation(const QByteArray& bytes);

// The picture turned as an EXIF orientation (1 to 8) says.
QImage uprightPicture(const QImage& image, int orientation);

}  // namespace platform
