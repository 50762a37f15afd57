/*
 * The viewer's main panel: a window from which the user opens, deletes, edits and renames the last
 * picture, searches a folder for pictures, and starts slide shows and thumbnail sheets. The
 * constructor makes and connects the controls; Load() must follow, since it reads the stored
 * options and computes the layout from which Activate() sizes the window. Most state lives in
 * globals shared with the rest of the viewer: Activate() copies them into the controls on each
 * activation, and the handlers write changes back and store them. GLB_panel_updating marks changes
 * made by the program, so that handlers testing it do not take them for the user's. Leave() does
 * the closing work once, whichever way the panel goes.
 */
#include "library/main_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "frame/folder_chooser.h"
#include "frame/hot_keys.h"
#include "frame/item_running.h"
#include "frame/main_window_face.h"
#include "frame/screen_geometry.h"
#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "library/black_backdrop.h"
#include "library/bulk_renames.h"
#include "library/file_association.h"
#include "library/folder_scan.h"
#include "library/picture_deleting.h"
#include "library/picture_search.h"
#include "library/slide_show_file.h"
#include "library/slide_shows.h"
#include "library/thumbnail_files.h"
#include "library/thumbnail_opening.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/module_state.h"
#include "platform/services.h"
#include "platform/twips.h"
#include "shell/program_texts.h"
#include "startup/opening.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/utilities.h"
#include "viewer/registries.h"
#include "viewer/viewer_state.h"

namespace main_panel_module {
// Puts the globals kept by this module back to their starting values. Load() reads
// GLB_black_screen again from the stored options.
void reset() {
    GLB_black_screen = 0;
    GLB_panel_updating = false;
    GLB_interval_changed = false;
}
}  // namespace main_panel_module
static const platform::ModuleReset mainPanelReset{&main_panel_module::reset};

namespace {

// Reads a stored option as a number and cuts off its fraction: "-1" gives -1 and "2.7" gives 2.
// Empty or unreadable text gives 0, which the callers take as off.
int registryInt(const char* key) {
    bool ok = false;
    const double v = Parametro_da_registro(QString::fromLatin1(key)).trimmed().toDouble(&ok);
    return ok ? static_cast<int>(v) : 0;
}

void store(const char* key, const QString& value) { Scrivi_parametro_in_registro(QString::fromLatin1(key), value); }
// Options are stored with -1 for on and 0 for off, the same values that GLB_random, GLB_autom and
// GLB_black_screen hold. Load() compares "random" with the text "-1", so another spelling of on
// would read as off there.
QString boolText(bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); }

// Whole number nearest to the value, halves to the even one.
long roundHalfEven(double v) { return static_cast<long>(std::nearbyint(v)); }

const QString kHelpAddress = QStringLiteral("https://zedozada.org/help/viewer");

// What a running search shows: the lines of its results list and its
// progress caption, brought up to date together a few times a second (no one
// reads more; drawing the caption after every entry took most of a long
// search's time, and laying out the list for each picture found made a
// search finding thousands take minutes), so the caption's count is the
// number of lines; and always at the end, with the counts where the search
// ended. Each line is measured once, as it is added.
class Search_display {
public:
    // The clock starts here, so nothing is drawn in the first 200 ms of a search. The font metrics
    // are taken once, so the list must keep its font while the search runs.
    Search_display(QListWidget* list, QLabel* caption)
        : list_(list), caption_(caption), metrics_(list->fontMetrics()), drawn_at_(platform::monotonicMs()) {}
    // The path waits for the next draw(). One added after the last follow() is still shown,
    // because finish() looks at the waiting paths too.
    void add(const QString& path) { waiting_ << path; }
    // Keeps the newest counts and draws when at least 200 ms have passed since the last draw.
    // Calls 50, 120 and 210 ms after it draw once, at 210, with the counts of that call.
    void follow(const SearchCounts& counts) {
        counts_ = counts;
        counted_ = true;
        const qint64 now = platform::monotonicMs();
        if (now - drawn_at_ >= 200) draw(now);
    }
    // Draws what has come in since the last draw, however short a time ago that was. With no
    // waiting path and no new counts it leaves the list and the caption as they are.
    void finish() {
        if (counted_ || !waiting_.isEmpty()) draw(platform::monotonicMs());
    }

private:
    void draw(qint64 now) {
        for (const QString& path : std::as_const(waiting_)) {
            // An item made with the list as its parent is appended to it and belongs to it from
            // then on, so it is not deleted here.
            auto* item = new QListWidgetItem(path, list_);
            if (row_.isEmpty()) {
                // The first line's natural size gives the margins and the height.
                row_ = QSize(list_->sizeHintForColumn(0), list_->sizeHintForRow(list_->row(item)));
                // The room a row needs besides its text. If the first row is 310 pixels wide and
                // its text measures 300, the margin is 10, and a later path measuring 420 gets a
                // width of 430 with the first row's height.
                margin_ = row_.width() - metrics_.horizontalAdvance(path);
            }
            item->setSizeHint(QSize(metrics_.horizontalAdvance(path) + margin_, row_.height()));
        }
        waiting_.clear();
        if (counted_) caption_->setText(Search_progress_text(counts_));
        // These counts are on the caption now, so finish() does not draw them a second time.
        counted_ = false;
        drawn_at_ = now;
    }
    // Both widgets belong to the panel, which can be deleted while a search handles events. The
    // caller must therefore make sure that the panel still exists before calling follow() or
    // finish().
    QListWidget* list_;
    QLabel* caption_;
    QFontMetrics metrics_;
    QStringList waiting_;
    // Empty until the first path is drawn, then the natural size of that row.
    QSize row_;
    int margin_ = 0;
    // Time of the last draw in milliseconds, or of the construction before the first one.
    qint64 drawn_at_;
    SearchCounts counts_;
    // True while counts_ holds counts that the caption does not show yet.
    bool counted_ = false;
};

}  // namespace

// WA_DeleteOnClose makes Qt delete the panel once it has closed, so it must be created with new,
// and pointers to it must not be used after that. connectCommands() needs the controls that
// build() makes. Stored options and positions wait for Load().
f_start::f_start() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window);
    setObjectName(QStringLiteral("f_start"));
    build();
    connectCommands();
}

// The function that Load() puts in GLB_show_last_thumbnail_file holds a pointer to this panel, so
// it must go with the panel; a later call would reach a deleted object.
f_start::~f_start() {
    GLB_main_panel_open = false;
    GLB_show_last_thumbnail_file = nullptr;
}

