/*
 * Shows one thumbnail file as a grid of pictures with their names, in a window that grows as rows
 * fill. Load reads the paths, places the window and starts a pass that takes the pictures in file
 * order through queued stages: Next, Check, Paint, After. Worker threads read and scale pictures
 * ahead, and takeDecoded stores each result by index on the window's thread, waking the pass if it
 * waits for that one. pass_id_ voids queued stages, and unloaded_ marks a window on its way out.
 * The commands act on sheet_selected. Sheet indices count from 1, positions in paths_ from 0.
 */
#include "library/thumbnail_sheet.h"

#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <optional>

#include "frame/main_window_face.h"
#include "frame/messages.h"
#include "frame/screen_geometry.h"
#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "library/folder_scan.h"
#include "library/picture_deleting.h"
#include "library/thumbnail_files.h"
#include "library/thumbnail_opening.h"
#include "library/thumbnail_sheet_rules.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/module_state.h"
#include "platform/pictures.h"
#include "platform/services.h"
#include "platform/twips.h"
#include "store/session.h"
#include "store/utilities.h"
#include "viewer/viewer_state.h"

namespace thumbnail_sheet_module {
// Without a decoder set here, decode reads pictures through platform::decodePicture.
void reset() { GLB_thumbnail_decoder = nullptr; }
}  // namespace thumbnail_sheet_module
static const platform::ModuleReset thumbnailSheetReset{&thumbnail_sheet_module::reset};

namespace {

// A name is black at first, blue while its picture is selected, and red once the selection has
// moved on.
const QColor kNameColour(0, 0, 0);
const QColor kSelectedColour(0, 0, 255);
const QColor kWasSelectedColour(255, 0, 0);

int px(double twips) { return platform::twipsToPixels(twips); }

// The colour lives in the label's palette, which is what display_singolo_provino saves and puts
// back when it redraws a thumbnail.
void setTextColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

bool viewerWindowsClosed() {
    return GLB_nf_windows.isEmpty() && GLB_nf2_windows.isEmpty() && GLB_fs_windows.isEmpty();
}

// After the sheet's own load gave up its window for another road (a rebuilt
// sequence, the dialog): when that left nothing of the viewer open, the
// viewer ends as it does when its last window closes.
void endViewerWhenNothingOpen() {
    if (viewerWindowsClosed() && !GLB_sheet_open && !GLB_main_panel_open && !GLB_mdi_loaded && !GLB_reloading_sheet)
        End_viewer();
}

}  // namespace

f_provini::f_provini() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window);
    setObjectName(QStringLiteral("f_provini"));
    setFocusPolicy(Qt::StrongFocus);
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    // Slot 0 stays empty so that the vectors can be indexed by sheet index directly, and 0 can
    // stand for "nothing selected".
    picx_.resize(1, nullptr);
    names_.resize(1, nullptr);
    kept_paths_.resize(1);
    build();
}

// The workers run decode on this object, so they must have finished before its members are
// destroyed.
f_provini::~f_provini() {
    stopWorkers();
    // Unload, closeEvent and the failing ends of Load have already dealt with the flag. Clearing
    // it again here, at a later deletion, could wipe out the mark of a sheet opened in the
    // meantime.
    if (!unloaded_) GLB_sheet_open = false;
}

