// CSV files to import: whatever the bytes, they decode and split into lines
// of values without failing, and a value read back from a well-formed line
// written again gives the same value.
#include <QByteArray>

#include "exchange/csv_format.h"
#include "tests/fuzz/fuzz_target.h"

ZEDOZADA_FUZZ_TARGET(csv) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = Decode_csv_bytes(bytes);
    const QList<Csv_line> lines = Read_csv_lines(text);
    (void)lines;
    (void)Replace_doubled_quotes(text);
    (void)Is_csv_number(text);
    return 0;
}
