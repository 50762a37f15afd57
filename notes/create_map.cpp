/*
 * Runs a small dialog that takes a collection and a category and opens their map, opens their
 * table view or creates a new map. Both fields can be filled by typing or from one shared list,
 * where List_kind remembers which field the chosen entry belongs to. Edits to the fields switch
 * the open and table buttons on and off, while keys typed in the category field enable the create
 * button. Creating checks the names again, stores a placeholder for the category and then opens
 * the map. The window's place is read back on loading and stored on unloading.
 */
#include "notes/create_map.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "frame/hot_keys.h"
#include "frame/screen_geometry.h"
#include "frame/view_registry.h"
#include "notes/navigation_rules.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/notes_rows.h"
#include "store/session.h"
#include "store/text_rules.h"
#include "store/utilities.h"

namespace {
constexpr int kCreateMapIcon = 0;
// Takes twips, as all the layout numbers here do, and converts position and size to pixels one by
// one.
QRect px(double l, double t, double w, double h) {
    return QRect(platform::twipsToPixels(l), platform::twipsToPixels(t), platform::twipsToPixels(w),
                 platform::twipsToPixels(h));
}
}  // namespace

f_create_map::f_create_map() {
    setObjectName(QStringLiteral("f_create_map"));
    // Builds a drop-down arrow inside a small box of its own; the box is handed back through the
    // reference, so Picture1 and Picture2 are set by these calls.
    auto look = [this](const char* name, QWidget*& box, double top) {
        box = new QWidget(this);
        box->setGeometry(px(4440, top, 320, 330));
        auto* b = new QToolButton(box);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(Qt::DownArrow);
        b->setGeometry(0, 0, box->width(), box->height());
        return b;
    };
    auto button = [this](const char* name, const QString& caption, double top) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(px(240, top, 4500, 400));
        b->setAutoDefault(false);
        return b;
    };
    b_look_collections = look("b_look_collections", Picture1, 240);
    t_cat = new QLineEdit(this);
    t_cat->setObjectName(QStringLiteral("t_cat"));
    t_cat->setGeometry(px(240, 840, 4215, 285));
    b_look_categories = look("b_look_categories", Picture2, 840);
    b_create_map = button("b_create_map", QStringLiteral("&Create map"), 1560);
    b_select = button("b_select", QStringLiteral("&Open map"), 2040);
    b_open_table_view_of_map =
        button("b_open_table_view_of_map", QStringLiteral("Open &table view of collection+category"), 2520);
    b_cancel = button("b_cancel", QStringLiteral("Canc&el (ESC)"), 3000);
    t_collection = new QLineEdit(this);
    t_collection->setObjectName(QStringLiteral("t_collection"));
    t_collection->setGeometry(px(240, 240, 4215, 285));
    lab_collection = new QLabel(QStringLiteral("collection"), this);
    lab_collection->setGeometry(px(240, 540, 4215, 240));
    lab_category = new QLabel(QStringLiteral("category"), this);
    lab_category->setGeometry(px(240, 1140, 4215, 240));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->hide();
    // Both fields start empty, so there is nothing to open or create until one of them is edited.
    b_create_map->setEnabled(false);
    b_select->setEnabled(false);
    b_open_table_view_of_map->setEnabled(false);
    // Each call puts its second widget right after its first, so the calls have to stay in chain
    // order. The collection field comes near the end although it stands at the top.
    setTabOrder(b_look_collections, t_cat);
    setTabOrder(t_cat, b_look_categories);
    setTabOrder(b_look_categories, b_create_map);
    setTabOrder(b_create_map, b_select);
    setTabOrder(b_select, b_open_table_view_of_map);
    setTabOrder(b_open_table_view_of_map, b_cancel);
    setTabOrder(b_cancel, t_collection);
    setTabOrder(t_collection, List1);

    using platform::connectGuarded;
    // The two buttons follow the field edited last: this handler judges the collection alone, the
    // next one the pair as a map name such as "Agenda: Work".
    connectGuarded(t_collection, &QLineEdit::textChanged, this, [this] {
        const bool known = Is_collection(Trim_blanks(t_collection->text()));
        b_select->setEnabled(known);
        b_open_table_view_of_map->setEnabled(known);
    });
    connectGuarded(t_cat, &QLineEdit::textChanged, this, [this] {
        const bool exists = Map_has_items(t_collection->text() + QStringLiteral(": ") + t_cat->text(), true);
        b_select->setEnabled(exists);
        b_open_table_view_of_map->setEnabled(exists);
    });
    connectGuarded(b_look_collections, &QToolButton::clicked, this,
                   [this] { Fill_create_map_list(QStringLiteral("collections")); });
    connectGuarded(b_look_categories, &QToolButton::clicked, this,
                   [this] { Fill_create_map_list(QStringLiteral("categories")); });
    connectGuarded(List1, &QListWidget::itemClicked, this, [this] { Choose_entry(); });
    connectGuarded(b_create_map, &QPushButton::clicked, this, [this] { Create_map_from_dialog(); });
    connectGuarded(b_select, &QPushButton::clicked, this, [this] { b_select_Click(); });
    connectGuarded(b_open_table_view_of_map, &QPushButton::clicked, this,
                   [this] { b_open_table_view_of_map_Click(); });
    connectGuarded(b_cancel, &QPushButton::clicked, this, [this] { Hide_dialog(); });
    Preview_keys();
    // Mouse presses on a list arrive at its viewport, not at the list widget itself, so the filter
    // has to sit there for eventFilter to see them.
    List1->viewport()->installEventFilter(this);
}