void f_provini::build() {
    menu_bar = new QMenuBar(this);
    m_do = menu_bar->addMenu(QStringLiteral("&Do..."));
    m_resume = platform::addNamedAction(m_do, "m_resume", QStringLiteral("&Resume displaying"));
    m_sep1 = m_do->addSeparator();
    m_show_next_tn_file = platform::addNamedAction(m_do, "m_show_next_tn_file", QStringLiteral("&Next thumbnail file (Page Down)"));
    m_show_previous_tn_file =
        platform::addNamedAction(m_do, "m_show_previous_tn_file", QStringLiteral("&Previous thimbnail file (Page Up)"));
    m_sep2 = m_do->addSeparator();
    m_select_tn_file = platform::addNamedAction(m_do, "m_select_tn_file", QStringLiteral("&Select thumbnail file"));
    m_sep3 = m_do->addSeparator();
    m_other_functions = platform::addNamedAction(m_do, "m_other_functions", QStringLiteral("&Main panel"));
    m_prev = menu_bar->addAction(QStringLiteral("<<<"));
    m_prev->setObjectName(QStringLiteral("m_prev"));
    m_next = menu_bar->addAction(QStringLiteral(">>>"));
    m_next->setObjectName(QStringLiteral("m_next"));
    // This menu serves as the context menu of the pictures; Load hides its title in the menu bar,
    // and popUpAt opens it at the pointer.
    m_popups = menu_bar->addMenu(QStringLiteral("popups"));
    m_show_normal_size = platform::addNamedAction(m_popups, "m_show_normal_size", QStringLiteral("Show normal size (B)"));
    m_rename_file = platform::addNamedAction(m_popups, "m_rename_file", QStringLiteral("Rename file (N)"));
    m_edit_file = platform::addNamedAction(m_popups, "m_edit_file", QStringLiteral("Edit file (E)"));
    m_refresh_file = platform::addNamedAction(m_popups, "m_refresh_file", QStringLiteral("Refresh file (F5)"));
    m_delete_file = platform::addNamedAction(m_popups, "m_delete_file", QStringLiteral("Delete file (DEL)"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menu_bar);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The sheet's size is set by Load and applySheetHeight, not by the scroll area, which scrolls
    // whatever does not fit.
    scroll_->setWidgetResizable(false);
    sheet_area_ = new QWidget;
    sheet_area_->setObjectName(QStringLiteral("sheet_area"));
    sheet_area_->resize(1, 1);
    scroll_->setWidget(sheet_area_);
    layout->addWidget(scroll_);
    // Clicks beside the pictures arrive at the sheet area, or at the viewport where the sheet does
    // not reach. Both are watched so that either can interrupt the pass; drawThumbnail adds the
    // labels to the watched objects.
    sheet_area_->installEventFilter(this);
    scroll_->viewport()->installEventFilter(this);

    auto act = [this](QAction* a, std::function<void()> fn) {
        platform::connectGuarded(a, &QAction::triggered, this, std::move(fn));
    };
    // Setting the caption afresh drops the " (interrupted)" that passInterrupted appended. The
    // pass then goes on after sheet_last_drawn, without starting over.
    act(m_resume, [this] {
        set_me_caption();
        display_provini();
    });
    act(m_show_next_tn_file, [this] { show_next_previous_tn_file(true); });
    act(m_show_previous_tn_file, [this] { show_next_previous_tn_file(false); });
    act(m_next, [this] { show_next_previous_tn_file(true); });
    act(m_prev, [this] { show_next_previous_tn_file(false); });
    act(m_select_tn_file, [this] { Select_thumbnail_file(); });
    act(m_other_functions, [] { Open_image_viewer(); });
    act(m_show_normal_size, [this] { Show_normal_size(); });
    act(m_rename_file, [this] { Rename_file(); });
    act(m_edit_file, [this] { Edit_file(); });
    act(m_refresh_file, [this] { Refresh_file(); });
    act(m_delete_file, [this] { Delete_file(); });
    updateSelectionCommands();
}

// ---- Load, show, unload ---------------------------------------------------------------

void f_provini::Load() {
    // While this is set, resizeEvent leaves the size alone, so placing the window here does not
    // start a correction.
    sheet_loading = true;
    sheet_selected = 0;
    Set_thumbnail_grid();
    m_popups->menuAction()->setVisible(false);
    if (!QFileInfo(GLB_thumbnail_file).isFile()) {
        platform::msgBox(QStringLiteral("File not found"));
        sheet_loading = false;
        // Nothing is shown; the window goes, and when it was all the viewer
        // had, the viewer ends as when its last window closes.
        unloaded_ = true;
        deleteLater();
        platform::runLater([] { endViewerWhenNothingOpen(); });
        return;
    }
    GLB_sheet_open = true;
    m_resume->setEnabled(false);
    Set_hourglass(true);
    sheet_gap = kSheetGap;
    // The cell side has to be known before submitDecodes, because the workers scale each picture
    // to it.
    sheet_cell = Sheet_cell_side(Usable_screen_width(), GLB_tn_per_row, GLB_win_margin_width);
    set_me_caption();
    try {
        carica_provini();
    } catch (...) {
        // An unreadable file: the window goes as for a missing one.
        Set_hourglass(false);
        sheet_loading = false;
        unloaded_ = true;
        GLB_sheet_open = false;
        deleteLater();
        platform::runLater([] { endViewerWhenNothingOpen(); });
        throw;
    }
    const qint64 count = thumbnail_count();
    if (count == 0) {
        // An empty file: the sequence of its folder is written afresh and
        // shown; this window gives way without ending the viewer.
        Set_hourglass(false);
        sheet_loading = false;
        unloaded_ = true;
        GLB_sheet_open = false;
        deleteLater();
        // The folder is copied now and the window is not captured: by the time the queued call
        // runs, this object may be gone and GLB_thumbnail_file may have changed.
        const QString folder = Parent_dir_of_path(GLB_thumbnail_file);
        platform::runLater([folder] {
            // The destructor runs whichever way the call ends, so a cancelled dialog or an
            // exception still leads to the test for an empty viewer.
            struct Last {
                ~Last() { endViewerWhenNothingOpen(); }
            } last;
            if (!List_folder_pictures(folder, 1).empty())
                Build_and_show_thumbnails(folder);
            else
                Open_thumbnail_file(false);  // nothing to rebuild from: let the user choose
        });
        return;
    }
    // The workers start reading while the window is being placed and shown.
    submitDecodes();
    // Place at the top left, as wide as the grid (with room for a scroll bar
    // when all rows will not fit), one cell high.
    sheet_height = Sheet_height_for_rows(1, sheet_cell, 0);
    // Rounded up: 15 paths at 7 per row need 3 rows.
    const qint64 rows = (count + GLB_tn_per_row - 1) / GLB_tn_per_row;
    int width = contentWidthPx();
    const int menuHeight = menu_bar->sizeHint().height();
    if (px(static_cast<double>(Sheet_height_for_rows(rows, sheet_cell, 0) - kSheetNameHeight)) + menuHeight >
        availableClientHeight())
        width += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    sheet_area_->resize(contentWidthPx(), px(sheet_cell + sheet_gap));
    wanted_client_height_ = px(sheet_cell + sheet_gap) + menuHeight;
    resize(width, wanted_client_height_);
    move(0, 0);
    show();
    keepFrameAtTopLeft();
    // Page Up and Page Down change GLB_thumbnail_file without going through Open_thumbnail_file,
    // so the name is stored here as well and the next opening finds the sheet shown last.
    Scrivi_parametro_in_registro(QStringLiteral("last_thumbnail_file"), GLB_thumbnail_file);
    // This only queues the first stage; drawing begins when control is back in the event loop,
    // after sheet_loading has been cleared.
    display_provini();
    raise();
    activateWindow();
    sheet_loading = false;
}

void f_provini::Show() {
    if (unloaded_) return;
    show();
    raise();
    activateWindow();
    setFocus();
}

// GLB_sheet_open is not tested here: both callers clear it first, and the question is what remains
// besides this sheet.
bool f_provini::nothingElseOpen() const {
    return viewerWindowsClosed() && !GLB_main_panel_open && !GLB_mdi_loaded && !GLB_reloading_sheet;
}

// Closes the sheet from code, without the first request being spent on stopping a pass as in
// closeEvent. unloaded_ is set first, so the closeEvent that close() brings about accepts at once,
// and queued stages and late pictures are ignored.
void f_provini::Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    // Remembered because the flag is cleared before the workers are waited for, and the hourglass
    // is taken away only if a pass had put it up.
    const bool wasDrawing = sheet_drawing;
    ++pass_id_;
    sheet_drawing = false;
    stopWorkers();
    if (wasDrawing) Set_hourglass(false);
    GLB_sheet_open = false;
    // Asked before close(), which sets off the deletion of this object; nothing after it touches a
    // member.
    const bool last = nothingElseOpen();
    close();
    if (last) End_viewer();
}

