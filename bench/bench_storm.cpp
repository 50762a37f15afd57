// Storm windows in the program as a user starts it (program_start.h), on
// the shared generator's database (100,000 items, or ZEDOZADA_BENCH_ITEMS;
// plain and protected): cold is the first use in a new program process
// after its start, warm the median of five later uses there. Each is
// checked, and set against the engine doing the same work alone in the
// same run (engine_ms, ratio):
//  - BM_StormOfCategory: a storm of the category "Agenda: Big" (200
//    items) opened to its 100 tags shown; the engine: the category's rows
//    on a new connection;
//  - BM_StormOf24CameraPictures: a storm of a folder of 24 camera pictures
//    (4000 x 3000 JPEG, kept in the bench data folder) opened to every
//    picture shown and arranged; the engine: libjpeg-turbo decoding the 24
//    files at the scale the storm asks for.
// The cost of a storm in motion is measured by bench_idle.
#include "bench/bench_support.h"
#include "bench/program_start.h"

#include <QAction>
#include <QApplication>

#include "frame/random_views.h"
#include "frame/view_protocol.h"
#include "frame/view_registry.h"
#include "store/session.h"
#include "storm/storm_window.h"

namespace {

constexpr int kPictures = 24;

QString pictureFolder() {
    return bench::Picture_folder(QStringLiteral("storm-24"), kPictures,
                                 bench::Camera_pictures(kPictures, QSize(4000, 3000)));
}

void closeStorms() {
    Unload_all_random_maps();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

f_storm* g_storm = nullptr;

// Opens a storm as the opener does.
void openStorm(const QString& sql, const QString& title, int slot, const QString& folder) {
    GLB_sql = sql;
    GLB_view_title = title;
    GLB_collection_idx = slot;
    GLB_selected_folder = folder;
    GLB_random_map_new_slot = 0;
    Open_random_map();
    const int s = GLB_random_map_new_slot;
    g_storm = s >= 1 && GLB_random_map_in_use[s] ? dynamic_cast<f_storm*>(GLB_random_map_forms[s]) : nullptr;
}

bench::FirstUse categoryStorm(bool warm) {
    return bench::Timed_use(
        warm, closeStorms,
        [] {
            openStorm(QStringLiteral("Select * from repos where collection='Agenda' and cat='Big'"),
                      QStringLiteral("Agenda: Big"), 1, {});
        },
        [] {
            bench::Use_check c;
            qint64 rows = 0;
            c.engine_ms = bench::Engine_on_started([&](sqlite3* db) {
                rows = bench::engineRows(db, "select * from repos where collection='Agenda' and cat='Big'");
            });
            const int shown = g_storm && g_storm->isVisible() ? g_storm->Tag_count() : -1;
            c.shown = QStringLiteral("tags=%1").arg(shown);
            if (shown != std::min<qint64>(rows, 100) || rows == 0)
                c.error = QStringLiteral("the storm shows %1 tags of %2 rows").arg(shown).arg(rows);
            return c;
        });
}

int picturesShown() {
    int n = 0;
    for (int k = 1; g_storm && k <= g_storm->Tag_count(); ++k)
        if (g_storm->picx(k) && g_storm->picx(k)->isVisible()) ++n;
    return n;
}

bench::FirstUse pictureStorm(bool warm) {
    const QString folder = pictureFolder();
    return bench::Timed_use(
        warm, closeStorms,
        [&] {
            openStorm({}, {}, 45, folder);
            // The pictures come one per turn of the event loop, then the arrangement.
            bench::Wait_until([] {
                return !g_storm || (g_storm->Tag_count() == kPictures && !g_storm->m_focus_mode->isChecked());
            });
        },
        [&] {
            bench::Use_check c;
            QStringList files;
            for (const QString& n : QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files))
                files << folder + QLatin1Char('/') + n;
            c.engine_ms = bench::Turbo_decode_ms(files, QSize(150, 150));
            c.shown = QStringLiteral("pictures=%1").arg(picturesShown());
            if (picturesShown() != kPictures) c.error = QStringLiteral("the storm shows ") + c.shown;
            return c;
        });
}

}  // namespace

int main(int argc, char** argv) {
    bench::Register_program_case("BM_StormOfCategory", "category");
    bench::Register_program_case("BM_StormOf24CameraPictures", "pictures", 3, false);
    return bench::Run_program_benches(
        argc, argv,
        bench::Cold_and_warm_uses({{"category", categoryStorm}, {"pictures", pictureStorm}}),
        [] {
            bench::databasePath(false);
            pictureFolder();
        },
        [] {});
}
