// What the end-to-end script needs besides the program: make an item store,
// check a database file, find a window on the X display by its title and type
// into a window as a user would.
//
//   e2e_helper make-store <path> [password]
//   e2e_helper integrity <path> [password]         prints "ok" and exits 0 when the file passes
//   e2e_helper user-collection <path> <collection> <count> [password]   a user's collection of about count items (below)
//   e2e_helper wait-title <title prefix> <seconds> prints the title found; exit 1 when none came
//   e2e_helper type <title prefix> <text>          types the text and Enter into that window
//   e2e_helper click <title prefix> <x> <y> <button>  clicks at (x, y) of that window (button 1 left, 3 right)
//   e2e_helper keys <title prefix|-> <key>...      presses named keys (X key names: Down, Return, Escape;
//                                                  "Control+F3" with Control held, "Shift+Return"
//                                                  with Shift held);
//                                                  "-" sends them to whatever holds the keyboard (a menu)
//   e2e_helper keys-before-redraw <title prefix|-> <key>...  the same, with the X server serving this
//                                                  helper only until the last key: the program reads and
//                                                  answers each key, but its windows change on the screen
//                                                  only after all of them (keys typed faster than it redraws)
//   e2e_helper wait-gone <title prefix> <seconds>  exit 0 once no shown window has that title
//   e2e_helper wm-ready <seconds>                  exit 0 once the window manager frames a window
//                                                  (probes mapped until one is framed, gone again)
//   e2e_helper late-frame-wm <milliseconds>        runs as a window manager that frames each window at
//                                                  once but moves it into its place in the frame only
//                                                  after the milliseconds (see lateFrameWm); prints
//                                                  "ready" once it has the screen
//   e2e_helper screenshot <title prefix|-> <file>  saves the window's picture ("-": the screen) as PNG
//   e2e_helper set-param <path> <password|-> <key> <value>   stores a general parameter
//   e2e_helper get-param <path> <password|-> <key> prints a general parameter
//   e2e_helper item-expiry <path> <password|-> <title> prints the expiry date of the item of that title
//   e2e_helper query <path> <sql> [password]       prints each row, fields joined by "|"
//   e2e_helper make-picture <path> <w> <h>         writes a JPEG of four coloured quarters (PNG for a ".png"
//                                                  name, GIF for a ".gif" name)
//   e2e_helper image-size <path>                   prints "<width>x<height>" of a picture file
//   e2e_helper hold-lock <path> <seconds>          as another program: holds the file's write lock (a
//                                                  transaction under way), prints "locked", lets go after
//                                                  the seconds
//
// Typing uses the X test extension (libXtst, loaded when present), else
// key events sent to the window.
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <vector>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <dlfcn.h>
#include <string>
#include <thread>

#include "platform/db.h"

#ifdef ZEDOZADA_E2E_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#endif

