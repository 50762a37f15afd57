// The slide-show window: controls, the load (choosing, loading, sizing and
// centring a slide), stepping, the timer, original resolution and zoom, the
// end of the show and the unload.
#include "viewer/slide_show_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <cmath>
#include <climits>

#include "frame/hot_keys.h"
#include "frame/main_window_face.h"
#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "platform/jet_sql.h"
#include "platform/module_state.h"
#include "platform/services.h"
#include "startup/hooks.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/utilities.h"
#include "viewer/registries.h"
#include "viewer/viewer_state.h"
#include "viewer/window_unload.h"

namespace slide_show_window_module {
void reset() {
    // Deleting a window outright sends it no close event, so Form_Unload does not run and the map
    // does not change under the loop. Entries of closed windows are null and are passed over.
    for (auto& [slot, w] : GLB_fs_forms)
        if (w) delete w.data();
    GLB_fs_forms.clear();
}
}  // namespace slide_show_window_module
static const platform::ModuleReset slideShowWindowReset{&slide_show_window_module::reset};

namespace {
int px(double twips) { return platform::twipsToPixels(twips); }

bool inDeletedFiles(const QString& path) {
    if (path.isEmpty()) return false;
    // The list is one string with bars between the paths, for example a.jpg|b.jpg. Names are
    // compared without regard to case, and an empty path never matches.
    for (const QString& p : GLB_deleted_files.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        if (p.compare(path, Qt::CaseInsensitive) == 0) return true;
    return false;
}

int randomSlide(int count) { return static_cast<int>(QRandomGenerator::global()->bounded(count)) + 1; }
}  // namespace

// ---- The status-bar labels --------------------------------------------------------

StatusLabel::StatusLabel(QWidget* parent, const QString& caption) : QLabel(parent) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(128, 128, 128));
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    setCaption(caption);
}

double StatusLabel::Left() const { return platform::pixelsToTwips(x()); }
double StatusLabel::Top() const { return platform::pixelsToTwips(y()); }
double StatusLabel::Width() const { return platform::pixelsToTwips(width()); }
double StatusLabel::Height() const { return platform::pixelsToTwips(height()); }
void StatusLabel::setLeft(double v) { move(px(v), y()); }
void StatusLabel::setTop(double v) { move(x(), px(v)); }
void StatusLabel::setCaption(const QString& caption) {
    setText(caption);
    const QFontMetrics fm(font());
    resize(std::max(1, fm.horizontalAdvance(caption)), fm.height());
}
// Accepting the press keeps it from the window, where it would count as a click on the background
// and step the show on.
void StatusLabel::mousePressEvent(QMouseEvent* e) { e->accept(); }
void StatusLabel::mouseReleaseEvent(QMouseEvent* e) {
    platform::guarded([&] {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick) onClick();
    });
}

// ---- The window ----------------------------------------------------------------

form_fs::form_fs(bool one_picture) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), one_picture_(one_picture) {
    // The window has no parent to delete it, so closing it does. The delete comes later from the
    // event loop, which is why methods may go on briefly after Unload.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    QPixmap blank(32, 32);
    blank.fill(Qt::transparent);
    setWindowIcon(QIcon(blank));
    setWindowTitle(QStringLiteral("Slide show"));
    buildControls();
    buildMenu();
}

form_fs::~form_fs() = default;

