// The table window's identity and life cycle: its controls, load, activation,
// closing, keys and column captions.
#include "table/table_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include "frame/hot_keys.h"
#include "frame/item_running.h"
#include "frame/main_window_face.h"
#include "frame/messages.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "platform/clock.h"
#include "platform/date_time_field.h"
#include "platform/db_dates.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "startup/hooks.h"
#include "startup/preferences.h"
#include "store/collections.h"
#include "store/preference_values.h"
#include "store/session.h"
#include "store/table_query.h"
#include "store/table_rows.h"
#include "store/utilities.h"
#include "table/grid_model.h"
#include "table/value_tests.h"

namespace {

constexpr long kHighlight = 0xFFFFC0;  // light cyan, packed BBGGRR

// The table's buttons take the focus from the Tab key only; Enter presses the
// button that has it, as Space does.
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = platform::namedButton(parent, name, text);
    b->setFocusPolicy(Qt::TabFocus);
    b->setAutoDefault(true);
    return b;
}

}  // namespace

// ---- Construction -----------------------------------------------------------------

f_gentabx::f_gentabx() {
    setObjectName(QStringLiteral("f_gentabx"));
    // Closing does not delete the window by itself. closeEvent and Close_frame call deleteLater
    // when there is no frame around it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The order matters: Connect_controls dereferences the pointers that the build steps set, and
    // installs the event filter on the children that exist by then.
    Build_controls();
    Build_menu();
    Install_grid_editing();
    Connect_controls();
}

f_gentabx::~f_gentabx() = default;

void f_gentabx::Build_controls() {
    // The controls have no layout manager: set_layout places every one of
    // them from the window's size, its collection and the grid's columns.
    auto lookButton = [](QWidget* parent, const char* name) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(Qt::DownArrow);
        // A click on a lookup button leaves the focus in the field that has it. For the same
        // reason these buttons do not appear in the tab order below.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        return b;
    };

    // Grid.
    model = new TableGridModel(this);
    // The count of the rows comes after the first rows: the caption shows it then.
    platform::connectGuarded(model, &TableGridModel::countChanged, this, [this] {
        if (!VL_closing) Table_show_count();
    });
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid->setWordWrap(false);
    // Tab leaves the grid for the next field or button, as in any window.
    grid->setTabKeyNavigation(false);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setSortIndicatorShown(false);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);

    // Filter frame.
    fra_filters = new QFrame(this);
    fra_filters->setObjectName(QStringLiteral("fra_filters"));
    fra_filters->setFrameShape(QFrame::NoFrame);
    lab_filters = platform::namedLabel(fra_filters, "lab_filters", QStringLiteral("filters"));
    t_filter_mark = platform::namedField(fra_filters, "t_filter_mark");
    t_filter_collection = platform::namedField(fra_filters, "t_filter_collection");
    t_filter_cat = platform::namedField(fra_filters, "t_filter_cat");
    t_filter_id = platform::namedField(fra_filters, "t_filter_id");
    t_filter_title = platform::namedField(fra_filters, "t_filter_title");
    t_filter_content = platform::namedField(fra_filters, "t_filter_content");
    t_filter_date_ref = platform::namedField(fra_filters, "t_filter_date_ref");
    look_filter_collection = lookButton(fra_filters, "look_filter_collection");
    look_filter_cat = lookButton(fra_filters, "look_filter_cat");
    t_filter_mark->setToolTip(QStringLiteral("mark"));
    t_filter_collection->setToolTip(QStringLiteral("collection"));
    t_filter_cat->setToolTip(QStringLiteral("category"));
    t_filter_id->setToolTip(QStringLiteral("id"));
    t_filter_title->setToolTip(QStringLiteral("title"));
    t_filter_content->setToolTip(QStringLiteral("content"));
    t_filter_date_ref->setToolTip(QStringLiteral("date from"));
    t_filter_caty = new QComboBox(fra_filters);
    t_filter_caty->setObjectName(QStringLiteral("t_filter_caty"));
    t_filter_caty->hide();
    fra_andor = new QFrame(fra_filters);
    fra_andor->setObjectName(QStringLiteral("fra_andor"));
    fra_andor->setFrameShape(QFrame::StyledPanel);
    // Radio buttons with the same parent exclude each other in Qt, so the frame is also what makes
    // these two a pair.
    o_or = new QRadioButton(QStringLiteral("or"), fra_andor);
    o_or->setObjectName(QStringLiteral("o_or"));
    o_and = new QRadioButton(QStringLiteral("and"), fra_andor);
    o_and->setObjectName(QStringLiteral("o_and"));
    o_or->setChecked(true);
    o_or->move(platform::twipsToPixels(30), platform::twipsToPixels(90));
    o_and->move(platform::twipsToPixels(560), platform::twipsToPixels(90));
    b_clear = button(fra_filters, "b_clear", QStringLiteral("Clear"));

    // Edit frame.
    fra_edit = new QFrame(this);
    fra_edit->setObjectName(QStringLiteral("fra_edit"));
    fra_edit->setFrameShape(QFrame::NoFrame);
    t_mark = platform::namedField(fra_edit, "t_mark");
    t_collection = platform::namedField(fra_edit, "t_collection");
    t_cat = platform::namedField(fra_edit, "t_cat");
    t_item_id = platform::namedField(fra_edit, "t_item_id");
    t_item_title = platform::namedField(fra_edit, "t_item_title");
    t_item_content = new QPlainTextEdit(fra_edit);
    t_item_content->setObjectName(QStringLiteral("t_item_content"));
    // Tab moves on from the content box, as the tab order below expects, instead of typing a tab
    // character.
    t_item_content->setTabChangesFocus(true);
    t_item_content->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The record's dates keep their seconds; a calendar drops down from each.
    const platform::DateTimeFieldOptions date_options{
        .keepSeconds = true, .calendarPopup = true, .minimumDate = {}};
    t_date_exp = new platform::DateTimeField(date_options, fra_edit);
    t_date_exp->setObjectName(QStringLiteral("t_date_exp"));
    t_date_rem = new platform::DateTimeField(date_options, fra_edit);
    t_date_rem->setObjectName(QStringLiteral("t_date_rem"));
    t_date_ref = new platform::DateTimeField(date_options, fra_edit);
    t_date_ref->setObjectName(QStringLiteral("t_date_ref"));
    lab_mark = platform::namedLabel(fra_edit, "lab_mark", QStringLiteral("mark"));
    lab_collection = platform::namedLabel(fra_edit, "lab_collection", QStringLiteral("coll."));
    lab_cat = platform::namedLabel(fra_edit, "lab_cat", QStringLiteral("cat."));
    lab_id = platform::namedLabel(fra_edit, "lab_id", QStringLiteral("id"));
    lab_title = platform::namedLabel(fra_edit, "lab_title", QStringLiteral("title"));
    lab_content = platform::namedLabel(fra_edit, "lab_content", QStringLiteral("content"));
    lab_date_exp = platform::namedLabel(fra_edit, "lab_date_exp", QStringLiteral("expiration date"));
    lab_date_rem = platform::namedLabel(fra_edit, "lab_date_rem", QStringLiteral("reminder date"));
    lab_date_ref = platform::namedLabel(fra_edit, "lab_date_ref", QStringLiteral("ref. date"));
    look_collection = lookButton(fra_edit, "look_collection");
    look_cat = lookButton(fra_edit, "look_cat");
    b_browse = button(fra_edit, "b_browse", QStringLiteral("file"));
    b_browse->setToolTip(QStringLiteral("Insert link to a file"));
    b_browse_dir = button(fra_edit, "b_browse_dir", QStringLiteral("dir"));
    b_browse_dir->setToolTip(QStringLiteral("Insert link to a directory"));

    // Buttons.
    b_add = button(this, "b_add", QStringLiteral("New (Ins)"));
    b_edit = button(this, "b_edit", QStringLiteral("Edit (F2)"));
    b_save = button(this, "b_save", QStringLiteral("Save (F12)"));
    b_delete = button(this, "b_delete", QStringLiteral("Delete (Del)"));
    b_zoom = button(this, "b_zoom", QStringLiteral("&Zoom (F10)"));
    b_find = button(this, "b_find", QStringLiteral("Find (F3)"));
    b_storm = button(this, "b_storm", QStringLiteral("Stor&m"));
    b_exit = button(this, "b_exit", QStringLiteral("Cancel (Esc)"));
    for (QPushButton* b : {b_add, b_edit, b_delete, b_save, b_find, b_zoom, b_storm, b_exit})
        b->setAutoFillBackground(true);
    pic_adjust = new QFrame(this);
    pic_adjust->setObjectName(QStringLiteral("pic_adjust"));
    pic_adjust->setFrameShape(QFrame::Panel);

    // The lookup list floats over the window; the drag marker follows a row drag.
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->hide();
    lab_drag = platform::namedLabel(this, "lab_drag", QString());
    lab_drag->setTextFormat(Qt::PlainText);  // the dragged item's title as typed
    lab_drag->setFrameShape(QFrame::Box);
    lab_drag->hide();

    // Tab goes as the controls stand on the screen (set_layout keeps every
    // layout in this order): left to right along each row, the rows from the
    // top down: the grid, the filter row, the record's rows, the buttons.
    QWidget* order[] = {grid, t_filter_collection, t_filter_cat, t_filter_mark, t_filter_id, t_filter_date_ref,
                        t_filter_title, t_filter_content, b_clear, o_or, o_and,
                        t_collection, t_cat, t_mark, t_item_id, t_date_ref->checkBox(), t_date_ref->edit(),
                        t_item_title, t_date_exp->checkBox(), t_date_exp->edit(), t_date_rem->checkBox(),
                        t_date_rem->edit(),
                        t_item_content, b_browse, b_browse_dir,
                        b_add, b_edit, b_save, b_delete, b_zoom, b_find, b_storm, b_exit};
    // The pairs are linked from first to last, since setTabOrder places its second widget right
    // after its first. Out of sequence, a later call would pull apart a chain already made. A date
    // field takes part with its check box and its edit separately.
    for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

    // An enabled Save button is the sign of a pending edit: Esc, Enter in the title, F12 and the
    // zoom command all ask for it. A new window therefore starts with it disabled.
    b_save->setEnabled(false);
    fra_edit->setEnabled(false);

    filter_timer_ = new QTimer(this);
    // Single shot: one start leads to one requery at most, and a start while it is running begins
    // the wait anew.
    filter_timer_->setSingleShot(true);
}

