/*
 * Shows tips from a database file one at a time and remembers the number of the last one. Load()
 * opens the file, finds the lowest and highest numbers, places the form in the main window's area
 * or makes it a dialog, and calls Show_tip(1) to step on from the remembered tip. setting_ marks
 * text changes made by the program, so that t_tip_content_Change() reverts only the user's typing.
 * Unload() and the close box both go through Form_Unload(), which stores the check box and closes
 * the file.
 */
#include "shell/tips.h"

#include "frame/messages.h"
#include "platform/module_state.h"

#include "platform/guard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <cmath>

#include "frame/text_window.h"
#include "frame/view_registry.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/paths.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "store/globals.h"
#include "store/numbers.h"
#include "store/session.h"

namespace {

// The QPointer turns null by itself when Qt deletes the window, even if that happens through its
// sub-window frame.
QPointer<f_tip>& instance() {
    static QPointer<f_tip> w;
    return w;
}

// Takes twips and converts each value to pixels; a negative width or height becomes 0.
void placeTwips(QWidget* w, double left, double top, double width, double height) {
    w->setGeometry(platform::twipsToPixels(left), platform::twipsToPixels(top),
                   std::max(0, platform::twipsToPixels(width)), std::max(0, platform::twipsToPixels(height)));
}

double twips(int pixels) {
    return platform::pixelsToTwips(pixels);
}
// Reads the edge back from the widget's pixels, so that Lay_out() continues from where a control
// really ended after rounding.
double bottomOf(const QWidget* w) {
    return twips(w->y() + w->height());
}
double rightOf(const QWidget* w) {
    return twips(w->x() + w->width());
}

// The design of the white panel and the controls (twips).
constexpr double kPanelWidth = 7500;
// Leaves a gap beside the icon, whose right edge is at 150 + 480 = 630.
constexpr double kTextLeft = 780;
constexpr double kButtonHeight = 375;
constexpr double kCheckHeight = 330;

}  // namespace

namespace {
// Whether the user was told this run that the tips file cannot be read.
bool& toldDamagedTips() {
    static bool told = false;
    return told;
}

// Opens a tips file for reading and checks that it holds the table of tips
// with its fields; raises platform::Error otherwise. The file is never written.
std::unique_ptr<platform::Database> openTips(const QString& path) {
    platform::OpenMode mode;
    mode.readOnly = true;
    auto db = platform::Database::open(path, {}, mode);
    const QStringList fields = db->fieldNames(QStringLiteral("tips"));
    // These are the columns Show_tip() works with. A file that lacks one is refused here, before
    // the window relies on it; upper and lower case do not matter in the names.
    for (const char* f : {"tip_nr", "tip_title", "tip_content", "help_nr"}) {
        if (!fields.contains(QLatin1String(f), Qt::CaseInsensitive))
            throw platform::Error(platform::kErrGeneral, QStringLiteral("The file holds no table of tips."));
    }
    db->scalar(QStringLiteral("select count(*) from tips"));  // reads the table's pages
    return db;
}
}  // namespace

namespace tips_module {
void reset() {
    toldDamagedTips() = false;
    // Deletes the window at once and without Form_Unload(), so the check box is not stored on this
    // path. window() is the form's own method and gives the sub-window frame if there is one.
    if (f_tip* w = instance().data()) {
        instance() = nullptr;
        QWidget* outer = w->window();
        if (outer != w) delete outer;  // the sub-window frame deletes the window with it
        else delete w;
    }
}
}  // namespace tips_module
// Its constructor takes reset() while static objects are being initialized, so no other code here
// has to call it.
static const platform::ModuleReset tipsReset{&tips_module::reset};

QString Tips_database_path() {
    return platform::programFolder() + QStringLiteral("/lang.db");
}

// Prefers lang.db in the generated resources if it is there. The path in the ordinary resources
// folder is returned unchecked, so the caller has to test that the file exists.
QString Built_in_tips_path() {
    const QString generated = platform::generatedResourcesFolder();
    if (!generated.isEmpty() && QFileInfo(generated + QStringLiteral("/lang.db")).isFile())
        return generated + QStringLiteral("/lang.db");
    return platform::resourcesFolder() + QStringLiteral("/lang.db");
}

