/*
 * Keeps a 24-bit picture in one block of memory and copies rectangles between it and QImage
 * surfaces. Create or CreateFromPicture makes the block; the copying, filling and exporting
 * methods do nothing, or give an empty image, until it exists. rowPtr turns rows counted from the
 * top into the bottom-up storage, and the copies go row by row because the two sides may pad their
 * rows differently. Rectangles are clipped to both pictures and never scaled.
 */
#include "viewer/dib_section.h"

#include <QColor>
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {
// The largest picture memory made: 1 GiB.
constexpr std::uint64_t kMaxBytes = std::uint64_t(1) << 30;

// Adds 3 and clears the two lowest bits to round up to a multiple of four: 5 pixels are 15 bytes,
// 18 after adding, 16 after clearing; 4 pixels stay at 12.
std::uint64_t rowBytes(long width) {
    return (std::uint64_t(width) * 3 + 3) & ~std::uint64_t(3);
}
}  // namespace

// The header is written before the size is checked, so after a failure it still describes the
// requested size, with biSizeImage 0 if the size was refused. Success is told by the return value
// and a non-zero hDib.
bool cDIBSection::CreateDIB(const QImage*, long lWidth, long lHeight, std::uintptr_t& hDib) {
    hDib = 0;
    header_ = {};
    header_.biSize = 40;
    header_.biWidth = static_cast<std::int32_t>(std::clamp<long>(lWidth, 0, std::numeric_limits<std::int32_t>::max()));
    header_.biHeight = static_cast<std::int32_t>(std::clamp<long>(lHeight, 0, std::numeric_limits<std::int32_t>::max()));
    header_.biPlanes = 1;
    header_.biBitCount = 24;
    header_.biCompression = 0;
    if (lWidth <= 0 || lHeight <= 0) return false;
    const std::uint64_t bytes = rowBytes(lWidth) * std::uint64_t(lHeight);
    // For example, 20000 x 20000 pixels need 1,200,000,000 bytes and are refused. The limit also
    // makes the size fit the 32-bit header field.
    if (bytes > kMaxBytes) return false;
    header_.biSizeImage = static_cast<std::uint32_t>(bytes);
    bits_.reset(static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(bytes), 1)));
    if (!bits_) return false;
    hDib = reinterpret_cast<std::uintptr_t>(bits_.get());
    return true;
}

bool cDIBSection::Create(long lWidth, long lHeight) {
    // The old pixels go first, because CreateDIB rewrites the header before it can refuse, and
    // they must not be left under a new size.
    ClearUp();
    std::uintptr_t dib = 0;
    if (CreateDIB(nullptr, lWidth, lHeight, dib)) return true;
    bits_.reset();
    return false;
}

void cDIBSection::CreateFromPicture(const QImage& picThis) {
    if (picThis.isNull()) {
        ClearUp();
        return;
    }
    if (!Create(picThis.width(), picThis.height())) return;
    // The -1 values stand for the full width and height just created, so the whole picture is
    // copied.
    LoadPictureBlt(picThis, 0, 0, -1, -1, kSrcCopy);
}

long cDIBSection::BytesPerScanLine() const {
    return static_cast<long>(rowBytes(header_.biWidth));
}

// Row 0 of a picture 3 rows high starts two rows into the memory. y is not checked: callers must
// keep it from 0 to height - 1 and have a picture.
unsigned char* cDIBSection::rowPtr(long y) const {
    return bits_.get() + std::uint64_t(header_.biHeight - 1 - y) * rowBytes(header_.biWidth);
}

