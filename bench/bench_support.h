// What the benches of the windows share: the one generator of realistic
// databases (plain and protected, kept between runs, with the indexes the
// opening adds), the session as the opening leaves it, the 18 collections,
// a small database of generated items in a temporary folder, dialogs that
// never wait, and a main() that runs the benchmarks on the offscreen
// platform.
#pragma once

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QPainter>
#include <QThreadPool>
#include <turbojpeg.h>
#include <unistd.h>
#include <cmath>

#include <algorithm>
#include <cstdio>
#include <string>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db.h"
#include "platform/jet_sql.h"
#include "platform/services.h"
#include "shell/main_window.h"
#include "store/globals.h"
#include "store/item_indexes.h"
#include "store/session.h"

namespace bench {

// No sound device: every sound is skipped at once, so what waits for a
// sound's end (the due-item check's notice) follows at once.
class SilentSound : public platform::Sound {
public:
    bool play(const QString&) override { return false; }
    void stop() override {}
};

// The collections of a realistic database, in the order items are dealt out.
inline constexpr const char* kCollections[18] = {
    "Agenda",    "Contacts", "File links",  "Internet URLs", "Money", "Journal", "Books",  "Media", "Glossary",
    "Encyclopedia", "Myself", "Persons", "Favorites", "Wisdom", "Improvement", "Profession", "Misc",  "Apx"};

// ---- The generated databases ------------------------------------------------------

inline const QString kPassword = QStringLiteral("bench password");

// Where the generated databases are kept between runs.
inline QString dataFolder() {
    const QString given = qEnvironmentVariable("ZEDOZADA_BENCH_DATA");
    const QString folder = given.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/bench-data") : given;
    QDir().mkpath(folder);
    return folder;
}

// Words of two to four syllables: a vocabulary of a few thousand words in
// which short filters ("ka", "mi") find many items, long ones few.
class Words {
public:
    explicit Words(QRandomGenerator& g) : g_(g) {
        static const char* const syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "to", "va", "de", "fi",
                                                "go", "hu", "ji", "ba", "ce", "po", "qui", "ter", "sto", "tri",
                                                "an", "el", "or", "un", "is", "mar", "ven", "sol", "dor", "pal"};
        for (int i = 0; i < 4000; ++i) {
            QString w;
            const int n = 2 + static_cast<int>(g_.bounded(3));
            for (int k = 0; k < n; ++k) w += QLatin1String(syllables[g_.bounded(30)]);
            words_ << w;
        }
    }
    // A few words, the frequent ones more often.
    QString text(int count) {
        QString t;
        for (int i = 0; i < count; ++i) {
            if (i) t += (i % 12 == 0) ? QStringLiteral(".\r\n") : QStringLiteral(" ");
            const double u = g_.generateDouble();
            t += words_[static_cast<int>(u * u * words_.size())];
        }
        return t;
    }

private:
    QRandomGenerator& g_;
    QStringList words_;
};

