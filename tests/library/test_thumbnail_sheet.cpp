// The thumbnail sheet: its geometry, its numbered sequences, the drawing pass
// with its interruption and resumption, and its commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMutex>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWaitCondition>

#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "library/registration.h"
#include "library/thumbnail_files.h"
#include "library/thumbnail_sheet.h"
#include "library/thumbnail_sheet_rules.h"
#include "platform/pictures.h"
#include "shell/main_window.h"
#include "startup/hooks.h"
#include "store/session.h"
#include "tests/library/trash.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/world.h"
#include "viewer/picture_window.h"
#include "viewer/registration.h"
#include "viewer/registries.h"
#include "viewer/viewer_state.h"

namespace {

// ---- The window ---------------------------------------------------------------------

void Touch(const QString& path) {
    // QFile does not create folders, so the parent is made first. A failed ASSERT here leaves only
    // this helper; the calling test is marked as failed but goes on.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Opens real thumbnail sheets on small JPEG files in a temporary world and drives them with keys
// and clicks. Drawing goes on in the event loop after Open returns, so a test waits with Drawn
// before it looks at the cells, or holds the pass at a chosen picture with Gate and Allow. Dialog
// answers are queued ahead of the step that asks for them. Cells are numbered from 1, the path
// lists from 0.
class SheetTest : public ::testing::Test {
protected:
    testsupport::World world;
    QString folder;
    // Pictures are read only up to the number allowed (by the index in the
    // name "pNN"): the pass can be caught between two thumbnails.
    QMutex gateMutex;
    QWaitCondition gateOpen;
    // The starting value is higher than any picture number used, so nothing is held back. Once
    // Gate is in use, the readers look at this under gateMutex.
    int allowed = 1 << 30;

    // Left-over state is cleared before the viewer and the library register themselves; the other
    // order would wipe the registrations. The screen size is set before any sheet opens because
    // the cells are computed from it.
    void SetUp() override {
        testsupport::resetModuleState();
        startup_hooks::reset();
        Init_viewer_sizes();
        // The main window counts as loaded unless a test says otherwise, so
        // closing the sheet does not end the test program.
        GLB_mdi_loaded = true;
        Register_viewer();
        Register_library();
        world.screen->usable = QRect(0, 0, 640, 450);  // 9600 twips: 5 per row, cells of 1706
        folder = world.path(QStringLiteral("pics"));
        QDir().mkpath(folder);
    }
    void TearDown() override {
        // The gate is opened before the sheet is unloaded: a reader still waiting for its turn
        // would otherwise wait for good, and unloading could hang on it.
        Allow(1 << 30);
        Unload_single_view(ViewKind::Sheet);
        Close_picture_windows();
        // Widgets closed with deleteLater are destroyed here, while the world they were opened in
        // still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GLB_mdi_loaded = false;
        // An answer left over means that a question the test expected was not asked, so it fails
        // the test.
        EXPECT_TRUE(world.dialogs->allAnswered());
    }

    // Call this before Open: the number is set without the lock, which is fine only while no
    // reader is running. The decoder takes the picture's number from its name, "p06" giving 6, and
    // waits until that number is allowed.
    void Gate(int n) {
        allowed = n;
        GLB_thumbnail_decoder = [this](const QString& path, QSize fit, QSize* natural) {
            const int index = QFileInfo(path).baseName().mid(1).toInt();
            QMutexLocker lock(&gateMutex);
            while (index > allowed) gateOpen.wait(&gateMutex);
            // The lock is given up before decoding, so that several pictures can be decoded at
            // once and Allow does not have to wait for them.
            lock.unlock();
            return platform::decodePicture(path, fit, natural);
        };
    }
    // All waiting readers are woken, as several may be held at once; each checks its own number
    // again and goes back to waiting if it is still too high.
    void Allow(int n) {
        QMutexLocker lock(&gateMutex);
        allowed = n;
        gateOpen.wakeAll();
    }

    // Writing a name that exists replaces the picture, which is how tests turn one into a portrait
    // or play an outside edit. The name may include a subfolder, which is created.
    QString Picture(const QString& name, int w = 200, int h = 100) {
        const QString path = folder + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        QImage image(w, h, QImage::Format_RGB888);
        image.fill(QColor(30, 120, 200));
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }
    // A thumbnail file of the lines, CR LF ended.
    QString Tnf(const QString& name, const QStringList& lines, const QString& in = {}) {
        const QString path = (in.isEmpty() ? folder : in) + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& l : lines) f.write((l + QStringLiteral("\r\n")).toUtf8());
        return path;
    }
    // The numbers have two digits, p01, p02 and so on, so that the names also sort in number
    // order; Gate relies on this form.
    QStringList Pictures(int n) {
        QStringList paths;
        for (int i = 1; i <= n; ++i) paths << Picture(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        return paths;
    }
    f_provini* Sheet() { return dynamic_cast<f_provini*>(Single_view(ViewKind::Sheet)); }
    // The sheet is looked up after the load because a reload may put another window in place. The
    // result is null when the file could not be loaded, and otherwise the sheet may still be
    // drawing.
    f_provini* Open(const QString& tnf) {
        GLB_thumbnail_file = tnf;
        Reload_thumbnail_sheet();
        return Sheet();
    }
    // The wait runs the event loop, which the pass needs to get on. The sheet must not be null and
    // must stay open during the wait.
    static bool Drawn(f_provini* s) {
        return QTest::qWaitFor([s] { return !s->sheet_drawing; }, 10000);
    }
};

TEST_F(SheetTest, DrawsEveryThumbnailInItsCellWithItsName) {
    QStringList paths = Pictures(6);
    paths[1] = Picture(QStringLiteral("p02.jpg"), 100, 200);  // portrait
    // With no lines this helper writes an empty file, which exists, and so raises no question, but
    // cannot be decoded.
    Tnf(QStringLiteral("broken.jpg"), {});                     // not a picture
    paths << folder + QStringLiteral("/broken.jpg");
    f_provini* s = Open(Tnf(QStringLiteral("_thumbnails_01.tnf"), paths));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(GLB_sheet_open);
    ASSERT_TRUE(Drawn(s));
    EXPECT_EQ(s->windowTitle(), QStringLiteral("_thumbnails_01.tnf (1 of 1)"));
    // The entry that is not a picture counts as drawn, so the pass is complete with 7.
    EXPECT_EQ(s->sheet_last_drawn, 7);
    EXPECT_FALSE(s->m_resume->isEnabled());
    EXPECT_NEAR(s->sheet_cell, 1706, 1e-9);
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_thumbnail_file")), GLB_thumbnail_file);
    // Landscape 200 x 100 in the first cell of row 2: full cell width, half
    // its height, moved down by a quarter of the cell.
    QLabel* six = s->picx(6);
    ASSERT_NE(six, nullptr);
    // With 5 cells in a row the sixth picture is the first of row 2, hence x at 8. At 15 twips to
    // the pixel, 1706 twips are 114 pixels; the 200 x 100 picture fills that width and takes half
    // of it, 57, in height.
    EXPECT_EQ(six->geometry(), QRect(8, 182, 114, 57));
    EXPECT_EQ(s->l_filename(6)->text(), QStringLiteral("p06.jpg"));
    // QRect::bottom() is the last row inside the rectangle, so one more is the first free row: the
    // name starts at 182 + 57 = 239, right under the picture and not under the cell.
    EXPECT_EQ(s->l_filename(6)->y(), six->geometry().bottom() + 1);
    EXPECT_EQ(s->picture_path(6), paths[5]);
    // Portrait: full height, centred across.
    EXPECT_EQ(s->picx(2)->geometry(), QRect(158, 8, 57, 114));
    EXPECT_FALSE(s->picx(2)->pixmap().isNull());
    // Not a picture: an empty box of the cell's size, with its name.
    EXPECT_TRUE(s->picx(7)->pixmap().isNull());
    EXPECT_EQ(s->picx(7)->size(), QSize(114, 114));
    EXPECT_EQ(s->l_filename(7)->text(), QStringLiteral("broken.jpg"));
    EXPECT_GT(GLB_pic_orig_width, 0);
}

TEST_F(SheetTest, EscapeInterruptsAndResumeDrawsTheRest) {
    Gate(5);
    f_provini* s = Open(Tnf(QStringLiteral("_thumbnails_01.tnf"), Pictures(18)));
    ASSERT_NE(s, nullptr);
    // Thumbnail 5 is drawn and the pass waits for the sixth.
    ASSERT_TRUE(QTest::qWaitFor([s] { return s->picx(5) != nullptr && s->sheet_last_drawn == 6; }, 10000));
    EXPECT_TRUE(s->sheet_drawing);
    // The sixth picture is still held at the gate. The pass must end all the same, without waiting
    // for that read to come back.
    QTest::keyClick(s, Qt::Key_Escape);
    ASSERT_TRUE(Drawn(s));
    EXPECT_TRUE(s->windowTitle().endsWith(QLatin1String(" (interrupted)")));
    EXPECT_TRUE(s->m_resume->isEnabled());
    // The counter said 6 while the sixth was being waited for; it goes back to the last one really
    // drawn, so that Resume starts again with 6.
    EXPECT_EQ(s->sheet_last_drawn, 5);
    EXPECT_EQ(s->picx(6), nullptr);
    // The window so far holds two rows.
    const int twoRows = s->height();

    // The gate is opened before resuming, otherwise the new pass would stop at the same picture.
    Allow(100);
    s->m_resume->trigger();
    // Checked straight after the trigger, while the pass has yet to run: the command goes off and
    // the caption loses its mark at the start, not at the end.
    EXPECT_FALSE(s->m_resume->isEnabled());
    EXPECT_FALSE(s->windowTitle().contains(QLatin1String("interrupted")));
    ASSERT_TRUE(Drawn(s));
    for (int i = 1; i <= 18; ++i) EXPECT_NE(s->picx(i), nullptr) << i;
    EXPECT_FALSE(s->m_resume->isEnabled());
    EXPECT_EQ(s->windowTitle(), QStringLiteral("_thumbnails_01.tnf (1 of 1)"));
    // Four rows do not fit on a screen 450 pixels high: the window stops at
    // the screen and scrolls.
    EXPECT_GT(s->height(), twoRows);
    EXPECT_LE(s->height(), 450);
    EXPECT_GT(s->scroll_area()->verticalScrollBar()->maximum(), 0);
}

TEST_F(SheetTest, AnInterruptionNoticedAfterAPaintRedrawsThatThumbnail) {
    f_provini* s = Open(Tnf(QStringLiteral("_thumbnails_01.tnf"), Pictures(6)));
    ASSERT_NE(s, nullptr);
    QObject::connect(s, &f_provini::thumbnailPainted, s, [s](qint64 i) {
        // The click comes from inside the signal for thumbnail 3, when its picture is already
        // painted, so the pass learns of the interruption too late to skip it. It then takes 3
        // away again and counts 2 as the last. Connecting after Open is early enough because
        // painting starts from the event loop.
        if (i == 3) QTest::mouseClick(s->scroll_area()->widget(), Qt::LeftButton, {}, QPoint(1, 1));
    });
    ASSERT_TRUE(Drawn(s));
    EXPECT_EQ(s->sheet_last_drawn, 2);
    EXPECT_EQ(s->picx(3), nullptr);
    EXPECT_TRUE(s->m_resume->isEnabled());
    // Without this the handler would click again when 3 is repainted, and the resumed pass would
    // be interrupted in its turn.
    QObject::disconnect(s, &f_provini::thumbnailPainted, nullptr, nullptr);
    s->m_resume->trigger();
    ASSERT_TRUE(Drawn(s));
    EXPECT_NE(s->picx(3), nullptr);
    EXPECT_NE(s->picx(6), nullptr);
}

TEST_F(SheetTest, MissingPicturesAndBlankLinesLeaveGaps) {
    QStringList lines = Pictures(4);
    lines[1] = folder + QStringLiteral("/gone.jpg");
    lines[2] = QStringLiteral("  ");
    // One answer is enough for the two gaps: the missing file is asked about, the blank line is
    // passed over in silence.
    world.dialogs->answerMessage(platform::Answer::Ok);
    f_provini* s = Open(Tnf(QStringLiteral("holiday.tnf"), lines));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(Drawn(s));
    ASSERT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_EQ(world.dialogs->messages().at(0),
              QStringLiteral("File ") + folder +
                  QStringLiteral("/gone.jpg not found. You may want to rebuild the thumbnail file. Press OK if you want "
                                 "to proceed with the current file, Cancel if you want to abort this operation."));
    EXPECT_EQ(world.dialogs->prompts.at(0).buttons, platform::Buttons::OkCancel);
    EXPECT_EQ(s->picx(2), nullptr);
    EXPECT_EQ(s->picx(3), nullptr);
    // The fourth keeps its own cell.
    EXPECT_EQ(s->picx(4)->x(), 373);
    // The name carries no number, so the caption has no "(1 of 1)", just the name and a space, and
    // the commands that walk a sequence are off.
    EXPECT_EQ(s->windowTitle(), QStringLiteral("holiday.tnf "));
    EXPECT_FALSE(s->m_next->isEnabled());
    EXPECT_FALSE(s->m_show_previous_tn_file->isEnabled());

    // Cancel closes the sheet.
    world.dialogs->answerMessage(platform::Answer::Cancel);
    s = Open(Tnf(QStringLiteral("holiday.tnf"), lines));
    // The question is asked during the drawing pass, so Open still returns a sheet here. After
    // Cancel that pointer is no longer to be used, and the checks below look the sheet up anew.
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([] { return !GLB_sheet_open; }, 10000));
    EXPECT_EQ(Sheet(), nullptr);
}

TEST_F(SheetTest, SequencesWalkWithCaptionsAndMessages) {
    const QString tmp = world.path(QStringLiteral("tn"));
    QDir().mkpath(tmp);
    const QStringList pics = Pictures(3);
    for (int k = 1; k <= 3; ++k) Tnf(QStringLiteral("_thumbnails_%1.tnf").arg(k, 2, 10, QLatin1Char('0')), {pics[k - 1]}, tmp);

    f_provini* s = Open(tmp + QStringLiteral("/_thumbnails_02.tnf"));
    ASSERT_TRUE(Drawn(s));
    EXPECT_EQ(s->windowTitle(), QStringLiteral("_thumbnails_02.tnf (2 of 3)"));
    for (QAction* a : {s->m_prev, s->m_next, s->m_show_previous_tn_file, s->m_show_next_tn_file})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

    QTest::keyClick(s, Qt::Key_PageDown);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sheet() && Sheet()->windowTitle().startsWith("_thumbnails_03"); }, 10000));
    // Changing files may replace the window, so the pointer is fetched again after each step; the
    // wait goes by the caption for the same reason.
    s = Sheet();
    // On the last file the Next command is off, yet the Page Down key further down still works and
    // goes round to the first file.
    EXPECT_FALSE(s->m_next->isEnabled());
    EXPECT_TRUE(s->m_prev->isEnabled());
    ASSERT_TRUE(Drawn(s));
    QTest::keyClick(s, Qt::Key_PageDown);  // wraps to the first
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sheet() && Sheet()->windowTitle().startsWith("_thumbnails_01"); }, 10000));
    s = Sheet();
    EXPECT_FALSE(s->m_show_previous_tn_file->isEnabled());
    ASSERT_TRUE(Drawn(s));
    QTest::keyClick(s, Qt::Key_PageUp);  // back to the last
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sheet() && Sheet()->windowTitle().startsWith("_thumbnails_03"); }, 10000));
    EXPECT_EQ(startup_hooks::ended_count, 0);

    struct Case {
        QString file;
        bool next;
        QString message;
        QString target;
    };
    Tnf(QStringLiteral("single_01.tnf"), {}, tmp);
    Tnf(QStringLiteral("pictures.tnf"), {}, tmp);
    // An empty message means that a target was found. For single_01 the two directions differ:
    // forward finds nothing and says so, while backward goes round to the highest number, which is
    // the file itself.
    const Case cases[] = {
        {tmp + "/single_01.tnf", true, "No more thumbnail files available", ""},
        {tmp + "/single_01.tnf", false, "", tmp + "/single_01.tnf"},
        {tmp + "/pictures.tnf", true, "File cannot be determined", ""},
        {tmp + "/pictures.txt", true, "Next file cannot determined", ""},
        {tmp + "/gone_05.tnf", true, "File not found", ""},
        {tmp + "/_thumbnails_01.tnf", false, "", tmp + "/_thumbnails_03.tnf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // A new empty string for each case, so a target left from the case before cannot make a
        // failing one pass.
        QString target;
        EXPECT_EQ(Next_previous_thumbnail_target(c.file, c.next, target), c.message);
        EXPECT_EQ(target, c.target);
    }
}

