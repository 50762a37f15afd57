// The picture window: opening and sizing, keys and commands, dragging,
// size operations, neighbours.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "platform/forms.h"
#include "store/session.h"
#include "tests/library/trash.h"
#include "tests/viewer/viewer_world.h"
#include "viewer/picture_file.h"
#include "viewer/slide_show_window.h"

using namespace viewer_test;

using PictureWindowTest = ViewerTest;

TEST_F(PictureWindowTest, SmallPictureOpensAtItsNaturalSizeCentred) {
    form_nf* w = Open(Make_picture(QStringLiteral("Small.JPG"), 400, 300));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // The frame adds 8 pixels to the width and 27 to the height, so the whole window is 408 x 327.
    // That puts it at (1024 - 408) / 2 = 308 and (738 - 327) / 2 = 205.5, expected as 206.
    EXPECT_EQ(Inside(w), QSize(400, 300));
    EXPECT_EQ(Picture(w), QRect(0, 0, 400, 300));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("small.jpg"));
    // Centred in the usable screen of 1024 x 738 pixels: (6120 x 4905 twips).
    EXPECT_EQ(w->pos(), QPoint(308, 206));
    // Opening a picture also has effects outside the window: its full path becomes the stored last
    // picture and the text on the clipboard.
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_picture_file")), w->nf_path);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), w->nf_path);
    // The first window of a run stores the default quality.
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("jpeg_quality")), QStringLiteral("80"));
    EXPECT_TRUE(Popup_entries(w).contains(QStringLiteral("Change quality of saved JPEG pictures (now 80)")));
    EXPECT_TRUE(Popup_entries(w).contains(QStringLiteral("Original resolution 400 x 300 (/)")));
}

TEST_F(PictureWindowTest, LargePicturesAreFittedToTheScreenKeepingTheirProportions) {
    struct Case {
        int w, h;
    };
    // The shapes hit different limits. Inside the frame 1016 x 711 pixels are usable, so 600 x
    // 1500 is bound by the height, while 3000 x 2000 and 2400 x 500 are bound by the width.
    for (const Case& c : {Case{600, 1500}, {3000, 2000}, {2400, 500}}) {
        SCOPED_TRACE(c.w);
        form_nf* w = Open(Make_picture(QStringLiteral("big%1.jpg").arg(c.w), c.w, c.h));
        ASSERT_NE(w, nullptr);
        const QRect pic = Picture(w);
        EXPECT_LE(Inside(w).width() + 8, 1024);
        EXPECT_LE(Inside(w).height() + 27, 738);
        // Width and height are whole pixels, so the ratio can only be met approximately.
        EXPECT_NEAR(double(pic.width()) / pic.height(), double(c.w) / c.h, 0.02);
        // Only the start of the ratio is compared: each picture is reduced, so it is below 1, but
        // its digits differ from case to case.
        EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("big%1.jpg - Res. ratio 0.").arg(c.w)))
            << w->windowTitle().toStdString();
        EXPECT_TRUE(Popup_entries(w).contains(
            QStringLiteral("Save altered image (with resized resolution) in JPEG format as... (R)")));
    }
    // A tall picture fills the usable height.
    form_nf* tall = Open(folder() + QStringLiteral("/big600.jpg"));
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(Inside(tall).height(), 738 - 27);
}

