// The real dialogs: Qt message boxes, input boxes, file, folder and colour
// dialogs, parented to the active window.
#include "platform/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/message_window.h"
#include "platform/services.h"

namespace platform {

namespace {

struct ButtonDef {
    QMessageBox::StandardButton qt;
    Answer answer;
};

std::vector<ButtonDef> buttonsOf(Buttons b) {
    switch (b) {
    case Buttons::Ok: return {{QMessageBox::Ok, Answer::Ok}};
    case Buttons::OkCancel: return {{QMessageBox::Ok, Answer::Ok}, {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::AbortRetryIgnore:
        return {{QMessageBox::Abort, Answer::Abort}, {QMessageBox::Retry, Answer::Retry}, {QMessageBox::Ignore, Answer::Ignore}};
    case Buttons::YesNoCancel:
        return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}, {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::YesNo: return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
    case Buttons::RetryCancel: return {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}};
    }
    return {{QMessageBox::Ok, Answer::Ok}};
}

QMessageBox::Icon iconOf(Icon i) {
    switch (i) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// What the box answers when it is closed without a button: Cancel where
// there is one, else the single button's answer or the last one's. Only a box
// with Cancel or a single button lets the user close it so (Escape, the
// close button); any other closes only when the program takes it down.
Answer escapeAnswer(const std::vector<ButtonDef>& defs) {
    for (const auto& d : defs)
        if (d.answer == Answer::Cancel) return d.answer;
    if (defs.size() == 1) return defs.front().answer;
    return defs.back().answer;
}

// The left and right edges of a window manager's frame, together.
constexpr int kFrameSidesWidth = 16;

// An input box as wide as its title (in the frame's title font, beside the
// frame's buttons), its prompt's longest line and its proposed answer need,
// each measured in the font it is drawn in, so that a larger font makes a
// wider box; never wider than the usable screen, where a longer prompt wraps.
void fitInputBox(QInputDialog& box, const QString& title, const QString& prompt) {
    box.ensurePolished();
    auto* label = box.findChild<QLabel*>();
    auto* field = box.findChild<QLineEdit*>();
    // The box's margins, left and right, as its layout takes them from the style.
    const int sides = box.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &box) +
                      box.style()->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, &box);
    int prompt_width = 0;
    if (label) {
        const QFontMetrics fm(label->font());
        for (const QString& line : prompt.split(QLatin1Char('\n')))
            prompt_width = std::max(prompt_width, fm.horizontalAdvance(line));
        prompt_width += 2 * (label->margin() + label->frameWidth());
    }
    int answer_width = 0;
    if (field) {
        // The proposed answer whole in the field: its text margins (2 pixels
        // a side), its frame and a letter's room for the cursor.
        const QFontMetrics fm(field->font());
        const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
        answer_width = fm.horizontalAdvance(field->text()) + 4 + 2 * frame + fm.averageCharWidth();
    }
    const QWidget* anchor = box.parentWidget() ? box.parentWidget() : &box;
    const QScreen* screen = anchor->screen();
    const int usable = screen ? screen->availableGeometry().width() - kFrameSidesWidth : QWIDGETSIZE_MAX;
    int wanted = std::max({box.sizeHint().width(), titleWidthNeeded(title), prompt_width + sides, answer_width + sides});
    if (wanted > usable) {
        wanted = usable;
        if (label) label->setWordWrap(true);
    }
    box.setMinimumWidth(wanted);
    QLayout* layout = box.layout();
    const int high = layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(wanted) : box.sizeHint().height();
    box.resize(wanted, std::max(high, box.minimumSizeHint().height()));
}

// A file or folder dialog wide enough for its title beside the frame's
// buttons (within the usable screen).
QString askForPath(QFileDialog& box, const QString& title) {
    const QScreen* screen = box.screen();
    const int usable = screen ? screen->availableGeometry().width() - kFrameSidesWidth : QWIDGETSIZE_MAX;
    const int wanted = std::min(titleWidthNeeded(title), usable);
    if (box.width() < wanted) box.resize(wanted, box.height());
    if (box.exec() != QDialog::Accepted) return {};
    return box.selectedFiles().value(0);
}

// The window of the running question series, with what its questions share.
struct SeriesWindow {
    QPointer<MessageWindow> window;
    QPointer<QWidget> parent;
    bool onTop = false;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    int defaultButton = 0;
    std::vector<QAbstractButton*> made;
    std::shared_ptr<QAbstractButton*> clicked = std::make_shared<QAbstractButton*>(nullptr);
    bool showing = false;  // a question of it is up (another is asked in a window of its own)
    QElapsedTimer answered;  // since its last answer
    std::vector<std::function<void()>> afterwards;  // the work that waits for its end

