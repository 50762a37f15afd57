#pragma once
// Waiting in a test until a window has done its work. QTest's own QTRY_
// macros report a failure to QTest's log and return, which GoogleTest takes
// for a pass (and the rest of the test never runs): the same names here wait
// the same way and fail the test.

#include <gtest/gtest.h>

#include <QTest>

#undef QTRY_VERIFY_WITH_TIMEOUT
#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout) \
    ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(expr); }, timeout)) << "waited for: " #expr

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 5000)

#undef QTRY_COMPARE_WITH_TIMEOUT
#define QTRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                        \
    do {                                                                            \
        static_cast<void>(QTest::qWaitFor([&] { return static_cast<bool>((actual) == (expected)); }, timeout)); \
        ASSERT_EQ(actual, expected) << "waited for: " #actual " == " #expected;       \
    } while (false)

#undef QTRY_COMPARE
#define QTRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)