void form_fs::buildControls() {
    Timer1 = new platform::FormTimer(this);
    Timer1->setEnabled(false);
    platform::connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Picture1 = new PictureBox(this);
    Picture1->onMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, double, double) { mousedown(b); };
    Picture1->onMouseMove = [this](Qt::MouseButtons, double, double) { showCursorStyle(99); };
    Picture1->onDoubleClick = [this] { Picture1_DblClick(); };
    l_show_hide = new StatusLabel(this, QStringLiteral("Hide status (H)"));
    l_auto = new StatusLabel(this, QStringLiteral("Manual*/Auto(F9)"));
    l_interval = new StatusLabel(this, QStringLiteral("Interval="));
    l_random = new StatusLabel(this, QStringLiteral("Sequential"));
    l_exit = new StatusLabel(this, QStringLiteral(" Exit "));
    l_unseen = new StatusLabel(this, QStringLiteral(" Unseen="));
    l_backward = new StatusLabel(this, QStringLiteral("<<<<<"));
    l_forward = new StatusLabel(this, QStringLiteral(">>>>>"));
    l_filename = new StatusLabel(this, QString());
    l_show_hide->onClick = [this] { l_show_hide_Click(); };
    l_auto->onClick = [this] { l_auto_Click(); };
    l_interval->onClick = [this] { Interval_prompt(); };
    l_random->onClick = [this] { l_random_Click(); };
    l_exit->onClick = [this] { l_exit_Click(); };
    l_backward->onClick = [this] { l_backward_Click(); };
    l_forward->onClick = [this] { l_forward_Click(); };
    l_filename->onClick = [this] { Select_next_picture_number(); };
}

double form_fs::Width() const { return platform::pixelsToTwips(width()); }
double form_fs::Height() const { return platform::pixelsToTwips(height()); }
double form_fs::Screen_width() { return platform::pixelsToTwips(platform::screen().geometry().width()); }
double form_fs::Screen_height() { return platform::pixelsToTwips(platform::screen().geometry().height()); }

form_fs* Slide_show_window(int slot) {
    const auto it = GLB_fs_forms.find(slot);
    return it == GLB_fs_forms.end() ? nullptr : it->second.data();
}

void Open_slide_show_window(bool one_picture) {
    // The counter is raised before the load because loadOnce makes this window's Tag from it. The
    // window is entered in GLB_fs_forms first, so it can be found, and cleared by Form_Unload,
    // even if the load ends in closing it.
    const int slot = ++GLB_fs_count;
    auto* w = new form_fs(one_picture);
    GLB_fs_forms[slot] = w;
    w->Form_Load();
}

// ---- Pointer ----------------------------------------------------------------------

void form_fs::showCursorStyle(int style) {
    switch (style) {
    case 3: setCursor(Qt::IBeamCursor); break;
    case 11: setCursor(Qt::WaitCursor); break;
    case 99:
        // The custom pointer: none where the pointer could not be parked.
        setCursor(fs_pointer_parked && pointer_blank_ ? Qt::BlankCursor : Qt::ArrowCursor);
        break;
    default: setCursor(Qt::ArrowCursor); break;
    }
    Picture1->setCursor(cursor());
}

void form_fs::Set_slide_pointer(bool busy) {
    if (Shows_slides()) showCursorStyle(busy ? 3 : 99);
    else showCursorStyle(busy ? 11 : 0);
}

void form_fs::parkPointer() {
    const QRect screen = platform::screen().geometry();
    auto park = [&] {
        const QPoint corner(screen.right(), screen.bottom());
        QCursor::setPos(corner);
        // Where the pointer cannot be moved (some desktops forbid it), it is hidden instead.
        pointer_blank_ = QCursor::pos() != corner;
    };
    if (!fs_pointer_parked) {
        park();
        fs_pointer_parked = true;
        return;
    }
    const QPoint at = QCursor::pos();
    const double x = platform::pixelsToTwips(at.x()), y = platform::pixelsToTwips(at.y());
    const double w = Screen_width(), h = Screen_height();
    // After the first time the pointer is moved away only from the middle of the screen, 20 to 80
    // percent both ways: on 1920 by 1080 pixels that is x from 384 to 1536 and y from 216 to 864.
    // Nearer the edges it stays, for instance over the status bar.
    if (x > w * 0.2 && x < w * 0.8 && y > h * 0.2 && y < h * 0.8) park();
}

// ---- Load -------------------------------------------------------------------------

void form_fs::Form_Load() {
    // A message box inside a load may run events, and a key or the timer could then ask for
    // another load; that request is dropped.
    if (fs_loading) return;
    for (;;) {
        load_again_ = false;
        loadOnce();
        if (!load_again_ || unloaded_) return;
        // The window is already entered in the open list, so the second round must not do it
        // again. load_again_ is set when a load failed on a file listed as deleted, and the round
        // then chooses another slide.
        fs_reloading = true;
    }
}