QString text_with_trel_replacing_ZUK_if_needed(const QString& text) {
    if (GLB_organizer_edition) return text;
    QString out = text;
    // The match depends on case and also takes the letters inside a longer word.
    out.replace(QStringLiteral("ZUK"), QStringLiteral("Bruvo"), Qt::CaseSensitive);
    return out;
}

// Only creates the controls and their connections. Load() reads the tips, chooses the parent and
// gives everything its size.
f_tip::f_tip() : QWidget(nullptr) {
    setObjectName(QStringLiteral("f_tip"));
    setWindowTitle(QStringLiteral("Tip of the day"));
    setWindowIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));

    Picture2 = new QWidget(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setAutoFillBackground(true);
    // The text colours are fixed together with the white ground: under a dark desktop palette,
    // inherited light text would vanish on the panel.
    QPalette white = Picture2->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    white.setColor(QPalette::Text, Qt::black);
    Picture2->setPalette(white);

    pic_icon = new QLabel(Picture2);
    pic_icon->setObjectName(QStringLiteral("pic_icon"));
    pic_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    lab_did_you_know = new QLabel(QStringLiteral("Did you know..."), Picture2);
    lab_did_you_know->setObjectName(QStringLiteral("lab_did_you_know"));
    QFont big = lab_did_you_know->font();
    big.setPointSize(14);
    big.setBold(true);
    lab_did_you_know->setFont(big);
    lab_tip_title = new QLabel(Picture2);
    lab_tip_title->setObjectName(QStringLiteral("lab_tip_title"));
    QFont bold = lab_tip_title->font();
    bold.setBold(true);
    lab_tip_title->setFont(bold);
    t_tip_content = new QPlainTextEdit(Picture2);
    t_tip_content->setObjectName(QStringLiteral("t_tip_content"));
    t_tip_content->setFrameShape(QFrame::NoFrame);
    t_tip_content->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The box accepts typing, which t_tip_content_Change() reverts at once, so there is no editing
    // worth a history.
    t_tip_content->setUndoRedoEnabled(false);
    t_tip_content->setPalette(white);
    platform::connectGuarded(t_tip_content, &QPlainTextEdit::textChanged, this, [this] { t_tip_content_Change(); });

    b_help_topic = new QPushButton(QStringLiteral("&Show help topic"), this);
    b_help_topic->setObjectName(QStringLiteral("b_help_topic"));
    b_next = new QPushButton(QStringLiteral("&Next tip"), this);
    b_next->setObjectName(QStringLiteral("b_next"));
    b_next->setDefault(true);
    b_previous = new QPushButton(QStringLiteral("&Previous tip"), this);
    b_previous->setObjectName(QStringLiteral("b_previous"));
    b_close = new QPushButton(QStringLiteral("&Close"), this);
    b_close->setObjectName(QStringLiteral("b_close"));
    c_show_on_startup = new QCheckBox(QStringLiteral("Show tips on startup"), this);
    c_show_on_startup->setObjectName(QStringLiteral("c_show_on_startup"));
    lab_tip_n_of_m = new QLabel(this);
    lab_tip_n_of_m->setObjectName(QStringLiteral("lab_tip_n_of_m"));
    lab_tip_n_of_m->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    setTabOrder(b_next, b_previous);
    setTabOrder(b_previous, b_close);
    setTabOrder(b_close, b_help_topic);
    setTabOrder(b_help_topic, c_show_on_startup);

    platform::connectGuarded(b_next, &QPushButton::clicked, this, [this] { Show_tip(1); });
    platform::connectGuarded(b_previous, &QPushButton::clicked, this, [this] { Show_tip(-1); });
    // help_nr_ is read at the click, so the button opens the topic of the tip shown at that
    // moment.
    platform::connectGuarded(b_help_topic, &QPushButton::clicked, this, [this] { Show_help_window(help_nr_); });
    platform::connectGuarded(b_close, &QPushButton::clicked, this, [this] { Unload_view(this); });

    // A key press goes to the focused child first, so each child needs the filter for Escape and
    // Enter to reach handleKey(). It covers the children that exist now: create further controls
    // above this line.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    instance() = this;
}

