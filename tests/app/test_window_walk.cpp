// A walk through every window of the program as app/program.cpp wires it, with
// the program's own font and scale, on a 1280 x 1024 screen and a database
// shaped like a user's: each entry of the general menu, the table of every
// collection (also opened beside a maximised window, and maximised), a new
// item, the item editor, a sticky note, the random item and random map
// windows, the tag maps, the viewer with pictures, a slide show, a thumbnail
// sheet, the lock window and the password windows of the password change.
// Every message, input box, file, folder and colour dialog a step shows is
// shown for real and measured while it is up, then cancelled. After each step
// every window in sight is measured with its font:
//  - no label, button, check box, radio button, group title, header of a grid
//    or tree, date shown in a grid or a date field, or text shown in a closed
//    combo box is wider (or higher) than its room, and none is cut by the
//    frame it sits in; no line edit or combo box is lower than its text;
//  - every window of the main window lies wholly inside its client area, and
//    every window's buttons are inside it;
//  - no two controls in sight in one window overlap (a label drawn over a
//    button, a field over its neighbour);
//  - every window framed by the window manager is wide enough for its title
//    beside the frame's buttons.
// The walk runs at the default font size and at the largest font preference.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QStyleOptionComboBox>
#include <QTreeView>
#include <QAbstractSpinBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTimer>
#include <map>
#include <set>
#include <vector>

#include "app/wiring.h"
#include "frame/commands.h"
#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "platform/forms.h"
#include "platform/services.h"
#include "shell/main_menu.h"
#include "startup/database_commands.h"
#include "startup/program_lock.h"
#include "store/globals.h"
#include "store/preference_values.h"
#include "tests/startup/password_script.h"
#include "tests/support/main_window_world.h"

using testsupport::MainWindowWorld;

namespace {

// Answers every dialog as a user who cancels.
platform::Answer cancelling(const platform::MessageBox& box) {
    switch (box.buttons) {
    case platform::Buttons::Ok: return platform::Answer::Ok;
    case platform::Buttons::YesNo: return platform::Answer::No;
    case platform::Buttons::AbortRetryIgnore: return platform::Answer::Abort;
    default: return platform::Answer::Cancel;
    }
}

// Shows every dialog for real; once it is up, seen(dialog) measures it and the
// dialog is closed as a user who cancels closes it.
class WalkingDialogs : public platform::QtDialogs {
public:
    explicit WalkingDialogs(std::function<void(QWidget*)> seen) : seen_(std::move(seen)) {}

    platform::Answer message(const platform::MessageBox& box) override {
        whenUp();
        platform::QtDialogs::message(box);
        return cancelling(box);
    }
    QString input(const QString& prompt, const QString& title, const QString& value) override {
        whenUp();
        platform::QtDialogs::input(prompt, title, value);
        return {};
    }
    QString openFile(const QString& title, const QString& dir, const QString& filter) override {
        whenUp();
        platform::QtDialogs::openFile(title, dir, filter);
        return {};
    }
    QString saveFile(const QString& title, const QString& path, const QString& filter) override {
        whenUp();
        platform::QtDialogs::saveFile(title, path, filter);
        return {};
    }
    QString chooseFolder(const QString& title, const QString& dir) override {
        whenUp();
        platform::QtDialogs::chooseFolder(title, dir);
        return {};
    }
    std::optional<QColor> chooseColor(const QColor& initial) override {
        whenUp();
        platform::QtDialogs::chooseColor(initial);
        return std::nullopt;
    }

private:
    // Waits for the dialog the call is about to show, measures and closes it.
    void whenUp() {
        QWidget* before = QApplication::activeModalWidget();
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [this, poll, before] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d == before || !d->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            seen_(d);
            d->reject();
        });
        poll->start();
    }
    std::function<void(QWidget*)> seen_;
};

QString shownText(QString text) {
    text.replace(QRegularExpression(QStringLiteral("&(?!&)")), QString());
    return text.replace(QLatin1String("&&"), QLatin1String("&"));
}

int widestLine(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// A short name of a widget for the findings: its window's title and its name.
QString nameOf(const QWidget* w) {
    const QWidget* win = w->window();
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* sub = qobject_cast<const QMdiSubWindow*>(p)) {
            win = sub;
            break;
        }
    }
    QString title = win->windowTitle().section(QLatin1Char('('), 0, 0).trimmed();
    if (title.isEmpty()) title = QString::fromLatin1(win->metaObject()->className());
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return title + QStringLiteral(": ") + name;
}