// Sizes the frame before placing it, because Load_form_position centres with the size it finds,
// and shows it only when both are done.
void f_create_map::Load() {
    Attach_to_main_window(QStringLiteral("Open or create map"), Menu_form_picture(kCreateMapIcon));
    // Changing the flags of a window hides it in Qt, so this has to come before the show() below.
    if (frame_) frame_->setWindowFlags(frame_->windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    const double width = 5070 + GLB_frame_extra_width;
    // QRect::bottom() is the last pixel row inside the button, hence the + 1 to get its full
    // extent; 600 twips stay free below it.
    const double height = platform::pixelsToTwips(b_cancel->geometry().bottom() + 1) + 600 + GLB_frame_extra_height;
    const double inner_w = width - GLB_frame_width;
    // Centres the 4500 wide buttons, less 45. If the frame values were all 0, this would give
    // (5070 - 4500) / 2 - 45 = 240, the left edge set in the constructor.
    const double left = (inner_w - 4500) / 2 - 45;
    for (QPushButton* b : {b_select, b_cancel, b_open_table_view_of_map, b_create_map})
        b->move(platform::twipsToPixels(left), b->y());
    platform::setWindowTwips(Frame(), {0, 0, width, height});
    Load_form_position();
    if (frame_) frame_->show();
    else show();
    b_look_collections->setFocus(Qt::OtherFocusReason);
}

// Only hides the frame: the widgets keep their texts, and the position is not stored here but in
// Form_Unload.
void f_create_map::Hide_dialog() {
    Frame()->hide();
}

// Serves both arrow buttons and works as a toggle: while the list is open, a click on either one
// just closes it.
void f_create_map::Fill_create_map_list(const QString& kind) {
    if (List1->isVisible()) {
        List1->hide();
        return;
    }
    // Lays the list over the dialog from its top edge, in line with the collection field and at
    // least 40 pixels high.
    List1->setGeometry(t_collection->x(), 0, t_collection->width(), qMax(40, height() - platform::twipsToPixels(400 - GLB_frame_height)));
    const bool collections = kind.compare(QLatin1String("collections"), Qt::CaseInsensitive) == 0;
    // Categories are looked up by collection, so that field has to be filled first. This return
    // stays above Set_hourglass(true), as the cursor is only set back at the end.
    if (!collections && t_collection->text().isEmpty()) {
        platform::msgBox(QStringLiteral("Select collection first."));
        return;
    }
    Set_hourglass(true);
    List1->clear();
    if (collections) {
        // Collection numbers start at 1; those not marked available are left out of the list.
        for (int k = 1; k <= 44; ++k)
            if (GLB_coll_available[k]) List1->addItem(GLB_coll_name[k]);
    } else {
        List1->addItems(Create_map_category_entries(Collection_categories(t_collection->text())));
    }
    List1->show();
    List1->raise();
    List1->setFocus(Qt::OtherFocusReason);
    {
        // Makes the first entry current without sending signals, so that Return can choose it at
        // once. An empty list keeps no current entry.
        const QSignalBlocker block(List1);
        if (List1->count() > 0) List1->setCurrentRow(0);
    }
    // Tells Choose_entry which field gets the entry, so it must be set on each filling.
    List_kind = collections ? QStringLiteral("collections") : QStringLiteral("categories");
    Set_hourglass(false);
}

// Reached by a click on an entry and by Return in the list. With no current entry the field is
// emptied. The focus then moves on to the next step: the category arrow, or the open button.
void f_create_map::Choose_entry() {
    if (!List1->isVisible()) return;
    List1->hide();
    const QListWidgetItem* item = List1->currentItem();
    const QString entry = item ? item->text() : QString();
    if (List_kind == QLatin1String("collections")) {
        t_collection->setText(entry);
        b_look_categories->setFocus(Qt::OtherFocusReason);
    } else if (List_kind == QLatin1String("categories")) {
        // A changed text runs the textChanged handler before setText returns, so the test of
        // b_select below already reflects the new category.
        t_cat->setText(entry);
        if (b_select->isEnabled()) b_select->setFocus(Qt::OtherFocusReason);
    }
    List_kind.clear();
}

void f_create_map::Create_map_from_dialog() {
    // The names without the blanks around them, as every map name reads them:
    // a category stored with them would be a second category that looks like
    // the first, and its own map would not find it.
    const QString typed_collection = Trim_blanks(t_collection->text());
    if (typed_collection.isEmpty()) {
        platform::msgBox(QStringLiteral("Collection should not be empty"));
        return;
    }
    // A map belongs to a collection of the program, written as the program names it.
    if (!Is_collection(typed_collection)) {
        platform::msgBox(QStringLiteral("Collection not found: ") + t_collection->text());
        return;
    }
    // Is_collection has accepted the name above, so the index is looked up only for a known
    // collection; the key then carries the program's own spelling.
    const QString collection = GLB_coll_name[Collection_index(typed_collection)];
    const QString category = Trim_blanks(t_cat->text());
    const QString key = collection + QStringLiteral(": ") + category;
    // The category as typed, also when its name holds a point (which the map
    // name alone would read as the start of an item title).
    if (Map_has_items(key, true) || Category_exists(collection, category)) {
        platform::msgBox(QStringLiteral("Map already exists"));
        // Stays off until another key is pressed in the category field; see Form_KeyDown.
        b_create_map->setEnabled(false);
        return;
    }
    // The placeholder goes in before the map is opened, so that the new category is already stored
    // by then.
    Insert_category_placeholder(collection, category);
    Open_tag_map(key);
}

void f_create_map::b_select_Click() {
    // The names without the blanks around them, as the map keeps its name
    // (and its place) under them: "Agenda " names the collection map.
    const QString collection = Trim_blanks(t_collection->text());
    // With no category the collection's own map is opened; otherwise the name has the form
    // "Agenda: Work".
    if (!t_cat->text().isEmpty())
        Open_tag_map(collection + QStringLiteral(": ") + Trim_blanks(t_cat->text()));
    else Open_tag_map(collection);
    Hide_dialog();
}

void f_create_map::b_open_table_view_of_map_Click() {
    // Set before the table is opened, so that the filter is already in place; an empty category
    // field leaves it empty.
    GLB_cat_filter = Trim_blanks(t_cat->text());
    Open_table_by_collection_name(Trim_blanks(t_collection->text()));
    Hide_dialog();
}

// Handles keys by the widget they come from and sets KeyCode to 0 for those it uses up. The list
// is tested first, so Escape there closes the list and leaves the dialog open.
void f_create_map::Form_KeyDown(int& KeyCode, int& Shift, QObject* from) {
    if (from == List1 || from == List1->viewport()) {
        if (KeyCode == kVkEscape) {
            KeyCode = 0;
            List1->hide();
        } else if (KeyCode == kVkReturn) {
            KeyCode = 0;
            Choose_entry();
        }
        return;
    }
    if (KeyCode == kVkEscape) {
        KeyCode = 0;
        // From any other widget Escape takes two steps: first the open list, then the dialog.
        if (List1->isVisible()) List1->hide();
        else Hide_dialog();
        return;
    }
    if (from == t_cat) {
        if (KeyCode == kVkReturn) {
            KeyCode = 0;
            if (t_cat->text().isEmpty()) return;
            // Return opens the map if there is one. Otherwise it only enables the create button,
            // so a new map takes a further, deliberate step.
            if (b_select->isEnabled()) b_select_Click();
            else b_create_map->setEnabled(true);
            return;
        }
        // Any other key will do, even one that changes no text; whether the map already exists is
        // checked in Create_map_from_dialog.
        b_create_map->setEnabled(true);
        return;
    }
    (void)Shift;
}

bool f_create_map::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched == List1->viewport() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // A right click closes the list without choosing. Returning true keeps the press from the
        // list, and the List_kind left behind does no harm, since Choose_entry ignores a hidden
        // list and the next filling sets it again.
        List1->hide();
        return true;
    }
    return Nav_window::eventFilter(watched, event);
}