TEST_F(SheetTest, SequencesOfAHundredFilesAndMoreReadTheirNumberAfterTheLastUnderscore) {
    // As the writer names them: 01 to 99, then 100 and on.
    const QString tmp = world.path(QStringLiteral("many"));
    QDir().mkpath(tmp);
    // The prefix itself has underscores and a digit, so only the part after the last underscore
    // may be read as the number. The padding is to at least two digits: 7 gives 07, and 100 stays
    // 100.
    for (int k = 1; k <= 101; ++k) Touch(tmp + QStringLiteral("/search_or_a_1$$_") + QStringLiteral("%1.tnf").arg(k, 2, 10, QLatin1Char('0')));
    const QString prefix = tmp + QStringLiteral("/search_or_a_1$$_");
    EXPECT_EQ(Sheet_caption(prefix + "100.tnf"), QStringLiteral("search_or_a_1$$_100.tnf (100 of 101)"));
    EXPECT_EQ(Sheet_caption(prefix + "07.tnf"), QStringLiteral("search_or_a_1$$_07.tnf (7 of 101)"));
    QString target;
    // The step from 99 to 100 changes the length of the number, so the next name cannot be made by
    // replacing two characters.
    EXPECT_EQ(Next_previous_thumbnail_target(prefix + "99.tnf", true, target), QString());
    EXPECT_EQ(target, prefix + "100.tnf");
    Next_previous_thumbnail_target(prefix + "100.tnf", false, target);
    EXPECT_EQ(target, prefix + "99.tnf");
    Next_previous_thumbnail_target(prefix + "101.tnf", true, target);
    EXPECT_EQ(target, prefix + "01.tnf");
    Next_previous_thumbnail_target(prefix + "01.tnf", false, target);
    // Going back from 01 needs the highest number, not the last name: as text "_101" comes before
    // "_99", and a plain sort of the names would end at 99.
    EXPECT_EQ(target, prefix + "101.tnf");
    // A name without "_" reads the two characters before ".tnf".
    const SequenceName plain = Sequence_name_of(QStringLiteral("/x/holiday05.tnf"));
    EXPECT_TRUE(plain.numbered);
    EXPECT_EQ(plain.prefix, QStringLiteral("/x/holiday"));
    EXPECT_EQ(plain.number, 5);
}

