// The calendar window: its controls and menu, the load sequence, its place,
// activation, the key handler, the refresh of its lists, the view answers and
// the closing.
#include "calendar/calendar_window.h"

#include "frame/messages.h"
#include "platform/forms.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTableView>

#include "calendar/calendar_rules.h"
#include "calendar/layout.h"
#include "calendar/line_pictures.h"
#include "frame/hot_keys.h"
#include "frame/item_running.h"
#include "frame/main_window_face.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "platform/clock.h"
#include "platform/date_time_field.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "platform/module_state.h"
#include "shell/preference_commands.h"
#include "shell/program_texts.h"
#include "startup/preferences.h"
#include "store/calendar_rows.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {

// Windows virtual key codes in decimal. Keys are compared with these after Vb_key_code has turned
// the Qt key into the same numbering.
constexpr int kVkDelete = 46, kVkInsert = 45, kVkLeft = 37, kVkF2 = 113, kVkF5 = 116, kVkF8 = 119,
              kVkF9 = 120, kVkF10 = 121, kVkF12 = 123, kVkC = 67, kVkV = 86, kVkX = 88, kVkZ = 90;

CalendarListBox* listBox(QWidget* parent, const char* name) {
    auto* l = new CalendarListBox(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one line and use its height for all, so lines of differing height
    // would be drawn wrong.
    l->setUniformItemSizes(true);
    return l;
}

void place(QWidget* w, const CalendarBox& b) {
    // Apply_layout looks its controls up by name, and a name without a control arrives here as
    // null.
    if (!w) return;
    w->setGeometry(platform::twipsToPixels(b.left), platform::twipsToPixels(b.top), platform::twipsToPixels(b.width),
                   platform::twipsToPixels(b.height));
}

bool canFocus(const QWidget* w) {
    // Visibility is judged relative to the window, so a control counts as visible before the
    // window itself is on the screen, but not when it or a frame around it is hidden.
    return w && w->isEnabled() && w->isVisibleTo(w->window()) && w->window()->isEnabled();
}

}  // namespace

// ---- Strip labels, month view, lists ---------------------------------------------------

long CalendarStripLabel::BackColor() const { return platform::packedFromColor(palette().color(QPalette::Window)); }

long CalendarStripLabel::ForeColor() const { return platform::packedFromColor(palette().color(QPalette::WindowText)); }

void CalendarStripLabel::setBackColor(long packed) {
    QPalette p = palette();
    p.setColor(QPalette::Window, platform::colorFromPacked(packed));
    setPalette(p);
}

void CalendarStripLabel::setForeColor(long packed) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, platform::colorFromPacked(packed));
    setPalette(p);
}

void CalendarStripLabel::mousePressEvent(QMouseEvent* event) {
    platform::guarded([&] {
        // Index tells the receiver which label was pressed: 1 to 40 for the days, 0 and 41 for the
        // labels at the two ends.
        if (event->button() == Qt::LeftButton) emit clicked(Index);
    });
}

void CalendarStripLabel::paintEvent(QPaintEvent* event) {
    platform::guarded([&] {
        paintCaption(event);
        if (!key_mark_) return;
        // The day the strip's keys would choose: a dotted frame inside the box.
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    });
}

void CalendarStripLabel::setKeyMark(bool on) {
    // Without a change there is no repaint, so callers may set the mark on all labels freely.
    if (key_mark_ == on) return;
    key_mark_ = on;
    update();
}

void CalendarStripLabel::paintCaption(QPaintEvent* event) {
    const QString caption = text();
    const QRect box = contentsRect().adjusted(1, 0, -1, 0);
    // The width the caption wants at its normal font. One that fits is left to QLabel, so the
    // squeezing below touches the overlong ones alone.
    const int natural = fontMetrics().horizontalAdvance(caption);
    if (caption.isEmpty() || box.width() <= 0 || natural <= box.width()) return QLabel::paintEvent(event);
    // Too wide: the frame as usual, then the caption squeezed sideways down
    // to half its width, and scaled down as a whole beyond that.
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(palette().color(foregroundRole()));
    // A caption 30 pixels wide in a box of 20 gets sx 0.67 and sy 1, so it is only narrower. One
    // of 50 pixels gets sx 0.4 and sy 0.4 / 0.5 = 0.8, so its letters never get narrower than half
    // their normal proportion.
    const double fit = static_cast<double>(box.width()) / natural;
    const double sx = fit;
    const double sy = std::min(1.0, fit / 0.5);
    // The origin moves to the middle of the box first, so that the scaling shrinks the text
    // towards the centre and not towards the corner.
    painter.translate(box.center().x() + 0.5, box.center().y() + 0.5);
    painter.scale(sx, sy);
    // The box in unscaled units, centred on the new origin: after scaling, natural x sx is the
    // box's width again and the height comes back to the box's height.
    const QRectF unscaled(-natural / 2.0, -box.height() / (2.0 * sy), natural, box.height() / sy);
    painter.drawText(unscaled, Qt::AlignCenter, caption);
}

CalendarListBox::CalendarListBox(QWidget* parent) : QListView(parent), lines_(new CalendarListModel(this)) {
    // The model has to be set before the selection model is fetched below: setModel gives the view
    // a new selection model, and a connection to the earlier one would stay silent.
    setModel(lines_);
    setItemDelegate(new CalendarLinePictures(this));
    platform::connectGuarded(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                             [this](const QModelIndex& current, const QModelIndex&) {
                                 // Passes on the row as a number, with -1 when no line is current.
                                 emit currentRowChanged(current.isValid() ? current.row() : -1);
                             });
}

void CalendarListBox::setListIndex(int row) {
    // A row outside the list clears the selection instead of failing, so -1 is the way to select
    // nothing.
    if (row < 0 || row >= ListCount()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return;
    }
    // Choosing the row that is already current raises no change signal. Code that needs the
    // click's work done for the same row must call Select_calendar_list_line itself, as
    // Restore_popup_press does.
    selectionModel()->setCurrentIndex(lines_->index(row), QItemSelectionModel::ClearAndSelect);
}

void CalendarListBox::focusInEvent(QFocusEvent* event) {
    const int before = currentRow();
    {
        // Qt makes the first line current when a list without a current line gets the focus. The
        // signals of this box are held back meanwhile and the line is taken away again, so that
        // merely gaining the focus does not count as a click on the first line.
        const QSignalBlocker block(this);
        QListView::focusInEvent(event);
        if (before < 0 && currentRow() >= 0) setCurrentRow(-1);
    }
}

long CalendarListBox::BackColor() const { return platform::packedFromColor(palette().color(QPalette::Base)); }

void CalendarListBox::setBackColor(long packed) {
    QPalette p = palette();
    p.setColor(QPalette::Base, platform::colorFromPacked(packed));
    setPalette(p);
}

// ---- The window ------------------------------------------------------------------------------

f_calendar* Calendar_window() {
    // Form_Unload clears the flag before the window object is gone, so callers get null from that
    // moment on and do not reach a closing window.
    if (!GLB_calendar_open) return nullptr;
    return dynamic_cast<f_calendar*>(Single_view(ViewKind::Calendar));
}

f_calendar::f_calendar() {
    setObjectName(QStringLiteral("f_calendar"));
    Build_controls();
    Build_menus();
    // Key preview, focus flags and mouse presses of the controls. The pop-up
    // menus keep their keys: Esc on an open menu closes the menu alone.
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QMenu*>(w)) w->installEventFilter(this);
}

f_calendar::~f_calendar() = default;

void f_calendar::Set_button_highlight(QPushButton* b, bool on) {
    // The property is the record that Button_highlighted reads; the palette is for the eye alone.
    b->setProperty("highlighted", on);
    // Starts from the application's palette for buttons and not from the button's own, so that
    // switching off brings the normal colour back.
    QPalette p = QApplication::palette(b);
    if (on) p.setColor(QPalette::Button, platform::colorFromPacked(0xFFFFC0));
    b->setPalette(p);
}

bool f_calendar::Button_highlighted(const QPushButton* b) {
    return b->property("highlighted").toBool();
}

