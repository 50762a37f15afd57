// The program started as a user starts it, for the benches that open
// windows: the real services and wiring, the database given on the command
// line opened by the program's own opening (compaction, backups, indexes,
// preferences, due-item check, main window), the password window answered
// with the bench's password.
//
// A cold case is the first use after such a start in a new program process:
// the bench program starts itself again with --first-use=<case>; that
// process starts the program, times the case's action once, checks it and
// writes its figures on stdout, where the bench reads them. Warm cases run
// in the bench's own process after the same start.
#pragma once

#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/wiring.h"
#include "bench/bench_support.h"
#include "frame/view_protocol.h"
#include "platform/application.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/paths.h"
#include "startup/hooks.h"
#include "startup/password_window.h"
#include "startup/program_start.h"

namespace bench {

// What a first use reports: the time from the action to the result shown,
// and what was shown, which the bench checks against the engine.
struct FirstUse {
    double ms = -1;
    QString shown;
    QString error;
    double engine_ms = -1;  // when the case timed the engine itself
    // Further figures of the use (name, value), reported beside program_ms
    // as the median over the iterations.
    std::vector<std::pair<std::string, double>> figures{};
};
// A case's action in the started program: times it and says what it showed.
using FirstUseAction = std::function<FirstUse()>;

// Runs the pending events until every shown window of the program is on the
// screen (the X server has mapped and exposed it) and painted there: the
// paint is handed to the server and the server has taken it in.
inline void Shown_on_screen() {
    QElapsedTimer t;
    t.start();
    // A window beyond the screen's edges or minimized is never exposed.
    const auto allExposed = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !w->isMinimized() && w->windowHandle() && !w->windowHandle()->isExposed() &&
                w->screen() && w->screen()->geometry().intersects(w->frameGeometry()))
                return false;
        return true;
    };
    QApplication::processEvents();
    while (!allExposed() && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!allExposed()) std::fprintf(stderr, "a shown window was not exposed on the screen within 10 s\n");
    QApplication::processEvents();  // painted
    QGuiApplication::sync();        // the server has the picture
}

// Starts the program on the database; returns once its main window is shown
// and the start's work is done.
inline void Start_program(const QString& path, const QString& password) {
    // The password window is answered as soon as it shows.
    QTimer answer;
    answer.setInterval(20);
    platform::connectGuarded(&answer, &QTimer::timeout, &answer, [password] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<f_password*>(w); p && p->isVisible()) {
                p->t_password->setText(password);
                p->b_enter_Click();
            }
    });
    answer.start();
    QString unreadable;
    Main(Command_line_of({QFile::encodeName(path)}, unreadable), unreadable);
    answer.stop();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    Shown_on_screen();
}

namespace first_use_detail {
inline QString argument(int argc, char** argv, const char* name) {
    const QByteArray prefix = QByteArray("--") + name + "=";
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith(prefix)) return QString::fromLocal8Bit(argv[i] + prefix.size());
    return {};
}
}  // namespace first_use_detail

// The X server the started programs show their windows on, as a user's
// program does: an Xvfb the bench starts once, on a free display number;
// "" when the machine has none.
class X_server {
public:
    X_server() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return;
        for (int n = 400 + getpid() % 100; n < 600; ++n) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            if (QFile::exists(socket) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) continue;
            server_ = std::make_unique<QProcess>();
            server_->start(xvfb, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                  QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 30000 && server_->state() != QProcess::NotRunning && !QFile::exists(socket))
                server_->waitForFinished(20);
            if (QFile::exists(socket) && server_->state() != QProcess::NotRunning) {
                name_ = QStringLiteral(":%1").arg(n);
                return;
            }
            server_->kill();
            server_->waitForFinished(5000);
        }
        server_.reset();
    }
    ~X_server() {
        if (server_) {
            server_->terminate();
            server_->waitForFinished(5000);
        }
    }
    QString name() const { return name_; }

