/*
 * Runs an item's script: it starts programs, opens addresses, waits for windows and types keys
 * into them. Run_item_script hides the main window, parses the text and hands a shared ScriptRun
 * to runScriptFrom, which works through the lines. A wait returns to the event loop and goes on
 * from a timer that holds the run. When nothing holds it any more, its destructor closes the wait
 * window and brings the main window back. Windows and keys are reached through one ScriptDesktop,
 * whose available() must succeed before its other calls can work.
 */
#include "table/script_runner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "frame/item_running.h"
#include "frame/main_window_face.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/module_state.h"
#include "platform/services.h"
#include "platform/shell.h"
#include "platform/twips.h"
#include "store/utilities.h"

#ifdef ZEDOZADA_HAVE_XTST
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#endif

namespace {

// Empty until first needed; desktop() then creates it, and it is kept for later scripts.
std::shared_ptr<ScriptDesktop> g_desktop;

ScriptDesktop& desktop() {
    if (!g_desktop) g_desktop = Make_x11_script_desktop();
    return *g_desktop;
}

#ifdef ZEDOZADA_HAVE_XTST
// Owns its own connection to the display, opened by available() on first use and closed by the
// destructor. Until then the other methods find nothing and send nothing.
class X11Desktop : public ScriptDesktop {
public:
    ~X11Desktop() override {
        if (dpy_) XCloseDisplay(dpy_);
    }
    bool available(QString& why) override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            why = QStringLiteral("this session does not run under X11");
            return false;
        }
        if (!dpy_) dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) {
            why = QStringLiteral("the X11 display cannot be opened");
            return false;
        }
        int ev = 0, err = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(dpy_, &ev, &err, &major, &minor)) {
            why = QStringLiteral("the X11 test extension is missing");
            return false;
        }
        // Asked without creating the name, so None means that no client has used it yet.
        // findWindow() does create it, which is one more reason to ask here first.
        if (XInternAtom(dpy_, "_NET_CLIENT_LIST", True) == None) {
            why = QStringLiteral("the window manager gives no window list");
            return false;
        }
        return true;
    }
    // Gives the first window in the window manager's list whose title begins with the prefix, in
    // any letter case, or 0 if there is none. The window in "except" is passed over.
    quint64 findWindow(const QString& prefix, quint64 except) override {
        if (!dpy_) return 0;
        const Atom list = XInternAtom(dpy_, "_NET_CLIENT_LIST", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), list, 0, 1 << 16, False, XA_WINDOW, &type, &format,
                               &count, &after, &data) != Success || !data)
            return 0;
        // Xlib returns 32-bit properties as an array of long, whatever the size of long, so the
        // data can be read as Window values directly.
        const auto* windows = reinterpret_cast<Window*>(data);
        quint64 found = 0;
        for (unsigned long i = 0; i < count && !found; ++i)
            if (windows[i] != except && title(windows[i]).startsWith(prefix, Qt::CaseInsensitive)) found = windows[i];
        XFree(data);
        return found;
    }
    void focusWindow(quint64 window) override {
        if (!dpy_ || !window) return;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;  // from a pager: the window manager obeys
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, DefaultRootWindow(dpy_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XRaiseWindow(dpy_, window);
        XSetInputFocus(dpy_, window, RevertToParent, CurrentTime);
        // Xlib buffers its requests; the flush sends them now, before the script's next step.
        XFlush(dpy_);
    }
    // The keys go to whichever window has the focus, so a script waits for its window first. A key
    // missing from the keyboard stops the rest and is named in the error.
    bool sendKeys(const QVector<KeyStroke>& keys, QString& error) override {
        if (!dpy_) {
            error = QStringLiteral("no X11 display");
            return false;
        }
        for (const KeyStroke& k : keys) {
            KeySym sym = NoSymbol;
            if (k.key.size() == 1) {
                const ushort u = k.key[0].unicode();
                // Latin-1 characters are their own key symbols, so "a" is 0x61. Others take the
                // Unicode form: the euro sign, U+20AC, becomes 0x010020AC.
                sym = u < 0x100 ? KeySym(u) : KeySym(0x01000000 | u);
            } else {
                sym = XStringToKeysym(k.key.toLatin1().constData());
            }
            const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy_, sym);
            if (!code) {
                error = QStringLiteral("the key ") + k.key + QStringLiteral(" is not on this keyboard");
                return false;
            }
            // A single character may sit on the shifted level of its key. For "A" the plain level
            // gives "a" and the shifted one "A", so Shift is held even if the script did not ask
            // for it.
            const bool needs_shift = k.shift || (k.key.size() == 1 && XkbKeycodeToKeysym(dpy_, code, 0, 0) != sym &&
                                                 XkbKeycodeToKeysym(dpy_, code, 0, 1) == sym);
            QVector<KeyCode> held;
            if (needs_shift) held << XKeysymToKeycode(dpy_, XK_Shift_L);
            if (k.control) held << XKeysymToKeycode(dpy_, XK_Control_L);
            if (k.alt) held << XKeysymToKeycode(dpy_, XK_Alt_L);
            for (KeyCode m : held) XTestFakeKeyEvent(dpy_, m, True, CurrentTime);
            XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
            XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
            // Modifiers are released in the reverse of the order they were pressed, as a hand
            // would do it, and none stays down for the next key.
            for (auto it = held.crbegin(); it != held.crend(); ++it) XTestFakeKeyEvent(dpy_, *it, False, CurrentTime);
        }
        XFlush(dpy_);
        return true;
    }

