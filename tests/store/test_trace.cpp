// The trace file: off by default, one line per call, limited in size.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <chrono>
#include <csignal>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>

#include "store/trace.h"
#include "tests/support/world.h"

using testsupport::World;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, qint64 size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'a'));
}

TEST(Trace, OffWritesNothing) {
    World world;
    Append_trace(QStringLiteral("hello"));
    EXPECT_FALSE(QFile::exists(Trace_file_path()));
}

TEST(Trace, LineFormat) {
    World world;
    GLB_trace = true;
    world.clock->current = QDateTime(QDate(2026, 12, 13), QTime(0, 1, 5));
    Append_trace(QStringLiteral("start_or_restart database opened"));
    Append_trace(QString());
    const QList<QByteArray> lines = readAll(Trace_file_path()).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "13/12/2026 00:01:05 (65.00) - start_or_restart database opened");
    EXPECT_TRUE(lines[1].endsWith(") - "));
    EXPECT_EQ(Trace_line(QDateTime(QDate(2026, 12, 13), QTime(0, 0)), QStringLiteral("x")),
              QStringLiteral("13/12/2026 (0.00) - x"));
    EXPECT_EQ(Trace_line(QDateTime(QDate(2026, 12, 14), QTime(0, 0)), QStringLiteral("x")),
              QStringLiteral("14/12/2026 (0.00) - x"));
}

// The call that finds the file at its limit stops tracing and says so, once;
// the store shows nothing itself (the frame's Write_trace tells the user).
TEST(Trace, StopsAtTheSizeLimitAndSaysSoOnce) {
    World world;
    GLB_trace = true;
    writeBytes(Trace_file_path(), 99999);
    EXPECT_EQ(Append_trace(QStringLiteral("last line")), Trace_append::done);
    EXPECT_GT(QFile(Trace_file_path()).size(), 100000);

    EXPECT_EQ(Append_trace(QStringLiteral("too much")), Trace_append::limit_reached);
    EXPECT_FALSE(GLB_trace);
    const qint64 size = QFile(Trace_file_path()).size();
    EXPECT_EQ(Append_trace(QStringLiteral("after")), Trace_append::done);
    EXPECT_EQ(QFile(Trace_file_path()).size(), size);
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

TEST(Trace, ExactlyAtTheLimitWritesNoLine) {
    World world;
    GLB_trace = true;
    writeBytes(Trace_file_path(), 100000);
    EXPECT_EQ(Append_trace(QStringLiteral("x")), Trace_append::limit_reached);
    EXPECT_EQ(QFile(Trace_file_path()).size(), 100000);
    EXPECT_FALSE(GLB_trace);
}

TEST(Trace, UnwritableFolderIsIgnored) {
    World world;
    GLB_trace = true;
    QDir().mkpath(Trace_file_path());  // a folder where the file should be
    EXPECT_NO_THROW(Append_trace(QStringLiteral("x")));
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

// A trace file that is not a plain file (a named pipe nobody reads, a
// device) never holds the program up: nothing is written and the caller goes
// on at once.
TEST(Trace, APipeOrDeviceInPlaceOfTheFileNeverHoldsTheProgramUp) {
    World world;
    GLB_trace = true;
    const QByteArray pipe = QFile::encodeName(Trace_file_path());
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    auto done = std::async(std::launch::async, [] { Append_trace(QStringLiteral("x")); });
    const bool returned = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!returned) {
        // Lets the stuck writer go: a reader opens and drains the pipe.
        QFile reader(Trace_file_path());
        (void)reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        done.wait();
    }
    EXPECT_TRUE(returned);
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

// A disk that fills up within a line: the part of the line that fitted is
// taken back, so the file never ends in half a line that the next start
// would run on from.
TEST(Trace, ADiskFullWithinALineLeavesNoHalfLine) {
    World world;
    GLB_trace = true;
    Append_trace(QStringLiteral("first line"));
    const QByteArray before = readAll(Trace_file_path());
    ASSERT_FALSE(before.isEmpty());

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = static_cast<rlim_t>(before.size() + 10);  // room for 10 bytes only
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_NO_THROW(Append_trace(QStringLiteral("a second line that does not fit")));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(readAll(Trace_file_path()), before);
    Append_trace(QStringLiteral("third line"));  // room again
    EXPECT_TRUE(readAll(Trace_file_path()).startsWith(before));
    EXPECT_TRUE(readAll(Trace_file_path()).endsWith("- third line\n"));
}

}  // namespace
