#include "store/table_query.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <QCoreApplication>

#include "platform/db.h"
#include "platform/db_rows.h"

#include "store/collections.h"
#include "store/session.h"
#include "store/table_rows.h"
#include "store/table_search_condition.h"
#include "store/text_rules.h"
#include "store/utilities.h"

namespace {

const QString kFromJoin = QStringLiteral(
    "from repos left join cat_seq on repos.collection=cat_seq.collection and repos.cat=cat_seq.cat");

// The order clause with val(word) for the first `word` in it (the slot's
// numeric key), so the key sorts by number.
QString withNumericSort(const QString& order, const QString& word) {
    if (word.isEmpty()) return order;
    const int at = order.indexOf(word, 0, Qt::CaseInsensitive);
    if (at < 0) return order;
    QString out = order;
    out.replace(at, word.size(), QStringLiteral("val(") + word + QLatin1Char(')'));
    return out;
}

// One condition of the filter, in both forms.
struct Condition {
    QString text;   // values as quoted literals
    QString bound;  // values as "?"
};

QString numericSortWord(int slot) {
    if (slot == 11) return QStringLiteral("item_title");
    if (slot == 7 || slot == 8) return QStringLiteral("item_id");
    return QString();
}

}  // namespace

bool Is_dated_table_slot(int slot) {
    return slot == 1 || slot == 44 || slot == 45;
}

QString Table_base_sql(int slot, const QString& collection_name) {
    QString sql;
    if (Is_dated_table_slot(slot))
        sql = QStringLiteral(
            "Select item_nr,repos.collection,repos.cat,mark,item_id,repos.seq,date_ref,item_title,item_content, "
            "date_expiry, date_remind ") + kFromJoin + QLatin1Char(' ');
    else
        sql = QStringLiteral("Select item_nr,repos.collection,repos.cat,mark,item_id,repos.seq,date_ref, item_title "
                             ",item_content ") + kFromJoin;
    if (slot == 45)
        sql += QStringLiteral(" where 1=1 ");
    else
        sql += QStringLiteral(" where repos.collection = '") + Sql_escape(collection_name) + QStringLiteral("' ");
    return sql;
}

QString Image_condition() {
    return QStringLiteral(" item_content like 'LINK=*' and (item_content like '*.jpg*' or item_content like "
                          "'*.gif*' or item_content like '*.bmp*') ");
}

namespace {
// The column a sort orders by first, and its direction as the order clause
// writes it.
std::pair<int, QString> mainKey(const GridSort& sort) {
    int c = sort.column < 1 ? 2 : sort.column;
    if (c >= kGridColumns || c == 5) c = 2;
    return {c, QLatin1Char(' ') + sort.dir[c] + QLatin1Char(' ')};
}
}  // namespace

QString Grid_order_by(const GridSort& sort) {
    const auto [c, dir] = mainKey(sort);
    QString out;
    switch (c) {
    case 1: out = QStringLiteral(" order by  repos.collection "); break;
    case 2: out = QStringLiteral(" order by  cat_seq.seq ") + dir + QStringLiteral(" ,repos.cat "); break;
    case 3: out = QStringLiteral(" order by mark "); break;
    case 4: out = QStringLiteral(" order by item_id "); break;
    case 6: out = QStringLiteral(" order by date_ref "); break;
    case 7: out = QStringLiteral(" order by item_title "); break;
    case 8: out = QStringLiteral(" order by item_content "); break;
    case 9: out = QStringLiteral(" order by date_expiry "); break;
    case 10: out = QStringLiteral(" order by date_remind "); break;
    }
    out += dir;
    if (c != 1) out += QStringLiteral(" ,repos.collection") + dir;
    if (c != 2) out += QStringLiteral(",cat_seq.seq") + dir + QStringLiteral(" ,repos.cat") + dir;
    out += QStringLiteral(",repos.seq") + dir;
    if (c != 7) out += QStringLiteral(",item_title") + dir;
    if (c != 9) out += QStringLiteral(",date_expiry") + dir;
    return out;
}

