// The main window's picture at the start, as the display receives it: the
// built program is started on a database under an X server of its own
// (Xvfb), and the whole-window pictures drawn into its main window are
// counted there (the DAMAGE extension, rectangle by rectangle). A window
// the size of the screen is megabytes that the display copies each time;
// it is sent once. Skipped where there is no Xvfb or no built program.
//
// The display's count starts when the test begins watching a window, and
// watching a window already in sight reports all of it as drawn at once,
// though nothing was sent: only a window watched from before its map is
// counted (on a busy machine the test may learn of the window late; the
// program is then started again).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <map>
#include <memory>
#include <set>

#include "platform/db.h"

// Last: its macros (Bool, Status, None) would break the headers above.
#include <X11/Xlib.h>

namespace {

// libX11 and libXdamage, loaded when present (the test needs no headers of DAMAGE).
struct X {
    void* lib = dlopen("libX11.so.6", RTLD_NOW);
    void* damage = dlopen("libXdamage.so.1", RTLD_NOW);
    template <typename F>
    F fn(void* from, const char* name) const {
        return from ? reinterpret_cast<F>(dlsym(from, name)) : nullptr;
    }
    decltype(&XOpenDisplay) open = fn<decltype(&XOpenDisplay)>(lib, "XOpenDisplay");
    decltype(&XCloseDisplay) close = fn<decltype(&XCloseDisplay)>(lib, "XCloseDisplay");
    decltype(&XDefaultRootWindow) root = fn<decltype(&XDefaultRootWindow)>(lib, "XDefaultRootWindow");
    decltype(&XSelectInput) select = fn<decltype(&XSelectInput)>(lib, "XSelectInput");
    decltype(&XPending) pending = fn<decltype(&XPending)>(lib, "XPending");
    decltype(&XNextEvent) next = fn<decltype(&XNextEvent)>(lib, "XNextEvent");
    decltype(&XFetchName) name = fn<decltype(&XFetchName)>(lib, "XFetchName");
    decltype(&XFree) free = fn<decltype(&XFree)>(lib, "XFree");
    decltype(&XGetWindowAttributes) attributes = fn<decltype(&XGetWindowAttributes)>(lib, "XGetWindowAttributes");
    decltype(&XSync) sync = fn<decltype(&XSync)>(lib, "XSync");
    decltype(&XSetErrorHandler) errors = fn<decltype(&XSetErrorHandler)>(lib, "XSetErrorHandler");
    using DamageQuery = Bool (*)(Display*, int*, int*);
    using DamageCreate = XID (*)(Display*, Drawable, int);
    DamageQuery damageQuery = fn<DamageQuery>(damage, "XDamageQueryExtension");
    DamageCreate damageCreate = fn<DamageCreate>(damage, "XDamageCreate");
    bool usable() const {
        return open && close && root && select && pending && next && name && free && attributes && sync && errors &&
               damageQuery && damageCreate;
    }
};

// XDamageNotifyEvent as libXdamage hands it over.
struct DamageNotify {
    int type;
    unsigned long serial;
    Bool send_event;
    Display* display;
    Drawable drawable;
    XID damage;
    int level;
    Bool more;
    Time timestamp;
    XRectangle area;
    XRectangle geometry;
};

constexpr int kRawRectangles = 0;  // XDamageReportRawRectangles

// What wholePicturesAtStart answers when the main window was in sight before
// the test watched it: what was drawn meanwhile is not known.
constexpr int kWatchedTooLate = -2;

// A window the program drops before the test asks about it is no reason to
// end the test (Xlib's own handler exits the process).
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

class MainWindowFirstPicture : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = QCoreApplication::applicationDirPath() + QStringLiteral("/../app/zedozada");
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (!QFileInfo::exists(program_) || xvfb.isEmpty() || !x_.usable())
            GTEST_SKIP() << "no Xvfb, X libraries or built program";
        x_.errors(&ignoreXErrors);
        // A few free display numbers are tried: a server that cannot start
        // on them will not start on others.
        int tries = 0;
        for (int n = 400 + getpid() % 200; n < 700 && !display_ && tries < 5; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            ++tries;
            server_ = std::make_unique<QProcess>();
            server_->start(xvfb, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                  QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            name_ = QStringLiteral(":%1").arg(n);
            QElapsedTimer t;
            t.start();
            while (!display_ && t.elapsed() < 20000 && server_->state() != QProcess::NotRunning) {
                display_ = x_.open(name_.toLatin1().constData());
                if (!display_) server_->waitForFinished(20);  // notices a server that ended
            }
            if (!display_) {
                server_->kill();
                server_->waitForFinished(5000);
            }
        }
        int error_base = 0;
        if (!display_ || !x_.damageQuery(display_, &damage_event_, &error_base)) GTEST_SKIP() << "no X server with DAMAGE";
        x_.select(display_, x_.root(display_), SubstructureNotifyMask);
        x_.sync(display_, False);
    }
    void TearDown() override {
        if (running_.state() != QProcess::NotRunning) {
            running_.kill();
            running_.waitForFinished(10000);
        }
        if (display_) x_.close(display_);
        if (server_) {
            server_->terminate();
            server_->waitForFinished(10000);
        }
    }