void form_fs::loadOnce() {
    fs_loading = true;
    fs_path = GLB_pic_file;
    QGuiApplication::clipboard()->setText(fs_path);
    GLB_keep_window = 0;
    if (GLB_main_panel_open) {
        if (View* panel = Single_view(ViewKind::MainPanel); panel && panel->window() && panel->window()->isVisible())
            panel->window()->hide();
    }
    m_hide_show_status_bar->setChecked(!GLB_comments_visible);
    m_random_mode->setChecked(GLB_random != 0);
    m_sequential_mode->setChecked(GLB_random == 0);
    const bool hide_pointer = platform::jetVal(Parametro_da_registro(QStringLiteral("hide_mousepointer"))) != 0;
    m_hide_mousepointer->setChecked(hide_pointer);
    if (hide_pointer) parkPointer();
    else pointer_blank_ = false;
    fs_bar_height = std::round(l_filename->Height() + 90);
    Set_slide_pointer(true);
    if (!fs_reloading) {
        // The mode is the window's own from now on: a show started or ended
        // elsewhere does not turn one picture into slides.
        if (!GLB_slide_show_on) one_picture_ = true;
        m_popup->hide();
        Tag = Slot_tag(GLB_fs_count);
        if (!Open_list_contains(GLB_fs_windows, Tag)) Open_list_add(GLB_fs_windows, Tag);
    }
    const bool slides = Shows_slides();
    for (QAction* a : {m_sep1, m_resume_auto, m_resume_manual, m_random_mode, m_sequential_mode,
                       m_save_slide_show_file_as, m_select_next_picture_number, m_hide_show_status_bar})
        a->setVisible(slides);
    Set_slide_pointer(true);
    try {
        // No tick may start during the load; the timer is started again below once the slide is on
        // the screen.
        Timer1->setEnabled(false);
        const QRect screen = platform::screen().geometry();
        setGeometry(screen);
        // A shown window takes its new size when the window system answers:
        // the picture is then centred again in the size the window has.
        platform::runLater([this] {
            if (!unloaded_ && !fs_loading) centrePicture();
        }, this);
        if (!isVisible()) show();
        raise();
        activateWindow();
        setFocus();

        // The slide, and a name that is a picture's.
        bool seen_before = false, from_history = false;
        QString last_tried;
        // attempts runs on through all rounds of the loop, so names that are not pictures cannot
        // keep it going for ever.
        int attempts = 0;
        for (;;) {
            if (slides && !chooseSlide(seen_before, from_history, attempts)) {
                fs_loading = false;
                Set_slide_pointer(false);
                platform::msgBox(QStringLiteral("No picture of the slide show can be shown."));
                // Ending the show here would unload the window while its callers still use it, so
                // it waits until the load has returned.
                platform::runLater([this] { End_slide_show(); }, this);
                return;
            }
            // The last four characters are compared in capitals, so photo.jpg passes and
            // photo.jpeg, giving JPEG, does not. A show passes over such a name; only the same
            // name twice in a row, as in a list of one, brings the message and ends the load.
            const QString ext = fs_path.right(4).toUpper();
            if (ext == QLatin1String(".JPG") || ext == QLatin1String(".BMP") || ext == QLatin1String(".GIF")) {
                last_tried = fs_path;
                break;
            }
            if (!slides || fs_path == last_tried) {
                platform::msgBox(QStringLiteral("Bad file name: ") + fs_path);
                fs_loading = false;
                Set_slide_pointer(false);
                return;
            }
            last_tried = fs_path;
        }

        // The picture is hidden while it is replaced, so the new one does not appear in the old
        // size and place. The order matters: sizePicture needs the ratio loadPicture sets, and
        // centrePicture needs the final size.
        Picture1->setShown(false);
        loadPicture();
        sizePicture();
        centrePicture();
        Picture1->setShown(true);

        if (slides && !from_history) {
            if (GLB_slide_history_pos > 0 && GLB_slide_history[GLB_slide_history_pos] == GLB_slide_index) {
                // The same slide again: the history keeps it once.
            } else if (GLB_slide_history_pos >= kSlideHistorySize) {
                // A full history drops its oldest entry: the others move down one place and the
                // new slide takes the last, the position staying at the end. Entries count from 1,
                // and 0 marks an unused one.
                for (int i = 1; i < kSlideHistorySize; ++i) GLB_slide_history[i] = GLB_slide_history[i + 1];
                GLB_slide_history[kSlideHistorySize] = GLB_slide_index;
            } else {
                GLB_slide_history[++GLB_slide_history_pos] = GLB_slide_index;
            }
        }
        if (slides && !seen_before && GLB_seen_count < GLB_slide_count) ++GLB_seen_count;
        bool visible = GLB_comments_visible;
        set_comments(visible, false);
        if (GLB_autom && GLB_interval > 0) {
            // The interval counts from the end of the load, so slow files get their full time.
            // long can be wider than int, hence the limit.
            Timer1->setIntervalMs(static_cast<int>(std::min<long>(GLB_interval, INT_MAX)));
            Timer1->setEnabled(true);
        }
        Set_slide_pointer(false);
        fs_loading = false;
        if (slides) Decode_ahead();
    } catch (const std::exception& e) {
        long number = 5;
        QString description = QString::fromLocal8Bit(e.what());
        if (const auto* pe = dynamic_cast<const platform::Error*>(&e)) {
            number = pe->number();
            description = pe->description();
        }
        Set_slide_pointer(false);
        // A file in the deleted list fails without a message, and in a show Form_Load goes round
        // again for another slide.
        if (inDeletedFiles(fs_path)) {
            fs_loading = false;
            if (slides) load_again_ = true;
            return;
        }
        const QFileInfo info(fs_path);
        if (info.exists() && info.size() > 1000)
            platform::msgBox(QStringLiteral("Error ") + QString::number(number) + QStringLiteral(" - ") + description +
                             QStringLiteral(" - File: ") + fs_path);
        // chooseSlide skips empty paths, so a slide that failed once is not tried again in this
        // list.
        if (slides && GLB_slide_index >= 1 && GLB_slide_index <= GLB_slide_count)
            GLB_slide_paths[GLB_slide_index].clear();
        fs_loading = false;
    }
}