private:
    QString title(Window w) {
        const Atom name = XInternAtom(dpy_, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        QString out;
        if (XGetWindowProperty(dpy_, w, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
            data) {
            out = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
            XFree(data);
        }
        // Older programs set only the plain window name, which is read when the UTF-8 one is
        // missing or empty.
        if (out.isEmpty()) {
            char* plain = nullptr;
            if (XFetchName(dpy_, w, &plain) && plain) {
                out = QString::fromLocal8Bit(plain);
                XFree(plain);
            }
        }
        return out;
    }
    Display* dpy_ = nullptr;
};
#endif

// Takes the place of the X11 class in a build without the test extension, so callers need no
// conditions of their own. Steps that ask desktopReady() first stop there with the reason.
class NoDesktop : public ScriptDesktop {
public:
    bool available(QString& why) override {
        why = QStringLiteral("this program was built without the X11 test extension");
        return false;
    }
    quint64 findWindow(const QString&, quint64) override { return 0; }
    void focusWindow(quint64) override {}
    bool sendKeys(const QVector<KeyStroke>&, QString& error) override {
        error = QStringLiteral("no key sending");
        return false;
    }
};

bool desktopReady() {
    QString why;
    if (desktop().available(why)) return true;
    // The busy pointer goes before the message, which the user has to answer.
    Set_hourglass(false);
    platform::msgBox(QStringLiteral("The script needs windows of other programs and typed keys, which this "
                                    "session does not offer (") +
                     why + QStringLiteral("). The script stops here."));
    return false;
}

}  // namespace

std::unique_ptr<ScriptDesktop> Make_x11_script_desktop() {
#ifdef ZEDOZADA_HAVE_XTST
    return std::make_unique<X11Desktop>();
#else
    return std::make_unique<NoDesktop>();
#endif
}

namespace script_runner_module {
void reset() { g_desktop.reset(); }
// Puts another desktop in place of the default; an empty pointer brings the default back at the
// next use.
void set_desktop(std::shared_ptr<ScriptDesktop> d) { g_desktop = std::move(d); }
}  // namespace script_runner_module

static const platform::ModuleReset scriptRunnerReset{&script_runner_module::reset};