void f_gentabx::Build_menu() {
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("m_popup"));
    auto entry = [this](const char* name, const QString& text) {
        return platform::addNamedAction(m_popup, name, text);
    };
    const QString field = QStringLiteral("Bulk replace of field ");
    m_open_or_run_current_item = entry("m_open_or_run_current_item", QStringLiteral("Open/run current item (ENTER)"));
    m_sticky_note = entry("m_sticky_note", QStringLiteral("Sticky note of current item"));
    m_popup->addSeparator();
    m_bulk_replace_of_category = entry("m_bulk_replace_of_category", field + QStringLiteral("\"category\""));
    m_bulk_replace_of_collection = entry("m_bulk_replace_of_collection",
                                         field + QStringLiteral("\"collection\" for current category"));
    m_bulk_replace_collection_for_all_cats = entry("m_bulk_replace_collection_for_all_cats",
                                                   field + QStringLiteral("\"collection\" for entire database"));
    m_popup->addSeparator();
    m_sum_numbers_in_square_brackes = entry("m_sum_numbers_in_square_brackes", QStringLiteral("Sum numbers in square brackets"));
    m_popup->addSeparator();
    m_insert_auto_dialing_number = entry("m_insert_auto_dialing_number",
                                         QStringLiteral("Insert telephone number for auto dialing in current item"));
    m_popup->addSeparator();
    m_open_map_of_current_category = entry("m_open_map_of_current_category", QStringLiteral("Open tag map of current category"));
    m_open_map_of_collection = entry("m_open_map_of_collection", QStringLiteral("Open tag map of current collection"));
    m_random_map_of_current_category = entry("m_random_map_of_current_category", QStringLiteral("Open random map of current category"));
    m_storm = entry("m_storm", QStringLiteral("Open random map of filtered records"));
    m_open_random_map_with_thumbnails_from_directory = entry(
        "m_open_random_map_with_thumbnails_from_directory",
        QStringLiteral("Open random map with thumbnails from pointed directory"));
    m_open_random_map_with_thumbnails_from_directory->setEnabled(false);
    m_random_item_of_filtered_records = entry("m_random_item_of_filtered_records", QStringLiteral("Open random item of filtered records"));
    m_random_item_of_selected_record = entry("m_random_item_of_selected_record", QStringLiteral("Open random item of selected record"));
    m_popup->addSeparator();
    m_print_record = entry("m_print_record", QStringLiteral("Print current record (export to text editor)"));
    m_export_filtered_items_to_notepad = entry("m_export_filtered_items_to_notepad", QStringLiteral("Print filtered items (export to text editor)"));
    m_copy_to_clipboard = entry("m_copy_to_clipboard", QStringLiteral("Copy filtered records to clipboard (separated by commas)"));
    m_popup->addSeparator();
    m_sort_current_cat = entry("m_sort_current_cat", QStringLiteral("Sort items of current category"));
    m_sort_all_cat = entry("m_sort_all_cat", QStringLiteral("Sort items of all categories"));
    m_popup->addSeparator();
    m_filter_on_pictures = entry("m_filter_on_pictures", QStringLiteral("Filter on images"));
    m_popup->addSeparator();
    m_delete_all_filtered_records = entry("m_delete_all_filtered_records", QStringLiteral("Delete all filtered records"));
    m_popup->addSeparator();
    m_convert_current_content_into_items = entry("m_convert_current_content_into_items", QStringLiteral("Create items from content of current record"));
    m_popup->addSeparator();
    m_refresh_grid = entry("m_refresh_grid", QStringLiteral("Refresh grid"));
    // The zoom command of the Zoom button and F10; not an entry of its own.
    m_expand_edit_area = new QAction(QStringLiteral("Expand edit area of current record (zoom)"), this);
    m_expand_edit_area->setObjectName(QStringLiteral("m_expand_edit_area"));
}