// Chooses the next slide into GLB_slide_index and fs_path. False when a full
// pass over the list found nothing to show.
bool form_fs::chooseSlide(bool& seen_before, bool& from_history, int& attempts) {
    const int count = GLB_slide_count;
    if (count <= 0) return false;
    int index = GLB_slide_index;
    for (;;) {
        // Enough for the rest of one round, the clearing of the marks and a full second round:
        // with 5 slides the limit is 12, and the 13th attempt gives up.
        if (++attempts > 2 * count + 2) return false;
        seen_before = false;
        from_history = false;
        bool chosen = false;
        if (GLB_resume_index != 0) {
            index = GLB_resume_index;
            GLB_resume_index = 0;
            chosen = true;
        } else if (GLB_random) {
            int& pos = GLB_slide_history_pos;
            auto& history = GLB_slide_history;
            if (fs_repeat_current && pos >= 1) {
                fs_repeat_current = false;
                index = history[pos];
                from_history = chosen = true;
            } else if (!GLB_backward && pos < kSlideHistorySize && history[pos + 1] != 0) {
                // After steps back, forward follows the history before anything new is drawn: with
                // slides 4, 9, 2 and position 1, two steps give 9 and 2, and the third draws a new
                // slide.
                ++pos;
                index = history[pos];
                from_history = chosen = true;
            } else if (GLB_backward && pos > 1 && history[pos - 1] != 0) {
                --pos;
                index = history[pos];
                from_history = chosen = true;
            } else if (GLB_backward && pos <= 1 && history[1] != 0) {
                QApplication::beep();
                GLB_backward = false;
                pos = 1;
                index = history[1];
                from_history = chosen = true;
            } else {
                fs_repeat_current = false;
                const int j = randomSlide(count);
                // The search runs from a random slide through the list and round its end to the
                // first unseen one: with 5 slides and j at 4 the order is 4, 5, 1, 2, 3. So an
                // unseen slide is found whenever there is one, in at most count steps.
                for (int k = 0; k < count && !chosen; ++k) {
                    const int at = (j - 1 + k) % count + 1;
                    if (!GLB_slide_seen[at]) {
                        index = at;
                        // Marked even if its path is empty, or the next draw could pick it again.
                        GLB_slide_seen[at] = 1;
                        chosen = true;
                    }
                }
                if (!chosen) {
                    // All have been seen: the marks are cleared and the draw is made again.
                    // fs_wrapped puts the Unseen number in brackets from now on.
                    for (int i = 1; i <= count; ++i) GLB_slide_seen[i] = 0;
                    QApplication::beep();
                    fs_wrapped = true;
                    GLB_seen_count = 0;
                    continue;
                }
            }
        } else if (GLB_backward) {
            GLB_backward = false;
            int tries = 0;
            do {
                --index;
                // Before slide 1 comes the last one. Empty and deleted entries are passed over
                // here, and a full round without a find ends the search.
                if (index <= 0) index += count;
                if (++tries > count) return false;
            } while (GLB_slide_paths[index].isEmpty() || inDeletedFiles(GLB_slide_paths[index]));
            chosen = true;
        } else {
            // The forward step does not look at the deleted list; such a file fails to load and
            // Form_Load goes on from there.
            ++index;
            if (index > count) {
                index = 1;
                QApplication::beep();
                for (int i = 1; i <= count; ++i) GLB_slide_seen[i] = 0;
                GLB_seen_count = 0;
                fs_wrapped = true;
            }
            chosen = true;
        }
        if (index < 1 || index > count) index = 1;
        if (GLB_slide_paths[index].isEmpty()) continue;
        GLB_slide_index = index;
        fs_path = GLB_slide_paths[index];
        // The old mark has to be read before the next line sets it. Random order has already set
        // it when drawing, so it is not asked.
        if (!GLB_random) seen_before = GLB_slide_seen[index] != 0;
        GLB_slide_seen[index] = 1;
        GLB_pic_file = fs_path;
        QGuiApplication::clipboard()->setText(fs_path);
        update_comment();
        return true;
    }
}