TEST_F(PictureWindowTest, PopupOffersTheSavesThatFitWhatIsShown) {
    const QString gif = folder() + QStringLiteral("/pic.gif");
    // Qt normally has no GIF writer, in which case the first save returns false and BMP data is
    // written under the same .gif name.
    ASSERT_TRUE(Quarters(300, 200).save(gif, "GIF") || Quarters(300, 200).save(gif, "BMP"));
    form_nf* w = Open(gif);
    ASSERT_NE(w, nullptr);
    QStringList entries = Popup_entries(w);
    // A picture that is shown whole at its natural size has nothing altered to save, so only the
    // plain conversion to JPEG is offered.
    EXPECT_TRUE(entries.contains(QStringLiteral("Save image in JPEG format")));
    EXPECT_FALSE(entries.contains(QStringLiteral("Save altered image (with original resolution) in JPEG format as... (J)")));
    EXPECT_FALSE(entries.contains(QStringLiteral("Save altered image (with resized resolution) in JPEG format as... (R)")));
    EXPECT_TRUE(entries.contains(QStringLiteral("Veltrano Zedozada Organizer main window")));
    // Dragged in drag mode: the altered picture can be saved.
    QTest::keyClick(w, 'c');
    QTest::keyClick(w, Qt::Key_Right);
    entries = Popup_entries(w);
    EXPECT_FALSE(entries.contains(QStringLiteral("Save altered image (with original resolution) in JPEG format as... (J)")))
        << "a key move is not a crop until the mouse drops it or the window is resized";
    // In drag mode a resize leaves the picture at its size, so a window of 250 x 150 cuts a 300 x
    // 200 picture. From then on it counts as cropped, and the altered save takes the place of the
    // plain one.
    w->resize(250, 150);
    entries = Popup_entries(w);
    EXPECT_FALSE(entries.contains(QStringLiteral("Save image in JPEG format")));
    EXPECT_TRUE(entries.contains(QStringLiteral("Save altered image (with original resolution) in JPEG format as... (J)")));
}

TEST_F(PictureWindowTest, ArrowKeysMoveThePictureOnlyWhenItDoesNotFit) {
    form_nf* w = Open(Make_picture(QStringLiteral("a.jpg"), 400, 300));
    ASSERT_NE(w, nullptr);
    // Outside drag mode a picture that fits has nowhere to move, and the caption must not start to
    // show a position either.
    QTest::keyClick(w, Qt::Key_Right);
    EXPECT_EQ(Picture(w).topLeft(), QPoint(0, 0));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("a.jpg"));

    // Drag mode: 1 pixel, then 6 pixels per key while they come fast.
    QTest::keyClick(w, 'C');
    EXPECT_EQ(w->windowTitle(), QStringLiteral("a.jpg (0, 0)"));
    // The viewer measures the gap between keys on the test's own clock, which moves only when told
    // to. A whole second makes the next key a slow one, with a step of 1 pixel.
    world.clock->advanceMs(1000);
    QTest::keyClick(w, Qt::Key_Right);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("a.jpg (-1, 0)"));
    // No time has passed since the last key, so this one is fast: -1 - 6 = -7.
    QTest::keyClick(w, Qt::Key_Right);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("a.jpg (-7, 0)"));
    world.clock->advanceMs(1000);
    QTest::keyClick(w, Qt::Key_Down);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("a.jpg (-7, -1)"));
    world.clock->advanceMs(1000);
    // The page step is 20 pixels, from -1 to -21, and the horizontal offset stays as it was.
    QTest::keyClick(w, Qt::Key_PageDown);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("a.jpg (-7, -21)")) << "Page Down moves the picture up in drag mode";
    // Shift with the arrows resizes the window by 3 pixels while keys come
    // fast (the Shift key itself is one); the picture keeps its size.
    world.clock->advanceMs(1000);
    const QSize before = Inside(w);
    QTest::keyClick(w, Qt::Key_Left, Qt::ShiftModifier);
    // Only the width changes with the left arrow; the height must stay exactly as it was.
    EXPECT_EQ(Inside(w), before - QSize(3, 0));
    EXPECT_EQ(Picture(w).size(), QSize(400, 300));
    // Resizing in drag mode is what turns the shifted picture into a crop, so the entry appears
    // now and not after the moves above.
    EXPECT_TRUE(Popup_entries(w).contains(
        QStringLiteral("Save altered image (with original resolution) in JPEG format as... (J)")));
}