void f_calendar::Build_controls() {
    fra_exp_and_today = new QWidget(this);
    fra_exp_and_today->setObjectName(QStringLiteral("fra_exp_and_today"));
    fra_calendar = new QWidget(this);
    fra_calendar->setObjectName(QStringLiteral("fra_calendar"));
    fra_edit = new QWidget(this);
    fra_edit->setObjectName(QStringLiteral("fra_edit"));

    Lab_exp = platform::namedLabel(fra_exp_and_today, "Lab_exp", QStringLiteral("Expired / Reminded (R)"));
    Lab_today = platform::namedLabel(fra_exp_and_today, "Lab_today", QStringLiteral("Today"));
    list_expired = listBox(fra_exp_and_today, "list_expired");
    list_today = listBox(fra_exp_and_today, "list_today");

    monthview = new CalendarMonthView(fra_calendar);
    monthview->setObjectName(QStringLiteral("monthview"));
    List_calendar = listBox(fra_calendar, "List_calendar");
    fra_histo = new QWidget(fra_calendar);
    fra_histo->setObjectName(QStringLiteral("fra_histo"));
    // Makes one label of the strip. The index is what its click reports; the names and the arrays
    // count from 1, so slot 0 of Lab_day and Lab_histo is not filled here.
    auto strip = [this](const QString& name, int index) {
        auto* l = new CalendarStripLabel(fra_histo, index);
        l->setObjectName(name);
        // Without this the label would not paint the Window colour that setBackColor stores in its
        // palette.
        l->setAutoFillBackground(true);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
        l->setBackColor(0xFFFFC0);
        l->setForeColor(0);
        return l;
    };
    Lab_day_expired = strip(QStringLiteral("Lab_day_expired"), 0);
    Lab_day_expired->setText(QStringLiteral("<"));
    Lab_histo_expired = strip(QStringLiteral("Lab_histo_expired"), 0);
    lab_day_more = strip(QStringLiteral("lab_day_more"), 41);
    lab_day_more->setText(QStringLiteral(">"));
    lab_histo_more = strip(QStringLiteral("lab_histo_more"), 41);
    for (int i = 1; i <= 40; ++i) {
        Lab_day[static_cast<size_t>(i)] = strip(QStringLiteral("Lab_day_%1").arg(i), i);
        Lab_histo[static_cast<size_t>(i)] = strip(QStringLiteral("Lab_histo_%1").arg(i), i);
        Lab_histo[static_cast<size_t>(i)]->setBackColor(0xFFFFFF);
    }
    Lab_histo_expired->setBackColor(0xFFFFFF);
    lab_histo_more->setBackColor(0xFFFFFF);

    lab_title = platform::namedLabel(fra_edit, "lab_title", QStringLiteral("title"));
    lab_content = platform::namedLabel(fra_edit, "lab_content", QStringLiteral("content"));
    lab_cat = platform::namedLabel(fra_edit, "lab_cat", QStringLiteral("cat."));
    lab_mark = platform::namedLabel(fra_edit, "lab_mark", QStringLiteral("mark"));
    lab_cat_filter = platform::namedLabel(fra_edit, "lab_cat_filter", QStringLiteral("cat. filter"));
    lab_mark_filter = platform::namedLabel(fra_edit, "lab_mark_filter", QStringLiteral("mark filter"));
    lab_date_exp = platform::namedLabel(fra_edit, "lab_date_exp", QStringLiteral("expiration date"));
    lab_date_rem = platform::namedLabel(fra_edit, "lab_date_rem", QStringLiteral("reminder date"));
    t_item_title = platform::namedField(fra_edit, "t_item_title");
    t_item_content = new QPlainTextEdit(fra_edit);
    t_item_content->setObjectName(QStringLiteral("t_item_content"));
    // Tab leaves the content box as it leaves the other fields, instead of writing a tab into the
    // text.
    t_item_content->setTabChangesFocus(true);
    t_cat = platform::namedField(fra_edit, "t_cat");
    t_mark = platform::namedField(fra_edit, "t_mark");
    t_cat_filter = platform::namedField(fra_edit, "t_cat_filter");
    t_mark_filter = platform::namedField(fra_edit, "t_mark_filter");
    // The dates end at the minute; the whole date and time fit the fields'
    // narrow width, with no buttons.
    const platform::DateTimeFieldOptions date_options{
        .keepSeconds = false, .calendarPopup = false, .minimumDate = QDate(1900, 1, 1)};
    t_date_exp = new platform::DateTimeField(date_options, fra_edit);
    t_date_exp->setObjectName(QStringLiteral("t_date_exp"));
    t_date_rem = new platform::DateTimeField(date_options, fra_edit);
    t_date_rem->setObjectName(QStringLiteral("t_date_rem"));
    // Focus given to a date field goes on to its edit part. focusNextPrevChild passes over
    // controls with a proxy, so Tab stops at the edit once and not a second time at the field
    // around it.
    for (platform::DateTimeField* f : {t_date_exp, t_date_rem}) f->setFocusProxy(f->edit());
    look_cat = platform::namedButton(fra_edit, "look_cat", QStringLiteral("..."));
    look_mark = platform::namedButton(fra_edit, "look_mark", QStringLiteral("..."));
    look_cat_filter = platform::namedButton(fra_edit, "look_cat_filter", QStringLiteral("..."));
    look_mark_filter = platform::namedButton(fra_edit, "look_mark_filter", QStringLiteral("..."));
    // A click on a lookup button leaves the keyboard focus where it was.
    for (QPushButton* b : {look_cat, look_mark, look_cat_filter, look_mark_filter}) b->setFocusPolicy(Qt::NoFocus);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->hide();

    b_add = platform::namedButton(fra_edit, "b_add", QStringLiteral("New (Ins)"));
    b_edit = platform::namedButton(fra_edit, "b_edit", QStringLiteral("Edit (F2)"));
    b_delete = platform::namedButton(fra_edit, "b_delete", QStringLiteral("Delete (Del)"));
    b_save = platform::namedButton(fra_edit, "b_save", QStringLiteral("Save (F12)"));
    b_cancel = platform::namedButton(fra_edit, "b_cancel", QStringLiteral("Cancel (Esc)"));
    b_done = platform::namedButton(fra_edit, "b_done", QStringLiteral("Set done (F8)"));
    b_find = platform::namedButton(fra_edit, "b_find", QStringLiteral("Find (F3)"));
    b_zoom = platform::namedButton(fra_edit, "b_zoom", QStringLiteral("Zoom (F10)"));
    // Save being enabled is the window's sign of a pending edit: refresh, activation, the change
    // of day and the closing all test it. Code that enables or disables the button for another
    // reason changes what those do.
    b_save->setEnabled(false);

    lab_drag = platform::namedLabel(this, "lab_drag", QString());
    lab_drag->hide();
    pic_adjust = platform::sizeGripLabel(this);
    pic_adjust->setFixedSize(12, 12);

    Timer1 = new platform::FormTimer(this);
    Timer1->setIntervalMs(100);
    // Idle until a change of month page asks for it; the 100 ms delay gathers quick paging into
    // later work instead of marking days for each page passed.
    Timer1->setEnabled(false);
    platform::connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    // Tab goes as the controls stand on the screen (the layout keeps them so
    // in every screen class), left to right along each row, the rows from the
    // top down: the expired and today lists; the month view and the day
    // list; the day strip; the title; the expiry, mark and category, then the
    // reminder and the filters below them; the content box at their right,
    // as high as both rows; the buttons. A control hidden or disabled is
    // passed over.
    monthview->dayArea()->setFocusPolicy(Qt::StrongFocus);
    // The strip is reached with Tab but not by a click, which belongs to its labels.
    fra_histo->setFocusPolicy(Qt::TabFocus);
    QWidget* order[] = {list_expired, list_today, monthview, List_calendar, fra_histo, t_item_title,
                        t_date_exp->checkBox(), t_date_exp->edit(), t_mark, t_cat, t_date_rem->checkBox(),
                        t_date_rem->edit(), t_mark_filter, t_cat_filter, t_item_content,
                        b_add, b_edit, b_save, b_delete, b_done, b_zoom, b_find, b_cancel};
    // setTabOrder places the second control right after the first, so the chain comes out right
    // only when the pairs are linked from front to back. A new control goes into the array at its
    // place on the screen.
    for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

    // The lists: a change of the selected line is the list's click.
    struct Named {
        CalendarListBox* box;
        QString name;
    };
    for (const Named& n : {Named{List_calendar, QStringLiteral("calendar")}, Named{list_today, QStringLiteral("today")},
                           Named{list_expired, QStringLiteral("expired")}}) {
        // Copied for the lambda, because n refers to an element of a temporary list that is gone
        // when the loop ends.
        const QString name = n.name;
        // Follows the current row, so the arrow keys and a row set by code select an item just as
        // a mouse click does.
        platform::connectGuarded(n.box, &CalendarListBox::currentRowChanged, this, [this, name] {
            if (List1->isVisible()) List1->hide();
            Select_calendar_list_line(name);
        });
        platform::connectGuarded(n.box, &QAbstractItemView::doubleClicked, this, [this, name] { List_DblClick(name); });
    }

    // The strip.
    for (int i = 1; i <= 40; ++i) {
        platform::connectGuarded(Lab_day[static_cast<size_t>(i)], &CalendarStripLabel::clicked, this,
                                 [this](int index) { Strip_click(index); });
        platform::connectGuarded(Lab_histo[static_cast<size_t>(i)], &CalendarStripLabel::clicked, this,
                                 [this](int index) { Strip_click(index); });
    }
    // The end labels do not stand for one day, so they search for the neighbouring occupied day
    // and do not go through Strip_click.
    platform::connectGuarded(Lab_day_expired, &CalendarStripLabel::clicked, this, [this] { Show_previous_occupied_day(); });
    platform::connectGuarded(lab_day_more, &CalendarStripLabel::clicked, this, [this] { Show_next_occupied_day(); });

    // The month view.
    platform::connectGuarded(monthview, &QCalendarWidget::clicked, this, [this](QDate d) {
        if (List1->isVisible()) List1->hide();
        VL_focused_list = QStringLiteral("monthview");
        monthview_DateClick(d);
    });
    // Clicks come from the mouse alone; this signal also covers days reached with the keyboard or
    // set by code.
    platform::connectGuarded(monthview, &QCalendarWidget::selectionChanged, this,
                             [this] { monthview_SelChange(monthview->selectedDate()); });
    platform::connectGuarded(monthview, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        // Paging to another month shows other cells: their busy days are marked shortly.
        const QDate shown = Selected_day();
        // When the page changes because a day in that month was selected, the two agree and no
        // timer is needed. It starts only when the user turned the page and the selected day
        // stayed in another month.
        if (shown.year() != year || shown.month() != month) Timer1->setEnabled(true);
    });

    // The buttons.
    platform::connectGuarded(b_add, &QPushButton::clicked, this, [this] { New_calendar_item(); });
    platform::connectGuarded(b_edit, &QPushButton::clicked, this, [this] { b_edit_Click(); });
    platform::connectGuarded(b_delete, &QPushButton::clicked, this, [this] { Delete_calendar_item(); });
    platform::connectGuarded(b_save, &QPushButton::clicked, this, [this] { b_save_Click(); });
    platform::connectGuarded(b_cancel, &QPushButton::clicked, this, [this] { Cancel_calendar_edit(); });
    platform::connectGuarded(b_done, &QPushButton::clicked, this, [this] { b_done_Click(); });
    platform::connectGuarded(b_find, &QPushButton::clicked, this, [this] { Find_calendar_item(); });
    platform::connectGuarded(b_zoom, &QPushButton::clicked, this, [this] { Zoom_calendar_item(); });
    struct Look {
        QPushButton* button;
        QString mode;
    };
    for (const Look& l : {Look{look_mark, QStringLiteral("mark_edit")}, Look{look_cat, QStringLiteral("cat_edit")},
                          Look{look_mark_filter, QStringLiteral("mark_filter")},
                          Look{look_cat_filter, QStringLiteral("cat_filter")}}) {
        const QString mode = l.mode;
        platform::connectGuarded(l.button, &QPushButton::clicked, this, [this, mode] {
            VL_lookup_target = mode;
            Build_lookup_list(mode);
        });
    }
    // Choosing the line that is already current changes no row, so itemClicked is needed for it. A
    // click on another line raises both signals, and List1_Click must cope with running twice.
    platform::connectGuarded(List1, &QListWidget::currentRowChanged, this, [this] { List1_Click(); });
    platform::connectGuarded(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });

    // The fields.
    platform::connectGuarded(t_item_title, &QLineEdit::textChanged, this, [this] { Field_changed(t_item_title); });
    platform::connectGuarded(t_item_content, &QPlainTextEdit::textChanged, this, [this] { Field_changed(t_item_content); });
    platform::connectGuarded(t_cat, &QLineEdit::textChanged, this, [this] { Field_changed(t_cat); });
    platform::connectGuarded(t_mark, &QLineEdit::textChanged, this, [this] { Field_changed(t_mark); });
    platform::connectGuarded(t_date_exp, &platform::DateTimeField::changed, this, [this] { Field_changed(t_date_exp); });
    platform::connectGuarded(t_date_rem, &platform::DateTimeField::changed, this, [this] { Field_changed(t_date_rem); });
    for (QLineEdit* filter : {t_cat_filter, t_mark_filter})
        platform::connectGuarded(filter, &QLineEdit::textChanged, this, [this] {
            // Each change in a filter rebuilds the lists, except during the load, which builds
            // them itself once at the end.
            if (!VL_loading) Refresh_calendar_views();
        });
}