bool form_fs::loadPicture() {
    // A picture handed over by another window is shown from memory. The file is not read, so
    // GLB_pic_orig_width, GLB_pic_orig_height and GLB_pic_ratio stay as they were.
    if (GLB_viewer_flag_b) {
        Picture1->setPicture(GLB_handed_picture);
        Release_handed_picture();
        Picture1->setWidth(Picture1->naturalWidth());
        Picture1->setHeight(Picture1->naturalHeight());
        return true;
    }
    bool loaded = false;
    const QFileInfo info(fs_path);
    // The decoded picture is used only for the same path and the same file time, so a file changed
    // since is read afresh.
    if (ahead_.valid() && ahead_path_ == fs_path && info.exists() && info.lastModified() == ahead_time_) {
        try {
            std::shared_ptr<PictureData> p = ahead_.get();
            if (p) {
                Picture1->setPicture(p);
                loaded = true;
            }
        } catch (const std::exception&) {
        }
    }
    // Letting go of an unfinished std::async result waits for its thread, so a jump to another
    // slide can pause here.
    ahead_ = {};
    ahead_path_.clear();
    if (!loaded) loaded = Load_picture_into(Picture1, fs_path);
    if (!QFileInfo::exists(fs_path)) throw platform::Error(53, QStringLiteral("File not found"));
    fs_file_time = QFileInfo(fs_path).lastModified();
    Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), fs_path);
    GLB_pic_orig_width = Picture1->naturalWidth();
    GLB_pic_orig_height = Picture1->naturalHeight();
    if (GLB_pic_orig_height <= 0) throw platform::Error(platform::kErrInvalidPicture, QStringLiteral("Invalid picture"));
    GLB_pic_ratio = GLB_pic_orig_width / GLB_pic_orig_height;
    Picture1->setWidth(GLB_pic_orig_width);
    Picture1->setHeight(GLB_pic_orig_height);
    return loaded;
}

