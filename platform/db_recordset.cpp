// Recordsets: the rows of a select read whole, a current row, and the
// editing of the rows of a select over one table.
#include <QRegularExpression>
#include <cstring>
#include <algorithm>
#include <deque>
#include <optional>

#include "platform/db_dates.h"
#include "platform/db_internal.h"
#include "platform/sql_scan.h"

namespace platform {

using namespace db_detail;

namespace {

// ---------------------------------------------------------------------------
// The shape of a select: updatable when over one table.

struct SelectShape {
    QString table;      // as written
    QString tableName;  // unquoted
    QString ref;        // the alias, else the table as written
    qsizetype fromStart = 0;  // where " from" begins
    QString selectList;
    QString fromPart;  // "from <table> [alias]"
};

// start and end are offsets into the original statement, so that analyzeSelect can cut out parts
// with their case, quotes and comments unchanged, although text is in lower case for words.
struct SqlToken {
    qsizetype start, end;
    int depth;
    enum Kind { Word, Quoted, Punct } kind;
    QString text;  // words in lower case; a quoted run as written
};

// The tokens of the statement, blanks and comments left out, each with its
// depth of brackets.
std::vector<SqlToken> tokenize(const QString& sql) {
    std::vector<SqlToken> out;
    int depth = 0;
    for (const SqlPiece& p : scanSql(sql)) {
        const QString text = sql.mid(p.start, p.end - p.start);
        switch (p.kind) {
        case SqlPiece::Space:
        case SqlPiece::Comment:
            break;
        case SqlPiece::Word:
            out.push_back({p.start, p.end, depth, SqlToken::Word, text.toLower()});
            break;
        case SqlPiece::Quoted:
            out.push_back({p.start, p.end, depth, SqlToken::Quoted, text});
            break;
        case SqlPiece::Other:
            // Both brackets carry the depth outside them: in "max(a)" the tokens max, ( and ) have
            // depth 0 and a has depth 1. A "from" inside a subquery is thus never taken for the
            // statement's own.
            if (text == QLatin1String(")")) --depth;
            out.push_back({p.start, p.end, depth, SqlToken::Punct, text});
            if (text == QLatin1String("(")) ++depth;
            break;
        }
    }
    return out;
}

// Gives the bare name for comparing with what SQLite reports. A doubled quote inside becomes a
// single one, so "a""b" gives a"b; square brackets have no such escape and their content is taken
// as it is. A name without a matching pair comes back unchanged.
QString unquote(const QString& ident) {
    if (ident.size() >= 2) {
        QChar a = ident.front(), b = ident.back();
        if ((a == QLatin1Char('[') && b == QLatin1Char(']')) || (a == QLatin1Char('"') && b == QLatin1Char('"')) ||
            (a == QLatin1Char('`') && b == QLatin1Char('`'))) {
            QString inner = ident.mid(1, ident.size() - 2);
            if (a != QLatin1Char('[')) inner.replace(QString(2, a), QString(a));
            return inner;
        }
    }
    return ident;
}

// Gives the parts needed to add a rowid to the select and to read a row again, or nothing when the
// select must stay read only. For SELECT a, b FROM [My Table] AS m WHERE a > 1, table is [My
// Table], tableName is My Table, ref is m and fromPart is FROM [My Table] AS m.
std::optional<SelectShape> analyzeSelect(const QString& sql) {
    const std::vector<SqlToken> t = tokenize(sql);
    if (t.empty() || t[0].kind != SqlToken::Word || t[0].text != QLatin1String("select")) return std::nullopt;
    // With these words at the outer level a result row need not stand for one row of one table, so
    // no rowid could name it. The test is for plain words only: a quoted column name such as
    // [group] passes.
    static const QStringList kRefused = {QStringLiteral("distinct"), QStringLiteral("join"),
                                         QStringLiteral("group"),    QStringLiteral("having"),
                                         QStringLiteral("union"),    QStringLiteral("intersect"),
                                         QStringLiteral("except"),   QStringLiteral("values")};
    static const QStringList kAggregates = {QStringLiteral("count"), QStringLiteral("sum"),
                                            QStringLiteral("avg"),   QStringLiteral("min"),
                                            QStringLiteral("max"),   QStringLiteral("total"),
                                            QStringLiteral("group_concat")};
    // 0 means not found yet; it cannot be a real position, since token 0 is "select".
    size_t from = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        if (t[i].depth != 0 || t[i].kind != SqlToken::Word) continue;
        if (kRefused.contains(t[i].text)) return std::nullopt;
        if (!from && t[i].text == QLatin1String("from")) from = i;
        // An aggregate counts only before "from" and with a bracket after it, so a column merely
        // named count does not make the select read only.
        if (!from && kAggregates.contains(t[i].text) && i + 1 < t.size() && t[i + 1].text == QLatin1String("("))
            return std::nullopt;
    }
    if (!from || from + 1 >= t.size()) return std::nullopt;
    SelectShape s;
    s.fromStart = t[from].start;
    s.selectList = sql.mid(t[0].end, s.fromStart - t[0].end);
    // reread runs the select list again with the rowid as its single parameter, so a marker here
    // would be left without its value. Markers after "from" do no harm, because reread leaves the
    // where clause out.
    for (size_t k = 1; k < from; ++k)  // a value in the select list
        if (t[k].kind == SqlToken::Punct && t[k].text == QLatin1String("?")) return std::nullopt;
    size_t i = from + 1;
    if (t[i].kind == SqlToken::Punct) return std::nullopt;  // a subquery or worse
    s.table = sql.mid(t[i].start, t[i].end - t[i].start);
    s.tableName = unquote(s.table);
    s.ref = s.table;
    ++i;
    // These words end the table part. Without this test the "where" in "from t where a = 1" would
    // be taken for an alias.
    auto isClause = [&](size_t k) {
        return t[k].kind == SqlToken::Word &&
               (t[k].text == QLatin1String("where") || t[k].text == QLatin1String("order") ||
                t[k].text == QLatin1String("limit"));
    };
    if (i < t.size() && t[i].kind == SqlToken::Word && t[i].text == QLatin1String("as")) {
        if (i + 1 >= t.size() || t[i + 1].kind == SqlToken::Punct) return std::nullopt;
        s.ref = sql.mid(t[i + 1].start, t[i + 1].end - t[i + 1].start);
        i += 2;
    } else if (i < t.size() && t[i].kind != SqlToken::Punct && !isClause(i)) {
        s.ref = sql.mid(t[i].start, t[i].end - t[i].start);
        ++i;
    }
    // Ends with the last token of the table or its alias, at i - 1, so where, order and limit are
    // not in it.
    s.fromPart = sql.mid(t[from].start, t[i - 1].end - t[from].start);
    // After the table only a clause or closing semicolons may follow. Anything else, such as a
    // comma and a second table, makes the select read only.
    if (i < t.size()) {
        bool endsHere = true;
        for (size_t k = i; k < t.size(); ++k)
            if (t[k].text != QLatin1String(";")) endsHere = false;
        if (!endsHere && !isClause(i)) return std::nullopt;
    }
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Recordset

namespace {

// The rows of a recordset, read whole. A cell holds a number, or where its
// UTF-8 text lies in the store's chunks: no string is made for a cell until its
// value is asked for.
class RowStore {
public:
    // Cells per row. It must be set before the first row is added, since cell (row, field) lies at
    // row * fields + field: with 3 fields, field 1 of row 2 is cell 7.
    int fields = 0;

