// The progress window: its layout in twips, the Cancel button and the click
// that ends a call.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "frame/progress_window.h"
#include "platform/forms.h"
#include "tests/support/world.h"

using testsupport::World;

namespace {

// Checks the layout of the please-wait window and the ways it ends: its Cancel button, a click, or
// Esc. Pixel geometry is turned into twips, and most distances may be off by 15, which is one
// pixel at 96 dpi. The window is a single global one, and Please_wait_window() is null once it is
// unloaded. GLB_please_wait_state and GLB_call_in_progress carry requests and answers between the
// window and its caller, so a test sets them before the step that reads them.
double twips(int pixels) { return platform::pixelsToTwips(pixels); }

struct Layout {
    double width, height, label_left, label_top, label_bottom;
};

// The bottom is y plus height, because QRect::bottom() would give one pixel less.
Layout layoutOf(const f_please_wait& w) {
    const QRect l = w.Label1->geometry();
    return {twips(w.width()), twips(w.height()), twips(l.x()), twips(l.y()), twips(l.y() + l.height())};
}

TEST(ProgressWindow, ShortAndLongMessages) {
    World world;
    f_please_wait* w = Show_please_wait(QStringLiteral("Please wait..."));
    ASSERT_EQ(w, Please_wait_window());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->b_cancel->isVisible());
    Layout a = layoutOf(*w);
    EXPECT_EQ(a.width, 6000);
    EXPECT_NEAR(a.label_top, 400, 15);
    EXPECT_NEAR(a.height, a.label_bottom + 500, 15);
    EXPECT_NEAR(a.label_left, (a.width - twips(w->Label1->width())) / 2, 15);
    // Centred in the usable screen (1024 x 738 pixels).
    EXPECT_NEAR(w->x(), (1024 - w->width()) / 2, 1);
    EXPECT_NEAR(w->y(), (738 - w->height()) / 2, 1);

    // The text is set straight on the label, so set_layout must run to fit the window: it outgrows
    // 6000 and leaves 300 twips on either side of the label.
    w->Label1->setText(QString(120, QLatin1Char('W')));
    w->set_layout();
    Layout b = layoutOf(*w);
    EXPECT_GT(b.width, 6000);
    EXPECT_NEAR(b.width, twips(w->Label1->width()) + 600, 15);
    EXPECT_NEAR(b.label_left, 300, 15);
    Unload_please_wait();
    EXPECT_EQ(Please_wait_window(), nullptr);
}

TEST(ProgressWindow, CancelButtonOnRequestAndItsAnswer) {
    World world;
    GLB_please_wait_state = QStringLiteral("Show cancel");
    f_please_wait* w = Show_please_wait(QStringLiteral("Scanning..."));
    ASSERT_TRUE(w->b_cancel->isVisible());
    const Layout l = layoutOf(*w);
    const QRect b = w->b_cancel->geometry();
    // Downwards from the label come a gap of 200, the button, and 320 below it.
    EXPECT_NEAR(twips(b.y()), l.label_bottom + 200, 15);
    EXPECT_NEAR(l.height, twips(b.y() + b.height()) + 320, 15);
    EXPECT_NEAR(twips(b.x()), (l.width - twips(b.width())) / 2, 15);

    QTest::mouseClick(w->b_cancel, Qt::LeftButton);
    EXPECT_EQ(GLB_please_wait_state, QStringLiteral("Cancel pressed"));
    EXPECT_EQ(Please_wait_window(), nullptr);

    // The state is exact: another text does not ask for the button, and a new
    // window starts without it.
    GLB_please_wait_state = QStringLiteral("show cancel");
    EXPECT_FALSE(Show_please_wait(QStringLiteral("x"))->b_cancel->isVisible());
}

TEST(ProgressWindow, ClickOrEscEndsOnlyACallInProgress) {
    World world;
    f_please_wait* w = Show_please_wait(QStringLiteral("Dialling..."));
    // With no call in progress, neither the click nor Esc may unload the window.
    QTest::mouseClick(w, Qt::LeftButton);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(Please_wait_window(), w);
    EXPECT_TRUE(w->isVisible());

    GLB_call_in_progress = true;
    // This click lands on the label, not on the window itself, and must end the call all the same.
    QTest::mouseClick(w->Label1, Qt::LeftButton);
    EXPECT_FALSE(GLB_call_in_progress);
    EXPECT_EQ(Please_wait_window(), nullptr);

    w = Show_please_wait(QStringLiteral("Dialling..."));
    GLB_call_in_progress = true;
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(GLB_call_in_progress);
    EXPECT_EQ(Please_wait_window(), nullptr);
}

TEST(ProgressWindow, LoadingAgainReplacesTheWindow) {
    World world;
    // The QPointer turns null when its window is destroyed, which shows the first one is gone by
    // the time the second load returns.
    QPointer<f_please_wait> first = Load_please_wait();
    EXPECT_EQ(first->Label1->text(), QStringLiteral("Please wait..."));
    f_please_wait* second = Load_please_wait();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(Please_wait_window(), second);
}

}  // namespace