// count items: the category "Agenda: Big" of 200 and twenty categories
// "Agenda: Map n" of 50 (the maps the benches open), the rest over 18
// collections whose categories follow a steep curve (a few of thousands of
// items, most of a few; about count / 100 categories). Contents: a third
// empty, a third a line, a quarter a paragraph, the rest long notes of
// several hundred words (on overflow pages); one in 40 refers to one of the
// twenty maps ("> Agenda: Map n" on a line of its own). A tenth have a due
// date, spread from three years back to three years ahead around the day of
// generation (a few due earlier that day, some later that day); a third of
// those a reminder the day before, and those of the past were told. Half
// have a reference date spread over ten years. Three are sticky notes.
inline void generate(const QString& path, int count) {
    platform::Database::createItemStore(path);
    auto db = platform::Database::open(path);
    sqlite3* h = db->handle();
    sqlite3_exec(h, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    QRandomGenerator g(4242);
    Words words(g);
    platform::Transaction t(*db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h,
                       "insert into repos (collection, cat, mark, item_id, seq, item_title, item_content, "
                       "date_expiry, date_ref, date_remind, date_notified) values (?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &s, nullptr);
    std::map<QString, int> positions;
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime midnight(now.date(), QTime(0, 0));
    auto bindText = [&](int i, const QString& v) {
        if (v.isNull()) sqlite3_bind_null(s, i);
        else {
            const QByteArray b = v.toUtf8();
            sqlite3_bind_text(s, i, b.constData(), b.size(), SQLITE_TRANSIENT);
        }
    };
    auto add = [&](const QString& collection, const QString& cat, const QString& title, const QString& mark,
                   int i) {
        const int seq = ++positions[collection + QLatin1Char('\x1f') + cat];
        const int p = static_cast<int>(g.bounded(100));
        QString content;
        if (p < 33) content = QString();
        else if (p < 66) content = words.text(3 + static_cast<int>(g.bounded(8)));
        else if (p < 92) content = words.text(20 + static_cast<int>(g.bounded(50)));
        else content = words.text(200 + static_cast<int>(g.bounded(600)));
        if (g.bounded(40) == 0)
            content += QStringLiteral("\r\n> Agenda: Map %1\r\n").arg(1 + static_cast<int>(g.bounded(20)));
        bindText(1, collection);
        bindText(2, cat);
        bindText(3, mark);
        bindText(4, QString::number(i % 997));
        bindText(5, QStringLiteral("%1").arg(seq, 3, 10, QLatin1Char('0')));
        bindText(6, title);
        bindText(7, content);
        QDateTime expiry;
        if (g.bounded(10) == 0) {
            const int kind = static_cast<int>(g.bounded(100));
            if (kind < 2)  // due earlier today
                expiry = midnight.addSecs(g.bounded(qMax<qint64>(1, midnight.secsTo(now))));
            else if (kind < 4)  // later today
                expiry = now.addSecs(60 + g.bounded(qMax<qint64>(1, now.secsTo(midnight.addDays(1)) - 60)));
            else
                expiry = QDateTime(now.date().addDays(static_cast<int>(g.bounded(2 * 1096)) - 1096),
                                   QTime(8 + static_cast<int>(g.bounded(10)), 30 * static_cast<int>(g.bounded(2))));
        }
        const QString stored = expiry.isValid() ? platform::dateTimeToStored(expiry) : QString();
        bindText(8, stored);
        bindText(9, g.bounded(2) == 0 ? platform::dateTimeToStored(QDateTime(
                                            QDate(2017, 1, 1).addDays(static_cast<int>(g.bounded(3650))), QTime(9, 0)))
                                      : QString());
        bindText(10, expiry.isValid() && g.bounded(3) == 0 ? platform::dateTimeToStored(expiry.addDays(-1)) : QString());
        bindText(11, expiry.isValid() && expiry < now ? stored : QString());
        sqlite3_step(s);
        sqlite3_reset(s);
    };
    int n = 0;
    for (int i = 1; i <= 200; ++i, ++n)
        add(QStringLiteral("Agenda"), QStringLiteral("Big"), words.text(2 + i % 5), QString(), n);
    for (int m = 1; m <= 20; ++m)
        for (int i = 1; i <= 50; ++i, ++n)
            add(QStringLiteral("Agenda"), QStringLiteral("Map %1").arg(m),
                i == 5 && m == 7 ? QStringLiteral("Map 7 item 5") : words.text(2 + i % 5), QString(), n);
    for (int i = 1; i <= 3; ++i, ++n)
        add(QStringLiteral("Agenda"), QStringLiteral("Notes"), QStringLiteral("note %1").arg(i),
            QStringLiteral("Sticky_Note"), n);
    const int categories = std::max(50, count / 100);
    for (; n < count; ++n) {
        const double u = g.generateDouble();
        const int cat = static_cast<int>(u * u * u * categories);
        add(QString::fromLatin1(kCollections[cat % 18]), QStringLiteral("Cat %1").arg(cat),
            words.text(2 + static_cast<int>(g.bounded(7))), QString(), n);
    }
    sqlite3_finalize(s);
    for (auto& [key, seq] : positions) {
        const int sep = key.indexOf(QLatin1Char('\x1f'));
        db->execute(QStringLiteral("insert into cat_seq (collection, cat, seq) values (?, ?, ?)"),
                    {key.left(sep), key.mid(sep + 1), seq});
    }
    // No clean-up and no start sound in the measured starts.
    db->execute(QStringLiteral("insert into gen_params (param, value) values ('date_last_cleanup', '2999/01/01')"));
    db->execute(QStringLiteral("insert into gen_params (param, value) values ('sound_path_startup', 'none')"));
    t.commit();
}

struct Databases {
    QString plain, encrypted;
};

// The plain and the protected database of count items, generated when
// missing (the masters are kept, the benches work on fresh copies), with the
// indexes the program's opening adds.
inline Databases databasesOf(int count) {
    static std::map<int, Databases> made;
    auto it = made.find(count);
    if (it != made.end()) return it->second;
    // The name changes with what the generator writes.
    const QString base = dataFolder() + QStringLiteral("/items-v2-%1").arg(count);
    Databases d{base + QStringLiteral(".zuk"), base + QStringLiteral("-protected.zuk")};
    // The master copies are kept; the program works on copies of them.
    const QString master = base + QStringLiteral(".master");
    const QString masterProtected = base + QStringLiteral("-protected.master");
    if (!QFile::exists(master)) {
        std::fprintf(stderr, "generating %d items...\n", count);
        const QString tmp = master + QStringLiteral(".part");
        QFile::remove(tmp);
        generate(tmp, count);
        QFile::rename(tmp, master);
    }
    if (!QFile::exists(masterProtected)) {
        const QString tmp = masterProtected + QStringLiteral(".part");
        QFile::remove(tmp);
        platform::Database::copyWithPassword(master, tmp, QString(), kPassword);
        QFile::rename(tmp, masterProtected);
    }
    // The indexes the opening adds to files of older versions (made once).
    for (const auto& [file, password] : {std::pair{master, QString()}, std::pair{masterProtected, kPassword}}) {
        auto db = platform::Database::open(file, password);
        Ensure_item_indexes(*db);
    }
    for (const auto& [from, to] : {std::pair{master, d.plain}, std::pair{masterProtected, d.encrypted}}) {
        for (const QString& suffix : {QString(), QStringLiteral(".old"), QStringLiteral(".old.old"),
                                      QStringLiteral(".old.old.old")})
            QFile::remove(to + suffix);
        QFile::copy(from, to);
    }
    made[count] = d;
    return d;
}

// The engine alone, as a user of its shell would use it: the raw key of
// the bench's password for a protected file (empty for a plain one), and a
// connection with the engine's default cache and the program's collations.
inline std::string rawKey(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray salt = f.read(16);
    const QByteArray pw = kPassword.toUtf8();
    unsigned char key[32];
    PKCS5_PBKDF2_HMAC_SHA1(pw.constData(), pw.size(), reinterpret_cast<const unsigned char*>(salt.constData()), 16,
                           256000, 32, key);
    static const char hex[] = "0123456789abcdef";
    std::string k = "x'";
    for (unsigned char c : key) k += hex[c >> 4], k += hex[c & 15];
    for (char c : salt) k += hex[static_cast<unsigned char>(c) >> 4], k += hex[c & 15];
    k += "'";
    return k;
}

inline sqlite3* engineOpen(const QString& path, const std::string& key) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    platform::registerJetSql(db);  // the collations of the item tables
    if (!key.empty()) {
        sqlite3_key(db, key.data(), static_cast<int>(key.size()));
        sqlite3_exec(db, "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    return db;
}

// Rows of a statement run alone in the engine (its first column read).
// `numbers`, when given, receives the first column of each row as a number.
inline qint64 engineRows(sqlite3* db, const char* sql, const std::vector<QString>& params = {},
                         std::vector<qint64>* numbers = nullptr) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "engine: %s\n", sqlite3_errmsg(db));
        return -1;
    }
    for (size_t i = 0; i < params.size(); ++i) {
        const QByteArray b = params[i].toUtf8();
        sqlite3_bind_text(s, static_cast<int>(i) + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
    }
    qint64 n = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (numbers) numbers->push_back(sqlite3_column_int64(s, 0));
        else sqlite3_column_text(s, 0);
        ++n;
    }
    sqlite3_finalize(s);
    return n;
}

