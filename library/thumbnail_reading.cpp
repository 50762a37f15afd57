// Reading an uncompressed BMP reduced, row by row (see thumbnail_reading.h).
#include "library/thumbnail_reading.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr qint64 kLongestRow = qint64(64) << 20;  // bytes; longer rows go to the ordinary reader
constexpr qint64 kChunk = qint64(1) << 20;        // bytes of rows read at once

// Little-endian: the bytes 36 04 give 0x0436, or 1078. The casts to uchar keep a byte of 0x80 or
// more from being sign-extended into the upper bits.
quint32 u16(const QByteArray& b, int at) {
    return static_cast<uchar>(b[at]) | static_cast<uchar>(b[at + 1]) << 8;
}
quint32 u32(const QByteArray& b, int at) { return u16(b, at) | u16(b, at + 2) << 16; }

}  // namespace

QImage Read_bmp_reduced(const QString& path, QSize fit, QSize* natural) {
    if (fit.width() <= 0 || fit.height() <= 0) return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = f.read(54);
    if (head.size() < 54 || head[0] != 'B' || head[1] != 'M') return {};
    const qint64 offset = u32(head, 10);
    const qint64 infoSize = u32(head, 14);
    const qint64 width = static_cast<qint32>(u32(head, 18));
    const qint64 storedHeight = static_cast<qint32>(u32(head, 22));
    const quint32 planes = u16(head, 26), bits = u16(head, 28), compression = u32(head, 30);
    const quint32 colorsUsed = u32(head, 46);
    if (infoSize < 40 || planes != 1 || compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) return {};
    // A height of INT32_MIN is refused because its absolute value, 2147483648, would not fit the
    // int handed back in natural.
    if (width <= 0 || storedHeight == 0 || storedHeight == INT32_MIN) return {};
    const bool topDown = storedHeight < 0;
    const qint64 height = std::llabs(storedHeight);
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, and (120 + 31)
    // / 32 * 4 gives 16.
    const qint64 stride = (width * bits + 31) / 32 * 4;
    const qint64 tableAt = 14 + infoSize;
    // The stride is tested first: with it bounded, stride * height stays far inside 64 bits.
    if (stride > kLongestRow || offset < tableAt || f.size() < offset + stride * height) return {};

    // The colour table of a picture of 1, 4 or 8 bits a pixel (blue, green,
    // red, unused).
    std::vector<QRgb> colors(256, qRgb(0, 0, 0));
    // The vector has 256 entries however short the table is, so a pixel whose index lies beyond
    // the table reads black and not foreign memory.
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
    // For 1000 x 700 into 300 x 300 the scale is 0.3 and the fitted size 300 x 210, so k is 3.
    // Rounding up then gives 334 x 234 blocks; the last column of blocks is one pixel wide.
    const qint64 k = std::max<qint64>(1, std::min(width / fittedW, height / fittedH));
    const qint64 outW = (width + k - 1) / k, outH = (height + k - 1) / k;
    if (outW > 32767 || outH > 32767) return {};
    QImage out(static_cast<int>(outW), static_cast<int>(outH), QImage::Format_RGB32);
    if (out.isNull()) return {};

    // Sums of blue, green and red of each block of the rows under way.
    std::vector<quint64> sums(static_cast<std::size_t>(outW) * 3, 0);
    qint64 blockRow = -1, rowsInBlock = 0;
    // Writes the averages of the finished block row and clears the sums for the next one. n counts
    // the pixels really added, so narrower blocks at the edges are not darkened, and n / 2 rounds
    // to the nearest: a sum of 11 over 4 pixels gives 3.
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
    // At least one row, even when a row is longer than the chunk. Rows of 12000 bytes are read 87
    // at a time.
    const qint64 rowsPerChunk = std::max<qint64>(1, kChunk / stride);
    QByteArray chunk;
    for (qint64 r = 0; r < height;) {
        const qint64 rows = std::min(rowsPerChunk, height - r);
        chunk = f.read(rows * stride);
        if (chunk.size() != rows * stride) return {};
        for (qint64 i = 0; i < rows; ++i, ++r) {
            const qint64 y = topDown ? r : height - 1 - r;
            // y moves by one row at a time, up or down, so the rows of a block arrive together and
            // a change of block means the previous one is complete. Stored bottom-up, 700 rows
            // with k = 3 begin with block 233, which holds one row.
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
                        // The leftmost pixel sits in the highest bits: a 4-bit byte 0x3A gives
                        // index 3, then 10.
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
    // No later row follows the last block to trigger its writing, so it is written here.
    flush();
    if (natural) *natural = QSize(static_cast<int>(width), static_cast<int>(height));
    return out;
}
