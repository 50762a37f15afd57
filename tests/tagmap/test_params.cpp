// A map's parameters: defaults of a new map, stored values and their limits,
// the start-map toggle, and how the window writes them back.
#include <sqlite3.h>

#include <QSet>

#include "frame/screen_geometry.h"
#include "frame/view_registry.h"
#include "tests/tagmap/tagmap_world.h"

using namespace tagmap_test;

namespace {

// Gives the tests direct access to the table map_params, so that they can set up stored values and
// count what a window wrote.
class TagMapParams : public TagMapTest {
protected:
    // Writes past the window, straight into the table. An open map does not notice it, so call
    // this before Open or Load_parameters. It inserts and does not replace an existing row.
    void Store_param(const QString& colcat, const QString& key, const QString& value) {
        Sql(QStringLiteral("insert into map_params (colcat, param, value) values (?, ?, ?)"), {colcat, key, value});
    }
    int Params_of(const QString& colcat) {
        return Scalar(QStringLiteral("select count(*) from map_params where colcat=?"), {colcat}).toInt();
    }
};

// Global because SQLite calls the hook as a plain function; a test sets it to 0 before it installs
// the hook.
int commits = 0;
int countCommit(void*) {
    ++commits;
    // Zero lets the commit go on; any other value would make SQLite turn it into a rollback.
    return 0;
}

}  // namespace

TEST_F(TagMapParams, NewMapIs5000By2000NearTheMiddleOfTheMainWindow) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Columns_setting(w), 1);
    EXPECT_TRUE(w->m_auto_size->isChecked());
    EXPECT_FALSE(w->m_set_map_as_default_map->isChecked());
    EXPECT_EQ(w->M_change_nr_columns->text(), QStringLiteral("Number of columns (now 1)"));

    // With the rows gone, each Load_parameters below finds nothing stored and has to work out the
    // defaults again.
    Sql(QStringLiteral("delete from map_params"));
    const platform::TwipsRect main = platform::windowTwips(Main_window());
    const double taskbar = 450;  // the test screen's taskbar: 30 pixels at the bottom
    QSet<int> tops;
    // Place and frequency are partly random. Each round checks that they stay within their limits,
    // and six rounds give the place a chance to vary.
    for (int i = 0; i < 6; ++i) {
        w->Load_parameters(QStringLiteral("Agenda: Work"));
        const platform::TwipsRect r = Place(w);
        EXPECT_NEAR(r.height, 5000, 15);  // whole pixels
        EXPECT_NEAR(r.width, 2000, 15);
        // The window lies up to 1999 twips above and left of the middle. With a main window 9450
        // high the middle is (9450 - 450 - 5000) / 2 = 2000, so the top may run from 1 to 2000,
        // give or take one pixel of 15 twips.
        const double middle_top = (main.height - taskbar - 5000) / 2;
        EXPECT_GE(r.top, std::floor(middle_top - 1999) - 15);  // whole pixels
        EXPECT_LE(r.top, middle_top + 15);
        const double middle_left = (main.width - 2000) / 2;
        EXPECT_GE(r.left, std::floor(middle_left - 1999) - 15);
        EXPECT_LE(r.left, middle_left + 15);
        tops.insert(static_cast<int>(r.top));
        EXPECT_GE(Frequency_shown(w), 1.0);
        EXPECT_LE(Frequency_shown(w), 1.5);
    }
    // At least two of the six tops must differ, or the place would not be random at all.
    EXPECT_GT(tops.size(), 1);

    // A small main window bounds the size.
    Main_window()->resize(100, 200);
    QApplication::processEvents();
    w->Load_parameters(QStringLiteral("Agenda: Work"));
    // At 15 twips to the pixel, 100 by 200 pixels are 1500 by 3000 twips, less than the default
    // 2000 by 5000, so both limits take effect. The height also loses the toolbar.
    EXPECT_LE(Place(w).width, platform::pixelsToTwips(100));
    EXPECT_LE(Place(w).height, platform::pixelsToTwips(200) - Main_toolbar_height());
}