namespace {

int makeStore(const QString& path, const QString& password) {
    platform::Database::createItemStore(path, password);
    auto db = platform::Database::open(path, password);
    db->execute(QStringLiteral("insert into repos (collection, cat, item_title) values ('Agenda', 'Work', 'first item')"));
    return 0;
}

// add-items <path> <count> <length>: count items with contents of length
// characters (on the engine's overflow pages), then every third deleted, as
// a user's deletions leave room that a compaction gives back.
int addItems(const QString& path, int count, int length) {
    auto db = platform::Database::open(path);
    db->beginTrans();
    const QString content(length, QLatin1Char('x'));
    for (int i = 0; i < count; ++i)
        db->execute(QStringLiteral("insert into repos (collection, cat, item_title, item_content) values ('Agenda', 'Work', ?, ?)"),
                    {QStringLiteral("item %1").arg(i), content});
    db->execute(QStringLiteral("delete from repos where item_nr % 3 = 0"));
    db->commitTrans();
    return 0;
}

// user-collection <path> <collection> <count>: the collection as a user keeps
// it, about count items in all: most in "Work", the rest in categories whose
// names hold quotes, * ? [ ], "&" and points ("Work. Q1"), in one of two
// categories ("Home,Work")
// or in one whose name holds another's ("Homework"); long contents over many
// lines, expiry and reminder dates past and future, references to maps and
// items, and the table view's separator row of "Work".
int userCollection(const QString& path, const QString& collection, int count, const QString& password) {
    auto db = platform::Database::open(path, password);
    const QStringList cats = {QStringLiteral("Home"), QStringLiteral("Doctor's \"visits\""),
                              QStringLiteral("Ideas * ? [draft]"), QStringLiteral("Homework"),
                              QStringLiteral("Home,Work"), QStringLiteral("***"), QStringLiteral("Bills & taxes"),
                              QStringLiteral("Dr. Smith"), QStringLiteral("Work. Q1")};
    const QDateTime base(QDate::currentDate(), QTime(9, 30));
    db->beginTrans();
    auto add = [&](const QString& cat, int n, const QString& title, const QString& content) {
        const QDateTime expiry = base.addDays((n * 37) % 400 - 200);
        db->execute(QStringLiteral("insert into repos (collection, cat, seq, item_title, item_content, date_expiry, "
                                   "date_remind) values (?, ?, ?, ?, ?, ?, ?)"),
                    {collection, cat, QString::asprintf("%03d", n), title, content,
                     expiry.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                     n % 3 ? QVariant() : QVariant(expiry.addDays(-1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))});
    };
    const int per_other = 6;
    const int work = std::max(1, count - per_other * static_cast<int>(cats.size()));
    QString long_text;
    for (int line = 0; line < 60; ++line)
        long_text += QStringLiteral("Line %1 of the notes: call back, \"check\" the *draft* [v2]? 50% done_ok\r\n").arg(line);
    db->execute(QStringLiteral("insert into repos (collection, cat, item_title) values (?, 'Work', ' _____ Work _____')"),
                {collection});
    for (int n = 1; n <= work; ++n) {
        QString title = QStringLiteral("Meeting %1 with O'Brien").arg(n);
        QString content = long_text;
        if (n % 17 == 0) title = QStringLiteral("> ") + collection + QStringLiteral(": Home");
        if (n % 19 == 0) content = QStringLiteral("> ") + collection + QStringLiteral(": Ideas * ? [draft].Idea 2\r\n") + long_text;
        if (n % 23 == 0) title = QStringLiteral("Plan [Q%1] * ? 100%").arg(n % 4 + 1);
        add(QStringLiteral("Work"), n, title, content);
    }
    for (const QString& cat : cats)
        for (int n = 1; n <= per_other; ++n)
            add(cat, n, QStringLiteral("%1 %2").arg(cat.startsWith(QLatin1String("Ideas")) ? QStringLiteral("Idea") : cat).arg(n),
                n % 2 ? long_text : QString());
    db->commitTrans();
    return 0;
}

int setParam(const QString& path, const QString& password, const QString& key, const QString& value) {
    auto db = platform::Database::open(path, password);
    db->execute(QStringLiteral("delete from gen_params where param=?"), {key});
    db->execute(QStringLiteral("insert into gen_params (param, value) values (?, ?)"), {key, value});
    return 0;
}

int getParam(const QString& path, const QString& password, const QString& key) {
    auto db = platform::Database::open(path, password);
    std::printf("%s\n", qPrintable(db->scalar(QStringLiteral("select value from gen_params where param=?"), {key}).toString()));
    return 0;
}

int itemExpiry(const QString& path, const QString& password, const QString& title) {
    auto db = platform::Database::open(path, password);
    std::printf("%s\n", qPrintable(db->scalar(QStringLiteral("select date_expiry from repos where item_title=?"), {title}).toString()));
    return 0;
}

int integrity(const QString& path, const QString& password) {
    auto db = platform::Database::open(path, password);
    const QString result = db->integrityCheck();
    std::printf("%s\n", qPrintable(result));
    return result == QLatin1String("ok") ? 0 : 1;
}

// hold-lock <path> <seconds>: another program's transaction on the file,
// holding its write lock for the seconds (readers may go on).
int holdLock(const QString& path, double seconds) {
    auto db = platform::Database::open(path);
    db->execute(QStringLiteral("BEGIN IMMEDIATE"));
    std::printf("locked\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    db->execute(QStringLiteral("ROLLBACK"));
    return 0;
}

int query(const QString& path, const QString& sql, const QString& password) {
    auto db = platform::Database::open(path, password);
    auto rs = db->openRecordset(sql);
    for (; !rs->eof(); rs->moveNext()) {
        QStringList fields;
        for (int i = 0; i < rs->fieldCount(); ++i) fields << rs->value(i).toString();
        std::printf("%s\n", qPrintable(fields.join(QLatin1Char('|'))));
    }
    return 0;
}

#ifdef ZEDOZADA_E2E_X11

// A window may go away while it is looked at: such errors are not fatal here.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

std::string titleOf(Display* d, Window w) {
    const Atom net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(d, w, net_wm_name, 0, 4096, False, utf8, &type, &format, &n, &after, &data) == Success && data) {
        title.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// The first viewable window, top level or below it, whose title starts with prefix.
Window findWindow(Display* d, Window root, const std::string& prefix, std::string& title) {
    Window parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
            const std::string t = titleOf(d, children[i]);
            if (!t.empty() && t.compare(0, prefix.size(), prefix) == 0) {
                found = children[i];
                title = t;
            } else {
                found = findWindow(d, children[i], prefix, title);
            }
        }
    }
    if (children) XFree(children);
    return found;
}

Window waitForWindow(Display* d, const std::string& prefix, double seconds, std::string& title) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    do {
        if (Window w = findWindow(d, DefaultRootWindow(d), prefix, title)) return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

int waitTitle(const std::string& prefix, double seconds) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    std::string title;
    const Window w = waitForWindow(d, prefix, seconds, title);
    if (w) std::printf("%s\n", title.c_str());
    XCloseDisplay(d);
    return w ? 0 : 1;
}

// Prints the title of the window a user sees at the point (x, y) of the
// screen: the top-most viewable window there that has a title (a window
// manager's frame answers with the title of the window inside it).
int topTitle(int x, int y) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    XSetErrorHandler(ignoreXErrors);
    Window root = DefaultRootWindow(d), parent, *children = nullptr;
    unsigned int n = 0;
    std::string title;
    if (XQueryTree(d, root, &root, &parent, &children, &n)) {
        for (unsigned int i = n; i-- > 0 && title.empty();) {  // top-most last
            XWindowAttributes a;
            if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
            if (x < a.x || y < a.y || x >= a.x + a.width || y >= a.y + a.height) continue;
            title = titleOf(d, children[i]);
            if (title.empty()) findWindow(d, children[i], "", title);
        }
    }
    if (children) XFree(children);
    XCloseDisplay(d);
    if (title.empty()) return 1;
    std::printf("%s\n", title.c_str());
    return 0;
}

using FakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);

void sendKey(Display* d, Window w, FakeKey fake, KeySym sym, bool shift) {
    const KeyCode code = XKeysymToKeycode(d, sym);
    const KeyCode shift_code = XKeysymToKeycode(d, XK_Shift_L);
    if (fake) {
        if (shift) fake(d, shift_code, True, CurrentTime);
        fake(d, code, True, CurrentTime);
        fake(d, code, False, CurrentTime);
        if (shift) fake(d, shift_code, False, CurrentTime);
    } else {
        XKeyEvent e{};
        e.display = d;
        e.window = w;
        e.root = DefaultRootWindow(d);
        e.same_screen = True;
        e.keycode = code;
        e.state = shift ? ShiftMask : 0;
        e.type = KeyPress;
        XSendEvent(d, w, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
        e.type = KeyRelease;
        XSendEvent(d, w, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
    }
    XFlush(d);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

// The key of a character of a path or password, and whether it needs Shift:
// a printable character's keysym is its code, and the keyboard's map tells
// whether its key is shifted (', [, ", *, ? and the like included).
KeySym keysymOf(Display* d, char c, bool& shift) {
    shift = false;
    const unsigned char u = static_cast<unsigned char>(c);
    if (u == ' ') return XK_space;
    if (u < 0x21 || u > 0x7e) return XStringToKeysym(std::string(1, c).c_str());
    const KeySym sym = u;
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0) return NoSymbol;
    int per_code = 0;
    KeySym* map = XGetKeyboardMapping(d, code, 1, &per_code);
    if (map) {
        shift = per_code > 1 && map[0] != sym && map[1] == sym;
        XFree(map);
    }
    return sym;
}

FakeKey loadFakeKey() {
    if (void* xtst = dlopen("libXtst.so.6", RTLD_NOW)) return reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent"));
    return nullptr;
}

using FakeButton = int (*)(Display*, unsigned int, Bool, unsigned long);
using FakeMotion = int (*)(Display*, int, int, int, unsigned long);

// The pointer of the X test extension over a window found by its title: the
// display stays open while it lives. status: 0 ready, 1 no window, 2 no
// display, 77 no test extension.
struct FakePointer {
    Display* d = nullptr;
    Window w = 0;
    void* xtst = nullptr;
    FakeButton button = nullptr;
    FakeMotion motion = nullptr;
    int status = 0;

    explicit FakePointer(const std::string& prefix) {
        d = XOpenDisplay(nullptr);
        if (!d) {
            status = 2;
            return;
        }
        std::string title;
        w = waitForWindow(d, prefix, 20, title);
        xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!w || !xtst) {
            status = w ? 77 : 1;
            return;
        }
        button = reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent"));
        motion = reinterpret_cast<FakeMotion>(dlsym(xtst, "XTestFakeMotionEvent"));
    }
    ~FakePointer() {
        if (d) XCloseDisplay(d);
    }
    // A point of the window on the screen.
    void toScreen(int x, int y, int& sx, int& sy) const {
        Window child;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &sx, &sy, &child);
    }
    void moveTo(int sx, int sy) const {
        motion(d, -1, sx, sy, CurrentTime);
        XSync(d, False);
    }
};