    qint64 size() const { return static_cast<qint64>(rowids_.size()); }
    bool empty() const { return rowids_.empty(); }
    // The table's rowid behind the row; openRecordset stores 0 here for a read-only recordset,
    // which has none.
    qint64 rowid(qint64 row) const { return rowids_[row]; }

    // Appends columns 0..fields-1 of the statement's current row.
    void appendFrom(sqlite3_stmt* s, qint64 rowid) {
        for (int i = 0; i < fields; ++i) cells_.push_back(cellFrom(s, i));
        rowids_.push_back(rowid);
    }
    // Takes values from an edit buffer instead of a statement; the vector must hold at least
    // fields entries.
    void append(const std::vector<QVariant>& values, qint64 rowid) {
        for (int i = 0; i < fields; ++i) cells_.push_back(cellFrom(values[i]));
        rowids_.push_back(rowid);
    }
    // The row keeps its rowid. The bytes of its former texts stay in their chunks until the whole
    // store goes, as they do after erase.
    void replaceFrom(qint64 row, sqlite3_stmt* s) {
        for (int i = 0; i < fields; ++i) cells_[row * fields + i] = cellFrom(s, i);
    }
    void replace(qint64 row, const std::vector<QVariant>& values) {
        for (int i = 0; i < fields; ++i) cells_[row * fields + i] = cellFrom(values[i]);
    }
    void erase(qint64 row) {
        cells_.erase(cells_.begin() + row * fields, cells_.begin() + (row + 1) * fields);
        rowids_.erase(rowids_.begin() + row);
    }

