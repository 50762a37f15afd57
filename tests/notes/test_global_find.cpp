// The global search dialog: the text handed to a new all-collections table,
// Esc and Exit, its size and place.
#include "frame/hot_keys.h"
#include "notes/global_find.h"
#include "store/globals.h"
#include "tests/notes/navigation_world.h"
#include "tests/notes/tab_walk.h"

using namespace notes_test;

namespace {
// Drives the search dialog through real key and mouse events and judges it by what reaches the
// list of opened tables, by the global open flag and by its frame. Each test starts from a store
// of one item and gets its dialog from a helper that unloads the view before showing it. The list
// of opened tables grows within a test, so a second search is checked at index 1. A dialog pointer
// is fetched anew after a search or an exit has closed the dialog.
class GlobalFind : public NavigationTest {
protected:
    void SetUp() override { Open_navigation_store({{.collection = "Agenda", .cat = "Work", .title = "meeting"}}); }
    f_global_find* Open_dialog() {
        Unload_single_view(ViewKind::GlobalFind);
        return Show<f_global_find>(ViewKind::GlobalFind);
    }
};
}  // namespace

TEST_F(GlobalFind, SearchHandsTheTrimmedTextToANewAllCollectionsTable) {
    f_global_find* g = Open_dialog();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(GLB_global_find_open);
    EXPECT_EQ(g->windowTitle(), QStringLiteral("Global search"));
    EXPECT_TRUE(g->t_string->text().isEmpty());
    // Two blanks before the word and one after it, so the request "meeting" shows trimming at both
    // ends.
    QTest::keyClicks(g->t_string, QStringLiteral("  meeting "));
    QTest::keyClick(g->t_string, Qt::Key_Return);
    EXPECT_FALSE(GLB_global_find_open);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].slot, kAllCollectionsSlot);
    EXPECT_EQ(opened[0].request, QStringLiteral("meeting"));
    EXPECT_EQ(opened[0].mode, QStringLiteral("global_find"));

    // With the table open, a search replaces it; an empty text is not refused.
    g = Open_dialog();
    QTest::mouseClick(g->b_start_search, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2u);
    // QString() compares equal to a null and to an empty string alike, so either passes here.
    EXPECT_EQ(opened[1].request, QString());
    EXPECT_TRUE(GLB_table_loaded[kAllCollectionsSlot]);
}

TEST_F(GlobalFind, EscAndExitCloseWithoutSearching) {
    f_global_find* g = Open_dialog();
    ASSERT_NE(g, nullptr);
    // Text is typed first so that Esc has something to discard: a search would show up in opened,
    // and text carried over would show in the next dialog.
    QTest::keyClicks(g->t_string, QStringLiteral("x"));
    QTest::keyClick(g->t_string, Qt::Key_Escape);
    EXPECT_FALSE(GLB_global_find_open);
    g = Open_dialog();
    EXPECT_TRUE(g->t_string->text().isEmpty());
    QTest::mouseClick(g->b_exit, Qt::LeftButton);
    EXPECT_FALSE(GLB_global_find_open);
    EXPECT_TRUE(opened.empty());
}

TEST_F(GlobalFind, SizeIsFixedAndAStoredTopAboveTheLimitGivesZero) {
    struct Case {
        const char* stored;
        double top;
    };
    // The limit lies between the two values: 45001 is replaced by 0, while 4500 is kept as the
    // highest top expected.
    for (const Case& c : {Case{"45001", 0}, Case{"4500", 4500}}) {
        SCOPED_TRACE(c.stored);
        // Both positions are stored before the dialog opens, since the frame is measured right
        // after it is shown.
        Set_general_param(QStringLiteral("f_global_find_top"), QString::fromUtf8(c.stored));
        Set_general_param(QStringLiteral("f_global_find_left"), QStringLiteral("0"));
        f_global_find* g = Open_dialog();
        const platform::TwipsRect r = platform::windowTwips(g->Frame());
        // The tolerance of 15 twips is one pixel at 96 dpi, which leaves room for rounding to
        // whole pixels.
        EXPECT_NEAR(r.height, 2200 + GLB_frame_extra_height, 15);
        EXPECT_NEAR(r.width, 5800 + GLB_frame_extra_width, 15);
        // Only an upper bound: for 4500 a top up to 4515 passes, while the zero case is also held
        // to within 15 of 0.
        EXPECT_LE(r.top, c.top + 15);  // fitting into the main window may move it up
        if (c.top == 0) {
            EXPECT_NEAR(r.top, 0, 15);
        }
        Unload_single_view(ViewKind::GlobalFind);
    }
}

TEST_F(GlobalFind, TabFollowsTheScreen) {
    f_global_find* g = Open_dialog();
    ASSERT_NE(g, nullptr);
    // Qt gives keyboard focus only within the active window, so the walk with Tab needs this
    // first.
    g->Frame()->activateWindow();
    const QList<QWidget*> walk = Expect_tab_follows_the_screen(g, g->t_string);
    EXPECT_EQ(walk, (QList<QWidget*>{g->t_string, g->b_start_search, g->b_exit}));
    // Walking over the buttons must not press them: the dialog stays open and no table is opened.
    EXPECT_TRUE(GLB_global_find_open);
    EXPECT_TRUE(opened.empty());
}
