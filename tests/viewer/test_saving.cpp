// Saving what a picture window shows as JPEG: the dialog and its extension
// check, crops at original and resized resolution, the confirmation, the
// backup and its restore, the offer to send a .gif/.bmp of the same name to
// the Trash.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTest>

#include "store/session.h"
#include "tests/library/trash.h"
#include "tests/support/picture_samples.h"
#include "tests/viewer/viewer_world.h"
#include "viewer/picture_file.h"

using namespace viewer_test;

namespace {
using trash_test::Bytes;
using trash_test::Trashed_copy_of;

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}
}  // namespace

class SavingTest : public ViewerTest {
protected:
    // A 400 x 300 picture dragged so that its bottom-right quarter fills a
    // window of 200 x 150 pixels.
    form_nf* Cropped_window(const QString& name) {
        form_nf* w = Open(Make_picture(name, 400, 300));
        if (!w) return nullptr;
        QTest::keyClick(w, 'c');
        QTest::mousePress(w->Imagex, Qt::LeftButton, {}, QPoint(300, 200));
        QTest::mouseMove(w->Imagex, QPoint(100, 50));
        QTest::mouseRelease(w->Imagex, Qt::LeftButton, {}, QPoint(300, 200));
        w->resize(200, 150);
        return w;
    }
};