// The widget's rectangle that its frames leave in sight, in its own
// coordinates (a widget inside a scrolled area counts only its own box).
QRect sightOf(const QWidget* w) {
    QRect r = w->rect();
    QPoint offset(0, 0);
    for (const QWidget* c = w; c->parentWidget() && !c->isWindow(); c = c->parentWidget()) {
        const QWidget* p = c->parentWidget();
        if (qobject_cast<const QMdiSubWindow*>(c)) break;
        if (qobject_cast<const QAbstractScrollArea*>(p->parentWidget()) && p->objectName() == "qt_scrollarea_viewport")
            break;
        offset += c->pos();
        r &= p->rect().translated(-offset);
    }
    return r;
}

class Findings {
public:
    void add(const QString& what) {
        if (seen_.insert(what).second) list_ << what;
    }
    QStringList list() const { return list_; }

private:
    std::set<QString> seen_;
    QStringList list_;
};

// The text within its room (placed by its alignment) fits the room and lies
// wholly in sight.
void checkText(const QWidget* w, const QString& text, const QRect& room, Qt::Alignment align, Findings& out) {
    if (text.trimmed().isEmpty()) return;
    const QFontMetrics fm(w->font());
    const int need = widestLine(fm, text);
    const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
    const int high = fm.ascent() + fm.descent() + (lines - 1) * fm.lineSpacing();
    if (need > room.width())
        out.add(nameOf(w) + QStringLiteral(" \"") + text + QStringLiteral("\" needs ") + QString::number(need) +
                QStringLiteral(" px across, has ") + QString::number(room.width()));
    if (high > room.height() + 1)
        out.add(nameOf(w) + QStringLiteral(" \"") + text + QStringLiteral("\" needs ") + QString::number(high) +
                QStringLiteral(" px down, has ") + QString::number(room.height()));
    const QRect shown = QStyle::alignedRect(w->layoutDirection(), align, QSize(need, std::min(high, room.height())), room);
    const QRect sight = sightOf(w);
    if (!sight.contains(shown & w->rect()))
        out.add(nameOf(w) + QStringLiteral(" \"") + text + QStringLiteral("\" is cut by the frame it sits in (") +
                QString::number(sight.width()) + QLatin1Char('x') + QString::number(sight.height()) +
                QStringLiteral(" of ") + QString::number(w->width()) + QLatin1Char('x') +
                QString::number(w->height()) + QStringLiteral(" in sight)"));
}

void checkLabel(const QLabel* l, Findings& out) {
    if (l->text().isEmpty() || (!l->pixmap().isNull())) return;
    if (l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text())) return;
    QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    if (l->wordWrap()) {
        const int need = l->heightForWidth(l->width());
        if (need > l->height())
            out.add(nameOf(l) + QStringLiteral(" \"") + l->text().left(40) + QStringLiteral("...\" needs ") +
                    QString::number(need) + QStringLiteral(" px down, has ") + QString::number(l->height()));
        return;
    }
    QString text = l->text();
    if (l->buddy()) text = shownText(text);
    checkText(l, text, room, l->alignment(), out);
}

void checkButton(const QAbstractButton* b, Findings& out) {
    if (b->text().isEmpty()) return;
    QRect room;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    if (auto* p = qobject_cast<const QPushButton*>(b)) {
        align = Qt::AlignCenter;
        QStyleOptionButton opt;
        opt.initFrom(p);
        opt.text = p->text();
        opt.icon = p->icon();
        opt.iconSize = p->iconSize();
        room = p->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, p);
        if (!p->icon().isNull()) room.adjust(p->iconSize().width() + 4, 0, 0, 0);
    } else if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const bool check = qobject_cast<const QCheckBox*>(b) != nullptr;
        room = b->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, b);
        room &= b->rect();
    } else {
        return;
    }
    checkText(b, shownText(b->text()), room, align, out);
}

