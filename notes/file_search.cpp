/*
 * Finds files, and directories if asked, below a start folder by name and turns a result into an
 * opened item or a link in a table view. The walk runs on the user interface thread: search_file
 * pumps events from inside it, so any handler here can run in the middle of a search. Handlers
 * therefore signal through shared flags: searching_ marks a running walk, Stop_requested ends it,
 * restart_ asks for a new one afterwards. Names found gather in a pending list and are merged into
 * results_, which the list box mirrors. Loading must come before searching, as a cleared
 * GLB_file_search_open ends the walk.
 */
#include "notes/file_search.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

#include "frame/folder_chooser.h"
#include "frame/hot_keys.h"
#include "frame/item_running.h"
#include "frame/main_window_face.h"
#include "frame/messages.h"
#include "frame/screen_geometry.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "notes/navigation_rules.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/services.h"
#include "store/session.h"
#include "store/utilities.h"
#ifdef ZEDOZADA_NOTES_WITH_TABLE
#include "table/table_window.h"
#endif

namespace {
constexpr int kInternetLinksSlot = 4;
constexpr int kFileLinksSlot = 3;
// Least time between two status updates. Events are pumped at the same beat, so this is also
// roughly how long a click on Stop can wait.
constexpr qint64 kStatusEveryMs = 100;

// Positions are given in twips, 1440 to the inch. At 96 dpi 15 twips make one pixel, so a left of
// 120 comes to 8 pixels.
QRect px(double l, double t, double w, double h) {
    return QRect(platform::twipsToPixels(l), platform::twipsToPixels(t), platform::twipsToPixels(w),
                 platform::twipsToPixels(h));
}
// The one order of the results. Show_results must sort and merge with the same comparison, or the
// merged list would come out in disorder.
bool lessIgnoringCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}
}  // namespace

f_file_search::f_file_search() {
    setObjectName(QStringLiteral("f_file_search"));
    auto button = [this](const char* name, const QString& caption, QRect r) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(r);
        b->setAutoDefault(false);
        return b;
    };
    lab_string1 = new QLabel(QStringLiteral("string to look for"), this);
    lab_string1->setGeometry(px(120, 240, 1125, 195));
    t_search_string_1 = new QLineEdit(this);
    t_search_string_1->setObjectName(QStringLiteral("t_search_string_1"));
    t_search_string_1->setGeometry(px(1320, 120, 1575, 405));
    c_include_dir_names = new QCheckBox(QStringLiteral("Include directory names"), this);
    c_include_dir_names->setObjectName(QStringLiteral("c_include_dir_names"));
    c_include_dir_names->setGeometry(px(3000, 240, 2055, 255));
    b_search_file = button("b_search_file", QStringLiteral("search file or directory..."), px(5160, 105, 1845, 375));
    b_browse = button("b_browse", QStringLiteral("browse"), px(7200, 120, 1005, 375));
    lab_init_dir_for_search = new QLabel(QStringLiteral("in. dir for search"), this);
    lab_init_dir_for_search->setGeometry(px(120, 840, 1125, 195));
    t_init_dir_for_search = new QLineEdit(this);
    t_init_dir_for_search->setObjectName(QStringLiteral("t_init_dir_for_search"));
    // Typing is shut out, so the folder shown is one set by Load or Change_init_dir, which also
    // store it.
    t_init_dir_for_search->setReadOnly(true);
    t_init_dir_for_search->setGeometry(px(1320, 840, 5595, 285));
    b_change_init_dir_for_search =
        button("b_change_init_dir_for_search", QStringLiteral("change"), px(6960, 870, 1065, 255));
    lab_search_results = new QLabel(QStringLiteral("Search results (0 files)"), this);
    lab_search_results->setObjectName(QStringLiteral("lab_search_results"));
    lab_search_results->setGeometry(px(240, 1320, 8025, 195));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(px(120, 1560, 8175, 2595));
    // Lets the list take one item's size for all rows instead of measuring each, which counts when
    // tens of thousands of names are filled in again.
    List1->setUniformItemSizes(true);
    b_stop = button("b_stop", QStringLiteral("&Stop search"), px(600, 4320, 1125, 375));
    b_stop->setEnabled(false);
    b_create_link = button("b_create_link", QStringLiteral("Create &link to selected file (L)"), px(1920, 4320, 3165, 375));
    b_create_link->setEnabled(false);
    b_open = button("b_open", QStringLiteral("&Open"), px(5280, 4320, 1125, 375));
    b_exit = button("b_exit", QStringLiteral("&Exit"), px(6720, 4320, 1125, 375));
    setTabOrder(t_search_string_1, c_include_dir_names);
    setFixedSize(platform::twipsToPixels(8430), platform::twipsToPixels(4860));

    using platform::connectGuarded;
    connectGuarded(b_search_file, &QPushButton::clicked, this, [this] { search_file(); });
    // A click on the box searches at once; during a running search it makes search_file stop and
    // start anew with the new setting.
    connectGuarded(c_include_dir_names, &QCheckBox::clicked, this, [this] { search_file(); });
    // A changed search text no longer names what is listed: no link from it.
    // Keys that leave the text as it is (Tab to the next control) keep the link.
    connectGuarded(t_search_string_1, &QLineEdit::textEdited, this, [this] { b_create_link->setEnabled(false); });
    // Only raises the flag. The walk sees it after its next event pump and winds down through
    // search_file, which resets the button and the hourglass.
    connectGuarded(b_stop, &QPushButton::clicked, this, [this] { Stop_requested = true; });
    connectGuarded(b_exit, &QPushButton::clicked, this, [this] { Unload(); });
    connectGuarded(b_open, &QPushButton::clicked, this, [this] { Open_selected(); });
    connectGuarded(List1, &QListWidget::itemDoubleClicked, this, [this] { Open_selected(); });
    connectGuarded(b_create_link, &QPushButton::clicked, this, [this] { Create_link(); });
    connectGuarded(b_browse, &QPushButton::clicked, this, [this] { Browse(); });
    connectGuarded(b_change_init_dir_for_search, &QPushButton::clicked, this, [this] { Change_init_dir(); });
    Preview_keys();
}