TEST_F(PictureWindowTest, SizeOperations) {
    const QString path = Make_picture(QStringLiteral("Holiday.JPG"), 3000, 2000);
    form_nf* w = Open(path);
    ASSERT_NE(w, nullptr);
    // The web size of a 3:2 picture is 792 x 528, and the window shrinks with it so that no
    // background is left around the picture.
    QTest::keyClick(w, 'w');
    EXPECT_EQ(Picture(w).size(), QSize(792, 528));
    EXPECT_EQ(Inside(w), QSize(792, 528));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("holiday.jpg (792x528)"));

    // Zoom in: the window grows by a twentieth while it is below the screen.
    QTest::keyClick(w, '+');
    // The twentieth is taken of the outer width: 792 + 8 = 800 grows to 840, which leaves 832
    // inside the frame.
    EXPECT_NEAR(Inside(w).width(), (792 + 8) * 1.05 - 8, 2);
    EXPECT_NEAR(double(Picture(w).width()) / Picture(w).height(), 1.5, 0.01);
    // ... and zoom out shrinks it again.
    QTest::keyClick(w, '-');
    // Growing and shrinking by a twentieth are not exact opposites: a twentieth off 840 leaves
    // 798, or 790 inside. Hence the tolerance.
    EXPECT_NEAR(Inside(w).width(), 792, 3);

    // Original resolution: the whole screen, the picture centred, drag mode on.
    QTest::keyClick(w, '/');
    EXPECT_EQ(Picture(w).size(), QSize(3000, 2000));
    // 3000 pixels are wider than the screen, so a centred picture has to start left of the
    // window's edge.
    EXPECT_LT(Picture(w).left(), 0);
    EXPECT_TRUE(w->m_allow_cropping->isChecked());

    // Zoom has bounds: it stops growing and the window stays whole.
    QTest::keyClick(w, 'c');
    // Sixty steps of a twentieth would multiply the width by about 18.7, enough to run into the
    // limit of 16 times the natural width. The extra pixel in the check allows for rounding.
    for (int i = 0; i < 60; ++i) QTest::keyClick(w, '+');
    EXPECT_LE(Picture(w).width(), 16 * 3000 + 1);
    // Many more steps than are needed to reach the lower bound. Without one, the outer width would
    // fall below the 8 pixels of the frame and the inside would become negative.
    for (int i = 0; i < 200; ++i) QTest::keyClick(w, '-');
    EXPECT_GE(Inside(w).width(), 1);
    EXPECT_GT(Picture(w).width(), 0);

    // '*' spans the usable screen.
    QTest::keyClick(w, '*');
    EXPECT_EQ(Inside(w).width() + 8, 1024);
}

TEST_F(PictureWindowTest, QualityPromptAcceptsTenToNinetyNine) {
    form_nf* w = Open(Make_picture(QStringLiteral("q.jpg"), 100, 100));
    ASSERT_NE(w, nullptr);
    // The dialogs run inside trigger(), so all answers are queued beforehand in the order they are
    // used. Each refused value takes one Ok for its message and then the prompt comes again; 99
    // ends the loop.
    world.dialogs->answerInput(QStringLiteral("9"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerInput(QStringLiteral("100"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerInput(QStringLiteral("abc"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerInput(QStringLiteral("99"));
    w->m_change_jpg_quality->trigger();
    EXPECT_EQ(world.dialogs->messages(),
              (QStringList{"Invalid value: 9", "Invalid value: 100", "Invalid value: abc"}));
    EXPECT_EQ(world.dialogs->prompts.front().title, QStringLiteral("Set new JPEG quality"));
    EXPECT_EQ(world.dialogs->prompts.front().text, QStringLiteral("New quality (min=10, max=99, suggested=80)?"));
    EXPECT_EQ(world.dialogs->prompts.front().defaultValue, QStringLiteral("80"));
    // An accepted value goes to the registry and into the menu text at once, without the window
    // being reopened.
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("jpeg_quality")), QStringLiteral("99"));
    EXPECT_EQ(w->m_change_jpg_quality->text(), QStringLiteral("Change quality of saved JPEG pictures (now 99)"));
    // Cancel changes nothing.
    world.dialogs->answerInput(QString());
    w->m_change_jpg_quality->trigger();
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("jpeg_quality")), QStringLiteral("99"));
    // The quality is held twice, in the registry and in this global, and a cancelled prompt must
    // leave both alone.
    EXPECT_EQ(GLB_jpeg_quality, 99);
    // 10 is accepted too.
    world.dialogs->answerInput(QStringLiteral("10"));
    w->m_change_jpg_quality->trigger();
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("jpeg_quality")), QStringLiteral("10"));
}

