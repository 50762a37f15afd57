// The tag layout on the window: grid and fillers, auto size, the main window
// growing, the resize timer, the auto-size switch and the white tags.
#include <QFontMetrics>

#include "frame/hot_keys.h"
#include "frame/refresh.h"
#include "frame/screen_geometry.h"
#include "tagmap/current_tag.h"
#include "tagmap/layout.h"
#include "tests/tagmap/tagmap_world.h"

using namespace tagmap_test;

namespace {

class TagMapPanels : public TagMapTest {
protected:
    void Store_param(const QString& colcat, const QString& key, const QString& value) {
        Sql(QStringLiteral("insert into map_params (colcat, param, value) values (?, ?, ?)"), {colcat, key, value});
    }
    static double Twips(int pixels) { return platform::pixelsToTwips(pixels); }
    static bool All_white(const f_tagmap* w) {
        for (std::size_t i = 1; i < w->pan.size(); ++i)
            if (w->pan[i]->BackColor() != tagmap_current::kWhite) return false;
        return true;
    }
};

}  // namespace

TEST_F(TagMapPanels, SevenTagsInThreeColumnsGetTwoFillers) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 7));
    Store_param(QStringLiteral("Agenda: Work"), QStringLiteral("#nr_columns"), QStringLiteral("3"));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Grid_shown(w).rows, 3);
    EXPECT_EQ(Grid_shown(w).columns, 3);
    EXPECT_EQ(Captions(w).size(), 9);
    EXPECT_EQ(Captions(w).mid(6), (QStringList{"item 7", "-", "-"}));
    w->Select_tag(8);  // a filler of the grid is no item
    EXPECT_EQ(Current_item(w), 0);
    w->Select_tag(1);
    EXPECT_EQ(w->pan[4]->y(), 0);  // tag 4 heads column 2
    EXPECT_EQ(w->pan[4]->x(), w->pan[1]->width());
    EXPECT_EQ(w->pan[3]->y(), 2 * w->pan[1]->height());
    // The tags lie inside the tag area, which lies inside the window.
    EXPECT_LE(w->pan[9]->geometry().right(), w->pan_pan->width());
    EXPECT_LE(w->pan_pan->geometry().bottom(), w->height() + 5);

    // Laid out again: the fillers go first and come back; the buttons stay.
    TagButton* first = w->pan[1];
    bool force = false;
    w->Build_panels(force);
    EXPECT_EQ(Captions(w).size(), 9);
    EXPECT_EQ(Captions(w).mid(6), (QStringList{"item 7", "-", "-"}));
    EXPECT_EQ(w->pan[1], first);
    // No filler row was written for them.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where item_title='-'")).toInt(), 0);
}

TEST_F(TagMapPanels, TrailingFillersAreDroppedBeforeTheGridIsComputed) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 8));
    Store_param(QStringLiteral("Agenda: Work"), QStringLiteral("#nr_columns"), QStringLiteral("5"));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Grid_shown(w).rows, 2);
    EXPECT_EQ(Captions(w).mid(8), (QStringList{"-", "-"}));  // 8 tags and the two fillers of the grid
    bool force = false;
    w->Build_panels(force);
    EXPECT_EQ(Grid_shown(w).rows, 2);
    EXPECT_EQ(Captions(w).size(), 10);
    EXPECT_EQ(Captions(w).mid(8), (QStringList{"-", "-"}));

    // A ninth tag takes the place of a filler; an eleventh needs a new row.
    Sql(QStringLiteral("insert into repos (collection, cat, item_title, seq) values ('Agenda', 'Work', 'item 9', '009')"));
    Refresh_all_views();
    EXPECT_EQ(Captions(w).size(), 10);
    EXPECT_EQ(Captions(w).mid(8), (QStringList{"item 9", "-"}));
    TagButton* first = w->pan[1];
    Sql(QStringLiteral("insert into repos (collection, cat, item_title, seq) values ('Agenda', 'Work', 'item 10', '010'), "
                       "('Agenda', 'Work', 'item 11', '011')"));
    Refresh_all_views();
    EXPECT_EQ(Grid_shown(w).rows, 3);
    EXPECT_EQ(Captions(w).size(), 15);
    EXPECT_NE(w->pan[1], first);  // a new number of buttons: new buttons
}