void f_provini::closeEvent(QCloseEvent* e) {
    if (unloaded_) {
        e->accept();
        return;
    }
    bool refuse = false;
    platform::guarded([&] {
        if (sheet_drawing) {
            // The first request stops the pass; the next one closes.
            Interrupt_drawing();
            // Cleared after Interrupt_drawing, which looks at the flag to decide whether a waiting
            // pass must be woken. The next request then finds no pass and closes.
            sheet_drawing = false;
            refuse = true;
            return;
        }
        unloaded_ = true;
        ++pass_id_;
        stopWorkers();
        GLB_sheet_open = false;
        // Queued, so that the viewer ends after this event has been answered and not in the middle
        // of it.
        if (nothingElseOpen()) platform::runLater([] { End_viewer(); });
    });
    if (refuse)
        e->ignore();
    else
        e->accept();
}

// Drops the jobs not yet started and blocks until the running ones are done, which can take as
// long as reading a large picture. Afterwards no worker uses this object any more; results already
// posted meet the unloaded_ test in takeDecoded.
void f_provini::stopWorkers() {
    pool_.clear();
    pool_.waitForDone();
    in_flight_.clear();
}

// ---- Reading the file -------------------------------------------------------------------

void f_provini::carica_provini() {
    // Replaces the list and forgets pictures read for an earlier one, since decoded_ and
    // in_flight_ are keyed by position and not by path. With sheet_last_drawn at 0 the pass begins
    // at the first path.
    paths_ = Read_thumbnail_file(GLB_thumbnail_file);
    GLB_tn_list = paths_;
    decoded_.clear();
    in_flight_.clear();
    sheet_last_drawn = 0;
}

// ---- Geometry ------------------------------------------------------------------------------

int f_provini::contentWidthPx() const {
    // There is one gap more than there are cells: 7 cells count 8 gaps.
    return px(GLB_tn_per_row * (sheet_cell + sheet_gap) + sheet_gap);
}

// Before the window is visible its frame is not known and counts as 0. The result never falls
// below 100 pixels, however small the screen.
int f_provini::availableClientHeight() const {
    int frame = frameGeometry().height() - height();
    if (frame < 0 || !isVisible()) frame = 0;
    return std::max(100, platform::screen().usableGeometry().height() - frame);
}

// The sheet's frame, title bar included, stands at the top left of the
// screen. A window manager frames the window a moment after it is shown, and
// a height set before that (the first rows are drawn at once) takes the
// inside's place for the frame's: the title bar would stand above the screen,
// out of reach. Once the frame is known, the frame is put at the top left.
void f_provini::keepFrameAtTopLeft() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* watch = new QTimer(this);
    watch->setInterval(20);
    // Shared with the lambda, because the clock must outlive this function for as long as the
    // timer fires.
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    platform::connectGuarded(watch, &QTimer::timeout, this, [this, watch, since] {
        const QWindow* handle = windowHandle();
        const bool framed = !unloaded_ && isVisible() && !platform::frameMargins(handle).isNull();
        // A resize while rows are drawn may undo a move the window manager
        // has not carried out yet: the frame is watched until it is seen in
        // its place.
        const bool placed = framed && (!Form_is_normal(this) || frameGeometry().topLeft() == QPoint(0, 0));
        if (framed && !placed) move(0, 0);
        // Without a window manager no frame ever comes, and the place asked stands.
        if (placed || unloaded_ || since->hasExpired(3000)) {
            watch->stop();
            watch->deleteLater();
        }
    });
    watch->start();
}

