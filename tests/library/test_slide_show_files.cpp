// Slide-show files read back, the reader's questions and rewrite, and folder
// slide shows (subfolders, order, the temporary file they write).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "library/folder_scan.h"
#include "library/registration.h"
#include "library/slide_show_file.h"
#include "library/slide_shows.h"
#include "library/thumbnail_files.h"
#include "platform/error.h"
#include "store/session.h"
#include "store/utilities.h"
#include "tests/viewer/viewer_world.h"
#include "tests/support/cpu_timer.h"
#include "viewer/slide_show_window.h"

using namespace viewer_test;

namespace {

// Runs slide-show files and folders through the library and checks what comes out of the whole
// path. A test writes its input under the world's directory, sets the GLB_ variables that name it,
// queues the answers for the dialogs it expects, and only then calls the reader or the folder
// builder. The result is read back from shared state: the slide list and counts, the messages
// shown, the newest slide window and the file as rewritten. Answers have to be queued before the
// call, because the dialogs are asked while it runs.
class SlideShowFileTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        Register_library();
    }
    // The slide windows go first, while the world the base fixture set up is still there; the base
    // teardown follows.
    void TearDown() override {
        slide_show_window_module::reset();
        ViewerTest::TearDown();
    }
    // The name is relative to the world's root, so "pics/show.ssf" lands beside the test pictures,
    // which matters for relative lines. The folder must exist already, as QFile creates no
    // folders. The file is closed when f goes out of scope, so the bytes are written out before a
    // reader opens the path.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = world.path(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Null means that no show is running, which lets tests check that a refusal or a cancelled
    // question opened nothing. Otherwise it is the window numbered GLB_fs_count, the newest one.
    form_fs* Shown() { return GLB_fs_windows.isEmpty() ? nullptr : Slide_show_window(GLB_fs_count); }
};

