// The wave-file reader: any bytes as a sound file. The length is never
// negative, and no more is read than the file holds.
#include <QFile>

#include "frame/item_running.h"
#include "tests/fuzz/fuzz_target.h"

ZEDOZADA_FUZZ_TARGET(wave_file) {
    static const QString path = fuzz::workFolder() + QStringLiteral("/sound.wav");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) fuzz::fail("wave_file", QStringLiteral("no file"));
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    const double seconds = Wave_file_seconds(path);
    ZEDOZADA_FUZZ_CHECK(seconds >= 0, QStringLiteral("a negative length"));
    return 0;
}