// Makes the controls without placing them, which set_panel_layout() does later. Each belongs to
// its parent widget and is deleted with it. The order of creation is also the Tab order, so moving
// a line here changes the way the focus travels.
void f_start::build() {
    menu_bar = new QMenuBar(this);
    m_do = menu_bar->addMenu(QStringLiteral("&Do"));
    m_zedozada_main_panel = m_do->addAction(QStringLiteral("Veltrano Zedozada Organizer main window"));
    // Kept as a member so that Load() can hide it together with the entry above it.
    m_sep_1 = m_do->addSeparator();
    m_add_string_to_names_of_all_files_of_given_directory =
        m_do->addAction(QStringLiteral("Add string to names of all files in a directory"));
    m_remove_string = m_do->addAction(QStringLiteral("Remove string from names of all files in a directory"));
    m_rename_all_files = m_do->addAction(QStringLiteral("Rename all files to sequence numbers"));
    m_do->addSeparator();
    m_associate = m_do->addAction(QStringLiteral("Associate file types with this program"));
    m_do->addSeparator();
    m_exit = m_do->addAction(QStringLiteral("&Exit (ESC)"));
    m_info = menu_bar->addMenu(QStringLiteral("&?"));
    m_help = m_info->addAction(QStringLiteral("&Help"));
    m_web_site = m_info->addAction(QStringLiteral("Author's web site"));
    m_version_history = m_info->addAction(QStringLiteral("&Version history"));
    m_about = m_info->addAction(QStringLiteral("&About Lumirax"));

    // Enter presses the button that has the focus, as Space does (Enter in a
    // find box brings the focus to "search picture...").
    auto button = [](QWidget* parent, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), parent);
        b->setAutoDefault(true);
        return b;
    };
    auto label = [](QWidget* parent, const char* caption) {
        auto* l = new QLabel(QString::fromUtf8(caption), parent);
        l->adjustSize();
        return l;
    };
    fra_pictures = new QGroupBox(QStringLiteral("Pictures"), this);
    b_open_picture = button(fra_pictures, "show picture...");
    b_open_last_picture = button(fra_pictures, "show last picture");
    b_delete_last_picture = button(fra_pictures, "delete last picture");
    b_edit_last_picture = button(fra_pictures, "edit last picture");
    b_search_picture = button(fra_pictures, "search picture...");
    lab_string1 = label(fra_pictures, "find 1");
    lab_string2 = label(fra_pictures, "find 2");
    lab_string3 = label(fra_pictures, "find 3");
    t_search_string_1 = new QLineEdit(fra_pictures);
    t_search_string_2 = new QLineEdit(fra_pictures);
    t_search_string_3 = new QLineEdit(fra_pictures);
    // Radio buttons with the same parent switch each other off, so each pair of options needs a
    // group box of its own.
    fra_andor = new QGroupBox(fra_pictures);
    option_and = new QRadioButton(QStringLiteral("and"), fra_andor);
    option_or = new QRadioButton(QStringLiteral("or"), fra_andor);
    option_and->setChecked(true);

    fra_slides = new QGroupBox(QStringLiteral("Slide shows"), this);
    b_build_slide_show = button(fra_slides, "build and run slide show...");
    b_open_slide_show = button(fra_slides, "run slide show...");
    b_resume_slide_show = button(fra_slides, "resume slide show");
    b_slideshow_from_search_results = button(fra_slides, "slide show from search results...");
    c_random = new QCheckBox(QStringLiteral("Random slide show"), fra_slides);
    c_auto_show = new QCheckBox(QStringLiteral("Automatic slide show"), fra_slides);
    t_interval = new QLineEdit(fra_slides);
    lab_show_interval = label(fra_slides, "Interval (msecs)");
    // Made in the order Tab reaches them, which is the screen's: each frame
    // from the top down, with the options under it; then the rows below.
    c_black_screen = new QCheckBox(QStringLiteral("Black screen"), this);
    c_fit_mode = new QCheckBox(QStringLiteral("Fit mode (enlarging)"), this);

    fra_thumbnails = new QGroupBox(QStringLiteral("Thumbnails"), this);
    b_build_and_show_thumbnails = button(fra_thumbnails, "build and show thumb nails...");
    b_show_thumbnail_file = button(fra_thumbnails, "show thumbnail file...");
    b_thumbnails_from_search_results = button(fra_thumbnails, "thumbnails from search results...");
    fra_by_file_name = new QGroupBox(this);
    o_sort_by_filename = new QRadioButton(QStringLiteral("sort by file name"), fra_by_file_name);
    o_sort_by_datetime = new QRadioButton(QStringLiteral("sort by file date/time"), fra_by_file_name);
    fra_ascending = new QGroupBox(this);
    o_sort_ascending = new QRadioButton(QStringLiteral("sort ascending"), fra_ascending);
    o_sort_descending = new QRadioButton(QStringLiteral("sort descending"), fra_ascending);

    lab_last_picture = label(this, "last picture");
    t_last_file = new QLineEdit(this);
    b_rename_last_pic = button(this, "rename");
    lab_last_slideshow = label(this, "last slide show");
    t_last_slideshow = new QLineEdit(this);
    lab_last_thumbnail = label(this, "last thumbnail file");
    t_last_thumbnail_file = new QLineEdit(this);
    l_picture_editor = label(this, "picture editor");
    t_picture_editor = new QLineEdit(this);
    b_change_editor = button(this, "change");
    lab_init_dir_for_search = label(this, "in. dir for search");
    t_init_dir_for_search = new QLineEdit(this);
    b_change_init_dir_for_search = button(this, "change");
    lab_search_results = new QLabel(QStringLiteral("Search results (0 files)"), this);
    lab_search_results->setAlignment(Qt::AlignCenter);
    List1 = new QListWidget(this);
    // Off until t_last_file holds some text; the textChanged handler in connectCommands() then
    // switches it.
    b_rename_last_pic->setEnabled(false);

    // Keys reach the panel before its controls.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// Handlers may throw platform::Error, as the rename does, and an exception must not pass through