namespace {

// "~/" at the start of a program's path is the user's home folder.
QString homeExpanded(const QString& path) {
    // Dropping just the "~" keeps the slash: "~/bin/tool" becomes the home folder followed by
    // "/bin/tool".
    if (path.startsWith(QLatin1String("~/"))) return QDir::homePath() + path.mid(1);
    return path;
}

}  // namespace

void Run_script_target(const QString& text) {
    // The whole text may name a program whose path holds blanks or quotes.
    const QFileInfo whole(homeExpanded(text.trimmed()));
    if (!text.trimmed().isEmpty() && whole.isFile() && whole.isExecutable()) {
        if (!platform::shell().startProgram(whole.absoluteFilePath(), {}))
            platform::msgBox(QStringLiteral("Path not found: ") + text);
        return;
    }
    // Quotes keep blanks together, so "/opt/my app/run" in quotes followed by -x gives two parts:
    // the program and its argument.
    QStringList parts = QProcess::splitCommand(text.trimmed());
    if (!parts.isEmpty()) parts.first() = homeExpanded(parts.first());
    if (!parts.isEmpty() && !Is_url(parts.first())) {
        const QFileInfo file(parts.first());
        QString program;
        // An existing executable file wins. The search path is tried only for a bare name with no
        // file of that name in the current folder.
        if (file.isFile() && file.isExecutable()) program = file.absoluteFilePath();
        else if (!parts.first().contains(QLatin1Char('/')) && !file.exists())
            program = QStandardPaths::findExecutable(parts.first());
        if (!program.isEmpty()) {
            if (!platform::shell().startProgram(program, parts.mid(1)))
                platform::msgBox(QStringLiteral("Path not found: ") + text);
            return;
        }
    }
    // Reached by URLs, by empty text and by anything that names no program. The text goes on
    // unsplit.
    Open_path_or_search(text);
}

