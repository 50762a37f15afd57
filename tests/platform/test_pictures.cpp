// Reading pictures: memory stays bounded whatever a header claims, and
// pictures come out upright as their EXIF orientation says.
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/pictures.h"
#include "tests/support/memory_meter.h"
#include "tests/support/picture_samples.h"
#include "tests/support/world.h"

using namespace picture_samples;

namespace {

QString write(testsupport::World& w, const QString& name, const QByteArray& bytes) {
    const QString path = w.path(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

constexpr std::size_t kGiB = std::size_t(1) << 30;

}  // namespace

// A tiny file whose header claims 60000 x 60000 pixels is refused as not a
// picture before anything of its size is made, on every road: whole (the
// picture window, the random item window) and fitted (thumbnails, storm).
TEST(Pictures, HugeHeadersAreRefusedBeforeDecoding) {
    testsupport::World w;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"progressive-60000.jpg", jpegClaiming(60000, 60000, true)},
        {"progressive-65500x20.jpg", jpegClaiming(65500, 30000, true)},
        {"baseline-60000.jpg", jpegClaiming(60000, 60000, false)},
        {"bmp-60000.bmp", bmpClaiming(60000, 60000)},
        {"gif-60000.gif", gifClaiming(60000, 60000)},
        {"named [*?'] 60000.jpg", jpegClaiming(60000, 60000, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(w, QString::fromUtf8(c.name), c.bytes);
        testsupport::MemoryMeter meter(kGiB);
        try {
            platform::decodePicture(path);
            ADD_FAILURE() << "decoded whole";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.number(), platform::kErrInvalidPicture);
        }
        const bool baseline = QByteArray(c.name).startsWith("baseline");
        // Fitted: a baseline JPEG may still be read at 1/8 of its size, which
        // stays within the budget; the others never.
        try {
            QSize natural;
            const QImage small = platform::decodePicture(path, QSize(170, 170), &natural);
            EXPECT_TRUE(baseline) << "decoded " << small.width() << "x" << small.height();
            EXPECT_EQ(natural, QSize(60000, 60000));
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.number(), platform::kErrInvalidPicture);
        }
        EXPECT_LE(meter.peak(), std::size_t(platform::kPictureMemoryBudget) + (std::size_t(16) << 20));
    }
}