// Qt's event loop, so the connections go through connectGuarded(). Check boxes use clicked, which
// setChecked() does not emit. Radio buttons use toggled and text fields textChanged, which are
// also emitted when the program makes the change; their handlers or the code setting them must
// allow for that.
void f_start::connectCommands() {
    auto click = [this](QPushButton* b, void (f_start::*fn)()) {
        platform::connectGuarded(b, &QPushButton::clicked, this, [this, fn] { (this->*fn)(); });
    };
    click(b_open_picture, &f_start::b_open_picture_Click);
    click(b_open_last_picture, &f_start::b_open_last_picture_Click);
    click(b_delete_last_picture, &f_start::b_delete_last_picture_Click);
    click(b_edit_last_picture, &f_start::b_edit_last_picture_Click);
    click(b_rename_last_pic, &f_start::b_rename_last_pic_Click);
    click(b_search_picture, &f_start::b_search_picture_Click);
    click(b_change_editor, &f_start::b_change_editor_Click);
    click(b_change_init_dir_for_search, &f_start::b_change_init_dir_for_search_Click);
    click(b_build_slide_show, &f_start::b_build_slide_show_Click);
    click(b_open_slide_show, &f_start::b_open_slide_show_Click);
    click(b_resume_slide_show, &f_start::b_resume_slide_show_Click);
    click(b_slideshow_from_search_results, &f_start::b_slideshow_from_search_results_Click);
    click(b_thumbnails_from_search_results, &f_start::b_thumbnails_from_search_results_Click);
    platform::connectGuarded(b_build_and_show_thumbnails, &QPushButton::clicked, this,
                             [] { Build_and_show_thumbnails(QString()); });
    platform::connectGuarded(b_show_thumbnail_file, &QPushButton::clicked, this, [this] {
        Open_thumbnail_file(false);
        // Tested after the call because the panel may have closed in the meantime. Leave() clears
        // the flag, and the field of a closed panel must not be touched.
        if (GLB_main_panel_open) t_last_thumbnail_file->setText(GLB_thumbnail_file);
    });
    platform::connectGuarded(c_random, &QCheckBox::clicked, this, [this] { c_random_Click(); });
    platform::connectGuarded(c_auto_show, &QCheckBox::clicked, this, [this] { c_auto_show_Click(); });
    platform::connectGuarded(c_fit_mode, &QCheckBox::clicked, this, [this] { c_fit_mode_Click(); });
    platform::connectGuarded(c_black_screen, &QCheckBox::clicked, this, [this] { c_black_screen_Click(); });
    platform::connectGuarded(t_interval, &QLineEdit::textChanged, this, [this] { t_interval_Change(); });
    platform::connectGuarded(t_interval, &QLineEdit::editingFinished, this, [this] { t_interval_LostFocus(); });
    platform::connectGuarded(t_last_file, &QLineEdit::textChanged, this,
                             [this] { b_rename_last_pic->setEnabled(!t_last_file->text().trimmed().isEmpty()); });
    platform::connectGuarded(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
    // When the choice changes, both buttons of a pair emit toggled, one going off and one coming
    // on, and both setters arrive at the same value. Choosing "sort descending" turns ascending
    // off, which gives !false, and descending on, which gives true, so the order of the two
    // signals does not matter.
    auto sortOption = [this](QRadioButton* o, std::function<void(bool)> set) {
        platform::connectGuarded(o, &QRadioButton::toggled, this, [set](bool on) {
            if (!GLB_panel_updating) set(on);
        });
    };
    sortOption(o_sort_ascending, [](bool on) { GLB_sort_descending = !on; });
    sortOption(o_sort_descending, [](bool on) { GLB_sort_descending = on; });
    sortOption(o_sort_by_datetime, [](bool on) { GLB_sort_by_datetime = on; });
    sortOption(o_sort_by_filename, [](bool on) { GLB_sort_by_datetime = !on; });

    auto act = [this](QAction* a, std::function<void()> fn) { platform::connectGuarded(a, &QAction::triggered, this, fn); };
    act(m_zedozada_main_panel, [this] { m_zedozada_main_panel_Click(); });
    act(m_add_string_to_names_of_all_files_of_given_directory, [] { Add_string_to_file_names(); });
    act(m_remove_string, [] { Remove_string_from_file_names(); });
    act(m_rename_all_files, [] { Rename_files_to_sequence(); });
    act(m_associate, [this] { m_associate_Click(); });
    act(m_exit, [this] { m_exit_Click(); });
    act(m_help, [this] { m_help_Click(); });
    act(m_web_site, [] { Open_url(Publisher_web_address()); });
    act(m_version_history, [] { Show_version_history(); });
    act(m_about, [] { Show_about(); });
}

// ---- Load, Activate, Unload ----------------------------------------------------

void f_start::Load() {
    // With GLB_mdi_loaded set, the entry for the organizer's main window, its separator and the
    // whole "?" menu are hidden. Leave() and m_exit_Click() test the same flag, so that closing
    // the panel does not end the viewer then.
    if (GLB_mdi_loaded) {
        m_zedozada_main_panel->setVisible(false);
        m_sep_1->setVisible(false);
        m_info->menuAction()->setVisible(false);
    }
    GLB_main_panel_open = true;
    GLB_show_last_thumbnail_file = [this](const QString& name) { t_last_thumbnail_file->setText(name); };
    setWindowTitle(QStringLiteral("Image viewer"));
    // The design size serves for the first placing; Activate() sets width and height from the
    // computed layout.
    platform::setWindowTwips(this, {0, 0, kPanelDesignWidth, kPanelDesignHeight});
    Center_form(this);
    // From here on the program sets the controls, so the sort buttons must not write to their
    // globals.
    GLB_panel_updating = true;
    c_random->setChecked(Parametro_da_registro(QStringLiteral("random")).trimmed() == QLatin1String("-1"));
    // setChecked() emits no clicked signal, so the handler is called by hand to carry the stored
    // choice into GLB_random. It does not test GLB_panel_updating and therefore takes effect here.
    c_random_Click();
    t_interval->setText(QString::number(GLB_interval));
    GLB_black_screen = registryInt("black_screen");
    GLB_fit_mode = registryInt("fit_mode") != 0;
    c_fit_mode->setChecked(GLB_fit_mode);
    // The black window may be open already, and then it is left alone. One that has just been
    // shown would lie over the panel, hence raise().
    if (GLB_black_screen && !GLB_black_open) {
        Show_black_backdrop();
        raise();
    }
    GLB_autom = registryInt("autom");
    c_auto_show->setChecked(GLB_autom != 0);
    // The sort order is not read from the stored options: each Load() starts with ascending order
    // by file name.
    GLB_sort_descending = false;
    GLB_sort_by_datetime = false;
    o_sort_ascending->setChecked(true);
    o_sort_by_filename->setChecked(true);
    // Must run before the first Activate(), which takes the window's size from layout_.
    set_panel_layout();
    GLB_panel_updating = false;
    // Filling t_interval above ran t_interval_Change(), which marked the interval as changed.
    // Without this line, merely opening the panel would count as an edit and Leave() would store
    // it.
    GLB_interval_changed = false;
}

// Activate() also runs from event() when the window becomes active, so showing the panel can run
// it twice. It must stay harmless to repeat.
void f_start::Show() {
    show();
    raise();
    activateWindow();
    Activate();
}

// Brings the controls up to date with the globals, which other windows may have changed. It runs
// again when a message box closes and the panel becomes active, so a handler must have the globals
// and stored values in order before it shows a message, as Last_picture_gone() does.
void f_start::Activate() {
    // A maximized or minimized window keeps the size it has.
    if (platform::windowState(this) == platform::WindowState::Normal) {
        // The position is kept, and width and height are replaced. With a layout height of 8000
        // twips and a menu bar of 450, the client height becomes 8000 - 350 + 450 = 8100.
        platform::TwipsRect r = platform::windowTwips(this);
        // Client height: the rule counts the menu bar in its 350 twips.
        r.height = layout_.height - 350 + platform::pixelsToTwips(menu_bar->sizeHint().height());
        r.width = layout_.width;
        platform::setWindowTwips(this, r);
    }
    GLB_active_form = QStringLiteral("f_start");
    GLB_idle_seconds = 0;
    // The stored path wins over the one in memory. Code that changes the last picture must store
    // it as well, or the next activation brings the old one back.
    GLB_pic_file = Parametro_da_registro(QStringLiteral("last_picture_file"));
    GLB_panel_updating = true;
    (GLB_sort_descending ? o_sort_descending : o_sort_ascending)->setChecked(true);
    (GLB_sort_by_datetime ? o_sort_by_datetime : o_sort_by_filename)->setChecked(true);
    c_auto_show->setChecked(GLB_autom != 0);
    c_black_screen->setChecked(GLB_black_screen != 0);
    c_random->setChecked(GLB_random != 0);
    // setText() below runs t_interval_Change(), which would mark the interval as changed. The mark
    // is put back as it was, so an edit still waiting to be stored is not forgotten and none is
    // made up.
    const bool changed = GLB_interval_changed;
    t_interval->setText(QString::number(GLB_interval));
    GLB_interval_changed = changed;
    GLB_panel_updating = false;
    // Slides are numbered from 1, so index 0 means that there is no slide to resume from.
    b_resume_slide_show->setEnabled(GLB_slide_index != 0);
    Enable_last_picture_commands();
    GLB_viewer_flag_a = true;
    // While no editor is set, a path the user has typed stays in the field, where
    // b_edit_last_picture_Click() reads it.
    if (!GLB_picture_editor.trimmed().isEmpty()) t_picture_editor->setText(GLB_picture_editor);
    t_last_file->setText(GLB_pic_file);
    t_last_slideshow->setText(GLB_slide_show_file);
    t_last_thumbnail_file->setText(GLB_thumbnail_file);
    t_init_dir_for_search->setText(GLB_init_dir_for_search.trimmed());
    if (t_init_dir_for_search->text().isEmpty()) {
        // Searches start in the user's home folder until the user picks another.
        t_init_dir_for_search->setText(QDir::homePath());
        GLB_init_dir_for_search = t_init_dir_for_search->text();
        store("init_dir_for_search", GLB_init_dir_for_search);
    }
}

// The panel goes: its interval is stored when it changed. True when it was
// the last viewer window of a program started for the viewer alone.
bool f_start::Leave() {
    // Set first, so that the closeEvent() caused by close() in Unload() does not run Leave() a
    // second time.
    unloaded_ = true;
    // Catches an interval typed while the focus is still in its field, before editingFinished has
    // stored it.
    if (GLB_interval_changed) {
        store("interval", QString::number(GLB_interval));
        GLB_interval_changed = false;
    }
    // Cleared here and not left to the destructor, because the object can outlive its closing for
    // a while, and handlers still running test this flag before they touch the panel.
    GLB_main_panel_open = false;
    return GLB_nf_windows.isEmpty() && GLB_nf2_windows.isEmpty() && GLB_fs_windows.isEmpty() && !GLB_sheet_open &&
           !GLB_mdi_loaded;
}

// Closes the panel from code. Leave() gives its answer before close(), and no member is touched
// after it, since the panel may be on its way to deletion. A second call does nothing, so a
// repeated Esc that queues two calls is harmless.
void f_start::Unload() {
    if (unloaded_) return;
    const bool last = Leave();
    close();
    if (last) End_viewer();
}

bool f_start::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) platform::guarded([&] { Activate(); });
    return QWidget::event(e);
}

