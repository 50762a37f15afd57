#pragma once
// What a user waits for at the start and at the first use of a large
// database, each cold (the first time after a start) and warm (later times):
//  - BM_ProgramStart: the built program started as a user starts it, in its
//    own process on an Xvfb server the bench starts, from the launch to its
//    main window painted on the screen (program_ms: its background shown in
//    its colour; mapped_ms: the earlier moment the window was mapped, before
//    its picture); cold is the first start of the day (a backup due), warm a
//    later start. A protected start counts the waits before the password
//    window and after the password's Enter, not the typing.
//    engine_ms is the engine alone doing the opening's fixed work on the
//    same file in the same run (compaction, its quick check, reopening,
//    preference rows; one key derivation when protected); ratio is the
//    program's median over the engine's; own_ms the program's own part (its
//    start less the engine's work of the same iteration); bare_ms a bare Qt
//    window of the main window's size started in the same iteration; *_lo
//    and *_hi the least and most of the starts (the spread). With
//    ZEDOZADA_BENCH_PROGRAM naming another build of the program, that build
//    is started too, start by start (base_* counters). quiet_ms: the start
//    to the program quiet, which is when the user can work: the windows the
//    start opens after the main window's picture (the due items' calendar,
//    the start maps, the sticky notes) shown, the screen still and the
//    program using no processor (its event loop idle) for a settle, the
//    settle not counted; quiet_ratio over the engine's.
// The first uses, each in the program started in a new process on the
// bench's X server (cold: the first use after the start; warm: the median
// of five later ones), timed to the result shown on the screen, against
// the engine doing the same reads on a new connection in the same run:
//  - BM_FirstUse_sticky: the look-up of the sticky notes every start makes.
//  - BM_FirstUse_search: a title filter pasted into the all-collections
//    table (opened by Ctrl+0 beforehand), to the rows found shown, checked
//    against the engine.
//  - BM_FirstUse_map: the category map of 200 tags opened and painted.
//  - BM_FirstUse_refresh: an item's new title saved in its editor ("Save")
//    with 20 maps open and the similar-title marker on, to every map
//    refreshed on the screen, its map showing the new title; the engine
//    writes the title and reads the 20 maps' rows.
// The databases hold realistic items: a mix of empty, short and long
// contents, titles of a few words, categories of many sizes (a few large,
// most small), some dated and some sticky notes. They are generated once
// into ZEDOZADA_BENCH_DATA (default: bench-data beside the bench program)
// and reused by later runs. Included by one bench program each
// (bench_start: 10,000 and 100,000 items; bench_start_million: 1,000,000).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/engine_grid.h"
#include "bench/grid_uses.h"
#include "bench/program_start.h"
#include "frame/item_export.h"
#include "frame/refresh.h"
#include "frame/view_registry.h"
#include "notes/edit_window.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/jet_sql.h"
#include "platform/services.h"
#include "shell/main_window.h"
#include "startup/collection_table.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/item_indexes.h"
#include "store/item_rows.h"
#include "store/numbers.h"
#include "store/session.h"
#include "store/table_query.h"
#include "store/table_rows.h"
#include "table/grid_model.h"
#include "tagmap/registration.h"
#include "tagmap/tagmap_window.h"

// Last: the X header defines short macro names.
#include <X11/Xlib.h>

