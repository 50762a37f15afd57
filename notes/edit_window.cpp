// The item editor and sticky note window: opening from the hand-over,
// saving, the closing sequence, following changes made elsewhere, the place
// of the window, and its commands, keys and drops.
#include "notes/edit_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <utility>

#include "frame/hot_keys.h"
#include "frame/item_export.h"
#include "frame/item_running.h"
#include "frame/main_window_face.h"
#include "frame/messages.h"
#include "frame/refresh.h"
#include "frame/screen_geometry.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "notes/note_rules.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/text_box.h"
#include "shell/program_texts.h"
#include "startup/preferences.h"
#include "store/globals.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {

const QString kStickyMark = QStringLiteral("Sticky_Note");
// The mark an item had before it was opened as a sticky note, kept under its number.
const QString kEarlierMarkParam = QStringLiteral("#sticky_note_earlier_mark");
constexpr long kMarkerColor = 0xFFFFC0;   // light cyan: unsaved change
constexpr long kStickyColor = 0x80FFFF;   // light yellow: sticky note boxes
constexpr int kVkF12 = 123;
constexpr int kVkT = 84;


QRect pixels(const Twips_box& b) {
    return QRect(platform::twipsToPixels(b.left), platform::twipsToPixels(b.top), platform::twipsToPixels(b.width),
                 platform::twipsToPixels(b.height));
}

// The frame's last normal place, kept while it moves and resizes.
const char* kNormalPlace = "zedozada_normal_place";

}  // namespace

