// The calendar's commands driven as a user drives them: set done, expiry to
// today (one item, a list, F9), find, recurrence entries, lookup lists, drops
// on lists, strip and items, the print report, and the popup menu's entries
// on the line pressed to open it.
#include <QFile>
#include <QListWidget>
#include <string>
#include <utility>
#include <vector>

#include "calendar/print_window.h"
#include "frame/item_export.h"
#include "platform/guard.h"
#include "platform/twips.h"
#include "startup/hooks.h"
#include "tests/calendar/calendar_world.h"

namespace calendar_test {
namespace {

// A table window that remembers the item it was asked to show.
class RecordingTable : public View {
public:
    ViewKind kind() const override { return ViewKind::Table; }
    void Load() override {
        loaded_slot = GLB_collection_idx;
        loaded_target = GLB_target_item_nr;
    }
    void Unload() override {}
    static inline int loaded_slot = 0;
    static inline qint64 loaded_target = 0;
};

// An editor window that remembers what it was opened on.
class RecordingEditor : public View {
public:
    ViewKind kind() const override { return ViewKind::Editor; }
    void Load() override { opened.push_back({GLB_edit_item_nr, GLB_edit_as_sticky}); }
    void Unload() override {}
    bool performs(ViewAction a) const override { return a == ViewAction::Refresh; }
    void run_action(ViewAction) override {}
    static inline std::vector<std::pair<qint64, bool>> opened;
};

class CommandsTest : public CalendarTest {
protected:
    QVariant Field(const QString& title, const QString& field) {
        return Scalar(QStringLiteral("select ") + field + QStringLiteral(" from repos where item_title=?"), {title});
    }
    QAction* Action(f_calendar* w, const char* name) {
        return w->findChild<QAction*>(QString::fromLatin1(name));
    }
    // Makes the item current through the day list of its day.
    void Select(f_calendar* w, const QString& title) {
        const QDateTime d = Field(title, QStringLiteral("date_expiry")).toDateTime();
        w->Strip_click(static_cast<int>(At(4).date().daysTo(d.date())) + 1);
        for (int i = 0; i < w->List_calendar->count(); ++i)
            if (Calendar_line_item_nr(w->List_calendar->List(i)) == Item_nr_of(title)) Click_line(w->List_calendar, i);
        ASSERT_EQ(Current_item(w), Item_nr_of(title));
    }
};

TEST_F(CommandsTest, SetDoneMovesTheItemToTheJournal) {
    Open_store({{.collection = "Agenda", .cat = "Home", .title = "dentist", .itemId = "+7",
                 .dateExpiry = At(14, 9, 30), .dateRemind = At(13, 9, 30)}});
    Register_view_factory(ViewKind::Table, [] { return static_cast<View*>(new RecordingTable()); });
    f_calendar* w = Open();
    Select(w, QStringLiteral("dentist"));
    world.dialogs->answerMessage(platform::Answer::No);
    QTest::keyClick(w->List_calendar, Qt::Key_F8);
    EXPECT_EQ(Field(QStringLiteral("dentist"), QStringLiteral("collection")).toString(), QStringLiteral("Agenda"));
    world.dialogs->answerMessage(platform::Answer::Yes);
    w->b_done->click();
    ASSERT_EQ(world.dialogs->prompts.size(), 2u);
    EXPECT_EQ(world.dialogs->prompts[1].title, QStringLiteral("Deleting item"));
    EXPECT_EQ(world.dialogs->prompts[1].text,
              QStringLiteral("This will move the selected item to the Journal. Do you want to proceed?\r\n\r\n   \"dentist\""));
    EXPECT_EQ(Field(QStringLiteral("dentist"), QStringLiteral("collection")).toString(), GLB_coll_name[6]);
    EXPECT_EQ(Field(QStringLiteral("dentist"), QStringLiteral("cat")).toString(), QStringLiteral("Done"));
    EXPECT_EQ(Field(QStringLiteral("dentist"), QStringLiteral("date_ref")).toDateTime(), At(14));
    EXPECT_TRUE(Field(QStringLiteral("dentist"), QStringLiteral("date_expiry")).isNull());
    EXPECT_TRUE(Field(QStringLiteral("dentist"), QStringLiteral("date_remind")).isNull());
    EXPECT_EQ(Field(QStringLiteral("dentist"), QStringLiteral("item_id")).toString(), QStringLiteral("+7"));
    EXPECT_EQ(RecordingTable::loaded_slot, 6);
    EXPECT_EQ(RecordingTable::loaded_target, Item_nr_of(QStringLiteral("dentist")));
    EXPECT_EQ(w->List_calendar->count(), 0);
}

TEST_F(CommandsTest, ExpiryToTodayForOneItemAListAndTheExpired) {
    Open_store({
        {.collection = "Agenda", .cat = "Misc", .title = "late", .dateExpiry = At(1, 14, 30), .dateNotified = At(1)},
        {.collection = "Agenda", .cat = "Misc", .title = "fixed", .mark = "+fixed", .dateExpiry = At(2, 10, 0)},
        {.collection = "Agenda", .cat = "Misc", .title = "early", .dateExpiry = At(3, 8, 0), .dateNotified = At(3)},
        {.collection = "Agenda", .cat = "Misc", .title = "evening", .dateExpiry = At(2, 18, 0),
         .dateNotified = At(2)},
        {.collection = "Agenda", .cat = "Misc", .title = "next week", .dateExpiry = At(11, 11, 0)},
    });
    f_calendar* w = Open();
    // One item: the time stays, the reminder follows, date_notified is kept.
    Select(w, QStringLiteral("next week"));
    Action(w, "m_set_today_selected_item")->trigger();
    EXPECT_EQ(Field(QStringLiteral("next week"), QStringLiteral("date_expiry")).toDateTime(), At(4, 11, 0));
    EXPECT_EQ(Field(QStringLiteral("next week"), QStringLiteral("date_remind")).toDateTime(), At(4, 11, 0));
    // F9: every expired item but the "+" marked one; a moved date after now is told again.
    QTest::keyClick(w->list_expired, Qt::Key_F9);
    EXPECT_EQ(Field(QStringLiteral("late"), QStringLiteral("date_expiry")).toDateTime(), At(4, 14, 30));
    EXPECT_TRUE(Field(QStringLiteral("late"), QStringLiteral("date_notified")).isNull());
    EXPECT_EQ(Field(QStringLiteral("early"), QStringLiteral("date_expiry")).toDateTime(), At(4, 8, 0));
    EXPECT_EQ(Field(QStringLiteral("early"), QStringLiteral("date_notified")).toDateTime(), At(3));
    EXPECT_EQ(Field(QStringLiteral("evening"), QStringLiteral("date_expiry")).toDateTime(), At(4, 18, 0));
    EXPECT_EQ(Field(QStringLiteral("fixed"), QStringLiteral("date_expiry")).toDateTime(), At(2, 10, 0));
    // With the expired items gone the list is empty.
    GLB_db->execute(QStringLiteral("delete from repos where item_title in ('fixed', 'early')"));
    Refresh_all_views();
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(w->list_today, Qt::Key_F9);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("No items in list.")});
}