// The engine alone reading on a new connection to the file, timed from its
// opening (the key of a protected file is derived before: the program's
// session has its key too).
inline double engineTimed(const QString& path, bool protectedFile, const std::function<void(sqlite3*)>& reads) {
    const std::string key = protectedFile ? rawKey(path) : std::string();
    QElapsedTimer t;
    t.start();
    sqlite3* db = engineOpen(path, key);
    reads(db);
    sqlite3_close(db);
    return t.nsecsElapsed() / 1e6;
}

// The median of the values.
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A new session connection on the database, as the opening leaves it (its
// page cache, the path and the password), no window closed or opened.
inline void openSessionAsOpened(const QString& path, const QString& password) {
    Open_session(path, password);
    GLB_db_path = path;
    GLB_password = password;
}

// No dialog may wait for an answer here: each is written out and answered OK;
// an input takes the next of `answers` when there is one.
class PrintedDialogs : public platform::Dialogs {
public:
    platform::Answer message(const platform::MessageBox& box) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(box.text));
        return platform::Answer::Ok;
    }
    QString input(const QString& prompt, const QString&, const QString&) override {
        if (!answers.empty()) {
            const QString a = answers.front();
            answers.erase(answers.begin());
            return a;
        }
        std::fprintf(stderr, "input: %s\n", qPrintable(prompt));
        return {};
    }
    std::vector<QString> answers;
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
};

