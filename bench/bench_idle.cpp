// What the program spends while the user does nothing: the real program on
// an X server (Xvfb, the xcb platform, as users run it), on the generated
// database of bench_support.h, driven by keys as a user drives it, and left
// alone for a while at each step; the CPU time and the resident memory are
// read from /proc. Two runs of the program:
//  A. the main window with what the start opens (the calendar, for the
//     items that fell due), then the main window alone;
//  B. ten tag maps (the start maps, over the calendar the start opened;
//     nothing falls due while it runs), then ten random item windows of
//     one of the maps, then a storm of the 100 first items of the
//     collection Agenda (the calendar closed), then the calendar again.
// The counters give each share of one core against its target: the storm
// under 3 %, the tag maps, calendar and random item windows together under
// 0.5 %, and the memory after all of them under 120 MB.
//
// ZEDOZADA_IDLE_SECONDS sets how long each step sits idle (default 20).
// ZEDOZADA_IDLE_HOLD (seconds), to study the random item windows with a
// profiler: run A is left out and the random item windows stay idle that
// long before their step is measured.
#include "bench/bench_support.h"
#include "bench/x_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <ctime>
#include <unistd.h>

namespace {

#if defined(ZEDOZADA_PROGRAM) && defined(ZEDOZADA_E2E_HELPER)
// ZEDOZADA_IDLE_PROGRAM names another build of the program to measure (a
// copy of an earlier one, to compare in the same conditions).
const QString kProgram = qEnvironmentVariableIsEmpty("ZEDOZADA_IDLE_PROGRAM")
                             ? QStringLiteral(ZEDOZADA_PROGRAM)
                             : qEnvironmentVariable("ZEDOZADA_IDLE_PROGRAM");
const QString kHelper = QStringLiteral(ZEDOZADA_E2E_HELPER);
#else
const QString kProgram, kHelper;
#endif

// The maps of the generated data: "Agenda: Map 1" .. "Map 9" of 50 items and
// "Agenda: Big" of 200, opened last so that it is the active one.
QStringList startMaps() {
    QStringList maps;
    for (int m = 1; m <= 9; ++m) maps << QStringLiteral("Agenda: Map %1").arg(m);
    maps << QStringLiteral("Agenda: Big");
    return maps;
}

// CPU time of a process in seconds, all its threads (also those that ended)
// in nanoseconds from the process's CPU clock: /proc/<pid>/stat counts whole
// clock ticks of 10 ms, too coarse for a tenth of a percent over half a
// minute; the ticks when that clock cannot be read.
double cpuSeconds(qint64 pid) {
    clockid_t clock = 0;
    timespec spent{};
    if (clock_getcpuclockid(static_cast<pid_t>(pid), &clock) == 0 && clock_gettime(clock, &spent) == 0)
        return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) / 1e9;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = f.readAll();
    // The fields after the command name, which is in brackets and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
double residentMb(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

using bench::Xvfb;

// One run of the program on its own world and X server.
class Run {
public:
    Run(const QString& display, bool start_maps) {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env_.insert(QStringLiteral("DISPLAY"), display);
        env_.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        env_.insert(QStringLiteral("ZEDOZADA_HOME"), dir_.filePath(QStringLiteral("prog")));
        QDir().mkpath(dir_.filePath(QStringLiteral("home")));
        QDir().mkpath(dir_.filePath(QStringLiteral("prog")));
        // The trace tells which windows opened.
        QFile flag(dir_.filePath(QStringLiteral("prog/trace.flg")));
        flag.open(QIODevice::WriteOnly);
        db_ = dir_.filePath(QStringLiteral("idle.zuk"));
        QFile::copy(bench::databasePath(false), db_);
        auto db = platform::Database::open(db_);
        for (const auto& [key, value] : {std::pair{"show_toolbar", "Y"}, std::pair{"lock_interval", "0"},
                                         std::pair{"mind_mgt", "Y"}, std::pair{"show_tips_on_startup", "N"}}) {
            db->execute(QStringLiteral("delete from gen_params where param=?"), {QString::fromLatin1(key)});
            db->execute(QStringLiteral("insert into gen_params (param, value) values (?, ?)"),
                        {QString::fromLatin1(key), QString::fromLatin1(value)});
        }
        for (const QString& map : startMaps())
            db->execute(QStringLiteral("insert into map_params (colcat, param, value) values (?, '#start_map', '')"),
                        {map});
        db->execute(QStringLiteral("delete from gen_params where param='global_search_auto_start'"));
        db->execute(QStringLiteral("insert into gen_params (param, value) values ('global_search_auto_start', ?)"),
                    {start_maps ? QStringLiteral("Y") : QStringLiteral("N")});
        // No sticky notes: the map opened last keeps the keyboard.
        db->execute(QStringLiteral("update repos set mark='' where mark='Sticky_Note'"));
        // Run B measures the maps, the random item windows and the storm
        // alone: the items that fell due, or fall due within the next two
        // hours (one every few minutes of today in the generated data), are
        // told already, so that no calendar comes over the maps during it.
        if (start_maps) {
            const QString later = platform::dateTimeToStored(QDateTime::currentDateTime().addSecs(2 * 3600));
            db->execute(QStringLiteral("update repos set date_notified=? where date_notified is null and "
                                       "(date_expiry<=? or date_remind<=?)"),
                        {later, later, later});
        }
    }
    ~Run() {
        program_.terminate();
        if (!program_.waitForFinished(10000)) program_.kill();
    }

    bool start() {
        program_.setProcessEnvironment(env_);
        program_.setProgram(kProgram);
        program_.setArguments({db_});
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.setStandardOutputFile(QProcess::nullDevice());
        program_.start();
        if (!program_.waitForStarted(10000)) return false;
        // The note that the trace is on, then the main window; then any
        // notice of the items that fell due.
        QElapsedTimer waiting;
        waiting.start();
        bool shown = false;
        while (!shown && waiting.elapsed() < 120000 && running()) {
            if (helper({QStringLiteral("wait-title"), QStringLiteral("Veltrano Zedozada"), QStringLiteral("1")})) {
                QThread::msleep(500);
                keys(QStringLiteral("Veltrano Zedozada"), {QStringLiteral("Return")});
            }
            shown = helper({QStringLiteral("wait-title"), kTitle, QStringLiteral("1")});
        }
        if (!shown) return false;
        QThread::sleep(2);
        answerNotes(5);
        return true;
    }
    // Presses Return in each message that shows within `seconds` of the last.
    void answerNotes(int seconds) {
        while (helper({QStringLiteral("wait-title"), QStringLiteral("Veltrano Zedozada"), QString::number(seconds)})) {
            QThread::msleep(500);
            keys(QStringLiteral("Veltrano Zedozada"), {QStringLiteral("Return")});
        }
    }
    bool keys(const QString& window, const QStringList& keys) {
        return helper(QStringList{QStringLiteral("keys"), window} + keys);
    }
    bool type(const QString& window, const QString& text) {
        return helper({QStringLiteral("type"), window, text});
    }
    bool helper(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(kHelper, args);
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // With ZEDOZADA_IDLE_KEEP set to a folder: a screenshot of the main
    // window there, and the trace at the end, to see where a run went astray.
    void keep(const QString& name) {
        const QString folder = qEnvironmentVariable("ZEDOZADA_IDLE_KEEP");
        if (folder.isEmpty()) return;
        helper({QStringLiteral("screenshot"), kTitle, folder + QLatin1Char('/') + name + QStringLiteral(".png")});
        QFile::remove(folder + QStringLiteral("/trace.txt"));
        QFile::copy(dir_.filePath(QStringLiteral("prog/trace.txt")), folder + QStringLiteral("/trace.txt"));
    }
    qint64 pid() const { return program_.processId(); }
    bool running() const { return program_.state() == QProcess::Running; }
    QString trace() const {
        QFile f(dir_.filePath(QStringLiteral("prog/trace.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).remove(QLatin1Char('\r')) : QString();
    }
    int traced(const QString& pattern) const { return static_cast<int>(trace().count(QRegularExpression(pattern))); }

    // Share of one core the program spent over `seconds` of idleness, in %.
    double idleCpu(int seconds) {
        const double before = cpuSeconds(pid());
        QElapsedTimer t;
        t.start();
        QThread::sleep(static_cast<unsigned long>(seconds));
        const double spent = cpuSeconds(pid()) - before;
        return 100.0 * spent / (static_cast<double>(t.elapsed()) / 1000.0);
    }

    static inline const QString kTitle = QStringLiteral("Bruvo (idle) ");

private:
    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QString db_;
    QProcess program_;
};

void BM_IdleWindowsOnX(benchmark::State& state) {
    if (kProgram.isEmpty() || kHelper.isEmpty()) {
        state.SkipWithError("built without the program or the end-to-end helper");
        return;
    }
    const int given = qEnvironmentVariableIntValue("ZEDOZADA_IDLE_SECONDS");
    const int idle = given > 1 ? given : 20;
    const QStringList menu = {QStringLiteral("Menu")};
    auto up = [&](int n) {
        QStringList keys = menu;
        for (int i = 0; i < n; ++i) keys << QStringLiteral("Up");
        return keys << QStringLiteral("Return");
    };
    for (auto _ : state) {
        bench::Xvfb x;
        if (x.display().isEmpty()) {
            state.SkipWithError("no X server");
            break;
        }
        QElapsedTimer whole;
        whole.start();
        // A. The main window and what the start opens.
        double baseCpu = 0, baseRss = 0, mainCpu = 0;
        const int hold = qEnvironmentVariableIntValue("ZEDOZADA_IDLE_HOLD");
        if (hold <= 0) {
            Run run(x.display(), false);
            if (!run.start()) {
                state.SkipWithError("the program did not start");
                break;
            }
            QThread::sleep(3);
            baseRss = residentMb(run.pid());
            baseCpu = run.idleCpu(idle);
            // The main window alone: Esc closes the calendar.
            run.keys(QStringLiteral("-"), {QStringLiteral("Escape")});
            QThread::sleep(2);
            mainCpu = run.idleCpu(idle);
        }
        // B. The ten start maps, "Agenda: Big" last and active.
        Run run(x.display(), true);
        if (!run.start()) {
            state.SkipWithError("the program did not start");
            break;
        }
        QThread::sleep(5);
        run.keep(QStringLiteral("1-maps"));
        const double mapsCpu = run.idleCpu(idle);

        // From the bottom of the map's menu: Operations on selected tag,
        // Search in this collection, Preferences, Refresh map, Random item
        // view of selected item, Random item view of this map; ten windows,
        // two seconds apart.
        run.keys(QStringLiteral("-"), up(6));
        run.type(QStringLiteral("Veltrano Zedozada"), QStringLiteral("10"));
        QThread::sleep(25);
        if (hold > 0) QThread::sleep(static_cast<unsigned long>(hold));
        run.keep(QStringLiteral("2-random-items"));
        const double viewsCpu = run.idleCpu(idle);

        // The general menu (a right click on the main window's background):
        // Help, Quit, Lock, Change database, Change password, Rename, Save as,
        // Export, Import, Synchronize, Open table..., Open tag map..., "Open
        // random map for collection..." and its first collection, Agenda:
        // more than 100 items, the note that 100 are shown, then the storm.
        // The click goes to the bottom right corner of the main window (on
        // the 1280 x 1024 screen), where random item windows never stand.
        // The calendar the start opened for the items due before it covers
        // that corner: CTRL+F3 brings it to the front, Esc closes it.
        run.keys(QStringLiteral("-"), {QStringLiteral("Control+F3")});
        QThread::sleep(2);
        run.keys(QStringLiteral("-"), {QStringLiteral("Escape")});
        QThread::sleep(2);
        for (int attempt = 0; attempt < 3 && run.traced(QStringLiteral("f_storm form_load")) == 0; ++attempt) {
            run.helper({QStringLiteral("click"), Run::kTitle, QStringLiteral("1272"), QStringLiteral("1010"),
                        QStringLiteral("3")});
            QStringList keys{QStringLiteral("-")};
            for (int i = 0; i < 13; ++i) keys << QStringLiteral("Down");
            keys << QStringLiteral("Right") << QStringLiteral("Return");
            run.helper(QStringList{QStringLiteral("keys")} + keys);
            run.answerNotes(5);
            QThread::sleep(3);
        }
        run.keep(QStringLiteral("3-storm"));
        const double stormCpu = run.idleCpu(idle);
        run.keep(QStringLiteral("3-storm-later"));
        // The calendar again (CTRL+F3 passes from the storm to the program):
        // it reads its busy days, as a new window or, when the one of the
        // start is still open behind the storm, as that window refreshed.
        const int shownBefore = run.traced(QStringLiteral("calendar bold days"));
        run.keys(QStringLiteral("-"), {QStringLiteral("Control+F3")});
        for (int i = 0; i < 60 && run.traced(QStringLiteral("calendar bold days")) <= shownBefore; ++i)
            QThread::msleep(500);
        const bool calendarAgain = run.traced(QStringLiteral("calendar bold days")) > shownBefore;
        QThread::sleep(3);
        run.keep(QStringLiteral("4-calendar"));
        const double allCpu = run.idleCpu(idle);
        const double rssEnd = residentMb(run.pid());
        state.SetIterationTime(static_cast<double>(whole.elapsed()) / 1000.0);

        const int maps = run.traced(QStringLiteral("f_tagmap form_load vl_colcat="));
        // The tenth window has shown an item: all ten are open.
        const int randomWindows = run.traced(QStringLiteral("f_random_item display slot=10 "));
        const int calendar = run.traced(QStringLiteral("calendar form_load end"));
        const int storm = run.traced(QStringLiteral("f_storm form_load [^\\n]* tags=100\\n"));
        std::fprintf(stderr, "maps %d, random windows %d, calendar %d, storm %d\n", maps, randomWindows, calendar, storm);
        // What each step measured, also when a window was missing from it.
        std::fprintf(stderr,
                     "cpu %%: main and calendar %.3f, main %.3f, maps %.3f, maps and random items %.3f, "
                     "with the storm %.3f, with the calendar %.3f\n",
                     baseCpu, mainCpu, mapsCpu, viewsCpu, stormCpu, allCpu);
        if (!run.running() || maps < 10 || randomWindows < 1 || storm < 1 || calendar < 1 || !calendarAgain) {
            state.SkipWithError("the windows did not all open");
            break;
        }
        // The program's share of a core at each step of run B, and the
        // storm's own: what it added. Run A holds the calendar with the main
        // window; the maps, calendar and random items together are run B's
        // step with the random items plus run A (the main window counted twice).
        state.counters["A_main_and_calendar_cpu_pct"] = baseCpu;
        state.counters["A_main_cpu_pct"] = mainCpu;
        state.counters["calendar_cpu_pct"] = baseCpu - mainCpu;
        state.counters["random_items_cpu_pct"] = viewsCpu - mapsCpu;
        state.counters["B_maps_cpu_pct"] = mapsCpu;
        state.counters["B_plus_random_items_cpu_pct"] = viewsCpu;
        state.counters["B_plus_storm_cpu_pct"] = stormCpu;
        state.counters["B_plus_calendar_over_storm_cpu_pct"] = allCpu;
        state.counters["storm_cpu_pct"] = stormCpu - viewsCpu;
        state.counters["storm_vs_target"] = (stormCpu - viewsCpu) / 3.0;
        state.counters["maps_calendar_random_cpu_pct"] = viewsCpu + baseCpu;
        state.counters["maps_calendar_random_vs_target"] = (viewsCpu + baseCpu) / 0.5;
        state.counters["rss_main_mb"] = baseRss;
        state.counters["rss_all_mb"] = rssEnd;
        state.counters["rss_vs_target"] = rssEnd / 120.0;
    }
}
BENCHMARK(BM_IdleWindowsOnX)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, std::make_shared<bench::PrintedDialogs>(), [] {}, [] {});
}
