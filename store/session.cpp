/*
 * Keeps the program's connection in GLB_db and reads and writes the parameter tables through it.
 * Open_session installs a connection and marks it open; Close_session calls the listeners,
 * releases the shared recordset and then closes the connection. Most access goes through
 * sessionDb(), which raises error 3420 when no session is open; some callers pass that error on
 * and others swallow it. Read_item_store_stamp gathers the counters by which kept rows are judged
 * still current.
 */
#include "store/session.h"

#include <vector>

#include "platform/module_state.h"

#include "platform/services.h"
#include "store/text_rules.h"

namespace session_module {
// Close_session does its work even with no session open: the listeners are called and the closings
// counter goes up.
void reset() {
    Close_session();
    GLB_db_path.clear();
    GLB_password.clear();
}
}  // namespace session_module
static const platform::ModuleReset sessionReset{&session_module::reset};

namespace {

// True for an empty text as well, which is why Sql_escape returns early on one.
bool isPattern(const QString& text, QChar c) {
    for (QChar ch : text)
        if (ch != c) return false;
    return true;
}

// File paths differ by case on this system; other values compare ignoring case.
bool looksLikePath(const QString& value) {
    return value.startsWith(QLatin1Char('/')) || value.startsWith(QLatin1String("~/"));
}

// One path among the two values is enough for an exact comparison: "/Docs" replaces "/docs", but
// "yes" does not replace "Yes".
bool sameStoredValue(const QString& stored, const QString& value) {
    if (looksLikePath(stored) || looksLikePath(value)) return stored == value;
    return stored.compare(value, Qt::CaseInsensitive) == 0;
}

platform::Database& sessionDb() {
    if (!GLB_db || !GLB_db->isOpen()) throw platform::Error(3420, QStringLiteral("Object invalid or no longer set."));
    return *GLB_db;
}

// Stores a value in the first row of a selection, adding the row when there is none.
void storeValue(platform::Database& db, const QString& table, const QString& where, const QVariantList& keys,
                const QString& insertSql, const QString& value) {
    // The lowest rowid is also what the single-value getters read, so with duplicate rows the one
    // updated is the one they return.
    auto rs = db.openRecordset(QStringLiteral("select rowid as row_key, value from %1 where %2 order by rowid limit 1").arg(table, where), keys);
    if (rs->eof()) {
        // The insert's placeholders must take the keys in this order and the value last.
        QVariantList params = keys;
        params << value;
        db.execute(insertSql, params);
        return;
    }
    if (sameStoredValue(rs->text(QStringLiteral("value")), value)) return;
    db.execute(QStringLiteral("update %1 set value=? where rowid=?").arg(table), {value, rs->value(QStringLiteral("row_key"))});
}

}  // namespace

QString Sql_escape(const QString& text, bool in_like_pattern) {
    if (text.isEmpty()) return QString();
    // A mixed text such as "a?" or "?*" is not bracketed here; only its quotes are doubled.
    if (in_like_pattern && (isPattern(text, QLatin1Char('?')) || isPattern(text, QLatin1Char('*')))) {
        // One bracket per character: "[???]" would be a list matching a single "?".
        QString out;
        for (QChar c : text) out += QLatin1Char('[') + c + QLatin1Char(']');
        return out;
    }
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

QString Like_literal(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        // "5#[a]" becomes "5[#][[]a]": the closing bracket needs no pair of its own, because
        // without an open list it is literal.
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('[')) {
            out += QLatin1Char('[');
            out += c;
            out += QLatin1Char(']');
        } else if (c == QLatin1Char('\'')) {
            out += QLatin1String("''");
        } else {
            out += c;
        }
    }
    return out;
}

QString Get_general_param(const QString& key) {
    QVariant v = sessionDb().scalar(QStringLiteral("select value from gen_params where param=? order by rowid limit 1"), {key});
    // A null result reads as an empty text, so a caller cannot tell a missing key from one stored
    // empty.
    return v.isNull() ? QString() : v.toString();
}

void Set_general_param(const QString& key, const QString& value) {
    // With the session closed the write is dropped silently, whereas Get_general_param raises an
    // error.
    if (GLB_db_open != -1) return;
    storeValue(sessionDb(), QStringLiteral("gen_params"), QStringLiteral("param=?"), {key},
               QStringLiteral("insert into gen_params (param, value) values (?, ?)"), value);
}

QString Get_map_param(const QString& colcat, const QString& param) {
    QVariant v = sessionDb().scalar(
        QStringLiteral("select value from map_params where colcat=? and param=? order by rowid limit 1"), {colcat, param});
    return v.isNull() ? QString() : v.toString();
}

