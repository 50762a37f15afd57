// What the storm window puts on the screen while its tags move: after many
// passes the screen holds exactly what a fresh paint of the window gives
// (no trail of a tag's old place, no tag missing at its new one), each tag
// shows its own picture at its place, a picture tag shows its picture, and
// a pass of a hundred tags reaches the screen in one paint of the window.

#include "tests/storm/storm_world.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <map>

#include "frame/hot_keys.h"

using namespace storm_test;

namespace {

const QString kWorkSql = QStringLiteral("Select * from repos where collection='Agenda' and cat='Work'");

// The part of the storm window that shows, as the screen holds it (the
// offscreen platform keeps the window's backing store) and as a fresh paint
// of the window gives it, once they agree (a loaded machine, or a sanitized
// build, may take many seconds to get there).
struct Pictures {
    QImage screen, fresh;
    QRect shown;  // in the storm window's pixels
};
Pictures Pictures_of(f_storm* w) {
    QWidget* top = w->window();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(top));
    QApplication::processEvents();
    Pictures p;
    p.shown = w->visibleRegion().boundingRect();
    const QPoint at = w->mapTo(top, p.shown.topLeft());
    // The screen follows within a few turns of the event loop (the window
    // asks for its repaints on the platform's update timer).
    EXPECT_TRUE(QTest::qWaitFor([&] {
        p.screen = QGuiApplication::primaryScreen()
                       ->grabWindow(top->winId(), at.x(), at.y(), p.shown.width(), p.shown.height())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
        p.fresh = w->grab(p.shown).toImage().convertToFormat(QImage::Format_RGB32);
        return !p.screen.isNull() && p.screen == p.fresh;
    }, 60000)) << "the screen never showed the window's own picture";
    return p;
}

// Counts the paints each widget receives.
class PaintCounter : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    std::map<QObject*, int> paints;
    int of_tags() const {
        int n = 0;
        for (const auto& [o, count] : paints) n += qobject_cast<StormTag*>(o) ? count : 0;
        return n;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints[o];
        return false;
    }
};

}  // namespace

TEST_F(StormTest, MovingTagsLeaveTheScreenAsAFreshPaintShowsIt) {
    Open_store(Items("Agenda", "Work", 100, QStringLiteral("a rather long item title")));
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->Tag_count(), 100);
    // Focus mode off: only the motion and the recolouring change the window.
    w->m_focus_mode->trigger();
    const auto start = Pictures_of(w);
    ASSERT_GT(start.shown.width(), 100);
    EXPECT_EQ(start.screen, start.fresh);
    std::vector<QPoint> places;
    for (int k = 1; k <= 100; ++k) places.push_back(w->lab(k)->pos());
    for (int i = 0; i < 60; ++i) {
        w->Timer1_Timer();
        QApplication::processEvents();
    }
    int moved = 0;
    for (int k = 1; k <= 100; ++k) moved += w->lab(k)->pos() != places[size_t(k - 1)];
    EXPECT_GT(moved, 10);
    const auto later = Pictures_of(w);
    EXPECT_EQ(later.screen, later.fresh);
    // Each tag that no other covers shows its own picture at its place.
    int checked = 0;
    for (int k = 1; k <= 100; ++k) {
        StormTag* t = w->lab(k);
        const QRect g = t->geometry();
        if (!later.shown.contains(g)) continue;
        bool covered = false;
        for (int j = 1; j <= 100 && !covered; ++j) covered = j != k && w->lab(j)->geometry().intersects(g);
        if (covered) continue;
        const QImage own = t->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(later.screen.copy(g.translated(-later.shown.topLeft())), own) << k;
        ++checked;
    }
    EXPECT_GT(checked, 5);
}

TEST_F(StormTest, APassOfAHundredTagsIsOnePaintOfTheWindow) {
    Open_store(Items("Agenda", "Work", 100));
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    w->m_focus_mode->trigger();
    // Some passes first, so that every tag has a step.
    for (int i = 0; i < 40; ++i) w->Timer1_Timer();
    QApplication::processEvents();
    PaintCounter counter;
    w->Timer1_Timer();
    QApplication::processEvents();
    EXPECT_EQ(counter.of_tags(), 0);
    EXPECT_EQ(counter.paints[w], 1);
}

