// Reading pictures: JPEG through TurboJPEG, scaled while decoding where a
// smaller picture is enough; the other formats through Qt. Each decode first
// reserves the memory it will take (see pictures.h).
#include "platform/pictures.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSemaphore>
#include <QTransform>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/error.h"

namespace platform {

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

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

void openPictureFile(QFile& f, const QString& path) {
    if (!f.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path)) throw platform::Error(53, QStringLiteral("File not found: ") + path);
        throw platform::Error(75, QStringLiteral("Path/File access error: ") + path);
    }
}

// The memory of the decodes running now, in MiB.
QSemaphore& decodeMemory() {
    static QSemaphore memory(static_cast<int>(kDecodeMemoryBudget / kMiB));
    return memory;
}

// Holds a share of the decode memory while a picture is decoded; refuses a
// picture above the budget of one.
class MemoryShare {
public:
    MemoryShare(qint64 bytes, const QString& path) {
        if (bytes < 0 || bytes > kPictureMemoryBudget) invalidPicture(path);
        mib_ = static_cast<int>(std::max<qint64>(1, (bytes + kMiB - 1) / kMiB));
        decodeMemory().acquire(mib_);
    }
    ~MemoryShare() { decodeMemory().release(mib_); }
    MemoryShare(const MemoryShare&) = delete;
    MemoryShare& operator=(const MemoryShare&) = delete;

private:
    int mib_ = 0;
};

int be16(const QByteArray& b, qsizetype at) {
    return static_cast<uchar>(b[at]) << 8 | static_cast<uchar>(b[at + 1]);
}

// What the header of a JPEG says beyond its size.
struct JpegHeader {
    int orientation = 1;
    int components = 3;
    bool wholeImageBuffers = false;  // progressive, or a first scan without every component
};

int exifOrientation(const QByteArray& b, qsizetype start, qsizetype end) {
    // "Exif\0\0", then a TIFF header: byte order, 42, the offset of IFD0.
    if (end - start < 14 || b.mid(start, 6) != QByteArray("Exif\0\0", 6)) return 1;
    const qsizetype tiff = start + 6;
    const bool little = b.mid(tiff, 2) == "II";
    if (!little && b.mid(tiff, 2) != "MM") return 1;
    auto u16 = [&](qsizetype at) -> qint64 {
        if (at < tiff || at + 2 > end) return -1;
        const uchar x = static_cast<uchar>(b[at]), y = static_cast<uchar>(b[at + 1]);
        return little ? (y << 8 | x) : (x << 8 | y);
    };
    auto u32 = [&](qsizetype at) -> qint64 {
        const qint64 lo = u16(little ? at : at + 2), hi = u16(little ? at + 2 : at);
        return lo < 0 || hi < 0 ? -1 : (hi << 16 | lo);
    };
    if (u16(tiff + 2) != 42) return 1;
    const qint64 ifd = u32(tiff + 4);
    if (ifd < 8) return 1;
    const qint64 entries = u16(tiff + ifd);
    for (qint64 i = 0; i < entries; ++i) {
        const qsizetype entry = tiff + ifd + 2 + i * 12;
        if (entry + 12 > end) break;
        if (u16(entry) == 0x0112) {
            const qint64 value = u16(entry + 8);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

// Walks the markers up to the first scan.
JpegHeader readJpegHeader(const QByteArray& b) {
    JpegHeader h;
    qsizetype at = 2;
    int frameComponents = 0;
    while (at + 4 <= b.size()) {
        if (static_cast<uchar>(b[at]) != 0xFF) break;
        const uchar marker = static_cast<uchar>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9) break;
        const int length = be16(b, at + 2);
        const qsizetype body = at + 4, end = std::min<qsizetype>(b.size(), at + 2 + length);
        if (length < 2) break;
        if (marker == 0xE1 && h.orientation == 1) h.orientation = exifOrientation(b, body, end);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && body + 6 <= end) {
            frameComponents = static_cast<uchar>(b[body + 5]);
            h.components = std::max(1, frameComponents);
            if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE) h.wholeImageBuffers = true;
        }
        if (marker == 0xDA) {
            if (body < end && static_cast<uchar>(b[body]) < frameComponents) h.wholeImageBuffers = true;
            break;
        }
        at += 2 + length;
    }
    return h;
}