// A file far larger than any picture the budget allows, under a picture's
// name (a film, a disk image; here sparse, so it costs no disk), is refused
// without being read: the window or the thumbnail that meets it neither
// waits for it nor takes its size in memory.
TEST(Pictures, FilesLargerThanAnyPictureAreNotReadIntoMemory) {
    testsupport::World w;
    const qint64 size = qint64(3) << 29;  // 1.5 GiB
    const struct {
        const char* name;
        QByteArray start;
    } cases[] = {
        {"film.jpg", encode(Quarters(16, 16), "jpg")},  // a JPEG's header, then a film's worth of bytes
        {"disk image.bmp", QByteArray()},
        {"zeros.gif", QByteArray("GIF89a")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(w, QString::fromUtf8(c.name), c.start);
        ASSERT_TRUE(QFile::resize(path, size));
        testsupport::MemoryMeter meter(kGiB);
        for (const QSize fit : {QSize(), QSize(170, 170)}) {
            try {
                platform::decodePicture(path, fit);
                ADD_FAILURE() << "decoded";
            } catch (const platform::Error& e) {
                EXPECT_EQ(e.number(), platform::kErrInvalidPicture);
            }
        }
        EXPECT_LE(meter.peak(), std::size_t(16) << 20);
        QFile::remove(path);
    }
}

TEST(Pictures, PicturesWithinTheBudgetStillDecode) {
    testsupport::World w;
    const QString progressive = write(w, "p.jpg", encode(Quarters(1600, 1200), "jpg", true));
    QSize natural;
    EXPECT_EQ(platform::decodePicture(progressive, {}, &natural).size(), QSize(1600, 1200));
    const QImage small = platform::decodePicture(progressive, QSize(200, 200), &natural);
    EXPECT_EQ(natural, QSize(1600, 1200));
    EXPECT_LT(small.width(), 1600);
    EXPECT_EQ(platform::decodePicture(write(w, "b.bmp", encode(Quarters(300, 200), "bmp"))).size(), QSize(300, 200));
    EXPECT_EQ(platform::decodePicture(write(w, "g.gif", gifClaiming(3, 2))).size(), QSize(3, 2));
    EXPECT_TRUE(platform::withinPictureBudget(QSize(8000, 6000)));
    EXPECT_FALSE(platform::withinPictureBudget(QSize(60000, 60000)));
}

// Each EXIF orientation, in either byte order, read whole and fitted, comes
// out as Qt's own reader turns it (which is what desktop viewers show).
TEST(Pictures, ExifOrientationTurnsThePictureUpright) {
    testsupport::World w;
    const QByteArray plain = encode(Quarters(64, 32), "jpg");
    for (bool little : {false, true}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(QStringLiteral("orientation %1%2").arg(orientation).arg(little ? " II" : " MM").toStdString());
            const QByteArray bytes = withOrientation(plain, orientation, little);
            EXPECT_EQ(platform::jpegOrientation(bytes), orientation);
            const QString path = write(w, QStringLiteral("o.jpg"), bytes);
            QImageReader reader(path);
            reader.setAutoTransform(true);
            const QImage expected = reader.read();
            ASSERT_FALSE(expected.isNull());
            const QSize upright = orientation >= 5 ? QSize(32, 64) : QSize(64, 32);
            ASSERT_EQ(expected.size(), upright);
            QSize natural;
            const QImage whole = platform::decodePicture(path, {}, &natural);
            EXPECT_EQ(natural, upright);
            ASSERT_EQ(whole.size(), upright);
            const QImage fitted = platform::decodePicture(path, QSize(upright.width() / 2, upright.height() / 2), &natural);
            EXPECT_EQ(natural, upright);
            EXPECT_EQ(fitted.width() > fitted.height(), upright.width() > upright.height());
            for (const QPointF corner : {QPointF(0.1, 0.1), QPointF(0.9, 0.1), QPointF(0.1, 0.9), QPointF(0.9, 0.9)}) {
                const QColor want = expected.pixelColor(int(corner.x() * upright.width()), int(corner.y() * upright.height()));
                EXPECT_TRUE(Near(whole.pixelColor(int(corner.x() * upright.width()), int(corner.y() * upright.height())), want));
                EXPECT_TRUE(Near(fitted.pixelColor(int(corner.x() * fitted.width()), int(corner.y() * fitted.height())), want));
            }
        }
    }
    // A damaged EXIF segment leaves the picture as stored.
    // (Bytes 12 on: the TIFF header, its IFD0 offset at 16, IFD0's count at 20.)
    for (int at : {14, 16, 20}) {
        SCOPED_TRACE(at);
        QByteArray broken = withOrientation(plain, 6);
        broken[at] = '\x7F';
        broken[at + 1] = '\xFF';
        const int orientation = platform::jpegOrientation(broken);
        EXPECT_TRUE(orientation == 1 || orientation == 6);
        const QSize size = platform::decodePicture(write(w, QStringLiteral("b.jpg"), broken)).size();
        EXPECT_EQ(size, orientation == 6 ? QSize(32, 64) : QSize(64, 32));
    }
    EXPECT_EQ(platform::jpegOrientation(withOrientation(plain, 9)), 1);
}