    // Whether the window kept up takes the message: one for the same owner
    // (a question asked while no window is active yet, the one of the last
    // question gone and its owner not yet active again, belongs to it), with
    // the same icon (Qt lays a box out anew for another).
    bool takes(QWidget* p, bool top, const MessageBox& box) const {
        return window && !showing && (!p || parent == p) && onTop == top && icon == box.icon;
    }
    bool ofKind(const MessageBox& box) const { return buttons == box.buttons && defaultButton == box.defaultButton; }
};
SeriesWindow* g_series = nullptr;

// The box's buttons; those made, in the order of their answers.
std::vector<QAbstractButton*> setButtons(MessageWindow& mb, const MessageBox& box) {
    const auto defs = buttonsOf(box.buttons);
    std::vector<QAbstractButton*> made;
    for (const auto& d : defs) made.push_back(mb.addButton(d.qt));
    mb.answerByButtonsOnly(defs.size() > 1 && std::none_of(defs.begin(), defs.end(), [](const ButtonDef& d) {
                               return d.answer == Answer::Cancel;
                           }));
    return made;
}

// The box with the question's title, buttons, icon and default button; the
// buttons made, in the order of their answers.
std::vector<QAbstractButton*> setUp(MessageWindow& mb, const MessageBox& box, bool onTop) {
    if (onTop) mb.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Item titles and file names are shown as typed, never read as markup.
    mb.setTextFormat(Qt::PlainText);
    mb.setIcon(iconOf(box.icon));
    return setButtons(mb, box);
}

// The focus and the Enter key on the default button, as in a new box.
void setDefault(MessageWindow& mb, const MessageBox& box, const std::vector<QAbstractButton*>& made) {
    const int def = box.defaultButton;
    if (def >= 1 && def <= static_cast<int>(made.size()))
        mb.setDefaultButton(static_cast<QPushButton*>(made[static_cast<size_t>(def - 1)]));
}

Answer answerOf(const MessageBox& box, const std::vector<QAbstractButton*>& made, const QAbstractButton* clicked) {
    const auto defs = buttonsOf(box.buttons);
    for (size_t i = 0; i < made.size(); ++i)
        if (made[i] == clicked) return defs[i].answer;
    return escapeAnswer(defs);
}

// The question in the series' window, made at its first question.
Answer askInSeries(SeriesWindow& s, QWidget* parent, const MessageBox& box, bool onTop) {
    if (!s.window) {
        s.window = new MessageWindow(parent);
        s.parent = parent;
        s.onTop = onTop;
        s.buttons = box.buttons;
        s.icon = box.icon;
        s.defaultButton = box.defaultButton;
        s.made = setUp(*s.window, box, onTop);
        QObject::connect(s.window, &QMessageBox::buttonClicked, s.window,
                         [clicked = s.clicked](QAbstractButton* b) { *clicked = b; });
    } else if (!s.ofKind(box)) {
        // A message of other buttons (a summary, the notice of a command
        // given meanwhile) takes the window kept up with its own.
        for (QAbstractButton* b : s.made) {
            s.window->removeButton(b);
            delete b;
        }
        s.made = setButtons(*s.window, box);
        s.buttons = box.buttons;
        s.defaultButton = box.defaultButton;
    }
    const QPointer<MessageWindow> mb = s.window;
    mb->setWindowTitle(box.title.isEmpty() ? applicationTitle() : box.title);
    mb->setMessageText(box.text);
    setDefault(*mb, box, s.made);
    *s.clicked = nullptr;
    s.showing = true;
    mb->askKeptUp();
    if (!mb) return answerOf(box, {}, nullptr);  // gone with its owner window
    s.showing = false;
    s.answered.start();
    const Answer a = answerOf(box, s.made, *s.clicked);
    // A text that scrolled leaves the window laid out for it: the next question gets another.
    if (!mb->reusable()) delete mb.data();
    return a;
}

// The series' window, kept up after its last answer, goes before any other
// window is asked for.
void putSeriesAway() {
    if (g_series && g_series->window && !g_series->showing) g_series->window->putAway();
}

// The window a dialog belongs to: the active one, or, while the series'
// window kept up between its questions is active, the owner of its
// questions.
QWidget* parentWindow() {
    QWidget* active = QApplication::activeWindow();
    if (g_series && g_series->window && active == g_series->window && !g_series->showing) return g_series->parent;
    return active;
}

// The window of a dialog other than a message, before which the series'
// window kept up goes (once it is gone, no window is active for a while).
QWidget* ownerOfOtherDialog() {
    QWidget* owner = parentWindow();
    putSeriesAway();
    return owner;
}

}  // namespace

QuestionSeries::QuestionSeries() : outermost_(!g_series) {
    if (outermost_) g_series = new SeriesWindow;
}

void QuestionSeries::pause(qint64 quietMs) const {
    if (outermost_ && g_series->window && (quietMs <= 0 || g_series->answered.hasExpired(quietMs))) putSeriesAway();
}

QuestionSeries::~QuestionSeries() {
    if (!outermost_) return;
    // (A series ends after its questions: none of its window is up then.)
    if (g_series->window && !g_series->showing) delete g_series->window.data();
    std::vector<std::function<void()>> afterwards = std::move(g_series->afterwards);
    delete g_series;
    g_series = nullptr;
    for (auto& work : afterwards) runLater(std::move(work));
}

bool questionSeriesRunning() { return g_series != nullptr; }

void afterQuestionSeries(std::function<void()> work) {
    if (g_series) g_series->afterwards.push_back(std::move(work));
    else runLater(std::move(work));
}

bool ownWindowShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
            return true;
    return false;
}

