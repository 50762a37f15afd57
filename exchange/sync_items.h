#pragma once
// The rules a synchronisation applies to single items: when a field has the
// same value in two rows, the text that describes a difference or an item in
// the run's questions, and the copying of an item's fields from one database
// to the other. The rows a run walks and the twins it looks up come from
// store/exchange_rows.h.

#include <QString>
#include <QStringList>
#include <QVariant>

#include "store/exchange_rows.h"

namespace platform {
class Recordset;
}

// The fields compared, in the order of the comparison and of the difference text.
inline const QStringList kSyncComparedFields = {QStringLiteral("item_content"), QStringLiteral("mark"),
                                                QStringLiteral("item_id"), QStringLiteral("date_ref")};
// The fields copied, in order. item_nr and date_notified stay with their database.
inline const QStringList kSyncCopiedFields = {
    QStringLiteral("collection"), QStringLiteral("cat"),         QStringLiteral("item_title"),
    QStringLiteral("item_content"), QStringLiteral("mark"),      QStringLiteral("item_id"),
    QStringLiteral("seq"),        QStringLiteral("date_expiry"), QStringLiteral("date_remind"),
    QStringLiteral("date_ref")};

inline constexpr int kSyncValueLimit = 511;

// A field value as the questions show it: Null is empty, a date is the
// general date text (the date alone at midnight), the rest its text.
QString Sync_value_text(const QString& field, const QVariant& value);
// The first 511 characters of a value text, with "..." when it is longer.
QString Cut_sync_value(const QString& text);

// Whether two values of a field count as the same: both Null, or their
// texts equal once trimmed and ignoring case.
bool Same_sync_value(const QString& field, const QVariant& a, const QVariant& b);
// Whether two rows of a collection have the same compared fields (the rule
// of Compare_sync_field, without its text).
bool Same_sync_rows(const Sync_row& a, const Sync_row& b);

// Compares one field of the current local and foreign rows (trimmed,
// ignoring case; Null equals empty). A difference adds its block to the
// difference text, starting it with the item's header when it is empty.
// Each value shows its first 511 characters; two values alike in those show
// 511 characters from a little before their first difference instead.
void Compare_sync_field(const QString& field, const platform::Recordset& local, const platform::Recordset& foreign,
                        QString& difference);
// True when the two rows differ in a compared field; the difference text of
// the pair (empty when equal) goes to difference.
bool Sync_rows_differ(const platform::Recordset& local, const platform::Recordset& foreign, QString& difference);

// "Collection: ", "Cat: ", "Date: " (only with a reference date) and
// "Item title: " lines of the row, joined by CR LF.
QString Describe_sync_item(const QString& collection, const platform::Recordset& row);

// Writes the copied fields of the source's current row into the target and
// stores the row: a new row when new_row, else the target's current row.
// Engine failures pass to the caller; the row is then not stored.
void Copy_sync_item(const platform::Recordset& source, platform::Recordset& target, bool new_row);