// The run's home, program folder and configuration, in the folder given.
inline void useHomeIn(const QTemporaryDir& dir) {
    qputenv("HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
    qputenv("ZEDOZADA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("prog"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
}

// An item store "big.zuk" in a temporary folder, which also holds the home,
// program folder and configuration of the run; `fill` writes its rows in one
// transaction.
struct ItemStore {
    QTemporaryDir dir;
    QString path;
    explicit ItemStore(const std::function<void(platform::Database&)>& fill) {
        useHomeIn(dir);
        path = dir.filePath(QStringLiteral("big.zuk"));
        platform::Database::createItemStore(path);
        auto db = platform::Database::open(path);
        platform::Transaction t(*db);
        fill(*db);
        t.commit();
    }
};

// A new session on the database: a new connection, as after a start.
inline void openSession(const QString& path) {
    Open_session(path);
    GLB_db_path = path;
}

// The main() of a bench: the offscreen platform unless another is asked, the
// real services with `dialogs`; `prepare` makes the data before the
// benchmarks run, `finish` closes the bench's windows after them.
inline int runBenchmarks(int argc, char** argv, std::shared_ptr<platform::Dialogs> dialogs,
                         const std::function<void()>& prepare, const std::function<void()>& finish) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::Services services = platform::realServices();
    services.dialogs = std::move(dialogs);
    platform::install(services);
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    finish();
    main_window_module::reset();
    Close_session();
    return 0;
}

// Runs fn with the clock stopped: what a case prepares before its timed step
// (a new session for a cold case).
inline void Untimed(benchmark::State& state, const std::function<void()>& fn) {
    state.PauseTiming();
    fn();
    state.ResumeTiming();
}

// The end of one timed step, with the clock stopped: ok() checks what the
// step did, then after() (closing what it opened) runs. A failed check skips
// the case and answers false: leave the loop then, since the clock may not
// run again after an error.
inline bool Check_untimed(benchmark::State& state, const std::function<bool()>& ok, const char* why,
                          const std::function<void()>& after = {}) {
    state.PauseTiming();
    const bool passed = ok();
    if (!passed) state.SkipWithError(why);
    if (after) after();
    if (passed) state.ResumeTiming();
    return passed;
}

// The item count of a bench's database (ZEDOZADA_BENCH_ITEMS, else
// 100,000) and the file of that count, plain or protected.
inline int itemsFromEnvironment() {
    const int given = qEnvironmentVariableIntValue("ZEDOZADA_BENCH_ITEMS");
    return given > 0 ? given : 100000;
}
inline QString databasePath(bool protectedFile) {
    const Databases d = databasesOf(itemsFromEnvironment());
    return protectedFile ? d.encrypted : d.plain;
}


// The due-item check's read: the items due or to be reminded of by now
// (the three parameters), not told yet, or recurring and due again.
inline constexpr const char* kDue_items_sql =
    "select item_nr, item_title, item_id, date_notified, date_expiry from repos "
    "where item_nr in ("
    "select item_nr from repos where date_notified is null and date_expiry is not null and date_expiry<=? "
    "union select item_nr from repos where date_notified is null and date_remind is not null and date_remind<=? "
    "union select item_nr from repos where substr(item_id,1,1)='+' and date_expiry is not null "
    "and date_expiry<=?) "
    "order by item_nr";

// ---- Pictures ---------------------------------------------------------------------

// A photograph-like picture: smooth gradients and fine noise, so that it
// compresses as a photograph does (3 to 5 MB for 12 megapixels at quality
// 90).
inline QImage Photograph(int w, int h, quint32 seed = 42) {
    QImage image(w, h, QImage::Format_RGB888);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            const int n = static_cast<int>(rng.bounded(24)) - 12;
            line[x * 3] = static_cast<uchar>(std::clamp(static_cast<int>(128 + 100 * std::sin(fx * 9 + fy * 3)) + n, 0, 255));
            line[x * 3 + 1] = static_cast<uchar>(std::clamp(static_cast<int>(120 + 90 * std::cos(fy * 7 - fx * 2)) + n, 0, 255));
            line[x * 3 + 2] = static_cast<uchar>(std::clamp(static_cast<int>(110 + 80 * std::sin((fx + fy) * 12)) + n, 0, 255));
        }
    }
    return image;
}

