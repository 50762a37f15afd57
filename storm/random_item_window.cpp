// The random item window's identity and life cycle: its labels, timers and
// menu, the load that reads the hand-over and shows a first item, the close,
// and its answers to the view protocol.
#include "storm/random_item_window.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenu>

#include <QFileInfo>

#include "frame/messages.h"
#include "storm/random_item_support.h"

using namespace random_item_window;

// Sets up a frameless child window that keeps replacing what it shows, fills it from values handed
// over in GLB_ globals, and takes it down again. Load runs Form_Load, which checks the slot and
// makes the frame, then Load_content, which consumes the hand-over, chooses the first entries and
// starts the timers; until then both timers are off. Closing passes through Form_Unload, which
// sets unloaded_. The load steps test that flag after calls that may have closed the window, and
// Unload and closeEvent test it so that the clean-up is not run twice.
f_random_item::f_random_item() {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("random view"));
    auto makeLabel = [this](const QString& name, double points, bool bold) {
        auto* l = new CachedTextLabel(this);
        l->setObjectName(name);
        // Centred, plain text is part of what CachedTextLabel asks for before it measures a label
        // in one layout; another alignment sends sizeHint back to QLabel's own.
        l->setAlignment(Qt::AlignCenter);
        l->setTextFormat(Qt::PlainText);  // an item's text as typed, never markup
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(points);
        f.setBold(bold);
        l->setFont(f);
        // The labels receive the mouse in place of the window beneath them, so the drag, the quick
        // click and the popup menu all start from this filter.
        l->installEventFilter(this);
        return l;
    };
    lab_collection = makeLabel(QStringLiteral("lab_collection"), 9.75, false);
    lab_cat = makeLabel(QStringLiteral("lab_cat"), 9.75, false);
    lab_item = makeLabel(QStringLiteral("lab_item"), 14.25, true);
    picx = new QLabel(this);
    picx->setObjectName(QStringLiteral("picx"));
    picx->installEventFilter(this);
    picx->hide();
    Timer1 = new platform::FormTimer(this);
    Timer1->setIntervalMs(1000);
    Timer1->setEnabled(false);
    platform::connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    timer_special = new platform::FormTimer(this);
    timer_special->setIntervalMs(1);
    timer_special->setEnabled(false);
    platform::connectGuarded(timer_special, &QTimer::timeout, this, [this] { timer_special_Timer(); });
    Build_menu();
}

// The flag is cleared only while the registry still holds this window in the slot; otherwise the
// slot of a successor would be marked free.
f_random_item::~f_random_item() {
    if (Slot >= 1 && Slot <= kMaxRandomItems && GLB_random_item_forms[Slot] == this) GLB_random_item_in_use[Slot] = false;
}

