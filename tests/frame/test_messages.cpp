// The frame's messages: the common error message and its filter, and what the
// item store's routines tell the user when they fail.
#include <gtest/gtest.h>

#include <QFile>
#include <stdexcept>

#include "frame/error_message_filter.h"
#include "frame/messages.h"
#include "platform/error.h"
#include "tests/support/world.h"

using testsupport::World;

namespace {

// Drives the common error message, the file copy and the trace writer against a World whose
// dialogs record each prompt and take answers queued beforehand. A test therefore queues an Ok
// before the call that should show a message, and reads what the user saw from messages(). The
// error filter and the trace flag are globals, so their state carries over from one call to the
// next.
TEST(Messages, ShowErrorUsesTheCommonMessageUnlessTheFilterToldIt) {
    World world;
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Show_error(platform::Error(3022, QStringLiteral("Duplicate key")));
    Show_error(std::runtime_error("out of memory"));
    EXPECT_EQ(world.dialogs->messages(),
              (QStringList{QStringLiteral("Error 3022 - Duplicate key"),
                           QStringLiteral("Error ") + QString::number(platform::kErrGeneral) + " - out of memory"}));

    // The filter claims 3051 for itself, so one queued Ok is enough for the two errors and the
    // count goes from 2 to 3.
    Set_error_message_filter([](long number, const QString&) { return number == 3051; });
    world.dialogs->answerMessage(platform::Answer::Ok);
    Show_error(platform::Error(3051, QStringLiteral("The file is locked")));
    Show_error(platform::Error(3008, QStringLiteral("Database is locked")));
    Set_error_message_filter(nullptr);
    EXPECT_EQ(world.dialogs->messages().size(), 3);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Error 3008 - Database is locked"));
}

TEST(Messages, AFileNotCopiedIsShownOnce) {
    World world;
    const QString src = world.path(QStringLiteral("src.txt"));
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    EXPECT_TRUE(Copy_file(src, world.path(QStringLiteral("dst.txt"))));
    EXPECT_TRUE(world.dialogs->prompts.empty());

    world.dialogs->answerMessage(platform::Answer::Ok);
    EXPECT_FALSE(Copy_file(src, world.path(QStringLiteral("no/such/folder/dst.txt"))));
    ASSERT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_TRUE(world.dialogs->messages()[0].startsWith(QStringLiteral("Unable to copy file \"") + src));
}

TEST(Messages, ATraceFileAtItsLimitIsShownOnceAndTracingStops) {
    World world;
    GLB_trace = true;
    {
        // The inner scope closes the file, so its bytes are on disk before Write_trace looks at
        // it.
        QFile f(Trace_file_path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(99999, 'a'));
    }
    // At 99999 bytes one more line is still accepted; its 9 letters bring the file to at least
    // 100008, where the next write is refused.
    Write_trace(QStringLiteral("last line"));
    EXPECT_TRUE(world.dialogs->prompts.empty());

    world.dialogs->answerMessage(platform::Answer::Ok);
    Write_trace(QStringLiteral("too much"));
    // The refused write has already cleared GLB_trace, so this one adds no second message.
    Write_trace(QStringLiteral("after"));
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("Trace file too large. Please delete it (") + Trace_file_path() + ")"});
    EXPECT_FALSE(GLB_trace);
}

}  // namespace