void f_calendar::Build_menus() {
    m_popup = platform::namedMenu(this, "m_popup", QStringLiteral("popup"));
    const auto entry = &platform::addNamedAction;
    QMenu* p = m_popup;
    m_run = entry(p, "m_run", QStringLiteral("Run current item (double click)"));
    m_delete_item = entry(p, "m_delete_item", QStringLiteral("Delete selected item (DEL)"));
    m_sticky_note = entry(p, "m_sticky_note", QStringLiteral("Sticky note of current item"));
    m_random_map_of_expired_items =
        entry(p, "m_random_map_of_expired_items", QStringLiteral("Random map of expired items"));
    m_random_item_of_expired_items =
        entry(p, "m_random_item_of_expired_items", QStringLiteral("Random item of expired items"));
    p->addSeparator();
    set_expired_items_exp_date_today = entry(p, "set_expired_items_exp_date_today",
                                             QStringLiteral("Set expiration date = today for all expired items (F9)"));
    m_set_today_selected_item =
        entry(p, "m_set_today_selected_item", QStringLiteral("Set expiration date = today for selected item "));
    m_set_all_today =
        entry(p, "m_set_all_today", QStringLiteral("Set expiration date = today for all items in current list "));
    p->addSeparator();
    m_zoom = entry(p, "m_zoom", QStringLiteral("Zoom item contents (F10)"));
    m_bar_before_set_recurrence = p->addSeparator();
    m_bar_before_set_recurrence->setObjectName(QStringLiteral("m_bar_before_set_recurrence"));
    m_set_recurrence = platform::addNamedMenu(p, "m_set_recurrence", QStringLiteral("Set selected item recurrence"));
    // Kept in the order added, since the connections below find the entries by position: 1 is the
    // entry for n days and 5 the removal.
    QList<QAction*> recurrence;
    for (auto [name, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"m_recurrence_1_day", "1 day"},
             {"m_recurrnce_n_days", "n days"},
             {"m_recurrence_1_week", "1 week"},
             {"m_recurrence_1_mont", "1 month"},
             {"m_recurrence_1_year", "1 year"},
             {"m_remove_recurrence", "Remove recurrence"}})
        recurrence << entry(m_set_recurrence, name, QString::fromLatin1(text));
    p->addSeparator();
    m_hide_expired_today = entry(p, "m_hide_expired_today",
                                 QStringLiteral("Hide items expired today from expired/reminded window"));
    m_hide_expired_today->setCheckable(true);
    p->addSeparator();
    m_next_occ = entry(p, "m_next_occ", QStringLiteral("Show next day occupied"));
    m_prev_occ = entry(p, "m_prev_occ", QStringLiteral("Show previous day occupied"));
    m_next_free = entry(p, "m_next_free", QStringLiteral("Show next day free"));
    m_prev_free = entry(p, "m_prev_free", QStringLiteral("Show previous day free"));
    p->addSeparator();
    m_calendar_start_day = entry(p, "m_calendar_start_day", QStringLiteral("Change calendar start day"));
    p->addSeparator();
    m_print_calendar = entry(p, "m_print_calendar", QStringLiteral("Print calendar"));
    p->addSeparator();
    m_select_today = entry(p, "m_select_today", QStringLiteral("Select today (F5)"));

    // The entries on the current item act on the item of the line pressed.
    const auto on_item = [this](std::function<void()> command) {
        return [this, command = std::move(command)] {
            Restore_popup_press();
            command();
        };
    };
    platform::connectGuarded(m_popup, &QMenu::aboutToHide, this, [this] {
        // The entry chosen runs right after the menu hides; its closing ends
        // this opening once the entry has run.
        const int opening = popup_press_.opening;
        // Each opening has its own number. If the menu hides as opening 1 and is opened again as 2
        // before the delayed call runs, the numbers differ and the newer opening stays valid.
        platform::runLater(
            [this, opening] {
                if (popup_press_.opening == opening) popup_press_.open = false;
            },
            this);
    });
    platform::connectGuarded(m_delete_item, &QAction::triggered, this, on_item([this] { Delete_calendar_item(); }));
    platform::connectGuarded(m_hide_expired_today, &QAction::triggered, this, [this] { m_hide_expired_today_Click(); });
    platform::connectGuarded(m_next_occ, &QAction::triggered, this, [this] { Show_next_occupied_day(); });
    platform::connectGuarded(m_prev_occ, &QAction::triggered, this, [this] { Show_previous_occupied_day(); });
    platform::connectGuarded(m_next_free, &QAction::triggered, this, [this] { Show_next_free_day(); });
    platform::connectGuarded(m_prev_free, &QAction::triggered, this, [this] { Show_previous_free_day(); });
    platform::connectGuarded(m_calendar_start_day, &QAction::triggered, this, [] { Change_calendar_start_day(); });
    platform::connectGuarded(m_select_today, &QAction::triggered, this, [this] { m_select_today_Click(); });
    platform::connectGuarded(m_run, &QAction::triggered, this, on_item([this] { m_run_Click(); }));
    platform::connectGuarded(m_sticky_note, &QAction::triggered, this, on_item([this] { m_sticky_note_Click(); }));
    platform::connectGuarded(m_random_map_of_expired_items, &QAction::triggered, this,
                             [this] { Random_views_of_expired_items(true); });
    platform::connectGuarded(m_random_item_of_expired_items, &QAction::triggered, this,
                             [this] { Random_views_of_expired_items(false); });
    platform::connectGuarded(set_expired_items_exp_date_today, &QAction::triggered, this,
                             [this] { Set_expired_items_expiry_today(); });
    platform::connectGuarded(m_set_today_selected_item, &QAction::triggered, this,
                             on_item([this] { Set_item_expiry_today(); }));
    platform::connectGuarded(m_set_all_today, &QAction::triggered, this,
                             on_item([this] { Set_list_expiry_today(VL_current_list); }));
    platform::connectGuarded(m_zoom, &QAction::triggered, this, on_item([this] {
                                 // The menu entry obeys the same condition as the button, as it
                                 // would otherwise get past a disabled Zoom.
                                 if (b_zoom->isEnabled()) Zoom_calendar_item();
                             }));
    platform::connectGuarded(m_print_calendar, &QAction::triggered, this, [this] { m_print_calendar_Click(); });
    // Matches the positions in the recurrence list. Position 1 is skipped in the loop because its
    // number has to be asked for, so it has a handler of its own.
    const QStringList codes{QStringLiteral("+1"), QString(), QStringLiteral("+7"), QStringLiteral("+M"),
                            QStringLiteral("+Y")};
    for (int i = 0; i < 5; ++i) {
        if (i == 1) continue;
        const QString code = codes[i];
        platform::connectGuarded(recurrence[i], &QAction::triggered, this,
                                 on_item([this, code] { Set_item_recurrence(code); }));
    }
    platform::connectGuarded(recurrence[1], &QAction::triggered, this, on_item([this] { m_recurrnce_n_days_Click(); }));
    platform::connectGuarded(recurrence[5], &QAction::triggered, this,
                             on_item([this] { m_remove_recurrence_Click(); }));
}


