// Window helpers in the program's own units: twips, packed colours, the
// message pump, timers whose interval 0 means stopped, window states.
#include "platform/forms.h"

#include <QLineEdit>
#include <QPushButton>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QAction>
#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/guard.h"
#include "platform/memory_pages.h"

namespace platform {

namespace {
// The design's font: average letter width and line height in pixels.
constexpr double kDesignLetterWidth = 5.5;
constexpr double kDesignLineHeight = 13.0;
}  // namespace

double twipsPerPixelForFont(const QFont& font) {
    const QFontMetricsF m(font);
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const double wider = std::max(m.horizontalAdvance(letters) / letters.size() / kDesignLetterWidth,
                                  m.height() / kDesignLineHeight);
    return wider > 1 ? kTwipsPerPixel / wider : kTwipsPerPixel;
}

void useFontScale() { setTwipsPerPixel(twipsPerPixelForFont(QApplication::font())); }

QFont titleFont() {
    // The desktop's title font, asked of the font configuration once.
    static const QFont system = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    QFont font = system;
    const QFont own = QApplication::font();
    if (own.pointSizeF() > font.pointSizeF()) font.setPointSizeF(own.pointSizeF());
    else if (own.pixelSize() > 0 && font.pixelSize() > 0 && own.pixelSize() > font.pixelSize())
        font.setPixelSize(own.pixelSize());
    font.setBold(true);
    return font;
}

int titleWidthNeeded(const QString& title) {
    // Asked again for the same title at each question of a series: the last
    // title measured is kept with its font (never freed, so that no font
    // outlives the application at the program's end).
    struct Measured {
        QString title;
        QFont font;
        int width = -1;
    };
    static auto* last = new Measured;
    const QFont font = titleFont();
    if (last->width < 0 || title != last->title || font != last->font)
        *last = {title, font, QFontMetrics(font).horizontalAdvance(title)};
    return last->width + kFrameButtonsWidth;
}

QColor colorFromPacked(long packed) {
    const unsigned long v = static_cast<unsigned long>(packed) & 0xFFFFFFUL;
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

long packedFromColor(const QColor& color) {
    const QColor c = color.toRgb();
    return static_cast<long>(c.red()) + 256L * c.green() + 65536L * c.blue();
}

namespace {

// The widget whose frame stands for the window: the sub-window frame of an
// MDI child, else the widget itself.
QWidget* frameWidget(QWidget* w) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        if (sub->widget() == w) return sub;
    }
    return w;
}

// A child of an MDI area (or any non-window widget): geometry in its parent.
bool placedInParent(const QWidget* w) { return !w->isWindow(); }

// While a window manager frames a window, X reports frames that are not yet
// the window's: between the reparenting and the frame's sizing, a frame of
// one pixel around a window far larger (margins of minus the window's size,
// which would place the window twice as large); between the reparenting and
// the move of the window into its place in the frame, the window at the
// frame's top left corner and all of the frame's border and title below and
// right of it (a window placed by them would stand a title bar higher and a
// border further left). Such margins mean "not known yet".
QMargins knownMargins(QMargins m) {
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0) return QMargins();
    if (m.left() == 0 && m.top() == 0) return QMargins();
    return m;
}

// A top-level window's outer rectangle; while its frame is not known (see
// frameMargins), the client area's.
QRect outerRect(const QWidget* w) {
    const QRect frame = w->frameGeometry(), inner = w->geometry();
    return frame.contains(inner) ? frame : inner;
}

// The outer place asked of a top-level window whose frame is not known yet.
// Until the window manager has framed the window (a moment after it is shown)
// Qt takes the place for the client area's, and the frame is then put around
// it: the window would stand a title bar higher and a frame larger than
// asked, and a window put back at its remembered place would creep by that
// much at every start. Once the frame is known, the place is asked again.
class OuterPlaceOnFrame : public QObject {
public:
    OuterPlaceOnFrame(QWidget* w, QRect outer) : QObject(w), outer_(outer) {
        w->installEventFilter(this);
        if (w->isVisible()) watch();
    }
    void setOuter(QRect outer) {
        outer_ = outer;
        if (static_cast<QWidget*>(parent())->isVisible()) watch();
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o == parent()) guarded([&] { watch(); });
        return false;
    }

