// The program's SQL dialect: Jet LIKE, the Jet functions and SEQNUM.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QLocale>
#include <QTemporaryDir>
#include <memory>

#include "platform/db.h"
#include "platform/jet_sql.h"
#include "platform/services.h"
#include "platform/settings.h"

namespace {

// A bare in-memory connection with the dialect.
class JetSql : public ::testing::Test {
protected:
    // Opened in SetUp and closed in TearDown, so each test starts on its own empty database and
    // can create tables without dropping them.
    sqlite3* db = nullptr;

    // Functions and collations belong to one SQLite connection, so the dialect is registered here,
    // before a test prepares its first statement. The ASSERT leaves SetUp early when the open
    // fails, so nothing is registered on a bad handle.
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        platform::registerJetSql(db);
    }
    // The close succeeds only once no statement is left open, which eval sees to. The default
    // locale is shared by the whole process, so it goes back to C here; otherwise a locale set by
    // the short date test would change how later tests read dates.
    void TearDown() override {
        sqlite3_close(db);
        QLocale::setDefault(QLocale::c());
    }

    // The value of "select <expr>" with the given values bound; the error text
    // when it fails is put in *error.
    QVariant eval(const QString& expr, const QVariantList& params = {}, QString* error = nullptr) {
        sqlite3_stmt* st = nullptr;
        // LEFT and RIGHT are join keywords to SQLite, so the text goes through adaptJetSql first:
        // "left('ab', 5)" is sent as "select "left"('ab', 5)".
        const QByteArray sql = platform::adaptJetSql("select " + expr).toUtf8();
        // An error at prepare fails the test even when the caller passed error; only errors raised
        // while the statement runs are handed back through it. SQLite leaves st null here, so
        // there is nothing to finalize.
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql.constData();
            return {};
        }
        // Parameters count from 1 in SQLite and from 0 in the list, hence i + 1 in each bind.
        for (int i = 0; i < params.size(); ++i) {
            const QVariant& v = params[i];
            // An invalid QVariant stands for NULL here, the same way a NULL result is handed back
            // below.
            if (!v.isValid()) {
                sqlite3_bind_null(st, i + 1);
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
                // Whole numbers keep their integer type; the other kinds, a double among them, are
                // bound as text by the last branch.
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            } else {
                const QByteArray u = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite take its own copy. The bytes in u are gone at the
                // end of this block, before sqlite3_step reads them.
                sqlite3_bind_text(st, i + 1, u.constData(), u.size(), SQLITE_TRANSIENT);
            }
        }
        QVariant out;
        int rc = sqlite3_step(st);
        // Only the first column of the first row is read, so an expression may carry its own
        // "from" part, as in "count(*) from t", as long as it gives one row.
        if (rc == SQLITE_ROW) {
            switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER:
                // Integers come back as qint64, which is why the tests wrap expected numbers in
                // qint64(...).
                out = QVariant(qint64(sqlite3_column_int64(st, 0)));
                break;
            case SQLITE_FLOAT:
                out = QVariant(sqlite3_column_double(st, 0));
                break;
            case SQLITE_TEXT:
                // fromUtf8 copies the text. SQLite's own pointer is no longer valid after
                // sqlite3_finalize.
                out = QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
                break;
            default:
                break;
            }
        } else if (error) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            // A select that gives no row ends up here too, not only one that fails.
            ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql.constData();
        }
        // Done after the error text is read and on each path past prepare, since an open statement
        // would keep TearDown from closing the connection.
        sqlite3_finalize(st);
        return out;
    }
};

// One row of the LIKE table: the pattern has to cover the whole text, so "abc" does not match
// "abcd".
struct LikeCase {
    const char* pattern;
    const char* text;
    bool expected;
};