void checkGroupTitle(const QGroupBox* g, Findings& out) {
    if (g->title().isEmpty()) return;
    const QFontMetrics fm(g->font());
    const int need = fm.horizontalAdvance(shownText(g->title())) + 2 * fm.horizontalAdvance(QLatin1Char(' '));
    if (need > g->width())
        out.add(nameOf(g) + QStringLiteral(" title \"") + g->title() + QStringLiteral("\" needs ") +
                QString::number(need) + QStringLiteral(" px, has ") + QString::number(g->width()));
}

bool looksLikeDate(const QString& text) {
    static const QRegularExpression date(QStringLiteral("^\\d{1,4}[/.-]\\d{1,2}[/.-]\\d{1,4}"));
    return date.match(text).hasMatch();
}

// The header of a grid or tree: each caption fits its section; and each date
// shown in a column of the first rows fits the column.
void checkHeaderAndDates(const QAbstractItemView* t, const QHeaderView* h, Findings& out) {
    const QAbstractItemModel* m = t->model();
    if (!m || !h || !h->isVisible()) return;
    const int margin = 2 * t->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int c = 0; c < m->columnCount(); ++c) {
        if (h->isSectionHidden(c) || h->sectionSize(c) <= 0) continue;
        const QString text = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const QVariant f = m->headerData(c, Qt::Horizontal, Qt::FontRole);
        const QFontMetrics fm(f.isValid() ? f.value<QFont>() : h->font());
        int need = fm.horizontalAdvance(text) + margin;
        if (h->isSortIndicatorShown() && h->sortIndicatorSection() == c)
            need += t->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h);
        if (need > h->sectionSize(c))
            out.add(nameOf(t) + QStringLiteral(" header \"") + text + QStringLiteral("\" needs ") +
                    QString::number(need) + QStringLiteral(" px, has ") + QString::number(h->sectionSize(c)));
        const QFontMetrics cell(t->font());
        const int cell_margin = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
        for (int r = 0; r < std::min(m->rowCount(), 20); ++r) {
            const QString value = m->data(m->index(r, c), Qt::DisplayRole).toString();
            if (!looksLikeDate(value)) continue;
            const int w = cell.horizontalAdvance(value) + cell_margin;
            if (w > h->sectionSize(c))
                out.add(nameOf(t) + QStringLiteral(" column \"") + text + QStringLiteral("\" cuts the date \"") + value +
                        QStringLiteral("\": needs ") + QString::number(w) + QStringLiteral(" px, has ") +
                        QString::number(h->sectionSize(c)));
        }
    }
}

// A list without a horizontal scroll bar shows the captions of its first rows
// whole.
void checkList(const QListView* l, Findings& out) {
    const QAbstractItemModel* m = l->model();
    if (!m || l->viewMode() != QListView::ListMode || l->horizontalScrollBar()->isVisible()) return;
    const QFontMetrics fm(l->font());
    const int margin = 2 * (l->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, l) + 1);
    for (int r = 0; r < std::min(m->rowCount(l->rootIndex()), 20); ++r) {
        const QModelIndex i = m->index(r, l->modelColumn(), l->rootIndex());
        const QString text = m->data(i, Qt::DisplayRole).toString();
        const QRect at = l->visualRect(i);
        if (text.isEmpty() || !at.isValid()) continue;
        const int icon = m->data(i, Qt::DecorationRole).isValid() ? l->iconSize().width() + 4 : 0;
        const int need = at.left() + icon + fm.horizontalAdvance(text) + margin;
        if (need > l->viewport()->width())
            out.add(nameOf(l) + QStringLiteral(" row \"") + text + QStringLiteral("\" needs ") + QString::number(need) +
                    QStringLiteral(" px, has ") + QString::number(l->viewport()->width()));
    }
}

// A line edit (not the field of a spin box or combo box) is high enough for
// its text.
void checkLineEdit(const QLineEdit* e, Findings& out) {
    if (qobject_cast<const QAbstractSpinBox*>(e->parentWidget()) || qobject_cast<const QComboBox*>(e->parentWidget()))
        return;
    const int need = e->minimumSizeHint().height();
    if (need > e->height())
        out.add(nameOf(e) + QStringLiteral(" line edit needs ") + QString::number(need) + QStringLiteral(" px down, has ") +
                QString::number(e->height()));
}

