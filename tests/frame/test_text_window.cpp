// The text window and the remembered window places.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "frame/screen_geometry.h"
#include "frame/text_window.h"
#include "platform/forms.h"
#include "platform/jet_sql.h"
#include "store/globals.h"
#include "store/session.h"
#include "tests/frame/fake_views.h"
#include "tests/support/world.h"

using testsupport::World;

namespace {

// Widgets report pixels, while stored places and layout rules are in twips, 15 to the pixel.
double twips(int pixels) { return platform::pixelsToTwips(pixels); }

class TextWindow : public ::testing::Test {
protected:
    void SetUp() override {
        store = world.makeItemStore(QStringLiteral("items.zuk"));
        session = testviews::Open_session(store);
    }
    // Takes strings, so that a test can store garbage as well as numbers. The order is top before
    // left, the reverse of the twips rectangles used elsewhere here.
    void store_place(const QString& top, const QString& left, const QString& width, const QString& height) {
        Set_general_param(QStringLiteral("f_msgbox_top"), top);
        Set_general_param(QStringLiteral("f_msgbox_left"), left);
        Set_general_param(QStringLiteral("f_msgbox_width"), width);
        Set_general_param(QStringLiteral("f_msgbox_height"), height);
    }
    // The usable screen of the test world (1024 x 738 pixels).
    const double usable_w = 1024 * 15, usable_h = 738 * 15;

    // The session is declared after the world and so ends before the world that made its store.
    World world;
    QString store;
    testviews::SessionGuard session;
};

TEST_F(TextWindow, WithoutStoredPlaceTheDesignSizeIsCentredThenTheDefaultSizeTaken) {
    ASSERT_EQ(Usable_screen_width(), usable_w);
    // Load_text_window takes its text from this global, so it has to be set before the call.
    GLB_msgbox_text = QStringLiteral("hello");
    f_msgbox* w = Load_text_window();
    const platform::TwipsRect r = platform::windowTwips(w);
    // The place is worked out from the design size and the window then gets 5000 x 6000, so the
    // window as loaded need not be centred itself. The tolerance of 15 is one pixel.
    EXPECT_NEAR(r.left, (usable_w - f_msgbox::kDesignWidth) / 2, 15);
    EXPECT_NEAR(r.top, (usable_h - f_msgbox::kDesignHeight) / 2, 15);
    EXPECT_NEAR(r.width, 5000, 15);
    EXPECT_NEAR(r.height, 6000, 15);
    EXPECT_EQ(w->Text1->toPlainText(), QStringLiteral("hello"));
}

TEST_F(TextWindow, StoredPlacesAndTheirLimits) {
    struct Case {
        QString top, left, width, height;
        double want_top, want_left, want_width, want_height;
    };
    // The limits are 15360 - 1000 = 14360 for the width and 11070 - 900 = 10170 for the height.
    // Edges of 45000 and more read as 0. In the third case the window spans 14000 to 21000 on a
    // screen 15360 wide and still keeps its left edge, as part of it shows.
    const Case cases[] = {
        {"1500", "3000", "7000", "5000", 1500, 3000, 7000, 5000},
        {"45000", "60000", "7000", "5000", 0, 0, 7000, 5000},
        {"-1200", "14000", "7000", "5000", -1200, 14000, 7000, 5000},
        // At or over the usable screen less 1000 (width) and 900 (height): the limit.
        {"0", "0", QString::number(usable_w - 1000), QString::number(usable_h), 0, 0, usable_w - 1000, usable_h - 900},
        {"0", "0", "99999", QString::number(usable_h - 900), 0, 0, usable_w - 1000, usable_h - 900},
        // Not a number reads as 0; a leading number is taken.
        {"abc", "120.5xyz", "7000", "5000", 0, 120.5, 7000, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.top + " " + c.left + " " + c.width + " " + c.height).toStdString());
        store_place(c.top, c.left, c.width, c.height);
        QWidget form;
        // The name is the prefix of the four stored parameters, so a plain widget can take the
        // text window's place. With false the size is restored too.
        Restore_form_position(&form, QStringLiteral("f_msgbox"), false);
        const platform::TwipsRect r = platform::windowTwips(&form);
        EXPECT_NEAR(r.top, c.want_top, 15);
        EXPECT_NEAR(r.left, c.want_left, 15);
        EXPECT_NEAR(r.width, c.want_width, 15);
        EXPECT_NEAR(r.height, c.want_height, 15);
    }

    // A smaller screen shrinks the size; a stored edge stays while the window
    // still shows on the screen, even when it reaches beyond the edge.
    store_place(QStringLiteral("6000"), QStringLiteral("9000"), QStringLiteral("14000"), QStringLiteral("10000"));
    // The screen is now 12000 x 8550 usable twips. The stored 14000 x 10000 shrinks to 11000 x
    // 7650, while top 6000 and left 9000 stay, although 9000 + 11000 reaches far past the right
    // edge.
    world.screen->screen = QRect(0, 0, 800, 600);
    world.screen->usable = QRect(0, 0, 800, 570);
    QWidget form;
    Restore_form_position(&form, QStringLiteral("f_msgbox"), false);
    const platform::TwipsRect r = platform::windowTwips(&form);
    EXPECT_NEAR(r.top, 6000, 15);
    EXPECT_NEAR(r.left, 9000, 15);
    EXPECT_NEAR(r.width, 800 * 15 - 1000, 15);
    EXPECT_NEAR(r.height, 570 * 15 - 900, 15);

