// A message box that fits its screen: Qt lays the box out for the whole text;
// when that does not fit the usable screen, the text moves into a part that
// scrolls and the box is sized to the screen. A text whose lines could not fit
// on any screen goes into a text view before Qt lays anything out: laying out
// tens of thousands of wrapped lines takes Qt many seconds, and laying them out
// again for the copy as long.
#include "platform/message_window.h"

#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QWindow>
#include <QtMath>
#include <xcb/xcb.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/forms.h"
#include "platform/guard.h"

namespace platform {

namespace {

// The name of the label that shows a message's text (Qt's own name for its label).
const QString kTextName = QStringLiteral("qt_msgbox_label");

// The frame the window manager puts round the box: its own once known, else
// that of the window it belongs to.
QMargins frameAround(QWidget* box) {
    QMargins m = frameMargins(box->windowHandle());
    if (m.isNull() && box->parentWidget())
        m = frameMargins(box->parentWidget()->window()->windowHandle());
    return m;
}

// A label showing the text as the box's label does, wrapping at blanks.
QLabel* copyOf(const QLabel* label) {
    auto* shown = new QLabel;
    shown->setTextFormat(label->textFormat());
    shown->setText(label->text());
    shown->setWordWrap(true);
    shown->setAlignment(label->alignment());
    shown->setTextInteractionFlags(label->textInteractionFlags());
    shown->setOpenExternalLinks(label->openExternalLinks());
    shown->setContentsMargins(label->contentsMargins());
    shown->setIndent(label->indent());
    shown->setMargin(label->margin());
    shown->setFont(label->font());
    return shown;
}

// Whether the text, by its lines alone, is taller than the usable part of
// every screen: a lower bound on its height, counted without laying it out.
// A line wider than the widest screen takes at least two rows however it
// wraps; at one pixel a character, so does one that long.
bool tallerThanEveryScreen(const QString& text, const QFontMetrics& metrics) {
    int height = 0, width = 0;
    for (const QScreen* s : QGuiApplication::screens()) {
        height = std::max(height, s->availableGeometry().height());
        width = std::max(width, s->availableGeometry().width());
    }
    if (height <= 0 || width <= 0) return false;
    const qsizetype rowsNeeded = height / std::max(1, metrics.lineSpacing()) + 1;
    qsizetype rows = 0, start = 0;
    while (rows < rowsNeeded) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype length = (end < 0 ? text.size() : end) - start;
        rows += 1 + length / width;
        if (end < 0) break;
        start = end + 1;
    }
    return rows >= rowsNeeded;
}

// The widest of the longest lines, in pixels: the width the text asks for.
int widestLine(const QString& text, const QFontMetrics& metrics) {
    constexpr int kMeasured = 64;
    std::vector<std::pair<qsizetype, qsizetype>> lines;  // length, start
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        lines.emplace_back((end < 0 ? text.size() : end) - start, start);
        if (end < 0) break;
        start = end + 1;
    }
    const auto measured = std::min<size_t>(lines.size(), kMeasured);
    std::partial_sort(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(measured), lines.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    int widest = 0;
    for (size_t i = 0; i < measured; ++i)
        widest = std::max(widest, metrics.horizontalAdvance(text.mid(lines[i].second, lines[i].first)));
    return widest;
}

// The text of a message, laid out once for the width the box gives it.
// Qt's label measures its text anew at every size the box asks of it (its
// natural width, its narrowest, its height for a width, each twice over as it
// restores its own width), and the box asks at every layout: a text of a few
// thousand characters was laid out a dozen times before it was seen. This
// label lays it out in the same document, with the same options, as Qt's
// label does, so that it takes the same room and looks the same; it keeps
// what it measured until its width or font changes.
class MessageText : public QLabel {
public:
    explicit MessageText(const QLabel& source) {
        setTextFormat(Qt::PlainText);
        setAlignment(source.alignment());
        document_.setUndoRedoEnabled(false);
        QTextOption option = document_.defaultTextOption();
        option.setAlignment(alignment());
        option.setWrapMode(QTextOption::WordWrap);
        document_.setDefaultTextOption(option);
        takeText(source.text());
    }