// "*" takes any run of characters, an empty one too, "?" one character, "#" one digit, "[...]" one
// character of a list or range and "[!...]" one outside it. A wildcard within brackets is a plain
// character. "[" without its end and "]" alone stand for themselves, a hyphen at the end of a list
// is a hyphen, and the empty list in "a[]b" takes up nothing, so it matches "ab". For "a*b*c" on
// "acb", the b is found last and no c is left after it, so the answer is false.
const LikeCase kLikeCases[] = {
    {"*", "", true},
    {"*", "anything", true},
    {"", "", true},
    {"", "a", false},
    {"abc", "ABC", true},
    {"abc", "abcd", false},
    {"a*", "abc", true},
    {"a*", "bac", false},
    {"*c", "abc", true},
    {"*c", "abca", false},
    {"*B*", "abc", true},
    {"a*b*c", "aXbYc", true},
    {"a*b*c", "acb", false},
    {"*ab*ab", "xabab", true},
    {"*aa", "aaa", true},
    {"a*a", "a", false},
    {"a**b", "ab", true},
    {"a?c", "abc", true},
    {"a?c", "ac", false},
    {"a?c", "abbc", false},
    {"?", "é", true},
    {"??", "é", false},
    {"#", "5", true},
    {"#", "a", false},
    {"a#b", "a1b", true},
    {"##", "1", false},
    {"*#*", "item 7 due", true},
    {"[a-c]", "b", true},
    {"[a-c]", "B", true},
    {"[A-C]", "b", true},
    {"[a-c]", "d", false},
    {"[a-z]", "é", false},
    {"[!a-c]", "d", true},
    {"[!a-c]", "B", false},
    {"[!a-c]", "", false},
    {"[xyz]", "Y", true},
    {"[*]", "*", true},
    {"[*]", "a", false},
    {"a[*]", "a*", true},
    {"*[*]*", "3 * 4", true},
    {"*[*]*", "3 x 4", false},
    {"[?]", "?", true},
    {"[?]", "x", false},
    {"[#]", "#", true},
    {"[#]", "1", false},
    {"[[]", "[", true},
    {"a]", "a]", true},
    {"[a-]", "-", true},
    {"[", "[", true},
    {"a[]b", "ab", true},
    {"été", "ÉTÉ", true},
    {"ÉTÉ", "été", true},
    {"*ä*", "HÄNDE", true},
    {"*Ä*", "hände", true},
    {"*öl*", "in KÖLN", true},
    {"Ä", "a", false},
    {"[à-ö]", "É", true},
    {"*k*", "x\u212Ay", true},  // the Kelvin sign folds to k
    {"*word*", "A long text that ends with the WORD", true},
    {"*word*", "A long text that ends with the wor", false},
    {"*ölf*", "a text long enough for the wide scan: KÖLF and more", true},
    {"*ölf*", "a text long enough for the wide scan: KÖL, ÖLa, öl", false},
    // Letters beyond ASCII around an ASCII word: those that share a first
    // byte with the Kelvin sign or the long s do not fold into it.
    {"*ka*", "it’s a long text with quotes – and a KA at its end", true},
    {"*ka*", "it’s a long text with quotes – and no such pair", false},
    {"*ask*", "Łódź, šest and a long ASK to find", true},
    {"*ask*", "Łódź, šest and a long as k to miss", false},
    {"*ask*", "a long text with the long s: aſk and more", true},
    {"*ka*", "a long text – with the Kelvin sign: Ka here", true},
    {"*ka*", "a long text – with the Kelvin sign K alone, k and a apart", false},
    {"*sk*", "šſK", true},
    {"*sk*", "šs’k", false},
    {"*abck*", "abc\u212A", true},  // the Kelvin sign past the last place the word fits as ASCII
    {"*ka*", "a KA first, then Łódź, in a text long enough for the wide scan", true},
    {"*ka*", "Łódź first, then a KA, in a text long enough for the wide scan", true},
    {"*ka*", "Łódź and a text long enough for the wide scan without the pair", false},
    {"*ring*ord*", "a text long enough for the wide scan, the RING of wORDs", true},
    {"*ring*ord*", "a text long enough for the wide scan, the word of RINGs", false},
    // Words beyond ASCII, in texts long enough for the wide scan: each
    // letter and its other case (one fold, one letter to one letter), in any
    // mix; nothing else.
    {"*zürich*", "a text long enough for the wide scan: ZÜRICH, and more", true},
    {"*ZÜRICH*", "a text long enough for the wide scan: Zürich, and more", true},
    {"*zÜrIcH*", "a text long enough for the wide scan: zürich", true},
    {"*zürich*", "a text long enough for the wide scan: Zurich, and more", false},
    {"*zürich*", "a text long enough for the wide scan: Zu\u0308rich (two characters)", false},
    {"*zürich*", "a text long enough for the wide scan: Zürіch (a Cyrillic і)", false},
    {"*über*", "a text long enough for the wide scan, then ÜBERSEE", true},
    {"*über*", "a text long enough for the wide scan, then ¼BER: a byte apart", false},
    {"*ärger*", "ÄRGER", true},
    {"*genève*", "Lake of GENÈVE, a text long enough for the wide scan", true},
    {"*genève*", "Lake of GENEVE, a text long enough for the wide scan", false},
    {"*σοφός*", "a text long enough for the wide scan: ΣΟΦΌΣ, and more", true},
    {"*σοφοσ*", "a text long enough for the wide scan: σοφος with a final sigma", true},
    {"*москва*", "a text long enough for the wide scan: МОСКВА and more", true},
    {"*москва*", "a text long enough for the wide scan: Мocквa with Latin o, c, a", false},
    {"*μm*", "a text long enough for the wide scan: 5 µm (the micro sign)", true},
    {"*k€*", "a text long enough for the wide scan: \u212A€ with the Kelvin sign", true},
    // The sharp s and the ligatures fold one letter to one letter: "ß" is
    // not "ss", the capital sharp s is "ß", "ﬁ" is not "fi".
    {"*straße*", "a text long enough for the wide scan: STRASSE", false},
    {"*strasse*", "a text long enough for the wide scan: Straße", false},
    {"*straße*", "a text long enough for the wide scan: STRA\u1E9EE", true},
    {"*STRAẞE*", "a text long enough for the wide scan: straße", true},
    {"*ﬁn*", "a text long enough for the wide scan: the ﬁnal word", true},
    {"*ﬁn*", "a text long enough for the wide scan: the final word", false},
    {"*fin*", "a text long enough for the wide scan: the ﬁnal word", false},
    {"*ĳ*", "a text long enough for the wide scan: Ĳssel", true},
    {"*ĳ*", "a text long enough for the wide scan: IJssel", false},
    // Beyond ASCII with wildcards and lists.
    {"*z?rich*", "a text long enough for the wide scan: ZÜRICH", true},
    {"*ü#*", "a text long enough for the wide scan: Ü7", true},
    {"*[äöü]ber*", "a text long enough for the wide scan: ÜBER", true},
};

