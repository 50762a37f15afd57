// The tag-map window: its controls and menus, its identity when it loads, its
// place in the registry of open maps, activation, the view protocol, the key
// handler and the closing.
#include "tagmap/tagmap_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolBar>

#include "frame/hot_keys.h"
#include "frame/item_running.h"
#include "frame/main_window_face.h"
#include "frame/messages.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "startup/hooks.h"
#include "startup/preferences.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/utilities.h"
#include "tagmap/current_tag.h"

namespace {

// Shift states of the key handler.
constexpr int kNone = 0, kShift = 1, kCtrl = 2;
// Key codes the window handles itself.
constexpr int kVkTab = 9, kVkControl = 17, kVkSpace = 32, kVkEnd = 35, kVkHome = 36, kVkLeft = 37, kVkUp = 38,
              kVkRight = 39, kVkDown = 40, kVkInsert = 45, kVkDelete = 46, kVkI = 'I', kVkR = 'R', kVkF2 = 113,
              kVkF5 = 116, kVkF7 = 118, kVkF8 = 119, kVkF9 = 120, kVkF10 = 121;

// Translates to the numbers that Pan_MouseDown takes. Extra buttons, such as back and forward,
// become 0, and only 1 makes Press go on to the focus step.
int buttonCode(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

}  // namespace

// ---- Tag buttons and the tag area ---------------------------------------------

TagButton::TagButton(f_tagmap* form, QWidget* parent) : QPushButton(parent), form_(form) {
    // A click or Tab gives a tag button no keyboard focus. The focus stays with the tag area,
    // which passes the keys to the window's key handler.
    setFocusPolicy(Qt::NoFocus);
    // With tracking on, moves arrive without a pressed button too, so Pan_MouseMove also hears of
    // the mouse merely passing over a tag.
    setMouseTracking(true);
    setAutoDefault(false);
}

void TagButton::setBackColor(long packed) {
    // Build_panels sets the colour of each button at every layout; an unchanged colour costs no
    // repaint.
    if (packed == back_color_) return;
    back_color_ = packed;
    update();
}

void TagButton::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // The picture is kept between paints and drawn anew only when its size, pixel ratio, colour,
    // text or font has changed. Whatever else Paint_tag comes to depend on must join this test, or
    // the button goes on showing the old picture.
    if (painted_.isNull() || painted_.size() != size() * ratio || painted_.devicePixelRatio() != ratio ||
        painted_back_ != back_color_ || painted_text_ != text() || painted_font_ != font()) {
        // The pixmap is sized in device pixels: a button of 100 by 20 at ratio 1.5 gets 150 by 30.
        // The ratio is set before the painter opens, so Paint_tag can draw in the button's own
        // coordinates.
        painted_ = QPixmap(size() * ratio);
        painted_.setDevicePixelRatio(ratio);
        QPainter p(&painted_);
        Paint_tag(p);
        painted_back_ = back_color_;
        painted_text_ = text();
        painted_font_ = font();
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, painted_);
}

// Draws the tag as a raised plate: light edges at the top and left, dark ones at the bottom and
// right. The dark lines come second and so win the two corners they share with the light ones.
void TagButton::Paint_tag(QPainter& p) const {
    // The colour is the tag's own, whatever the desktop's style.
    const QRect r = rect();
    p.fillRect(r, platform::colorFromPacked(back_color_));
    p.setPen(QColor(255, 255, 255));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QColor(64, 64, 64));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(Qt::black);
    p.setFont(font());
    // TextHideMnemonic shows "&&" as one "&", which is how textWidth measures a caption for the
    // layout. Drawing it otherwise would make the shown text differ from the measured width.
    p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextHideMnemonic | Qt::TextSingleLine, text());
}

void TagButton::mousePressEvent(QMouseEvent* event) {
    platform::guarded([&] { Press(event); });
}

void TagButton::Press(QMouseEvent* event) {
    const int button = buttonCode(event->button());
    const int shift = Vb_shift_state(event->modifiers());
    // The form and the index are copied before the call because Pan_MouseDown may close the map or
    // replace its buttons. After it, only these locals are used, and the pointer turns null if the
    // map is gone.
    const QPointer<f_tagmap> form(form_);
    const int index = Index;
    event->accept();
    form_->Pan_MouseDown(index, button, shift, platform::pixelsToTwips(event->position().x()),
                         platform::pixelsToTwips(event->position().y()));
    // Then the button takes the focus, as a left press gives it; the press may
    // have closed the map or laid it out anew.
    if (button == 1 && form && !form->VL_closing) form->Pan_GotFocus(index);
}

void TagButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a press like the first.
    mousePressEvent(event);
}

void TagButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // The button that took the press gets the release wherever the mouse is:
    // a drag it started ends there.
    if (!GLB_tag_drag_active || !form_->VL_drag_idx) return;
    // Global coordinates are used because the release may lie outside this button, even over
    // another window.
    const QPoint at = event->globalPosition().toPoint();
    const QPointer<f_tagmap> form(form_);
    platform::guarded([&] { form_->Drag_release(at); });
    // Ends a drag that Drag_release left under way, so that the flag shared by all maps does not
    // stay set. End_drag needs no object and therefore works even if the release closed this map.
    if (GLB_tag_drag_active) f_tagmap::End_drag();
}

void TagButton::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    platform::guarded([&] {
        form_->Pan_MouseMove(Index);
        // The drag flag is common to all maps, so VL_drag_idx is tested as well to see that this
        // map has the dragged tag. A move without the left button held does not carry the drag on.
        if (GLB_tag_drag_active && (event->buttons() & Qt::LeftButton) && form_->VL_drag_idx)
            form_->Drag_move(event->globalPosition().toPoint());
    });
}

void TagButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && GLB_tag_drag_active) {
        // Accepting the key keeps it from the parent widgets. There an Esc that finds no drag
        // under way closes the map, so one key press would do both.
        event->accept();
        platform::guarded([] { f_tagmap::End_drag(); });
        return;
    }
    // Enter on a tag is the window's to handle.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

TagArea::TagArea(f_tagmap* form, QWidget* parent) : QWidget(parent), form_(form) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

// Key presses are taken here and not in keyPressEvent because QWidget::event first tries to use
// Tab for moving the focus. Form_KeyDown needs Tab to go to another map.
bool TagArea::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        platform::guarded([&] { form_->Key_event(static_cast<QKeyEvent*>(event)); });
        return true;
    }
    return QWidget::event(event);
}

void TagArea::mouseMoveEvent(QMouseEvent* event) {
    // Moving the mouse over the free area counts as use of the program, just as a new layout does
    // in Build_panels.
    GLB_idle_seconds = 0;
    QWidget::mouseMoveEvent(event);
}

// Refusing the move keeps the keyboard focus on the tag area; otherwise Tab could carry it into
// the preview box.
bool TagArea::focusNextPrevChild(bool) {
    return false;
}

// ---- The window ------------------------------------------------------------------

f_tagmap::f_tagmap() {
    setObjectName(QStringLiteral("f_tagmap"));
    // Tags and buttons both count from 1, so pan[i] is the button of tags_[i]. Place 0 of pan
    // holds a null pointer, and Build_panels relies on pan having one element more than there are
    // panels.
    tags_.assign(kItemVectorSize, tagmap_items::MapTag{});
    pan.assign(1, nullptr);

    pan_pan = new TagArea(this, this);
    pan_pan->setObjectName(QStringLiteral("pan_pan"));
    fra_edit = new QFrame(this);
    fra_edit->setObjectName(QStringLiteral("fra_edit"));
    fra_edit->hide();
    Edit_box = new QPlainTextEdit(fra_edit);
    Edit_box->setObjectName(QStringLiteral("Edit_box"));
    // Qt delivers the mouse events of a text box to its viewport and the keys to the box itself,
    // so both need the filter; the frame around them gets it too.
    Edit_box->installEventFilter(this);
    Edit_box->viewport()->installEventFilter(this);
    fra_edit->installEventFilter(this);
    platform::connectGuarded(Edit_box, &QPlainTextEdit::textChanged, this, [this] { Edit_box_Change(); });
    pic_drag = new QLabel(pan_pan);
    pic_drag->setObjectName(QStringLiteral("pic_drag"));
    pic_drag->hide();

    Timer1 = new platform::FormTimer(this);
    // Each tick looks whether a layout is waiting. Timer1_Timer turns the timer off when none is,
    // and Form_Resize turns it on again, so a resized window is laid out once it has kept its size
    // for 100 ms.
    Timer1->setIntervalMs(100);
    platform::connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer1->setEnabled(true);
    timer_autom = new platform::FormTimer(this);
    timer_autom->setIntervalMs(500);
    platform::connectGuarded(timer_autom, &QTimer::timeout, this, [this] { timer_autom_Timer(); });
    timer_autom->setEnabled(true);

    Build_menus();
}

f_tagmap::~f_tagmap() = default;

