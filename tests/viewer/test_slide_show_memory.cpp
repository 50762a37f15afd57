// The memory a slide show keeps: each slide is held at the size it is shown,
// whatever the size of its file, so a show of camera-sized pictures holds
// about what two screen-sized pictures need; a copy to the clipboard reads
// the whole picture when the user asks.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <malloc.h>

#include "tests/viewer/viewer_world.h"
#include "viewer/slide_show_window.h"

using namespace viewer_test;

namespace {

// The bytes the C library's heap holds now.
qint64 Heap_held() {
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks) + qint64(m.hblkhd);
}

class SlideShowMemoryTest : public ViewerTest {
protected:
    void TearDown() override {
        slide_show_window_module::reset();
        ViewerTest::TearDown();
    }
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = folder() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    form_fs* Start(const QStringList& paths) {
        Clear_slide_list();
        for (const QString& p : paths) GLB_slide_paths[++GLB_slide_count] = p;
        GLB_slide_show_on = true;
        GLB_random = 0;
        GLB_autom = 0;
        GLB_slide_index = 0;
        GLB_slide_history.fill(0);
        GLB_slide_history_pos = 0;
        New_slide_show_window();
        return Slide_show_window(GLB_fs_count);
    }
    // Steps on to the next slide and lets it be drawn, with the next one's
    // decoding ahead finished.
    static void Next(form_fs* w) {
        QTest::keyClick(w, Qt::Key_Space);
        w->Wait_for_decode_ahead();
        w->repaint();
    }
};

// Camera-sized pictures the decoder cannot read reduced (a PNG saved under a
// .jpg name, as downloads often are) and ones it reads at a scale still
// larger than the screen (a JPEG): after any number of slides the show holds
// less than a quarter of one whole picture.
TEST_F(SlideShowMemoryTest, CameraSizedSlidesAreHeldAtTheSizeTheyAreShown) {
    world.screen->screen = QRect(0, 0, 1280, 1024);
    const QImage camera = Quarters(4000, 3000);
    const qint64 whole = qint64(4000) * 3000 * 4;
    struct Case {
        const char* format;
        const char* name;
    };
    for (const Case c : {Case{"png", "png%1.jpg"}, Case{"jpg", "jpeg%1.jpg"}}) {
        SCOPED_TRACE(c.format);
        const QByteArray bytes = picture_samples::encode(camera, c.format);
        QStringList paths;
        for (int i = 1; i <= 3; ++i) paths << Write(QString::fromLatin1(c.name).arg(i), bytes);
        const qint64 before = Heap_held();
        form_fs* w = Start(paths);
        ASSERT_NE(w, nullptr);
        for (int i = 0; i < 4; ++i) Next(w);
        EXPECT_EQ(w->l_filename->toolTip(), paths[1] + QStringLiteral(" (2/3)"));
        EXPECT_EQ(w->Picture1->naturalWidth(), 4000 * 15);
        // The shown slide, the next one decoded ahead and the copy drawn.
        EXPECT_LT(Heap_held() - before, whole / 4) << (Heap_held() - before) / 1024 << " kB";
        const QImage shown = w->Picture1->grab().toImage();
        EXPECT_TRUE(Near(shown.pixelColor(shown.width() / 4, shown.height() / 4), Qt::red));
        EXPECT_TRUE(Near(shown.pixelColor(3 * shown.width() / 4, 3 * shown.height() / 4), Qt::white));

        // A copy to the clipboard is the whole picture, read when asked.
        QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(4000, 3000));
        QGuiApplication::clipboard()->clear();
        slide_show_window_module::reset();
    }
}

// A small file whose header claims 60000 x 60000 is read at the decoder's
// smallest scale, still far above the screen: the show keeps only the
// shown size of it, slide after slide.
TEST_F(SlideShowMemoryTest, AHeaderClaimingAHugePictureIsNotKeptAtItsClaimedSize) {
    world.screen->screen = QRect(0, 0, 1280, 1024);
    const QByteArray bytes = picture_samples::jpegClaiming(60000, 60000, false);
    QStringList paths;
    for (int i = 1; i <= 3; ++i) paths << Write(QStringLiteral("claim%1.jpg").arg(i), bytes);
    const qint64 before = Heap_held();
    form_fs* w = Start(paths);
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 3; ++i) Next(w);
    EXPECT_EQ(w->l_filename->toolTip(), paths[0] + QStringLiteral(" (1/3)"));
    EXPECT_LT(Heap_held() - before, qint64(12) << 20) << (Heap_held() - before) / 1024 << " kB";
}

}  // namespace