GridSort Grid_opening_sort(int slot) {
    GridSort sort;
    sort.column = slot == kAllCollectionsSlot ? 1 : slot == 2 ? 7 : 2;
    if (slot == 6) {
        sort.column = 6;
        sort.dir[6] = QStringLiteral("DESC");
    } else if (slot == 11) {
        sort.column = 7;
        sort.dir[7] = QStringLiteral("ASC");
    }
    return sort;
}

GridQuery Build_grid_query(int slot, const QString& collection_name, const GridFilters& f, const GridSort& sort) {
    std::vector<Condition> conditions;
    QVariantList params;
    const struct {
        const QString* text;
        const char* field;
    } fields[] = {{&f.mark, "repos.mark"},         {&f.collection, "repos.collection"},
                  {&f.cat, "repos.cat"},           {&f.id, "repos.item_id"},
                  {&f.title, "repos.item_title"},  {&f.content, "repos.item_content"}};
    for (const auto& field : fields) {
        const QString& text = *field.text;
        if (field.text == &f.content && text.compare(QLatin1String("%image%"), Qt::CaseInsensitive) == 0) {
            conditions.push_back({Image_condition(), Image_condition()});
            continue;
        }
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty()) continue;
        const QString name = QString::fromLatin1(field.field);
        conditions.push_back({QStringLiteral(" (") + Build_search_condition(name, trimmed) + QStringLiteral(") "),
                              QStringLiteral(" (") + Build_search_condition(name, trimmed, params) +
                                  QStringLiteral(") ")});
    }
    if (f.scheduled_only) {
        const QString scheduled = QStringLiteral(" date_expiry is not null ");
        conditions.push_back({scheduled, scheduled});
    }
    if (f.date_from.isValid()) {
        const QString from = Date_time_iso(f.date_from);
        conditions.push_back({QStringLiteral(" date_ref >= cvdate('") + from + QStringLiteral("')"),
                              QStringLiteral(" date_ref >= cvdate(?)")});
        params << from;
    }

    GridQuery q;
    // The filter: its conditions joined by the connector, in both forms.
    QString text_filter, bound_filter;
    if (!conditions.empty()) {
        const QString connector = f.use_or ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        for (std::size_t i = 0; i < conditions.size(); ++i) {
            const QString join = i == 0 ? QStringLiteral(" ") : connector;
            q.filter_where += join + conditions[i].text;
            bound_filter += join + conditions[i].bound;
        }
        text_filter = QStringLiteral(" and ( ") + q.filter_where + QStringLiteral(" )");
        bound_filter = QStringLiteral(" and ( ") + bound_filter + QStringLiteral(" )");
    }
    const QString bound_where =
        (slot == 45 ? QStringLiteral(" where 1=1 ") : QStringLiteral(" where repos.collection = ? ")) + bound_filter;
    const QString bound_from = kFromJoin + bound_where;
    if (slot != 45) q.params << collection_name;
    q.params << params;
    q.count_sql = QStringLiteral("Select count(*) ") + bound_from;
    q.count_sql_alone = QStringLiteral("Select count(*) from repos") + bound_where;

    const QString order = Grid_order_by(sort);
    const QString numeric_order = withNumericSort(order, numericSortWord(slot));
    const QString text_query = Table_base_sql(slot, collection_name) + text_filter;
    const QString numbers_query = QStringLiteral("Select item_nr ") + bound_from;
    q.sql_plain = text_query + order;
    q.sql = text_query + numeric_order;
    q.numbers_sql_plain = numbers_query + order;
    q.numbers_sql = numbers_query + numeric_order;
    const auto [column, dir] = mainKey(sort);
    // Unfiltered, by collection then category order, ascending: the order of
    // the index of the table's order within each category.
    const QString direction = dir.trimmed();
    const bool ascending = direction.isEmpty() || direction.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0;
    if (conditions.empty() && ascending) {
        if (slot == kAllCollectionsSlot && column == 1) q.first_screen = GridQuery::FirstScreen::ByCollections;
        else if (slot != kAllCollectionsSlot && column == 2 && numeric_order == order)
            q.first_screen = GridQuery::FirstScreen::ByCategories;
    }
    return q;
}