void form_fs::Decode_ahead() {
    if (GLB_random || GLB_slide_count <= 0) return;
    int next = GLB_slide_index;
    // The next slide with a path, going from the last to the first. If no other has one, the round
    // ends at the current slide or an empty path, and the test below returns.
    for (int k = 0; k < GLB_slide_count; ++k) {
        next = next >= GLB_slide_count ? 1 : next + 1;
        if (!GLB_slide_paths[next].isEmpty()) break;
    }
    const QString path = GLB_slide_paths[next];
    if (path.isEmpty() || path == fs_path || !Is_picture_file_name(path)) return;
    const QFileInfo info(path);
    if (!info.exists()) return;
    ahead_path_ = path;
    // The time is taken before decoding starts, so a file saved meanwhile no longer matches.
    ahead_time_ = info.lastModified();
    const QSize fit = platform::screen().geometry().size();
    // The thread gets copies and nothing of the window, which may close while it runs.
    ahead_ = std::async(std::launch::async, [path, fit] { return PictureData::load(path, fit); }).share();
}

void form_fs::Wait_for_decode_ahead() {
    if (ahead_.valid()) ahead_.wait();
}

void form_fs::sizePicture() {
    const double sw = Screen_width(), sh = Screen_height();
    const double ratio = GLB_pic_ratio > 0 ? GLB_pic_ratio : 1;
    double w = Picture1->Width(), h = Picture1->Height();
    if (!Shows_slides() && GLB_pic_shown_width != 0) {
        h = GLB_pic_shown_height;
        w = GLB_pic_shown_width;
    } else {
        // A picture is only made smaller here. On a screen of 28800 by 16200 twips with the bar
        // hidden, a large picture of ratio 2 first gets height 16200 and width 32400, which is too
        // wide, and so ends at 28800 by 14400.
        const double limit = GLB_comments_visible ? sh - 2 * fs_bar_height : sh;
        if (h > limit) h = limit;
        w = h * ratio;
        if (w > sw) {
            w = sw;
            h = w / ratio;
        }
    }
    if (GLB_fit_mode) {
        const bool landscape = GLB_pic_orig_width > GLB_pic_orig_height;
        const double free_h = sh - 2 * fs_bar_height;
        if (Shows_slides()) {
            // Full width is used when the height it gives stays clear of the bars. With
            // fs_bar_height 330 on the same screen free_h is 15540: ratio 2 gives 14400 and fits,
            // ratio 1.5 gives 19200 and does not, so the width becomes 16200 * 1.5 - 800 = 23500.
            if (landscape && w < sw - 800) {
                if (sw / ratio < free_h) w = sw;
                else w = sh * ratio - 800;
                h = w / ratio;
            } else if (!landscape && h < free_h) {
                h = free_h;
                w = h * ratio;
            }
        } else {
            if (landscape && w < sw) {
                w = sw;
                h = w / ratio;
            } else if (!landscape && h < free_h) {
                h = free_h;
                w = h * ratio;
            }
        }
    }
    Picture1->setWidth(w);
    Picture1->setHeight(h);
}

void form_fs::centrePicture() {
    Picture1->Move((Width() - Picture1->Width()) / 2, (Height() - Picture1->Height()) / 2);
}

// ---- Stepping ---------------------------------------------------------------------------

void form_fs::Picture1_DblClick() {
    if (Shows_slides()) {
        GLB_backward = false;
        Show_next_slide();
        return;
    }
    // The size, the picture and the path are left in globals for the view that opens next, so they
    // must be set before it opens. This window closes last, because Form_Unload ends the viewer
    // when the window lists are empty.
    GLB_pic_shown_height = Picture1->Height();
    GLB_pic_shown_width = Picture1->Width();
    GLB_drag_start_x = GLB_drag_start_y = 0;
    GLB_handed_picture = Picture1->picture;
    GLB_viewer_flag_b = static_cast<bool>(GLB_handed_picture);
    GLB_pic_file = fs_path;
    if (GLB_last_window_kind.compare(QLatin1String("nf2"), Qt::CaseInsensitive) != 0) {
        GLB_viewer_flag_a = true;
        New_picture_window();
    } else {
        Show_picture_borderless(fs_path);
    }
    End_slide_show();
}