void f_random_item::Build_menu() {
    m_popup = new QMenu(this);
    auto add = [this](const QString& name, const QString& caption, bool checkable) {
        QAction* a = m_popup->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(checkable);
        return a;
    };
    m_close = add(QStringLiteral("m_close"), QStringLiteral("Close (ESC)"), false);
    m_autochange = add(QStringLiteral("m_autochange"), QStringLiteral("Auto change on/off"), true);
    m_selection_change_on_off = add(QStringLiteral("m_selection_change_on_off"), QStringLiteral("Selection change on/off"), true);
    m_random_item_position_change =
        add(QStringLiteral("m_random_item_position_change"), QStringLiteral("Position change on/off"), true);
    m_color_change = add(QStringLiteral("m_color_change"), QStringLiteral("Colour change on/off"), true);
    m_col_and_cat_visible = add(QStringLiteral("m_col_and_cat_visible"),
                                QStringLiteral("Collection and category visible on/off"), true);
    m_interval_of_random_item_change = add(QStringLiteral("m_interval_of_random_item_change"),
                                           random_item::Change_interval_caption(GLB_change_interval), false);
    m_interval_of_special_effect_modulation =
        add(QStringLiteral("m_interval_of_special_effect_modulation"),
            random_item::Modulation_interval_caption(GLB_modulation_interval), false);
    m_fading = add(QStringLiteral("m_fading"), QStringLiteral("Special fading effect on/off"), true);
    m_special_color_effect =
        add(QStringLiteral("m_special_color_effect"), QStringLiteral("Special color and size effect on/off"), true);
    m_display_next_item = add(QStringLiteral("m_display_next_item"), QStringLiteral("Display next item (ENTER)"), false);
    m_display_previous_item =
        add(QStringLiteral("m_display_previous_item"), QStringLiteral("Display previous item (BACKSPACE)"), false);
    m_view_image = add(QStringLiteral("m_view_image"), QStringLiteral("View image in normal size"), false);
    m_change_selection = add(QStringLiteral("m_change_selection"), QStringLiteral("Change selection"), false);
    m_table_view_of_item = add(QStringLiteral("m_table_view_of_item"), QStringLiteral("Table view of item"), false);
    m_view_image->setVisible(false);

    platform::connectGuarded(m_close, &QAction::triggered, this, [this] { Unload(); });
    platform::connectGuarded(m_autochange, &QAction::triggered, this, [this] { m_autochange_Click(); });
    platform::connectGuarded(m_selection_change_on_off, &QAction::triggered, this,
                             [this] { m_selection_change_on_off_Click(); });
    platform::connectGuarded(m_random_item_position_change, &QAction::triggered, this,
                             [this] { m_random_item_position_change_Click(); });
    platform::connectGuarded(m_color_change, &QAction::triggered, this, [this] { m_color_change_Click(); });
    platform::connectGuarded(m_col_and_cat_visible, &QAction::triggered, this, [this] { m_col_and_cat_visible_Click(); });
    platform::connectGuarded(m_interval_of_random_item_change, &QAction::triggered, this,
                             [this] { m_interval_of_random_item_change_Click(); });
    platform::connectGuarded(m_interval_of_special_effect_modulation, &QAction::triggered, this,
                             [this] { m_interval_of_special_effect_modulation_Click(); });
    platform::connectGuarded(m_fading, &QAction::triggered, this, [this] { m_fading_Click(); });
    platform::connectGuarded(m_special_color_effect, &QAction::triggered, this, [this] { m_special_color_effect_Click(); });
    platform::connectGuarded(m_display_next_item, &QAction::triggered, this, [this] { Random_item_next(); });
    platform::connectGuarded(m_display_previous_item, &QAction::triggered, this, [this] { Random_item_previous(); });
    platform::connectGuarded(m_view_image, &QAction::triggered, this, [this] { m_view_image_Click(); });
    platform::connectGuarded(m_change_selection, &QAction::triggered, this, [this] { m_change_selection_Click(); });
    platform::connectGuarded(m_table_view_of_item, &QAction::triggered, this, [this] { m_table_view_of_item_Click(); });
}

// The widget to move, show and measure, never null: the sub-window while it exists, else the
// window itself. frame_ is a QPointer, so it turns null by itself when the sub-window is
// destroyed.
QWidget* f_random_item::Frame() const {
    if (frame_) return frame_;
    return const_cast<f_random_item*>(this);
}

// Width of the main window's client area in twips; without a main window, that of 800 pixels.
double f_random_item::Main_width() const {
    if (Main_window_face().window()) return tw(Main_window_face().client_area_rect().width());
    return tw(800);
}

double f_random_item::Main_height() const {
    if (Main_window_face().window()) return tw(Main_window_face().client_area_rect().height());
    return tw(600);
}

// An exception can leave Form_Load with the hourglass up and Loading set, so both are reset before
// the error is shown. If the window was already closed by then, the error is dropped without a
// message.
void f_random_item::Load() {
    try {
        Form_Load();
    } catch (const std::exception& e) {
        Set_hourglass(false);
        Loading = false;
        if (unloaded_) return;
        Show_error(e);
        Unload();
    }
}

void f_random_item::Form_Load() {
    // A second call while a load is still running does nothing.
    if (Loading) return;
    Slot = GLB_random_item_new_slot;
    // The range is tested first, because Slot then indexes the registry's array.
    if (Slot < 1 || Slot > kMaxRandomItems || GLB_random_item_forms[Slot] != this) {
        // Only the registry's opener loads a random item window.
        GLB_selected_folder.clear();
        GLB_sql.clear();
        GLB_sql_kind = HandedList::Items;
        // With Slot at 0, Form_Unload leaves the in-use flags and the drag state alone; they may
        // belong to another window.
        Slot = 0;
        Unload();
        return;
    }
    if (!frame_) {
        // Assigns and tests at once: if no frame is made, the window goes on without one, and Show
        // and Close_frame act on the widget itself.
        if ((frame_ = Main_window_face().add_child_window(this, Qt::FramelessWindowHint))) {
            frame_->setAttribute(Qt::WA_ShowWithoutActivating);
            frame_object_ = frame_.data();
            frame_->installEventFilter(this);  // its sizes (random_mouse.cpp)
            Main_window_face().on_child_window_activated(this, [this](QMdiSubWindow* w) {
                if (w && w == frame_object_ && !unloaded_) Form_Activate();
            });
        }
    }
    Load_content();
}

