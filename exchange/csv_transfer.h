#pragma once
// Writing all items to a CSV file and adding the items of a CSV file to a
// database (the format: exchange/csv_format.h). Both work on the connection
// given and report their progress to the caller, which keeps the program
// responsive; neither shows anything.

#include <QByteArray>
#include <QString>
#include <functional>

namespace platform {
class Database;
}

// Called now and then with the rows done so far.
using Csv_progress = std::function<void(qint64 rows_done)>;

// Writes every item of repos to the file and returns the number of items
// written, read in one transaction on the connection. The file is written
// beside its place and renamed over it only when whole; on any failure (the
// file cannot be written, the disk is full, the query fails) a
// platform::Error is raised and an existing file is left as it was.
qint64 Write_recordset_csv(platform::Database& db, const QString& path, const Csv_progress& progress = {});

struct Csv_import_result {
    qint64 imported = 0;    // rows written
    qint64 duplicates = 0;  // records whose item number exists already
    qint64 dropped = 0;     // records dropped for an unusable item number, collection or category, or a value too long
    bool incomplete = false;  // the file ended inside a record
    // The line of a double quote that never closes, taking the records after
    // it into one value; nothing was imported. 0 when there is none.
    qsizetype unclosed_quote_line = 0;
};

// Asked before the next complete record after a dropped one, with the start
// value of the last record handled: true goes on, false ends the import (the
// records added so far stay).
using Csv_format_question = std::function<bool(const QString& last_item_id)>;

// Adds every record of the text to repos, keeping the item numbers.
//  - A line of twelve values (and the empty value after the closing comma)
//    whose first value is a number is one record, taken field by field.
//  - Other lines are read as a stream of values in the forgiving way of the
//    old files: a record starts at a number without "-"; a blank title takes
//    the next value; content pieces split by a quote are joined up to the
//    next date or empty value.
//  - Every record is tested: an item number that is not a whole number from 1
//    to the largest Long, a collection that is blank or a number, or a blank
//    category drops the record (a whole line; in the stream, the values read
//    so far) and sets the format error, which the question reports before
//    the next record is added. A numeric category is kept. A record read
//    whole with a value too long for its field (Item_fields_fit) is dropped
//    the same way; the question then names that record's item number,
//    unless an earlier dropped record is still to be asked about.
// Dates that do not read as dates are left Null, empty values are Null. All
// rows are added in one transaction: a failure raises and leaves repos as it
// was. A double quote that never closes, whose value took the lines of
// further records, adds nothing and gives its line.
Csv_import_result Import_csv_text(platform::Database& db, const QString& text, const Csv_format_question& question,
                                  const Csv_progress& progress = {});
// The same on the bytes of a file, read as Decode_csv_bytes reads them (the
// values of UTF-8 files are taken as they are, without a copy).
Csv_import_result Import_csv_bytes(platform::Database& db, const QByteArray& bytes, const Csv_format_question& question,
                                   const Csv_progress& progress = {});
