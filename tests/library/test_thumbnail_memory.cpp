// The thumbnail sheet of BMP pictures: each picture is read reduced, row by
// row, so drawing a sheet of camera-sized BMPs never holds a whole picture
// (the sheet's workers read several at once), and the thumbnails show the
// pictures the right way up whatever the way the file stores them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "library/registration.h"
#include "library/thumbnail_sheet.h"
#include "shell/main_window.h"
#include "startup/hooks.h"
#include "tests/support/memory_meter.h"
#include "tests/support/picture_samples.h"
#include "tests/support/world.h"
#include "viewer/registration.h"
#include "viewer/registries.h"
#include "viewer/viewer_state.h"

namespace {

using picture_samples::Near;
using picture_samples::Quarters;

class SheetMemoryTest : public ::testing::Test {
protected:
    testsupport::World world;
    QString folder;

    void SetUp() override {
        testsupport::resetModuleState();
        startup_hooks::reset();
        Init_viewer_sizes();
        GLB_mdi_loaded = true;  // closing the sheet does not end the test program
        Register_viewer();
        Register_library();
        world.screen->usable = QRect(0, 0, 640, 450);  // 5 per row, cells of 114 pixels
        folder = world.path(QStringLiteral("pics"));
        QDir().mkpath(folder);
    }
    void TearDown() override {
        Unload_single_view(ViewKind::Sheet);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GLB_mdi_loaded = false;
    }
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = folder + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    f_provini* Open(const QStringList& paths) {
        const QString tnf = Write(QStringLiteral("_thumbnails_01.tnf"), (paths.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        GLB_thumbnail_file = tnf;
        Reload_thumbnail_sheet();
        auto* s = dynamic_cast<f_provini*>(Single_view(ViewKind::Sheet));
        if (s) { EXPECT_TRUE(QTest::qWaitFor([s] { return !s->sheet_drawing; }, 60000)); }
        return s;
    }
};

TEST_F(SheetMemoryTest, CameraSizedBmpsAreDrawnWithoutHoldingAWholePicture) {
    const QImage quarters = Quarters(3000, 2000);
    const QByteArray colour = picture_samples::encode(quarters, "bmp");
    const QByteArray small = picture_samples::encode(Quarters(300, 200), "bmp");
    const QStringList paths = {
        Write(QStringLiteral("p1.bmp"), colour),
        Write(QStringLiteral("p2.bmp"), picture_samples::bmpTopDown(colour)),
        Write(QStringLiteral("p3.bmp"), picture_samples::encode(quarters.convertToFormat(QImage::Format_Indexed8), "bmp")),
        Write(QStringLiteral("p4.bmp"), picture_samples::bmpClaiming(60000, 60000)),  // its rows are not there
        Write(QStringLiteral("p5.bmp"), small.left(small.size() / 2)),                 // cut off half way
    };
    f_provini* s = nullptr;
    std::size_t peak = 0;
    {
        testsupport::MemoryMeter meter(std::size_t(1) << 30);
        s = Open(paths);
        peak = meter.peak();
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sheet_last_drawn, 5);
    // One whole picture alone would be 3000 x 2000 x 4 bytes, 24 MB.
    EXPECT_LT(peak, std::size_t(8) << 20);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(paths[i - 1].toStdString());
        const QLabel* p = s->picx(i);
        ASSERT_NE(p, nullptr);
        ASSERT_FALSE(p->pixmap().isNull());
        EXPECT_EQ(p->size(), QSize(114, 76));
        const QImage shown = p->pixmap().toImage();
        const int w = shown.width(), h = shown.height();
        EXPECT_TRUE(Near(shown.pixelColor(w / 4, h / 4), Qt::red));
        EXPECT_TRUE(Near(shown.pixelColor(3 * w / 4, h / 4), Qt::green));
        EXPECT_TRUE(Near(shown.pixelColor(w / 4, 3 * h / 4), Qt::blue));
        EXPECT_TRUE(Near(shown.pixelColor(3 * w / 4, 3 * h / 4), Qt::white));
    }
    // Damaged files go to the ordinary reader: one claiming a size it does
    // not hold is an empty box, one cut off shows what it holds; each with
    // its name.
    ASSERT_NE(s->picx(4), nullptr);
    EXPECT_TRUE(s->picx(4)->pixmap().isNull());
    for (int i = 4; i <= 5; ++i) EXPECT_EQ(s->l_filename(i)->text(), QStringLiteral("p%1.bmp").arg(i));
}

}  // namespace
