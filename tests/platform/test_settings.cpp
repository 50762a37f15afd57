// The per-user settings store.
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/settings.h"
#include "tests/support/world.h"

using platform::Settings;

namespace {

// Qt keeps the files it has read in memory; a copy under a new name is read
// from the disk, as the next start of the program would read it.
QString copyForReading(const QString& file) {
    // Counts across all tests, so no copy's name repeats within a run; QFile::copy does not
    // overwrite an existing file.
    static int n = 0;
    const QString copy = file + QString(".copy%1").arg(++n);
    EXPECT_TRUE(QFile::copy(file, copy));
    return copy;
}

QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(Settings, ValuesSurviveARestartAndMissingKeysAreEmpty) {
    testsupport::World w;
    const QString file = w.path("conf/zedozada.conf");
    {
        // The block ends this store before the file is looked at, as the end of the program would.
        Settings s(file);
        EXPECT_EQ(s.value("last_db_file"), "");
        // Keys are set in a different order from the one expected in the file, where they stand
        // sorted by name: interval, last_db_file, skip_login.
        s.setValue("last_db_file", "/home/x/Veltrano Data/Veltrano.zuk");
        s.setValue("skip_login", "N");
        s.setValue("interval", "");
        s.setValue("skip_login", "Y");  // replaced, not added
        s.setValue("gone", "1");
        s.remove("gone");
    }
    // The section "general" of the file.
    EXPECT_EQ(readAll(file), "[General]\ninterval=\nlast_db_file=/home/x/Veltrano Data/Veltrano.zuk\nskip_login=Y\n");

    Settings again(copyForReading(file));
    EXPECT_EQ(again.value("last_db_file"), "/home/x/Veltrano Data/Veltrano.zuk");
    EXPECT_EQ(again.value("skip_login"), "Y");
    // A value stored empty, a removed key and a key never set all read as "", so a caller cannot
    // tell them apart by value.
    EXPECT_EQ(again.value("interval"), "");
    EXPECT_EQ(again.value("gone"), "");
    EXPECT_EQ(again.value("jpeg_quality"), "");
}

TEST(Settings, AnyTextComesBackAsWritten) {
    testsupport::World w;
    const QString file = w.path("texts.conf");
    // Most of these hold something that has a meaning in Qt's INI files: commas make lists, outer
    // spaces are trimmed, backslashes escape, @Variant marks a typed value, a semicolon starts a
    // comment, and brackets open a section.
    const QStringList values = {"a,b",        " padded ",    "C:\\dir\\x.zuk", "@Variant(0)", "x=y;z #c",
                                "say \"hi\"",  "\u00dcber caf\u00e9", "line1\r\nline2",  "[general]",   "-1"};
    {
        Settings s(file);
        // Values go under k0 to k9 by position, so a mismatch below points to one text.
        for (int i = 0; i < values.size(); ++i) s.setValue(QString("k%1").arg(i), values[i]);
    }
    Settings s(copyForReading(file));
    for (int i = 0; i < values.size(); ++i) EXPECT_EQ(s.value(QString("k%1").arg(i)), values[i]);
}

TEST(Settings, AHandWrittenFileIsRead) {
    testsupport::World w;
    const QString file = w.path("hand.conf");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The section is in small letters here, while the store itself writes [General]; both
    // spellings must be found.
    f.write("[general]\ninit_dir_for_search=/a,/b\nskip_login=N\n");
    f.close();
    Settings s(file);
    EXPECT_EQ(s.value("init_dir_for_search"), "/a,/b");  // unquoted commas: still one text
    EXPECT_EQ(s.value("skip_login"), "N");
}

TEST(Settings, DefaultFileFollowsXdgConfigHome) {
    testsupport::World w;
    EXPECT_EQ(Settings::defaultFile(), w.path("config/zedozada/zedozada.conf"));
    // With the variable gone, the path falls back to .config in the home folder, as the XDG rules
    // say.
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Settings::defaultFile(), w.home() + "/.config/zedozada/zedozada.conf");
}

TEST(Settings, AnUnwritableFileRaisesAnError) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
    testsupport::World w;
    const QString file = w.path("ro.conf");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[general]\nkept=1\n");
    }
    // Reading stays allowed, so the kept value still loads and only the write can fail.
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    Settings s(file);
    EXPECT_EQ(s.value("kept"), "1");
    // Caught by hand because the error's number is checked too; FAIL leaves the test if nothing is
    // raised.
    try {
        s.setValue("last_tip_nr", "4");
        FAIL() << "no error raised";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 75);
    }
}

TEST(Settings, AFileInAMissingFolderThatCannotBeMadeRaisesAnError) {
    testsupport::World w;
    // A plain file stands where the folder should be: no user, not even root, can write there.
    QFile blocker(w.path("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Making the store on an impossible path must not raise; the error is due only when a value is
    // set.
    Settings s(w.path("blocked/zedozada.conf"));
    EXPECT_THROW(s.setValue("last_tip_nr", "4"), platform::Error);
}
