// The image viewer in the program as a user starts it (program_start.h, on
// the shared generator's database), on camera pictures kept in the bench
// data folder (4000 x 3000 and 6000 x 4000 JPEG, quality 90): cold is the
// first use in a new program process after its start, warm the median of
// five later uses there. Each is checked, and set against the engine doing
// the same work alone in the same run (engine_ms, ratio):
//  - BM_OpenPicture12MP, BM_OpenPicture24MP: a picture opened in a picture
//    window to shown and painted (its natural size known, its middle as the
//    file holds it); the engine: libjpeg-turbo decoding the file at the
//    scale shown;
//  - BM_ScalePicture12MP: web size, one zoom step in and one out, each
//    painted; the engine: the pixels, decoded at the largest of the three
//    sizes, scaled smoothly to each;
//  - BM_SaveJpeg12MP: the picture written as JPEG (quality 80) beside its
//    target, flushed and renamed over it, the file checked; the engine:
//    libjpeg-turbo compressing the same pixels, written and flushed;
//  - BM_SaveCropped12MP: the middle quarter at full detail saved; the
//    engine: the file decoded whole, the quarter compressed and flushed;
//  - BM_SlideAdvance12MP: one step of a slide show to the next picture
//    shown (cold: the first step, nothing decoded ahead; warm: the next
//    picture decoded ahead); the engine: that picture decoded at the
//    screen's scale;
//  - BM_FolderScan10000: a folder of 10,000 pictures listed and sorted into
//    a folder slide show; the engine: the folder's entries read by the
//    system, sorted and written a line each;
//  - BM_PictureSearch10000: the main panel's search for a part of a name
//    in it, its finds counted; the engine: the folder's entries read and
//    matched.
#include "bench/bench_support.h"
#include "bench/program_start.h"

#include <dirent.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>

#include "frame/viewer_services.h"
#include "library/picture_search.h"
#include "library/slide_shows.h"
#include "platform/pictures.h"
#include "platform/twips.h"
#include "viewer/dib_section.h"
#include "viewer/jpeg_writer.h"
#include "viewer/picture_box.h"
#include "viewer/picture_window.h"
#include "viewer/registries.h"
#include "viewer/slide_show_window.h"
#include "viewer/viewer_state.h"