TEST_F(SlideShowFileTest, KeyLinesAndPictureLinesAreReadAsWritten) {
    struct Case {
        const char* line;
        bool random_after;  // random was on before
        long interval_after;
        int resume_after;
    };
    // Each line is parsed alone. Keys match whatever their case and spaces around a value are
    // dropped. Numbers are rounded to the nearest whole: 1500.4 gives 1500 and 3.6 gives 4. An
    // empty or unreadable value and an unknown key leave the settings as they were.
    const Case cases[] = {{"*random/sequential=sequential", false, 500, 0},
                          {"*RANDOM/SEQUENTIAL= RaNdOm ", true, 500, 0},
                          {"*interval=abc", true, 500, 0},
                          {"*interval= 1500.4", true, 1500, 0},
                          {"*index_of_last_slide_viewed=", true, 500, 0},
                          {"*Index_Of_Last_Slide_Viewed=3.6", true, 500, 4},
                          {"*unknown=1", true, 500, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const SlideShowFileContents got = Parse_slide_show_lines({QString::fromLatin1(c.line)}, QStringLiteral("/f"));
        EXPECT_TRUE(got.pictures.empty());
        // A setting that the file does not give stays unset, so the fallbacks here (true, 500, 0)
        // play the part of the values in force before. "*interval=abc" therefore comes out as 500,
        // the earlier value, and not as zero.
        EXPECT_EQ(got.settings.random.value_or(true), c.random_after);
        EXPECT_EQ(got.settings.interval.value_or(500), c.interval_after);
        EXPECT_EQ(got.settings.resume_index.value_or(0), c.resume_after);
    }
    // A star opens both key lines and relative pictures. "*\sub\b.jpg|0" is joined to the folder
    // passed as second argument, with its backslashes turned round, and gives /shows/sub/b.jpg;
    // "*comments_visible=yes" is a setting.
    const SlideShowFileContents got = Parse_slide_show_lines(
        {QStringLiteral("/p/a.jpg|1"), QStringLiteral("*\\sub\\b.jpg|0"), QStringLiteral("*/sub/c.jpg"), QString(),
         QStringLiteral("/p/d.jpg|x"), QStringLiteral("*comments_visible=yes"), QStringLiteral("*comments_visible=NO")},
        QStringLiteral("/shows"));
    // Seven lines give five pictures: the two comments_visible lines are settings, while the blank
    // line keeps a place in the list with an empty path.
    ASSERT_EQ(got.pictures.size(), 5u);
    EXPECT_EQ(got.pictures[0].path, QStringLiteral("/p/a.jpg"));
    EXPECT_TRUE(got.pictures[0].seen);
    EXPECT_EQ(got.pictures[1].path, QStringLiteral("/shows/sub/b.jpg"));
    EXPECT_FALSE(got.pictures[1].seen);
    EXPECT_EQ(got.pictures[2].path, QStringLiteral("/shows/sub/c.jpg"));
    EXPECT_TRUE(got.pictures[3].path.isEmpty()) << "a blank line is a picture not found";
    EXPECT_EQ(got.pictures[4].path, QStringLiteral("/p/d.jpg"));
    // Only the mark 1 means seen here; the unreadable mark "x" counts as not seen and does not
    // spoil the path before it.
    EXPECT_FALSE(got.pictures[4].seen);
    EXPECT_EQ(got.settings.comments_visible, false) << "the last value of a key holds";
}

TEST_F(SlideShowFileTest, TextIsUtf8OrWindows1252) {
    EXPECT_EQ(Decode_text_bytes("caf\xc3\xa9 \xe2\x82\xac"), QStringLiteral("caf\u00e9 \u20ac"));
    // The same text in the other encoding. The byte E9 followed by a space is not valid UTF-8, so
    // the whole text is taken as Windows-1252, where E9 is the e with acute accent and 80 the euro
    // sign.
    EXPECT_EQ(Decode_text_bytes("caf\xe9 \x80"), QStringLiteral("caf\u00e9 \u20ac"));
    // CR LF and a bare LF may be mixed in one file, and the line end after "three" does not add an
    // empty fourth line.
    const QString path = Write(QStringLiteral("lines.txt"), "one\r\ntwo\nthree\r\n");
    EXPECT_EQ(Read_text_file_lines(path), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
}

// A long list (the scan of a large picture tree, a user's file of many
// pictures) is read in one pass: its line ends are not replaced one at a
// time through the whole text.
TEST_F(SlideShowFileTest, ALongListIsReadAtOnce) {
    QByteArray text;
    const int count = 400000;
    // The longest line takes 35 bytes: 21 for the path up to the number, 6 digits and 8 for
    // ".jpg|0" with CR LF. Forty for each line means the text is built without being moved about
    // in memory.
    text.reserve(count * 40);
    for (int i = 0; i < count; ++i) {
        text += "/photos/2026/holiday ";
        text += QByteArray::number(i);
        // The three line ends take turns: CR LF, LF and a lone CR. The lone CR has to end a line
        // by itself, or every third picture would run into the next one and the count below would
        // fall short.
        text += i % 3 == 0 ? ".jpg|0\r\n" : i % 3 == 1 ? ".jpg|1\n" : ".jpg\r";
    }
    const QString path = Write(QStringLiteral("long.ssf"), text);
    testsupport::Cpu_timer timer;
    timer.start();
    const QStringList lines = Read_text_file_lines(path);
    // The limit is wide on purpose: one pass stays far below it even on a slow machine, while work
    // that grows with the square of the text's length would go past it.
    EXPECT_LT(timer.elapsed(), 10000) << "ms to read " << text.size() << " bytes";
    ASSERT_EQ(lines.size(), count);
    EXPECT_EQ(lines[0], QStringLiteral("/photos/2026/holiday 0.jpg|0"));
    EXPECT_EQ(lines[1], QStringLiteral("/photos/2026/holiday 1.jpg|1"));
    // 399999 divides by 3, so the last line is of the first kind and carries the mark 0.
    EXPECT_EQ(lines[count - 1], QStringLiteral("/photos/2026/holiday 399999.jpg|0"));
}

// A file far larger than any list of pictures (a disk image renamed, a file
// gone wrong) is refused at once with a message; it is neither read whole
// into memory nor rewritten, and no show starts.
TEST_F(SlideShowFileTest, AHugeFileIsRefusedWithAMessageAndLeftAsItIs) {
    const QString a = Make_picture(QStringLiteral("a.jpg"), 100, 80);
    const QString ssf = Write(QStringLiteral("huge.ssf"), (a + "|0\r\n").toUtf8());
    // One byte past the limit, the smallest size that must be refused.
    const qint64 size = kMaxListFileBytes + 1;
    // The file starts with a good picture line and is then stretched, so the refusal has to come
    // from its size. If the size were not looked at, a.jpg would be found and a show could start.
    ASSERT_TRUE(QFile(ssf).resize(size));
    GLB_slide_show_file = ssf;
    GLB_ssf_named_by_user = true;
    world.dialogs->answerMessage(platform::Answer::Ok);
    Run_slide_show_file();
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("errore 7 - File too large: ") + ssf});
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(GLB_slide_count, 0);
    EXPECT_EQ(QFileInfo(ssf).size(), size);
    // The thumbnail reader keeps to the same limit, but reports it by throwing instead of by a
    // message box.
    EXPECT_THROW(Read_thumbnail_file(ssf), platform::Error) << "nor as a thumbnail file";
}

