// The real dialogs: Qt message boxes, input boxes, file, folder and colour
// dialogs, parented to the active window.
#include "platform/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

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
    bool ok = false;
    QString text = QInputDialog::getText(parentWindow(), title.isEmpty() ? applicationTitle() : title, prompt,
                                         QLineEdit::Normal, defaultValue, &ok);
    return ok ? text : QString();
}

QString QtDialogs::openFile(const QString& title, const QString& startDir, const QString& filter) {
    return QFileDialog::getOpenFileName(parentWindow(), title, startDir, qtFileFilter(filter));
}

QString QtDialogs::saveFile(const QString& title, const QString& startPath, const QString& filter) {
    return QFileDialog::getSaveFileName(parentWindow(), title, startPath, qtFileFilter(filter));
}

QString QtDialogs::openOrNewFile(const QString& title, const QString& startDir, const QString& filter) {
    // Qt's own dialog: the desktop's Open dialogs take only files that exist.
    QFileDialog dialog(parentWindow(), title, startDir, qtFileFilter(filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

QString QtDialogs::chooseFolder(const QString& title, const QString& startDir) {
    return QFileDialog::getExistingDirectory(parentWindow(), title, startDir);
}

std::optional<QColor> QtDialogs::chooseColor(const QColor& initial) {
    QColor c = QColorDialog::getColor(initial, parentWindow());
    if (!c.isValid()) return std::nullopt;
    return c;
}

}  // namespace platform