    QVariant value(qint64 row, int field) const {
        const Cell& c = cells_[row * fields + field];
        switch (c.kind) {
        case Cell::Int:
            return QVariant(c.number);
        case Cell::Real: {
            double d;
            // The double was stored bit by bit in the integer member, so it is copied back the
            // same way; a cast would convert the number instead.
            std::memcpy(&d, &c.number, sizeof d);
            return QVariant(d);
        }
        case Cell::Text:
            // An empty text has no bytes pointer, and a null pointer would give a null string. The
            // literal gives one that is empty but not null, so an empty text stays distinct from a
            // database null; the empty blob below is treated alike.
            if (c.size == 0) return QVariant(QStringLiteral(""));
            return QVariant(QString::fromUtf8(c.bytes, c.size));
        case Cell::Blob:
            return QVariant(c.size ? QByteArray(c.bytes, c.size) : QByteArray(""));
        default:
            return QVariant();
        }
    }

private:
    // bytes points into memory owned by chunks_ or large_, not by the cell, so cells can be copied
    // and erased freely while the store lives.
    struct Cell {
        enum Kind : quint8 { Null, Int, Real, Text, Blob };
        union {
            qint64 number = 0;   // Int: the value; Real: its bits
            const char* bytes;   // Text, Blob: in one of the chunks
        };
        qint32 size = 0;
        Kind kind = Null;
    };
    // Texts go into chunks that never move, so a growing recordset copies no text.
    // The chunks start small and double: most recordsets hold a row or a few,
    // and a large block taken and given back at each of them makes the heap
    // grow and shrink at every lookup.
    static constexpr size_t kFirstChunk = 16 << 10;
    static constexpr size_t kChunk = 1 << 20;
    std::deque<Cell> cells_;  // grows without moving what it holds
    std::vector<std::unique_ptr<char[]>> chunks_, large_;
    size_t chunkSize_ = 0, chunkUsed_ = 0;
    std::vector<qint64> rowids_;

