/*
 * Lets the user put together a selection key from a collection, a category and an item title, and
 * leaves it in GLB_colcat. Load fills the fields from the key already there; Show_modal runs the
 * dialog until it ends and then unloads it. The look-up buttons fill one shared list, and
 * List_kind decides which field Choose_entry writes to. OK checks the key before closing, while
 * the ways of cancelling set GLB_chooser_cancelled and do not touch GLB_colcat. Form_Unload does
 * its work once, guarded by unloaded_, because several endings run into each other.
 */
#include "notes/map_chooser.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "frame/hot_keys.h"
#include "frame/screen_geometry.h"
#include "frame/view_registry.h"
#include "notes/nav_window.h"
#include "notes/navigation_rules.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/notes_rows.h"
#include "store/preference_values.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {
QRect px(double l, double t, double w, double h) {
    return QRect(platform::twipsToPixels(l), platform::twipsToPixels(t), platform::twipsToPixels(w),
                 platform::twipsToPixels(h));
}
double tw(int pixels) { return platform::pixelsToTwips(pixels); }
}  // namespace

f_select_map::f_select_map() {
    setObjectName(QStringLiteral("f_select_map"));
    setModal(true);
    auto field = [this](const char* name, double top) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(px(240, top, 4215, 285));
        return e;
    };
    auto label = [this](const QString& text, double top) {
        auto* l = new QLabel(text, this);
        l->setGeometry(px(240, top, 4215, 240));
        return l;
    };
    auto look = [this](const char* name, QWidget*& box, double top) {
        box = new QWidget(this);
        box->setGeometry(px(4440, top, 320, 330));
        auto* b = new QToolButton(box);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(Qt::DownArrow);
        b->setGeometry(0, 0, box->width(), box->height());
        return b;
    };
    t_collection = field("t_collection", 360);
    lab_collection = label(QStringLiteral("collection"), 720);
    t_cat = field("t_cat", 1260);
    lab_category = label(QStringLiteral("category"), 1620);
    t_item = field("t_item", 2160);
    lab_item = label(QStringLiteral("item title"), 2520);
    b_look_collections = look("b_look_collections", Picture1, 360);
    b_look_categories = look("b_look_categories", Picture2, 1260);
    b_look_item = look("b_look_item", Picture3, 2160);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->hide();
    b_select = new QPushButton(QStringLiteral("&OK"), this);
    b_select->setObjectName(QStringLiteral("b_select"));
    b_select->setGeometry(px(240, 3060, 4500, 400));
    b_cancel = new QPushButton(QStringLiteral("Canc&el (ESC)"), this);
    b_cancel->setObjectName(QStringLiteral("b_cancel"));
    b_cancel->setGeometry(px(240, 3720, 4500, 400));
    // Without a default button QDialog does not press OK on Enter by itself; eventFilter decides
    // what Enter does for the widget it reaches.
    for (QPushButton* b : {b_select, b_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    using platform::connectGuarded;
    // A category belongs to its collection and a title to its category, so a changed upper field
    // empties the lower ones. Code that fills the fields must go from top to bottom, as Load does.
    connectGuarded(t_collection, &QLineEdit::textChanged, this, [this] {
        t_cat->clear();
        t_item->clear();
    });
    connectGuarded(t_cat, &QLineEdit::textChanged, this, [this] { t_item->clear(); });
    connectGuarded(b_look_collections, &QToolButton::clicked, this,
                   [this] { Fill_select_map_list(QStringLiteral("collections")); });
    connectGuarded(b_look_categories, &QToolButton::clicked, this,
                   [this] { Fill_select_map_list(QStringLiteral("categories")); });
    connectGuarded(b_look_item, &QToolButton::clicked, this, [this] { Fill_select_map_list(QStringLiteral("items")); });
    connectGuarded(List1, &QListWidget::itemClicked, this, [this] { Choose_entry(); });
    connectGuarded(b_select, &QPushButton::clicked, this, [this] { b_select_Click(); });
    connectGuarded(b_cancel, &QPushButton::clicked, this, [this] { b_cancel_Click(); });
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // Mouse presses on a list go to its viewport, not to the list, so the right-click test in
    // eventFilter depends on a filter there.
    List1->viewport()->installEventFilter(this);
}

f_select_map::~f_select_map() = default;

// Height of the whole window in twips, measured from the Cancel button with 600 below it. As first
// laid out that is 3720 + 400 + 600 = 4720 plus the frame extra, apart from pixel rounding; after
// the buttons move up in Load it comes out smaller. QRect::bottom() lies one pixel inside, hence
// the + 1.
double f_select_map::Height_for_buttons() const {
    return tw(b_cancel->geometry().bottom() + 1) + 600 + GLB_frame_extra_height;
}

void f_select_map::Load() {
    GLB_chooser_open = true;
    setWindowIcon(Main_window_icon());
    setWindowTitle(QStringLiteral("Select collection/category/item"));
    const double width = 5070 + GLB_frame_extra_width;
    double height = Height_for_buttons();
    const double inner_w = width - GLB_frame_width, inner_h = height - GLB_frame_height;
    resize(platform::twipsToPixels(inner_w), platform::twipsToPixels(inner_h));
    // Centres the 4500 wide buttons, less 45: an inner width of 5070 gives 285 - 45 = 240, the
    // left edge of the fields.
    const double left = (inner_w - 4500) / 2 - 45;
    b_select->move(platform::twipsToPixels(left), b_select->y());
    b_cancel->move(platform::twipsToPixels(left), b_cancel->y());
    GLB_chooser_cancelled = false;
    Chooser_restore_position();
    if (!GLB_colcat.isEmpty()) {
        const QString key = GLB_colcat;
        t_collection->setText(Collection_of(key));
        t_cat->setText(Category_of(key));
        t_item->setText(Title_of_reference(key));
    }
    if (GLB_chooser_mode.compare(QLatin1String("collection_only"), Qt::CaseInsensitive) == 0) {
        // The mode counts for one opening only, so it is cleared as soon as it has been read.
        GLB_chooser_mode.clear();
        setWindowTitle(QStringLiteral("Select collection"));
        for (QWidget* w : {static_cast<QWidget*>(lab_category), static_cast<QWidget*>(t_cat),
                           static_cast<QWidget*>(lab_item), static_cast<QWidget*>(t_item), Picture2, Picture3})
            w->hide();
        // The buttons are hidden as well as their boxes, because Show_modal asks b_look_categories
        // for isHidden(), which does not report a hidden parent.
        b_look_categories->hide();
        b_look_item->hide();
        // The buttons close up under the collection field: 360 + 285 + 360 puts OK at 1005, and
        // Cancel follows at 1005 + 400 + 200 = 1605.
        b_select->move(b_select->x(), t_collection->geometry().bottom() + 1 + platform::twipsToPixels(360));
        b_cancel->move(b_cancel->x(), b_select->geometry().bottom() + 1 + platform::twipsToPixels(200));
        resize(this->width(), platform::twipsToPixels(Height_for_buttons() - GLB_frame_height));
    }
}

void f_select_map::Show() {
    Show_modal();
}

void f_select_map::Show_modal() {
    if (unloaded_) return;
    if (t_collection->text().isEmpty() || b_look_categories->isHidden()) t_collection->setFocus(Qt::OtherFocusReason);
    else b_select->setFocus(Qt::OtherFocusReason);
    exec();
    // Whatever ended the dialog, it unloads.
    Unload();
}

// Also ends exec() when called while the dialog is still open. The deletion is put off with
// deleteLater because Show_modal is still running in this object when it calls this.
void f_select_map::Unload() {
    Form_Unload();
    if (isVisible()) QDialog::done(0);
    Forget_view(this);
    deleteLater();
}

void f_select_map::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    // An empty collection counts as cancelled even when OK ended the dialog.
    if (t_collection->text().isEmpty()) GLB_chooser_cancelled = true;
    Chooser_save_position();
    GLB_chooser_open = false;
}