// Makes room for the rows up to sheet_height. The sheet area only grows here, while the window
// stops at the height the screen allows and scrolls beyond it. wanted_client_height_ is set before
// resize, because resizeEvent compares the new height with it.
void f_provini::applySheetHeight() {
    const int content = px(static_cast<double>(sheet_height) - kSheetNameHeight);
    if (sheet_area_->height() < content) sheet_area_->resize(contentWidthPx(), content);
    wanted_client_height_ = std::min(content + menu_bar->sizeHint().height(), availableClientHeight());
    if (!isMinimized() && height() != wanted_client_height_) resize(width(), wanted_client_height_);
}

void f_provini::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (sheet_loading || unloaded_ || wanted_client_height_ <= 0 || !Form_is_normal(this)) return;
    // This ends the correction: the resize queued below comes back here with the wanted height.
    if (height() == wanted_client_height_) return;
    // The height follows the rows drawn; the width stays as the user made it.
    QPointer<f_provini> self(this);
    // The state is tested again inside the call, since the window may have been closed, maximized
    // or given another height before it runs.
    platform::runLater(
        [self] {
            if (self && !self->unloaded_ && Form_is_normal(self) && self->height() != self->wanted_client_height_)
                self->resize(self->width(), self->wanted_client_height_);
        },
        this);
}

// ---- The drawing pass --------------------------------------------------------------------

void f_provini::display_provini() {
    // Nothing left to draw: Resume on a complete sheet ends here.
    if (sheet_last_drawn >= thumbnail_count()) {
        Set_hourglass(false);
        return;
    }
    // A second start is ignored, so two chains of stages never advance the same counter.
    if (sheet_drawing) return;
    sheet_drawing = true;
    Set_hourglass(true);
    sheet_interrupted = false;
    m_resume->setEnabled(false);
    waiting_for_ = 0;
    // Needed when resuming too, because passInterrupted emptied the queue. Pictures already read
    // are skipped.
    submitDecodes();
    schedule(Stage::Next);
}

// Each stage runs from the event loop, so the user's keys and clicks are
// handled between the steps of the pass. Only the stage scheduled last runs:
// the pass is one chain of steps, and its end voids what is still queued.
void f_provini::schedule(Stage stage) {
    // Each call takes a new number. If a stage waits with number 7 and an interruption queues
    // Paint as 8, the older one finds pass_id_ at 8 and does nothing.
    const qint64 id = ++pass_id_;
    QPointer<f_provini> self(this);
    platform::runLater(
        [self, stage, id] {
            if (self && !self->unloaded_ && self->pass_id_ == id) self->runStage(stage);
        },
        this);
}

void f_provini::runStage(Stage stage) {
    try {
        switch (stage) {
        case Stage::Next: return stageNext();
        case Stage::Check: return stageCheck();
        case Stage::Paint: return stagePaint();
        case Stage::After: return stageAfter();
        }
    } catch (...) {
        // Without this a failed stage would leave the sheet marked as drawing, with the hourglass
        // on, and display_provini would refuse to start again.
        passIdle();
        throw;
    }
}

void f_provini::stageNext() {
    if (sheet_last_drawn >= thumbnail_count()) return passComplete();
    // The counter moves on before the picture is drawn. A stage that gives up on an interruption
    // must therefore step it back, or resuming would skip this picture.
    const qint64 i = ++sheet_last_drawn;
    const QString p = paths_.at(static_cast<int>(i - 1));
    // A blank line keeps its place in the grid as an empty cell; so does a missing file when the
    // user chooses to go on.
    if (p.trimmed().isEmpty()) return stageAfter();
    if (!QFileInfo::exists(p)) {
        const platform::Answer answer = platform::msgBox(
            QStringLiteral("File ") + p +
                QStringLiteral(" not found. You may want to rebuild the thumbnail file. Press OK if you want to proceed "
                               "with the current file, Cancel if you want to abort this operation."),
            platform::Buttons::OkCancel);
        // The sheet may have been unloaded while the message was open; nothing of the pass may go
        // on then.
        if (unloaded_) return;
        if (answer != platform::Answer::Ok) {
            // The pass is ended before Unload is called, which then finds no drawing under way and
            // leaves the hourglass alone.
            ++pass_id_;
            sheet_drawing = false;
            Set_hourglass(false);
            emit passEnded();
            Unload();
            return;
        }
        return stageAfter();
    }
    const SheetCell cell = Sheet_cell_of(i, GLB_tn_per_row, sheet_cell);
    // The height follows the row of the picture about to be drawn, so the window grows row by row
    // as the pass advances.
    sheet_height = Sheet_height_for_rows(cell.row, sheet_cell, 0);
    applySheetHeight();
    schedule(Stage::Check);
}

// Paint follows at once when the picture has already been read. Otherwise no stage is queued and
// the pass rests until takeDecoded or Interrupt_drawing queues Paint.
void f_provini::stageCheck() {
    if (sheet_interrupted) {
        --sheet_last_drawn;
        return passInterrupted();
    }
    const qint64 i = sheet_last_drawn;
    if (decoded_.count(i)) {
        waiting_for_ = 0;
        return schedule(Stage::Paint);
    }
    // Waiting: the picture's arrival (or an interruption) goes on.
    waiting_for_ = i;
    // With neither a result nor a job under way, nothing would ever wake the pass.
    if (!in_flight_.count(i)) submitDecode(i);
}