void f_tagmap::Build_menus() {
    const auto entry = &platform::addNamedAction;
    // Qt flips the mark of a checkable entry before its command runs, while a command started by a
    // key flips nothing. A command therefore sets the mark from its own flag, as m_auto_size_Click
    // does.
    auto checkable = [&](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = entry(menu, name, caption);
        a->setCheckable(true);
        return a;
    };
    m_popup = platform::namedMenu(this, "m_popup", QStringLiteral("Popup"));
    QMenu* p = m_popup;
    m_open_item = entry(p, "m_open_item", QStringLiteral("Open or run current item (ENTER or double click)"));
    m_open_item_separator = p->addSeparator();
    m_edit_tag_content = entry(p, "m_edit_tag_content", QStringLiteral("Edit/print content of selected tag (F10)"));
    m_sticky_note = entry(p, "m_sticky_note", QStringLiteral("Sticky note of current item"));
    m_table_view_of_this_map =
        entry(p, "m_table_view_of_this_map", QStringLiteral("Table view of this map and tag (SPACE)"));
    p->addSeparator();
    m_exit = entry(p, "m_exit", QStringLiteral("Close map (ESC)"));
    m_change_topic_name = entry(p, "m_change_topic_name", QStringLiteral("Rename map (CTRL+F2)"));
    m_popup_add_item = entry(p, "m_popup_add_item", QStringLiteral("Insert item into map  (INS)").leftJustified(58));
    m_copy_items_from_another_map =
        entry(p, "m_copy_items_from_another_map", QStringLiteral("Copy items from another map"));
    m_copy_items_to_clipboard =
        entry(p, "m_copy_items_to_clipboard", QStringLiteral("Copy items to clipboard (separated by comma)"));
    m_delete_topic = entry(p, "m_delete_topic", QStringLiteral("Delete map (CTRL+DEL)"));
    p->addSeparator();
    m_insert_reference_to_another_map =
        entry(p, "m_insert_reference_to_another_map", QStringLiteral("Insert reference to another map (F8)"));
    m_build_reference_to_this_map_and_copy_it_to_clipboard =
        entry(p, "m_build_reference_to_this_map_and_copy_it_to_clipboard",
              QStringLiteral("Build reference to this map and copy it to clipboard"));
    p->addSeparator();
    m_sort = entry(p, "m_sort", QStringLiteral("Sort tags alphabetically (F7)"));
    m_sort_by_date = entry(p, "m_sort_by_date", QStringLiteral("Sort tags by expiration date"));
    p->addSeparator();
    m_set_map_as_default_map = checkable(p, "m_set_map_as_default_map", QStringLiteral("Set/unset this map as start map"));
    p->addSeparator();
    m_export_map_to_wordpad =
        entry(p, "m_export_map_to_wordpad", QStringLiteral("Print map (export to text editor)"));
    m_set_black_and_white = entry(p, "m_set_black_and_white", QStringLiteral("Set white back color for all items"));
    p->addSeparator();
    m_open_all_child_maps = entry(p, "m_open_all_child_maps", QStringLiteral("Open all child maps"));
    m_close_all_child_maps = entry(p, "m_close_all_child_maps", QStringLiteral("Close all child maps"));
    m_open_parent_map = entry(p, "m_open_parent_map", QStringLiteral("Open parent map (CTL+UP)"));
    m_open_referring_maps = entry(p, "m_open_referring_maps", QStringLiteral("Open referring maps"));
    p->addSeparator();
    m_random_view_of_his_map = entry(p, "m_random_view_of_his_map", QStringLiteral("Random map view of this map"));
    m_random_item_of_this_map = entry(p, "m_random_item_of_this_map", QStringLiteral("Random item view of this map"));
    m_random_item_view_of_selected_item =
        entry(p, "m_random_item_view_of_selected_item", QStringLiteral("Random item view of selected item"));
    m_random_separator = p->addSeparator();
    m_refresh_topic = entry(p, "m_refresh_topic", QStringLiteral("Refresh map"));
    p->addSeparator();
    m_map_preferences = platform::addNamedMenu(p, "m_map_preferences", QStringLiteral("Preferences"));
    p->addSeparator();
    m_search_in_this_collection =
        entry(p, "m_search_in_this_collection", QStringLiteral("Search in this collection and open table (F3) "));
    p->addSeparator();
    m_operations_on_selected_item =
        platform::addNamedMenu(p, "m_operations_on_selected_item", QStringLiteral("Operations on selected tag"));
    // The action that stands for the submenu in its parent menu. Set_menus_by_map_kind disables
    // the whole submenu through it.
    m_operations_on_selected_item_entry = m_operations_on_selected_item->menuAction();
    // The F9 key's entry: never shown, its check mark follows the preview box.
    M_popup_view_edit_item_content2 = checkable(p, "M_popup_view_edit_item_content2",
                                                QStringLiteral("Content preview box visible on/off (F9)"));
    M_popup_view_edit_item_content2->setVisible(false);

    QMenu* pref = m_map_preferences;
    M_popup_view_edit_item_content = checkable(pref, "M_popup_view_edit_item_content",
                                               QStringLiteral("Content preview box visible on/off (F9)"));
    pref->addSeparator();
    M_change_nr_columns = entry(pref, "M_change_nr_columns", QStringLiteral("Number of columns (now ...)"));
    pref->addSeparator();
    m_auto_size = checkable(pref, "m_auto_size", QStringLiteral("Auto size on/off (F5)"));
    pref->addSeparator();
    m_auto_open_child_topics = checkable(pref, "m_auto_open_child_topics", QStringLiteral("Auto open child maps on/off"));
    pref->addSeparator();
    m_auto = checkable(pref, "m_auto", QStringLiteral("Auto selection on/off"));
    m_random = checkable(pref, "m_random", QStringLiteral("Random auto selection on/off"));
    m_double_random_selection =
        checkable(pref, "m_double_random_selection", QStringLiteral("Double random selection on/off"));
    m_change_frequency = entry(pref, "m_change_frequency", QStringLiteral("Frequency of auto selection..."));

    QMenu* ops = m_operations_on_selected_item;
    m_table_view_of_tag = entry(ops, "m_table_view_of_tag", QStringLiteral("Table view of tag (SPACE)"));
    m_random_map_of_cat = entry(ops, "m_random_map_of_cat", QStringLiteral("Random map of selected category (R)"));
    m_Randomitemviewofselecteditem =
        entry(ops, "m_Randomitemviewofselecteditem", QStringLiteral("Random item view of selected item"));
    m_popup_remove_item = entry(ops, "m_popup_remove_item",
                                QStringLiteral("Delete tag (DEL or drop over background)").leftJustified(56));
    m_popup_change_item_title =
        entry(ops, "m_popup_change_item_title", QStringLiteral("Rename tag (F2)").leftJustified(30));
    m_edit_content = entry(ops, "m_edit_content", QStringLiteral("Edit content (F10)"));
    ops->addSeparator();
    m_insert_link_to_a_file = entry(ops, "m_insert_link_to_a_file", QStringLiteral("Insert/change link to file"));
    m_insert_link_to_directory =
        entry(ops, "m_insert_link_to_directory", QStringLiteral("Insert/change link to directory"));
    m_show_other_topics_with_similar_item =
        entry(ops, "m_show_other_topics_with_similar_item", QStringLiteral("Show other maps with similar tag"));
    ops->addSeparator();
    m_Create_items_from_content = entry(ops, "m_Create_items_from_content",
                                        QStringLiteral("Create referenced map with items from content of selected tag"));
    m_build_reference_to_this_item_and_copy_it_to_clipboard =
        entry(ops, "m_build_reference_to_this_item_and_copy_it_to_clipboard",
              QStringLiteral("Build reference to this item and copy it to clipboard"));

    m_edit_popup = platform::namedMenu(this, "m_edit_popup", QStringLiteral("Edit popup"));
    m_close_edit_window = entry(m_edit_popup, "m_close_edit_window", QStringLiteral("Close edit window"));
    m_edit_contentx = entry(m_edit_popup, "m_edit_contentx", QStringLiteral("Edit content"));

    // Every entry runs its command through the guard.
    const std::vector<std::pair<QAction*, void (f_tagmap::*)()>> commands = {
        {m_open_item, &f_tagmap::m_open_item_Click},
        {m_edit_tag_content, &f_tagmap::edit_content},
        {m_sticky_note, &f_tagmap::m_sticky_note_Click},
        {m_table_view_of_this_map, &f_tagmap::m_table_view_of_this_map_Click},
        {m_exit, &f_tagmap::m_exit_Click},
        {m_change_topic_name, &f_tagmap::Rename_map},
        {m_popup_add_item, &f_tagmap::Insert_tag},
        {m_copy_items_from_another_map, &f_tagmap::m_copy_items_from_another_map_Click},
        {m_copy_items_to_clipboard, &f_tagmap::m_copy_items_to_clipboard_Click},
        {m_delete_topic, &f_tagmap::Delete_map_rows},
        {m_insert_reference_to_another_map, &f_tagmap::m_insert_reference_to_another_map_Click},
        {m_build_reference_to_this_map_and_copy_it_to_clipboard,
         &f_tagmap::m_build_reference_to_this_map_and_copy_it_to_clipboard_Click},
        {m_sort, &f_tagmap::Sort_tags_alphabetically},
        {m_sort_by_date, &f_tagmap::Sort_tags_by_date},
        {m_set_map_as_default_map, &f_tagmap::m_set_map_as_default_map_Click},
        {m_export_map_to_wordpad, &f_tagmap::m_export_map_to_wordpad_Click},
        {m_set_black_and_white, &f_tagmap::m_set_black_and_white_Click},
        {m_open_all_child_maps, &f_tagmap::Open_all_child_maps},
        {m_close_all_child_maps, &f_tagmap::Close_child_maps},
        {m_open_parent_map, &f_tagmap::Open_parent_map},
        {m_open_referring_maps, &f_tagmap::Open_referring_maps},
        {m_random_view_of_his_map, &f_tagmap::m_random_view_of_his_map_Click},
        {m_random_item_of_this_map, &f_tagmap::m_random_item_of_this_map_Click},
        {m_random_item_view_of_selected_item, &f_tagmap::Random_items_of_selected_tag},
        {m_refresh_topic, &f_tagmap::M_refresh_topic_Click},
        {m_search_in_this_collection, &f_tagmap::Search_in_this_collection},
        {M_popup_view_edit_item_content2, &f_tagmap::M_popup_view_edit_item_content2_Click},
        {M_popup_view_edit_item_content, &f_tagmap::M_popup_view_edit_item_content2_Click},
        {M_change_nr_columns, &f_tagmap::M_change_nr_columns_Click},
        {m_auto_size, &f_tagmap::m_auto_size_Click},
        {m_auto_open_child_topics, &f_tagmap::m_auto_open_child_topics_Click},
        {m_auto, &f_tagmap::m_auto_Click},
        {m_random, &f_tagmap::m_random_Click},
        {m_double_random_selection, &f_tagmap::m_double_random_selection_Click},
        {m_change_frequency, &f_tagmap::m_change_frequency_Click},
        {m_table_view_of_tag, &f_tagmap::m_table_view_of_this_map_Click},
        {m_random_map_of_cat, &f_tagmap::Random_map_of_selected_category},
        {m_Randomitemviewofselecteditem, &f_tagmap::Random_items_of_selected_tag},
        {m_popup_remove_item, &f_tagmap::Remove_tag},
        {m_popup_change_item_title, &f_tagmap::Cambia_item_title},
        {m_edit_content, &f_tagmap::edit_content},
        {m_insert_link_to_a_file, &f_tagmap::m_insert_link_to_a_file_Click},
        {m_insert_link_to_directory, &f_tagmap::m_insert_link_to_directory_Click},
        {m_show_other_topics_with_similar_item, &f_tagmap::m_show_other_topics_with_similar_item_Click},
        {m_Create_items_from_content, &f_tagmap::m_Create_items_from_content_Click},
        {m_build_reference_to_this_item_and_copy_it_to_clipboard,
         &f_tagmap::m_build_reference_to_this_item_and_copy_it_to_clipboard_Click},
        {m_close_edit_window, &f_tagmap::M_popup_view_edit_item_content2_Click},
        {m_edit_contentx, &f_tagmap::edit_content},
    };
    // An entry left out of the table above still appears in its menu but does nothing when chosen.
    // Several entries may share one command, as the two table views do. The pointer is copied into
    // each lambda, which outlives the table.
    for (const auto& [action, command] : commands)
        platform::connectGuarded(action, &QAction::triggered, this, [this, command = command] { (this->*command)(); });
    platform::connectGuarded(m_operations_on_selected_item, &QMenu::aboutToShow, this,
                             [this] { m_operations_on_selected_item_Open(); });
}