// A combo box is high enough for its text, and a closed one that is not typed
// into shows its choice whole.
void checkCombo(const QComboBox* c, Findings& out) {
    const int need = c->minimumSizeHint().height();
    if (need > c->height())
        out.add(nameOf(c) + QStringLiteral(" combo box needs ") + QString::number(need) + QStringLiteral(" px down, has ") +
                QString::number(c->height()));
    if (c->isEditable() || c->currentText().isEmpty()) return;
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = false;
    opt.currentText = c->currentText();
    opt.currentIcon = c->itemIcon(c->currentIndex());
    opt.iconSize = c->iconSize();
    opt.subControls = QStyle::SC_All;
    QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    if (!opt.currentIcon.isNull()) room.adjust(c->iconSize().width() + 4, 0, 0, 0);
    checkText(c, c->currentText(), room, Qt::AlignLeft | Qt::AlignVCenter, out);
}

// A window framed by the window manager is wide enough for its title beside
// the frame's buttons.
void checkTitle(const QWidget* win, Findings& out) {
    if (!win->isWindow() || win->windowType() == Qt::Popup || win->windowType() == Qt::ToolTip ||
        win->windowFlags().testFlag(Qt::FramelessWindowHint) ||
        (win->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QString title = QString(win->windowTitle()).remove(QStringLiteral("[*]"));
    if (title.isEmpty()) return;
    // A title longer than the screen can be no more than as wide as it.
    const int screen = win->screen() ? win->screen()->availableGeometry().width() - 16 : QWIDGETSIZE_MAX;
    const int need = std::min(platform::titleWidthNeeded(title), screen);
    if (need > win->frameGeometry().width())
        out.add(nameOf(win) + QStringLiteral(" title \"") + title + QStringLiteral("\" needs ") + QString::number(need) +
                QStringLiteral(" px across, has ") + QString::number(win->frameGeometry().width()));
}

void checkDateField(const QDateTimeEdit* e, Findings& out) {
    const int need = e->minimumSizeHint().width();
    if (need > e->width())
        out.add(nameOf(e) + QStringLiteral(" shows \"") + e->text() + QStringLiteral("\": needs ") +
                QString::number(need) + QStringLiteral(" px, has ") + QString::number(e->width()));
}

// What a user reads or works in a window: a label that shows something, a
// button, a field, a list or grid, a bar. What holds controls (the main
// window's area, a scrolled area, a group, a page, a tool bar) is none
// itself, and the parts of a control (the field of a combo box, a grid's
// scroll bars) are the control's.
bool holdsControls(const QWidget* w) {
    return w->isWindow() || qobject_cast<const QMdiSubWindow*>(w) || qobject_cast<const QMdiArea*>(w) ||
           qobject_cast<const QScrollArea*>(w) || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QTabWidget*>(w) || qobject_cast<const QStackedWidget*>(w) ||
           qobject_cast<const QToolBar*>(w) || qobject_cast<const QSplitter*>(w);
}
bool isControl(const QWidget* w) {
    if (holdsControls(w)) return false;
    if (auto* l = qobject_cast<const QLabel*>(w))
        return !l->text().isEmpty() || !l->pixmap().isNull() || l->autoFillBackground();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QSlider*>(w) || qobject_cast<const QProgressBar*>(w);
}

// The window a control belongs to: its top-level window, or its frame in the
// main window's area.
const QWidget* ownWindowOf(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p->isWindow() || qobject_cast<const QMdiSubWindow*>(p)) return p;
    return w->window();
}

// Tags stand where the user dragged them (tag maps) or where chance put them
// (random maps), over one another if so; the size grip sits on its window's
// corner, over the corner of the box beside it.
bool mayOverlap(const QWidget* w) {
    const QString kind = QString::fromLatin1(w->metaObject()->className());
    return kind == QLatin1String("StormTag") || kind == QLatin1String("TagButton") ||
           w->objectName() == QLatin1String("pic_adjust");
}

// No two controls in sight in one window overlap. Two that share an edge
// by a pixel or two (the rounding of their places from twips) hide nothing.
void checkOverlaps(const QWidget* win, Findings& out) {
    std::map<const QWidget*, std::vector<std::pair<const QWidget*, QRect>>> byWindow;
    for (const QWidget* w : win->findChildren<QWidget*>()) {
        if (!w->isVisible() || !isControl(w)) continue;
        const QWidget* own = ownWindowOf(w);
        bool part = false;
        for (const QWidget* p = w->parentWidget(); p && p != own; p = p->parentWidget())
            part = part || isControl(p);
        if (part) continue;
        const QRect sight = sightOf(w);
        if (sight.isEmpty()) continue;
        byWindow[own].emplace_back(w, QRect(w->mapTo(own, sight.topLeft()), sight.size()));
    }
    for (const auto& [own, controls] : byWindow) {
        for (std::size_t i = 0; i < controls.size(); ++i) {
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                const QRect both = controls[i].second & controls[j].second;
                if (both.width() <= 2 || both.height() <= 2) continue;
                if (mayOverlap(controls[i].first) || mayOverlap(controls[j].first)) continue;
                auto shown = [](const QWidget* c) -> QString {
                    if (auto* l = qobject_cast<const QLabel*>(c)) return QStringLiteral(" \"") + l->text().left(30) + QLatin1Char('"');
                    if (auto* b = qobject_cast<const QAbstractButton*>(c)) return QStringLiteral(" \"") + b->text() + QLatin1Char('"');
                    return QString();
                };
                const QString finding =
                    nameOf(controls[i].first) + shown(controls[i].first) + QStringLiteral(" overlaps ") +
                        controls[j].first->objectName() + QStringLiteral(" (") +
                        QString::fromLatin1(controls[j].first->metaObject()->className()) + QLatin1Char(')') +
                        shown(controls[j].first) + QStringLiteral(" by ") + QString::number(both.width()) +
                        QLatin1Char('x') + QString::number(both.height()) + QStringLiteral(" px");
                out.add(finding);
            }
        }
    }
}