// Wires the controls to their handlers and has to run once only, after the build steps: a second
// run would connect the handlers twice. Passing this as the receiver ends the connections together
// with the window.
void f_gentabx::Connect_controls() {
    using platform::connectGuarded;
    connectGuarded(b_add, &QPushButton::clicked, this, [this] { b_add_Click(); });
    connectGuarded(b_edit, &QPushButton::clicked, this, [this] { b_edit_Click(); });
    connectGuarded(b_delete, &QPushButton::clicked, this, [this] { b_delete_Click(); });
    connectGuarded(b_save, &QPushButton::clicked, this, [this] { b_save_Click(); });
    connectGuarded(b_find, &QPushButton::clicked, this, [this] { b_find_Click(); });
    // The button takes the same way as the Esc key, so it too first closes a lookup list or ends
    // an edit before it closes the window.
    connectGuarded(b_exit, &QPushButton::clicked, this, [this] { Table_cancel_or_close(); });
    connectGuarded(b_zoom, &QPushButton::clicked, this, [this] { b_zoom_Click(); });
    connectGuarded(b_clear, &QPushButton::clicked, this, [this] { b_clear_Click(); });
    connectGuarded(b_storm, &QPushButton::clicked, this, [this] { b_storm_Click(); });
    connectGuarded(b_browse, &QPushButton::clicked, this, [this] { Table_insert_file_link(); });
    connectGuarded(b_browse_dir, &QPushButton::clicked, this, [this] { Table_insert_dir_link(); });
    connectGuarded(o_and, &QRadioButton::clicked, this, [this] { o_and_Click(); });
    connectGuarded(o_or, &QRadioButton::clicked, this, [this] { o_or_Click(); });
    connectGuarded(look_cat, &QToolButton::clicked, this, [this] { Build_lookup_list(QStringLiteral("edit_or_ins_cat")); });
    connectGuarded(look_collection, &QToolButton::clicked, this,
                   [this] { Build_lookup_list(QStringLiteral("edit_or_ins_collection")); });
    connectGuarded(look_filter_cat, &QToolButton::clicked, this, [this] { Build_lookup_list(QStringLiteral("filter_cat")); });
    connectGuarded(look_filter_collection, &QToolButton::clicked, this,
                   [this] { Build_lookup_list(QStringLiteral("filter_collection")); });
    connectGuarded(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    const std::pair<QAction*, void (f_gentabx::*)()> actions[] = {
        {m_open_or_run_current_item, &f_gentabx::Table_open_or_run_item},
        {m_open_random_map_with_thumbnails_from_directory, &f_gentabx::m_open_random_map_with_thumbnails_from_directory_Click},
        {m_sticky_note, &f_gentabx::m_sticky_note_Click},
        {m_bulk_replace_of_category, &f_gentabx::m_bulk_replace_of_category_Click},
        {m_bulk_replace_of_collection, &f_gentabx::m_bulk_replace_of_collection_Click},
        {m_bulk_replace_collection_for_all_cats, &f_gentabx::m_bulk_replace_collection_for_all_cats_Click},
        {m_sum_numbers_in_square_brackes, &f_gentabx::Table_sum_bracket_numbers},
        {m_open_map_of_current_category, &f_gentabx::m_open_map_of_current_category_Click},
        {m_open_map_of_collection, &f_gentabx::m_open_map_of_collection_Click},
        {m_random_map_of_current_category, &f_gentabx::m_random_map_of_current_category_Click},
        {m_storm, &f_gentabx::b_storm_Click},
        {m_random_item_of_filtered_records, &f_gentabx::m_random_item_of_filtered_records_Click},
        {m_random_item_of_selected_record, &f_gentabx::m_random_item_of_selected_record_Click},
        {m_print_record, &f_gentabx::m_print_record_Click},
        {m_export_filtered_items_to_notepad, &f_gentabx::m_export_filtered_items_to_notepad_Click},
        {m_copy_to_clipboard, &f_gentabx::m_copy_to_clipboard_Click},
        {m_sort_current_cat, &f_gentabx::m_sort_current_cat_Click},
        {m_sort_all_cat, &f_gentabx::m_sort_all_cat_Click},
        {m_delete_all_filtered_records, &f_gentabx::m_delete_all_filtered_records_Click},
        {m_convert_current_content_into_items, &f_gentabx::m_convert_current_content_into_items_Click}};
    // The lambda keeps its own copy of the member pointer, because the array is a local that is
    // gone by the time an action is triggered.
    for (const auto& [action, handler] : actions)
        connectGuarded(action, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    connectGuarded(grid, &QTableView::doubleClicked, this, [this] { Table_open_or_run_item(); });
    connectGuarded(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // sectionResized also fires for widths set by code. The two flags keep those out of
        // col_twips_ and keep grid_ColResize from running for them, so past this line a resize
        // counts as the user's.
        if (applying_widths_ || VL_loading) return;
        col_twips_[column] = platform::pixelsToTwips(size);
        grid_ColResize();
    });
    connectGuarded(grid->horizontalHeader(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* reset = menu.addAction(QStringLiteral("Reset column widths"));
        reset->setObjectName(QStringLiteral("m_reset_col_widths"));
        // exec waits until the menu closes and returns null when nothing was chosen, which differs
        // from reset, so the widths stay as they are.
        if (menu.exec(grid->horizontalHeader()->mapToGlobal(at)) == reset) Reset_col_widths();
    });
    connectGuarded(m_expand_edit_area, &QAction::triggered, this, [this] { m_expand_edit_area_Click(); });
    connectGuarded(m_insert_auto_dialing_number, &QAction::triggered, this,
                   [this] { m_insert_auto_dialing_number_Click(); });
    connectGuarded(m_filter_on_pictures, &QAction::triggered, this, [this] { m_filter_on_pictures_Click(); });
    connectGuarded(m_refresh_grid, &QAction::triggered, this, [this] { m_refresh_grid_Click(); });
    connectGuarded(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int section) { grid_HeadClick(section); });
    connectGuarded(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // The flag lets code move the current row without running the row change handler.
        if (!suppress_row_change_) grid_RowColChange();
    });
    connectGuarded(filter_timer_, &QTimer::timeout, this, [this] {
        // A timeout can still arrive while the window is closing; the grid is not queried again
        // then.
        if (VL_closing) return;
        Table_requery_keep_position();
    });
    for (QLineEdit* f : {t_filter_mark, t_filter_collection, t_filter_cat, t_filter_title, t_filter_content})
        connectGuarded(f, &QLineEdit::textChanged, this, [this] { Filter_field_changed(); });
    // A date being typed queries once it is a date; an emptied field at once,
    // so that the grid never stays filtered by a date no longer shown.
    connectGuarded(t_filter_date_ref, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (Is_date_text(text.trimmed()) || text.trimmed().isEmpty()) Filter_field_changed();
    });
    for (QLineEdit* f : {t_mark, t_collection, t_cat, t_item_id, t_item_title})
        connectGuarded(f, &QLineEdit::textChanged, this, [this, f] { Edit_field_changed(f); });
    connectGuarded(t_item_content, &QPlainTextEdit::textChanged, this, [this] {
        // Text put in by code while setting_content_ is set leaves the box marked as loaded. Any
        // other change ends that state. Edit_field_changed is told in both cases.
        if (!setting_content_) content_box_as_loaded_ = false;
        Edit_field_changed(t_item_content);
    });
    connectGuarded(t_date_rem, &platform::DateTimeField::changed, this, [this] { Edit_field_changed(t_date_rem); });
    connectGuarded(t_date_exp, &platform::DateTimeField::changed, this, [this] { t_date_exp_Change(); });
    connectGuarded(t_date_ref, &platform::DateTimeField::changed, this, [this] { t_date_ref_Change(); });
    connectGuarded(t_item_title, &QLineEdit::returnPressed, this, [this] {
        // Enter saves only while an edit is pending; otherwise it does nothing here.
        if (b_save->isEnabled()) b_save_Click();
    });
    connectGuarded(t_cat, &QLineEdit::returnPressed, this, [this] { t_item_title->setFocus(); });

    // Key preview and focus flags: the window sees every key of its controls first.
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* w : children)
        if (!qobject_cast<QMenu*>(w)) w->installEventFilter(this);
}