namespace {
// The numbers of a grid in category order, read without sorting any row:
// its first screen (stopping at a limit) or all of them. Within a
// collection the grid lists its categories by their order rows (a category
// without one first; one with two at both places), then by name, and each
// category's items by position, title and expiry: the order of the index
// of the table's order, read a category at a time. Items without a
// category come first (no name sorts lower), and items without a
// collection before every collection. Read whole, it is several times
// faster than the grid's query, which looks up each item's order row and
// sorts every item of each collection.
class Table_order_walk {
public:
    // stop, when given, ends the walk at the next statement once set.
    Table_order_walk(platform::Database& db, qsizetype limit, const std::atomic<bool>* stop = nullptr)
        : db_(db), limit_(limit), stop_(stop) {}

    // The items of one collection (one value of the items' rules for equal
    // names: any of its spellings), in the grid's order, until the screen is full.
    void collection(const QVariant& name) {
        if (full()) return;
        if (name.isNull()) {
            // No order row joins an item without a collection.
            take(QStringLiteral("select item_nr from repos where collection is null "
                                "order by cat, seq, item_title, date_expiry limit ?"),
                 {});
            return;
        }
        take(QStringLiteral("select item_nr from repos where collection = ? and cat is null "
                            "order by seq, item_title, date_expiry limit ?"),
             {name});
        if (full()) return;
        // Its categories (one name each, found from one to the next on the
        // index), with their order rows.
        std::vector<QVariant> categories;
        platform::forEachRow(
            db_,
            QStringLiteral(
                "with recursive names(cat) as ("
                "select (select cat from repos where collection = ?1 and cat is not null order by cat limit 1) "
                "union all select (select cat from repos where collection = ?1 and cat > names.cat "
                "order by cat limit 1) from names where names.cat is not null) "
                "select names.cat from names left join cat_seq on cat_seq.collection = ?1 and cat_seq.cat = names.cat "
                "where names.cat is not null order by cat_seq.seq, names.cat collate nocase"),
            {name}, [&](const platform::RowView& row) { categories.push_back(text(row)); });
        for (const QVariant& cat : categories) {
            if (full()) return;
            take(QStringLiteral("select item_nr from repos where collection = ? and cat = ? "
                                "order by seq, item_title, date_expiry limit ?"),
                 {name, cat});
        }
    }

    // Every collection in turn, as the grid of all collections lists them.
    void allCollections() {
        bool any_unnamed = false;
        platform::forEachRow(db_, QStringLiteral("select 1 from repos where collection is null limit 1"), {},
                             [&](const platform::RowView&) { any_unnamed = true; });
        if (any_unnamed) collection(QVariant());
        QVariant name;
        while (!full()) {
            QVariant next;
            platform::forEachRow(
                db_,
                name.isNull() ? QStringLiteral("select collection from repos where collection is not null "
                                               "order by collection limit 1")
                              : QStringLiteral("select collection from repos where collection > ? "
                                               "order by collection limit 1"),
                name.isNull() ? QVariantList() : QVariantList{name},
                [&](const platform::RowView& row) { next = text(row); });
            if (next.isNull()) return;
            collection(next);
            name = next;
        }
    }

