// The calendar on a 100,000-item database with 5,000 dated items: opening the
// window (its three lists, the busy days, the strip), and choosing another
// day (the day list, the strip and the histogram). Each is measured cold (the
// first time after the database was opened) and warm. The due-item check on
// the same database: nothing new due, and 100 recurring items advancing.
#include "bench/bench_support.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "calendar/calendar_window.h"
#include "calendar/due_check.h"
#include "calendar/registration.h"
#include "platform/db.h"
#include "platform/services.h"
#include "startup/collection_table.h"
#include "startup/main_window.h"
#include "store/random_views.h"
#include "store/session.h"
#include "store/view_registry.h"

namespace {

constexpr int kItems = 100000;
constexpr int kDated = 5000;

// 100,000 items over 18 collections; 5,000 of them in Agenda carry an expiry
// between a year ago and a year ahead at office hours, a third of those a
// reminder a day or an hour before, and a few a reminder alone. Most dated
// items of the past were told (date_notified set).
void fillStore(platform::Database& db) {
    const QString insert = QStringLiteral(
        "insert into repos (collection, cat, mark, item_title, item_content, seq, date_expiry, date_remind, "
        "date_notified) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    QRandomGenerator rng(42);
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < kItems; ++i) {
        const bool dated = i < kDated;
        const QString collection = dated ? QStringLiteral("Agenda") : QString::fromLatin1(bench::kCollections[i % 18]);
        const QString cat = dated ? QStringLiteral("Cat %1").arg(i % 12) : QStringLiteral("Cat %1").arg((i / 18) % 40);
        QVariant expiry, remind, notified;
        if (dated) {
            const int day = static_cast<int>(rng.bounded(730)) - 365;
            const QDateTime e(now.date().addDays(day), QTime(8 + static_cast<int>(rng.bounded(10)), 30 * static_cast<int>(rng.bounded(2))));
            if (i % 50 != 0) expiry = platform::dateTimeToStored(e);
            if (i % 3 == 0 || i % 50 == 0)
                remind = platform::dateTimeToStored(i % 2 ? e.addDays(-1) : e.addSecs(-3600));
            if (e < now) notified = platform::dateTimeToStored(e);
        }
        db.execute(insert, {collection, cat, i % 7 ? QVariant() : QVariant(QString::number(i % 5)),
                             QStringLiteral("%1 item %2").arg(cat).arg(i),
                             i % 3 ? QVariant() : QVariant(QStringLiteral("some words about item %1").arg(i)),
                             QStringLiteral("%1").arg(i % 1000, 3, 10, QLatin1Char('0')), expiry, remind, notified});
    }
}

bench::ItemStore& store() {
    static bench::ItemStore s(fillStore);
    return s;
}

void openDatabase() { bench::openSession(store().path); }

void openProgram() {
    openDatabase();
    Set_default_collections();
    Install_main_window_services();
    Register_calendar_view();
    if (!Main_window()) Show_main_window();
    Load_menu_form();
    Main_window()->resize(1200, 900);
    QApplication::processEvents();
}

void closeCalendar() {
    Unload_single_view(ViewKind::Calendar);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

f_calendar* openCalendar() {
    Open_calendar();
    QApplication::processEvents();  // shown and painted
    return Calendar_window();
}

void BM_OpenCalendar(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    openProgram();
    if (!cold) {
        openCalendar();
        closeCalendar();
    }
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            openDatabase();
            state.ResumeTiming();
        }
        f_calendar* w = openCalendar();
        if (!bench::Check_untimed(
                state, [&] { return w && w->list_expired->count() > 0; }, "the calendar did not open with its lists",
                [] { closeCalendar(); }))
            break;
    }
}
BENCHMARK(BM_OpenCalendar)->ArgName("cold")->Arg(1)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ChooseAnotherDay(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    openProgram();
    f_calendar* w = openCalendar();
    if (!w) {
        state.SkipWithError("the calendar did not open");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            closeCalendar();
            openDatabase();
            w = openCalendar();
            state.ResumeTiming();
        }
        // A click on a strip label: the day list, the strip, the histogram.
        w->Strip_click(2 + (++i % 30));
        QApplication::processEvents();
    }
    closeCalendar();
}
BENCHMARK(BM_ChooseAnotherDay)->ArgName("cold")->Arg(1)->Arg(0)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_DueCheckNothingNew(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    openProgram();
    bool flag = false;
    // Whatever fell due since the database was made is told first.
    Calendar_check_expired_items(flag);
    closeCalendar();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            openDatabase();
            state.ResumeTiming();
        }
        Calendar_check_expired_items(flag);
    }
    if (GLB_calendar_open) state.SkipWithError("nothing new was due, yet the calendar opened");
}
BENCHMARK(BM_DueCheckNothingNew)->ArgName("cold")->Arg(1)->Arg(0)->Iterations(20)->Unit(benchmark::kMillisecond);

// 100 told items of the past become weekly: the check inserts their next
// occurrences and retires them in one transaction.
void BM_DueCheckAdvance100(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    openProgram();
    const qint64 last = GLB_db->scalar(QStringLiteral("select max(item_nr) from repos")).toLongLong();
    const QString past = platform::dateTimeToStored(QDateTime::currentDateTime().addDays(-1));
    auto prepare = [&] {
        GLB_db->execute(QStringLiteral("delete from repos where item_nr>?"), {last});
        GLB_db->execute(QStringLiteral("update repos set item_id=null where item_id in ('+7', '^+7')"));
        GLB_db->execute(QStringLiteral("update repos set item_id='+7' where item_nr in (select item_nr from repos "
                                       "where date_expiry<? and date_notified is not null order by item_nr limit 100)"),
                        {past});
    };
    bool flag = false;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        if (cold) openDatabase();
        state.ResumeTiming();
        Calendar_check_expired_items(flag);
        const auto advanced = [&] {
            return GLB_db->scalar(QStringLiteral("select count(*) from repos where item_nr>?"), {last}).toLongLong() == 100;
        };
        if (!bench::Check_untimed(state, advanced, "the recurring items did not advance")) break;
    }
    GLB_db->execute(QStringLiteral("delete from repos where item_nr>?"), {last});
    GLB_db->execute(QStringLiteral("update repos set item_id=null where item_id in ('+7', '^+7')"));
}
BENCHMARK(BM_DueCheckAdvance100)->ArgName("cold")->Arg(1)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, std::make_shared<bench::PrintedDialogs>(), [] { store(); }, [] { closeCalendar(); });
}