f_gentabx* Table_window(int slot) {
    // The range is tested before the slot is used as an index. The loaded flag comes before the
    // pointer: Form_Unload clears the flag but leaves the pointer, so a window on its way out is
    // no longer returned.
    if (slot < 1 || slot > kCollectionSlots || !GLB_table_loaded[slot]) return nullptr;
    return dynamic_cast<f_gentabx*>(GLB_table_forms[slot]);
}

QWidget* f_gentabx::Frame() const {
    // Code that moves, raises or closes the table works on this widget and so need not care
    // whether the table sits in a child window of the main window or stands alone.
    if (frame_) return frame_;
    return const_cast<f_gentabx*>(this);
}

// ---- Load, show, unload -------------------------------------------------------------

void f_gentabx::Load() {
    try {
        Form_Load();
    } catch (const std::exception& e) {
        // Form_Load leaves its flag and the hourglass set when it throws, so both are put back
        // here. With VL_loading still true, the first line of Form_Load would refuse another load
        // and Form_Activate would not be called on activation. A window that is already closing
        // shows no message.
        VL_loading = false;
        Set_hourglass(false);
        if (VL_closing) return;
        Show_error(e);
    }
}

void f_gentabx::Set_date_picker_formats() {
    const bool twelve_hours = platform::dates::twelveHourClock();
    const QString format = Short_date_pattern() + (twelve_hours ? QStringLiteral(" hh:mm AP") : QStringLiteral(" HH:mm"));
    // Room for the date in twips: 1900 with a 24 hour clock, 2230 with AM/PM, and 300 more for a
    // font above 10 points, so a 12 hour clock at 12 points gets 2530. The whole field adds its
    // check box and 4 pixels.
    int width = twelve_hours ? 2230 : 1900;
    if (GLB_font_size > 10) width += 300;
    for (platform::DateTimeField* p : {t_date_exp, t_date_rem, t_date_ref}) {
        p->setDisplayFormat(format);
        p->edit()->setMinimumWidth(platform::twipsToPixels(width));
        p->setMinimumWidth(platform::twipsToPixels(width) + p->checkBox()->sizeHint().width() + 4);
    }
    // The grid's model gets the same pattern, so a date reads alike in a row and in its field.
    model->setDatePattern(format);
}

