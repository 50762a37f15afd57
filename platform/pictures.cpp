// Reading pictures: JPEG through TurboJPEG, scaled while decoding where a
// smaller picture is enough; the other formats through Qt.
#include "platform/pictures.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>

#include "platform/error.h"

namespace platform {

namespace {

bool looksLikeJpeg(const QByteArray& bytes) {
    return bytes.size() > 3 && static_cast<uchar>(bytes[0]) == 0xFF && static_cast<uchar>(bytes[1]) == 0xD8 &&
           static_cast<uchar>(bytes[2]) == 0xFF;
}

struct Decompressor {
    tjhandle handle = tjInitDecompress();
    ~Decompressor() {
        if (handle) tjDestroy(handle);
    }
};

[[noreturn]] void invalidPicture(const QString& path) {
    throw platform::Error(kErrInvalidPicture, QStringLiteral("Invalid picture: ") + path);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path)) throw platform::Error(53, QStringLiteral("File not found: ") + path);
        throw platform::Error(75, QStringLiteral("Path/File access error: ") + path);
    }
    return f.readAll();
}

// JPEG through TurboJPEG; false when the data is not a JPEG it can read.
bool decodeJpeg(const QByteArray& bytes, QSize fit, QImage& image, QSize& natural) {
    Decompressor d;
    if (!d.handle) return false;
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    if (tjDecompressHeader3(d.handle, data, size, &width, &height, &subsamp, &colorspace) != 0) return false;
    natural = QSize(width, height);
    int scaledW = width, scaledH = height;
    if (fit.isValid() && fit.width() > 0 && fit.height() > 0) {
        // The size the picture takes when it is fitted into fit.
        const double k = std::min({1.0, double(fit.width()) / width, double(fit.height()) / height});
        fit = QSize(static_cast<int>(std::ceil(width * k)), static_cast<int>(std::ceil(height * k)));
        int count = 0;
        const tjscalingfactor* factors = tjGetScalingFactors(&count);
        for (int i = 0; i < count; ++i) {
            const tjscalingfactor f = factors[i];
            if (f.num > f.denom) continue;
            const int w = TJSCALED(width, f), h = TJSCALED(height, f);
            if (w >= fit.width() && h >= fit.height() && w * qint64(h) < scaledW * qint64(scaledH)) {
                scaledW = w;
                scaledH = h;
            }
        }
    }
    image = QImage(scaledW, scaledH, QImage::Format_RGB888);
    if (image.isNull()) return false;
    if (tjDecompress2(d.handle, data, size, image.bits(), scaledW, static_cast<int>(image.bytesPerLine()), scaledH,
                      TJPF_RGB, scaledW != width ? TJFLAG_FASTDCT : 0) != 0 &&
        tjGetErrorCode(d.handle) == TJERR_FATAL)
        return false;
    return true;
}

}  // namespace

QImage decodePicture(const QString& path, QSize fit, QSize* natural) {
    const QByteArray bytes = readFile(path);
    QImage image;
    QSize size;
    if (looksLikeJpeg(bytes) && decodeJpeg(bytes, fit, image, size)) {
        if (natural) *natural = size;
        return image;
    }
    QImageReader reader(path);
    image = reader.read();
    if (image.isNull()) invalidPicture(path);
    if (natural) *natural = image.size();
    return image;
}

}  // namespace platform
