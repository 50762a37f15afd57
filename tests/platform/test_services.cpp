// Installing services, the clock double, and the real shell and sound.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/services.h"
#include "tests/support/world.h"

using namespace platform;

TEST(Services, InstallReplacesOnlyTheMembersGiven) {
    testsupport::World w;
    auto other = std::make_shared<testsupport::FakeClock>();
    Services s;
    // Members of `s` other than the clock stay null, and a null member must leave the installed
    // service in place: the dialogs and settings checked below are still the World's own, compared
    // by address.
    s.clock = other;
    install(s);
    EXPECT_EQ(&platform::clock(), other.get());  // ::clock() of <time.h> is a different one
    EXPECT_EQ(&dialogs(), w.dialogs.get());
    EXPECT_EQ(&settings(), w.settings.get());
}

TEST(Services, TheFakeClockMovesBothClocks) {
    testsupport::World w;
    const QDateTime start = now();
    const qint64 mono = monotonicMs();
    // One step of 90 * 1000 ms has to show as 90 s on the wall clock and 90000 ms on the monotonic
    // one. The exact comparisons need a clock that stands still between calls.
    w.clock->advanceMs(90 * 1000);
    EXPECT_EQ(now(), start.addSecs(90));
    EXPECT_EQ(monotonicMs(), mono + 90000);
}

TEST(Services, TheSystemClockNeverGoesBack) {
    SystemClock c;
    const qint64 a = c.monotonicMs();
    EXPECT_GE(a, 0);
    // Equal is allowed, since both readings may fall within the same millisecond.
    EXPECT_GE(c.monotonicMs(), a);
    EXPECT_LE(qAbs(c.now().secsTo(QDateTime::currentDateTime())), 1);
}

TEST(Shell, ArgumentsReachTheProgramAsTheyAre) {
    testsupport::World w;
    // Put into a shell line, this name would split at the space and the semicolon and run `echo
    // c`; as a single argument it names one file.
    const QString odd = w.path("a b;$(echo c)&d");
    EXPECT_TRUE(DesktopShell().startProgram("touch", {odd}));
    // A true result tells that the program started, not that `touch` is done, so the file is
    // waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(odd); }, 5000));
    // The pattern also catches a name changed on the way, such as "a b;c&d" had a shell expanded
    // the `$(echo c)`, and the exact list then fails.
    EXPECT_EQ(QDir(w.root()).entryList({"a b*"}, QDir::Files), QStringList{"a b;$(echo c)&d"});
    EXPECT_FALSE(DesktopShell().startProgram(w.path("no-such-program"), {}));
}

TEST(Shell, ASchemeHasAHandlerWhenXdgMimeNamesADesktopFile) {
    testsupport::World w;
    const QString bin = w.path("bin");
    QDir().mkpath(bin);
    {
        // The block closes the script before it is run: its text is then on disk, and Linux
        // refuses to execute a file still open for writing.
        QFile f(bin + "/xdg-mime");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The status is 0 for every scheme, so only the printed desktop file name can tell "tel"
        // from "callto".
        f.write("#!/bin/sh\n[ \"$3\" = x-scheme-handler/tel ] && echo dialer.desktop\nexit 0\n");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ":" + oldPath);
    EXPECT_TRUE(DesktopShell().hasHandlerFor("tel"));
    EXPECT_FALSE(DesktopShell().hasHandlerFor("callto"));
    qputenv("PATH", QFile::encodeName(w.path("empty")));  // no xdg-mime at all
    EXPECT_FALSE(DesktopShell().hasHandlerFor("tel"));
    qputenv("PATH", oldPath);
}

