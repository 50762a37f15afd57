// The image viewer on photographs of 12 and 24 megapixels: opening one in a
// picture window (decoded, fitted, shown and painted), scaling it (web size
// and zoom, painted), and saving what the window shows as JPEG, against
// libjpeg-turbo alone compressing the same pixels at the same quality. Each
// is measured cold (the first time after a start) and warm.
//
// Slide shows: one step to the next 12-megapixel slide, and a folder of
// 10,000 small pictures listed and sorted into a folder slide show.
//
// Opening a picture from the command line uses no database, so none is made.
#include "bench/bench_support.h"
#include "bench/viewer_bench_main.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <turbojpeg.h>
#include <dirent.h>
#include <unistd.h>

#include "platform/services.h"
#include "startup/hooks.h"
#include "store/viewer_services.h"
#include "library/registration.h"
#include "library/picture_search.h"
#include "library/slide_shows.h"
#include "platform/twips.h"
#include "viewer/dib_section.h"
#include "viewer/slide_show_window.h"
#include "viewer/jpeg_writer.h"
#include "viewer/picture_box.h"
#include "viewer/picture_window.h"
#include "viewer/registration.h"
#include "viewer/registries.h"
#include "viewer/viewer_state.h"

namespace {

// A photograph-like picture: smooth gradients, shapes and fine noise, so that
// it compresses as a photograph does (about 3 to 5 MB for 12 megapixels).
QImage Photograph(int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    QRandomGenerator rng(42);
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            const int n = static_cast<int>(rng.bounded(24)) - 12;
            const int r = static_cast<int>(128 + 100 * std::sin(fx * 9 + fy * 3)) + n;
            const int g = static_cast<int>(120 + 90 * std::cos(fy * 7 - fx * 2)) + n;
            const int b = static_cast<int>(110 + 80 * std::sin((fx + fy) * 12)) + n;
            line[x * 3] = static_cast<uchar>(std::clamp(r, 0, 255));
            line[x * 3 + 1] = static_cast<uchar>(std::clamp(g, 0, 255));
            line[x * 3 + 2] = static_cast<uchar>(std::clamp(b, 0, 255));
        }
    }
    return image;
}

struct Pictures {
    QTemporaryDir dir;
    QString p12, p24;
    QImage image12;
    Pictures() {
        bench::useHomeIn(dir);
        image12 = Photograph(4000, 3000);
        p12 = dir.filePath(QStringLiteral("photo12.jpg"));
        p24 = dir.filePath(QStringLiteral("photo24.jpg"));
        image12.save(p12, "JPG", 90);
        Photograph(6000, 4000).save(p24, "JPG", 90);
    }
};

Pictures& pictures() {
    static Pictures p;
    return p;
}

form_nf* OpenShown(const QString& path) {
    Open_picture_in_viewer(path, false);
    form_nf* w = Newest_picture_window();
    if (w) w->repaint();
    QApplication::processEvents();
    return w;
}