TEST_F(SheetTest, SelectionColoursAndTheCommandsThatNeedIt) {
    f_provini* s = Open(Tnf(QStringLiteral("_thumbnails_01.tnf"), Pictures(5)));
    ASSERT_TRUE(Drawn(s));
    for (QAction* a : {s->m_show_normal_size, s->m_rename_file, s->m_refresh_file, s->m_delete_file})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(s->m_edit_file->isEnabled());
    // No answer is queued, so a question asked here would have nothing to answer it.
    QTest::keyClick(s, Qt::Key_Delete);  // nothing selected: nothing asked

    // The colour of the name tells the state: black for a picture not yet chosen, blue for the one
    // selected now, red for one selected earlier.
    const auto colour = [s](int i) { return s->l_filename(i)->palette().color(QPalette::WindowText); };
    EXPECT_EQ(colour(3), QColor(0, 0, 0));
    QTest::mouseClick(s->picx(3), Qt::LeftButton);
    EXPECT_EQ(colour(3), QColor(0, 0, 255));
    QTest::mouseClick(s->picx(5), Qt::LeftButton);
    EXPECT_EQ(colour(3), QColor(255, 0, 0));
    EXPECT_EQ(colour(5), QColor(0, 0, 255));
    EXPECT_EQ(colour(1), QColor(0, 0, 0));
    EXPECT_EQ(s->sheet_selected, 5);
    EXPECT_EQ(GLB_pic_file, folder + QStringLiteral("/p05.jpg"));
    EXPECT_TRUE(s->m_delete_file->isEnabled());

    // B opens the selected picture in a picture window.
    QTest::keyClick(s, Qt::Key_B);
    EXPECT_FALSE(GLB_nf_windows.isEmpty());
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_picture_file")), folder + QStringLiteral("/p05.jpg"));
}