void f_provini::stagePaint() {
    const qint64 i = sheet_last_drawn;
    waiting_for_ = 0;
    if (sheet_interrupted) {
        --sheet_last_drawn;
        return passInterrupted();
    }
    auto it = decoded_.find(i);
    if (it == decoded_.end() || it->second.path != paths_.at(static_cast<int>(i - 1))) {
        // Not read yet (or read under an older name): wait for it.
        if (it != decoded_.end()) decoded_.erase(it);
        if (!in_flight_.count(i)) submitDecode(i);
        waiting_for_ = i;
        return;
    }
    const Decoded d = std::move(it->second);
    decoded_.erase(it);
    // An invalid picture does not stop the pass; drawThumbnail shows an empty box for it. Other
    // errors go through runStage, which ends the pass and passes them on.
    if (d.error != 0 && d.error != platform::kErrInvalidPicture) throw platform::Error(d.error, d.description);
    drawThumbnail(i, d);
    emit thumbnailPainted(i);
    schedule(Stage::After);
}

void f_provini::stageAfter() {
    // Tested before the interruption: a pass interrupted during its last picture has nothing left
    // to resume and ends as complete.
    if (sheet_last_drawn >= thumbnail_count()) return passComplete();
    if (sheet_interrupted) {
        // The thumbnail just drawn is taken off again and the counter stepped back, so resuming
        // repeats this picture. Its decoded result was used up in stagePaint, so submitDecodes
        // will have it read again. After a blank or missing entry there is nothing to remove.
        removeThumbnail(sheet_last_drawn);
        --sheet_last_drawn;
        return passInterrupted();
    }
    schedule(Stage::Next);
}

void f_provini::passComplete() {
    ++pass_id_;
    m_resume->setEnabled(false);
    sheet_drawing = false;
    Set_hourglass(false);
    emit passEnded();
}

void f_provini::passInterrupted() {
    ++pass_id_;
    m_resume->setEnabled(true);
    setWindowTitle(windowTitle() + QStringLiteral(" (interrupted)"));
    sheet_drawing = false;
    Set_hourglass(false);
    // Only jobs not yet started are dropped. A running one still delivers, and takeDecoded keeps
    // its result for the resumed pass. Forgetting all jobs lets that pass submit them again;
    // should a picture be read twice, the later result replaces the earlier.
    pool_.clear();
    in_flight_.clear();
    emit passEnded();
}

// The end of a pass that failed. Unlike passInterrupted it leaves the caption, the Resume command
// and the queued reading as they are.
void f_provini::passIdle() {
    ++pass_id_;
    sheet_drawing = false;
    waiting_for_ = 0;
    Set_hourglass(false);
    emit passEnded();
}

// The flag by itself stops nothing: Check, Paint and After look at it when they run, and the pass
// ends at the next of them.
void f_provini::Interrupt_drawing() {
    sheet_interrupted = true;
    m_resume->setEnabled(true);
    // A pass waiting for a picture stops now rather than when it arrives.
    if (sheet_drawing && waiting_for_ != 0) schedule(Stage::Paint);
}

// ---- Reading pictures on worker threads ------------------------------------------------------

void f_provini::submitDecodes() {
    // Queues the whole rest of the sheet in file order, so reading runs ahead of drawing. Blank
    // lines, finished pictures and jobs under way are passed over.
    for (qint64 i = sheet_last_drawn + 1; i <= thumbnail_count(); ++i) {
        const QString& p = paths_.at(static_cast<int>(i - 1));
        if (p.trimmed().isEmpty() || decoded_.count(i) || in_flight_.count(i)) continue;
        submitDecode(i);
    }
}

// Runs on worker threads, and on the window's thread for display_singolo_provino, so it reads no
// list that may change meanwhile. Errors and standard exceptions come back as a number and text in
// the result, because an exception must not leave a pool thread. The picture stays a QImage, as a
// QPixmap belongs to the window's thread.
f_provini::Decoded f_provini::decode(const QString& path) const {
    Decoded d;
    d.path = path;
    const int cellPx = std::max(1, px(sheet_cell));
    try {
        QSize natural;
        QImage image;
        if (GLB_thumbnail_decoder) {
            image = GLB_thumbnail_decoder(path, QSize(cellPx, cellPx), &natural);
        } else {
            image = platform::decodePicture(path, QSize(cellPx, cellPx), &natural);
        }
        if (image.isNull()) throw platform::Error(platform::kErrInvalidPicture, QStringLiteral("Invalid picture"));
        if (!natural.isValid()) natural = image.size();
        d.natural = natural;
        // The fit is worked out from the picture's natural size, not from the reduced image, whose
        // sides were already rounded. drawThumbnail repeats the same sum, so the label's box and
        // the image agree.
        const FittedPicture f = Fit_into_cell(platform::pixelsToTwips(natural.width()),
                                              platform::pixelsToTwips(natural.height()), sheet_cell);
        // At least one pixel each way: a very long, thin picture would otherwise round to no
        // height at all.
        const QSize target(std::max(1, px(f.width)), std::max(1, px(f.height)));
        d.image = image.size() == target ? image : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } catch (const platform::Error& e) {
        d.error = e.number();
        d.description = e.description();
    } catch (const std::exception& e) {
        d.error = 7;
        d.description = QString::fromLocal8Bit(e.what());
    }
    return d;
}