namespace {

// The pictures, made once into the data folder.
const QStringList& photos() {
    static const QStringList p = bench::Camera_pictures(100, QSize(4000, 3000));
    return p;
}
QString photo12() { return photos().front(); }
QString photo24() {
    static const QString p = bench::Camera_pictures(1, QSize(6000, 4000)).front();
    return p;
}
QString manyPictures() {
    static const QString folder = bench::Picture_folder(QStringLiteral("pictures-10000"), 10000, photos());
    return folder;
}
QString written(const char* name) { return QDir::homePath() + QLatin1Char('/') + QLatin1String(name); }

void closeAll() {
    Close_picture_windows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

form_nf* openShown(const QString& path) {
    Open_picture_in_viewer(path, false);
    form_nf* w = Newest_picture_window();
    if (w) w->repaint();
    return w;
}

// The window shows the file's picture: its natural size in pixels, and its
// middle as the file holds it (within the noise of the scaling).
QString picturePixelsError(form_nf* w, const QString& path) {
    if (!w || !w->Imagex || !w->Imagex->picture) return QStringLiteral("no picture window");
    const QImage file = bench::Turbo_decode(path, QSize(600, 600));
    QSize natural;
    platform::decodePicture(path, QSize(1, 1), &natural);
    const QImage shown = w->Imagex->shownImage();
    if (platform::twipsToPixels(w->Imagex->naturalWidth()) != natural.width() ||
        platform::twipsToPixels(w->Imagex->naturalHeight()) != natural.height() || shown.isNull())
        return QStringLiteral("the window does not show the picture's size");
    if (!bench::Colours_alike(shown.pixelColor(shown.width() / 2, shown.height() / 2),
                              file.pixelColor(file.width() / 2, file.height() / 2)))
        return QStringLiteral("the window's middle is not the picture's");
    return {};
}

bench::FirstUse openPicture(bool warm, const QString& path) {
    form_nf* w = nullptr;
    return bench::Timed_use(
        warm, closeAll, [&] { w = openShown(path); },
        [&] {
            bench::Use_check c;
            const QSize shown = w && w->Imagex ? w->Imagex->shownImage().size() : QSize();
            c.engine_ms = bench::Turbo_decode_ms({path}, shown);
            c.error = picturePixelsError(w, path);
            c.shown = QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height());
            return c;
        });
}

bench::FirstUse scalePicture(bool warm) {
    form_nf* w = nullptr;
    std::vector<QSize> sizes;
    return bench::Timed_use(
        warm,
        [&] {
            if (!w) w = openShown(photo12());
            QApplication::processEvents();
            sizes.clear();
        },
        [&] {
            if (!w) return;
            for (void (form_nf::*step)() : {&form_nf::Web_size, &form_nf::Zoom_in, &form_nf::Zoom_out}) {
                (w->*step)();
                w->repaint();
                sizes.push_back(w->Imagex->shownImage().size());
            }
        },
        [&] {
            bench::Use_check c;
            QSize largest;
            for (QSize s : sizes) largest = largest.expandedTo(s);
            const QImage source = bench::Turbo_decode(photo12(), largest);
            QElapsedTimer t;
            t.start();
            for (QSize s : sizes) benchmark::DoNotOptimize(source.scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            c.engine_ms = t.nsecsElapsed() / 1e6;
            c.error = picturePixelsError(w, photo12());
            c.shown = QStringLiteral("scaled");
            return c;
        });
}

// libjpeg-turbo alone: the pixels compressed at quality 80, written and flushed.
double turboSave(const QImage& rgb, const QString& target) {
    QElapsedTimer t;
    t.start();
    tjhandle h = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(h, rgb.constBits(), rgb.width(), static_cast<int>(rgb.bytesPerLine()), rgb.height(), TJPF_RGB, &out,
                &size, TJSAMP_420, 80, 0);
    if (FILE* f = std::fopen(QFile::encodeName(target).constData(), "wb")) {
        std::fwrite(out, 1, size, f);
        std::fflush(f);
        ::fsync(fileno(f));
        std::fclose(f);
    }
    tjFree(out);
    tjDestroy(h);
    return t.nsecsElapsed() / 1e6;
}

// The file written holds a picture of the size, its middle like the source's.
QString savedError(const QString& path, const QImage& source) {
    const QImage saved = bench::Turbo_decode(path);
    if (saved.size() != source.size()) return QStringLiteral("the saved picture is not whole");
    if (!bench::Colours_alike(saved.pixelColor(saved.width() / 2, saved.height() / 2),
                              source.pixelColor(source.width() / 2, source.height() / 2)))
        return QStringLiteral("the saved picture's middle is not the picture's");
    return {};
}

bench::FirstUse saveJpeg(bool warm) {
    const QImage image = platform::decodePicture(photo12()).convertToFormat(QImage::Format_RGB888);
    cDIBSection dib;
    dib.CreateFromPicture(image);
    bool ok = false;
    return bench::Timed_use(
        warm, [] { QFile::remove(written("saved.jpg")); }, [&] { ok = Save_jpeg(dib, written("saved.jpg"), 80); },
        [&] {
            bench::Use_check c;
            c.error = ok ? savedError(written("saved.jpg"), image) : QStringLiteral("the writer failed");
            c.engine_ms = turboSave(image, written("alone.jpg"));
            c.shown = QStringLiteral("saved");
            return c;
        });
}

// The picture window's road to a cropped JPEG at original resolution: the
// picture read again from its file, the shown part cut out at full detail
// and written (without the confirmation, which waits for the user).
bench::FirstUse saveCropped(bool warm) {
    bool ok = false;
    return bench::Timed_use(
        warm, [] { QFile::remove(written("crop.jpg")); },
        [&] {
            std::shared_ptr<PictureData> p = PictureData::load(photo12());
            cDIBSection dib;
            dib.Create(p->natural().width() / 2, p->natural().height() / 2);
            dib.LoadPictureBlt(p->full(), p->natural().width() / 4, p->natural().height() / 4, -1, -1, kSrcCopy);
            ok = Save_jpeg(dib, written("crop.jpg"), 80);
        },
        [&] {
            bench::Use_check c;
            QElapsedTimer t;
            t.start();
            const QImage whole = bench::Turbo_decode(photo12());
            const QImage quarter = whole.copy(whole.width() / 4, whole.height() / 4, whole.width() / 2, whole.height() / 2);
            c.engine_ms = t.nsecsElapsed() / 1e6 + turboSave(quarter, written("alone.jpg"));
            c.error = ok ? savedError(written("crop.jpg"), quarter) : QStringLiteral("the writer failed");
            c.shown = QStringLiteral("cropped");
            return c;
        });
}

// A show of eight 12-megapixel photographs in sequential order.
form_fs* startShow() {
    Clear_slide_list();
    for (int i = 0; i < 8; ++i) GLB_slide_paths[++GLB_slide_count] = photos().at(i);
    GLB_slide_show_on = true;
    GLB_autom = 0;
    GLB_random = 0;
    GLB_slide_index = 0;
    New_slide_show_window();
    QApplication::processEvents();
    return Slide_show_window(GLB_fs_count);
}

bench::FirstUse slideAdvance(bool warm) {
    form_fs* show = nullptr;
    return bench::Timed_use(
        warm,
        [&] {
            if (!show) show = startShow();
            else show->Wait_for_decode_ahead();
        },
        [&] {
            if (!show) return;
            show->Show_next_slide();
            show->repaint();
        },
        [&] {
            bench::Use_check c;
            const QString shown = GLB_slide_index >= 1 ? GLB_slide_paths[GLB_slide_index] : QString();
            c.engine_ms = bench::Turbo_decode_ms({shown}, QGuiApplication::primaryScreen()->size());
            c.shown = QStringLiteral("slide %1").arg(GLB_slide_index);
            if (!show || !show->isVisible() || shown.isEmpty()) c.error = QStringLiteral("no slide shown");
            return c;
        });
}

// The folder's entries read by the system alone and sorted; the names
// holding part (any, when empty), without regard to case; the paths written
// a line each to list (when given).
std::pair<double, qint64> readEntries(const QString& folder, const QByteArray& part = {}, const QString& list = {}) {
    QElapsedTimer t;
    t.start();
    qint64 n = 0;
    std::vector<std::string> names;
    if (DIR* d = ::opendir(QFile::encodeName(folder).constData())) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.') continue;
            if (part.isEmpty() || QByteArray(e->d_name).toLower().contains(part)) ++n;
            names.emplace_back(e->d_name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    if (!list.isEmpty())
        if (FILE* f = std::fopen(QFile::encodeName(list).constData(), "w")) {
            const QByteArray dir = QFile::encodeName(folder) + '/';
            for (const std::string& name : names) std::fprintf(f, "%s%s\r\n", dir.constData(), name.c_str());
            std::fclose(f);
        }
    return {t.nsecsElapsed() / 1e6, n};
}

bench::FirstUse folderScan(bool warm) {
    return bench::Timed_use(
        warm, [] {}, [] { Build_slide_show_from_folder(manyPictures(), true); },
        [] {
            bench::Use_check c;
            const auto [ms, entries] = readEntries(manyPictures(), {}, written("alone.sld"));
            c.engine_ms = ms;
            c.shown = QStringLiteral("slides=%1").arg(GLB_slide_count);
            if (GLB_slide_count != entries) c.error = QStringLiteral("%1 of %2 pictures").arg(c.shown).arg(entries);
            return c;
        });
}

bench::FirstUse pictureSearch(bool warm) {
    qint64 found = 0;
    return bench::Timed_use(
        warm, [&] { found = 0; },
        [&] {
            Search_pictures(
                manyPictures(), FindStrings{QStringLiteral("_01"), QString(), QString()}, false,
                [&found](const QString&) { ++found; }, [](const SearchCounts&) {}, [] { return false; });
        },
        [&] {
            bench::Use_check c;
            const auto [ms, matching] = readEntries(manyPictures(), "_01");
            c.engine_ms = ms;
            c.shown = QStringLiteral("found=%1").arg(found);
            if (found != matching || found == 0) c.error = QStringLiteral("%1 of %2").arg(c.shown).arg(matching);
            return c;
        });
}

}  // namespace

int main(int argc, char** argv) {
    const std::pair<const char*, const char*> cases[] = {
        {"BM_OpenPicture12MP", "open12"}, {"BM_OpenPicture24MP", "open24"},       {"BM_ScalePicture12MP", "scale"},
        {"BM_SaveJpeg12MP", "save"},      {"BM_SaveCropped12MP", "crop"},         {"BM_SlideAdvance12MP", "slide"},
        {"BM_FolderScan10000", "scan"},   {"BM_PictureSearch10000", "search"}};
    for (const auto& [benchmark_name, name] : cases) bench::Register_program_case(benchmark_name, name, 3, false);
    return bench::Run_program_benches(
        argc, argv,
        bench::Cold_and_warm_uses({{"open12", [](bool warm) { return openPicture(warm, photo12()); }},
                                   {"open24", [](bool warm) { return openPicture(warm, photo24()); }},
                                   {"scale", scalePicture},
                                   {"save", saveJpeg},
                                   {"crop", saveCropped},
                                   {"slide", slideAdvance},
                                   {"scan", folderScan},
                                   {"search", pictureSearch}}),
        [] {
            bench::databasePath(false);
            photo24();
            manyPictures();
        },
        [] {});
}