int clickAt(const std::string& prefix, int x, int y, unsigned int button) {
    FakePointer p(prefix);
    if (p.status != 0) return p.status;
    int rx = 0, ry = 0;
    p.toScreen(x, y, rx, ry);
    p.moveTo(rx, ry);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    p.button(p.d, button, True, CurrentTime);
    p.button(p.d, button, False, CurrentTime);
    XSync(p.d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return 0;
}

int pressKeys(const std::string& prefix, const std::vector<std::string>& names, bool held_screen = false) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    Window w = 0;
    if (prefix != "-") {
        std::string title;
        w = waitForWindow(d, prefix, 20, title);
        if (!w) {
            XCloseDisplay(d);
            return 1;
        }
        XRaiseWindow(d, w);
        XSetInputFocus(d, w, RevertToParent, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    FakeKey fake = loadFakeKey();
    if (!fake) {
        XCloseDisplay(d);
        return 77;
    }
    if (held_screen) XGrabServer(d);
    for (const std::string& name : names) {
        // "Control+F3", "Alt+z", "Shift+Return": the key with Control, Alt or Shift held.
        const bool control = name.rfind("Control+", 0) == 0;
        const bool alt = name.rfind("Alt+", 0) == 0;
        const bool shift = name.rfind("Shift+", 0) == 0;
        const std::string key = control ? name.substr(8) : alt ? name.substr(4) : shift ? name.substr(6) : name;
        const KeySym sym = XStringToKeysym(key.c_str());
        if (sym == NoSymbol) {
            std::fprintf(stderr, "no key named %s\n", name.c_str());
            XCloseDisplay(d);
            return 2;
        }
        const KeyCode held = control ? XKeysymToKeycode(d, XK_Control_L) : alt ? XKeysymToKeycode(d, XK_Alt_L) : 0;
        if (held) fake(d, held, True, CurrentTime);
        sendKey(d, w, fake, sym, shift);
        if (held) fake(d, held, False, CurrentTime);
        std::this_thread::sleep_for(std::chrono::milliseconds(held_screen ? 500 : 80));
    }
    if (held_screen) XUngrabServer(d);
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}

int waitGone(const std::string& prefix, double seconds) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    std::string title;
    bool gone = false;
    do {
        if (!findWindow(d, DefaultRootWindow(d), prefix, title)) {
            gone = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    XCloseDisplay(d);
    return gone ? 0 : 1;
}

// A window manager names itself on the screen early in its start, before it
// frames windows: a window mapped in between may never be framed, nor shown.
// Maps a small probe window until the manager takes one (it gives it the
// WM_STATE of a managed window); a probe left unframed a second is
// destroyed and another mapped. The probe goes at the end.
int wmReady(double seconds) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    const Atom wm_state = XInternAtom(d, "WM_STATE", False);
    const auto managed = [&](Window w) {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, w, wm_state, 0, 2, False, wm_state, &type, &format, &n, &after, &data) != Success)
            return false;
        if (data) XFree(data);
        return type == wm_state && n > 0;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    bool framed = false;
    do {
        const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
        XStoreName(d, probe, "window manager probe");
        XMapWindow(d, probe);
        XSync(d, False);
        const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!(framed = managed(probe)) && std::chrono::steady_clock::now() < next)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XDestroyWindow(d, probe);
        XSync(d, False);
    } while (!framed && std::chrono::steady_clock::now() < end);
    XCloseDisplay(d);
    return framed ? 0 : 1;
}