namespace start_bench {

using bench::kPassword;
const QString kPasswordWindow = QStringLiteral("Bruvo - Enter the database password");

using bench::Databases;
using bench::databasesOf;

// ---------------------------------------------------------------------------
// The real program, started in its own process.

QString builtFile(const char* variable, const QString& relative) {
    const QString given = qEnvironmentVariable(variable);
    return given.isEmpty() ? QDir::cleanPath(QCoreApplication::applicationDirPath() + relative) : given;
}

// An X server for the started programs; none when the machine has no Xvfb
// (the programs then use the offscreen platform and no password is typed).
// The X library, loaded when there is an X server. The probe that watches
// for the windows must not slow the programs it times: the X server serves
// one request at a time, so a probe that asked for every window's state
// each millisecond would make a program's own requests wait, the more so
// for a program of several windows than for a bare one. So the probe asks
// the server to tell it instead: the top-level windows mapped and unmapped
// (the root's children, where a program's windows live without a window
// manager), their titles changed, and their pictures drawn (the DAMAGE
// extension); it reads a window's title when it is mapped or retitled, and
// a few of its pixels only after something was drawn into it.
struct XLib {
    void* lib = dlopen("libX11.so.6", RTLD_NOW);
    void* damage = dlopen("libXdamage.so.1", RTLD_NOW);
    template <typename F>
    F fn(const char* name) const {
        return lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
    }
    template <typename F>
    F damageFn(const char* name) const {
        return damage ? reinterpret_cast<F>(dlsym(damage, name)) : nullptr;
    }
    decltype(&XOpenDisplay) open = fn<decltype(&XOpenDisplay)>("XOpenDisplay");
    decltype(&XCloseDisplay) close = fn<decltype(&XCloseDisplay)>("XCloseDisplay");
    decltype(&XDefaultRootWindow) root = fn<decltype(&XDefaultRootWindow)>("XDefaultRootWindow");
    decltype(&XGetWindowAttributes) attributes = fn<decltype(&XGetWindowAttributes)>("XGetWindowAttributes");
    decltype(&XFetchName) name = fn<decltype(&XFetchName)>("XFetchName");
    decltype(&XFree) free = fn<decltype(&XFree)>("XFree");
    decltype(&XSetErrorHandler) errors = fn<decltype(&XSetErrorHandler)>("XSetErrorHandler");
    decltype(&XGetImage) image = fn<decltype(&XGetImage)>("XGetImage");
    decltype(&XSelectInput) select = fn<decltype(&XSelectInput)>("XSelectInput");
    decltype(&XPending) pending = fn<decltype(&XPending)>("XPending");
    decltype(&XNextEvent) next = fn<decltype(&XNextEvent)>("XNextEvent");
    decltype(&XFlush) flush = fn<decltype(&XFlush)>("XFlush");
    // DAMAGE (libXdamage; its header is not needed for these four).
    using DamageQuery = Bool (*)(::Display*, int*, int*);
    using DamageCreate = XID (*)(::Display*, Drawable, int);
    using DamageSubtract = void (*)(::Display*, XID, XID, XID);
    DamageQuery damageQuery = damageFn<DamageQuery>("XDamageQueryExtension");
    DamageCreate damageCreate = damageFn<DamageCreate>("XDamageCreate");
    DamageSubtract damageSubtract = damageFn<DamageSubtract>("XDamageSubtract");
    bool usable() const {
        return open && close && root && attributes && name && free && errors && image && select && pending && next &&
               flush;
    }
    bool damageUsable() const { return damageQuery && damageCreate && damageSubtract; }
};

XLib& xlib() {
    static XLib x;
    return x;
}

int ignoreXErrors(::Display*, XErrorEvent*) { return 0; }

// The DAMAGE extension's event, as libXdamage hands it over.
struct DamageNotifyEvent {
    int type;
    unsigned long serial;
    Bool send_event;
    ::Display* display;
    Drawable drawable;
    XID damage;
    int level;
    Bool more;
    Time timestamp;
    XRectangle area;
    XRectangle geometry;
};

using Clock = std::chrono::steady_clock;

class Display {
public:
    Display() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty() || !xlib().usable()) return;
        xlib().errors(&ignoreXErrors);
        for (int n = 70 + getpid() % 100; n < 300; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            server_ = std::make_unique<QProcess>();
            // -retro: the root's woven pattern, which no painted window shows.
            server_->start(xvfb, {QStringLiteral(":%1").arg(n), QStringLiteral("-retro"), QStringLiteral("-screen"),
                                  QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                  QStringLiteral("tcp")});
            const QByteArray name = QStringLiteral(":%1").arg(n).toLatin1();
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 30000 && server_->state() != QProcess::NotRunning) {
                if ((connection_ = xlib().open(name.constData()))) {
                    name_ = QString::fromLatin1(name);
                    int error_base = 0;
                    if (!xlib().damageUsable() || !xlib().damageQuery(connection_, &damage_event_, &error_base))
                        damage_event_ = -1;
                    xlib().select(connection_, xlib().root(connection_), SubstructureNotifyMask);
                    xlib().flush(connection_);
                    return;
                }
                server_->waitForFinished(20);  // notices a server that ended
            }
            server_->kill();
            server_->waitForFinished(5000);
        }
        server_.reset();
    }
    ~Display() {
        if (connection_) xlib().close(connection_);
        if (server_) {
            server_->terminate();
            server_->waitForFinished(5000);
        }
    }
    QString name() const { return name_; }
    QSize size(Window w) const {
        XWindowAttributes a;
        if (!connection_ || !xlib().attributes(connection_, w, &a)) return {};
        return {a.width, a.height};
    }
    // The mapped top-level window whose title starts with prefix (0 when
    // none is on the screen).
    Window shown(const QByteArray& prefix) {
        readEvents();
        for (const auto& [w, top] : windows_)
            if (top.mapped && top.title.startsWith(prefix)) return w;
        return 0;
    }
    // Whether the main window shows its painted picture: its background
    // (the toolbar is hidden unless a preference shows it) read at a few
    // small strips near its edges (the progress window stood in the middle;
    // the windows the start opens next may cover some), one of them all in
    // the background's colour. Before the program has painted, the window
    // shows what lay beneath it: the root window's woven pattern of black
    // and white, which no strip matches whatever the colour. The strips are
    // read only after something was drawn into the window since they were
    // last read.
    bool painted(Window w, QRgb background) {
        readEvents();
        const auto top = windows_.find(w);
        if (top == windows_.end() || !top->second.mapped || !top->second.drawn) return false;
        top->second.drawn = damage_event_ < 0;  // without DAMAGE, read at every look
        if (top->second.damage) xlib().damageSubtract(connection_, top->second.damage, None, None);
        XWindowAttributes a;
        if (!xlib().attributes(connection_, w, &a) || a.map_state != IsViewable) return false;
        for (const auto& [x, y] : {std::pair{0.05, 0.3}, {0.9, 0.3}, {0.05, 0.95}, {0.5, 0.95}, {0.9, 0.95}})
            if (strip(w, static_cast<int>(a.width * x), static_cast<int>(a.height * y), background))
                return true;
        return false;
    }

    // The last moment the screen changed: a top-level window mapped,
    // unmapped or retitled, or a picture drawn into one (not a text cursor's
    // blink, a strip a few pixels wide).
    Clock::time_point lastChange() {
        readEvents();
        return last_change_;
    }
    // Waits (at most 10 s) until no mapped top-level window's title starts
    // with one of the prefixes.
    void waitUntilGone(const std::vector<QByteArray>& prefixes) {
        QElapsedTimer t;
        t.start();
        const auto anyShown = [&] {
            for (const QByteArray& p : prefixes)
                if (shown(p)) return true;
            return false;
        };
        while (anyShown() && t.elapsed() < 10000) QThread::usleep(1000);
        if (anyShown()) std::fprintf(stderr, "an ended program's window is still on the screen after 10 s\n");
    }