    // Another text, measured anew (and settled anew, see settle).
    void takeText(const QString& text) {
        setText(text);
        // Laid out only once the width is known (see layOut): a document of
        // no page size is not laid out as it takes the text.
        document_.setPageSize(QSizeF(0, 0));
        document_.setPlainText(text);
        // (A new text comes with a new root frame, of the document's margin.)
        QTextFrameFormat frame = document_.rootFrame()->frameFormat();
        frame.setMargin(0);
        document_.rootFrame()->setFrameFormat(frame);
        // The glyphs shaped for the layout are kept for the drawing, which
        // would shape the whole text again.
        for (QTextBlock b = document_.begin(); b.isValid(); b = b.next())
            if (b.layout()) b.layout()->setCacheEnabled(true);
        sizes_.clear();
        width_ = -2;
        measured_ = QSize();
        hint_ = QSize();
        settled_ = false;
        setWordWrap(false);
        updateGeometry();
    }

    // Lays the text out at the width, wrapping at blanks (at its own width
    // when -1), once per width and font.
    QSize layOut(int width) {
        if (width != width_ || !measured_.isValid() || document_.defaultFont() != font()) {
            // (Each new font or width lays the whole document out anew.)
            if (document_.defaultFont() != font()) {
                sizes_.clear();
                document_.setDefaultFont(font());
            }
            document_.setTextWidth(width);
            const QSizeF s = document_.size();
            width_ = width;
            measured_ = QSize(qCeil(s.width()), qCeil(s.height()));
            sizes_.emplace_back(width, measured_);
        }
        return measured_;
    }
    // The size of the text laid out at the width. (The box asks the height
    // for its own width and for the text's, by turns: each is laid out once.)
    QSize measure(int width) {
        if (document_.defaultFont() == font())
            for (const auto& [w, size] : sizes_)
                if (w == width) return size;
        return layOut(width);
    }
    // Whether a line of the text, as laid out, was wrapped.
    bool wrapped() const {
        for (QTextBlock b = document_.firstBlock(); b.isValid(); b = b.next())
            if (b.layout() && b.layout()->lineCount() > 1) return true;
        return false;
    }
    bool settled() const { return settled_; }
    // The width the box is to give the text: the text is laid out at it and
    // wraps there, or (-1) it keeps its lines, as wide as the widest. Lines
    // laid out at a width that none of them fills are those of no width.
    void settle(int width) {
        settled_ = true;
        setWordWrap(width >= 0);
        if (width >= 0) fix(QSize(width, layOut(width).height()));
        else if (width_ >= 0 && !wrapped()) fix(QSize(qCeil(document_.idealWidth()), layOut(width_).height()));
        else fix(layOut(-1));
    }
    // The size the label asks of the box.
    void fix(const QSize& hint) {
        hint_ = hint;
        updateGeometry();
    }

    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return hint_; }
    int heightForWidth(int width) const override {
        if (!wordWrap()) return hint_.height();
        return const_cast<MessageText*>(this)->measure(width).height();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        guarded([&] {
            if (wordWrap()) layOut(contentsRect().width());
            QPainter painter(this);
            QAbstractTextDocumentLayout::PaintContext context;
            context.palette = palette();
            context.palette.setCurrentColorGroup(isEnabled() ? (isActiveWindow() ? QPalette::Active : QPalette::Inactive)
                                                             : QPalette::Disabled);
            if (foregroundRole() != QPalette::Text && isEnabled())
                context.palette.setColor(QPalette::Text, context.palette.color(foregroundRole()));
            const QRect r = contentsRect();
            // Centred down the room, as Qt's label centres it.
            const qreal down = std::max((r.height() - document_.size().height()) / 2, qreal(0));
            painter.translate(QPointF(r.x(), r.y() + down).toPoint());
            painter.setClipRect(QRect(QPoint(0, 0), r.size()));
            document_.documentLayout()->draw(&painter, context);
        });
    }
    // A new font once the text is settled: the same room, measured again.
    void changeEvent(QEvent* e) override {
        QLabel::changeEvent(e);
        if (e->type() == QEvent::FontChange && settled_)
            guarded([&] { fix(wordWrap() ? QSize(hint_.width(), layOut(hint_.width()).height()) : layOut(-1)); });
    }

private:
    QTextDocument document_;
    std::vector<std::pair<int, QSize>> sizes_;  // measured for the document's font
    int width_ = -2;
    QSize measured_;
    QSize hint_;
    bool settled_ = false;
};