TEST_F(PictureWindowTest, NeighboursOfTheFolderInTheirOrder) {
    Make_picture(QStringLiteral("a.jpg"), 40, 30);
    Make_picture(QStringLiteral("B.jpg"), 41, 30);
    const QString c = Make_picture(QStringLiteral("c.jpg"), 42, 30);
    form_nf* w = Open(c);
    ASSERT_NE(w, nullptr);
    // The order ignores case: a, B, c. With a case-sensitive order B would come first. The list is
    // a ring, so the step after c, the last one, leads to a.
    QTest::keyClick(w, Qt::Key_PageDown);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("a.jpg"));
    EXPECT_EQ(GLB_nf_windows, QStringLiteral("|0001")) << "stepping reloads the same window";
    // Backwards the ring closes as well: the first step goes from a to c, the second from c to b.
    QTest::keyClick(w, Qt::Key_PageUp);
    QTest::keyClick(w, Qt::Key_PageUp);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("b.jpg"));
    // The window keeps its own list: a new picture is not seen.
    Make_picture(QStringLiteral("bb.jpg"), 43, 30);
    // bb.jpg would sort between B.jpg and c.jpg, so a list read afresh would stop there instead of
    // at c.
    QTest::keyClick(w, Qt::Key_PageDown);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("c.jpg"));
    // A window alone in its folder steps onto its own picture.
    QDir().mkpath(world.path(QStringLiteral("alone")));
    const QString alone = world.path(QStringLiteral("alone/x.jpg"));
    ASSERT_TRUE(Quarters(50, 50).save(alone));
    form_nf* other = Open(alone);
    ASSERT_NE(other, nullptr);
    // In a list of one the next picture is the same one, and the step must neither fail nor leave
    // the window empty.
    QTest::keyClick(other, Qt::Key_PageDown);
    EXPECT_EQ(other->windowTitle(), QStringLiteral("x.jpg"));
    EXPECT_EQ(other->nf_path, alone);
}

TEST_F(PictureWindowTest, ChangedFileReloadsOnceWhenTheWindowIsActivated) {
    const QString path = Make_picture(QStringLiteral("w.jpg"), 200, 100);
    form_nf* w = Open(path);
    form_nf* other = Open(Make_picture(QStringLiteral("o.jpg"), 50, 50));
    ASSERT_TRUE(w && other);
    ASSERT_TRUE(Quarters(100, 100).save(path));
    // Qt can set a file's time only while the file is open.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The time is moved a minute ahead so that the file is surely newer than when it was opened,
    // even if both saves fall within the same tick of the file system's clock.
    f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    f.close();
    other->activateWindow();
    // The other window has to be active first, or w would not get a fresh activation.
    // activateWindow() is only a request to the window system, while setActiveWindow() makes the
    // change within Qt.
    QApplication::setActiveWindow(other);
    w->activateWindow();
    QApplication::setActiveWindow(w);
    // The reload may come through the event loop after the activation, so the size is polled
    // rather than read once.
    QTRY_COMPARE(Inside(w), QSize(100, 100));
    // Watching stops after one automatic reload.
    ASSERT_TRUE(Quarters(300, 100).save(path));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Two minutes ahead is later than the first change, so the file is newer once more. That the
    // size stays the same is then due to the ended watching and not to an equal time.
    f.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime);
    f.close();
    QApplication::setActiveWindow(other);
    QApplication::setActiveWindow(w);
    // A reload that was wrongly queued gets its chance to run here, before the size is checked.
    QApplication::processEvents();
    EXPECT_EQ(Inside(w), QSize(100, 100));
}