// Place, size and window state belong to the frame in the main window when there is one, else to
// this widget itself. Code that measures or moves the window goes through here so that both cases
// work.
QWidget* f_calendar::Frame() const {
    if (frame_) return frame_;
    return const_cast<f_calendar*>(this);
}

int f_calendar::Brs(std::unique_ptr<platform::Recordset> rs) {
    // Nothing to read counts as no rows, and VL_rs keeps the record set it had. With rows, VL_rs
    // stands on the first one, so a caller may read fields at once after an answer above 0.
    if (!rs) return 0;
    VL_rs = std::move(rs);
    const qint64 n = VL_rs->recordCount();
    if (n > 0) VL_rs->moveFirst();
    return static_cast<int>(n);
}

// ---- Load ----------------------------------------------------------------------------------------

void f_calendar::Load() {
    Form_Load();
}

// Opens the window in a fixed order: frame, settings, the day or item to show, place, layout,
// showing, and last the lists and the focus. Later steps read what earlier ones set, such as the
// picker width and the frame's size.
void f_calendar::Form_Load() {
    // The window's frame in the main window.
    if (!frame_) {
        // Done once: a second load keeps the frame and does not connect the activation handler
        // again.
        if ((frame_ = Main_window_face().add_child_window(this))) {
            Main_window_face().on_child_window_activated(this, [this](QMdiSubWindow* w) {
                // The main window reports whichever child became active, so the frame is compared,
                // and a window that is closing no longer reacts.
                if (w && w == frame_ && !VL_closing) Form_Activate();
            });
        }
    }
    // The busy days are read beside the lists, from a file no write of the
    // session holds open.
    busy_days_read_mark_ = Read_item_store_stamp();
    // The read is started only on a settled stamp. While it exists, Layout_calendar_form leaves
    // the marking of the days to the refresh further down.
    if (busy_days_read_mark_.settled) busy_days_read_ = std::make_unique<Calendar_busy_days_read>();
    // 1-3.
    VL_list_line_height = Calendar_list_line_height(GLB_font_size);
    // Screen class 1 goes without the mark and category controls.
    VL_full_layout = GLB_screen_class != 1;
    VL_current_item_nr = 0;
    // Stays set until the lists are filled. Meanwhile filter changes do not refresh, a resize does
    // no layout, and a change of day is not followed.
    VL_loading = true;
    GLB_calendar_open = true;
    VL_monthview_press_time = 0;
    // 4. Menus.
    m_random_item_of_expired_items->setVisible(GLB_mind_mgt);
    m_random_map_of_expired_items->setVisible(GLB_mind_mgt);
    Main_window_face().enable_tile_command(true);
    // 5. The hide-today option.
    const QString hide = Get_general_param(QStringLiteral("hide_expired_today"));
    // A missing value, a blank one, 0 or a text that is no number all leave the option off.
    m_hide_expired_today->setChecked(!hide.isEmpty() && hide.trimmed().toDouble() != 0);
    Show_expired_caption();
    // 6-8.
    monthview->setFirstWeekday(GLB_calendar_start_day);
    setWindowTitle(QStringLiteral("Calendar"));
    setWindowIcon(Main_window_face().picture(64));
    // 9. Colours.
    list_today->setBackColor(0xC0FFC0);
    list_expired->setBackColor(0xC0FFFF);
    monthview->setDayAreaColor(0xC0FFC0);
    lab_day_more->setBackColor(0xFFFFC0);
    // 10. Font size.
    for (QWidget* w : std::initializer_list<QWidget*>{List_calendar, list_today, list_expired, t_item_title,
                                                      t_item_content, t_date_exp, t_date_rem}) {
        QFont f = w->font();
        f.setPointSizeF(GLB_font_size);
        w->setFont(f);
    }
    // 11. The date fields' format and width.
    const CalendarPickerFormat format = Calendar_picker_format(Calendar_twelve_hour_clock(), GLB_font_size);
    // Layout_calendar_form hands this width to the layout, so it has to be known before the first
    // layout below.
    picker_width_ = format.width;
    for (platform::DateTimeField* f : {t_date_exp, t_date_rem}) {
        f->setDisplayFormat(format.pattern);
        f->setValue(platform::now());
    }
    // 12. The item to show.
    bool target_found = false;
    // Brs leaves VL_rs on the row found, from which the reminder's date is read just below.
    // Without a target number the query is not made; a target without such a row is treated as no
    // target.
    if (GLB_target_item_nr != 0 && Brs(Calendar_item_with_reminder(GLB_target_item_nr)) > 0) {
        GLB_edit_item_nr = GLB_target_item_nr;
        // The day shown is the reminder's and not the expiry's, so the target stands in the day
        // list when the lists are built.
        Set_selected_day(VL_rs->dateTime(QStringLiteral("date_remind")).date());
        target_found = true;
        // The target is selected in the day list once the lists are built.
        VL_current_list = QStringLiteral("calendar");
        VL_focused_list = QStringLiteral("list_calendar");
    } else {
        GLB_edit_item_nr = 0;
        Set_selected_day(platform::now().date());
    }
    // 13-14.
    Color_selected_day();
    VL_shown_day = Selected_day();
    // Must come before the layout, which takes the frame's current size as the size to fill.
    Restore_calendar_position();
    Layout_calendar_form();
    // 15.
    if (GLB_screen_class == 1) {
        QWidget* f = Frame();
        f->move(0, 0);
        pic_adjust->hide();
    }
    // 16-17.
    Fit_form_in_main_window(Frame());
    if (frame_) frame_->show();
    else show();
    Write_trace(QStringLiteral("calendar form_load after me.show"));
    // 18.
    Refresh_calendar_views();
    // 20-21.
    lab_day_more->setToolTip(QStringLiteral("show next day occupied"));
    Lab_day_expired->setToolTip(QStringLiteral("show previous day occupied"));
    m_calendar_start_day->setText(Load_calendar_start_day());
    // 22-23.
    Set_hourglass(false);
    // Cleared only now, because the refresh and the focus steps that follow are the first that
    // should work as in normal use.
    VL_loading = false;
    Highlight_day_strip();
    if (target_found) {
        // The focus comes first and the item last, so that whatever taking the focus selects gives
        // way to the target.
        Focus_list(List_calendar);
        Reselect_calendar_item(QStringLiteral("calendar"));
    } else {
        Focus_first_filled_list();
    }
    Write_trace(QStringLiteral("calendar form_load end"));
}