// The message windows that take no input from X for a while. X gives a key
// or a click to the window that had the focus or the pointer when it was
// typed, and the program reads it later, maybe once the window shows the
// next question: such input is dropped.
// - A window shown again takes input once X has mapped it again (after the
//   unmap of its last hiding when that is still to come).
// - A window kept up after an answer takes none until its next question is
//   drawn and X has dealt with the drawing: a property change of the window's
//   own, asked for after the drawing, comes back as a notice, and input read
//   before that notice is dropped.
// (A window made anew for each question never sees such input: X drops what
// went to the window that is gone.)
class StaleInputFilter : public QAbstractNativeEventFilter {
public:
    // The filter of the running application on X; nullptr elsewhere.
    static StaleInputFilter* get() {
        static StaleInputFilter* filter = nullptr;
        static QPointer<QCoreApplication> in;
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection()) return nullptr;
        if (!filter) filter = new StaleInputFilter(x11->connection());
        if (in != QCoreApplication::instance()) {
            in = QCoreApplication::instance();
            in->installNativeEventFilter(filter);
        }
        return filter;
    }

    // Shown again: no input until X has mapped it.
    void arm(QWidget* window) {
        forget(window);
        armed_.push_back({window, Until::Mapped, mapped_.count(id(window)) > 0, 0});
    }
    // Answered and kept up: no input until it is marked (see mark).
    void hold(QWidget* window) {
        forget(window);
        armed_.push_back({window, Until::Marked, false, 0});
    }
    // Its next question drawn: input again once X has dealt with the drawing.
    void mark(QWidget* window) {
        const xcb_window_t w = id(window);
        for (Armed& a : armed_) {
            if (a.window != window || a.until != Until::Marked || !w || !marker_) continue;
            ++a.marks_due;
            xcb_change_property(connection_, XCB_PROP_MODE_APPEND, w, marker_, XCB_ATOM_CARDINAL, 32, 0, nullptr);
            xcb_flush(connection_);
        }
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        bool drop = false;
        guarded([&] { drop = dropped(type, message); });
        return drop;
    }

private:
    enum class Until { Mapped, Marked };
    struct Armed {
        QPointer<QWidget> window;
        Until until;
        bool unmap_due;
        int marks_due;  // property changes asked for and not yet noticed
    };

    void forget(QWidget* window) {
        std::erase_if(armed_, [&](const Armed& a) { return !a.window || a.window == window; });
    }

    // Whether the event is input to drop; notes maps, unmaps and marks on the way.
    bool dropped(const QByteArray& type, void* message) {
        if (type != "xcb_generic_event_t") return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        switch (e->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const xcb_window_t w = reinterpret_cast<const xcb_map_notify_event_t*>(e)->window;
            mapped_.insert(w);
            std::erase_if(armed_, [&](const Armed& a) {
                return !a.window || (a.until == Until::Mapped && !a.unmap_due && id(a) == w);
            });
            return false;
        }
        case XCB_UNMAP_NOTIFY: {
            const xcb_window_t w = reinterpret_cast<const xcb_unmap_notify_event_t*>(e)->window;
            mapped_.erase(w);
            for (Armed& a : armed_)
                if (a.window && id(a) == w) a.unmap_due = false;
            return false;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            if (p->atom != marker_ || !marker_) return false;
            std::erase_if(armed_, [&](Armed& a) {
                return !a.window || (a.until == Until::Marked && id(a) == p->window && a.marks_due > 0 && --a.marks_due == 0);
            });
            return false;
        }
        case XCB_DESTROY_NOTIFY:
            mapped_.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window);
            return false;
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY:
            return isArmed(reinterpret_cast<const xcb_key_press_event_t*>(e)->event);
        case XCB_GE_GENERIC: {
            // The input extension's keys, buttons, motion and touches.
            const auto* g = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
            if (armed_.empty() || g->extension != input_ || !((g->event_type >= 2 && g->event_type <= 6) ||
                                                              (g->event_type >= 18 && g->event_type <= 20)))
                return false;
            xcb_window_t w = 0;  // the event window, at the same place in each of these events
            std::memcpy(&w, reinterpret_cast<const char*>(e) + 24, sizeof w);
            return isArmed(w);
        }
        default: return false;
        }
    }

    explicit StaleInputFilter(xcb_connection_t* c) : connection_(c) {
        const char input[] = "XInputExtension";
        const auto extension = xcb_query_extension(c, sizeof input - 1, input);
        const char mark[] = "_ZEDOZADA_QUESTION_DRAWN";
        const auto atom = xcb_intern_atom(c, 0, sizeof mark - 1, mark);
        if (auto* reply = xcb_query_extension_reply(c, extension, nullptr)) {
            if (reply->present) input_ = reply->major_opcode;
            std::free(reply);
        }
        if (auto* reply = xcb_intern_atom_reply(c, atom, nullptr)) {
            marker_ = reply->atom;
            std::free(reply);
        }
    }
    // The X window of a window that has one, else 0.
    static xcb_window_t id(const QWidget* w) {
        const QWindow* handle = w->windowHandle();
        return handle && handle->handle() ? static_cast<xcb_window_t>(handle->winId()) : 0;
    }
    static xcb_window_t id(const Armed& a) { return id(a.window.data()); }
    bool isArmed(xcb_window_t w) const {
        return std::any_of(armed_.begin(), armed_.end(), [&](const Armed& a) { return a.window && id(a) == w; });
    }

    xcb_connection_t* connection_;
    std::vector<Armed> armed_;
    std::unordered_set<xcb_window_t> mapped_;
    int input_ = -1;
    xcb_atom_t marker_ = 0;
};