// A window manager of the simplest kind that frames slowly, as a busy
// machine's does: a window mapped is put into a frame at once, at the frame's
// top left corner, and moved to its place in the frame (a border of 1 pixel,
// a title bar of 20, a bottom edge of 5) only after the pause. A window asks
// its place as that of its own area (the frame goes around it); a window
// withdrawn or destroyed loses its frame. Runs until killed.
int lateFrameWm(int pause_ms) {
    constexpr int kLeft = 1, kTop = 20, kRight = 1, kBottom = 5;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureRedirectMask | SubstructureNotifyMask);
    const Window check = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
    const Atom supporting = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    XChangeProperty(d, root, supporting, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
    XChangeProperty(d, check, supporting, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
    const Atom wm_state = XInternAtom(d, "WM_STATE", False);
    XSync(d, False);
    std::printf("ready\n");
    std::fflush(stdout);
    std::map<Window, Window> frames;  // window -> its frame
    // What the window is told of its place: its area on the screen (ICCCM).
    const auto tellPlace = [&](Window w, int x, int y, int width, int height) {
        XEvent e{};
        e.xconfigure.type = ConfigureNotify;
        e.xconfigure.event = e.xconfigure.window = w;
        e.xconfigure.x = x;
        e.xconfigure.y = y;
        e.xconfigure.width = width;
        e.xconfigure.height = height;
        XSendEvent(d, w, False, StructureNotifyMask, &e);
    };
    const auto unframe = [&](Window w) {
        const auto it = frames.find(w);
        if (it == frames.end()) return;
        XDestroyWindow(d, it->second);
        frames.erase(it);
    };
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapRequest) {
            const Window w = e.xmaprequest.window;
            XWindowAttributes a;
            if (frames.count(w) || !XGetWindowAttributes(d, w, &a)) {
                XMapWindow(d, w);
                continue;
            }
            const Window frame = XCreateSimpleWindow(d, root, a.x - kLeft, a.y - kTop, a.width + kLeft + kRight,
                                                     a.height + kTop + kBottom, 0, 0, 0x808080);
            XSelectInput(d, frame, SubstructureRedirectMask | SubstructureNotifyMask);
            frames[w] = frame;
            XAddToSaveSet(d, w);
            XReparentWindow(d, w, frame, 0, 0);
            XMapWindow(d, w);
            XMapWindow(d, frame);
            XSync(d, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
            XMoveWindow(d, w, kLeft, kTop);
            const long state[2] = {NormalState, None};
            XChangeProperty(d, w, wm_state, wm_state, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(state), 2);
            tellPlace(w, a.x, a.y, a.width, a.height);
            XSync(d, False);
        } else if (e.type == ConfigureRequest) {
            const XConfigureRequestEvent& r = e.xconfigurerequest;
            const auto it = frames.find(r.window);
            if (it == frames.end()) {
                XWindowChanges c{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
                XConfigureWindow(d, r.window, static_cast<unsigned>(r.value_mask), &c);
                continue;
            }
            Window child;
            int x = 0, y = 0;
            XTranslateCoordinates(d, r.window, root, 0, 0, &x, &y, &child);
            XWindowAttributes a;
            if (!XGetWindowAttributes(d, r.window, &a)) continue;
            if (r.value_mask & CWX) x = r.x;
            if (r.value_mask & CWY) y = r.y;
            const int width = (r.value_mask & CWWidth) ? r.width : a.width;
            const int height = (r.value_mask & CWHeight) ? r.height : a.height;
            XMoveResizeWindow(d, it->second, x - kLeft, y - kTop, static_cast<unsigned>(width + kLeft + kRight),
                              static_cast<unsigned>(height + kTop + kBottom));
            XResizeWindow(d, r.window, static_cast<unsigned>(width), static_cast<unsigned>(height));
            tellPlace(r.window, x, y, width, height);
        } else if (e.type == UnmapNotify && e.xunmap.event != root) {
            const auto it = frames.find(e.xunmap.window);
            if (it == frames.end()) continue;
            XReparentWindow(d, e.xunmap.window, root, 0, 0);
            XRemoveFromSaveSet(d, e.xunmap.window);
            unframe(e.xunmap.window);
        } else if (e.type == DestroyNotify) {
            unframe(e.xdestroywindow.window);
        }
    }
}

int screenshot(const std::string& prefix, const QString& file) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    std::string title;
    const Window w = prefix == "-" ? DefaultRootWindow(d) : waitForWindow(d, prefix, 20, title);
    if (!w) {
        XCloseDisplay(d);
        return 1;
    }
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img) {
        XCloseDisplay(d);
        return 1;
    }
    QImage out(a.width, a.height, QImage::Format_RGB32);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            out.setPixel(x, y, qRgb((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        }
    XDestroyImage(img);
    XCloseDisplay(d);
    return out.save(file, "PNG") ? 0 : 1;
}

int typeInto(const std::string& prefix, const std::string& text) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    std::string title;
    const Window w = waitForWindow(d, prefix, 20, title);
    if (!w) {
        XCloseDisplay(d);
        return 1;
    }
    FakeKey fake = loadFakeKey();
    XRaiseWindow(d, w);
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    XWarpPointer(d, None, w, 0, 0, 0, 0, a.width / 2, a.height / 2);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (char c : text) {
        bool shift = false;
        const KeySym sym = keysymOf(d, c, shift);
        sendKey(d, w, fake, sym, shift);
    }
    sendKey(d, w, fake, XK_Return, false);
    XCloseDisplay(d);
    return 0;
}