TEST_F(SavingTest, CropAtOriginalResolutionKeepsTheShownPartAtFullDetail) {
    form_nf* w = Cropped_window(QStringLiteral("crop.jpg"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Picture(w).topLeft(), QPoint(-200, -150));
    const QString target = folder() + QStringLiteral("/part.jpg");
    world.dialogs->answerSaveFile(target);
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::keyClick(w, 'j');
    EXPECT_EQ(world.dialogs->prompts.front().title, QStringLiteral("Save image in JPEG format with original resolution"));
    EXPECT_EQ(world.dialogs->messages(), QStringList{"Do you want to keep the new picture?"});
    const QImage saved(target);
    ASSERT_EQ(saved.size(), QSize(200, 150));
    EXPECT_TRUE(Near(saved.pixelColor(10, 10), Qt::white));
    EXPECT_TRUE(Near(saved.pixelColor(190, 140), Qt::white));
    // The saved picture opens in place of the altered one; the original is untouched.
    EXPECT_EQ(GLB_nf_windows, QStringLiteral("|0003"));
    EXPECT_EQ(Newest_picture_window()->nf_path, target);
    EXPECT_EQ(QImage(folder() + QStringLiteral("/crop.jpg")).size(), QSize(400, 300));
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_saved_file")), target);
    EXPECT_TRUE(QFileInfo::exists(Backup_path_of(folder() + QStringLiteral("/crop.jpg"))));
}

TEST_F(SavingTest, ResizedResolutionSavesTheWindowsInsideWithItsMargins) {
    form_nf* w = Open(Make_picture(QStringLiteral("m.jpg"), 400, 300));
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, 'c');
    QTest::mousePress(w->Imagex, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(w->Imagex, QPoint(200, 100));
    QTest::mouseRelease(w->Imagex, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_EQ(Picture(w).topLeft(), QPoint(100, 0));
    const QString target = folder() + QStringLiteral("/resized.jpg");
    world.dialogs->answerSaveFile(target);
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::keyClick(w, 'r');
    const QImage saved(target);
    ASSERT_EQ(saved.size(), QSize(400, 300));
    EXPECT_TRUE(Near(saved.pixelColor(50, 50), Qt::black)) << "the margin in the background colour";
    EXPECT_TRUE(Near(saved.pixelColor(150, 50), Qt::red));
    EXPECT_TRUE(Near(saved.pixelColor(150, 250), Qt::blue));
    EXPECT_TRUE(Near(saved.pixelColor(350, 250), Qt::white));
}

// The GIF and BMP of the new picture's name are offered for deletion, No
// being the default; a deleted one goes to the desktop's Trash, as any
// deleted picture.
TEST_F(SavingTest, OnlyJpgNamesAreAcceptedAndSiblingsAreOfferedForDeletion) {
    form_nf* w = Open(Make_picture(QStringLiteral("beach.jpg"), 120, 80));
    ASSERT_NE(w, nullptr);
    const QString gif = folder() + QStringLiteral("/BEACH.gif"), bmp = folder() + QStringLiteral("/BEACH.bmp");
    Write(gif, "the GIF");
    Write(bmp, "the BMP");
    world.dialogs->answerSaveFile(folder() + QStringLiteral("/beach.png"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerSaveFile(folder() + QStringLiteral("/BEACH.JPG"));
    world.dialogs->answerMessage(platform::Answer::Yes);  // keep the new picture
    world.dialogs->answerMessage(platform::Answer::Yes);  // delete BEACH.gif
    world.dialogs->answerMessage(platform::Answer::No);   // keep BEACH.bmp
    w->m_save_in_jpeg_format->trigger();
    const QStringList messages = world.dialogs->messages();
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages[0], QStringLiteral("File extension cannot be different than '.JPG'. (") + folder() +
                               QStringLiteral("/beach.png)"));
    EXPECT_EQ(messages[2], QStringLiteral("Do you want to delete file ") + gif + QLatin1Char('?'));
    EXPECT_EQ(messages[3], QStringLiteral("Do you want to delete file ") + bmp + QLatin1Char('?'));
    for (const auto& prompt : world.dialogs->prompts) {
        if (prompt.text.startsWith(QStringLiteral("Do you want to delete file "))) {
            EXPECT_EQ(prompt.defaultButton, 2) << "No is the default of " << prompt.text.toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(gif));
    EXPECT_EQ(Bytes(Trashed_copy_of(gif)), QByteArray("the GIF")) << "the GIF can be had back from the Trash";
    EXPECT_EQ(Bytes(bmp), QByteArray("the BMP"));
    EXPECT_EQ(QImage(folder() + QStringLiteral("/BEACH.JPG")).size(), QSize(120, 80));
}

// Without a Trash nothing would keep the GIF: it stays where it is, the
// message says why, and the BMP is still offered.
TEST_F(SavingTest, ASiblingTheTrashCannotTakeStaysWithTheReason) {
    form_nf* w = Open(Make_picture(QStringLiteral("dune.jpg"), 120, 80));
    ASSERT_NE(w, nullptr);
    const QString gif = folder() + QStringLiteral("/dune.gif"), bmp = folder() + QStringLiteral("/dune.bmp");
    Write(gif, "the GIF");
    Write(bmp, "the BMP");
    const QString blocked = world.path(QStringLiteral("not-a-folder"));
    Write(blocked, "");
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocked));
    world.dialogs->answerSaveFile(folder() + QStringLiteral("/dune.jpg"));
    world.dialogs->answerMessage(platform::Answer::Yes);  // replace dune.jpg
    world.dialogs->answerMessage(platform::Answer::Yes);  // delete dune.gif
    world.dialogs->answerMessage(platform::Answer::Ok);   // the reason
    world.dialogs->answerMessage(platform::Answer::No);   // keep dune.bmp
    w->m_save_in_jpeg_format->trigger();
    const QStringList messages = world.dialogs->messages();
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages[2], QStringLiteral("Error 75 - The Trash cannot take ") + gif + QStringLiteral(": its folder ") +
                               blocked + QStringLiteral("/Trash cannot be made. The picture stays where it is."));
    EXPECT_EQ(messages[3], QStringLiteral("Do you want to delete file ") + bmp + QLatin1Char('?'));
    EXPECT_EQ(Bytes(gif), QByteArray("the GIF"));
    EXPECT_EQ(Bytes(bmp), QByteArray("the BMP"));
    EXPECT_TRUE(GLB_deleted_files.isEmpty());
}

TEST_F(SavingTest, ReplacingTheOwnFileMakesABackupThatRestoreExchanges) {
    const QString path = Make_picture(QStringLiteral("own.jpg"), 400, 300);
    const QByteArray original = Bytes(path);
    form_nf* w = Open(path);
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, 'c');
    QTest::mousePress(w->Imagex, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(w->Imagex, QPoint(100, 50));
    QTest::mouseRelease(w->Imagex, Qt::LeftButton, {}, QPoint(300, 200));
    w->resize(200, 150);

    // No: nothing changes and no backup is made.
    world.dialogs->answerSaveFile(path);
    world.dialogs->answerMessage(platform::Answer::No);
    QTest::keyClick(w, 'j');
    EXPECT_EQ(world.dialogs->messages().back(),
              QStringLiteral("Do you want to replace ") + path + QStringLiteral(" with the new picture?"));
    EXPECT_EQ(Bytes(path), original);
    EXPECT_FALSE(QFileInfo::exists(Backup_path_of(path)));
    EXPECT_EQ(GLB_nf_windows, QStringLiteral("|0001")) << "the window showing the result went away";
    EXPECT_FALSE(Popup_entries(w).contains(QStringLiteral("Restore image as it was before altering (CTL-Z)")));

    // Yes: the file holds the crop, the backup the old picture.
    world.dialogs->answerSaveFile(path);
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::keyClick(w, 'j');
    EXPECT_EQ(QImage(path).size(), QSize(200, 150));
    EXPECT_EQ(Bytes(Backup_path_of(path)), original);
    EXPECT_EQ(Inside(w), QSize(200, 150)) << "the window shows the new file";
    EXPECT_TRUE(Popup_entries(w).contains(QStringLiteral("Restore image as it was before altering (CTL-Z)")));

    // Ctrl+Z brings the old picture back; a second one the alteration.
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(path), original);
    EXPECT_EQ(Inside(w), QSize(400, 300));
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(QImage(path).size(), QSize(200, 150));
}

