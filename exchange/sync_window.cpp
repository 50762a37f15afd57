/*
 * Presents the settings for synchronising the open database with a foreign one: the collections to
 * include, four import, export and overwrite options, and the foreign path. Form_Load places the
 * window, reads the options and path from the general parameters, and lays out the rows;
 * Form_Activate later reads the collection ticks. A click on a box is stored at once, and
 * Form_Unload writes the whole state and the window position again. The flags loading_, running_
 * and unloaded_ decide which of these steps may act. While running_ is set, the ticks are not
 * reloaded and the window refuses to close.
 */
#include "exchange/sync_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/hot_keys.h"
#include "frame/main_window_face.h"
#include "frame/messages.h"
#include "frame/progress_aside.h"
#include "frame/screen_geometry.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/jet_sql.h"
#include "platform/services.h"
#include "startup/opening.h"
#include "startup/preferences.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {

// Added to a control's height to get the distance to the next one: include rows advance by 195 +
// 45 = 240 twips, option boxes by 255 + 45 = 300.
constexpr double kRowPitchGap = 45;
constexpr double kNameHeight = 195;
constexpr double kIconLimit = 240;

// The slot is padded to two digits, so slot 7 gives "coll07_sync" and slot 12 gives "coll12_sync".
// These keys hold stored settings, so changing the format would orphan the saved ticks.
QString slotKey(int slot) { return QStringLiteral("coll%1_sync").arg(slot, 2, 10, QLatin1Char('0')); }

// A box takes the numeric value of its text: 1 ticks it, anything else clears it.
bool storedTick(const QString& key) { return platform::jetVal(Get_general_param(key)) == 1; }

// The order must match the arrays of option boxes in the constructor, Form_Load and
// Save_sync_options, because key and box are paired by index alone.
const char* const kOptionKeys[] = {"sync_import", "sync_export", "sync_overwrite_local", "sync_overwrite_foreign"};

}  // namespace

