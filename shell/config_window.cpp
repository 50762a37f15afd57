/*
 * Lets the user choose which collection rows and toolbar buttons are shown, in a list laid out by
 * hand in twips. The constructor makes the fixed controls and an invisible template row 0; Load
 * reads the stored parameters, and Build_config_rows makes the numbered rows from the template and
 * sizes the window. place records every rectangle in twips_, and later positions are worked out
 * from earlier ones, so the layout steps depend on their order. Clicks set changed, by which
 * Save_config decides whether the main window is rebuilt. Both Unload and the close event go
 * through Form_Unload, which does its work once and stores the window's place.
 */
#include "shell/config_window.h"

#include "frame/messages.h"
#include "platform/forms.h"
#include "platform/guard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "frame/hot_keys.h"
#include "frame/screen_geometry.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "platform/jet_sql.h"
#include "shell/main_menu.h"
#include "shell/main_window.h"
#include "shell/toolbar_pictures.h"
#include "startup/collection_table.h"
#include "startup/hooks.h"
#include "startup/preferences.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {

// The QPointer turns null by itself when the window is destroyed, so a caller of Config_window()
// does not get a dangling pointer.
QPointer<f_config>& instance() {
    static QPointer<f_config> w;
    return w;
}

constexpr int kVkF12 = 123;
// The topic that plain F1 opens from this window.
constexpr int kHelpContext = 5;
// The elements of the menu form's picture array: window icon and the
// standard toolbar buttons.
constexpr int kPicWindowIcon = 58;
// A picture higher than this is shown at this size (twips).
constexpr double kPictureSize = 240;
// The height of a picture beside its boxes (twips): the picture's own.
constexpr double kToolPictureHeight = kPictureSize;

// The menu form's pictures come first; without a menu form the design-time picture of the same
// element number stands in.
QIcon picture(int element) {
    if (f_ghost* menu = Menu_form()) return menu->Pic(element);
    return Design_picture(element);
}

// A null icon gives a null pixmap, which leaves the label empty but keeps its place in the row.
QPixmap rowPixmap(const QIcon& icon) {
    const int side = platform::twipsToPixels(kPictureSize);
    return icon.isNull() ? QPixmap() : icon.pixmap(side, side);
}

// A slot flagged in GLB_coll_mind_mgt needs GLB_mind_mgt as well: available and flagged with
// GLB_mind_mgt off means hidden. Build_config_rows asks twice, for visibility and for room, and
// both answers must agree.
bool rowShown(int k) { return GLB_coll_available[k] && !(GLB_coll_mind_mgt[k] && !GLB_mind_mgt); }

// Collection flags are stored as "-1" and "0", toolbar boxes as "1" and "0". The two forms must
// not be mixed: boxState would read "-1" as unchecked.
QString flagText(bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); }

// A stored box state: 1 checked; any other number (or none) unchecked.
bool boxState(const QString& stored) { return std::nearbyint(platform::jetVal(stored)) == 1; }

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption = {}) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

}  // namespace

