// The window of the general parameters that shape the main window ("Tool
// bar and collections preferences") in the program as a user starts it
// (program_start.h), on the shared generator's database (100,000 items, or
// ZEDOZADA_BENCH_ITEMS; plain and protected): cold is the first use in a
// new program process after its start, warm the median of five later uses
// there. Each is checked against what is stored, and set against the engine
// doing the same statements alone on a new connection in the same run
// (engine_ms, ratio):
//  - BM_ParamsWindowOpen: the window opened from the menu entry to its
//    rows and toolbar boxes shown, each box as stored; the engine: the
//    parameters it reads, one statement each;
//  - BM_ParamsWindowSave: one collection's category choice changed and
//    "Save and exit" clicked, to the window gone and the choice stored;
//    the engine: each parameter the window stores read, and the changed one
//    written.
#include "bench/bench_support.h"
#include "bench/program_start.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include "frame/commands.h"
#include "shell/config_window.h"
#include "startup/collection_table.h"
#include "store/collections.h"
#include "store/session.h"

namespace {

const char* const kToolBoxes[] = {"icona_viewer_visible", "icona_find_visible",  "icona_calendar_visible",
                                  "icona_lock_visible",   "icona_print_visible", "icona_help_visible",
                                  "icona_preferences_visible"};

// A general parameter as the engine reads it (null text when none).
QString engineParam(sqlite3* db, const QString& key) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "select value from gen_params where param=? order by rowid limit 1", -1, &s, nullptr);
    const QByteArray k = key.toUtf8();
    sqlite3_bind_text(s, 1, k.constData(), k.size(), SQLITE_TRANSIENT);
    QString v;
    if (sqlite3_step(s) == SQLITE_ROW) v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return v;
}

void closeWindow() {
    if (f_config* w = Config_window()) w->b_cancel->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

void openWindow() { Run_command(*Command_of_entry(QStringLiteral("m_toolbar_and_collections"))); }

std::vector<int> shownRows() {
    std::vector<int> rows;
    if (f_config* w = Config_window())
        for (int k = 1; k <= kCollectionSlots; ++k)
            if (w->check_visible[k] && !w->check_visible[k]->isHidden()) rows.push_back(k);
    return rows;
}

QCheckBox* toolBox(f_config* w, int i) {
    QCheckBox* const boxes[] = {w->c_icona_viewer, w->c_icona_find,  w->c_icona_calendar,   w->c_icona_lock,
                                w->c_icona_print,  w->c_icona_help,  w->c_icona_preferences};
    return boxes[i];
}

bench::FirstUse openParams(bool warm) {
    return bench::Timed_use(warm, closeWindow, openWindow, [] {
        bench::Use_check c;
        QStringList stored;
        c.engine_ms = bench::Engine_on_started([&](sqlite3* db) {
            for (const char* key : {"f_config_top", "f_config_left"}) engineParam(db, QString::fromLatin1(key));
            for (const char* key : kToolBoxes) stored << engineParam(db, QString::fromLatin1(key));
        });
        f_config* w = Config_window();
        c.shown = QStringLiteral("rows=%1").arg(shownRows().size());
        if (!w || !w->isVisible() || shownRows().empty()) {
            c.error = QStringLiteral("the window shows ") + c.shown;
            return c;
        }
        for (int i = 0; i < 7; ++i)
            if (toolBox(w, i)->isChecked() != (stored[i] == QLatin1String("1")))
                c.error = QStringLiteral("the box %1 shows %2, stored \"%3\"")
                              .arg(QString::fromLatin1(kToolBoxes[i]))
                              .arg(toolBox(w, i)->isChecked())
                              .arg(stored[i]);
        return c;
    });
}

bench::FirstUse saveParams(bool warm) {
    int slot = 0;
    bool chosen = false;
    std::vector<int> rows;  // the rows the window stores
    return bench::Timed_use(
        warm,
        [&] {
            closeWindow();
            openWindow();
            QApplication::processEvents();
            rows = shownRows();
            slot = rows.empty() ? 0 : rows.front();
            if (!slot) return;
            QCheckBox* box = Config_window()->check_cat_open_as_tagmap[slot];
            box->click();
            chosen = box->isChecked();
        },
        [] {
            if (f_config* w = Config_window()) w->b_save_and_exit->click();
        },
        [&] {
            bench::Use_check c;
            const QString key = Collection_param_key(QStringLiteral("cat"), slot, QStringLiteral("_open_as_table"));
            QString stored;
            // The statements of the store: every key read, the changed one written.
            c.engine_ms = bench::Engine_on_started([&](sqlite3* db) {
                for (int k : rows)
                    for (const auto& [prefix, suffix] : {std::pair{"coll", "_visible"}, std::pair{"coll", "_open_as_table"},
                                                          std::pair{"cat", "_open_as_table"}})
                        engineParam(db, Collection_param_key(QString::fromLatin1(prefix), k, QString::fromLatin1(suffix)));
                for (const char* box : kToolBoxes) engineParam(db, QString::fromLatin1(box));
                stored = engineParam(db, key);
                bench::engineRows(db, "update gen_params set value=? where param=?", {stored, key});
            });
            c.shown = key + QStringLiteral("=") + stored;
            const QString expected = chosen ? QStringLiteral("-1") : QStringLiteral("0");
            if (!slot || Config_window() || stored != expected)
                c.error = QStringLiteral("after the save %1 (expected %2), the window %3")
                              .arg(c.shown, expected, Config_window() ? QStringLiteral("open") : QStringLiteral("closed"));
            return c;
        });
}

}  // namespace

int main(int argc, char** argv) {
    bench::Register_program_case("BM_ParamsWindowOpen", "open");
    bench::Register_program_case("BM_ParamsWindowSave", "save");
    return bench::Run_program_benches(argc, argv, bench::Cold_and_warm_uses({{"open", openParams}, {"save", saveParams}}),
                                      [] { bench::databasePath(false); }, [] {});
}