// Every window in sight, measured.
void measureWindows(Findings& out) {
    QMdiArea* area = Main_window() ? Main_window()->client : nullptr;
    QList<QWidget*> windows;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowState() != Qt::WindowMinimized) windows << top;
    for (QWidget* win : windows) {
        for (QWidget* w : win->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && area && sub->mdiArea() == area) {
                if (sub->isMinimized() || sub->isMaximized()) continue;
                const QRect room = area->viewport()->rect();
                if (!room.contains(sub->geometry()))
                    out.add(nameOf(sub) + QStringLiteral(" lies outside the main window's client area (") +
                            QString::number(sub->x()) + QLatin1Char(',') + QString::number(sub->y()) +
                            QLatin1Char(' ') + QString::number(sub->width()) + QLatin1Char('x') +
                            QString::number(sub->height()) + QStringLiteral(" in ") + QString::number(room.width()) +
                            QLatin1Char('x') + QString::number(room.height()) + QLatin1Char(')'));
                continue;
            }
            if (auto* l = qobject_cast<QLabel*>(w)) checkLabel(l, out);
            else if (auto* b = qobject_cast<QAbstractButton*>(w)) checkButton(b, out);
            else if (auto* g = qobject_cast<QGroupBox*>(w)) checkGroupTitle(g, out);
            else if (auto* t = qobject_cast<QTableView*>(w)) checkHeaderAndDates(t, t->horizontalHeader(), out);
            else if (auto* tree = qobject_cast<QTreeView*>(w)) checkHeaderAndDates(tree, tree->header(), out);
            else if (auto* list = qobject_cast<QListView*>(w)) checkList(list, out);
            else if (auto* e = qobject_cast<QDateTimeEdit*>(w)) checkDateField(e, out);
            else if (auto* line = qobject_cast<QLineEdit*>(w)) checkLineEdit(line, out);
            else if (auto* combo = qobject_cast<QComboBox*>(w)) checkCombo(combo, out);
            if (auto* p = qobject_cast<QPushButton*>(w); p && !p->text().isEmpty()) {
                // A command button lies wholly inside its window.
                QWidget* holder = p->window();
                for (QWidget* a = p->parentWidget(); a; a = a->parentWidget())
                    if (a->parentWidget() && qobject_cast<QMdiSubWindow*>(a->parentWidget())) {
                        holder = a;
                        break;
                    }
                const QRect r(p->mapTo(holder, QPoint(0, 0)), p->size());
                if (!holder->rect().contains(r))
                    out.add(nameOf(p) + QStringLiteral(" \"") + p->text() +
                            QStringLiteral("\" lies outside its window"));
            }
        }
        if (!win->isWindow()) continue;
        checkOverlaps(win, out);
        checkTitle(win, out);
        const QRect screen(0, 0, 1280, 1024);
        if (!(win->windowFlags() & Qt::Popup) && !screen.contains(win->frameGeometry()) &&
            !(win->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            out.add(nameOf(win) + QStringLiteral(" lies outside the screen"));
    }
}