private:
    // Whether the frame is known; if so the place is asked again and this
    // watch ends.
    bool placeOnFrame() {
        auto* w = static_cast<QWidget*>(parent());
        QWindow* handle = w->windowHandle();
        if (!w->isVisible() || !handle) return false;
        const QMargins m = frameMargins(handle);
        if (m.isNull()) return false;
        w->setGeometry(outer_.x() + m.left(), outer_.y() + m.top(),
                       std::max(0, outer_.width() - m.left() - m.right()),
                       std::max(0, outer_.height() - m.top() - m.bottom()));
        deleteLater();
        return true;
    }
    // Looks at once, and under X a while longer: the window manager frames
    // the window some milliseconds after it is mapped (seconds on a busy
    // machine); without one no frame ever comes and the place asked stands.
    void watch() {
        if (placeOnFrame()) return;
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            deleteLater();
            return;
        }
        if (!timer_) {
            timer_ = new QTimer(this);
            timer_->setInterval(20);
            connect(timer_, &QTimer::timeout, this, [this] {
                guarded([&] {
                    if (!placeOnFrame() && since_.hasExpired(kFrameWaitMs)) deleteLater();
                });
            });
        }
        since_.start();
        timer_->start();
    }

    static constexpr int kFrameWaitMs = 10000;
    QRect outer_;
    QTimer* timer_ = nullptr;
    QElapsedTimer since_;
};

}  // namespace

QMargins frameMargins(const QWindow* window) { return window ? knownMargins(window->frameMargins()) : QMargins(); }

TwipsRect windowTwips(const QWidget* w) {
    if (!w) return {};
    const QWidget* f = frameWidget(const_cast<QWidget*>(w));
    const QRect r = placedInParent(f) ? f->geometry() : outerRect(f);
    return {pixelsToTwips(r.x()), pixelsToTwips(r.y()), pixelsToTwips(r.width()), pixelsToTwips(r.height())};
}

void setWindowTwips(QWidget* w, const TwipsRect& r) {
    if (!w) return;
    QWidget* f = frameWidget(w);
    const int x = twipsToPixels(r.left), y = twipsToPixels(r.top);
    const int width = std::max(0, twipsToPixels(r.width)), height = std::max(0, twipsToPixels(r.height));
    if (placedInParent(f)) {
        f->setGeometry(x, y, width, height);
        return;
    }
    // A top-level window: the rectangle is its outer frame, whose thickness
    // is known only once the window is shown and framed.
    QMargins m;
    if (QWindow* handle = f->windowHandle()) m = frameMargins(handle);
    if (m.isNull()) {
        const QRect frame = f->frameGeometry(), inner = f->geometry();
        m = knownMargins(QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                                  frame.bottom() - inner.bottom()));
    }
    OuterPlaceOnFrame* fix = nullptr;
    for (QObject* child : f->children())
        if ((fix = dynamic_cast<OuterPlaceOnFrame*>(child))) break;
    if (!m.isNull() || f->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        if (fix) fix->deleteLater();
        f->setGeometry(x + m.left(), y + m.top(), std::max(0, width - m.left() - m.right()),
                       std::max(0, height - m.top() - m.bottom()));
        return;
    }
    f->move(x, y);  // a window's position is that of its frame
    f->resize(width, height);
    if (fix) fix->setOuter({x, y, width, height});
    else new OuterPlaceOnFrame(f, {x, y, width, height});
}

WindowState windowState(const QWidget* w) {
    if (!w) return WindowState::Normal;
    const QWidget* f = frameWidget(const_cast<QWidget*>(w));
    const Qt::WindowStates s = f->windowState();
    if (s & Qt::WindowMinimized) return WindowState::Minimized;
    if (s & Qt::WindowMaximized) return WindowState::Maximized;
    return WindowState::Normal;
}

