// Slide-show files: whatever the bytes, they decode, their lines parse and
// their numeric keys read without failing.
#include <QByteArray>

#include "library/slide_show_file.h"
#include "tests/fuzz/fuzz_target.h"

ZEDOZADA_FUZZ_TARGET(slide_show_file) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString text = Decode_text_bytes(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    (void)Parse_slide_show_lines(lines, fuzz::workFolder());
    for (const QString& line : lines) (void)Slide_show_number(line);
    return 0;
}
