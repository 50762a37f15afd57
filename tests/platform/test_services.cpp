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
    w.clock->advanceMs(90 * 1000);
    EXPECT_EQ(now(), start.addSecs(90));
    EXPECT_EQ(monotonicMs(), mono + 90000);
}

TEST(Services, TheSystemClockNeverGoesBack) {
    SystemClock c;
    const qint64 a = c.monotonicMs();
    EXPECT_GE(a, 0);
    EXPECT_GE(c.monotonicMs(), a);
    EXPECT_LE(qAbs(c.now().secsTo(QDateTime::currentDateTime())), 1);
}

TEST(Shell, ArgumentsReachTheProgramAsTheyAre) {
    testsupport::World w;
    const QString odd = w.path("a b;$(echo c)&d");
    EXPECT_TRUE(DesktopShell().startProgram("touch", {odd}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(odd); }, 5000));
    EXPECT_EQ(QDir(w.root()).entryList({"a b*"}, QDir::Files), QStringList{"a b;$(echo c)&d"});
    EXPECT_FALSE(DesktopShell().startProgram(w.path("no-such-program"), {}));
}

TEST(Shell, ASchemeHasAHandlerWhenXdgMimeNamesADesktopFile) {
    testsupport::World w;
    const QString bin = w.path("bin");
    QDir().mkpath(bin);
    {
        QFile f(bin + "/xdg-mime");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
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

TEST(Sound, AMissingFileIsNotPlayed) {
    testsupport::World w;
    QtSound s;
    EXPECT_FALSE(s.play(w.path("missing.wav")));
    EXPECT_FALSE(s.play(""));
    s.stop();
}