// When the user closes the window, unloaded_ is still false and Leave() runs here. End_viewer() is
// put off until the close event is over, so that the viewer is not taken down from within it.
// After Unload() the work is done and the event is just accepted.
void f_start::closeEvent(QCloseEvent* e) {
    if (!unloaded_) {
        platform::guarded([&] {
            if (Leave()) platform::runLater([] { End_viewer(); });
        });
    }
    e->accept();
}

// Sees the keys of each control that build() made before the control does; returning true keeps
// the key from it. Enter in a find box moves the focus to the search button, so a second Enter
// starts the search.
bool f_start::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            (watched == t_search_string_1 || watched == t_search_string_2 || watched == t_search_string_3)) {
            b_search_picture->setFocus();
            return true;
        }
        // Esc would otherwise go to the control with the focus. Ctrl+V is taken when the clipboard
        // holds an image; with plain text it goes on to the text field and pastes as usual.
        if (k->key() == Qt::Key_Escape ||
            (k->key() == Qt::Key_V && k->modifiers() == Qt::ControlModifier && QApplication::clipboard()->mimeData() &&
             QApplication::clipboard()->mimeData()->hasImage())) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void f_start::keyPressEvent(QKeyEvent* e) {
    platform::guarded([&] {
        if (e->key() == Qt::Key_Escape) {
            e->accept();
            GLB_stop_scan = true;
            // The key may have come through a child's event filter, so the panel must not be
            // closed until its delivery is over.
            platform::runLater([this] { Unload(); }, this);
            return;
        }
        if (e->key() == Qt::Key_V && e->modifiers() == Qt::ControlModifier) {
            const QImage image = QApplication::clipboard()->image();
            // No image on the clipboard: the key gets its normal treatment.
            if (image.isNull()) return QWidget::keyPressEvent(e);
            e->accept();
            Ensure_temp_folder();
            // Kept in the viewer's own folder, not beside the program.
            const QString path = QDir(GLB_tmp_pic).filePath(QStringLiteral("clibpoard_image.bmp"));
            // The file name is fixed, so each paste replaces the picture pasted before. If saving
            // fails, the throw ends the command before the viewer is asked to open the file.
            if (!image.save(path, "BMP")) throw platform::Error(75, QStringLiteral("Path/File access error"));
            Open_picture_in_viewer(path, false);
            return;
        }
        QWidget::keyPressEvent(e);
    });
}