f_edit::f_edit() {
    setObjectName(QStringLiteral("f_edit"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    t_title = new QPlainTextEdit(this);
    t_title->setObjectName(QStringLiteral("t_title"));
    t_title->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t_title->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t_title->setTabChangesFocus(true);
    t_testo = new QPlainTextEdit(this);
    t_testo->setObjectName(QStringLiteral("t_testo"));
    t_testo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    t_testo->setTabChangesFocus(true);
    t_testo->setAcceptDrops(true);
    t_testo->viewport()->setAcceptDrops(true);
    lab_do = new QLabel(QStringLiteral("Do"), this);
    lab_do->setObjectName(QStringLiteral("lab_do"));
    lab_do->adjustSize();
    lab_save = new QLabel(QStringLiteral("Save (F12)"), this);
    lab_save->setObjectName(QStringLiteral("lab_save"));
    lab_save->adjustSize();
    lab_save->hide();
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    b_save_and_exit = button("b_save_and_exit", QStringLiteral("S&ave and exit"));
    b_save = button("b_save", QStringLiteral("&Save (F12)"));
    b_find = button("b_find", QStringLiteral("&Find (F3)"));
    b_print = button("b_print", QStringLiteral("&Print"));
    b_cancel = button("b_cancel", QStringLiteral("&Exit without saving"));
    b_save->setAutoFillBackground(true);
    pic_adjust = platform::sizeGripLabel(this);

    m_do = platform::namedMenu(this, "m_do", QStringLiteral("Do"));
    auto entry = [this](const char* name, const QString& caption) {
        return platform::addNamedAction(m_do, name, caption);
    };
    m_save_and_exit = entry("m_save_and_exit", QStringLiteral("Save and exit"));
    m_save = entry("m_save", QStringLiteral("Save (F12)"));
    n_no_sticky_note = entry("n_no_sticky_note", QStringLiteral("Keep as normal item (not as sticky note)"));
    m_delete_this_note = entry("m_delete_this_note", QStringLiteral("Delete"));
    m_exit_without_saving = entry("m_exit_without_saving", QStringLiteral("Exit without saving"));
    m_print = entry("m_print", QStringLiteral("Print"));
    m_find = entry("m_find", QStringLiteral("Find (F3)"));

    using platform::connectGuarded;
    connectGuarded(m_save_and_exit, &QAction::triggered, this, [this] { Save_and_exit_command(); });
    connectGuarded(m_save, &QAction::triggered, this, [this] { Save_command(); });
    connectGuarded(n_no_sticky_note, &QAction::triggered, this, [this] { n_no_sticky_note_Click(); });
    connectGuarded(m_delete_this_note, &QAction::triggered, this, [this] { m_delete_this_note_Click(); });
    connectGuarded(m_exit_without_saving, &QAction::triggered, this, [this] { Exit_without_saving(); });
    connectGuarded(m_print, &QAction::triggered, this, [this] { Print_command(); });
    connectGuarded(m_find, &QAction::triggered, this, [this] { Edit_find_text(); });
    connectGuarded(b_save_and_exit, &QPushButton::clicked, this, [this] { Save_and_exit_command(); });
    connectGuarded(b_save, &QPushButton::clicked, this, [this] { Save_command(); });
    connectGuarded(b_find, &QPushButton::clicked, this, [this] { Edit_find_text(); });
    connectGuarded(b_print, &QPushButton::clicked, this, [this] { Print_command(); });
    connectGuarded(b_cancel, &QPushButton::clicked, this, [this] { Exit_without_saving(); });
    connectGuarded(t_testo, &QPlainTextEdit::textChanged, this, [this] {
        if (filling_) return;
        content_dirty_ = true;
        if (Edit_loading) return;
        GLB_idle_seconds = 0;
        Show_marker();
    });
    connectGuarded(t_title, &QPlainTextEdit::textChanged, this, [this] {
        if (!Edit_loading) Show_marker();
    });

    for (QWidget* w : std::initializer_list<QWidget*>{t_title, t_testo, t_testo->viewport(), lab_do, lab_save,
                                                      b_save_and_exit, b_save, b_find, b_print, b_cancel})
        w->installEventFilter(this);
}

f_edit::~f_edit() = default;

QWidget* f_edit::Frame() const {
    if (frame_) return frame_;
    return const_cast<f_edit*>(this);
}

QString f_edit::Box_title() const { return Box_text(t_title); }
QString f_edit::Box_content() const {
    if (content_pending_) return Text_as_box_holds(pending_content_);
    return Box_text(t_testo);
}

void f_edit::Set_boxes(const QString& title, const QString& content) {
    t_title->setPlainText(title);
    Set_content(content);
}

void f_edit::Set_content(const QString& content) {
    if (!t_testo->isVisible()) {
        const bool was_pending = content_pending_;
        pending_content_ = content;
        content_pending_ = true;
        if (!was_pending && !t_testo->document()->isEmpty()) {
            filling_ = true;
            t_testo->document()->clear();
            filling_ = false;
        }
        // What the box holds changed, as if it had been shown at once.
        emit t_testo->textChanged();
        return;
    }
    content_pending_ = false;
    pending_content_.clear();
    Set_box_long_plain_text(t_testo, content);
}

void f_edit::Fill_pending_content() {
    if (!content_pending_) return;
    Set_hourglass(true);
    const QString content = std::exchange(pending_content_, QString());
    content_pending_ = false;
    filling_ = true;
    Set_box_long_plain_text(t_testo, content);
    filling_ = false;
    Set_hourglass(false);
}

void f_edit::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    platform::guarded([&] { Fill_pending_content(); });
}

bool f_edit::Content_differs() const {
    return content_dirty_ && Box_content() != Edit_orig_content;
}

void f_edit::Set_content_baseline(const QString& box_text) {
    Edit_orig_content = box_text;
    content_dirty_ = false;
}

// ---- Opening ------------------------------------------------------------------------

void f_edit::Load() {
    Form_Load();
}

void f_edit::Form_Load() {
    Edit_loading = true;
    lab_save->hide();
    if (GLB_edit_item_nr == 0) {
        closed_ = true;
        Close_frame();
        return;
    }
    // The slot the opener put the window in. An opener that flagged it in
    // use already gets it too: the window takes no second slot, which would
    // stay listed as open after the window has gone.
    Edit_slot = 0;
    for (int i = 1; i <= kMaxEditForms && Edit_slot == 0; ++i)
        if (GLB_edit_forms[i] == this && GLB_edit_in_use[i]) Edit_slot = i;
    if (Edit_slot == 0) Edit_slot = Free_edit_form_slot();
    if (Edit_slot == 0) {
        closed_ = true;
        Close_frame();
        return;
    }
    GLB_edit_in_use[Edit_slot] = true;
    GLB_edit_forms[Edit_slot] = this;
    Edit_item_nr = GLB_edit_item_nr;
    Edit_sticky = GLB_edit_as_sticky;
    GLB_edit_as_sticky = false;
    const QString preset_title = GLB_edit_preset_title;
    const QString preset_content = GLB_edit_preset_content;
    GLB_edit_preset_title.clear();
    GLB_edit_preset_content.clear();

    QFont f = t_testo->font();
    f.setPointSizeF(GLB_font_size > 0 ? GLB_font_size : 10);
    t_testo->setFont(f);
    t_title->setFont(f);

    if (!frame_) {
        if ((frame_ = Main_window_face().add_child_window(this))) {
            frame_->installEventFilter(this);
            Main_window_face().on_child_window_activated(this, [this](QMdiSubWindow* w) {
                if (w && w == frame_ && !closed_) Activated();
            });
        }
    }

    if (!Edit_load_record()) return;

    if (Edit_sticky && Edit_rs.mark.compare(kStickyMark, Qt::CaseInsensitive) != 0) {
        // The note keeps the item's earlier mark, given back by "Keep as normal item".
        const QString key = QString::number(Edit_item_nr);
        if (Edit_rs.mark.isEmpty()) Delete_map_param(key, kEarlierMarkParam);
        else Set_map_param(key, kEarlierMarkParam, Edit_rs.mark);
        Set_note_item_mark(Edit_item_nr, kStickyMark);
        Edit_rs.mark = kStickyMark;
    }

    const int slot = Collection_index(Edit_rs.collection);
    if (slot > 0) Set_collection_icon(slot, Frame());

    if (Edit_sticky) {
        setWindowTitle(Edit_rs.title + QStringLiteral(" (") + Edit_rs.collection + QStringLiteral(": ") + Edit_rs.cat +
                       QStringLiteral(")"));
        lab_do->setText(QStringLiteral("Commands"));
        lab_do->adjustSize();
    } else {
        setWindowTitle(QStringLiteral("Title and content of item \"") + Edit_rs.collection + QStringLiteral(": ") +
                       Edit_rs.cat + QStringLiteral(" - ") + Edit_rs.title + QStringLiteral("\""));
    }
    if (Edit_sticky) {
        QPalette pal = t_title->palette();
        pal.setColor(QPalette::Base, platform::colorFromPacked(kStickyColor));
        t_title->setPalette(pal);
        t_testo->setPalette(pal);
    }
    lab_do->setVisible(Edit_sticky);
    for (QPushButton* b : {b_save_and_exit, b_save, b_find, b_print, b_cancel}) b->setVisible(!Edit_sticky);

    // Showing a long content takes a while: the pointer says so.
    Set_hourglass(true);
    if (preset_title.isEmpty() && preset_content.isEmpty()) {
        const QString shown = Text_for_box(Edit_rs.content);
        Set_boxes(Edit_rs.title, shown);
        Set_stored_baseline(Edit_rs.title, Edit_rs.content);
        Set_content_baseline(Text_as_box_holds(shown));
    } else {
        const QString shown = Text_for_box(preset_content);
        Set_boxes(preset_title, shown);
        Set_content_baseline(Text_as_box_holds(shown));
    }
    Set_hourglass(false);
    Edit_orig_title = Box_title();

    if (frame_) frame_->setMinimumSize(platform::twipsToPixels(Edit_min_width(Edit_sticky)),
                                       platform::twipsToPixels(Edit_min_height(Edit_sticky)));
    Edit_restore_position();
    Keep_form_on_screen(Frame());
    Layout_controls();
    Edit_loading = false;
}

bool f_edit::Edit_load_record() {
    Set_hourglass(true);
    Note_item row;
    const bool found = Read_note_item(Edit_item_nr, row);
    Set_hourglass(false);
    if (found) {
        Edit_rs = row;
        return true;
    }
    platform::msgBox(QStringLiteral("Item not found."));
    if (Edit_loading) {
        // Nothing to show: the window goes without a question.
        Set_content_baseline(Box_content());
        Edit_orig_title = Box_title();
        closed_ = true;
        if (Edit_slot >= 1 && GLB_edit_forms[Edit_slot] == this) GLB_edit_in_use[Edit_slot] = false;
        Close_frame();
    }
    return false;
}

void f_edit::Show() {
    if (closed_) return;
    platform::showAndActivate(this, frame_);
    t_testo->setFocus(Qt::OtherFocusReason);
}

void f_edit::Activated() {
    if (Edit_slot >= 1) View_activated(ViewKind::Editor, Edit_slot);
}

// ---- The view protocol -------------------------------------------------------------------

bool f_edit::performs(ViewAction action) const {
    return action == ViewAction::Refresh || action == ViewAction::TakeDroppedItem;
}

void f_edit::run_action(ViewAction action) {
    if (action == ViewAction::Refresh) Rinfresca();
    else if (action == ViewAction::TakeDroppedItem) t_testo_DragDrop();
}

ViewAttributes f_edit::attributes() {
    ViewAttributes a;
    a.item_nr = Edit_item_nr;
    a.sticky = Edit_sticky;
    return a;
}

void f_edit::Rinfresca() {
    if (closed_ || Edit_loading) return;
    Set_hourglass(true);
    Note_item row;
    const bool found = Read_note_item(Edit_item_nr, row);
    Set_hourglass(false);
    if (!found) return;
    Edit_rs = row;
    const QString stored_title = row.title;
    if (stored_known_ && row.title == stored_title_ && row.content == stored_content_) return;
    const QString stored_content = Text_for_box(row.content);
    if (!stored_known_ && stored_title == Edit_orig_title && stored_content == Edit_orig_content) return;
    const bool local_edits = Box_title() != Edit_orig_title || Content_differs();
    if (local_edits) {
        const auto answer = platform::msgBox(
            QStringLiteral("Title or content of item \"") + Edit_orig_title +
                QStringLiteral("\" has been changed by another process. Do you want to update this window to the new "
                               "values?"),
            platform::Buttons::YesNo, platform::Icon::Critical, QStringLiteral("Item changed by another process"), 2);
        if (answer != platform::Answer::Yes) return;
    }
    Set_boxes(stored_title, stored_content);
    Edit_orig_title = Box_title();
    Set_content_baseline(Text_as_box_holds(stored_content));
    Set_stored_baseline(row.title, row.content);
}

void f_edit::Set_stored_baseline(const QString& title, const QString& content) {
    stored_known_ = true;
    stored_title_ = title;
    stored_content_ = content;
}

// ---- Saving ------------------------------------------------------------------------------

void f_edit::Show_marker() {
    if (Edit_sticky) {
        lab_save->move(lab_do->geometry().right() + 1 + platform::twipsToPixels(90), lab_do->y());
        lab_save->show();
    } else {
        QPalette pal = b_save->palette();
        pal.setColor(QPalette::Button, platform::colorFromPacked(kMarkerColor));
        b_save->setPalette(pal);
    }
}

void f_edit::Clear_marker() {
    lab_save->hide();
    b_save->setPalette(QPalette());
}

bool f_edit::Changed_for_closing() const {
    return Box_title() != Edit_orig_title || Content_differs();
}

bool f_edit::Edit_save_if_changed(bool& ask) {
    last_save_ = Save_result::Unchanged;
    // A long content is read from its box once; again only after a question,
    // which lets the user's other windows run meanwhile.
    QString content = content_dirty_ ? Box_content() : Edit_orig_content;
    if (Box_title() != Edit_orig_title || content != Edit_orig_content) {
        Set_hourglass(true);
        bool found = true;
        try {
            found = Edit_load_record();
        } catch (const std::exception&) {
            // The row cannot be read now (another program keeps even readers
            // out): the question is asked all the same, and the save below
            // says what keeps it from being written.
            Set_hourglass(false);
        }
        if (!found) {
            // Deleted elsewhere: the window keeps its texts; nothing typed is lost.
            last_save_ = Save_result::Gone;
            return false;
        }
        if (ask) {
            const auto answer = platform::msgBox(QStringLiteral("Do you want to save the changes in item \"") +
                                                     Edit_orig_title + QStringLiteral("\" ?"),
                                                 platform::Buttons::YesNoCancel);
            if (answer == platform::Answer::Cancel) {
                ask = false;
                last_save_ = Save_result::Cancelled;
                return false;
            }
            if (answer == platform::Answer::No) {
                ask = true;
                last_save_ = Save_result::Declined;
                return false;
            }
            if (content_dirty_) content = Box_content();
        }
        Set_hourglass(true);
        const QString title = Box_title();
        const QString stored = Text_for_store(content);
        if (title.size() > kTitleFieldLength) {
            // The title field holds 255 characters: nothing is written, the texts stay.
            Set_hourglass(false);
            Show_error(kErrFieldTooSmall, kFieldTooSmallText);
            last_save_ = Save_result::Failed;
            return false;
        }
        try {
            if (!Save_note_item_texts(Edit_item_nr, title, stored)) {
                Set_hourglass(false);
                platform::msgBox(QStringLiteral("Item not found."));
                last_save_ = Save_result::Gone;
                return false;
            }
        } catch (const std::exception& e) {
            Set_hourglass(false);
            Show_error(e);
            last_save_ = Save_result::Failed;
            return false;
        }
        Edit_rs.title = title;
        Edit_rs.content = stored;
        Set_content_baseline(content);
        Edit_orig_title = title;
        Set_stored_baseline(title, Edit_rs.content);
        last_save_ = Save_result::Saved;
    }
    Clear_marker();
    Refresh_all_views();
    Set_hourglass(false);
    return true;
}

void f_edit::Save_command() {
    if (closed_) return;
    bool ask = false;
    Edit_save_if_changed(ask);
    if (!closed_ && platform::windowState(Frame()) != platform::WindowState::Minimized)
        t_testo->setFocus(Qt::OtherFocusReason);
}

void f_edit::Save_and_exit_command() {
    if (closed_) return;
    if (Changed_for_closing()) {
        bool ask = false;
        if (!Edit_save_if_changed(ask)) return;  // not written: the window stays with its texts
        Frame()->hide();
        Refresh_all_views();
    }
    if (Closing_sequence()) {
        closed_ = true;
        Close_frame();
    } else {
        Frame()->show();
    }
    Set_hourglass(false);
}

void f_edit::Exit_without_saving() {
    if (closed_) return;
    Edit_loading = true;
    t_title->setPlainText(Edit_orig_title);
    if (content_dirty_) Set_content(Edit_orig_content);
    Edit_loading = false;
    Close_without_question();
}

// ---- Closing ---------------------------------------------------------------------------------

bool f_edit::Closing_sequence() {
    if (closed_) return true;
    bool cancelled = false;
    if (Changed_for_closing()) {
        bool ask = !GLB_save_without_asking;
        Edit_save_if_changed(ask);
        const Save_result r = last_save_;
        if (r == Save_result::Cancelled || r == Save_result::Failed || r == Save_result::Gone) {
            // Cancel, or a save that did not happen: the window stays with its texts.
            cancelled = true;
        } else {
            Frame()->hide();
            Refresh_all_views();
        }
    }
    if (cancelled) {
        // The window stays with its texts, whether or not its place can be
        // stored now: the reason its texts were not written was told already.
        try {
            Salva_posizione_non_tagmap_window();
        } catch (const std::exception&) {
        }
        return false;
    }
    Frame()->hide();
    Salva_posizione_non_tagmap_window();
    if (Edit_slot >= 1 && Edit_slot <= kMaxEditForms && GLB_edit_forms[Edit_slot] == this)
        GLB_edit_in_use[Edit_slot] = false;
    return true;
}

void f_edit::Close_without_question() {
    Frame()->hide();
    Salva_posizione_non_tagmap_window();
    closed_ = true;
    if (Edit_slot >= 1 && Edit_slot <= kMaxEditForms && GLB_edit_forms[Edit_slot] == this)
        GLB_edit_in_use[Edit_slot] = false;
    Close_frame();
}

void f_edit::Close_frame() {
    if (frame_) {
        frame_->close();
    } else {
        hide();
        deleteLater();
    }
}

void f_edit::Unload() {
    if (closed_) return;
    if (Closing_sequence()) {
        closed_ = true;
        Close_frame();
        return;
    }
    // Cancelled: the registry forgets the window as this returns; it takes
    // its slot back as soon as the event loop runs again.
    cancelled_close_ = true;
    const QPointer<f_edit> self(this);
    platform::runLater([self] {
        if (self) self->Take_back_slot();
    }, this);
}

void f_edit::Take_back_slot() {
    cancelled_close_ = false;
    if (closed_) return;
    if (Edit_slot >= 1 && Edit_slot <= kMaxEditForms && GLB_edit_forms[Edit_slot] == this && GLB_edit_in_use[Edit_slot])
        return;
    if (Edit_slot < 1 || Edit_slot > kMaxEditForms || GLB_edit_in_use[Edit_slot]) {
        for (int i = 1; i <= kMaxEditForms; ++i)
            if (GLB_edit_forms[i] == this) GLB_edit_forms[i] = nullptr;
        Edit_slot = Free_edit_form_slot();
        if (Edit_slot == 0) return;
    }
    GLB_edit_forms[Edit_slot] = this;
    GLB_edit_in_use[Edit_slot] = true;
}

void f_edit::closeEvent(QCloseEvent* event) {
    bool accept = true;
    platform::guarded([&] {
        if (closed_) return;
        if (cancelled_close_ || !Closing_sequence()) {
            accept = false;
            Frame()->show();
            return;
        }
        closed_ = true;
    });
    if (!accept) {
        event->ignore();
        return;
    }
    event->accept();
    if (!frame_) deleteLater();
}

// ---- Place and layout ----------------------------------------------------------------------

void f_edit::Edit_restore_position() {
    QString h, w, t, l;
    if (Edit_sticky) {
        const QString key = QString::number(Edit_item_nr);
        h = Get_map_param(key, QStringLiteral("#sticky_note_height"));
        w = Get_map_param(key, QStringLiteral("#sticky_note_width"));
        t = Get_map_param(key, QStringLiteral("#sticky_note_top"));
        l = Get_map_param(key, QStringLiteral("#sticky_note_left"));
    } else {
        h = Get_general_param(QStringLiteral("f_edit_height"));
        w = Get_general_param(QStringLiteral("f_edit_width"));
        t = Get_general_param(QStringLiteral("f_edit_top"));
        l = Get_general_param(QStringLiteral("f_edit_left"));
    }
    QWidget* main = Main_window_face().window();
    const Twips_box r = Restore_edit_geometry(Edit_sticky, h.trimmed(), w.trimmed(), t.trimmed(), l.trimmed(),
                                              Usable_screen_width(), Usable_screen_height(),
                                              main ? Form_width(main) : Usable_screen_width());
    platform::setWindowTwips(Frame(), {r.left, r.top, r.width, r.height});
    Frame()->setProperty(kNormalPlace, QVariant());
}

void f_edit::Salva_posizione_non_tagmap_window() {
    if (Edit_loading) return;
    // The normal place: a minimised or maximised window keeps the one it had before.
    platform::TwipsRect r = platform::windowTwips(Frame());
    const QVariant kept = Frame()->property(kNormalPlace);
    if (platform::windowState(Frame()) != platform::WindowState::Normal && kept.canConvert<QRectF>()) {
        const QRectF k = kept.toRectF();
        r = {k.x(), k.y(), k.width(), k.height()};
    }
    auto text = [](double v) { return QString::number(static_cast<float>(v), 'g', 9); };
    // One write for the four values: closing 200 notes at once waited for
    // the disk 800 times.
    In_one_write([&] {
        if (Edit_sticky) {
            const QString key = QString::number(Edit_item_nr);
            Set_map_param(key, QStringLiteral("#sticky_note_top"), text(r.top));
            Set_map_param(key, QStringLiteral("#sticky_note_left"), text(r.left));
            Set_map_param(key, QStringLiteral("#sticky_note_width"), text(r.width));
            Set_map_param(key, QStringLiteral("#sticky_note_height"), text(r.height));
        } else {
            Set_general_param(QStringLiteral("f_edit_top"), text(r.top));
            Set_general_param(QStringLiteral("f_edit_left"), text(r.left));
            Set_general_param(QStringLiteral("f_edit_width"), text(r.width));
            Set_general_param(QStringLiteral("f_edit_height"), text(r.height));
        }
    });
}

void f_edit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    platform::guarded([&] { Layout_controls(); });
}