void form_fs::Show_next_slide() {
    Set_slide_pointer(true);
    fs_reloading = true;
    Reload_in_place();
    if (!unloaded_) Set_slide_pointer(false);
}

void form_fs::Reload_in_place() {
    // The load takes this window's own slot; the counter never goes down, so
    // no later window can be given the slot of one still open.
    const int newest = GLB_fs_count;
    // With windows 1 to 3 open, a reload of the first sets the counter to 1 for the load and back
    // to 3 after it.
    GLB_fs_count = Tag.toInt();
    Form_Load();
    GLB_fs_count = std::max(newest, GLB_fs_count);
}

void form_fs::Advance_manually() {
    if (!Shows_slides()) return;
    Set_slide_pointer(true);
    GLB_pic_shown_width = 0;
    GLB_autom = 0;
    update_comment();
    fs_reloading = true;
    Reload_in_place();
    if (!unloaded_) Set_slide_pointer(false);
}

void form_fs::Timer1_Timer() {
    if (!Shows_slides() || !GLB_autom) return;
    // An empty list is being built again (a folder slide show asking about
    // subfolders): the show waits for it, the next tick looks again.
    if (GLB_slide_count <= 0) return;
    Set_slide_pointer(true);
    GLB_backward = false;
    Timer1->setEnabled(false);
    fs_reloading = true;
    Reload_in_place();
    GLB_idle_seconds = 0;
}

void form_fs::restart_timer() {
    Timer1->setEnabled(false);
    if (!Shows_slides() || !GLB_autom) return;
    // The next slide at once; the load then starts the timer with the interval.
    Timer1->setIntervalMs(1);
    Timer1->setEnabled(true);
}

void form_fs::Stop_advance() {
    // The timer itself may still fire once, but Timer1_Timer returns when the advance is off. For
    // one picture the flag is left alone, as it belongs to a show.
    if (Shows_slides()) GLB_autom = 0;
}

void form_fs::normal_size() {
    Stop_advance();
    // Works as a switch: a picture already within 15 twips of its original size both ways is
    // reloaded, which sizes it anew.
    if (std::abs(Picture1->Width() - GLB_pic_orig_width) < 15 && std::abs(Picture1->Height() - GLB_pic_orig_height) < 15) {
        m_refresh_picture_Click();
        return;
    }
    Picture1->setShown(false);
    Picture1->setWidth(GLB_pic_orig_width);
    Picture1->setHeight(GLB_pic_orig_height);
    centrePicture();
    Picture1->setShown(true);
}

namespace {
void keepProportion(PictureBox* p) {
    const double ratio = GLB_pic_ratio > 0 ? GLB_pic_ratio : 1;
    if (GLB_pic_orig_width > GLB_pic_orig_height) p->setHeight(p->Width() / ratio);
    else p->setWidth(p->Height() * ratio);
}
}  // namespace

void form_fs::Zoom_picture_in() {
    Picture1->setShown(false);
    // A step in adds a fifth and a step out takes a fifth, so they do not cancel: 10000 becomes
    // 12000 and then 9600. keepProportion then sets the shorter side from the longer and removes
    // rounding differences.
    Picture1->setWidth(Picture1->Width() + Picture1->Width() / 5);
    Picture1->setHeight(Picture1->Height() + Picture1->Height() / 5);
    keepProportion(Picture1);
    centrePicture();
    Picture1->setShown(true);
}

void form_fs::Zoom_picture_out() {
    Picture1->setShown(false);
    Picture1->setHeight(Picture1->Height() - Picture1->Height() / 5);
    Picture1->setWidth(Picture1->Width() - Picture1->Width() / 5);
    keepProportion(Picture1);
    centrePicture();
    Picture1->setShown(true);
}

// ---- The end of the show and the unload ------------------------------------------------------

