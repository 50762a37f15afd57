// The viewer's rules that need no window: open lists, captions, JPEG quality,
// key steps and the web size.
#include <gtest/gtest.h>

#include "viewer/picture_rules.h"
#include "viewer/viewer_state.h"

// The list is one string of "|" and zero-padded four-digit slot tags in the order of adding. The
// second add of slot 3 finds its tag and changes nothing.
TEST(OpenLists, EntriesAreAddedOnceAndRemovedExactly) {
    QString list;
    Open_list_add(list, Slot_tag(3));
    Open_list_add(list, Slot_tag(7));
    Open_list_add(list, Slot_tag(3));
    EXPECT_EQ(list, QStringLiteral("|0003|0007"));
    EXPECT_FALSE(Open_list_remove(list, Slot_tag(70)));
    EXPECT_TRUE(Open_list_remove(list, Slot_tag(3)));
    EXPECT_EQ(list, QStringLiteral("|0007"));
    // Slots past 9999 keep counting and are not taken for others.
    Open_list_add(list, Slot_tag(10000));
    // The tag of slot 10000 begins with the digits of slot 1000, so a plain substring search would
    // wrongly report 1000 as open.
    EXPECT_FALSE(Open_list_contains(list, Slot_tag(1000)));
    EXPECT_EQ(Open_list_slots(list), (QList<int>{7, 10000}));
    EXPECT_TRUE(Open_list_remove(list, Slot_tag(10000)));
    EXPECT_EQ(list, QStringLiteral("|0007"));
}

TEST(PictureRules, CaptionsQualityAndKeyStep) {
    // Positions and sizes come in twips, here 15 to a pixel, and the name is shown without its
    // folder in lower case.
    EXPECT_EQ(Size_caption(QStringLiteral("/p/Holiday.JPG"), 792 * 15, 528 * 15), QStringLiteral("holiday.jpg (792x528)"));
    EXPECT_EQ(Position_caption(QStringLiteral("/p/Holiday.JPG"), -1800, -675), QStringLiteral("holiday.jpg (-120, -45)"));
    // -22.5 twips are -1.5 pixels, and cutting off the fraction would give -1 instead of -2.
    EXPECT_EQ(Position_caption(QStringLiteral("a.jpg"), -22.5, 0), QStringLiteral("a.jpg (-2, 0)"));
    EXPECT_EQ(Ratio_caption(QStringLiteral("A.jpg"), 6000, 6000), QStringLiteral("a.jpg"));
    EXPECT_EQ(Ratio_caption(QStringLiteral("A.jpg"), 4000, 10000), QStringLiteral("a.jpg - Res. ratio 0.4"));
    EXPECT_EQ(Jpeg_quality_caption(80), QStringLiteral("Change quality of saved JPEG pictures (now 80)"));
    struct Case {
        const char* answer;
        bool ok;
        int value;
    };
    for (const Case& c : {Case{"10", true, 10}, {"99", true, 99}, {" 55 ", true, 55}, {"9", false, 0},
                          {"100", false, 0}, {"abc", false, 0}, {"", false, 0}}) {
        SCOPED_TRACE(c.answer);
        int q = 0;
        EXPECT_EQ(Jpeg_quality_answer(QString::fromLatin1(c.answer), q), c.ok);
        // The value is compared only for accepted answers; what a refused one leaves in q is not
        // fixed here.
        if (c.ok) {
            EXPECT_EQ(q, c.value);
        }
    }
    // 0 stands for "no usable quality stored", which cannot be mistaken for a real one because
    // those start at 10.
    EXPECT_EQ(Stored_jpeg_quality(QString()), 0);
    EXPECT_EQ(Stored_jpeg_quality(QStringLiteral("x")), 0);
    EXPECT_EQ(Stored_jpeg_quality(QStringLiteral("75")), 75);
    EXPECT_EQ(Key_step(0, 100), 1);
    // The gap to the previous key decides: 0.3 gives the fast step of 6, 0.6 already the single
    // pixel.
    EXPECT_EQ(Key_step(99.7, 100), 6);
    EXPECT_EQ(Key_step(99.4, 100), 1);
    EXPECT_EQ(With_jpg_extension(QStringLiteral("x.GIF")), QStringLiteral("x.jpg"));
    EXPECT_EQ(With_jpg_extension(QStringLiteral("x.JPG")), QStringLiteral("x.JPG"));
}

TEST(PictureRules, WebSize) {
    struct Case {
        int w, h, ew, eh;
    };
    // The box is 792 x 544 pixels. At 3:2 the full height would need 816 pixels of width, so the
    // width limits and 792 / 1.5 gives 528. At 2:3 the height limits and 544 * 2 / 3 is 362.67,
    // cut to 362. A picture inside the box is never enlarged.
    for (const Case& c : {Case{3000, 2000, 792, 528}, {2000, 3000, 362, 544}, {500, 300, 500, 300}, {1000, 1000, 544, 544}}) {
        SCOPED_TRACE(c.w);
        double w = 0, h = 0;
        Web_size_twips(c.w * 15.0, c.h * 15.0, double(c.w) / c.h, w, h);
        EXPECT_EQ(static_cast<int>(w / 15), c.ew);
        EXPECT_EQ(static_cast<int>(h / 15), c.eh);
    }
}