void f_edit::Layout_controls() {
    if (platform::windowState(Frame()) == platform::WindowState::Minimized) return;
    Frame_allowance frame;
    frame.extra_width = GLB_frame_extra_width;
    frame.extra_height = GLB_frame_extra_height;
    frame.width = GLB_frame_width;
    frame.height = GLB_frame_height;
    // The outer size the layout is written for: the client area and the frame.
    const double W = platform::pixelsToTwips(width()) + GLB_frame_width;
    const double H = platform::pixelsToTwips(height()) + GLB_frame_height;
    const Twips_box do_box{0, 0, platform::pixelsToTwips(lab_do->width()), platform::pixelsToTwips(lab_do->height())};
    const Twips_box save_box{0, 0, platform::pixelsToTwips(lab_save->width()),
                             platform::pixelsToTwips(lab_save->height())};
    const Edit_layout l = Layout_edit_window(Edit_sticky, W, H, do_box, save_box, 180, frame);
    lab_do->move(pixels(l.lab_do).topLeft());
    lab_save->move(pixels(l.lab_save).topLeft());
    t_title->setGeometry(pixels(l.t_title));
    t_testo->setGeometry(pixels(l.t_testo));
    QPushButton* buttons[] = {b_save_and_exit, b_save, b_find, b_print, b_cancel};
    for (int i = 0; i < 5; ++i) buttons[i]->setGeometry(pixels(l.buttons[i]));
    pic_adjust->move(pixels(l.pic_adjust).topLeft());
}