// Qt closes a dialog once it is answered, and with it its window on the
// screen: a box asked again would make another. A box kept up takes the
// close of its window itself: the box is asked, as Qt asks it, and when it
// agrees its question is answered (closed()) while the window stays. While
// deaf() answers true the window takes no input and no close.
class WindowKeeper : public QObject {
public:
    WindowKeeper(QWidget* box, std::function<void()> closed, std::function<bool()> deaf)
        : QObject(box), box_(box), closed_(std::move(closed)), deaf_(std::move(deaf)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        bool eaten = false;
        guarded([&] {
            if (e->isInputEvent() || e->type() == QEvent::Close) eaten = deaf_();
            if (eaten) {
                e->ignore();
                return;
            }
            if (e->type() != QEvent::Close) return;
            eaten = true;
            QCloseEvent close;
            QCoreApplication::sendEvent(box_, &close);
            if (close.isAccepted()) closed_();
            e->setAccepted(close.isAccepted());
        });
        return eaten;
    }

private:
    QWidget* box_;
    std::function<void()> closed_;
    std::function<bool()> deaf_;
};

// The read-only view of a long text. Ctrl+C copies what is selected, and the
// whole message when nothing is.
class TextView : public QPlainTextEdit {
public:
    TextView(const QString& whole, QWidget* parent) : QPlainTextEdit(parent), whole_(whole) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->matches(QKeySequence::Copy) && !textCursor().hasSelection()) {
            guarded([&] { QGuiApplication::clipboard()->setText(whole_); });
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }

private:
    QString whole_;
};

}  // namespace

MessageWindow::MessageWindow(QWidget* parent) : QMessageBox(parent), source_(findChild<QLabel*>(kTextName)) {}

QLabel* MessageWindow::textLabel() const { return text_ ? text_ : source_; }

// The frame round the box, asked of the X server once while it stays up.
QMargins MessageWindow::frame() {
    if (!keptUp_ || frame_.isNull()) frame_ = frameAround(this);
    return frame_;
}

void MessageWindow::setVisible(bool visible) {
    if (visible && !isVisible())
        guarded([&] {
            if (auto* filter = StaleInputFilter::get()) filter->arm(this);
        });
    if (visible && !scroller_ && !isVisible()) guarded([&] { prepareText(); });
    QMessageBox::setVisible(visible);
}

// Before the box is laid out for its text: a plain text goes to the label
// laid out once, or, taller than every screen, into a text view.
void MessageWindow::prepareText() {
    QLabel* label = source_;
    if (!label || label->textFormat() != Qt::PlainText) return;
    label->ensurePolished();
    if (tallerThanEveryScreen(label->text(), label->fontMetrics())) showTextInView();
    else placeText();
}

int MessageWindow::askKeptUp() {
    keptUp_ = true;
    setResult(0);
    if (isVisible()) {
        showAgain();
    } else {
        setAttribute(Qt::WA_ShowModal, true);
        show();
    }
    shownButtons_ = buttons();
    shownKinds_ = standardButtons();
    shownTitle_ = windowTitle();
    QEventLoop loop;
    asking_ = &loop;
    const QPointer<MessageWindow> self(this);
    loop.exec(QEventLoop::DialogExec);
    if (!self) return QDialog::Rejected;
    return result();
}

