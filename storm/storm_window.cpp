// The storm window's identity and life cycle: its controls and menus, the
// load that reads the hand-over and fills the window, activation, the close
// request and the unload that stores its place and frees its slot, and its
// answers to the view protocol.
#include "storm/storm_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QMdiSubWindow>
#include <QMenu>

#include "frame/item_running.h"
#include "frame/main_window_face.h"
#include "frame/messages.h"
#include "frame/screen_size.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/module_state.h"
#include "store/collections.h"
#include "store/session.h"
#include "store/utilities.h"
#include "storm/window_support.h"

using namespace storm_window;

namespace storm_module {
void reset() {
    GLB_storm_sound = false;
    GLB_arrange_hint_shown = false;
}
}  // namespace storm_module
// As a static object it hands reset over during static initialisation, without any call from the
// window.
static const platform::ModuleReset stormReset{&storm_module::reset};

// Builds the controls, menus and per-tag arrays but reads no hand-over; that waits for Load.
// Deletion on close is switched off because Close_frame and closeEvent call deleteLater themselves
// when there is no frame.
f_storm::f_storm() {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    layer_ = new TagLayer(this);
    lab0_ = new QLabel(this);
    lab0_->setFont(QFont(QStringLiteral("Arial"), 10));
    lab0_->setTextFormat(Qt::PlainText);
    lab0_->setText(QStringLiteral(" Label "));
    lab0_->adjustSize();
    lab0_->hide();
    // The layer paints it in its colour (QPalette::Window).
    sfondo = new QFrame(layer_);
    sfondo->hide();
    layer_->adopt(sfondo);
    sfondo->installEventFilter(this);
    drag_frame = new QFrame(this);
    drag_frame->setFrameShape(QFrame::Box);
    // Lets mouse events pass through to whatever lies beneath the frame.
    drag_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    drag_frame->hide();
    Timer1 = new platform::FormTimer(this);
    // Only a starting value: Finish_load sets the real motion interval. Both timers stay off until
    // Form_Activate starts them.
    Timer1->setIntervalMs(1);
    Timer_focus = new platform::FormTimer(this);
    Timer_focus->setIntervalMs(storm::kFocusIntervalMs);
    Timer1->setEnabled(false);
    Timer_focus->setEnabled(false);
    platform::connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    platform::connectGuarded(Timer_focus, &QTimer::timeout, this, [this] { Timer_focus_Timer(); });
    // One more than storm_max(), so that storm_max() itself is a valid index.
    const int tag_slots = storm_max() + 1;
    Storm_tag_active.assign(tag_slots, false);
    Storm_tag_focused.assign(tag_slots, false);
    Storm_tag_chosen.assign(tag_slots, false);
    Storm_tag_fixed.assign(tag_slots, false);
    Storm_tag_dx.assign(tag_slots, 0);
    Storm_tag_dy.assign(tag_slots, 0);
    Build_menus();
}

f_storm::~f_storm() = default;