// ---- Layout ---------------------------------------------------------------------

void f_start::place(QWidget* w, const QString& name) {
    // Boxes in layout_ are in twips and relative to the control's parent. The height of the menu
    // bar is not in them; set_panel_layout() adds it where needed.
    const TwipsBox b = layout_[name];
    w->setGeometry(platform::twipsToPixels(b.left), platform::twipsToPixels(b.top), platform::twipsToPixels(b.width),
                   platform::twipsToPixels(b.height));
}

void f_start::set_panel_layout() {
    // The labels are measured first, in the font they really have, and their sizes go into the
    // layout computation in twips. The two zeros stand for left and top, which are not known yet.
    LabelSizes sizes;
    const std::pair<const char*, QLabel*> labels[] = {
        {"lab_string1", lab_string1},          {"lab_string2", lab_string2},
        {"lab_string3", lab_string3},          {"lab_show_interval", lab_show_interval},
        {"lab_last_picture", lab_last_picture}, {"lab_last_slideshow", lab_last_slideshow},
        {"lab_last_thumbnail", lab_last_thumbnail}, {"l_picture_editor", l_picture_editor},
        {"lab_init_dir_for_search", lab_init_dir_for_search}, {"lab_search_results", lab_search_results}};
    for (const auto& [name, l] : labels) {
        l->adjustSize();
        const QSize s = l->sizeHint();
        sizes.insert(QString::fromLatin1(name), {0, 0, static_cast<int>(platform::pixelsToTwips(s.width())),
                                                 static_cast<int>(platform::pixelsToTwips(s.height()))});
    }
    // Must be set before the loop below, because place() looks up each box in it by name.
    layout_ = Compute_panel_layout(sizes);
    const int menuHeight = menu_bar->sizeHint().height();
    // Every named control, below the menu bar for the panel's own children.
    const std::pair<QWidget*, const char*> all[] = {
        {fra_pictures, "fra_pictures"}, {b_open_picture, "b_open_picture"}, {b_open_last_picture, "b_open_last_picture"},
        {b_delete_last_picture, "b_delete_last_picture"}, {b_edit_last_picture, "b_edit_last_picture"},
        {b_search_picture, "b_search_picture"}, {lab_string1, "lab_string1"}, {lab_string2, "lab_string2"},
        {lab_string3, "lab_string3"}, {t_search_string_1, "t_search_string_1"}, {t_search_string_2, "t_search_string_2"},
        {t_search_string_3, "t_search_string_3"}, {fra_andor, "fra_andor"}, {option_and, "option_and"},
        {option_or, "option_or"}, {fra_slides, "fra_slides"}, {b_build_slide_show, "b_build_slide_show"},
        {b_open_slide_show, "b_open_slide_show"}, {b_resume_slide_show, "b_resume_slide_show"},
        {b_slideshow_from_search_results, "b_slideshow_from_search_results"}, {c_random, "c_random"},
        {c_auto_show, "c_auto_show"}, {t_interval, "t_interval"}, {lab_show_interval, "lab_show_interval"},
        {c_black_screen, "c_black_screen"}, {c_fit_mode, "c_fit_mode"}, {fra_thumbnails, "fra_thumbnails"},
        {b_build_and_show_thumbnails, "b_build_and_show_thumbnails"}, {b_show_thumbnail_file, "b_show_thumbnail_file"},
        {b_thumbnails_from_search_results, "b_thumbnails_from_search_results"}, {fra_by_file_name, "fra_by_file_name"},
        {o_sort_by_filename, "o_sort_by_filename"}, {o_sort_by_datetime, "o_sort_by_datetime"},
        {fra_ascending, "fra_ascending"}, {o_sort_ascending, "o_sort_ascending"}, {o_sort_descending, "o_sort_descending"},
        {lab_last_picture, "lab_last_picture"}, {t_last_file, "t_last_file"}, {b_rename_last_pic, "b_rename_last_pic"},
        {lab_last_slideshow, "lab_last_slideshow"}, {t_last_slideshow, "t_last_slideshow"},
        {lab_last_thumbnail, "lab_last_thumbnail"}, {t_last_thumbnail_file, "t_last_thumbnail_file"},
        {l_picture_editor, "l_picture_editor"}, {t_picture_editor, "t_picture_editor"},
        {b_change_editor, "b_change_editor"}, {lab_init_dir_for_search, "lab_init_dir_for_search"},
        {t_init_dir_for_search, "t_init_dir_for_search"}, {b_change_init_dir_for_search, "b_change_init_dir_for_search"},
        {lab_search_results, "lab_search_results"}, {List1, "List1"}};
    // Each name is the control's object name and also its key in layout_, so it must match the
    // name the layout uses. A new control needs a row in this table, or it is never placed.
    for (const auto& [w, name] : all) {
        w->setObjectName(QString::fromLatin1(name));
        place(w, w->objectName());
        // Controls inside a group box move with the box and must not be shifted again. With a menu
        // bar of 30 pixels, a frame at y 10 goes to 40, while a button at y 20 inside it stays at
        // 20.
        if (w->parentWidget() == this) w->move(w->x(), w->y() + menuHeight);
    }
    menu_bar->setGeometry(0, 0, platform::twipsToPixels(layout_.width), menuHeight);
}

// ---- Pictures --------------------------------------------------------------------

void f_start::b_open_picture_Click() {
    Slide_show_off_unless_running();
    const QString last = Parametro_da_registro(QStringLiteral("last_picture_file"));
    const QString chosen = platform::dialogs().openFile(QString(), Path_exist(last) ? last : QString(),
                                                        QStringLiteral("Image (*.jpg *.gif *.bmp)"));
    if (chosen.isEmpty()) return;
    GLB_pic_file = chosen;
    Set_hourglass(true);
    store("last_picture_file", GLB_pic_file);
    t_last_file->setText(GLB_pic_file);
    Open_picture_in_viewer(GLB_pic_file, false);
    Set_hourglass(false);
}

// These three buttons follow GLB_pic_file, while the rename button follows the text in
// t_last_file.
void f_start::Enable_last_picture_commands() {
    const bool havePicture = !GLB_pic_file.isEmpty();
    b_open_last_picture->setEnabled(havePicture);
    b_delete_last_picture->setEnabled(havePicture);
    b_edit_last_picture->setEnabled(havePicture);
}

// First check of the commands on the last picture. True means that there is none and the user has
// been told, so the caller just returns. The buttons are switched off before the message, since
// one of them was evidently still enabled.
bool f_start::No_last_picture() {
    if (!GLB_pic_file.isEmpty()) return false;
    Enable_last_picture_commands();
    platform::msgBox(QStringLiteral("No last picture found."));
    return true;
}

