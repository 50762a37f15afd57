// The storm's rules without a window: settings, first places, motion at the
// edges, rounds, grid columns, picture sizes and tag texts.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <set>

#include "storm/storm_rules.h"
#include "tests/support/world.h"

using namespace storm;

// Text from the settings goes through Valid_picture_size_text before Picture_size_of, so empty or
// unreadable text ends at 150, while readable numbers are held between 60 and 600.
TEST(StormRules, PictureSizeSettingIsValidatedAndClamped) {
    struct Case {
        const char* stored;
        int size;
    };
    for (const Case& c : {Case{"", 150}, Case{"abc", 150}, Case{"30", 60}, Case{"1000", 600}, Case{"150.7", 150},
                          Case{"60", 60}, Case{"600", 600}}) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(Picture_size_of(Valid_picture_size_text(QString::fromLatin1(c.stored))), c.size);
    }
    EXPECT_EQ(Clamp_picture_size(45), 60);
    EXPECT_EQ(Clamp_picture_size(700), 600);
    // 1e12 does not fit in a 32-bit int, so the bounds have to be applied before the fraction is
    // cut off; converting first would be undefined.
    EXPECT_EQ(Clamp_picture_size(1e12), 600);
    EXPECT_EQ(Clamp_picture_size(-1e12), 60);
    EXPECT_EQ(Clamp_picture_size(200.9), 200);
}

// The arguments are window width, tag width and a draw r below 1. With r = 0.5 the place is 4860 *
// 0.5 + 1 = 2431 and the right edge 3431 is inside 5860, so it stands. For 2000 and 3000 the place
// is -569 and the right edge 2431 passes 1860, so the tag's width is taken off: -3569.
TEST(StormRules, FirstPlaceStaysInsideTheMarginsOrStartsOutsideForWideTags) {
    for (double r : {0.0, 0.25, 0.5, 0.999}) {
        const double left = First_left(6000, 1000, r);
        EXPECT_GE(left, 1 - 1000);
        if ((6000 - 140 - 1000) * r + 1 + 1000 > 5860) EXPECT_DOUBLE_EQ(left, (6000 - 140 - 1000) * r + 1 - 1000);
        else EXPECT_NEAR(left, (6000 - 140 - 1000) * r + 1, 0.01);
    }
    // A label wider than the window starts outside on the left.
    EXPECT_NEAR(First_left(2000, 3000, 0.5), -1140 * 0.5 + 1 - 3000, 0.01);
    // An 800 high tag in a 1000 high window still starts above the top edge: being lower than the
    // window is not enough to start inside.
    EXPECT_LT(First_top(1000, 800, 0.3), 0);
}

TEST(StormRules, HorizontalStepReentersAtFortyAndTheRightEdgePushesBack) {
    Box b{25, 0, 100, 100};
    int stored = -15;
    Move_horizontally(b, -15, stored, 10000);
    EXPECT_EQ(b.left, 10);
    // 10 - 15 = -5 would leave the window on the left, so the tag comes back in at 40.
    Move_horizontally(b, -15, stored, 10000);
    EXPECT_EQ(b.left, 40);
    EXPECT_EQ(stored, -15);  // the stored step stays
    // Past the right margin: pushed left by at least 100 and stored pointing away.
    Box r{5000, 0, 1000, 100};
    stored = 15;
    // The right edge is at 6000 already, past the limit of 5880. The new stored step of -100 keeps
    // the tag going left on later draws that keep the step.
    Move_horizontally(r, 15, stored, 6000);
    EXPECT_LE(r.right(), 6000 - 120);
    EXPECT_EQ(stored, -100);
    // Wider than the window: pushed while left > 100, never below 0.
    Box wide{300, 0, 9000, 100};
    stored = 0;
    // A right edge at 9300 cannot come inside 5880 without a negative left, so the push must end
    // on the left position instead.
    Move_horizontally(wide, 0, stored, 6000);
    EXPECT_GE(wide.left, 0);
    EXPECT_LE(wide.left, 100);
}

TEST(StormRules, VerticalEdgesPushATallTagUpThenDown) {
    Box b{0, 100, 100, 5000};
    int stored = 0;
    Move_vertically(b, 0, stored, 4000);
    EXPECT_GE(b.top, 0);
    EXPECT_GE(std::abs(stored), 100);
    Box low{0, 3500, 100, 200};
    stored = 15;
    // The bottom starts at 3700, below the limit of 3600, and the downward step is turned into
    // -100.
    Move_vertically(low, 15, stored, 4000);
    EXPECT_LE(low.bottom(), 3600);
    EXPECT_EQ(stored, -100);
}

// The stored step is passed by reference and carries over from call to call, so the order of these
// lines matters: draw 28 reverses, 29 goes forward, 30 stops.
TEST(StormRules, DrawsKeepOrChangeTheStoredStep) {
    int stored = 7;
    EXPECT_EQ(Step_of_draw(1, stored, 15), 7);
    EXPECT_EQ(Step_of_draw(27, stored, 15), 7);
    EXPECT_EQ(Step_of_draw(28, stored, 15), -15);
    EXPECT_EQ(stored, -15);
    EXPECT_EQ(Step_of_draw(29, stored, 15), 15);
    EXPECT_EQ(Step_of_draw(30, stored, 15), 0);
    EXPECT_EQ(stored, 0);
}

