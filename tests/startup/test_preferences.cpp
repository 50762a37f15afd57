// The general preferences read at every database open, and the main-window title.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

#include "platform/db.h"
#include "startup/collection_table.h"
#include "startup/preferences.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/session.h"
#include "tests/support/world.h"

using testsupport::World;

namespace {

// Checks how Load_general_preferences turns the rows of gen_params into globals, and how
// Main_window_title builds its text. The fixture makes an item store, opens a session on it and
// sets up the default collections; a test then writes rows with set, loads, and reads the globals.
// The tables of cases fix what happens to absent, malformed and out-of-range values. The title
// test needs no rows: its result follows from its arguments, the product name and the default
// locale.
class Preferences : public ::testing::Test {
protected:
    void SetUp() override {
        db = world.makeItemStore(QStringLiteral("prefs.zuk"));
        world.openSession(db);
        GLB_db_path = db;
        Set_default_collections();
    }
    // Runs before the members are destroyed, so the session is closed while World and its database
    // file still exist.
    void TearDown() override { Close_session(); }
    // Deletes before inserting, so the key ends up with one row whether or not it had one. Needs
    // the open session, as it writes through GLB_db.
    void set(const QString& key, const QString& value) {
        GLB_db->execute(QStringLiteral("delete from gen_params where param=?"), {key});
        GLB_db->execute(QStringLiteral("insert into gen_params (param, value) values (?, ?)"), {key, value});
    }
    World world;
    QString db;
};

TEST_F(Preferences, DefaultsOfAnEmptyDatabase) {
    // Set against the expected default, so the check below proves that the load writes the value
    // even when no row exists.
    GLB_sounds_on = false;
    Load_general_preferences();
    EXPECT_FALSE(GLB_open_start_maps);
    EXPECT_TRUE(GLB_sounds_on);
    EXPECT_EQ(GLB_auto_dial_prefix, QString());
    EXPECT_EQ(GLB_lock_interval, 180);
    EXPECT_EQ(GLB_editor_extension, QStringLiteral("txt"));
    EXPECT_EQ(GLB_font_size, 10.0f);
    EXPECT_EQ(GLB_back_color, 0.0);
    EXPECT_EQ(GLB_change_interval, 3.0f);
    EXPECT_EQ(GLB_modulation_interval, 160.0f);
    EXPECT_FALSE(GLB_mind_mgt);
    EXPECT_TRUE(GLB_coll_visible[1]);  // the collection flags were read as well
}

// The stored text is read as a number, rounded to whole seconds with halves going to the even
// neighbour (60.5 gives 60, 61.5 gives 62), and raised to 30 if it is below that. Zero is exempt
// and means no automatic lock. Text that is no number gives the default of 180.
TEST_F(Preferences, LockIntervalRule) {
    struct Case {
        const char* stored;
        long expected;
    };
    // With the comma as decimal mark, 45,6 is 45.6 and rounds to 46, while 1,000 is just 1 and is
    // raised to 30. 1,000.5 has two marks and is no number, hence 180. The ends differ: too large
    // a value gives the default, but a hugely negative one is still below 30 and gives 30.
    const Case cases[] = {{"0", 0},      {"10", 30},  {"-5", 30},   {"45.6", 46}, {"abc", 180},
                          {"", 180},     {"29.9", 30}, {"30", 30},  {"60.5", 60}, {"61.5", 62},
                          {" 120 ", 120}, {"45,6", 46}, {"12abc", 180},
                          // Beyond what the interval holds: the default, as for no number.
                          {"1e19", 180}, {"2147483648", 180}, {"2147483647", 2147483647}, {"-1e19", 30},
                          // A comma is the decimal mark, never a thousands separator.
                          {"1,000", 30}, {"1,000.5", 180}};
    for (const Case& c : cases) {
        set(QStringLiteral("lock_interval"), QString::fromLatin1(c.stored));
        // No case expects -1, so a load that skipped the assignment would show.
        GLB_lock_interval = -1;
        Load_general_preferences();
        EXPECT_EQ(GLB_lock_interval, c.expected) << '"' << c.stored << '"';
    }
}

TEST_F(Preferences, ValuesAndTheirRules) {
    struct Case {
        const char* key;
        const char* stored;
        // A predicate rather than an expected value, because the globals compared are of different
        // types.
        std::function<bool()> check;
    };
    // A font size outside 8 to 14 is replaced by 10, not moved to the nearest limit: 7.9 and 14.01
    // both give 10, while 8 and 14 themselves are kept. The switches look for one exact letter, so
    // yes and no count as unset and leave the default. Whole-number settings round halves to even,
    // 2.5 to 2 and 3.5 to 4, and fall back to 0 when the number is too large.
    const Case cases[] = {
        {"font_size", "0", [] { return GLB_font_size == 10.0f; }},
        {"font_size", "-2", [] { return GLB_font_size == 10.0f; }},
        {"font_size", "12", [] { return GLB_font_size == 12.0f; }},
        // Sizes that the font size command refuses (8 to 14) leave the views
        // readable: text of 3000 points shows no letter on a tag.
        {"font_size", "8", [] { return GLB_font_size == 8.0f; }},
        {"font_size", "14", [] { return GLB_font_size == 14.0f; }},
        {"font_size", "9.5", [] { return GLB_font_size == 9.5f; }},
        {"font_size", "3000", [] { return GLB_font_size == 10.0f; }},
        {"font_size", "1e30", [] { return GLB_font_size == 10.0f; }},
        {"font_size", "7.9", [] { return GLB_font_size == 10.0f; }},
        {"font_size", "14.01", [] { return GLB_font_size == 10.0f; }},
        // Numbers that are no Single above 0: 0 once a Single, or infinite.
        {"font_size", "1e-119", [] { return GLB_font_size == 10.0f; }},
        {"change_interval", "1e39", [] { return GLB_change_interval == 3.0f; }},
        {"modulation_interval", "1e-50", [] { return GLB_modulation_interval == 160.0f; }},
        {"sounds", "n", [] { return !GLB_sounds_on; }},
        {"sounds", "no", [] { return GLB_sounds_on; }},
        {"global_search_auto_start", "y", [] { return GLB_open_start_maps; }},
        {"global_search_auto_start", "yes", [] { return !GLB_open_start_maps; }},
        {"change_interval", "0.5", [] { return GLB_change_interval == 0.5f; }},
        {"change_interval", "0", [] { return GLB_change_interval == 3.0f; }},
        {"modulation_interval", "-1", [] { return GLB_modulation_interval == 160.0f; }},
        {"editor_extension", "doc", [] { return GLB_editor_extension == QLatin1String("doc"); }},
        {"editor_extension", "", [] { return GLB_editor_extension == QLatin1String("txt"); }},
        {"random_item_colcat_visible", "2.5", [] { return GLB_random_item_colcat_visible == 2; }},
        {"random_item_special_color_effect", "3.5", [] { return GLB_random_item_color_effect == 4; }},
        {"random_item_special_fading_effect", "x", [] { return GLB_random_item_fading_effect == 0; }},
        {"random_item_colcat_visible", "1e19", [] { return GLB_random_item_colcat_visible == 0; }},
        {"random_item_special_color_effect", "-1e19", [] { return GLB_random_item_color_effect == 0; }},
        {"random_map_transparent", "1e300", [] { return GLB_random_map_transparent == 0; }},
        {"back_color", "1e19", [] { return GLB_back_color == 0.0; }},
        {"random_map_back_color", "-1e19", [] { return GLB_random_map_back_color == 0.0; }},
        {"random_map_transparent", "1", [] { return GLB_random_map_transparent == 1; }},
        {"back_color", "16711680", [] { return GLB_back_color == 16711680.0; }},
        {"random_map_back_color", "255", [] { return GLB_random_map_back_color == 255.0; }},
        {"auto_dial_prefix", "0,", [] { return GLB_auto_dial_prefix == QLatin1String("0,"); }},
        {"mind_mgt", "Y", [] { return GLB_mind_mgt; }},
        {"MIND_MGT", "n", [] { return !GLB_mind_mgt; }},
    };
    for (const Case& c : cases) {
        // Empties the whole table, not just one key, so that a case meets no row of an earlier
        // one.
        GLB_db->execute(QStringLiteral("delete from gen_params"));
        set(QString::fromLatin1(c.key), QString::fromLatin1(c.stored));
        preferences_module::reset();
        // Starts as true so that the sounds case with n passes only if the load really switches it
        // off.
        GLB_sounds_on = true;
        Load_general_preferences();
        EXPECT_TRUE(c.check()) << c.key << "=\"" << c.stored << '"';
    }
}

TEST_F(Preferences, CollectionRenamesAreAppliedBeforeTheFlags) {
    // The file shares its base name with the fixture's database, prefs.zuk, and lies in the
    // World's root folder.
    QFile f(world.root() + QStringLiteral("/prefs.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x05=Recipes\r\n");
    // Closing flushes QFile's buffer; without it the load could find the file still empty.
    f.close();
    Load_general_preferences();
    // The entry x05 names the collection at index 23. The visible flag checked next depends on the
    // order: if the flags were read first, the collection would still lack its name at that
    // moment.
    EXPECT_EQ(GLB_coll_name[23], QStringLiteral("Recipes"));
    EXPECT_TRUE(GLB_coll_visible[23]);  // named now, and made visible
}

TEST_F(Preferences, MainWindowTitle) {
    GLB_product_short_name = QStringLiteral("Bruvo");
    // 59 seconds tell cutting from rounding: the title must say 21:05, not 21:06.
    const QDateTime evening(QDate(2026, 12, 13), QTime(21, 5, 59));
    // Just the last extension is dropped, so my.notes.mdb keeps its inner dot and shows as
    // my.notes.
    EXPECT_EQ(Main_window_title(QStringLiteral("/data/my.notes.mdb"), evening),
              QStringLiteral("Bruvo (my.notes) 13/12/2026 21:05"));
    // At exactly midnight the time is left out altogether; one second later, in the next check, it
    // appears as 00:00.
    EXPECT_EQ(Main_window_title(QStringLiteral("/data/plain"), QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0))),
              QStringLiteral("Bruvo (plain) 02/01/2026"));
    EXPECT_EQ(Main_window_title(QStringLiteral("/d/x.zuk"), QDateTime(QDate(2026, 1, 2), QTime(0, 0, 1))),
              QStringLiteral("Bruvo (x) 02/01/2026 00:00"));
    // The default locale holds for the whole process, so this comes after the checks that expect
    // the day first.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString us = Main_window_title(QStringLiteral("/d/x.zuk"), evening);
    // Compared in parts, because the characters around the time in the short US format vary with
    // the version of the locale data.
    EXPECT_TRUE(us.startsWith(QStringLiteral("Bruvo (x) 12/13/26"))) << us.toStdString();
    EXPECT_TRUE(us.contains(QStringLiteral("9:05"))) << us.toStdString();
    EXPECT_FALSE(us.contains(QStringLiteral(":59"))) << us.toStdString();
}

}  // namespace