void f_calendar::Show() {
    // A window that has passed its unloading must not come back to the front.
    if (VL_closing) return;
    platform::showAndActivate(this, frame_);
}

// ---- View answers ----------------------------------------------------------------------------------

void f_calendar::Rinfresca() {
    // The answer is not used; whether Save is still enabled tells below if the edit was settled.
    bool ignored = true;
    Check_save(true, ignored);
    // A save that failed keeps the edit and its lists as they are.
    if (b_save->isEnabled()) return;
    // The first weekday may have been changed since the load, so it is read again before the days
    // are marked.
    monthview->setFirstWeekday(GLB_calendar_start_day);
    Refresh_calendar_views();
}

bool f_calendar::performs(ViewAction action) const {
    // Must name the same actions as run_action, which does nothing for others.
    return action == ViewAction::Refresh || action == ViewAction::NoteNearestItem;
}

void f_calendar::run_action(ViewAction action) {
    if (action == ViewAction::Refresh) Rinfresca();
    else if (action == ViewAction::NoteNearestItem) Get_position_of_nearest_item();
}

ViewAttributes f_calendar::attributes() {
    ViewAttributes a;
    a.item_nr = VL_current_item_nr;
    return a;
}

qint64 f_calendar::Item_under_edit() const {
    // While a question about an item is open, that item counts, whatever line is current.
    if (item_in_question_) return item_in_question_;
    if (VL_edit_mode.compare(QLatin1String("edit"), Qt::CaseInsensitive) != 0 && !b_save->isEnabled()) return 0;
    // An insertion has no number yet and gives 0. An edit, or a pending save outside insertion,
    // gives the current item.
    return VL_edit_mode.compare(QLatin1String("ins"), Qt::CaseInsensitive) == 0 ? 0 : VL_current_item_nr;
}

void f_calendar::Follow_day_change() {
    // Refresh_calendar_views records its day in lists_day_, so after midnight the lists are
    // rebuilt once and further calls return here.
    if (VL_loading || VL_closing || lists_day_ == platform::now().date()) return;
    // An edit under way is not disturbed. The day stays unrecorded, so a later call catches up
    // once the edit is over.
    if (b_save->isEnabled() || !VL_edit_mode.isEmpty()) return;
    Refresh_calendar_views();
    Color_selected_day();
}

void f_calendar::Refresh_calendar_views() {
    // Read once, so the three lists agree on the moment even when midnight falls during the
    // refresh. The expired list needs the time of day; the other two get a day at 00:00.
    const QDateTime now = platform::now();
    const QDateTime today(now.date(), QTime(0, 0));
    lists_day_ = now.date();
    const QDateTime day(Selected_day(), QTime(0, 0));
    // The list the user works in is built last in each branch. The last branch serves the day list
    // and also the case where no list was chosen yet.
    if (VL_current_list == QLatin1String("today")) {
        Build_calendar_list(now, QStringLiteral("expired"));
        Build_calendar_list(day, QStringLiteral("calendar"));
        Build_calendar_list(today, QStringLiteral("today"));
    } else if (VL_current_list == QLatin1String("expired")) {
        Build_calendar_list(today, QStringLiteral("today"));
        Build_calendar_list(day, QStringLiteral("calendar"));
        Build_calendar_list(now, QStringLiteral("expired"));
    } else {
        Build_calendar_list(today, QStringLiteral("today"));
        Build_calendar_list(now, QStringLiteral("expired"));
        Build_calendar_list(day, QStringLiteral("calendar"));
    }
    Mark_busy_days();
    // A refresh for a change made in another window leaves the keyboard there.
    Restore_calendar_focus(Is_users_window());
}

bool f_calendar::Is_users_window() const {
    // While the program has the keyboard, the control holding it decides. Without one, the
    // question is whether this would be the window to get it back.
    if (QWidget* focus = QApplication::focusWidget()) return focus == this || isAncestorOf(focus);
    // The user is in another program: the window that gets the keyboard back.
    if (frame_) return Main_window_face().current_child_window() == frame_;
    return isActiveWindow();
}