f_tip::~f_tip() {
    // Cleared only if it still names this form, so that an old window deleted late does not drop a
    // newer one.
    if (instance().data() == this) instance() = nullptr;
}

// Hides QWidget::window(), which would give the whole main window for a form inside its area.
// Showing, hiding and deleting have to act on the frame around the form, or on the form itself
// when it is a dialog.
QWidget* f_tip::window() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
    return this;
}

void f_tip::Load() {
    // Keeps t_tip_content_Change() from reacting while the program clears and fills the box.
    setting_ = true;
    lab_tip_title->clear();
    t_tip_content->clear();

    have_tips_ = false;
    try {
        tips_.reset();
        const QString path = Tips_database_path();
        // The built-in tips stand in for a file that is there and cannot be read. With no file at
        // all, the window opens with the notice further down.
        if (QFileInfo::exists(path)) {
            try {
                tips_ = openTips(path);
            } catch (const platform::Error&) {
                // The user's file stays as it is; the program's own tips stand in.
                const QString built = Built_in_tips_path();
                // Canonical paths are compared, so that the file that has just failed is not tried
                // again under another spelling of its path.
                if (QFileInfo(built).canonicalFilePath() != QFileInfo(path).canonicalFilePath() &&
                    QFileInfo(built).isFile()) {
                    // If this file fails too, its error goes to the outer catch and the window
                    // opens without tips.
                    tips_ = openTips(built);
                    if (!toldDamagedTips()) {
                        toldDamagedTips() = true;
                        platform::msgBox(QStringLiteral("The tips file ") + path +
                                         QStringLiteral(" cannot be read. The program shows its built-in tips; the "
                                                        "file is left as it is."));
                    }
                }
            }
        }
        if (!tips_) throw platform::Error(platform::kErrGeneral, QStringLiteral("No tips file."));
        const QVariant high = tips_->scalar(QStringLiteral("select max (tip_nr) from tips"));
        const QVariant low = tips_->scalar(QStringLiteral("select min (tip_nr) from tips"));
        // An empty table gives null for both numbers, and have_tips_ then stays false.
        if (!high.isNull() && !low.isNull()) {
            highest_ = high.toInt();
            lowest_ = low.toInt();
            have_tips_ = true;
        }
    } catch (const platform::Error&) {
        tips_.reset();
    }

    current_ = 0;
    // A number beyond what a tip number holds reads as no number.
    double last = 0;
    // The parameter is text: if it does not parse, 0 stays. With tips 1 to 40 and 7 remembered,
    // the Show_tip(1) below goes on to 8.
    if (Number_from_text(Parametro_da_registro(QStringLiteral("last_tip_nr")), last) && std::fabs(last) < kLongMax)
        current_ = qRound(last);

    c_show_on_startup->setChecked(true);

    // A child window of the main window when there is one.
    MDIForm1* main = Main_window();
    if (main && main->client) {
        // addSubWindow() makes the form a child of the frame, so deleting the frame on close takes
        // the form with it.
        QMdiSubWindow* sub = main->client->addSubWindow(this, Qt::SubWindow | Qt::CustomizeWindowHint |
                                                                  Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(windowTitle());
        sub->setWindowIcon(windowIcon());
    } else {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                       Qt::MSWindowsFixedSizeDialogHint);
        setAttribute(Qt::WA_DeleteOnClose);
    }
    // Has to follow the choice of parent, as Lay_out() fixes the size of the frame in one case and
    // of the form in the other.
    Lay_out();

    if (have_tips_) {
        Show_tip(1);
    } else {
        lab_tip_title->setText(QStringLiteral("No tips available"));
        t_tip_content->setPlainText(QStringLiteral("The tips file lang.db is missing from the program folder or holds no tips."));
        // Recorded like a tip's text, so that typing over the notice is reverted as well.
        shown_ = t_tip_content->toPlainText();
        b_next->setEnabled(false);
        b_previous->setEnabled(false);
        b_help_topic->setEnabled(false);
    }
    setting_ = false;
}

