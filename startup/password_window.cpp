#include "startup/password_window.h"

#include "platform/module_state.h"

#include "platform/guard.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QWindow>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "frame/hot_keys.h"
#include "frame/screen_geometry.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "startup/database_file.h"
#include "startup/hooks.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/utilities.h"

namespace password_window_module {
void reset() { GLB_password_answer = Password_answer::Cancelled; }
}  // namespace password_window_module
static const platform::ModuleReset passwordWindowReset{&password_window_module::reset};

namespace {

constexpr int kHelpTopicPassword = 68;

// Blanks (not other white space) removed from both ends.
QString trimBlanks(const QString& text, int* removed_in_front = nullptr) {
    int begin = 0, end = static_cast<int>(text.size());
    while (begin < end && text.at(begin) == QLatin1Char(' ')) ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' ')) --end;
    if (removed_in_front) *removed_in_front = begin;
    return text.mid(begin, end - begin);
}

// Centred on the usable screen, as the program's dialogs are.
void centerOnUsableScreen(QWidget* w) {
    if (platform::windowState(w) != platform::WindowState::Normal) return;
    platform::TwipsRect r = platform::windowTwips(w);
    r.top = (Usable_screen_height() - r.height) / 2;
    r.left = (Usable_screen_width() - r.width) / 2;
    platform::setWindowTwips(w, r);
}

}  // namespace

QString Password_window_database_text(const QString& db_path) {
    return db_path.size() > 70 ? db_path.left(70) + QStringLiteral("...") : db_path;
}