void f_provini::submitDecode(qint64 index) {
    // Marked before the job starts, so submitDecodes and the stages do not queue the same picture
    // again.
    in_flight_[index] = true;
    // The worker gets its own copy of the path, because Rename_file may change paths_ meanwhile.
    const QString path = paths_.at(static_cast<int>(index - 1));
    // The pool is emptied and waited for before the window goes, so the
    // worker may post to it.
    pool_.start([this, index, path] {
        Decoded d = decode(path);
        // The queued call hands the result over on the window's thread. decoded_ and in_flight_
        // are therefore touched by that thread alone and need no lock.
        QMetaObject::invokeMethod(
            this, [this, index, d = std::move(d)]() mutable { platform::guarded([&] { takeDecoded(index, std::move(d)); }); },
            Qt::QueuedConnection);
    });
}

void f_provini::takeDecoded(qint64 index, Decoded decoded) {
    in_flight_.erase(index);
    if (unloaded_ || index < 1 || index > thumbnail_count()) return;
    decoded_[index] = std::move(decoded);
    // Pictures arrive in any order. If 5 comes while the pass waits for 3, it stays in decoded_
    // until its turn; when 3 comes, the pass goes on.
    if (sheet_drawing && waiting_for_ == index) schedule(Stage::Paint);
}

// ---- Drawing one thumbnail ---------------------------------------------------------------------

void f_provini::drawThumbnail(qint64 index, const Decoded& d) {
    // An older thumbnail in this cell goes first, so a refresh does not leave two labels on top of
    // each other.
    removeThumbnail(index);
    // Index 5 needs 6 slots. Slots passed over for blank or missing files stay null, which is why
    // picx and l_filename can return null inside the range.
    if (static_cast<qint64>(picx_.size()) <= index) {
        picx_.resize(static_cast<std::size_t>(index) + 1, nullptr);
        names_.resize(static_cast<std::size_t>(index) + 1, nullptr);
        kept_paths_.resize(static_cast<std::size_t>(index) + 1);
    }
    const SheetCell cell = Sheet_cell_of(index, GLB_tn_per_row, sheet_cell);
    FittedPicture f;
    auto* picture = new QLabel(sheet_area_);
    // eventFilter finds the clicked picture by this property and tells the name label from the
    // picture by "sheet_name".
    picture->setProperty("sheet_index", index);
    picture->setObjectName(QStringLiteral("picx_%1").arg(index));
    if (d.error == 0) {
        GLB_pic_orig_width = platform::pixelsToTwips(d.natural.width());
        GLB_pic_orig_height = platform::pixelsToTwips(d.natural.height());
        f = Fit_into_cell(GLB_pic_orig_width, GLB_pic_orig_height, sheet_cell);
        picture->setPixmap(QPixmap::fromImage(d.image));
    } else {
        // Not a picture: an empty box of the cell's size.
        f.width = f.height = sheet_cell;
        picture->setFrameShape(QFrame::Box);
    }
    const QRect box(px(cell.left + f.dx), px(cell.top + f.dy), std::max(1, px(f.width)), std::max(1, px(f.height)));
    picture->setGeometry(box);
    picture->installEventFilter(this);
    auto* name = new QLabel(File_name_of_path(d.path), sheet_area_);
    name->setProperty("sheet_index", index);
    name->setProperty("sheet_name", true);
    name->setObjectName(QStringLiteral("l_filename_%1").arg(index));
    name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setTextColour(name, kNameColour);
    // Directly under the picture.
    name->setGeometry(px(cell.left), box.y() + box.height(), std::max(1, px(sheet_cell)), px(kSheetNameHeight));
    name->installEventFilter(this);
    picx_[index] = picture;
    names_[index] = name;
    // The commands take the path from here, so they act on the file that was drawn in this cell.
    kept_paths_[index] = d.path;
    picture->show();
    name->show();
}

void f_provini::removeThumbnail(qint64 index) {
    if (index < 1 || index >= static_cast<qint64>(picx_.size())) return;
    delete picx_[index];
    delete names_[index];
    picx_[index] = nullptr;
    names_[index] = nullptr;
    kept_paths_[index].clear();
    // The selection never points at deleted labels; a caller that draws the cell again has to
    // restore it.
    if (sheet_selected == index) {
        sheet_selected = 0;
        updateSelectionCommands();
    }
}

// Reads and redraws one cell at once on the calling thread, outside the pass.
void f_provini::display_singolo_provino(qint64 index, const QString& path) {
    if (index < 1 || index > thumbnail_count()) return;
    Decoded d = decode(path);
    // Thrown before anything is removed, so the old thumbnail stays when reading fails.
    if (d.error != 0 && d.error != platform::kErrInvalidPicture) throw platform::Error(d.error, d.description);
    // Noted now, because drawThumbnail removes the old labels and that clears the selection.
    const bool wasSelected = sheet_selected == index;
    QString nameText = File_name_of_path(path);
    std::optional<QPalette> namePalette;
    if (QLabel* name = l_filename(index)) {
        nameText = name->text();
        namePalette = name->palette();
    }
    drawThumbnail(index, d);
    // The file-name label keeps its text and colour.
    names_[index]->setText(nameText);
    if (namePalette) names_[index]->setPalette(*namePalette);
    if (wasSelected) {
        sheet_selected = index;
        updateSelectionCommands();
    }
}

