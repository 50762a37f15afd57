#pragma once
// The rules of the storm window without widgets: the picture size setting,
// the key base of the saved window place, the first place of a tag, the
// motion steps at the window's edges, the random rounds over the tags, the
// columns of the grid, the sizes of tag pictures, the texts of tags and the
// picture candidates of a folder.
//
// Places and sizes are twips (15 per pixel). Random numbers are uniform in
// [0, 1) and passed in, so the rules can be checked with chosen draws.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "frame/view_protocol.h"

namespace storm {

inline constexpr int kMaxTags = 100;
inline constexpr int kMaxPictures = 24;
inline constexpr int kMaxCandidates = 1000;
inline constexpr int kToolTipLength = 120;
inline constexpr int kDefaultPictureSize = 150;
inline constexpr int kMinPictureSize = 60;
inline constexpr int kMaxPictureSize = 600;
// The tags move in one pass per tick of this interval: every tag once per
// pass, so each drifts one step (a pixel) about ten times a second.
inline constexpr int kMotionIntervalMs = 100;
inline constexpr int kFocusIntervalMs = 2000;
inline constexpr int kMotionStep = 15;
inline const QString kViewerListMarker = QStringLiteral("§from_f_start_list§");
// At most this many entries of that list are candidates.
constexpr int kMaxListPictures = 1000;

// The stored picture size text after validation: empty or not a number gives
// "150", below 60 "60", above 600 "600"; the size is its whole part.
QString Valid_picture_size_text(const QString& stored);
int Picture_size_of(const QString& valid_text);
// A typed size brought into 60..600 (whole part; huge values count as above 600).
int Clamp_picture_size(double value);

// "storm_" + collection + ": " + title: the key base of the saved place.
QString Position_key_base(const QString& collection, const QString& title);
// The numeric value at the start of a text (0 when it does not start with a number).
double Leading_number(const QString& text);
// A stored width or height of the window: the usual size when none is stored,
// or when the stored one is not a number or smaller than the window can be
// shown at (a window of no width shows nothing to take hold of).
double Stored_size(const QString& stored, double usual, double smallest);

// The window's caption for an item, category or collection source: the
// title, unless it is empty or the rows are of all collections (slot 45);
// then the due items' own caption, or the collection's name.
QString Tags_caption(const QString& title, const HandedQuery& query, const QString& collection);

// The first place of a tag w by h in a window W by H, with draws rx and ry.
double First_left(double W, double w, double rx);
double First_top(double H, double h, double ry);

// A tag's place and size while it moves.
struct Box {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};
// The step a draw r (1..30) gives from the stored step: 1..27 keep it, 28 is
// -s, 29 is +s, 30 is 0; the stored step changes for 28..30.
int Step_of_draw(int r, int& stored, int s);
// One horizontal move by dx with the left re-entry and the right-edge rule.
void Move_horizontally(Box& box, int dx, int& stored, double window_width);
// One vertical move by dy with the bottom and top edge rules.
void Move_vertically(Box& box, int dy, int& stored, double window_height);

// The first index from k (1..n) whose mark is clear, going round after n; when
// every mark is set they are all cleared and k is returned. Sets the mark.
int Next_unmarked(std::vector<bool>& marks, int n, int k);

// Grid of labels: columns for n tags of average width w (twips) and row height h.
int Label_columns(int n, double average_width, double window_width, double window_height, double row_height);
// Grid of pictures: columns for pictures of the given side (pixels); at least 1.
int Picture_columns(double window_width, int picture_size);

// An item's picture within t twips on its longer side (never enlarged).
void Item_picture_size(double w, double h, double t, double& out_w, double& out_h);
// A folder picture brought to t twips on its longer side.
void Folder_picture_size(double w, double h, double t, double& out_w, double& out_h);

// The tool tip of an item tag: its first 120 characters, "..." when longer.
QString Tool_tip_of_content(const QString& content);
// The picture path of an item's content: its first line "LINK=" + path of a
// ".jpg", ".gif" or ".bmp" file that exists; "" otherwise.
QString Picture_link_of_content(const QString& content);
// The caption of a tag showing its content: " " + first 60 characters (+
// "...") + " ", cut before its first line break.
QString Content_caption(const QString& content);

// The picture files of a folder (plain files ending ".jpg", ".gif" or
// ".bmp", any case), at most 1000, in the order the folder lists them.
QStringList Picture_candidates(const QString& folder);

}  // namespace storm
