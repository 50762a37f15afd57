// The text exports of the table window on the shared generator's database
// (100,000 items, or ZEDOZADA_BENCH_ITEMS; plain and protected) in the
// program as a user starts it (program_start.h), each from the menu entry
// chosen on the all-collections table (every item) to the file written and
// handed to the text editor; cold is the first export in a new program
// process after its start, warm the median of five later ones:
//  - BM_PrintFilteredItems: "Print filtered items (export to text editor)",
//    the dated report;
//  - BM_CopyFilteredRecords: "Copy filtered records to clipboard (separated
//    by commas)", the text on the clipboard and in the file.
// Each checks the written file against the engine's rows of the grid's
// statement: every row's title and content there, in the grid's order, one
// report line per item, and the copy's file the clipboard's text. engine_ms
// is the engine alone on a new connection in the same run reading those
// rows (collection, category, title, content) and writing them to a file,
// one line each; ratio is the program's over the engine's.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

#include "bench/bench_support.h"
#include "bench/program_start.h"
#include "frame/item_export.h"
#include "frame/view_registry.h"
#include "platform/jet_sql.h"
#include "platform/shell.h"
#include "store/collections.h"
#include "table/table_window.h"

namespace {

// The desktop's opener: records the file handed to the text editor (the
// export's result shown) and opens nothing.
class EditorShell : public platform::Shell {
public:
    bool openPath(const QString& path) override {
        opened = path;
        return true;
    }
    bool openUrl(const QUrl&) override { return true; }
    bool startProgram(const QString&, const QStringList&) override { return true; }
    bool hasHandlerFor(const QString&) override { return false; }
    QString opened;
};
std::shared_ptr<EditorShell> g_editor;

void beforeStart(const QString&) {
    platform::Services s = platform::services();
    g_editor = std::make_shared<EditorShell>();
    s.shell = g_editor;
    platform::install(s);
}

// ---- The engine ----------------------------------------------------------------------

struct Row {
    QString title, content;
};

// The grid's statement run alone on a new connection, its rows read and
// written to a file, one line each; the rows and the time.
std::pair<std::vector<Row>, double> engineExport(const QString& grid_sql) {
    const bench::Started& started = bench::Started_database();
    const std::string key = started.password.isEmpty() ? std::string() : bench::rawKey(started.path);
    const QByteArray sql = platform::adaptJetSql(grid_sql).toUtf8();
    const QByteArray out = QFile::encodeName(started.path + QStringLiteral(".engine-export"));
    std::vector<Row> rows;
    QElapsedTimer t;
    t.start();
    sqlite3* db = bench::engineOpen(started.path, key);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    int column[4] = {-1, -1, -1, -1};  // collection, cat, item_title, item_content
    const char* const names[4] = {"collection", "cat", "item_title", "item_content"};
    for (int i = 0; s && i < sqlite3_column_count(s); ++i)
        for (int k = 0; k < 4; ++k)
            if (qstricmp(sqlite3_column_name(s, i), names[k]) == 0) column[k] = i;
    std::FILE* f = std::fopen(out.constData(), "wb");
    auto text = [&](int k) {
        const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(s, column[k]));
        const int n = sqlite3_column_bytes(s, column[k]);
        if (f && n) std::fwrite(v, 1, static_cast<size_t>(n), f);
        std::fputc(k == 3 ? '\n' : '\t', f);
        return QString::fromUtf8(v, n);
    };
    while (f && s && sqlite3_step(s) == SQLITE_ROW) {
        text(0);
        text(1);
        Row r;
        r.title = text(2);
        r.content = text(3);
        rows.push_back(std::move(r));
    }
    if (f) std::fclose(f);
    sqlite3_finalize(s);
    sqlite3_close(db);
    const double ms = t.nsecsElapsed() / 1e6;
    QFile::remove(QFile::decodeName(out));
    return {std::move(rows), ms};
}

// Where the written text fails the engine's rows: each row's title, then its
// content, after the previous row's; empty when it does not.
QString rowsMissing(const QString& text, const std::vector<Row>& rows) {
    qsizetype at = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        for (const QString& field : {rows[i].title.trimmed(), rows[i].content.trimmed()}) {
            if (field.isEmpty()) continue;
            const qsizetype found = text.indexOf(field, at);
            if (found < 0) return QStringLiteral("row %1 (%2) is not in its place").arg(i + 1).arg(rows[i].title);
            at = found + field.size();
        }
    return {};
}

// ---- In the started program --------------------------------------------------------------

bench::FirstUse exportItems(bool copy, bool warm) {
    Open_table_view(kAllCollectionsSlot);
    QApplication::processEvents();
    f_gentabx* w = Table_window(kAllCollectionsSlot);
    if (!w || !w->isVisible()) return {-1, {}, QStringLiteral("no table shown")};
    QAction* entry = copy ? w->m_copy_to_clipboard : w->m_export_filtered_items_to_notepad;
    std::vector<double> program, engine;
    bench::FirstUse r;
    for (int i = 0; i < (warm ? 6 : 1); ++i) {
        Remove_export_files();
        g_editor->opened.clear();
        QElapsedTimer t;
        t.start();
        entry->trigger();
        QApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        // The file handed to the text editor, against the engine's rows.
        QFile file(g_editor->opened);
        if (g_editor->opened.isEmpty() || !Export_files().contains(g_editor->opened) || !file.open(QIODevice::ReadOnly))
            return {-1, {}, QStringLiteral("no export file was handed to the text editor")};
        const QString text = QString::fromUtf8(file.readAll());
        const auto [rows, engine_ms] = engineExport(bench::Table_grid_sql(*w));
        QString trouble = rows.size() < 1000 ? QStringLiteral("the engine read %1 rows").arg(rows.size()) : rowsMissing(text, rows);
        const qsizetype lines = text.count(QStringLiteral("\r\n-- "));
        if (trouble.isEmpty() && !copy && lines != static_cast<qsizetype>(rows.size()))
            trouble = QStringLiteral("the report has %1 item lines, the engine %2 rows").arg(lines).arg(rows.size());
        if (trouble.isEmpty() && copy && QGuiApplication::clipboard()->text() + QStringLiteral("\r\n") != text)
            trouble = QStringLiteral("the file is not the clipboard's text");
        if (!trouble.isEmpty()) return {-1, {}, trouble};
        r.shown = QStringLiteral("rows=%1").arg(rows.size());
        if (!warm || i > 0) {
            program.push_back(ms);
            engine.push_back(engine_ms);
        }
    }
    Remove_export_files();
    r.ms = bench::median(program);
    r.engine_ms = bench::median(engine);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const auto uses = bench::Cold_and_warm_uses({
        {"print", [](bool warm) { return exportItems(false, warm); }},
        {"copy", [](bool warm) { return exportItems(true, warm); }},
    });
    return bench::Run_program_benches(
        argc, argv, uses,
        [] {
            bench::databasePath(false);
            bench::Register_program_case("BM_PrintFilteredItems", "print");
            bench::Register_program_case("BM_CopyFilteredRecords", "copy");
        },
        [] {}, beforeStart);
}