TEST_F(SheetTest, RenameAsksUntilTheExtensionStays) {
    f_provini* s = Open(Tnf(QStringLiteral("_thumbnails_01.tnf"), Pictures(3)));
    ASSERT_TRUE(Drawn(s));
    // The answers follow the dialogs: a name with another extension, the OK to the refusal, then a
    // name without one. The last is accepted and gets the old extension, so "sunset" becomes
    // sunset.jpg.
    world.dialogs->answerInput(QStringLiteral("sunset.png"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerInput(QStringLiteral("sunset"));
    // The double click on the name selects the picture and starts the renaming in one go; N
    // further down works on the same selection.
    QTest::mouseDClick(s->l_filename(2), Qt::LeftButton);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("File extension cannot be modified")});
    ASSERT_EQ(world.dialogs->prompts.size(), 3u);
    EXPECT_EQ(world.dialogs->prompts[0].text, QStringLiteral("New file name?"));
    EXPECT_EQ(world.dialogs->prompts[0].title, QStringLiteral("Renaming the image file"));
    EXPECT_EQ(world.dialogs->prompts[0].defaultValue, QStringLiteral("p02.jpg"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/sunset.jpg")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/p02.jpg")));
    EXPECT_EQ(s->l_filename(2)->text(), QStringLiteral("sunset.jpg"));
    EXPECT_EQ(s->picture_path(2), folder + QStringLiteral("/sunset.jpg"));

    // The typed case of the extension is kept; another file is never replaced.
    world.dialogs->answerInput(QStringLiteral("dawn.JPG"));
    QTest::keyClick(s, Qt::Key_N);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/dawn.JPG")));
    // p01.jpg is taken by the first picture. The rename ends with the error, is not asked again,
    // and dawn.JPG keeps its name.
    world.dialogs->answerInput(QStringLiteral("p01.jpg"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(s, Qt::Key_N);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Error 58 - File already exists"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/dawn.JPG")));
}

