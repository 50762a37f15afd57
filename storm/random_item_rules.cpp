/*
 * Calculates what a random item window shows next and how, without touching a widget: random
 * numbers, sizes and texts come in as arguments and a value goes back. The history and the marks
 * of shown pictures belong to the caller and are changed in place. For an item on display,
 * Link_of_content tells whether a picture or sound belongs to it, Item_label builds the text
 * through Shown_content, and Fitted_picture_size limits the picture. In the colour-and-size effect
 * Effect_next_size comes first, as Effect_growing_after needs the size the label then has.
 */
#include "storm/random_item_rules.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/item_running.h"
#include "store/map_names.h"
#include "store/numbers.h"
#include "store/session.h"
#include "store/utilities.h"

namespace random_item {

void History::push(const QString& value) {
    // Slot 0 is never filled, so the valid positions are 1 to cap. With size 3 and A, B, C stored
    // at position 3, pushing D moves B and C down and leaves B, C, D, still at position 3.
    const int cap = std::clamp(size, 1, kHistoryCapacity);
    if (pos < cap) {
        ++pos;
    } else {
        for (int i = 2; i <= cap; ++i) entry[static_cast<size_t>(i - 1)] = entry[static_cast<size_t>(i)];
        pos = cap;
    }
    entry[static_cast<size_t>(pos)] = value;
}

bool History::has_next() const {
    // The second test keeps pos + 1 inside the array even if size was set above the capacity.
    if (pos >= size || pos >= kHistoryCapacity) return false;
    const QString& next = entry[static_cast<size_t>(pos + 1)];
    return !next.isEmpty() && next != QLatin1String("0");
}

std::optional<int> Change_interval_ms(double seconds) {
    // A NaN would pass both range tests below, since its comparisons are false, and converting it
    // to int is undefined. For valid input, 2.5 seconds give 2500, while 0.0004 round to 0 and
    // give none.
    if (!std::isfinite(seconds)) return std::nullopt;
    const double ms = std::nearbyint(seconds * 1000.0);
    if (ms < 1 || ms > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(ms);
}

qint64 Choose_row(const std::vector<RandomSelectionRow>& rows, double rnd) {
    const auto n = static_cast<qint64>(rows.size());
    if (n == 0) return -1;
    // With 5 rows and rnd 0.5 the product 2.5 gives row 2; if that is a heading, row 3 is taken.
    // The clamp keeps the index valid even for an rnd of exactly 1.
    qint64 pos = std::clamp<qint64>(static_cast<qint64>(std::floor(rnd * static_cast<double>(n))), 0, n - 1);
    if (rows[static_cast<size_t>(pos)].heading) pos = pos < n - 1 ? pos + 1 : 0;
    return pos;
}

int Choose_picture(std::vector<bool>& shown, double rnd) {
    const int c = static_cast<int>(shown.size());
    if (c == 0) return -1;
    const int r = std::clamp(static_cast<int>(std::floor(rnd * c)), 0, c - 1);
    int taken = -1;
    // With 4 pictures and rnd 0.5 the search starts at 2; if 2 and 3 were shown, it wraps round
    // and takes 0.
    for (int i = 0; i < c; ++i) {
        const int k = (r + i) % c;
        if (!shown[static_cast<size_t>(k)]) {
            taken = k;
            break;
        }
    }
    if (taken < 0) {  // every picture was shown: a new round
        std::fill(shown.begin(), shown.end(), false);
        taken = r;
    }
    shown[static_cast<size_t>(taken)] = true;
    return taken;
}

QStringList Picture_files_of(const QString& folder) {
    QStringList files;
    // An empty path would make QDir list the current directory.
    if (folder.isEmpty()) return files;
    QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files, QDir::NoSort);
    for (const QString& name : names) {
        // Only the last four characters count, so a name ending in .jpeg is left out.
        const QString ext = name.right(4).toLower();
        if (ext != QLatin1String(".jpg") && ext != QLatin1String(".gif") && ext != QLatin1String(".bmp")) continue;
        files << dir.filePath(name);
        if (files.size() >= kMaxPictures) break;
    }
    return files;
}

QString Picture_folder_of_content(const QString& content) {
    if (!content.startsWith(QLatin1String("picdir="), Qt::CaseInsensitive)) return {};
    // 7 is the length of "picdir=".
    return content.mid(7);
}

QString Selection_sql(const QString& key) {
    const QString all = QStringLiteral("Select * from repos");
    if (key.isEmpty()) return all;
    const QString c = Sql_escape(Collection_of(key));
    const QString k = Sql_escape(Category_of(key));
    const QString t = Sql_escape(Title_of_reference(key));
    QString sql = all + QStringLiteral(" where collection='") + c + QLatin1Char('\'');
    // A title narrows the selection only together with a category; a key with a collection alone
    // ends here.
    if (Category_of(key).isEmpty()) return sql;
    sql += QStringLiteral(" and cat='") + k + QLatin1Char('\'');
    if (!t.isEmpty()) sql += QStringLiteral(" and item_title='") + t + QLatin1Char('\'');
    return sql;
}

ItemLabel Item_label(const RandomItemRow& item, const QString& long_collection_1, const QString& long_collection_2) {
    ItemLabel label;
    // The empty test keeps an unset name from matching items whose collection is empty.
    const bool long_line = (!long_collection_1.isEmpty() &&
                            item.collection.compare(long_collection_1, Qt::CaseInsensitive) == 0) ||
                           (!long_collection_2.isEmpty() &&
                            item.collection.compare(long_collection_2, Qt::CaseInsensitive) == 0);
    if (long_line) {
        label.text = QLatin1Char(' ') + item.title + QStringLiteral(" - ") + Shown_content(item.content) + QLatin1Char(' ');
        label.small_font = true;
    } else {
        label.text = QLatin1Char(' ') + item.title + QLatin1Char(' ');
        label.tooltip = Shown_content(item.content);
    }
    return label;
}

QString Shown_content(const QString& content) {
    qsizetype end = std::min<qsizetype>(content.size(), kShownContentCharacters);
    int lines = 1;
    for (qsizetype i = 0; i < end; ++i) {
        if (content[i] != QLatin1Char('\n')) continue;
        if (++lines > kShownContentLines) {
            end = i;
            break;
        }
    }
    // Neither limit was reached, so the content goes back without "...".
    if (end == content.size()) return content;
    // A line break cut at its end leaves no lone carriage return behind.
    if (end > 0 && content[end - 1] == QLatin1Char('\r')) --end;
    if (end > 0 && content[end - 1].isHighSurrogate()) --end;  // nor half a character
    return content.left(end) + QStringLiteral("...");
}

Link Link_of_content(const QString& content) {
    const QString path = Link_path(content);
    const QString ext = path.right(4).toLower();
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".gif") || ext == QLatin1String(".bmp"))
        return {LinkKind::Picture, path};
    if (ext == QLatin1String(".wav")) return {LinkKind::Sound, path};
    return {};
}