void cDIBSection::LoadPictureBlt(const QImage& lhDC, long lSrcLeft, long lSrcTop, long lSrcWidth, long lSrcHeight,
                                 long) {
    if (!bits_ || lhDC.isNull()) return;
    if (lSrcWidth < 0) lSrcWidth = Width();
    if (lSrcHeight < 0) lSrcHeight = Height();
    const long w = std::min(lSrcWidth, Width());
    const long h = std::min(lSrcHeight, Height());
    // Only the part that lies on both pictures is copied.
    const long x0 = std::max(0L, -lSrcLeft), y0 = std::max(0L, -lSrcTop);
    // All bounds count in this picture's columns and rows. With lSrcLeft = -10, a source 60 wide
    // and a width of 100, x0 is 10 and x1 is min(100, 70): columns 10 to 69 receive source columns
    // 0 to 59, and the rest keep what they held.
    const long x1 = std::min(w, static_cast<long>(lhDC.width()) - lSrcLeft);
    const long y1 = std::min(h, static_cast<long>(lhDC.height()) - lSrcTop);
    if (x0 >= x1 || y0 >= y1) return;
    // The rows go straight into the picture's memory: blue, green, red as
    // they lie, or red and blue exchanged on the way. Other formats are
    // turned into that order first.
    const bool rgb = lhDC.format() == QImage::Format_RGB888;
    const QImage converted = rgb || lhDC.format() == QImage::Format_BGR888
                                 ? QImage()
                                 : lhDC.convertToFormat(QImage::Format_BGR888);
    const QImage& src = converted.isNull() ? lhDC : converted;
    const std::size_t n = std::size_t(x1 - x0);
    for (long y = y0; y < y1; ++y) {
        const uchar* from = src.constScanLine(static_cast<int>(lSrcTop + y)) + (lSrcLeft + x0) * 3;
        uchar* to = rowPtr(y) + x0 * 3;
        if (!rgb) {
            std::memcpy(to, from, n * 3);
            continue;
        }
        for (std::size_t x = 0; x < n; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
}

void cDIBSection::PaintPicture(QImage& lhDC, long lDestLeft, long lDestTop, long lDestWidth, long lDestHeight,
                               long lSrcLeft, long lSrcTop, long) const {
    if (!bits_ || lhDC.isNull()) return;
    if (lDestWidth < 0) lDestWidth = Width();
    if (lDestHeight < 0) lDestHeight = Height();
    // The caller's own image is replaced by the converted one, so its format may differ after the
    // call.
    if (lhDC.format() != QImage::Format_BGR888) lhDC = lhDC.convertToFormat(QImage::Format_BGR888);
    for (long y = 0; y < lDestHeight; ++y) {
        const long sy = lSrcTop + y, dy = lDestTop + y;
        if (sy < 0 || sy >= Height() || dy < 0 || dy >= lhDC.height()) continue;
        // Counts columns within the rectangle. With lDestLeft = -5, a width of 20 on both sides of
        // the copy and a surface 10 wide, x0 is 5 and x1 is 15: ten pixels go from source column 5
        // to surface column 0.
        const long x0 = std::max({0L, -lSrcLeft, -lDestLeft});
        const long x1 = std::min({lDestWidth, Width() - lSrcLeft, static_cast<long>(lhDC.width()) - lDestLeft});
        if (x0 >= x1) continue;
        std::memcpy(lhDC.scanLine(static_cast<int>(dy)) + (lDestLeft + x0) * 3, rowPtr(sy) + (lSrcLeft + x0) * 3,
                    std::size_t(x1 - x0) * 3);
    }
}

// Frees only the pixels. The header stays, so Width and Height still give the last size; whether a
// picture exists is told by hdc or DIBSectionBitsPtr.
void cDIBSection::ClearUp() {
    bits_.reset();
}

QImage cDIBSection::ToImage() const {
    if (!bits_) return {};
    QImage image(static_cast<int>(Width()), static_cast<int>(Height()), QImage::Format_BGR888);
    // rowPtr turns the rows the right way up. Only the pixel bytes are copied, as the image has
    // its own row padding.
    for (long y = 0; y < Height(); ++y)
        std::memcpy(image.scanLine(static_cast<int>(y)), rowPtr(y), std::size_t(Width()) * 3);
    return image;
}

void cDIBSection::Fill(const QColor& color) {
    if (!bits_) return;
    const uchar b = static_cast<uchar>(color.blue()), g = static_cast<uchar>(color.green()),
                r = static_cast<uchar>(color.red());
    // One row is filled, the others are copies of it.
    uchar* first = rowPtr(0);
    for (long x = 0; x < Width(); ++x) {
        first[x * 3] = b;
        first[x * 3 + 1] = g;
        first[x * 3 + 2] = r;
    }
    // Copies pixel bytes without the padding, which stays zero as allocated.
    for (long y = 1; y < Height(); ++y) std::memcpy(rowPtr(y), first, std::size_t(Width()) * 3);
}
