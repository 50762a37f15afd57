// The program as app/main.cpp wires it: every command of the general menu is
// carried out by some part of the program or says that it is not available
// yet, and no command ends the program when the database is locked by
// another program.
#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QPointer>
#include <QSet>

#include "app/wiring.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "startup/main_menu.h"
#include "store/commands.h"
#include "store/view_registry.h"
#include "startup/password_window.h"
#include "tests/startup/main_window_world.h"
#include "tests/startup/password_script.h"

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
};

TEST_F(Wiring, EveryCommandIsCarriedOutOrSaysItIsWaiting) {
    openStore();
    // No entry of the menu is outside the registry, but the per-collection
    // entries (named after their array and slot).
    for (QAction* a : menu()->findChildren<QAction*>()) {
        const QString name = a->objectName();
        if (a->menu() || a->isSeparator() || name.isEmpty() || !name.startsWith(QLatin1String("m_"))) continue;
        if (name.contains(QRegularExpression(QStringLiteral("_x(_\\d+)?$")))) continue;
        EXPECT_TRUE(Command_of_entry(name).has_value()) << name.toStdString();
    }
    for (int i = 0; i < kCommandCount; ++i) {
        const auto id = static_cast<CommandId>(i);
        SCOPED_TRACE(Command_entry_name(id).toStdString());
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
    // Another program holds the write lock; the session gives up quickly.
    GLB_db->execute(QStringLiteral("PRAGMA busy_timeout = 20"));
    auto other = platform::Database::open(path);
    other->execute(QStringLiteral("PRAGMA busy_timeout = 20"));
    other->beginTrans();
    other->execute(QStringLiteral("update repos set item_title = item_title"));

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

    other->rollbackTrans();
    other.reset();
    GLB_db->execute(QStringLiteral("PRAGMA busy_timeout = 5000"));
    EXPECT_EQ(GLB_db->integrityCheck(), "ok");
    EXPECT_EQ(GLB_db->scalar(QStringLiteral("select count(*) from repos where item_title in ('one','two','Kim')")).toInt(), 3);
}

}  // namespace