// Second check, for a path whose file has disappeared. On true, the global, the stored path, the
// field and the buttons have been cleared and the user has been told; on false nothing has
// changed.
bool f_start::Last_picture_gone() {
    if (Path_exist(GLB_pic_file)) return false;
    // The panel forgets it before the message: the activation that
    // follows the message finds no last picture.
    const QString missing = GLB_pic_file;
    GLB_pic_file.clear();
    store("last_picture_file", QString());
    t_last_file->clear();
    Enable_last_picture_commands();
    platform::msgBox(QStringLiteral("File \"") + missing + QStringLiteral("\" not found"));
    return true;
}

void f_start::b_open_last_picture_Click() {
    // The order matters: an empty path has to be reported as no last picture, not as a file that
    // was not found.
    if (No_last_picture() || Last_picture_gone()) return;
    Set_hourglass(true);
    if (GLB_slide_show_on) --GLB_slide_index;
    GLB_backward = false;
    Open_picture_in_viewer(GLB_pic_file, false);
    Set_hourglass(false);
    // Hiding keeps the panel with its search results; closing would delete it.
    hide();
}

void f_start::b_delete_last_picture_Click() {
    if (No_last_picture() || Last_picture_gone()) return;
    // A copy, because the activation after the question reads GLB_pic_file again. The file deleted
    // is the one the question named.
    const QString path = GLB_pic_file;
    if (platform::msgBox(QStringLiteral("Do you really want to delete file ") + path + QStringLiteral("?"),
                         platform::Buttons::OkCancel, platform::Icon::Critical, QStringLiteral("Deleting last picture"),
                         2) != platform::Answer::Ok)
        return;
    // The file may have gone while the question waited for its answer.
    if (Last_picture_gone()) return;
    Delete_picture_file(path);
    GLB_pic_file.clear();
    store("last_picture_file", QString());
    // Reads the stored path, emptied just above, and so clears the field and disables the buttons.
    Activate();
}

void f_start::b_edit_last_picture_Click() {
    if (No_last_picture()) return;
    const QString editor = t_picture_editor->text();
    if (editor.trimmed().isEmpty()) {
        platform::msgBox(QStringLiteral("Path of picture editor is missing."));
        b_change_editor->setFocus();
        return;
    }
    const QFileInfo program(editor.trimmed());
    if (!program.exists() || !program.isFile()) {
        platform::msgBox(QStringLiteral("Path of picture editor is wrong."));
        t_picture_editor->setFocus();
        return;
    }
    // Stored after the checks above, so a path that names no file does not replace the editor set
    // before.
    if (editor.compare(GLB_picture_editor, Qt::CaseInsensitive) != 0) {
        store("picture_editor", editor.trimmed());
        GLB_picture_editor = editor;
    }
    // The editor is started with the picture as its one argument, no shell.
    if (!QProcess::startDetached(program.absoluteFilePath(), {GLB_pic_file}))
        platform::msgBox(QStringLiteral("The picture editor could not be started."));
}

void f_start::b_rename_last_pic_Click() {
    // Works on the path in the field, which the user may have edited, and not on GLB_pic_file.
    const QString current = t_last_file->text().trimmed();
    QString answer = File_name_of_path(current);
    // Asks until a name passes the checks. Each round offers the previous answer for correction,
    // and an empty answer gives up without a change.
    for (;;) {
        answer = platform::inputBox(QStringLiteral("New file name?"), QStringLiteral("Renaming last file"), answer);
        if (answer.trimmed().isEmpty()) return;
        // Compares the last four characters, ignoring case. For "sea.jpg", "beach.JPG" passes,
        // while "beach.png" is refused, and so is "beach", whose last four characters are "each".
        if (answer.right(4).compare(current.right(4), Qt::CaseInsensitive) != 0) {
            platform::msgBox(QStringLiteral("File extension cannot be modified"));
            continue;
        }
        // A name with a slash could move the file to another folder, and "." and ".." name folders
        // themselves. The picture has to stay where it is.
        if (answer.contains(QLatin1Char('/')) || answer == QLatin1String(".") || answer == QLatin1String("..")) {
            platform::msgBox(QStringLiteral("Invalid file name"));
            continue;
        }
        // Built from the absolute folder, so the path stored below is a full one even if the field
        // held a relative path.
        const QString target = QFileInfo(current).absoluteDir().filePath(answer);
        if (QFileInfo::exists(target) && target != current)
            throw platform::Error(58, QStringLiteral("File already exists"));
        // On failure the throw leaves before the field, the global and the stored path change, so
        // they go on naming the old file.
        if (!QFile::rename(current, target)) throw platform::Error(75, QStringLiteral("Path/File access error"));
        t_last_file->setText(target);
        GLB_pic_file = target;
        store("last_picture_file", target);
        return;
    }
}

void f_start::b_change_editor_Click() {
    const QString chosen = platform::dialogs().openFile(QString(), QString(), QStringLiteral("Program (*)"));
    if (chosen.isEmpty()) return;
    GLB_picture_editor = chosen;
    store("picture_editor", chosen);
    t_picture_editor->setText(chosen);
}

void f_start::b_change_init_dir_for_search_Click() {
    // This global carries the folder both ways: it is set before the chooser opens and read after
    // it closes. If it is empty then, the search folder stays as it was.
    GLB_selected_folder = GLB_init_dir_for_search;
    f_sel_dir chooser;
    chooser.setWindowTitle(QStringLiteral("Select initial directory for search"));
    chooser.exec();
    if (GLB_selected_folder.isEmpty()) return;
    store("init_dir_for_search", GLB_selected_folder);
    GLB_init_dir_for_search = GLB_selected_folder;
    t_init_dir_for_search->setText(GLB_selected_folder);
}

// ---- Picture search ---------------------------------------------------------------

int f_start::Result_list_count() { return List1->count(); }
// An index outside the list gives an empty string, so callers need not check it against the count
// first.
QString f_start::Result_list_item(int index) const {
    return index >= 0 && index < List1->count() ? List1->item(index)->text() : QString();
}
// Takes entries from the top of the list: 3 lines with a max of 10 give 3 entries, and a max of 0
// or less gives none.
QStringList f_start::listed_entries(int max) const {
    QStringList entries;
    const int n = std::min(List1->count(), max);
    for (int k = 0; k < n; ++k) entries << List1->item(k)->text();
    return entries;
}

