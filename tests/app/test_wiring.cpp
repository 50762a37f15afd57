// The program as app/program.cpp wires it: every command of the general menu,
// the toolbar and the global hot keys is carried out by some part of the
// program or says that it is not available yet, and no command ends the
// program when the database is locked by another program.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QPointer>
#include <QSet>
#include <map>
#include <memory>
#include <set>

#include "app/wiring.h"
#include "frame/commands.h"
#include "frame/view_protocol.h"
#include "frame/view_registry.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "shell/help_window.h"
#include "shell/main_menu.h"
#include "shell/toolbar.h"
#include "startup/hooks.h"
#include "startup/password_window.h"
#include "store/collections.h"
#include "tests/startup/password_script.h"
#include "tests/support/main_window_world.h"

using testsupport::MainWindowWorld;

namespace {

// The commands whose windows are not in this version yet. The list empties as
// the windows are built.
const QSet<CommandId> kWaiting = {
};

// Answers every dialog as a user who cancels, and keeps what was said.
class CancellingDialogs : public platform::Dialogs {
public:
    QStringList said;
    platform::Answer message(const platform::MessageBox& box) override {
        said << box.text;
        switch (box.buttons) {
        case platform::Buttons::Ok: return platform::Answer::Ok;
        case platform::Buttons::YesNo: return platform::Answer::No;
        case platform::Buttons::AbortRetryIgnore: return platform::Answer::Abort;
        default: return platform::Answer::Cancel;
        }
    }
    QString input(const QString& prompt, const QString&, const QString&) override {
        said << prompt;
        return {};
    }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
};

// A dialog that waits for its user runs the event loop meanwhile, as the real
// dialogs do: what is queued (timers, deletions, calls waiting for their turn)
// runs inside it. Then it answers as CancellingDialogs does.
class WaitingDialogs : public CancellingDialogs {
public:
    platform::Answer message(const platform::MessageBox& box) override {
        wait();
        return CancellingDialogs::message(box);
    }
    QString input(const QString& prompt, const QString& title, const QString& value) override {
        wait();
        return CancellingDialogs::input(prompt, title, value);
    }
    QString openFile(const QString& title, const QString& start, const QString& filter) override {
        wait();
        return CancellingDialogs::openFile(title, start, filter);
    }
    QString chooseFolder(const QString& title, const QString& start) override {
        wait();
        return CancellingDialogs::chooseFolder(title, start);
    }
    std::optional<QColor> chooseColor(const QColor&) override {
        wait();
        return QColor(Qt::darkCyan);  // a colour is chosen
    }

private:
    static void wait() {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

// Closes a modal window that waits for its user (a chooser, a folder
// window), as the user would with Escape, and counts it: a walk never waits.
class ModalCloser {
public:
    ModalCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            ++closed;
            if (MDIForm1* main = Main_window(); main && main->Toolbar1->isEnabled()) ++with_toolbar_enabled;
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
        });
        timer_.start(10);
    }
    int closed = 0;
    int with_toolbar_enabled = 0;  // of them, those shown while the toolbar took clicks

private:
    QTimer timer_;
};