// Compares by resolved path first, then by file identity. An empty path never matches, and neither
// does a path that stat cannot read unless the first test already succeeded.
bool Same_database_file(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so without the emptiness test two
    // absent files would count as the same one.
    if (!ca.isEmpty() && ca == cb) return true;
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    // Device and inode together identify a file, which catches two hard links whose canonical
    // paths differ.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

f_sync::f_sync() {
    setObjectName(QStringLiteral("f_sync"));
    setWindowTitle(QStringLiteral("Synchronization"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto bold = [](QLabel* l) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    lab_col_collection = bold(new QLabel(QStringLiteral("Collection"), this));
    lab_col_visible = bold(new QLabel(QStringLiteral("include"), this));
    lab_toolbar_icons = bold(new QLabel(QStringLiteral("Options"), this));
    // Index 0 is a template row that stays hidden; real slots run from 1 to kSyncSlots, so the
    // arrays need kSyncSlots + 1 entries. The rows start explicitly hidden, and
    // Layout_sync_collection_rows shows the ones that apply.
    for (int k = 0; k <= kSyncSlots; ++k) {
        icona[k] = new QLabel(this);
        lab_collection[k] = new QLabel(QStringLiteral("Collection x"), this);
        check_included[k] = new QCheckBox(this);
        const QString n = QString::number(k);
        icona[k]->setObjectName(QStringLiteral("icona_") + n);
        lab_collection[k]->setObjectName(QStringLiteral("lab_collection_") + n);
        check_included[k]->setObjectName(QStringLiteral("check_included_") + n);
        icona[k]->hide();
        lab_collection[k]->hide();
        check_included[k]->hide();
    }
    c_import = new QCheckBox(QStringLiteral("import new items from foreign to local database"), this);
    c_export = new QCheckBox(QStringLiteral("export new items from local to foreign database"), this);
    c_overwrite_local = new QCheckBox(QStringLiteral("overwrite local items with foreign items having same title"), this);
    c_overwrite_foreign =
        new QCheckBox(QStringLiteral("overwrite foreign items with local items having same title"), this);
    lab_foreign_database = new QLabel(QStringLiteral("foreign database"), this);
    lab_foreign_database->setWordWrap(true);
    lab_path_foreign_database = new QLabel(this);
    lab_path_foreign_database->setObjectName(QStringLiteral("lab_path_foreign_database"));
    lab_path_foreign_database->setWordWrap(true);
    b_change = new QPushButton(QStringLiteral("Change "), this);
    lab_status_bar = new QLabel(this);
    b_execute = new QPushButton(QStringLiteral("Synchronize"), this);
    b_close = new QPushButton(QStringLiteral("Close"), this);
    c_import->setObjectName(QStringLiteral("c_import"));
    c_export->setObjectName(QStringLiteral("c_export"));
    c_overwrite_local->setObjectName(QStringLiteral("c_overwrite_local"));
    c_overwrite_foreign->setObjectName(QStringLiteral("c_overwrite_foreign"));
    b_change->setObjectName(QStringLiteral("b_change"));
    b_execute->setObjectName(QStringLiteral("b_execute"));
    b_close->setObjectName(QStringLiteral("b_close"));

    // The design places; the rows and buttons are laid out at load.
    Place(lab_toolbar_icons, 3630, 100, 1500, 195);
    Place(lab_foreign_database, 2520, 1755, 840, 495);
    Place(lab_path_foreign_database, 3360, 1755, 5655, 375);
    Place(b_change, 9120, 1755, 735, 375);
    Place(lab_status_bar, 2520, 2280, 7335, 255);
    for (QCheckBox* box : {c_import, c_export, c_overwrite_local, c_overwrite_foreign}) Place(box, 3720, 0, 6200, 255);

    platform::connectGuarded(b_execute, &QPushButton::clicked, this, [this] { Esegui(); });
    platform::connectGuarded(b_change, &QPushButton::clicked, this, [this] { Choose_foreign_database(); });
    platform::connectGuarded(b_close, &QPushButton::clicked, this, [this] {
        // Unloading can delete the window, so it waits until the click has been fully handled. The
        // QPointer turns null if the window has gone by then, and the call does nothing.
        platform::runLater([self = QPointer<f_sync>(this)] {
            if (self) Unload_view(self.data());
        });
    });
    QCheckBox* const options[] = {c_import, c_export, c_overwrite_local, c_overwrite_foreign};
    for (int i = 0; i < 4; ++i) {
        QCheckBox* box = options[i];
        const QString key = QString::fromLatin1(kOptionKeys[i]);
        // The clicked signal comes from the user and not from setChecked, so restoring ticks in
        // Form_Load or Form_Activate does not write them back to the parameters.
        platform::connectGuarded(box, &QCheckBox::clicked, this, [this, box, key] { Store_option(box, key); });
    }
    for (int k = 1; k <= kSyncSlots; ++k)
        platform::connectGuarded(check_included[k], &QCheckBox::clicked, this, [this, k] { Store_include_box(k); });
    // The window sees the keys before its controls.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

f_sync::~f_sync() = default;

QWidget* f_sync::window() { return Frame(); }

// Gives the widget that carries position, size and icon: the MDI frame when there is one,
// otherwise this window itself. Code that moves or shows the window should go through it so both
// cases work.
QWidget* f_sync::Frame() { return frame_ ? static_cast<QWidget*>(frame_.data()) : static_cast<QWidget*>(this); }

void f_sync::Place(QWidget* control, double left, double top, double width, double height) {
    control->setGeometry(platform::twipsToPixels(left), platform::twipsToPixels(top), platform::twipsToPixels(width),
                         platform::twipsToPixels(height));
}

void f_sync::Load() { Form_Load(); }

// The order matters: the frame must exist before position and icon are set, and the position must
// be restored before the rows are laid out, since the layout keeps left and top and replaces the
// size. The file dialog comes last, when the window is shown and loading_ is cleared.
void f_sync::Form_Load() {
    loading_ = true;
    // The frame and its activation callback are set up together, so loading again with a live
    // frame does not register the callback twice.
    if (!frame_) {
        if ((frame_ = Main_window_face().add_child_window(this, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint))) {
            Main_window_face().on_child_window_activated(this, [this](QMdiSubWindow* w) {
                // The callback receives whichever subwindow became active, possibly null, so it is
                // compared with this frame. After unloading, an activation must not refresh the
                // ticks any more.
                if (w && w == frame_ && !unloaded_) Form_Activate();
            });
        }
    }
    // Icon and caption.
    Frame()->setWindowIcon(Main_window_face().picture(0));
    setWindowTitle(QStringLiteral("Synchronizing local database with foreign database"));
    if (frame_) frame_->setWindowTitle(windowTitle());
    Restore_sync_position();
    QCheckBox* options[] = {c_import, c_export, c_overwrite_local, c_overwrite_foreign};
    for (int i = 0; i < 4; ++i) {
        const QString key = QString::fromLatin1(kOptionKeys[i]);
        // An option with no stored value is written as "1", so a database that has never used this
        // window starts with the four options ticked.
        if (Get_general_param(key).isEmpty()) Set_general_param(key, QStringLiteral("1"));
    }
    for (int i = 0; i < 4; ++i) options[i]->setChecked(storedTick(QString::fromLatin1(kOptionKeys[i])));
    VL_foreign_database = Get_general_param(QStringLiteral("sync_foreign_database"));
    lab_path_foreign_database->setText(VL_foreign_database);
    Layout_sync_collection_rows();
    Frame()->show();
    Fit_form_in_main_window(Frame());
    // The keyboard starts on "Synchronize" (space runs it).
    b_execute->setFocus(Qt::OtherFocusReason);
    loading_ = false;
    Write_trace(QStringLiteral("f_sync form_load end"));
    if (VL_foreign_database.isEmpty()) Choose_foreign_database();
}

void f_sync::Show() {
    if (unloaded_) return;
    Frame()->show();
    Frame()->raise();
    if (frame_) {
        Main_window_face().bring_to_front(frame_);
    } else {
        activateWindow();
    }
}

// Uses the stored top and left, or centres the window when none are stored. With a main height of
// 12000 and a window height of 5000, the default top is (12000 - 500 - 5000) / 2 = 3250. The
// height set here is provisional, as the row layout computes the final one.
void f_sync::Restore_sync_position() {
    QWidget* main = Main_window_face().window();
    const double main_height = main ? Form_height(main) : Usable_screen_height();
    const double main_width = main ? Form_width(main) : Usable_screen_width();
    auto read = [](const char* key, double if_empty) {
        const QString v = Get_general_param(QString::fromLatin1(key));
        if (v.isEmpty()) return if_empty;
        const double n = platform::jetVal(v);
        // A stored coordinate of 45000 twips or more is replaced by 0, which brings the window
        // back to the edge; negative values pass unchanged.
        return n < 45000 ? n : 0.0;
    };
    const double width = kDesignWidth + GLB_frame_width;
    const double height = kDesignHeight + GLB_frame_height;
    const double top = read("f_sync_top", (main_height - 500 - height) / 2);
    const double left = read("f_sync_left", (main_width - width) / 2);
    platform::setWindowTwips(Frame(), {left, top, width, height});
}

// Stacks the collections that apply in the left column, the options beside them and the buttons
// below, then sizes the window to fit. Measures are in twips, and each row top is derived from the
// one before it.
void f_sync::Layout_sync_collection_rows() {
    // Headings and the templates.
    const double icon_left = 200;
    const double name_left = icon_left + 345;
    const double heading_top = 100;
    Place(lab_col_collection, name_left, heading_top, 1100, kNameHeight);
    Place(lab_col_visible, 1700, heading_top, 900, kNameHeight);
    const double box_left = 1700 + 180;
    double name_top[kSyncSlots + 1];
    name_top[0] = heading_top + 30;
    Place(lab_collection[0], name_left, name_top[0], 1300, kNameHeight);
    Place(icona[0], icon_left, name_top[0], 345, 285);
    lab_collection[0]->hide();
    icona[0]->hide();
    check_included[0]->hide();

    for (int i = 1; i <= kSyncSlots; ++i) {
        // A row is left out when its collection is unavailable, or when it is marked in
        // GLB_coll_mind_mgt while GLB_mind_mgt is off.
        const bool hidden = (GLB_coll_mind_mgt[i] && !GLB_mind_mgt) || !GLB_coll_available[i];
        lab_collection[i]->setText(GLB_coll_name[i]);
        if (hidden) {
            // A hidden row repeats the previous top and so takes no space. With slot 1 shown, slot
            // 2 hidden and slot 3 shown, the tops are 370, 370 and 610.
            name_top[i] = name_top[i - 1];
            icona[i]->hide();
            lab_collection[i]->hide();
            check_included[i]->hide();
        } else {
            name_top[i] = name_top[i - 1] + kNameHeight + kRowPitchGap;
            QIcon icon;
            icon = Main_window_face().picture(i);
            const int side = platform::twipsToPixels(kIconLimit);
            icona[i]->setPixmap(icon.pixmap(side, side));
            icona[i]->setScaledContents(true);
            icona[i]->show();
            lab_collection[i]->show();
            check_included[i]->show();
            // A collection that is not visible takes no part in a run: its box cannot be ticked.
            check_included[i]->setEnabled(GLB_coll_visible[i]);
            // Clearing the box changes the display alone; the stored tick survives and applies
            // again once the collection is visible.
            if (!GLB_coll_visible[i]) check_included[i]->setChecked(false);
        }
        Place(lab_collection[i], name_left, name_top[i], box_left - name_left - 15, kNameHeight);
        Place(icona[i], icon_left, name_top[i], kIconLimit, kIconLimit);
        Place(check_included[i], box_left, name_top[i], 255, 255);
    }
    // The options, the foreign database and the buttons.
    double top = name_top[1];
    for (QCheckBox* box : {c_import, c_export, c_overwrite_local, c_overwrite_foreign}) {
        Place(box, 3720, top, 6200, 255);
        top += 255 + kRowPitchGap;
    }
    // Hidden rows carry the last top forward, so entry 41 holds the top of the lowest row shown
    // among slots 1 to 41. With ten rows shown it is 130 + 10 * 240 = 2530, which puts the buttons
    // at 2530 + 195 + 200 = 2925.
    const double buttons_top = name_top[41] + kNameHeight + 200;
    Place(b_close, 7440, buttons_top, 1935, 375);
    Place(b_execute, 2880, buttons_top, 1935, 375);
    // The frame height is subtracted here for the inner area and added back for the outer window.
    // Buttons at 2925 give an outer height of 3850 plus GLB_frame_extra_height.
    const double inside_height = buttons_top + 375 + 550 - GLB_frame_height;
    QWidget* frame = Frame();
    platform::TwipsRect r = platform::windowTwips(frame);
    r.width = kDesignWidth + GLB_frame_width;
    r.height = inside_height + GLB_frame_height + GLB_frame_extra_height;
    platform::setWindowTwips(frame, r);
    setFixedSize(platform::twipsToPixels(kDesignWidth), platform::twipsToPixels(inside_height));
    Set_tab_order();
}

// Tab goes through the controls as they stand on the screen: left to right
// along each row, the rows from the top down (an include box, then the
// option beside it). The rows of the two columns do not line up: each step
// takes the first control that no other one left reads before.
void f_sync::Set_tab_order() {
    std::vector<QWidget*> left;
    // isHidden reports an explicit hide rather than whether the control is on screen, so the test
    // also works before the window is first shown, when Form_Load runs the layout.
    for (int k = 1; k <= kSyncSlots; ++k)
        if (!check_included[k]->isHidden()) left.push_back(check_included[k]);
    for (QWidget* c : std::initializer_list<QWidget*>{c_import, c_export, c_overwrite_local, c_overwrite_foreign,
                                                      b_change, b_execute, b_close})
        left.push_back(c);
    const auto reads_before = [](const QWidget* a, const QWidget* b) {
        const QRect ra = a->geometry(), rb = b->geometry();
        // Two controls share a row when their vertical extents overlap at all. With the first
        // three rows shown, include box 3 (850 to 1105) overlaps the second option (670 to 925),
        // so the box comes first by its smaller left although it starts lower. Include boxes share
        // one left edge and are taller than their pitch, so for them the top breaks the tie.
        const bool same_row = ra.top() <= rb.bottom() && rb.top() <= ra.bottom();
        return same_row ? ra.left() < rb.left() || (ra.left() == rb.left() && ra.top() < rb.top())
                        : ra.top() < rb.top();
    };
    QWidget* previous = nullptr;
    while (!left.empty()) {
        auto next = std::find_if(left.begin(), left.end(), [&](const QWidget* c) {
            return std::none_of(left.begin(), left.end(), [&](const QWidget* o) { return o != c && reads_before(o, c); });
        });
        if (next == left.end()) next = left.begin();  // (rows that overlap in a ring: the one made first)
        // setTabOrder links one pair at a time, so the chain must be built from first to last,
        // with each control becoming the predecessor of the next.
        if (previous) QWidget::setTabOrder(previous, *next);
        previous = *next;
        left.erase(next);
    }
}

// Reloads the include ticks on activation, with an unset slot defaulting to "1". A collection that
// is not visible shows unticked whatever is stored. Nothing is reloaded without an open database
// or during a run, when the ticks must not change under it.
void f_sync::Form_Activate() {
    View_activated(ViewKind::Sync, 0);
    if (!GLB_db || running_) return;
    for (int k = 1; k <= kSyncSlots; ++k) {
        if (check_included[k]->isHidden()) continue;
        const QString key = slotKey(k);
        if (Get_general_param(key).isEmpty()) Set_general_param(key, QStringLiteral("1"));
        check_included[k]->setChecked(GLB_coll_visible[k] && storedTick(key));
    }
}

void f_sync::Store_include_box(int slot) {
    if (loading_ || check_included[slot]->isHidden()) return;
    Set_general_param(slotKey(slot), check_included[slot]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void f_sync::Store_option(QCheckBox* box, const QString& key) {
    if (loading_) return;
    Set_general_param(key, box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// Writes the whole state in one pass. The foreign path is stored here and not in
// Choose_foreign_database, which changes just the member and the label.
void f_sync::Save_sync_options() {
    for (int k = 1; k <= kSyncSlots; ++k)
        if (!check_included[k]->isHidden() && check_included[k]->isEnabled())
            Set_general_param(slotKey(k), check_included[k]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    QCheckBox* options[] = {c_import, c_export, c_overwrite_local, c_overwrite_foreign};
    for (int i = 0; i < 4; ++i)
        Set_general_param(QString::fromLatin1(kOptionKeys[i]),
                          options[i]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    Set_general_param(QStringLiteral("sync_foreign_database"), VL_foreign_database);
}

void f_sync::Salva_posizione_non_tagmap_window() {
    const platform::TwipsRect r = platform::windowTwips(Frame());
    Set_general_param(QStringLiteral("f_sync_top"), QString::number(std::llround(r.top)));
    Set_general_param(QStringLiteral("f_sync_left"), QString::number(std::llround(r.left)));
}

// Asks until the user picks a file other than the open database or gives up. An empty answer also
// drops the earlier path; once that is saved, the next Form_Load opens this dialog again.
void f_sync::Choose_foreign_database() {
    for (;;) {
        const QString start = Parent_dir_of_path(GLB_db_path);
        VL_foreign_database = platform::dialogs().openFile(
            QStringLiteral("Select the foreign database to synchronize with"), start, kDatabaseFileFilter);
        if (VL_foreign_database.isEmpty()) {
            lab_path_foreign_database->clear();
            return;
        }
        // The identity test catches links and alternative spellings of a path, but fails if a file
        // cannot be examined. The text comparison still rejects the open database then, even when
        // only the letter case differs.
        if (Same_database_file(VL_foreign_database, GLB_db_path) ||
            VL_foreign_database.compare(GLB_db_path, Qt::CaseInsensitive) == 0) {
            platform::msgBox(QStringLiteral("You have selected the current datbase, choose another one."));
            continue;
        }
        lab_path_foreign_database->setText(VL_foreign_database);
        return;
    }
}

// Both arguments are references, so the hot key handler can change them and the callers read the
// code back. Escape asks for an unload, except during a run, and is then still passed to that
// handler.
void f_sync::Form_KeyDown(int& key_code, int& shift) {
    if (key_code == kVkEscape && !running_) {
        platform::runLater([self = QPointer<f_sync>(this)] {
            if (self) Unload_view(self.data());
        });
    }
    Handle_global_hot_key(shift, key_code);
}

bool f_sync::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        int code = Vb_key_code(key->key(), key->modifiers());
        int shift = Vb_shift_state(key->modifiers());
        platform::guarded([&] { Form_KeyDown(code, shift); });
        // A code of 0 after Form_KeyDown means the key is used up: returning true keeps it from
        // the focused control. Other keys go on to the control as usual.
        if (code == 0) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void f_sync::keyPressEvent(QKeyEvent* event) {
    int code = Vb_key_code(event->key(), event->modifiers());
    int shift = Vb_shift_state(event->modifiers());
    platform::guarded([&] { Form_KeyDown(code, shift); });
    // Accepting the event stops Qt from offering the key to the parent widget.
    event->accept();
}

// Saves at most once per window. Unload calls this and then closes the frame, which can reach
// closeEvent and call it again; unloaded_ is set before the saving so that the second call returns
// at once.
void f_sync::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    Write_trace(QStringLiteral("f_sync form_unload"));
    platform::guarded([this] {
        if (!GLB_db) return;
        Save_sync_options();
        Salva_posizione_non_tagmap_window();
    });
}

void f_sync::Unload() {
    // A running synchronisation keeps its window (its close below says why):
    // a command that closes the views (the end, another database, a rename)
    // stops there.
    if (running_) {
        // During a run the close is still attempted, because closeEvent refuses it and tells the
        // user why. Form_Unload is skipped, so the window stays loaded and usable afterwards.
        if (frame_) frame_->close();
        else close();
        return;
    }
    Form_Unload();
    Close_frame();
}

// With a frame, closing it leads on to closeEvent, which removes the view from the registry.
// Without one, no close event is sent here, so the same clean-up is done directly, and deleteLater
// lets the current handler finish first.
void f_sync::Close_frame() {
    if (frame_) {
        frame_->close();
    } else {
        Forget_view(this);
        hide();
        deleteLater();
    }
}

void f_sync::closeEvent(QCloseEvent* event) {
    if (running_) {
        event->ignore();
        // Told once for the command, unless nobody is there to read it.
        if (told_running_ || GLB_save_without_asking) return;
        // Set before the message appears, since further close requests can arrive while the box is
        // open. The deferred reset lets a later command show the message again.
        told_running_ = true;
        platform::guarded([] {
            Write_trace(QStringLiteral("f_sync kept open: the synchronization is running"));
            const Progress_aside aside;  // the run's progress would cover the message
            platform::msgBox(QStringLiteral("A synchronization is running. Wait for its end, then try again."));
        });
        platform::runLater([self = QPointer<f_sync>(this)] {
            if (self) self->told_running_ = false;
        });
        return;
    }
    platform::guarded([&] { Form_Unload(); });
    event->accept();
    Forget_view(this);
    // A window without a frame must delete itself, as WA_DeleteOnClose is off. With a frame,
    // deletion is not started here.
    if (!frame_) deleteLater();
}
