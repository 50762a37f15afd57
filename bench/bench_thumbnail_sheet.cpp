// The thumbnails of a folder of 10,000 camera pictures (4000 x 3000 JPEG,
// quality 90, kept in the bench data folder) in the program as a user
// starts it (program_start.h, on the shared generator's database): cold is
// the first use in a new program process after its start, warm the median
// of five later uses there.
//  - BM_ThumbnailsOfFolder10000: from the command to the first sheet drawn
//    whole: the folder listed (its first 1000 pictures, as the program
//    says), the thumbnail files written, the first sheet loaded and every
//    thumbnail of it drawn on the worker threads. Checked: each thumbnail of
//    the sheet drawn with its picture's proportions, as many thumbnail files
//    as the 1000 pictures need. The engine: the folder's entries read by
//    the system and the sheet's pictures decoded by libjpeg-turbo at the
//    scale of a cell, on as many threads as the sheet's workers, in the
//    same run (engine_ms, ratio).
#include "bench/bench_support.h"
#include "bench/program_start.h"

#include <dirent.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QThread>

#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "library/thumbnail_files.h"
#include "library/thumbnail_opening.h"
#include "library/thumbnail_sheet.h"

namespace {

QString folder() {
    static const QString f = bench::Picture_folder(QStringLiteral("pictures-10000"), 10000,
                                                   bench::Camera_pictures(100, QSize(4000, 3000)));
    return f;
}

f_provini* sheet() { return dynamic_cast<f_provini*>(Single_view(ViewKind::Sheet)); }

void closeSheet() {
    Unload_single_view(ViewKind::Sheet);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The thumbnail files on disk of the sequence the sheet shows.
qint64 sequenceOnDisk() {
    const QFileInfo first(GLB_thumbnail_file);
    const QString prefix = first.fileName().remove(QRegularExpression(QStringLiteral("\\d+\\.tnf$")));
    return QDir(first.path()).entryList({prefix + QStringLiteral("*.tnf")}, QDir::Files).size();
}

// Every thumbnail of the sheet drawn, in its picture's proportions (4:3).
QString drawnError(f_provini* s) {
    if (!s || !s->isVisible()) return QStringLiteral("no sheet shown");
    if (s->sheet_drawing || s->sheet_last_drawn < s->thumbnail_count())
        return QStringLiteral("%1 of %2 thumbnails drawn").arg(s->sheet_last_drawn).arg(s->thumbnail_count());
    for (qint64 i = 1; i <= s->thumbnail_count(); ++i) {
        const QLabel* p = s->picx(i);
        if (!p || !p->isVisible() || p->pixmap().isNull() || std::abs(p->width() * 3 - p->height() * 4) > 8)
            return QStringLiteral("thumbnail %1 not drawn in its proportions").arg(i);
    }
    return {};
}

bench::FirstUse thumbnails(bool warm) {
    return bench::Timed_use(
        warm, closeSheet,
        [] {
            Build_and_show_thumbnails(folder());
            bench::Wait_until([] { return !sheet() || !sheet()->sheet_drawing; });
        },
        [] {
            bench::Use_check c;
            f_provini* s = sheet();
            c.error = drawnError(s);
            if (!c.error.isEmpty()) return c;
            QStringList paths;
            for (qint64 i = 1; i <= s->thumbnail_count(); ++i) paths << s->picture_path(i);
            const int cell = std::max(s->picx(1)->width(), s->picx(1)->height());
            QElapsedTimer t;
            t.start();
            qint64 entries = 0;
            if (DIR* d = ::opendir(QFile::encodeName(folder()).constData())) {
                while (::readdir(d)) ++entries;
                ::closedir(d);
            }
            c.engine_ms = t.nsecsElapsed() / 1e6 + bench::Turbo_decode_ms(paths, QSize(cell, cell), std::max(1, QThread::idealThreadCount()));
            const qint64 files = (1000 + GLB_tn_per_sheet - 1) / GLB_tn_per_sheet;
            c.shown = QStringLiteral("thumbnails=%1 files=%2").arg(s->thumbnail_count()).arg(sequenceOnDisk());
            if (sequenceOnDisk() != files || s->thumbnail_count() != GLB_tn_per_sheet)
                c.error = c.shown + QStringLiteral(", not %1 and %2").arg(GLB_tn_per_sheet).arg(files);
            return c;
        });
}

}  // namespace

int main(int argc, char** argv) {
    bench::Register_program_case("BM_ThumbnailsOfFolder10000", "thumbnails", 3, false);
    return bench::Run_program_benches(argc, argv, bench::Cold_and_warm_uses({{"thumbnails", thumbnails}}),
                                      [] {
                                          bench::databasePath(false);
                                          folder();
                                      },
                                      [] {});
}