class Wiring : public MainWindowWorld {
protected:
    void SetUp() override {
        MainWindowWorld::SetUp();
        Wire_the_program();
    }
    // The entries of the general menu that carry a command of the registry.
    QList<QAction*> commandEntries() const {
        QList<QAction*> out;
        for (QAction* a : menu()->findChildren<QAction*>()) {
            if (a->menu() || a->isSeparator() || a->objectName().isEmpty()) continue;
            if (Command_of_entry(a->objectName())) out << a;
        }
        return out;
    }
    // Another program holds the database's write lock; the session gives up quickly.
    static std::unique_ptr<platform::Database> holdWriteLock(const QString& path) {
        GLB_db->execute(QStringLiteral("PRAGMA busy_timeout = 20"));
        auto other = platform::Database::open(path);
        other->execute(QStringLiteral("PRAGMA busy_timeout = 20"));
        other->beginTrans();
        other->execute(QStringLiteral("update repos set item_title = item_title"));
        return other;
    }
    // The other program lets go: the file is whole and holds the items of these titles.
    static void releaseAndCheck(std::unique_ptr<platform::Database> other, const QString& titles, int count) {
        other->rollbackTrans();
        other.reset();
        GLB_db->execute(QStringLiteral("PRAGMA busy_timeout = 5000"));
        EXPECT_EQ(GLB_db->integrityCheck(), "ok");
        EXPECT_EQ(GLB_db->scalar(QStringLiteral("select count(*) from repos where item_title in (") + titles +
                                 QLatin1Char(')'))
                      .toInt(),
                  count);
    }
    // The windows a user sees besides the main window: its child windows and
    // the program's other top-level windows.
    static int visibleWindows() {
        int n = 0;
        if (MDIForm1* w = Main_window())
            for (QMdiSubWindow* sub : w->client->subWindowList()) n += sub->isVisible();
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && w != Main_window() && !qobject_cast<QMenu*>(w);
        return n;
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Closes every window but the main window, as the user would.
    void closeEverything() {
        closePopup();
        platform::guarded([] { Close_all_windows(); });
        settle();
        if (MDIForm1* w = Main_window())
            for (QMdiSubWindow* sub : w->client->subWindowList()) sub->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != Main_window() && !qobject_cast<QMenu*>(w)) w->close();
        settle();
    }
};

// What the opening and the menu form ask of the parts built on their own
// reaches those parts: the help window, the sounds, the publisher's address.
TEST_F(Wiring, TheStartUpsAndTheMenusHooksReachTheirParts) {
    Startup_hooks().show_help_topic(68);
    Help_window* h = Current_help_window();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Current_page(), QStringLiteral("topic-68.html"));
    h->close();

    const QString wav = world.path(QStringLiteral("ring.wav"));
    QFile(wav).open(QIODevice::WriteOnly);
    GLB_sounds_on = true;
    Startup_hooks().play_sound_file(wav, false);
    EXPECT_EQ(world.sound->played, QStringList{wav});
    EXPECT_FALSE(Menu_hooks().sound_playing());
    EXPECT_EQ(Menu_hooks().web_site_address(), QString());
}

// The hooks asked for before the program's parts installed them are a fault
// of the wiring: a debug build stops there and says so; a release build logs
// it, does nothing and answers empty.
TEST(WiringFaults, HooksAskedForBeforeTheyAreInstalledSaySo) {
    StartupHooks* startup = Install_startup_hooks(nullptr);
    MenuHooks* menu = Install_menu_hooks(nullptr);
    bool open_calendar = true;
#ifdef NDEBUG
    Check_expired_items(open_calendar);
    Clean_up_database();
    EXPECT_TRUE(open_calendar);
    EXPECT_FALSE(Menu_hooks().sound_playing());
    EXPECT_TRUE(Menu_hooks().support_contacts().isEmpty());
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Check_expired_items(open_calendar), "start-up's hooks were asked for before");
    EXPECT_DEATH(Menu_hooks(), "menu's hooks were asked for before");
#endif
    Install_startup_hooks(startup);
    Install_menu_hooks(menu);
    EXPECT_EQ(&Startup_hooks(), startup);
    EXPECT_EQ(&Menu_hooks(), menu);
}

TEST_F(Wiring, EveryCommandIsCarriedOutOrSaysItIsWaiting) {
    openStore();
    // No entry of the menu is outside the registry.
    for (QAction* a : menu()->findChildren<QAction*>()) {
        const QString name = a->objectName();
        if (a->menu() || a->isSeparator() || name.isEmpty() || !name.startsWith(QLatin1String("m_"))) continue;
        EXPECT_TRUE(Command_of_entry(name).has_value()) << name.toStdString();
    }
    for (int i = 0; i < kCommandCount; ++i) {
        const auto id = static_cast<CommandId>(i);
        SCOPED_TRACE(Command_name(id).toStdString());
        if (kWaiting.contains(id)) {
            EXPECT_FALSE(Command_available(id)) << "built now: take it off the waiting list";
            world.dialogs->answerMessage(platform::Answer::Ok);
            Run_command(id);
            EXPECT_EQ(world.dialogs->messages().value(world.dialogs->messages().size() - 1),
                      "This command is not available in this version yet.");
        } else {
            EXPECT_TRUE(Command_available(id));
        }
    }
}

