// The picture decoder: any bytes as a picture file, read whole and fitted
// into a thumbnail. It decodes or refuses (error 481 and the like), and the
// heap it takes is bounded by the pixels it gives back: at most 24 bytes for
// each (the picture, a turned copy, the coefficients of a progressive file)
// over a fixed allowance, and never more than the budget of one picture.
#include <QFile>

#include "platform/error.h"
#include "platform/pictures.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/memory_meter.h"

namespace {

constexpr std::size_t kAllowance = std::size_t(16) << 20;

void decodeMeasured(const QString& path, QSize fit) {
    std::size_t pixels = 0;
    std::size_t peak = 0;
    {
        testsupport::MemoryMeter meter(std::size_t(2) << 30);
        try {
            QSize natural;
            const QImage image = platform::decodePicture(path, fit, &natural);
            pixels = std::size_t(natural.width()) * std::size_t(std::max(0, natural.height()));
            ZEDOZADA_FUZZ_CHECK(!image.isNull(), QStringLiteral("an empty picture given as decoded"));
        } catch (const platform::Error&) {
        }
        peak = meter.peak();
    }
    ZEDOZADA_FUZZ_CHECK(peak <= std::size_t(platform::kPictureMemoryBudget) + kAllowance,
                        QStringLiteral("%1 bytes for one picture").arg(peak));
    ZEDOZADA_FUZZ_CHECK(peak <= kAllowance + 24 * pixels,
                        QStringLiteral("%1 bytes for %2 pixels").arg(peak).arg(pixels));
}

}  // namespace

ZEDOZADA_FUZZ_TARGET(picture_decoder) {
    static const QString folder = fuzz::workFolder();
    // The decoder takes the kind from the bytes, Qt's reader partly from the name.
    const bool bmp = size > 1 && data[0] == 'B' && data[1] == 'M';
    const bool gif = size > 2 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F';
    const QString path = folder + (bmp ? QStringLiteral("/picture.bmp") : gif ? QStringLiteral("/picture.gif")
                                                                               : QStringLiteral("/picture.jpg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) fuzz::fail("picture_decoder", QStringLiteral("no file"));
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    decodeMeasured(path, {});
    decodeMeasured(path, QSize(170, 170));
    return 0;
}