void f_gentabx::Form_Load() {
    // Keeps a load from starting again while one is running.
    if (VL_loading) return;
    VL_loading = true;
    Set_hourglass(true);
    Set_date_picker_formats();
    // The opener hands over its wishes in globals. They are copied and cleared at once, or the
    // next table opened would take them over as well; GLB_collection_idx is treated the same way
    // below.
    VL_scheduled_only = GLB_scheduled_only;
    GLB_scheduled_only = false;
    VL_first_activation = true;
    VL_skip_auto_find = false;

    if (GLB_collection_idx == 0) {
        VL_loading = false;
        Set_hourglass(false);
        platform::msgBox(QStringLiteral("GLB_collection_idx=0 in f_gentabx"));
        VL_closing = true;
        // Marks the window as unloaded before it has loaded. Form_Unload then returns true at
        // once, so closing neither asks to save, nor stores a position, nor touches the table
        // registry.
        unloaded_ = true;
        Close_frame();
        return;
    }
    VL_coll_idx = GLB_collection_idx;
    GLB_collection_idx = 0;
    Write_trace(QStringLiteral("f_gentabx form_load slot=") + QString::number(VL_coll_idx));
    const int k = VL_coll_idx;
    // The slot has to point to this window before the load goes on. If it belongs to another one,
    // this window goes away without changing the flag of that slot, as unloaded_ makes Form_Unload
    // skip it.
    if (GLB_table_forms[k] != this) {
        // Only the registry's opener loads a table.
        VL_loading = false;
        Set_hourglass(false);
        VL_closing = true;
        unloaded_ = true;
        Close_frame();
        return;
    }

    if (!frame_) {
        if ((frame_ = Main_window_face().add_child_window(this))) {
            // The main window reports activations of its child windows, hence the test for the own
            // frame. Activations during the load are dropped, since Form_Activate may open the
            // search and needs a filled table; Show takes care of the first one.
            Main_window_face().on_child_window_activated(this, [this](QMdiSubWindow* w) {
                if (w && w == frame_ && !VL_closing && !VL_loading) Form_Activate();
            });
        }
    }

    if (k == 6) t_date_ref->setCheckBoxShown(false);
    VL_coll_name = GLB_coll_name[k];
    VL_all_collections = k == kAllCollectionsSlot;
    VL_with_dates = Is_dated_table_slot(k);

    if (VL_scheduled_only) {
        setWindowIcon(Main_window_face().picture(64));
        o_and->setChecked(true);
    } else {
        Set_collection_icon(k, this);
    }
    m_popup->menuAction()->setVisible(false);
    for (QAction* a : {m_random_map_of_current_category, m_storm, m_open_random_map_with_thumbnails_from_directory,
                       m_random_item_of_filtered_records, m_random_item_of_selected_record})
        a->setVisible(GLB_mind_mgt);

    QFont f = grid->font();
    if (GLB_font_size > 0) {
        f.setPointSizeF(GLB_font_size);
        grid->setFont(f);
        for (QWidget* w : std::initializer_list<QWidget*>{t_cat, t_collection, t_item_id, t_mark, t_item_title,
                                                         t_item_content, t_date_exp, t_date_rem, t_date_ref}) {
            QFont wf = w->font();
            // Only enlarges: a field whose font is already bigger keeps it, while the grid takes
            // the preferred size in either direction. A font given in pixels reports a point size
            // of -1 and is therefore replaced too.
            if (wf.pointSizeF() < GLB_font_size) {
                wf.setPointSizeF(GLB_font_size);
                w->setFont(wf);
            }
        }
    }

    VL_filter_where.clear();
    // From here on Table_window finds this window, although its load is not finished yet.
    GLB_table_loaded[k] = true;
    VL_table = QStringLiteral("repos");
    VL_title = VL_coll_name;
    b_storm->hide();

    // Per-collection controls.
    for (QWidget* w : std::initializer_list<QWidget*>{t_date_exp, t_date_rem, lab_date_exp, lab_date_rem})
        w->setVisible(VL_with_dates);
    // The reference date belongs to the dated tables and to slot 6. That slot has no expiration or
    // reminder date, and its date field was given no check box above.
    const bool ref_shown = VL_with_dates || k == 6;
    t_date_ref->setVisible(ref_shown);
    lab_date_ref->setVisible(ref_shown);
    if (VL_with_dates) {
        t_date_exp->setValue(QDateTime());
        t_date_rem->setValue(QDateTime());
    }
    if (k == 7 || k == 8) t_item_id->setAlignment(Qt::AlignRight);
    setWindowTitle(VL_title);

    VL_base_sql = Table_base_sql(k, VL_coll_name);
    // Columns 9 and 10, the expiration and reminder dates, exist in the dated tables only.
    VL_column_count = VL_with_dates ? 10 : 8;
    const GridSort opening = Grid_opening_sort(k);
    VL_sort_col = opening.column;
    VL_sort_dir = opening.dir;

    // A default size first, then the stored position, then the column widths, and the layout last,
    // because set_layout works from the window's size and the grid's columns.
    platform::setWindowTwips(Frame(), {0, 0, 12000, 9000});
    Table_restore_position();
    set_col_widths();
    {
        bool loading = true;
        set_layout(loading);
    }
    if (Table_presets_pending())
        set_filters();
    else
        Filter_changed();
    // If the window began to close during the filtering, it must not be shown any more.
    if (VL_closing) return;

    Table_show_count();
    if (frame_) frame_->show();
    else show();
    // Each widget just shown asks for its paint by a posted event; a paint
    // of the main window already waiting would run before those and leave
    // them a second paint of the whole window. Asked now, one paint shows it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    Fit_form_in_main_window(Frame());
    // Cleared before the second layout, so activations and column resizes count again from here
    // on.
    VL_loading = false;
    Set_hourglass(false);
    // Laid out again for the size it really has: it may have opened
    // maximised beside a maximised window, or been moved into the main window.
    bool loading = false;
    set_layout(loading);
    // The content of the first record goes into its box once the box has
    // its place: a box filled before it is shown lays the whole text out
    // again when it shows, seconds for a content of megabytes.
    if (content_fill_pending_) {
        const Busy_pointer busy;  // seconds for a content of megabytes
        // Marks the text change as a filling of the fields. The rollback restores the flag even
        // when an exception leaves the block, which Load would catch without knowing of this flag.
        const QScopedValueRollback filling(VL_filling_fields, true);
        Set_content_text(loaded_content_);
    }
}

void f_gentabx::Show() {
    if (VL_closing) return;
    if (frame_) frame_->show();
    else show();
    Frame()->raise();
    if (frame_) {
        MainWindowFace& main = Main_window_face();
        // A child window that is already active gets no further activation, so Form_Activate is
        // called directly. Otherwise bring_to_front makes it active and the handler connected in
        // Form_Load calls it. Without the distinction it would run twice or not at all.
        if (main.active_child_window() == frame_) Form_Activate();
        else main.bring_to_front(frame_);
    } else {
        activateWindow();
        Form_Activate();
    }
    if (grid->isEnabled()) grid->setFocus();
}