// Every entry of the general menu chosen as a user chooses it: the menu pops
// up on the background, the entry is reached through its submenus and taken
// with Enter, then again with the mouse. Commands that rebuild or close the
// main window, the menu form or the views (the background colour and picture,
// the large toolbar, mind management, closing all maps, changing database)
// leave a main window that still answers a right click. Left out: the entries
// whose password window waits for a typed password (their tests type it).
TEST_F(Wiring, EveryEntryOfTheGeneralMenuByKeyAndByMouse) {
    const QString path = store(QStringLiteral("walk.zuk"), {{"show_toolbar", "Y"}});
    open(path);
    platform::install({.dialogs = std::make_shared<WaitingDialogs>()});
    const QSet<QString> skipped = {"m_lock_the_program", "m_change_password", "m_skip_login"};

    // The menus from the root to the entry, and the entry, by name.
    struct Entry {
        QStringList menus;  // names of the submenus' entries, from the root
        QString name;
    };
    std::vector<Entry> entries;
    std::function<void(QMenu*, QStringList)> collect = [&](QMenu* m, QStringList menus) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator() || !a->isVisible() || !a->isEnabled()) continue;
            if (a->menu()) {
                collect(a->menu(), menus + QStringList{a->objectName()});
                continue;
            }
            if (skipped.contains(a->objectName())) continue;
            entries.push_back({menus, a->objectName()});
        }
    };
    collect(menu()->m_popup, {});
    ASSERT_GT(entries.size(), 50u);

    const auto settle = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // The action of a menu by its name (the per-collection entries share
    // their menus' names with nothing else).
    const auto actionIn = [](QMenu* m, const QString& name) -> QAction* {
        for (QAction* a : m->actions())
            if ((a->menu() ? a->menu()->objectName() == name || a->objectName() == name : a->objectName() == name))
                return a;
        return nullptr;
    };
    const auto popUp = [&] {
        QTest::mouseClick(background(), Qt::RightButton, {}, QPoint(200, 200));
        QTRY_VERIFY(popupShown());
    };
    for (const bool by_mouse : {false, true}) {
        for (const Entry& e : entries) {
            SCOPED_TRACE((by_mouse ? "mouse " : "keys ") + e.menus.join(QLatin1Char('>')).toStdString() + " " +
                         e.name.toStdString());
            if (!Main_window() || !menu()) open(path);  // a command ended the session
            ASSERT_NE(menu(), nullptr);
            popUp();
            QMenu* m = menu()->m_popup;
            for (const QString& sub : e.menus) {
                QAction* a = actionIn(m, sub);
                ASSERT_NE(a, nullptr);
                if (by_mouse) {
                    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
                } else {
                    m->setActiveAction(a);
                    QTest::keyClick(m, Qt::Key_Right);
                }
                QTRY_VERIFY(a->menu()->isVisible());
                m = a->menu();
            }
            QAction* target = actionIn(m, e.name);
            ASSERT_NE(target, nullptr);
            if (!target->isVisible() || !target->isEnabled()) {
                QTest::keyClick(m, Qt::Key_Escape);
                continue;  // an earlier command changed the menu
            }
            if (by_mouse) {
                QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(target).center());
            } else {
                m->setActiveAction(target);
                QTest::keyClick(m, Qt::Key_Return);
            }
            settle();
            // The main window, whichever it is now, still pops up its menu.
            if (!Main_window() || !menu()) continue;
            popUp();
            QTest::keyClick(menu()->m_popup, Qt::Key_Escape);
            settle();
            Close_all_windows();
            settle();
        }
    }
}

