/*
 * Computes where the cells of a thumbnail grid go and finds the neighbours of a numbered thumbnail
 * file, keeping no state between calls. The cell side comes first, since the window width, the
 * cell positions and the height take it as input. For sequences, Sequence_name_of splits a path
 * into prefix and number and Sequence_file joins the two again; the caption and the next or
 * previous step look on the disk for the names built that way. The last functions judge file names
 * as text alone.
 */
#include "library/thumbnail_sheet_rules.h"

#include <QFileInfo>
#include <cmath>

#include "platform/error.h"

namespace {
// Bounds the loops that look for one file after another on the disk.
constexpr qint64 kMaxSequence = 1000;

// Takes ASCII digits only, where QChar::isDigit would also accept those of other scripts; an empty
// text is no number.
bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool isFile(const QString& path) { return QFileInfo(path).isFile(); }

bool endsWithTnf(const QString& path) {
    return path.right(4).compare(QLatin1String(".tnf"), Qt::CaseInsensitive) == 0;
}
}  // namespace

// ---- Geometry ----------------------------------------------------------------------

double Sheet_cell_side(double usable_width, int per_row, double margin_width) {
    // A usable width of 15000, 5 per row and no margin give 14800 / 5 - 120 - 30 = 2810.
    return (usable_width - 200 - margin_width) / per_row - kSheetGap - 30;
}

double Sheet_window_width(int per_row, double cell, double margin_width, double frame_width) {
    return per_row * (cell + kSheetGap) + margin_width + kSheetGap + frame_width;
}

SheetCell Sheet_cell_of(qint64 index, int per_row, double cell) {
    SheetCell c;
    // Rounds up in whole numbers, so per_row must be at least 1: index 7 with 5 per row gives (7 +
    // 4) / 5 = row 2 and column 7 - 5 = 2.
    c.row = (index + per_row - 1) / per_row;
    c.column = index - (c.row - 1) * per_row;
    c.left = static_cast<double>(c.column - 1) * (cell + kSheetGap) + kSheetGap;
    c.top = static_cast<double>(c.row - 1) * (cell + kSheetGap + kSheetNameHeight) + kSheetGap;
    return c;
}

qint64 Sheet_height_for_rows(qint64 rows, double cell, double title_height) {
    return std::llround(static_cast<double>(rows) * (cell + kSheetGap + kSheetNameHeight) + kSheetNameHeight +
                        title_height);
}

FittedPicture Fit_into_cell(double w, double h, double cell) {
    FittedPicture f;
    // A picture without a size fills the cell, which also keeps the divisions below away from
    // zero.
    if (w <= 0 || h <= 0) {
        f.width = f.height = cell;
        return f;
    }
    // In a cell of 2000, a picture of 4000 x 3000 becomes 2000 x 1500 and moves down by 250.
    if (w > h) {
        f.width = cell;
        f.height = cell * h / w;
        f.dy = (cell - f.height) / 2;
    } else {
        f.height = cell;
        f.width = cell * w / h;
        f.dx = (cell - f.width) / 2;
    }
    return f;
}

// ---- Numbered sequences ----------------------------------------------------------------

SequenceName Sequence_name_of(const QString& path) {
    SequenceName s;
    if (!endsWithTnf(path)) return s;
    const QString base = path.left(path.size() - 4);
    const qsizetype nameStart = base.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype underscore = base.lastIndexOf(QLatin1Char('_'));
    // An underscore in a folder name does not count. "trip_12.tnf" gives "trip_" and 12;
    // "trip_7.tnf" has too few digits here and then fails below on "_7".
    if (underscore >= nameStart) {
        const QString digits = base.mid(underscore + 1);
        if (digits.size() >= 2 && allDigits(digits)) {
            s.numbered = true;
            s.prefix = base.left(underscore + 1);
            s.number = digits.toLongLong();
            return s;
        }
    }
    const QString two = base.right(2);
    // The length check matters for a bare "7.tnf": right(2) returns just "7", which would pass as
    // digits.
    if (base.size() - nameStart >= 2 && allDigits(two)) {
        s.numbered = true;
        s.prefix = base.left(base.size() - 2);
        s.number = two.toLongLong();
    }
    return s;
}

QString Sequence_file(const QString& prefix, qint64 k) {
    return prefix + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')) + QStringLiteral(".tnf");
}

qint64 Sequence_length(const QString& prefix) {
    // Counting ends at the first gap: with 01, 02 and 04 on the disk the length is 2.
    qint64 total = 0;
    while (total < kMaxSequence && isFile(Sequence_file(prefix, total + 1))) ++total;
    return total;
}

void explore_tn_sequence(const QString& file, bool& previous_exists, bool& next_exists, QString& position) {
    previous_exists = next_exists = false;
    position.clear();
    const SequenceName s = Sequence_name_of(file);
    if (!s.numbered) return;
    const qint64 total = Sequence_length(s.prefix);
    position = QStringLiteral("(%1 of %2)").arg(s.number).arg(total);
    // With files 01 to 05, file 03 gets both flags, 01 only next and 05 only previous.
    previous_exists = s.number != 1;
    next_exists = s.number != total;
}

QString Sheet_caption(const QString& file) {
    bool previous = false, next = false;
    QString position;
    explore_tn_sequence(file, previous, next, position);
    return QFileInfo(file).fileName() + QLatin1Char(' ') + position;
}

QString Next_previous_thumbnail_target(const QString& file, bool next, QString& target) {
    target.clear();
    if (!endsWithTnf(file)) return QStringLiteral("Next file cannot determined");
    const SequenceName s = Sequence_name_of(file);
    if (!s.numbered) return QStringLiteral("File cannot be determined");
    qint64 n = next ? s.number + 1 : s.number - 1;
    if (n == 0) {
        // From the first file back to the last one of the sequence.
        qint64 k = 1;
        while (k <= kMaxSequence && isFile(Sequence_file(s.prefix, k))) ++k;
        // Otherwise k is the first missing number: with 01 to 05 present it is 6, so the step back
        // from 01 lands on 05.
        if (k > kMaxSequence) return QStringLiteral("No more previous files");
        n = k - 1;
    }
    QString candidate = Sequence_file(s.prefix, n);
    if (!isFile(candidate)) {
        // Going on from file 1 with no file 2 would only wrap round to file 1 itself.
        if (n == 2) return QStringLiteral("No more thumbnail files available");
        candidate = Sequence_file(s.prefix, 1);  // from the last file on to the first
        if (!isFile(candidate)) return QStringLiteral("File not found");
    }
    target = candidate;
    return {};
}

// ---- Renaming and deleting ------------------------------------------------------------

bool Rename_answer(const QString& answer, const QString& old_path, QString& new_name) {
    // For "a.jpg", the answer "b.JPG" is taken as typed, "b" becomes "b.jpg", and "b.png" is
    // refused with new_name left as it was.
    const QString oldEnd = old_path.trimmed().right(4);
    if (answer.right(4).compare(oldEnd, Qt::CaseInsensitive) == 0) {
        new_name = answer;
        return true;
    }
    if (!answer.contains(QLatin1Char('.'))) {
        new_name = answer + old_path.right(4);
        return true;
    }
    return false;
}

bool Valid_file_name(const QString& name) {
    // The limit counts UTF-8 bytes, not characters: 128 letters of two bytes each make 256 and are
    // refused.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) && name.toUtf8().size() <= 255;
}