TEST_F(SlideShowFileTest, AFileRunsItsShowWithItsSettingsAndResumes) {
    const QString a = Make_picture(QStringLiteral("a.jpg"), 100, 80), b = Make_picture(QStringLiteral("b.jpg"), 100, 80);
    QDir().mkpath(folder() + QStringLiteral("/sub"));
    const QString c = folder() + QStringLiteral("/sub/c.jpg");
    ASSERT_TRUE(Quarters(90, 60).save(c));
    // Random order is on beforehand (-1 is on, 0 is off), so the 0 checked below can only come
    // from the file's "sequential" line.
    GLB_random = -1;
    // The file lies in the pictures' own folder, because its third line is relative: "*\sub\c.jpg"
    // must come out as the path c.
    const QString ssf = Write(QStringLiteral("pics/show.ssf"),
                              (a + "|1\r\n" + b + "|1\r\n*\\sub\\c.jpg|0\r\n*index_of_last_slide_viewed=2\r\n"
                               "*random/sequential=sequential\r\n*autom/manual=manual\r\n*interval=2500\r\n"
                               "*comments_visible=YES\r\n").toUtf8());
    GLB_slide_show_file = ssf;
    GLB_ssf_named_by_user = true;
    Run_slide_show_file();
    form_fs* w = Shown();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GLB_slide_count, 3);
    EXPECT_EQ(GLB_random, 0);
    EXPECT_EQ(GLB_interval, 2500);
    EXPECT_TRUE(GLB_comments_visible);
    // The file says 2, so the show opens on b, although c, the third slide, is the first one
    // marked 0.
    EXPECT_EQ(w->fs_path, b) << "the resume index wins over the first unseen slide";
    EXPECT_EQ(GLB_seen_count, 2);
    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_EQ(w->fs_path, c) << "the relative line names the picture in the subfolder";
    // The end of a show of the user's file writes it again, key lines after the pictures.
    QTest::keyClick(w, Qt::Key_Escape);
    const QStringList lines = Read_text_file_lines(ssf);
    // Space brought c on screen, so its mark went from 0 to 1, and its relative line is now
    // written as a full path. The resume index checked next moved from 2 to 3 for the same reason.
    EXPECT_EQ(lines.mid(0, 3), (QStringList{a + "|1", b + "|1", c + "|1"}));
    EXPECT_EQ(lines.value(3), QStringLiteral("*index_of_last_slide_viewed=3"));
    // Three pictures and five key lines.
    EXPECT_EQ(lines.size(), 8);
}