TEST_F(SheetTest, DeleteSendsThePictureToTheTrashAndLeavesAnEmptyCell) {
    f_provini* s = Open(Tnf(QStringLiteral("_thumbnails_01.tnf"), Pictures(3)));
    ASSERT_TRUE(Drawn(s));
    const QString p02 = folder + QStringLiteral("/p02.jpg");
    const QByteArray bytes = trash_test::Bytes(p02);
    // Kept from before the deletion, to show that the cells after the deleted one do not close up.
    const QRect third = s->picx(3)->geometry();
    QTest::mouseClick(s->picx(2), Qt::LeftButton);
    world.dialogs->answerMessage(platform::Answer::Cancel);
    QTest::keyClick(s, Qt::Key_Delete);
    EXPECT_TRUE(QFileInfo::exists(p02));
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(s, Qt::Key_Delete);
    const auto& ask = world.dialogs->prompts.back();
    EXPECT_EQ(ask.text, QStringLiteral("Do you really want to delete file ") + p02 + QLatin1Char('?'));
    EXPECT_EQ(ask.title, QStringLiteral("Deleting last picture"));
    EXPECT_EQ(ask.defaultButton, 2);
    EXPECT_FALSE(QFileInfo::exists(p02));
    // The copy in the Trash is compared byte for byte with what was read before, so the picture
    // was moved and not encoded anew.
    EXPECT_EQ(trash_test::Bytes(trash_test::Trashed_copy_of(p02)), bytes);
    // Slide shows skip it from now on.
    EXPECT_EQ(GLB_deleted_files, QLatin1Char('|') + p02);
    EXPECT_TRUE(GLB_pic_file.isEmpty());
    EXPECT_FALSE(s->picx(2)->isVisible());
    EXPECT_FALSE(s->l_filename(2)->isVisible());
    EXPECT_EQ(s->picx(3)->geometry(), third);
    EXPECT_FALSE(s->m_delete_file->isEnabled());
}