void f_start::b_search_picture_Click() {
    // Read before the question is asked, so the search uses just what the question described.
    const FindStrings find{t_search_string_1->text(), t_search_string_2->text(), t_search_string_3->text()};
    const bool all_of = option_and->isChecked();
    const QString start = GLB_init_dir_for_search;
    if (platform::msgBox(Search_question(find, all_of, start), platform::Buttons::YesNo) != platform::Answer::Yes) return;
    // The search handles events while it runs. With the panel enabled, a click could start a
    // second search or another command in the middle of this one.
    setEnabled(false);
    Set_hourglass(true);
    QFont running = lab_search_results->font();
    running.setItalic(true);
    lab_search_results->setFont(running);
    List1->clear();
    lab_search_results->setText(QStringLiteral("Search results (0 files)"));
    // The user may close the panel while the search runs (its close box, a
    // switch of database): the search then stops, and only a panel still
    // there is put back.
    QPointer<f_start> alive(this);
    // Puts things back on each way out of the method, also when the search throws. The hourglass
    // belongs to the whole program and goes in any case; the caption and the panel are touched if
    // the panel still exists. Declared after alive, which it refers to, so it is destroyed first.
    struct Restore {
        const QPointer<f_start>& panel;
        ~Restore() {
            Set_hourglass(false);
            if (!panel) return;
            QFont f = panel->lab_search_results->font();
            f.setItalic(false);
            panel->lab_search_results->setFont(f);
            panel->setEnabled(true);
        }
    } restore{alive};
    Search_display shown(List1, lab_search_results);
    // A stop asked for while nothing ran (Esc that closed the panel) is not
    // meant for this search.
    GLB_stop_scan = false;
    // The first callback collects a picture found, the second shows the counts, and the third ends
    // the search by returning true.
    Search_pictures(
        start, find, all_of, [&shown](const QString& path) { shown.add(path); },
        [&shown, &alive](const SearchCounts& c) {
            // Events handled in an earlier call may have deleted the panel, and its list and
            // caption with it.
            if (alive) shown.follow(c);
            platform::doEvents();
        },
        [&alive] {
            // Events come first, so an Esc or a close that has just arrived ends the search at
            // this call and not at the next. The stop request is cleared once it is obeyed, so
            // that it does not stop later work as well.
            platform::doEvents();
            if (!alive) return true;
            if (GLB_stop_scan) {
                GLB_stop_scan = false;
                return true;
            }
            return false;
        });
    if (alive) shown.finish();
}

// Passes on the results whose names can be used, in list order, and tells the user how many were
// left out. An empty message means that the name is fine. The list itself is not changed, and the
// callers stop when nothing remains.
QStringList f_start::Showable_results() {
    QStringList paths;
    int lost = 0;
    for (int i = 0; i < List1->count(); ++i) {
        const QString path = List1->item(i)->text();
        if (Undecodable_name_message(path, QString()).isEmpty()) paths << path;
        else ++lost;
    }
    if (lost > 0) platform::msgBox(Left_out_pictures_message(lost, QStringLiteral("the list")));
    return paths;
}

void f_start::b_slideshow_from_search_results_Click() {
    if (List1->count() == 0) {
        platform::msgBox(QStringLiteral("Search results list is empty"));
        return;
    }
    const QStringList results = Showable_results();
    if (results.isEmpty()) return;
    Ensure_temp_folder();
    GLB_selected_folder = GLB_tmp_pic;
    Set_hourglass(true);
    // Must come before the loop, which counts GLB_slide_count up from where it stands.
    Clear_slide_list();
    QStringList lines;
    for (const QString& path : results) {
        // Reached when one more path comes after the list is full, so exactly kMaxSlides results
        // give no message.
        if (GLB_slide_count == kMaxSlides) {
            platform::msgBox(QStringLiteral("Max number of slides reached (") + QString::number(kMaxSlides) +
                             QStringLiteral("). Some slides will not be included."));
            break;
        }
        // Counted up before the path is stored, so the first slide is number 1.
        ++GLB_slide_count;
        GLB_slide_paths[GLB_slide_count] = path;
        lines << GLB_slide_paths[GLB_slide_count];
    }
    // The name is the same each time, so the next show made from search results replaces this one.
    const QString file = QDir(GLB_selected_folder).filePath(QStringLiteral("Show.ssf"));
    Write_text_file_lines(file, lines);
    Set_hourglass(false);
    GLB_slide_show_file = file;
    t_last_slideshow->setText(file);
    GLB_ssf_named_by_user = true;
    // Takes no argument: the file to run is passed in the globals set above.
    Run_slide_show_file();
}

void f_start::b_thumbnails_from_search_results_Click() {
    if (List1->count() == 0) {
        platform::msgBox(QStringLiteral("Search results list is empty"));
        return;
    }
    const QStringList results = Showable_results();
    if (results.isEmpty()) return;
    Ensure_temp_folder();
    GLB_selected_folder = GLB_tmp_pic;
    Set_hourglass(true);
    // The list and both counters start afresh, so nothing of an earlier set of thumbnails gets
    // into this one.
    GLB_tn_list.clear();
    GLB_tn_written = 0;
    GLB_tn_sheet_count = 0;
    for (const QString& path : results) {
        // The check precedes the push, so a list of exactly the maximum length brings no message.
        // The hourglass is taken off so that it does not stay up during the message.
        if (GLB_tn_list.size() == kMaxThumbnailList) {
            Set_hourglass(false);
            platform::msgBox(QStringLiteral("Too many pictures in list. Only the first 1000 will be shown."));
            break;
        }
        GLB_tn_list.push_back(path);
    }
    // Uses the find strings and the and/or choice as they stand now, which may differ from those
    // of the search that filled the list.
    const QString prefix = Search_thumbnail_prefix(
        {t_search_string_1->text(), t_search_string_2->text(), t_search_string_3->text()}, option_and->isChecked());
    Set_hourglass(false);
    platform::msgBox(QStringLiteral("The thumbnail file(s) will remain in directory \"") + GLB_tmp_pic +
                     QStringLiteral("\" till the termination of the program."));
    Set_hourglass(true);
    Write_thumbnail_files(GLB_tmp_pic, prefix);
    Set_hourglass(false);
    Open_thumbnail_file(true);
    if (GLB_main_panel_open) t_last_thumbnail_file->setText(GLB_thumbnail_file);
}

void f_start::List1_DblClick() {
    QListWidgetItem* item = List1->currentItem();
    if (!item) return;
    // An empty message means that the name can be used. Otherwise the user is told why not, and
    // the last picture stays as it was.
    if (const QString lost = Undecodable_name_message(item->text(), QStringLiteral("opened")); !lost.isEmpty()) {
        platform::msgBox(lost);
        return;
    }
    GLB_pic_file = item->text();
    Set_hourglass(true);
    store("last_picture_file", GLB_pic_file);
    t_last_file->setText(GLB_pic_file);
    Open_picture_in_viewer(GLB_pic_file, false);
    Set_hourglass(false);
    hide();
}