void f_gentabx::Close_frame() {
    // Stopped before anything else, so that no delayed requery runs against a window that is going
    // away.
    filter_timer_->stop();
    if (frame_) {
        // Closing the frame closes the table inside it, so closeEvent still runs and calls
        // Form_Unload. After Unload that second call ends at once. Without a frame, hide raises no
        // close event, so the deletion has to be asked for here.
        frame_->close();
    } else {
        hide();
        deleteLater();
    }
}

// Decides whether the window may close and does its leave-taking once. Check_save deals with a
// pending edit and reports through ok. False means the edit is still there and the window stays,
// except when the edit was dropped, which does not hold up the closing. Further calls return true
// without doing anything, because Unload and closeEvent can both come here for one closing.
bool f_gentabx::Form_Unload() {
    if (unloaded_) return true;
    bool ask = !GLB_save_without_asking, ok = true;
    Check_save(ask, ok);
    if (!ok && !last_save_dropped_) return false;  // cancelled or not saved: the window stays
    unloaded_ = true;
    VL_closing = true;
    filter_timer_->stop();
    Save_form_position();
    // The flag is cleared only while the slot still points to this window; a slot taken over by
    // another table keeps its state.
    if (VL_coll_idx >= 1 && VL_coll_idx <= kCollectionSlots && GLB_table_forms[VL_coll_idx] == this)
        GLB_table_loaded[VL_coll_idx] = false;
    Autosize_main_window_if_enabled();
    return true;
}

void f_gentabx::Unload() {
    if (!Form_Unload()) return;  // the user kept the pending edit: the window stays open
    Close_frame();
}

void f_gentabx::closeEvent(QCloseEvent* event) {
    // True to begin with: should guarded end the call before Form_Unload has answered, the window
    // closes rather than staying open for good.
    bool close = true;
    platform::guarded([&] { close = Form_Unload(); });
    if (!close) {
        event->ignore();
        return;
    }
    filter_timer_->stop();
    event->accept();
    // Needed because WA_DeleteOnClose is off; a table inside a frame is not deleted here.
    if (!frame_) deleteLater();
}

// ---- Activation --------------------------------------------------------------------

void f_gentabx::Form_Activate() {
    // Runs when the table becomes the active one. A requested search comes first, then a requested
    // new item, and only then the steps of a first activation. A request flag is cleared before
    // its action starts, since the action may activate windows again and would otherwise be
    // repeated. An index below 1 means that no collection has been loaded.
    const int k = VL_coll_idx;
    if (k < 1 || VL_closing) return;
    View_activated(ViewKind::Table, k);
    GLB_idle_seconds = 0;
    GLB_active_colcat = VL_cur_colcat;
    // The search started below may let the window be closed and deleted before it returns. The
    // pointer turns null then and is tested before any member is touched.
    const QPointer<f_gentabx> self(this);
    if (GLB_find_pending) {
        GLB_find_pending = false;
        VL_first_activation = false;
        GLB_link_insert_pending = false;
        b_find_Click();
        return;
    }
    if (GLB_new_item_pending) {
        GLB_new_item_pending = false;
        VL_first_activation = false;
        b_add_Click();
        return;
    }
    if (VL_first_activation) {
        VL_first_activation = false;
        // On the first activation slots 2, 3, 4 and 9 open with the search. It is left out when a
        // double click has asked for the zoom editor, when a link is about to be inserted, or when
        // the table shows scheduled items only.
        if (VL_skip_auto_find || GLB_link_insert_pending) {
            VL_skip_auto_find = false;
            GLB_link_insert_pending = false;
        } else if ((k == 2 || k == 3 || k == 4 || k == 9) && !VL_scheduled_only) {
            b_find_Click();
            if (!self || VL_closing) return;
        }
    }
    GLB_link_insert_pending = false;
    Table_warn_long_contents();
    if (k == 6) Journal_old_format_check();
}

void f_gentabx::Journal_old_format_check() {
    const QString title = t_item_title->text();
    QDateTime d;
    // The old format has the date in the first ten characters and the time after a blank: in
    // 2003-02-01 10:30 the colon stands at index 13. The length is tested first because at(13)
    // needs 14 characters. Only the record now in the fields is looked at.
    if (!(title.size() >= 14 && Text_to_date(title.left(10), d) && title.at(13) == QLatin1Char(':'))) return;
    const platform::Answer a = platform::msgBox(
        QStringLiteral("Your data are stored in the old Journal format. Do you want to convert them in the new "
                       "format? The reference date will be moved from the item title to the new ref. date field, "
                       "the item content into the item title."),
        platform::Buttons::YesNo, platform::Icon::Exclamation, QStringLiteral("Choice of data conversion"));
    if (a != platform::Answer::Yes) return;
    // Created after the question, so the busy pointer does not show while the user is still to
    // answer.
    const Busy_pointer busy;
    Convert_old_journal_rows(GLB_coll_name[6], Text_to_date);
    // The rows were changed in the store, behind the model's back. Its pages have to go before the
    // refresh, or the grid could show the old titles.
    model->dropPages();
    Refresh_table();
}

// ---- Keys --------------------------------------------------------------------------

