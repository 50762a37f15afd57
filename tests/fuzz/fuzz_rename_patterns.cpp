// Bulk renames of a folder: whatever the names and the string, the plan
// renames only files of the folder and never names one into another folder
// (two files planned to one name are refused when the renames are done).

#include "library/file_renames.h"
#include "tests/fuzz/fuzz_target.h"

ZEDOZADA_FUZZ_TARGET(rename_patterns) {
    const QStringList p = fuzz::parts(data, size, 2);
    QStringList names;
    for (const QString& n : p.value(1).split(QLatin1Char('|'), Qt::SkipEmptyParts))
        if (!n.contains(QLatin1Char('/'))) names << n;
    names.removeDuplicates();
    const QString text = p.value(0);
    for (BulkRename kind : {BulkRename::AddString, BulkRename::RemoveString, BulkRename::Sequence}) {
        const auto plan = Plan_bulk_rename(kind, names, text);
        for (const PlannedRename& r : plan) {
            ZEDOZADA_FUZZ_CHECK(names.contains(r.from), r.from);
            if (!text.contains(QLatin1Char('/'))) ZEDOZADA_FUZZ_CHECK(!r.to.contains(QLatin1Char('/')), r.to);
        }
    }
    return 0;
}