// The window to place, size and raise: the frame inside the main window or, when there is none,
// the map itself. Geometry code goes through this method so that it works in both cases.
QWidget* f_tagmap::Frame() const {
    if (frame_) return frame_;
    return const_cast<f_tagmap*>(this);
}

// Runs Form_Load and reports its failures. A map that was closed while it loaded is an expected
// end, so errors are then dropped silently. Otherwise the hourglass goes off before the message,
// since a load cut short may have left it on.
void f_tagmap::Load() {
    try {
        Form_Load();
    } catch (const platform::Error& e) {
        if (e.number() == kErrObjectUnloaded || VL_closing) return;
        Set_hourglass(false);
        Show_error(e);
    } catch (const std::exception& e) {
        if (VL_closing) return;
        Set_hourglass(false);
        Show_error(e);
    }
}

// Splits the entries by the three kinds of map: the first group works only on category maps, the
// second on everything but the top map. It needs the kind flags to be set already. The key handler
// calls commands directly, so a disabled entry does not stop its key; the command has to test the
// map kind itself, as m_insert_reference_to_another_map_Click does.
void f_tagmap::Set_menus_by_map_kind() {
    const bool category_map = !VL_is_top_map && !VL_is_collection_map;
    for (QAction* a : {m_edit_tag_content, m_sticky_note, m_copy_items_from_another_map}) a->setEnabled(category_map);
    for (QAction* a : {m_open_parent_map, m_insert_reference_to_another_map, m_change_topic_name, m_popup_add_item,
                       m_delete_topic, m_operations_on_selected_item_entry})
        a->setEnabled(!VL_is_top_map);
}