namespace {
// Step 1 of the end of a show: the slide to resume from, then the show's file
// written again or the question whether to save it.
void endShowStep(form_fs* w, bool reset_pointer) {
    if (!w->Shows_slides()) return;
    // A later show starts at this slide, since chooseSlide takes the number before anything else.
    GLB_resume_index = GLB_slide_index;
    GLB_slide_show_on = false;
    // A file the user has named is written again without a question.
    if (GLB_ssf_named_by_user) {
        // A list emptied for another show holds none of this show's
        // pictures: the user's file keeps them rather than losing them all.
        if (GLB_slide_count > 0 || !GLB_slide_lines_beyond.isEmpty()) w->Write_slide_show_file(GLB_slide_show_file);
        return;
    }
    w->hide();
    if (reset_pointer) w->unsetCursor();
    if (platform::msgBox(QStringLiteral("Do you want to save the slide show file?"), platform::Buttons::OkCancel,
                         platform::Icon::Question) == platform::Answer::Ok)
        w->Save_slide_show_file_as();
}
}  // namespace

void form_fs::End_slide_show() {
    if (unloaded_) return;
    Timer1->setEnabled(false);
    endShowStep(this, true);
    unsetCursor();
    Unload();
}

void form_fs::Unload() {
    close();
}

void form_fs::closeEvent(QCloseEvent* e) {
    // Unload and a close from the desktop both arrive here, so Form_Unload's work is done either
    // way.
    viewer::Unload_once(unloaded_, Timer1, [this] { Form_Unload(); });
    e->accept();
}

void form_fs::Form_Unload() {
    View* panel = GLB_main_panel_open ? Single_view(ViewKind::MainPanel) : nullptr;
    if (panel && panel->window() && !panel->window()->isVisible()) panel->window()->show();
    for (auto& [slot, w] : GLB_fs_forms)
        if (w == this) w = nullptr;
    // This window has to leave the list before nothing_open is worked out, or it would count
    // itself as open.
    if (!Open_list_remove(GLB_fs_windows, Tag)) {
        platform::msgBox(QStringLiteral("error 2000 06 02"));
        End_program_now();
        return;
    }
    // A show closed without End_slide_show, as by the Exit label, still gets its end step here.
    if (Shows_slides()) endShowStep(this, false);
    const bool nothing_open = GLB_nf_windows.isEmpty() && GLB_nf2_windows.isEmpty() && GLB_fs_windows.isEmpty();
    if (nothing_open && !GLB_sheet_open && !GLB_mdi_loaded && !GLB_main_panel_open && !GLB_reloading_sheet) {
        End_viewer();
        return;
    }
    if (panel && panel->window() && !GLB_nf_windows.isEmpty()) panel->window()->lower();
}

// ---- Events --------------------------------------------------------------------------------

void form_fs::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // The event comes when the window gains and when it loses activation; only the first matters.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) platform::guarded([&] { Form_Activate(); });
}

void form_fs::Form_Activate() {
    GLB_idle_seconds = 0;
    Reload_if_edited();
}

void form_fs::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    platform::guarded([&] { Reload_if_edited(); });
}

void form_fs::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    // The file check may reload the window: not inside its own paint.
    if (!fs_loading && fs_file_time.isValid()) platform::runLater([this] { Reload_if_edited(); }, this);
}

void form_fs::mousePressEvent(QMouseEvent* e) {
    platform::guarded([&] {
        // The release opens the borderless view only after a press that also began on the
        // background; a press on the picture goes to Picture1 instead.
        press_on_background_ = e->button() == Qt::LeftButton;
        mousedown(e->button());
    });
}

void form_fs::mouseReleaseEvent(QMouseEvent* e) {
    platform::guarded([&] {
        // A click on the background in one-picture mode: the picture borderless.
        if (press_on_background_ && e->button() == Qt::LeftButton && !Shows_slides() && !unloaded_) {
            press_on_background_ = false;
            Show_picture_borderless(fs_path);
            End_slide_show();
        }
        press_on_background_ = false;
    });
}

void form_fs::mouseDoubleClickEvent(QMouseEvent* e) {
    platform::guarded([&] {
        // In a show the first press has already stepped on, and the second click of a fast pair on
        // the background is ignored here.
        if (e->button() == Qt::LeftButton && !Shows_slides()) Picture1_DblClick();
    });
}

void form_fs::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();  // the right button is handled on press
}
