// The picture class (24-bit bottom-up bitmap), the JPEG writer and picture
// decoding.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <turbojpeg.h>

#include <vector>

#include "platform/error.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/memory_meter.h"
#include "tests/support/world.h"
#include "tests/viewer/viewer_world.h"
#include "viewer/dib_section.h"
#include "viewer/jpeg_writer.h"
#include "viewer/picture_file.h"

using viewer_test::Near;
using viewer_test::Quarters;

// Follows a picture from memory to disk and back: a QImage is copied into cDIBSection, Save_jpeg
// writes it to a file, and Decode_picture or PictureData reads it again. The DibSection tests stay
// in memory, while the JpegWriterTest tests work in a test folder. Many pictures come from
// Quarters, which is red and green above, blue and white below, so a picture that is flipped,
// mirrored or has its colours swapped shows at a few pixels. Near compares colours where JPEG
// coding may have changed them a little. Failures arrive as platform::Error, and a failed save
// must leave the old file alone.
TEST(DibSection, RowLengthIsPaddedToFourBytes) {
    // Three bytes a pixel, rounded up to a multiple of four: width 1 needs 3 and gets 4, width 3
    // needs 9 and gets 12, width 4 needs 12 and gets no padding, width 5 needs 15 and gets 16.
    const long expected[] = {4, 8, 12, 12, 16};
    for (long w = 1; w <= 5; ++w) {
        SCOPED_TRACE(w);
        cDIBSection dib;
        ASSERT_TRUE(dib.Create(w, 2));
        EXPECT_EQ(dib.BytesPerScanLine(), expected[w - 1]);
        // The image size counts the padding too: width 1 with two rows gives 8 bytes, not 6.
        EXPECT_EQ(dib.header().biSizeImage, static_cast<std::uint32_t>(expected[w - 1] * 2));
        EXPECT_EQ(dib.header().biBitCount, 24);
    }
}

TEST(DibSection, ImpossibleSizesLeaveItEmpty) {
    // Nothing, a negative width, and a size whose 600000 bytes a row times 200000 rows is far more
    // than the 32-bit size field can hold. Create must answer false and leave neither a handle nor
    // pixels behind.
    for (auto [w, h] : {std::pair{0L, 0L}, {-3L, 4L}, {200000L, 200000L}}) {
        SCOPED_TRACE(w);
        cDIBSection dib;
        EXPECT_FALSE(dib.Create(w, h));
        EXPECT_EQ(dib.hdc(), 0u);
        EXPECT_EQ(dib.DIBSectionBitsPtr(), nullptr);
    }
}

TEST(DibSection, RecreatingReleasesAndClearUpKeepsTheSize) {
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(10, 10));
    ASSERT_TRUE(dib.Create(3, 7));
    EXPECT_EQ(dib.Width(), 3);
    EXPECT_EQ(dib.Height(), 7);
    // The pixels go but the width and height stay, so a size above zero does not prove that there
    // is a picture; the bits pointer does.
    dib.ClearUp();
    EXPECT_EQ(dib.DIBSectionBitsPtr(), nullptr);
    EXPECT_EQ(dib.Width(), 3);
    EXPECT_EQ(dib.Height(), 7);
}

TEST(DibSection, RowsLieBottomUpInBlueGreenRedOrder) {
    QImage image(2, 2, QImage::Format_RGB888);
    image.setPixelColor(0, 0, QColor(10, 20, 30));   // top row
    image.setPixelColor(1, 0, QColor(10, 20, 30));
    image.setPixelColor(0, 1, QColor(200, 100, 50));  // bottom row
    image.setPixelColor(1, 1, QColor(200, 100, 50));
    cDIBSection dib;
    dib.CreateFromPicture(image);
    const unsigned char* bits = dib.DIBSectionBitsPtr();
    ASSERT_NE(bits, nullptr);
    // The first row in memory is the picture's bottom row.
    EXPECT_EQ(bits[0], 50);
    EXPECT_EQ(bits[1], 100);
    EXPECT_EQ(bits[2], 200);
    // Two pixels take 6 bytes, padded to 8, so this is byte 10: the third byte, red, of the first
    // pixel in the second row, which is the top row of the picture.
    EXPECT_EQ(bits[dib.BytesPerScanLine() + 2], 10);
    // A whole copy out gives the picture back.
    QImage out(2, 2, QImage::Format_RGB888);
    out.fill(Qt::black);
    // The two -1 values stand for the whole width and height.
    dib.PaintPicture(out, 0, 0, -1, -1, 0, 0, kSrcCopy);
    EXPECT_EQ(out.convertToFormat(QImage::Format_RGB888), image);
}

