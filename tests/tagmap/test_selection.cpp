// Sorting the tags and the automatic selection: the sorting rules (stable,
// never across fillers or undated tags) and the window's sorts with their
// stored positions; the automatic, random and double random selection with
// the 8-second idle rule and the frequency prompt.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "shell/main_window.h"

#include "store/map_names.h"
#include "tagmap/tag_rules.h"
#include "tests/tagmap/tagmap_world.h"

using namespace tagmap_test;

namespace {

// Sort_order numbers the tags from one, while the list counts from zero, hence the i - 1. In its
// result, order[i] is the old number of the tag that now stands at place i; order[0] is not read.
QStringList Sorted(const QStringList& captions) {
    const int n = static_cast<int>(captions.size());
    auto at = [&](int i) { return captions[i - 1]; };
    const auto order = tag_rules::Sort_order(
        n, [&](int i) { return at(i) == QLatin1String("-"); },
        [&](int a, int b) { return at(a).compare(at(b), Qt::CaseInsensitive) < 0; });
    QStringList out;
    for (int i = 1; i <= n; ++i) out << at(order[i]);
    return out;
}

}  // namespace

// A filler splits the list into runs that are sorted apart and stays where it is: "c, a, -, d, b"
// becomes "a, c, -, b, d". In "b, -, a" each run has a single tag, so nothing moves. An empty list
// must come back empty.
TEST(TagMapSortRules, StableAndNeverAcrossAFiller) {
    struct Case {
        QStringList in, out;
    };
    for (const Case& c : {Case{{"b", "A", "c"}, {"A", "b", "c"}},
                          Case{{"b", "-", "a"}, {"b", "-", "a"}},
                          Case{{"c", "a", "-", "d", "b"}, {"a", "c", "-", "b", "d"}},
                          Case{{"(x)", "-", "a"}, {"(x)", "-", "a"}},
                          Case{{"one"}, {"one"}},
                          Case{{}, {}}}) {
        SCOPED_TRACE(c.in.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(Sorted(c.in), c.out);
    }
    // Equal keys keep their order.
    const QStringList same{"B", "a", "b"};
    const int n = 3;
    const auto order = tag_rules::Sort_order(
        n, [](int) { return false; },
        [&](int a, int b) { return same[a - 1].compare(same[b - 1], Qt::CaseInsensitive) < 0; });
    // "a" is tag 2 and comes first. "B" and "b" are equal without case, so tag 1 stays ahead of
    // tag 3.
    EXPECT_EQ((std::vector<int>{order[1], order[2], order[3]}), (std::vector<int>{2, 1, 3}));
}

// The answer is in seconds, with a comma or a point, and the result in milliseconds: "2,5" gives
// 2500. The largest accepted value is 32767 ms. "0.0001" is positive but only a tenth of a
// millisecond, less than the one millisecond needed, so it is refused like zero.
TEST(TagMapFrequency, AnswersInsideTheTimersRange) {
    struct Case {
        QString answer;
        bool ok;
        int ms;
    };
    for (const Case& c : {Case{"2,5", true, 2500}, Case{"0.001", true, 1}, Case{"32.767", true, 32767},
                          Case{"0", false, 0}, Case{"-1", false, 0}, Case{"40", false, 0}, Case{"abc", false, 0},
                          Case{"0.0001", false, 0}}) {
        SCOPED_TRACE(c.answer.toStdString());
        int ms = 0;
        EXPECT_EQ(tag_rules::Frequency_answer(c.answer, ms), c.ok);
        if (c.ok) { EXPECT_EQ(ms, c.ms); }
    }
}

TEST(TagMapAutoRules, NextTagWrapsAndPassesFillers) {
    auto none = [](int) { return false; };
    // After tag 3 of 3 the search goes round to 1. In the next case tags 2 and 3 are fillers, so
    // it goes from 1 to 4. When every tag is a filler the search has to end all the same, or the
    // timer's step would never return.
    EXPECT_EQ(tag_rules::Next_auto_tag(false, 3, 3, 0, none), 1);
    EXPECT_EQ(tag_rules::Next_auto_tag(false, 1, 4, 0, [](int i) { return i == 2 || i == 3; }), 4);
    EXPECT_EQ(tag_rules::Next_auto_tag(false, 2, 3, 0, [](int) { return true; }), 3);  // all fillers: stops
    // A random step takes the draw over all the tags: 0.99 * 4 = 3.96, cut to 3, plus one is tag
    // 4.
    EXPECT_EQ(tag_rules::Next_auto_tag(true, 1, 4, 0.99, none), 4);
    // When both numbers are the same tag, its neighbour is taken, so 2 and 2 give 3. Otherwise the
    // first number is kept, so 1 and 3 give 1.
    EXPECT_EQ(tag_rules::Second_random_tag(2, 2, 3, none), 3);
    EXPECT_EQ(tag_rules::Second_random_tag(1, 3, 3, none), 1);
}

class TagMapSelection : public TagMapTest {};

TEST_F(TagMapSelection, SortsStoreTheirPositions) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "b", .seq = "001", .dateExpiry = "2026-05-05 00:00:00"},
                {.collection = "Agenda", .cat = "Work", .title = "a", .seq = "002"},
                {.collection = "Agenda", .cat = "Work", .title = "c", .seq = "003", .dateExpiry = "2026-05-01 00:00:00"},
                {.collection = "Agenda", .cat = "Work", .title = "d", .seq = "004", .dateExpiry = "2026-04-01 00:00:00"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    // An undated tag keeps its place; the dated ones after it sort among themselves.
    w->m_sort_by_date->trigger();
    // The undated "a" divides the list as a filler would: "b" stays before it despite its later
    // date, and only "c" and "d" change places.
    EXPECT_EQ(Titles(w).mid(0, 4), (QStringList{"05/05/2026 - b", "a", "01/04/2026 - d", "01/05/2026 - c"}));
    // The new order is written to the database: "d" moves from 004 to 003.
    EXPECT_EQ(Scalar(QStringLiteral("select seq from repos where item_title='d'")).toString(), QStringLiteral("003"));
    // The alphabetical sort compares the captions as shown, dates in front included.
    w->m_sort->trigger();
    // Digits sort before letters, so "a" goes last and no longer divides the list. The dates are
    // compared as text with the day in front, which agrees with the calendar here but need not for
    // other dates.
    EXPECT_EQ(Titles(w).mid(0, 4), (QStringList{"01/04/2026 - d", "01/05/2026 - c", "05/05/2026 - b", "a"}));
    EXPECT_EQ(Scalar(QStringLiteral("select seq from repos where item_title='d'")).toString(), QStringLiteral("001"));
}