TEST_F(TagMapParams, StoredValuesAndTheirLimits) {
    // Auto size -1: not looked at (ten columns of auto-sized tags may not fit).
    struct Case { QString key, value; int columns; int auto_size; };
    // Column counts from 1 to 10 are taken, while 0, 11 and a word fall back to 1. Auto size is on
    // for -1 but off for 1, so the stored value is not read as "anything but zero".
    const Case cases[] = {
        {QStringLiteral("#nr_columns"), QStringLiteral("0"), 1, true},
        {QStringLiteral("#nr_columns"), QStringLiteral("11"), 1, true},
        {QStringLiteral("#nr_columns"), QStringLiteral("word"), 1, true},
        {QStringLiteral("#nr_columns"), QStringLiteral("10"), 10, -1},
        {QStringLiteral("#nr_columns"), QStringLiteral("4"), 4, -1},
        {QStringLiteral("#auto_size"), QStringLiteral("0"), 1, false},
        {QStringLiteral("#auto_size"), QStringLiteral("1"), 1, false},
        {QStringLiteral("#auto_size"), QStringLiteral("-1"), 1, true},
    };
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    int n = 0;
    for (const Case& c : cases) {
        // A new map name for each case keeps the stored row apart from what the windows of earlier
        // cases may have saved.
        const QString map = QStringLiteral("Agenda: Map %1").arg(++n);
        Store_param(map, c.key, c.value);
        f_tagmap* w = Open(map);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Columns_setting(w), c.columns) << c.key.toStdString() << " " << c.value.toStdString();
        EXPECT_EQ(w->M_change_nr_columns->text(), QStringLiteral("Number of columns (now %1)").arg(c.columns));
        // The field is an int and not a bool so that -1 can mean "do not check"; true and false
        // arrive here as 1 and 0.
        if (c.auto_size >= 0) {
            EXPECT_EQ(w->m_auto_size->isChecked(), c.auto_size != 0) << c.key.toStdString() << " " << c.value.toStdString();
            EXPECT_EQ(w->m_auto_size->isChecked(), c.auto_size != 0);
        }
        // The grid on the window must use the same number as the setting, not merely show it in
        // the menu.
        EXPECT_EQ(Grid_shown(w).columns, c.columns);
    }
}

TEST_F(TagMapParams, StoredPlaceIsTakenAndATooHighWindowIsCut) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    const QString map = QStringLiteral("Agenda: Work");
    Store_param(map, QStringLiteral("#top"), QStringLiteral("0"));
    // Written with a decimal point on purpose: the stored text is read as a number, and 450.0 must
    // give 450.
    Store_param(map, QStringLiteral("#left"), QStringLiteral("450.0"));
    Store_param(map, QStringLiteral("#height"), QStringLiteral("50000"));
    Store_param(map, QStringLiteral("#auto_size"), QStringLiteral("0"));
    Store_param(map, QStringLiteral("#randomico"), QStringLiteral("-1"));
    Store_param(map, QStringLiteral("#double_random"), QStringLiteral("1"));
    Store_param(map, QStringLiteral("#autom"), QStringLiteral("0"));
    f_tagmap* w = Open(map);
    ASSERT_NE(w, nullptr);
    // The load's refresh stored the window's own height: store a large one again.
    Sql(QStringLiteral("update map_params set value='50000' where param='#height'"));
    Sql(QStringLiteral("update map_params set value='0' where param='#top'"));
    // The greatest height for a map is what the toolbar leaves of the main window's inner height.
    // The stored 50000 is far above it, so the window is cut to this value.
    const double limit = Form_inner_height(Main_window()) - Main_toolbar_height();
    w->Load_parameters(map);
    const platform::TwipsRect r = Place(w);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 450);
    EXPECT_NEAR(r.height, limit, 15);  // whole pixels
    // The switches do not share one value for "on": random is stored as -1 here and double random
    // as 1.
    EXPECT_TRUE(w->m_random->isChecked());
    EXPECT_EQ(GLB_double_random, 1);
    EXPECT_TRUE(w->m_double_random_selection->isChecked());
    EXPECT_FALSE(w->m_auto->isChecked());
}

