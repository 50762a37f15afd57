// The thumbnail sheet on photographs: a thumbnail file of 100 JPEGs of 12
// megapixels (4000 x 3000, quality 90, about 3 to 5 MB each) loaded and fully
// drawn, each picture read at a reduced scale on the worker threads. Measured
// cold (the first sheet after a start) and warm.
//
// The pictures are made once into a folder of the system's temporary
// directory and kept there for later runs.
#include "bench/bench_support.h"
#include "bench/viewer_bench_main.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <cmath>
#include <cstdio>

#include "library/registration.h"
#include "library/thumbnail_sheet.h"
#include "platform/pictures.h"
#include "platform/services.h"
#include "startup/hooks.h"
#include "store/view_registry.h"
#include "store/viewer_services.h"
#include "viewer/registration.h"

namespace {

constexpr int kPictures = 100;

// A photograph-like picture: smooth gradients and fine noise.
QImage Photograph(int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            const int n = static_cast<int>(rng.bounded(24)) - 12;
            line[x * 3] = static_cast<uchar>(std::clamp(static_cast<int>(128 + 100 * std::sin(fx * 9 + fy * 3)) + n, 0, 255));
            line[x * 3 + 1] = static_cast<uchar>(std::clamp(static_cast<int>(120 + 90 * std::cos(fy * 7 - fx * 2)) + n, 0, 255));
            line[x * 3 + 2] = static_cast<uchar>(std::clamp(static_cast<int>(110 + 80 * std::sin((fx + fy) * 12)) + n, 0, 255));
        }
    }
    return image;
}

struct SheetPictures {
    QString folder = QDir::tempPath() + QStringLiteral("/zedozada-bench-sheet-12mp");
    QString tnf;
    QTemporaryDir home;
    SheetPictures() {
        bench::useHomeIn(home);
        QDir().mkpath(folder);
        QStringList lines;
        QList<int> missing;
        for (int i = 1; i <= kPictures; ++i) {
            const QString path = QStringLiteral("%1/photo%2.jpg").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
            lines << path;
            if (!QFileInfo(path).isFile() || QFileInfo(path).size() < 1000000) missing << i;
        }
        if (!missing.isEmpty()) {
            std::fprintf(stderr, "making %lld pictures of 12 megapixels in %s\n", static_cast<long long>(missing.size()),
                         qPrintable(folder));
            const QImage base = Photograph(4000, 3000);
            QThreadPool pool;
            for (int i : missing) {
                pool.start([&base, i, path = lines.at(i - 1)] {
                    QImage image = base.copy();
                    QPainter p(&image);
                    p.setBrush(QColor::fromHsv((i * 37) % 360, 200, 220));
                    p.drawEllipse(200 + (i * 97) % 2400, 300 + (i * 53) % 1500, 1200, 1000);
                    p.setFont(QFont(QStringLiteral("Sans"), 200));
                    p.drawText(300, 2700, QString::number(i));
                    p.end();
                    image.save(path + QStringLiteral(".part"), "JPG", 90);
                    QFile::rename(path + QStringLiteral(".part"), path);
                });
            }
            pool.waitForDone();
        }
        tnf = home.filePath(QStringLiteral("photos_01.tnf"));
        QFile f(tnf);
        if (f.open(QIODevice::WriteOnly))
            for (const QString& l : lines) f.write((l + QStringLiteral("\r\n")).toUtf8());
    }
};

SheetPictures& sheetPictures() {
    static SheetPictures p;
    return p;
}

// Loads the sheet and returns when its pass has drawn every thumbnail.
bool LoadAndDraw() {
    GLB_thumbnail_file = sheetPictures().tnf;
    Reload_thumbnail_sheet();
    auto* sheet = dynamic_cast<f_provini*>(Single_view(ViewKind::Sheet));
    if (!sheet) return false;
    if (sheet->sheet_drawing) {
        QEventLoop loop;
        QObject::connect(sheet, &f_provini::passEnded, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !sheet->sheet_drawing && sheet->sheet_last_drawn == kPictures && sheet->picx(kPictures) != nullptr;
}

void BM_ThumbnailSheet(benchmark::State& state) {
    sheetPictures();
    for (auto _ : state) {
        if (!LoadAndDraw()) state.SkipWithError("the sheet was not drawn whole");
        state.PauseTiming();
        Unload_single_view(ViewKind::Sheet);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["threads"] = QThread::idealThreadCount();
}
BENCHMARK(BM_ThumbnailSheet)->Name("BM_ThumbnailSheet100x12MP/cold")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThumbnailSheet)->Name("BM_ThumbnailSheet100x12MP/warm")->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// One picture read as the sheet's workers read it, on one thread: what the
// whole sheet costs per picture and thread.
void BM_ThumbnailDecode(benchmark::State& state) {
    const QString path = QStringLiteral("%1/photo001.jpg").arg(sheetPictures().folder);
    for (auto _ : state) {
        QSize natural;
        const QImage image = platform::decodePicture(path, QSize(170, 170), &natural);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ThumbnailDecode)->Name("BM_ThumbnailDecodeOne12MP/warm")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return Run_viewer_benches(
        argc, argv, [] { sheetPictures(); }, [] { Unload_single_view(ViewKind::Sheet); });
}