// Like the two below, this accepts any index: 0, a number out of range or a cell without a
// thumbnail gives null, or an empty path.
QLabel* f_provini::picx(qint64 i) const {
    return i >= 1 && i < static_cast<qint64>(picx_.size()) ? picx_[i] : nullptr;
}

QLabel* f_provini::l_filename(qint64 i) const {
    return i >= 1 && i < static_cast<qint64>(names_.size()) ? names_[i] : nullptr;
}

QString f_provini::picture_path(qint64 i) const {
    return i >= 1 && i < static_cast<qint64>(kept_paths_.size()) ? kept_paths_[i] : QString();
}

// ---- Caption and sequences ---------------------------------------------------------------

void f_provini::set_me_caption() {
    bool previous = false, next = false;
    QString position;
    explore_tn_sequence(GLB_thumbnail_file, previous, next, position);
    setWindowTitle(File_name_of_path(GLB_thumbnail_file) + QLatin1Char(' ') + position);
    m_prev->setEnabled(previous);
    m_show_previous_tn_file->setEnabled(previous);
    m_next->setEnabled(next);
    m_show_next_tn_file->setEnabled(next);
}

void f_provini::show_next_previous_tn_file(bool next) {
    if (sheet_drawing) {
        // The user gives the command again once the pass has stopped.
        Interrupt_drawing();
        return;
    }
    QString target;
    // An empty message means that target holds the neighbouring file; otherwise the sheet stays as
    // it is.
    const QString message = Next_previous_thumbnail_target(GLB_thumbnail_file, next, target);
    if (!message.isEmpty()) {
        platform::msgBox(message);
        return;
    }
    GLB_thumbnail_file = target;
    // The sheet is loaded again on the new file once this command is over.
    platform::runLater([] { Reload_thumbnail_sheet(); });
}

// ---- Selection and commands --------------------------------------------------------------

void f_provini::updateSelectionCommands() {
    // The edit command is left out, since Edit_file can start the editor without a picture.
    const bool any = sheet_selected != 0;
    m_show_normal_size->setEnabled(any);
    m_rename_file->setEnabled(any);
    m_refresh_file->setEnabled(any);
    m_delete_file->setEnabled(any);
}

void f_provini::seleziona_pic(qint64 index) {
    if (!picx(index)) return;
    // The old name turns red before the new one turns blue. In this order, selecting the same
    // picture again leaves it blue.
    if (QLabel* before = l_filename(sheet_selected)) setTextColour(before, kWasSelectedColour);
    setTextColour(l_filename(index), kSelectedColour);
    sheet_selected = index;
    GLB_pic_file = picture_path(index);
    updateSelectionCommands();
}

void f_provini::Show_normal_size(qint64 index) {
    // Index 0 means the current selection. Any other index is selected first, and a cell without a
    // thumbnail leaves the selection as it was.
    if (index != 0) seleziona_pic(index);
    if (sheet_selected == 0) return;
    Set_hourglass(true);
    // Build_and_show_thumbnails starts its folder chooser from the folder of this path.
    Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), GLB_pic_file);
    Set_hourglass(false);
    Open_picture_in_viewer(GLB_pic_file, false);
}

void f_provini::Rename_file() {
    if (sheet_selected == 0) return;
    // Index and path are fixed here, so every later step works on the same picture whatever
    // happens while the input box is open.
    const qint64 index = sheet_selected;
    const QString old = picture_path(index);
    for (;;) {
        const QString answer =
            Input_box(QStringLiteral("New file name?"), QStringLiteral("Renaming the image file"), File_name_of_path(old))
                .trimmed();
        // An empty answer gives up; a changed extension or an invalid name asks again.
        if (answer.isEmpty()) return;
        QString name;
        if (!Rename_answer(answer, old, name)) {
            platform::msgBox(QStringLiteral("File extension cannot be modified"));
            continue;
        }
        if (!Valid_file_name(name)) {
            platform::msgBox(QStringLiteral("Invalid file name"));
            continue;
        }
        const QString renamed = Parent_dir_of_path(old) + QLatin1Char('/') + name;
        // An unchanged name ends the command quietly. The test below compares canonical paths, so
        // an existing target that is the old file itself does not count as another file.
        if (renamed == old) return;
        // A rename never replaces another file.
        if (QFileInfo::exists(renamed) &&
            QFileInfo(renamed).canonicalFilePath() != QFileInfo(old).canonicalFilePath())
            return Show_error(58, QStringLiteral("File already exists"));
        QFile file(old);
        if (!file.rename(renamed)) return Show_error(75, QStringLiteral("Path/File access error: ") + file.errorString());
        // Reached only after the file has really been renamed. The path is held in several places
        // that must agree: stagePaint compares paths_ with what was read, and the commands use
        // kept_paths_.
        GLB_pic_file = renamed;
        kept_paths_[index] = renamed;
        paths_[static_cast<int>(index - 1)] = renamed;
        l_filename(index)->setText(name);
        return;
    }
}