// Each control is placed from the edges of those before it, so the order of the calls matters.
void f_tip::Lay_out() {
    const double bw = GLB_frame_extra_width, bh = GLB_frame_extra_height;
    // The white panel and what it holds.
    placeTwips(pic_icon, 150, 150, 480, 480);
    lab_did_you_know->adjustSize();
    placeTwips(lab_did_you_know, kTextLeft, 210, kPanelWidth - kTextLeft - 120, twips(lab_did_you_know->height()));
    placeTwips(lab_tip_title, kTextLeft, 720, kPanelWidth - kTextLeft - 120, 330);
    placeTwips(t_tip_content, kTextLeft, 1110, kPanelWidth - kTextLeft - 120, 2100);
    // The panel comes after its contents, because its height follows the text box: 1110 + 2100 +
    // 120 = 3330 twips, apart from rounding to pixels.
    placeTwips(Picture2, 60, 60, kPanelWidth, bottomOf(t_tip_content) + 120);

    const double top = bottomOf(Picture2) + 90;
    // Four buttons and three gaps of 60 twips fill the panel's width: (7500 - 180) / 4 = 1830
    // each, apart from rounding.
    const double button_width = (twips(Picture2->width()) - 180) / 4;
    placeTwips(b_help_topic, twips(Picture2->x()), top, button_width, kButtonHeight);
    placeTwips(b_next, rightOf(b_help_topic) + 60, top, button_width, kButtonHeight);
    placeTwips(b_previous, rightOf(b_next) + 60, top, button_width, kButtonHeight);
    placeTwips(b_close, rightOf(b_previous) + 60, top, button_width, kButtonHeight);
    placeTwips(c_show_on_startup, twips(Picture2->x()), bottomOf(b_help_topic), 3300, kCheckHeight);
    placeTwips(lab_tip_n_of_m, rightOf(Picture2) - 2400, twips(c_show_on_startup->y()) + 30, 2400, kCheckHeight - 30);

    const double height = bottomOf(c_show_on_startup) + 330 + bh;
    const double width = rightOf(b_close) + 120 + bw / 2;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window())) {
        // Where the main window put it; the size is fixed.
        sub->setFixedSize(platform::twipsToPixels(width), platform::twipsToPixels(height));
    } else {
        // The present rectangle is read first, so that only the size changes and the dialog keeps
        // its position.
        platform::TwipsRect r = platform::windowTwips(this);
        r.width = width;
        r.height = height;
        platform::setWindowTwips(this, r);
    }
}

void f_tip::Show_tip(int direction) {
    if (!tips_) return;
    // Worked out in 64 bits, so a step from the largest int does not overflow before the
    // comparison. With tips 1 to 40, a step on from 40 gives 41 and wraps to 1; a step back from 1
    // gives 0 and wraps to 40.
    const qint64 next = static_cast<qint64>(current_) + direction;  // the numbers come from the tips file
    current_ = next > highest_ ? lowest_ : (next < lowest_ ? highest_ : static_cast<int>(next));

    // The numbers may have gaps, so the query looks for the nearest tip in the direction of
    // travel: with 5, 6 and 9 in the table, a step on from 6 asks for 7 or more and finds 9. Going
    // back needs the descending order, or the first row would be the lowest number.
    QString sql = QStringLiteral("select * from tips where tip_nr ") +
                  (direction == 1 ? QStringLiteral(">= ") : QStringLiteral("<= ")) + QStringLiteral("?");
    if (!GLB_organizer_edition)
        sql += QStringLiteral(" and  tip_title not like '*image viewer*' and tip_title not like '*improve*' and "
                              "tip_title not like '*mind management*' ");
    sql += QStringLiteral(" order by tip_nr");
    if (direction == -1) sql += QStringLiteral(" DESC");

    auto rs = tips_->openRecordset(sql, {current_});
    if (rs->eof()) return;
    // The row's own number replaces the one asked for, so the next step starts from the tip really
    // shown.
    current_ = rs->value(QStringLiteral("tip_nr")).toInt();
    // A number that cannot be remembered leaves the tip shown (and the opening
    // that shows the window) as it is.
    Remember_in_registro(QStringLiteral("last_tip_nr"), QString::number(current_));
    lab_tip_title->setText(text_with_trel_replacing_ZUK_if_needed(rs->text(QStringLiteral("tip_title"))));
    setting_ = true;
    t_tip_content->setPlainText(Text_box_text(text_with_trel_replacing_ZUK_if_needed(rs->text(QStringLiteral("tip_content")))));
    // Read back from the box and not taken from the record: the box may change line ends, and
    // t_tip_content_Change() compares with exactly what the box returns.
    shown_ = t_tip_content->toPlainText();
    setting_ = false;
    // The second number is the highest tip number, not a count of rows.
    lab_tip_n_of_m->setText(GLB_organizer_edition
                                ? QStringLiteral("Tip ") + QString::number(current_) + QStringLiteral(" of ") +
                                      QString::number(highest_)
                                : QString());
    const QVariant help = rs->value(QStringLiteral("help_nr"));
    // A missing topic becomes 0, and the button is enabled only from 1 up, so a click has a topic
    // to open.
    help_nr_ = help.isNull() ? 0 : help.toLongLong();
    b_help_topic->setEnabled(help_nr_ >= 1);
}

