// A walk through every window of the program as app/program.cpp wires it, with
// the program's own font and scale, on a 1280 x 1024 screen and a database
// shaped like a user's: each entry of the general menu, the table of every
// collection (also opened beside a maximised window, and maximised), a new
// item, the tag maps, the viewer with pictures and the lock window. After each
// step every window in sight is measured with its font:
//  - no label, button, check box, radio button, group title, grid header or
//    date shown in a grid or a date field is wider (or higher) than its room,
//    and none is cut by the frame it sits in;
//  - every window of the main window lies wholly inside its client area, and
//    every window's buttons are inside it.
// The walk runs at the default font size and at the largest font preference.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTimer>
#include <set>

#include "app/wiring.h"
#include "platform/forms.h"
#include "platform/services.h"
#include "startup/main_menu.h"
#include "startup/program_lock.h"
#include "store/commands.h"
#include "store/globals.h"
#include "store/preference_values.h"
#include "store/view_registry.h"
#include "store/viewer_services.h"
#include "tests/startup/main_window_world.h"
#include "tests/startup/password_script.h"

using testsupport::MainWindowWorld;

namespace {

// Answers every dialog as a user who cancels.
class CancellingDialogs : public platform::Dialogs {
public:
    platform::Answer message(const platform::MessageBox& box) override {
        switch (box.buttons) {
        case platform::Buttons::Ok: return platform::Answer::Ok;
        case platform::Buttons::YesNo: return platform::Answer::No;
        case platform::Buttons::AbortRetryIgnore: return platform::Answer::Abort;
        default: return platform::Answer::Cancel;
        }
    }
    QString input(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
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

void checkHeaderAndDates(const QTableView* t, Findings& out) {
    const QAbstractItemModel* m = t->model();
    const QHeaderView* h = t->horizontalHeader();
    if (!m || !h->isVisible()) return;
    const int margin = 2 * t->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int c = 0; c < m->columnCount(); ++c) {
        if (t->isColumnHidden(c) || h->sectionSize(c) <= 0) continue;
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
            if (w > t->columnWidth(c))
                out.add(nameOf(t) + QStringLiteral(" column \"") + text + QStringLiteral("\" cuts the date \"") + value +
                        QStringLiteral("\": needs ") + QString::number(w) + QStringLiteral(" px, has ") +
                        QString::number(t->columnWidth(c)));
        }
    }
}

void checkDateField(const QDateTimeEdit* e, Findings& out) {
    const int need = e->minimumSizeHint().width();
    if (need > e->width())
        out.add(nameOf(e) + QStringLiteral(" shows \"") + e->text() + QStringLiteral("\": needs ") +
                QString::number(need) + QStringLiteral(" px, has ") + QString::number(e->width()));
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
            else if (auto* t = qobject_cast<QTableView*>(w)) checkHeaderAndDates(t, out);
            else if (auto* e = qobject_cast<QDateTimeEdit*>(w)) checkDateField(e, out);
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
                        .content = "Cold and bright.", .dateRef = past});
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

    static inline const QString kPassword = QStringLiteral("walk");
    Findings findings;
    std::set<QString> walked;  // the titles of the windows measured
};

TEST_P(WindowWalk, EveryWindowShowsItsTextsWholeInsideTheMainWindow) {
    auto dialogs = std::make_shared<CancellingDialogs>();
    platform::install({.dialogs = dialogs});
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

    // The lock window: measured while it waits for the password.
    testsupport::PasswordScript script;
    script.then([this](f_password& w) {
        walked.insert(w.windowTitle());
        Findings here;
        measureWindows(here);
        for (const QString& f : here.list()) findings.add(QStringLiteral("lock window | ") + f);
        QTest::keyClicks(w.t_password, GLB_password);
        QTest::keyClick(w.t_password, Qt::Key_Return);
    });
    Lock_program_now();
    settle();

    // The walk saw the windows it is about.
    for (const char* title : {"Agenda", "All collections", "Contacts", "Journal", "Calendar", "Global search",
                              "File search", "Image viewer", "garden.jpg", "Pad", "Tree view", "Work",
                              "Tool bar and collections preferences", "Synchronizing local database with foreign database",
                              "Bruvo - Enter the database password or select another database"})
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
