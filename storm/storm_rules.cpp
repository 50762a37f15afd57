/*
 * Computes sizes, places, steps, captions and picture lists for the storm window from values
 * passed in. Nothing is remembered between calls: state that lasts, such as a tag's step or the
 * marks of a round, belongs to the caller and is changed through references. Stored settings are
 * validated first and then turned into numbers, while the geometry functions work in twips, apart
 * from picture sides given in pixels. Only the picture functions at the end look at the disk.
 */
#include "storm/storm_rules.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "frame/item_running.h"
#include "store/numbers.h"
#include "store/whole_characters.h"

namespace storm {

namespace {

// Compares the last four characters, so "A.JPG" passes and "a.jpeg" does not.
bool hasPictureExtension(const QString& path) {
    const QString tail = path.right(4);
    return tail.compare(QLatin1String(".jpg"), Qt::CaseInsensitive) == 0 ||
           tail.compare(QLatin1String(".gif"), Qt::CaseInsensitive) == 0 ||
           tail.compare(QLatin1String(".bmp"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// A number within range keeps its stored spelling; a text read as 75.5 stays as it is and
// Picture_size_of later makes it 75.
QString Valid_picture_size_text(const QString& stored) {
    double value = 0;
    QString text = stored;
    if (text.trimmed().isEmpty() || !Number_from_text(text, value)) {
        text = QStringLiteral("150");
        // Set along with the text, so the range tests below judge the replacement.
        value = 150;
    }
    if (value < kMinPictureSize) {
        text = QStringLiteral("60");
        value = 60;
    }
    if (value > kMaxPictureSize) text = QStringLiteral("600");
    return text;
}

int Picture_size_of(const QString& valid_text) {
    double value = 0;
    if (!Number_from_text(valid_text, value)) return kDefaultPictureSize;
    return Clamp_picture_size(value);
}

int Clamp_picture_size(double value) {
    // Converting a non-finite or huge double to int is undefined, so both are settled before the
    // cast. NaN is not below 0 and gives 600.
    if (!std::isfinite(value)) return value < 0 ? kMinPictureSize : kMaxPictureSize;
    const double whole = std::trunc(value);
    if (whole < kMinPictureSize) return kMinPictureSize;
    if (whole > kMaxPictureSize) return kMaxPictureSize;
    return static_cast<int>(whole);
}

QString Position_key_base(const QString& collection, const QString& title) {
    return QStringLiteral("storm_") + collection + QStringLiteral(": ") + title;
}

// Scans sign, digits and one decimal part, then converts only that stretch: " -12.5px" gives
// -12.5, "1e5" gives 1, and "px" leaves nothing to convert and gives 0.
double Leading_number(const QString& text) {
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+'))) ++end;
    while (end < t.size() && t[end].isDigit()) ++end;
    if (end < t.size() && t[end] == QLatin1Char('.')) {
        ++end;
        while (end < t.size() && t[end].isDigit()) ++end;
    }
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

double Stored_size(const QString& stored, double usual, double smallest) {
    if (stored.isEmpty()) return usual;
    const double v = Leading_number(stored);
    // Leading_number returns 0 for unreadable text, so v > 0 rejects it even when smallest is 0.
    return v >= smallest && v > 0 ? v : usual;
}

QString Tags_caption(const QString& title, const HandedQuery& query, const QString& collection) {
    if (!title.isEmpty() && query.slot != 45) return title;
    if (query.kind == HandedList::DueItems) return QStringLiteral("Agenda - expired items");
    return collection;
}

// The +1 can carry a fitting tag over the 140 margin when rx is close to 1. With W 10140, w 1000
// and rx 0.9999, left is about 9000.1 and ends past 10000, so it drops by one width to about
// 8000.1.
double First_left(double W, double w, double rx) {
    double left = static_cast<float>((W - 140 - w) * rx + 1);
    if (left + w > W - 140) left -= w;
    return left;
}

double First_top(double H, double h, double ry) {
    double top = static_cast<float>((H - 300 - 140 - h) * ry + 1);
    if (top + h > H - 300 - 140) top -= h;
    return top;
}

// The result is kept in stored, so a drift lasts: with s 15, a draw of 28 gives -15, and later
// draws of 1..27 repeat -15 until 28, 29 or 30 comes.
int Step_of_draw(int r, int& stored, int s) {
    if (r <= 27) return stored;
    const int step = r == 28 ? -s : (r == 29 ? s : 0);
    stored = step;
    return step;
}

void Move_horizontally(Box& box, int dx, int& stored, double window_width) {
    if (box.left + dx < 0)
        box.left = 40;
    else
        box.left += dx;
    bool pushed = false;
    // Each pass moves left by at least 100 or sets left to 0, so the loop ends. In a window 10000
    // wide, a tag 1000 wide at 9000 moving by 15 goes to 9015, then 8915, then 8815, and its
    // stored step becomes -100.
    while (box.right() > window_width - 120 && box.left > 100) {
        dx = std::max(dx, 100);
        if (box.left - dx < 0) {
            box.left = 0;
            dx = 0;
        } else {
            box.left -= dx;
        }
        pushed = true;
    }
    if (pushed) stored = -dx;
}

void Move_vertically(Box& box, int dy, int& stored, double window_height) {
    box.top += dy;
    while (box.bottom() > window_height - 400) {
        dy = std::max(dy, 100);
        box.top -= dy;
        stored = -dy;
    }
    // Runs after the bottom rule so the top edge wins: a tag too tall for the window ends with top
    // at 0 or more.
    while (box.top < 0) {
        dy = std::min(dy, -100);
        box.top -= dy;
        stored = -dy;
    }
}

// Marks count from 1, index 0 is unused. With n 3, marks 2 and 3 set and k 2, the search goes 2,
// 3, 1 and returns 1.
int Next_unmarked(std::vector<bool>& marks, int n, int k) {
    if (static_cast<int>(marks.size()) < n + 1) marks.resize(n + 1, false);
    if (n < 1) return 0;
    if (k < 1 || k > n) k = 1;
    int j = k;
    for (int tries = 0; tries < n && marks[j]; ++tries) j = j % n + 1;
    if (marks[j]) {
        for (int i = 1; i <= n; ++i) marks[i] = false;
        j = k;
    }
    marks[j] = true;
    return j;
}

int Label_columns(int n, double average_width, double window_width, double window_height, double row_height) {
    const double w = average_width > 0 ? average_width : 1;
    const double h = row_height > 0 ? row_height : 1;
    int columns = static_cast<int>(std::floor(0.7 * window_width / w));
    if (columns <= 0) columns = 1;
    int rows = static_cast<int>(std::floor(0.7 * window_height / h));
    if (rows <= 0) rows = 1;
    // Shrinks the grid to the shape of the available area. With 7 columns and 21 rows possible, 10
    // tags give floor(1.83) + 1 = 2 columns.
    const int square = static_cast<int>(std::floor(std::sqrt(double(n)) * columns / std::sqrt(double(columns) * rows))) + 1;
    if (square < columns) columns = square;
    return columns;
}

int Picture_columns(double window_width, int picture_size) {
    // At 150 pixels a column takes 2050 twips; a window of 15000 holds 7, less one gives 6.
    const double column = 15.0 * picture_size - 200;
    const int columns = column > 0 ? static_cast<int>(std::floor(window_width / column)) - 1 : 1;
    return std::max(columns, 1);
}

void Item_picture_size(double w, double h, double t, double& out_w, double& out_h) {
    out_w = w;
    out_h = h;
    if (w > h && w > t) {
        out_w = t;
        out_h = t * h / w;
    } else if (h >= w && h > t) {
        out_h = t;
        out_w = h > 0 ? t * w / h : 0;
    }
}

// Unlike Item_picture_size this also enlarges: 1000 by 500 with t 2250 becomes 2250 by 1125.
void Folder_picture_size(double w, double h, double t, double& out_w, double& out_h) {
    if (w > h) {
        out_w = t;
        out_h = std::floor(t * h / w);
    } else {
        out_h = t;
        out_w = h > 0 ? std::floor(t * w / h) : 0;
    }
}

QString Tool_tip_of_content(const QString& content) {
    if (content.size() > kToolTipLength) return Left_whole_characters(content, kToolTipLength) + QStringLiteral("...");
    return content;
}

QString Picture_link_of_content(const QString& content) {
    const QString path = Link_path(content);
    if (path.isEmpty() || !hasPictureExtension(path) || !QFileInfo::exists(path)) return {};
    return path;
}

// The length cut comes first, so an early line break also removes the "..." and the closing space:
// "Milk\nEggs" gives " Milk".
QString Content_caption(const QString& content) {
    QString c = QStringLiteral(" ") + Left_whole_characters(content, 60);
    if (content.size() > 60) c += QStringLiteral("...");
    c += QStringLiteral(" ");
    const int crlf = c.indexOf(QStringLiteral("\r\n"));
    if (crlf >= 0) c = c.left(crlf);
    const int lf = c.indexOf(QLatin1Char('\n'));
    if (lf >= 0) c = c.left(lf);
    return c;
}

QStringList Picture_candidates(const QString& folder) {
    QStringList out;
    QDir dir(folder);
    // An empty path would make QDir mean the current directory, hence the separate test.
    if (folder.isEmpty() || !dir.exists()) return out;
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        if (!hasPictureExtension(name)) continue;
        out << dir.filePath(name);
        // Only pictures count towards the limit, since other files are skipped before this.
        if (out.size() >= kMaxCandidates) break;
    }
    return out;
}

}  // namespace storm