    QVector<qint64> numbers;

private:
    static QVariant text(const platform::RowView& row) {
        if (row.isNull(0)) return QVariant();
        const QByteArrayView utf8 = row.utf8(0);
        return QString::fromUtf8(utf8.data(), utf8.size());
    }
    bool full() const { return numbers.size() >= limit_ || (stop_ && *stop_); }
    void take(const QString& sql, QVariantList params) {
        params << qint64(limit_ - numbers.size());
        platform::forEachRow(db_, sql, params, [&](const platform::RowView& row) { numbers.push_back(row.integer(0)); });
    }
    platform::Database& db_;
    qsizetype limit_;
    const std::atomic<bool>* stop_;
};

// Whether the grid's numbers can be read along the index of the table's
// order (GridQuery::first_screen): then `numbers` holds the first `limit`
// of them (every one for no limit). Its statements read in one transaction,
// so they list the file as it was at one moment, as the one query would.
bool Walk_grid_numbers(platform::Database& db, GridQuery::FirstScreen how, const QVariantList& params,
                       QVector<qint64>& numbers, qsizetype limit = std::numeric_limits<qsizetype>::max(),
                       const std::atomic<bool>* stop = nullptr) {
    if (how == GridQuery::FirstScreen::ByQuery || (how == GridQuery::FirstScreen::ByCategories && params.isEmpty()))
        return false;
    Table_order_walk walk(db, limit, stop);
    db.beginReadTrans();
    try {
        if (how == GridQuery::FirstScreen::ByCollections) walk.allCollections();
        else walk.collection(params.first());
    } catch (...) {
        try {
            db.rollbackTrans();
        } catch (const std::exception&) {
        }
        throw;
    }
    db.commitTrans();
    numbers = std::move(walk.numbers);
    return true;
}
}  // namespace

QVector<qint64> Table_grid_numbers(const GridQuery& q, bool numeric) {
    QVector<qint64> numbers;
    if (Walk_grid_numbers(store_detail::Session_db(), q.first_screen, q.params, numbers)) return numbers;
    return Table_item_numbers(numeric ? q.numbers_sql : q.numbers_sql_plain, q.params);
}

QVector<qint64> Table_grid_first_page(const GridQuery& q, bool numeric, int limit) {
    QVector<qint64> numbers;
    if (Walk_grid_numbers(store_detail::Session_db(), q.first_screen, q.params, numbers, limit)) return numbers;
    return Table_item_numbers((numeric ? q.numbers_sql : q.numbers_sql_plain) + QStringLiteral(" limit %1").arg(limit),
                              q.params);
}

namespace {
// The count of a grid's rows. The join with the categories' order lists an
// item once for each order row of its category; the program writes one at
// most, though a file may hold more. Without two, the items
// are counted alone, on an index, many times faster than through the join
// (a look-up of each item's order): the count before the first screen, and
// beside the whole read.
QString Grid_count_sql(const GridQuery& q) {
    const QVariant two = store_detail::Session_db().scalar(QStringLiteral(
        "select exists (select 1 from cat_seq group by collection, cat having count(*) > 1)"));
    return two.toLongLong() == 0 ? q.count_sql_alone : q.count_sql;
}

// The reads begun before a table's window was built, what they read, and
// the session's changes then (reads from before the session's own writes
// are not taken).
struct Begun_reads {
    QString count_sql;
    QString numbers_sql;
    QVariantList params;
    qint64 changes = 0;
    std::unique_ptr<Grid_numbers_read> count;
    std::unique_ptr<Grid_numbers_read> numbers;
};
Begun_reads& begun() {
    static Begun_reads b;
    return b;
}
// The session's file can be read by a further connection as the session sees it.
bool sharedReadsSeeTheSession() {
    const platform::Database& session = store_detail::Session_db();
    return !session.engineInTransaction() && !session.isExclusive();
}
}  // namespace

void Begin_grid_reads(const GridQuery& q) {
    End_begun_grid_reads();
    // Reads that cannot be begun are made with the first numbers, as any other.
    try {
        if (!sharedReadsSeeTheSession()) return;
        Begun_reads& b = begun();
        b.count_sql = Grid_count_sql(q);
        b.params = q.params;
        b.changes = store_detail::Session_db().totalChanges();
        b.numbers_sql = q.numbers_sql;
        b.count.reset(new Grid_numbers_read(b.count_sql, q.params, nullptr, true));
        b.numbers.reset(new Grid_numbers_read(q, true));
    } catch (const std::exception&) {
    }
}