TEST_F(PictureWindowTest, DeleteAsksThenMovesTheFileAwayAndCloses) {
    const QString path = Make_picture(QStringLiteral("gone.jpg"), 60, 60);
    const QByteArray bytes = trash_test::Bytes(path);
    form_nf* w = Open(path);
    ASSERT_NE(w, nullptr);
    // Cancel must leave the file on disk and the window open, since the same window receives the
    // second Delete below.
    world.dialogs->answerMessage(platform::Answer::Cancel);
    QTest::keyClick(w, Qt::Key_Delete);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(world.dialogs->prompts.back().title, QStringLiteral("Deleting last picture"));
    EXPECT_EQ(world.dialogs->prompts.back().defaultButton, 2);
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(w, Qt::Key_Delete);
    EXPECT_FALSE(QFileInfo::exists(path));
    // Deleted files are kept as a list of paths with "|" before each, much like the list of open
    // windows.
    EXPECT_TRUE(GLB_deleted_files.contains(QLatin1Char('|') + path));
    EXPECT_TRUE(GLB_nf_windows.isEmpty());
    // The stored last picture is proposed when another one is opened, so the path of a deleted
    // file is cleared.
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_picture_file")), QString());
    // This was the only window, so closing it ends the program, exactly once.
    EXPECT_EQ(startup_hooks::ended_count, 1);
}

