// Years typed with two digits into the calendar's date fields, whose short
// date shows two.
#include "tests/calendar/calendar_world.h"

namespace calendar_test {
namespace {

// A two-digit year typed into a date field is read as the program's date
// functions read one, 1930 to 2029: a birthday typed 85 is not saved in 2085.
// A date whose year the user leaves as it was keeps its century.
TEST_F(CalendarTest, ATwoDigitYearTypedIsReadFrom1930To2029) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "old era", .dateExpiry = "1950-06-15 10:15:00",
                 .dateNotified = "2026-03-01 10:00:00"}});
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    QDateTimeEdit* e = w->t_date_exp->edit();
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"0101850900", "1985-01-01 09:00:00"},
        {"3112291800", "2029-12-31 18:00:00"},
        {"0101300000", "1930-01-01 00:00:00"},
        {"0504260830", "2026-04-05 08:30:00"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString title = QStringLiteral("typed %1").arg(++n);
        w->b_add->click();
        QTest::keyClicks(w->t_item_title, title);
        e->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QTest::keyClicks(e, QString::fromLatin1(c.typed));
        QTest::keyClick(w->t_item_title, Qt::Key_Return);
        EXPECT_EQ(Scalar(QStringLiteral("select date_expiry from repos where item_title=?"), {title}).toString(),
                  QString::fromLatin1(c.stored));
    }
    // Only the time of an item of 1950 changed: its year stays.
    const qint64 nr = Item_nr_of(QStringLiteral("old era"));
    Click_line(w->list_expired, w->list_expired->Lines()->Row_of_item(nr));
    ASSERT_EQ(w->t_item_title->text(), QStringLiteral("old era"));
    e->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QTest::keyClicks(e, QStringLiteral("1506501115"));
    QTest::keyClick(w->t_item_title, Qt::Key_F12);
    EXPECT_EQ(Scalar(QStringLiteral("select date_expiry from repos where item_nr=?"), {nr}).toString(),
              QStringLiteral("1950-06-15 11:15:00"));
    EXPECT_TRUE(world.dialogs->allAnswered());
}

}  // namespace
}  // namespace calendar_test