bool turnsSideways(int orientation) { return orientation >= 5 && orientation <= 8; }

// JPEG through TurboJPEG; false when the data is not a JPEG it can read.
bool decodeJpeg(const QString& path, const QByteArray& bytes, QSize fit, QImage& image, QSize& natural) {
    Decompressor d;
    if (!d.handle) return false;
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    if (tjDecompressHeader3(d.handle, data, size, &width, &height, &subsamp, &colorspace) != 0) return false;
    if (width <= 0 || height <= 0) return false;
    const JpegHeader header = readJpegHeader(bytes);
    const bool sideways = turnsSideways(header.orientation);
    natural = sideways ? QSize(height, width) : QSize(width, height);
    if (sideways) fit.transpose();  // the stored picture is turned later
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
    // The picture made (RGB, rows padded to 4 bytes), its turned copy, and
    // the coefficients of every component at full size (2 bytes each, in
    // blocks of 8 rounded up to the largest sampling of 2).
    const qint64 picture = ((qint64(scaledW) * 3 + 3) / 4 * 4) * scaledH;
    qint64 bytesNeeded = picture * (header.orientation != 1 ? 2 : 1);
    if (header.wholeImageBuffers)
        bytesNeeded += (qint64(width) + 15) / 16 * 16 * ((qint64(height) + 15) / 16 * 16) * header.components * 2;
    // A CMYK picture (as printers' and scanners' software writes it) is read
    // as CMYK and turned into RGB here: the library converts only colour
    // pictures into RGB.
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    if (cmyk) bytesNeeded += qint64(scaledW) * 4 * scaledH;
    MemoryShare share(bytesNeeded, path);
    image = QImage(scaledW, scaledH, QImage::Format_RGB888);
    if (image.isNull()) return false;
    const int flags = scaledW != width ? TJFLAG_FASTDCT : 0;
    if (cmyk) {
        std::vector<unsigned char> ink;
        try {
            ink.resize(static_cast<std::size_t>(scaledW) * 4 * static_cast<std::size_t>(scaledH));
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (tjDecompress2(d.handle, data, size, ink.data(), scaledW, scaledW * 4, scaledH, TJPF_CMYK, flags) != 0 &&
            tjGetErrorCode(d.handle) == TJERR_FATAL)
            return false;
        // The inks come inverted (0 = full ink), as Adobe's programs store
        // them and as other readers take them.
        for (int y = 0; y < scaledH; ++y) {
            const unsigned char* in = ink.data() + static_cast<std::size_t>(y) * scaledW * 4;
            uchar* out = image.scanLine(y);
            for (int x = 0; x < scaledW; ++x, in += 4, out += 3) {
                const int k = in[3];
                out[0] = static_cast<uchar>(in[0] * k / 255);
                out[1] = static_cast<uchar>(in[1] * k / 255);
                out[2] = static_cast<uchar>(in[2] * k / 255);
            }
        }
    } else if (tjDecompress2(d.handle, data, size, image.bits(), scaledW, static_cast<int>(image.bytesPerLine()),
                             scaledH, TJPF_RGB, flags) != 0 &&
               tjGetErrorCode(d.handle) == TJERR_FATAL) {
        return false;
    }
    image = uprightPicture(image, header.orientation);
    return true;
}

// ---- BMP, reduced while it is read ------------------------------------------------
// An uncompressed BMP asked for at a smaller size is read row by row, each
// row averaged into square blocks, so the memory taken is a few rows of the
// file and the reduced picture, never the whole picture (a camera's 4000 x
// 3000 picture takes 48 MB, and the thumbnail sheet reads several at once).
// Handled: an information header of 40 bytes or more, not compressed, 1, 4
// or 8 bits a pixel (with the colour table), 24 or 32, bottom-up or top-down.
// Anything else (RLE or bit-field compression, a file shorter than its
// header says, a row too long for a reasonable buffer) gives a null picture,
// and Qt's reader takes the file, which knows how to refuse it.

constexpr qint64 kBmpLongestRow = qint64(64) << 20;  // bytes
constexpr qint64 kBmpChunk = qint64(1) << 20;        // bytes of rows read at once

quint32 le16(const QByteArray& b, int at) {
    return static_cast<uchar>(b[at]) | static_cast<uchar>(b[at + 1]) << 8;
}
quint32 le32(const QByteArray& b, int at) { return le16(b, at) | le16(b, at + 2) << 16; }

// The picture reduced by the largest whole factor that keeps it at least as
// large as the picture fitted into fit; null when the file is not one this
// reader handles. natural receives the picture's size.
QImage readBmpReduced(QFile& f, const QString& path, QSize fit, QSize& natural) {
    if (fit.width() <= 0 || fit.height() <= 0 || !f.seek(0)) return {};
    const QByteArray head = f.read(54);
    if (head.size() < 54 || head[0] != 'B' || head[1] != 'M') return {};
    const qint64 offset = le32(head, 10);
    const qint64 infoSize = le32(head, 14);
    const qint64 width = static_cast<qint32>(le32(head, 18));
    const qint64 storedHeight = static_cast<qint32>(le32(head, 22));
    const quint32 planes = le16(head, 26), bits = le16(head, 28), compression = le32(head, 30);
    const quint32 colorsUsed = le32(head, 46);
    if (infoSize < 40 || planes != 1 || compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) return {};
    if (width <= 0 || storedHeight == 0 || storedHeight == INT32_MIN) return {};
    const bool topDown = storedHeight < 0;
    const qint64 height = std::llabs(storedHeight);
    const qint64 stride = (width * bits + 31) / 32 * 4;
    const qint64 tableAt = 14 + infoSize;
    if (stride > kBmpLongestRow || offset < tableAt || f.size() < offset + stride * height) return {};

    // The colour table of a picture of 1, 4 or 8 bits a pixel (blue, green,
    // red, unused).
    std::vector<QRgb> colors(256, qRgb(0, 0, 0));
    if (bits <= 8) {
        const qint64 count = colorsUsed == 0 ? qint64(1) << bits : colorsUsed;
        if (count > 256 || tableAt + count * 4 > offset || !f.seek(tableAt)) return {};
        const QByteArray table = f.read(count * 4);
        if (table.size() != count * 4) return {};
        for (qint64 i = 0; i < count; ++i)
            colors[i] = qRgb(static_cast<uchar>(table[i * 4 + 2]), static_cast<uchar>(table[i * 4 + 1]),
                             static_cast<uchar>(table[i * 4]));
    }

    // The whole factor: the reduced picture still covers the fitted one.
    const double scale = std::min({1.0, double(fit.width()) / width, double(fit.height()) / height});
    const qint64 fittedW = std::max<qint64>(1, static_cast<qint64>(std::ceil(width * scale)));
    const qint64 fittedH = std::max<qint64>(1, static_cast<qint64>(std::ceil(height * scale)));
    const qint64 k = std::max<qint64>(1, std::min(width / fittedW, height / fittedH));
    const qint64 outW = (width + k - 1) / k, outH = (height + k - 1) / k;
    if (outW > 32767 || outH > 32767) return {};
    // The reduced picture, the rows read at once and the sums of one row of
    // blocks.
    const qint64 rowsPerChunk = std::max<qint64>(1, kBmpChunk / stride);
    MemoryShare share(outW * outH * 4 + rowsPerChunk * stride + outW * 3 * qint64(sizeof(quint64)), path);
    QImage out(static_cast<int>(outW), static_cast<int>(outH), QImage::Format_RGB32);
    if (out.isNull()) return {};

    // Sums of blue, green and red of each block of the rows under way.
    std::vector<quint64> sums(static_cast<std::size_t>(outW) * 3, 0);
    qint64 blockRow = -1, rowsInBlock = 0;
    auto flush = [&] {
        if (blockRow < 0 || rowsInBlock == 0) return;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(static_cast<int>(blockRow)));
        for (qint64 bx = 0; bx < outW; ++bx) {
            const qint64 columns = std::min(k, width - bx * k);
            const quint64 n = static_cast<quint64>(columns * rowsInBlock);
            const quint64* s = &sums[static_cast<std::size_t>(bx) * 3];
            line[bx] = qRgb(static_cast<int>((s[2] + n / 2) / n), static_cast<int>((s[1] + n / 2) / n),
                            static_cast<int>((s[0] + n / 2) / n));
        }
        std::fill(sums.begin(), sums.end(), 0);
        rowsInBlock = 0;
    };

    if (!f.seek(offset)) return {};
    QByteArray chunk;
    for (qint64 r = 0; r < height;) {
        const qint64 rows = std::min(rowsPerChunk, height - r);
        chunk = f.read(rows * stride);
        if (chunk.size() != rows * stride) return {};
        for (qint64 i = 0; i < rows; ++i, ++r) {
            const qint64 y = topDown ? r : height - 1 - r;
            if (y / k != blockRow) {
                flush();
                blockRow = y / k;
            }
            ++rowsInBlock;
            const auto* p = reinterpret_cast<const uchar*>(chunk.constData() + i * stride);
            quint64* s = sums.data();
            for (qint64 x = 0; x < width;) {
                const qint64 end = std::min(width, x + k);
                quint64 b = 0, g = 0, red = 0;
                if (bits <= 8) {
                    for (; x < end; ++x) {
                        const int index = bits == 8   ? p[x]
                                          : bits == 4 ? (p[x >> 1] >> (x & 1 ? 0 : 4)) & 0x0F
                                                      : (p[x >> 3] >> (7 - (x & 7))) & 1;
                        const QRgb c = colors[index];
                        b += qBlue(c);
                        g += qGreen(c);
                        red += qRed(c);
                    }
                } else {
                    const int step = bits / 8;
                    for (const uchar* q = p + x * step; x < end; ++x, q += step) {
                        b += q[0];
                        g += q[1];
                        red += q[2];
                    }
                }
                s[0] += b;
                s[1] += g;
                s[2] += red;
                s += 3;
            }
        }
    }
    flush();
    natural = QSize(static_cast<int>(width), static_cast<int>(height));
    return out;
}

}  // namespace

