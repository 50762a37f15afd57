// Filling a new storm window: label tags from the rows of its query, the
// categories of a query handed over as categories or the collections (the TOP MAP),
// at most 100, with the pictures their items link to; or up to 24 pictures
// of a folder, chosen at random.
#include "frame/messages.h"
#include "storm/storm_window.h"

#include <QImage>
#include <QPixmap>

#include "frame/view_registry.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/pictures.h"
#include "store/collections.h"
#include "store/storm_rows.h"
#include "store/utilities.h"
#include "storm/window_support.h"

using namespace storm_window;

// The label and picture box of index k are made together on first use and reused afterwards, so
// whatever an earlier use left behind has to be reset here. The index must lie in 1 to 100, the
// range the arrays are accessed by.
StormTag* f_storm::Create_tag(int k) {
    if (!lab_[k]) {
        lab_[k] = new StormTag(this, k, false, layer_);
        picx_[k] = new StormTag(this, k, true, layer_);
    }
    Storm_tag_dx[k] = 0;
    Storm_tag_dy[k] = 0;
    lab_[k]->FontSize = Base_font_size();
    // An empty Tag is what tells Is_picture_tag that this index shows its label; it is filled only
    // once a picture is in place.
    picx_[k]->Tag.clear();
    picx_[k]->hide();
    return lab_[k];
}

// With transparent tags the text takes a random light colour and the back matches the window;
// otherwise black text lies on a random light colour. The fields are set first because applyLook
// comes last to show them.
void f_storm::Set_tag_colors(StormTag* label) {
    if (GLB_random_map_transparent) {
        label->ForeColor = Random_light_color();
        label->BackColor = Back_color;
        label->Bold = true;
    } else {
        label->Bold = false;
        label->ForeColor = 0;
        label->BackColor = Random_light_color();
    }
    label->applyLook(GLB_random_map_transparent != 0, Back_color);
}

