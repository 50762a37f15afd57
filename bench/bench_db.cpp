// The database engine's hot paths on a 100,000-item store: a Jet LIKE scan of
// titles and contents (plain and encrypted, warm page cache) and the open with
// key derivation. The stores are made once in /tmp and reused.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <random>

#include "platform/db.h"

namespace {

constexpr int kItems = 100000;
constexpr int kVersion = 2;  // bump when the generated data changes
const QString kPassword = QStringLiteral("bench password");
const QString kQuery = QStringLiteral(
    "select item_nr from repos where item_title like '*%1*' or item_content like '*%1*'");

QString plainPath() { return QDir::tempPath() + QStringLiteral("/zedozada_bench_db_plain.db"); }
QString encryptedPath() { return QDir::tempPath() + QStringLiteral("/zedozada_bench_db_encrypted.db"); }

bool usable(const QString& path, const QString& password) {
    try {
        auto db = platform::Database::open(path, password);
        return db->scalar("pragma user_version").toLongLong() == kVersion &&
               db->scalar("select count(*) from repos").toLongLong() == kItems;
    } catch (const platform::Error&) {
        return false;
    }
}

QStringList vocabulary(std::mt19937& gen) {
    static const char* const syllables[] = {"ka", "lo", "mi", "ren", "sto", "va", "de", "pu", "tri", "no",
                                            "sa", "gel", "bo", "fi", "zu", "ar", "el", "to", "quin", "ma"};
    std::uniform_int_distribution<int> syl(0, 19), len(1, 4);
    QStringList words;
    while (words.size() < 2000) {
        QString w;
        for (int i = len(gen); i > 0; --i) w += QLatin1String(syllables[syl(gen)]);
        words << w;
    }
    return words;
}

void generate() {
    if (usable(plainPath(), {}) && usable(encryptedPath(), kPassword)) return;
    QFile::remove(plainPath());
    QFile::remove(encryptedPath());
    std::fprintf(stderr, "making the %d-item stores in %s ...\n", kItems, qPrintable(QDir::tempPath()));
    QElapsedTimer timer;
    timer.start();
    std::mt19937 gen(20240501);
    const QStringList words = vocabulary(gen);
    std::uniform_int_distribution<int> word(0, words.size() - 1), titleLen(2, 6), contentLen(30, 60),
        percent(0, 99);
    platform::Database::createItemStore(plainPath());
    {
        auto db = platform::Database::open(plainPath());
        platform::Transaction t(*db);
        for (int i = 0; i < kItems; ++i) {
            QString title, content;
            for (int n = titleLen(gen); n > 0; --n) title += words[word(gen)] + QLatin1Char(' ');
            for (int n = contentLen(gen); n > 0; --n) content += words[word(gen)] + QLatin1Char(' ');
            if (percent(gen) == 0) content += QStringLiteral("Marzipan ");  // the rare word searched for
            title = title.trimmed();
            title[0] = title[0].toUpper();
            db->execute("insert into repos (collection, cat, seq, item_title, item_content, date_ref) "
                        "values (?,?,?,?,?,?)",
                        {QStringLiteral("col%1").arg(i % 7), QStringLiteral("cat%1").arg(i % 31),
                         QStringLiteral("%1").arg(i % 1000, 3, 10, QLatin1Char('0')), title, content.trimmed(),
                         QDateTime(QDate(2020, 1, 1).addDays(i % 1500), QTime(9, 0))});
        }
        db->execute(QStringLiteral("pragma user_version = %1").arg(kVersion));
        t.commit();
    }
    std::fprintf(stderr, "plain store: %lld ms, %lld MB\n", timer.restart(),
                 QFile(plainPath()).size() / (1024 * 1024));
    QFile::copy(plainPath(), encryptedPath());
    platform::Database::changePassword(encryptedPath(), {}, kPassword);
    std::fprintf(stderr, "encrypted copy (export): %lld ms\n", timer.elapsed());
}

platform::Database& warm(bool encrypted) {
    static std::unique_ptr<platform::Database> plain, enc;
    auto& db = encrypted ? enc : plain;
    if (!db) {
        generate();
        db = encrypted ? platform::Database::open(encryptedPath(), kPassword) : platform::Database::open(plainPath());
        db->openRecordset(kQuery.arg("warm"));  // fills the page cache
    }
    return *db;
}

void runLike(benchmark::State& state, bool encrypted, const QString& word) {
    platform::Database& db = warm(encrypted);
    const QString sql = kQuery.arg(word);
    qint64 rows = 0;
    for (auto _ : state) {
        auto rs = db.openRecordset(sql);
        rows = rs->recordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_LikePlain(benchmark::State& state) { runLike(state, false, "marzipan"); }
void BM_LikeEncrypted(benchmark::State& state) { runLike(state, true, "marzipan"); }
// A common first letter: many candidate positions to check.
void BM_LikePlainCommonLetter(benchmark::State& state) { runLike(state, false, "ala"); }
// A first letter beyond ASCII: the slower candidate scan.
void BM_LikePlainAccented(benchmark::State& state) { runLike(state, false, "ébo"); }

// The same scan reading both texts without LIKE: what the engine costs alone.
void BM_ScanWithoutLike(benchmark::State& state) {
    platform::Database& db = warm(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            db.scalar("select count(*) from repos where item_title is null or item_content is null"));
}

// A view reading every item whole into a recordset.
void BM_RecordsetAllItems(benchmark::State& state) {
    platform::Database& db = warm(false);
    qint64 rows = 0;
    for (auto _ : state) {
        auto rs = db.openRecordset("select * from repos order by item_nr");
        rows = rs->recordCount();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_OpenEncryptedWithKeyDerivation(benchmark::State& state) {
    generate();
    for (auto _ : state) {
        auto db = platform::Database::open(encryptedPath(), kPassword);
        benchmark::DoNotOptimize(db.get());
    }
}

void BM_OpenAnotherEncrypted(benchmark::State& state) {
    generate();
    auto first = platform::Database::open(encryptedPath(), kPassword);
    for (auto _ : state) {
        auto db = first->openAnother();
        benchmark::DoNotOptimize(db.get());
    }
}

void BM_OpenPlain(benchmark::State& state) {
    generate();
    for (auto _ : state) {
        auto db = platform::Database::open(plainPath());
        benchmark::DoNotOptimize(db.get());
    }
}

}  // namespace

BENCHMARK(BM_LikePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LikeEncrypted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LikePlainCommonLetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LikePlainAccented)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanWithoutLike)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsetAllItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenEncryptedWithKeyDerivation)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenAnotherEncrypted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPlain)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