// On the day Rome's clocks go from 02:00 to 03:00 an item of 02:30 moved to
// today keeps a date: 03:30, the same time after the day's start. Nothing
// leaves the calendar for a date that cannot be written.
TEST_F(CommandsTest, ADateMovedOntoTheDayTheClocksGoForwardIsKept) {
    qputenv("TZ", "Europe/Rome");
    ::tzset();
    const QDateTime today(QDate(2026, 3, 29), QTime(9, 0));
    world.clock->current = today;
    Open_store({
        {.collection = "Agenda", .cat = "Misc", .title = "backup", .dateExpiry = today.addDays(-2).addSecs(-23400)},
        {.collection = "Agenda", .cat = "Misc", .title = "night job", .dateExpiry = today.addDays(-1).addSecs(-23400)},
    });
    ASSERT_EQ(Field(QStringLiteral("backup"), QStringLiteral("date_expiry")).toString(),
              QStringLiteral("2026-03-27 02:30:00"));
    f_calendar* w = Open();
    ASSERT_EQ(w->list_expired->count(), 2);
    // One item to today.
    w->list_expired->setCurrentRow(0);
    const QString first = Calendar_line_item_nr(w->list_expired->List(0)) == Item_nr_of(QStringLiteral("backup"))
                              ? QStringLiteral("backup") : QStringLiteral("night job");
    const QString second = first == QLatin1String("backup") ? QStringLiteral("night job") : QStringLiteral("backup");
    ASSERT_EQ(Current_item(w), Item_nr_of(first));
    Action(w, "m_set_today_selected_item")->trigger();
    EXPECT_EQ(Field(first, QStringLiteral("date_expiry")).toString(), QStringLiteral("2026-03-29 03:30:00"));
    EXPECT_EQ(Field(first, QStringLiteral("date_remind")).toString(), QStringLiteral("2026-03-29 03:30:00"));
    // The other dragged onto today's list.
    Drag_line(w->list_expired, Item_nr_of(second), w->list_today->viewport());
    EXPECT_EQ(Field(second, QStringLiteral("date_expiry")).toString(), QStringLiteral("2026-03-29 03:30:00"));
    EXPECT_EQ(w->list_today->count(), 2);
    EXPECT_EQ(w->list_expired->count(), 2);  // 03:30 has passed at 09:00
}

// A stored time the clocks skip in this zone (the file was written in
// another one) is read as the moment it stands for; saving the item keeps
// its date instead of writing none.
TEST_F(CommandsTest, AStoredTimeTheClocksSkipIsReadAndKept) {
    qputenv("TZ", "Europe/Rome");
    ::tzset();
    world.clock->current = QDateTime(QDate(2026, 3, 29), QTime(1, 0));
    Open_store({{.collection = "Agenda", .cat = "Misc", .title = "backup",
                 .dateExpiry = QStringLiteral("2026-03-29 02:30:00")}});
    f_calendar* w = Open();
    ASSERT_EQ(Lines(w->list_today), QStringList{QStringLiteral("03:30 backup")});
    Click_line(w->list_today, 0);
    ASSERT_EQ(Current_item(w), Item_nr_of(QStringLiteral("backup")));
    w->b_edit->click();
    w->t_item_title->setText(QStringLiteral("backup checked"));
    w->b_save->click();
    EXPECT_TRUE(world.dialogs->prompts.empty());
    EXPECT_EQ(Field(QStringLiteral("backup checked"), QStringLiteral("date_expiry")).toString(),
              QStringLiteral("2026-03-29 03:30:00"));
}

