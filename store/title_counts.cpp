/*
 * Answers how many items carry a title from a cache kept in one static record. Each call first
 * decides whether the cache still holds, by the connection, its change count and the database's
 * data version, and empties it if not. A miss is then counted with a small query of its own, until
 * so many were needed that one grouped query replaces them.
 */
#include "store/title_counts.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

#include "platform/db.h"
#include "platform/guard.h"
#include "platform/module_state.h"
#include "store/text_rules.h"

namespace {

constexpr int kSingleCounts = 2000;

QString asciiLower(const QString& text) {
    // The engine's NOCASE folds ASCII letters only.
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + 32);
    return out;
}

struct TitleCounts {
    const platform::Database* connection = nullptr;
    // The connection's own writes move this count; data_version moves for commits of other
    // connections, so both are needed.
    qint64 total_changes = -1;
    qint64 data_version = -1;
    bool checked_this_turn = false;
    bool was_autocommit = true;
    QHash<QString, int> counts;  // titles counted since the last change
    bool grouped = false;        // counts holds every title carried by more than one item
    int single_counts = 0;       // titles counted one by one since the last change
    int queries = 0;             // count queries run (for the tests)
};

TitleCounts& titleCounts() {
    static TitleCounts t;
    return t;
}

qint64 dataVersion(platform::Database& db) {
    const QVariant v = db.scalar(QStringLiteral("PRAGMA data_version"));
    return v.isNull() ? -1 : v.toLongLong();
}

// A zero timer clears the flag once control is back in the event loop; without an application
// object there is no loop to wait for, so it is cleared at once and the next call asks again.
void forgetCheckAtNextTurn() {
    TitleCounts& t = titleCounts();
    t.checked_this_turn = true;
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [] { platform::guarded([] { titleCounts().checked_this_turn = false; }); });
    else
        t.checked_this_turn = false;
}

}  // namespace

namespace title_counts_module {
void reset() {
    titleCounts() = TitleCounts();
}
}  // namespace title_counts_module
static const platform::ModuleReset titleCountsReset{&title_counts_module::reset};

int Title_count_queries() {
    return titleCounts().queries;
}

int Title_count(const QString& title) {
    platform::Database& db = store_detail::Session_db();
    TitleCounts& t = titleCounts();
    const qint64 changes = db.totalChanges();
    const bool autocommit = !db.engineInTransaction();
    const bool new_transaction = t.was_autocommit && !autocommit;
    t.was_autocommit = autocommit;

    bool reload = t.connection != &db || t.total_changes != changes;
    // A transaction that was not open at the previous call is checked even within the same turn.
    if (!reload && (!t.checked_this_turn || new_transaction)) {
        reload = dataVersion(db) != t.data_version;
        forgetCheckAtNextTurn();
    }
    if (reload) {
        t.counts.clear();
        t.grouped = false;
        t.single_counts = 0;
        t.connection = &db;
        t.total_changes = changes;
        t.data_version = dataVersion(db);
        forgetCheckAtNextTurn();
    }
    const QString key = asciiLower(title);
    // The grouped map lacks titles carried once, hence the default 1.
    if (t.grouped) return t.counts.value(key, 1);
    const auto known = t.counts.constFind(key);
    if (known != t.counts.constEnd()) return *known;
    ++t.queries;
    // The inner limit stops at the second row: seven items give 2, so a single count stays cheap.
    if (t.single_counts < kSingleCounts) {
        ++t.single_counts;
        // Whether a second item carries it is all the marker asks.
        const int n = db.scalar(QStringLiteral("select count(*) from (select 1 from repos where item_title = ? limit 2)"),
                                {title})
                          .toInt();
        t.counts.insert(key, n);
        return n;
    }
    // The single counts stop at 2 and would mix with the full ones.
    t.counts.clear();
    auto rs = db.openRecordset(QStringLiteral(
        "select item_title, count(*) from repos where item_title is not null group by item_title "
        "having count(*) > 1"));
    for (; !rs->eof(); rs->moveNext()) t.counts.insert(asciiLower(rs->value(0).toString()), rs->value(1).toInt());
    t.grouped = true;
    return t.counts.value(key, 1);
}