TEST_F(PictureWindowTest, RenameKeepsTheExtensionAndNeverOverwrites) {
    const QString path = Make_picture(QStringLiteral("old.jpg"), 60, 60);
    const QString taken = Make_picture(QStringLiteral("taken.jpg"), 60, 60);
    form_nf* w = Open(path);
    ASSERT_NE(w, nullptr);
    // Both answers are used up by the single key press below: each is refused with a message, and
    // the prompt is shown again. The first changes the type of the file, the second would move it
    // to another folder.
    for (const char* answer : {"new.gif", "sub/new.jpg"}) {
        world.dialogs->answerInput(QString::fromLatin1(answer));
        world.dialogs->answerMessage(platform::Answer::Ok);
    }
    // The extension is compared without regard to case, so .JPG is accepted for .jpg. The file
    // keeps the case as typed; only the caption is in lower case.
    world.dialogs->answerInput(QStringLiteral("New.JPG"));
    QTest::keyClick(w, 'n');
    EXPECT_EQ(world.dialogs->messages(), (QStringList{"File extension cannot be modified", "Invalid file name"}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("new.jpg"));
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/New.JPG")));
    EXPECT_FALSE(QFileInfo::exists(path));

    // The name of an existing file is refused as well. The window must go on pointing to New.JPG,
    // or later commands would act on the other picture.
    world.dialogs->answerInput(QStringLiteral("taken.jpg"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(w, 'N');
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/New.JPG")));
    EXPECT_EQ(QImage(taken).size(), QSize(60, 60));
    EXPECT_EQ(w->nf_path, folder() + QStringLiteral("/New.JPG"));
}

// Blanks typed around the new name are not kept: a name ending "jpg " would
// no longer be a picture to the viewer's lists, nor to the desktop.
TEST_F(PictureWindowTest, BlanksAroundARenameAreNotKept) {
    const QString path = Make_picture(QStringLiteral("old.jpg"), 60, 60);
    form_nf* w = Open(path);
    ASSERT_NE(w, nullptr);
    world.dialogs->answerInput(QStringLiteral("  beach.jpg  "));
    QTest::keyClick(w, 'n');
    // The blanks are removed before the extension is checked; otherwise "jpg  " would be refused
    // as a changed extension.
    EXPECT_TRUE(world.dialogs->messages().isEmpty());
    // The exact listing shows two things at once: the old name is gone and the new one has no
    // blank at its end.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("beach.jpg")});
    EXPECT_EQ(Picture_folder_list(folder()), QStringList{folder() + QStringLiteral("/beach.jpg")});
    EXPECT_EQ(w->windowTitle(), QStringLiteral("beach.jpg"));
}

TEST_F(PictureWindowTest, EditStartsTheEditorWithThePictureAsItsArgument) {
    // The name holds a blank on purpose: the path must reach the editor as one argument, neither
    // split nor quoted.
    form_nf* w = Open(Make_picture(QStringLiteral("e d.jpg"), 60, 60));
    ASSERT_NE(w, nullptr);
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(w, 'e');
    EXPECT_EQ(world.dialogs->messages().value(0),
              QStringLiteral("Picture editor path not assigned. Go to Image Viewer main panel and assign it."));
    const QString editor = folder() + QStringLiteral("/editor");
    // An empty file is enough as the editor, since the test's shell only records the call. The
    // temporary QFile closes it at the end of the statement.
    QFile(editor).open(QIODevice::WriteOnly);
    Scrivi_parametro_in_registro(QStringLiteral("picture_editor"), editor);
    QTest::keyClick(w, 'E');
    // The count covers both key presses, so it also shows that the first one, without an editor
    // set, started nothing.
    ASSERT_EQ(world.shell->calls.size(), 1u);
    EXPECT_EQ(world.shell->calls[0].target, editor);
    EXPECT_EQ(world.shell->calls[0].arguments, QStringList{w->nf_path});
}

TEST_F(PictureWindowTest, CommandsOfLaterWindowsSaySoAndEscapeCloses) {
    form_nf* w = Open(Make_picture(QStringLiteral("x.jpg"), 60, 60));
    ASSERT_NE(w, nullptr);
    // Each of the three keys brings up one message, and each message needs its own answer.
    for (int i = 0; i < 3; ++i) world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(w, 's');
    QTest::keyClick(w, 't');
    QTest::keyClick(w, 'p');
    ASSERT_EQ(world.dialogs->messages().size(), 3);
    for (const QString& m : world.dialogs->messages()) EXPECT_TRUE(m.contains(QLatin1String("not available in this version yet")));
    // The refused commands open no further window and leave this one in its slot.
    EXPECT_EQ(GLB_nf_windows, QStringLiteral("|0001"));
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(GLB_nf_windows.isEmpty());
    EXPECT_EQ(startup_hooks::ended_count, 1);
}

TEST_F(PictureWindowTest, BlackBackgroundShowsThePictureFullScreenAndEscapeEnds) {
    form_nf* w = Open(Make_picture(QStringLiteral("x.jpg"), 60, 60));
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, 'b');
    // The picture changes from one kind of window to the other: its slot leaves this list, and the
    // full-screen window is entered in a list of its own. Closing the picture window here must not
    // end the program.
    EXPECT_TRUE(GLB_nf_windows.isEmpty());
    EXPECT_EQ(GLB_fs_windows, QStringLiteral("|0001"));
    form_fs* fs = Slide_show_window(1);
    ASSERT_NE(fs, nullptr);
    // The full-screen window covers all 768 rows, not just the 738 that picture windows are fitted
    // to.
    EXPECT_EQ(fs->geometry(), QRect(0, 0, 1024, 768));
    QTest::keyClick(fs, Qt::Key_Escape);
    EXPECT_EQ(startup_hooks::ended_count, 1) << "no other window: the program ends";
}

TEST_F(PictureWindowTest, DraggingThePictureWithTheMouse) {
    form_nf* w = Open(Make_picture(QStringLiteral("d.jpg"), 400, 300));
    ASSERT_NE(w, nullptr);
    // Outside drag mode nothing moves.
    QTest::mousePress(w->Imagex, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(w->Imagex, QPoint(130, 100));
    QTest::mouseRelease(w->Imagex, Qt::LeftButton, {}, QPoint(130, 100));
    EXPECT_EQ(Picture(w).topLeft(), QPoint(0, 0));
    // Drag mode brings a mouse that is outside the window to its centre.
    QCursor::setPos(QPoint(1, 1));
    // The window is centred on the screen, so the point (1, 1) lies outside it.
    QTest::keyClick(w, 'c');
    EXPECT_EQ(QCursor::pos(), w->frameGeometry().center());
    QTest::mousePress(w->Imagex, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(w->Imagex, QPoint(130, 100));
    // The positions are relative to the picture, which has itself moved 30 pixels to the right.
    // The same spot on the screen is therefore (100, 100) again; releasing at (130, 100) would
    // stand for another 30 pixels.
    QTest::mouseRelease(w->Imagex, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(Picture(w).topLeft(), QPoint(30, 0));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("d.jpg (30, 0)"));
    // Dropping the picture with the mouse is enough to make it a crop, unlike a move by keys,
    // which needs a resize as well.
    EXPECT_TRUE(Popup_entries(w).contains(
        QStringLiteral("Save altered image (with original resolution) in JPEG format as... (J)")));
    // Back in normal mode the picture keeps its relative place when the window is resized.
    QTest::keyClick(w, 'c');
    w->resize(600, 450);
    // The window becomes 1.5 times as large, from 400 x 300 to 600 x 450, and an offset that
    // scales with it grows from 30 to about 45.
    EXPECT_GT(Picture(w).left(), 30);
}

TEST_F(PictureWindowTest, OpenAnotherPictureBackgroundColourCopiesAndClipboard) {
    // 1500 rows do not fit the screen, so this picture is shown reduced. That makes the natural
    // size distinguishable from the shown one in the checks on the clipboard and the copy.
    const QString first = Make_picture(QStringLiteral("first.jpg"), 900, 1500);
    const QString second = Make_picture(QStringLiteral("second.jpg"), 60, 40);
    form_nf* w = Open(first);
    ASSERT_NE(w, nullptr);

    // Ctrl+C: the picture at its natural resolution, not as it is shown.
    QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(900, 1500));

    // The colour dialog: Cancel keeps everything, a colour is stored for new windows.
    world.dialogs->answerColor(std::nullopt);
    w->m_change_back_color->trigger();
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("pic_back_color")), QString());
    world.dialogs->answerColor(QColor(0, 0, 255));
    w->m_change_back_color->trigger();
    // Blue is stored in the third byte, 255 * 65536 = 16711680. In the order of Qt's own rgb()
    // value, pure blue would end in 255 instead.
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("pic_back_color")), QStringLiteral("16711680"));
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(0, 0, 255));

    // Open another picture without closing this one.
    world.dialogs->answerOpenFile(second);
    w->m_open_another_picture_without_closing_this_one->trigger();
    EXPECT_EQ(world.dialogs->prompts.back().kind, QStringLiteral("open"));
    EXPECT_EQ(world.dialogs->prompts.back().defaultValue, first) << "the last picture is proposed";
    EXPECT_EQ(GLB_nf_windows, QStringLiteral("|0001|0002"));
    form_nf* other = Newest_picture_window();
    ASSERT_NE(other, nullptr);
    // The new window takes its colour from the stored setting, not from the window it was opened
    // from.
    EXPECT_EQ(other->palette().color(QPalette::Window), QColor(0, 0, 255));
    // ... and the one that closes this window; Cancel closes nothing.
    world.dialogs->answerOpenFile(QString());
    other->m_close_this_picture_and_open_another_one->trigger();
    EXPECT_EQ(GLB_nf_windows, QStringLiteral("|0001|0002"));
    world.dialogs->answerOpenFile(first);
    other->m_close_this_picture_and_open_another_one->trigger();
    // The replacement gets a new slot, 3, instead of taking over 2, and the slot of the closed
    // window is gone from the list.
    EXPECT_EQ(GLB_nf_windows, QStringLiteral("|0001|0003"));

    // A: the original file copied under another name.
    const QString copy = folder() + QStringLiteral("/copy.jpg");
    world.dialogs->answerSaveFile(copy);
    QTest::keyClick(w, 'a');
    EXPECT_EQ(QImage(copy).size(), QSize(900, 1500));
    // The target of a copy is remembered under its own key, apart from the last picture opened.
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_saved_as_file")), copy);

    // F5 reloads in the same place.
    w->move(100, 50);
    // The position is read back because the window system may place a window differently from what
    // was asked.
    const QPoint at = w->pos();
    QTest::keyClick(w, Qt::Key_F5);
    EXPECT_EQ(w->pos().x(), at.x());
    EXPECT_EQ(GLB_nf_windows, QStringLiteral("|0001|0003"));
}

