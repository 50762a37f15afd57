#pragma once
// The rows of a view's query (the SQL text a view hands over for its export)
// as the text exports read them: the columns by name, and each row handed
// over one at a time as the engine yields it, neither turned into values nor
// kept, so that an export writes its text as it reads.

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/db_rows.h"

class QueryRows {
public:
    // Prepares the query on the session to read its column names (it is not
    // run). Errors as platform::Database::openRecordset.
    explicit QueryRows(const QString& sql);
    // The first column of the name, without letter case; -1 when none.
    int column(const char* name) const;
    // Runs the query and hands each row to f (the row is valid during the call only).
    void forEach(const std::function<void(const platform::RowView&)>& f) const;

private:
    QString sql_;
    QStringList names_;
};