void f_select_map::reject() {
    platform::guarded([&] { b_cancel_Click(); });
}

void f_select_map::closeEvent(QCloseEvent* event) {
    // The close box is Cancel.
    platform::guarded([&] {
        if (!unloaded_) {
            t_collection->clear();
            GLB_chooser_cancelled = true;
            Form_Unload();
        }
    });
    event->accept();
    // For a visible dialog the base class calls reject(), and so b_cancel_Click; its Form_Unload
    // then returns at once and done(0) ends exec().
    QDialog::closeEvent(event);
}

void f_select_map::b_cancel_Click() {
    t_collection->clear();
    t_cat->clear();
    t_item->clear();
    GLB_chooser_cancelled = true;
    Form_Unload();
    QDialog::done(0);
}

// Builds "Work: Plans.Draft" from collection Work, category Plans and title Draft, or just "Work"
// when the other two are empty. If the check finds nothing under the key, the dialog stays open
// with GLB_colcat emptied. An empty collection skips the check, and Form_Unload then turns the
// result into a cancel.
void f_select_map::b_select_Click() {
    QString key = t_cat->text().isEmpty() ? t_collection->text()
                                          : t_collection->text() + QStringLiteral(": ") + t_cat->text();
    if (!t_item->text().trimmed().isEmpty()) key += QStringLiteral(".") + t_item->text().trimmed();
    GLB_colcat = key;
    if (!t_collection->text().isEmpty() && !Map_has_items(key, true)) {
        GLB_colcat.clear();
        platform::msgBox(QStringLiteral("Selected elements do not exist."));
        return;
    }
    Form_Unload();
    QDialog::done(1);
}