// Brings the focus and the selected item back after a refresh or an activation. With give_focus
// false it still sets the current list and selects the item again, but leaves the keyboard where
// it is.
void f_calendar::Restore_calendar_focus(bool give_focus) {
    // Each key typed into a filter field refreshes the lists: the focus stays
    // in the field, so that the next key goes on into the filter.
    const bool typing_filter = VL_cat_filter_focused || VL_mark_filter_focused;
    // While the popup menu is up, the lists come back to the line pressed.
    if (popup_press_.open) {
        VL_focused_list = popup_press_.focused_list;
        VL_current_list = popup_press_.list;
        // Item 0 means the menu was opened with no item current, and then the caller's item stays.
        if (popup_press_.item_nr != 0) GLB_edit_item_nr = popup_press_.item_nr;
    }
    // A list taking the focus back selects its first line; the item to
    // select again stays the one the caller named.
    const qint64 reselect = GLB_edit_item_nr;
    // Tells whether the control could take the focus, even when the focus is not given. The
    // current list below follows that answer, so a hidden or disabled list does not become the
    // current one.
    auto focus = [typing_filter, give_focus](QWidget* w) {
        if (!canFocus(w)) return false;
        if (give_focus && !typing_filter) w->setFocus();
        return true;
    };
    if (VL_focused_list == QLatin1String("monthview")) {
        // The month view is no list, so VL_current_list keeps its value.
        focus(monthview);
    } else if (VL_focused_list == QLatin1String("list_expired")) {
        if (focus(list_expired)) VL_current_list = QStringLiteral("expired");
    } else if (VL_focused_list == QLatin1String("list_today")) {
        if (focus(list_today)) VL_current_list = QStringLiteral("today");
    } else if (VL_focused_list == QLatin1String("list_calendar")) {
        if (focus(List_calendar)) VL_current_list = QStringLiteral("calendar");
    }
    // setFocus runs the focus handlers before it returns, and they may have named another item, so
    // the saved one is put back before it is selected.
    if (reselect != 0) GLB_edit_item_nr = reselect;
    Reselect_calendar_item(VL_current_list);
}

bool f_calendar::Is_input_field_focused() const {
    return VL_title_focused || VL_content_focused || VL_date_exp_focused || VL_date_rem_focused || VL_cat_focused ||
           VL_mark_focused || VL_cat_filter_focused || VL_mark_filter_focused;
}

// ---- Place and size ------------------------------------------------------------------------------------

void f_calendar::Restore_calendar_position() {
    double main_w = 12000, main_h = 9000;
    if (QWidget* main = Main_window_face().window()) {
        const platform::TwipsRect r = platform::windowTwips(main);
        main_w = r.width;
        main_h = r.height;
    }
    QWidget* f = Frame();
    platform::TwipsRect r = platform::windowTwips(f);
    // The flag keeps a missing value apart from a stored 0: the first gives the default place, the
    // second the edge. Each call overwrites it, so it is used up before the next key is read.
    auto stored = [](const char* key, bool& empty) {
        const QString t = Get_general_param(QString::fromLatin1(key));
        empty = t.trimmed().isEmpty();
        return t.trimmed().toDouble();
    };
    bool empty = false;
    double v = stored("f_calendar_top", empty);
    // In a main window 9000 high, a window 6000 high without a stored place gets (9000 - 500 -
    // 6000) / 2 = 1250. A stored 45000 or more goes to 0, so that the window does not open far off
    // the screen.
    const double top = empty ? (main_h - 500 - r.height) / 2 : (v >= 45000 ? 0 : v);
    v = stored("f_calendar_left", empty);
    const double left = empty ? (main_w - r.width) / 2 : (v >= 45000 ? 0 : v);
    v = stored("f_calendar_height", empty);
    // A size stored on a larger screen is cut to the main window of today, with 500 twips of the
    // height kept free.
    const double height = empty ? main_h - 500 : std::min(v, main_h - 500);
    v = stored("f_calendar_width", empty);
    const double width = empty ? main_w : std::min(v, main_w);
    // Keep_form_on_screen: a negative place goes to 0.
    platform::setWindowTwips(f, {std::max(0.0, left), std::max(0.0, top), width, height});
}

void f_calendar::Salva_posizione_non_tagmap_window() {
    const platform::TwipsRect r = platform::windowTwips(Frame());
    // Stored as whole twips under the keys that Restore_calendar_position reads at the next
    // opening.
    auto text = [](double v) { return QString::number(static_cast<qint64>(std::llround(v))); };
    Set_general_param(QStringLiteral("f_calendar_top"), text(r.top));
    Set_general_param(QStringLiteral("f_calendar_left"), text(r.left));
    Set_general_param(QStringLiteral("f_calendar_width"), text(r.width));
    Set_general_param(QStringLiteral("f_calendar_height"), text(r.height));
}

void f_calendar::Layout_calendar_form() {
    QWidget* f = Frame();
    const platform::TwipsRect r = platform::windowTwips(f);
    const auto layout = [this](double width, double height) {
        return ::Layout_calendar_form(width, height, GLB_screen_class, picker_width_, GLB_frame_extra_width,
                                      GLB_frame_extra_height);
    };
    CalendarLayout L = layout(r.width, r.height);
    // The window keeps the size it was given (restored, or dragged by the
    // user): the layout, whose window comes out a little smaller or larger
    // than the size it was done for, is done again for the size that comes
    // out as the given one, so that the window does not grow narrower each
    // time it opens or is laid out. It stays within the main window too: the
    // main window keeps its views inside whenever it shows them again (after
    // the program lock, for one), and a window it had to cut would be laid
    // out anew. The smallest size of the screen class still holds.
    double width = r.width, height = r.height;
    // A window on its own has no room around it to respect, and a parent without a size yet is
    // ignored, as it would shrink the calendar to nothing.
    if (const QWidget* room = f->isWindow() ? nullptr : f->parentWidget(); room && !room->size().isEmpty()) {
        width = std::min(width, platform::pixelsToTwips(room->width()));
        height = std::min(height, platform::pixelsToTwips(room->height()));
    }
    // If 12000 was given and the layout comes out 11900 wide, it is done again for 12000 + 12000 -
    // 11900 = 12100, so that the loss brings it back to 12000.
    if (L.window_width != width || L.window_height != height)
        L = layout(r.width + width - L.window_width, r.height + height - L.window_height);
    Apply_layout(L);
    // Setting the size raises a resize event; the flag makes Form_Resize return, or the layout
    // would start itself again.
    VL_resizing = true;
    // Only the place is taken from this reading; the size comes from the layout.
    const platform::TwipsRect now = platform::windowTwips(f);
    platform::setWindowTwips(f, {now.left, now.top, L.window_width, L.window_height});
    VL_resizing = false;
    // During the opening the days are marked once the lists are read.
    if (!busy_days_read_) Mark_busy_days();
}

void f_calendar::Apply_layout(const CalendarLayout& L) {
    for (const char* name :
         {"lab_mark", "lab_mark_filter", "t_mark", "t_mark_filter", "look_mark", "look_mark_filter", "lab_cat",
          "lab_cat_filter", "t_cat", "t_cat_filter", "look_cat", "look_cat_filter"}) {
        if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(name))) {
            place(w, L[QString::fromLatin1(name)]);
            // Without the full layout these controls are hidden, which also takes them out of the
            // Tab order, since canFocus refuses them.
            w->setVisible(L.full_layout);
        }
    }
    for (const char* name :
         {"fra_exp_and_today", "Lab_exp", "Lab_today", "list_expired", "list_today", "fra_calendar", "monthview",
          "List_calendar", "fra_histo", "Lab_day_expired", "Lab_histo_expired", "lab_day_more", "lab_histo_more",
          "fra_edit", "lab_title", "t_item_title", "t_date_exp", "lab_date_exp", "t_date_rem", "lab_date_rem",
          "lab_content", "t_item_content", "b_add", "b_edit", "b_save", "b_delete", "b_done", "b_zoom", "b_find",
          "b_cancel"})
        place(findChild<QWidget*>(QString::fromLatin1(name)), L[QString::fromLatin1(name)]);
    const QDate today = platform::now().date();
    for (int i = 1; i <= 40; ++i) {
        place(Lab_day[static_cast<size_t>(i)], L.lab_day[static_cast<size_t>(i)]);
        place(Lab_histo[static_cast<size_t>(i)], L.lab_histo[static_cast<size_t>(i)]);
        // Label 1 is today, so label i shows the day of the month of today + i - 1. The texts are
        // renewed at each layout.
        Lab_day[static_cast<size_t>(i)]->setText(QString::number(today.addDays(i - 1).day()));
    }
    fra_histo->setVisible(L.strip_visible);
    // Captions keep their whole text: the title's from its left edge, the
    // content's up to its right edge.
    for (QLabel* l : {lab_title, lab_content}) {
        const int natural = l->sizeHint().width();
        if (natural <= l->width()) continue;
        // A label at x 100 and 40 wide ends at pixel 139. For a text of 60 it moves to 139 + 1 -
        // 60 = 80 and still ends at 139, so it grows to the left and stays clear of the content
        // box.
        if (l == lab_content) l->setGeometry(l->geometry().right() + 1 - natural, l->y(), natural, l->height());
        else l->setGeometry(1, l->y(), natural, l->height());
    }
    // The captions over the mark and category fields and filters grow to the
    // right, over the room of their lookup buttons.
    for (QLabel* l : {lab_mark, lab_mark_filter, lab_cat, lab_cat_filter})
        if (l && l->sizeHint().width() > l->width()) l->resize(l->sizeHint().width(), l->height());
}