// The load steps from the hand-over up to the first two entries; a change of
// selection runs them again on the window's own slot.
bool f_random_item::Load_content() {
    // Each return below takes the hourglass down again; for an exception during Form_Load, Load
    // does it.
    Set_hourglass(true);
    history_.size = random_item::kHistoryCapacity;
    Loading = true;

    const QString key = GLB_colcat;
    // A key that names a title may refer to stored content with a picture folder of its own. If
    // that folder exists it replaces the one handed over; otherwise GLB_selected_folder stays as
    // it was.
    if (!Title_of_reference(key).isEmpty()) {
        const auto content = Read_random_item_content(Collection_of(key), Category_of(key), Title_of_reference(key));
        if (content) {
            const QString folder = random_item::Picture_folder_of_content(*content);
            if (!folder.isEmpty() && QFileInfo(folder).isDir()) GLB_selected_folder = folder;
        }
    }
    // On a reload these still hold the previous folder's pictures, which must not survive a change
    // to a selection of items.
    Picture_files.clear();
    Picture_shown.clear();
    // A folder takes precedence: the query is checked only without one.
    if (!GLB_selected_folder.isEmpty()) {
        Picture_folder = GLB_selected_folder;
        // Cleared once copied, or the next window to load would take this folder as its own.
        GLB_selected_folder.clear();
        Picture_files = random_item::Picture_files_of(Picture_folder);
        // Runs parallel to Picture_files, with one flag for each file at the same index, all false
        // at first.
        Picture_shown.assign(static_cast<size_t>(Picture_files.size()), false);
    } else {
        QString error;
        // Two hand-overs are refused: no query at all, and a query that lists categories instead
        // of items.
        if (GLB_sql.isEmpty())
            error = QStringLiteral("Error 2000 10 28 23 00");
        else if (GLB_sql_kind == HandedList::Categories)
            error = QStringLiteral("Error 2000 10 28 23 01");
        if (!error.isEmpty()) {
            // The refused query is discarded too, so that a later load does not find it.
            GLB_sql.clear();
            GLB_sql_kind = HandedList::Items;
            Set_hourglass(false);
            Loading = false;
            platform::msgBox(error);
            // During a reload the close is put off to the event loop, so that the calls still
            // running on this window can return first.
            if (reloading_)
                platform::runLater([this] { Unload(); }, this);
            else
                Unload();
            return false;
        }
    }
    // The window keeps its own copies, since the query globals are reset just below for the next
    // opener. GLB_colcat is only read here, not cleared.
    Window_sql = GLB_sql;
    Window_selection = GLB_colcat;
    GLB_sql.clear();
    GLB_sql_kind = HandedList::Items;
    rows_.clear();
    // Marks the row list as not read, so rows of an earlier selection are not taken for the new
    // one's.
    rows_loaded_ = false;
    // The slot counts as in use only from here, after the hand-over has been accepted.
    GLB_random_item_in_use[Slot] = true;

    Colcat_visible = GLB_random_item_colcat_visible != 0;
    // setChecked does not emit triggered, so setting the check marks here and below does not run
    // the menu's click handlers.
    m_col_and_cat_visible->setChecked(Colcat_visible);
    m_special_color_effect->setChecked(GLB_random_item_color_effect != 0);
    m_fading->setChecked(GLB_random_item_fading_effect != 0);
    m_interval_of_random_item_change->setText(random_item::Change_interval_caption(GLB_change_interval));
    m_interval_of_special_effect_modulation->setText(random_item::Modulation_interval_caption(GLB_modulation_interval));
    // If the setting yields no interval, kDefaultChangeMs applies: a change every 3000 ms.
    Timer1->setIntervalMs(random_item::Change_interval_ms(GLB_change_interval).value_or(kDefaultChangeMs));
    // A reload switches all four back on as well, whatever the user had turned off before it.
    Auto_change = Position_change = Colour_change = Selection_change = true;
    m_autochange->setChecked(true);
    m_random_item_position_change->setChecked(true);
    m_color_change->setChecked(true);
    m_selection_change_on_off->setChecked(true);

    Random_item_next();
    if (unloaded_) {
        Set_hourglass(false);
        return false;
    }
    // With nothing to show, the load ends before the steps that start the timers and show the
    // window.
    if (GLB_random_item_empty) {
        Loading = false;
        Set_hourglass(false);
        return false;
    }
    Timer1->setEnabled(true);
    Random_item_choose(true);
    if (unloaded_) {
        Set_hourglass(false);
        return false;
    }
    // Shown only after both choices, so the window does not appear before it has an entry.
    Show();
    // One timer steps both effects, so either setting is enough to start it.
    if (GLB_random_item_fading_effect != 0 || GLB_random_item_color_effect != 0) timer_special->setEnabled(true);
    Loading = false;
    Set_hourglass(false);
    return true;
}