private:
    struct TopLevel {
        bool mapped = false;
        bool drawn = true;  // read once after the map: it may have been drawn before the damage was asked for
        QByteArray title;
        XID damage = 0;
    };
    void fetchTitle(Window w, TopLevel& top) {
        char* title = nullptr;
        top.title.clear();
        if (xlib().name(connection_, w, &title) && title) {
            top.title = title;
            xlib().free(title);
        }
    }
    // Takes in what the server told since the last look.
    void readEvents() {
        if (!connection_) return;
        while (xlib().pending(connection_) > 0) {
            XEvent e;
            xlib().next(connection_, &e);
            const Clock::time_point now = Clock::now();
            if (e.type == MapNotify || e.type == UnmapNotify || e.type == PropertyNotify) last_change_ = now;
            if (e.type == MapNotify && e.xmap.event != e.xmap.window) {
                const Window w = e.xmap.window;
                TopLevel& top = windows_[w];
                top.mapped = true;
                top.drawn = true;
                // Its title as it is now, then each change of it.
                xlib().select(connection_, w, PropertyChangeMask);
                if (damage_event_ >= 0 && !top.damage) top.damage = xlib().damageCreate(connection_, w, 3);
                fetchTitle(w, top);
            } else if (e.type == UnmapNotify && e.xunmap.event != e.xunmap.window) {
                if (auto top = windows_.find(e.xunmap.window); top != windows_.end()) top->second.mapped = false;
            } else if (e.type == DestroyNotify && e.xdestroywindow.event != e.xdestroywindow.window) {
                windows_.erase(e.xdestroywindow.window);  // its damage went with it
            } else if (e.type == PropertyNotify) {
                if (auto top = windows_.find(e.xproperty.window); top != windows_.end())
                    fetchTitle(top->first, top->second);
            } else if (damage_event_ >= 0 && e.type == damage_event_) {
                const auto& d = reinterpret_cast<const DamageNotifyEvent&>(e);
                if (auto top = windows_.find(d.drawable); top != windows_.end()) {
                    top->second.drawn = true;
                    // Taken in, so that the next drawing is told too.
                    xlib().damageSubtract(connection_, top->second.damage, None, None);
                }
                if (d.area.width > kCursorWidth) last_change_ = now;
            }
        }
    }
    static constexpr int kStrip = 16;  // pixels of a strip, in two rows
    static constexpr int kCursorWidth = 4;  // pixels at most of a text cursor's drawing
    bool strip(Window w, int x, int y, QRgb colour) const {
        XImage* image = xlib().image(connection_, w, x, y, kStrip, 2, AllPlanes, ZPixmap);
        if (!image) return false;
        bool all = true;
        for (int i = 0; i < kStrip * 2 && all; ++i)
            all = (image->f.get_pixel(image, i % kStrip, i / kStrip) & 0xFFFFFF) == (colour & 0xFFFFFF);
        image->f.destroy_image(image);
        return all;
    }
    std::unique_ptr<QProcess> server_;
    ::Display* connection_ = nullptr;
    QString name_;
    int damage_event_ = -1;  // the DAMAGE extension's event; -1 without it
    std::map<Window, TopLevel> windows_;
    Clock::time_point last_change_;
};

Display& display() {
    static Display d;
    return d;
}

struct StartTimes {
    double mapped = 0;   // ms until the main window is mapped, before its picture
    double painted = 0;  // ms the user waits until the main window shows its picture
    double asked = 0;    // protected: ms until the password window is mapped
    double quiet = 0;    // ms until the program is quiet: all the start shows on the screen, its event loop idle
    QString error;
};

// The size of the main window at the program's last start: the bare window
// is shown at that size.
QSize& lastMainWindowSize() {
    static QSize size(1024, 768);
    return size;
}