// Saving a camera picture copies it whole into the picture class: the copy
// goes row by row into the class's own memory, with no second picture of the
// same size made on the way (each costs the user time as well as memory).
TEST(DibSection, CopyingALargePictureMakesNoSecondPicture) {
    // One format has its bytes in the class's own blue, green, red order and the other has them
    // the other way round; neither may need a converted copy of the picture.
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_BGR888}) {
        SCOPED_TRACE(int(format));
        QImage picture = Quarters(3000, 2000).convertToFormat(format);
        cDIBSection dib;
        // Made before the meter starts, so the class's own memory is not counted.
        ASSERT_TRUE(dib.Create(picture.width(), picture.height()));
        {
            testsupport::MemoryMeter meter(std::size_t(1) << 30);
            dib.LoadPictureBlt(picture, 0, 0, -1, -1, kSrcCopy);
            // A second picture would take 3000 x 2000 x 3, or 18 million bytes. A limit of one
            // mebibyte leaves room for small buffers but not for that. The meter ends with this
            // block, as ToImage below makes a picture of its own.
            EXPECT_LT(meter.peak(), std::size_t(1) << 20);
        }
        const QImage back = dib.ToImage();
        EXPECT_TRUE(Near(back.pixelColor(10, 10), Qt::red));
        EXPECT_TRUE(Near(back.pixelColor(2990, 10), Qt::green));
        EXPECT_TRUE(Near(back.pixelColor(10, 1990), Qt::blue));
        EXPECT_TRUE(Near(back.pixelColor(2990, 1990), Qt::white));
    }
}

TEST(DibSection, CopyFromOutsideThePictureKeepsTheBlankPart) {
    const QImage image = Quarters(20, 20);
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(20, 20));
    dib.Fill(Qt::yellow);
    // Source column is target column minus 10, and source row is target row plus 10. Target (2, 2)
    // would read (-8, 12), outside the picture, and keeps its yellow; target (12, 2) reads (2,
    // 12), in the blue quarter.
    dib.LoadPictureBlt(image, -10, 10, 20, 20, kSrcCopy);  // left half outside, then the bottom-left quarter
    const QImage out = dib.ToImage();
    EXPECT_EQ(out.pixelColor(2, 2), QColor(Qt::yellow));
    EXPECT_EQ(out.pixelColor(12, 2), QColor(Qt::blue));
}

class JpegWriterTest : public ::testing::Test {
protected:
    testsupport::World world;
    // The one file that the tests save to again and again, so that a later save has to replace an
    // earlier one.
    QString target() const { return world.path(QStringLiteral("out.jpg")); }
};