TEST_F(CommandsTest, ExpiryToTodayOfAListMovesAllOrNone) {
    Open_store({
        {.collection = "Agenda", .cat = "Misc", .title = "late", .dateExpiry = At(1, 14, 30), .dateNotified = At(1)},
        {.collection = "Agenda", .cat = "Misc", .title = "evening", .dateExpiry = At(2, 18, 0),
         .dateNotified = At(2)},
    });
    f_calendar* w = Open();
    // The disk refuses the second item's dates: the first keeps its own too.
    GLB_db->execute(QStringLiteral("create trigger refuse before update of date_expiry on repos when "
                                   "new.item_title='evening' begin select raise(abort, 'disk full'); end"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(w->list_expired, Qt::Key_F9);
    ASSERT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_TRUE(world.dialogs->messages().first().contains(QStringLiteral("disk full")));
    EXPECT_EQ(Field(QStringLiteral("late"), QStringLiteral("date_expiry")).toDateTime(), At(1, 14, 30));
    EXPECT_EQ(Field(QStringLiteral("late"), QStringLiteral("date_notified")).toDateTime(), At(1));
    EXPECT_EQ(Field(QStringLiteral("evening"), QStringLiteral("date_expiry")).toDateTime(), At(2, 18, 0));
    EXPECT_EQ(w->list_expired->count(), 2);
}

// Thousands of expired items take seconds to move: the busy pointer shows
// meanwhile, as it does while an item is saved or a range printed.
TEST_F(CommandsTest, ExpiryToTodayOfAListShowsTheBusyPointer) {
    Open_store({
        {.collection = "Agenda", .cat = "Misc", .title = "late", .dateExpiry = At(1, 14, 30), .dateNotified = At(1)},
        {.collection = "Agenda", .cat = "Misc", .title = "evening", .dateExpiry = At(2, 18, 0), .dateNotified = At(2)},
    });
    f_calendar* w = Open();
    static std::vector<bool> busy;
    busy.clear();
    const platform::BusyCursorHandler before = platform::setBusyCursorHandler([](bool on) { busy.push_back(on); });
    QTest::keyClick(w->list_expired, Qt::Key_F9);
    platform::setBusyCursorHandler(before);
    EXPECT_EQ(Field(QStringLiteral("late"), QStringLiteral("date_expiry")).toDateTime(), At(4, 14, 30));
    EXPECT_EQ(Field(QStringLiteral("evening"), QStringLiteral("date_expiry")).toDateTime(), At(4, 18, 0));
    ASSERT_FALSE(busy.empty());
    EXPECT_TRUE(busy.front());
    EXPECT_FALSE(busy.back());
}

TEST_F(CommandsTest, FindWalksTheMatchesInOrderAndStartsAgain) {
    Open_store({
        {.collection = "Agenda", .cat = "Misc", .title = "Dentist 17", .dateExpiry = At(17, 9, 0)},
        {.collection = "Agenda", .cat = "Misc", .title = "dentist 3", .dateExpiry = At(3 + 7, 9, 0)},
        {.collection = "Agenda", .cat = "Misc", .title = "dentist am", .dateExpiry = At(12, 9, 0)},
        {.collection = "Agenda", .cat = "Misc", .title = "dentist pm", .dateExpiry = At(12, 9, 0)},
        {.collection = "Agenda", .cat = "Misc", .title = "other", .dateExpiry = At(5, 9, 0)},
    });
    f_calendar* w = Open();
    const QStringList expected{"dentist 3", "dentist am", "dentist pm", "Dentist 17", "dentist 3"};
    for (const QString& title : expected) {
        world.dialogs->answerInput(QStringLiteral("DENTIST"));
        QTest::keyClick(w->List_calendar, Qt::Key_F3);
        EXPECT_EQ(w->t_item_title->text(), title);
        EXPECT_EQ(w->monthview->selectedDate(), Field(title, QStringLiteral("date_expiry")).toDateTime().date());
    }
    EXPECT_EQ(world.dialogs->prompts.back().title, QStringLiteral("Find calendar item"));
    EXPECT_EQ(world.dialogs->prompts.back().defaultValue, QStringLiteral("DENTIST"));
    world.dialogs->answerInput(QStringLiteral("nowhere"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->b_find->click();
    EXPECT_EQ(world.dialogs->messages().back(), QStringLiteral("String not found"));
    // An empty answer does nothing.
    world.dialogs->answerInput(QString());
    w->b_find->click();
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("dentist 3"));
}

TEST_F(CommandsTest, RecurrenceEntries) {
    Open_store({
        {.collection = "Agenda", .cat = "Misc", .title = "gym", .dateExpiry = At(6, 18, 0)},
        {.collection = "Agenda", .cat = "Misc", .title = "coded", .itemId = "ABC", .dateExpiry = At(7, 18, 0)},
        {.collection = "Agenda", .cat = "Misc", .title = "past", .dateExpiry = At(2, 18, 0)},
    });
    f_calendar* w = Open();
    Select(w, QStringLiteral("gym"));
    Action(w, "m_recurrence_1_mont")->trigger();
    EXPECT_EQ(Field(QStringLiteral("gym"), QStringLiteral("item_id")).toString(), QStringLiteral("+M"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Action(w, "m_recurrence_1_mont")->trigger();
    EXPECT_EQ(world.dialogs->messages().back(), QStringLiteral("No change"));
    // n days: 0 and a word ask again, 2.5 is stored as typed.
    for (const char* a : {"0", "abc", "2.5"}) world.dialogs->answerInput(QString::fromLatin1(a));
    Action(w, "m_recurrnce_n_days")->trigger();
    EXPECT_EQ(Field(QStringLiteral("gym"), QStringLiteral("item_id")).toString(), QStringLiteral("+2.5"));
    Action(w, "m_remove_recurrence")->trigger();
    EXPECT_EQ(Field(QStringLiteral("gym"), QStringLiteral("item_id")).toString(), QString());
    // Another value of item_id is replaced only after a question.
    Select(w, QStringLiteral("coded"));
    world.dialogs->answerMessage(platform::Answer::Cancel);
    Action(w, "m_recurrence_1_week")->trigger();
    EXPECT_EQ(Field(QStringLiteral("coded"), QStringLiteral("item_id")).toString(), QStringLiteral("ABC"));
    EXPECT_EQ(world.dialogs->prompts.back().title, QStringLiteral("Setting item recurrence"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Action(w, "m_recurrence_1_week")->trigger();
    EXPECT_EQ(Field(QStringLiteral("coded"), QStringLiteral("item_id")).toString(), QStringLiteral("+7"));
    // An expired item gets none.
    Select(w, QStringLiteral("past"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Action(w, "m_recurrence_1_day")->trigger();
    EXPECT_EQ(world.dialogs->messages().back(), QStringLiteral("Recurrence cannot be set on expired items."));
    EXPECT_TRUE(Field(QStringLiteral("past"), QStringLiteral("item_id")).toString().isEmpty());
}

// Where numbers are written with a decimal comma, "n days" takes the number
// as the user writes it there, and stores the code with a point, as every
// machine reads it; the series then moves on by that step.
TEST_F(CommandsTest, NDaysTakesTheNumberWithTheLocalesDecimalComma) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Open_store({{.collection = "Agenda", .cat = "Misc", .title = "gym", .dateExpiry = At(6, 18, 0)}});
    f_calendar* w = Open();
    Select(w, QStringLiteral("gym"));
    world.dialogs->answerInput(QStringLiteral("2,5"));
    Action(w, "m_recurrnce_n_days")->trigger();
    EXPECT_TRUE(world.dialogs->allAnswered());
    EXPECT_EQ(world.dialogs->prompts.size(), 1u);
    EXPECT_EQ(Field(QStringLiteral("gym"), QStringLiteral("item_id")).toString(), QStringLiteral("+2.5"));
    world.clock->current = At(6, 18, 1);
    bool open_calendar = false;
    world.dialogs->answerMessage(platform::Answer::Ok);
    Check_expired_items(open_calendar);
    EXPECT_EQ(Scalar(QStringLiteral("select date_expiry from repos where item_id='+2.5'")).toString(),
              QStringLiteral("2026-03-09 06:00:00"));
}

// A filter is typed key by key: each key filters the lists at once, and the
// next key goes on into the filter field instead of into a list.
TEST_F(CommandsTest, AFilterIsTypedWholeWhileTheListsFollowEachKey) {
    Open_store({
        {.collection = "Agenda", .cat = "Work", .title = "report", .mark = "urgent", .dateExpiry = At(4, 14, 0)},
        {.collection = "Agenda", .cat = "Wishes", .title = "wish", .mark = "later", .dateExpiry = At(4, 15, 0)},
        {.collection = "Agenda", .cat = "Home", .title = "rent", .mark = "urgent", .dateExpiry = At(4, 16, 0)},
    });
    f_calendar* w = Open();
    ASSERT_EQ(w->list_today->count(), 3);
    ASSERT_TRUE(w->list_today->hasFocus() || w->List_calendar->hasFocus());
    auto type = [](const QString& text) {
        for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    };
    struct Case {
        QLineEdit* field;
        const char* typed;
        int listed;
    };
    const Case cases[] = {{w->t_cat_filter, "Work", 1}, {w->t_mark_filter, "not urgent", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QTest::mouseClick(c.field, Qt::LeftButton);
        ASSERT_TRUE(c.field->hasFocus());
        type(QString::fromLatin1(c.typed));
        EXPECT_EQ(c.field->text(), QString::fromLatin1(c.typed));
        EXPECT_TRUE(c.field->hasFocus());
        EXPECT_EQ(w->list_today->count(), c.listed);
    }
    // The lines shown are the filtered ones: "report" is the only Work item.
    QTest::mouseClick(w->t_mark_filter, Qt::LeftButton);
    w->t_mark_filter->clear();
    EXPECT_EQ(Lines(w->list_today), QStringList{QStringLiteral("14:00 [urgent] report")});
}

TEST_F(CommandsTest, LookupListsOfferMarksAndCategoriesInUse) {
    Open_store({
        {.collection = "Agenda", .cat = "Work", .title = "a", .mark = "urgent", .dateExpiry = At(6, 9, 0)},
        {.collection = "Agenda", .cat = "Home", .title = "b", .mark = "2", .dateExpiry = At(7, 9, 0)},
        {.collection = "Agenda", .cat = "----", .title = "c", .mark = "   ", .dateExpiry = At(8, 9, 0)},
        {.collection = "Agenda", .cat = "Undated", .title = "d", .mark = "undated"},
    });
    f_calendar* w = Open();
    auto entries = [&] {
        QStringList out;
        for (int i = 0; i < w->List1->count(); ++i) out << w->List1->item(i)->text();
        return out;
    };
    w->look_mark_filter->click();
    ASSERT_TRUE(w->List1->isVisible());
    EXPECT_EQ(entries(), (QStringList{"   (exit)", "   (clear)", "1", "2", "3", "NOT 3", "urgent", "NOT urgent"}));
    EXPECT_EQ(w->List1->currentRow(), 0);
    // Choosing a mark filter filters the lists at once: the mark, then its
    // negation ("a" is the urgent item on the 6th, "b" on the 7th).
    w->List1->setCurrentRow(6);
    EXPECT_EQ(w->t_mark_filter->text(), QStringLiteral("urgent"));
    w->Strip_click(3);
    EXPECT_EQ(Lines(w->List_calendar).size(), 1);
    w->look_mark_filter->click();
    w->List1->setCurrentRow(7);
    EXPECT_EQ(w->t_mark_filter->text(), QStringLiteral("NOT urgent"));
    EXPECT_EQ(Lines(w->List_calendar).size(), 0);
    w->Strip_click(4);
    EXPECT_EQ(Lines(w->List_calendar).size(), 1);
    w->t_mark_filter->clear();
    // Another look button first closes the open list.
    w->look_mark_filter->click();
    w->look_cat->click();
    EXPECT_FALSE(w->List1->isVisible());
    w->look_cat->click();
    EXPECT_EQ(entries(), (QStringList{"   (exit)", "   (clear)", "----", "Home", "Work"}));
    // One press of the down arrow chooses "(clear)"; "----" leaves the field.
    Select(w, QStringLiteral("a"));
    w->look_cat->click();
    QTest::keyClick(w->List1, Qt::Key_Down);
    EXPECT_FALSE(w->List1->isVisible());
    EXPECT_EQ(w->t_cat->text(), QString());
    EXPECT_TRUE(w->b_save->isEnabled());
}

TEST_F(CommandsTest, DropsOnListsStripAndItems) {
    Open_store({
        {.collection = "Agenda", .cat = "Misc", .title = "moved", .dateExpiry = At(5, 14, 30), .dateRemind = At(5, 9),
         .dateNotified = At(1)},
        {.collection = "Agenda", .cat = "Misc", .title = "reminder only", .dateRemind = At(4, 7, 0)},
        {.collection = "Agenda", .cat = "Misc", .title = "first", .mark = "1", .seq = "001", .dateExpiry = At(9, 10)},
        {.collection = "Agenda", .cat = "Misc", .title = "second", .mark = "1", .seq = "002", .dateExpiry = At(9, 10)},
        {.collection = "Agenda", .cat = "Misc", .title = "plain", .dateExpiry = At(9, 12)},
    });
    f_calendar* w = Open();
    // A calendar item dropped on the today list moves to today at its own time.
    w->Strip_click(2);
    Drag_line(w->List_calendar, Item_nr_of(QStringLiteral("moved")), w->list_today->viewport());
    EXPECT_EQ(Field(QStringLiteral("moved"), QStringLiteral("date_expiry")).toDateTime(), At(4, 14, 30));
    EXPECT_EQ(Field(QStringLiteral("moved"), QStringLiteral("date_remind")).toDateTime(), At(4, 14, 30));
    EXPECT_TRUE(Field(QStringLiteral("moved"), QStringLiteral("date_notified")).isNull());
    EXPECT_EQ(GLB_drag_view_item_nr, 0);
    // A reminder alone dropped on strip label 3: the day after tomorrow at midnight.
    Drag_line(w->list_expired, Item_nr_of(QStringLiteral("reminder only")), w->Lab_day[3]);
    EXPECT_EQ(Field(QStringLiteral("reminder only"), QStringLiteral("date_expiry")).toDateTime(), At(6));
    // A tag map's item on the day list: the day chosen in the month view.
    w->Strip_click(6);
    GLB_drag_item_nr = Item_nr_of(QStringLiteral("reminder only"));
    EXPECT_TRUE(Drop_on_calendar(w->List_calendar->viewport()->mapToGlobal(QPoint(2, 2))));
    EXPECT_EQ(Field(QStringLiteral("reminder only"), QStringLiteral("date_expiry")).toDateTime(), At(9));
    EXPECT_EQ(GLB_drag_item_nr, 0);
    // Same list: two items of the same expiry and mark swap without a question.
    ASSERT_EQ(w->monthview->selectedDate(), At(9).date());
    auto titles = [&] {
        QStringList out;
        for (int i = 0; i < w->List_calendar->count(); ++i) out << w->List_calendar->List(i).left(40).trimmed();
        return out;
    };
    const int second_row = 2;  // reminder only (00:00), first, second, plain
    ASSERT_TRUE(titles()[second_row].endsWith(QStringLiteral("second")));
    const QRect first_line = w->List_calendar->visualItemRect(w->List_calendar->item(1));
    Drag_line(w->List_calendar, Item_nr_of(QStringLiteral("second")), w->List_calendar->viewport(), first_line.center());
    EXPECT_TRUE(world.dialogs->prompts.empty());
    EXPECT_TRUE(titles()[1].endsWith(QStringLiteral("second")));
    EXPECT_TRUE(titles()[2].endsWith(QStringLiteral("first")));
    // Onto an item of another mark and time: both offers; No keeps them.
    world.dialogs->answerMessage(platform::Answer::Yes);
    world.dialogs->answerMessage(platform::Answer::No);
    Drag_line(w->List_calendar, Item_nr_of(QStringLiteral("plain")), w->List_calendar->viewport(), first_line.center());
    ASSERT_EQ(world.dialogs->prompts.size(), 2u);
    EXPECT_EQ(world.dialogs->prompts[0].title, QStringLiteral("Changing the 'mark' field"));
    EXPECT_EQ(world.dialogs->prompts[0].text, QStringLiteral("Do you want to change the 'mark' field from empty to '1'?"));
    EXPECT_EQ(world.dialogs->prompts[1].title, QStringLiteral("Changing the expiration time"));
    EXPECT_TRUE(world.dialogs->prompts[1].text.startsWith(QStringLiteral("Do you want to change the expiration time from '")));
    EXPECT_EQ(Field(QStringLiteral("plain"), QStringLiteral("mark")).toString(), QStringLiteral("1"));
    EXPECT_EQ(Field(QStringLiteral("plain"), QStringLiteral("date_expiry")).toDateTime(), At(9, 12));
    // Positions were renumbered only among that day's items of the mark.
    EXPECT_EQ(Field(QStringLiteral("moved"), QStringLiteral("seq")).toString(), QString());
}

// Dialogs that run a look at the disk when a question comes up, and can fail
// there as a dying program would.
class WatchingDialogs : public testsupport::FakeDialogs {
public:
    std::function<void()> on_question;
    bool fail = false;
    platform::Answer message(const platform::MessageBox& box) override {
        if (on_question && box.buttons == platform::Buttons::YesNo) on_question();
        if (fail) {
            fail = false;
            throw platform::Error(7, QStringLiteral("Out of memory"));
        }
        return FakeDialogs::message(box);
    }
};

TEST_F(CommandsTest, ADropOnAnItemAsksFirstThenWritesOnce) {
    Open_store({
        {.collection = "Agenda", .cat = "Misc", .title = "A", .seq = "001", .dateExpiry = At(9, 10)},
        {.collection = "Agenda", .cat = "Misc", .title = "B", .seq = "002", .dateExpiry = At(9, 10)},
        {.collection = "Agenda", .cat = "Misc", .title = "C", .seq = "003", .dateExpiry = At(9, 11)},
    });
    auto dialogs = std::make_shared<WatchingDialogs>();
    platform::services().dialogs = dialogs;
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    w->Strip_click(6);
    ASSERT_EQ(Lines(w->List_calendar).size(), 3);
    // What the disk holds, as another program (or the next start) reads it.
    auto on_disk = [&] {
        auto db = platform::Database::open(db_path);
        auto rs = db->openRecordset(QStringLiteral("select item_title, seq, date_expiry from repos order by item_title"));
        QStringList out;
        for (; !rs->eof(); rs->moveNext())
            out << rs->text(QStringLiteral("item_title")) + QLatin1Char(' ') + rs->text(QStringLiteral("seq")) +
                       QLatin1Char(' ') + rs->dateTime(QStringLiteral("date_expiry")).toString(QStringLiteral("HH:mm"));
        return out;
    };
    const QStringList before = {"A 001 10:00", "B 002 10:00", "C 003 11:00"};
    QStringList seen;
    dialogs->on_question = [&] { seen = on_disk(); };
    const QRect first_line = w->List_calendar->visualItemRect(w->List_calendar->item(0));
    // True when the drop ended without the common error message.
    auto drop_c_on_a = [&] {
        const qsizetype shown = dialogs->messages().size();
        Drag_line(w->List_calendar, Item_nr_of(QStringLiteral("C")), w->List_calendar->viewport(), first_line.center());
        for (qsizetype i = shown; i < dialogs->messages().size(); ++i)
            if (dialogs->messages()[i].startsWith(QStringLiteral("Error "))) return false;
        return true;
    };
    // The program fails while the expiry question is on screen: nothing was written.
    dialogs->fail = true;
    dialogs->answerMessage(platform::Answer::Ok);  // the error's message
    EXPECT_FALSE(drop_c_on_a());
    EXPECT_TRUE(dialogs->messages().last().contains(QStringLiteral("Out of memory")));
    EXPECT_EQ(seen, before);
    EXPECT_EQ(on_disk(), before);
    // No: the place alone is written, the others renumbered around it.
    dialogs->answerMessage(platform::Answer::No);
    seen.clear();
    EXPECT_TRUE(drop_c_on_a());
    EXPECT_EQ(seen, before);
    EXPECT_EQ(on_disk(), (QStringList{"A 002 10:00", "B 003 10:00", "C 001 11:00"}));
    // Yes: place and expiry in the same write; C now comes first on the list.
    GLB_db->execute(QStringLiteral("update repos set seq='00' || item_nr"));
    dialogs->answerMessage(platform::Answer::Yes);
    EXPECT_TRUE(drop_c_on_a());
    EXPECT_EQ(on_disk(), (QStringList{"A 002 10:00", "B 003 10:00", "C 001 10:00"}));
    EXPECT_EQ(Calendar_line_item_nr(w->List_calendar->List(0)), Item_nr_of(QStringLiteral("C")));
    EXPECT_TRUE(dialogs->allAnswered());
    platform::services().dialogs = world.dialogs;
}

TEST_F(CommandsTest, DraggingALineWithTheMouseOntoTheStrip) {
    Open_store({{.collection = "Agenda", .cat = "Misc", .title = "call", .dateExpiry = At(4, 15, 0)}});
    f_calendar* w = Open();
    ASSERT_EQ(w->list_today->count(), 1);
    Drag_line(w->list_today, Item_nr_of(QStringLiteral("call")), w->Lab_day[3]);
    EXPECT_EQ(Field(QStringLiteral("call"), QStringLiteral("date_expiry")).toDateTime(), At(6, 15, 0));
    EXPECT_EQ(GLB_drag_view_item_nr, 0);
    // A plain click starts no drag.
    QTest::mouseClick(w->list_today->viewport(), Qt::LeftButton, Qt::NoModifier,
                      w->list_today->visualItemRect(w->list_today->item(0)).center());
    EXPECT_EQ(GLB_drag_view_item_nr, 0);
}

TEST_F(CommandsTest, ZoomSavesFirstAndOpensAnEditorOrAStickyNote) {
    Open_store({{.collection = "Agenda", .cat = "Misc", .title = "call", .dateExpiry = At(6, 15, 0)},
                {.collection = "Agenda", .cat = "Misc", .title = "next", .dateExpiry = At(6, 16, 0)}});
    Register_view_factory(ViewKind::Editor, [] { return static_cast<View*>(new RecordingEditor()); });
    RecordingEditor::opened.clear();
    f_calendar* w = Open();
    Select(w, QStringLiteral("call"));
    QTest::keyClicks(w->t_item_title, QStringLiteral(" mum"));
    ASSERT_TRUE(w->b_save->isEnabled());
    QTest::keyClick(w->List_calendar, Qt::Key_F10);
    EXPECT_EQ(Item_nr_of(QStringLiteral("call mum")), Current_item(w));
    ASSERT_EQ(RecordingEditor::opened.size(), 1u);
    EXPECT_EQ(RecordingEditor::opened[0], std::make_pair(Item_nr_of(QStringLiteral("call mum")), false));
    w->findChild<QAction*>(QStringLiteral("m_sticky_note"))->trigger();
    ASSERT_EQ(RecordingEditor::opened.size(), 2u);
    EXPECT_TRUE(RecordingEditor::opened[1].second);
    // Deleting selects the next line.
    Select(w, QStringLiteral("call mum"));
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::keyClick(w->List_calendar, Qt::Key_Delete);
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("next"));
}

TEST_F(CommandsTest, ANewItemIsPlacedBeforeTheItemThatWasCurrent) {
    Open_store({{.collection = "Agenda", .cat = "Misc", .title = "one", .mark = "1", .seq = "001", .dateExpiry = At(6)},
                {.collection = "Agenda", .cat = "Misc", .title = "two", .mark = "1", .seq = "002", .dateExpiry = At(6)}});
    f_calendar* w = Open();
    Select(w, QStringLiteral("two"));
    w->b_add->click();
    QTest::keyClicks(w->t_item_title, QStringLiteral("new"));
    w->t_mark->setText(QStringLiteral("1"));
    w->b_save->click();
    EXPECT_TRUE(world.dialogs->prompts.empty());
    // The new row counts a position of its own (first, with no position yet).
    EXPECT_EQ(Field(QStringLiteral("one"), QStringLiteral("seq")).toString(), QStringLiteral("002"));
    EXPECT_EQ(Field(QStringLiteral("new"), QStringLiteral("seq")).toString(), QStringLiteral("003"));
    EXPECT_EQ(Field(QStringLiteral("two"), QStringLiteral("seq")).toString(), QStringLiteral("004"));
    EXPECT_EQ(Lines(w->List_calendar),
              (QStringList{Date(At(6)) + " [1] one", Date(At(6)) + " [1] new", Date(At(6)) + " [1] two"}));
}

TEST_F(CommandsTest, PrintReportGoesToTheTextEditor) {
    Open_store({
        {.collection = "Agenda", .cat = "Work", .title = "report", .content = "first draft", .dateExpiry = At(5, 18, 0),
         .dateRemind = At(5, 9, 0)},
        {.collection = "Agenda", .cat = "Misc", .title = "outside", .dateExpiry = At(20, 9, 0)},
    });
    f_calendar* w = Open();
    Action(w, "m_print_calendar")->trigger();
    auto* p = dynamic_cast<f_print_calendar*>(Single_view(ViewKind::PrintCalendar));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Print calendar"));
    EXPECT_EQ(p->date_from->date(), At(4).date());
    p->date_to->setDate(At(6).date());
    p->b_print->click();
    ASSERT_FALSE(world.shell->calls.empty());
    const QString path = world.shell->calls.back().target;
    EXPECT_TRUE(path.endsWith(QStringLiteral(".txt")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral(" 09:00 (R) Work: report (expires ")));
    EXPECT_TRUE(text.contains(QStringLiteral(" 18:00 (E) Work: report\r\n       first draft\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("outside")));
    // Printing again writes a new file; Escape closes the window.
    p->b_print->click();
    EXPECT_NE(world.shell->calls.back().target, path);
    QTest::keyClick(p, Qt::Key_Escape);
    QTRY_COMPARE(Single_view(ViewKind::PrintCalendar), nullptr);
}

// Another program may have stored a text that is no date in a date field; as
// text it can sort inside the printed range. The report never prints a line
// without its date: such an item has no day in the range.
TEST_F(CommandsTest, APrintedRangeIsWrittenUnderTheBusyPointerAndLeavesOutDatesThatAreNoDates) {
    Open_store({
        {.collection = "Agenda", .cat = "Work", .title = "report", .dateExpiry = At(5, 18, 0)},
        {.collection = "Agenda", .cat = "Work", .title = "bad month", .dateExpiry = "2026-03-45 10:00:00"},
        {.collection = "Agenda", .cat = "Work", .title = "bad time", .dateExpiry = "2026-03-05 99:99:99"},
        {.collection = "Agenda", .cat = "Work", .title = "words after", .dateExpiry = "2026-03-05 at noon"},
        {.collection = "Agenda", .cat = "Work", .title = "bad reminder", .dateExpiry = At(20, 9, 0),
         .dateRemind = "2026-03-05 25:00:00"},
    });
    f_calendar* w = Open();
    Action(w, "m_print_calendar")->trigger();
    auto* p = dynamic_cast<f_print_calendar*>(Single_view(ViewKind::PrintCalendar));
    ASSERT_NE(p, nullptr);
    p->date_to->setDate(At(31).date());
    // The busy pointer shows while the range is written (years take seconds).
    static std::vector<bool> busy;
    busy.clear();
    const platform::BusyCursorHandler before = platform::setBusyCursorHandler([](bool on) { busy.push_back(on); });
    p->b_print->click();
    platform::setBusyCursorHandler(before);
    ASSERT_FALSE(busy.empty());
    EXPECT_TRUE(busy.front());
    EXPECT_FALSE(busy.back());
    ASSERT_FALSE(world.shell->calls.empty());
    QFile f(world.shell->calls.back().target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    lines.removeAll(QString());
    ASSERT_EQ(lines.size(), 3);  // the header, then one line per date of the range
    const QLocale l;
    EXPECT_EQ(lines[1], l.toString(At(5), QStringLiteral("MMM-dd")) + QStringLiteral(" 18:00 (E) Work: report"));
    EXPECT_EQ(lines[2], l.toString(At(20), QStringLiteral("MMM-dd")) + QStringLiteral(" 09:00 (E) Work: bad reminder"));
}

// Emoji and other characters outside the basic plane are two text units each;
// a content line cut at its width keeps each of them whole on one printed line.
TEST_F(CommandsTest, APrintedContentIsCutBetweenCharactersNotInsideThem) {
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString hebrew = QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
    // One letter first, so that the 70th unit is the first half of an emoji.
    const QString content = QStringLiteral("a") + smile.repeated(40) + hebrew + smile.repeated(3);
    Open_store({{.collection = "Agenda", .cat = "Misc", .title = "faces", .content = content,
                 .dateExpiry = At(5, 18, 0)}});
    f_calendar* w = Open();
    Action(w, "m_print_calendar")->trigger();
    auto* p = dynamic_cast<f_print_calendar*>(Single_view(ViewKind::PrintCalendar));
    ASSERT_NE(p, nullptr);
    p->date_to->setDate(At(6).date());
    p->b_print->click();
    ASSERT_FALSE(world.shell->calls.empty());
    QFile f(world.shell->calls.back().target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString text = QString::fromUtf8(bytes);
    EXPECT_EQ(text.toUtf8(), bytes) << "the report is not valid UTF-8";
    QStringList lines = text.split(QStringLiteral("\r\n"));
    const int at = static_cast<int>(lines.indexOf(QLocale().toString(At(5), QStringLiteral("MMM-dd")) +
                                                  QStringLiteral(" 18:00 (E) faces")));
    ASSERT_GE(at, 0) << text.toStdString();
    QString printed;
    for (int i = at + 1; i < lines.size() && lines[i].startsWith(QString(7, QLatin1Char(' '))); ++i) {
        const QString piece = lines[i].mid(7);
        EXPECT_LE(piece.size(), 70);
        ASSERT_FALSE(piece.isEmpty());
        EXPECT_FALSE(piece.back().isHighSurrogate()) << "line " << i << " ends inside a character";
        EXPECT_FALSE(piece.front().isLowSurrogate()) << "line " << i << " begins inside a character";
        printed += piece;
    }
    EXPECT_EQ(printed, content);
}

// ---- The popup menu on a line ----------------------------------------------------------------

// The way the user opens the popup menu on a line of the expired list.
enum class Opening { RightPress, ClickThenMenuKey };

// What an entry did when it acted on the pressed line's item "Old bill".
enum class Outcome {
    Moved,     // expires and is reminded today at its own time
    Deleted,   // after the question that names it, answered Yes
    Editor,    // opened in an editor window
    Sticky,    // opened as a sticky note
    Ran,       // its link was opened
    Refused,   // told that an expired item takes no recurrence
};

struct PopupCase {
    const char* entry;  // the menu entry (a submenu's entry is chosen through its submenu)
    Outcome outcome;
    Opening opening;
    bool refresh;  // another window writes while the menu is up: every view is refreshed
};

// The entries on the current item act on the line the menu was opened on,
// "Old bill" of the expired list, while today's list keeps the keyboard
// focus (the expired list passes it on when the user has not worked there
// yet) and held the item shown before: neither the focus coming back to it
// as the menu closes nor a refresh while the menu is up moves the entry
// onto "Today thing".
class PopupTest : public CommandsTest {
protected:
    void Open_bills(std::vector<ItemRow> more = {}) {
        more.push_back({.collection = "Agenda", .cat = "Misc", .title = "Old bill",
                        .content = "LINK=https://bills.example/old", .dateExpiry = At(1, 14, 30),
                        .dateRemind = At(1, 14, 30), .dateNotified = At(1, 14, 30)});
        more.push_back({.collection = "Agenda", .cat = "Misc", .title = "Today thing", .dateExpiry = At(4, 23, 59)});
        Open_store(more);
        Register_view_factory(ViewKind::Editor, [] { return static_cast<View*>(new RecordingEditor()); });
        RecordingEditor::opened.clear();
    }
    // Opens the menu on the line of "Old bill" as the user does.
    void Open_menu(f_calendar* w, Opening how) {
        const int row = w->list_expired->Lines()->Row_of_item(Item_nr_of(QStringLiteral("Old bill")));
        ASSERT_GE(row, 0);
        const QPoint at = w->list_expired->visualItemRect(w->list_expired->item(row)).center();
        if (how == Opening::RightPress) {
            QTest::mousePress(w->list_expired->viewport(), Qt::RightButton, Qt::NoModifier, at);
        } else {
            QTest::mouseClick(w->list_expired->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            ASSERT_TRUE(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
        }
        ASSERT_TRUE(w->m_popup->isVisible());
    }
    // Chooses the entry with the keyboard, as the menu closes on a choice.
    static void Choose(f_calendar* w, const char* name) {
        auto* action = w->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr);
        QMenu* menu = w->m_popup;
        if (!menu->actions().contains(action)) {
            menu->setActiveAction(w->m_set_recurrence->menuAction());
            QTest::keyClick(menu, Qt::Key_Right);
            menu = w->m_set_recurrence;
            ASSERT_TRUE(menu->isVisible());
        }
        ASSERT_TRUE(action->isEnabled());
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    }
};

class PopupEntryTest : public PopupTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(PopupEntryTest, ActsOnTheLinePressedWhateverRanWhileTheMenuWasUp) {
    const PopupCase c = GetParam();
    Open_bills();
    f_calendar* w = Open();
    ASSERT_EQ(w->t_item_title->text(), QStringLiteral("Today thing"));
    const qint64 old_bill = Item_nr_of(QStringLiteral("Old bill"));
    ASSERT_NO_FATAL_FAILURE(Open_menu(w, c.opening));
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("Old bill"));
    if (c.refresh) {
        Refresh_all_views();
        EXPECT_EQ(w->t_item_title->text(), QStringLiteral("Old bill"));
    }
    if (c.outcome == Outcome::Deleted) world.dialogs->answerMessage(platform::Answer::Yes);
    if (c.outcome == Outcome::Refused) world.dialogs->answerMessage(platform::Answer::Ok);
    ASSERT_NO_FATAL_FAILURE(Choose(w, c.entry));
    EXPECT_FALSE(w->m_popup->isVisible());
    EXPECT_TRUE(world.dialogs->allAnswered());
    switch (c.outcome) {
    case Outcome::Moved:
        EXPECT_EQ(Field(QStringLiteral("Old bill"), QStringLiteral("date_expiry")).toDateTime(), At(4, 14, 30));
        EXPECT_EQ(Field(QStringLiteral("Old bill"), QStringLiteral("date_remind")).toDateTime(), At(4, 14, 30));
        break;
    case Outcome::Deleted:
        ASSERT_FALSE(world.dialogs->prompts.empty());
        EXPECT_EQ(world.dialogs->prompts.back().text,
                  QStringLiteral("Do you really want to delete this item?\n\n   \"Old bill\""));
        EXPECT_EQ(Item_nr_of(QStringLiteral("Old bill")), 0);
        break;
    case Outcome::Editor:
    case Outcome::Sticky:
        ASSERT_EQ(RecordingEditor::opened.size(), 1u);
        EXPECT_EQ(RecordingEditor::opened[0], std::make_pair(old_bill, c.outcome == Outcome::Sticky));
        break;
    case Outcome::Ran:
        ASSERT_FALSE(world.shell->calls.empty());
        EXPECT_EQ(world.shell->calls.back().target, QStringLiteral("https://bills.example/old"));
        EXPECT_TRUE(RecordingEditor::opened.empty());
        break;
    case Outcome::Refused:
        EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Recurrence cannot be set on expired items.")});
        break;
    }
    // The item of today's list is left as it was.
    EXPECT_EQ(Field(QStringLiteral("Today thing"), QStringLiteral("date_expiry")).toDateTime(), At(4, 23, 59));
    EXPECT_TRUE(Field(QStringLiteral("Today thing"), QStringLiteral("date_remind")).isNull());
    EXPECT_TRUE(Field(QStringLiteral("Today thing"), QStringLiteral("item_id")).toString().isEmpty());
}

std::vector<PopupCase> Popup_cases() {
    const std::pair<const char*, Outcome> entries[] = {
        {"m_set_today_selected_item", Outcome::Moved}, {"m_set_all_today", Outcome::Moved},
        {"m_delete_item", Outcome::Deleted},           {"m_zoom", Outcome::Editor},
        {"m_sticky_note", Outcome::Sticky},            {"m_run", Outcome::Ran},
        {"m_recurrence_1_week", Outcome::Refused},
    };
    std::vector<PopupCase> out;
    for (const auto& [entry, outcome] : entries) {
        out.push_back({entry, outcome, Opening::RightPress, false});
        out.push_back({entry, outcome, Opening::ClickThenMenuKey, false});
        out.push_back({entry, outcome, Opening::RightPress, true});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Entries, PopupEntryTest, ::testing::ValuesIn(Popup_cases()),
                         [](const ::testing::TestParamInfo<PopupCase>& info) {
                             return std::string(info.param.entry) +
                                    (info.param.opening == Opening::RightPress ? "_RightPress" : "_MenuKey") +
                                    (info.param.refresh ? "_Refreshed" : "");
                         });

// The line pressed goes while the menu is up (another window deleted its
// item): the entry acts on no item, not on the line that took its place.
TEST_F(PopupTest, AnEntryForALineThatWentActsOnNoOtherItem) {
    Open_bills({{.collection = "Agenda", .cat = "Misc", .title = "Older bill", .dateExpiry = At(1, 9, 0),
                 .dateRemind = At(1, 9, 0), .dateNotified = At(1, 9, 0)}});
    f_calendar* w = Open();
    ASSERT_NO_FATAL_FAILURE(Open_menu(w, Opening::RightPress));
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("Old bill"));
    GLB_db->execute(QStringLiteral("delete from repos where item_title='Old bill'"));
    Refresh_all_views();
    world.dialogs->answerMessage(platform::Answer::Ok);
    ASSERT_NO_FATAL_FAILURE(Choose(w, "m_set_today_selected_item"));
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Item not found")});
    EXPECT_EQ(Field(QStringLiteral("Older bill"), QStringLiteral("date_expiry")).toDateTime(), At(1, 9, 0));
    EXPECT_EQ(Field(QStringLiteral("Today thing"), QStringLiteral("date_expiry")).toDateTime(), At(4, 23, 59));
    EXPECT_TRUE(Field(QStringLiteral("Today thing"), QStringLiteral("date_remind")).isNull());
}

}  // namespace
}  // namespace calendar_test