// count camera pictures of the size (JPEG, quality 90), each the same
// photograph with its own shape and number on it, made once into the data
// folder and kept: "camera-<w>x<h>/photo00001.jpg" and on.
inline QStringList Camera_pictures(int count, QSize size) {
    const QString folder =
        dataFolder() + QStringLiteral("/camera-%1x%2").arg(size.width()).arg(size.height());
    QDir().mkpath(folder);
    QStringList paths, missing;
    for (int i = 1; i <= count; ++i) {
        paths << QStringLiteral("%1/photo%2.jpg").arg(folder).arg(i, 5, 10, QLatin1Char('0'));
        if (!QFileInfo(paths.last()).isFile()) missing << paths.last();
    }
    if (missing.isEmpty()) return paths;
    std::fprintf(stderr, "making %lld pictures of %dx%d in %s\n", static_cast<long long>(missing.size()),
                 size.width(), size.height(), qPrintable(folder));
    const QImage base = Photograph(size.width(), size.height());
    QThreadPool pool;
    pool.setMaxThreadCount(3);
    for (const QString& path : missing) {
        pool.start([&base, path] {
            const int i = QFileInfo(path).baseName().mid(5).toInt();
            QImage image = base.copy();
            QPainter p(&image);
            p.setBrush(QColor::fromHsv((i * 37) % 360, 200, 220));
            p.drawEllipse((i * 97) % (image.width() / 2), (i * 53) % (image.height() / 2), image.width() / 3,
                          image.height() / 3);
            p.setFont(QFont(QStringLiteral("Sans"), image.height() / 15));
            p.drawText(image.width() / 12, image.height() * 9 / 10, QString::number(i));
            p.end();
            image.save(path + QStringLiteral(".part"), "JPG", 90);
            QFile::rename(path + QStringLiteral(".part"), path);
        });
    }
    pool.waitForDone();
    return paths;
}

// A folder of count pictures named "IMG_00001.jpg" and on, kept in the data
// folder: each name a link to one of the pictures given, in turn (a user's
// folder of that many camera pictures, with the disk of a few).
inline QString Picture_folder(const QString& name, int count, const QStringList& pictures) {
    const QString folder = dataFolder() + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    for (int i = 1; i <= count; ++i) {
        const QString path = QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 5, 10, QLatin1Char('0'));
        if (QFileInfo(path).isFile()) continue;
        const QByteArray from = QFile::encodeName(pictures.at((i - 1) % pictures.size()));
        if (::link(from.constData(), QFile::encodeName(path).constData()) != 0) QFile::copy(pictures.at((i - 1) % pictures.size()), path);
    }
    return folder;
}

// The engine's floor for a picture: libjpeg-turbo alone reading the file and
// decoding it at the smallest of its scales that still covers fit (none:
// whole), the fast transform when scaled, as the program decodes it.
inline QImage Turbo_decode(const QString& path, QSize fit = {}) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    tjhandle h = tjInitDecompress();
    auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    QImage image;
    if (tjDecompressHeader3(h, data, bytes.size(), &width, &height, &subsamp, &colorspace) == 0) {
        int w = width, hh = height;
        if (fit.isValid() && !fit.isEmpty()) {
            const double k = std::min({1.0, double(fit.width()) / width, double(fit.height()) / height});
            const int fw = static_cast<int>(std::ceil(width * k)), fh = static_cast<int>(std::ceil(height * k));
            int count = 0;
            const tjscalingfactor* factors = tjGetScalingFactors(&count);
            for (int i = 0; i < count; ++i)
                if (factors[i].num <= factors[i].denom && TJSCALED(width, factors[i]) >= fw &&
                    TJSCALED(height, factors[i]) >= fh && TJSCALED(width, factors[i]) < w) {
                    w = TJSCALED(width, factors[i]);
                    hh = TJSCALED(height, factors[i]);
                }
        }
        image = QImage(w, hh, QImage::Format_RGB888);
        tjDecompress2(h, data, bytes.size(), image.bits(), w, static_cast<int>(image.bytesPerLine()), hh, TJPF_RGB,
                      w != width ? TJFLAG_FASTDCT : 0);
    }
    tjDestroy(h);
    return image;
}

// The time libjpeg-turbo alone takes for the pictures at that scale (ms),
// on as many threads as given.
inline double Turbo_decode_ms(const QStringList& paths, QSize fit = {}, int threads = 1) {
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    QElapsedTimer t;
    t.start();
    for (const QString& p : paths) pool.start([p, fit] { benchmark::DoNotOptimize(Turbo_decode(p, fit).constBits()); });
    pool.waitForDone();
    return t.nsecsElapsed() / 1e6;
}

// Two colours alike within the noise of a scaling.
inline bool Colours_alike(const QColor& a, const QColor& b, int within = 40) {
    return std::abs(a.red() - b.red()) <= within && std::abs(a.green() - b.green()) <= within &&
           std::abs(a.blue() - b.blue()) <= within;
}

}  // namespace bench