// The program writes its filters as "Database (*.mdb;*.zuk)"; Qt separates the
// patterns inside the parentheses with blanks.
QString qtFileFilter(const QString& filter) {
    QString out;
    out.reserve(filter.size());
    int depth = 0;
    for (QChar c : filter) {
        if (c == QLatin1Char('(')) ++depth;
        else if (c == QLatin1Char(')') && depth > 0) --depth;
        if (c == QLatin1Char(';') && depth > 0) out += QLatin1Char(' ');
        else out += c;
    }
    return out;
}

Answer QtDialogs::message(const MessageBox& box) {
    QWidget* parent = parentWindow();
    // A message of a program that shows no other window (a question at the
    // start, before its main window) stays in front: a window mapped later,
    // such as the main window of an instance started a moment before on the
    // same database, would hide it, and the program would seem not to start.
    const bool onTop = !parent && !ownWindowShown();
    if (g_series && MessageWindow::staleInputDropped() && !g_series->showing) {
        // A message for another window, or with another icon, gets a window
        // of its own for the series.
        if (g_series->window && !g_series->takes(parent, onTop, box)) delete g_series->window.data();
        return askInSeries(*g_series, parent, box, onTop);
    }
    MessageWindow mb(parent);
    mb.setWindowTitle(box.title.isEmpty() ? applicationTitle() : box.title);
    const auto made = setUp(mb, box, onTop);
    mb.setText(box.text);
    setDefault(mb, box, made);
    mb.exec();
    return answerOf(box, made, mb.clickedButton());
}

QString QtDialogs::input(const QString& prompt, const QString& title, const QString& defaultValue) {
    QInputDialog box(ownerOfOtherDialog());
    const QString shown_title = title.isEmpty() ? applicationTitle() : title;
    box.setWindowTitle(shown_title);
    box.setInputMode(QInputDialog::TextInput);
    box.setLabelText(prompt);
    box.setTextValue(defaultValue);
    fitInputBox(box, shown_title, prompt);
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

QString QtDialogs::openFile(const QString& title, const QString& startDir, const QString& filter) {
    QFileDialog box(ownerOfOtherDialog(), title, startDir, qtFileFilter(filter));
    box.setFileMode(QFileDialog::ExistingFile);
    return askForPath(box, title);
}

QString QtDialogs::saveFile(const QString& title, const QString& startPath, const QString& filter) {
    QFileDialog box(ownerOfOtherDialog(), title, startPath, qtFileFilter(filter));
    box.setAcceptMode(QFileDialog::AcceptSave);
    return askForPath(box, title);
}

QString QtDialogs::openOrNewFile(const QString& title, const QString& startDir, const QString& filter) {
    // Qt's own dialog: the desktop's Open dialogs take only files that exist.
    QFileDialog box(ownerOfOtherDialog(), title, startDir, qtFileFilter(filter));
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode(QFileDialog::AnyFile);
    return askForPath(box, title);
}

QString QtDialogs::chooseFolder(const QString& title, const QString& startDir) {
    QFileDialog box(ownerOfOtherDialog(), title, startDir);
    box.setFileMode(QFileDialog::Directory);
    box.setOption(QFileDialog::ShowDirsOnly, true);
    return askForPath(box, title);
}

std::optional<QColor> QtDialogs::chooseColor(const QColor& initial) {
    QColor c = QColorDialog::getColor(initial, ownerOfOtherDialog());
    if (!c.isValid()) return std::nullopt;
    return c;
}

}  // namespace platform