    // A place that would leave no part of the window on the screen (stored
    // on a larger screen, or garbage) puts that edge where a centred window's
    // would be: the window is never out of the user's reach.
    struct OffScreen {
        // Tells for each edge whether the stored value survives; top and left are judged apart
        // from one another.
        QString top, left;
        bool top_kept, left_kept;
    };
    // The window is 6000 x 5000 in these cases. Top -1200 is kept because 5000 - 1200 = 3800 twips
    // still show, while left -20000 ends at -14000, out of sight. Top 9000 starts below the 8550
    // of the screen and left 14000 beyond its 12000.
    const OffScreen off[] = {
        {"9000", "14000", false, false},   // below and right of an 800 x 570 screen
        {"-1200", "-20000", true, false},  // far to the left
        {"-1e300", "3000", false, true},   // garbage
        {"44999", "-1e300", false, false},
        {"3000", "44999", true, false},  // a left edge short of 45000, far beyond the screen
    };
    for (const OffScreen& c : off) {
        SCOPED_TRACE((c.top + " " + c.left).toStdString());
        store_place(c.top, c.left, QStringLiteral("6000"), QStringLiteral("5000"));
        QWidget moved;
        Restore_form_position(&moved, QStringLiteral("f_msgbox"), false);
        const platform::TwipsRect m = platform::windowTwips(&moved);
        const QRect screen(0, 0, 800, 570);
        EXPECT_TRUE(moved.frameGeometry().intersects(screen)) << moved.frameGeometry().x() << "," << moved.frameGeometry().y();
        // An edge that was moved is covered by the intersection check above; a kept one must match
        // the stored text read as a number.
        if (c.top_kept) { EXPECT_NEAR(m.top, platform::jetVal(c.top), 15); }
        if (c.left_kept) { EXPECT_NEAR(m.left, platform::jetVal(c.left), 15); }
        EXPECT_NEAR(m.width, 6000, 15);
        EXPECT_NEAR(m.height, 5000, 15);
    }
    // Top 8000 is still above the lower end of the screen at 8550, so the small window below keeps
    // it.
    store_place(QStringLiteral("8000"), QStringLiteral("9000"), QStringLiteral("14000"), QStringLiteral("10000"));

    // position_only leaves the size alone.
    QWidget small;
    small.resize(100, 50);
    Restore_form_position(&small, QStringLiteral("f_msgbox"), true);
    EXPECT_EQ(small.size(), QSize(100, 50));
    EXPECT_NEAR(twips(small.y()), 8000, 15);
}

TEST_F(TextWindow, SavingSkipsAMinimisedWindow) {
    QWidget form;
    // The rectangle gives left before top, so 3000 is the top and 1500 the left in the stored
    // values.
    platform::setWindowTwips(&form, {1500, 3000, 6000, 4500});
    Save_window_position(&form, QStringLiteral("f_test"), false);
    EXPECT_EQ(Get_general_param(QStringLiteral("f_test_top")), QStringLiteral("3000"));
    EXPECT_EQ(Get_general_param(QStringLiteral("f_test_left")), QStringLiteral("1500"));
    EXPECT_EQ(Get_general_param(QStringLiteral("f_test_width")), QStringLiteral("6000"));
    EXPECT_EQ(Get_general_param(QStringLiteral("f_test_height")), QStringLiteral("4500"));

    Save_window_position(&form, QStringLiteral("f_pos"), true);
    EXPECT_EQ(Get_general_param(QStringLiteral("f_pos_top")), QStringLiteral("3000"));
    // With true just the place is written; the width was not stored and reads back as an empty
    // string.
    EXPECT_EQ(Get_general_param(QStringLiteral("f_pos_width")), QString());

    form.show();
    platform::setWindowState(&form, platform::WindowState::Minimized);
    ASSERT_EQ(platform::windowState(&form), platform::WindowState::Minimized);
    // This place differs from the one saved before, so a save of the minimised window would show
    // as top 0 and width 3000 in place of 3000 and 6000.
    platform::setWindowTwips(&form, {0, 0, 3000, 3000});
    Save_window_position(&form, QStringLiteral("f_test"), false);
    EXPECT_EQ(Get_general_param(QStringLiteral("f_test_top")), QStringLiteral("3000"));
    EXPECT_EQ(Get_general_param(QStringLiteral("f_test_width")), QStringLiteral("6000"));
}