// Takes its input from globals: the name in GLB_colcat, the slot in GLB_map_new_slot and a tag to
// select in GLB_select_item_nr. The order matters: the kind of map follows from the name, the slot
// must be confirmed before anything is stored under it, and the tags must be loaded before one can
// be selected. The window is shown only after that.
void f_tagmap::Form_Load() {
    // A window object reached again after its unload closes at once.
    if (VL_closing) {
        Close_frame();
        return;
    }
    // While this is set, Form_Resize and Timer1_Timer start no layout, so the size changes made
    // during loading have no effect of their own.
    VL_loading = true;
    Write_trace(QStringLiteral("f_tagmap form_load"));
    QString title;
    // A name may also carry the title of a tag. That part comes back in title and decides further
    // down which tag is selected.
    VL_colcat = Normalize_map_name(GLB_colcat, title);
    Write_trace(QStringLiteral("f_tagmap form_load vl_colcat=") + VL_colcat);

    // The window's frame in the main window.
    if (!frame_) {
        // The assignment inside the condition is meant: without a frame the map stays a window of
        // its own and no activation handler is connected.
        if ((frame_ = Main_window_face().add_child_window(this))) {
            // The handler hears of every child window that becomes active, and of none with a null
            // pointer, hence the comparison with this map's own frame.
            Main_window_face().on_child_window_activated(this, [this](QMdiSubWindow* w) {
                if (w && w == frame_ && !VL_closing) Form_Activate();
            });
        }
    }

    m_random_view_of_his_map->setVisible(GLB_mind_mgt);
    m_random_item_of_this_map->setVisible(GLB_mind_mgt);

    if (VL_colcat.compare(kTopMapName, Qt::CaseInsensitive) != 0) {
        VL_is_collection_map = Is_collection_name(VL_colcat);
        VL_collection = Collection_of(VL_colcat);
        VL_cat = Category_of(VL_colcat);
        VL_collection_idx = Collection_index(VL_collection);
    } else {
        // The top map belongs to no collection, so both names are empty and its index is the slot
        // that stands for all collections.
        VL_collection.clear();
        VL_cat.clear();
        VL_is_top_map = true;
        VL_collection_idx = kAllCollectionsSlot;
    }
    // Comes after the branch above because it reads the kind flags set there.
    Set_menus_by_map_kind();
    Set_collection_icon(VL_collection_idx, this);

    VL_slot = GLB_map_new_slot;
    if (VL_slot < 1 || VL_slot > kMaxTagMaps || GLB_map_forms[VL_slot] != this) {
        // Only the registry's opener loads a map: without its slot the window goes.
        VL_slot = 0;
        VL_closing = true;
        // Marks the unload as done, so that closeEvent skips Form_Unload: this window holds no
        // slot to free and no position worth saving.
        unloaded_ = true;
        Close_frame();
        return;
    }
    // Other code finds the map's name by its slot; Complete_pending_reference, for one, reads the
    // target map of a reference from here.
    GLB_map_colcat[VL_slot] = VL_colcat;

    m_open_referring_maps->setEnabled(false);
    Tag = QStringLiteral("Zedozada") + QString::number(VL_slot);

    if (VL_is_top_map) {
        setWindowTitle(QStringLiteral("TOP MAP"));
    } else if (VL_is_collection_map) {
        setWindowTitle(VL_collection);
    } else {
        QString caption = VL_cat;
        const QString list = Find_references_to_map(VL_colcat);
        if (!list.isEmpty()) {
            // The caption gets "<<" when another line break follows the first one, else "<". A
            // list of A and B, each ended by CR LF, leaves B with its line break as the rest and
            // gives "<<"; A alone leaves nothing and gives "<".
            const int first_end = list.indexOf(QStringLiteral("\r\n"));
            const QString rest = first_end < 0 ? QString() : list.mid(first_end + 2);
            caption += rest.contains(QLatin1Char('\n')) || rest.contains(QLatin1Char('\r')) ? QStringLiteral("<<")
                                                                                              : QStringLiteral("<");
            m_open_referring_maps->setEnabled(true);
        }
        setWindowTitle(caption);
    }
    if (VL_is_top_map || VL_is_collection_map) {
        m_random_item_view_of_selected_item->setVisible(false);
        m_Randomitemviewofselecteditem->setVisible(false);
    }
    Write_trace(QStringLiteral("f_tagmap form_load me.caption set"));

    m_random_map_of_cat->setVisible(VL_is_collection_map);
    // Has to follow the line above, which may just have shown m_random_map_of_cat on a collection
    // map.
    if (!GLB_mind_mgt) {
        for (QAction* a : {m_random_view_of_his_map, m_random_item_of_this_map, m_random_item_view_of_selected_item,
                           m_random_map_of_cat, m_Randomitemviewofselecteditem, m_random_separator})
            a->setVisible(false);
    }

    // The key handler writes the present time here; a day in the past means that a new map starts
    // without any recent activity.
    VL_last_activity = platform::now().addDays(-1);

    // A starting size in twips, 1440 to the inch: 640 by 480 pixels at 96 dots per inch.
    // Build_panels takes the window's size at that moment as part of its input.
    platform::setWindowTwips(Frame(), {0, 0, 9600, 7200});
    Load_parameters(VL_colcat);
    // The mark follows the flag, so it is set after the parameters have been loaded.
    m_auto_size->setChecked(VL_auto_size);
    // No grid has zero panels, so the first layout that gets as far as the buttons makes new ones.
    VL_nr_panels = 0;

    Rinfresca();
    // Refreshing can end with the map closed, and then nothing below may run.
    if (VL_closing) return;
    Main_window_face().enable_tile_command(true);

    // Only a negative count gives the map up. A count of zero is an ordinary empty map, which
    // Build_panels supplies with a placeholder.
    if (VL_nr_items < 0) {
        Unload();
        return;
    }
    // A title in the name goes before the item number, which is looked at only when the name has
    // none.
    if (title.isEmpty() && GLB_select_item_nr != 0) {
        for (int i = 1; i <= VL_nr_items; ++i) {
            if (tags_[i].item_nr == GLB_select_item_nr) {
                Select_tag(i);
                break;
            }
        }
    }
    // Cleared whether or not it was used or found, so that the next map to open does not select by
    // this number.
    GLB_select_item_nr = 0;
    if (!title.isEmpty()) {
        for (int i = 1; i <= VL_nr_items; ++i) {
            // The first tag with this title wins, upper and lower case being the same. If there is
            // none, the current tag stays as the refresh left it.
            if (tags_[i].title.compare(title, Qt::CaseInsensitive) == 0) {
                Select_tag(i);
                break;
            }
        }
    }
    VL_relayout_pending = false;
    if (frame_) frame_->show();
    else show();
    SetFocus();
    const QPointer<f_tagmap> self(this);
    if (!self || VL_closing) return;
    // Cleared only after the window has been shown and focused. A resize on the way would
    // otherwise ask for another layout and, with auto size on, pass for a resize by hand, which
    // switches auto size off.
    VL_loading = false;
    if (VL_open_child_maps != 0) {
        Open_all_child_maps();
        // Opening other maps can close this one, so the object is tested before any member is used
        // again.
        if (!self || VL_closing) return;
    }
    Fit_form_in_main_window(this);
}