struct WalkCase {
    const char* name;
    double font_size;
};

class WindowWalk : public MainWindowWorld, public ::testing::WithParamInterface<WalkCase> {
protected:
    void SetUp() override {
        MainWindowWorld::SetUp();
        platform::useFontScale();
        world.screen->screen = QRect(0, 0, 1280, 1024);
        world.screen->usable = QRect(0, 0, 1280, 994);
        Wire_the_program();
    }
    void TearDown() override {
        MainWindowWorld::TearDown();
        platform::setTwipsPerPixel(platform::kTwipsPerPixel);
    }

    // A database like a user's: several collections, long titles and
    // contents, dates past and future, reference dates and ids.
    QString userStore() {
        using testsupport::ItemRow;
        std::vector<ItemRow> rows;
        const QDateTime past(QDate(2025, 7, 14), QTime(9, 30)), future(QDate(2026, 12, 28), QTime(17, 45));
        for (int i = 0; i < 12; ++i) {
            rows.push_back({.collection = "Agenda", .cat = i % 2 ? "Work" : "Family and friends",
                            .title = QStringLiteral("Meeting about the yearly budget review %1").arg(i),
                            .content = QStringLiteral("Bring the printed figures and the notes of the last meeting."),
                            .mark = i % 3 ? "" : "!", .dateExpiry = i % 2 ? past : future,
                            .dateRemind = future, .dateRef = past});
        }
        rows.push_back({.collection = "Contacts", .cat = "Friends", .title = "Annabella Montgomery-Smith",
                        .content = "+44 20 7946 0958"});
        rows.push_back({.collection = "Journal", .cat = "Diary", .title = "A long walk by the river",
                        .content = "Cold and bright.", .dateRef = past, .itemNr = kJournalEntry});
        rows.push_back({.collection = "Agenda", .cat = "Work", .title = "Call the plumber about the kitchen tap",
                        .content = "Before Friday.", .mark = "Sticky_Note", .itemNr = kStickyNote});
        rows.push_back({.collection = "Books", .cat = "Novels", .title = "The Remains of the Day", .itemId = "1024"});
        return store(QStringLiteral("walk.zuk"),
                     {{"show_toolbar", "Y"}, {"lock_interval", "600"}, {"show_tips_on_startup", "N"},
                      {"font_size", QString::number(GetParam().font_size)}},
                     kPassword, rows);
    }

    void settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(1);
        }
    }
    void step(const QString& what, const std::function<void()>& action) {
        current = what;
        action();
        settle();
        Findings here;
        measureWindows(here);
        for (const QString& f : here.list()) findings.add(what + QStringLiteral(" | ") + f);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) walked.insert(top->windowTitle().section(QLatin1Char('('), 0, 0).trimmed());
        if (Main_window())
            for (QMdiSubWindow* w : Main_window()->client->subWindowList())
                if (w->isVisible()) walked.insert(w->windowTitle().section(QLatin1Char('('), 0, 0).trimmed());
    }
    // Closes every window of the main window's area.
    void closeViews() {
        Run_command(CommandId::CloseAllTagmapsAndTables);
        if (Main_window()) Main_window()->client->closeAllSubWindows();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != Main_window() && top != Menu_form()) top->close();
        settle();
    }
    QAction* entry(const QString& name) {
        for (QAction* a : menu()->findChildren<QAction*>())
            if (a->objectName() == name) return a;
        return nullptr;
    }

    // Measures a dialog while it is up, within the step that shows it.
    void measureDialog(QWidget* dialog) {
        const QString title = dialog->windowTitle();
        walked.insert(title);
        Findings here;
        measureWindows(here);
        for (const QString& f : here.list())
            findings.add(current + QStringLiteral(" | dialog \"") + title + QStringLiteral("\" | ") + f);
    }
    // Measures a password window while it waits for its answer.
    void measurePasswordWindow(f_password& w) {
        walked.insert(w.windowTitle());
        Findings here;
        measureWindows(here);
        for (const QString& f : here.list()) findings.add(current + QStringLiteral(" | ") + f);
    }

    static inline const QString kPassword = QStringLiteral("walk");
    static constexpr qint64 kStickyNote = 900, kJournalEntry = 901;
    QString current;  // the step being walked
    Findings findings;
    std::set<QString> walked;  // the titles of the windows measured
};