// find-color <prefix> <r> <g> <b>: prints "x y width height", the box (in
// the window) around the pixels of that colour that belong to a filled area
// (runs of at least 20 across and 4 down, so lines and frames do not count); fails
// when there is none.
int findColor(const std::string& prefix, int r, int g, int b) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    std::string title;
    const Window w = waitForWindow(d, prefix, 20, title);
    if (!w) {
        XCloseDisplay(d);
        return 1;
    }
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img) {
        XCloseDisplay(d);
        return 1;
    }
    const unsigned long wanted = (static_cast<unsigned long>(r) << 16) | (g << 8) | b;
    const int W = a.width, H = a.height;
    std::vector<char> mask(static_cast<std::size_t>(W) * H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) mask[y * W + x] = (XGetPixel(img, x, y) & 0xFFFFFF) == wanted;
    XDestroyImage(img);
    // Keep the pixels of horizontal runs of 20 or more, then of vertical runs of 4 or more.
    std::vector<char> wide(mask.size(), 0), area(mask.size(), 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W;) {
            int e = x;
            while (e < W && mask[y * W + e]) ++e;
            if (e - x >= 20)
                for (int k = x; k < e; ++k) wide[y * W + k] = 1;
            x = e > x ? e : x + 1;
        }
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H;) {
            int e = y;
            while (e < H && wide[e * W + x]) ++e;
            if (e - y >= 4)
                for (int k = y; k < e; ++k) area[k * W + x] = 1;
            y = e > y ? e : y + 1;
        }
    int x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (area[y * W + x]) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    XCloseDisplay(d);
    if (x1 < 0) return 1;
    std::printf("%d %d %d %d\n", x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    return 0;
}