TEST_F(PictureWindowTest, MissingOrBrokenFilesOpenAnEmptyWindowWithAMessage) {
    const QString missing = folder() + QStringLiteral("/missing.jpg");
    // The message appears while the window is being opened, so its answer has to be queued before
    // the call.
    world.dialogs->answerMessage(platform::Answer::Ok);
    // New_picture_window() takes no arguments; the file to open is handed over in this global,
    // which must be set first.
    GLB_pic_file = missing;
    GLB_viewer_flag_a = true;
    New_picture_window();
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("File not found ") + missing});
    const QString broken = folder() + QStringLiteral("/broken-x.jpg");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    world.dialogs->answerMessage(platform::Answer::Ok);
    form_nf* w = Open(broken);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(world.dialogs->messages().back().startsWith(QStringLiteral("Error 481 - ")));
    EXPECT_TRUE(w->isVisible());
    // Its keys do no harm; '/' on a picture at its natural size reloads it,
    // which says again that it is no picture.
    world.dialogs->answerMessage(platform::Answer::Ok);
    for (char c : {'+', '-', 'w', '/', '*'}) QTest::keyClick(w, c);
    // One message came from the missing file, one from opening the broken one and one from '/'.
    // The other four keys must add none.
    EXPECT_EQ(world.dialogs->messages().size(), 3);
    // Failing to load does not close a window: both keep their slots.
    EXPECT_EQ(GLB_nf_windows, QStringLiteral("|0001|0002"));
}