// ---- Slide shows -------------------------------------------------------------------

void f_start::b_build_slide_show_Click() {
    Build_slide_show_from_folder(QString(), false);
    // Both flags are tested after the call: the show may not have started, and the panel may have
    // closed. Without a running show the panel stays in view.
    if (GLB_slide_show_on && GLB_main_panel_open) hide();
}

void f_start::b_open_slide_show_Click() {
    const QString last = Parametro_da_registro(QStringLiteral("last_slide_show"));
    const QString chosen = platform::dialogs().openFile(
        QString(), Path_exist(last) ? last : QString(), QStringLiteral("Slide show (*.ssf);;All files (*)"));
    if (chosen.isEmpty()) return;
    if (!QFileInfo::exists(chosen)) {
        platform::msgBox(QStringLiteral("File not found"));
        return;
    }
    // The dialog also offers "All files", so the extension has to be checked here; ".SSF" passes
    // as well.
    if (chosen.right(4).compare(QLatin1String(".ssf"), Qt::CaseInsensitive) != 0) {
        platform::msgBox(QStringLiteral("Not a valid slide show file"));
        return;
    }
    GLB_slide_show_file = chosen;
    store("last_slide_show", chosen);
    t_last_slideshow->setText(chosen);
    Set_hourglass(true);
    GLB_ssf_named_by_user = true;
    Run_slide_show_file();
    Set_hourglass(false);
    // The panel steps aside when the show has a window in GLB_fs_windows. If none was opened, the
    // panel stays for the user to go on with.
    if (!GLB_fs_windows.isEmpty() && GLB_main_panel_open) hide();
}

// Goes on with the slide list and GLB_slide_index still in memory; no slide show file is chosen
// here. Activate() enables the button when that index is not 0.
void f_start::b_resume_slide_show_Click() {
    GLB_backward = false;
    GLB_slide_show_on = true;
    GLB_pic_shown_width = 0;
    New_slide_show_window();
    if (GLB_main_panel_open) hide();
}

void f_start::c_random_Click() {
    const int ticked = c_random->isChecked() ? -1 : 0;
    // Compared with the global first, so that an unchanged option is not stored again.
    if (ticked != GLB_random) {
        GLB_random = ticked;
        store("random", boolText(ticked != 0));
    }
}

void f_start::c_auto_show_Click() {
    if (GLB_panel_updating) return;
    const int ticked = c_auto_show->isChecked() ? -1 : 0;
    if (ticked != GLB_autom) {
        GLB_autom = ticked;
        store("autom", boolText(ticked != 0));
    }
    // An automatic show needs an interval, so an empty field gets 2000 msecs. setText() runs
    // t_interval_Change(), which passes the number on to GLB_interval and marks it for storing.
    if (ticked && t_interval->text().trimmed().isEmpty()) t_interval->setText(QStringLiteral("2000"));
}

// Follows each keystroke in memory; storing waits until the field is left or the panel goes. Empty
// text gives 0, and text that is not a number leaves the last good value in place.
void f_start::t_interval_Change() {
    GLB_interval_changed = true;
    const QString text = t_interval->text().trimmed();
    if (text.isEmpty()) {
        GLB_interval = 0;
        return;
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (ok && std::isfinite(v) && std::fabs(v) < 2e9) GLB_interval = roundHalfEven(v);
}

void f_start::t_interval_LostFocus() {
    // editingFinished comes on Enter and again when the focus leaves; the mark keeps the same
    // interval from being stored twice.
    if (!GLB_interval_changed) return;
    store("interval", QString::number(GLB_interval));
    GLB_interval_changed = false;
}

// ---- Options below the frames ------------------------------------------------------

void f_start::c_fit_mode_Click() {
    if (GLB_panel_updating) return;
    GLB_fit_mode = c_fit_mode->isChecked();
    store("fit_mode", boolText(GLB_fit_mode));
}

void f_start::c_black_screen_Click() {
    if (GLB_panel_updating) return;
    const int ticked = c_black_screen->isChecked() ? -1 : 0;
    if (ticked == GLB_black_screen) return;
    GLB_black_screen = ticked;
    store("black_screen", boolText(ticked != 0));
    // The backdrop is opened or closed when its present state differs from the choice. A new one
    // covers the screen, so the panel has to be brought to the front and activated again.
    if (ticked && !GLB_black_open) {
        Show_black_backdrop();
        raise();
        activateWindow();
    } else if (!ticked && GLB_black_open) {
        Unload_black_backdrop();
    }
}

// ---- Menus -------------------------------------------------------------------------

void f_start::associate_menu_enabled(bool enabled) { m_associate->setEnabled(enabled); }

// Offers the association for each of the three types and then looks up what they open with now,
// since the user may have declined some. The menu entry stays enabled while at least one type
// belongs to another program.
void f_start::m_associate_Click() {
    const char* exts[] = {"jpg", "gif", "bmp"};
    for (const char* e : exts) Offer_association(QString::fromLatin1(e));
    bool other = false;
    for (const char* e : exts)
        if (Find_associated_program(QString::fromLatin1(e)).compare(Program_path(), Qt::CaseInsensitive) != 0) other = true;
    associate_menu_enabled(other);
}

void f_start::m_exit_Click() {
    // With the main window loaded, the panel alone goes and that window is shown. The unloading is
    // put off so that this handler finishes while the panel still exists.
    if (GLB_mdi_loaded) {
        platform::runLater([this] { Unload(); }, this);
        Main_window_face().show();
        return;
    }
    End_viewer();
}

void f_start::m_help_Click() {
    const QString text = QStringList{
        QStringLiteral("The image viewer shows pictures, slide shows and thumbnail sheets."),
        QStringLiteral("Use the mouse right button to see the options available in each window."),
        QStringLiteral("The help of Veltrano Zedozada Organizer describes the image viewing functions at"),
        QStringLiteral("         ") + kHelpAddress + QLatin1Char('.'), QString(),
        QStringLiteral("Press OK to see the help.")}.join(QLatin1Char('\n'));
    if (platform::msgBox(text, platform::Buttons::OkCancel) == platform::Answer::Ok) Open_path_or_search(kHelpAddress);
}

void f_start::m_zedozada_main_panel_Click() {
    // Emptied before the call, so that no command from earlier is still set when the program
    // starts over.
    Glb_comando.clear();
    start_or_restart(true);
}
