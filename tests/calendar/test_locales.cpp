// The calendar in the user's language: the clock its lists and date fields
// show is the one the language's times use.
#include "tests/calendar/calendar_world.h"

namespace calendar_test {
namespace {

// Languages whose times carry a morning/afternoon designator show the 12-hour
// clock with it, also where the designator is not written AM or PM; the others
// the 24-hour clock.
TEST_F(CalendarTest, TimesFollowTheClockOfTheUsersLanguage) {
    const struct {
        QLocale::Language language;
        QLocale::Territory territory;
        bool twelve;
    } cases[] = {
        {QLocale::Arabic, QLocale::Egypt, true},
        {QLocale::Korean, QLocale::SouthKorea, true},
        {QLocale::English, QLocale::UnitedStates, true},
        {QLocale::German, QLocale::Germany, false},
        {QLocale::Japanese, QLocale::Japan, false},
        {QLocale::Hebrew, QLocale::Israel, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QLocale locale(c.language, c.territory);
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        Open_store({{.collection = "Agenda", .cat = "Work", .title = "lunch", .dateExpiry = At(4, 14, 30),
                     .dateNotified = At(4, 9, 0)}},
                   QStringLiteral("lang%1.zuk").arg(++n));
        f_calendar* w = Open();
        ASSERT_NE(w, nullptr);
        const QString time = locale.toString(QTime(14, 30), c.twelve ? QStringLiteral("hh:mm AP") : QStringLiteral("HH:mm"));
        EXPECT_EQ(Lines(w->list_today), QStringList{time + QStringLiteral(" lunch")});
        Click_line(w->list_today, 0);
        EXPECT_TRUE(w->t_date_exp->edit()->text().endsWith(time)) << w->t_date_exp->edit()->text().toStdString();
        GLB_save_without_asking = true;
        Unload_single_view(ViewKind::Calendar);
        main_window_module::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Close_session();
    }
}

}  // namespace
}  // namespace calendar_test