// Two pictures of one name from two folders, deleted one after the other:
// both can be had back from the Trash.
TEST_F(SheetTest, DeletingTwoPicturesOfOneNameKeepsBoth) {
    // The two pictures differ in shape and so in their bytes; if the second took the place of the
    // first in the Trash, the comparison at the end would show it.
    const QString one = Picture(QStringLiteral("one/x.jpg"), 200, 100);
    const QString two = Picture(QStringLiteral("two/x.jpg"), 100, 300);
    const QByteArray oneBytes = trash_test::Bytes(one), twoBytes = trash_test::Bytes(two);
    GLB_deleted_files.clear();
    f_provini* s = Open(Tnf(QStringLiteral("_same_names_01.tnf"), {one, two}));
    ASSERT_TRUE(Drawn(s));
    for (int k : {1, 2}) {
        QTest::mouseClick(s->picx(k), Qt::LeftButton);
        world.dialogs->answerMessage(platform::Answer::Ok);
        QTest::keyClick(s, Qt::Key_Delete);
    }
    EXPECT_FALSE(QFileInfo::exists(one));
    EXPECT_FALSE(QFileInfo::exists(two));
    // Each deleted path is added with a bar in front of it, in the order of deletion. The list was
    // cleared above so that the whole string can be compared.
    EXPECT_EQ(GLB_deleted_files, QLatin1Char('|') + one + QLatin1Char('|') + two);
    EXPECT_EQ(trash_test::Bytes(trash_test::Trashed_copy_of(one)), oneBytes);
    EXPECT_EQ(trash_test::Bytes(trash_test::Trashed_copy_of(two)), twoBytes);
}