TEST_F(TagMapSelection, AutomaticSelectionWaitsEightSecondsAfterAPress) {
    Open_store(Items("Agenda", "Work", 3));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    w->SetFocus();
    world.clock->advanceMs(1000);
    Press(w, 3);
    ASSERT_EQ(w->idx(), 3);
    // Switching on steps at once, even right after a press.
    w->m_auto->trigger();
    // The switch is stored per map, as "-1" for on and "0" for off.
    EXPECT_EQ(Param(QStringLiteral("Agenda: Work"), QStringLiteral("#autom")), QStringLiteral("-1"));
    EXPECT_EQ(w->idx(), 1);  // after the last tag comes the first
    world.clock->advanceMs(1000);
    Press(w, 2);
    // The clock is moved by hand and the timer's handler called directly, so no real time passes.
    // At 7000 ms after the press the tick does nothing; the further 1000 ms reach the limit of
    // 8000 exactly, and that already allows the step.
    world.clock->advanceMs(7000);
    w->timer_autom_Timer();
    EXPECT_EQ(w->idx(), 2);
    world.clock->advanceMs(1000);
    w->timer_autom_Timer();
    EXPECT_EQ(w->idx(), 3);
    EXPECT_TRUE(w->m_change_frequency->text().startsWith(QStringLiteral("&Frequency of auto-selection (now ")));

    // Opening "Operations on selected tag" switches it off.
    emit w->m_operations_on_selected_item->aboutToShow();
    EXPECT_EQ(Param(QStringLiteral("Agenda: Work"), QStringLiteral("#autom")), QStringLiteral("0"));
    // Ten seconds are past the idle limit, so only the switched-off state can keep the selection
    // in place.
    world.clock->advanceMs(10000);
    w->timer_autom_Timer();
    EXPECT_EQ(w->idx(), 3);
}