    // Copies the bytes into the store, because SQLite's own buffer lasts only until the next step
    // or reset. With n = 0 the pointer p is not touched and may be null.
    Cell bytesCell(const char* p, qsizetype n, Cell::Kind kind) {
        Cell c;
        c.kind = kind;
        c.size = static_cast<qint32>(n);
        const size_t size = static_cast<size_t>(n);
        c.bytes = nullptr;
        if (size == 0) return c;
        char* to;
        // The limit is 262144 bytes. A block of its own keeps a large value from wasting the rest
        // of the current chunk, which stays in use for the small ones.
        if (size > kChunk / 4) {  // a large one gets its own block
            large_.push_back(std::make_unique_for_overwrite<char[]>(size));
            to = large_.back().get();
        } else {
            if (chunkUsed_ + size > chunkSize_) {
                // Doubles up to 1 MiB, and further within the loop if the value still does not
                // fit. With a 16384-byte chunk holding 10000 bytes, a text of 60000 gives 32768
                // and then 65536. The old chunk keeps its place in chunks_, so pointers into it
                // stay good; only its free tail is lost.
                chunkSize_ = chunkSize_ == 0 ? kFirstChunk : std::min(kChunk, chunkSize_ * 2);
                while (chunkSize_ < size) chunkSize_ *= 2;
                chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunkSize_));
                chunkUsed_ = 0;
            }
            to = chunks_.back().get() + chunkUsed_;
            chunkUsed_ += size;
        }
        std::memcpy(to, p, size);
        c.bytes = to;
        return c;
    }
    Cell cellFrom(sqlite3_stmt* s, int i) {
        Cell c;
        switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER:
            c.kind = Cell::Int;
            c.number = sqlite3_column_int64(s, i);
            return c;
        case SQLITE_FLOAT: {
            double d = sqlite3_column_double(s, i);
            c.kind = Cell::Real;
            std::memcpy(&c.number, &d, sizeof d);
            return c;
        }
        case SQLITE_TEXT: {
            // The text is asked for before its length: sqlite3_column_text may convert the value
            // to UTF-8, and sqlite3_column_bytes then counts the converted bytes.
            auto t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            return bytesCell(t, sqlite3_column_bytes(s, i), Cell::Text);
        }
        case SQLITE_BLOB: {
            auto b = static_cast<const char*>(sqlite3_column_blob(s, i));
            return bytesCell(b, sqlite3_column_bytes(s, i), Cell::Blob);
        }
        default:
            return c;
        }
    }
    // A value as the database would hold it.
    Cell cellFrom(const QVariant& v) {
        Cell c;
        // Both an invalid variant and a typed null become a database null.
        if (!v.isValid() || v.isNull()) return c;
        switch (v.typeId()) {
        case QMetaType::Bool:
            c.kind = Cell::Int;
            c.number = v.toBool() ? 1 : 0;
            return c;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
            c.kind = Cell::Int;
            c.number = v.toLongLong();
            return c;
        case QMetaType::Double:
        case QMetaType::Float: {
            double d = v.toDouble();
            c.kind = Cell::Real;
            std::memcpy(&c.number, &d, sizeof d);
            return c;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            return bytesCell(b.constData(), b.size(), Cell::Blob);
        }
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            // A date alone is taken as midnight of that day, so both types are stored in the same
            // text form. An invalid one becomes null.
            const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            if (!dt.isValid()) return c;
            const QByteArray u = dateTimeToStored(dt).toUtf8();
            return bytesCell(u.constData(), u.size(), Cell::Text);
        }
        default: {
            const QByteArray u = v.toString().toUtf8();
            return bytesCell(u.constData(), u.size(), Cell::Text);
        }
        }
    }
};

}  // namespace

struct Recordset::Impl {
    // Weak, so that a recordset left open does not keep the database open. Rows already read stay
    // readable after the close; only writing needs the connection.
    std::weak_ptr<Conn> conn;
    QStringList names;
    RowStore rows;
    qint64 pos = 0;  // -1 before the first row, rows.size() past the last

    bool updatable = false;
    SelectShape shape;
    QStringList origins;  // the table's column behind each field; empty when none

    enum class Editing { None, Adding, Changing } editing = Editing::None;
    // One entry per field, meaningful only while editing is not None. touched marks the fields set
    // by the caller, and only those are written.
    std::vector<QVariant> buffer;
    std::vector<bool> touched;

    qint64 count() const { return rows.size(); }
    bool hasCurrent() const { return pos >= 0 && pos < count(); }