TEST_F(SavingTest, RestoreRefusesTheBackupOfAnotherPath) {
    // Two pictures of one name in two folders: each has its own backup.
    QDir().mkpath(world.path(QStringLiteral("other")));
    const QString a = Make_picture(QStringLiteral("same.jpg"), 40, 40);
    const QString b = world.path(QStringLiteral("other/same.jpg"));
    ASSERT_TRUE(Quarters(60, 60).save(b));
    Ensure_temp_folder();
    ASSERT_TRUE(QFile::copy(a, Backup_path_of(a)));
    EXPECT_NE(Backup_path_of(a), Backup_path_of(b));
    form_nf* w = Open(b);
    ASSERT_NE(w, nullptr);
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(world.dialogs->messages(), QStringList{"Backup file with same file name not found"});
    EXPECT_EQ(QImage(b).size(), QSize(60, 60));
}

TEST_F(SavingTest, CancelledDialogSavesNothing) {
    form_nf* w = Open(Make_picture(QStringLiteral("c.jpg"), 50, 50));
    ASSERT_NE(w, nullptr);
    world.dialogs->answerSaveFile(QString());
    QTest::keyClick(w, 'j');
    EXPECT_EQ(GLB_nf_windows, QStringLiteral("|0001"));
    EXPECT_TRUE(world.dialogs->messages().isEmpty());
}