// A camera-sized BMP asked for at a thumbnail's size (the thumbnail sheet,
// the storm, a picture window fitted to the screen) is read row by row and
// reduced as it is read, never held whole, in each of the layouts a BMP
// stores its pixels in, and comes out the right way up.
TEST(Pictures, CameraSizedBmpsFittedAreReducedWhileRead) {
    testsupport::World w;
    const QImage quarters = Quarters(3000, 2000);
    const QByteArray colour = encode(quarters, "bmp");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"bottom-up.bmp", colour},
        {"top-down.bmp", bmpTopDown(colour)},
        {"indexed.bmp", encode(quarters.convertToFormat(QImage::Format_Indexed8), "bmp")},
        {"32 bits.bmp", encode(quarters.convertToFormat(QImage::Format_RGB32), "bmp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(w, QString::fromUtf8(c.name), c.bytes);
        QSize natural;
        QImage small;
        {
            testsupport::MemoryMeter meter(kGiB);
            small = platform::decodePicture(path, QSize(114, 114), &natural);
            // Whole, the picture alone would take 3000 x 2000 x 4 bytes, 24 MB.
            EXPECT_LT(meter.peak(), std::size_t(4) << 20);
        }
        EXPECT_EQ(natural, QSize(3000, 2000));
        EXPECT_GE(small.width(), 114);
        EXPECT_LT(small.width(), 3000 / 2);
        EXPECT_EQ(small.width() * 2 / small.height(), 3);
        const int sw = small.width(), sh = small.height();
        EXPECT_TRUE(Near(small.pixelColor(sw / 4, sh / 4), Qt::red));
        EXPECT_TRUE(Near(small.pixelColor(3 * sw / 4, sh / 4), Qt::green));
        EXPECT_TRUE(Near(small.pixelColor(sw / 4, 3 * sh / 4), Qt::blue));
        EXPECT_TRUE(Near(small.pixelColor(3 * sw / 4, 3 * sh / 4), Qt::white));
    }
}

// BMPs the row-by-row reading does not take (compressed, damaged, a header
// that lies) go to the ordinary reading, which shows what they hold or
// refuses them as not a picture; the memory stays bounded either way.
TEST(Pictures, BmpsTheRowReadingRefusesAreReadTheOrdinaryWay) {
    testsupport::World w;
    const QByteArray small = encode(Quarters(300, 200), "bmp");
    QByteArray rle = small;
    putLe(rle, 30, 1, 4);
    QByteArray lowest = small;
    putLe(lowest, 22, 0x80000000u, 4);
    QByteArray colours = encode(Quarters(300, 200).convertToFormat(QImage::Format_Indexed8), "bmp");
    putLe(colours, 46, 300, 4);
    QByteArray inside = small;
    putLe(inside, 10, 20, 4);  // the pixels claimed to start inside the header
    QByteArray shortHeader = small;
    putLe(shortHeader, 14, 12, 4);
    const struct {
        const char* name;
        QByteArray bytes;
        bool decodes;
    } cases[] = {
        {"claims 60000.bmp", bmpClaiming(60000, 60000), false},
        {"claims 65535 x 1.bmp", bmpClaiming(65535, 1), false},
        {"cut off.bmp", small.left(small.size() / 2), true},
        {"header only.bmp", small.left(54), false},
        {"rle.bmp", rle, false},
        {"lowest height.bmp", lowest, false},
        {"300 colours.bmp", colours, false},
        {"pixels inside the header.bmp", inside, false},
        {"short header.bmp", shortHeader, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(w, QString::fromUtf8(c.name), c.bytes);
        testsupport::MemoryMeter meter(kGiB);
        for (const QSize fit : {QSize(114, 114), QSize()}) {
            try {
                QSize natural;
                const QImage image = platform::decodePicture(path, fit, &natural);
                EXPECT_FALSE(image.isNull());
                if (c.decodes) {
                    EXPECT_EQ(natural, QSize(300, 200));
                }
            } catch (const platform::Error& e) {
                EXPECT_FALSE(c.decodes);
                EXPECT_EQ(e.number(), platform::kErrInvalidPicture);
            }
        }
        EXPECT_LE(meter.peak(), std::size_t(16) << 20);
    }
}