    // Starts the program on db and counts, for seconds after its main window
    // (title starting with title) is mapped, the pictures drawn into it that
    // cover it whole; -1 when it never showed, kWatchedTooLate when it was
    // mapped before the test watched it.
    int wholePicturesAtStart(const QString& db, const QByteArray& title, double seconds) {
        if (running_.state() != QProcess::NotRunning) {  // an earlier start's
            running_.kill();
            running_.waitForFinished(10000);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_.path() + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("ZEDOZADA_HOME"), home_.path() + QStringLiteral("/prog"));
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + home_.path() + QStringLiteral("/none"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("DISPLAY"), name_);
        QDir().mkpath(home_.path() + QStringLiteral("/home"));
        running_.setProcessEnvironment(env);
        running_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        running_.setStandardOutputFile(QProcess::nullDevice());
        running_.start(program_, {db});
        Window main = 0;
        int width = 0, height = 0;
        std::map<Drawable, int> drawn;  // whole-window pictures of each window
        std::set<Window> watched_unmapped;  // windows watched before their map
        QElapsedTimer clock, since_map;
        clock.start();
        while (clock.elapsed() < 60000 && (!main || since_map.elapsed() < seconds * 1000)) {
            while (x_.pending(display_) > 0) {
                XEvent e;
                x_.next(display_, &e);
                // Each new top-level window is watched as the test learns of
                // its creation, as a rule before anything is drawn into it.
                if (e.type == CreateNotify && e.xcreatewindow.parent == x_.root(display_)) {
                    x_.damageCreate(display_, e.xcreatewindow.window, kRawRectangles);
                    // Asked after the watch began: unmapped now, it was unmapped then.
                    XWindowAttributes a;
                    if (x_.attributes(display_, e.xcreatewindow.window, &a) && a.map_state == IsUnmapped)
                        watched_unmapped.insert(e.xcreatewindow.window);
                } else if (e.type == MapNotify && !main && e.xmap.event != e.xmap.window) {
                    char* name = nullptr;
                    if (x_.name(display_, e.xmap.window, &name) && name) {
                        if (QByteArray(name).startsWith(title)) {
                            main = e.xmap.window;
                            if (!watched_unmapped.count(main)) {
                                x_.free(name);
                                return kWatchedTooLate;
                            }
                            XWindowAttributes a;
                            x_.attributes(display_, main, &a);
                            width = a.width;
                            height = a.height;
                            since_map.start();
                        }
                        x_.free(name);
                    }
                } else if (e.type == damage_event_) {
                    const auto& d = reinterpret_cast<const DamageNotify&>(e);
                    drawn[d.drawable] += d.area.x == 0 && d.area.y == 0 && d.area.width == width && d.area.height == height;
                }
            }
            QThread::msleep(1);
        }
        return main ? drawn[main] : -1;
    }

    X x_;
    QString program_, name_;
    std::unique_ptr<QProcess> server_;
    Display* display_ = nullptr;
    int damage_event_ = -1;
    QTemporaryDir home_;
    QProcess running_;
};

// A plain database whose main window takes the whole screen: the display
// gets its picture once, not once for Qt's notice of the map and again for
// the display's own exposure.
TEST_F(MainWindowFirstPicture, TheWholeWindowIsSentOnceAtTheStart) {
    const QString db = home_.path() + QStringLiteral("/first picture.zuk");
    platform::Database::createItemStore(db, QString());
    {
        auto store = platform::Database::open(db, QString());
        for (const auto& [key, value] :
             {std::pair{"show_toolbar", "Y"}, {"lock_interval", "0"}, {"show_tips_on_startup", "N"},
              {"sound_path_startup", "none"}, {"back_color", "12615680"}, {"date_last_cleanup", "2999/01/01"}}) {
            store->execute(QStringLiteral("delete from gen_params where param=?"), {QString::fromLatin1(key)});
            store->execute(QStringLiteral("insert into gen_params (param, value) values (?, ?)"),
                           {QString::fromLatin1(key), QString::fromLatin1(value)});
        }
    }
    int whole = kWatchedTooLate;
    for (int start = 0; start < 5 && whole == kWatchedTooLate; ++start)
        whole = wholePicturesAtStart(db, "Bruvo (first picture)", 1.5);
    EXPECT_EQ(whole, 1) << (whole == kWatchedTooLate ? "at each start the main window was mapped before the test watched it"
                                                     : "");
}

}  // namespace
