// Date texts: the stored and the Jet forms, and date numbers. A date that
// parses is valid and reads back as itself from its stored form.
#include <QDate>
#include <cstring>

#include "platform/db_dates.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

// Reads the input three ways, as a stored date text, as a Jet date text and as the raw bytes of a
// double, and hands what each reader accepts to checkParts. A refused input is not a failure; an
// accepted one ends the program if a part is out of range or its stored form does not read back
// the same.
void checkParts(const platform::dates::Parts& p) {
    // QDate has no year 0, so 0-0-0 needs its own exception; 0-1-1 still fails.
    ZEDOZADA_FUZZ_CHECK(QDate(p.year, p.month, p.day).isValid() || (p.year == 0 && p.month == 0 && p.day == 0),
                        QStringLiteral("invalid date %1-%2-%3").arg(p.year).arg(p.month).arg(p.day));
    ZEDOZADA_FUZZ_CHECK(p.hour >= 0 && p.hour < 24 && p.minute >= 0 && p.minute < 60 && p.second >= 0 && p.second < 60,
                        QStringLiteral("invalid time %1:%2:%3").arg(p.hour).arg(p.minute).arg(p.second));
    const QByteArray stored = platform::dates::toStored(p);
    platform::dates::Parts again;
    if (p.year >= 1000 && p.year <= 9999) {
        ZEDOZADA_FUZZ_CHECK(platform::dates::parseStored(stored.constData(), stored.size(), again),
                            QStringLiteral("stored form does not parse: ") + QString::fromLatin1(stored));
        ZEDOZADA_FUZZ_CHECK(platform::dates::toStored(again) == stored, QString::fromLatin1(stored));
    }
    (void)platform::dates::toDateTime(p);
}

}  // namespace

ZEDOZADA_FUZZ_TARGET(dates) {
    const char* text = reinterpret_cast<const char*>(data);
    const qsizetype n = static_cast<qsizetype>(size);
    platform::dates::Parts p;
    if (platform::dates::parseStored(text, n, p)) checkParts(p);
    // Cleared so that no part left by the reader before can pass for this one's result.
    p = {};
    if (platform::dates::parseJet(text, n, p)) checkParts(p);
    if (size >= sizeof(double)) {
        double serial = 0;
        std::memcpy(&serial, data, sizeof serial);
        p = {};
        if (platform::dates::fromSerial(serial, p)) checkParts(p);
    }
    return 0;
}