// Each case runs three ways: straight through jetLike, through the SQL operator, and negated. The
// direct call and the operator must agree, so a change to one path alone shows up here.
TEST_F(JetSql, LikeFollowsJetPatterns) {
    for (const LikeCase& c : kLikeCases) {
        const QString pattern = QString::fromUtf8(c.pattern);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(platform::jetLike(pattern, text), c.expected) << c.pattern << " / " << c.text;
        // The operands change places: SQL writes the text first and the pattern second, while
        // jetLike takes the pattern first.
        EXPECT_EQ(eval("? like ?", {text, pattern}), QVariant(qint64(c.expected))) << c.pattern << " / " << c.text;
        EXPECT_EQ(eval("? not like ?", {text, pattern}), QVariant(qint64(!c.expected))) << c.pattern;
    }
    // NULL on either side gives NULL and not 0, and eval returns that as an invalid QVariant.
    EXPECT_FALSE(eval("null like 'a'").isValid());
    EXPECT_FALSE(eval("'a' like null").isValid());
    // A number is compared as its text: "12" matches itself, "#" takes the 3 and "*" takes "45".
    EXPECT_EQ(eval("12345 like '12#4*'"), QVariant(qint64(1)));
    // The C++ "\\" is one backslash in the SQL. After the escape character "*" is plain, so this
    // matches the text "a*" and, in the next line, not "ab".
    EXPECT_EQ(eval("'a*' like 'a\\*' escape '\\'"), QVariant(qint64(1)));
    EXPECT_EQ(eval("'ab' like 'a\\*' escape '\\'"), QVariant(qint64(0)));
    // SQL's own wildcards are plain characters here.
    EXPECT_EQ(eval("'abc' like 'a%'"), QVariant(qint64(0)));
    // "%" still matches itself, so this is true while the same pattern on 'abc' is false.
    EXPECT_EQ(eval("'a%' like 'a%'"), QVariant(qint64(1)));
    EXPECT_EQ(eval("'abc' like 'a_c'"), QVariant(qint64(0)));
}