TEST_F(TagMapParams, RandomIntervalIsStoredAtTheNextSave) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    // An interval of 0 stands for no fixed frequency: the map picks one itself when it loads, and
    // the save below has to replace the 0 with it.
    Store_param(QStringLiteral("Agenda: Work"), QStringLiteral("#intervallo"), QStringLiteral("0"));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    w->Save_parameters();
    const int stored = Param(QStringLiteral("Agenda: Work"), QStringLiteral("#intervallo")).toInt();
    EXPECT_GE(stored, 1000);
    EXPECT_LE(stored, 1500);
    // The table holds milliseconds and the window shows seconds with one decimal. A stored 1234
    // shows as 1.2, which is 0.034 off; rounding to a tenth can be off by at most 0.05.
    EXPECT_NEAR(stored / 1000.0, Frequency_shown(w), 0.05);  // shown to a tenth of a second
}

TEST_F(TagMapParams, StartMapToggleWritesOrDeletesItsRow) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    w->m_set_map_as_default_map->trigger();
    EXPECT_TRUE(w->m_set_map_as_default_map->isChecked());
    EXPECT_EQ(Param(QStringLiteral("Agenda: Work"), QStringLiteral("#start_map")), QStringLiteral("-1"));
    w->m_exit_Click();
    // The map was closed just before, so the one window counted next can only come from the stored
    // start row.
    Carica_start_maps(false);
    EXPECT_EQ(Count_open_tag_maps(), 1);
    w = Tag_map_in_slot(GLB_map_count);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->m_set_map_as_default_map->isChecked());

    w->m_set_map_as_default_map->trigger();
    EXPECT_FALSE(w->m_set_map_as_default_map->isChecked());
    EXPECT_EQ(Param(QStringLiteral("Agenda: Work"), QStringLiteral("#start_map")), QStringLiteral("<none>"));
    w->m_exit_Click();
    // No start map is left now. The answer is queued beforehand for a message that the call may
    // show.
    world.dialogs->answerMessage(platform::Answer::Ok);
    Carica_start_maps(true);
    EXPECT_EQ(Count_open_tag_maps(), 0);
}

TEST_F(TagMapParams, WindowAt45000KeepsItsStoredPlace) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    const QString map = QStringLiteral("Agenda: Work");
    f_tagmap* w = Open(map);
    ASSERT_NE(w, nullptr);
    w->Set_number_of_columns(3);
    // Emptied so that a missing row afterwards proves that the save did not write it; otherwise an
    // old value could pass for a kept one.
    Sql(QStringLiteral("delete from map_params"));
    platform::TwipsRect r = Place(w);
    // With its top at 45000 the window's place and size are not saved, while its other settings
    // are, as the columns and the automatic switch show below.
    r.top = 45000;
    platform::setWindowTwips(w->Frame(), r);
    w->Save_parameters();
    EXPECT_EQ(Param(map, QStringLiteral("#top")), QStringLiteral("<none>"));
    EXPECT_EQ(Param(map, QStringLiteral("#height")), QStringLiteral("<none>"));
    EXPECT_EQ(Param(map, QStringLiteral("#width")), QStringLiteral("<none>"));
    EXPECT_EQ(Param(map, QStringLiteral("#nr_columns")), QStringLiteral("3"));
    EXPECT_EQ(Param(map, QStringLiteral("#autom")), QStringLiteral("0"));
}

