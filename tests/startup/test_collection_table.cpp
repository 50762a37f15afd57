// The collection table: defaults, the collection-rename file and the flags.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/db.h"
#include "startup/collection_table.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/map_names.h"
#include "store/session.h"
#include "tests/support/world.h"

using testsupport::World;

namespace {

// Fixture for the tests of the collection table, which lives in globals such as GLB_coll_name and
// therefore outlasts a test. SetUp gives each test its own world with a database, an open session
// and the default table. A test then writes a rename file or general parameters, calls the loader
// under test, and reads the globals, the stored parameters and the recorded prompts.
class CollectionTable : public ::testing::Test {
protected:
    void SetUp() override {
        GLB_product_title = QStringLiteral("Veltrano Zedozada Information Manager");
        QDir().mkpath(world.path(QStringLiteral("data")));
        // The name holds two dots on purpose: only the last suffix gives way to ".dat", so the
        // rename file is my.notes.dat and not my.dat.
        db = world.makeItemStore(QStringLiteral("data/my.notes.zuk"));
        world.openSession(db);
        GLB_db_path = db;
        // Puts names and availability back after earlier tests. It leaves the visible and
        // open-as-map flags alone, so a test that checks those must set or load them itself.
        Set_default_collections();
    }
    void TearDown() override { Close_session(); }

