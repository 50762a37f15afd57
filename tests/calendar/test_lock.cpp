// The calendar across the program lock: it comes back as the user left it.
#include "startup/program_lock.h"
#include "startup/program_start.h"
#include "tests/calendar/calendar_world.h"
#include "tests/startup/password_script.h"

namespace calendar_test {
namespace {

const QString kPassword = QStringLiteral("Secret9");

class CalendarLockTest : public CalendarTest {
protected:
    void Open_protected(const std::vector<ItemRow>& rows) {
        // The frame allowances the program measures at its start, and the
        // screen class it gives a screen of 1280 x 1024 pixels: a layout
        // there makes the window taller than the height it was given.
        Measure_window_frame();
        GLB_screen_class = 2;
        Open_store(rows);
        GLB_password = kPassword;
        Menu_form()->Timer1->setIntervalMs(0);  // the test locks by itself
    }
    void Lock_and_unlock() {
        testsupport::PasswordScript script;
        script.enter(kPassword);
        Lock_the_program();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // What the user sees of the window: its place and size in the main
    // window, and the right edges of its lists and of its day strip.
    struct Shape {
        QRect frame;
        int lists_right = 0;
        int strip_right = 0;
    };
    static Shape Shape_of(f_calendar* w) {
        const auto right = [w](QWidget* c) { return c->mapTo(w, QPoint(c->width(), 0)).x(); };
        return {w->Frame()->geometry(), right(w->list_today), right(w->lab_day_more)};
    }
};

std::vector<ItemRow> Rows() {
    return {
        {.collection = "Agenda", .cat = "Work", .title = "meeting", .dateExpiry = At(4, 14, 30)},
        {.collection = "Agenda", .cat = "Home", .title = "dentist", .dateExpiry = At(6, 10, 0), .dateRemind = At(4, 8, 0)},
    };
}

std::string Text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The calendar open as the program opens it, filling the main window; the
// program is locked and unlocked with the password: the calendar comes back
// in the same place, with the same size, and its day strip reaches as far
// as before, however many times the program locks.
TEST_F(CalendarLockTest, ComesBackAfterAnUnlockExactlyAsItWas) {
    Open_protected(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    const Shape before = Shape_of(w);
    // The window lies within the main window's room: nothing of it is cut off.
    const QRect room = w->Frame()->parentWidget()->rect();
    EXPECT_TRUE(room.contains(before.frame)) << "room " << Text(room) << ", calendar " << Text(before.frame);
    for (int lock = 1; lock <= 3; ++lock) {
        SCOPED_TRACE(lock);
        Lock_and_unlock();
        ASSERT_EQ(Calendar_window(), w);
        const Shape after = Shape_of(w);
        EXPECT_EQ(Text(after.frame), Text(before.frame));
        EXPECT_EQ(after.lists_right, before.lists_right);
        EXPECT_EQ(after.strip_right, before.strip_right);
    }
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("meeting"));
}

}  // namespace
}  // namespace calendar_test