void f_tagmap::Show() {
    if (VL_closing) return;
    if (frame_) frame_->show();
    else show();
    Frame()->raise();
    SetFocus();
}

// Brings the window to the front and then gives the keyboard to the tag area, whose event method
// feeds the key handler. Coming to the front can set off the activation handler, so Form_Activate
// may run inside this call.
void f_tagmap::SetFocus() {
    if (frame_) {
        Main_window_face().bring_to_front(frame_);
    } else {
        activateWindow();
    }
    pan_pan->setFocus(Qt::OtherFocusReason);
}

// Form_Unload goes first, while the window still has its position to save and its slot to free.
// The close event that follows finds the work done and does not repeat it.
void f_tagmap::Unload() {
    Form_Unload();
    Close_frame();
}

// Stops the timers, so that no tick reaches a map on its way out. A map without a frame is deleted
// through deleteLater, which lets the methods still running on it return first.
void f_tagmap::Close_frame() {
    Timer1->setEnabled(false);
    timer_autom->setEnabled(false);
    if (frame_) {
        frame_->close();
    } else {
        hide();
        deleteLater();
    }
}

// The single place where a map gives up its slot. It may be reached through Unload or through the
// close event, and the work is done on the first call only.
void f_tagmap::Form_Unload() {
    if (unloaded_) return;
    // Both flags are set before any other work, so a call that leads back here returns at once and
    // methods that test VL_closing stop.
    unloaded_ = true;
    VL_closing = true;
    Salva_posizione_form();
    const int slot = VL_slot;
    // The slot is freed only if it still belongs to this map. Its pointer stays in GLB_map_forms,
    // so the in-use flag must be tested before that pointer is followed, as Tag_map_in_slot does.
    if (slot >= 1 && slot <= kMaxTagMaps && GLB_map_forms[slot] == this) GLB_map_in_use[slot] = false;
    Timer1->setEnabled(false);
    timer_autom->setEnabled(false);
    // From here on Form_Activate, and the work it has put off, see slot 0 and do nothing.
    VL_slot = 0;
    Autosize_main_window_if_enabled();
    // Asked after the slot has been freed, so that the closing map is not taken for an open one.
    // An open calendar also keeps the tile command on.
    if (Count_open_tag_maps() == 0 && !GLB_calendar_open)
        Main_window_face().enable_tile_command(false);
}

void f_tagmap::closeEvent(QCloseEvent* event) {
    // The close box, the main window closing its views, or Unload.
    if (!unloaded_) platform::guarded([&] { Form_Unload(); });
    Timer1->setEnabled(false);
    timer_autom->setEnabled(false);
    event->accept();
    // Deferred deletion, because the map is still inside its own event handler. A framed map is
    // not deleted here.
    if (!frame_) deleteLater();
}

void f_tagmap::m_exit_Click() {
    Unload_view(this);
}

void f_tagmap::Form_Activate() {
    // Form_Unload and a refused load set the slot to 0. Activating such a window must not record
    // it as the active map or complete a pending pick.
    if (VL_slot == 0) return;
    Write_trace(QStringLiteral("f_tagmap form_activate ") + VL_colcat);
    View_activated(ViewKind::TagMap, VL_slot);
    GLB_active_colcat = VL_colcat;
    // A press on a tag that activated the window completes a pending
    // reference with that tag first; the window itself completes it after.
    if (GLB_pending_reference_slot > 0 || GLB_pending_copy_slot > 0)
        platform::runLater(
            [this] {
                // The map may have closed between the activation and this call, so its state is
                // tested again. If a press on a tag has completed the reference meanwhile, the
                // pending slot is already 0 and Complete_pending_reference returns at once.
                if (VL_closing || VL_slot == 0) return;
                Complete_pending_reference(VL_colcat);
                Complete_pending_copy(VL_colcat);
            },
            this);
}