void f_select_map::Fill_select_map_list(const QString& kind) {
    // Any look-up button closes an open list, whichever kind it shows; a further press opens the
    // new one.
    if (List1->isVisible()) {
        List1->hide();
        return;
    }
    List1->setGeometry(t_collection->x(), 0, t_collection->width(),
                       qMax(40, height() - platform::twipsToPixels(400) + platform::twipsToPixels(GLB_frame_height)));
    if (kind == QLatin1String("categories") && t_collection->text().isEmpty()) {
        platform::msgBox(QStringLiteral("Select collection first."));
        return;
    }
    if (kind == QLatin1String("items") && t_cat->text().isEmpty()) {
        platform::msgBox(QStringLiteral("Select cat first."));
        return;
    }
    // Set only after the checks above, so that their early returns do not leave the hourglass on.
    Set_hourglass(true);
    List1->clear();
    if (kind == QLatin1String("collections")) {
        // The blank first entry, here and for the items, lets the user empty the field again.
        List1->addItem(QString());
        for (int k = 1; k <= 44; ++k) {
            if (!GLB_coll_visible[k]) continue;
            if (GLB_coll_mind_mgt[k] && !GLB_mind_mgt) continue;
            List1->addItem(GLB_coll_name[k]);
        }
    } else if (kind == QLatin1String("categories")) {
        List1->addItems(Chooser_category_entries(Collection_categories(t_collection->text())));
    } else {
        List1->addItem(QString());
        List1->addItems(Category_item_titles(t_collection->text(), t_cat->text()));
    }
    List1->show();
    List1->raise();
    List1->setFocus(Qt::OtherFocusReason);
    List_kind = kind;
    Set_hourglass(false);
}

// Writes the current line into the field that List_kind names; without a current line the field is
// emptied. Picking the collection already shown changes no text, so category and title stay.
void f_select_map::Choose_entry() {
    List1->hide();
    const QListWidgetItem* item = List1->currentItem();
    const QString entry = item ? item->text() : QString();
    if (List_kind == QLatin1String("collections")) {
        t_collection->setText(entry);
        if (b_look_categories->isVisibleTo(this)) b_look_categories->setFocus(Qt::OtherFocusReason);
    } else if (List_kind == QLatin1String("categories")) {
        t_cat->setText(entry);
        b_select->setFocus(Qt::OtherFocusReason);
    } else if (List_kind == QLatin1String("items")) {
        t_item->setText(entry);
        b_select->setFocus(Qt::OtherFocusReason);
    }
}

// Sees the events of the child widgets before they do; returning true keeps an event from them.
// Once the dialog is unloaded, events pass through untouched.
bool f_select_map::eventFilter(QObject* watched, QEvent* event) {
    if (unloaded_) return false;
    if (event->type() == QEvent::MouseButtonPress && watched == List1->viewport()) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            List1->hide();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto* e = static_cast<QKeyEvent*>(event);
    bool consumed = false;
    platform::guarded([&] {
        const int key = e->key();
        if (key == Qt::Key_Escape) {
            consumed = true;
            // The first Escape closes an open list, the next one the dialog.
            if (List1->isVisible()) {
                List1->hide();
            } else {
                GLB_chooser_cancelled = true;
                Form_Unload();
                QDialog::done(0);
            }
        } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched == List1) {
            consumed = true;
            Choose_entry();
        } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched == t_cat) {
            consumed = true;
            if (!t_cat->text().isEmpty()) b_select_Click();
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on a button presses it; elsewhere it does nothing.
            if (auto* b = qobject_cast<QPushButton*>(watched)) {
                consumed = true;
                b->click();
            } else if (auto* t = qobject_cast<QToolButton*>(watched)) {
                consumed = true;
                t->click();
            } else {
                consumed = true;
            }
        }
    });
    return consumed;
}

void f_select_map::Chooser_restore_position() {
    const double usable_w = Usable_screen_width(), usable_h = Usable_screen_height();
    const platform::TwipsRect r = platform::windowTwips(this);
    const double width = 5070 + GLB_frame_extra_width, height = Height_for_buttons();
    bool has_top = false, has_left = false;
    double top = Stored_place(QStringLiteral("f_select_map_top"), has_top);
    double left = Stored_place(QStringLiteral("f_select_map_left"), has_left);
    top = has_top ? (top >= 45000 ? 0 : top) : (usable_h - height) / 2;
    left = has_left ? (left >= 45000 ? 0 : left) : (usable_w - width) / 2;
    // Keeps 450 twips free at the bottom: with a usable height of 12000 and a height of 4720, a
    // stored top of 9000 becomes 6830. The checks against 0 come after, so a window larger than
    // the screen still shows its top left corner.
    if (top + height > usable_h - 450) top = usable_h - height - 450;
    if (top < 0) top = 0;
    if (left + width > usable_w) left = usable_w - width;
    if (left < 0) left = 0;
    platform::setWindowTwips(this, {left, top, r.width > 0 ? r.width : width, r.height > 0 ? r.height : height});
}

void f_select_map::Chooser_save_position() {
    // The stored place stays when the window is minimized. Width and height are not stored, as
    // Load works them out.
    if (platform::windowState(this) == platform::WindowState::Minimized) return;
    const platform::TwipsRect r = platform::windowTwips(this);
    Set_general_param(QStringLiteral("f_select_map_top"), QString::number(r.top));
    Set_general_param(QStringLiteral("f_select_map_left"), QString::number(r.left));
}
