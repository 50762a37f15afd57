// The storm at its edges: no tag, one tag, titles of the longest length the
// store takes, and a window the user shrinks to almost nothing. Each way the
// window stays open, answers and never hangs.
#include "tests/storm/storm_world.h"
#include "tests/support/cpu_timer.h"

#include <QElapsedTimer>

using namespace storm_test;

namespace {

const QString kWorkSql = QStringLiteral("Select * from repos where collection='Agenda' and cat='Work'");

// Runs the window's ticks, the motion and the focus steps, as the timers do.
void Run_ticks(f_storm* w, int n) {
    for (int i = 0; i < n; ++i) {
        w->Timer1_Timer();
        if (i % 10 == 0) w->Timer_focus_Timer();
    }
    QCoreApplication::processEvents();
}

TEST_F(StormTest, NoneOneAndLongTitledTagsInAWindowShrunkToNothing) {
    const QString long_title = QString(250, QChar(u'Ü')) + QStringLiteral(" end.");
    ASSERT_EQ(long_title.size(), 255);
    struct Case {
        const char* what;
        std::vector<ItemRow> rows;
        int tags;
    };
    std::vector<ItemRow> long_rows;
    for (int i = 0; i < 30; ++i)
        long_rows.push_back({.collection = "Agenda", .cat = "Work", .title = long_title.left(254) + QString::number(i % 10)});
    const Case cases[] = {{"no tag", {{.collection = "Agenda", .cat = "Other", .title = "x"}}, 0},
                          {"one tag", Items("Agenda", "Work", 1), 1},
                          {"long titles", long_rows, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open_store(c.rows);
        f_storm* w = Open(kWorkSql, "Work", 1);
        if (c.tags == 0) {
            // Nothing to show: the window opens with its caption and no tag,
            // and its ticks find nothing to move.
            ASSERT_TRUE(w);
            EXPECT_EQ(w->Tag_count(), 0);
            w->Frame()->resize(1, 1);
            Run_ticks(w, 50);
            EXPECT_NE(Slot_of(w), 0);
        } else {
            ASSERT_TRUE(w);
            EXPECT_EQ(w->Tag_count(), c.tags);
            for (const QSize size : {QSize(1, 1), QSize(40, 30), QSize(3000, 20), QSize(20, 3000), QSize(400, 300)}) {
                SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
                w->Frame()->resize(size);
                testsupport::Cpu_timer t;
                t.start();
                Run_ticks(w, 200);
                EXPECT_LT(t.elapsed(), 5000);
                EXPECT_EQ(Slot_of(w) != 0, true);
            }
            // The arrangement in a grid ends in a tiny window too.
            w->Frame()->resize(30, 30);
            GLB_arrange_hint_shown = true;  // the first request's hint was seen
            w->m_arrange_sorted->trigger();
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 3000) QCoreApplication::processEvents();
            Run_ticks(w, 50);
            EXPECT_NE(Slot_of(w), 0);
        }
        Unload_all_random_maps();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main_window_module::reset();
        Close_session();
        world.dialogs->prompts.clear();
    }
}

}  // namespace