// The question is answered: the window, kept up, takes no input from now
// until its next question is drawn (see StaleInputFilter and WindowKeeper).
void MessageWindow::answered() {
    if (auto* filter = StaleInputFilter::get()) filter->hold(this);
    if (QEventLoop* loop = std::exchange(asking_, nullptr)) loop->exit();
}

// A window kept up shows its next text in front and active, and takes input
// again once that is on the screen. A question with the buttons and title
// of the one before, whose text fits the box, keeps the box's size and
// place: only the text (and a button whose focus moved) is drawn again, at
// the next paint of the event loop. Any other is shown as a box shown anew
// would be: the text placed and laid out, the box sized and placed for it
// (its show's own steps). A box resized for every question was drawn whole
// each time, and moved on the screen, which took most of the time between
// two questions.
void MessageWindow::showAgain() {
    if (!scroller_) prepareText();
    if (keepsRoom()) {
        roomKept_ = true;
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    } else {
        roomKept_ = false;
        // The size and place a new box would take: Qt's, for the new text.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        QShowEvent shown;
        QCoreApplication::sendEvent(this, &shown);
    }
    if (QLabel* label = textLabel(); label && label->isVisible()) label->update();
    if (scroller_) scroller_->viewport()->update();
    // (A window the program raised meanwhile would hide it.)
    raise();
    if (!isActiveWindow()) activateWindow();
    markDue_ = true;
}

// Whether the next question, of the same buttons and title as the one on
// the screen, fits the box as it stands: its text laid out once, at the
// width the box gives it, needs no more room than the box has.
bool MessageWindow::keepsRoom() {
    if (scroller_ || !text_ || !isVisible() || buttons() != shownButtons_ || standardButtons() != shownKinds_ ||
        windowTitle() != shownTitle_)
        return false;
    layTextOutOnce();
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!text_ || !grid || grid->indexOf(text_) < 0) return false;
    const QSize least = grid->totalMinimumSize();
    const int high = grid->hasHeightForWidth() ? grid->totalHeightForWidth(width()) : least.height();
    return least.width() <= width() && high <= height();
}

void MessageWindow::putAway() {
    keptUp_ = false;
    markDue_ = false;
    roomKept_ = false;
    shownButtons_.clear();
    frame_ = QMargins();
    if (isVisible()) hide();
    setAttribute(Qt::WA_ShowModal, false);
}

bool MessageWindow::staleInputDropped() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) return StaleInputFilter::get() != nullptr;
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void MessageWindow::setMessageText(const QString& text) {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    const bool inPlace = isVisible() && text_ && grid && grid->indexOf(text_) >= 0;
    // Placed as a new box would be, unless it keeps the room of the one
    // before (see showAgain).
    setAttribute(Qt::WA_Moved, false);
    if (!inPlace) {
        // The size a new box would take: Qt's, for the new text.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        roomKept_ = false;
        takeBackText();
        setText(text);
        return;
    }
    // Kept up: Qt's label, hidden, holds the text (for text() and Ctrl+C),
    // and the label laid out once shows it. (Qt's label, shown or given the
    // text as the box's, would lay the whole text out at once, in a window
    // on the screen.)
    source_->setText(text);
    static_cast<MessageText*>(text_)->takeText(text);
}

// Qt's label takes back the place of the text laid out once.
void MessageWindow::takeBackText() {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    const int at = text_ && grid ? grid->indexOf(text_) : -1;
    if (at < 0) return;
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    delete text_;
    text_ = nullptr;
    source_->setObjectName(kTextName);
    grid->addWidget(source_, row, column, rows, columns);
    source_->show();
}

// Never narrower than its title in a title bar (within the usable screen);
// widened about its centre when it is shown, later in place.
void MessageWindow::fitTitle(bool recentre) {
    const int wanted = widthForTitle(width());
    if (width() >= wanted) return;
    const int left = std::max(screen()->availableGeometry().left(), x() - (wanted - width()) / 2);
    setFixedWidth(wanted);
    if (recentre) move(left, y());
}

// The width a box of the width takes for its title (see fitTitle).
int MessageWindow::widthForTitle(int width) {
    if (!screen()) return width;
    const int needed = titleWidthNeeded(windowTitle());
    if (width >= needed) return width;  // (the frame, asked of the X server, is not needed then)
    // A title within half the usable screen fits it beside any frame: the
    // frame, asked of the X server at each question of a series, is not needed.
    const int usable = screen()->availableGeometry().width();
    if (needed <= usable / 2) return needed;
    const QMargins margins = frame();
    return std::max(width, std::min(needed, usable - margins.left() - margins.right()));
}