void CloseAll() {
    Close_picture_windows();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window shows the file's picture: at its own size in pixels, and its
// middle as the file holds it (within the noise of the scaling).
bool ShowsPicture(form_nf* w, const QImage& file) {
    if (!w || !w->Imagex || !w->Imagex->picture) return false;
    if (platform::twipsToPixels(w->Imagex->naturalWidth()) != file.width() ||
        platform::twipsToPixels(w->Imagex->naturalHeight()) != file.height())
        return false;
    const QImage shown = w->Imagex->shownImage();
    if (shown.isNull()) return false;
    const QColor a = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    const QColor b = file.pixelColor(file.width() / 2, file.height() / 2);
    return std::abs(a.red() - b.red()) <= 40 && std::abs(a.green() - b.green()) <= 40 &&
           std::abs(a.blue() - b.blue()) <= 40;
}

void BM_OpenPicture(benchmark::State& state, const QString& path) {
    const QImage file(path);
    for (auto _ : state) {
        form_nf* w = OpenShown(path);
        if (!bench::Check_untimed(state, [&] { return ShowsPicture(w, file); }, "the window did not show the picture",
                                  CloseAll))
            break;
    }
}
void BM_Open12MP(benchmark::State& state) { BM_OpenPicture(state, pictures().p12); }
void BM_Open24MP(benchmark::State& state) { BM_OpenPicture(state, pictures().p24); }
BENCHMARK(BM_Open12MP)->Name("BM_OpenPicture12MP/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open12MP)->Name("BM_OpenPicture12MP/warm")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open24MP)->Name("BM_OpenPicture24MP/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open24MP)->Name("BM_OpenPicture24MP/warm")->Unit(benchmark::kMillisecond);

// Web size, one zoom step in and one out, each painted.
void BM_ScalePicture12MP(benchmark::State& state) {
    form_nf* w = OpenShown(pictures().p12);
    for (auto _ : state) {
        w->Web_size();
        w->repaint();
        w->Zoom_in();
        w->repaint();
        w->Zoom_out();
        w->repaint();
    }
    CloseAll();
}
BENCHMARK(BM_ScalePicture12MP)->Name("BM_ScalePicture12MP/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalePicture12MP)->Name("BM_ScalePicture12MP/warm")->Unit(benchmark::kMillisecond);

// The viewer's writer: the picture class's pixels to a file beside the
// target, flushed and renamed over it.
void BM_SaveJpeg12MP(benchmark::State& state) {
    cDIBSection dib;
    dib.CreateFromPicture(pictures().image12);
    const QString target = pictures().dir.filePath(QStringLiteral("saved.jpg"));
    for (auto _ : state) benchmark::DoNotOptimize(Save_jpeg(dib, target, 80));
}
BENCHMARK(BM_SaveJpeg12MP)->Name("BM_SaveJpeg12MP/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveJpeg12MP)->Name("BM_SaveJpeg12MP/warm")->Unit(benchmark::kMillisecond);

// libjpeg-turbo alone on the same pixels at the same quality, written with a
// plain file write.
void TurboJpegAlone(benchmark::State& state, bool flush) {
    const QImage& image = pictures().image12;
    const QByteArray target = QFile::encodeName(pictures().dir.filePath(QStringLiteral("alone.jpg")));
    tjhandle h = tjInitCompress();
    for (auto _ : state) {
        unsigned char* out = nullptr;
        unsigned long size = 0;
        tjCompress2(h, image.constBits(), image.width(), static_cast<int>(image.bytesPerLine()), image.height(),
                    TJPF_RGB, &out, &size, TJSAMP_420, 80, 0);
        if (FILE* f = std::fopen(target.constData(), "wb")) {
            std::fwrite(out, 1, size, f);
            std::fflush(f);
            if (flush) ::fsync(fileno(f));
            std::fclose(f);
        }
        tjFree(out);
    }
    tjDestroy(h);
}
void BM_TurboJpegAlone12MP(benchmark::State& state) { TurboJpegAlone(state, false); }
// The same with the file flushed to disk, as the viewer's writer does.
void BM_TurboJpegAloneFlushed12MP(benchmark::State& state) { TurboJpegAlone(state, true); }
BENCHMARK(BM_TurboJpegAlone12MP)->Name("BM_TurboJpegAlone12MP/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurboJpegAlone12MP)->Name("BM_TurboJpegAlone12MP/warm")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurboJpegAloneFlushed12MP)->Name("BM_TurboJpegAloneFlushed12MP/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurboJpegAloneFlushed12MP)->Name("BM_TurboJpegAloneFlushed12MP/warm")->Unit(benchmark::kMillisecond);

// The picture window's road to a cropped JPEG at original resolution: the
// picture read again from its file, the shown part cut out at full detail and
// written (without the confirmation, which waits for the user).
void BM_SaveCropped12MP(benchmark::State& state) {
    form_nf* w = OpenShown(pictures().p12);
    const QString target = pictures().dir.filePath(QStringLiteral("crop.jpg"));
    for (auto _ : state) {
        std::shared_ptr<PictureData> p = PictureData::load(pictures().p12);
        cDIBSection dib;
        dib.Create(p->natural().width() / 2, p->natural().height() / 2);
        dib.LoadPictureBlt(p->full(), p->natural().width() / 4, p->natural().height() / 4, -1, -1, kSrcCopy);
        benchmark::DoNotOptimize(Save_jpeg(dib, target, 80));
    }
    (void)w;
    CloseAll();
}
BENCHMARK(BM_SaveCropped12MP)->Name("BM_SaveCropped12MP/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCropped12MP)->Name("BM_SaveCropped12MP/warm")->Unit(benchmark::kMillisecond);

// ---- Slide shows ----------------------------------------------------------------

// A show of 12-megapixel photographs in sequential order: one step to the next
// slide, shown and painted. Cold: the first step after the show started,
// before anything was decoded ahead; warm: the next picture decoded ahead
// while the slide before it was on the screen.
struct SlideShow {
    form_fs* w = nullptr;
    SlideShow() {
        const QString folder = pictures().dir.filePath(QStringLiteral("show"));
        QDir().mkpath(folder);
        Clear_slide_list();
        for (int i = 1; i <= 8; ++i) {
            const QString path = folder + QStringLiteral("/slide%1.jpg").arg(i);
            if (!QFileInfo::exists(path)) QFile::copy(pictures().p12, path);
            GLB_slide_paths[++GLB_slide_count] = path;
        }
        GLB_slide_show_on = true;
        GLB_autom = 0;
        GLB_random = 0;
        GLB_slide_index = 0;
        New_slide_show_window();
        w = Slide_show_window(GLB_fs_count);
        QApplication::processEvents();
    }
    ~SlideShow() {
        GLB_slide_show_on = false;  // no question at the end
        slide_show_window_module::reset();
        GLB_fs_windows.clear();
    }
    void step() {
        w->Show_next_slide();
        w->repaint();
        QApplication::processEvents();
    }
};

void BM_SlideAdvanceCold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            SlideShow show;
            state.ResumeTiming();
            show.step();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SlideAdvanceCold)->Name("BM_SlideAdvance12MP/cold")->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SlideAdvanceWarm(benchmark::State& state) {
    SlideShow show;
    for (auto _ : state) {
        state.PauseTiming();
        show.w->Wait_for_decode_ahead();
        state.ResumeTiming();
        show.step();
    }
}
BENCHMARK(BM_SlideAdvanceWarm)->Name("BM_SlideAdvance12MP/warm")->Unit(benchmark::kMillisecond);

// A folder of 10,000 small pictures listed, dated, sorted and written as the
// folder slide show's file (the list only, as the picture window asks for
// it). Cold: the first time in the run, the folder just made.
QString ManyPictures() {
    static QString folder;
    if (!folder.isEmpty()) return folder;
    folder = pictures().dir.filePath(QStringLiteral("many"));
    QDir().mkpath(folder);
    QRandomGenerator rng(7);
    const QByteArray bytes(200, 'x');
    for (int i = 0; i < 10000; ++i) {
        QFile f(folder + QStringLiteral("/Pic_%1.jpg").arg(rng.bounded(1000000), 6, 10, QLatin1Char('0')) +
                QString::number(i));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // "Pic_123456" + i + ".jpg": names sort in no particular order of creation.
    for (const QString& n : QDir(folder).entryList(QDir::Files))
        if (!n.endsWith(QLatin1String(".jpg"))) QFile::rename(folder + "/" + n, folder + "/" + n + QStringLiteral(".jpg"));
    return folder;
}

void FolderScan(benchmark::State& state, bool by_date) {
    const QString folder = ManyPictures();
    GLB_sort_by_datetime = by_date;
    GLB_sort_descending = by_date;
    for (auto _ : state) {
        Build_slide_show_from_folder(folder, true);
        if (GLB_slide_count != 10000) state.SkipWithError("not 10,000 slides");
    }
    GLB_sort_by_datetime = GLB_sort_descending = false;
}
void BM_FolderScanByPath(benchmark::State& state) { FolderScan(state, false); }
void BM_FolderScanByDate(benchmark::State& state) { FolderScan(state, true); }
BENCHMARK(BM_FolderScanByPath)->Name("BM_FolderScan10000ByPath/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderScanByPath)->Name("BM_FolderScan10000ByPath/warm")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderScanByDate)->Name("BM_FolderScan10000ByDateDescending/warm")->Unit(benchmark::kMillisecond);

// The main panel's picture search over the 10,000 pictures, against the bare
// reading of the same folder's entries (what the disk and the system give).
void BM_PictureSearch(benchmark::State& state) {
    const QString folder = ManyPictures();
    qint64 found = 0;
    for (auto _ : state) {
        found = 0;
        Search_pictures(
            folder, FindStrings{QStringLiteral("pic_1"), QString(), QString()}, false,
            [&found](const QString&) { ++found; }, [](const SearchCounts&) {}, [] { return false; });
    }
    state.counters["found"] = static_cast<double>(found);
}
void BM_ReadFolderEntries(benchmark::State& state) {
    const QByteArray folder = QFile::encodeName(ManyPictures());
    for (auto _ : state) {
        qint64 n = 0;
        if (DIR* d = ::opendir(folder.constData())) {
            while (::readdir(d)) ++n;
            ::closedir(d);
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PictureSearch)->Name("BM_PictureSearch10000/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureSearch)->Name("BM_PictureSearch10000/warm")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFolderEntries)->Name("BM_ReadFolderEntries10000/warm")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return Run_viewer_benches(
        argc, argv, [] { pictures(); }, [] { CloseAll(); });
}