f_password::f_password() {
    setObjectName(QStringLiteral("f_password"));
    // No control box: the window's buttons are the ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    lab_question = new QLabel(this);
    lab_question->setObjectName(QStringLiteral("lab_question"));
    lab_question->setTextFormat(Qt::PlainText);
    lab_question->hide();
    Label3 = new QLabel(QStringLiteral("Database"), this);
    lab_database = new QLabel(this);
    lab_database->setObjectName(QStringLiteral("lab_database"));
    Label1 = new QLabel(QStringLiteral("Password"), this);
    t_password = new QLineEdit(this);
    t_password->setObjectName(QStringLiteral("t_password"));
    t_password->setEchoMode(QLineEdit::Password);
    t_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
    t_password->installEventFilter(this);
    Label1->setBuddy(t_password);
    b_enter = new QPushButton(QStringLiteral("&Enter"), this);
    b_enter->setObjectName(QStringLiteral("b_enter"));
    b_change_db = new QPushButton(QStringLiteral("Change &Database"), this);
    b_change_db->setObjectName(QStringLiteral("b_change_db"));
    b_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    b_cancel->setObjectName(QStringLiteral("b_cancel"));
    Command1 = new QPushButton(QStringLiteral("&Help"), this);
    Command1->setObjectName(QStringLiteral("Command1"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(lab_question, 0, 0, 1, 2);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(lab_database, 1, 1);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(t_password, 2, 1);
    lab_explanation_ = new QLabel(this);
    lab_explanation_->setObjectName(QStringLiteral("lab_explanation"));
    lab_explanation_->setTextFormat(Qt::PlainText);
    lab_explanation_->setWordWrap(true);
    lab_explanation_->hide();
    grid->addWidget(lab_explanation_, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(b_enter);
    buttons->addWidget(b_change_db);
    buttons->addWidget(b_cancel);
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    platform::connectGuarded(b_enter, &QPushButton::clicked, this, [this] { b_enter_Click(); });
    platform::connectGuarded(b_change_db, &QPushButton::clicked, this, [this] { b_change_db_Click(); });
    platform::connectGuarded(b_cancel, &QPushButton::clicked, this, [this] { b_cancel_Click(); });
    platform::connectGuarded(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    platform::connectGuarded(t_password, &QLineEdit::textChanged, this, [this] { t_password_Change(); });

    Form_Load();
}

void f_password::Form_Load() {
    load_caption_ = GLB_product_short_name + QStringLiteral(" - Enter the database password or select another database");
    setWindowTitle(load_caption_);
    // A path is shown as it is written: a name holding "<b>" is no markup.
    lab_database->setTextFormat(Qt::PlainText);
    lab_database->setText(Password_window_database_text(Database_path_shown()));
    b_enter->setText(Copy_string(b_enter->text()));
    b_change_db->setText(Copy_string(b_change_db->text()));
    b_cancel->setText(Copy_string(b_cancel->text()));
    fitToContents();
    t_password->setFocus();
}

// As large as the controls ask, at least 480 pixels wide, and wide enough
// for the caption to show whole in the frame's title bar; as high as the
// controls need at that width (a wrapped explanation takes the lines its
// font needs there).
void f_password::fitToContents() {
    setMinimumWidth(0);
    setMinimumHeight(0);
    lab_explanation_->setMinimumWidth(0);
    adjustSize();
    const int width = std::max({this->width(), 480, platform::titleWidthNeeded(windowTitle())});
    setMinimumWidth(width);
    QLayout* grid = layout();
    grid->activate();
    const int height = std::max(sizeHint().height(), grid->hasHeightForWidth() ? grid->totalHeightForWidth(width) : 0);
    setMinimumHeight(height);
    resize(width, height);
}

void f_password::Set_explanation(const QString& text) {
    lab_explanation_->setText(text);
    lab_explanation_->setVisible(!text.isEmpty());
    fitToContents();
}

void f_password::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowTitleChange || !lab_question) return;
    platform::guarded([&] {
        const bool asked = !load_caption_.isEmpty() && windowTitle() != load_caption_;
        lab_question->setText(asked ? windowTitle() : QString());
        lab_question->setVisible(asked);
        if (!isVisible()) fitToContents();
    });
}

void f_password::showEvent(QShowEvent* event) {
    platform::guarded([&] {
        QDialog::showEvent(event);
        centerOnUsableScreen(this);  // once shown, when the frame is known
    });
}

void f_password::t_password_Change() {
    // Blanks in front go at once; blanks at the end go when the password is
    // entered, so that a blank inside a password can be typed.
    const QString text = t_password->text();
    int removed = 0;
    trimBlanks(text, &removed);
    if (removed == 0) return;
    const int cursor = std::max(0, t_password->cursorPosition() - removed);
    t_password->setText(text.mid(removed));  // changes again, now without them
    t_password->setCursorPosition(cursor);
}

void f_password::finish(Password_answer answer) {
    GLB_password_answer = answer;
    if (answer == Password_answer::Entered) {
        GLB_password = trimBlanks(t_password->text());
        if (entered_) entered_();
    }
    leaving_ = true;
    if (answer == Password_answer::Cancelled) reject();
    else accept();
}

void f_password::b_enter_Click() { finish(Password_answer::Entered); }
void f_password::b_change_db_Click() { finish(Password_answer::Change_database); }
void f_password::b_cancel_Click() { finish(Password_answer::Cancelled); }
void f_password::Command1_Click() {
    // The help comes up in front of the window, which keeps its place among
    // the others (set on the shown window: a widget's new flags would hide it).
    if (windowFlags() & Qt::WindowStaysOnTopHint) {
        overrideWindowFlags(windowFlags() & ~Qt::WindowStaysOnTopHint);
        if (QWindow* handle = windowHandle()) handle->setFlags(windowFlags());
    }
    Startup_hooks().show_help_topic(kHelpTopicPassword);
}

bool f_password::eventFilter(QObject* watched, QEvent* event) {
    return platform::guardedValue(false, [&]() -> bool {
        if (watched == t_password && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                b_enter_Click();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                b_cancel_Click();
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    });
}

void f_password::keyPressEvent(QKeyEvent* event) {
    platform::guarded([&] {
        // Esc elsewhere in the window does not close it; Enter on a button presses it.
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    });
}

void f_password::closeEvent(QCloseEvent* event) {
    platform::guarded([&] {
        if (!leaving_) event->ignore();
        else QDialog::closeEvent(event);
    });
}

Password_answer Ask_database_password(const std::function<void(f_password&)>& prepare,
                                      const std::function<void()>& entered) {
    GLB_password_answer = Password_answer::Cancelled;
    f_password w;
    w.entered_ = entered;
    if (prepare) prepare(w);
    // Asked while the program shows no window of its own (at the start, a
    // database switch from the image viewer): the window stays in front, or
    // a window mapped later, such as the main window of a copy of the
    // program started a moment before, would hide what the program waits
    // for. Over the program's own windows it is an ordinary window, and so
    // is the lock's, which hides them all while the user may be working in
    // another program.
    if (!GLB_program_locked && !platform::ownWindowShown()) w.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    w.exec();
    return GLB_password_answer;
}