// Fills the two popup menus, each owned by the window. Entries are wired to triggered, which
// setChecked does not emit, so Set_checks and the load can set ticks without running the click
// handlers. On a user's click, Qt has already flipped the tick of a checkable entry when its
// handler runs.
void f_storm::Build_menus() {
    m_popup = new QMenu(QStringLiteral("Popup"), this);
    auto add = [this](QMenu* menu, const QString& caption, bool checkable, void (f_storm::*fn)()) {
        QAction* a = menu->addAction(caption);
        a->setCheckable(checkable);
        platform::connectGuarded(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
        return a;
    };
    m_insert_item = add(m_popup, QStringLiteral("Insert item (INS)"), false, &f_storm::ins_item);
    m_popup->addSeparator();
    m_arrange_sorted = add(m_popup, QStringLiteral("Arrange_sorted (F7)"), false, &f_storm::m_arrange_sorted_Click);
    m_arrange_unsorted =
        add(m_popup, QStringLiteral("Arrange unsorted (F8)"), false, &f_storm::m_arrange_unsorted_Click);
    m_popup->addSeparator();
    m_auto_mode = add(m_popup, QStringLiteral("Auto mode"), true, &f_storm::m_auto_mode_Click);
    m_position_change = add(m_popup, QStringLiteral("Position change"), true, &f_storm::m_position_change_Click);
    m_color_change = add(m_popup, QStringLiteral("Color change"), true, &f_storm::m_color_change_Click);
    m_focus_mode = add(m_popup, QStringLiteral("Focus mode"), true, &f_storm::m_focus_mode_Click);
    m_sound = add(m_popup, QStringLiteral("Sound on/off"), true, &f_storm::m_sound_Click);
    m_use_pictures =
        add(m_popup, QStringLiteral("Use pictures if available on/off"), true, &f_storm::m_use_pictures_Click);
    // Form_Load replaces this caption once the stored size is known.
    m_change_picture_size = add(m_popup, QStringLiteral("Change of picture size (now .... pixels)"), false,
                                &f_storm::m_change_picture_size_Click);
    m_change_back_color =
        add(m_popup, QStringLiteral("Change background color"), false, &f_storm::m_change_back_color_Click);
    m_transparent_tags =
        add(m_popup, QStringLiteral("Transparent tags on/off"), true, &f_storm::m_transparent_tags_Click);
    m_find_item = add(m_popup, QStringLiteral("Find item (F3)"), false, &f_storm::Find_tag);
    m_show_content =
        add(m_popup, QStringLiteral("Show content if available on/off (*)"), true, &f_storm::m_show_content_Click);
    m_exit = add(m_popup, QStringLiteral("Exit"), false, &f_storm::m_exit_Click);

    m_popup_tag = new QMenu(QStringLiteral("popup_tag"), this);
    m_insert_map = add(m_popup_tag, QStringLiteral("Insert item (INS)"), false, &f_storm::ins_item);
    m_rename_tag = add(m_popup_tag, QStringLiteral("Rename tag"), false, &f_storm::m_rename_tag_Click);
    m_del_tag = add(m_popup_tag, QStringLiteral("Delete tag"), false, &f_storm::m_del_tag_Click);
    m_table_view_of_tag =
        add(m_popup_tag, QStringLiteral("Table view of tag"), false, &f_storm::m_table_view_of_tag_Click);
    m_map_view_of_tag = add(m_popup_tag, QStringLiteral("Map view of tag"), false, &f_storm::m_map_view_of_tag_Click);
    m_sticky_note_of_tag =
        add(m_popup_tag, QStringLiteral("Sticky note of tag"), false, &f_storm::m_sticky_note_of_tag_Click);
    // Added without the helper because its handler takes an argument; the index is read at the
    // click, not when the menu is built.
    m_show_image = m_popup_tag->addAction(QStringLiteral("Show image in normal size (double click)"));
    platform::connectGuarded(m_show_image, &QAction::triggered, this,
                             [this] { Show_picture_of_tag(Storm_current_index); });
}

// The widget whose place and size stand for the window: the child frame if there is one, otherwise
// the window itself. The const_cast lets const methods such as Window_width use it.
QWidget* f_storm::Frame() const {
    if (frame_) return frame_;
    return const_cast<f_storm*>(this);
}

// Measured on Frame() and in twips, the unit the storm rules calculate in.
double f_storm::Window_width() const {
    return platform::windowTwips(Frame()).width;
}

double f_storm::Window_height() const {
    return platform::windowTwips(Frame()).height;
}

void f_storm::Set_checks() {
    m_color_change->setChecked(Storm_color_change);
    m_focus_mode->setChecked(Storm_focus_mode);
    m_position_change->setChecked(Storm_position_change);
    // The menu shows the opposite of the flag: a ticked "Auto mode" means not paused.
    m_auto_mode->setChecked(!Storm_paused);
}

// Runs Form_Load and turns a standard exception into a message and an unload. The hourglass and
// the loading flag are reset first, since Finish_load may not have been reached to do it.
void f_storm::Load() {
    try {
        Form_Load();
    } catch (const std::exception& e) {
        Set_hourglass(false);
        Storm_loading = false;
        // A window that was already unloaded during the load gets neither a message nor a second
        // unload.
        if (unloaded_) return;
        Show_error(e);
        Unload();
    }
}

// Takes the query, title, collection and folder from the globals and clears them, so that the next
// window opened does not inherit them. Without a folder the tags are loaded at once and
// Finish_load follows directly; with a folder this method returns while the pictures are still to
// come, and the hourglass and Storm_loading stay on until the load is finished.
void f_storm::Form_Load() {
    Storm_loading = true;
    Storm_query.sql = GLB_sql;
    Storm_query.kind = GLB_sql_kind;
    GLB_sql.clear();
    GLB_sql_kind = HandedList::Items;
    Storm_title = GLB_view_title;
    GLB_view_title.clear();
    Back_color = std::lround(GLB_random_map_back_color);
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, platform::colorFromPacked(Back_color));
        setPalette(p);
        setAutoFillBackground(true);
    }
    // Both 0 and an out-of-range slot become the all-collections slot before the value is used as
    // an index into GLB_coll_name.
    Storm_query.slot = GLB_collection_idx != 0 ? GLB_collection_idx : kAllCollectionsSlot;
    if (Storm_query.slot < 1 || Storm_query.slot > kCollectionSlots) Storm_query.slot = kAllCollectionsSlot;
    Storm_collection = GLB_coll_name[Storm_query.slot];
    GLB_collection_idx = 0;
    const QString folder = GLB_selected_folder;

    Storm_slot = GLB_random_map_new_slot;
    // The opener must have entered this window in GLB_random_map_forms before the load. The range
    // is tested first, as the slot indexes that array.
    if (Storm_slot < 1 || Storm_slot > kMaxRandomMaps || GLB_random_map_forms[Storm_slot] != this) {
        // Only the registry's opener loads a storm window.
        GLB_selected_folder.clear();
        Storm_slot = 0;
        // Set before Close_frame so that closeEvent skips Form_Unload: this window owns no slot to
        // free and has no place worth saving.
        unloaded_ = true;
        Close_frame();
        return;
    }
    GLB_random_map_in_use[Storm_slot] = true;

    if (!frame_) {
        // Without a child window from the main window, frame_ stays null and the storm runs as a
        // window of its own; activation then arrives through event().
        if ((frame_ = Main_window_face().add_child_window(this))) {
            Main_window_face().on_child_window_activated(this, [this](QMdiSubWindow* w) {
                if (w && w == frame_ && !unloaded_) Form_Activate();
            });
        }
    }

    m_transparent_tags->setChecked(GLB_random_map_transparent != 0);
    // The icon is decoration, so a failure to set it does not stop the load.
    try {
        Set_collection_icon(Storm_query.slot, Frame());
    } catch (...) {
    }
    m_use_pictures->setChecked(Get_general_param(QStringLiteral("use_pictures")).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0);
    Storm_picture_size_text = storm::Valid_picture_size_text(Get_general_param(QStringLiteral("random_map_picture_size")));
    Storm_picture_size = storm::Picture_size_of(Storm_picture_size_text);
    m_change_picture_size->setText(QStringLiteral("Change picture size (now %1 pixels)").arg(Storm_picture_size));
    Set_hourglass(true);
    // Every window starts with all modes on and not paused; Set_checks then copies this to the
    // menu.
    Storm_position_change = true;
    Storm_color_change = true;
    Storm_focus_mode = true;
    Storm_paused = false;
    Set_checks();
    // Gives the window the whole usable screen first; the restoring step comes after, so it can
    // replace this.
    platform::setWindowTwips(Frame(), {0, 0, double(Usable_screen_width()), double(Usable_screen_height())});
    Storm_restore_position();
    {
        QFont f = lab0_->font();
        f.setPointSizeF(Base_font_size());
        lab0_->setFont(f);
        lab0_->adjustSize();
    }
    if (folder.isEmpty()) {
        // When no tags could be loaded the window closes here, and the hourglass has to be taken
        // back because Finish_load will not run.
        if (!Storm_load_tags()) {
            Set_hourglass(false);
            Storm_loading = false;
            Unload();
            return;
        }
        Finish_load();
    } else {
        // The pictures come one per turn of the event loop; the load ends after the last.
        Storm_load_pictures();
        // The loader is passed no folder, so the global is left standing until its call returns.
        GLB_selected_folder.clear();
    }
}