bool withinPictureBudget(QSize size) {
    return size.isValid() && qint64(size.width()) * size.height() * 4 <= kPictureMemoryBudget;
}

int jpegOrientation(const QByteArray& bytes) { return looksLikeJpeg(bytes) ? readJpegHeader(bytes).orientation : 1; }

QImage uprightPicture(const QImage& image, int orientation) {
    switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.mirrored(true, true);
    case 4: return image.mirrored(false, true);
    case 5: return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return image.transformed(QTransform().rotate(90));
    case 7: return image.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8: return image.transformed(QTransform().rotate(270));
    default: return image;
    }
}

QImage decodePicture(const QString& path, QSize fit, QSize* natural) {
    // Only a JPEG is read whole, for its decoder; what it is shows in its
    // first bytes. A file larger than any picture within the budget (a film
    // or a disk image under a picture's name) is never read.
    QByteArray bytes;
    {
        QFile f(path);
        openPictureFile(f, path);
        bytes = f.read(4);
        if (looksLikeJpeg(bytes)) {
            if (f.size() > kPictureMemoryBudget) invalidPicture(path);
            bytes += f.readAll();
        } else if (bytes.startsWith("BM") && fit.isValid()) {
            QSize size;
            QImage image = readBmpReduced(f, path, fit, size);
            if (!image.isNull()) {
                if (natural) *natural = size;
                return image;
            }
        }
    }
    QImage image;
    QSize size;
    if (looksLikeJpeg(bytes)) {
        // A JPEG TurboJPEG reads is never handed on to Qt's reader, above the
        // budget or not.
        if (decodeJpeg(path, bytes, fit, image, size)) {
            if (natural) *natural = size;
            return image;
        }
        if (size.isValid()) invalidPicture(path);
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(static_cast<int>(kPictureMemoryBudget / kMiB));
    const QSize stored = reader.size();
    const bool turned = reader.transformation() != QImageIOHandler::TransformationNone;
    // Read whole, as 4 bytes a pixel at most, and turned in a copy.
    const qint64 bytesNeeded = stored.isValid() ? qint64(stored.width()) * stored.height() * 4 * (turned ? 2 : 1) : 0;
    MemoryShare share(bytesNeeded, path);
    image = reader.read();
    if (image.isNull()) invalidPicture(path);
    if (natural) *natural = image.size();
    return image;
}

}  // namespace platform