// drag <prefix> <x1> <y1> <x2> <y2>: the left button pressed at the first
// point of the window, moved in steps and released at the second.
int dragIn(const std::string& prefix, int x1, int y1, int x2, int y2) {
    FakePointer p(prefix);
    if (p.status != 0) return p.status;
    int ax = 0, ay = 0, bx = 0, by = 0;
    p.toScreen(x1, y1, ax, ay);
    p.toScreen(x2, y2, bx, by);
    p.moveTo(ax, ay);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // E2E_DRAG_WITH_SHIFT: Shift is held while the button goes down.
    auto fake_key = reinterpret_cast<FakeKey>(dlsym(p.xtst, "XTestFakeKeyEvent"));
    const bool with_shift = std::getenv("E2E_DRAG_WITH_SHIFT") != nullptr;
    if (with_shift) fake_key(p.d, XKeysymToKeycode(p.d, XK_Shift_L), True, CurrentTime);
    p.button(p.d, 1, True, CurrentTime);
    if (with_shift) fake_key(p.d, XKeysymToKeycode(p.d, XK_Shift_L), False, CurrentTime);
    XSync(p.d, False);
    for (int step = 1; step <= 5; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        p.moveTo(ax + (bx - ax) * step / 5, ay + (by - ay) * step / 5);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    p.button(p.d, 1, False, CurrentTime);
    XSync(p.d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return 0;
}

#else

int findColor(const std::string&, int, int, int) { return 77; }
int dragIn(const std::string&, int, int, int, int) { return 77; }
int waitTitle(const std::string&, double) { return 77; }
int typeInto(const std::string&, const std::string&) { return 77; }
int clickAt(const std::string&, int, int, unsigned int) { return 77; }
int pressKeys(const std::string&, const std::vector<std::string>&, bool = false) { return 77; }
int waitGone(const std::string&, double) { return 77; }
int wmReady(double) { return 77; }
int lateFrameWm(int) { return 77; }
int screenshot(const std::string&, const QString&) { return 77; }
int topTitle(int, int) { return 77; }

#endif

}  // namespace

// A GIF of the picture, whose colours are among the four of the palette (Qt
// reads GIF but does not write it). Its LZW codes stay 3 bits wide: a clear
// code comes before every two pixels, so the code table never grows.
bool saveGif(const QImage& image, const QString& path) {
    const QColor palette[4] = {Qt::red, Qt::blue, Qt::green, Qt::white};
    QByteArray b("GIF89a");
    const auto u16 = [&b](int v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8 & 0xFF));
    };
    u16(image.width());
    u16(image.height());
    b.append("\x91\x00\x00", 3);  // a global palette of 4 colours
    for (const QColor& c : palette) {
        b.append(char(c.red()));
        b.append(char(c.green()));
        b.append(char(c.blue()));
    }
    b.append(',');
    u16(0);
    u16(0);
    u16(image.width());
    u16(image.height());
    b.append('\0');
    b.append('\x02');  // the smallest code size: clear is 4, end is 5
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += 3;
        while (count >= 8) {
            codes.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (n++ % 2 == 0) put(4);
            const QColor c = image.pixelColor(x, y);
            int index = 3;
            for (int i = 0; i < 4; ++i)
                if (palette[i] == c) index = i;
            put(index);
        }
    put(5);
    if (count > 0) codes.append(char(bits & 0xFF));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        b.append(char(block.size()));
        b.append(block);
    }
    b.append('\0');
    b.append(';');
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(b) == b.size();
}