namespace {

// The window shown while a script waits: a click on it stops the script. It
// never takes the focus, which belongs to the windows the script types into.
class ScriptWaitWindow : public QWidget {
public:
    explicit ScriptWaitWindow(std::function<void()> stop)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
          stop_(std::move(stop)) {
        setObjectName(QStringLiteral("script_wait_window"));
        setWindowTitle(QStringLiteral("Item script waiting"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        // A subclass of QWidget paints the border and background of its style sheet only with this
        // attribute.
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#script_wait_window { border: 1px solid palette(dark); background: palette(window); }"));
        auto* label = new QLabel(QStringLiteral("The item's script is waiting...\n(click on this window to stop the script)"), this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 16, 24, 16);
        layout->addWidget(label);
        adjustSize();
        // Centring uses the size just set by adjustSize(), so it has to follow it.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        e->accept();
        platform::guarded([&] {
            if (stop_) stop_();
        });
    }

private:
    std::function<void()> stop_;
};

// One run of a script. The main window stays hidden and the pointer busy
// while it lasts; its end (the last step, or a click on the wait window)
// shows them again.
struct ScriptRun {
    QVector<ScriptLine> lines;
    // Becomes null by itself if the main window is destroyed during a wait, and end() checks for
    // that.
    QPointer<QWidget> main;
    bool was_visible = false;
    bool ended = false;
    QPointer<ScriptWaitWindow> waiting;

    void hideWaiting() {
        if (!waiting) return;
        waiting->hide();
        // A click on the window leads here from its own mouse handler, so it must not be deleted
        // at once; Qt deletes it later from the event loop.
        waiting->deleteLater();
        waiting = nullptr;
    }
    void end() {
        // A click ends the run early and the destructor calls this again; the flag keeps the main
        // window from being shown a second time.
        if (ended) return;
        ended = true;
        hideWaiting();
        Set_hourglass(false);
        if (main && was_visible) main->show();
    }
    ~ScriptRun() { end(); }
};

void showWaiting(const std::shared_ptr<ScriptRun>& run) {
    if (run->waiting) return;
    // The window holds the run weakly. A strong hold would keep the run alive as long as its
    // window, and the destructor that closes the window would have to wait for it.
    const std::weak_ptr<ScriptRun> weak = run;
    run->waiting = new ScriptWaitWindow([weak] {
        if (const auto r = weak.lock()) r->end();
    });
    run->waiting->show();
}

// Declared ahead because the two functions call each other: a window that is found resumes the
// script at the next line.
void runScriptFrom(const std::shared_ptr<ScriptRun>& run, int at);

// Looks for the window every tenth of a second until the line's seconds are over.
void waitForScriptWindow(const std::shared_ptr<ScriptRun>& run, int at, QElapsedTimer timer) {
    if (run->ended) return;
    const ScriptLine& line = run->lines.at(at);
    // The time is checked before the search, so a limit of 0 seconds times out without looking.
    // The timer is passed on by value and keeps its first start, so the limit covers all the tries
    // together.
    if (line.seconds * 1000.0 > double(timer.elapsed())) {
        // The wait window's own title may begin like the one looked for.
        const quint64 own = run->waiting ? quint64(run->waiting->winId()) : 0;
        if (const quint64 found = desktop().findWindow(line.title, own)) {
            run->hideWaiting();
            desktop().focusWindow(found);
            runScriptFrom(run, at + 1);
            return;
        }
        showWaiting(run);
        // The lambda's copy of the pointer keeps the run alive between tries. A click in the
        // meantime sets "ended", and the next try returns at once.
        platform::runAfter(0.1, [run, at, timer] { waitForScriptWindow(run, at, timer); });
        return;
    }
    run->hideWaiting();
    Set_hourglass(false);
    platform::msgBox(QStringLiteral("Time out"));
}

// Runs the lines from the one at "at"; a wait goes on from a timer.
void runScriptFrom(const std::shared_ptr<ScriptRun>& run, int at) {
    for (int i = at; i < run->lines.size(); ++i) {
        const ScriptLine& line = run->lines.at(i);
        switch (line.kind) {
        case ScriptLine::Run:
            Run_script_target(line.text);
            break;
        case ScriptLine::FormatError:
            platform::msgBox(QStringLiteral("Format error: ") + line.text);
            // Leaving before the last line drops this hold on the run; with no timer pending, its
            // destructor then restores the main window.
            return;
        case ScriptLine::Keys: {
            if (!desktopReady()) return;
            QVector<KeyStroke> keys;
            QString error;
            // Reading the notation and sending the keys share one error text. If the notation is
            // wrong, nothing is sent.
            if (!Parse_key_notation(line.text, keys, error) || !desktop().sendKeys(keys, error)) {
                platform::msgBox(QStringLiteral("Keys not sent: ") + error);
                return;
            }
            break;
        }
        case ScriptLine::Wait: {
            // Without a title the line is a plain pause: the timer resumes at the line after it,
            // and 0 seconds goes straight on.
            if (line.title.isEmpty()) {
                if (line.seconds > 0) {
                    showWaiting(run);
                    platform::runAfter(line.seconds, [run, i] {
                        if (run->ended) return;
                        run->hideWaiting();
                        runScriptFrom(run, i + 1);
                    });
                    return;
                }
                break;
            }
            // With 0 seconds no search will happen, so the desktop is not needed and the wait
            // below reports the time-out.
            if (line.seconds > 0 && !desktopReady()) return;
            QElapsedTimer timer;
            timer.start();
            waitForScriptWindow(run, i, timer);
            return;
        }
        }
    }
}

}  // namespace

// Returns as soon as the script ends or first waits, so a caller cannot take the script as
// finished.
void Run_item_script(const QString& content) {
    auto run = std::make_shared<ScriptRun>();
    run->main = Main_window_face().window();
    // Noted before hiding, so a main window that was already hidden is not shown at the end.
    run->was_visible = run->main && run->main->isVisible();
    if (run->main) run->main->hide();
    Set_hourglass(true);
    run->lines = Parse_item_script(content);
    runScriptFrom(run, 0);
}
