// Packed colours, twips, timers and window states.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <gtest/gtest.h>
#include <cmath>

#include "platform/forms.h"
#include "platform/screen.h"
#include "tests/support/world.h"

using namespace platform;

TEST(Forms, PackedColoursAreRedPlus256GreenPlus65536Blue) {
    struct Case {
        long packed;
        QColor color;
    };
    const Case cases[] = {
        {0, QColor(0, 0, 0)},
        {255, QColor(255, 0, 0)},
        {65535, QColor(255, 255, 0)},
        {16777215, QColor(255, 255, 255)},
        {8421504, QColor(128, 128, 128)},
        {0xFF0000, QColor(0, 0, 255)},
        {0x00FF00, QColor(0, 255, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(colorFromPacked(c.packed), c.color) << c.packed;
        EXPECT_EQ(packedFromColor(c.color), c.packed) << c.packed;
    }
}

TEST(Forms, TwipsRoundToTheNearestPixel) {
    const struct {
        double twips;
        int pixels;
    } cases[] = {{0, 0}, {15, 1}, {7, 0}, {8, 1}, {22, 1}, {23, 2}, {1440, 96}, {-15, -1}, {-8, -1}, {-7, 0}};
    for (const auto& c : cases) EXPECT_EQ(twipsToPixels(c.twips), c.pixels) << c.twips;
    EXPECT_EQ(pixelsToTwips(96), 1440.0);
    for (int px : {0, 1, 17, 1023}) EXPECT_EQ(twipsToPixels(pixelsToTwips(px)), px);
}

TEST(Forms, DamagedStoredPlacesClampToWhatAWidgetHolds) {
    // A map's "#top" of 1e11 or a remembered top of -1e19 in a damaged database.
    const struct {
        double twips;
        int pixels;
    } cases[] = {{1e11, 16777215}, {-1e19, -16777215}, {1e300, 16777215}, {std::nan(""), 0},
                 {251658225.0, 16777215}, {-251658210.0, -16777214}};
    for (const auto& c : cases) EXPECT_EQ(twipsToPixels(c.twips), c.pixels) << c.twips;
}

TEST(Forms, TimerIntervalZeroMeansStopped) {
    testsupport::World w;
    FormTimer t;
    t.setEnabled(true);  // enabled with no interval: does not run
    EXPECT_TRUE(t.enabled());
    EXPECT_FALSE(t.isActive());
    t.setIntervalMs(50);  // enabled and an interval: runs
    EXPECT_TRUE(t.isActive());
    t.setIntervalMs(0);  // interval 0 stops it but it stays enabled
    EXPECT_FALSE(t.isActive());
    EXPECT_TRUE(t.enabled());
    t.setIntervalMs(20);
    EXPECT_TRUE(t.isActive());
    t.setEnabled(false);
    EXPECT_FALSE(t.isActive());
    t.setIntervalMs(30);  // an interval alone does not start a disabled timer
    EXPECT_FALSE(t.isActive());
    t.setEnabled(true);
    EXPECT_TRUE(t.isActive());
    EXPECT_EQ(t.interval(), 30);
}

TEST(Forms, AnMdiChildIsPlacedInTwipsInsideItsArea) {
    testsupport::World w;
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* child = new QWidget;
    QMdiSubWindow* sub = area.addSubWindow(child);
    sub->show();

    setWindowTwips(child, {150, 300, 4500, 3000});
    EXPECT_EQ(sub->geometry(), QRect(10, 20, 300, 200));
    const TwipsRect r = windowTwips(child);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 300);
    EXPECT_EQ(r.width, 4500);
    EXPECT_EQ(r.height, 3000);

    EXPECT_EQ(windowState(child), WindowState::Normal);
    setWindowState(child, WindowState::Maximized);
    EXPECT_EQ(windowState(child), WindowState::Maximized);
    EXPECT_TRUE(sub->isMaximized());
    setWindowState(child, WindowState::Minimized);
    EXPECT_EQ(windowState(sub), WindowState::Minimized);
    setWindowState(child, WindowState::Normal);
    EXPECT_EQ(windowState(child), WindowState::Normal);
    EXPECT_EQ(sub->geometry(), QRect(10, 20, 300, 200));
}

// The scale follows the font: a larger font gives fewer twips per pixel, so
// the same twips make larger windows; a font no larger than the design's
// keeps 15. A scale that is no number, or out of range, keeps 15.
TEST(Forms, TheScaleOfTwipsFollowsTheFont) {
    QFont small = QApplication::font(), normal = small, large = small;
    small.setPixelSize(6);
    normal.setPointSize(9);
    large.setPointSize(14);
    EXPECT_EQ(twipsPerPixelForFont(small), 15);
    EXPECT_LT(twipsPerPixelForFont(normal), 15);
    EXPECT_LT(twipsPerPixelForFont(large), twipsPerPixelForFont(normal));

    setTwipsPerPixel(twipsPerPixelForFont(large));
    EXPECT_GT(twipsToPixels(9600), 640);
    EXPECT_EQ(twipsToPixels(pixelsToTwips(640)), 640);
    for (double bad : {0.0, -3.0, 20.0, std::nan("")}) {
        setTwipsPerPixel(bad);
        EXPECT_EQ(twipsPerPixel(), 15) << bad;
    }
    setTwipsPerPixel(12);
    EXPECT_EQ(twipsToPixels(9600), 800);
    setTwipsPerPixel(11.13);  // places in whole twips that give back their pixels
    for (int pixels : {1, 7, 640, 1279})
        EXPECT_EQ(twipsToPixels(pixelsToTwips(pixels)), pixels) << pixels;
    EXPECT_EQ(pixelsToTwips(3), 33);
    setTwipsPerPixel(kTwipsPerPixel);
}

// A window of the area that sticks out once shown is moved in; one larger
// than the area takes the area's size; a maximised one is left alone.
TEST(Forms, WindowsOfTheAreaAreKeptInsideIt) {
    testsupport::World w;
    QMdiArea area;
    area.resize(400, 300);
    keepWindowsInside(&area);
    area.show();
    auto place = [&](QRect r) {
        QMdiSubWindow* sub = area.addSubWindow(new QWidget);
        sub->setGeometry(r);
        sub->show();
        QCoreApplication::processEvents();
        return sub;
    };
    const QRect room = area.viewport()->rect();
    QMdiSubWindow* right = place({room.width() - 50, room.height() - 40, 200, 100});
    EXPECT_TRUE(room.contains(right->geometry()));
    EXPECT_EQ(right->size(), QSize(200, 100));
    EXPECT_EQ(right->geometry().bottomRight(), room.bottomRight());
    QMdiSubWindow* large = place({-30, 20, 900, 700});
    EXPECT_EQ(large->geometry(), room);
    QMdiSubWindow* left = place({-30, -10, 100, 80});
    EXPECT_EQ(left->geometry(), QRect(0, 0, 100, 80));
    left->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(left->isMaximized());
}

TEST(Forms, ATopLevelWindowIsPlacedInTwips) {
    testsupport::World w;
    QWidget top;
    setWindowTwips(&top, {300, 450, 6000, 4500});
    top.show();  // the frame is known only now
    TwipsRect r = windowTwips(&top);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 450);
    EXPECT_EQ(r.width, 6000);
    EXPECT_EQ(r.height, 4500);

    setWindowTwips(&top, {600, 750, 7500, 6000});  // a shown window
    r = windowTwips(&top);
    EXPECT_EQ(r.left, 600);
    EXPECT_EQ(r.top, 750);
    EXPECT_EQ(r.width, 7500);
    EXPECT_EQ(r.height, 6000);
}

TEST(Screen, TheLargestGapBetweenScreenAndUsableAreaIsTheTaskbar) {
    testsupport::World w;
    const QRect s(0, 0, 1024, 768);
    const struct {
        QRect usable;
        TaskbarEdge edge;
        int size;
    } cases[] = {
        {QRect(0, 0, 1024, 738), TaskbarEdge::Bottom, 30},
        {QRect(0, 28, 1024, 740), TaskbarEdge::Top, 28},
        {QRect(48, 0, 976, 768), TaskbarEdge::Left, 48},
        {QRect(0, 0, 960, 768), TaskbarEdge::Right, 64},
        {QRect(0, 24, 1024, 704), TaskbarEdge::Bottom, 40},  // a top bar and a larger bottom dock
        {s, TaskbarEdge::None, 0},
    };
    for (const auto& c : cases) {
        w.screen->screen = s;
        w.screen->usable = c.usable;
        EXPECT_EQ(screen().taskbarEdge(), c.edge) << c.usable.x() << "," << c.usable.y();
        EXPECT_EQ(screen().taskbarSize(), c.size);
    }
}