// ---- Commands, keys, mouse and drops -----------------------------------------------------------

void f_edit::Edit_find_text() {
    if (closed_) return;
    Fill_pending_content();
    Edit_find_string = Input_box(QStringLiteral("String?"), QStringLiteral("Find text in item content"),
                                 Edit_find_string);
    if (Edit_find_string.trimmed().isEmpty()) return;
    const int at = Find_text_from(Box_content(), Edit_find_string, Edit_find_pos);
    if (at == 0) {
        platform::msgBox(QStringLiteral("String not found"));
        return;
    }
    QTextCursor c = t_testo->textCursor();
    c.setPosition(at - 1);
    c.setPosition(at - 1 + static_cast<int>(Edit_find_string.size()), QTextCursor::KeepAnchor);
    t_testo->setTextCursor(c);
    t_testo->setFocus(Qt::OtherFocusReason);
}

void f_edit::Print_command() {
    if (closed_) return;
    Open_text_in_word_processor(Edit_print_text(General_date_text(platform::now()), Edit_rs.cat, Edit_rs.title,
                                                Text_for_store(Box_content())));
}

void f_edit::m_delete_this_note_Click() {
    if (closed_) return;
    const auto answer = platform::msgBox(QStringLiteral("Do you really want to delete record \"") + Box_title() +
                                             QStringLiteral("\"?"),
                                         platform::Buttons::YesNo, platform::Icon::Question,
                                         QStringLiteral("Deleting sticky note"), 2);
    if (answer != platform::Answer::Yes) return;
    Delete_note_item(Edit_item_nr);
    Refresh_all_views();
    Close_without_question();
}