void Set_map_param(const QString& colcat, const QString& param, const QString& value) {
    // sessionDb() is called inside the try, so a closed session is skipped like a failed write.
    try {
        storeValue(sessionDb(), QStringLiteral("map_params"), QStringLiteral("colcat=? and param=?"), {colcat, param},
                   QStringLiteral("insert into map_params (colcat, param, value) values (?, ?, ?)"), value);
    } catch (const std::exception&) {
        // A map parameter that cannot be written is skipped; the map keeps working.
    }
}

void Delete_map_param(const QString& colcat, const QString& param) {
    try {
        sessionDb().execute(QStringLiteral("delete from map_params where colcat=? and param=?"), {colcat, param});
    } catch (const std::exception&) {
    }
}

qint64 Open_shared_recordset(const QString& sql) {
    // Released before the new query runs: if that throws, GLB_rs is null rather than the previous
    // selection.
    GLB_rs.reset();
    GLB_rs = sessionDb().openRecordset(sql);
    qint64 n = GLB_rs->recordCount();
    if (n > 0) GLB_rs->moveFirst();
    return n;
}

void Scrivi_parametro_in_registro(const QString& key, const QString& value) {
    platform::settings().setValue(key, value);
}

QString Parametro_da_registro(const QString& key) {
    try {
        return platform::settings().value(key);
    } catch (...) {
        return QString();
    }
}

namespace {
// Filled as the program runs, on its main thread; a module reset keeps them.
std::vector<void (*)()>& closingListeners() {
    // Created on first use, so a listener can be added during static initialisation, whatever the
    // order of the files.
    static std::vector<void (*)()> listeners;
    return listeners;
}
}  // namespace

void On_session_closing(void (*listener)()) { closingListeners().push_back(listener); }

void Open_session(const QString& path, const QString& password) {
    // Closing comes before opening, so a failed open leaves no session. The overload called next
    // then finds GLB_db null and does not close a second time.
    if (GLB_db) Close_session();
    Open_session(platform::Database::open(path, password));
}

void Open_session(std::unique_ptr<platform::Database> db) {
    if (GLB_db) Close_session();
    // Done while the connection is still local: an exception here leaves GLB_db null and
    // GLB_db_open at 0.
    db->useSessionCache();
    GLB_db = std::move(db);
    GLB_db_open = -1;
}

void Close_session() {
    // The listeners run while GLB_db is still in place. A listener must not add another one, since
    // push_back can invalidate this loop.
    for (void (*listener)() : closingListeners()) listener();
    GLB_rs.reset();
    if (GLB_db) GLB_db->close();
    GLB_db.reset();
    GLB_db_open = 0;
    ++GLB_session_closings;
}

QHash<QString, QString> Get_general_params(const QStringList& keys) {
    // No keys gives an empty result even when the session is closed, without the error below.
    if (keys.isEmpty()) return {};
    if (!GLB_db || !GLB_db->isOpen()) throw platform::Error(3420, QStringLiteral("Object invalid or no longer set."));
    return General_params_of(*GLB_db, keys);
}

QHash<QString, QString> General_params_of(platform::Database& db, const QStringList& keys) {
    QHash<QString, QString> values;
    if (keys.isEmpty()) return values;
    QStringList marks;
    QVariantList params;
    for (const QString& key : keys) {
        // One placeholder per key, so three keys give "in (?,?,?)".
        marks << QStringLiteral("?");
        params << key;
    }
    auto rs = db.openRecordset(QStringLiteral("select param, value from gen_params where param in (") +
                                        marks.join(QLatin1Char(',')) + QStringLiteral(") order by rowid"),
                                    params);
    for (; !rs->eof(); rs->moveNext()) {
        // Rows arrive by rowid and the first per key is kept, in line with Get_general_param. Look
        // values up by the lower-case key.
        const QString key = rs->text(QStringLiteral("param")).toLower();
        if (!values.contains(key)) values.insert(key, rs->text(QStringLiteral("value")));
    }
    return values;
}

ItemStoreStamp Read_item_store_stamp() {
    platform::Database& db = store_detail::Session_db();
    ItemStoreStamp stamp;
    // This stamp keeps settled false, so it equals no stamp, not even itself.
    if (!db.isOpen()) return stamp;
    stamp.connection = db.handle();
    stamp.closings = GLB_session_closings;
    stamp.own_changes = db.totalChanges();
    // data_version moves only when another connection commits; totalChanges covers this
    // connection's own writes, so both are needed.
    const QVariant v = db.scalar(QStringLiteral("PRAGMA data_version"));
    stamp.data_version = v.isNull() ? -1 : v.toLongLong();
    stamp.settled = !db.engineInTransaction();
    return stamp;
}