void f_calendar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    platform::guarded([&] { Form_Resize(); });
}

void f_calendar::Form_Resize() {
    // Sizes set by the window's own layout and sizes during the closing are not the user's and
    // cause no new layout.
    if (VL_resizing || VL_closing) return;
    QWidget* f = Frame();
    if (platform::windowState(f) == platform::WindowState::Minimized) return;
    VL_resizing = true;
    // A maximized calendar is turned back to a normal window. The flag is already set, so the
    // resize event this raises is ignored.
    if (platform::windowState(f) == platform::WindowState::Maximized)
        platform::setWindowState(f, platform::WindowState::Normal);
    if (!VL_loading) {
        // Layout_calendar_form sets and clears the flag itself, so it is called with the flag
        // down.
        VL_resizing = false;
        Layout_calendar_form();
        VL_resizing = true;
    }
    VL_resizing = false;
    // The grip follows the lower right corner at 2 pixels' distance, also during the load, when no
    // layout is done.
    pic_adjust->move(width() - pic_adjust->width() - 2, height() - pic_adjust->height() - 2);
}

// ---- Activation, keys, popup ------------------------------------------------------------------------------

void f_calendar::Form_Activate() {
    // The activation is reported before the test for an edit, so the program knows the active view
    // even when the edit is left alone.
    View_activated(ViewKind::Calendar, 0);
    // Coming back to a window with an edit under way leaves the edit alone.
    if (b_save->isEnabled() || !VL_edit_mode.isEmpty()) return;
    Restore_calendar_focus();
}

void f_calendar::Show_popup(const QPoint& global_pos) {
    // popup returns while the menu is still open, so the item, the list and the focus of this
    // moment are kept for the entry chosen later. The raised number tells this opening from the
    // one before.
    popup_press_ = {true, popup_press_.opening + 1, VL_current_item_nr, VL_current_list, VL_focused_list};
    m_popup->popup(global_pos);
}

void f_calendar::Restore_popup_press() {
    if (!popup_press_.open) return;
    // A copy, because selecting a line below runs handlers that may change the window's state.
    const PopupPress press = popup_press_;
    VL_focused_list = press.focused_list;
    CalendarListBox* box = List_by_name(press.list);
    // Looked up by item number and not by the old row, since a refresh may have moved the line. A
    // press without an item, or an item no longer in the list, gives -1.
    const int row = box && press.item_nr != 0 ? box->Lines()->Row_of_item(press.item_nr) : -1;
    // Nothing moved while the menu was open: the item is current and its line still selected, so
    // selecting it again, which would reload it, is spared.
    if (VL_current_item_nr == press.item_nr && (!box || press.item_nr == 0 || box->ListIndex() == row)) {
        VL_current_list = press.list;
        return;
    }
    if (row < 0) {
        // The line pressed is gone: the entry finds no item to act on.
        VL_current_list = press.list;
        Clear_calendar_edit_frame();
        return;
    }
    // The row is selected already but the current item is another, and setting the same row would
    // raise no signal, so the click's work is called directly.
    if (box->ListIndex() == row) Select_calendar_list_line(press.list);
    else box->setListIndex(row);
    // Selecting the line may have named another focused list, so the one of the press is put back.
    VL_focused_list = press.focused_list;
}

void f_calendar::contextMenuEvent(QContextMenuEvent* event) {
    platform::guarded([&] { Show_popup(event->globalPos()); });
}

bool f_calendar::eventFilter(QObject* watched, QEvent* event) {
    // Dragging goes first and can take an event away from all the handling below. Returning true
    // here or later means that the control does not get the event.
    if (Drag_event(watched, event)) return true;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The window sees every key before its controls (once per key).
        // A key a control left goes on to its parents, and a key may come to a
        // control twice: it was seen already. (The release of a key ends it.)
        auto* ke = static_cast<QKeyEvent*>(event);
        QWidget* widget = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
        // The address alone does not prove it is the same event, since a later one may lie at the
        // same place; key, modifiers and time must agree too. The widget must also contain the one
        // that saw the key first, as it does when a key climbs to its parents.
        const bool seen = event == last_key_.event && ke->key() == last_key_.key &&
                          ke->modifiers() == last_key_.modifiers && ke->timestamp() == last_key_.timestamp &&
                          last_key_.target && widget && widget->isAncestorOf(last_key_.target);
        if (seen) return false;
        last_key_ = {event, ke->key(), ke->modifiers(), ke->timestamp(), widget};
        bool consumed = false;

        platform::guarded([&] {
            GLB_idle_seconds = 0;
            int key = Vb_key_code(ke->key(), ke->modifiers());
            int shift = Vb_shift_state(ke->modifiers());
            // A key without a code here is no command and goes to the control untouched.
            if (key == 0) return;
            // The title field: Ctrl+Shift+T, Tab and Enter.
            if (watched == t_item_title || watched == t_item_content) {
                QWidget* box = static_cast<QWidget*>(watched);
                Insert_date_time(box, key, shift);
                // 84 is T and 3 is Shift with Ctrl. The combination ends here, so neither the
                // field nor the hot keys act on it.
                if (key == 84 && shift == 3) {
                    consumed = true;
                    return;
                }
            }
            // Enter in the title saves a pending edit and is swallowed even when there is none.
            // The content box is left out, since Enter makes a new line there.
            if (watched == t_item_title && shift == 0 && key == kVkReturn) {
                if (b_save->isEnabled()) b_save_Click();
                consumed = true;
                return;
            }
            // Form_KeyDown takes the key by reference and sets it to 0 when it has used it. Any
            // other value lets the steps below and the control itself have the key.
            Form_KeyDown(key, shift);
            if (key == 0) {
                consumed = true;
                return;
            }
            // The day list: Left moves to the month view.
            if (watched == List_calendar && shift == 0 && key == kVkLeft) {
                if (canFocus(monthview)) monthview->setFocus();
                consumed = true;
            }
            // The day strip: the arrows step along its days, Enter or Space
            // chooses the one marked, as its click does.
            if (watched == fra_histo && shift == 0 && Strip_key(key)) consumed = true;
        });
        return consumed;
    }
    case QEvent::KeyRelease:
        // After the release a new press counts as new, even if it should look the same as the last
        // one.
        last_key_ = {};
        return false;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const bool in = event->type() == QEvent::FocusIn;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A popup menu opening and closing moves no focus: the control keeps
        // it, and a list does not select its first line when the menu closes.
        if (reason == Qt::PopupFocusReason) return false;
        // Focus set by code counts as a click as well, so the lists learn of keyboard entry only
        // for Tab and Shift+Tab.
        from_click_ = reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason;
        platform::guarded([&] { Focus_changed(watched, in); });
        // The control needs the focus event itself, for its cursor and frame, so it is not held
        // back.
        return false;
    }
    case QEvent::MouseButtonPress:
        // Mouse presses reach the viewport of the day area and not the month view around it. The
        // time is noted for both buttons; a right press opens the menu and goes no further, so it
        // selects no day.
        if (watched == monthview->dayArea()->viewport()) {
            VL_monthview_press_time = platform::monotonicMs();
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
                platform::guarded([&] { Show_popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()); });
                return true;
            }
        }
        if (watched == fra_edit && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            platform::guarded([&] { Show_popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()); });
            return true;
        }
        // A press outside the open lookup list, in the title, the content or the edit frame,
        // closes it.
        if (List1->isVisible() && (watched == t_item_title || watched == t_item_content || watched == fra_edit))
            List1->hide();
        return false;
    case QEvent::MouseButtonRelease:
        // The viewports get the mouse events of a list, so the release is looked for there and
        // ends the state of a held button.
        if (watched == List_calendar->viewport() || watched == list_today->viewport() ||
            watched == list_expired->viewport())
            VL_list_mouse_down = false;
        return false;
    default:
        return false;
    }
}

