#pragma once
// The rules of the thumbnail sheet that need no window: its geometry in
// twips, the position of a thumbnail file in its numbered sequence and the
// step to the next or previous file, the check of a new file name, and the
// deletion of a picture that keeps a copy in the viewer's temporary folder.

#include <QString>
#include <QtGlobal>

// ---- Geometry (twips) -------------------------------------------------------------

inline constexpr double kSheetGap = 120;         // between cells and at the left and top edge
inline constexpr double kSheetNameHeight = 350;  // under each cell, for the file name

// Side of the square cell: (usable width - 200 - margin) / per row - gap - 30.
double Sheet_cell_side(double usable_width, int per_row, double margin_width);
// Outer width of the window: per_row cells with a gap on both sides, the
// viewer's margin and the frame allowance.
double Sheet_window_width(int per_row, double cell, double margin_width, double frame_width);

struct SheetCell {
    qint64 row = 0;     // from 1
    qint64 column = 0;  // from 1
    double left = 0;    // top-left corner of the cell
    double top = 0;
};
// The cell of thumbnail index (from 1): rows are cell + gap + 350 apart.
SheetCell Sheet_cell_of(qint64 index, int per_row, double cell);
// Window height that rows need: rows x (cell + gap + 350) + 350 + title height, rounded.
qint64 Sheet_height_for_rows(qint64 rows, double cell, double title_height);

struct FittedPicture {
    double width = 0;
    double height = 0;
    double dx = 0;  // moved right inside the cell
    double dy = 0;  // moved down inside the cell
};
// A w x h picture fitted into a square cell with its proportions kept: a
// wider one takes the cell's width and is centred down, a taller or square
// one takes its height and is centred across.
FittedPicture Fit_into_cell(double w, double h, double cell);

// ---- Numbered sequences ---------------------------------------------------------------

struct SequenceName {
    bool numbered = false;  // the name gives a number (see Sequence_name_of)
    QString prefix;         // the path before the number
    qint64 number = 0;
};
// A thumbnail file's place in its sequence. The number is what follows the
// last "_" of the name before ".tnf" when that is two digits or more (the
// writer names file k as prefix, k with at least two digits, ".tnf", so
// files 100 and beyond read right); a name without such a part takes the two
// characters before ".tnf". Not numbered when those are not digits.
SequenceName Sequence_name_of(const QString& path);
// File k of a sequence: prefix, k with at least two digits, ".tnf".
QString Sequence_file(const QString& prefix, qint64 k);
// Consecutive files of the sequence that exist, from 1 (at most 1000).
qint64 Sequence_length(const QString& prefix);

// The position of a file in its sequence: "(n of total)", and whether a
// previous and a next file exist. Outside a sequence: empty and false.
void explore_tn_sequence(const QString& file, bool& previous_exists, bool& next_exists, QString& position);
// The caption of a sheet: the file name, a blank and the position.
QString Sheet_caption(const QString& file);

// The file that the next (or previous) command moves to. Returns the message
// to show instead ("Next file cannot determined", "File cannot be
// determined", "No more previous files", "No more thumbnail files
// available", "File not found"), or an empty text with target set.
QString Next_previous_thumbnail_target(const QString& file, bool next, QString& target);

// ---- Renaming ----------------------------------------------------------------------

// The name to rename to, from the typed answer and the old path: the answer
// when it ends with the old extension (ignoring case), the answer with the
// old extension added when it has no ".", otherwise false (the extension
// would change).
bool Rename_answer(const QString& answer, const QString& old_path, QString& new_name);
// Whether the file system can take the name as a file name in a folder.
bool Valid_file_name(const QString& name);
