#include "exchange/sync_items.h"

#include <QLocale>

#include <algorithm>

#include "frame/item_running.h"
#include "platform/db.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool isDateField(const QString& field) { return field.startsWith(QLatin1String("date_")); }

}  // namespace

QString Sync_value_text(const QString& field, const QVariant& value) {
    if (value.isNull()) return {};
    if (isDateField(field)) {
        const QDateTime d = value.metaType().id() == QMetaType::QDateTime ? value.toDateTime()
                                                                          : platform::storedToDateTime(value.toString());
        // Dates a hundred years apart compare and show as different dates.
        if (d.isValid()) return General_date_text(d);
    }
    return value.toString();
}

QString Cut_sync_value(const QString& text) {
    if (text.size() <= kSyncValueLimit) return text;
    return text.left(kSyncValueLimit) + QStringLiteral("...");
}

namespace {

// Characters shown before the first difference of two long values.
constexpr qsizetype kSyncContext = 120;

// Where two texts first differ, ignoring the case of the letters.
qsizetype firstDifference(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a.at(i).toCaseFolded() == b.at(i).toCaseFolded()) ++i;
    return i;
}

// The stretch of a value shown from a place inside it, with "..." for the
// parts left out.
QString Sync_value_from(const QString& text, qsizetype start) {
    if (start <= 0) return Cut_sync_value(text);
    QString shown = QStringLiteral("...") + text.mid(start, kSyncValueLimit);
    if (start + kSyncValueLimit < text.size()) shown += QStringLiteral("...");
    return shown;
}

}  // namespace

bool Same_sync_value(const QString& field, const QVariant& a, const QVariant& b) {
    if (a.isNull() && b.isNull()) return true;
    const QLocale locale;
    return locale.toLower(Sync_value_text(field, a).trimmed()) == locale.toLower(Sync_value_text(field, b).trimmed());
}

bool Same_sync_rows(const Sync_row& a, const Sync_row& b) {
    // Most pairs hold the very same texts; the rule is asked only when they differ.
    const auto same = [](const QString& field, const QByteArray& x, const QByteArray& y) {
        return x == y || Same_sync_value(field, QString::fromUtf8(x), QString::fromUtf8(y));
    };
    return same(kSyncComparedFields[0], a.content, b.content) && same(kSyncComparedFields[1], a.mark, b.mark) &&
           same(kSyncComparedFields[2], a.item_id, b.item_id) && same(kSyncComparedFields[3], a.date_ref, b.date_ref);
}

void Compare_sync_field(const QString& field, const platform::Recordset& local, const platform::Recordset& foreign,
                        QString& difference) {
    const QVariant l = local.value(field);
    const QVariant f = foreign.value(field);
    if (Same_sync_value(field, l, f)) return;
    const QString lt = Sync_value_text(field, l);
    const QString ft = Sync_value_text(field, f);
    if (difference.isEmpty()) {
        difference = QStringLiteral("Item found with different values in local and foreign databases") + kCrLf + kCrLf +
                     QStringLiteral("Collection: ") + local.text(QStringLiteral("collection")) + kCrLf +
                     QStringLiteral("Cat: ") + local.text(QStringLiteral("cat")) + kCrLf +
                     QStringLiteral("Item title: ") + local.text(QStringLiteral("item_title")) + kCrLf;
    }
    // Values that differ only past the shown length (a line added at the end
    // of long notes) are both shown from a little before their first
    // difference: the first characters alone would look the same.
    const qsizetype differs_at = firstDifference(lt, ft);
    const qsizetype start = differs_at < kSyncValueLimit ? 0 : differs_at - kSyncContext;
    difference += kCrLf + QStringLiteral("Field: ") + field + kCrLf + kCrLf +
                  QStringLiteral("--------- Value in local database:    ") + kCrLf + Sync_value_from(lt, start) + kCrLf +
                  kCrLf + QStringLiteral("--------- Value in foreign database: ") + kCrLf + Sync_value_from(ft, start) +
                  kCrLf;
}

bool Sync_rows_differ(const platform::Recordset& local, const platform::Recordset& foreign, QString& difference) {
    difference.clear();
    for (const QString& field : kSyncComparedFields) Compare_sync_field(field, local, foreign, difference);
    return !difference.isEmpty();
}

QString Describe_sync_item(const QString& collection, const platform::Recordset& row) {
    QString text = QStringLiteral("Collection: ") + collection + kCrLf + QStringLiteral("Cat: ") +
                   row.text(QStringLiteral("cat")) + kCrLf;
    const QVariant date = row.value(QStringLiteral("date_ref"));
    if (!date.isNull()) text += QStringLiteral("Date: ") + Sync_value_text(QStringLiteral("date_ref"), date) + kCrLf;
    text += QStringLiteral("Item title: ") + row.text(QStringLiteral("item_title"));
    return text;
}

namespace {
// The same value as stored: both Null, or of one type with equal contents
// (an empty text is not Null, a text is not a number).
bool Same_stored_value(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    return a.metaType() == b.metaType() && a == b;
}
}  // namespace

void Copy_sync_item(const platform::Recordset& source, platform::Recordset& target, bool new_row) {
    if (new_row) target.addNew();
    else target.edit();
    try {
        // A row copied over is written with the fields whose stored values
        // differ: a field written with its own value still rewrites the
        // entries of every index on it, several pages more to write and
        // flush at each answer.
        for (const QString& field : kSyncCopiedFields) {
            const QVariant value = source.value(field);
            if (!new_row && Same_stored_value(target.value(field), value)) continue;
            target.setValue(field, value);
        }
        target.update();
    } catch (...) {
        target.cancelUpdate();
        throw;
    }
}