// Without a Trash nothing would keep the picture for the user: it stays
// where it is, with its thumbnail, is not counted as deleted, and the
// message says why; no copy lies in the viewer's temporary folder.
TEST_F(SheetTest, APictureTheTrashCannotTakeIsNotDeleted) {
    const QString p = Picture(QStringLiteral("p01.jpg"), 300, 300);
    const QByteArray bytes = trash_test::Bytes(p);
    const QString blocked = world.path(QStringLiteral("not-a-folder"));
    Touch(blocked);
    // The data folder is set to a plain file, and no folder can be made below a file, so making
    // the Trash there fails whatever the user's rights.
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocked));
    f_provini* s = Open(Tnf(QStringLiteral("_full_01.tnf"), {p}));
    ASSERT_TRUE(Drawn(s));
    QTest::mouseClick(s->picx(1), Qt::LeftButton);
    // Two answers: one to the question whether to delete, one to the error that follows.
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(s, Qt::Key_Delete);
    EXPECT_EQ(world.dialogs->messages().last(),
              QStringLiteral("Error 75 - The Trash cannot take ") + p + QStringLiteral(": its folder ") + blocked +
                  QStringLiteral("/Trash cannot be made. The picture stays where it is."));
    EXPECT_EQ(trash_test::Bytes(p), bytes);
    EXPECT_TRUE(s->picx(1)->isVisible());
    EXPECT_TRUE(GLB_deleted_files.isEmpty());
    EXPECT_TRUE(GLB_tmp_pic.isEmpty() || QDir(GLB_tmp_pic).entryList(QDir::Files).isEmpty());
}

