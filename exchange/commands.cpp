#include "exchange/commands.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QLabel>

#include "exchange/clean_up.h"
#include "exchange/csv_format.h"
#include "exchange/csv_transfer.h"
#include "exchange/sync_window.h"
#include "frame/messages.h"
#include "frame/progress_aside.h"
#include "frame/progress_window.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/services.h"
#include "startup/database_file.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {

const QString kCsvFilter = QStringLiteral("CSV file (*.csv)");
const QString kCrLf = QStringLiteral("\r\n");
constexpr qint64 kTextCheckBytes = 64 * 1024;

// Lets the program repaint and keep time while a long run works on the
// session, without taking the user's clicks and keys meanwhile: they wait
// until the run is over. A command chosen in between (another database, a
// new password) would close the connection the run writes into, and an item
// saved in another window would join the run's transaction and share its
// fate.
void Pump_without_input() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// The progress window with a plain 10-point text.
void Show_progress(const QString& text) {
    f_please_wait* w = Load_please_wait();
    QFont font = w->Label1->font();
    font.setPointSize(10);
    font.setBold(false);
    w->Label1->setFont(font);
    w->Label1->setText(text);
    w->set_layout();
    Pump_without_input();
}

// Ends a long run: normal pointer, no progress window.
struct Run_end {
    ~Run_end() {
        Set_hourglass(false);
        Unload_please_wait();
    }
};

}  // namespace

void Export_csv() {
    if (!GLB_db) return;
    // Beside the database as the user named it (a link by its own name).
    const QString named = Database_path_shown();
    const QString start = Parent_dir_of_path(named) + QLatin1Char('/') + Name_without_extension(named);
    const QString path = platform::dialogs().saveFile(QString(), start, kCsvFilter);
    if (path.isEmpty()) return;
    // Renaming the export over the open database would lose it.
    if (Same_database_file(path, GLB_db_path)) {
        platform::msgBox(QStringLiteral("Error: ") + path + QStringLiteral(" is the open database.") + kCrLf +
                         QStringLiteral("Nothing was exported."));
        return;
    }
    qint64 n = 0;
    {
        Run_end end;
        Show_progress(QStringLiteral("Exporting data to ") + path + QStringLiteral(".") + kCrLf +
                      QStringLiteral("This make take a few minutes..."));
        Set_hourglass(true);
        try {
            n = Write_recordset_csv(*GLB_db, path, [](qint64) { Pump_without_input(); });
        } catch (const platform::Error& e) {
            Set_hourglass(false);
            Unload_please_wait();
            platform::msgBox(QStringLiteral("Error: ") + e.description() + kCrLf +
                             QStringLiteral("Nothing was exported."));
            return;
        }
    }
    platform::msgBox(QStringLiteral("End of export.") + QString::number(n) + QStringLiteral(" records exported."));
}

void Import_csv() {
    if (!GLB_db) return;
    const QString path = platform::dialogs().openFile(QString(), Parent_dir_of_path(GLB_db_path), kCsvFilter);
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::msgBox(QStringLiteral("Error: ") + file.errorString() + kCrLf + QStringLiteral("Nothing was imported."));
        return;
    }
    // A CSV file is text. When its start shows another kind of file (the
    // database itself, a picture), it is not read in whole nor taken apart
    // into values.
    if (Is_csv_binary(file.peek(kTextCheckBytes))) {
        platform::msgBox(QStringLiteral("Error: ") + path + QStringLiteral(" is not a CSV file (it holds binary data).") +
                         kCrLf + QStringLiteral("Nothing was imported."));
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        platform::msgBox(QStringLiteral("Error: ") + file.errorString() + kCrLf + QStringLiteral("Nothing was imported."));
        return;
    }
    file.close();
    Csv_import_result r;
    {
        Run_end end;
        Show_progress(QStringLiteral("Importing data from ") + path + QStringLiteral(".") + kCrLf +
                      QStringLiteral("This make take a few minutes..."));
        Set_hourglass(true);
        const auto question = [](const QString& last_item_id) {
            Set_hourglass(false);
            const Progress_aside aside;
            const platform::Answer a = platform::msgBox(QStringLiteral("Format error in or after item id ") + last_item_id +
                                                            QStringLiteral(". Click OK to continue or Cancel to exit."),
                                                        platform::Buttons::OkCancel, platform::Icon::Question);
            Set_hourglass(true);
            return a == platform::Answer::Ok;
        };
        try {
            r = Import_csv_bytes(*GLB_db, bytes, question, [](qint64) { Pump_without_input(); });
        } catch (const std::exception& e) {
            Set_hourglass(false);
            Unload_please_wait();
            Show_error(e);
            platform::msgBox(QStringLiteral("The import was undone: no record was imported."));
            return;
        }
    }
    if (r.unclosed_quote_line != 0) {
        platform::msgBox(QStringLiteral("Error: the double quote that opens a value on line ") +
                         QString::number(r.unclosed_quote_line) +
                         QStringLiteral(" is never closed, so every line after it would be read as that one value.") +
                         kCrLf + QStringLiteral("Nothing was imported."));
        return;
    }
    if (r.incomplete) platform::msgBox(QStringLiteral("Last record incomplete."));
    QString text = QStringLiteral("End of import. ") + QString::number(r.imported) + QStringLiteral(" records imported.");
    if (r.duplicates >= 1) text += kCrLf + QString::number(r.duplicates) + QStringLiteral(" duplicate records.");
    if (r.dropped >= 1) text += kCrLf + QString::number(r.dropped) + QStringLiteral(" records dropped (format errors).");
    // A file that yields no record at all because its values stand between
    // other separators (a spreadsheet's semicolons or tabs) says so.
    if (r.imported == 0 && r.duplicates == 0 && r.dropped == 0 && !r.incomplete) {
        QByteArray storage;
        const QChar separator = Csv_other_separator(Csv_utf8_of(bytes, storage));
        if (!separator.isNull())
            text += kCrLf + kCrLf + QStringLiteral("No record was found: the values of this file are separated by ") +
                    (separator == QLatin1Char(';') ? QStringLiteral("semicolons") : QStringLiteral("tabs")) +
                    QStringLiteral(", and an import reads values separated by commas. Save the file again with "
                                   "commas as separators and import it again.");
    }
    platform::msgBox(text);
}

void Clean_up_database_now() {
    if (!GLB_db) return;
    Set_hourglass(true);
    Run_end end;
    Show_progress(QStringLiteral("Cleaning up the database.") + kCrLf + QStringLiteral("This make take a few minutes..."));
    // A failure removes nothing (one transaction) and passes to the opening,
    // which then keeps the date of the last clean-up so that the next
    // opening tries again.
    Clean_up_database_rows(*GLB_db, [] { Pump_without_input(); });
}