TEST_F(TextWindow, LayoutFollowsTheWindowSize) {
    // The layout takes these two off the window's size, as the expected values below do.
    GLB_frame_extra_width = 30;
    GLB_frame_extra_height = 60;
    GLB_msgbox_text = QStringLiteral("text");
    f_msgbox* w = Load_text_window();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    platform::setWindowTwips(w, {0, 0, 7500, 5400});
    // The new size reaches the window through events, so the layout is measured once 7500 / 15 =
    // 500 pixels have arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->frameGeometry().width() == platform::twipsToPixels(7500); }, 2000));

    const platform::TwipsRect r = platform::windowTwips(w);
    const QRect t = w->Text1->geometry(), b = w->b_ok->geometry();
    EXPECT_NEAR(twips(t.y()), 90, 15);
    // For 7500 x 5400 the text is 7500 - 30 - 300 = 7170 wide and 5400 - 60 - 300 - 650 = 4390
    // high, with its left at (7500 - 30 - 90 - 7170) / 2 = 105.
    EXPECT_NEAR(twips(t.width()), r.width - 30 - 300, 15);
    EXPECT_NEAR(twips(t.x()), (r.width - 30 - 90 - twips(t.width())) / 2, 15);
    EXPECT_NEAR(twips(t.height()), r.height - 60 - 300 - 650, 15);
    // The button sits 120 below the text, at 90 + 4390 + 120 = 4600. Text and button are each
    // rounded to pixels, hence the wider tolerance of 30.
    EXPECT_NEAR(twips(b.y()), twips(t.y() + t.height()) + 120, 30);
    EXPECT_NEAR(twips(b.width()), 1500, 15);
    EXPECT_NEAR(twips(b.height()), 300, 15);
    EXPECT_NEAR(twips(b.x()), (r.width - 90 - 1500) / 2, 15);
    const QRect g = w->pic_adjust->geometry();
    // 12 pixels are the 180 twips taken off in the two lines below, which put the corner at 7170
    // and 4760.
    EXPECT_EQ(g.size(), QSize(12, 12));
    EXPECT_NEAR(twips(g.x()), r.width - 180 - 120 - 30, 15);
    EXPECT_NEAR(twips(g.y()), r.height - 180 - 400 - 60, 15);

    // Lower than 2000 twips springs back to 2000.
    platform::setWindowTwips(w, {0, 0, 7500, 1200});
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->frameGeometry().height() == platform::twipsToPixels(2000); }, 2000))
        << w->frameGeometry().height();
}

TEST_F(TextWindow, TheTextCannotBeChangedButCanBeCopied) {
    GLB_msgbox_text = QStringLiteral("line one\r\nline two");
    f_msgbox* w = Load_text_window();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->Text1->setFocus();
    QTest::keyClicks(w->Text1, QStringLiteral("xyz"));
    QTest::keyClick(w->Text1, Qt::Key_Backspace);
    QTest::keyClick(w->Text1, Qt::Key_Delete);
    // Filled with other text first: the paste must not reach the window, and the copy further down
    // must replace it.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(w->Text1, Qt::Key_V, Qt::ControlModifier);
    // The text box hands back its line break as a single \n, although the text came with \r\n.
    EXPECT_EQ(w->Text1->toPlainText(), QStringLiteral("line one\nline two"));

    w->Text1->selectAll();
    QTest::keyClick(w->Text1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("line one\nline two"));
}

TEST_F(TextWindow, EnterAndEscCloseAndStoreThePlace) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(static_cast<int>(key));
        // Cleared for each key, so that the top found at the end was stored by this round's
        // closing and not by the one before.
        Set_general_param(QStringLiteral("f_msgbox_top"), QString());
        f_msgbox* w = Load_text_window();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        platform::setWindowTwips(w, {1500, 1800, 7200, 4800});
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->frameGeometry().width() == platform::twipsToPixels(7200); }, 2000));
        // The key goes to the text box, which would otherwise take Return for itself; it has to
        // close the window from there.
        QTest::keyClick(w->Text1, key);
        // The window may go away a moment after the key, so its end is waited for before the
        // stored place is read.
        EXPECT_TRUE(QTest::qWaitFor([] { return Text_window() == nullptr; }, 2000));
        EXPECT_NEAR(Get_general_param(QStringLiteral("f_msgbox_top")).toDouble(), 1800, 15);
        EXPECT_EQ(Get_general_param(QStringLiteral("f_msgbox_width")), QStringLiteral("7200"));
    }
}

TEST_F(TextWindow, WithoutADatabaseThePlaceIsNotRemembered) {
    // The fixture's guard is replaced by an empty one before the session is closed, so the window
    // loads and closes with no database.
    session = testviews::SessionGuard();
    Close_session();
    f_msgbox* w = Load_text_window();
    // With nothing to read a place from, the default width is taken, and closing works with
    // nowhere to store it.
    EXPECT_NEAR(platform::windowTwips(w).width, 5000, 15);
    w->close();
    EXPECT_EQ(Text_window(), nullptr);
}

}  // namespace