QSizeF Fitted_picture_size(double w0, double h0) {
    // Also keeps the divisions below from dividing by zero. A picture of 9000 x 6000 twips comes
    // out as 4500 x 3000; a square one takes the height branch with the same result.
    if (w0 <= 0 || h0 <= 0) return {0, 0};
    if (w0 > h0) {
        const double w = std::min(w0, kMaxPictureSide);
        return {w, h0 * w / w0};
    }
    const double h = std::min(h0, kMaxPictureSide);
    return {w0 * h / h0, h};
}

double Random_offset(double space, double rnd) {
    // The space is negative when the window is larger than the room it has; the negated test
    // catches NaN as well.
    if (!(space > 0)) return 0;
    return std::floor(rnd * space);
}

Rgb Fade_colour(const Fade& f) {
    const auto level = [](double v) { return static_cast<int>(std::clamp(std::nearbyint(v), 0.0, 255.0)); };
    return {level(f.red), level(f.green), level(f.blue)};
}

double Effect_next_size(double size, bool growing) {
    return growing ? size + size * kEffectSizeStep : size - size * kEffectSizeStep;
}

bool Effect_growing_after(double size_in_effect, bool growing) {
    // Growing from 7 points by 7 % a step passes 30 after 22 steps, at about 31, if the font takes
    // each size exactly; the direction then turns until the text is back at 7 or less.
    if (growing) return size_in_effect < kEffectLargestSize;
    return size_in_effect <= kEffectStartSize;
}

double Effect_start_level(double change_ms, double step_ms) {
    // A change every 4000 ms leaves 200 ms for each of 20 steps: a step of 160 ms starts from 0,
    // one of 250 ms from 255.
    return change_ms / 20.0 >= step_ms ? 0 : 255;
}

int Modulation_interval_ms(double milliseconds) {
    // An unusable preference falls back to the default of 160 ms. Others are only fitted to the
    // timer's int range, not to the 300 of the question: 0.3 becomes 1, and 500 stays 500.
    if (!std::isfinite(milliseconds) || milliseconds <= 0) return static_cast<int>(kDefaultModulationMs);
    const double ms = std::nearbyint(milliseconds);
    if (ms < 1) return 1;
    if (ms > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(ms);
}

std::optional<double> Modulation_interval_answer(const QString& answer) {
    double v = 0;
    if (!Number_from_text(answer, v)) return std::nullopt;
    // A number outside the range is not refused but moved to the nearest limit: 0 becomes 1, 500
    // becomes 300. Only text that is no number makes the caller ask again.
    return std::clamp(v, kModulationMin, kModulationMax);
}

QString Modulation_interval_prompt() {
    return QStringLiteral(
        "New interval (milliseconds)?\r\n\r\nValue must be between 1 and 300.\r\n\r\nNote: values smaller than 40 or "
        "greater than 100 may not be appropriate in some computers. Suggested value is 80.");
}

QString Modulation_interval_title() {
    return QStringLiteral("Changing interval of random item special effect modulation");
}

QString Number_text(double value) {
    // Seven significant digits hide the noise of a float widened to double: 0.1 stored as float
    // shows as 0.1, not 0.1000000015. From 10000000 on, the text takes an exponent.
    return QString::number(value, 'g', 7);
}

QString Change_interval_caption(double seconds) {
    return QStringLiteral("Interval of random item change (now = ") + Number_text(seconds) + QStringLiteral(" secs)");
}

QString Modulation_interval_caption(double milliseconds) {
    return QStringLiteral("Interval of random item modulation (now = ") + Number_text(milliseconds) +
           QStringLiteral(" msecs)");
}

}  // namespace random_item