// Walks the slots in a circle from this map's own and focuses the first one in use. GLB_map_count
// serves as the highest slot to look at, not as the number of open maps. With slots 1, 3 and 4 in
// use and a count of 4, going forwards leads from 1 to 3 and from 4 to 1, and going backwards from
// 1 to 4.
void f_tagmap::Activate_next_map_window(bool backwards) {
    if (Count_open_tag_maps() <= 1 || GLB_map_count < 1) return;
    int s = VL_slot;
    for (int step = 0; step < GLB_map_count; ++step) {
        if (backwards) {
            --s;
            if (s < 1) s = GLB_map_count;
        } else {
            ++s;
            if (s > GLB_map_count) s = 1;
        }
        if (s >= 1 && s <= kMaxTagMaps && GLB_map_in_use[s]) {
            if (f_tagmap* next = Tag_map_in_slot(s)) next->SetFocus();
            return;
        }
    }
}

// Must name the same actions as run_action, which silently ignores any other.
bool f_tagmap::performs(ViewAction action) const {
    return action == ViewAction::Refresh || action == ViewAction::ExportText;
}

void f_tagmap::run_action(ViewAction action) {
    if (action == ViewAction::Refresh) Rinfresca();
    else if (action == ViewAction::ExportText) m_export_map_to_wordpad_Click();
}

// Describes the map and its current tag to the rest of the program. It also has a side effect: if
// the tag's content names an existing folder after "picdir=", that folder becomes
// GLB_selected_folder. In every other case the global keeps its value.
ViewAttributes f_tagmap::attributes() {
    ViewAttributes a;
    a.item_nr = VL_current_item_nr;
    a.query = {VL_sql, VL_sql_kind(), VL_collection_idx};
    a.map_text = VL_cat;
    const int i = idx();
    if (i < 1 || i > VL_nr_items) return a;
    const QString& content = tags_[i].content;
    if (!content.startsWith(QLatin1String("picdir="), Qt::CaseInsensitive)) return a;
    // 7 is the length of "picdir=". The rest is taken as it stands, blanks included; trimming
    // serves only to test that something is there.
    const QString folder = content.mid(7);
    if (!folder.trimmed().isEmpty() && QFileInfo(folder).isDir()) GLB_selected_folder = folder;
    return a;
}

bool f_tagmap::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        platform::guarded([&] { Key_event(static_cast<QKeyEvent*>(event)); });
        // Each key press ends here, even one that Key_event did not use, so none travels on to the
        // parent window.
        return true;
    }
    return QWidget::event(event);
}

void f_tagmap::Key_event(QKeyEvent* event) {
    // Form_KeyDown takes both values by reference and sets the key to 0 once it is used up, so it
    // gets copies and the event stays as it was.
    int key = Vb_key_code(event->key(), event->modifiers());
    int shift = Vb_shift_state(event->modifiers());
    if (key == 0) return;
    Form_KeyDown(key, shift);
    event->accept();
}

// Gets the presses that no child widget took. A tag button accepts its own, so a right press on a
// tag goes through Pan_MouseDown and not through here.
void f_tagmap::mousePressEvent(QMouseEvent* event) {
    platform::guarded([&] {
        if (event->button() == Qt::RightButton) m_popup->popup(event->globalPosition().toPoint());
    });
}

void f_tagmap::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    platform::guarded([&] { Form_Resize(); });
}