void f_random_item::Show() {
    // A late call must not bring a closed window back.
    if (unloaded_) return;
    // Shown without taking the focus from the window the user types in.
    if (frame_) {
        frame_->show();
        frame_->raise();
    } else {
        show();
        raise();
    }
}

// Form_Unload goes first: it sets unloaded_, so the closeEvent that closing may cause does not
// repeat the clean-up.
void f_random_item::Unload() {
    if (unloaded_) return;
    Form_Unload();
    Close_frame();
}

void f_random_item::Form_Unload() {
    unloaded_ = true;
    if (Slot >= 1 && Slot <= kMaxRandomItems && GLB_random_item_forms[Slot] == this) GLB_random_item_in_use[Slot] = false;
    // A drag of this window ends with it. Slot 0 is excluded because 0 in GLB_random_drag_slot
    // means that no window is being dragged.
    if (GLB_random_drag_slot == Slot && Slot != 0) {
        GLB_random_drag_slot = 0;
        GLB_random_drag = false;
    }
    Auto_change = false;
    Timer1->setEnabled(false);
    timer_special->setEnabled(false);
    Stop_sound();
}

void f_random_item::Close_frame() {
    Timer1->setEnabled(false);
    timer_special->setEnabled(false);
    if (frame_) {
        frame_->close();
    } else {
        hide();
        // Deletion waits for the event loop, as the caller may still be running in a method of
        // this object.
        deleteLater();
    }
}

void f_random_item::closeEvent(QCloseEvent* event) {
    platform::guarded([&] {
        // True when the close did not come through Unload, which would have done this already.
        if (!unloaded_) Form_Unload();
    });
    event->accept();
    if (!frame_) deleteLater();
}

// The entry on display stays as it is; only the stored rows are dropped.
void f_random_item::Rinfresca() {
    // The selection's item numbers are read again at the next change.
    rows_.clear();
    rows_loaded_ = false;
}

// Must name the same actions as run_action, which silently ignores any other.
bool f_random_item::performs(ViewAction action) const {
    return action == ViewAction::Refresh || action == ViewAction::NotePlace;
}

void f_random_item::run_action(ViewAction action) {
    if (action == ViewAction::Refresh) Rinfresca();
    else if (action == ViewAction::NotePlace) Set_previous_center();
}

ViewAttributes f_random_item::attributes() {
    ViewAttributes a;
    a.item_nr = Shown_item_nr;
    a.query.sql = Window_sql;
    a.query.slot = Window_selection.isEmpty() ? 0 : Collection_index(Collection_of(Window_selection));
    return a;
}

// Keeps only the horizontal centre, in whole twips: left 3000 and width 1201 give 3600.5, stored
// as 3601. The frame is measured because the widget's own position is relative to it.
void f_random_item::Set_previous_center() {
    const platform::TwipsRect r = platform::windowTwips(Frame());
    Previous_center = std::round(r.left + r.width / 2);
}

// Records this window as the active one, both when its frame is activated and when one of its
// labels is pressed.
void f_random_item::Form_Activate() {
    GLB_active_form = QStringLiteral("f_random_item");
    GLB_active_slot = Slot;
}
