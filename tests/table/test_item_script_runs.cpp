// Running an item script: its waits come from timers, so the command returns
// at once and the program's windows go on while the script waits; the steps
// keep their order and their pauses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>

#include "table/script_runner.h"
#include "tests/support/waits.h"
#include "tests/support/world.h"

using testsupport::World;

namespace {

// A desktop whose one window of another program appears when the test says
// so; it lists this program's own shown windows too, as the desktop does.
class FakeDesktop : public ScriptDesktop {
public:
    bool window_open = false;
    QStringList typed;
    QList<quint64> focused;
    bool available(QString&) override { return true; }
    quint64 findWindow(const QString& prefix, quint64 except) override {
        if (window_open && QStringLiteral("Editor - notes").startsWith(prefix, Qt::CaseInsensitive)) return 7;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && quint64(w->winId()) != except && w->windowTitle().startsWith(prefix, Qt::CaseInsensitive))
                return w->winId();
        return 0;
    }
    void focusWindow(quint64 window) override { focused << window; }
    bool sendKeys(const QVector<KeyStroke>& keys, QString&) override {
        QString text;
        for (const KeyStroke& k : keys) text += k.key;
        typed << text;
        return true;
    }
};

class ItemScriptRun : public ::testing::Test {
protected:
    void SetUp() override { script_runner_module::set_desktop(desktop); }
    void TearDown() override { script_runner_module::reset(); }

    World world;
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
};

TEST_F(ItemScriptRun, WaitsComeFromTimersAndKeepTheOrderOfTheSteps) {
    QElapsedTimer elapsed;
    elapsed.start();
    Run_item_script(QStringLiteral("#SCRIPTSTART#\r\nRUN=https://example.org/a?b=1\r\nWAIT=0.3\r\nKEYS=ab\r\n"
                                   "WAIT=5/editor\r\nKEYS=cd\r\n"));
    // The command has returned: the first line ran, the rest waits.
    ASSERT_EQ(world.shell->calls.size(), 1u);
    EXPECT_EQ(world.shell->calls[0].target, QStringLiteral("https://example.org/a?b=1"));
    EXPECT_TRUE(desktop->typed.isEmpty());

    QTRY_COMPARE(desktop->typed, QStringList{QStringLiteral("ab")});
    EXPECT_GE(elapsed.elapsed(), 290);
    // Still looking for the window: nothing more is typed until it is there.
    QTest::qWait(300);
    EXPECT_EQ(desktop->typed.size(), 1);
    desktop->window_open = true;
    QTRY_COMPARE(desktop->typed, (QStringList{QStringLiteral("ab"), QStringLiteral("cd")}));
    EXPECT_EQ(desktop->focused, QList<quint64>{7});
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

// The program's own window telling that the script waits is no window the
// script waits for, whatever the start of the title it looks for.
TEST_F(ItemScriptRun, TheWaitWindowIsNotTheWindowWaitedFor) {
    world.dialogs->answerMessage(platform::Answer::Ok);
    Run_item_script(QStringLiteral("#SCRIPTSTART#\r\nWAIT=0.6/Item\r\nKEYS=x\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(world.dialogs->messages(), QStringList{QStringLiteral("Time out")}, 5000);
    EXPECT_TRUE(desktop->typed.isEmpty());
    EXPECT_TRUE(desktop->focused.isEmpty());
}

TEST_F(ItemScriptRun, AProgramWhosePathHoldsBlanksAndQuotesIsStartedAsItIs) {
    const QString dir = world.path(QStringLiteral("my tools"));
    QDir().mkpath(dir);
    auto make = [&](const QString& name, bool executable) {
        QFile f(dir + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return dir + QLatin1Char('/') + name;
    };
    const QString script = make(QStringLiteral("back up; it's \"$(now)\" & done.sh"), true);
    const QString tool = make(QStringLiteral("it's a tool"), true);
    const QString notes = make(QStringLiteral("notes for today.txt"), false);
    QDir().mkpath(QDir::homePath() + QStringLiteral("/bin"));
    QFile::copy(tool, QDir::homePath() + QStringLiteral("/bin/tidy"));
    struct Case {
        QString line;
        QString kind, target;
        QStringList arguments;
    };
    const Case cases[] = {
        // The whole text names the program: it runs, with no arguments.
        {script, "program", script, {}},
        // In double quotes it takes the arguments that follow, each as it is.
        {"\"" + tool + "\" \"a b\" ;| $(x)", "program", tool, {"a b", ";|", "$(x)"}},
        // "~/" is the home folder.
        {"~/bin/tidy \"x y\"", "program", QDir::homePath() + "/bin/tidy", {"x y"}},
        // A file that is no program opens with the desktop.
        {notes, "path", notes, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        world.shell->calls.clear();
        Run_script_target(c.line);
        ASSERT_EQ(world.shell->calls.size(), 1u);
        EXPECT_EQ(world.shell->calls[0].kind, c.kind);
        EXPECT_EQ(world.shell->calls[0].target, c.target);
        EXPECT_EQ(world.shell->calls[0].arguments, c.arguments);
    }
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

TEST_F(ItemScriptRun, AWindowThatNeverComesEndsTheScriptWithTimeOut) {
    world.dialogs->answerMessage(platform::Answer::Ok);
    QElapsedTimer elapsed;
    elapsed.start();
    Run_item_script(QStringLiteral("#SCRIPTSTART#\r\nWAIT=0.4/Nothing\r\nKEYS=never\r\n"));
    EXPECT_TRUE(world.dialogs->messages().isEmpty());
    QTRY_COMPARE(world.dialogs->messages(), QStringList{QStringLiteral("Time out")});
    EXPECT_GE(elapsed.elapsed(), 390);
    QTest::qWait(200);
    EXPECT_TRUE(desktop->typed.isEmpty());
}

// The window that tells the user a script is waiting, when one is shown.
QWidget* waitingScriptWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            for (QLabel* l : w->findChildren<QLabel*>())
                if (l->text().contains(QStringLiteral("to stop the script"))) return w;
    return nullptr;
}

TEST_F(ItemScriptRun, AWaitingScriptCanBeStoppedByAClick) {
    // The main window is hidden while a script runs: a script that waits for
    // a day, or for a window that never comes, must not take the program away.
    for (const char* wait : {"WAIT=86400", "WAIT=1e300/Never there"}) {
        SCOPED_TRACE(wait);
        Run_item_script(QStringLiteral("#SCRIPTSTART#\r\n") + QLatin1String(wait) + QStringLiteral("\r\nKEYS=ab\r\n"));
        QTRY_VERIFY(waitingScriptWindow() != nullptr);
        QWidget* w = waitingScriptWindow();
        EXPECT_FALSE(w->isActiveWindow()) << "the keys of the script go to the window that has the focus";
        QTest::mouseClick(w, Qt::LeftButton);
        QTRY_VERIFY(waitingScriptWindow() == nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        QTest::qWait(300);
        EXPECT_TRUE(desktop->typed.isEmpty());
        EXPECT_TRUE(world.dialogs->prompts.empty());
    }
}

}  // namespace