private:
    std::unique_ptr<QProcess> server_;
    QString name_;
};
inline X_server& First_use_display() {
    static X_server x;
    return x;
}

// Runs one case in a new program process on the database; the figures it wrote.
inline FirstUse First_use_in_new_process(const QString& name, const QString& path, const QString& password) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (First_use_display().name().isEmpty()) {
        FirstUse none;
        none.error = QStringLiteral("no Xvfb: the program's windows cannot be shown");
        return none;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), First_use_display().name());
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--first-use=") + name, QStringLiteral("--db=") + path,
             QStringLiteral("--password=") + password});
    FirstUse r;
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
        r.error = QStringLiteral("the started program did not end");
        return r;
    }
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("first_use_ms=")) r.ms = line.mid(13).toDouble();
        else if (line.startsWith("first_use_shown=")) r.shown = QString::fromUtf8(line.mid(16));
        else if (line.startsWith("first_use_error=")) r.error = QString::fromUtf8(line.mid(16));
        else if (line.startsWith("first_use_engine_ms=")) r.engine_ms = line.mid(20).toDouble();
        else if (line.startsWith("first_use_figure=")) {
            const QList<QByteArray> figure = line.mid(17).split('=');
            if (figure.size() == 2) r.figures.push_back({figure[0].toStdString(), figure[1].toDouble()});
        }
    }
    if (r.ms < 0 && r.error.isEmpty()) r.error = QStringLiteral("the started program reported nothing");
    return r;
}

// The database the program of a first use was started on.
struct Started {
    QString path, password;
};
inline Started& Started_database() {
    static Started s;
    return s;
}

// The moment the program of the running case was launched: an engine that
// checks what depends on the clock (items falling due as the case runs)
// accepts what was true at any moment from then to its own check.
inline QDateTime& Case_launched_at() {
    static QDateTime at;
    return at;
}

// The program's start-up hooks, each passed on to the ones installed when it
// was made; a case overrides the one it times or steers, and installs it.
class Passed_on_startup_hooks : public StartupHooks {
public:
    Passed_on_startup_hooks() : inner_(Startup_hooks()) {}
    void check_expired_items(bool& open_calendar) override { inner_.check_expired_items(open_calendar); }
    void clean_up_database() override { inner_.clean_up_database(); }
    void new_map_session() override { inner_.new_map_session(); }
    void open_topic(const QString& map_name) override { inner_.open_topic(map_name); }
    void open_start_maps(bool tell) override { inner_.open_start_maps(tell); }
    void show_help_topic(int topic) override { inner_.show_help_topic(topic); }
    void play_sound_file(const QString& wav_file, bool wait) override { inner_.play_sound_file(wav_file, wait); }

protected:
    StartupHooks& inner_;
};