void f_edit::n_no_sticky_note_Click() {
    if (closed_) return;
    if (!Edit_load_record()) {
        // Deleted elsewhere: the window goes unless it holds typed text.
        if (!Changed_for_closing()) Close_without_question();
        return;
    }
    const QString key = QString::number(Edit_item_nr);
    const QString earlier = Get_map_param(key, kEarlierMarkParam);
    Set_note_item_mark(Edit_item_nr, earlier);
    Delete_map_param(key, kEarlierMarkParam);
    Edit_rs.mark = earlier;
    if (Closing_sequence()) {
        closed_ = true;
        Close_frame();
    } else {
        Frame()->show();
    }
    Refresh_all_views();
}

void f_edit::t_testo_DragDrop() {
    if (closed_ || GLB_drag_view_item_nr == 0) return;
    Note_item dropped;
    const bool found = Read_note_item(GLB_drag_view_item_nr, dropped);
    GLB_drag_view_item_nr = 0;
    if (!found) {
        platform::msgBox(QStringLiteral("Error 2003 01 01 1520"));
        return;
    }
    const QString piece = Dropped_item_piece(dropped.cat, dropped.title, dropped.content);
    const auto answer = platform::msgBox(QStringLiteral("Do you want to paste item \"") + dropped.title +
                                             QStringLiteral("\" into content of item \"") + Edit_orig_title +
                                             QStringLiteral("\"?"),
                                         platform::Buttons::YesNo);
    if (answer != platform::Answer::Yes) return;
    Set_content(Box_content() + QStringLiteral("\n\n") + Text_for_box(piece));
    t_testo->moveCursor(QTextCursor::End);
    t_testo->setFocus(Qt::OtherFocusReason);
}