void f_file_search::Load() {
    // Set before anything else can start a search: the walk gives up at its first status beat
    // while this is false.
    GLB_file_search_open = true;
    Attach_to_main_window(QStringLiteral("File search"), Main_window_icon());
    if (frame_) {
        // Changing the flags of a widget hides it, so this must come before the show at the end.
        // The window has a fixed size, hence no maximize button.
        frame_->setWindowFlags(frame_->windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        frame_->layout();
    }
    Load_form_position();
    // With nothing stored, the home folder is taken and written back, so later loads find a value.
    QString start = Parametro_da_registro(QStringLiteral("init_dir_for_search"));
    if (start.isEmpty()) {
        start = QDir::homePath();
        Scrivi_parametro_in_registro(QStringLiteral("init_dir_for_search"), start);
    }
    t_init_dir_for_search->setText(start);
    Fit_form_in_main_window(Frame());
    if (frame_) frame_->show();
    else show();
    t_search_string_1->setFocus(Qt::OtherFocusReason);
}

void f_file_search::Focus_first() {
    // During a search the focus stays where the user put it.
    if (!searching_) t_search_string_1->setFocus(Qt::OtherFocusReason);
}

// Moves the pending names into results_ and refills the list. results_ must already be in order,
// since only the new names are sorted: "a", "C" merged with "B" gives "a", "B", "C". Names that
// compare equal are all kept. An empty pending list leaves the box untouched, selection included.
void f_file_search::Show_results(QStringList& pending) {
    if (pending.isEmpty()) return;
    std::sort(pending.begin(), pending.end(), lessIgnoringCase);
    QStringList merged;
    merged.reserve(results_.size() + pending.size());
    std::merge(results_.begin(), results_.end(), pending.begin(), pending.end(), std::back_inserter(merged),
               lessIgnoringCase);
    results_ = std::move(merged);
    pending.clear();
    List1->setUpdatesEnabled(false);
    // Clearing also drops the current row, so a selection made during a search lasts only until
    // the next refill. Painting is off meanwhile to avoid flicker.
    List1->clear();
    List1->addItems(results_);
    List1->setUpdatesEnabled(true);
}

// Runs one search from start to end and returns when it is finished, stopped or the window is
// gone. Text and start folder are copied first, so edits made while it runs affect only the next
// search.
void f_file_search::search_file() {
    if (searching_) {
        // A new start during a search stops it and searches anew.
        restart_ = true;
        Stop_requested = true;
        return;
    }
    const QString s = t_search_string_1->text();
    const QString start = t_init_dir_for_search->text();
    if (!QFileInfo(start).isDir()) {
        // The remembered folder was removed or renamed: said, rather than an
        // empty result that looks like no match.
        Show_error(76, QStringLiteral("Path not found: ") + start);
        return;
    }
    Stop_requested = false;
    b_stop->setEnabled(true);
    // The path is cleaned first so that other spellings of the root, such as "/usr/..", are asked
    // about too. On a No the earlier results are still in the list, as it is cleared only further
    // down.
    if (QDir::cleanPath(start) == QLatin1String("/")) {
        if (platform::msgBox(File_search_question(s, start), platform::Buttons::YesNo) != platform::Answer::Yes) {
            b_stop->setEnabled(false);
            return;
        }
    }
    // Pumped events can close and destroy this window. The guarded pointer turns null then, and no
    // member may be touched after that.
    QPointer<f_file_search> self(this);
    searching_ = true;
    Set_hourglass(true);
    // Italic marks the count as provisional. It goes upright again only after a complete walk, so
    // a stopped search keeps it.
    QFont italic = lab_search_results->font();
    italic.setItalic(true);
    lab_search_results->setFont(italic);
    List1->clear();
    results_.clear();
    lab_search_results->setText(QStringLiteral("Search results (0 files)"));

    QStringList pending;
    QElapsedTimer since_status, since_list;
    since_status.start();
    since_list.start();
    qint64 list_ms = 0;  // what the last refill of the list took
    File_search_counts counts;
    // The count follows every step; the list, which is refilled whole and in
    // order, only once the search has run several times as long as its last
    // refill took, so tens of thousands of names found cost no more than
    // filling it a few times.
    auto status = [&](bool whole) {
        // After a refill of 50 ms the next waits at least 200 ms, measured from the refill's end,
        // which keeps refilling to about a fifth of the time. list_ms starts at 0, so the first
        // status fills the list at once.
        if (whole || since_list.elapsed() >= 4 * list_ms) {
            QElapsedTimer fill;
            fill.start();
            Show_results(pending);
            list_ms = fill.elapsed();
            since_list.restart();
        }
        // The total includes names still pending, so it can run ahead of the rows shown. The
        // counts are capped at INT_MAX before they are narrowed to int.
        lab_search_results->setText(File_search_status(int(qMin<qint64>(counts.directories, INT_MAX)),
                                                       int(qMin<qint64>(counts.files, INT_MAX)),
                                                       int(results_.size() + pending.size())));
    };
    bool stopped = false;
    const bool finished = Walk_file_search(
        start, s, c_include_dir_names->isChecked(), [&](const QString& found) { pending << found; },
        [&](const File_search_counts& c) {
            counts = c;
            if (since_status.elapsed() < kStatusEveryMs) return true;
            since_status.restart();
            status(false);
            platform::doEvents();
            // self must be tested first, since Stop_requested is a member and cannot be read once
            // the window is destroyed. Returning false ends the walk.
            if (!self || Stop_requested || !GLB_file_search_open) {
                stopped = true;
                return false;
            }
            return true;
        },
        counts);
    if (!self) {  // closed during the search: its hourglass goes with it
        Set_hourglass(false);
        return;
    }
    searching_ = false;
    // Forces the last pending names into the list; the row count and the selection further down
    // rely on it.
    status(true);
    if (!finished || stopped) {
        b_stop->setEnabled(false);
        Set_hourglass(false);
        // searching_ is already false here, so the call starts a real search instead of asking for
        // another restart. A window that was closed meanwhile does not search again.
        if (restart_ && GLB_file_search_open) {
            restart_ = false;
            search_file();
        }
        return;
    }
    italic.setItalic(false);
    lab_search_results->setFont(italic);
    Set_hourglass(false);
    const bool any = List1->count() > 0;
    if (any) {
        // Moving the focus to the list lets Return open the first result and L create a link,
        // which the search box would otherwise take as typing.
        List1->setFocus(Qt::OtherFocusReason);
        List1->setCurrentRow(0);
    }
    b_create_link->setEnabled(any);
    b_open->setEnabled(any);
    b_stop->setEnabled(false);
    if (restart_) {
        restart_ = false;
        search_file();
    }
}

void f_file_search::Open_selected() {
    if (List1->count() == 0) return;
    const QListWidgetItem* item = List1->currentItem();
    if (!item) return;
    QString path = item->text();
    // Drops the closing slash of a directory, "/a/b/" becoming "/a/b", while the root "/" stays
    // whole.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    if (const QString lost = Undecodable_name_message(path, QStringLiteral("opened")); !lost.isEmpty()) {
        platform::msgBox(lost);
        return;
    }
    Run_item(path, true);
}