TEST_P(WindowWalk, EveryWindowShowsItsTextsWholeInsideTheMainWindow) {
    auto dialogs = std::make_shared<WalkingDialogs>([this](QWidget* d) { measureDialog(d); });
    platform::install({.dialogs = dialogs});
    current = QStringLiteral("opening");
    open(userStore(), kPassword);
    step(QStringLiteral("main window"), [] {});

    // Each entry of the general menu, alone.
    const QSet<QString> skipped = {"m_quit", "m_change_database", "m_lock_the_program", "m_change_password",
                                   "m_skip_login", "m_close_all_tagmaps_and_tables"};
    // (Looked up anew each time: some commands build the menu again.)
    QStringList entries;
    for (QAction* a : menu()->findChildren<QAction*>()) {
        if (a->menu() || a->isSeparator() || a->objectName().isEmpty()) continue;
        if (skipped.contains(a->objectName()) || !Command_of_entry(a->objectName())) continue;
        entries << a->objectName();
    }
    for (const QString& name : entries) {
        if (qEnvironmentVariableIsSet("WALK_VERBOSE")) fprintf(stderr, "menu %s\n", qPrintable(name));
        QPointer<QAction> a = entry(name);
        if (!a) continue;
        step(a->text(), [a] {
            if (a && a->isEnabled()) a->trigger();
        });
        closeViews();
    }

    // The table of every collection, then all of them together.
    for (int k = 1; k < static_cast<int>(menu()->m_collection_x.size()); ++k) {
        QAction* a = menu()->m_collection_x[k];
        if (!a || !a->isVisible() || a->text().isEmpty()) continue;
        step(QStringLiteral("table ") + a->text(), [a] { a->trigger(); });
    }
    closeViews();

    // A table opened while another table is maximised (so it opens
    // maximised), then made normal and maximised again: it lays itself out for
    // the room it has.
    // Its command row sits at the foot of the maximised table.
    auto commandsAtTheFoot = [] {
        QMdiSubWindow* w = Main_window()->client->activeSubWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isMaximized());
        QPushButton* exit = w->widget()->findChild<QPushButton*>(QStringLiteral("b_exit"));
        ASSERT_NE(exit, nullptr);
        EXPECT_GT(exit->mapTo(w->widget(), QPoint(0, exit->height())).y(), w->widget()->height() - 60);
    };
    step(QStringLiteral("table beside a maximised table"), [] {
        Open_table_view(2);
        QCoreApplication::processEvents();
        if (QMdiSubWindow* w = Main_window()->client->activeSubWindow()) w->showMaximized();
        QCoreApplication::processEvents();
        Open_table_view(1);
    });
    commandsAtTheFoot();
    step(QStringLiteral("maximised table"), [] {
        if (QMdiSubWindow* w = Main_window()->client->activeSubWindow()) {
            w->showNormal();
            QCoreApplication::processEvents();
            w->showMaximized();
        }
    });
    commandsAtTheFoot();
    closeViews();

    // A new item in the table of all collections.
    step(QStringLiteral("create item"), [] { Run_command(CommandId::CreateItem); });
    if (QMdiSubWindow* w = Main_window()->client->activeSubWindow()) {
        // The title box is as wide as the title column.
        auto* title = w->widget()->findChild<QWidget*>(QStringLiteral("t_item_title"));
        auto* grid = w->widget()->findChild<QTableView*>();
        ASSERT_TRUE(title && grid);
        EXPECT_GE(title->width(), grid->columnWidth(7) - 2);
    }
    closeViews();

    // Tag maps.
    step(QStringLiteral("tag map"), [] { Open_tag_map(QStringLiteral("Agenda: Work")); });
    closeViews();

    // The viewer with pictures.
    QImage picture(900, 600, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    const QString folder = world.path(QStringLiteral("pictures"));
    QDir().mkpath(folder);
    for (const char* name : {"garden.jpg", "river [1].jpg"}) picture.save(folder + QLatin1Char('/') + name);
    step(QStringLiteral("picture window"),
         [&] { Open_picture_in_viewer(folder + QStringLiteral("/garden.jpg"), false); });
    closeViews();

    // The item editor, a sticky note, a random item and a random map.
    step(QStringLiteral("item editor"), [] { Open_edit_form(kJournalEntry); });
    closeViews();
    step(QStringLiteral("sticky note"), [] { Open_all_sticky_notes(); });
    closeViews();
    for (auto* kinds : {&menu()->m_random_single_item_frame_x, &menu()->m_random_map_x}) {
        QAction* a = kinds->size() > 1 ? (*kinds)[1] : nullptr;
        ASSERT_NE(a, nullptr);
        step(QStringLiteral("random ") + a->objectName(), [a] { a->trigger(); });
        closeViews();
    }

    // A slide show and a thumbnail sheet of the pictures.
    {
        QFile show(folder + QStringLiteral("/holiday.ssf"));
        ASSERT_TRUE(show.open(QIODevice::WriteOnly));
        show.write((folder + QStringLiteral("/garden.jpg|0\r\n") + folder + QStringLiteral("/river [1].jpg|0\r\n")).toUtf8());
        QFile sheet(folder + QStringLiteral("/_thumbnails_01.tnf"));
        ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
        sheet.write((folder + QStringLiteral("/garden.jpg\r\n") + folder + QStringLiteral("/river [1].jpg\r\n")).toUtf8());
    }
    step(QStringLiteral("slide show"), [&] {
        GLB_slide_show_file = folder + QStringLiteral("/holiday.ssf");
        Run_slide_show_file();
    });
    closeViews();
    step(QStringLiteral("thumbnail sheet"), [&] {
        GLB_thumbnail_file = folder + QStringLiteral("/_thumbnails_01.tnf");
        Reload_thumbnail_sheet();
    });
    closeViews();

    // The password windows of the password change, each measured while it
    // waits; the last is cancelled, so the password stays.
    {
        testsupport::PasswordScript change;
        change.then([this](f_password& w) {
            measurePasswordWindow(w);
            QTest::keyClicks(w.t_password, kPassword);
            QTest::keyClick(w.t_password, Qt::Key_Return);
        });
        change.then([this](f_password& w) {
            measurePasswordWindow(w);
            QTest::keyClicks(w.t_password, QStringLiteral("new"));
            QTest::keyClick(w.t_password, Qt::Key_Return);
        });
        change.then([this](f_password& w) {
            measurePasswordWindow(w);
            QTest::keyClick(w.t_password, Qt::Key_Escape);
        });
        step(QStringLiteral("password change"), [] { Change_database_password(); });
    }
    ASSERT_EQ(GLB_password, kPassword);

    // The lock window: measured while it waits for the password.
    testsupport::PasswordScript script;
    script.then([this](f_password& w) {
        current = QStringLiteral("lock window");
        measurePasswordWindow(w);
        walked.insert(QStringLiteral("lock window"));
        QTest::keyClicks(w.t_password, GLB_password);
        QTest::keyClick(w.t_password, Qt::Key_Return);
    });
    Lock_program_now();
    settle();

    // The walk saw the windows it is about.
    for (const char* title : {"Agenda", "All collections", "Contacts", "Journal", "Calendar", "Global search",
                              "File search", "Image viewer", "garden.jpg", "Pad", "Tree view", "Work",
                              "Tool bar and collections preferences", "Synchronizing local database with foreign database",
                              "Bruvo - Enter the database password or select another database",
                              "Enter current password", "Enter new password", "Repeat new password",
                              "Changing preferred font size", "Renaming the current database", "lock window"})
        EXPECT_TRUE(walked.count(QString::fromLatin1(title))) << "not walked: " << title;
    if (qEnvironmentVariableIsSet("WALK_VERBOSE"))
        for (const QString& t : walked) fprintf(stderr, "walked: %s\n", qPrintable(t));
    const QStringList found = findings.list();
    EXPECT_TRUE(found.isEmpty()) << found.size() << " finding(s):\n" << found.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(FontSizes, WindowWalk,
                         ::testing::Values(WalkCase{"default", 10}, WalkCase{"largest", 14}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