namespace {
// A picture tag takes the place and size of its label tag, which hides.
void showPictureInPlaceOfLabel(StormTag* box, StormTag* label, const QImage& image, double width_twips,
                               double height_twips) {
    // Each side is at least one pixel, so a very narrow picture still gives a valid pixmap. The
    // caller has already worked out the proportions, so the scaling may ignore the aspect ratio.
    const QSize px(std::max(1, platform::twipsToPixels(width_twips)), std::max(1, platform::twipsToPixels(height_twips)));
    box->setPicture(QPixmap::fromImage(image.scaled(px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    box->resize(px);
    // The place is read from the label, so the label must have been positioned before this call.
    box->setPlace(label->Left(), label->Top());
    box->show();
    label->hide();
    // The hidden label takes the picture's size too, so both widgets of the index agree on the
    // space they cover.
    label->resize(px);
}
}  // namespace

// Builds a complete label tag first and only then tries for a picture, so every early return
// leaves a usable label. The return value is true on all paths.
bool f_storm::Add_label_tag(int n, qint64 item_nr, const QString& title, const QString& content) {
    Storm_tag_active[n] = true;
    StormTag* l = Create_tag(n);
    l->setCaption(QStringLiteral(" ") + title + QStringLiteral(" "));
    l->setTip(storm::Tool_tip_of_content(content));
    l->Tag = QString::number(item_nr);
    Set_tag_colors(l);
    l->adjustSize();
    l->show();
    Set_lab_position(n);
    if (!m_use_pictures->isChecked()) return true;
    const QString path = storm::Picture_link_of_content(content);
    if (path.isEmpty()) return true;
    QImage image;
    QSize natural;
    // The setting is in pixels and the size calculation in twips: 150 pixels at 15 twips each give
    // 2250.
    const double t = Storm_picture_size * platform::twipsPerPixel();
    try {
        const int side = Storm_picture_size;
        // The image is decoded to fit the square, while natural receives the picture's own size,
        // from which the final width and height are derived.
        image = platform::decodePicture(path, QSize(side, side), &natural);
    } catch (const std::exception&) {
        return true;  // an unreadable picture leaves a label tag
    }
    if (image.isNull() || !natural.isValid()) return true;
    double w = 0, h = 0;
    storm::Item_picture_size(platform::pixelsToTwips(natural.width()), platform::pixelsToTwips(natural.height()), t, w, h);
    StormTag* p = picx_[n];
    showPictureInPlaceOfLabel(p, l, image, w, h);
    p->Tag = l->Tag;
    p->setTip(title);
    return true;
}

bool f_storm::Storm_load_tags() {
    int n = 0;
    try {
        if (!Storm_query.sql.isEmpty() || !Storm_title.isEmpty()) {
            setWindowTitle(storm::Tags_caption(Storm_title, Storm_query, Storm_collection));
            const bool categories = Storm_query.kind == HandedList::Categories;
            // Asks for one row more than can be shown: a 101st row proves that the limit is
            // exceeded without reading the whole result.
            const auto rows = Read_storm_rows(Storm_query.sql, categories, storm::kMaxTags + 1);
            for (const StormSourceRow& r : rows) {
                if (n + 1 > storm::kMaxTags) {
                    platform::msgBox(QStringLiteral("Max number of tags (100) exceeded. Some tags will not be shown."));
                    break;
                }
                ++n;
                Add_label_tag(n, r.item_nr, r.title, r.content);
            }
        } else {
            setWindowTitle(QStringLiteral("TOP MAP"));
            // Collections are not items, so their tags get number 0 and no content, and hence no
            // picture link.
            for (int k = 1; k <= 44; ++k) {
                ++n;
                Add_label_tag(n, 0, GLB_coll_name[k], {});
            }
        }
    } catch (const std::exception& e) {
        // The wait cursor ends before the error message waits for the user. Storm_tag_count is not
        // updated on this path.
        Set_hourglass(false);
        Show_error(e);
        return false;
    }
    Storm_tag_count = n;
    // The number of the last tag made, or 0 when the query gave no rows.
    Storm_last_item_nr = n > 0 ? Item_nr_of_tag(lab_[n]) : 0;
    return true;
}

// Works like Add_label_tag, but Tag holds the picture's path instead of an item number, in the
// label and, once decoded, in the box as well.
void f_storm::Add_picture_tag(int i, const QString& p) {
    Storm_tag_active[i] = true;
    StormTag* l = Create_tag(i);
    l->setCaption(QStringLiteral(" ") + p + QStringLiteral(" "));
    l->setTip(File_name_of_path(p));
    l->Tag = p;
    Set_tag_colors(l);
    l->adjustSize();
    l->show();
    Set_lab_position(i);
    const double t = Storm_picture_size * platform::twipsPerPixel();
    QImage image;
    QSize natural;
    try {
        image = platform::decodePicture(p, QSize(Storm_picture_size, Storm_picture_size), &natural);
    } catch (const std::exception&) {
        return;  // an unreadable picture stays a label tag with its path
    }
    if (image.isNull() || !natural.isValid()) return;
    double w = 0, h = 0;
    storm::Folder_picture_size(platform::pixelsToTwips(natural.width()), platform::pixelsToTwips(natural.height()), t, w, h);
    StormTag* box = picx_[i];
    showPictureInPlaceOfLabel(box, l, image, w, h);
    box->Tag = p;
    box->setTip(File_name_of_path(p));
}

// Shows the window first, gathers the candidate paths, then adds the first picture within this
// call; each later one comes from its own turn of the event loop.
void f_storm::Storm_load_pictures() {
    Show();
    Storm_picture_mode = true;
    PictureLoading loading;
    // The marker stands in the folder's global to ask for the viewer's list; it is cleared at once
    // so that it is not taken for a folder later.
    if (GLB_selected_folder.compare(storm::kViewerListMarker, Qt::CaseInsensitive) == 0) {
        GLB_selected_folder.clear();
        setWindowTitle(QStringLiteral("Random map of pictures from image viewer list"));
        // The entries of the image viewer's result list as they stand, the first 1000.
        if (View* panel = Single_view(ViewKind::MainPanel))
            loading.candidates = panel->listed_entries(storm::kMaxListPictures);
    } else {
        setWindowTitle(QStringLiteral("Random map of pictures in ") + GLB_selected_folder);
        loading.candidates = storm::Picture_candidates(GLB_selected_folder);
    }
    const int total = loading.candidates.size();
    // Counts the tags made so far: keys and the mouse may come between two pictures.
    Storm_tag_count = 0;
    if (total > storm::kMaxPictures)
        platform::msgBox(QStringLiteral("Max number of tags (24) exceeded. %1 tags will not be shown.")
                             .arg(total - storm::kMaxPictures));
    // Draws count from 1, so entry 0 stays unused and the list needs one element more than there
    // are candidates.
    loading.taken.assign(total + 1, false);
    pictures_ = std::move(loading);
    Load_next_picture();
}

void f_storm::Load_next_picture() {
    // A queued turn may arrive after the window was unloaded or the loading ended; it must then do
    // nothing.
    if (unloaded_ || !pictures_) return;
    PictureLoading& loading = *pictures_;
    const int total = loading.candidates.size();
    const int i = loading.next;
    // With no candidates, 1 > 0 ends the loading here, before a draw from an empty range.
    if (i > total || loading.picked == storm::kMaxPictures) {
        End_picture_loading();
        return;
    }
    // A candidate already taken passes the draw on to the next free one, wrapping at the end: with
    // 5 candidates and 4 and 5 taken, a draw of 4 goes to 5, then 5 % 5 + 1 = 1. The check above
    // leaves at least one free, so the search ends.
    int r = Draw(total);
    while (loading.taken[r]) r = r % total + 1;
    loading.taken[r] = true;
    ++loading.picked;
    const QString p = loading.candidates[r - 1];
    if (p.isEmpty()) {
        platform::msgBox(QStringLiteral("Error 20011229 1610"));
        // This candidate made no tag, so it is counted back: End_picture_loading takes the tag
        // count from picked.
        --loading.picked;
        End_picture_loading();
        return;
    }
    Add_picture_tag(i, p);
    // Raised only after the tag exists, so code that runs between two pictures never reaches an
    // index without widgets.
    Storm_tag_count = i;
    ++loading.next;
    // The picture shows, and input and the other windows go on, before the next one.
    platform::runLater([this] { Load_next_picture(); }, this);
}

void f_storm::End_picture_loading() {
    // The count is read before the reset destroys the loading state. Load_next_picture holds a
    // reference into that state, so it must return straight after this call.
    Storm_tag_count = pictures_ ? pictures_->picked : 0;
    pictures_.reset();
    Timer1->setEnabled(true);
    Finish_load();
}