TEST_F(PictureWindowTest, EachWindowKeepsTheProportionsOfItsOwnPicture) {
    form_nf* wide = Open(Make_picture(QStringLiteral("wide.jpg"), 600, 200));
    form_nf* tall = Open(Make_picture(QStringLiteral("tall.jpg"), 200, 500));
    ASSERT_TRUE(wide && tall);
    // Dragging the border of the first window after the second opened.
    wide->resize(450, 300);
    // The width of 450 at 3:1 gives a height of 150, and the window gives up its other 150 rows.
    // With the ratio of the tall picture, 0.4, the result would be quite different, so the ratio
    // must not be shared between windows.
    EXPECT_EQ(Picture(wide).size(), QSize(450, 150));
    EXPECT_EQ(Inside(wide), QSize(450, 150));
    QTest::keyClick(wide, 'w');
    // Both pictures are inside the web box of 792 x 544, so each keeps its own size.
    EXPECT_EQ(wide->windowTitle(), QStringLiteral("wide.jpg (600x200)"));
    QTest::keyClick(tall, 'w');
    EXPECT_EQ(tall->windowTitle(), QStringLiteral("tall.jpg (200x500)"));
}

TEST_F(PictureWindowTest, CaptionsShowThePicturesOwnPixelsAtAnyScale) {
    // With a larger font a pixel is fewer twips than 15; sizes are kept in
    // whole twips.
    for (const double scale : {14.2, 13.5, 12.9}) {
        platform::setTwipsPerPixel(scale);
        // The viewer's sizes are worked out from the twips per pixel, so they have to be set up
        // again after each change of scale.
        Init_viewer_sizes();
        // At 14.2 twips, 301 pixels are 4274.2 twips, kept as 4274. Dividing back gives 300.99,
        // which has to be rounded; cutting it off would show 300.
        for (const QSize size : {QSize(410, 300), QSize(301, 211), QSize(90, 17)}) {
            SCOPED_TRACE(QStringLiteral("%1 twips a pixel, %2x%3").arg(scale).arg(size.width()).arg(size.height()).toStdString());
            form_nf* w = Open(Make_picture(QStringLiteral("s.jpg"), size.width(), size.height()));
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->m_original_resolution->text(),
                      QStringLiteral("Original resolution %1 x %2 (/)").arg(size.width()).arg(size.height()));
            QTest::keyClick(w, 'w');  // smaller than the web size: its own size
            EXPECT_EQ(w->windowTitle(), QStringLiteral("s.jpg (%1x%2)").arg(size.width()).arg(size.height()));
            // The next pass writes s.jpg again, perhaps at another scale, so no window from this
            // pass may stay open.
            w->Unload();
        }
    }
    // The scale applies to the whole program, and the other tests count on 15 twips a pixel.
    platform::setTwipsPerPixel(15);
    Init_viewer_sizes();
}
