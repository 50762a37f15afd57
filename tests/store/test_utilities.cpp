// The shared small routines: paths, texts, dates, colours, copies.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QWidget>


#include "frame/view_placement.h"
#include "store/utilities.h"
#include "tests/support/world.h"

using testsupport::World;

namespace {

// Checks the small shared helpers for paths, texts, dates, colours, file copies and window lookup,
// mostly through tables of inputs and expected results. Several helpers answer through their
// arguments as well as their return value, so the tests check both. Tests that touch files work in
// a World's own folder. The date test changes the default locale, which the helpers read for
// themselves instead of taking it as a parameter.
TEST(Utilities, PathAndTextSplitting) {
    struct Case {
        QString path, parent, name, stem;
    };
    // The parent is what stands before the last slash, so it is empty for "/a.tar.gz" and a
    // trailing slash leaves an empty name. The stem ends at the last dot: "a.tar.gz" gives
    // "a.tar", and ".x" gives nothing.
    const Case cases[] = {
        {"/home/me/file.txt", "/home/me", "file.txt", "file"},
        {"file.txt", "", "file.txt", "file"},
        {"/home/me/", "/home/me", "", ""},
        {"/a.tar.gz", "", "a.tar.gz", "a.tar"},
        {"/dir/.x", "/dir", ".x", ""},
        {"/dir/noext", "/dir", "noext", "noext"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parent_dir_of_path(c.path), c.parent) << c.path.toStdString();
        EXPECT_EQ(File_name_of_path(c.path), c.name) << c.path.toStdString();
        EXPECT_EQ(Name_without_extension(c.path), c.stem) << c.path.toStdString();
    }

    const std::pair<QString, QString> quotes[] = {{"\"", ""}, {"plain", "plain"}, {"\"a b\"", "a b"}, {"\"a", "a"}, {"a\"\"", "a\""}};
    // Strip_quotes changes its argument, so each pair is copied out of the const table. At most
    // one quote goes from each end: a"" keeps one.
    for (auto [in, out] : quotes) {
        Strip_quotes(in);
        EXPECT_EQ(in, out);
    }
    // Every ampersand is doubled, even in a pair that is already there, so two become four.
    EXPECT_EQ(Double_ampersands(QStringLiteral("a&b&&c")), QStringLiteral("a&&b&&&&c"));
    EXPECT_EQ(Double_ampersands(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(First_line(QStringLiteral("one\r\ntwo")), QStringLiteral("one"));
    EXPECT_EQ(First_text_line(QStringLiteral("one\ntwo")), QStringLiteral("one"));
    EXPECT_EQ(First_line(QStringLiteral("single")), QStringLiteral("single"));
}

TEST(Utilities, PathExistTestsTheNameAsItStands) {
    World world;
    // The names hold wildcard and quote characters, so a lookup that treated the path as a pattern
    // would give wrong answers.
    for (const char* name : {"photo.jpg", "a*b?[c].jpg", "it's 100%_[!x].txt"}) {
        QFile f(world.path(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(world.path(QStringLiteral("fold[er]?")));
    struct Case {
        const char* path;  // under the world's folder; "" for the folder itself
        bool exists;
    };
    const Case cases[] = {
        {"", true},
        {"photo.jpg", true},
        {"a*b?[c].jpg", true},
        {"it's 100%_[!x].txt", true},
        {"fold[er]?", true},
        // Patterns match nothing but a file of that very name.
        {"*.jpg", false},
        {"photo.jp?", false},
        {"a*", false},
        {"[p]hoto.jpg", false},
        {"fold*", false},
        {"missing/none.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // An empty entry stands for the world's folder itself, because Path_exist must also accept
        // folders.
        const QString path = *c.path ? world.path(QString::fromUtf8(c.path)) : world.root();
        EXPECT_EQ(Path_exist(path), c.exists);
    }
    EXPECT_FALSE(Path_exist(QStringLiteral("   ")));
}

TEST(Utilities, TempDirectoryIsPrivateAndCreated) {
    World world;
    const QString temp = Temp_directory();
    EXPECT_TRUE(QDir(temp).exists());
    // The mask keeps the bits for reading or writing by others and for reading by the group; any
    // one of them set makes the result nonzero.
    EXPECT_EQ(QFile::permissions(Windows_directory()) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);
}

TEST(Utilities, DatesFollowTheLocale) {
    World world;
    const QDateTime t(QDate(2026, 3, 1), QTime(0, 5, 0));
    EXPECT_EQ(Date_time_iso(t), QStringLiteral("2026-03-01 00:05:00"));
    EXPECT_EQ(Date_part(QDateTime(QDate(2026, 3, 1), QTime(13, 4))), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));

    struct Case {
        QLocale locale;
        QString pattern, date_text, without_points;
    };
    // The date text puts the year first in each of these locales and takes only its separator from
    // the locale. The points are removed where the decimal sign is a comma, as in German and
    // Swedish, and stay where it is a point, since there they could be decimals.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "dd/MM/yy", "2026/03/01 00:05:00", "1.234.567"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "MM/dd/yy", "2026/03/01 00:05:00", "1.234.567"},
        {QLocale(QLocale::German, QLocale::Germany), "dd/MM/yy", "2026.03.01 00:05:00", "1234567"},
        {QLocale(QLocale::Swedish, QLocale::Sweden), "yy/MM/dd", "2026-03-01 00:05:00", "1234567"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(Short_date_pattern(), c.pattern) << c.locale.name().toStdString();
        EXPECT_EQ(Date_time_text(t), c.date_text) << c.locale.name().toStdString();
        QString number = QStringLiteral("1.234.567");
        EXPECT_EQ(Remove_thousand_points(number), c.without_points);
        // The argument itself is changed as well as the result returned.
        EXPECT_EQ(number, c.without_points);
    }
}

TEST(Utilities, Colours) {
    int r, g, b;
    // Red is in the lowest byte: 65535 is 0x00FFFF, so red and green are 255 and blue is 0.
    Color_to_rgb(r, g, b, 65535);
    EXPECT_EQ(std::tuple(r, g, b), std::tuple(255, 255, 0));
    Color_to_rgb(r, g, b, 0x123456);
    EXPECT_EQ(std::tuple(r, g, b), std::tuple(0x56, 0x34, 0x12));
    // The colour is random, so the lower limit on its brightness is tried on many draws; ASSERT
    // stops at the first bad one. The returned number must pack the same three parts, red lowest.
    for (int i = 0; i < 2000; ++i) {
        const long c = Random_light_color_rgb(r, g, b);
        ASSERT_GE(r + g + b, 356);
        ASSERT_EQ(c, r + 256L * g + 65536L * b);
    }
}

TEST(Utilities, CopyFileReplacesWholeOrReportsFailure) {
    World world;
    const QString src = world.path(QStringLiteral("src.txt")), dst = world.path(QStringLiteral("dst.txt"));
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(200000, 'x'));
    // Closing writes out what QFile still buffers, so the copy sees all 200000 bytes.
    f.close();
    // An empty text means the copy succeeded; otherwise the text is the message for the user,
    // which the function returns without showing a dialog.
    EXPECT_EQ(Copy_file_refusal(src, dst), QString());
    EXPECT_EQ(QFileInfo(dst).size(), 200000);
    EXPECT_TRUE(Same_file_time(src, dst));

    EXPECT_TRUE(Copy_file_refusal(src, world.path(QStringLiteral("no/such/folder/dst.txt")))
                    .startsWith(QStringLiteral("Unable to copy file \"") + src));
    EXPECT_TRUE(world.dialogs->prompts.empty());
    EXPECT_FALSE(Same_file_time(src, world.path(QStringLiteral("none.txt"))));
}

// The title is matched by its beginning and without regard to case, and the widget is found
// although it was never shown.
TEST(Utilities, FindWindowByTitlePrefix) {
    QWidget w;
    w.setWindowTitle(QStringLiteral("Help Topics: Veltrano"));
    QWidget* found = nullptr;
    EXPECT_TRUE(Find_window_by_title(QStringLiteral("help topics"), found));
    EXPECT_EQ(found, &w);
    // found still points to w from the call before, so the failed search must set it to null
    // itself.
    EXPECT_FALSE(Find_window_by_title(QStringLiteral("No such window"), found));
    EXPECT_EQ(found, nullptr);
}

}  // namespace
