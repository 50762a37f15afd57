// The trace file: off by default, one line per call, limited in size.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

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
    Write_trace(QStringLiteral("hello"));
    EXPECT_FALSE(QFile::exists(Trace_file_path()));
}

TEST(Trace, LineFormat) {
    World world;
    GLB_trace = true;
    world.clock->current = QDateTime(QDate(2026, 12, 13), QTime(0, 1, 5));
    Write_trace(QStringLiteral("start_or_restart database opened"));
    Write_trace(QString());
    const QList<QByteArray> lines = readAll(Trace_file_path()).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "13/12/2026 00:01:05 (65.00) - start_or_restart database opened");
    EXPECT_TRUE(lines[1].endsWith(") - "));
    EXPECT_EQ(Trace_line(QDateTime(QDate(2026, 12, 13), QTime(0, 0)), QStringLiteral("x")),
              QStringLiteral("13/12/2026 (0.00) - x"));
}

TEST(Trace, StopsAtTheSizeLimitWithOneMessage) {
    World world;
    GLB_trace = true;
    writeBytes(Trace_file_path(), 99999);
    Write_trace(QStringLiteral("last line"));
    EXPECT_GT(QFile(Trace_file_path()).size(), 100000);
    EXPECT_TRUE(world.dialogs->prompts.empty());

    world.dialogs->answerMessage(platform::Answer::Ok);
    Write_trace(QStringLiteral("too much"));
    ASSERT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("Trace file too large. Please delete it (") + Trace_file_path() + ")"});
    EXPECT_FALSE(GLB_trace);
    const qint64 size = QFile(Trace_file_path()).size();
    Write_trace(QStringLiteral("after"));
    EXPECT_EQ(QFile(Trace_file_path()).size(), size);
    EXPECT_EQ(world.dialogs->prompts.size(), 1u);
}

TEST(Trace, ExactlyAtTheLimitWritesNoLine) {
    World world;
    GLB_trace = true;
    writeBytes(Trace_file_path(), 100000);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Write_trace(QStringLiteral("x"));
    EXPECT_EQ(QFile(Trace_file_path()).size(), 100000);
    EXPECT_FALSE(GLB_trace);
}

TEST(Trace, UnwritableFolderIsIgnored) {
    World world;
    GLB_trace = true;
    QDir().mkpath(Trace_file_path());  // a folder where the file should be
    EXPECT_NO_THROW(Write_trace(QStringLiteral("x")));
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

}  // namespace
