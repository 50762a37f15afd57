#pragma once
// The rules of the random item window: the random choice of a row or a
// picture, the ten-entry history, the change interval, the selection SQL of a
// chosen key, the text of the item label, the size of a picture and the steps
// of the fading and colour-and-size effects. No widgets. Sizes are twips.

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

#include "store/random_item_rows.h"

namespace random_item {

inline constexpr int kHistoryCapacity = 10;
inline constexpr int kMaxPictures = 1000;
inline constexpr double kMaxPictureSide = 4500;  // twips

// The entries shown, 1-based: an item number as text in item mode, a picture
// path in picture mode; an empty text is an entry not yet filled.
struct History {
    std::array<QString, kHistoryCapacity + 1> entry{};
    int pos = 0;                    // entry on show, 0 before the first choice
    int size = kHistoryCapacity;    // capacity, lowered to a smaller selection's row count

    // Stores a new choice after the entry on show; when the history is full
    // the oldest entry is dropped.
    void push(const QString& value);
    // The entry after the one on show is filled.
    bool has_next() const;
    const QString& current() const { return entry[static_cast<size_t>(pos)]; }
};

// Milliseconds of the item-change timer for an interval in seconds; none for
// an interval the timer cannot take (0 or less after rounding, too long, not
// a number).
std::optional<int> Change_interval_ms(double seconds);

// The 0-based row a uniform number rnd in [0, 1) picks in the rows; a heading
// row gives way to the next one (to row 0 after the last). -1 when empty.
qint64 Choose_row(const std::vector<RandomSelectionRow>& rows, double rnd);

// The 0-based picture a uniform number rnd in [0, 1) picks among those not
// yet shown in this round (looking on from the drawn one, round the end);
// when every picture was shown a new round starts with the drawn one. Marks
// the picture shown. -1 when there are no pictures.
int Choose_picture(std::vector<bool>& shown, double rnd);

// The pictures of a folder (.jpg, .gif, .bmp, any case), full paths in
// listing order, at most kMaxPictures.
QStringList Picture_files_of(const QString& folder);

// The picture folder an item content names ("picdir=<folder>", any case),
// or empty.
QString Picture_folder_of_content(const QString& content);

// The selection SQL of a key from the map chooser ("" = every item; a
// collection; "collection: category"; "collection: category.title").
QString Selection_sql(const QString& key);

// The item label's text and tooltip: for the two collections named
// long_collection_1 and long_collection_2 the title, " - " and the content;
// for others the title, with the content as tooltip. A content longer than a
// window can show is shown from its beginning (Shown_content).
struct ItemLabel {
    QString text;
    QString tooltip;
    bool small_font = false;  // the title-and-content line is shown at 10 points
};
ItemLabel Item_label(const RandomItemRow& item, const QString& long_collection_1, const QString& long_collection_2);

// At most this many lines and characters of a content show in the window or
// its tooltip: more would not fit on a screen, and laying out megabytes of
// text at every change would hold the program.
inline constexpr int kShownContentLines = 60;
inline constexpr int kShownContentCharacters = 2000;
// The content as shown: whole when within those bounds, else its beginning
// followed by "...".
QString Shown_content(const QString& content);

// What the first line of an item content links to ("LINK=<path>").
enum class LinkKind { None, Picture, Sound };
struct Link {
    LinkKind kind = LinkKind::None;
    QString path;
};
// The link of the first line, by its extension only (the caller checks the file).
Link Link_of_content(const QString& content);

// The size a picture of natural size w0 x h0 is shown at: the longer side at
// most kMaxPictureSide, proportions kept; a smaller picture keeps its size.
QSizeF Fitted_picture_size(double w0, double h0);

// A random offset within a space of that many twips, never negative.
double Random_offset(double space, double rnd);

// ---- Effects between two item changes ----------------------------------------

inline constexpr double kDefaultModulationMs = 160;
inline constexpr double kEffectStartSize = 7;     // points: each item's text starts here
inline constexpr double kEffectLargestSize = 30;  // points: growing stops at the first size this large
inline constexpr double kEffectSizeStep = 0.07;   // the share a step grows or shrinks the text by
inline constexpr double kModulationMin = 1;       // milliseconds
inline constexpr double kModulationMax = 300;

struct Rgb {
    int red = 0, green = 0, blue = 0;
};

// The fading of the item's text: it rises from near black to a light target
// colour, sinks to the background colour, and rises again to a new target.
struct Fade {
    double red = 0, green = 0, blue = 0;  // the text colour now, 0..255 each
    Rgb target;                           // target.red 0: no target chosen yet
    bool rising = false;
};

// One fading step against the background colour; new_target draws a light
// colour when one is needed (the first step, and each time the text has sunk
// into the background).
template <class NewTarget>
void Fading_step(Fade& f, const Rgb& background, NewTarget&& new_target) {
    const auto choose = [&] {
        f.target = new_target();
        f.red = f.green = f.blue = 1;
    };
    if (f.target.red == 0) choose();
    if (f.rising) {
        const auto rise = [](double& v, int target) {
            v += target * 10.0 / 255.0;
            if (v > target) v = target;
        };
        rise(f.red, f.target.red);
        rise(f.green, f.target.green);
        rise(f.blue, f.target.blue);
        if (f.red == f.target.red && f.green == f.target.green && f.blue == f.target.blue) f.rising = false;
    } else {
        const auto sink = [](double& v, int floor) {
            v -= 10;
            if (v < floor) v = floor;
        };
        sink(f.red, background.red);
        sink(f.green, background.green);
        sink(f.blue, background.blue);
        if (f.red == background.red && f.green == background.green && f.blue == background.blue) {
            f.rising = true;
            choose();
        }
    }
}

// The text colour a fade shows, each component rounded and kept in 0..255.
Rgb Fade_colour(const Fade& f);

// The colour-and-size step: the size the text takes next (7 % larger while
// growing, 7 % smaller while shrinking).
double Effect_next_size(double size, bool growing);
// Whether the text grows at the next step, given the size the label took.
bool Effect_growing_after(double size_in_effect, bool growing);

// The colour each new item's fading starts from: 0 when at least 20 effect
// steps fit into one item change, else 255.
double Effect_start_level(double change_ms, double step_ms);

// Milliseconds of the effect timer for the step interval preference.
int Modulation_interval_ms(double milliseconds);

// The answer to the step interval question: none when it is not a number
// (a decimal comma is taken), else the value kept within 1..300.
std::optional<double> Modulation_interval_answer(const QString& answer);

// The step interval question.
QString Modulation_interval_prompt();
QString Modulation_interval_title();

// The interval captions of the window's menu.
QString Change_interval_caption(double seconds);
QString Modulation_interval_caption(double milliseconds);
// A number in its shortest text form (3, 2.5, 160).
QString Number_text(double value);

}  // namespace random_item