    // Replaces any earlier content of the file. The file is closed when the helper returns, so a
    // loader called next sees all of the text. A failed ASSERT here leaves only this helper; the
    // test itself runs on.
    void writeText(const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString besideDatabase() const { return world.path(QStringLiteral("data/my.notes.dat")); }
    QString inProgramFolder(const QString& name) const { return world.programFolder() + QLatin1Char('/') + name; }

    World world;
    QString db;
};

TEST_F(CollectionTable, DefaultsNameEverySlot) {
    struct Slot {
        int k;
        const char* name;
        const char* hot_key;
        bool mind_mgt;
        bool available;
    };
    // A sample of the slots, with the edges of the spare range: spare slot 18 + n is named x plus
    // n in two digits, so x01 is slot 19 and x24 is slot 42.
    const Slot table[] = {
        {1, "Agenda", "A", false, true},         {2, "Contacts", "F11", false, true},
        {11, "World chrono", "H", true, true},   {13, "Zedozada chrono", "O", true, true},
        {18, "Profession", "N", false, true},    {19, "x01", "", false, false},
        {42, "x24", "", false, false},           {43, "Misc", "S", false, true},
        {44, "Apx", "U", true, true},            {45, "All collections", "0", false, true},
    };
    for (const Slot& s : table) {
        SCOPED_TRACE(s.k);
        EXPECT_EQ(GLB_coll_name[s.k], QString::fromLatin1(s.name));
        EXPECT_EQ(GLB_coll_hot_key[s.k], QString::fromLatin1(s.hot_key));
        EXPECT_EQ(GLB_coll_mind_mgt[s.k], s.mind_mgt);
        EXPECT_EQ(GLB_coll_available[s.k], s.available);
    }
    // The totals catch a wrong flag in a slot the sample leaves out. The 21 available slots agree
    // with slots 1 to 45 less the 24 spare ones, 19 to 42. Counting starts at 1, as the slots do.
    int mind = 0, available = 0;
    for (int k = 1; k <= kCollectionSlots; ++k) {
        mind += GLB_coll_mind_mgt[k];
        available += GLB_coll_available[k];
    }
    EXPECT_EQ(mind, 8);
    EXPECT_EQ(available, 21);
}

// Names and availability belong to the database that was open, so the defaults must undo them; the
// visible and open-as-map flags must come through the same call unchanged.
TEST_F(CollectionTable, DefaultsRestoreWhatAnEarlierDatabaseRenamedButNotTheFlags) {
    GLB_coll_name[7] = QStringLiteral("Recipes");
    GLB_coll_available[19] = true;
    GLB_coll_visible[3] = true;
    GLB_coll_open_as_map[3] = true;
    Set_default_collections();
    EXPECT_EQ(GLB_coll_name[7], QStringLiteral("Books"));
    EXPECT_FALSE(GLB_coll_available[19]);
    EXPECT_TRUE(GLB_coll_visible[3]);
    EXPECT_TRUE(GLB_coll_open_as_map[3]);
}

TEST_F(CollectionTable, RenameFileLinesApplyInOrder) {
    // Slot 20 has a stored choice before the file is read and slot 19 has none. Naming a spare
    // slot stores "-1" (visible) only where nothing is stored, so the "0" here must survive.
    Set_general_param(QStringLiteral("coll20_visible"), QStringLiteral("0"));
    // The first eight lines are skipped without a message: a blank one, those starting with a
    // mark, and one with no equals sign. Then "x01 = Recipes" is trimmed and names slot 19, and
    // "Recipes=Cooking" finds that slot under its new name, which works only if each line applies
    // before the next is read. "Media=" with nothing after it makes slot 8 unavailable but leaves
    // its name, so "Books=Media" ends with slots 7 and 8 both called Media.
    writeText(besideDatabase(),
              "; a comment\r\n"
              "\r\n"
              "* another = one\r\n"
              "= not a rename\r\n"
              "+plus\r\n"
              "-minus=x\r\n"
              ".point=x\r\n"
              ":colon=x\r\n"
              "no equals sign here\r\n"
              "  x01 = Recipes  \r\n"
              "Recipes=Cooking\r\n"
              "x02=Garden\r\n"
              "Media=\r\n"
              "Books=Media\r\n");
    Load_collection_renames();
    EXPECT_EQ(GLB_coll_name[19], QStringLiteral("Cooking"));
    EXPECT_TRUE(GLB_coll_available[19]);
    EXPECT_EQ(Get_general_param(QStringLiteral("coll19_visible")), QStringLiteral("-1"));
    EXPECT_EQ(GLB_coll_name[20], QStringLiteral("Garden"));
    EXPECT_EQ(Get_general_param(QStringLiteral("coll20_visible")), QStringLiteral("0"));  // kept
    EXPECT_FALSE(GLB_coll_available[8]);
    EXPECT_EQ(GLB_coll_name[8], QStringLiteral("Media"));
    EXPECT_EQ(GLB_coll_name[7], QStringLiteral("Media"));
    EXPECT_TRUE(GLB_coll_available[7]);
    // Of two slots with the same name the higher one answers.
    EXPECT_EQ(Collection_index(QStringLiteral("media")), 8);
    EXPECT_TRUE(world.dialogs->prompts.empty());
    EXPECT_FALSE(GLB_image_viewer_hidden);
}

TEST_F(CollectionTable, UnknownCollectionIsReportedAndReadingGoesOn) {
    // The bad line comes first, so slot 21 (18 + 3) can be called Tools only if reading went on
    // after the message.
    writeText(besideDatabase(), "Nowhere = Elsewhere\r\nx03=Tools\r\n");
    world.dialogs->answerMessage(platform::Answer::Ok);
    Load_collection_renames();
    ASSERT_EQ(world.dialogs->prompts.size(), 1u);
    EXPECT_EQ(world.dialogs->prompts[0].text,
              QStringLiteral("Error in file ") + besideDatabase() + QStringLiteral(": Nowhere = Elsewhere"));
    EXPECT_EQ(world.dialogs->prompts[0].title, GLB_product_title);
    EXPECT_EQ(world.dialogs->prompts[0].buttons, platform::Buttons::Ok);
    EXPECT_EQ(GLB_coll_name[21], QStringLiteral("Tools"));
}

TEST_F(CollectionTable, ANameHoldingAColonIsRefusedAsAnErrorLine) {
    // A map name ends its collection at the first ":": such a name could not be opened as a map.
    writeText(besideDatabase(), "Books=My: Stuff\r\nx01=Spare: one\r\nx02=Garden\r\n");
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Load_collection_renames();
    ASSERT_EQ(world.dialogs->prompts.size(), 2u);
    EXPECT_EQ(world.dialogs->prompts[0].text,
              QStringLiteral("Error in file ") + besideDatabase() + QStringLiteral(": Books=My: Stuff"));
    EXPECT_EQ(world.dialogs->prompts[1].text,
              QStringLiteral("Error in file ") + besideDatabase() + QStringLiteral(": x01=Spare: one"));
    EXPECT_EQ(GLB_coll_name[7], QStringLiteral("Books"));
    // The refusal comes before any change: the spare slot is not made available by a line whose
    // name is rejected.
    EXPECT_FALSE(GLB_coll_available[19]);
    EXPECT_EQ(GLB_coll_name[20], QStringLiteral("Garden"));
}

// A damaged rename file (a binary file or another program's data under the
// name) has many lines in error: the user is told of the first ones line by
// line and of the rest in one message, never thousands of messages at every
// opening; a line of megabytes is shown cut. The good lines still apply.
TEST_F(CollectionTable, ADamagedRenameFileIsToldInAFewMessages) {
    // One good line stands before the damage and one after it, to show that neither the long line
    // nor the limit on messages stops the reading.
    QByteArray text = "x01=Recipes\r\n";
    const QByteArray huge = "Nowhere=" + QByteArray(3 * 1024 * 1024, 'z');
    text += huge + "\r\n";
    // The length is given because a plain literal would end at the NUL byte. The equals sign
    // matters too: a line without one is skipped silently and would not count as an error.
    const QByteArray tail("=\x02\x7f\x00 x\r\n", 8);  // with a NUL byte
    for (int i = 0; i < 2000; ++i) text += "\x01\xff\xfe garbage " + QByteArray::number(i) + tail;
    text += "x02=Garden\r\n";
    writeText(besideDatabase(), text);
    // There are 2001 bad lines, the huge one and 2000 short ones. Queuing more answers than that
    // lets the prompt count below decide the test, even if every line were reported.
    for (int i = 0; i < 2100; ++i) world.dialogs->answerMessage(platform::Answer::Ok);
    Load_collection_renames();
    const auto& prompts = world.dialogs->prompts;
    // Five lines are told one by one and one message covers the rest: 2001 - 5 = 1996.
    ASSERT_EQ(prompts.size(), 6u);
    const QString head = QStringLiteral("Error in file ") + besideDatabase() + QStringLiteral(": ");
    EXPECT_TRUE(prompts[0].text.startsWith(head + QStringLiteral("Nowhere=zzz")));
    // The 3 MB line is shown cut: the message may exceed its fixed beginning by fewer than 400
    // characters.
    EXPECT_LT(prompts[0].text.size(), head.size() + 400);
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(prompts[i].text.startsWith(head)) << prompts[i].text.toStdString();
    EXPECT_EQ(prompts[5].text, head + QStringLiteral("1996 more lines in error were skipped."));
    for (const auto& p : prompts) {
        EXPECT_EQ(p.title, GLB_product_title);
        EXPECT_EQ(p.buttons, platform::Buttons::Ok);
    }
    EXPECT_EQ(GLB_coll_name[19], QStringLiteral("Recipes"));
    EXPECT_EQ(GLB_coll_name[20], QStringLiteral("Garden"));
    EXPECT_TRUE(GLB_coll_available[20]);
}

// Another program's huge file that has the rename file's name: it is not read
// (the opening would wait for it and take gigabytes); one message names it and
// the collection table keeps its defaults.
TEST_F(CollectionTable, AHugeFileWithTheRenameFilesNameIsNotRead) {
    {
        QFile f(besideDatabase());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The 27 bytes are counted by hand because of the NUL inside. Each repeat holds a valid
        // rename of x01, so slot 19 keeping its default name shows that no part of the file was
        // applied.
        const QByteArray block = QByteArray("x01=Recipes\r\n\x01\xff\xfe data \x00 \x7f\r\n", 27).repeated(4096);
        while (f.size() < 40 * 1024 * 1024) ASSERT_EQ(f.write(block), block.size());
    }
    for (int i = 0; i < 10; ++i) world.dialogs->answerMessage(platform::Answer::Ok);
    Load_collection_renames();
    const auto& prompts = world.dialogs->prompts;
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, QStringLiteral("Error in file ") + besideDatabase() +
                                   QStringLiteral(": the file is too large to be a collection-rename file and is not read."));
    EXPECT_EQ(prompts[0].title, GLB_product_title);
    EXPECT_EQ(GLB_coll_name[19], QStringLiteral("x01"));
    EXPECT_FALSE(GLB_coll_available[19]);
}

TEST_F(CollectionTable, ImageViewerLine) {
    struct Case {
        const char* line;
        bool hidden;
    };
    for (const Case c : {Case{"para_image_viewer=true", false}, Case{"PARA_IMAGE_VIEWER= FALSE ", true}}) {
        // The flag is global and would otherwise carry over from the case or test before.
        GLB_image_viewer_hidden = false;
        // The line has no line end, so the last line of a file must count without one. The key's
        // letter case and the blanks around the value do not matter, and the flag is the reverse
        // of the value: "FALSE" hides the viewer.
        writeText(besideDatabase(), c.line);
        Load_collection_renames();
        EXPECT_EQ(GLB_image_viewer_hidden, c.hidden) << c.line;
    }
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

TEST_F(CollectionTable, OnlyTheFirstRenameFileThatExistsIsRead) {
    // The files are made from the lowest rank to the highest, so each new one must take over from
    // the last: general.dat in the program folder, then the database's own name there, then that
    // name beside the database.
    writeText(inProgramFolder(QStringLiteral("general.dat")), "x01=General\r\n");
    EXPECT_EQ(Collection_rename_file(db), inProgramFolder(QStringLiteral("general.dat")));
    writeText(inProgramFolder(QStringLiteral("my.notes.dat")), "x01=Program folder\r\n");
    EXPECT_EQ(Collection_rename_file(db), inProgramFolder(QStringLiteral("my.notes.dat")));
    writeText(besideDatabase(), "x01=Beside\n");
    EXPECT_EQ(Collection_rename_file(db), besideDatabase());
    Load_collection_renames();
    EXPECT_EQ(GLB_coll_name[19], QStringLiteral("Beside"));
    // No rename file bears this database's name in either place, so the choice falls back to
    // general.dat.
    EXPECT_EQ(Collection_rename_file(world.path(QStringLiteral("elsewhere/other.zuk"))),
              inProgramFolder(QStringLiteral("general.dat")));
}

TEST_F(CollectionTable, EightBitRenameFileIsRead) {
    writeText(besideDatabase(), "x01=Caf\xe9\r\n");  // not UTF-8: the 8-bit code page
    Load_collection_renames();
    // The single byte e9 is é, U+00E9, which UTF-8 writes as c3 a9.
    EXPECT_EQ(GLB_coll_name[19], QString::fromUtf8("Caf\xc3\xa9"));
}

// With no parameter stored, an available collection is visible, as slots 1 and 45 show. "0" and
// text that is no number both mean hidden, while "-1" and "1" both mean yes. A spare slot stays
// hidden whatever is stored, and keys match in any letter case.
TEST_F(CollectionTable, FlagsComeFromTheGeneralParameters) {
    Set_general_param(QStringLiteral("coll02_visible"), QStringLiteral("0"));
    Set_general_param(QStringLiteral("coll03_visible"), QStringLiteral("abc"));
    Set_general_param(QStringLiteral("coll19_visible"), QStringLiteral("-1"));  // spare slot, not available
    Set_general_param(QStringLiteral("coll05_open_as_table"), QStringLiteral("-1"));
    Set_general_param(QStringLiteral("cat06_open_as_table"), QStringLiteral("1"));
    Set_general_param(QStringLiteral("COLL07_VISIBLE"), QStringLiteral("0"));
    Load_collection_flags();
    EXPECT_TRUE(GLB_coll_visible[1]);
    EXPECT_FALSE(GLB_coll_visible[2]);
    EXPECT_FALSE(GLB_coll_visible[3]);
    EXPECT_FALSE(GLB_coll_visible[19]);
    EXPECT_FALSE(GLB_coll_visible[7]);
    EXPECT_TRUE(GLB_coll_visible[45]);
    // The "open_as_table" parameters feed the open-as-map flags. The "coll" and "cat" keys fill
    // separate arrays, so setting slot 5 in one and slot 6 in the other must not cross over.
    EXPECT_TRUE(GLB_coll_open_as_map[5]);
    EXPECT_FALSE(GLB_cat_open_as_map[5]);
    EXPECT_TRUE(GLB_cat_open_as_map[6]);
    EXPECT_FALSE(GLB_coll_open_as_map[6]);
}

TEST_F(CollectionTable, WhenNoSlotIsVisibleTheFirstOneIs) {
    for (int k = 1; k <= kCollectionSlots; ++k)
        Set_general_param(Collection_param_key(QStringLiteral("coll"), k, QStringLiteral("_visible")), QStringLiteral("0"));
    Load_collection_flags();
    EXPECT_TRUE(GLB_coll_visible[1]);
    for (int k = 2; k <= kCollectionSlots; ++k) EXPECT_FALSE(GLB_coll_visible[k]) << k;
    // The fallback is also stored: the "0" written above for slot 1 has become "-1", so the
    // parameters agree with the flags.
    EXPECT_EQ(Get_general_param(QStringLiteral("coll01_visible")), QStringLiteral("-1"));
}

}  // namespace