void setWindowState(QWidget* w, WindowState s) {
    if (!w) return;
    QWidget* f = frameWidget(w);
    Qt::WindowStates st = f->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    switch (s) {
    case WindowState::Normal: break;
    case WindowState::Minimized: st |= Qt::WindowMinimized; break;
    case WindowState::Maximized: st |= Qt::WindowMaximized; break;
    }
    f->setWindowState(st);
}

void moveInsideArea(QMdiSubWindow* frame) {
    if (!frame || !frame->isVisible()) return;
    QMdiArea* area = frame->mdiArea();
    if (!area || frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QRect room = area->viewport()->rect();
    if (room.isEmpty()) return;
    QRect r = frame->geometry();
    r.setWidth(std::min(r.width(), room.width()));
    r.setHeight(std::min(r.height(), room.height()));
    r.moveLeft(std::clamp(r.left(), 0, room.width() - r.width()));
    r.moveTop(std::clamp(r.top(), 0, room.height() - r.height()));
    if (r != frame->geometry()) frame->setGeometry(r);
}

namespace {

// Watches the windows of an area; see keepWindowsInside.
class InsideArea : public QObject {
public:
    explicit InsideArea(QMdiArea* area) : QObject(area) {
        setObjectName(QStringLiteral("keep_windows_inside"));
        area->installEventFilter(this);
        area->viewport()->installEventFilter(this);
        for (QMdiSubWindow* w : area->subWindowList()) w->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildPolished) {
            if (auto* w = qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(e)->child())) {
                w->removeEventFilter(this);
                w->installEventFilter(this);
            }
        } else if (e->type() == QEvent::Show) {
            if (auto* w = qobject_cast<QMdiSubWindow*>(o)) {
                // After the window's opener has placed it (and grown the main
                // window where it may).
                QTimer::singleShot(0, w, [frame = QPointer<QMdiSubWindow>(w)] {
                    guarded([&] { moveInsideArea(frame); });
                });
            }
        }
        return false;
    }
};

}  // namespace

void keepWindowsInside(QMdiArea* area) {
    if (area && !area->findChild<QObject*>(QStringLiteral("keep_windows_inside"), Qt::FindDirectChildrenOnly))
        new InsideArea(area);
}

void showAndActivate(QWidget* window, QMdiSubWindow* frame) {
    if (frame) {
        frame->show();
        if (QMdiArea* area = frame->mdiArea()) area->setActiveSubWindow(frame);
        frame->raise();
    } else {
        window->show();
        window->activateWindow();
        window->raise();
    }
}

QAction* addNamedAction(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QMenu* namedMenu(QWidget* parent, const char* name, const QString& caption) {
    auto* m = new QMenu(caption, parent);
    m->setObjectName(QString::fromLatin1(name));
    return m;
}

QMenu* addNamedMenu(QMenu* menu, const char* name, const QString& caption) {
    QMenu* m = menu->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    return m;
}

QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* namedField(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QLabel* namedLabel(QWidget* parent, const char* name, const QString& caption) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLabel* sizeGripLabel(QWidget* parent) {
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setPen(QColor(128, 128, 128));
        for (int i = 0; i < 3; ++i) p.drawLine(11, 3 + 4 * i, 3 + 4 * i, 11);
    }
    auto* grip = new QLabel(parent);
    grip->setObjectName(QStringLiteral("pic_adjust"));
    grip->setPixmap(pm);
    grip->resize(pm.size());
    return grip;
}

void prepareFirstPicture(QWidget* window) {
    // The X11 picture is a block of its own; other systems make theirs at
    // the first paint.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    if (!window || !window->isWindow() || !window->windowHandle()) return;
    QBackingStore* store = window->backingStore();
    if (!store) return;
    store->resize(window->size());
    // Not a picture yet (a scaled screen makes it at the first paint): as before.
    auto* picture = dynamic_cast<QImage*>(store->paintDevice());
    if (!picture || picture->isNull()) return;
    placePagesAtOnce(picture->bits(), static_cast<std::size_t>(picture->sizeInBytes()));
}

}  // namespace platform
