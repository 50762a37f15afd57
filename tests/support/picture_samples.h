// Pictures for the decoder's tests, made in memory: plain ones, ones whose
// headers claim huge sizes, and ones with an EXIF orientation.
#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <cstdlib>

namespace picture_samples {

// A picture with four coloured quarters: red top-left, green top-right,
// blue bottom-left, white bottom-right.
inline QImage Quarters(int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::white);
    return image;
}

// Colours close enough for a JPEG.
inline bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

inline QByteArray encode(const QImage& image, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (progressive) writer.setProgressiveScanWrite(true);
    writer.setQuality(90);
    writer.write(image);
    return bytes;
}

inline void putBe16(QByteArray& b, qsizetype at, int v) {
    b[at] = static_cast<char>((v >> 8) & 0xFF);
    b[at + 1] = static_cast<char>(v & 0xFF);
}

inline void putLe(QByteArray& b, qsizetype at, quint32 v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A JPEG whose frame header claims w x h.
inline QByteArray jpegClaiming(int w, int h, bool progressive) {
    QByteArray b = encode(Quarters(16, 16), "jpg", progressive);
    for (qsizetype at = 2; at + 9 < b.size();) {
        const uchar m = static_cast<uchar>(b[at + 1]);
        if (m == 0xC0 || m == 0xC1 || m == 0xC2) {
            putBe16(b, at + 5, h);
            putBe16(b, at + 7, w);
            break;
        }
        at += 2 + ((static_cast<uchar>(b[at + 2]) << 8) | static_cast<uchar>(b[at + 3]));
    }
    return b;
}

// A JPEG with an EXIF segment carrying the orientation (big- or little-endian TIFF).
inline QByteArray withOrientation(const QByteArray& jpeg, int orientation, bool little = false) {
    QByteArray tiff = little ? QByteArray("II\x2A\x00\x08\x00\x00\x00", 8) : QByteArray("MM\x00\x2A\x00\x00\x00\x08", 8);
    QByteArray ifd(2 + 12 + 4, '\0');
    auto put = [&](int at, quint32 v, int n) {
        if (little) {
            putLe(ifd, at, v, n);
        } else {
            for (int i = 0; i < n; ++i) ifd[at + i] = static_cast<char>((v >> (8 * (n - 1 - i))) & 0xFF);
        }
    };
    put(0, 1, 2);         // one entry
    put(2, 0x0112, 2);    // orientation
    put(4, 3, 2);         // SHORT
    put(6, 1, 4);         // one value
    put(10, static_cast<quint32>(orientation), 2);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff + ifd;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(2, '\0');
    putBe16(segment, 2, static_cast<int>(payload.size() + 2));
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// A BMP whose header claims w x h.
inline QByteArray bmpClaiming(int w, int h) {
    QByteArray b = encode(Quarters(16, 16), "bmp");
    putLe(b, 18, static_cast<quint32>(w), 4);
    putLe(b, 22, static_cast<quint32>(h), 4);
    return b;
}

// The same 24-bit BMP stored top-down: the rows turned over, the height
// made negative.
inline QByteArray bmpTopDown(const QByteArray& bottomUp) {
    QByteArray b = bottomUp;
    const auto u32 = [&](int at) {
        return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16 | quint32(uchar(b[at + 3])) << 24;
    };
    const int offset = static_cast<int>(u32(10)), width = static_cast<int>(u32(18)), height = static_cast<int>(u32(22));
    const int stride = (width * 24 + 31) / 32 * 4;
    for (int y = 0; y < height; ++y) b.replace(offset + y * stride, stride, bottomUp.mid(offset + (height - 1 - y) * stride, stride));
    putLe(b, 22, static_cast<quint32>(-height), 4);
    return b;
}

// A one-pixel GIF whose screen and image claim w x h.
inline QByteArray gifClaiming(int w, int h) {
    QByteArray b("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF"
                 "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                 35);
    putLe(b, 6, static_cast<quint32>(w), 2);
    putLe(b, 8, static_cast<quint32>(h), 2);
    putLe(b, 24, static_cast<quint32>(w), 2);
    putLe(b, 26, static_cast<quint32>(h), 2);
    return b;
}

}  // namespace picture_samples