// Second half of the load, shared by tags and pictures. With pictures it comes after turns of the
// event loop in which the window may have been closed, hence the first test.
void f_storm::Finish_load() {
    if (unloaded_) return;
    Set_checks();
    Storm_focused_index = 0;
    Storm_drag_tag = 0;
    lab0_->hide();
    Timer1->setIntervalMs(storm::kMotionIntervalMs);
    Timer1->setEnabled(Timer1->enabled());
    Fit_form_in_main_window(Frame());
    Show();
    Storm_loading = false;
    // Pictures are arranged after the window is shown and the loading flag cleared. The unload
    // test is then repeated before the tags are touched again.
    if (Storm_picture_mode) m_arrange_unsorted_Click();
    if (unloaded_) return;
    if (Storm_focus_mode) Storm_focus_tag(1);
    Set_hourglass(false);
    Write_trace(QStringLiteral("f_storm form_load ") + windowTitle() + QStringLiteral(" tags=") +
                QString::number(Storm_tag_count));
    // Called directly, so the timers start even if showing the window brought no activation event.
    Form_Activate();
}

void f_storm::Show() {
    if (unloaded_) return;
    platform::showAndActivate(this, frame_);
    // The tags take no focus themselves, so the window must hold it to receive the keys.
    setFocus(Qt::OtherFocusReason);
}