bool MessageWindow::event(QEvent* e) {
    // The next question drawn and handed to X: input again after it (see showAgain).
    if (e->type() == QEvent::UpdateRequest && markDue_) {
        const bool done = QMessageBox::event(e);
        guarded([&] {
            markDue_ = false;
            if (auto* filter = StaleInputFilter::get()) filter->mark(this);
        });
        return done;
    }
    // A box that kept its room lays its controls out in it: Qt's message box
    // would size it again for its text.
    if (roomKept_ && !scroller_ && e->type() == QEvent::LayoutRequest) return QDialog::event(e);
    if (!scroller_ && e->type() == QEvent::LayoutRequest && isVisible()) {
        const bool done = QMessageBox::event(e);
        guarded([&] { fitTitle(false); });
        return done;
    }
    // Once the text scrolls, the size is this window's: Qt's message box would
    // size it again for the whole text at every layout request.
    if (scroller_ && e->type() == QEvent::LayoutRequest) {
        const bool done = QDialog::event(e);
        guarded([&] { fitScreen(); });
        return done;
    }
    return QMessageBox::event(e);
}

void MessageWindow::showEvent(QShowEvent* e) {
    if (!e->spontaneous()) guarded([&] { layTextOutOnce(); });
    if (keptUp_ && windowHandle() && !keeper_) {
        keeper_ = new WindowKeeper(
            this,
            [this] {
                if (asking_) answered();
            },
            [this] { return keptUp_ && !asking_; });
        windowHandle()->installEventFilter(keeper_);
    }
    QMessageBox::showEvent(e);  // Qt's size for the whole text, and its place
    guarded([&] {
        fitTitle(true);
        fitScreen();
        if (!scroller_ || centred_ || e->spontaneous()) return;
        centred_ = true;
        // Centred on the usable screen, frame included.
        const QRect usable = screen()->availableGeometry();
        const QSize outer = size().grownBy(frame());
        move(usable.topLeft() + QPoint((usable.width() - outer.width()) / 2, (usable.height() - outer.height()) / 2));
        setAttribute(Qt::WA_Moved, false);
    });
}

void MessageWindow::changeEvent(QEvent* e) {
    QMessageBox::changeEvent(e);
    if (scroller_ && isVisible()) guarded([&] { fitScreen(); });
}

void MessageWindow::keyPressEvent(QKeyEvent* e) {
    guarded([&] {
        if (buttonsOnly_ && e->matches(QKeySequence::Cancel)) return;
        QMessageBox::keyPressEvent(e);
    });
}

void MessageWindow::closeEvent(QCloseEvent* e) {
    guarded([&] {
        if (buttonsOnly_) {
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    });
}

void MessageWindow::fitScreen() {
    QLabel* label = textLabel();
    if (!label || !screen()) return;
    const QSize usable = screen()->availableGeometry().size();
    // A box within half the usable screen fits it with any frame: the frame,
    // asked of the X server, is not needed then.
    if (!scroller_ && width() <= usable.width() / 2 && height() <= usable.height() / 2 && fits(usable)) return;
    const QSize room = usable.shrunkBy(frame());
    if (!scroller_) {
        if (fits(room)) return;
        natural_ = size();
        showTextScrolling();
    }
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller_);
    const bool tall = natural_.height() > room.height();
    const int w = natural_.width() + (tall ? bar : 0);
    const int h = natural_.height() + (tooWide_ ? bar : 0);
    setFixedSize(std::min(w, room.width()), std::min(h, room.height()));
}

// Whether the box as Qt sized it fits the room with its text shown whole (a
// label narrower than its longest word would cut the word). A label that
// wraps at blanks knows that width already; one that does not wrap is as
// wide as its lines; only one that Qt made wrap anywhere (a box at its
// widest) is measured again, by a copy that wraps at blanks.
bool MessageWindow::fits(const QSize& room) {
    QLabel* label = textLabel();
    tooWide_ = false;
    if (label->isVisible() && label->wordWrap()) {
        const auto* document = label->findChild<QTextDocument*>();
        if (!document || document->defaultTextOption().wrapMode() == QTextOption::WordWrap) {
            tooWide_ = label->minimumSizeHint().width() > label->width();
        } else {
            std::unique_ptr<QLabel> probe(copyOf(label));
            tooWide_ = probe->minimumSizeHint().width() > label->width();
        }
    }
    return width() <= room.width() && height() <= room.height() && !tooWide_;
}