TEST_F(SlideShowFileTest, MissingPicturesAreDroppedWithTheUsersLeave) {
    const QString a = Make_picture(QStringLiteral("a.jpg"), 100, 80);
    const QString gone = folder() + QStringLiteral("/gone.jpg");
    // Two entries cannot be found: gone.jpg and the blank line, which counts as a missing picture.
    // That is why the second run below needs an answer for the others as well as one for the
    // first.
    const QByteArray text = (gone + "|1\r\n" + a + "|0\r\n\r\n*interval=10\r\n").toUtf8();
    const QString ssf = Write(QStringLiteral("s.ssf"), text);
    GLB_slide_show_file = ssf;
    // Cancel: nothing changes and no show starts.
    world.dialogs->answerMessage(platform::Answer::Cancel);
    Run_slide_show_file();
    EXPECT_EQ(world.dialogs->messages().value(0),
              QStringLiteral("Path ") + gone + QStringLiteral(" not found. Do you want to remove it from slide show file?"));
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(GLB_slide_count, 0);
    QFile f(ssf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes are compared, not the lines, so that even a rewrite with the same content but
    // other line ends would be noticed.
    EXPECT_EQ(f.readAll(), text);
    f.close();
    // OK, and Yes for the others: the file keeps the pictures found, in full, with their marks.
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerMessage(platform::Answer::Yes);
    Run_slide_show_file();
    EXPECT_EQ(GLB_seen_count, 1) << "a seen mark counts even for a missing picture";
    // The reader's own rewrite holds just the pictures: the interval line is gone too. It is done
    // before the show starts, so a.jpg still has the mark 0 although it is on screen by now.
    EXPECT_EQ(Read_text_file_lines(ssf), QStringList{a + "|0"});
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->fs_path, a);
    EXPECT_TRUE(world.dialogs->allAnswered());
}

// A user's file of more pictures than one list holds: the show takes the
// first ones, and neither the reader's rewrite (after a missing picture is
// dropped) nor the end of the show loses the pictures past the list.
TEST_F(SlideShowFileTest, AFileOfMorePicturesThanAListKeepsThemAllWhenWritten) {
    const QString first = Make_picture(QStringLiteral("first.jpg"), 100, 80);
    const QString gone = folder() + QStringLiteral("/gone.jpg");
    // Three pictures past the list's limit, enough to check both that they survive and that they
    // keep their order.
    const int total = kMaxSlides + 3;
    QStringList pictures{first};
    for (int i = 2; i <= total; ++i) {
        const QString path = folder() + QStringLiteral("/p%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        // Hard links give thousands of picture paths that really exist while the image is encoded
        // and stored once. The names are padded to five digits.
        ASSERT_EQ(::link(QFile::encodeName(first).constData(), QFile::encodeName(path).constData()), 0);
        pictures << path;
    }
    QByteArray text = (gone + "|0\r\n").toUtf8();
    // The marks alternate, 0 for the even positions and 1 for the odd, so a line that slipped by
    // one place would show up as a wrong mark.
    for (int i = 0; i < pictures.size(); ++i) text += (pictures[i] + (i % 2 ? "|1\r\n" : "|0\r\n")).toUtf8();
    text += "*interval=700\r\n";
    const QString ssf = Write(QStringLiteral("big.ssf"), text);
    GLB_slide_show_file = ssf;
    GLB_ssf_named_by_user = true;
    // Three answers in the order of the questions: leave to drop gone.jpg, the same for the
    // others, and the notice that the list is full. The notice is therefore message number 2,
    // counted from 0.
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerMessage(platform::Answer::Yes);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Run_slide_show_file();
    EXPECT_EQ(world.dialogs->messages().value(2), QStringLiteral("Too many files, only the first 10,000 will be shown."));
    EXPECT_EQ(GLB_slide_count, kMaxSlides);
    QStringList expected;
    for (int i = 0; i < pictures.size(); ++i) expected << pictures[i] + (i % 2 ? "|1" : "|0");
    const QStringList rewritten = Read_text_file_lines(ssf);
    // The first rewrite has no key lines, so its length is exactly the number of pictures kept.
    ASSERT_EQ(rewritten.size(), total) << "only the missing picture is dropped";
    EXPECT_TRUE(rewritten == expected) << "every picture kept, in order, with its mark";

    form_fs* w = Shown();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, Qt::Key_Escape);
    const QStringList lines = Read_text_file_lines(ssf);
    // Escape writes the file a second time, now with five key lines. They come after all the
    // pictures, including those that were not in the list, so the resume index stands at position
    // total.
    ASSERT_EQ(lines.size(), total + 5);
    EXPECT_EQ(lines.mid(kMaxSlides, 3), expected.mid(kMaxSlides)) << "the pictures past the list follow it";
    EXPECT_EQ(lines.value(total), QStringLiteral("*index_of_last_slide_viewed=1"));
    EXPECT_TRUE(world.dialogs->allAnswered());
}

