// The viewer's state: open lists, counters, the temporary folder, the end of
// the viewer and the road by which pictures are opened.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "tests/viewer/viewer_world.h"

using namespace viewer_test;

using ViewerStateTest = ViewerTest;

// These tests drive the viewer through its free functions and compare the globals left behind,
// such as GLB_tmp_pic, GLB_nf_windows and GLB_nf_count. The count in startup_hooks shows whether
// the viewer has ended, and the fixture resets the hooks before each test so that exact numbers
// can be expected.
TEST_F(ViewerStateTest, TemporaryFolderIsPrivateAndTheEndRemovesOnlyIt) {
    Ensure_temp_folder();
    const QString first = GLB_tmp_pic;
    ASSERT_TRUE(QFileInfo(first).isDir());
    EXPECT_EQ(QFileInfo(first).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions{});
    // A second call must keep the folder already made, since files may have been written under its
    // path.
    Ensure_temp_folder();
    EXPECT_EQ(GLB_tmp_pic, first);
    // A file inside makes the end remove a folder that is not empty.
    QFile(first + QStringLiteral("/x.jpg")).open(QIODevice::WriteOnly);
    const QString picture = Make_picture(QStringLiteral("keep.jpg"), 10, 10);
    End_viewer();
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(picture));
    EXPECT_EQ(startup_hooks::ended_count, 1);
}

TEST_F(ViewerStateTest, EmptyOrQuotedPathsAndSlots) {
    const QString path = Make_picture(QStringLiteral("one.jpg"), 40, 30);
    EXPECT_EQ(Open(QString()), nullptr);
    EXPECT_EQ(Open(QStringLiteral("\"\"")), nullptr);
    form_nf* a = Open(QLatin1Char('"') + path + QLatin1Char('"'));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("one.jpg"));
    form_nf* b = Open(path);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GLB_nf_windows, QStringLiteral("|0001|0002"));
    a->close();
    // Closing a window takes out its own entry alone and leaves the other slot's number as it was.
    EXPECT_EQ(GLB_nf_windows, QStringLiteral("|0002"));
    EXPECT_EQ(startup_hooks::ended_count, 0) << "another window is open";
    // Slots are not given out again.
    form_nf* c = Open(path);
    ASSERT_NE(c, nullptr);
    // One window has closed, yet the count goes from 2 to 3: it follows slots given out, not
    // windows still open.
    EXPECT_EQ(GLB_nf_count, 3);
    Close_picture_windows();
    EXPECT_TRUE(GLB_nf_windows.isEmpty());
    EXPECT_EQ(startup_hooks::ended_count, 1) << "the last window closed ends the viewer";
}

TEST_F(ViewerStateTest, SlideShowAndThumbnailFilesSayTheyAreNotThereYet) {
    // One answer is queued for each of the two messages, before the calls that show them.
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Run_slide_show_file();
    Reload_thumbnail_sheet();
    ASSERT_EQ(world.dialogs->messages().size(), 2);
    EXPECT_TRUE(world.dialogs->messages().at(0).contains(QLatin1String("not available in this version yet")));
    EXPECT_TRUE(world.dialogs->messages().at(1).contains(QLatin1String("not available in this version yet")));
}