bool f_storm::event(QEvent* e) {
    // With a frame, the callback set in Form_Load reports activation instead, so Form_Activate is
    // not run from both.
    if (e->type() == QEvent::WindowActivate && !frame_) platform::guarded([&] { Form_Activate(); });
    return QWidget::event(e);
}

// Reports the window as the active view and starts the timers its modes need; one timer serves
// both colour and position changes. Before a slot is assigned or after the unload it does nothing.
void f_storm::Form_Activate() {
    if (Storm_slot == 0 || unloaded_) return;
    View_activated(ViewKind::RandomMap, Storm_slot);
    if (Storm_closing) {
        // Deferred to a later turn so that the activation under way ends before the window is
        // taken down.
        platform::runLater([this] { Unload(); }, this);
        return;
    }
    if (Storm_color_change || Storm_position_change) Timer1->setEnabled(true);
    if (Storm_focus_mode) Timer_focus->setEnabled(true);
}

// First step of closing: raises the flags and stops the timers, but frees nothing and cannot
// refuse. Form_Unload follows it.
void f_storm::Form_QueryUnload() {
    Storm_closing = true;
    Storm_paused = true;
    Timer1->setEnabled(false);
    Timer_focus->setEnabled(false);
}

// Does the clean-up once. unloaded_ is set before anything else, so a nested call or a later
// closeEvent returns at once. The place is saved here because the frame still exists; Close_frame
// comes afterwards.
void f_storm::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    Storm_closing = true;
    Stop_sound();
    if (GLB_storm_sound) {
        GLB_storm_sound = false;
        m_sound->setChecked(false);
        Storm_sound_on = false;
    }
    Timer_focus->setEnabled(false);
    Timer1->setEnabled(false);
    // A layout or a picture loading under way ends here.
    if (pictures_) Set_hourglass(false);
    pictures_.reset();
    End_arrangement();
    Write_trace(QStringLiteral("f_storm form_unload ") + windowTitle() + QStringLiteral(" tags=") +
                QString::number(Storm_tag_count));
    try {
        Storm_save_position();
    } catch (const std::exception&) {
        // A closed session stores nothing.
    }
    // Frees the slot only while the table still names this window, so a slot held by another one
    // is left alone.
    if (Storm_slot >= 1 && Storm_slot <= kMaxRandomMaps && GLB_random_map_forms[Storm_slot] == this)
        GLB_random_map_in_use[Storm_slot] = false;
    if (GLB_mdi_loaded) {
        if (QWidget* main = Main_window_face().window()) main->update();
        Autosize_main_window_if_enabled();
    }
}

// Closing from code: the clean-up comes first, then the close. The closeEvent this causes finds
// unloaded_ set and does not repeat it.
void f_storm::Unload() {
    Form_QueryUnload();
    Form_Unload();
    Close_frame();
}

void f_storm::Close_frame() {
    Timer1->setEnabled(false);
    Timer_focus->setEnabled(false);
    if (frame_) {
        frame_->close();
    } else {
        hide();
        // Deletion waits for the event loop, so methods of this window still on the call stack can
        // return.
        deleteLater();
    }
}

// Covers closes that did not come through Unload, such as the title bar's button, by running the
// same two steps.
void f_storm::closeEvent(QCloseEvent* event) {
    platform::guarded([&] {
        if (!unloaded_) {
            Form_QueryUnload();
            Form_Unload();
        }
    });
    // Outside the guarded block, so the close is accepted whichever path was taken in it.
    event->accept();
    if (!frame_) deleteLater();
}

void f_storm::m_exit_Click() {
    // Run later so that the menu's own handler returns before its window goes away.
    platform::runLater([this] { Unload_view(this); }, this);
}

// Answers with copies of the item number, query and title; the query's slot is the one Form_Load
// has already brought into range.
ViewAttributes f_storm::attributes() {
    ViewAttributes a;
    a.item_nr = Storm_item_nr;
    a.query = Storm_query;
    a.map_text = Storm_title;
    return a;
}