TEST_F(SheetTest, EditStartsTheEditorWithThePicture) {
    f_provini* s = Open(Tnf(QStringLiteral("_thumbnails_01.tnf"), Pictures(2)));
    ASSERT_TRUE(Drawn(s));
    QTest::mouseClick(s->picx(1), Qt::LeftButton);
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(s, Qt::Key_E);
    EXPECT_EQ(world.dialogs->messages().last(),
              QStringLiteral("Path of picture editor is missing. Return tomain menu to assign it."));
    // The path is now set but nothing is there yet, which gives a different message from a path
    // that is not set.
    GLB_picture_editor = world.path(QStringLiteral("editor"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(s, Qt::Key_E);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Path of picture editor is wrong."));
    Touch(GLB_picture_editor);
    QTest::keyClick(s, Qt::Key_E);
    // A single call shows that the two refused attempts started nothing. The editor is an empty
    // file, so its presence is enough for the check, and the call is only recorded by the test's
    // shell.
    ASSERT_EQ(world.shell->calls.size(), 1u);
    EXPECT_EQ(world.shell->calls[0].target, GLB_picture_editor);
    EXPECT_EQ(world.shell->calls[0].arguments, QStringList{folder + QStringLiteral("/p01.jpg")});
}

TEST_F(SheetTest, RefreshRedrawsFromTheChangedFile) {
    f_provini* s = Open(Tnf(QStringLiteral("_thumbnails_01.tnf"), Pictures(2)));
    ASSERT_TRUE(Drawn(s));
    QTest::mouseClick(s->picx(1), Qt::LeftButton);
    Picture(QStringLiteral("p01.jpg"), 100, 200);  // edited: now a portrait
    // The sheet does not follow the change by itself here; F5 reads the file again. The 100 x 200
    // picture then takes the full height of 114 and half of that across, 57, and stays selected.
    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_EQ(s->picx(1)->size(), QSize(57, 114));
    EXPECT_EQ(s->l_filename(1)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(s->sheet_selected, 1);
}

TEST_F(SheetTest, TheLastWindowRuleAndFailedLoads) {
    // With the main window not loaded, the sheet counts as the viewer's last window, and closing
    // it or failing to open it ends the program.
    GLB_mdi_loaded = false;
    // A file that is not there: the message, no sheet, and nothing left open ends the viewer.
    world.dialogs->answerMessage(platform::Answer::Ok);
    EXPECT_EQ(Open(folder + QStringLiteral("/none.tnf")), nullptr);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("File not found")});
    EXPECT_FALSE(GLB_sheet_open);
    // The end comes by way of the event loop, so it is waited for. The counter is not reset, which
    // is why closing the sheet below brings it to 2.
    EXPECT_TRUE(QTest::qWaitFor([] { return startup_hooks::ended_count == 1; }, 5000));

    // Closing the sheet as the viewer's last window ends it.
    f_provini* s = Open(Tnf(QStringLiteral("_thumbnails_01.tnf"), Pictures(2)));
    ASSERT_TRUE(Drawn(s));
    s->close();
    EXPECT_FALSE(GLB_sheet_open);
    EXPECT_TRUE(QTest::qWaitFor([] { return startup_hooks::ended_count == 2; }, 5000));
}

TEST_F(SheetTest, ACloseDuringAPassStopsItFirst) {
    Gate(2);
    f_provini* s = Open(Tnf(QStringLiteral("_thumbnails_01.tnf"), Pictures(4)));
    ASSERT_TRUE(QTest::qWaitFor([s] { return s->picx(2) != nullptr; }, 10000));
    // The third picture is held at the gate, so the pass is under way. This first close is turned
    // down and only asks the pass to stop; the sheet stays open, marked as interrupted, and a
    // second close is needed.
    s->close();
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(GLB_sheet_open);
    ASSERT_TRUE(QTest::qWaitFor([s] { return s->windowTitle().endsWith(" (interrupted)"); }, 10000));
    // The reads held at the gate are let go before the sheet closes, so that none is left waiting
    // while it goes away.
    Allow(100);
    s->close();
    EXPECT_FALSE(GLB_sheet_open);
}

TEST_F(SheetTest, AnEmptyFileRebuildsItsFolder) {
    Pictures(2);
    // The result is not used: the sheet comes up once the folder's thumbnail list has been built,
    // which may be after Open returns, so the test waits for it.
    Open(Tnf(QStringLiteral("empty.tnf"), {}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sheet() != nullptr; }, 10000));
    f_provini* s = Sheet();
    EXPECT_EQ(s->windowTitle(), QStringLiteral("_thumbnails_01.tnf (1 of 1)"));
    ASSERT_TRUE(Drawn(s));
    // The two pictures of the folder and nothing else; the thumbnail files lying beside them are
    // not taken as pictures.
    EXPECT_EQ(s->thumbnail_count(), 2);
    EXPECT_EQ(s->picture_path(1), folder + QStringLiteral("/p01.jpg"));
}

TEST_F(SheetTest, ThePictureWindowShowsTheThumbnailsOfItsFolder) {
    const QStringList paths = Pictures(3);
    // The middle picture is opened, so a count of three shows that the sheet covers the whole
    // folder and not just the pictures from this one on.
    Open_picture_in_viewer(paths[1], false);
    ASSERT_FALSE(GLB_nf_windows.isEmpty());
    QWidget* picture = Newest_picture_window();
    ASSERT_NE(picture, nullptr);
    QTest::keyClick(picture, Qt::Key_T);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Sheet() != nullptr; }, 10000));
    ASSERT_TRUE(Drawn(Sheet()));
    EXPECT_EQ(Sheet()->thumbnail_count(), 3);
}

}  // namespace