// Puts the tip's text back after the user has changed it. setPlainText() raises the change signal
// again, and setting_ stops that second call.
void f_tip::t_tip_content_Change() {
    if (setting_ || t_tip_content->toPlainText() == shown_) return;
    setting_ = true;
    const int pos = t_tip_content->textCursor().position();
    t_tip_content->setPlainText(shown_);
    QTextCursor c = t_tip_content->textCursor();
    // The caret goes back to where it was, but not past the end: with 100 characters shown, typing
    // at the end leaves it at 101, and it returns to 100.
    c.setPosition(std::min(pos, static_cast<int>(shown_.size())));
    t_tip_content->setTextCursor(c);
    setting_ = false;
}

void f_tip::Form_Unload() {
    // Unload() and the close box both lead here; the flag keeps a second pass from storing the
    // check box again.
    if (unloaded_) return;
    unloaded_ = true;
    Set_general_param(QStringLiteral("show_tips_on_startup"),
                      c_show_on_startup->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    if (tips_) tips_->close();
    tips_.reset();
}

// Settles the check box and the file, takes the form out of the view registry and only then
// removes the window. The deletion waits for the event loop, as the call may come from a button or
// key handler of this same window.
void f_tip::Unload() {
    Form_Unload();
    Forget_view(this);
    QWidget* outer = window();
    outer->hide();
    outer->deleteLater();
}

void f_tip::Show() {
    QWidget* outer = window();
    outer->show();
    outer->raise();
    // Inside the main window's area the frame becomes active through the area; a dialog is
    // activated directly.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(outer)) {
        if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
    } else {
        activateWindow();
    }
    // Set after the activation, so that the space bar steps on to the next tip straight away.
    b_next->setFocus();
}

void f_tip::closeEvent(QCloseEvent* e) {
    platform::guarded([&] {
        // The close box (of the window or of its sub-window frame).
        Form_Unload();
        Forget_view(this);
        e->accept();
    });
}

// Returns true for a key it has used up, which ends its handling. Enter in the text box therefore
// moves to the next tip and types no line break.
bool f_tip::handleKey(QObject* target, QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        Unload_view(this);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter presses the button that has the focus, else the default one.
        auto* focused = qobject_cast<QPushButton*>(target);
        (focused ? focused : b_next)->click();
        return true;
    }
    default:
        return false;
    }
}

bool f_tip::eventFilter(QObject* watched, QEvent* e) {
    return platform::guardedValue(false, [&]() -> bool {
        if (e->type() == QEvent::KeyPress && handleKey(watched, static_cast<QKeyEvent*>(e))) return true;
        return QWidget::eventFilter(watched, e);
    });
}

// Serves keys that arrive at the form itself, since the event filter is installed on its children
// only.
void f_tip::keyPressEvent(QKeyEvent* e) {
    platform::guarded([&] {
        if (!handleKey(this, e)) QWidget::keyPressEvent(e);
    });
}

void Show_tips_window() {
    // Registered at the first request; later calls find the factory in place and go straight to
    // showing the single window.
    if (!Has_view_factory(ViewKind::Tip)) Register_view_factory(ViewKind::Tip, [] { return new f_tip(); });
    Show_single_view(ViewKind::Tip);
}

f_tip* Tips_window() {
    // Null when no window exists. A window hidden by Unload() is still returned until its deferred
    // deletion has run.
    return instance().data();
}