TEST_F(SlideShowFileTest, EverySlideSeenStartsAtTheFirstAndAFileWithoutPicturesShowsItsFolder) {
    const QString a = Make_picture(QStringLiteral("a.jpg"), 100, 80), b = Make_picture(QStringLiteral("b.jpg"), 100, 80);
    GLB_slide_show_file = Write(QStringLiteral("pics/seen.ssf"), (a + "|1\r\n" + b + "|1\r\n").toUtf8());
    Run_slide_show_file();
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->fs_path, a);
    // The first show's windows are put away and the list emptied, so that Shown() below cannot
    // return the old window.
    slide_show_window_module::reset();
    GLB_fs_windows.clear();
    // Only key lines: the folder of the file becomes the show.
    GLB_slide_show_file = Write(QStringLiteral("pics/keys.ssf"), "*interval=100\r\n");
    world.dialogs->answerMessage(platform::Answer::Ok);  // the main panel is not in this version yet
    Run_slide_show_file();
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(GLB_slide_count, 2);
    // The show now runs from the generated list in the temporary folder, and the flag is off, so
    // keys.ssf no longer stands as the file of the running show.
    EXPECT_EQ(GLB_slide_show_file, GLB_tmp_pic + QStringLiteral("/_slideshow.ssf"));
    EXPECT_FALSE(GLB_ssf_named_by_user);
}

TEST_F(SlideShowFileTest, FolderShowAsksAboutSubfoldersAndSortsStably) {
    const QString f = folder();
    for (const char* n : {"b.jpg", "C.jpg", "a.JPG", "notes.txt"}) {
        if (QString::fromLatin1(n).endsWith(QLatin1String(".txt"))) QFile(f + "/" + n).open(QIODevice::WriteOnly);
        else Make_picture(QString::fromLatin1(n), 40, 30);
    }
    QDir().mkpath(f + "/x.y");  // a dotted folder does not count
    // The second argument asks for the list only. The folder is given with a closing slash here
    // and without one further down; both forms must work.
    Build_slide_show_from_folder(f + QLatin1Char('/'), true);
    EXPECT_TRUE(world.dialogs->prompts.empty()) << "no subfolder question in list-only mode or without subfolders";
    QStringList got;
    // The slide paths are numbered from 1, and GLB_slide_count is the last one in use.
    for (int i = 1; i <= GLB_slide_count; ++i) got << File_name_of_path(GLB_slide_paths[i]);
    EXPECT_EQ(got, (QStringList{"a.JPG", "b.jpg", "C.jpg"})) << "by path, case ignored, names as on disk";
    EXPECT_EQ(GLB_slide_show_file, GLB_tmp_pic + QStringLiteral("/_slideshow.ssf"));
    EXPECT_EQ(Read_text_file_lines(GLB_slide_show_file).size(), 3);
    EXPECT_EQ(Shown(), nullptr) << "list-only starts no show";

    // A subfolder: Yes takes its pictures after the folder's own; sorted descending.
    QDir().mkpath(f + "/deeper/deepest");
    ASSERT_TRUE(Quarters(40, 30).save(f + "/deeper/deepest/z.jpg"));
    ASSERT_TRUE(Quarters(40, 30).save(f + "/deeper/m.jpg"));
    std::vector<QString> walked;
    Walk_folder_tree(f, QString(), [&](const QString& p) { walked.push_back(File_name_of_path(p)); }, [] { return true; });
    EXPECT_EQ(walked, (std::vector<QString>{"a.JPG", "b.jpg", "C.jpg", "m.jpg", "z.jpg"})) << "level by level";
    walked.clear();
    // Neither m.jpg nor z.jpg contains the filter text in its own name; both are found because the
    // folder "deeper" is in their path, whatever the case.
    Walk_folder_tree(f, QStringLiteral("DEEPER"), [&](const QString& p) { walked.push_back(File_name_of_path(p)); }, [] { return true; });
    EXPECT_EQ(walked.size(), 2u) << "the filter matches folder names too";

    GLB_sort_descending = true;
    world.dialogs->answerMessage(platform::Answer::Yes);
    Build_slide_show_from_folder(f, false);
    EXPECT_EQ(world.dialogs->messages().value(0), QStringLiteral("Do you want to include files in subfolders?"));
    EXPECT_EQ(GLB_slide_count, 5);
    // Descending order compares full paths: "deeper/m.jpg" comes before "deeper/deepest/z.jpg"
    // because m is greater than d, and both come before C.jpg, b.jpg and a.JPG. By file name alone
    // z.jpg would be first.
    EXPECT_EQ(File_name_of_path(GLB_slide_paths[1]), QStringLiteral("m.jpg")) << "by the whole path";
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_slide_show_dir")), f);
}