void End_begun_grid_reads() {
    begun().count.reset();
    begun().numbers.reset();
}

GridFirstNumbers Table_grid_first_numbers(const GridQuery& q, bool numeric, int limit) {
    GridFirstNumbers out;
    const QString& numbers_sql = numeric ? q.numbers_sql : q.numbers_sql_plain;
    // Reads begun for another query, or before the session's last writes,
    // are not wanted; those of this query are taken (the count as it was
    // chosen then).
    std::unique_ptr<Grid_numbers_read> count;
    std::unique_ptr<Grid_numbers_read> rest;
    Begun_reads& b = begun();
    const bool same = b.params == q.params && b.changes == store_detail::Session_db().totalChanges();
    const bool count_begun = same && b.count && (b.count_sql == q.count_sql || b.count_sql == q.count_sql_alone);
    const QString count_sql = count_begun ? b.count_sql : Grid_count_sql(q);
    if (count_begun) count = std::move(b.count);
    if (same && b.numbers_sql == numbers_sql) rest = std::move(b.numbers);
    End_begun_grid_reads();
    // A further connection sees neither the session's open transaction nor
    // a file the session holds alone: then the two are read in turn.
    if (!sharedReadsSeeTheSession()) {
        count.reset();
        rest.reset();
        out.total = Table_count(count_sql, q.params);
        out.first = Table_grid_first_page(q, numeric, limit);
        out.rest.reset(new Grid_numbers_read(numbers_sql, q.params, store_detail::Session_db().openAnother(), false,
                                             q.first_screen));
        return out;
    }
    // The count goes through every row while the first numbers stop early:
    // it runs on a further connection in a thread of its own, and the first
    // screen does not wait for it.
    if (!count) count.reset(new Grid_numbers_read(count_sql, q.params, nullptr, true));
    out.first = Table_grid_first_page(q, numeric, limit);  // a failure stops the count
    if (out.first.size() < limit) {
        // The first numbers are all of them: nothing more to read.
        out.total = out.first.size();
        return out;
    }
    out.count = std::move(count);
    out.rest = rest ? std::move(rest) : std::make_unique<Grid_numbers_read>(q, numeric);
    return out;
}

namespace {
std::mutex hook_mutex;
std::function<void()> read_hook;
std::function<void()> count_hook;
}  // namespace

void Set_grid_numbers_read_hook(std::function<void()> hook) {
    const std::lock_guard lock(hook_mutex);
    read_hook = std::move(hook);
}

void Set_grid_count_read_hook(std::function<void()> hook) {
    const std::lock_guard lock(hook_mutex);
    count_hook = std::move(hook);
}

struct Grid_numbers_read::Impl {
    QString sql;
    QVariantList params;
    bool count = false;
    GridQuery::FirstScreen walk = GridQuery::FirstScreen::ByQuery;
    std::function<std::unique_ptr<platform::Database>()> open;
    std::unique_ptr<platform::Database> db;  // once opened, under m
    std::thread thread;
    mutable std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::atomic<bool> stop{false};
    std::function<void()> ready;
    QVector<qint64> numbers;
    std::exception_ptr error;
};

Grid_numbers_read::Grid_numbers_read(const GridQuery& q, bool numeric)
    : Grid_numbers_read(numeric ? q.numbers_sql : q.numbers_sql_plain, q.params, nullptr, false, q.first_screen) {}

std::unique_ptr<Grid_numbers_read> Grid_numbers_read::again() const {
    return std::unique_ptr<Grid_numbers_read>(new Grid_numbers_read(d->sql, d->params, nullptr, d->count, d->walk));
}

bool Grid_numbers_read::isCount() const { return d->count; }