TEST_F(TagMapPanels, AutoSizedButtonsAreAsWideAsTheWidestCaption) {
    const QString longest = QStringLiteral("a rather long title of an item that sets the width");
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "short", .seq = "001"},
                {.collection = "Agenda", .cat = "Work", .title = longest, .seq = "002"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->m_auto_size->isChecked());
    const double caption = Twips(QFontMetrics(w->Tag_font()).horizontalAdvance(longest));
    const double expected = tagmap_layout::Snap(tagmap_layout::Round_even(caption + 30) + 200);
    EXPECT_EQ(Twips(w->pan[1]->width()), expected);
    EXPECT_EQ(Twips(w->pan[1]->height()), 300);
    // The window wraps the grid: tag area + 110 wide.
    EXPECT_NEAR(Place(w).width, Twips(w->pan_pan->width()) + 110, 15);  // whole pixels
}

TEST_F(TagMapPanels, MainWindowGrowsOnceThenAutoSizeIsGivenUp) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Long"), 70));
    Main_window()->resize(600, 400);
    QApplication::processEvents();
    const platform::TwipsRect before = platform::windowTwips(Main_window());
    f_tagmap* w = Open(QStringLiteral("Agenda: Long"));
    ASSERT_NE(w, nullptr);
    const platform::TwipsRect after = platform::windowTwips(Main_window());
    EXPECT_GT(after.height, before.height);
    EXPECT_LE(after.height, Usable_screen_height());
    EXPECT_FALSE(w->m_auto_size->isChecked());
    EXPECT_FALSE(w->m_auto_size->isChecked());
    EXPECT_EQ(Param(QStringLiteral("Agenda: Long"), QStringLiteral("#auto_size")), QStringLiteral("0"));
    EXPECT_EQ(Captions(w).size(), 70);
}

TEST_F(TagMapPanels, MinimisedMapIsNotLaidOut) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 3));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    platform::setWindowState(w->Frame(), platform::WindowState::Minimized);
    w->m_set_black_and_white_Click();
    bool force = false;
    w->Build_panels(force);
    EXPECT_TRUE(All_white(w));
    // Once restored it is laid out again.
    platform::setWindowState(w->Frame(), platform::WindowState::Normal);
    w->Build_panels(force);
    EXPECT_FALSE(All_white(w));
}

TEST_F(TagMapPanels, ResizingByHandSwitchesAutoSizeOffAndLaysOutAfterAPause) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 4));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->m_auto_size->isChecked());
    w->Frame()->resize(420, 360);
    EXPECT_FALSE(w->m_auto_size->isChecked());
    EXPECT_EQ(Param(QStringLiteral("Agenda: Work"), QStringLiteral("#auto_size")), QStringLiteral("0"));
    // The buttons wait for a pause, then share the window's width: (width - 170) snapped.
    const double expected = tagmap_layout::Snap(Twips(420) - 170);
    EXPECT_NE(Twips(w->pan[1]->width()), expected);
    world.clock->advanceMs(100);
    QTRY_COMPARE(Twips(w->pan[1]->width()), expected);
    // Nothing waits any more: a later tick lays nothing out.
    w->m_set_black_and_white_Click();
    world.clock->advanceMs(200);
    w->Timer1_Timer();
    EXPECT_TRUE(All_white(w));
}

TEST_F(TagMapPanels, PendingLayoutWaitsWhileAutomaticChangesAreOffOrAnInputBoxIsOpen) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 4));
    Store_param(QStringLiteral("Agenda: Work"), QStringLiteral("#auto_size"), QStringLiteral("0"));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    w->Timer1->setEnabled(false);  // the test gives the ticks
    for (bool* gate : {&GLB_allow_automatic_changes, &GLB_input_box_open}) {
        const bool open_value = *gate;
        *gate = !open_value;
        w->m_set_black_and_white_Click();
        w->Frame()->resize(w->Frame()->width() + 30, w->Frame()->height());
        world.clock->advanceMs(200);
        for (int tick = 0; tick < 3; ++tick) w->Timer1_Timer();
        EXPECT_TRUE(All_white(w));
        *gate = open_value;
        w->Timer1_Timer();
        EXPECT_FALSE(All_white(w));
        // Laid out once: a further tick lays nothing out.
        w->m_set_black_and_white_Click();
        w->Timer1_Timer();
        EXPECT_TRUE(All_white(w));
    }
    // Less than 0.1 second after the last Resize event the layout waits.
    w->m_set_black_and_white_Click();
    w->Frame()->resize(w->Frame()->width() + 30, w->Frame()->height());
    world.clock->advanceMs(99);
    w->Timer1_Timer();
    EXPECT_TRUE(All_white(w));
    world.clock->advanceMs(1);
    w->Timer1_Timer();
    EXPECT_FALSE(All_white(w));
}