// A folder holding pictures named in another system's encoding (not UTF-8):
// a slide show or the thumbnails of the folder say how many were left out
// and why, instead of showing fewer pictures without a word; stepping from a
// picture window to its neighbours says nothing.
TEST_F(SlideShowFileTest, PicturesWhoseNamesAreNotUtf8AreLeftOutWithAMessage) {
    const QString f = folder();
    Make_picture(QStringLiteral("a.jpg"), 40, 30);
    // The names are put together as bytes, because a lone E9 is not valid UTF-8 and a QString path
    // would not be written to disk as that byte. For the same reason the files are made with fopen
    // and removed with std::remove.
    const QByteArray raw = QFile::encodeName(f);
    const QByteArray unspellable[] = {raw + "/\xe9t\xe9.jpg", raw + "/caf\xe9.JPG"};
    for (const QByteArray& name : unspellable) {
        FILE* file = std::fopen(name.constData(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    const QString told = QStringLiteral("2 pictures of the folder have names that are not valid text (UTF-8) and are "
                                        "left out; rename them first.");

    Build_slide_show_from_folder(f, true);
    EXPECT_TRUE(world.dialogs->prompts.empty()) << "list-only says nothing";
    EXPECT_EQ(GLB_slide_count, 1);

    world.dialogs->answerMessage(platform::Answer::Ok);
    Build_slide_show_from_folder(f, false);
    EXPECT_EQ(world.dialogs->messages(), QStringList{told});
    EXPECT_EQ(GLB_slide_count, 1);
    ASSERT_NE(Shown(), nullptr);
    slide_show_window_module::reset();

    world.dialogs->answerMessage(platform::Answer::Ok);
    Build_thumbnail_list(f);
    // Messages pile up over the test, so the one from the thumbnail list is the second.
    EXPECT_EQ(world.dialogs->messages().value(1), told);
    EXPECT_EQ(GLB_tn_list, QStringList{f + QStringLiteral("/a.jpg")});
    for (const QByteArray& name : unspellable) std::remove(name.constData());
}

// The same in the subfolders of a show that takes them: a subfolder named in
// another encoding cannot be opened, so it is left out with its pictures,
// and the user is told, as for the pictures themselves.
TEST_F(SlideShowFileTest, SubfoldersAndPicturesWhoseNamesAreNotUtf8AreLeftOutWithAMessage) {
    const QString f = folder();
    Make_picture(QStringLiteral("a.jpg"), 40, 30);
    QDir().mkpath(f + "/sub");
    ASSERT_TRUE(Quarters(40, 30).save(f + "/sub/b.jpg"));
    const QByteArray raw = QFile::encodeName(f);
    // Parents come before their children, as mkdir makes one level at a time. Two folders count as
    // left out; "deeper" does not, since the folder above it is not entered.
    for (const QByteArray& folder_name : {raw + "/\xe9t\xe9", raw + "/sub/caf\xe9", raw + "/sub/caf\xe9/deeper"})
        ASSERT_EQ(::mkdir(folder_name.constData(), 0700), 0);
    // Only the third file is counted as a picture with a bad name. The first two have good names
    // but lie inside folders that are left out, so they are covered by the folders' count.
    for (const QByteArray& name : {raw + "/\xe9t\xe9/c.jpg", raw + "/sub/caf\xe9/deeper/d.jpg", raw + "/sub/\xe9.JPG"}) {
        FILE* file = std::fopen(name.constData(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }

    world.dialogs->answerMessage(platform::Answer::Yes);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Build_slide_show_from_folder(f, false);
    EXPECT_EQ(world.dialogs->messages(),
              (QStringList{QStringLiteral("Do you want to include files in subfolders?"),
                           QStringLiteral("1 picture of the folder and its subfolders has a name that is not valid text "
                                          "(UTF-8) and is left out; rename it first.\r\n"
                                          "2 subfolders have names that are not valid text (UTF-8) and are left out "
                                          "with their pictures; rename them first.")}));
    ASSERT_EQ(GLB_slide_count, 2);
    EXPECT_EQ(GLB_slide_paths[1], f + QStringLiteral("/a.jpg"));
    EXPECT_EQ(GLB_slide_paths[2], f + QStringLiteral("/sub/b.jpg"));
    EXPECT_NE(Shown(), nullptr);

    // A tree whose names are all readable says nothing more than the question.
    const QString clean = world.path(QStringLiteral("clean"));
    QDir().mkpath(clean + "/sub");
    ASSERT_TRUE(Quarters(40, 30).save(clean + "/sub/e.jpg"));
    slide_show_window_module::reset();
    // The earlier questions are cleared so that the whole message list can be compared again.
    world.dialogs->prompts.clear();
    world.dialogs->answerMessage(platform::Answer::Yes);
    Build_slide_show_from_folder(clean, false);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Do you want to include files in subfolders?")});
    EXPECT_EQ(GLB_slide_count, 1);
}

TEST_F(SlideShowFileTest, SortsKeepEqualItemsInOrderAndEmptyFoldersSaySo) {
    const QDateTime t(QDate(2026, 1, 1), QTime(12, 0));
    std::vector<FolderPicture> list{{"/b", t}, {"/a", t.addSecs(5)}, {"/c", t}, {"/B", t}};
    // Sorted by time: the three entries of the same moment keep the order b, c, B, and a, five
    // seconds later, goes last.
    Sort_folder_pictures(list, true, false);
    EXPECT_EQ(list[0].path, "/b");
    EXPECT_EQ(list[1].path, "/c");
    EXPECT_EQ(list[2].path, "/B");
    EXPECT_EQ(list[3].path, "/a");
    // Sorted by path from the order the first sort left, b, c, B, a. Because b stood before B, it
    // must still do so.
    Sort_folder_pictures(list, false, false);
    EXPECT_EQ(list[1].path, "/b") << "b and B compare equal and keep their order";
    EXPECT_EQ(list[2].path, "/B");

    QDir().mkpath(world.path(QStringLiteral("empty")));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Build_slide_show_from_folder(world.path(QStringLiteral("empty")), false);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("No pictures found in selected directory.")});
    EXPECT_EQ(Shown(), nullptr);
}

TEST_F(SlideShowFileTest, ThePictureWindowStartsAShowOfItsFolder) {
    const QString a = Make_picture(QStringLiteral("a.jpg"), 100, 80);
    Make_picture(QStringLiteral("b.jpg"), 100, 80);
    form_nf* nf = Open(a);
    ASSERT_NE(nf, nullptr);
    QTest::keyClick(nf, 's');
    ASSERT_NE(Shown(), nullptr);
    // No answer was queued, so the show of this folder, which has no subfolders, starts without a
    // question.
    EXPECT_EQ(GLB_slide_count, 2);
}

}  // namespace