bool f_gentabx::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid->viewport() && event->type() == QEvent::Paint) grid_painted_ = true;
    // The grid's own handling comes first; what it consumes reaches neither the focus flags nor
    // the key handling below.
    if ((watched == grid || watched == grid->viewport()) && Grid_event(watched, event)) return true;
    switch (event->type()) {
    case QEvent::FocusIn:
        Set_focus_flag(watched, true);
        platform::guarded([&] { Caret_to_end_on_command(watched, static_cast<QFocusEvent*>(event)->reason()); });
        break;
    case QEvent::FocusOut:
        Set_focus_flag(watched, false);
        break;
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        bool consumed = false;
        platform::guarded([&] {
            // The key handlers take the key code by reference and set it to 0 to say that they
            // have used the key. Only then does the filter return true and keep the key from the
            // control.
            int key = Vb_key_code(ke->key(), ke->modifiers());
            int shift = Vb_shift_state(ke->modifiers());
            if (ke->key() == Qt::Key_Escape) {
                int ascii = 27;
                Form_KeyPress(ascii);
                // Esc goes through Form_KeyPress as character 27 and follows the same rule: 0
                // afterwards means used.
                consumed = ascii == 0;
                return;
            }
            // A key without a code of its own has to leave here. Further down a 0 means that the
            // key was used, and it would be swallowed.
            if (key == 0) return;
            // Ctrl+Shift+T in the title or the content inserts the date and time.
            if (watched == t_item_title || watched == t_item_content || watched == t_item_content->viewport()) {
                Insert_date_time(watched == t_item_title ? static_cast<QWidget*>(t_item_title) : t_item_content,
                                 key, shift);
                // The combination is consumed here, so it goes on neither to the field nor to the
                // shortcuts in Form_KeyDown.
                if (key == 84 && shift == 3) {
                    consumed = true;
                    return;
                }
            }
            Form_KeyDown(key, shift);
            consumed = key == 0;
        });
        if (consumed) return true;
        break;
    }
    case QEvent::MouseMove:
        if (watched == fra_edit) GLB_idle_seconds = 0;
        break;
    case QEvent::MouseButtonPress:
        // A right click in one of these filter fields empties it, and the change of text filters
        // the grid anew. In the category field it opens the table's menu as well. Consuming the
        // press keeps it from the field.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            QLineEdit* emptied = nullptr;
            for (QLineEdit* f : {t_filter_mark, t_filter_title, t_filter_content, t_filter_cat})
                if (watched == f) emptied = f;
            if (emptied) {
                platform::guarded([&] {
                    emptied->clear();
                    if (emptied == t_filter_cat) m_popup->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                });
                return true;
            }
        }
        break;
    case QEvent::ContextMenu:
        // The same right click also brings a context menu event. It is swallowed, or the field's
        // standard edit menu would appear on top.
        for (QLineEdit* f : {t_filter_mark, t_filter_title, t_filter_content, t_filter_cat})
            if (watched == f) return true;
        break;
    default:
        break;
    }
    if (event->type() == QEvent::KeyPress && (watched == t_filter_mark || watched == t_filter_cat ||
                                              watched == t_filter_title || watched == t_filter_content)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Up and Down lead from a filter field into the grid. The key is not consumed, so the
        // field still receives this press and the grid the following ones.
        if (key == Qt::Key_Up || key == Qt::Key_Down) grid->setFocus();
    }
    return QWidget::eventFilter(watched, event);
}

// A field of the frame shows a record from its first letter; a command that
// puts the keyboard into it (Edit, a lookup's choice) leaves the caret after
// the text, so typing goes on at its end. A click places the caret
// where it falls and Tab selects the whole text.
void f_gentabx::Caret_to_end_on_command(QObject* field, Qt::FocusReason reason) {
    // setFocus without an argument gives this reason, while Tab and the mouse give their own. A
    // caret that has moved or a selection shows that the field is in use, and it is left alone.
    if (reason != Qt::OtherFocusReason) return;
    for (QLineEdit* f : {t_mark, t_collection, t_cat, t_item_id, t_item_title})
        if (f == field && f->cursorPosition() == 0 && !f->hasSelectedText()) f->end(false);
}

void f_gentabx::Set_focus_flag(QObject* field, bool on) {
    const struct {
        QObject* field;
        bool* flag;
    } flags[] = {{t_mark, &VL_mark_focused},
                 {t_cat, &VL_cat_focused},
                 {t_collection, &VL_collection_focused},
                 {t_item_id, &VL_id_focused},
                 {t_item_title, &VL_title_focused},
                 {t_item_content, &VL_content_focused},
                 {t_filter_mark, &VL_filter_mark_focused},
                 {t_filter_date_ref, &VL_filter_date_ref_focused},
                 {t_filter_cat, &VL_filter_cat_focused},
                 {t_filter_title, &VL_filter_title_focused},
                 {t_filter_content, &VL_filter_content_focused}};
    // A control that is not in the table, such as a button, matches nothing and changes no flag.
    for (const auto& f : flags)
        if (f.field == field) *f.flag = on;
}

void f_gentabx::Form_KeyDown(int& KeyCode, int& Shift) {
    if (Shift == 0 && KeyCode == kVkApps) {
        KeyCode = 0;
        m_popup->popup(grid->mapToGlobal(QPoint(20, 20)));
        return;
    }
    if (Shift == 0 && KeyCode == kVkF1) {
        KeyCode = 0;
        Startup_hooks().show_help_topic(3);
        return;
    }
    // F10 and F12 stand before the test for a focused edit field, so zooming and saving work while
    // typing. When the button is disabled, the key goes on to the global hot keys.
    if (Shift == 0 && KeyCode == 121 && b_zoom->isEnabled()) {
        KeyCode = 0;
        b_zoom_Click();
        return;
    }
    if (Shift == 0 && KeyCode == 123 && b_save->isEnabled()) {
        KeyCode = 0;
        b_save_Click();
        return;
    }
    // While an edit field has the focus, keys below F1 (112), plain or with Shift, belong to the
    // field. Without this line Delete (46) would delete the record instead of a character and
    // Insert (45) would begin a new one. F2 and F3 still get through, and so do combinations with
    // Ctrl or Alt.
    if (KeyCode < 112 && (Shift == 0 || Shift == kShiftMask) && Table_edit_has_focus()) return;
    if (Shift == 0) {
        if (KeyCode == 45) {
            KeyCode = 0;
            b_add_Click();
            return;
        }
        if (KeyCode == 46) {
            KeyCode = 0;
            b_delete_Click();
            return;
        }
        if (KeyCode == 113 && b_edit->isEnabled()) {
            KeyCode = 0;
            b_edit_Click();
            return;
        }
        if (KeyCode == kVkF3 && b_find->isEnabled()) {
            KeyCode = 0;
            b_find_Click();
            return;
        }
    }
    // The shift state comes first here, the reverse of this method's own parameters. Both are int,
    // so a swap would compile without a word.
    Handle_global_hot_key(Shift, KeyCode);
}

void f_gentabx::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii != 27) return;
    // One press does both: it stops a playing sound and goes on to the cancel step.
    if (GLB_sound_playing) Stop_sound();
    KeyAscii = 0;
    Table_cancel_or_close();
}

// Takes back one layer per call: an open lookup list, then a pending edit, then an edit mode
// without changes, and the window itself last. So Esc pressed during an edit ends that edit and a
// further press closes the window.
void f_gentabx::Table_cancel_or_close() {
    if (List1->isVisible()) {
        Close_lookup_list();
        return;
    }
    if (b_save->isEnabled()) {
        // Asks here even when GLB_save_without_asking is set, since cancelling is no order to
        // save. Form_Unload follows the preference instead.
        bool ask = true, ok = true;
        Check_save(ask, ok);
        if (!ok && !last_save_dropped_) return;  // the edit stays pending
        Table_end_edit_mode();
        grid->setFocus();
        return;
    }
    if (Table_edit_has_focus()) {
        Table_end_edit_mode();
        // Nothing was changed, so running the row change handler brings the fields back to the
        // current row.
        grid_RowColChange();
        grid->setFocus();
        return;
    }
    const QPointer<f_gentabx> self(this);
    // The call comes from the Cancel button's click or from the key filter, so the closing waits
    // until that event has been dealt with. By then the window may be gone or closing already,
    // hence the pointer and the test.
    platform::runLater([self] {
        if (self && !self->VL_closing) self->Frame()->close();
    }, this);
}