// A camera's picture stored on its side with an EXIF orientation "turn 90
// degrees" shows upright, and what is saved from it is upright in its pixels
// and carries no orientation that would turn it again.
TEST_F(SavingTest, ACameraPictureShowsUprightAndSavesUpright) {
    const QString path = folder() + QStringLiteral("/camera.jpg");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(picture_samples::withOrientation(picture_samples::encode(Quarters(120, 80), "jpg"), 6));
    }
    form_nf* w = Open(path);
    ASSERT_NE(w, nullptr);
    const QRect shown = Picture(w);
    EXPECT_GT(shown.height(), shown.width());
    // Turned a quarter clockwise: the stored bottom-left quarter (blue) is on top at the left.
    const QImage onScreen = w->Imagex->grab().toImage();
    EXPECT_TRUE(Near(onScreen.pixelColor(onScreen.width() / 5, onScreen.height() / 5), Qt::blue));
    EXPECT_TRUE(Near(onScreen.pixelColor(onScreen.width() * 4 / 5, onScreen.height() / 5), Qt::red));

    const QString target = folder() + QStringLiteral("/saved.jpg");
    world.dialogs->answerSaveFile(target);
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::keyClick(w, 'j');
    QImageReader reader(target);
    const QImage saved = reader.read();
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(reader.transformation(), QImageIOHandler::TransformationNone);
    EXPECT_GT(saved.height(), saved.width());
    EXPECT_TRUE(Near(saved.pixelColor(saved.width() / 5, saved.height() / 5), Qt::blue));
}

// The new picture cannot be written where the user asked (a folder that is
// gone, a disk that fills up): the message says so, and no window stays that
// bears the target's name as if the picture were there.
TEST_F(SavingTest, AFailedWriteLeavesNoWindowNamedAfterTheTarget) {
    const QString path = Make_picture(QStringLiteral("keep.jpg"), 400, 300);
    const QByteArray original = Bytes(path);
    form_nf* w = Open(path);
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, 'w');
    const QString target = folder() + QStringLiteral("/gone away/keep.jpg");
    world.dialogs->answerSaveFile(target);
    world.dialogs->answerMessage(platform::Answer::Yes);  // keep the new picture
    world.dialogs->answerMessage(platform::Answer::Ok);   // the error
    QTest::keyClick(w, 'r');
    const QStringList messages = world.dialogs->messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].contains(target)) << messages[1].toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(Bytes(path), original);
    EXPECT_EQ(GLB_nf_windows, QStringLiteral("|0001")) << "only the picture's own window is left";
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()) {
            EXPECT_NE(top->windowTitle(), target);
        }
    EXPECT_TRUE(w->isVisible());
}

TEST_F(SavingTest, AStoredQualityThePromptWouldRefuseSavesAtEighty) {
    // The quantisation tables of a saved JPEG: what its quality made of it.
    const auto tables = [](const QString& path) {
        const QByteArray b = Bytes(path);
        const qsizetype at = b.indexOf(QByteArray("\xff\xdb", 2));
        return at < 0 ? QByteArray() : b.mid(at, 4 + 2 * 65);
    };
    const QString source = Make_picture(QStringLiteral("q.jpg"), 160, 120);
    QByteArray at_eighty;
    for (const char* stored : {"80", "-5", "0", "5", "100", "500", "1e300", "abc"}) {
        SCOPED_TRACE(stored);
        GLB_jpeg_quality = 0;  // as at the first picture window of a run
        Scrivi_parametro_in_registro(QStringLiteral("jpeg_quality"), QString::fromLatin1(stored));
        form_nf* w = Open(source);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->m_change_jpg_quality->text(), QStringLiteral("Change quality of saved JPEG pictures (now 80)"));
        EXPECT_EQ(Parametro_da_registro(QStringLiteral("jpeg_quality")), QStringLiteral("80"));
        const QString target = folder() + QStringLiteral("/q%1.jpg").arg(QString::fromLatin1(stored));
        world.dialogs->answerSaveFile(target);
        world.dialogs->answerMessage(platform::Answer::Yes);
        w->m_save_in_jpeg_format->trigger();
        ASSERT_TRUE(QFileInfo::exists(target));
        if (at_eighty.isEmpty()) at_eighty = tables(target);
        EXPECT_EQ(tables(target), at_eighty);
        Close_picture_windows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