// The box's own label stays, hidden, for Ctrl+C; what scrolls takes its
// place.
void MessageWindow::placeInText(QAbstractScrollArea* scroller) {
    QLabel* label = textLabel();
    auto* grid = qobject_cast<QGridLayout*>(layout());
    const int at = grid ? grid->indexOf(label) : -1;
    if (at < 0) {
        delete scroller;
        return;
    }
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    scroller_ = scroller;
    scroller_->setObjectName(QStringLiteral("message_text"));
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setFocusPolicy(Qt::TabFocus);
    scroller_->viewport()->setAutoFillBackground(false);
    label->hide();
    grid->addWidget(scroller_, row, column, rows, columns);
    // (In a window kept up, Qt would show it only later, and lay the box out without it.)
    if (isVisible()) scroller_->show();
}

// Qt's label of a plain text gives its place to a MessageText before the box
// is first laid out (see layTextOutOnce).
void MessageWindow::placeText() {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (text_ || scroller_ || !grid || source_->text().isEmpty() || source_->isHidden()) return;
    const int at = grid->indexOf(source_);
    if (at < 0) return;
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    auto* text = new MessageText(*source_);
    grid->removeWidget(source_);
    source_->hide();
    grid->addWidget(text, row, column, rows, columns);
    source_->setObjectName(QString());
    text->setObjectName(kTextName);
    text_ = text;
}

// The text takes the room Qt's box would give it in its label, wrapped at
// blanks or not at all: as wide as its lines when the box is then no wider
// than Qt's limit for a message (half the screen, at most 500 px, or as wide
// as its title asks), else wrapped at that limit. A text with a word too
// long for that width goes back to Qt's label, and to Qt's sizing.
void MessageWindow::layTextOutOnce() {
    auto* text = static_cast<MessageText*>(text_);
    auto* grid = qobject_cast<QGridLayout*>(layout());
    const int at = text && grid && !scroller_ ? grid->indexOf(text) : -1;
    if (at < 0 || text->settled() || !screen()) return;
    // The room the rest of the box takes beside the text.
    constexpr int kProbe = 100000;
    text->fix(QSize(kProbe, 0));
    grid->invalidate();
    const int beside = grid->totalMinimumSize().width() - kProbe;
    // A box widened for its title gives the text that room.
    const int limit = widthForTitle(std::min(screen()->availableGeometry().width() / 2, 500)) - beside;
    bool keeps = limit > 0;
    if (keeps) {
        const QSize wrapped = text->layOut(limit);
        if (text->wrapped()) {
            keeps = wrapped.width() <= limit;
            text->settle(limit);
        } else {
            text->settle(-1);
        }
    }
    if (!keeps) takeBackText();
}

// A copy of the label scrolls in its place.
void MessageWindow::showTextScrolling() {
    auto* scroller = new QScrollArea(this);
    scroller->setWidgetResizable(true);
    QLabel* shown = copyOf(source_);
    scroller->setWidget(shown);
    shown->setAutoFillBackground(false);
    placeInText(scroller);
}

// A text view, which lays out only the lines it shows, takes the label's
// place; the box is as wide as the longest lines ask, as tall as the screen.
void MessageWindow::showTextInView() {
    QLabel* label = source_;
    auto* view = new TextView(label->text(), this);
    view->setFont(label->font());
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->setPlainText(label->text());
    view->setFrameShape(QFrame::NoFrame);
    QPalette seen = view->palette();
    seen.setBrush(QPalette::Base, Qt::transparent);
    view->setPalette(seen);
    placeInText(view);
    if (scroller_ != view) return;
    const QFontMetrics metrics(label->font());
    const int margins = 2 * static_cast<int>(view->document()->documentMargin()) + 2 * view->frameWidth();
    const int wanted = widestLine(label->text(), metrics) + margins + metrics.averageCharWidth();
    view->setMinimumWidth(wanted);
    layout()->invalidate();
    natural_ = QSize(layout()->totalMinimumSize().width(), QWIDGETSIZE_MAX / 2);
    view->setMinimumWidth(0);
}

}  // namespace platform