void f_gentabx::mouseDoubleClickEvent(QMouseEvent* event) {
    platform::guarded([&] {
        if (!fra_edit->isEnabled()) {
            // Set before the editor opens, so that a first activation of the table that is still
            // to come does not start the search over it. The double click does nothing while the
            // edit frame is enabled, that is, during an edit.
            VL_skip_auto_find = true;
            m_expand_edit_area_Click();
        }
    });
    event->accept();
}

void f_gentabx::contextMenuEvent(QContextMenuEvent* event) {
    // A right press has opened the menu already.
    if (event->reason() == QContextMenuEvent::Mouse) return;
    // Reached from the keyboard's menu key, for instance; the position then comes with the event.
    m_popup->popup(event->globalPos());
}

// ---- Captions -----------------------------------------------------------------------

void f_gentabx::Update_col_headers() {
    // Columns 7 and 8 and their two labels are named after the kind of collection; a slot without
    // a case keeps Title and Content. The remaining captions are the same for all slots.
    const int k = VL_coll_idx;
    QString c7 = QStringLiteral("Title"), c8 = QStringLiteral("Content");
    QString l7 = QStringLiteral("title"), l8 = QStringLiteral("cont.");
    switch (k) {
    case 2: c7 = QStringLiteral("Contact"); c8 = QStringLiteral("Description"); l7 = QStringLiteral("contact"); l8 = QStringLiteral("desc."); break;
    case 3: c8 = QStringLiteral("Path"); l8 = QStringLiteral("path"); break;
    case 4: c8 = QStringLiteral("URL"); l8 = QStringLiteral("URL"); break;
    case 7: c7 = QStringLiteral("Author"); c8 = QStringLiteral("Title"); l7 = QStringLiteral("author"); l8 = QStringLiteral("title"); break;
    case 8: c7 = QStringLiteral("Author or interpreter"); c8 = QStringLiteral("Title"); l7 = QStringLiteral("author"); l8 = QStringLiteral("title"); break;
    case 9: c7 = QStringLiteral("Term"); c8 = QStringLiteral("Description"); l7 = QStringLiteral("term"); l8 = QStringLiteral("desc."); break;
    case 11:
    case 13: c7 = QStringLiteral("Year"); c8 = QStringLiteral("What"); l7 = QStringLiteral("year"); l8 = QStringLiteral("what"); break;
    case 14: c7 = QStringLiteral("Person"); c8 = QStringLiteral("Note"); l7 = QStringLiteral("pers."); l8 = QStringLiteral("note"); break;
    default: break;
    }
    model->setCaption(7, c7);
    model->setCaption(8, c8);
    lab_title->setText(l7);
    lab_content->setText(l8);
    model->setCaption(3, QStringLiteral("Mark"));
    model->setCaption(4, QStringLiteral("Id"));
    model->setCaption(1, QStringLiteral("Collection"));
    model->setCaption(2, QStringLiteral("Category"));
    model->setCaption(6, QStringLiteral("Date"));
    model->setCaption(9, QStringLiteral("Expiration date"));
    model->setCaption(10, QStringLiteral("Reminder date"));
    lab_date_ref->setText(QStringLiteral("date"));
    // The date columns' captions follow their widths in every window.
    Table_date_col_captions();
}

void f_gentabx::Table_date_col_captions() {
    if (!VL_with_dates) return;
    // The widths given by the user or the stored layout, not the room the
    // columns took to show their dates.
    const double w10 = rule_twips_[10];
    const double w9 = rule_twips_[9];
    model->setCaption(10, w10 < 990 ? QStringLiteral("Rem.D") : QStringLiteral("Reminder date"));
    model->setCaption(9, w9 < 900 ? QStringLiteral("Exp.D") : QStringLiteral("Expiration date"));
}

// ---- Zoom and dialling ---------------------------------------------------------------

void f_gentabx::b_zoom_Click() { m_expand_edit_area_Click(); }

void f_gentabx::m_expand_edit_area_Click() {
    // The editor takes its text from the fields, so a pending edit is saved first. The item number
    // is looked at afterwards, in the state the save has left; 0 means there is no current record
    // to edit.
    if (b_save->isEnabled()) b_save_Click();
    if (VL_item_nr == 0) return;
    Open_zoom_editor();
}

void f_gentabx::Open_zoom_editor() {
    if (!Has_view_factory(ViewKind::Editor)) {
        platform::msgBox(QStringLiteral("The item editor is not available in this version yet."));
        return;
    }
    // The editor is given its record through these globals, just as a table gets its collection,
    // so they have to be filled before the view is created and loaded.
    GLB_collection_idx = VL_coll_idx;
    GLB_edit_item_nr = VL_item_nr;
    GLB_edit_preset_content = Content_text();
    GLB_edit_preset_title = t_item_title->text();
    const int slot = Free_edit_form_slot();
    if (slot == 0) return;
    View* view = Create_view(ViewKind::Editor);
    if (!view) return;
    // Registered before Load, so that the view has its slot while it loads, as a table requires of
    // its own.
    GLB_edit_forms[slot] = view;
    view->Load();
    // Load may have given up and released the slot. The pointer is only compared, not followed,
    // until the slot proves to be still in use by this view.
    if (GLB_edit_forms[slot] == view && GLB_edit_in_use[slot]) view->Show();
}

void f_gentabx::m_insert_auto_dialing_number_Click() {
    const QString number = Input_box(
        QStringLiteral("Telephone number?\r\n\r\nYou may insert pauses represented by commas."),
        QStringLiteral("Inserting telephone number for auto dialing"));
    // An empty answer leaves the content untouched. Otherwise a line is put in front of it: the
    // number 555 gives DIAL=555 as the first line, followed by the old text.
    if (number.isEmpty()) return;
    Set_content_text(QStringLiteral("DIAL=") + number + QStringLiteral("\r\n") + Content_text());
}
