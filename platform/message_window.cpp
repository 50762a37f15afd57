// A message box that fits its screen: Qt lays the box out for the whole text;
// when that does not fit the usable screen, the text moves into a part that
// scrolls and the box is sized to the screen.
#include "platform/message_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "platform/guard.h"

namespace platform {

namespace {

// The text label the message box lays out (Qt's own name for it).
QLabel* textLabel(QWidget* box) { return box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); }

// The frame the window manager puts round the box: its own once known, else
// that of the window it belongs to.
QMargins frameOf(QWidget* box) {
    QMargins m;
    if (QWindow* w = box->windowHandle()) m = w->frameMargins();
    if (m.isNull() && box->parentWidget())
        if (QWindow* w = box->parentWidget()->window()->windowHandle()) m = w->frameMargins();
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

}  // namespace

MessageWindow::MessageWindow(QWidget* parent) : QMessageBox(parent) {}

bool MessageWindow::event(QEvent* e) {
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
    QMessageBox::showEvent(e);  // Qt's size for the whole text, and its place
    guarded([&] {
        const bool wasScrolling = scroller_ != nullptr;
        fitScreen();
        if (!scroller_ || wasScrolling || e->spontaneous()) return;
        // Centred on the usable screen, frame included.
        const QRect usable = screen()->availableGeometry();
        const QSize outer = size().grownBy(frameOf(this));
        move(usable.topLeft() + QPoint((usable.width() - outer.width()) / 2, (usable.height() - outer.height()) / 2));
        setAttribute(Qt::WA_Moved, false);
    });
}

void MessageWindow::changeEvent(QEvent* e) {
    QMessageBox::changeEvent(e);
    if (scroller_ && isVisible()) guarded([&] { fitScreen(); });
}

void MessageWindow::fitScreen() {
    QLabel* label = textLabel(this);
    if (!label || !screen()) return;
    const QSize room = screen()->availableGeometry().size().shrunkBy(frameOf(this));
    if (!scroller_) {
        std::unique_ptr<QLabel> probe(copyOf(label));
        tooWide_ = label->isVisible() && probe->minimumSizeHint().width() > label->width();
        if (width() <= room.width() && height() <= room.height() && !tooWide_) return;
        natural_ = size();
        showTextScrolling();
    }
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller_);
    const bool tall = natural_.height() > room.height();
    const int w = natural_.width() + (tall ? bar : 0);
    const int h = natural_.height() + (tooWide_ ? bar : 0);
    setFixedSize(std::min(w, room.width()), std::min(h, room.height()));
}

// The box's own label stays, hidden, for Ctrl+C; a copy of it scrolls in its
// place.
void MessageWindow::showTextScrolling() {
    QLabel* label = textLabel(this);
    auto* grid = qobject_cast<QGridLayout*>(layout());
    const int at = grid ? grid->indexOf(label) : -1;
    if (at < 0) return;
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    scroller_ = new QScrollArea(this);
    scroller_->setObjectName(QStringLiteral("message_text"));
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setWidgetResizable(true);
    scroller_->setFocusPolicy(Qt::TabFocus);
    QLabel* shown = copyOf(label);
    scroller_->setWidget(shown);
    scroller_->viewport()->setAutoFillBackground(false);
    shown->setAutoFillBackground(false);
    label->hide();
    grid->addWidget(scroller_, row, column, rows, columns);
}

}  // namespace platform