// "Change database password" asks in the password window three times; none
// of them offers another database: its button is there, disabled, and its
// key does nothing.
TEST_F(Wiring, ThePasswordChangeOffersNoOtherDatabase) {
    openStore({}, QStringLiteral("Old"));
    std::vector<bool> offered;
    const auto look = [&offered](const QString& typed) {
        return [&offered, typed](f_password& w) {
            offered.push_back(w.b_change_db->isVisible() && w.b_change_db->isEnabled());
            QTest::keyClick(&w, Qt::Key_D, Qt::AltModifier);
            QTest::keyClicks(w.t_password, typed);
            QTest::keyClick(w.t_password, Qt::Key_Return);
        };
    };
    testsupport::PasswordScript passwords;
    passwords.then(look(QStringLiteral("Old"))).then(look(QStringLiteral("New"))).then(look(QStringLiteral("New")));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Run_menu_entry(QStringLiteral("m_change_password"));
    ASSERT_EQ(passwords.seen.size(), 3u);
    EXPECT_EQ(offered, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(GLB_password, QStringLiteral("New"));
    EXPECT_EQ(GLB_password_answer, Password_answer::Entered);
}

TEST_F(Wiring, CommandsOnALockedDatabaseShowTheirMessageAndTheProgramGoesOn) {
    const QString path = store(QStringLiteral("locked.zuk"), {},
                               {}, {{.collection = "Agenda", .cat = "Work", .title = "one"},
                                    {.collection = "Agenda", .cat = "Work", .title = "two"},
                                    {.collection = "Books", .cat = "Novels", .title = "Kim"}});
    open(path);
    Open_tag_map(QStringLiteral("Agenda: Work"));
    ASSERT_TRUE(GLB_map_in_use[1] && GLB_map_forms[1] && GLB_map_forms[1]->window());
    QPointer<QWidget> map_window = GLB_map_forms[1]->window();
    auto dialogs = std::make_shared<CancellingDialogs>();
    platform::install({.dialogs = dialogs});
    auto other = holdWriteLock(path);

    const int errors_before = platform::guardedErrorCount();
    // Left out: the commands that end or switch the session and those whose own
    // password window waits for the user (their tests answer it).
    const QSet<QString> skipped = {"m_quit", "m_change_database", "m_lock_the_program", "m_close_all_tagmaps_and_tables",
                                   "m_change_password", "m_skip_login"};
    for (QAction* a : commandEntries()) {
        if (skipped.contains(a->objectName()) || !a->isEnabled()) continue;
        SCOPED_TRACE(a->objectName().toStdString());
        if (qEnvironmentVariableIsSet("WIRING_VERBOSE")) fprintf(stderr, "menu %s\n", qPrintable(a->objectName()));
        a->trigger();
        QCoreApplication::processEvents();
    }
    // Every command of the tag map opened first, from its pop-up menus.
    if (map_window) {
        const QList<QAction*> actions = map_window->findChildren<QAction*>();
        for (QAction* a : actions) {
            if (!map_window) break;
            if (a->menu() || a->isSeparator() || !a->isEnabled()) continue;
            const QString name = a->objectName();
            // Left out: closing the map, and the folder window and the map
            // chooser, which wait for the user.
            if (name.contains(QLatin1String("exit")) || name.contains(QLatin1String("close")) ||
                name.contains(QLatin1String("delete")) || name == QLatin1String("m_insert_link_to_directory") ||
                name == QLatin1String("m_Create_items_from_content"))
                continue;
            SCOPED_TRACE(name.toStdString());
            if (qEnvironmentVariableIsSet("WIRING_VERBOSE")) fprintf(stderr, "map %s\n", qPrintable(name));
            a->trigger();
            QCoreApplication::processEvents();
        }
    }
    EXPECT_EQ(startup_hooks::ended_count, 0);
    EXPECT_NE(Main_window(), nullptr);
    // The commands that met the lock said so with the common message.
    EXPECT_GT(platform::guardedErrorCount(), errors_before);
    bool common_message = false;
    for (const QString& text : dialogs->said) common_message |= text.startsWith(QLatin1String("Error 3008"));
    EXPECT_TRUE(common_message) << dialogs->said.join(QLatin1Char('|')).toStdString();

    releaseAndCheck(std::move(other), QStringLiteral("'one','two','Kim'"), 3);
}

// Every button of the toolbar by mouse and every global hot key by key, on
// the real main window, while another program holds the write lock: each
// shows the user a window, the general menu or a clear message; none ends
// the program, none waits for ever, and the items are all there afterwards.
TEST_F(Wiring, EveryToolbarButtonAndHotKeyWithTheDatabaseLocked) {
    const QString path = store(QStringLiteral("tools.zuk"), {{"show_toolbar", "Y"}, {"mind_mgt", "Y"}}, {},
                               {{.collection = "Agenda", .cat = "Work", .title = "one"},
                                {.collection = "Contacts", .cat = "Friends", .title = "Ann"},
                                {.collection = "Books", .cat = "Novels", .title = "Kim"}});
    open(path);
    auto dialogs = std::make_shared<CancellingDialogs>();
    platform::install({.dialogs = dialogs});
    auto other = holdWriteLock(path);
    ModalCloser modals;
    closeEverything();
    const int base = visibleWindows();

    // Runs the action with every other window closed; true when the user saw
    // something come of it.
    const auto shows = [&](const std::function<void()>& action) {
        closeEverything();
        const int said = dialogs->said.size(), closed = modals.closed;
        action();
        settle();
        return visibleWindows() > base || popupShown() || dialogs->said.size() > said || modals.closed > closed;
    };
    const auto mapsAndTablesClosed = [] { return Count_open_tag_maps() == 0 && Any_table_open() == 0; };
    // A tag map and a table, opened as the user would (a failure is reported, not thrown).
    const auto openMapAndTable = [&] {
        platform::guarded([] { Open_tag_map(QStringLiteral("Agenda: Work")); });
        platform::guarded([] { Open_table_view(7); });
        settle();
        return !mapsAndTablesClosed();
    };

    const QStringList keys = Toolbar_button_keys();
    ASSERT_TRUE(keys.contains(QStringLiteral("random_item")) && keys.contains(QStringLiteral("coll2")));
    for (const QString& key : keys) {
        SCOPED_TRACE("button " + key.toStdString());
        ASSERT_NE(Main_window(), nullptr);
        QTRY_VERIFY(main()->Toolbar1->isEnabled());
        QWidget* button = main()->Toolbar1->widgetForAction(main()->Toolbar1->findChild<QAction*>(key));
        ASSERT_NE(button, nullptr);
        const auto clickIt = [&] { QTest::mouseClick(button, Qt::LeftButton); };
        if (key == QLatin1String("clear")) {
            ASSERT_TRUE(openMapAndTable());
            clickIt();
            settle();
            EXPECT_TRUE(mapsAndTablesClosed());
        } else {
            EXPECT_TRUE(shows(clickIt));
        }
    }
    // A modal window that a button opened found the toolbar disabled.
    EXPECT_GT(modals.closed, 0);
    EXPECT_EQ(modals.with_toolbar_enabled, 0);

    // The hot keys, as the menu form takes them when no view is active.
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    std::vector<Key> hot_keys = {{Qt::Key_F4, Qt::NoModifier},   {Qt::Key_F6, Qt::NoModifier},
                                 {Qt::Key_F11, Qt::NoModifier},  {Qt::Key_F11, Qt::AltModifier},
                                 {Qt::Key_F11, Qt::ControlModifier}, {Qt::Key_F3, Qt::ControlModifier},
                                 {Qt::Key_F3, Qt::AltModifier},  {Qt::Key_0, Qt::AltModifier},
                                 {Qt::Key_1, Qt::AltModifier},   {Qt::Key_0, Qt::ControlModifier}};
    QSet<QChar> letters;
    for (int k = 1; k <= kCollectionSlots; ++k) {
        const QString hot = GLB_coll_hot_key[k].toUpper();
        if (hot.size() == 1 && hot.at(0) >= QLatin1Char('A') && hot.at(0) < QLatin1Char('Z') && !letters.contains(hot.at(0))) {
            letters.insert(hot.at(0));
            const auto key = static_cast<Qt::Key>(Qt::Key_A + (hot.at(0).unicode() - 'A'));
            hot_keys.push_back({key, Qt::ControlModifier});
            hot_keys.push_back({key, Qt::AltModifier});
        }
    }
    ASSERT_GT(letters.size(), 10);
    for (const Key& k : hot_keys) {
        SCOPED_TRACE("key " + QKeySequence(k.key | k.mods).toString().toStdString());
        ASSERT_NE(menu(), nullptr);
        EXPECT_TRUE(shows([&] { QTest::keyClick(menu(), k.key, k.mods); }));
    }
    // ALT+Z closes every tag map and table.
    ASSERT_TRUE(openMapAndTable());
    QTest::keyClick(menu(), Qt::Key_Z, Qt::AltModifier);
    settle();
    EXPECT_TRUE(mapsAndTablesClosed());

    EXPECT_EQ(startup_hooks::ended_count, 0);
    ASSERT_NE(Main_window(), nullptr);
    // CTRL+Q saves the main window's place, then ends the program; when the
    // place cannot be written the user is told why and the program goes on.
    const int said = dialogs->said.size();
    QTest::keyClick(menu(), Qt::Key_Q, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(startup_hooks::ended_count == 1 ||
                (dialogs->said.size() > said && dialogs->said.last().startsWith(QLatin1String("Error 3008"))))
        << dialogs->said.mid(said).join(QLatin1Char('|')).toStdString();

    releaseAndCheck(std::move(other), QStringLiteral("'one','Ann','Kim'"), 3);
}

// Each window of the program says which standard actions it performs; the
// refresh, the toolbar's print and the drops on windows run those and ask
// before the others.
TEST_F(Wiring, EachWindowPerformsTheActionsOfItsKind) {
    using A = ViewAction;
    const A actions[] = {A::Refresh, A::ExportText, A::NoteNearestItem, A::NotePlace, A::TakeDroppedItem};
    const std::map<ViewKind, std::set<A>> performed = {
        {ViewKind::TagMap, {A::Refresh, A::ExportText}},
        {ViewKind::Table, {A::Refresh, A::ExportText}},
        {ViewKind::Editor, {A::Refresh, A::TakeDroppedItem}},
        {ViewKind::RandomItem, {A::Refresh, A::NotePlace}},
        {ViewKind::RandomMap, {}},
        {ViewKind::Calendar, {A::Refresh, A::NoteNearestItem}},
        {ViewKind::Tree, {A::Refresh}},
        {ViewKind::MapList, {A::Refresh}},
        {ViewKind::Pad, {A::ExportText}},
        {ViewKind::MainPanel, {}},
    };
    for (const auto& [kind, expected] : performed) {
        SCOPED_TRACE(Form_name(kind).toStdString());
        const std::unique_ptr<View> view(Create_view(kind));
        ASSERT_NE(view, nullptr);
        for (const A a : actions) EXPECT_EQ(view->performs(a), expected.count(a) == 1) << static_cast<int>(a);
        if (expected.empty()) {
            // One it does not perform is refused as not answered.
            try {
                view->perform(A::Refresh);
                ADD_FAILURE() << "performed";
            } catch (const platform::Error& e) {
                EXPECT_EQ(e.number(), kErrNotAnswered);
            }
        }
    }
}

}  // namespace