bool f_calendar::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab go round the calendar's own controls: from the last
    // to the first and back, never out to the main window or another view.
    QWidget* from = QApplication::focusWidget();
    // When the focus lies outside the calendar, the usual Qt order applies.
    if (!from || !isAncestorOf(from)) return QWidget::focusNextPrevChild(next);
    QWidget* w = from;
    // The focus chain is a ring, so the search ends when it is back at the start; the limit on the
    // steps is a second stop. If no other control can take the focus, it stays where it is.
    for (int step = 0; step < 10000; ++step) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from) break;
        if (!isAncestorOf(w) || w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus) || !canFocus(w)) continue;
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

void f_calendar::keyPressEvent(QKeyEvent* event) {
    // The filter sits on the children and not on the window, so keys that reach the window itself
    // are sent through it here. A key that a child already offered is recognised as seen and goes
    // on to the normal handling without running its command twice.
    if (eventFilter(this, event)) return;
    QWidget::keyPressEvent(event);
}

// Keeps one flag per input field up to date on entering and leaving. Is_input_field_focused uses
// them to leave Delete and Insert to a field, and Restore_calendar_focus uses those of the
// filters. Lists react to entering alone, while the strip and the month view need both.
void f_calendar::Focus_changed(QObject* watched, bool in) {
    if (watched == t_item_title) VL_title_focused = in;
    else if (watched == t_item_content) VL_content_focused = in;
    else if (watched == t_date_exp->edit() || watched == t_date_exp->checkBox()) VL_date_exp_focused = in;
    else if (watched == t_date_rem->edit() || watched == t_date_rem->checkBox()) VL_date_rem_focused = in;
    else if (watched == t_cat) VL_cat_focused = in;
    else if (watched == t_mark) VL_mark_focused = in;
    else if (watched == t_cat_filter) VL_cat_filter_focused = in;
    else if (watched == t_mark_filter) VL_mark_filter_focused = in;
    else if (in && watched == List_calendar) List_GotFocus(QStringLiteral("calendar"), !from_click_);
    else if (in && watched == list_today) List_GotFocus(QStringLiteral("today"), !from_click_);
    else if (in && watched == list_expired) List_GotFocus(QStringLiteral("expired"), !from_click_);
    else if (watched == fra_histo) Strip_focus(in);
    else if (watched == monthview->dayArea()) {
        if (in) monthview_GotFocus();
        else monthview_LostFocus();
    }
}

// Runs the window's key commands and reports a used key by setting KeyCode to 0, which eventFilter
// turns into a consumed event. The first matching branch wins, so the window's own keys come
// before the global hot keys.
void f_calendar::Form_KeyDown(int& KeyCode, int& Shift) {
    const int none = 0;
    if (KeyCode == kVkApps && Shift == none) {
        // Opened from the keyboard there is no mouse position, so the menu appears a third of the
        // way into the window.
        Show_popup(mapToGlobal(QPoint(width() / 3, height() / 3)));
    } else if (KeyCode == kVkF10 && Shift == none && !t_item_title->text().isEmpty()) {
        Zoom_calendar_item();
    } else if (KeyCode == kVkF3 && Shift == none) {
        Find_calendar_item();
    } else if (KeyCode == kVkF1 && Shift == none) {
        Show_help_topic(this, 4);
    } else if (KeyCode == kVkF2 && Shift == none) {
        b_edit_Click();
    } else if (KeyCode == kVkF9 && Shift == none) {
        Set_expired_items_expiry_today();
    } else if (KeyCode == kVkF12 && Shift == none) {
        b_save_Click();
    } else if (KeyCode == kVkF5 && Shift == none) {
        m_select_today_Click();
    } else if (KeyCode == kVkF8 && Shift == none) {
        Set_calendar_item_done();
    } else if (KeyCode == kVkEscape) {
        if (GLB_sound_playing) Stop_sound();
        Cancel_calendar_edit();
    } else if (KeyCode == kVkDelete && Shift == none && !Is_input_field_focused()) {
        Delete_calendar_item();
    } else if (KeyCode == kVkInsert && Shift == none && !Is_input_field_focused()) {
        New_calendar_item();
    } else if ((KeyCode == kVkC || KeyCode == kVkX || KeyCode == kVkV || KeyCode == kVkZ) && Shift == kCtrlMask &&
               Is_input_field_focused()) {
        // KeyCode stays as it is, so copy, cut, paste and undo reach the field instead of a hot
        // key with the same letters.
        return;  // left to the text field
    } else {
        // Mind the order: shift state first, key second. After it KeyCode is not cleared here, so
        // its value at this point decides whether the control still gets the key.
        Handle_global_hot_key(Shift, KeyCode);
        return;
    }
    KeyCode = 0;
}

// ---- Closing -----------------------------------------------------------------------------------------------

bool f_calendar::Form_Unload(bool may_cancel) {
    // Unload closes the frame after this has run, and closeEvent then calls it again. The second
    // call passes here, without a second question or a second save.
    if (unloaded_) return true;
    if (b_save->isEnabled() && !GLB_save_without_asking) {
        const platform::Answer a = [&] {
            // Marks the time the question is open and takes the mark back by itself, also when the
            // message box is left by an exception.
            const QScopedValueRollback<bool> asking(asking_save_, true);
            return platform::msgBox(
                QStringLiteral("Do you want to save record \"") + t_item_title->text() + QStringLiteral("\"?"),
                may_cancel ? platform::Buttons::YesNoCancel : platform::Buttons::YesNo, platform::Icon::Question,
                QStringLiteral("Saving changes"));
        }();
        // Answering No falls past both tests, and the closing goes on without saving.
        if (a == platform::Answer::Cancel && may_cancel) return false;
        if (a == platform::Answer::Yes) {
            b_save_Click();
            // A save that failed keeps the window open with its edit.
            if (b_save->isEnabled() && may_cancel) return false;
        }
    } else if (b_save->isEnabled()) {
        b_save_Click();
    }
    unloaded_ = true;
    // From here on showing, resizing, activation and the change of day are ignored.
    VL_closing = true;
    Timer1->setEnabled(false);
    // Done while the frame still has its place and size, which the next opening restores.
    Salva_posizione_non_tagmap_window();
    GLB_calendar_open = false;
    // Tiling also serves open tag maps, so it is switched off only when none is left.
    if (Count_open_tag_maps() == 0)
        Main_window_face().enable_tile_command(false);
    return true;
}

void f_calendar::Unload() {
    // Closing through the registry (the main window closing, a database
    // switch): Cancel at the question about a pending edit keeps the window
    // open with it, and the closing learns that the window stayed.
    if (!Form_Unload(true)) return;
    Close_frame();
}

void f_calendar::Close_frame() {
    Timer1->setEnabled(false);
    if (frame_) {
        // Closing the frame closes this widget with it, and closeEvent then lets it go because the
        // unloading is done. Without a frame the window is hidden and deleted once control is back
        // in the event loop, so code still running in it stays valid.
        frame_->close();
    } else {
        hide();
        deleteLater();
    }
}

void f_calendar::closeEvent(QCloseEvent* event) {
    bool keep = false;
    // Closing by the window's own button comes here first, so the question about a pending edit is
    // asked on this way too.
    platform::guarded([&] { keep = !Form_Unload(true); });
    if (keep) {
        event->ignore();
        return;
    }
    event->accept();
    // The view is taken off the registry only when the closing is certain, so a window kept open
    // can still be found there.
    Forget_view(this);
    if (!frame_) deleteLater();
}
