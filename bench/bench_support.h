// What the benches of the windows share: the 18 collections their generated
// databases spread items over, a database of generated items in a temporary
// folder, dialogs that never wait, a session on a database, and a main() that
// runs the benchmarks on the offscreen platform.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db.h"
#include "platform/services.h"
#include "startup/main_window.h"
#include "store/session.h"

namespace bench {

// The collections of a realistic database, in the order items are dealt out.
inline constexpr const char* kCollections[18] = {
    "Agenda",    "Contacts", "File links",  "Internet URLs", "Money", "Journal", "Books",  "Media", "Glossary",
    "Encyclopedia", "Myself", "Persons", "Favorites", "Wisdom", "Improvement", "Profession", "Misc",  "Apx"};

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
    Close_session();
    GLB_db = platform::Database::open(path);
    GLB_db_open = -1;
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

}  // namespace bench