// Makes the controls that do not depend on the collections, at their design places. The rows of
// the slots come later, in Build_config_rows, which also moves nearly everything placed here. With
// WA_DeleteOnClose an accepted close deletes the window, so nobody else may own it.
f_config::f_config() : QWidget(nullptr) {
    setObjectName(QStringLiteral("f_config"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    // The rows and buttons live in a scrolled area: with many collections at a
    // large font the window would be taller than the screen, its buttons out
    // of reach; it is then as tall as the screen and the list scrolls.
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("content"));
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // Tab passes from control to control; the area follows the focus.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // The content takes the width of the area; its height may exceed the area only through the
    // minimum height that Build_config_rows sets, and that is what makes the list scroll.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(content_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);

    b_save_and_exit = new QPushButton(QStringLiteral("Save and exit (F12)"), content_);
    b_save_and_exit->setObjectName(QStringLiteral("b_save_and_exit"));
    b_save_and_exit->setAutoDefault(false);
    b_cancel = new QPushButton(QStringLiteral("Cancel"), content_);
    b_cancel->setObjectName(QStringLiteral("b_cancel"));
    b_cancel->setAutoDefault(false);

    lab_col_collection = platform::namedLabel(content_, "lab_col_collection", QStringLiteral("Collection"));
    lab_col_visible = platform::namedLabel(content_, "lab_col_visible", QStringLiteral("visible"));
    lab_col_open_as_tagmap = platform::namedLabel(content_, "lab_col_open_as_tagmap", QStringLiteral("show collection as tag map"));
    lab_col_open_as_tagmap->setWordWrap(true);
    lab_cat_open_as_tagmap = platform::namedLabel(content_, "lab_cat_open_as_tagmap", QStringLiteral("show category as tag map"));
    lab_cat_open_as_tagmap->setWordWrap(true);
    place(lab_col_collection, 585, 240, 1575, 255);
    place(lab_col_visible, 2400, 240, 435, 195);
    place(lab_col_open_as_tagmap, 3360, 240, 1200, 390);
    place(lab_cat_open_as_tagmap, 5040, 240, 1200, 390);

    // Element 0 of each row array: the design-time template.
    icona[0] = platform::namedLabel(content_, "icona_0", QString());
    lab_collection[0] = platform::namedLabel(content_, "lab_collection_0", QStringLiteral("Collection x"));
    check_visible[0] = checkBox(content_, QStringLiteral("check_visible_0"));
    check_col_open_as_tagmap[0] = checkBox(content_, QStringLiteral("check_col_open_as_tagmap_0"));
    check_cat_open_as_tagmap[0] = checkBox(content_, QStringLiteral("check_cat_open_as_tagmap_0"));
    place(icona[0], 150, 600, 345, kToolPictureHeight);
    place(lab_collection[0], 810, 735, 810, 195);
    place(check_visible[0], 2280, 720, 255, 255);
    place(check_col_open_as_tagmap[0], 3480, 720, 255, 255);
    place(check_cat_open_as_tagmap[0], 5040, 720, 255, 255);
    // Row 0 is never shown. It lends its places and sizes to the real rows, so moving a template
    // control moves its whole column.
    for (QWidget* w : {static_cast<QWidget*>(icona[0]), static_cast<QWidget*>(lab_collection[0]),
                       static_cast<QWidget*>(check_visible[0]), static_cast<QWidget*>(check_col_open_as_tagmap[0]),
                       static_cast<QWidget*>(check_cat_open_as_tagmap[0])})
        w->hide();

    lab_toolbar_icons = platform::namedLabel(content_, "lab_toolbar_icons", QStringLiteral("Other toolbar icons visible"));
    QFont bold = lab_toolbar_icons->font();
    bold.setBold(true);
    lab_toolbar_icons->setFont(bold);
    lab_toolbar_icons->setWordWrap(true);
    place(lab_toolbar_icons, 6990, 345, 1485, 465);

    // Holds the addresses of the member pointers, so that one loop can create each picture and box
    // and store them in their members.
    struct Tool {
        QLabel** picture;
        QCheckBox** box;
        const char* name;
        const char* caption;
    };
    const Tool tools[] = {{&icona_viewer, &c_icona_viewer, "viewer", "Image viewer"},
                          {&icona_find, &c_icona_find, "find", "Global find"},
                          {&icona_calendar, &c_icona_calendar, "calendar", "Calendar"},
                          {&icona_lock, &c_icona_lock, "lock", "Lock"},
                          {&icona_print, &c_icona_print, "print", "Print"},
                          {&icona_help, &c_icona_help, "help", "Help"},
                          {&icona_preferences, &c_icona_preferences, "preferences", "Preferences"}};
    for (const Tool& t : tools) {
        const QString word = QString::fromLatin1(t.name);
        *t.picture = new QLabel(content_);
        (*t.picture)->setObjectName(QStringLiteral("icona_") + word);
        *t.box = checkBox(content_, QStringLiteral("c_icona_") + word, QString::fromLatin1(t.caption));
        // The top of 0 is provisional; Build_config_rows stacks the pictures and boxes. It reads
        // their places back from twips_ only after placing them again.
        place(*t.picture, 6990, 0, 345, 285);
        place(*t.box, 7365, 0, 2220, 195);
        // clicked comes from the user's click and not from setChecked, so filling the boxes from
        // the stored settings does not count as a change; loading guards the same rule.
        platform::connectGuarded(*t.box, &QCheckBox::clicked, this, [this] {
            if (!loading) changed = true;
        });
    }

    place(b_save_and_exit, 600, 3720, 1935, 375);
    place(b_cancel, 4200, 3720, 1935, 375);
    platform::connectGuarded(b_save_and_exit, &QPushButton::clicked, this, [this] { b_save_and_exit_Click(); });
    platform::connectGuarded(b_cancel, &QPushButton::clicked, this, [this] { b_cancel_Click(); });

    resize(platform::twipsToPixels(kDesignWidth), platform::twipsToPixels(kDesignHeight));
    instance() = this;
}

// The comparison matters because deletion can come late: a newer window may have registered itself
// by then, and its pointer must stay.
f_config::~f_config() {
    if (instance().data() == this) instance() = nullptr;
}

f_config* Config_window() { return instance().data(); }

// Each call of the factory makes a new window, which registers itself in instance() and later
// deletes itself.
void Register_config_window() {
    Register_view_factory(ViewKind::Config, []() -> View* { return new f_config(); });
}

// ---- Twips geometry -------------------------------------------------------------------

platform::TwipsRect f_config::Twips(const QWidget* control) const {
    // A control that was never placed gives a rectangle of zeros; setLeft or setTop on it would
    // therefore give it no width and no height.
    const auto it = twips_.find(control);
    return it == twips_.end() ? platform::TwipsRect{} : it->second;
}

// The twips are kept beside the pixel geometry because pixels lose fractions: at 15 twips a pixel,
// 200 twips are 13.3 pixels. Sums built on the map do not gather rounding errors. Move laid-out
// controls through here, or the map and the screen part ways.
void f_config::place(QWidget* control, double l, double t, double w, double h) {
    twips_[control] = {l, t, w, h};
    control->setGeometry(platform::twipsToPixels(l), platform::twipsToPixels(t), platform::twipsToPixels(w),
                         platform::twipsToPixels(h));
}

// The width stays, so the right edge moves too; anything placed from right(control) must be worked
// out afterwards.
void f_config::setLeft(QWidget* control, double l) {
    const platform::TwipsRect r = Twips(control);
    place(control, l, r.top, r.width, r.height);
}

void f_config::setTop(QWidget* control, double t) {
    const platform::TwipsRect r = Twips(control);
    place(control, r.left, t, r.width, r.height);
}

// The size comes from the caption and font of the moment, so call it after setText and before
// reading right() or bottom() of the label.
void f_config::autoSize(QLabel* l) {
    const QSize hint = l->sizeHint();
    const platform::TwipsRect r = Twips(l);
    place(l, r.left, r.top, platform::pixelsToTwips(hint.width()), platform::pixelsToTwips(hint.height()));
}

// ---- Load -----------------------------------------------------------------------------

void f_config::Load() {
    // Until the end of Load, clicks do not set changed. The order below matters: the place is
    // restored before Build_config_rows, which keeps it while setting the size, and the two screen
    // checks need that final size.
    loading = true;
    if (Main_window()) Load_menu_form();
    setWindowIcon(picture(kPicWindowIcon));
    setWindowTitle(QStringLiteral("Tool bar and collections preferences"));
    Restore_config_position();
    for (const ToolBox& t : toolBoxes()) {
        const QString key = QString::fromLatin1(t.key);
        // A parameter that was never stored counts as visible. The "1" is written at loading, so
        // it stays even when the user cancels.
        if (Get_general_param(key).isEmpty()) Set_general_param(key, QStringLiteral("1"));
    }
    for (const ToolBox& t : toolBoxes()) t.box->setChecked(boxState(Get_general_param(QString::fromLatin1(t.key))));
    Build_config_rows();
    Fit_form_in_main_window(this);
    Keep_title_bar_on_screen();
    loading = false;
}

// The one list that ties picture, box and parameter key together. Its order is the order of the
// column on screen and of the Tab key. It copies the member pointers, so it is of use only after
// the constructor has made the controls.
std::array<f_config::ToolBox, 7> f_config::toolBoxes() const {
    return {{{icona_viewer, c_icona_viewer, "icona_viewer_visible"},
             {icona_find, c_icona_find, "icona_find_visible"},
             {icona_calendar, c_icona_calendar, "icona_calendar_visible"},
             {icona_lock, c_icona_lock, "icona_lock_visible"},
             {icona_print, c_icona_print, "icona_print_visible"},
             {icona_help, c_icona_help, "icona_help_visible"},
             {icona_preferences, c_icona_preferences, "icona_preferences_visible"}}};
}

// Takes the stored place, or centres the design size when there is none. With a main window 12000
// twips high the top becomes (12000 - 500 - 4635) / 2 = 3432.5.
void f_config::Restore_config_position() {
    MDIForm1* main = Main_window();
    const double main_height = main ? Form_height(main) : Usable_screen_height();
    const double main_width = main ? Form_width(main) : Usable_screen_width();
    auto read = [](const char* key, double if_empty) {
        const QString v = Get_general_param(QString::fromLatin1(key));
        if (v.isEmpty()) return if_empty;
        const double n = platform::jetVal(v);
        // A stored 50000 becomes 0, as would a NaN, which fails the comparison. Negative numbers
        // pass unchanged; Keep_title_bar_on_screen judges them later.
        return n < 45000 ? n : 0.0;
    };
    const double t = read("f_config_top", (main_height - 500 - kDesignHeight) / 2);
    const double l = read("f_config_left", (main_width - kDesignWidth) / 2);
    Set_form_top(this, t);
    Set_form_left(this, l);
}

void f_config::Keep_title_bar_on_screen() {
    // Fitting into the main window leaves the window where it was while the
    // main window is maximised or minimised; a place from a larger screen
    // (or garbage) would then put it out of the user's reach.
    const platform::TwipsRect r = platform::windowTwips(this);
    // The strip tested is the top 300 twips of the window; the width asked for is three times that
    // height, or the whole bar when it is narrower.
    const int grab = platform::twipsToPixels(300);
    const QRect bar(platform::twipsToPixels(std::isfinite(r.left) ? r.left : 0.0),
                    platform::twipsToPixels(std::isfinite(r.top) ? r.top : -1e9), platform::twipsToPixels(r.width), grab);
    if (std::isfinite(r.top) && std::isfinite(r.left) && Shows_on_a_screen(bar, std::min(bar.width(), 3 * grab), grab))
        return;
    // The lower limit of 0 keeps the title bar in reach when the window is taller or wider than
    // the usable screen.
    Set_form_top(this, std::max(0.0, (Usable_screen_height() - r.height) / 2));
    Set_form_left(this, std::max(0.0, (Usable_screen_width() - r.width) / 2));
}

void f_config::Build_config_rows() {
    // The rows: every slot has its controls; only existing slots are shown.
    for (int k = 1; k <= kCollectionSlots; ++k) {
        // The five controls of a row are made together, so the picture alone tells whether the row
        // exists. A second call reuses the controls and does not connect them twice.
        if (!icona[k]) {
            const QString n = QString::number(k);
            icona[k] = new QLabel(content_);
            icona[k]->setObjectName(QStringLiteral("icona_") + n);
            lab_collection[k] = new QLabel(content_);
            lab_collection[k]->setObjectName(QStringLiteral("lab_collection_") + n);
            check_visible[k] = checkBox(content_, QStringLiteral("check_visible_") + n);
            check_col_open_as_tagmap[k] = checkBox(content_, QStringLiteral("check_col_open_as_tagmap_") + n);
            check_cat_open_as_tagmap[k] = checkBox(content_, QStringLiteral("check_cat_open_as_tagmap_") + n);
            for (QCheckBox* c : {check_visible[k], check_col_open_as_tagmap[k]})
                platform::connectGuarded(c, &QCheckBox::clicked, this, [this] {
                    if (!loading) changed = true;
                });
            // A category box does not change the main window.
            twips_[icona[k]] = Twips(icona[0]);
            // Only the map is filled here. autoSize below keeps the left and top it finds, and the
            // row loop further down sets the real geometry.
            twips_[lab_collection[k]] = Twips(lab_collection[0]);
            twips_[check_visible[k]] = Twips(check_visible[0]);
            twips_[check_col_open_as_tagmap[k]] = Twips(check_col_open_as_tagmap[0]);
            twips_[check_cat_open_as_tagmap[k]] = Twips(check_cat_open_as_tagmap[0]);
        }
        const bool shown = rowShown(k);
        for (QWidget* w : {static_cast<QWidget*>(icona[k]), static_cast<QWidget*>(lab_collection[k]),
                           static_cast<QWidget*>(check_visible[k]), static_cast<QWidget*>(check_col_open_as_tagmap[k]),
                           static_cast<QWidget*>(check_cat_open_as_tagmap[k])})
            w->setVisible(shown);
        if (shown) {
            icona[k]->setPixmap(rowPixmap(picture(k)));
            check_visible[k]->setChecked(GLB_coll_visible[k]);
        } else {
            // The cleared box is not stored as a choice, because Save_config skips hidden rows.
            check_visible[k]->setChecked(false);
        }
        check_col_open_as_tagmap[k]->setChecked(GLB_coll_open_as_map[k]);
        check_cat_open_as_tagmap[k]->setChecked(GLB_cat_open_as_map[k]);
        lab_collection[k]->setText(GLB_coll_name[k]);
        // The full width of the name is needed here, before the row loop compares it with the room
        // it has.
        autoSize(lab_collection[k]);
    }

    // Column headers.
    setLeft(icona[0], 200);
    // With the picture at 200 and 345 wide, the names start at 545.
    setLeft(lab_col_collection, right(icona[0]));
    // The headers of one line are as wide as their captions: "Collection"
    // ends before "visible" begins.
    autoSize(lab_col_collection);
    autoSize(lab_col_visible);
    setLeft(lab_col_visible, 1700);
    // Each header starts from the right edge of the one before, so the order is fixed. If
    // "visible" is 500 wide, it ends at 2200, this header runs from 2680 to 3880 and the category
    // header starts at 3970.
    setLeft(lab_col_open_as_tagmap, right(lab_col_visible) + 480);
    setLeft(lab_cat_open_as_tagmap, right(lab_col_open_as_tagmap) + 90);
    for (QLabel* h : {lab_col_collection, lab_col_visible, lab_col_open_as_tagmap, lab_cat_open_as_tagmap}) {
        setTop(h, 100);
        // Two-line headers grow when the font needs more than their design height.
        if (h->wordWrap()) {
            const platform::TwipsRect r = Twips(h);
            const double needed = platform::pixelsToTwips(h->heightForWidth(platform::twipsToPixels(r.width)));
            if (needed > r.height) place(h, r.left, r.top, r.width, needed);
        }
    }

    // The template row.
    autoSize(lab_collection[0]);
    // The template stands one step above the first shown row. If the tag-map header keeps its 390
    // twips, it ends at 490 and the template is at 310; with a step of 300 the first row is at
    // 610.
    place(lab_collection[0], left(lab_col_collection), bottom(lab_col_open_as_tagmap) - 180,
          Twips(lab_collection[0]).width, Twips(lab_collection[0]).height);
    // The boxes stand 180 twips inside their headers. The rows copy these lefts, so they must be
    // set before the row loop.
    setLeft(check_visible[0], left(lab_col_visible) + 180);
    setLeft(check_col_open_as_tagmap[0], left(lab_col_open_as_tagmap) + 180);
    setLeft(check_cat_open_as_tagmap[0], left(lab_cat_open_as_tagmap) + 180);
    lab_collection[0]->hide();
    icona[0]->hide();

    // The rows, one below the other; a hidden row takes no room.
    // A row is as high as the tallest of its label, its picture and its
    // boxes, so that none reaches into the row below.
    const double step = std::max({Twips(lab_collection[0]).height, Twips(icona[0]).height,
                                  Twips(check_visible[0]).height}) + 45;
    for (int k = 1; k <= kCollectionSlots; ++k) {
        // A hidden slot takes the top of the slot before it: with slot 2 hidden, rows 1, 2 and 3
        // stand at 610, 610 and 910. The last slot thus has the top of the last shown row even
        // when it is hidden itself, and the buttons can be placed from it.
        const double t = top(lab_collection[k - 1]) + (rowShown(k) ? step : 0);
        setTop(lab_collection[k], t);
        setLeft(lab_collection[k], left(lab_col_collection));
        // A long name is cut before the boxes of its row instead of running
        // under them; the whole name shows as the label's tip.
        const double room = left(check_visible[0]) - 60 - left(lab_collection[k]);
        // With "visible" at 1700 its boxes start at 1880, so a name has 1880 - 60 - 545 = 1275
        // twips.
        const bool cut = Twips(lab_collection[k]).width > room;
        if (cut) place(lab_collection[k], left(lab_collection[k]), t, room, Twips(lab_collection[k]).height);
        lab_collection[k]->setToolTip(cut ? GLB_coll_name[k] : QString());
        place(icona[k], 200, t, Twips(icona[0]).width, Twips(icona[0]).height);
        // The left comes from the template and the top from the row, which keeps the columns
        // straight whatever the length of the names.
        for (CollectionArray<QCheckBox*>* column : {&check_visible, &check_col_open_as_tagmap, &check_cat_open_as_tagmap}) {
            const platform::TwipsRect r = Twips((*column)[0]);
            place((*column)[k], r.left, t, r.width, r.height);
        }
    }

    // The toolbar column.
    place(lab_toolbar_icons, right(lab_cat_open_as_tagmap) + 360, 100, Twips(lab_toolbar_icons).width,
          std::max(Twips(lab_toolbar_icons).height,
                   platform::pixelsToTwips(lab_toolbar_icons->heightForWidth(
                       platform::twipsToPixels(Twips(lab_toolbar_icons).width)))));
    // Each picture and its box take a row as high as the taller of the two
    // in the window's font (no lower than a collection's row), so that
    // neither reaches over the picture below.
    double box_height = 195;
    for (const ToolBox& t : toolBoxes())
        box_height = std::max(box_height, platform::pixelsToTwips(t.box->sizeHint().height()));
    // When the picture is the tallest of the three, a step is 240 + 45 = 285 twips. Slot 1's label
    // has its height even when the row is hidden, since autoSize ran for every slot.
    const double tool_step = std::max({Twips(lab_collection[1]).height, kToolPictureHeight, box_height}) + 45;
    // The first stands at the first row's top, or below the column's
    // heading when the font makes that taller.
    double tool_top = std::max(top(lab_collection[0]) + step, bottom(lab_toolbar_icons) + 45);
    double column_bottom = 0;
    for (const ToolBox& t : toolBoxes()) {
        // The numbers are elements of the same picture array as kPicWindowIcon; the last case, the
        // preferences button, shares element 58 with the window icon.
        t.picture->setPixmap(rowPixmap(picture(t.picture == icona_viewer        ? 59
                                               : t.picture == icona_find        ? 50
                                               : t.picture == icona_calendar    ? 64
                                               : t.picture == icona_lock        ? 61
                                               : t.picture == icona_print       ? 62
                                               : t.picture == icona_help        ? 69
                                                                                : 58)));
        const bool hidden = t.picture == icona_viewer && GLB_image_viewer_hidden;
        t.picture->setVisible(!hidden);
        t.box->setVisible(!hidden);
        // Leaving before tool_top advances lets the next button move up without a gap. The hidden
        // box keeps the state Load gave it, and Save_config stores that again.
        if (hidden) continue;
        place(t.picture, left(lab_toolbar_icons), tool_top, 345, kToolPictureHeight);
        place(t.box, right(t.picture) + 30, tool_top, 2220, box_height);
        column_bottom = std::max(column_bottom, bottom(t.box));
        tool_top += tool_step;
    }

    // The buttons below the rows (and below the toolbar column when it is the longer one).
    const double buttons_top = std::max(bottom(lab_collection[kCollectionSlots]), column_bottom) + 300;
    setTop(b_save_and_exit, buttons_top);
    setTop(b_cancel, buttons_top);

    // The window around them, no taller than the usable screen: a longer
    // list scrolls, the buttons at its end.
    double width = right(lab_col_open_as_tagmap) + 4120 + GLB_frame_extra_width;
    // For buttons at 4000 the window is 4000 + 2 * 375 + 120 = 4870 high plus the frame; the
    // content below needs only 4000 + 375 + 60 = 4435, so a window that fits has no need to
    // scroll.
    double height = buttons_top + 2 * Twips(b_save_and_exit).height + 120 + GLB_frame_extra_height;
    content_->setMinimumHeight(platform::twipsToPixels(buttons_top + Twips(b_save_and_exit).height + 60));
    const bool scrolls = height > Usable_screen_height();
    scroll_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (scrolls) {
        height = Usable_screen_height();
        // The bar takes its width from the inside of the area; the window grows by as much so that
        // the bar does not cover the toolbar column.
        width += platform::pixelsToTwips(scroll_->verticalScrollBar()->sizeHint().width());
    }
    const platform::TwipsRect was = platform::windowTwips(this);
    platform::setWindowTwips(this, {was.left, was.top, width, height});
    // Three equal gaps around two buttons: at a width of 9000 each gap is (9000 - 2 * 1935) / 3 =
    // 1710, which puts the buttons at 1710 and 5355.
    const double g = (width - 2 * Twips(b_save_and_exit).width) / 3;
    setLeft(b_save_and_exit, g);
    setLeft(b_cancel, right(b_save_and_exit) + g);
    // The window's own rectangle goes into the map too, so Twips() also answers for the window.
    twips_[this] = {was.left, was.top, width, height};
    // Tab goes as the window reads: from "Save and exit" (which has the
    // focus at the opening) to "Cancel", down the rows (each from left to
    // right), then down the toolbar column and back to "Save and exit".
    QWidget* previous = b_cancel;
    // setTabOrder links one pair at a time, so the calls must follow the chain from its start.
    // Hidden boxes may be part of it, as Tab passes over them.
    auto next = [&previous](QWidget* w) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    };
    QWidget::setTabOrder(b_save_and_exit, b_cancel);
    for (int k = 1; k <= kCollectionSlots; ++k) {
        next(check_visible[k]);
        next(check_col_open_as_tagmap[k]);
        next(check_cat_open_as_tagmap[k]);
    }
    for (const ToolBox& t : toolBoxes()) next(t.box);
    // The window sees every key before its controls.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// ---- Save and the ways out ---------------------------------------------------------------

void f_config::Save_config() {
    // Each global follows the storing of its own parameter. If storing throws, the globals are not
    // ahead of the stored settings, and changed is still set for the next try.
    for (int k = 1; k <= kCollectionSlots; ++k) {
        // isHidden tells whether the box itself was hidden by Build_config_rows; isVisible would
        // also be false whenever the window is not on the screen.
        if (check_visible[k]->isHidden()) continue;  // a hidden row keeps its values
        const bool visible = check_visible[k]->isChecked();
        const bool col_map = check_col_open_as_tagmap[k]->isChecked();
        const bool cat_map = check_cat_open_as_tagmap[k]->isChecked();
        Set_general_param(Collection_param_key(QStringLiteral("coll"), k, QStringLiteral("_visible")), flagText(visible));
        GLB_coll_visible[k] = visible;
        // The key speaks of a table but the value speaks of the map: "-1" means that the tag-map
        // box is checked. The category key below works the same way.
        Set_general_param(Collection_param_key(QStringLiteral("coll"), k, QStringLiteral("_open_as_table")),
                          flagText(col_map));
        GLB_coll_open_as_map[k] = col_map;
        Set_general_param(Collection_param_key(QStringLiteral("cat"), k, QStringLiteral("_open_as_table")),
                          flagText(cat_map));
        GLB_cat_open_as_map[k] = cat_map;
    }
    for (const ToolBox& t : toolBoxes())
        Set_general_param(QString::fromLatin1(t.key), t.box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // A category choice alone ends here: it is already stored and in the globals, and needs no
    // rebuild.
    if (!changed) return;
    changed = false;
    // This window is not a view of the main window; the rebuild closes the views.
    Rebuild_main_window();
}

void f_config::b_save_and_exit_Click() {
    // Saving may rebuild the main window, which closes views. If this window is destroyed on the
    // way, self is null and the unloading is skipped.
    const QPointer<f_config> self(this);
    try {
        Save_config();
    } catch (const std::exception& e) {
        // The window stays open with the user's choices.
        Show_error(e);
        return;
    }
    if (self) Unload_view(this);
}

void f_config::b_cancel_Click() {
    // The choices are dropped simply by not calling Save_config; the window's place is still
    // stored when it unloads.
    changed = false;
    Unload_view(this);
}

void f_config::Salva_posizione_non_tagmap_window() {
    // Whole twips, halves rounded away from zero: 3432.5 is written as "3433".
    // Restore_config_position reads the same two parameters.
    auto text = [](double v) { return QString::number(static_cast<qint64>(std::llround(v))); };
    Set_general_param(QStringLiteral("f_config_top"), text(Form_top(this)));
    Set_general_param(QStringLiteral("f_config_left"), text(Form_left(this)));
}

void f_config::Form_Unload() {
    // Unload and closeEvent both lead here, so the flag keeps the place from being stored twice.
    if (unloaded_) return;
    unloaded_ = true;
    // From here on Config_window() gives nullptr, although the object lives until its deletion.
    if (instance().data() == this) instance() = nullptr;
    try {
        Salva_posizione_non_tagmap_window();
    } catch (const std::exception& e) {
        // The error is shown and not passed on, so that a place that cannot be stored does not
        // keep the window open.
        Show_error(e);
    }
}

void f_config::Unload() {
    Form_Unload();
    Forget_view(this);
    hide();
    // The call can come from this window's own button or key handler, which is still running;
    // deleting at once would pull the object from under it.
    deleteLater();
}

// Expects Load to have given the window its size. The size is fixed only after control returns to
// the event loop, and not at all if the window is gone by then.
void f_config::Show() {
    show();
    raise();
    activateWindow();
    b_save_and_exit->setFocus();
    // A fixed single border: the size the rows gave stays.
    QTimer::singleShot(0, this, [this] { setFixedSize(size()); });
}

// Accepting the event is enough to delete the window, because of WA_DeleteOnClose; Unload, which
// hides instead of closing, has to ask for the deletion itself.
void f_config::closeEvent(QCloseEvent* event) {
    platform::guarded([&] {
        Form_Unload();
        Forget_view(this);
        event->accept();
    });
}

// ---- Keys ------------------------------------------------------------------------------

void f_config::Form_KeyDown(int& key_code, int shift) {
    // A key_code of 0 means that the key is used up. Escape keeps its code and still goes to the
    // global hot keys; handleKey counts it as used by the code it had before.
    if (key_code == kVkEscape) Unload_view(this);
    if (key_code == kVkF12) {
        // Cleared before the click handler runs, so F12 stops at the test below and does not reach
        // the hot keys.
        key_code = 0;
        b_save_and_exit_Click();
    }
    if (key_code == 0) return;
    Handle_global_hot_key(shift, key_code);
    // Only F1 without Shift, Ctrl or Alt opens the help, and only after the global hot keys have
    // seen it.
    if (key_code == kVkF1 && shift == 0) {
        key_code = 0;
        Startup_hooks().show_help_topic(kHelpContext);
    }
}

// Returns true when the key is used up. A key without a code of its own is left to the control.
bool f_config::handleKey(QKeyEvent* event) {
    int key_code = Vb_key_code(event->key(), event->modifiers());
    if (key_code == 0) return false;
    const int shift = Vb_shift_state(event->modifiers());
    const int was = key_code;
    try {
        Form_KeyDown(key_code, shift);
    } catch (const std::exception& e) {
        Show_error(e);
        // A key whose handling failed counts as used, so the control does not act on it as well.
        return true;
    }
    return key_code == 0 || was == kVkEscape;
}

// Sees key presses before the children do: F12 or Escape works whichever box has the focus, while
// an unused key, such as Space on a box, goes on to it.
bool f_config::eventFilter(QObject* watched, QEvent* event) {
    return platform::guardedValue(false, [&]() -> bool {
        if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) return true;
        return QWidget::eventFilter(watched, event);
    });
}

// For keys that reach the window itself, which is not among the children the filter was installed
// on.
void f_config::keyPressEvent(QKeyEvent* event) {
    platform::guarded([&] {
        if (!handleKey(event)) QWidget::keyPressEvent(event);
    });
}