Grid_numbers_read::Grid_numbers_read(QString sql, QVariantList params, std::unique_ptr<platform::Database> db,
                                     bool count, GridQuery::FirstScreen walk)
    : d(std::make_shared<Impl>()) {
    // The session's file is left to its next user only once the reads end.
    static const bool ends_with_the_session = [] {
        On_session_closing(&End_grid_numbers_reads);
        return true;
    }();
    (void)ends_with_the_session;
    d->sql = std::move(sql);
    d->params = std::move(params);
    d->count = count;
    d->walk = count ? GridQuery::FirstScreen::ByQuery : walk;
    d->db = std::move(db);
    if (!d->db) d->open = store_detail::Session_db().anotherOpener();
    std::shared_ptr<Impl> impl = d;
    std::function<void()> hook;
    {
        const std::lock_guard lock(hook_mutex);
        hook = count ? count_hook : read_hook;
    }
    d->thread = std::thread([impl, sql = d->sql, params = d->params, hook = std::move(hook)] {
        QVector<qint64> out;
        std::exception_ptr error;
        try {
            if (impl->open) {
                std::unique_ptr<platform::Database> db = impl->open();
                const std::lock_guard lock(impl->m);
                impl->db = std::move(db);
            }
            if (hook) hook();
            if (!impl->stop && !Walk_grid_numbers(*impl->db, impl->walk, params, out,
                                                  std::numeric_limits<qsizetype>::max(), &impl->stop))
                platform::forEachRow(*impl->db, sql, params,
                                     [&](const platform::RowView& row) { out.push_back(row.integer(0)); });
        } catch (...) {
            error = std::current_exception();
        }
        {
            // Under the lock: once the read is destroyed, its `ready` is never called.
            const std::lock_guard lock(impl->m);
            impl->numbers = std::move(out);
            impl->error = error;
            impl->done = true;
            impl->cv.notify_all();
            if (impl->ready && !impl->stop) impl->ready();
        }
    });
}

void Grid_numbers_read::whenReady(std::function<void()> f) {
    {
        const std::lock_guard lock(d->m);
        if (!d->done) {
            d->ready = std::move(f);
            return;
        }
    }
    if (f) f();
}

namespace {
// The reads no longer wanted whose threads may still run: each is joined
// once it has ended, and every one before the application goes, so that no
// thread holds a connection while the program ends.
struct Ending {
    std::shared_ptr<void> impl;
    std::thread thread;
    std::function<bool()> done;
};
std::mutex ending_mutex;
std::vector<Ending>& ending() {
    // Never destroyed: a program that ends without its application object
    // leaves the threads to the system rather than ending on a joinable one.
    static auto* list = new std::vector<Ending>;
    return *list;
}
void joinEnding(bool all) {
    std::vector<Ending> joined;
    {
        const std::lock_guard lock(ending_mutex);
        auto& list = ending();
        for (auto it = list.begin(); it != list.end();) {
            if (all || it->done()) {
                joined.push_back(std::move(*it));
                it = list.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Ending& e : joined)
        if (e.thread.joinable()) e.thread.join();
}
}  // namespace

void End_grid_numbers_reads() { joinEnding(true); }

void Grid_numbers_read::stop() {
    const std::lock_guard lock(d->m);
    d->stop = true;
    if (d->db) d->db->interrupt();
}

Grid_numbers_read::~Grid_numbers_read() {
    // The engine may go on sorting for a while before it sees the
    // interruption: the window does not wait for the thread, which is joined
    // later, at the latest when the application ends.
    stop();
    joinEnding(false);
    static const bool at_end = [] {
        qAddPostRoutine([] { joinEnding(true); });
        return true;
    }();
    (void)at_end;
    const std::lock_guard lock(ending_mutex);
    ending().push_back({d, std::move(d->thread), [impl = d] {
                            const std::lock_guard done_lock(impl->m);
                            return impl->done;
                        }});
}

bool Grid_numbers_read::ready() const {
    const std::lock_guard lock(d->m);
    return d->done;
}

QVector<qint64> Grid_numbers_read::take() {
    std::unique_lock lock(d->m);
    d->cv.wait(lock, [this] { return d->done; });
    if (d->error) std::rethrow_exception(std::exchange(d->error, nullptr));
    return std::move(d->numbers);
}