TEST_F(JpegWriterTest, WritesThePictureAtTheQuality) {
    // Widths with and without padding at the end of a row: 1 pixel takes 3 bytes in a row of 4, 4
    // pixels fill 12 exactly, and 37 take 111 in 112. Encoding with a wrong row length would slant
    // the picture.
    for (long w : {1L, 4L, 37L}) {
        SCOPED_TRACE(w);
        cDIBSection dib;
        dib.CreateFromPicture(Quarters(static_cast<int>(w), 30));
        ASSERT_TRUE(Save_jpeg(dib, target(), 90));
        const QImage back(target());
        ASSERT_EQ(back.size(), QSize(static_cast<int>(w), 30));
        EXPECT_TRUE(Near(back.pixelColor(static_cast<int>(w) - 1, 0), Qt::green));
        EXPECT_TRUE(Near(back.pixelColor(static_cast<int>(w) - 1, 29), Qt::white));
    }
    // A lower quality gives a smaller file.
    cDIBSection dib;
    // Full of fine detail, because a plain picture could come out almost equally small at both
    // qualities.
    QImage noise(300, 200, QImage::Format_RGB888);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) noise.setPixelColor(x, y, QColor((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
    dib.CreateFromPicture(noise);
    ASSERT_TRUE(Save_jpeg(dib, target(), 95));
    // Read before the next save, which writes to the same path.
    const qint64 high = QFileInfo(target()).size();
    ASSERT_TRUE(Save_jpeg(dib, target(), 20));
    EXPECT_LT(QFileInfo(target()).size(), high);
}

TEST_F(JpegWriterTest, ReplacingKeepsPermissionsAndLeavesNoTemporaryFile) {
    cDIBSection dib;
    dib.CreateFromPicture(Quarters(16, 16));
    ASSERT_TRUE(Save_jpeg(dib, target(), 80));
    QFile::setPermissions(target(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // Another shape than the first picture, so the size read back shows that the file was really
    // replaced.
    dib.CreateFromPicture(Quarters(32, 8));
    ASSERT_TRUE(Save_jpeg(dib, target(), 80));
    EXPECT_EQ(QImage(target()).size(), QSize(32, 8));
    // The mask leaves out the owner flags, which Qt reports besides the user flags, so that the
    // comparison rests on user, group and other alone.
    EXPECT_EQ(QFileInfo(target()).permissions() & (QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther | QFileDevice::WriteGroup),
              QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup);
    // Would also list a temporary file whose name starts like the target's.
    EXPECT_EQ(QDir(world.root()).entryList({QStringLiteral("out*")}, QDir::Files), QStringList{QStringLiteral("out.jpg")});
}

TEST_F(JpegWriterTest, FailuresLeaveTheTargetAsItWas) {
    cDIBSection dib;
    dib.CreateFromPicture(Quarters(16, 16));
    ASSERT_TRUE(Save_jpeg(dib, target(), 80));
    // The exact bytes, to be compared after all the failures; an equal picture size would not show
    // a damaged file.
    const QByteArray before = [&] { QFile f(target()); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    // A read-only file is not replaced.
    QFile::setPermissions(target(), QFileDevice::ReadOwner | QFileDevice::ReadUser);
    cDIBSection other;
    other.CreateFromPicture(Quarters(8, 8));
    EXPECT_THROW(Save_jpeg(other, target(), 80), platform::Error);
    // Writing is allowed again, so the errors that follow come from their own causes and not from
    // the read-only file.
    QFile::setPermissions(target(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // An empty picture is an error of the encoder, named as such.
    cDIBSection empty;
    // Caught by hand, as the number and the text of the error are checked and not just its type.
    // The failure line after the call is reached if nothing was thrown.
    try {
        Save_jpeg(empty, target(), 80);
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), kErrJpegWriter);
        EXPECT_FALSE(e.description().contains(QLatin1String("IJL")));
    }
    // A folder that does not exist.
    EXPECT_THROW(Save_jpeg(other, world.path(QStringLiteral("no/such/x.jpg")), 80), platform::Error);

    QFile f(target());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(JpegWriterTest, AFullDiskNamesTheWriteErrorAndKeepsTheOldFile) {
    cDIBSection dib;
    dib.CreateFromPicture(Quarters(16, 16));
    ASSERT_TRUE(Save_jpeg(dib, target(), 80));
    const QByteArray before = [&] { QFile f(target()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    QImage noise(400, 300, QImage::Format_RGB888);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) noise.setPixelColor(x, y, QColor((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
    cDIBSection big;
    big.CreateFromPicture(noise);
    try {
        // Allows just 100 bytes more than the old small file, which the detailed picture at
        // quality 95 exceeds by far. The limit ends with the try block, before the handler runs
        // and before the files are read again.
        testsupport::FileSizeLimit full(before.size() + 100);
        Save_jpeg(big, target(), 95);
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), kErrJpegWriter);
        // The user must be told why the write failed, not that it was canceled. Two wordings are
        // accepted below, one for a file that is too large and one for lack of space.
        EXPECT_FALSE(e.description().contains(QLatin1String("canceled"), Qt::CaseInsensitive)) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QLatin1String("too large"), Qt::CaseInsensitive) ||
                    e.description().contains(QLatin1String("space"), Qt::CaseInsensitive))
            << e.description().toStdString();
    }
    QFile f(target());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(world.root()).entryList({QStringLiteral("out*")}, QDir::Files), QStringList{QStringLiteral("out.jpg")});
}

TEST_F(JpegWriterTest, DecodingScalesJpegsDownToTheShownSizeOnly) {
    const QString path = world.path(QStringLiteral("big.jpg"));
    ASSERT_TRUE(Quarters(1600, 1200).save(path, "JPG", 90));
    QSize natural;
    const QImage small = Decode_picture(path, QSize(400, 400), &natural);
    EXPECT_EQ(natural, QSize(1600, 1200));
    // The decoder may stop at a size between the wanted and the natural one, as long as the result
    // is not narrower than wanted. A quarter of 1600 x 1200, for example, is 400 x 300. The
    // natural size is reported unscaled.
    EXPECT_GE(small.width(), 400);
    EXPECT_LT(small.width(), 1600);
    EXPECT_EQ(Decode_picture(path).size(), QSize(1600, 1200));
    // The whole picture is decoded once it is needed.
    auto picture = PictureData::load(path, QSize(400, 300));
    // Loaded for a small view, the object must still give all the pixels when asked for them.
    EXPECT_EQ(picture->full().size(), QSize(1600, 1200));

    // Other formats and broken files.
    const QString gif = world.path(QStringLiteral("x.bmp"));
    ASSERT_TRUE(Quarters(30, 20).save(gif, "BMP"));
    EXPECT_EQ(Decode_picture(gif).size(), QSize(30, 20));
    const QString broken = world.path(QStringLiteral("broken-x.jpg"));
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // Starts with the bytes of a JPEG, so a look at the beginning accepts it and the failure has
    // to come from the decoding itself.
    b.write("\xFF\xD8\xFF not really a picture");
    b.close();
    EXPECT_THROW(Decode_picture(broken), platform::Error);
    EXPECT_THROW(Decode_picture(world.path(QStringLiteral("missing.jpg"))), platform::Error);
}

// A CMYK JPEG as Adobe's programs write it (inks inverted, YCCK inside).
static QByteArray CmykJpeg(const QImage& rgb) {
    // Fixes the byte order, so that the three bytes of a pixel below are red, green and blue.
    const QImage image = rgb.convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> ink(static_cast<std::size_t>(image.width()) * image.height() * 4);
    for (int y = 0; y < image.height(); ++y) {
        // Fetched anew for each row, because QImage pads its rows to four bytes while the ink rows
        // lie close together.
        const uchar* in = image.constScanLine(y);
        unsigned char* out = ink.data() + static_cast<std::size_t>(y) * image.width() * 4;
        for (int x = 0; x < image.width(); ++x, in += 3, out += 4) {
            // Black is what the brightest channel lacks, and each ink is what its channel lacks
            // beyond that. All are stored inverted, 255 meaning no ink. For (200, 100, 50) black
            // is 55 and the inks are 0, 100 and 150, stored as 255, 155, 105 and 200.
            const int k = 255 - std::max({in[0], in[1], in[2]});
            for (int c = 0; c < 3; ++c) out[c] = static_cast<unsigned char>(255 - std::max(0, 255 - in[c] - k));
            out[3] = static_cast<unsigned char>(255 - k);
        }
    }
    tjhandle h = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // With a null pointer and size 0 the library allocates the output itself, hence the tjFree
    // after the bytes were copied. The 0 after the width means rows without padding. An error
    // gives an empty array, which the caller checks.
    const int rc = tjCompress2(h, ink.data(), image.width(), 0, image.height(), TJPF_CMYK, &jpeg, &size, TJSAMP_444, 90, 0);
    QByteArray bytes = rc == 0 ? QByteArray(reinterpret_cast<const char*>(jpeg), static_cast<qsizetype>(size)) : QByteArray();
    tjFree(jpeg);
    tjDestroy(h);
    return bytes;
}

TEST_F(JpegWriterTest, CmykJpegsShowInTheirColours) {
    const QString path = world.path(QStringLiteral("print.jpg"));
    const QByteArray bytes = CmykJpeg(Quarters(800, 600));
    ASSERT_FALSE(bytes.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // An empty size asks for the whole picture and 100 x 100 for a reduced one, so both ways of
    // decoding have to convert the inks.
    for (const QSize fit : {QSize(), QSize(100, 100)}) {
        SCOPED_TRACE(fit.width());
        QSize natural;
        const QImage image = Decode_picture(path, fit, &natural);
        EXPECT_EQ(natural, QSize(800, 600));
        ASSERT_FALSE(image.isNull());
        const int w = image.width(), h = image.height();
        // Points in the middle of each quarter, away from the borders where scaling mixes colours.
        // These four colours use no black ink, stored as 255; read without inverting, that would
        // be full black and darken them all.
        EXPECT_TRUE(Near(image.pixelColor(w / 4, h / 4), Qt::red));
        EXPECT_TRUE(Near(image.pixelColor(3 * w / 4, h / 4), Qt::green));
        EXPECT_TRUE(Near(image.pixelColor(w / 4, 3 * h / 4), Qt::blue));
        EXPECT_TRUE(Near(image.pixelColor(3 * w / 4, 3 * h / 4), Qt::white));
    }
}

TEST_F(JpegWriterTest, FolderListHoldsPicturesSortedWithoutRegardToCase) {
    QDir().mkpath(world.path(QStringLiteral("f")));
    // The files are created empty, so the list must go by the name's ending, in either case;
    // notes.txt and e.png are left out. A sort that minds case would put C.gif before a.jpg.
    for (const char* n : {"b.JPG", "a.jpg", "C.gif", "notes.txt", "d.bmp", "e.png"})
        QFile(world.path(QStringLiteral("f/") + QLatin1String(n))).open(QIODevice::WriteOnly);
    QStringList names;
    for (const QString& p : Picture_folder_list(world.path(QStringLiteral("f")))) names << QFileInfo(p).fileName();
    EXPECT_EQ(names, (QStringList{"a.jpg", "b.JPG", "C.gif", "d.bmp"}));
}