// Runs a case (name + "_cold" or "_warm" by the state's second argument) in
// a new program process per iteration and reports its figures: program_ms,
// engine_ms and ratio. engine (when given) times the engine in this process
// and says what the case must have shown (several answers that would all be
// right are separated by '|'); otherwise the case checked itself and timed
// the engine.
using EngineRun = std::function<std::pair<double, QString>()>;
inline void Run_first_use_case(benchmark::State& state, const QString& name, const QString& path,
                               const QString& password, const EngineRun& engine = {}) {
    const bool cold = state.range(1) != 0;
    std::vector<double> program, engine_ms;
    std::map<std::string, std::vector<double>> figures;
    for (auto _ : state) {
        Case_launched_at() = QDateTime::currentDateTime();
        const FirstUse r = First_use_in_new_process(name + (cold ? QStringLiteral("_cold") : QStringLiteral("_warm")),
                                                    path, password);
        double e_ms = r.engine_ms;
        QString expected;
        if (engine) std::tie(e_ms, expected) = engine();
        if (!r.error.isEmpty() || (engine && !expected.split(QLatin1Char('|')).contains(r.shown))) {
            const std::string why =
                (r.error.isEmpty() ? QStringLiteral("shown: ") + r.shown + QStringLiteral(", engine: ") + expected
                                   : r.error)
                    .toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(r.ms / 1000);
        program.push_back(r.ms);
        engine_ms.push_back(e_ms);
        for (const auto& [figure, value] : r.figures) figures[figure].push_back(value);
    }
    if (program.empty()) return;
    state.counters["program_ms"] = median(program);
    state.counters["engine_ms"] = median(engine_ms);
    state.counters["ratio"] = median(program) / std::max(0.001, median(engine_ms));
    for (const auto& [figure, values] : figures) state.counters[figure] = median(values);
}

// Writes a first use's figures on stdout, where First_use_in_new_process
// reads them.
inline void Write_first_use(const FirstUse& r) {
    std::printf("first_use_ms=%.3f\nfirst_use_shown=%s\nfirst_use_error=%s\nfirst_use_engine_ms=%.3f\n", r.ms,
                qPrintable(r.shown), qPrintable(r.error), r.engine_ms);
    for (const auto& [figure, value] : r.figures) std::printf("first_use_figure=%s=%.3f\n", figure.c_str(), value);
    std::fflush(stdout);
}

// The main() of a bench of windows: a run's own home, program folder and
// settings (the processes it starts share them), the program's services
// with dialogs that never wait and no sound, the program's wiring. Started
// with --first-use=<case>, the program is started and the case run once
// (uses); otherwise prepare, the benchmarks, finish.
// before_start (when given) runs in the started process before the start,
// with the case's name.
inline int Run_program_benches(int argc, char** argv, const std::map<QString, FirstUseAction>& uses,
                               const std::function<void()>& prepare, const std::function<void()>& finish,
                               const std::function<void(const QString&)>& before_start = {}) {
    const bool started = !first_use_detail::argument(argc, argv, "first-use").isEmpty();
    // The started program shows its windows on the bench's X server; the
    // bench itself shows none.
    if (!started && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own setting (app/main.cpp).
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
    std::unique_ptr<QTemporaryDir> home;
    if (!started) {
        home = std::make_unique<QTemporaryDir>();
        useHomeIn(*home);
    }
    // Before the first database is opened in the process (app/main.cpp).
    if (started) platform::Database::prepareEngineMemory();
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zedozada"));
    platform::useFontScale();
    platform::Services services = platform::realServices();
    services.dialogs = std::make_shared<PrintedDialogs>();
    services.sound = std::make_shared<SilentSound>();
    platform::install(services);
    platform::setUpProgramFolder();
    Wire_the_program();
    if (started) {
        const QString name = first_use_detail::argument(argc, argv, "first-use");
        FirstUse r;
        const auto use = uses.find(name);
        if (use == uses.end()) {
            r.error = QStringLiteral("no case ") + name;
        } else {
            if (before_start) before_start(name);
            Started_database() = {first_use_detail::argument(argc, argv, "db"),
                                  first_use_detail::argument(argc, argv, "password")};
            Start_program(Started_database().path, Started_database().password);
            r = use->second();
        }
        Write_first_use(r);
        std::fflush(stderr);
        _exit(0);  // the program's windows need no closing
    }
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    finish();
    return 0;
}

// ---- A case's uses in the started program ---------------------------------------

// What a use showed, checked: the engine's time for the same work, what was
// shown, and why the check failed (empty when it passed).
struct Use_check {
    double engine_ms = -1;
    QString shown, error;
};

// A use timed once (cold: the first after the start) or five times after a
// first one (warm: the median): prepare untimed, act to its result shown
// on the screen (Shown_on_screen), then check, untimed.
inline FirstUse Timed_use(bool warm, const std::function<void()>& prepare, const std::function<void()>& act,
                          const std::function<Use_check()>& check) {
    std::vector<double> ms, engine;
    FirstUse r;
    for (int i = 0; i < (warm ? 6 : 1); ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        act();
        Shown_on_screen();
        const double took = t.nsecsElapsed() / 1e6;
        const Use_check c = check();
        if (!c.error.isEmpty()) return {-1, c.shown, c.error};
        r.shown = c.shown;
        if (!warm || i > 0) {
            ms.push_back(took);
            engine.push_back(c.engine_ms);
        }
    }
    r.ms = median(ms);
    r.engine_ms = median(engine);
    return r;
}

// Runs the event loop until done() answers true (then until it is shown on
// the screen) or ms have passed; done()'s last answer. It sleeps between
// its looks, every 2 ms, as the program's own event loop sleeps while a
// user waits: a loop that never sleeps would take a processor from the
// program's reading threads on a busy machine.
inline bool Wait_until(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    QTimer look;
    look.start(2);
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    look.stop();
    Shown_on_screen();
    return true;
}

// The engine alone on a new connection to the started program's database.
inline double Engine_on_started(const std::function<void(sqlite3*)>& reads) {
    return engineTimed(Started_database().path, !Started_database().password.isEmpty(), reads);
}

// The uses of a bench's cases, each as <name>_cold and <name>_warm.
using Program_case = std::pair<const char*, std::function<FirstUse(bool warm)>>;
inline std::map<QString, FirstUseAction> Cold_and_warm_uses(const std::vector<Program_case>& cases) {
    std::map<QString, FirstUseAction> uses;
    for (const auto& [name, fn] : cases) {
        uses[QString::fromLatin1(name) + QStringLiteral("_cold")] = [fn] { return fn(false); };
        uses[QString::fromLatin1(name) + QStringLiteral("_warm")] = [fn] { return fn(true); };
    }
    return uses;
}

// Registers the benchmark of a case that runs in new program processes on
// the shared database of ZEDOZADA_BENCH_ITEMS items, plain and protected
// (only plain for a case that does not read the database), cold and warm
// (colds: 1 for cold, 0 for warm).
inline void Register_program_case(const char* benchmark_name, const char* case_name, int iterations = 3,
                                  bool protected_too = true, std::vector<int64_t> colds = {1, 0}) {
    const QString name = QString::fromLatin1(case_name);
    benchmark::RegisterBenchmark(benchmark_name,
                                 [name](benchmark::State& state) {
                                     const bool p = state.range(0) != 0;
                                     Run_first_use_case(state, name, databasePath(p), p ? kPassword : QString());
                                 })
        ->ArgNames({"protected", "cold"})
        ->ArgsProduct({protected_too ? std::vector<int64_t>{0, 1} : std::vector<int64_t>{0}, colds})
        ->Iterations(iterations)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}




// The password window answered with the password as soon as it shows, and
// the time it stood on the screen waiting for its answer, from each show to
// its hide, while this lives: the user's time, which a bench of the opening
// takes off the program's.
class Password_waits : public QObject {
public:
    explicit Password_waits(const QString& password) : password_(password) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    double ms() const { return waited_; }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show && e->type() != QEvent::Hide) return false;
        platform::guarded([&] {
            auto* window = qobject_cast<f_password*>(o);
            if (!window) return;
            if (e->type() == QEvent::Hide) {
                if (shown_.isValid()) waited_ += shown_.nsecsElapsed() / 1e6;
                shown_.invalidate();
                return;
            }
            shown_.start();
            platform::runLater(
                [window, password = password_] {
                    if (!window->isVisible()) return;
                    window->t_password->setText(password);
                    window->b_enter_Click();
                },
                window);
        });
        return false;
    }

private:
    QString password_;
    QElapsedTimer shown_;
    double waited_ = 0;
};

}  // namespace bench


namespace bench {
// The grid's statement of a table window, as it tells other windows.
inline QString Table_grid_sql(View& table) {
    return table.attributes().query.sql;
}
}  // namespace bench