TEST_F(TagMapParams, SavingWritesOnlyChangesInOneTransaction) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    const QString map = QStringLiteral("Agenda: Work");
    f_tagmap* w = Open(map);
    ASSERT_NE(w, nullptr);
    // This first save brings all rows up to date, so that the second one has nothing left to
    // change.
    w->Save_parameters();
    ASSERT_EQ(Params_of(map), 9);  // place and size, columns, random, double random, interval, automatic
    sqlite3* db = GLB_db->handle();
    // SQLite counts all rows changed since the connection was opened, so the test compares with
    // this starting value and not with 0.
    const int changes = sqlite3_total_changes(db);
    commits = 0;
    sqlite3_commit_hook(db, countCommit, nullptr);
    w->Save_parameters();
    // Saving unchanged parameters must not touch a row, not even to write the same value again.
    EXPECT_EQ(sqlite3_total_changes(db), changes);
    EXPECT_EQ(commits, 0);

    platform::TwipsRect r = Place(w);
    // 300 and 150 twips are 20 and 10 whole pixels, so the window can take the new place exactly
    // and the stored values can be compared without a tolerance.
    r.left += 300;
    r.top += 150;
    platform::setWindowTwips(w->Frame(), r);
    w->Save_parameters();
    // The hook is removed before the remaining queries, so that the count covers the save alone
    // and the connection keeps no pointer to it.
    sqlite3_commit_hook(db, nullptr, nullptr);
    EXPECT_EQ(commits, 1);
    // Two rows changed, left and top, and they share the single commit checked above.
    EXPECT_EQ(sqlite3_total_changes(db), changes + 2);
    EXPECT_EQ(Param(map, QStringLiteral("#left")).toDouble(), r.left);
    EXPECT_EQ(Param(map, QStringLiteral("#top")).toDouble(), r.top);
    EXPECT_EQ(Params_of(map), 9);
}

TEST_F(TagMapParams, ClosingWritesPlaceAndSizeOnly) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    const QString map = QStringLiteral("Agenda: Work");
    f_tagmap* w = Open(map);
    ASSERT_NE(w, nullptr);
    w->Set_number_of_columns(4);
    // Removes whatever was stored up to here, so the rows found after closing were written by the
    // closing itself.
    Sql(QStringLiteral("delete from map_params"));
    // Read before the exit command, since w must not be used once its window has closed.
    const platform::TwipsRect r = Place(w);
    w->m_exit_Click();
    EXPECT_EQ(Param(map, QStringLiteral("#nr_columns")), QStringLiteral("<none>"));
    EXPECT_EQ(Param(map, QStringLiteral("#width")).toDouble(), r.width);
    EXPECT_EQ(Param(map, QStringLiteral("#height")).toDouble(), r.height);

    // The map opens where it was.
    f_tagmap* again = Open(map);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Place(again).left, r.left);
    EXPECT_EQ(Place(again).top, r.top);
}

// A stored frequency no answer of the frequency command could give (negative,
// longer than 32.7 s, no number) would stop the automatic selection or show
// a frequency below zero: such a map runs at the default frequency, and
// stores that at its next save.
TEST_F(TagMapParams, AStoredFrequencyOutOfRangeTakesTheDefault) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    struct Case { QString value; double lowest, highest; };
    // "1" and "32767" are the ends of the accepted range, in milliseconds. One millisecond shows
    // as 0.0 seconds, and 32767 shows as about 32.8. The other values are outside the range or no
    // number, so they show the default of 1.0 to 1.5.
    const Case cases[] = {
        {QStringLiteral("-100"), 1.0, 1.5}, {QStringLiteral("-1e300"), 1.0, 1.5}, {QStringLiteral("99999"), 1.0, 1.5},
        {QStringLiteral("1e300"), 1.0, 1.5}, {QStringLiteral("NaN"), 1.0, 1.5},   {QStringLiteral("1"), 0.0, 0.0},
        {QStringLiteral("32767"), 32.7, 32.8},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        const QString map = QStringLiteral("Agenda: Map %1").arg(++n);
        Store_param(map, QStringLiteral("#intervallo"), c.value);
        // Automatic selection is switched on as well, to check further down that a bad frequency
        // does not switch it off.
        Store_param(map, QStringLiteral("#autom"), QStringLiteral("-1"));
        f_tagmap* w = Open(map);
        ASSERT_NE(w, nullptr);
        EXPECT_GE(Frequency_shown(w), c.lowest);
        EXPECT_LE(Frequency_shown(w), c.highest);
        EXPECT_TRUE(w->m_auto->isChecked());
        w->Save_parameters();
        const int stored = Param(map, QStringLiteral("#intervallo")).toInt();
        // toInt gives 0 for text that is no whole number, so the lower limit of 1 also catches a
        // bad value that was saved back unchanged.
        EXPECT_GE(stored, 1);
        EXPECT_LE(stored, 32767);
    }
}
