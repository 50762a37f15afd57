// Showing the current entry of a random item window: the item read again, its
// labels and colours, its picture or sound, the window's size and place.
#include "frame/messages.h"
#include "storm/random_item_window.h"

#include <QFileInfo>
#include <QMdiSubWindow>

#include "storm/random_item_support.h"

using namespace random_item_window;

void f_random_item::display_tag(bool force) {
    if (unloaded_) return;
    lab_item->setVisible(true);
    if (Colour_change) {
        // Collection and category hidden keep the colours they have (the
        // first change gives them some): they take new ones when they show.
        if (Colcat_visible || !lab_collection->autoFillBackground()) {
            setLabelColours(lab_collection, Random_light_color());
            setLabelColours(lab_cat, Random_light_color());
        }
        // While an effect runs it owns the colours of the item label.
        if (!timer_special->enabled()) setLabelColours(lab_item, Random_light_color());
    }
    bool picture = false;
    QString sound_path;
    QImage image;
    QSize natural;
    const bool item_mode = Picture_files.isEmpty();
    // The window's place and size: set once, at the end, as each change of
    // them repaints what the window uncovers (the maps beneath it).
    platform::TwipsRect r = platform::windowTwips(Frame());
    if (Selection_change || force) {
        const QString entry = history_.pos >= 1 ? history_.current() : QString();
        if (entry.isEmpty() || entry == QLatin1String("0")) {
            Show();
            return;
        }
        // The hourglass shows while a picture is read: reading the item
        // itself is too quick to be seen.
        auto decode = [&](const QString& path) {
            Set_hourglass(true);
            try {
                image = platform::decodePicture(path, {}, &natural);
            } catch (const std::exception&) {
                image = QImage();  // shown as text, or as the file's name
            }
            Set_hourglass(false);
            return !image.isNull();
        };
        Picture_path.clear();
        QSize size;
        if (item_mode) {
            const auto item = Read_storm_item(entry.toLongLong());
            if (!item) {  // deleted since it was chosen: the window stays as it was
                Show();
                return;
            }
            const random_item::Link link = random_item::Link_of_content(item->content);
            if (link.kind == random_item::LinkKind::Picture && QFileInfo(link.path).isFile()) {
                picture = decode(link.path);
                if (picture) Picture_path = link.path;
            } else if (link.kind == random_item::LinkKind::Sound && QFileInfo(link.path).isFile()) {
                sound_path = link.path;
            }
            // Labels.
            setLabelFont(lab_collection, 10, false);
            setLabelFont(lab_cat, 10, false);
            Shown_item_nr = item->item_nr;
            if (GLB_trace)
                Write_trace(QStringLiteral("f_random_item display slot=%1 item=%2").arg(Slot).arg(Shown_item_nr));
            lab_collection->setText(QLatin1Char(' ') + item->collection + QLatin1Char(' '));
            lab_cat->setText(QLatin1Char(' ') + item->cat + QLatin1Char(' '));
            const random_item::ItemLabel text = random_item::Item_label(*item, GLB_coll_name[7], GLB_coll_name[8]);
            lab_item->setText(text.text);
            lab_item->setToolTip(Plain_tool_tip(text.tooltip));
            if (picture || text.small_font) {
                setLabelFont(lab_item, 10, picture ? false : lab_item->font().bold());
            } else if (!timer_special->enabled()) {  // else the effects size the text
                QWidget* main = Main_window_face().window();
                if (!main) main = Frame();
                setLabelFont(lab_item, Scale_font_to_width(static_cast<int>(text.text.trimmed().size()), main, 24),
                        lab_item->font().bold());
            }
            size = Layout_labels(picture);
        } else {
            Picture_path = entry;
            lab_item->hide();
            lab_collection->hide();
            lab_cat->hide();
            if (!QFileInfo(Picture_path).isFile()) {
                Show();
                return;
            }
            picture = decode(Picture_path);
            size = Frame()->size();
            if (!picture) {  // a picture that cannot be read shows its file name
                lab_item->setText(QLatin1Char(' ') + QFileInfo(Picture_path).fileName() + QLatin1Char(' '));
                lab_item->show();
                size = Layout_labels(false);
            }
        }
        // Placement inside the main window, at the labels' size.
        r.width = tw(size.width());
        r.height = tw(size.height());
        if (r.left < 0) r.left = 0;
        if (r.left + r.width > Main_width() - 200) r.left = std::max(0.0, Main_width() - 200 - r.width);
        r.left = tw(px(r.left));  // the window stands on whole pixels
        if (!picture) {
            picx->hide();
            if (item_mode) Picture_path.clear();
        } else {
            const QSizeF fit = random_item::Fitted_picture_size(tw(natural.width()), tw(natural.height()));
            const QSize shown(std::max(1, px(fit.width())), std::max(1, px(fit.height())));
            picx->setPixmap(QPixmap::fromImage(image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
            picx->resize(shown);
            if (item_mode) {
                if (!lab_collection->isVisible()) {
                    picx->move(lab_item->x(), 0);
                    size.setHeight(picx->height());
                } else {
                    picx->move(lab_item->x(), lab_item->y() + lab_item->height());
                    size.setHeight(lab_item->height() + lab_collection->height() + picx->height());
                }
                size.setWidth(std::max(size.width(), picx->width()));
            } else {
                picx->move(0, 0);
                size = picx->size();
            }
            picx->show();
            picx->setToolTip(Plain_tool_tip(QFileInfo(Picture_path).fileName()));
            if (!Colcat_visible) lab_item->hide();
            r.width = tw(size.width());
            r.height = tw(size.height());
        }
    }
    // Position.
    if (!Position_change) {
        if (Previous_center != 0) r.left = Previous_center - r.width / 2;
    } else {
        // The growing text of the colour-and-size effect stays inside the
        // main window: the window is placed at the size of its largest font.
        const bool growing_text = GLB_random_item_color_effect != 0 && timer_special->enabled() && !picture;
        if (growing_text) {
            platform::setWindowTwips(Frame(), r);
            Set_item_size(33);
            Fit_window_to_item();
            r = platform::windowTwips(Frame());
        }
        r.top = random_item::Random_offset(Main_height() - r.height - 1000, rnd());
        r.left = random_item::Random_offset(Main_width() - r.width - 200, rnd());
        if (growing_text) {
            Set_item_size(14);
            Fit_window_to_item();
            const platform::TwipsRect fitted = platform::windowTwips(Frame());
            r.width = fitted.width;
            r.height = fitted.height;
        }
    }
    platform::setWindowTwips(Frame(), r);
    if (frame_) resize(frame_->size());
    if (!GLB_chooser_open && !GLB_global_find_open) Frame()->raise();
    if (!sound_path.isEmpty()) Run_item(sound_path, true);
    m_view_image->setVisible(picture);
    Show();
    Previous_center = std::round(r.left + r.width / 2);
}

// The labels of an item: one row (the item) or two (collection and category
// above the item); gives the window's size. A hidden label keeps its old
// size: it is measured when it shows.
QSize f_random_item::Layout_labels(bool picture) {
    const bool two_rows = Colcat_visible && !timer_special->enabled();
    lab_item->adjustSize();
    if (picture && lab_item->width() < px(4500)) lab_item->resize(px(4500), lab_item->height());
    if (two_rows) {
        lab_collection->adjustSize();
        lab_cat->adjustSize();
        lab_collection->move(0, 0);
        lab_cat->move(lab_collection->width(), 0);
        lab_collection->show();
        lab_cat->show();
        lab_item->move(0, lab_collection->height());
        const int first_row = lab_collection->width() + lab_cat->width();
        if (first_row > lab_item->width()) lab_item->resize(first_row, lab_item->height());
        if (first_row < lab_item->width())
            lab_cat->resize(lab_item->width() - lab_collection->width(), lab_cat->height());
        return QSize(std::max(lab_cat->width() + lab_collection->width(), lab_item->width()),
                     lab_item->height() + lab_collection->height());
    }
    lab_item->move(0, 0);
    lab_collection->hide();
    lab_cat->hide();
    return lab_item->size();
}