TEST_F(TagMapPanels, F5SwitchesAutoSizeOffThenOnWithALayout) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 4));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    w->m_set_black_and_white_Click();
    QTest::keyClick(w->pan_pan, Qt::Key_F5);
    EXPECT_FALSE(w->m_auto_size->isChecked());
    EXPECT_FALSE(w->m_auto_size->isChecked());
    EXPECT_EQ(Param(QStringLiteral("Agenda: Work"), QStringLiteral("#auto_size")), QStringLiteral("0"));
    EXPECT_TRUE(All_white(w));  // no layout
    QTest::keyClick(w->pan_pan, Qt::Key_F5);
    EXPECT_TRUE(w->m_auto_size->isChecked());
    EXPECT_TRUE(w->m_auto_size->isChecked());
    EXPECT_EQ(Param(QStringLiteral("Agenda: Work"), QStringLiteral("#auto_size")), QStringLiteral("-1"));
    EXPECT_FALSE(All_white(w));
}

TEST_F(TagMapPanels, WhiteTagsUntilTouchedOrLaidOut) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 4));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    w->m_set_black_and_white->trigger();
    EXPECT_TRUE(All_white(w));
    Press(w, 3);
    EXPECT_EQ(w->pan[3]->BackColor(), tagmap_current::kHighlight);
    EXPECT_EQ(w->pan[1]->BackColor(), tagmap_current::kCategoryMapTag);  // the tag that was current
    EXPECT_EQ(w->pan[2]->BackColor(), tagmap_current::kWhite);
    EXPECT_EQ(w->pan[4]->BackColor(), tagmap_current::kWhite);
    bool force = false;
    w->Build_panels(force);
    EXPECT_EQ(w->pan[2]->BackColor(), tagmap_current::kCategoryMapTag);
    EXPECT_EQ(w->pan[3]->BackColor(), tagmap_current::kHighlight);  // the current tag keeps its place
    EXPECT_EQ(w->idx(), 3);
}

TEST_F(TagMapPanels, LayoutCountsAsActivity) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    GLB_idle_seconds = 50;
    bool force = false;
    w->Build_panels(force);
    EXPECT_EQ(GLB_idle_seconds, 0);
    GLB_idle_seconds = 50;
    QTest::mouseMove(w->pan[1]);
    EXPECT_EQ(GLB_idle_seconds, 0);
}

// A tag paints itself from a picture kept between repaints (windows moving
// over the map uncover it again and again): after each change of its colour,
// caption, size or font it shows what a new tag with the same looks shows.
TEST_F(TagMapPanels, TagsShowTheirColourCaptionAndSizeAfterEachChange) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 4));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    TagButton* tag = w->pan[2];
    auto shown = [&] { return tag->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    auto as_new = [&] {
        TagButton fresh(w, nullptr);
        fresh.setText(tag->text());
        fresh.setFont(tag->font());
        fresh.setBackColor(tag->BackColor());
        fresh.resize(tag->size());
        return fresh.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    QImage before = shown();
    EXPECT_EQ(before, as_new());
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"made current", [&] { Press(w, 2); }},
        {"renamed", [&] {
             Sql(QStringLiteral("update repos set item_title='a renamed item' where item_title='item 2'"));
             w->Rinfresca();
         }},
        {"narrower", [&] { tag->resize(tag->width() / 2, tag->height()); }},
        {"larger font", [&] {
             QFont f = tag->font();
             f.setPointSizeF(f.pointSizeF() + 4);
             tag->setFont(f);
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        c.make();
        ASSERT_EQ(w->pan[2], tag);
        const QImage now = shown();
        EXPECT_NE(now, before);
        EXPECT_EQ(now, as_new());
        before = now;
    }
}