void f_file_search::Create_link() {
    if (List1->count() == 0 || !List1->currentItem()) return;
    GLB_request_text.clear();
    const QString path = List1->currentItem()->text();
    if (const QString lost = Undecodable_name_message(path, QStringLiteral("linked")); !lost.isEmpty()) {
        platform::msgBox(lost);
        return;
    }
    // The kind of file decides which table receives the link. The path goes in as listed, so a
    // directory keeps its closing slash here, unlike in Open_selected.
    const int slot = Is_internet_link_file(path) ? kInternetLinksSlot : kFileLinksSlot;
    GLB_link_insert_pending = true;
    Open_table_view(slot);
#ifdef ZEDOZADA_NOTES_WITH_TABLE
    // The form pointer is used only if its slot is marked loaded, and the cast gives null for
    // another kind of form; in both cases nothing is inserted.
    if (auto* table = dynamic_cast<f_gentabx*>(GLB_table_loaded[slot] ? GLB_table_forms[slot] : nullptr))
        table->insert_content(QStringLiteral("LINK=") + path);
#endif
}

void f_file_search::Browse() {
    const QString chosen = platform::services().dialogs->openOrNewFile(QStringLiteral("Select a file"),
                                                                       t_init_dir_for_search->text(), QString());
    if (chosen.isEmpty()) return;
    if (const QString lost = Undecodable_name_message(chosen, QStringLiteral("linked")); !lost.isEmpty()) {
        platform::msgBox(lost);
        return;
    }
    if (!Create_linked_document(chosen, QStringLiteral("\r\n"))) return;
    // results_ is replaced along with the list so that both hold the same single name. A cancelled
    // dialog or a failed creation returns earlier and leaves the old results.
    results_ = QStringList{chosen};
    List1->clear();
    List1->addItem(chosen);
    List1->setCurrentRow(0);
    b_create_link->setEnabled(true);
    b_open->setEnabled(true);
}