// Tries the keys in a fixed order: a running insert, a running drag, the window's own commands,
// the movement between tags and at last the global hot keys. A key that was used up gets KeyCode
// 0. The order counts where a key has more than one meaning, as Esc and the arrows do.
void f_tagmap::Form_KeyDown(int& KeyCode, int& Shift) {
    // While a map inserts an item, every map swallows the keys.
    if (GLB_tag_insert_busy) {
        KeyCode = 0;
        return;
    }
    const QPointer<f_tagmap> self(this);
    const bool tags_shown = pan_pan->isVisible();
    const bool category_map = !VL_is_top_map && !VL_is_collection_map;
    // A command of the key table: the key is used up, the command runs.
    auto run = [&](void (f_tagmap::*command)()) {
        KeyCode = 0;
        (this->*command)();
    };
    if (KeyCode == kVkEscape && GLB_tag_drag_active) {
        // Esc ends a drag first.
        KeyCode = 0;
        End_drag();
        return;
    }
    // Keys of the window first; the others go to the global hot keys.
    if (KeyCode == kVkApps && Shift == kNone) {
        m_popup->popup(pan_pan->mapToGlobal(QPoint(0, 0)));
        KeyCode = 0;
        return;
    }
    if (KeyCode >= '1' && KeyCode <= '9' && Shift == kNone) {
        // The codes of the digits follow one another, so '4' - '0' is 4. The number is taken
        // before the next line clears the key.
        const int columns = KeyCode - '0';
        KeyCode = 0;
        Set_number_of_columns(columns);
        return;
    }
    if (KeyCode == kVkI && Shift == kNone && category_map) return run(&f_tagmap::Random_items_of_selected_tag);
    if (KeyCode == kVkR && Shift == kNone) return run(&f_tagmap::Random_map_of_selected_category);
    if (KeyCode == kVkSpace && Shift == kNone) return run(&f_tagmap::m_table_view_of_this_map_Click);
    if (KeyCode == kVkUp && Shift == kCtrl) return run(&f_tagmap::Open_parent_map);
    // F8, F9 and F10 do not look at the shift state, so they work with Shift or Ctrl held as well,
    // unlike most of the keys below.
    if (KeyCode == kVkF8) return run(&f_tagmap::m_insert_reference_to_another_map_Click);
    if (KeyCode == kVkF9) return run(&f_tagmap::M_popup_view_edit_item_content2_Click);
    if (KeyCode == kVkF10) return run(&f_tagmap::edit_content);
    if (KeyCode == kVkReturn && tags_shown) {
        KeyCode = 0;
        // Enter acts on the current tag, so its index is stored as the focused one before the
        // method shared with the double click runs.
        VL_focus_idx = idx();
        Doppio_click_or_enter_su_pan(Shift == 4, Shift == kCtrl);
        return;
    }
    // No drag can be under way at this point, since that case returned above; Esc now closes the
    // map.
    if (KeyCode == kVkEscape) {
        KeyCode = 0;
        if (!self || VL_closing) return;
        if (GLB_sound_playing) Stop_sound();
        m_exit_Click();
        return;
    }
    // In a single column the left and right arrows have no other tag to go to and lead to the
    // neighbouring maps. Unlike the arrow keys further down, this works even while the tag area is
    // hidden.
    if (VL_nr_columns == 1 && Shift == kNone && (KeyCode == kVkRight || KeyCode == kVkLeft)) {
        const bool backwards = KeyCode == kVkLeft;
        KeyCode = 0;
        Activate_next_map_window(backwards);
        return;
    }
    if (KeyCode == kVkTab && (Shift == kShift || Shift == kNone)) {
        const bool backwards = Shift == kShift;
        KeyCode = 0;
        Activate_next_map_window(backwards);
        return;
    }
    // The Ctrl key pressed by itself is only the start of a combination and is kept from the
    // global hot keys.
    if (KeyCode == kVkControl && Shift == kCtrl) return;
    if (KeyCode == kVkF2 && Shift == kCtrl) return run(&f_tagmap::Rename_map);
    if (KeyCode == kVkF2 && Shift == kNone) return run(&f_tagmap::Cambia_item_title);
    if (KeyCode == kVkF5 && Shift == kNone) return run(&f_tagmap::m_auto_size_Click);
    if (KeyCode == kVkF1 && Shift == kNone) {
        KeyCode = 0;
        Startup_hooks().show_help_topic(53);
        return;
    }
    if (KeyCode == kVkF7 && Shift == kNone) return run(&f_tagmap::Sort_tags_alphabetically);
    if (KeyCode == kVkF3 && Shift == kNone) return run(&f_tagmap::Search_in_this_collection);
    if (KeyCode == kVkInsert && Shift == kNone) return run(&f_tagmap::Insert_tag);
    // The shift state must match exactly: Del alone removes a tag, while Ctrl+Del acts on the
    // whole map.
    if (KeyCode == kVkDelete && Shift == kNone) return run(&f_tagmap::Remove_tag);
    if (KeyCode == kVkDelete && Shift == kCtrl) return run(&f_tagmap::Delete_map_rows);
    // Home and End leave the key code as it is, so they also go on to the global hot keys at the
    // end.
    if (KeyCode == kVkHome) {
        VL_last_activity = platform::now();
        Select_tag(1);
    } else if (KeyCode == kVkEnd) {
        VL_last_activity = platform::now();
        // VL_nr_items includes the fillers that Build_panels adds, so End goes to the last cell of
        // the grid, filler or not.
        Select_tag(VL_nr_items);
    }
    if (tags_shown && (KeyCode == kVkRight || KeyCode == kVkLeft || KeyCode == kVkUp || KeyCode == kVkDown)) {
        VL_last_activity = platform::now();
        const int key = KeyCode;
        KeyCode = 0;
        // Without a grid there is nothing to move in, yet the key counts as used.
        if (VL_grid_rows < 1 || VL_grid_cols < 1) return;
        switch (key) {
        case kVkRight:
            // Evidenzia works on the current row and column, so the old tag loses its highlight
            // before the position changes and the new one gets it after. In the last column the
            // key goes to the next open map; if this is the only one, it wraps within the row,
            // from column 3 of 3 to column 1.
            if (VL_cur_col < VL_grid_cols) {
                Evidenzia(false);
                ++VL_cur_col;
                Evidenzia(true);
            } else if (Count_open_tag_maps() > 1) {
                Activate_next_map_window(false);
            } else {
                Evidenzia(false);
                VL_cur_col = 1;
                Evidenzia(true);
            }
            break;
        case kVkLeft:
            // The mirror image of the right arrow: from column 1 to the previous open map or, with
            // no other open, to the last column of the same row.
            if (VL_cur_col > 1) {
                Evidenzia(false);
                --VL_cur_col;
                Evidenzia(true);
            } else if (Count_open_tag_maps() > 1) {
                Activate_next_map_window(true);
            } else {
                Evidenzia(false);
                VL_cur_col = VL_grid_cols;
                Evidenzia(true);
            }
            break;
        case kVkUp:
            Evidenzia(false);
            // Up and Down wrap within the column and never leave the map: with 4 rows, Up leads
            // from row 1 to row 4 and Down from row 4 to row 1. Build_panels fills the grid up
            // with fillers, so the cell reached has a tag.
            VL_cur_row = VL_cur_row > 1 ? VL_cur_row - 1 : VL_grid_rows;
            Evidenzia(true);
            break;
        case kVkDown:
            Evidenzia(false);
            VL_cur_row = VL_cur_row < VL_grid_rows ? VL_cur_row + 1 : 1;
            Evidenzia(true);
            break;
        }
        return;
    }
    Handle_global_hot_key(Shift, KeyCode);
}

// Gives null for a slot out of range, a free slot or a view that is not a tag map. The in-use flag
// is tested before the pointer, because a closed map leaves its pointer behind in the table.
f_tagmap* Tag_map_in_slot(int slot) {
    if (slot < 1 || slot > kMaxTagMaps || !GLB_map_in_use[slot]) return nullptr;
    return dynamic_cast<f_tagmap*>(GLB_map_forms[slot]);
}

// The height in twips, the unit of the layout, which takes it as one of its inputs; without a
// toolbar it is 0 and no room is set aside.
double Main_toolbar_height() {
    QWidget* toolbar = Main_window_face().toolbar();
    return toolbar ? platform::pixelsToTwips(toolbar->height()) : 0;
}
