// CSV files imported whole: whatever the bytes, the import ends, and every
// row it adds has an item number from 1 to the largest Long, a collection
// that is a name, a category, and dates that are dates or Null; the counts
// match the rows added, and a new item still gets a number afterwards.
#include <QByteArray>

#include "exchange/csv_format.h"
#include "exchange/csv_transfer.h"
#include "platform/db.h"
#include "platform/error.h"
#include "store/numbers.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/world.h"

ZEDOZADA_FUZZ_TARGET(csv_import) {
    static std::unique_ptr<platform::Database> db = [] {
        const QString path = fuzz::world().makeItemStore(fuzz::workFolder() + QStringLiteral("/import.zuk"));
        auto opened = platform::Database::open(path);
        opened->execute(QStringLiteral("pragma synchronous = off"));  // speed: the file is thrown away
        return opened;
    }();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    db->execute(QStringLiteral("delete from repos"));
    db->execute(QStringLiteral("delete from sqlite_sequence"));
    Csv_import_result r;
    try {
        r = Import_csv_text(*db, Decode_csv_bytes(bytes), [](const QString&) { return true; });
    } catch (const platform::Error& e) {
        fuzz::fail("csv_import", QStringLiteral("the import failed: ") + QString::fromUtf8(e.what()));
    }
    const qint64 rows = db->scalar(QStringLiteral("select count(*) from repos")).toLongLong();
    ZEDOZADA_FUZZ_CHECK(rows == r.imported, QStringLiteral("%1 rows for %2 imported").arg(rows).arg(r.imported));
    auto rs = db->openRecordset(QStringLiteral("select * from repos"));
    for (; !rs->eof(); rs->moveNext()) {
        const qint64 nr = rs->value(QStringLiteral("item_nr")).toLongLong();
        ZEDOZADA_FUZZ_CHECK(nr >= 1 && nr <= kLongMax, QStringLiteral("item number %1").arg(nr));
        const QString collection = rs->text(QStringLiteral("collection"));
        ZEDOZADA_FUZZ_CHECK(!collection.trimmed().isEmpty() && !Is_csv_number(collection),
                            QStringLiteral("collection \"%1\"").arg(collection));
        ZEDOZADA_FUZZ_CHECK(!rs->text(QStringLiteral("cat")).trimmed().isEmpty(), QStringLiteral("a blank category"));
        for (const char* date : {"date_expiry", "date_remind", "date_notified", "date_ref"}) {
            const QVariant v = rs->value(QString::fromLatin1(date));
            ZEDOZADA_FUZZ_CHECK(v.isNull() || platform::storedToDateTime(v.toString()).isValid(),
                                QStringLiteral("%1 \"%2\"").arg(QLatin1String(date), v.toString()));
        }
    }
    try {
        db->execute(QStringLiteral("insert into repos (collection, cat, item_title) values ('Agenda', 'Work', 'new')"));
    } catch (const platform::Error& e) {
        fuzz::fail("csv_import", QStringLiteral("no new item after the import: ") + QString::fromUtf8(e.what()));
    }
    return 0;
}