    // Ignores case. When two fields share a name the first one is found; the later one can be
    // reached by its index only.
    int index(const QString& name) const {
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    int requireIndex(const QString& name) const {
        int i = index(name);
        if (i < 0) throw Error(kErrFieldNotFound, QStringLiteral("Item not found in this collection."));
        return i;
    }
    void requireCurrent() const {
        if (!hasCurrent()) throw Error(kErrNoCurrentRecord, QStringLiteral("No current record."));
    }
    void requireUpdatable() const {
        if (!updatable)
            throw Error(kErrNotUpdatable, QStringLiteral("Cannot update. Database or object is read-only."));
    }
    // The caller keeps the returned pointer for the whole operation, so the connection cannot go
    // away between the write and the reading back.
    std::shared_ptr<Conn> connection() const {
        auto c = conn.lock();
        if (!c || !c->db) throw Error(kErrGeneral, QStringLiteral("The database is closed."));
        return c;
    }

    // Reads one row of the table again into the given row; false when it is gone.
    bool reread(const Conn& c, qint64 rowid, qint64 row) {
        // The original where clause is left out, so a row edited until it no longer matches the
        // filter still stays in the recordset. The three parts are put in by one arg call, so a %1
        // inside the select list is not replaced in turn.
        Stmt s(c, QStringLiteral("SELECT %2, %1.rowid %3 WHERE %1.rowid = ?")
                      .arg(shape.ref, shape.selectList, shape.fromPart));
        s.bind({rowid});
        // The column count can differ when the table has changed since the recordset was opened
        // and the list is "*". Such a row would not fit the store's width, so it is refused.
        if (!s.step() || sqlite3_column_count(s.get()) != rows.fields + 1) return false;
        // A row number equal to the size means a new row at the end. The cells are copied here,
        // before the statement goes back to the cache.
        if (row == rows.size()) rows.appendFrom(s.get(), rowid);
        else rows.replaceFrom(row, s.get());
        return true;
    }
};

Recordset::Recordset(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Recordset::~Recordset() = default;

// An empty recordset is at both ends at once, so eof and bof are both true although pos is 0.
bool Recordset::eof() const { return d->rows.empty() || d->pos >= d->count(); }
bool Recordset::bof() const { return d->rows.empty() || d->pos < 0; }

void Recordset::moveFirst() {
    if (d->rows.empty()) throw Error(kErrNoCurrentRecord, QStringLiteral("No current record."));
    // Every move drops a pending edit without writing it. The buffer may keep its old content,
    // which does no harm since value looks at editing first.
    d->editing = Impl::Editing::None;
    d->pos = 0;
}

void Recordset::moveLast() {
    if (d->rows.empty()) throw Error(kErrNoCurrentRecord, QStringLiteral("No current record."));
    d->editing = Impl::Editing::None;
    d->pos = d->count() - 1;
}

void Recordset::moveNext() {
    // Stepping from the last row is allowed and leads to eof; only a further step throws. From
    // before the first row, at -1, it leads to row 0.
    if (eof()) throw Error(kErrNoCurrentRecord, QStringLiteral("No current record."));
    d->editing = Impl::Editing::None;
    ++d->pos;
}

void Recordset::movePrevious() {
    if (bof()) throw Error(kErrNoCurrentRecord, QStringLiteral("No current record."));
    d->editing = Impl::Editing::None;
    --d->pos;
}

qint64 Recordset::recordCount() const { return d->count(); }

// Gives -1 past the last row as well as before the first, so it does not tell the two apart; eof
// and bof do.
qint64 Recordset::absolutePosition() const { return d->hasCurrent() ? d->pos : -1; }

void Recordset::setAbsolutePosition(qint64 row) {
    if (row < 0 || row >= d->count()) throw Error(kErrInvalidArgument, QStringLiteral("Invalid argument."));
    d->editing = Impl::Editing::None;
    d->pos = row;
}

int Recordset::fieldCount() const { return static_cast<int>(d->names.size()); }

QString Recordset::fieldName(int index) const {
    if (index < 0 || index >= d->names.size())
        throw Error(kErrFieldNotFound, QStringLiteral("Item not found in this collection."));
    return d->names[index];
}

int Recordset::fieldIndex(const QString& name) const { return d->index(name); }

QVariant Recordset::value(const QString& name) const { return value(d->requireIndex(name)); }

QVariant Recordset::value(int index) const {
    if (index < 0 || index >= d->names.size())
        throw Error(kErrFieldNotFound, QStringLiteral("Item not found in this collection."));
    // During an edit a field that was set shows its pending value. Fields not set show null in a
    // new row, even where the table has a default, and the stored value in a changed one.
    if (d->editing != Impl::Editing::None && d->touched[index]) return d->buffer[index];
    if (d->editing == Impl::Editing::Adding) return QVariant();
    d->requireCurrent();
    return d->rows.value(d->pos, index);
}

QString Recordset::text(const QString& name) const {
    QVariant v = value(name);
    return v.isValid() ? v.toString() : QString();
}

QDateTime Recordset::dateTime(const QString& name) const {
    QVariant v = value(name);
    if (!v.isValid()) return QDateTime();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    // A number is taken as a date serial and anything else as stored text. A serial that
    // fromSerial refuses gives an invalid date instead of an error.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double) {
        dates::Parts p;
        return dates::fromSerial(v.toDouble(), p) ? dates::toDateTime(p) : QDateTime();
    }
    return storedToDateTime(v.toString());
}

bool Recordset::isNull(const QString& name) const { return !value(name).isValid(); }

// The position does not change until update, so cancelUpdate leaves the former row current. An
// edit already pending is discarded.
void Recordset::addNew() {
    d->requireUpdatable();
    d->editing = Impl::Editing::Adding;
    d->buffer.assign(d->names.size(), QVariant());
    d->touched.assign(d->names.size(), false);
}

void Recordset::edit() {
    d->requireUpdatable();
    d->requireCurrent();
    d->editing = Impl::Editing::Changing;
    d->buffer.resize(d->names.size());
    // The whole row is copied, not just the fields to be set, because update falls back on the
    // buffer as the complete row when it cannot be read again.
    for (int i = 0; i < d->names.size(); ++i) d->buffer[i] = d->rows.value(d->pos, i);
    d->touched.assign(d->names.size(), false);
}

void Recordset::setValue(const QString& name, const QVariant& value) {
    int i = d->requireIndex(name);
    if (d->editing == Impl::Editing::None)
        throw Error(kErrNoEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    // A field without an origin is an expression or does not come from the table, so there is no
    // column to write to.
    if (d->origins[i].isEmpty())
        throw Error(kErrNotUpdatable, QStringLiteral("Field '%1' cannot be updated.").arg(d->names[i]));
    d->buffer[i] = value;
    d->touched[i] = true;
}

// Writes the touched fields, then reads the row back so that defaults and triggers show in the
// store. If the write throws, editing and the buffer remain, so the caller can correct a value and
// try again or cancel.
qint64 Recordset::update() {
    d->requireUpdatable();
    if (d->editing == Impl::Editing::None)
        throw Error(kErrNoEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    auto c = d->connection();
    QStringList cols;
    QVariantList values;
    for (size_t i = 0; i < d->touched.size(); ++i) {
        if (!d->touched[i]) continue;
        // The table's column name is used, not the field's: for "select a as b" field b writes
        // column a.
        cols << quoteIdent(d->origins[i]);
        values << d->buffer[i];
    }
    qint64 rowid;
    if (d->editing == Impl::Editing::Adding) {
        QString sql;
        if (cols.isEmpty()) {
            // SQLite has no insert with an empty column list, so a new row with nothing set needs
            // this form.
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(d->shape.table);
        } else {
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(d->shape.table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        }
        exec(*c, sql, values);
        // Read before any other statement on this connection could insert and change it.
        rowid = sqlite3_last_insert_rowid(c->db);
        // The new row goes to the end of the store whatever the select's order, and becomes
        // current. When it cannot be read back, the buffer stands in for it, with null in the
        // fields not set.
        if (!d->reread(*c, rowid, d->count())) d->rows.append(d->buffer, rowid);
        d->pos = d->count() - 1;
    } else {
        d->requireCurrent();
        rowid = d->rows.rowid(d->pos);
        // With nothing set no statement is run and the stored row stays as it is.
        if (!cols.isEmpty()) {
            for (QString& col : cols) col += QStringLiteral(" = ?");
            // Added after the column values, so that it binds to the last marker, the one in the
            // where clause.
            values << rowid;
            exec(*c, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(d->shape.table, cols.join(QLatin1Char(','))),
                 values);
            if (!d->reread(*c, rowid, d->pos)) d->rows.replace(d->pos, d->buffer);
        }
    }
    d->editing = Impl::Editing::None;
    d->buffer.clear();
    d->touched.clear();
    return rowid;
}

void Recordset::cancelUpdate() {
    d->editing = Impl::Editing::None;
    d->buffer.clear();
    d->touched.clear();
}

void Recordset::deleteCurrent() {
    d->requireUpdatable();
    d->requireCurrent();
    auto c = d->connection();
    // The table row goes first: if this throws, the store still holds the row.
    exec(*c, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(d->shape.table), {d->rows.rowid(d->pos)});
    // pos stays, so the next row moves into it: deleting row 1 of 3 makes the former row 2
    // current. After deleting the last row the recordset is at eof.
    d->rows.erase(d->pos);
    d->editing = Impl::Editing::None;
}

bool Recordset::updatable() const { return d->updatable; }

// ---------------------------------------------------------------------------
// Database: the recordsets it opens

std::unique_ptr<Recordset> Database::openRecordset(const QString& sql, const QVariantList& params) {
    auto conn = d->conn;
    if (!conn) throw Error(kErrGeneral, QStringLiteral("The database is closed."));
    auto impl = std::make_unique<Recordset::Impl>();
    impl->conn = conn;
    std::unique_ptr<Stmt> s;
    // "select a from t where a > ?" becomes "select a , t.rowid from t where a > ?". The text
    // after the select list is unchanged, so the caller's parameters keep their order.
    if (auto shape = analyzeSelect(sql)) {
        // The rowid goes last, so that "order by 2" keeps its meaning.
        QString withRowid = sql.left(shape->fromStart) + QStringLiteral(", ") + shape->ref +
                            QStringLiteral(".rowid ") + sql.mid(shape->fromStart);
        try {
            s = std::make_unique<Stmt>(*conn, withRowid);
            impl->updatable = true;
            impl->shape = *shape;
        } catch (const Error&) {  // a view or a table without rowid: read only
            s.reset();
        }
    }
    // A syntax error in the caller's SQL also ends up here, and is then reported for the text as
    // it was given.
    if (!s) s = std::make_unique<Stmt>(*conn, sql);
    s->bind(params);
    sqlite3_stmt* st = s->get();
    const int n = st ? sqlite3_column_count(st) : 0;
    // The added rowid column is hidden: it gets no name and is stored apart from the cells.
    const int fields = impl->updatable ? n - 1 : n;
    for (int i = 0; i < fields; ++i) {
        impl->names << QString::fromUtf8(sqlite3_column_name(st, i));
        QString origin;
        if (impl->updatable) {
            // SQLite gives the real table name here, not the alias, so it is compared with
            // tableName and not with ref. For an expression it gives null and the origin stays
            // empty.
            const char* table = sqlite3_column_table_name(st, i);
            const char* column = sqlite3_column_origin_name(st, i);
            if (table && column &&
                QString::fromUtf8(table).compare(impl->shape.tableName, Qt::CaseInsensitive) == 0)
                origin = QString::fromUtf8(column);
        }
        impl->origins << origin;
    }
    impl->rows.fields = fields;
    while (s->step()) impl->rows.appendFrom(st, impl->updatable ? sqlite3_column_int64(st, fields) : 0);
    // The first row is current at once; with no rows this is already eof.
    impl->pos = 0;
    return std::unique_ptr<Recordset>(new Recordset(std::move(impl)));
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) { return scalarOf(d->c(), sql, params); }

qint64 Database::lastInsertId() const { return sqlite3_last_insert_rowid(d->c().db); }

}  // namespace platform