// The background of the main window of the program started on path: the
// colour of the database's "back_color" preference, as the program reads it
// (none, or no number of the Long range: black; a negative one: the
// palette's dark colour). The bench's databases have no background picture.
QRgb mainWindowBackground(const QString& path, bool encrypted) {
    sqlite3* db = bench::engineOpen(path, encrypted ? bench::rawKey(path) : std::string());
    sqlite3_stmt* s = nullptr;
    QString stored;
    if (sqlite3_prepare_v2(db, "select value from gen_params where param='back_color'", -1, &s, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        stored = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    double value = 0;
    long packed = 0;
    if (!Number_from_text(stored, value) || !Rounded_long(value, packed)) packed = 0;
    const QColor background = packed < 0 ? QApplication::palette().color(QPalette::Dark)
                                         : platform::colorFromPacked(packed);
    return background.rgb();
}

// How long the main window may stand mapped without its picture.
constexpr int kPaintLimitMs = 30000;

// How long the screen must stand still and the program use no processor
// before it counts as quiet; not counted in the quiet time.
constexpr double kSettleMs = 300;

// The processor time the process has used so far, in clock ticks.
long long processorTicks(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's name in parentheses: utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// After the main window's picture the start goes on with its clean-up, due
// check, calendar, start maps and sticky notes; the user can work only once
// all of it is on the screen. The program is quiet when its windows have
// stood still and it has used no processor time (its event loop idle) for
// kSettleMs; quiet is the last change of the screen or use of the
// processor before that, the settle not counted.
void waitUntilQuiet(QProcess& program, Clock::time_point launched, double typed, StartTimes& r) {
    const auto ms = [&](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - launched).count() - typed;
    };
    const qint64 pid = program.processId();
    long long ticks = processorTicks(pid);
    double busy_until = r.painted;
    while (ms(Clock::now()) < r.painted + 120000) {
        if (program.waitForFinished(0)) {
            r.error = QStringLiteral("the program ended during its start");
            return;
        }
        const double now = ms(Clock::now());
        if (const long long t = processorTicks(pid); t != ticks) {
            ticks = t;
            busy_until = now;
        }
        const double last = std::max(busy_until, ms(display().lastChange()));
        if (now - last >= kSettleMs) {
            r.quiet = last;
            return;
        }
        QThread::usleep(2000);
    }
    r.error = QStringLiteral("the program was not quiet within 120 s of its main window's picture");
}

// One start of the program on path: launch, (password typed), main window
// mapped, then painted, then quiet; then the program is ended.
StartTimes startProgram(const QString& path, bool encrypted, const QString& home, QRgb background,
                        const QString& programFile) {
    StartTimes r;
    const QString programFolder = home + QStringLiteral("/prog");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("ZEDOZADA_HOME"), programFolder);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), display().name());
    QDir().mkpath(home + QStringLiteral("/home"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    QProcess typist;
    typist.setProcessEnvironment(env);
    const QByteArray mainTitle = "Bruvo (" + QFileInfo(path).completeBaseName().toUtf8() + ")";
    QElapsedTimer clock;
    clock.start();
    const Clock::time_point launched = Clock::now();
    program.start(programFile, {path});
    double asked = -1, answered = -1, typed = 0;
    bool typing = false;
    Window main = 0;
    while (clock.elapsed() < 300000) {
        if (program.waitForFinished(0)) {
            r.error = QStringLiteral("the program ended during its start");
            break;
        }
        if (encrypted && asked < 0 && display().shown(kPasswordWindow.toUtf8())) {
            asked = clock.nsecsElapsed() / 1e6;
            r.asked = asked - typed;
        }
        // The typing starts once the window has settled (keys sent to a
        // window still taking the focus are lost on a busy machine).
        if (asked >= 0 && !typing && clock.nsecsElapsed() / 1e6 > asked + 500) {
            typing = true;
            typist.start(builtFile("ZEDOZADA_BENCH_HELPER", QStringLiteral("/../tests/e2e/e2e_helper")),
                         {QStringLiteral("type"), kPasswordWindow, kPassword});
        }
        if (answered < 0 && asked >= 0 && typist.waitForFinished(0)) {
            answered = clock.nsecsElapsed() / 1e6;  // the password's Enter was sent
            typed += answered - asked;
        }
        // A password typed before its window had the focus comes back wrong:
        // the window asks again and is answered again.
        if (encrypted && answered >= 0 && clock.nsecsElapsed() / 1e6 > answered + 1000 &&
            display().shown(kPasswordWindow.toUtf8()))
        {
            asked = answered = -1;
            typing = false;
        }
        // The typing of the password is the user's time, not the program's.
        if (!main) {
            main = display().shown(mainTitle);
            if (main) r.mapped = clock.nsecsElapsed() / 1e6 - typed;
        }
        if (main && display().painted(main, background)) {
            r.painted = clock.nsecsElapsed() / 1e6 - typed;
            if (const QSize size = display().size(main); !size.isEmpty()) lastMainWindowSize() = size;
            break;
        }
        if (main && clock.nsecsElapsed() / 1e6 - typed > r.mapped + kPaintLimitMs) {
            r.error = QStringLiteral("the main window was mapped after %1 ms but did not show its background (%2) within "
                                     "%3 s")
                          .arg(r.mapped, 0, 'f', 0)
                          .arg(QColor(background).name())
                          .arg(kPaintLimitMs / 1000);
            break;
        }
        QThread::usleep(1000);
    }
    if (r.painted <= 0 && r.error.isEmpty()) r.error = QStringLiteral("no main window within 300 s");
    if (r.error.isEmpty()) waitUntilQuiet(program, launched, typed, r);
    if (!r.error.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(r.error));
    if (const qint64 pid = program.processId(); pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
    program.waitForFinished(10000);
    typist.waitForFinished(10000);
    // The ended program's windows are gone from the server only once it has
    // seen the connection close: the next start must not take this start's
    // main window, still listed as mapped, for its own.
    display().waitUntilGone({mainTitle, kPasswordWindow.toUtf8()});
    return r;
}

// ---------------------------------------------------------------------------
// The engine alone doing the opening's fixed work: the compaction (copy,
// its quick check, flush, replace), the reopening of the same file and the
// reading of the preference rows, with one key derivation when protected.

using bench::engineOpen;

double engineCompactAndReopen(const QString& path, bool encrypted) {
    QElapsedTimer t;
    t.start();
    const std::string key = encrypted ? bench::rawKey(path) : std::string();
    sqlite3* db = engineOpen(path, key);
    const QString copy = path + QStringLiteral(".engine");
    QFile::remove(copy);
    {
        // The key as text in SQLCipher's raw form, as the program binds it.
        sqlite3_stmt* attach = nullptr;
        sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS c KEY ?", -1, &attach, nullptr);
        const QByteArray name = QFile::encodeName(copy);
        sqlite3_bind_text(attach, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(attach, 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_step(attach);
        sqlite3_finalize(attach);
    }
    if (encrypted) sqlite3_exec(db, "PRAGMA c.cipher_page_size = 4096", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA c.synchronous = FULL", nullptr, nullptr, nullptr);
    int rc = sqlite3_exec(db, "BEGIN; SELECT sqlcipher_export('c'); COMMIT; DETACH DATABASE c", nullptr, nullptr,
                          nullptr);
    if (rc != SQLITE_OK) std::fprintf(stderr, "engine: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    if (rc != SQLITE_OK) return -1;
    {
        sqlite3* check = engineOpen(copy, key);
        rc = sqlite3_exec(check, "PRAGMA quick_check", nullptr, nullptr, nullptr);
        sqlite3_close(check);
        if (rc != SQLITE_OK) return -1;
    }
    {
        QFile f(copy);
        f.open(QIODevice::ReadWrite);
        ::fsync(f.handle());
    }
    QFile::remove(path);
    QFile::rename(copy, path);
    sqlite3* again = engineOpen(path, key);
    sqlite3_exec(again, "SELECT * FROM gen_params", nullptr, nullptr, nullptr);
    sqlite3_close(again);
    return t.nsecsElapsed() / 1e6;
}

// The program this bench was built with.
QString builtProgram() { return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../app/zedozada")); }
// Another build of the program (ZEDOZADA_BENCH_PROGRAM, e.g. an earlier
// commit's), started beside the built one start by start; "" for none.
QString baseProgram() { return qEnvironmentVariable("ZEDOZADA_BENCH_PROGRAM"); }

// One start of a bare window (bare_window.cpp) of the given size: ms until
// it is painted (mapped: until it is mapped); -1 when it was not painted.
double bareWindowStart(const QSize& size, double* mapped = nullptr);

// The figures of one program over the starts of a case: median, least and
// most (the spread) as counters named with prefix.
void countersOf(benchmark::State& state, const std::string& prefix, const std::vector<double>& v) {
    if (v.empty()) return;
    state.counters[prefix + "ms"] = bench::median(v);
    state.counters[prefix + "lo"] = *std::min_element(v.begin(), v.end());
    state.counters[prefix + "hi"] = *std::max_element(v.begin(), v.end());
}

// Each iteration starts the built program, then the engine does the same
// fixed work, then (when named) the other build starts, then a bare window:
// interleaved start by start, so that a busy moment of the machine weighs
// on all of them alike. own_ms is the median of the program's start less
// the engine's work of the same iteration.
void BM_ProgramStart(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool encrypted = state.range(1) != 0;
    const bool cold = state.range(2) != 0;
    if (display().name().isEmpty()) {
        state.SkipWithError("no Xvfb: the program's windows cannot be seen");
        return;
    }
    const Databases d = databasesOf(count);
    const QString path = encrypted ? d.encrypted : d.plain;
    QTemporaryDir home, base_home;
    const QRgb background = mainWindowBackground(path, encrypted);
    const QString built = builtProgram(), base = baseProgram();
    const auto removeBackups = [&] {
        if (cold)
            for (const QString& suffix : {QStringLiteral(".old"), QStringLiteral(".old.old"),
                                          QStringLiteral(".old.old.old")})
                QFile::remove(path + suffix);
    };
    // The first start sets the program folder up; it is not measured.
    startProgram(path, encrypted, home.path(), background, built);
    if (!base.isEmpty()) startProgram(path, encrypted, base_home.path(), background, base);
    std::vector<double> engine, program, mapped, asked, own, bare, quiet, base_program, base_asked, base_own, base_quiet;
    for (auto _ : state) {
        removeBackups();
        const StartTimes r = startProgram(path, encrypted, home.path(), background, built);
        if (!r.error.isEmpty()) {
            state.SkipWithError(qPrintable(r.error));
            break;
        }
        state.SetIterationTime(r.painted / 1000.0);
        program.push_back(r.painted);
        mapped.push_back(r.mapped);
        quiet.push_back(r.quiet);
        asked.push_back(r.asked);
        engine.push_back(engineCompactAndReopen(path, encrypted));
        own.push_back(r.painted - engine.back());
        if (!base.isEmpty()) {
            removeBackups();
            const StartTimes b = startProgram(path, encrypted, base_home.path(), background, base);
            if (!b.error.isEmpty()) {
                state.SkipWithError(qPrintable(QStringLiteral("the other build: ") + b.error));
                break;
            }
            base_program.push_back(b.painted);
            base_quiet.push_back(b.quiet);
            base_asked.push_back(b.asked);
            base_own.push_back(b.painted - engine.back());
        }
        if (const double ms = bareWindowStart(lastMainWindowSize()); ms >= 0) bare.push_back(ms);
    }
    if (engine.empty()) return;
    countersOf(state, "engine_", engine);
    countersOf(state, "program_", program);
    countersOf(state, "own_", own);
    state.counters["mapped_ms"] = bench::median(mapped);
    state.counters["ratio"] = bench::median(program) / bench::median(engine);
    countersOf(state, "quiet_", quiet);
    state.counters["quiet_ratio"] = bench::median(quiet) / bench::median(engine);
    if (!bare.empty()) state.counters["bare_ms"] = bench::median(bare);
    // Protected: the wait for the password window, then the wait from the
    // password's Enter to the main window's picture, beside the engine's.
    if (encrypted) {
        state.counters["password_window_ms"] = bench::median(asked);
        state.counters["after_enter_ms"] = bench::median(program) - bench::median(asked);
    }
    if (!base_program.empty()) {
        countersOf(state, "base_program_", base_program);
        countersOf(state, "base_own_", base_own);
        countersOf(state, "base_quiet_", base_quiet);
        state.counters["base_ratio"] = bench::median(base_program) / bench::median(engine);
        if (encrypted) {
            state.counters["base_password_window_ms"] = bench::median(base_asked);
            state.counters["base_after_enter_ms"] = bench::median(base_program) - bench::median(base_asked);
        }
    }
    state.counters["file_MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
}

// A bare Qt window of the main window's size and colour (bare_window.cpp),
// started and timed as the program is: the part of a start that Qt itself
// takes, to set beside the program's own part (program_ms less engine_ms).
double bareWindowStart(const QSize& size, double* mapped) {
    const QRgb background = qRgb(0x20, 0x60, 0xa0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), display().name());
    QProcess window;
    window.setProcessEnvironment(env);
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    window.start(builtFile("ZEDOZADA_BENCH_BARE_WINDOW", QStringLiteral("/bench_bare_window")),
                 {QStringLiteral("Bare window"), QColor(background).name(),
                  QStringLiteral("%1x%2").arg(size.width()).arg(size.height())});
    Window shown = 0;
    double mapped_ms = -1, painted_ms = -1;
    while (clock.elapsed() < 30000 && !window.waitForFinished(0)) {
        if (!shown && (shown = display().shown("Bare window"))) mapped_ms = clock.nsecsElapsed() / 1e6;
        if (shown && display().painted(shown, background)) {
            painted_ms = clock.nsecsElapsed() / 1e6;
            break;
        }
        QThread::usleep(1000);
    }
    if (const qint64 pid = window.processId(); pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
    window.waitForFinished(10000);
    display().waitUntilGone({"Bare window"});
    if (mapped) *mapped = mapped_ms;
    return painted_ms;
}

void BM_BareWindow(benchmark::State& state) {
    if (display().name().isEmpty()) {
        state.SkipWithError("no Xvfb: the window cannot be seen");
        return;
    }
    const QSize size = lastMainWindowSize();
    std::vector<double> painted, mapped;
    for (auto _ : state) {
        double mapped_ms = -1;
        const double painted_ms = bareWindowStart(size, &mapped_ms);
        if (painted_ms < 0) {
            state.SkipWithError("the bare window was not painted within 30 s");
            return;
        }
        state.SetIterationTime(painted_ms / 1000);
        painted.push_back(painted_ms);
        mapped.push_back(mapped_ms);
    }
    countersOf(state, "program_", painted);
    state.counters["mapped_ms"] = bench::median(mapped);
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
}

// ---------------------------------------------------------------------------
// First use, in a program started in a new process (program_start.h): cold
// is the first use after the start, warm the median of five later ones.

void closeViews() {
    Unload_all_tag_maps();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Times action (to its result shown) once, or five times after a first
// one; after (untimed) notes what each showed.
template <typename Action>
std::vector<double> timedUses(bool warm, Action&& action, const std::function<void()>& after = {}) {
    std::vector<double> ms;
    for (int i = 0; i < (warm ? 6 : 1); ++i) {
        QElapsedTimer t;
        t.start();
        action(i);
        bench::Shown_on_screen();
        if (!warm || i > 0) ms.push_back(t.nsecsElapsed() / 1e6);
        if (after) after();
    }
    return ms;
}

bench::FirstUse stickyNotes(bool warm) {
    qint64 found = 0;
    const auto ms = timedUses(warm, [&](int) { found = Sticky_note_items().size(); });
    return {bench::median(ms), QStringLiteral("notes=%1").arg(found), {}};
}

const char* const kFilters[] = {"ka", "lo and mi", "(sto or va) and de", "tri", "mar"};

// The title search of the all-collections table: the table opened by
// Ctrl+0 beforehand (untimed, its count and numbers read), then each filter
// pasted into its title filter (the pause between keystrokes passed), timed
// to the rows found shown; each result checked against the engine's (the
// same statement on a new connection) after the program's searches were
// timed: the engine's check, and the derivation of its key on a protected
// file, are no part of the program's time.
bench::FirstUse search(bool warm) {
    f_gentabx* w = bench::Press_all_collections_key();
    if (!w) return {-1, {}, QStringLiteral("Ctrl+0 did not open the table")};
    bench::Wait_until([&] { return w->model->countKnown() && w->model->numbersAvailable(); });
    std::vector<GridQuery> queries;
    std::vector<qint64> found;
    const auto ms = timedUses(warm, [&](int i) {
        GridFilters f;
        f.title = QString::fromLatin1(kFilters[i % 5]);
        queries.push_back(bench::Grid_query_of(*w, f));
        w->VL_last_query_time = platform::monotonicMs() - 10000;
        w->t_filter_title->setText(f.title);
    }, [&] { found.push_back(w->model->rowCount()); });
    std::vector<double> engine;
    QString error;
    for (size_t i = warm ? 1 : 0; i < queries.size(); ++i) {
        const auto [rows, engine_ms] = bench::Engine_grid_numbers(queries[i]);
        engine.push_back(engine_ms);
        if (rows != found[i] || found[i] == 0)
            error = QStringLiteral("the search found %1 items, the engine %2").arg(found[i]).arg(rows);
    }
    bench::FirstUse r{bench::median(ms), QStringLiteral("found"), error};
    r.engine_ms = bench::median(engine);
    return r;
}

// The category map of 200 tags: the map is found by its name (the slot it
// was given need not be the highest one handed out).
int tagsOfBigMap() {
    for (int slot = 1; slot <= GLB_map_count && slot <= kMaxTagMaps; ++slot)
        if (GLB_map_in_use[slot] && GLB_map_colcat[slot].compare(QLatin1String("Agenda: Big"), Qt::CaseInsensitive) == 0)
            if (const f_tagmap* map = Tag_map_in_slot(slot)) return map->VL_nr_items;
    return -1;
}

bench::FirstUse categoryMap(bool warm) {
    int tags = -1;
    const auto ms = timedUses(warm, [&](int) {
        closeViews();
        Open_tag_map(QStringLiteral("Agenda: Big"));
        QApplication::processEvents();
        tags = tagsOfBigMap();
    });
    return {bench::median(ms), QStringLiteral("tags=%1").arg(tags), {}};
}

// The open map of that name (nullptr when none is open).
f_tagmap* openMap(const QString& name) {
    for (int slot = 1; slot <= GLB_map_count && slot <= kMaxTagMaps; ++slot)
        if (GLB_map_in_use[slot] && GLB_map_colcat[slot].compare(name, Qt::CaseInsensitive) == 0)
            return Tag_map_in_slot(slot);
    return nullptr;
}

// Whether a tag of the map shows the title.
bool mapShows(const f_tagmap* map, const QString& title) {
    if (!map) return false;
    for (std::size_t i = 1; i < map->pan.size(); ++i)
        if (map->pan[i] && map->pan[i]->isVisible() && map->pan[i]->text().contains(title)) return true;
    return false;
}

// The item's editor, opened as a double-click on its tag opens it.
f_edit* openEditor(qint64 item) {
    GLB_edit_as_sticky = false;
    GLB_edit_item_nr = item;
    const int slot = Free_edit_form_slot();
    if (slot == 0) return nullptr;
    View* view = Create_view(ViewKind::Editor);
    if (!view) return nullptr;
    GLB_edit_forms[slot] = view;
    view->Load();
    if (GLB_edit_forms[slot] != view || !GLB_edit_in_use[slot]) return nullptr;
    view->Show();
    return dynamic_cast<f_edit*>(view);
}

// The rows of a category map as its window reads them.
constexpr const char* kMapRows =
    "select item_nr, cat, item_title, item_content, item_id, mark, date_expiry, date_remind, date_notified from "
    "repos where collection=? and cat=? order by seq, item_title";

// An item of "Map 7" edited as a user edits it, with 20 maps open and the
// similar-title marker on: a new title typed in its editor (untimed), then
// its "Save" pressed: the program writes the item and refreshes every open
// view; timed to the maps shown on the screen, "Map 7" with the new title.
// The engine writes the same title and reads the 20 maps' rows.
bench::FirstUse refreshTwentyMaps(bool warm) {
    GLB_similar_item_indicator = true;
    closeViews();
    for (int m = 1; m <= 20; ++m) Open_tag_map(QStringLiteral("Agenda: Map %1").arg(m));
    bench::Shown_on_screen();
    const qint64 item = GLB_db->scalar(QStringLiteral("select item_nr from repos where collection='Agenda' and "
                                                      "cat='Map 7' and substr(item_title, 1, 12)='Map 7 item 5' "
                                                      "order by item_nr"))
                            .toLongLong();
    f_edit* editor = item ? openEditor(item) : nullptr;
    if (!editor) return {-1, {}, QStringLiteral("the editor of item %1 did not open").arg(item)};
    bench::Shown_on_screen();
    static int saves = 0;
    QString title;
    const bench::FirstUse r = bench::Timed_use(
        warm,
        [&] {
            title = QStringLiteral("Map 7 item 5 saved %1").arg(++saves);
            editor->t_title->setPlainText(title);
        },
        [&] { editor->b_save->click(); },
        [&] {
            bench::Use_check c;
            const int maps = Count_open_tag_maps();
            c.shown = QStringLiteral("maps=%1").arg(maps);
            if (maps != 20 || !mapShows(openMap(QStringLiteral("Agenda: Map 7")), title)) {
                c.error = QStringLiteral("%1 maps open; \"Map 7\" %2 the saved title")
                              .arg(maps)
                              .arg(mapShows(openMap(QStringLiteral("Agenda: Map 7")), title) ? "shows" : "does not show");
                return c;
            }
            c.engine_ms = bench::Engine_on_started([&](sqlite3* db) {
                bench::engineRows(db, "update repos set item_title=? where item_nr=?", {title, QString::number(item)});
                for (int m = 1; m <= 20; ++m)
                    bench::engineRows(db, kMapRows, {QStringLiteral("Agenda"), QStringLiteral("Map %1").arg(m)});
            });
            return c;
        });
    // The generator's title again, which the other benches look for.
    GLB_db->execute(QStringLiteral("update repos set item_title='Map 7 item 5' where item_nr=?"), {item});
    return r;
}

using bench::engineTimed;

void BM_FirstUse(benchmark::State& state, const QString& name) {
    const int count = static_cast<int>(state.range(0));
    const bool encrypted = state.range(2) != 0;
    const Databases d = databasesOf(count);
    const QString path = encrypted ? d.encrypted : d.plain;
    bench::EngineRun engine;
    if (name == QLatin1String("sticky"))
        engine = [=] {
            return std::pair{engineTimed(path, encrypted,
                                         [](sqlite3* db) {
                                             bench::engineRows(db, "select item_nr from repos where mark='Sticky_Note'");
                                         }),
                             QStringLiteral("notes=3")};
        };
    else if (name == QLatin1String("map"))
        engine = [=] {
            return std::pair{engineTimed(path, encrypted,
                                         [](sqlite3* db) { bench::engineRows(db, kMapRows, {QStringLiteral("Agenda"), QStringLiteral("Big")}); }),
                             QStringLiteral("tags=200")};
        };
    // The refresh checks itself and times the engine in the started program.
    // The case's first argument is the items, its third whether protected:
    // Run_first_use_case reads cold from the second.
    bench::Run_first_use_case(state, name, path, encrypted ? kPassword : QString(), engine);
}

}  // namespace start_bench

// Registers every bench for each number of items.
inline void Register_start_and_first_use_benches(const std::vector<int>& sizes) {
    using namespace start_bench;
    for (int count : sizes) {
        // The starts: nine each (every one is a whole program start; the
        // engine's own time moves by tens of milliseconds between starts).
        benchmark::RegisterBenchmark("BM_ProgramStart", BM_ProgramStart)
            ->ArgsProduct({{count}, {0, 1}, {1, 0}})
            ->ArgNames({"items", "encrypted", "cold"})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(9);
        // After the program's starts, at the size its main window had.
        benchmark::RegisterBenchmark("BM_BareWindow", BM_BareWindow)
            ->Args({count})
            ->ArgNames({"items"})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        for (const char* name : {"sticky", "search", "map", "refresh"}) {
            const QString use = QString::fromLatin1(name);
            benchmark::RegisterBenchmark((std::string("BM_FirstUse_") + name).c_str(),
                                         [use](benchmark::State& state) { BM_FirstUse(state, use); })
                ->ArgsProduct({{count}, {1, 0}, {0, 1}})
                ->ArgNames({"items", "cold", "encrypted"})
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
    }
}

// The main of a bench program of these benches.
inline int Run_start_and_first_use_benches(int argc, char** argv, const std::vector<int>& sizes) {
    using namespace start_bench;
    const auto uses = bench::Cold_and_warm_uses(
        {{"sticky", stickyNotes}, {"search", search}, {"map", categoryMap}, {"refresh", refreshTwentyMaps}});
    return bench::Run_program_benches(
        argc, argv, uses, [&] { Register_start_and_first_use_benches(sizes); }, [] { start_bench::closeViews(); });
}
