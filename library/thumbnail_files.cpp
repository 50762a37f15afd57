/*
 * Cuts a list of picture paths into numbered text files, one per thumbnail sheet, and reads such a
 * file back. Build_thumbnail_list fills GLB_tn_list, sorted or shuffled, and calls
 * Write_thumbnail_files, which takes the paths from that global and not from an argument.
 * GLB_tn_written and GLB_tn_sheet_count must be 0 when a new list is written, since the writing
 * goes on from where they stand.
 */
#include "library/thumbnail_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>

#include "frame/screen_size.h"
#include "frame/view_protocol.h"
#include "frame/viewer_services.h"
#include "library/folder_scan.h"
#include "library/slide_show_file.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/module_state.h"
#include "store/session.h"
#include "viewer/viewer_state.h"

namespace thumbnail_files_module {
void reset() {
    GLB_tn_per_row = 7;
    GLB_tn_per_sheet = 28;
    GLB_tn_list.clear();
    GLB_tn_written = 0;
    GLB_tn_sheet_count = 0;
}
}  // namespace thumbnail_files_module
static const platform::ModuleReset thumbnailFilesReset{&thumbnail_files_module::reset};

void Thumbnail_grid_for_width(int usable_width, int& per_row, int& per_sheet) {
    // Widths are matched exactly, so 11999 gets the last grid. Sheets hold whole rows: 10 by 5 is
    // two, 18 by 6 three, 28 by 7 four.
    if (usable_width == 9600) {
        per_row = 5;
        per_sheet = 10;
    } else if (usable_width == 12000) {
        per_row = 6;
        per_sheet = 18;
    } else {
        per_row = 7;
        per_sheet = 28;
    }
}

void Set_thumbnail_grid() { Thumbnail_grid_for_width(Usable_screen_width(), GLB_tn_per_row, GLB_tn_per_sheet); }

QString Thumbnail_file_name(const QString& prefix, qint64 k) {
    // Two digits are the least, not the most: 3 gives "03" and 100 stays "100".
    return prefix + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')) + QStringLiteral(".tnf");
}

qint64 Thumbnail_file_number(const QString& path) {
    QString name = QFileInfo(path).fileName();
    if (!name.endsWith(QLatin1String(".tnf"), Qt::CaseInsensitive)) return 0;
    name.chop(4);
    // Without an underscore lastIndexOf gives -1 and the whole name is read, so "12.tnf" gives 12.
    const QString digits = name.mid(name.lastIndexOf(QLatin1Char('_')) + 1);
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    // 0 stands for "no number", which also covers digits too large for qint64; sheets are numbered
    // from 1.
    return ok && n > 0 ? n : 0;
}

void Build_thumbnail_list(const QString& folder) {
    GLB_tn_list.clear();
    GLB_tn_written = 0;
    GLB_tn_sheet_count = 0;
    bool more = false;
    // File times are read once, while listing, not at every comparison.
    int left_out = 0;
    std::vector<FolderPicture> pictures = List_folder_pictures(folder, kMaxThumbnailList, &more, &left_out);
    if (more) platform::msgBox(QStringLiteral("Too many pictures in list. Only the first 1000 will be shown."));
    if (left_out > 0) platform::msgBox(Left_out_pictures_message(left_out, QStringLiteral("the folder")));
    if (GLB_random == 0) {
        Sort_folder_pictures(pictures, GLB_sort_by_datetime, GLB_sort_descending);
    } else {
        // Written as i + 1 < size so that an empty list does not wrap below zero, and bounded() is
        // never called with 0.
        for (std::size_t i = 0; i + 1 < pictures.size(); ++i)
            std::swap(pictures[i], pictures[QRandomGenerator::global()->bounded(static_cast<quint32>(pictures.size()))]);
    }
    for (const FolderPicture& p : pictures) GLB_tn_list << p.path;
    Write_thumbnail_files(folder, QStringLiteral("_thumbnails_"));
}

void Write_thumbnail_files(const QString&, const QString& prefix) {
    Set_thumbnail_grid();
    if (GLB_tn_list.isEmpty()) return;
    Ensure_temp_folder();
    const QDir target(GLB_tmp_pic);
    GLB_selected_folder = GLB_tmp_pic;
    // The files of an older sequence, by their exact names: the prefix, a
    // number and ".tnf" (the prefix is never used as a pattern).
    for (const QString& name : target.entryList(QDir::Files)) {
        if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(".tnf"))) continue;
        // For "_thumbnails_03.tnf" this takes 18 - 12 - 4 = 2 characters, "03".
        const QString number = name.mid(prefix.size(), name.size() - prefix.size() - 4);
        bool ok = false;
        number.toLongLong(&ok);
        // toLongLong would accept "+3" too, so the first character must be a digit. Old files left
        // in place would follow a shorter new sequence with their higher numbers.
        if (ok && !number.isEmpty() && number.at(0).isDigit()) QFile::remove(target.filePath(name));
    }
    const qint64 count = GLB_tn_list.size();
    // 60 pictures at 28 per sheet make files of 28, 28 and 4 lines.
    while (GLB_tn_written < count) {
        ++GLB_tn_sheet_count;
        const QString name = target.filePath(Thumbnail_file_name(prefix, GLB_tn_sheet_count));
        QStringList lines;
        for (int n = 0; n < GLB_tn_per_sheet && GLB_tn_written < count; ++n)
            lines << GLB_tn_list.at(static_cast<int>(GLB_tn_written++));
        Write_text_file_lines(name, lines);
        if (GLB_tn_sheet_count == 1) {
            Scrivi_parametro_in_registro(QStringLiteral("last_thumbnail_file"), name);
            Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), GLB_tn_list.first());
        }
        GLB_thumbnail_file = name;
        // Called after every sheet, once its file is complete, so the hook can already read it.
        if (GLB_main_panel_open && GLB_show_last_thumbnail_file) GLB_show_last_thumbnail_file(name);
    }
}

QStringList Read_thumbnail_file(const QString& path) {
    QStringList lines = Read_text_file_lines(path, kMaxListFileBytes);
    // A file with more lines than this is cut without a message.
    if (lines.size() > kMaxThumbnailList) lines = lines.mid(0, kMaxThumbnailList);
    return lines;
}