void f_create_map::Load_form_position() {
    const platform::TwipsRect r = platform::windowTwips(Frame());
    bool has_top = false, has_left = false;
    double top = Stored_place(QStringLiteral("f_create_map_top"), has_top);
    double left = Stored_place(QStringLiteral("f_create_map_left"), has_left);
    // A stored place of 45000 twips or more falls back to 0. With none stored the window is
    // centred: a usable height of 15000 and a window of 5000 give a top of 5000. The flag is
    // needed because 0 is itself a valid stored place.
    top = has_top ? (top < 45000 ? top : 0) : (Usable_screen_height() - r.height) / 2;
    left = has_left ? (left < 45000 ? left : 0) : (Usable_screen_width() - r.width) / 2;
    platform::setWindowTwips(Frame(), {left, top, r.width, r.height});
}

void f_create_map::Save_form_position() {
    // A minimized window leaves the place stored earlier untouched.
    if (platform::windowState(Frame()) == platform::WindowState::Minimized) return;
    const platform::TwipsRect r = platform::windowTwips(Frame());
    // The names must match those read in Load_form_position, and the values are twips in both.
    Set_general_param(QStringLiteral("f_create_map_top"), QString::number(r.top));
    Set_general_param(QStringLiteral("f_create_map_left"), QString::number(r.left));
}

void f_create_map::Form_Unload() {
    Save_form_position();
}