TEST_F(StormTest, FocusedPictureShowsOnItsFrameOnTheScreen) {
    Open_store();
    const QString folder = world.path("pics");
    for (int i = 1; i <= 3; ++i) Make_picture(folder, QStringLiteral("p%1.bmp").arg(i), 100, 50);
    f_storm* w = Open({}, {}, 45, folder);
    ASSERT_TRUE(w);
    QTRY_VERIFY(!w->m_focus_mode->isChecked());
    ASSERT_EQ(w->Tag_count(), 3);
    // The arrangement puts the three side by side in one row, about 7 pixels
    // apart. A picture still at its first place may share the row's height
    // by chance: the row is whole only when the gaps are right too.
    const auto arranged = [w] {
        std::vector<QRect> g;
        for (int k = 1; k <= 3; ++k) g.push_back(w->picx(k)->geometry());
        std::sort(g.begin(), g.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
        for (size_t i = 1; i < g.size(); ++i) {
            const int gap = g[i].left() - g[i - 1].right() - 1;
            if (g[i].y() != g[0].y() || gap < 5 || gap > 8) return false;
        }
        return true;
    };
    QTRY_VERIFY(arranged());
    // The focus step puts a frame of a new colour behind a picture.
    w->m_focus_mode->trigger();
    w->Timer_focus_Timer();
    const auto p = Pictures_of(w);
    EXPECT_EQ(p.screen, p.fresh);
    const QColor background(p.screen.pixel(p.screen.width() - 2, p.screen.height() - 2));
    int framed = 0;
    for (int k = 1; k <= 3; ++k) {
        const QRect g = w->picx(k)->geometry().translated(-p.shown.topLeft());
        ASSERT_TRUE(p.screen.rect().contains(g.adjusted(-4, 0, 4, 0)));
        EXPECT_EQ(QColor(p.screen.pixel(g.center())), QColor(200, 120, 40)) << k;
        // The 8 pixels round the focused picture show its frame's colour.
        const QColor left(p.screen.pixel(g.left() - 4, g.center().y()));
        framed += left != background && left == QColor(p.screen.pixel(g.right() + 4, g.center().y()));
    }
    EXPECT_EQ(framed, 1);
}

TEST_F(StormTest, TheMouseOnTheWindowReachesTheTagOrTheBackgroundUnderIt) {
    Open_store(Items("Agenda", "Work", 30));
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    w->m_auto_mode->trigger();
    w->m_focus_mode->trigger();
    QWidget* top = w->window();
    top->winId();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    // A tag no other tag covers, and a spot of the background.
    int k = 0;
    for (int i = 1; i <= 30 && k == 0; ++i) {
        bool covered = false;
        for (int j = 1; j <= 30 && !covered; ++j) covered = j != i && w->lab(j)->geometry().intersects(w->lab(i)->geometry());
        if (!covered && w->visibleRegion().contains(w->lab(i)->geometry())) k = i;
    }
    ASSERT_GT(k, 0);
    QPoint free;
    for (int y = 10; y < w->height() - 10 && free.isNull(); y += 5)
        for (int x = 10; x < w->width() - 10 && free.isNull(); x += 5) {
            bool on_tag = false;
            for (int j = 1; j <= 30 && !on_tag; ++j) on_tag = w->lab(j)->geometry().contains(QPoint(x, y));
            if (!on_tag) free = QPoint(x, y);
        }
    ASSERT_FALSE(free.isNull());
    // The right button through the window, as the platform delivers it: the
    // tag's menu over a tag, the window's menu over the background.
    auto menu_at = [&](QPoint at) {
        QMenu* shown = nullptr;
        QTimer::singleShot(0, [&] {
            shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (shown) shown->close();
        });
        QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, w->mapTo(top, at));
        QApplication::processEvents();
        return shown;
    };
    EXPECT_EQ(menu_at(w->lab(k)->geometry().center()), w->m_popup_tag);
    EXPECT_EQ(menu_at(free), w->m_popup);
    // Moving the mouse over the background reaches the window, and is
    // activity: the idle count starts again.
    struct MoveCounter : QObject {
        int moves = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            moves += e->type() == QEvent::MouseMove;
            return false;
        }
    } counter;
    w->installEventFilter(&counter);
    GLB_idle_seconds = 50;
    QTest::mouseMove(top->windowHandle(), w->mapTo(top, free + QPoint(1, 1)));
    QApplication::processEvents();
    EXPECT_EQ(GLB_idle_seconds, 0);
    EXPECT_GT(counter.moves, 0);
    w->removeEventFilter(&counter);
}