// A stand-in for the desktop's opener on the PATH: it writes down its
// arguments, one a line, and ends with the status given.
class FakeOpener {
public:
    FakeOpener(testsupport::World& w, int status) : bin_(w.path("bin")), log_(w.path("opened.txt")) {
        QDir().mkpath(bin_);
        QFile f(bin_ + "/xdg-open");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // `"$@"` keeps an argument with spaces whole, and `>>` lets several runs add to one log.
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\nexit %2\n")
                    .arg(log_)
                    .arg(status)
                    .toUtf8());
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
        qputenv("PATH", QFile::encodeName(bin_) + ":" + oldPath_);
    }
    ~FakeOpener() { qputenv("PATH", oldPath_); }
    // Gives an empty list while no opener has written yet, so tests can poll it. An argument must
    // hold no newline, or it would count as two.
    QStringList given() const {
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    // Initialised before the constructor's body changes PATH, so the destructor puts back the
    // value found.
    QByteArray oldPath_ = qgetenv("PATH");
    QString bin_, log_;
};

TEST(Shell, TheDesktopsOpenerGetsThePathAsOneArgument) {
    testsupport::World w;
    FakeOpener opener(w, 0);
    const QString odd = w.path("-a b 'c\" $(touch x) `id`;&|%#\u00f1.txt");
    QFile(odd).open(QIODevice::WriteOnly);
    EXPECT_TRUE(DesktopShell().openPath(odd));
    EXPECT_TRUE(DesktopShell().openUrl(QUrl("https://example.org/a?b=1&c=$(id)")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return opener.given().size() == 2; }, 5000));
    const QStringList given = opener.given();
    ASSERT_EQ(given.size(), 2);
    // The two openers run side by side: their lines come in either order.
    const bool fileFirst = given[0].startsWith(QLatin1String("file:"));
    // The file arrives as a file: URL, so characters like % and # must come encoded. A bare %
    // makes the URL invalid in strict mode, and the path would not match.
    EXPECT_EQ(QUrl(given[fileFirst ? 0 : 1], QUrl::StrictMode).toLocalFile(), odd);
    EXPECT_EQ(given[fileFirst ? 1 : 0], "https://example.org/a?b=1&c=$(id)");
    // A failure is reported after the call has returned, so a wrong message gets a moment to
    // appear before the prompts are checked.
    QTest::qWait(100);
    EXPECT_TRUE(w.dialogs->prompts.empty());
}

TEST(Shell, AnOpenerThatFailsIsReported) {
    // The desktop's opener says why it failed by its status: 2 for a file it
    // cannot read, 3 when no program opens that kind of file, 4 when the
    // program failed. The user is told; nothing else knows it failed.
    struct Case {
        int status;
        QString message;
    };
    testsupport::World w;
    const QString file = w.path("notes.xyz");
    QFile(file).open(QIODevice::WriteOnly);
    const Case cases[] = {
        {2, "\"" + file + "\" cannot be opened: it cannot be read."},
        {3, "There is no program to open \"" + file + "\"."},
        {4, "\"" + file + "\" could not be opened (the desktop's opener ended with status 4)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Lives for one round: PATH is restored before the next opener is built, which overwrites
        // the same script with its own status.
        FakeOpener opener(w, c.status);
        w.dialogs->prompts.clear();
        // The answer is queued first, because the message comes up while the test waits below.
        w.dialogs->answerMessage(Answer::Ok);
        // True even for an opener that will fail: it did start, and its status comes later.
        EXPECT_TRUE(DesktopShell().openPath(file));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.dialogs->prompts.empty(); }, 5000));
        EXPECT_EQ(w.dialogs->messages(), QStringList{c.message});
    }
    // No opener at all: the call says so at once.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(w.path("empty")));
    EXPECT_FALSE(DesktopShell().openPath(file));
    EXPECT_FALSE(DesktopShell().openUrl(QUrl("https://example.org")));
    qputenv("PATH", path);
}

TEST(Sound, AMissingFileIsNotPlayed) {
    testsupport::World w;
    QtSound s;
    EXPECT_FALSE(s.play(w.path("missing.wav")));
    // An empty name is refused like a missing file, and stopping with nothing playing must do no
    // harm.
    EXPECT_FALSE(s.play(""));
    s.stop();
}