// make-picture <path> <width> <height>: a JPEG (PNG for ".png", GIF for
// ".gif") of four coloured quarters;
// image-size <path>: prints "<width>x<height>" of a picture file.
int pictureCommand(const std::string& command, const QString& path, int width, int height) {
    if (command == "image-size") {
        const QImage image(path);
        if (image.isNull()) return 1;
        std::printf("%dx%d\n", image.width(), image.height());
        return 0;
    }
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x < width / 2 || y < height / 2) image.setPixelColor(x, y, x < width / 2 ? (y < height / 2 ? Qt::red : Qt::blue) : Qt::green);
    if (path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive)) return saveGif(image, path) ? 0 : 1;
    const char* format = path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? "PNG" : "JPG";
    return image.save(path, format, 90) ? 0 : 1;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
#ifdef ZEDOZADA_E2E_X11
    XSetErrorHandler(ignoreXErrors);
#endif
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s make-store|integrity|wait-title|type ...\n", argv[0]);
        return 2;
    }
    const std::string command = argv[1];
    const QString arg = QString::fromLocal8Bit(argv[2]);
    const QString extra = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    try {
        if (command == "make-store") return makeStore(arg, extra);
        if (command == "integrity") return integrity(arg, extra);
        if (command == "query" && argc > 3)
            return query(arg, extra, argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString());
        if (command == "hold-lock" && argc > 3) return holdLock(arg, extra.toDouble());
        if (command == "user-collection" && argc > 4)
            return userCollection(arg, extra, std::atoi(argv[4]), argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString());
        if (command == "add-items" && argc > 4) return addItems(arg, extra.toInt(), std::atoi(argv[4]));
        if (command == "get-param" && argc > 4)
            return getParam(arg, extra == QLatin1String("-") ? QString() : extra, QString::fromLocal8Bit(argv[4]));
        if (command == "set-param" && argc > 5)
            return setParam(arg, extra == QLatin1String("-") ? QString() : extra, QString::fromLocal8Bit(argv[4]),
                            QString::fromLocal8Bit(argv[5]));
        if (command == "item-expiry" && argc > 4)
            return itemExpiry(arg, extra == QLatin1String("-") ? QString() : extra, QString::fromLocal8Bit(argv[4]));
        if (command == "wait-title" && argc > 3) return waitTitle(argv[2], std::atof(argv[3]));
        if (command == "type" && argc > 3) return typeInto(argv[2], argv[3]);
        if (command == "click" && argc > 5)
            return clickAt(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), static_cast<unsigned>(std::atoi(argv[5])));
        if (command == "keys" && argc > 3) return pressKeys(argv[2], std::vector<std::string>(argv + 3, argv + argc));
        if (command == "keys-before-redraw" && argc > 3)
            return pressKeys(argv[2], std::vector<std::string>(argv + 3, argv + argc), true);
        if (command == "wait-gone" && argc > 3) return waitGone(argv[2], std::atof(argv[3]));
        if (command == "wm-ready" && argc > 2) return wmReady(std::atof(argv[2]));
        if (command == "late-frame-wm" && argc > 2) return lateFrameWm(std::atoi(argv[2]));
        if (command == "find-color" && argc > 5)
            return findColor(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
        if (command == "drag" && argc > 6)
            return dragIn(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
        if (command == "top-title" && argc > 3) return topTitle(std::atoi(argv[2]), std::atoi(argv[3]));
        if (command == "screenshot" && argc > 3) return screenshot(argv[2], QString::fromLocal8Bit(argv[3]));
        if (command == "image-size" || (command == "make-picture" && argc > 4))
            return pictureCommand(command, arg, argc > 4 ? std::atoi(argv[3]) : 0, argc > 4 ? std::atoi(argv[4]) : 0);
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "error %ld - %s\n", e.number(), qPrintable(e.description()));
        return 1;
    }
    std::fprintf(stderr, "unknown command %s\n", argv[1]);
    return 2;
}