void f_file_search::Change_init_dir() {
    // GLB_selected_folder carries the folder both ways: the current one is put in before the
    // chooser runs and the result is read from it afterwards. If it comes back empty, nothing is
    // stored.
    GLB_selected_folder = t_init_dir_for_search->text();
    {
        f_sel_dir chooser;
        chooser.setWindowTitle(QStringLiteral("Select initial directory for search"));
        chooser.exec();
    }
    if (GLB_selected_folder.isEmpty()) return;
    Scrivi_parametro_in_registro(QStringLiteral("init_dir_for_search"), GLB_selected_folder);
    GLB_init_dir_for_search = GLB_selected_folder;
    t_init_dir_for_search->setText(GLB_selected_folder);
}

void f_file_search::Form_KeyDown(int& KeyCode, int& Shift, QObject* from) {
    if (KeyCode == kVkEscape) {
        KeyCode = 0;
        Set_hourglass(false);
        // The first Escape asks for a stop and the next one closes the window. The flag stays set
        // until a new search starts, so after the Stop button a single Escape closes.
        if (Stop_requested) Unload();
        else Stop_requested = true;
        return;
    }
    if (from == List1 && KeyCode == kVkReturn) {
        KeyCode = 0;
        Open_selected();
        return;
    }
    if (from == t_search_string_1 && KeyCode == kVkReturn) {
        KeyCode = 0;
        search_file();
        return;
    }
    // Shift+L counts as well, but Ctrl and Alt combinations are left to the global keys.
    // Search_box_focused, kept by eventFilter, lets an L be typed into the search text.
    if ((KeyCode == 'L') && (Shift & (kCtrlMask | kAltMask)) == 0 && b_create_link->isEnabled() &&
        !Search_box_focused)
        Create_link();
    Handle_global_hot_key(Shift, KeyCode);
}

bool f_file_search::eventFilter(QObject* watched, QEvent* event) {
    if (watched == t_search_string_1) {
        if (event->type() == QEvent::FocusIn) Search_box_focused = true;
        else if (event->type() == QEvent::FocusOut) Search_box_focused = false;
    }
    return Nav_window::eventFilter(watched, event);
}

void f_file_search::Load_form_position() {
    const platform::TwipsRect r = platform::windowTwips(Frame());
    bool has_top = false, has_left = false;
    double top = Stored_place(QStringLiteral("f_file_search_top"), has_top);
    double left = Stored_place(QStringLiteral("f_file_search_left"), has_left);
    // A stored place above 45000 twips becomes 0, and negatives are raised to 0 below. With none
    // stored the window is centred: a frame 5000 high on a usable height of 12000 gets top 3500.
    top = has_top ? (top <= 45000 ? top : 0) : (Usable_screen_height() - r.height) / 2;
    left = has_left ? (left <= 45000 ? left : 0) : (Usable_screen_width() - r.width) / 2;
    platform::setWindowTwips(Frame(), {qMax(0.0, left), qMax(0.0, top), r.width, r.height});
}

void f_file_search::Save_form_position() {
    // A minimized window does not show its normal place, so the one stored earlier is kept.
    if (platform::windowState(Frame()) == platform::WindowState::Minimized) return;
    const platform::TwipsRect r = platform::windowTwips(Frame());
    Set_general_param(QStringLiteral("f_file_search_top"), QString::number(r.top));
    Set_general_param(QStringLiteral("f_file_search_left"), QString::number(r.left));
}

void f_file_search::Form_Unload() {
    // Clearing this also ends a walk still running, which tests it after each event pump. The
    // position is saved while the frame can still be measured.
    GLB_file_search_open = false;
    Save_form_position();
    if (GLB_mdi_loaded) {
        if (QWidget* main = Main_window_face().window()) main->setFocus(Qt::OtherFocusReason);
        Autosize_main_window_if_enabled();
    }
}