void f_edit::Form_KeyDown(int& KeyCode, int& Shift) {
    if (KeyCode == kVkEscape) {
        const QPointer<f_edit> self(this);
        platform::runLater([self] {
            if (self && !self->closed_) self->Frame()->close();
        }, this);
    } else if (KeyCode == kVkF1) {
        KeyCode = 0;
        Show_help_topic(this, Edit_sticky ? 69 : 66);
        return;
    } else if (KeyCode == kVkF3) {
        KeyCode = 0;
        Edit_find_text();
        return;
    } else if (KeyCode == kVkF12) {
        KeyCode = 0;
        Save_command();
        return;
    }
    Handle_global_hot_key(Shift, KeyCode);
}

bool f_edit::eventFilter(QObject* watched, QEvent* event) {
    // The frame is this window's parent; compared as an object, since its
    // events still come while it is being destroyed.
    if (!frame_.isNull() && watched == parent()) {
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && frame_ &&
            platform::windowState(frame_) == platform::WindowState::Normal && !frame_->isMinimized()) {
            const platform::TwipsRect r = platform::windowTwips(frame_);
            frame_->setProperty(kNormalPlace, QRectF(r.left, r.top, r.width, r.height));
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        int code = Vb_key_code(e->key(), e->modifiers());
        int shift = Vb_shift_state(e->modifiers());
        if (code == 0) return false;
        bool consumed = false;
        platform::guarded([&] {
            Form_KeyDown(code, shift);
            if (code == 0) {
                consumed = true;
                return;
            }
            if (watched == t_testo && code == kVkT && shift == (kShiftMask | kCtrlMask)) {
                Insert_date_time(t_testo, code, shift);
                consumed = true;
            }
        });
        return consumed;
    }
    case QEvent::MouseButtonPress:
        if (watched == lab_do && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            platform::guarded([&] { m_do->popup(QCursor::pos()); });
            return true;
        }
        if (watched == lab_save && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            platform::guarded([&] { Save_command(); });
            return true;
        }
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if ((watched == t_testo || watched == t_testo->viewport()) && GLB_drag_view_item_nr != 0) {
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            return true;
        }
        return false;
    case QEvent::Drop:
        if (watched == t_testo || watched == t_testo->viewport()) {
            auto* e = static_cast<QDropEvent*>(event);
            if (GLB_drag_view_item_nr == 0) return false;
            e->acceptProposedAction();
            platform::guarded([&] { t_testo_DragDrop(); });
            return true;
        }
        return false;
    default:
        return false;
    }
}

void f_edit::mousePressEvent(QMouseEvent* event) {
    platform::guarded([&] {
        if (event->button() == Qt::RightButton) m_do->popup(event->globalPosition().toPoint());
    });
}