TEST(StormRules, RoundsGiveEveryTagOnceThenStartAgain) {
    std::vector<bool> marks;
    std::set<int> seen;
    // The draw is 3 each time; once tag 3 is marked, another unmarked tag has to be taken instead.
    for (int i = 0; i < 5; ++i) seen.insert(Next_unmarked(marks, 5, 3));
    EXPECT_EQ(seen.size(), 5u);
    // The sixth choice starts a new round with the drawn tag.
    EXPECT_EQ(Next_unmarked(marks, 5, 2), 2);
    // Tags count from 1, so element 0 is skipped. One mark means the old round was cleared before
    // tag 2 was marked.
    EXPECT_EQ(std::count(marks.begin() + 1, marks.end(), true), 1);
}

TEST(StormRules, GridColumns) {
    EXPECT_EQ(Label_columns(10, 1000, 12000, 9000, 240), 2);
    EXPECT_EQ(Picture_columns(12000, 150), 4);
    // A window narrower than two picture columns still gets one column.
    EXPECT_EQ(Picture_columns(2000, 150), 1);
    EXPECT_EQ(Picture_columns(100, 600), 1);
    // Zero sizes must neither divide by zero nor give a grid without columns.
    EXPECT_GE(Label_columns(1, 0, 0, 0, 0), 1);
}

TEST(StormRules, PictureSizes) {
    double w = 0, h = 0;
    Item_picture_size(1500, 750, 2250, w, h);  // item pictures are never enlarged
    EXPECT_EQ(w, 1500);
    EXPECT_EQ(h, 750);
    // The longer side decides the scale: 2250 / 4500 = 0.5, so 3000 becomes 1500.
    Item_picture_size(4500, 3000, 2250, w, h);
    EXPECT_EQ(w, 2250);
    EXPECT_EQ(h, 1500);
    Folder_picture_size(1500, 750, 2250, w, h);  // folder pictures are
    EXPECT_EQ(w, 2250);
    EXPECT_EQ(h, 1125);
    // Upright pictures scale by their height: 2250 / 1500 = 1.5, so the width 750 becomes 1125.
    Folder_picture_size(750, 1500, 2250, w, h);
    EXPECT_EQ(w, 1125);
    EXPECT_EQ(h, 2250);
}

TEST(StormRules, TagTexts) {
    EXPECT_EQ(Tool_tip_of_content(QString(120, QLatin1Char('a'))), QString(120, QLatin1Char('a')));
    EXPECT_EQ(Tool_tip_of_content(QString(121, QLatin1Char('a'))), QString(120, QLatin1Char('a')) + "...");
    // The caption takes the first line of the content only.
    EXPECT_EQ(Content_caption(QStringLiteral("first\r\nsecond")), " first");
    EXPECT_EQ(Content_caption(QString(61, QLatin1Char('x'))), " " + QString(60, QLatin1Char('x')) + "... ");
    EXPECT_EQ(Tags_caption("Work", {"x", HandedList::Items, 1}, "Agenda"), "Work");
    // With index 45 the handed title gives way to the collection's name; with index 1 above it was
    // kept.
    EXPECT_EQ(Tags_caption("Work", {"select * from repos", HandedList::Items, 45}, "All collections"), "All collections");
    EXPECT_EQ(Tags_caption("x", {"Select * From repos WHERE (DATE_EXPIRY < now)", HandedList::DueItems, 45},
                           "All collections"),
              "Agenda - expired items");
    // The caption comes from what the rows are, never from the SQL's words.
    EXPECT_EQ(Tags_caption("", {"select * from repos where (date_expiry<=cvdate('x'))", HandedList::Items, 45},
                           "All collections"),
              "All collections");
    EXPECT_EQ(Leading_number("123abc"), 123);
    EXPECT_EQ(Leading_number("/pics/a.jpg"), 0);
    // The colon and blank stay even when the category is empty.
    EXPECT_EQ(Position_key_base("Agenda", ""), "storm_Agenda: ");
}

TEST(StormRules, PictureLinksAndCandidates) {
    testsupport::World world;
    const QString folder = world.path(QStringLiteral("pics"));
    QDir().mkpath(folder);
    for (const char* name : {"a.JPG", "b.gif", "c.bmp", "d.png", "e.txt"}) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(folder + "/sub.jpg");
    // d.png and e.txt fall out by extension and sub.jpg because it is a directory; a.JPG shows
    // that case does not count. The list is sorted so the check does not depend on the order of
    // the folder listing.
    QStringList found = Picture_candidates(folder);
    found.sort();
    EXPECT_EQ(found, QStringList({folder + "/a.JPG", folder + "/b.gif", folder + "/c.bmp"}));
    EXPECT_TRUE(Picture_candidates(world.path("missing")).isEmpty());
    EXPECT_EQ(Picture_link_of_content("link=" + folder + "/a.JPG\r\nmore"), folder + "/a.JPG");
    EXPECT_EQ(Picture_link_of_content("LINK= " + folder + "/a.JPG \r\nmore"), folder + "/a.JPG");
    // This file exists but has a type that is not taken; the next one has the right type but does
    // not exist. Both give an empty link.
    EXPECT_EQ(Picture_link_of_content("LINK=" + folder + "/d.png"), "");
    EXPECT_EQ(Picture_link_of_content("LINK=" + folder + "/gone.jpg"), "");
    EXPECT_EQ(Picture_link_of_content("see " + folder + "/a.JPG"), "");
}