// A constant pattern is run over many rows, and then one that changes from row to row. A compiled
// pattern kept between calls must be replaced when the pattern text changes, or the last count
// would be wrong.
TEST_F(JetSql, LikeOverManyRowsUsesTheSamePattern) {
    ASSERT_EQ(sqlite3_exec(db, "create table t (x TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "insert into t values ('plain'), ('Needle here'), ('no'), (NULL), ('hay NEEDLE'),"
                           "('nééedle'), ('needl')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // 'Needle here' and 'hay NEEDLE' match. 'nééedle' does not, because an accent makes a
    // different letter, and the NULL row is not counted.
    EXPECT_EQ(eval("count(*) from t where x like '*needle*'"), QVariant(qint64(2)));
    // Matches 'Needle here', 'no', 'nééedle' and 'needl'. 'hay NEEDLE' has its N further on, and
    // the pattern is tied to the start.
    EXPECT_EQ(eval("count(*) from t where x like ?", {"N*"}), QVariant(qint64(4)));
    // Leaves 'plain' and 'no'. The NULL row drops out of "not like" as well, since the negation of
    // NULL is NULL.
    EXPECT_EQ(eval("count(*) from t where x not like '*e*'"), QVariant(qint64(2)));
    // A pattern taken from each row.
    EXPECT_EQ(eval("count(*) from t a, t b where a.x like b.x"), QVariant(qint64(6)));
}

// Expressions are evaluated as SQL would see them, so the type of a result is checked along with
// its value.
TEST_F(JetSql, JetFunctions) {
    struct Case {
        const char* expr;
        QVariant expected;
    };
    // An invalid QVariant, which is what eval gives for NULL.
    const QVariant null;
    // Dates come back as text of fixed width. A number is a count of days, so 45413.5 is noon on
    // 2024-05-01, and a time alone falls on day zero, 1899-12-30. val drops spaces, so '1 2 3'
    // gives 123, and reads four hex digits as a signed 16-bit number, so '&HFFFF' gives -1. A
    // whole result is an integer even when written with a fraction: '-1.5e2x' gives -150. instr
    // counts from the start of the text wherever the search begins, so from position 2 the second
    // "hello" is found at 7. nz replaces NULL but leaves 0 alone.
    const Case cases[] = {
        {"cvdate('2024-05-01')", "2024-05-01 00:00:00"},
        {"cvdate('2024/5/1 7:08')", "2024-05-01 07:08:00"},
        {"cvdate(' 2024-05-01 23:59:59 ')", "2024-05-01 23:59:59"},
        {"cvdate('10:30')", "1899-12-30 10:30:00"},
        {"cvdate(45413)", "2024-05-01 00:00:00"},
        {"cvdate(45413.5)", "2024-05-01 12:00:00"},
        {"cvdate(null)", null},
        {"val('12abc')", qint64(12)},
        {"val(' 3.5')", 3.5},
        {"val('-1.5e2x')", qint64(-150)},
        {"val('1 2 3')", qint64(123)},
        {"val('.5')", 0.5},
        {"val('&H1F')", qint64(31)},
        {"val('&HFFFF')", qint64(-1)},
        {"val('&o17')", qint64(15)},
        {"val('abc')", qint64(0)},
        {"val('')", qint64(0)},
        {"val(7)", qint64(7)},
        {"val(null)", null},
        {"len('héllo')", qint64(5)},
        {"len(123)", qint64(3)},
        {"len('')", qint64(0)},
        {"len(null)", null},
        {"left('abcdef', 2)", "ab"},
        {"left('ab', 5)", "ab"},
        {"left(null, 2)", null},
        {"right('abcdef', 2)", "ef"},
        {"right('abcdef', 0)", ""},
        {"mid('abcdef', 2, 3)", "bcd"},
        {"mid('abcdef', 4)", "def"},
        {"mid('abc', 10)", ""},
        {"mid('é1', 2, 1)", "1"},
        {"instr('Hello World', 'WORLD')", qint64(7)},
        {"instr(2, 'hello hello', 'HELLO')", qint64(7)},
        {"instr('abc', 'x')", qint64(0)},
        {"instr('abc', '')", qint64(1)},
        {"instr(5, 'abc', 'a')", qint64(0)},
        {"instr(null, 'a')", null},
        {"trim('  a b  ')", "a b"},
        {"ltrim('  a ')", "a "},
        {"rtrim('  a ')", "  a"},
        {"trim(null)", null},
        {"ucase('héllo')", "HÉLLO"},
        {"lcase('ÀB')", "àb"},
        {"iif(1 > 0, 'yes', 'no')", "yes"},
        {"iif(0, 'yes', 'no')", "no"},
        {"iif(null, 'yes', 'no')", "no"},
        {"nz(null, 'x')", "x"},
        {"nz(null)", ""},
        {"nz('a', 'x')", "a"},
        {"nz(0, 5)", qint64(0)},
        {"year('2024-05-01 10:00:00')", qint64(2024)},
        {"month('2024-05-01 10:00:00')", qint64(5)},
        {"day('2024/05/01')", qint64(1)},
        {"year(null)", null},
        {"format('2024-05-01 07:08:09', 'yyyy/mm/dd hh:nn:ss')", "2024/05/01 07:08:09"},
        {"format('2024-05-01', 'dd-mm-yy')", "01-05-24"},
        {"format('2024-05-01', 'YYYYMMDD')", "20240501"},
        {"format(null, 'yyyy')", null},
        {"format('not a date', 'yyyy')", "not a date"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expr), c.expected) << c.expr;

    // Text that is no date raises an error, where NULL gives NULL. The empty string counts as bad
    // text, and so do 29 February in a year without one and an hour of 25.
    for (const char* bad : {"cvdate('abc')", "cvdate('')", "cvdate('2023-02-29')", "year('soon')",
                            "cvdate('2024-05-01 25:00')"}) {
        // New for each expression, so a message from the one before cannot satisfy the check.
        QString error;
        EXPECT_FALSE(eval(bad, {}, &error).isValid()) << bad;
        EXPECT_EQ(error, "Data type mismatch in criteria expression.") << bad;
    }
    QString error;
    // Only the presence of a message is checked for a negative length, not its wording.
    eval("left('abc', -1)", {}, &error);
    EXPECT_FALSE(error.isEmpty());
}

// The functions are registered in SetUp, before any of these locales is set, so cvdate has to look
// up the default locale when it is called and not when it is registered.
TEST_F(JetSql, ShortDatesFollowTheLocale) {
    struct Case {
        QLocale locale;
        const char* text;
        const char* expected;
    };
    // The same "5/1/2024" is 1 May in the United States and 5 January in the United Kingdom. Years
    // of two digits are placed in a century: 24 becomes 2024 and 99 becomes 1999. A date that
    // starts with a four-digit year does not depend on the locale.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "5/1/2024", "2024-05-01 00:00:00"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "5/1/24 3:04 PM", "2024-05-01 15:04:00"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "12/31/99", "1999-12-31 00:00:00"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "5/1/2024", "2024-01-05 00:00:00"},
        {QLocale(QLocale::German, QLocale::Germany), "01.05.24 10:00", "2024-05-01 10:00:00"},
        {QLocale(QLocale::Italian, QLocale::Italy), "31-12-2023", "2023-12-31 00:00:00"},
        // The stored form reads the same everywhere.
        {QLocale(QLocale::English, QLocale::UnitedStates), "2024-01-05", "2024-01-05 00:00:00"},
    };
    for (const Case& c : cases) {
        // Must come before eval, because the default locale decides the order of day and month.
        QLocale::setDefault(c.locale);
        EXPECT_EQ(eval("cvdate(?)", {QString::fromUtf8(c.text)}).toString(), c.expected)
            << c.text << " in " << c.locale.name().toStdString();
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QString error;
    // There is no month 13, and reading it the other way round would need a month 31, so neither
    // order gives a date.
    eval("cvdate('13/31/2024')", {}, &error);
    EXPECT_EQ(error, "Data type mismatch in criteria expression.");
}

// A clock that stands still, so now() and date() have one known answer. The month, day and time
// have single digits, so missing zero padding would show.
class FixedClock : public platform::Clock {
public:
    QDateTime now() override { return QDateTime(QDate(2024, 3, 9), QTime(8, 7, 6)); }
    qint64 monotonicMs() override { return 0; }
};

TEST_F(JetSql, NowAndDateReadTheClock) {
    QTemporaryDir dir;
    platform::Services s;
    s.clock = std::make_shared<FixedClock>();
    // The settings live in a temporary folder, so the test does not touch the settings of the user
    // who runs it.
    s.settings = std::make_shared<platform::Settings>(dir.filePath("settings.conf"));
    // Installed after SetUp has registered the functions, so now() and date() must ask for the
    // clock at each call and not keep one from registration.
    platform::install(s);
    EXPECT_EQ(eval("now()"), QVariant("2024-03-09 08:07:06"));
    // Without arguments date() gives the day at midnight in the stored form; with arguments,
    // below, SQLite's form without a time is kept.
    EXPECT_EQ(eval("date()"), QVariant("2024-03-09 00:00:00"));
    // Both sides are text. Since each field has a fixed width, the order of the text is the order
    // in time, and "08:07:05" sorts before "08:07:06".
    EXPECT_EQ(eval("cvdate('2024-03-09 08:07:05') < now()"), QVariant(qint64(1)));
    // SQLite's own date(...) still works with arguments.
    EXPECT_EQ(eval("date('2024-03-09 08:07:06')"), QVariant("2024-03-09"));
}

// The collation compares a leading number by its value first, and the rest as text when the values
// are equal.
TEST_F(JetSql, SeqnumSortsByNumberThenText) {
    ASSERT_EQ(sqlite3_exec(db,
                           "create table s (seq TEXT COLLATE SEQNUM);"
                           "insert into s values ('1000'), ('abc'), ('010'), (NULL), ('999'), (''), ('2'),"
                           "('002'), ('02'), ('10b'), ('10a');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // NULL comes first and then the empty string. 002, 02 and 2 have the same value, so the one
    // with more leading zeros goes first. 010 comes before 10a and 10b, 999 before 1000, and text
    // without a number comes last.
    const QString expected = "<null>||002|02|2|010|10a|10b|999|1000|abc";
    // group_concat leaves out NULL, so ifnull gives that row a visible mark; the inner select sets
    // the order.
    EXPECT_EQ(eval("group_concat(ifnull(seq, '<null>'), '|') from (select seq from s order by seq)").toString(),
              expected);
    // With an index SQLite can read the rows in stored order instead of sorting them. That order
    // uses the same collation, so the result must not change.
    ASSERT_EQ(sqlite3_exec(db, "create index s_seq on s (seq)", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(eval("group_concat(ifnull(seq, '<null>'), '|') from (select seq from s order by seq)").toString(),
              expected);
    // Counts 999, 1000 and abc. Compared as plain text it would be 6, since 1000, 10a, 10b and 2
    // would pass too and only the values with a leading zero and the empty one would stay out.
    EXPECT_EQ(eval("count(*) from s where seq > '099'"), QVariant(qint64(3)));
    // "< 'a'" leaves out abc, and max uses the column's collation, so 1000 wins where plain text
    // would give 999.
    EXPECT_EQ(eval("max(seq) from s where seq < 'a'"), QVariant("1000"));
}

TEST(JetSqlText, LeftAndRightCallsAreQuoted) {
    // Only a call is quoted: the word followed by "(", with or without a space between, and with
    // its case kept. "left join", the inside of a string, a name in brackets, a longer word such
    // as "leftover" and a name after a dot stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"select Left(a, 1), RIGHT (b,2) from t", "select \"Left\"(a, 1), \"RIGHT\" (b,2) from t"},
        {"select * from t left join u on left(t.a,1) = u.a", "select * from t left join u on \"left\"(t.a,1) = u.a"},
        {"select 'left(' || [right](x) from t", "select 'left(' || [right](x) from t"},
        {"select leftover(x), x.left(1) from t", "select leftover(x), x.left(1) from t"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(platform::adaptJetSql(in), QString(out)) << in;
}

// The C++ function behind the same rules, called without SQL.
TEST(JetVal, LeadingNumber) {
    EXPECT_EQ(platform::jetVal("12abc"), 12);
    EXPECT_EQ(platform::jetVal(" 3.5"), 3.5);
    EXPECT_EQ(platform::jetVal("&H1F"), 31);
    EXPECT_EQ(platform::jetVal("abc"), 0);
    // Spaces are dropped before the number ends, so the two numbers run together as 1615198 and
    // reading stops at the "t".
    EXPECT_EQ(platform::jetVal(" 1615 198th Street"), 1615198);
    // A sign without digits is no number and gives 0.
    EXPECT_EQ(platform::jetVal("-"), 0);
    EXPECT_EQ(platform::jetVal("2e3"), 2000);
    // An exponent without digits is ignored, which leaves the 2.
    EXPECT_EQ(platform::jetVal("2e"), 2);
    // Six hex digits do not fit in 16 bits, so the value stays positive, unlike '&HFFFF', which
    // gives -1.
    EXPECT_EQ(platform::jetVal("&HFFFFFF"), 16777215);
    // A comma ends the number; it is not taken as a decimal point.
    EXPECT_EQ(platform::jetVal("1,5"), 1);
}

}  // namespace