void f_provini::Edit_file() {
    if (GLB_picture_editor.trimmed().isEmpty()) {
        platform::msgBox(QStringLiteral("Path of picture editor is missing. Return tomain menu to assign it."));
        return;
    }
    if (!Path_exist(GLB_picture_editor)) {
        platform::msgBox(QStringLiteral("Path of picture editor is wrong."));
        return;
    }
    // With no picture chosen the editor is started without arguments.
    const QStringList arguments = GLB_pic_file.isEmpty() ? QStringList() : QStringList{GLB_pic_file};
    if (!platform::shell().startProgram(GLB_picture_editor, arguments))
        platform::msgBox(QStringLiteral("The picture editor could not be started."));
}

void f_provini::Refresh_file() {
    if (sheet_selected == 0) return;
    const QString path = picture_path(sheet_selected);
    // If the file has gone, the old thumbnail stays on the sheet.
    if (!QFileInfo(path).isFile()) {
        platform::msgBox(QStringLiteral("File not found"));
        return;
    }
    display_singolo_provino(sheet_selected, path);
}

void f_provini::Delete_file() {
    if (sheet_selected == 0) return;
    const qint64 index = sheet_selected;
    // Taken from the cell again, so the question names the very file that will be deleted, even if
    // the global was changed elsewhere.
    GLB_pic_file = picture_path(index);
    if (platform::msgBox(QStringLiteral("Do you really want to delete file ") + GLB_pic_file + QLatin1Char('?'),
                         platform::Buttons::OkCancel, platform::Icon::Question, QStringLiteral("Deleting last picture"),
                         2) != platform::Answer::Ok)
        return;
    // The sheet is changed after this call, so an exception from it leaves the thumbnail and the
    // selection in place.
    Delete_picture_file(GLB_pic_file);
    GLB_pic_file.clear();
    // The stored name is emptied so that it does not go on naming a deleted file.
    Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), QString());
    // The other thumbnails keep their places; the cell stays empty.
    picx(index)->hide();
    l_filename(index)->hide();
    // The hidden labels keep their slots; the empty path marks the cell as having no file.
    kept_paths_[index].clear();
    sheet_selected = 0;
    updateSelectionCommands();
}

void f_provini::Select_thumbnail_file() {
    // The sheet stays while the user chooses; a chosen file replaces it.
    platform::runLater([] { Open_thumbnail_file(false); });
}

// ---- Keys and mouse ---------------------------------------------------------------------------

void f_provini::popUpAt(const QPoint& global) {
    m_popups->popup(global);
}

void f_provini::keyPressEvent(QKeyEvent* e) {
    platform::guarded([&] {
        const int key = e->key();
        e->accept();
        if (key == Qt::Key_Menu && !(e->modifiers() & Qt::ShiftModifier)) return popUpAt(QCursor::pos());
        switch (key) {
        case Qt::Key_PageUp: return show_next_previous_tn_file(false);
        case Qt::Key_PageDown: return show_next_previous_tn_file(true);
        // Triggering a disabled action does nothing, so these keys need no test of their own for a
        // selection.
        case Qt::Key_Delete: return m_delete_file->trigger();
        case Qt::Key_B: return m_show_normal_size->trigger();
        case Qt::Key_E: return m_edit_file->trigger();
        case Qt::Key_N: return m_rename_file->trigger();
        case Qt::Key_F5: return m_refresh_file->trigger();
        case Qt::Key_Escape:
            if (sheet_drawing) Interrupt_drawing();
            return;
        default: return;
        }
    });
}

bool f_provini::eventFilter(QObject* watched, QEvent* e) {
    const QEvent::Type type = e->type();
    if (type == QEvent::KeyPress && watched != this) {
        // Keys that reach a watched child are handled here and stopped, so one press does not run
        // a command twice on its way up through the parents.
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return QWidget::eventFilter(watched, e);
    return platform::guardedValue(false, [&] {
        auto* mouse = static_cast<QMouseEvent*>(e);
        const QVariant indexValue = watched->property("sheet_index");
        // Only the labels made by drawThumbnail carry an index. Its absence means the click fell
        // beside the pictures.
        if (!indexValue.isValid()) {
            // The background.
            if (type == QEvent::MouseButtonPress) {
                Set_hourglass(false);
                Interrupt_drawing();
            }
            return false;
        }
        const qint64 index = indexValue.toLongLong();
        const bool isName = watched->property("sheet_name").toBool();
        // The first press of a double click has already come through here as a single one, so the
        // pass has been told to stop before the rename box or the viewer opens.
        if (type == QEvent::MouseButtonDblClick) {
            seleziona_pic(index);
            if (isName)
                Rename_file();
            else
                Show_normal_size(index);
            return true;
        }
        Set_hourglass(false);
        // A single click on a name does not select; a double click on it selects and renames.
        if (!isName) seleziona_pic(index);
        Interrupt_drawing();
        // The picture has been selected above, so the menu's commands apply to the one under the
        // pointer.
        if (!isName && mouse->button() == Qt::RightButton) popUpAt(mouse->globalPosition().toPoint());
        // Stopping the event keeps it from going on to the sheet area, where it would count as a
        // click on the background.
        return true;
    });
}
