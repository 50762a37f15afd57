// The real dialogs: Qt message boxes, input boxes, file, folder and colour
// dialogs, parented to the active window.
#include "platform/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "platform/forms.h"
#include "platform/message_window.h"
#include "platform/services.h"

namespace platform {

namespace {

QWidget* parentWindow() { return QApplication::activeWindow(); }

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

}  // namespace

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
    MessageWindow mb(parent);
    // A message of a program that shows no other window (a question at the
    // start, before its main window) stays in front: a window mapped later,
    // such as the main window of an instance started a moment before on the
    // same database, would hide it, and the program would seem not to start.
    if (!parent && !ownWindowShown()) mb.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    mb.setWindowTitle(box.title.isEmpty() ? applicationTitle() : box.title);
    // Item titles and file names are shown as typed, never read as markup.
    mb.setTextFormat(Qt::PlainText);
    mb.setText(box.text);
    mb.setIcon(iconOf(box.icon));
    const auto defs = buttonsOf(box.buttons);
    std::vector<QAbstractButton*> made;
    for (const auto& d : defs) made.push_back(mb.addButton(d.qt));
    if (defs.size() > 1 && std::none_of(defs.begin(), defs.end(), [](const ButtonDef& d) { return d.answer == Answer::Cancel; }))
        mb.answerByButtonsOnly();
    const int def = box.defaultButton;
    if (def >= 1 && def <= static_cast<int>(made.size()))
        mb.setDefaultButton(static_cast<QPushButton*>(made[static_cast<size_t>(def - 1)]));
    mb.exec();
    QAbstractButton* clicked = mb.clickedButton();
    for (size_t i = 0; i < made.size(); ++i)
        if (made[i] == clicked) return defs[i].answer;
    return escapeAnswer(defs);
}

QString QtDialogs::input(const QString& prompt, const QString& title, const QString& defaultValue) {
    QInputDialog box(parentWindow());
    const QString shown_title = title.isEmpty() ? applicationTitle() : title;
    box.setWindowTitle(shown_title);
    box.setInputMode(QInputDialog::TextInput);
    box.setLabelText(prompt);
    box.setTextValue(defaultValue);
    fitInputBox(box, shown_title, prompt);
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

QString QtDialogs::openFile(const QString& title, const QString& startDir, const QString& filter) {
    QFileDialog box(parentWindow(), title, startDir, qtFileFilter(filter));
    box.setFileMode(QFileDialog::ExistingFile);
    return askForPath(box, title);
}

QString QtDialogs::saveFile(const QString& title, const QString& startPath, const QString& filter) {
    QFileDialog box(parentWindow(), title, startPath, qtFileFilter(filter));
    box.setAcceptMode(QFileDialog::AcceptSave);
    return askForPath(box, title);
}

QString QtDialogs::openOrNewFile(const QString& title, const QString& startDir, const QString& filter) {
    // Qt's own dialog: the desktop's Open dialogs take only files that exist.
    QFileDialog box(parentWindow(), title, startDir, qtFileFilter(filter));
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode(QFileDialog::AnyFile);
    return askForPath(box, title);
}

QString QtDialogs::chooseFolder(const QString& title, const QString& startDir) {
    QFileDialog box(parentWindow(), title, startDir);
    box.setFileMode(QFileDialog::Directory);
    box.setOption(QFileDialog::ShowDirsOnly, true);
    return askForPath(box, title);
}

std::optional<QColor> QtDialogs::chooseColor(const QColor& initial) {
    QColor c = QColorDialog::getColor(initial, parentWindow());
    if (!c.isValid()) return std::nullopt;
    return c;
}

}  // namespace platform
