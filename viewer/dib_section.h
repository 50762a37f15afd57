#pragma once
// A 24-bit bitmap in memory: rows stored bottom-up (the last row of the
// picture first), three bytes per pixel in blue, green, red order, each row
// padded with zeros to a multiple of four bytes. Pictures are copied into it
// and out of it by rectangle; the JPEG writer reads its pixel memory in place.
//
// A drawing surface here is a QImage: the surface of a DIB is its pixel
// memory, and a transfer to or from another surface is a rectangle copy.

#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <memory>

// The picture description kept with the pixels.
struct BitmapInfoHeader {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // positive: rows bottom-up
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
};

// The raster operation every caller uses: a plain copy of the source.
inline constexpr long kSrcCopy = 13369376;

class cDIBSection {
public:
    cDIBSection() = default;
    ~cDIBSection() { ClearUp(); }
    cDIBSection(const cDIBSection&) = delete;
    cDIBSection& operator=(const cDIBSection&) = delete;

    // Fills the header for a 24-bit picture of that size and makes the pixel
    // memory (zeroed); hDib receives its handle. False when it cannot be made.
    bool CreateDIB(const QImage* lhDC, long lWidth, long lHeight, std::uintptr_t& hDib);
    // A new, blank picture of that size; false (and empty) when it cannot be made.
    bool Create(long lWidth, long lHeight);
    // A copy of the picture, at its size; empty when the picture is.
    void CreateFromPicture(const QImage& picThis);
    long BytesPerScanLine() const;
    long Width() const { return header_.biWidth; }
    long Height() const { return header_.biHeight; }
    // Copies from the surface at (lSrcLeft, lSrcTop) into this picture at
    // (0, 0); a width or height below 0 stands for this picture's own.
    void LoadPictureBlt(const QImage& lhDC, long lSrcLeft = 0, long lSrcTop = 0, long lSrcWidth = -1,
                        long lSrcHeight = -1, long eRop = kSrcCopy);
    // Copies from this picture at (lSrcLeft, lSrcTop) to the surface at
    // (lDestLeft, lDestTop), lDestWidth x lDestHeight pixels (below 0: this
    // picture's own). The surface must be a picture of 24 or 32 bits.
    void PaintPicture(QImage& lhDC, long lDestLeft = 0, long lDestTop = 0, long lDestWidth = -1,
                      long lDestHeight = -1, long lSrcLeft = 0, long lSrcTop = 0, long eRop = kSrcCopy) const;
    // The surface handle: not 0 while a picture exists.
    std::uintptr_t hdc() const { return reinterpret_cast<std::uintptr_t>(bits_.get()); }
    // The first byte of the pixel memory (the bottom row); null when none.
    unsigned char* DIBSectionBitsPtr() const { return bits_.get(); }
    void ClearUp();

    // The picture as an ordinary top-down image (a copy).
    QImage ToImage() const;
    // Fills the whole picture with one colour.
    void Fill(const QColor& color);

    const BitmapInfoHeader& header() const { return header_; }

private:
    unsigned char* rowPtr(long y) const;  // row y of the picture, counted from the top
    // The picture's memory comes zeroed from the system (calloc), not
    // written over once more.
    struct FreeBits {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    BitmapInfoHeader header_;
    std::unique_ptr<unsigned char[], FreeBits> bits_;
};
