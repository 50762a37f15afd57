// Line ends between the stored form (CR LF) and the text boxes' (LF).
#include <gtest/gtest.h>

#include "platform/line_ends.h"

TEST(LineEnds, EachLineEndIsWrittenOnce) {
    const struct {
        const char* text;
        const char* feeds;
        const char* crlf;
    } cases[] = {
        {"", "", ""},
        {"one line", "one line", "one line"},
        {"a\r\nb", "a\nb", "a\r\nb"},
        {"a\nb", "a\nb", "a\r\nb"},
        {"a\rb", "a\nb", "a\r\nb"},                        // a lone CR ends a line too
        {"a\n\rb", "a\n\nb", "a\r\n\r\nb"},                // LF then CR: two line ends
        {"a\r\r\nb", "a\n\nb", "a\r\n\r\nb"},
        {"\r\n\r\n", "\n\n", "\r\n\r\n"},
        {"end\r", "end\n", "end\r\n"},
        {"\xc3\xa9t\xc3\xa9\r\n\xe2\x80\xa8x", "\xc3\xa9t\xc3\xa9\n\xe2\x80\xa8x", "\xc3\xa9t\xc3\xa9\r\n\xe2\x80\xa8x"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(platform::lineFeeds(text), QString::fromUtf8(c.feeds));
        EXPECT_EQ(platform::crLineFeeds(text), QString::fromUtf8(c.crlf));
        EXPECT_EQ(platform::crLineFeeds(platform::lineFeeds(text)), QString::fromUtf8(c.crlf));
    }
}

// A content of megabytes of short lines, both ways.
TEST(LineEnds, AContentOfMegabytesOfShortLines) {
    QString stored;
    for (int i = 0; i < 200000; ++i) stored += QStringLiteral("line %1 of a long log\r\n").arg(i);
    const QString box = platform::lineFeeds(stored);
    EXPECT_EQ(box.size(), stored.size() - 200000);
    EXPECT_FALSE(box.contains(QLatin1Char('\r')));
    EXPECT_EQ(platform::crLineFeeds(box), stored);
}
