#pragma once
// Reading many rows of a query without keeping them, and the page cache of
// the session connection.

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <functional>

#include "platform/db.h"

struct sqlite3_stmt;

namespace platform {

// The page cache of the session connection, in KiB: the engine's default.
// Chosen for the first use after a start: a larger cache makes the first
// scan of a large file several times slower (each new page of it is an
// allocation and a page fault), and later scans of a file larger than it
// are no faster. Database::useSessionCache sets it.
inline constexpr int kSessionCacheKiB = 2000;

// The current row of forEachRow, valid during the call only.
class RowView {
public:
    bool isNull(int column) const;
    qint64 integer(int column) const;
    // The column's text as UTF-8 (empty for Null).
    QByteArrayView utf8(int column) const;

private:
    friend void forEachRow(Database&, const QString&, const QVariantList&, const std::function<void(const RowView&)>&);
    explicit RowView(sqlite3_stmt* s) : s_(s) {}
    sqlite3_stmt* s_;
};

// Hands each row of a bound query to f as the engine yields it, without
// turning the row into values or keeping it (for reads of many rows that
// need a column or two). Errors as Database::openRecordset.
void forEachRow(Database& db, const QString& sql, const QVariantList& params,
                const std::function<void(const RowView&)>& f);

}  // namespace platform