TEST_F(TagMapSelection, DoubleRandomKeepsThePreviousTagHighlighted) {
    Open_store(Items("Agenda", "Work", 4));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    w->SetFocus();
    w->m_random->trigger();
    w->m_double_random_selection->trigger();
    EXPECT_EQ(Param(QStringLiteral("Agenda: Work"), QStringLiteral("#randomico")), QStringLiteral("-1"));
    EXPECT_EQ(Param(QStringLiteral("Agenda: Work"), QStringLiteral("#double_random")), QStringLiteral("-1"));
    // This must be read before the trigger, because switching on makes the first step at once.
    const int before = w->idx();
    w->m_auto->trigger();
    // The tag current before the step stays highlighted beside the new one
    // (its neighbour when the step chose it again).
    const int second = before != w->idx() ? before : before % 4 + 1;
    // With 4 tags the neighbour of tag 4 is 4 % 4 + 1 = 1. The random step may choose any tag, so
    // the test derives the expected second tag from the outcome instead of fixing the draw.
    EXPECT_NE(second, w->idx());
    EXPECT_TRUE(Highlighted(w).contains(second));
    EXPECT_TRUE(w->timer_autom->enabled());
}

TEST_F(TagMapSelection, FrequencyPromptAsksAgainOnAWrongAnswer) {
    Open_store(Items("Agenda", "Work", 2));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    // The replies are queued in the order the dialogs appear: 40 seconds is over the limit, the
    // message is confirmed, and the prompt then opens again for the second answer.
    world.dialogs->answerInput(QStringLiteral("40"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerInput(QStringLiteral("2,5"));
    w->m_change_frequency->trigger();
    EXPECT_EQ(world.dialogs->messages(), QStringList{"Wrong input"});
    // The interval is stored in milliseconds, while the menu shows seconds with a point even
    // though a comma was typed.
    EXPECT_EQ(Param(QStringLiteral("Agenda: Work"), QStringLiteral("#intervallo")), QStringLiteral("2500"));
    EXPECT_EQ(w->m_change_frequency->text(), QStringLiteral("&Frequency of auto-selection (now 2.5)"));
}

TEST_F(TagMapSelection, NoStepWhileAnotherKindOfViewIsActive) {
    Open_store(Items("Agenda", "Work", 3));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    w->SetFocus();
    w->m_auto->trigger();
    // Read after the trigger, since switching on has already moved the selection once.
    const int before = w->idx();
    // Another view (a table, the calendar) becomes the active window.
    QMdiSubWindow* other = Main_window()->client->addSubWindow(new QWidget);
    other->show();
    Main_window()->client->setActiveSubWindow(other);
    // Twenty seconds are well past the idle limit, so the tick is held back by the other active
    // window alone.
    world.clock->advanceMs(20000);
    w->timer_autom_Timer();
    EXPECT_EQ(w->idx(), before);
    // Once the map is active again the next tick steps without any more time passing. The switch
    // therefore stayed on while the other view was in front.
    w->SetFocus();
    w->timer_autom_Timer();
    EXPECT_NE(w->idx(), before);
    other->close();
}
