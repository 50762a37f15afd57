// The calendar window driven as a user drives it: opening, the three lists,
// selection, the edit frame and its save, the month view and the day strip.
#include <QStyledItemDelegate>
#include "tests/calendar/calendar_world.h"

#include <QFile>
#include <QImage>
#include <QTableView>
#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>
#include <sqlite3.h>

#include "startup/hooks.h"

namespace calendar_test {
namespace {

std::vector<ItemRow> Rows() {
    return {
        {.collection = "Agenda", .cat = "Work", .title = "old report", .dateExpiry = At(2, 10, 0)},
        {.collection = "Agenda", .cat = "Work", .title = "meeting", .mark = "1", .itemId = "+7",
         .dateExpiry = At(4, 14, 30), .dateRemind = At(4, 14, 30)},
        {.collection = "Agenda", .cat = "Home", .title = "dentist", .dateExpiry = At(6, 10, 0),
         .dateRemind = At(4, 8, 0)},
        {.collection = "Agenda", .cat = "Home", .title = "plain note"},
    };
}

TEST_F(CalendarTest, OpensWithItsListsAndAnswersTheViewProtocol) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(GLB_calendar_open);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Calendar"));
    EXPECT_EQ(w->Lab_exp->text(), QStringLiteral("Expired / Reminded (R)"));
    // Today (4 March, 09:00): the meeting at 14:30, and the dentist reminded at 08:00.
    EXPECT_EQ(Lines(w->list_today),
              (QStringList{QStringLiteral("14:30 [1 / +7] meeting"), QStringLiteral("10:00 (R) dentist")}));
    EXPECT_EQ(Lines(w->list_expired),
              (QStringList{Date(At(2)) + QStringLiteral(" 10:00 old report"),
                           Date(At(6)) + QStringLiteral(" 10:00 (R ") + Date(At(4)) + QStringLiteral(" 08:00) dentist")}));
    // The day list shows today too, and each line keeps the item number at its end.
    EXPECT_EQ(w->List_calendar->count(), 2);
    EXPECT_EQ(Calendar_line_item_nr(w->List_calendar->List(0)), Item_nr_of(QStringLiteral("meeting")));
    // The first filled list (the expired list passes the focus on to today's) shows its first item.
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("meeting"));
    EXPECT_EQ(Selected(w->list_today), QStringLiteral("14:30 [1 / +7] meeting"));
    EXPECT_EQ(w->list_expired->currentRow(), -1);
    EXPECT_EQ(w->attributes().item_nr, Item_nr_of(QStringLiteral("meeting")));
    // Opening again only refreshes: the chosen day stays.
    w->Strip_click(3);
    Open_calendar();
    EXPECT_EQ(Calendar_window(), w);
    EXPECT_EQ(w->monthview->selectedDate(), At(6).date());
}

// The lists draw their lines from pictures kept between repaints: a list
// shows what it shows drawn afresh, after its selection, its colour and its
// lines change, when its pictures are made (its lines drawn again) and when
// drawn from them.
TEST_F(CalendarTest, ListsShowTheirLinesAsDrawnAfresh) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    auto check = [](CalendarListBox* box) {
        SCOPED_TRACE(box->objectName().toStdString());
        QAbstractItemDelegate* kept = box->itemDelegate();
        const QImage first = box->viewport()->grab().toImage();
        const QImage again = box->viewport()->grab().toImage();
        const QImage thrice = box->viewport()->grab().toImage();
        QStyledItemDelegate plain;
        box->setItemDelegate(&plain);
        const QImage fresh = box->viewport()->grab().toImage();
        box->setItemDelegate(kept);
        EXPECT_EQ(first, fresh);
        EXPECT_EQ(again, fresh);
        EXPECT_EQ(thrice, fresh);
    };
    const std::vector<CalendarListBox*> lists{w->list_today, w->list_expired, w->List_calendar};
    for (CalendarListBox* box : lists) check(box);
    for (CalendarListBox* box : lists) {
        box->setCurrentRow(box->count() - 1);
        check(box);
        box->setBackColor(0x80FFFF);
        check(box);
    }
    w->Strip_click(3);  // another day's lines
    check(w->List_calendar);
}

// A line is cut after 255 text units; an emoji (two units) standing across
// the cut is left out whole instead of leaving half of it at the line's end.
TEST_F(CalendarTest, ALongTitleIsCutBetweenCharacters) {
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString title = QString(248, QLatin1Char('a')) + smile.repeated(3);
    Open_store({{.collection = "Agenda", .cat = "Work", .title = title, .dateExpiry = At(4, 14, 30)}});
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    const QStringList lines = Lines(w->list_today);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("14:30 ") + QString(248, QLatin1Char('a')));
    EXPECT_EQ(Calendar_line_item_nr(w->list_today->List(0)), Item_nr_of(title));
}

TEST_F(CalendarTest, OpensOnTheReminderDayOfTheActiveItem) {
    auto rows = Rows();
    rows.push_back({.collection = "Agenda", .cat = "Work", .title = "later", .dateExpiry = At(20, 9, 0),
                    .dateRemind = At(19, 9, 0)});
    Open_store(rows);
    // Open_calendar hands over the active view's item; the calendar opens on
    // the day of its reminder with the item selected.
    GLB_target_item_nr = Item_nr_of(QStringLiteral("later"));
    Show_single_view(ViewKind::Calendar);
    f_calendar* w = Calendar_window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->monthview->selectedDate(), At(19).date());
    EXPECT_EQ(Selected(w->List_calendar), Date(At(19)) + QStringLiteral(" 09:00 (r) later"));
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("later"));
    // An item without a reminder: the calendar opens on today.
    Unload_single_view(ViewKind::Calendar);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GLB_target_item_nr = Item_nr_of(QStringLiteral("old report"));
    Show_single_view(ViewKind::Calendar);
    w = Calendar_window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->monthview->selectedDate(), At(4).date());
    EXPECT_EQ(w->List_calendar->currentRow(), -1);
}

TEST_F(CalendarTest, HideExpiredTodayOption) {
    auto rows = Rows();
    rows.push_back({.collection = "Agenda", .cat = "Work", .title = "early call", .dateExpiry = At(4, 7, 0)});
    Open_store(rows);
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->list_expired->count(), 3);
    w->m_hide_expired_today->trigger();
    EXPECT_EQ(w->Lab_exp->text(), QStringLiteral("Expired / Reminded (R) (except today)"));
    EXPECT_EQ(Lines(w->list_expired), QStringList{Date(At(2)) + QStringLiteral(" 10:00 old report")});
    EXPECT_EQ(Get_general_param(QStringLiteral("hide_expired_today")), QStringLiteral("-1"));
    w->m_hide_expired_today->trigger();
    EXPECT_EQ(w->Lab_exp->text(), QStringLiteral("Expired / Reminded (R)"));
    EXPECT_EQ(w->list_expired->count(), 3);
    EXPECT_EQ(Get_general_param(QStringLiteral("hide_expired_today")), QStringLiteral("0"));
}

TEST_F(CalendarTest, OneSelectionAcrossTheLists) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    Click_line(w->List_calendar, 1);
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("dentist"));
    EXPECT_EQ(w->list_today->currentRow(), -1);
    EXPECT_TRUE(w->List_calendar->hasFocus());
    Click_line(w->list_expired, 0);
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("old report"));
    EXPECT_EQ(w->List_calendar->currentRow(), -1);
    EXPECT_EQ(w->list_today->currentRow(), -1);
    // A refresh comes back to the list and the line the user chose.
    Refresh_all_views();
    EXPECT_EQ(w->list_expired->currentRow(), 0);
    EXPECT_EQ(w->List_calendar->currentRow(), -1);
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("old report"));
    // Down moves through the list, showing each item.
    QTest::keyClick(w->list_expired, Qt::Key_Down);
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("dentist"));
    EXPECT_TRUE(w->t_date_rem->value() == At(4, 8, 0));
    // A line whose item another view deleted empties the frame.
    GLB_db->execute(QStringLiteral("delete from repos where item_title='old report'"));
    Click_line(w->list_expired, 0);
    EXPECT_EQ(w->t_item_title->text(), QString());
    EXPECT_FALSE(w->t_date_exp->hasDate());
}

TEST_F(CalendarTest, NewItemIsSavedOnTheChosenDayAndTheDayTurnsBold) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    const QDate day = At(11).date();
    EXPECT_FALSE(w->monthview->isBold(day));
    w->Strip_click(8);  // 4 March + 7 days
    EXPECT_EQ(w->monthview->selectedDate(), day);
    w->b_add->click();
    EXPECT_EQ(Mode_shown(w), QStringLiteral("ins"));
    EXPECT_EQ(w->t_cat->text(), QStringLiteral("Misc"));
    EXPECT_TRUE(w->t_date_exp->value() == QDateTime(day, QTime(0, 0)));
    EXPECT_TRUE(w->t_date_rem->value() == QDateTime(day, QTime(0, 0)));
    EXPECT_FALSE(w->fra_calendar->isEnabled());
    // New again does nothing while a new item is entered.
    w->b_add->click();
    QTest::keyClicks(w->t_item_title, QStringLiteral("  garden  "));
    QTest::keyClick(w->t_item_title, Qt::Key_Return);
    const qint64 nr = Item_nr_of(QStringLiteral("garden"));
    ASSERT_NE(nr, 0);
    auto rs = GLB_db->openRecordset(QStringLiteral("select * from repos where item_nr=?"), {nr});
    EXPECT_EQ(rs->text(QStringLiteral("collection")), QStringLiteral("Agenda"));
    EXPECT_EQ(rs->text(QStringLiteral("cat")), QStringLiteral("Misc"));
    EXPECT_TRUE(rs->dateTime(QStringLiteral("date_expiry")) == QDateTime(day, QTime(0, 0)));
    EXPECT_TRUE(rs->isNull(QStringLiteral("date_notified")));  // a future expiry: to be told
    EXPECT_TRUE(rs->isNull(QStringLiteral("seq")));
    EXPECT_TRUE(w->monthview->isBold(day));
    EXPECT_EQ(w->Lab_histo[8]->text(), QStringLiteral("1"));
    EXPECT_EQ(Mode_shown(w), QString());
    EXPECT_FALSE(w->b_save->isEnabled());
    EXPECT_TRUE(w->fra_calendar->isEnabled());
    EXPECT_EQ(Selected(w->List_calendar), Date(At(11)) + QStringLiteral(" garden"));
}

TEST_F(CalendarTest, SaveRulesAndMessages) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    w->b_add->click();
    // A reminder one minute after the expiry.
    w->t_date_exp->setValue(At(10, 9, 0));
    w->t_date_rem->setValue(At(10, 9, 1));
    QTest::keyClicks(w->t_item_title, QStringLiteral("call"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->b_save->click();
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Reminder date is later than date expiry."));
    EXPECT_EQ(Item_nr_of(QStringLiteral("call")), 0);
    EXPECT_TRUE(w->b_save->isEnabled());  // the edit stays
    // A title of blanks.
    w->t_date_rem->setValue(At(10, 9, 0));
    w->t_item_title->setText(QStringLiteral("   "));
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->b_save->click();
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral(" Item title should not be empty."));
    // A duplicate at midnight of the day: the replace question; No keeps the edit.
    w->t_item_title->setText(QStringLiteral("old report"));
    w->t_cat->setText(QStringLiteral("Work"));
    GLB_db->execute(QStringLiteral("update repos set date_expiry='2026-03-10 00:00:00' where item_title='old report'"));
    w->t_date_exp->setValue(At(10, 15, 0));
    world.dialogs->answerMessage(platform::Answer::No);
    w->b_save->click();
    EXPECT_EQ(world.dialogs->prompts.back().title, QStringLiteral("Saving last changes"));
    EXPECT_EQ(world.dialogs->prompts.back().text, QStringLiteral("Item old report already exists. Replace it?"));
    EXPECT_TRUE(w->b_save->isEnabled());
    // Yes overwrites it: one row, the new expiry, told at once? No: a future expiry.
    world.dialogs->answerMessage(platform::Answer::Yes);
    w->b_save->click();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where item_title='old report'")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select date_expiry from repos where item_title='old report'")).toString(),
              QStringLiteral("2026-03-10 15:00:00"));
    EXPECT_TRUE(world.dialogs->allAnswered());
}

// The title field holds 255 characters, as in the table and the editor: a
// longer title, new or edited, is refused with the engine's message, nothing
// is written and the edit stays to be shortened; 255 characters are saved.
TEST_F(CalendarTest, ATitleLongerThanTheFieldIsRefusedAndStays) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    const QString too_long = QString(255, QChar(0x00E9)) + QStringLiteral("x");
    const QString message = QStringLiteral(
        "Error 3163 - The field is too small to accept the amount of data you attempted to add. Try inserting or "
        "pasting less data.");
    const int rows = Scalar(QStringLiteral("select count(*) from repos")).toInt();
    w->b_add->click();
    w->t_item_title->setText(too_long);
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->b_save->click();
    EXPECT_EQ(world.dialogs->messages(), QStringList{message});
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos")).toInt(), rows);
    EXPECT_TRUE(w->b_save->isEnabled());
    EXPECT_EQ(Mode_shown(w), QStringLiteral("ins"));
    EXPECT_EQ(w->t_item_title->text(), too_long);
    // Shortened to 255 characters, it is saved.
    w->t_item_title->setText(too_long.left(255));
    w->b_save->click();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where item_title=?"), {too_long.left(255)}).toInt(), 1);
    EXPECT_EQ(Mode_shown(w), QString());

    // An edit of the shown item keeps its stored title.
    const qint64 nr = Item_nr_of(too_long.left(255));
    ASSERT_EQ(Current_item(w), nr);
    w->t_item_title->setText(too_long);
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->b_save->click();
    EXPECT_EQ(world.dialogs->messages().last(), message);
    EXPECT_EQ(Scalar(QStringLiteral("select item_title from repos where item_nr=?"), {nr}).toString(),
              too_long.left(255));
    EXPECT_EQ(Mode_shown(w), QStringLiteral("edit"));
    w->t_item_title->setText(too_long.left(254));
    w->b_save->click();
    EXPECT_EQ(Scalar(QStringLiteral("select item_title from repos where item_nr=?"), {nr}).toString(),
              too_long.left(254));
    EXPECT_TRUE(world.dialogs->allAnswered());
}

TEST_F(CalendarTest, EditingTheCurrentItem) {
    Open_store(Rows());
    GLB_db->execute(QStringLiteral("update repos set date_notified='2026-03-02 10:00:00' where item_title='old report'"));
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    Click_line(w->list_expired, 0);
    ASSERT_EQ(w->t_item_title->text(), QStringLiteral("old report"));
    // Typing starts the edit of the shown item.
    w->t_item_title->setFocus();
    QTest::keyClicks(w->t_item_title, QStringLiteral(" v2"));
    EXPECT_EQ(Mode_shown(w), QStringLiteral("edit"));
    EXPECT_TRUE(w->b_save->isEnabled());
    // The expiry drags the reminder with it.
    w->t_date_exp->setValue(At(12, 11, 0));
    EXPECT_TRUE(w->t_date_rem->value() == At(12, 11, 0));
    QTest::keyClick(w->t_item_title, Qt::Key_F12);
    const qint64 nr = Item_nr_of(QStringLiteral("old report v2"));
    ASSERT_NE(nr, 0);
    EXPECT_EQ(Scalar(QStringLiteral("select date_expiry from repos where item_nr=?"), {nr}).toString(),
              QStringLiteral("2026-03-12 11:00:00"));
    // Moved after now: it will be told again.
    EXPECT_TRUE(Scalar(QStringLiteral("select date_notified from repos where item_nr=?"), {nr}).isNull());
    EXPECT_EQ(Scalar(QStringLiteral("select collection from repos where item_nr=?"), {nr}).toString(),
              QStringLiteral("Agenda"));
    // Clearing the expiry warns and clears the reminder too.
    Click_line(w->list_today, 0);
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->t_date_exp->checkBox()->click();
    EXPECT_EQ(world.dialogs->messages().last(),
              QStringLiteral("Unchecking the expiration date will remove the current item from the calendar."));
    EXPECT_FALSE(w->t_date_rem->hasDate());
    // Esc with a pending change asks; No drops it.
    world.dialogs->answerMessage(platform::Answer::No);
    QTest::keyClick(w->t_item_title, Qt::Key_Escape);
    EXPECT_EQ(world.dialogs->prompts.back().title, QStringLiteral("Saving changes"));
    EXPECT_FALSE(w->b_save->isEnabled());
    EXPECT_FALSE(Scalar(QStringLiteral("select date_expiry from repos where item_title='dentist'")).isNull());
    EXPECT_TRUE(world.dialogs->allAnswered());
}

// The user changes database, or quits, while an edit of the calendar is
// pending: the question offers Cancel, which keeps the calendar open with
// the edit and tells the closing that the window stayed; Yes saves and
// closes it.
TEST_F(CalendarTest, ClosingEveryWindowWithAPendingEditCanBeCancelled) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->t_item_title->text(), QStringLiteral("meeting"));
    w->t_item_title->setFocus();
    QTest::keyClicks(w->t_item_title, QStringLiteral(" moved"));
    ASSERT_TRUE(w->b_save->isEnabled());
    const int refused = Unloads_refused();
    world.dialogs->answerMessage(platform::Answer::Cancel);
    Close_all_windows();
    EXPECT_EQ(world.dialogs->prompts.back().title, QStringLiteral("Saving changes"));
    EXPECT_TRUE(world.dialogs->prompts.back().buttons == platform::Buttons::YesNoCancel);
    ASSERT_EQ(Calendar_window(), w);
    EXPECT_TRUE(GLB_calendar_open);
    EXPECT_EQ(Unloads_refused(), refused + 1);
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("meeting moved"));
    EXPECT_TRUE(w->b_save->isEnabled());
    EXPECT_EQ(Item_nr_of(QStringLiteral("meeting moved")), 0);
    world.dialogs->answerMessage(platform::Answer::Yes);
    Close_all_windows();
    EXPECT_FALSE(GLB_calendar_open);
    EXPECT_NE(Item_nr_of(QStringLiteral("meeting moved")), 0);
    EXPECT_TRUE(world.dialogs->allAnswered());
}

// While the user changes the title in the calendar, another window (an editor,
// the table) stores the item's content, mark and expiry. The calendar's save
// writes the title the user changed and leaves the others as stored.
TEST_F(CalendarTest, ASaveWritesTheFieldsTheUserChangedNotWhatAnotherWindowStoredMeanwhile) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->t_item_title->text(), QStringLiteral("meeting"));
    const qint64 nr = Item_nr_of(QStringLiteral("meeting"));
    w->t_item_title->setFocus();
    QTest::keyClicks(w->t_item_title, QStringLiteral(" moved"));
    ASSERT_TRUE(w->b_save->isEnabled());
    GLB_db->execute(QStringLiteral("update repos set item_content='agenda: budget', mark='2', "
                                   "date_expiry='2026-03-11 14:30:00', date_remind='2026-03-11 14:30:00' "
                                   "where item_nr=?"),
                    {nr});
    // The other window's refresh asks the calendar's question: Yes.
    world.dialogs->answerMessage(platform::Answer::Yes);
    Refresh_all_views();
    EXPECT_EQ(world.dialogs->prompts.back().title, QStringLiteral("Saving changes"));
    auto field = [&](const char* name) {
        return Scalar(QStringLiteral("select ") + QString::fromLatin1(name) + QStringLiteral(" from repos where item_nr=?"),
                      {nr})
            .toString();
    };
    EXPECT_EQ(field("item_title"), QStringLiteral("meeting moved"));
    EXPECT_EQ(field("item_content"), QStringLiteral("agenda: budget"));
    EXPECT_EQ(field("mark"), QStringLiteral("2"));
    EXPECT_EQ(field("cat"), QStringLiteral("Work"));
    EXPECT_EQ(field("date_expiry"), QStringLiteral("2026-03-11 14:30:00"));
    EXPECT_EQ(field("date_remind"), QStringLiteral("2026-03-11 14:30:00"));
    // Next week's expiry: it will be told when it comes.
    EXPECT_TRUE(Scalar(QStringLiteral("select date_notified from repos where item_nr=?"), {nr}).isNull());
    // The frame shows the item as stored now; a change of the mark alone writes the mark.
    w->Strip_click(8);
    ASSERT_GT(w->List_calendar->count(), 0);
    Click_line(w->List_calendar, 0);
    ASSERT_EQ(w->t_item_content->toPlainText(), QStringLiteral("agenda: budget"));
    w->t_mark->setText(QStringLiteral("3"));
    w->b_save->click();
    EXPECT_EQ(field("mark"), QStringLiteral("3"));
    EXPECT_EQ(field("item_title"), QStringLiteral("meeting moved"));
    EXPECT_EQ(field("item_content"), QStringLiteral("agenda: budget"));
}

TEST_F(CalendarTest, UpdateOfAnItemDeletedMeanwhileKeepsTheEdit) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    Click_line(w->list_expired, 0);
    w->b_edit->click();
    w->t_item_title->setText(QStringLiteral("renamed"));
    GLB_db->execute(QStringLiteral("delete from repos where item_title='old report'"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->b_save->click();
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Item not found"));
    EXPECT_TRUE(w->b_save->isEnabled());
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("renamed"));
    EXPECT_EQ(Item_nr_of(QStringLiteral("renamed")), 0);
    // Cancel drops it: the item is gone, so the frame empties.
    world.dialogs->answerMessage(platform::Answer::No);
    w->b_cancel->click();
    EXPECT_FALSE(w->b_save->isEnabled());
    EXPECT_EQ(w->t_item_title->text(), QString());
}

TEST_F(CalendarTest, DeleteAsksFirst) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    Click_line(w->list_expired, 0);
    world.dialogs->answerMessage(platform::Answer::No);
    w->b_delete->click();
    EXPECT_NE(Item_nr_of(QStringLiteral("old report")), 0);
    EXPECT_EQ(world.dialogs->prompts.back().text,
              QStringLiteral("Do you really want to delete this item?\n\n   \"old report\""));
    world.dialogs->answerMessage(platform::Answer::Yes);
    w->b_delete->click();
    EXPECT_EQ(Item_nr_of(QStringLiteral("old report")), 0);
    EXPECT_EQ(Lines(w->list_expired).size(), 1);
}

// Items whose reminder falls on their expiry day count once on that day,
// whatever the order of their numbers and their dates.
TEST_F(CalendarTest, AnItemDueAndRemindedOnOneDayCountsOnceOnTheStrip) {
    Open_store({
        {.collection = "Agenda", .cat = "Misc", .title = "first", .dateExpiry = At(20, 10, 0), .dateRemind = At(19, 9, 0)},
        {.collection = "Agenda", .cat = "Misc", .title = "second", .dateExpiry = At(6, 10, 0), .dateRemind = At(6, 9, 0)},
        {.collection = "Agenda", .cat = "Misc", .title = "third", .dateExpiry = At(5, 10, 0), .dateRemind = At(5, 9, 0)},
        {.collection = "Agenda", .cat = "Misc", .title = "fourth", .dateExpiry = At(21, 10, 0), .dateRemind = At(20, 9, 0)},
    });
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    // Label 1 is the 4th.
    const std::pair<int, const char*> days[] = {{5, "1"}, {6, "1"}, {19, "1"}, {20, "2"}, {21, "1"}};
    for (const auto& [day, count] : days) {
        SCOPED_TRACE(day);
        EXPECT_EQ(w->Lab_histo[static_cast<size_t>(day - 3)]->text(), QString::fromLatin1(count));
    }
}

namespace {

// The columns of the label's picture holding ink of the caption (darker than
// the label's background), inside its frame.
std::pair<int, int> Ink_columns(CalendarStripLabel* label, int* ink_height) {
    const QImage img = label->grab().toImage();
    const QColor back = platform::colorFromPacked(label->BackColor());
    int first = -1, last = -1, top = img.height(), bottom = -1;
    for (int x = 1; x < img.width() - 1; ++x)
        for (int y = 1; y < img.height() - 1; ++y)
            if (qGray(img.pixel(x, y)) < qGray(back.rgb()) - 80) {
                if (first < 0) first = x;
                last = x;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    *ink_height = bottom - top + 1;
    return {first, last};
}

}  // namespace

// A busy day of 10,000 and more item dates, and 100,000 expired ones: every
// digit of the counts shows inside its label, at a height still read.
TEST_F(CalendarTest, LargeCountsOnTheStripShowAllTheirDigits) {
    Open_store();
    GLB_db->execute(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i+1 from n where i<12345) "
        "insert into repos (collection, cat, item_title, item_id, date_expiry, date_remind) "
        "select 'Agenda', 'Misc', 'busy '||i, '', '2026-03-05 10:00:00', '2026-03-05 10:00:00' from n"));
    GLB_db->execute(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i+1 from n where i<123456) "
        "insert into repos (collection, cat, item_title, item_id, date_expiry, date_remind, date_notified) "
        "select 'Agenda', 'Misc', 'old '||i, '', '2020-01-01 10:00:00', '2020-01-01 10:00:00', "
        "'2020-01-01 10:00:00' from n"));
    GLB_db->execute(QStringLiteral(
        "insert into repos (collection, cat, item_title, item_id, date_expiry, date_remind) "
        "values ('Agenda', 'Misc', 'one', '', '2026-03-06 10:00:00', '2026-03-06 10:00:00')"));
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Lab_histo[2]->text(), QStringLiteral("12345"));
    ASSERT_EQ(w->Lab_histo_expired->text(), QStringLiteral("123456"));
    int one_height = 0;
    Ink_columns(w->Lab_histo[3], &one_height);
    // The narrowest window the layout allows, and a wide one.
    for (const int width : {300, 1150}) {
        SCOPED_TRACE(width);
        w->Frame()->resize(width, w->Frame()->height());
        QApplication::processEvents();
        for (CalendarStripLabel* label : {w->Lab_histo[2], w->Lab_histo_expired}) {
            SCOPED_TRACE(label->text().toStdString());
            int height = 0;
            const auto [first, last] = Ink_columns(label, &height);
            // A column clear of ink on each side: no digit is cut by the frame.
            EXPECT_GT(first, 1);
            EXPECT_LT(last, label->width() - 2);
            EXPECT_GE(height * 10, one_height * 6);
        }
    }
}

TEST_F(CalendarTest, StripHistogramAndDaySearches) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    // Wednesday 4 March: label 1 today, 4 and 5 the weekend.
    EXPECT_EQ(w->Lab_day[1]->BackColor(), 0xC0FFC0);
    EXPECT_EQ(w->Lab_day[4]->BackColor(), 0xE0E0E0);
    EXPECT_EQ(w->Lab_day[5]->BackColor(), 0xE0E0E0);
    EXPECT_EQ(w->Lab_day[2]->BackColor(), 0xFFFFC0);
    EXPECT_EQ(w->Lab_day[1]->text(), QStringLiteral("4"));
    // Today: the meeting once, the dentist's reminder once; the dentist's expiry on the 6th.
    EXPECT_EQ(w->Lab_histo[1]->text(), QStringLiteral("2"));
    EXPECT_EQ(w->Lab_histo[3]->text(), QStringLiteral("1"));
    EXPECT_EQ(w->Lab_histo[2]->text(), QString());
    EXPECT_EQ(w->Lab_histo_expired->text(), QStringLiteral("1"));
    EXPECT_TRUE(w->monthview->isBold(At(2).date()));
    EXPECT_FALSE(w->monthview->isBold(At(3).date()));
    // Today's label is bold italic dark orange; a day far ahead marks ">".
    EXPECT_TRUE(w->Lab_day[1]->font().bold() && w->Lab_day[1]->font().italic());
    EXPECT_EQ(w->Lab_day[1]->ForeColor(), 0x0040C0);
    // The histogram label of the 6th chooses that day, as its strip label does.
    QTest::mouseClick(w->Lab_histo[3], Qt::LeftButton);
    EXPECT_EQ(w->monthview->selectedDate(), At(6).date());
    EXPECT_EQ(Lines(w->List_calendar), QStringList{Date(At(6)) + QStringLiteral(" 10:00 (R) dentist")});
    EXPECT_EQ(w->List_calendar->BackColor(), 0xFFFFC0);
    EXPECT_TRUE(w->Lab_day[3]->font().bold());
    // Free and occupied days.
    w->m_next_free->trigger();
    EXPECT_EQ(w->monthview->selectedDate(), At(7).date());
    w->m_prev_occ->trigger();
    EXPECT_EQ(w->monthview->selectedDate(), At(6).date());
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->m_next_occ->trigger();
    EXPECT_EQ(world.dialogs->prompts.back().title, QStringLiteral("Show next day occupied"));
    EXPECT_EQ(world.dialogs->prompts.back().text, QStringLiteral("No day found."));
    EXPECT_EQ(w->monthview->selectedDate(), At(6).date());
    // F5 comes back to today.
    QTest::keyClick(w->List_calendar, Qt::Key_F5);
    EXPECT_EQ(w->monthview->selectedDate(), At(4).date());
    EXPECT_EQ(w->List_calendar->BackColor(), 0xC0FFC0);
}

TEST_F(CalendarTest, EscapeClosesAndThePlaceIsKept) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w->List_calendar, Qt::Key_Escape);
    QTRY_VERIFY(!GLB_calendar_open);
    EXPECT_FALSE(Get_general_param(QStringLiteral("f_calendar_width")).isEmpty());
    EXPECT_EQ(Single_view(ViewKind::Calendar), nullptr);
}

TEST_F(CalendarTest, RefreshWithAPendingEditAsksFirst) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    Click_line(w->list_expired, 0);
    w->b_edit->click();
    w->t_item_title->setText(QStringLiteral("old report edited"));
    world.dialogs->answerMessage(platform::Answer::Yes);
    w->Rinfresca();
    EXPECT_EQ(world.dialogs->prompts.back().text, QStringLiteral("Do you want to save record \"old report edited\"?"));
    EXPECT_NE(Item_nr_of(QStringLiteral("old report edited")), 0);
    EXPECT_FALSE(w->b_save->isEnabled());
}


TEST_F(CalendarTest, KeysGoToTheWindowFirst) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    Click_line(w->list_expired, 0);
    // Delete while typing in the title edits the text and deletes no item.
    w->t_item_title->setFocus();
    QTRY_VERIFY(w->t_item_title->hasFocus());
    w->t_item_title->setCursorPosition(0);
    QTest::keyClick(w->t_item_title, Qt::Key_Delete);
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("ld report"));
    EXPECT_NE(Item_nr_of(QStringLiteral("old report")), 0);
    EXPECT_EQ(Mode_shown(w), QStringLiteral("edit"));
    // F12 saves; Insert in a list starts a new item, Delete in a list deletes.
    QTest::keyClick(w->t_item_title, Qt::Key_F12);
    EXPECT_NE(Item_nr_of(QStringLiteral("ld report")), 0);
    QTest::keyClick(w->list_today, Qt::Key_Insert);
    EXPECT_EQ(Mode_shown(w), QStringLiteral("ins"));
    QTest::keyClick(w->t_item_title, Qt::Key_Escape);  // nothing typed: back to browsing
    EXPECT_EQ(Mode_shown(w), QString());
    Click_line(w->list_today, 0);
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::keyClick(w->list_today, Qt::Key_Delete);
    EXPECT_EQ(world.dialogs->prompts.back().title, QStringLiteral("Deleting item"));
    EXPECT_EQ(Item_nr_of(QStringLiteral("meeting")), 0);
    // F2 starts editing the current item.
    Click_line(w->list_expired, 0);
    QTest::keyClick(w->list_expired, Qt::Key_F2);
    EXPECT_EQ(Mode_shown(w), QStringLiteral("edit"));
    EXPECT_TRUE(world.dialogs->allAnswered());
}

// A combination as a keyboard sends it: the modifier goes down first (a key
// press of its own), the key follows with the modifier held, then both go up.
void Press_combination(QWidget* target, Qt::Key key, Qt::KeyboardModifier held) {
    const Qt::Key modifier = held == Qt::AltModifier ? Qt::Key_Alt : Qt::Key_Control;
    QTest::keyPress(target, modifier, held);
    QTest::keyClick(target, key, held);
    QTest::keyRelease(target, modifier, Qt::NoModifier);
}

TEST_F(CalendarTest, GlobalHotKeysReachTheProgramFromEveryControl) {
    // The focused control: as after the opening, a field being typed in, the month view.
    const std::vector<std::pair<const char*, std::function<QWidget*(f_calendar*)>>> places = {
        {"as opened", [](f_calendar*) -> QWidget* { return QApplication::focusWidget(); }},
        {"title field", [](f_calendar* w) -> QWidget* { return w->t_item_title; }},
        {"expiry field", [](f_calendar* w) -> QWidget* { return w->t_date_exp->edit(); }},
        {"month view", [](f_calendar* w) -> QWidget* { return w->monthview->dayArea(); }},
    };
    for (const auto& [place, control] : places) {
        SCOPED_TRACE(place);
        for (const bool quit : {true, false}) {
            SCOPED_TRACE(quit ? "CTRL+Q" : "ALT+Z");
            Open_store(Rows());
            f_calendar* w = Open();
            ASSERT_NE(w, nullptr);
            QWidget* target = control(w);
            ASSERT_NE(target, nullptr);
            ASSERT_TRUE(w->isAncestorOf(target));
            target->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), target);
            // Another key first, as a user who was working there.
            QTest::keyClick(target, Qt::Key_Down);
            if (quit) {
                Press_combination(target, Qt::Key_Q, Qt::ControlModifier);
                EXPECT_EQ(startup_hooks::ended_count, 1) << "CTRL+Q did not end the program";
            } else {
                Press_combination(target, Qt::Key_Z, Qt::AltModifier);
                EXPECT_EQ(startup_hooks::ended_count, 0);
            }
            // Either way the calendar closed as by hand, keeping its place.
            EXPECT_TRUE(QTest::qWaitFor([] { return !GLB_calendar_open; })) << "the calendar stayed open";
            EXPECT_FALSE(Get_general_param(QStringLiteral("f_calendar_top")).isEmpty());
            TearDown();
            QFile::remove(db_path);
            startup_hooks::ended_count = 0;
        }
    }
}

TEST_F(CalendarTest, ClosingWithAPendingEditAsks) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    Click_line(w->list_expired, 0);
    w->b_edit->click();
    w->t_item_title->setText(QStringLiteral("kept"));
    world.dialogs->answerMessage(platform::Answer::Cancel);
    w->Frame()->close();
    EXPECT_TRUE(GLB_calendar_open);
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("kept"));
    EXPECT_EQ(world.dialogs->prompts.back().buttons, platform::Buttons::YesNoCancel);
    world.dialogs->answerMessage(platform::Answer::No);
    w->Frame()->close();
    QTRY_VERIFY(!GLB_calendar_open);
    EXPECT_EQ(Item_nr_of(QStringLiteral("kept")), 0);
}

TEST_F(CalendarTest, AnotherMonthOrYearMarksItsBusyDays) {
    auto rows = Rows();
    rows.push_back({.collection = "Agenda", .cat = "W", .title = "april", .dateExpiry = At(40, 9, 0)});
    rows.push_back({.collection = "Agenda", .cat = "W", .title = "next year", .dateExpiry = QDateTime(QDate(2027, 3, 10), QTime(9, 0))});
    rows.push_back({.collection = "Agenda", .cat = "W", .title = "mid april", .dateExpiry = QDateTime(QDate(2026, 4, 15), QTime(11, 0))});
    Open_store(rows);
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->monthview->isBold(At(40).date()));  // 9 April: not among the March cells
    w->monthview->setSelectedDate(QDate(2026, 4, 15));
    // The day list shows the chosen day.
    EXPECT_TRUE(Lines(w->List_calendar).join('\n').contains(QStringLiteral("mid april")));
    QTRY_VERIFY(w->monthview->isBold(At(40).date()));
    w->monthview->setSelectedDate(QDate(2027, 4, 15));
    w->monthview->setSelectedDate(QDate(2027, 3, 15));
    QTRY_VERIFY(w->monthview->isBold(QDate(2027, 3, 10)));
    // A day 50 days ahead marks the strip's end label.
    EXPECT_TRUE(w->lab_day_more->font().bold());
    EXPECT_EQ(w->lab_day_more->ForeColor(), 0x0040C0);
}

// The busy days follow every write while the calendar stays open, though
// they are read once for an opening: an item of another program, one saved
// through the session, one deleted, one undone; a resize shows them as they
// stand.
TEST_F(CalendarTest, BusyDaysFollowWritesWhileTheWindowStaysOpen) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->monthview->isBold(At(9).date()));
    EXPECT_FALSE(w->monthview->isBold(At(12).date()));
    const QString insert = QStringLiteral("insert into repos (collection, cat, item_title, date_expiry) values ('Agenda', 'W', ?, ?)");
    platform::Database::open(db_path)->execute(insert, {QStringLiteral("other"), platform::dateTimeToStored(At(9, 10, 0))});
    QTest::mouseClick(w->Lab_day[2], Qt::LeftButton);
    EXPECT_TRUE(w->monthview->isBold(At(9).date()));
    GLB_db->execute(insert, {QStringLiteral("ours"), platform::dateTimeToStored(At(12, 10, 0))});
    QTest::mouseClick(w->Lab_day[3], Qt::LeftButton);
    EXPECT_TRUE(w->monthview->isBold(At(12).date()));
    EXPECT_EQ(w->Lab_histo[9]->text(), QStringLiteral("1"));
    GLB_db->execute(QStringLiteral("delete from repos where item_title='other'"));
    w->Frame()->resize(w->Frame()->width() + 40, w->Frame()->height());
    QApplication::processEvents();
    EXPECT_FALSE(w->monthview->isBold(At(9).date()));
    EXPECT_TRUE(w->monthview->isBold(At(12).date()));
    EXPECT_EQ(w->Lab_histo[6]->text(), QString());
    // Days shown during a write that is then undone (an import that fails
    // while the calendar refreshes) are not kept after it.
    GLB_db->beginTrans();
    GLB_db->execute(insert, {QStringLiteral("undone"), platform::dateTimeToStored(At(14, 10, 0))});
    QTest::mouseClick(w->Lab_day[2], Qt::LeftButton);
    EXPECT_TRUE(w->monthview->isBold(At(14).date()));
    GLB_db->rollbackTrans();
    QTest::mouseClick(w->Lab_day[3], Qt::LeftButton);
    EXPECT_FALSE(w->monthview->isBold(At(14).date()));
}

// A calendar left open over midnight: the minute refresh that comes after
// it shows the new day in today's list and the strip, as a new opening would.
TEST_F(CalendarTest, AnOpenCalendarFollowsTheDayPastMidnight) {
    world.clock->current = At(4, 23, 59);
    Open_store({
        {.collection = "Agenda", .cat = "Misc", .title = "call", .dateExpiry = At(4, 14, 30), .dateNotified = At(4, 14, 30)},
        {.collection = "Agenda", .cat = "Misc", .title = "visit", .dateExpiry = At(5, 10, 0), .dateRemind = At(5, 9, 0),
         .dateNotified = At(4)},
        {.collection = "Agenda", .cat = "Misc", .title = "walk", .dateExpiry = At(6, 8, 0), .dateRemind = At(6, 8, 0)},
    });
    f_calendar* w = Open();
    ASSERT_EQ(Lines(w->list_today), QStringList{QStringLiteral("14:30 call")});
    ASSERT_EQ(w->Lab_day[1]->text(), QStringLiteral("4"));
    ASSERT_EQ(w->Lab_histo[2]->text(), QStringLiteral("1"));
    // Nothing changes within the day.
    world.clock->current = At(4, 23, 59).addSecs(50);
    bool open_calendar = false;
    Check_expired_items(open_calendar);
    EXPECT_EQ(Lines(w->list_today), QStringList{QStringLiteral("14:30 call")});
    // The first minute of the 5th.
    world.clock->current = At(5, 0, 0).addSecs(30);
    Check_expired_items(open_calendar);
    EXPECT_TRUE(world.dialogs->prompts.empty());
    EXPECT_EQ(Lines(w->list_today), QStringList{QStringLiteral("10:00 visit")});
    EXPECT_EQ(Lines(w->list_expired), QStringList{Date(At(4)) + QStringLiteral(" 14:30 call")});
    EXPECT_EQ(w->Lab_day[1]->text(), QStringLiteral("5"));
    EXPECT_EQ(w->Lab_day[2]->text(), QStringLiteral("6"));
    // The histogram and the weekend colours count from the new today.
    EXPECT_EQ(w->Lab_histo[1]->text(), QStringLiteral("1"));
    EXPECT_EQ(w->Lab_histo[2]->text(), QStringLiteral("1"));
    EXPECT_EQ(w->Lab_histo[3]->text(), QString());
    EXPECT_EQ(w->Lab_day[3]->BackColor(), Calendar_strip_color(3, At(5).date()));
    // An edit under way at midnight is left as it is.
    w->b_add->click();
    w->t_item_title->setText(QStringLiteral("typed before midnight"));
    world.clock->current = At(6, 0, 0).addSecs(30);
    Check_expired_items(open_calendar);
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("typed before midnight"));
    EXPECT_EQ(w->Lab_day[1]->text(), QStringLiteral("5"));
}

TEST_F(CalendarTest, StartDayAndItemsListed) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->monthview->firstWeekday(), 2);  // Monday by default
    world.dialogs->answerInput(QStringLiteral("9"));
    world.dialogs->answerInput(QStringLiteral("1"));
    w->m_calendar_start_day->trigger();
    EXPECT_EQ(w->monthview->firstWeekday(), 1);
    EXPECT_EQ(w->m_calendar_start_day->text(), QStringLiteral("Change calendar starting day (now \"Sunday\")"));
    const QString meeting = QStringLiteral("%1").arg(Item_nr_of(QStringLiteral("meeting")), 8, 10, QLatin1Char('0'));
    const QString dentist = QStringLiteral("%1").arg(Item_nr_of(QStringLiteral("dentist")), 8, 10, QLatin1Char('0'));
    EXPECT_EQ(w->Get_items_listed(QStringLiteral("today")), meeting + QLatin1Char(' ') + dentist);
    EXPECT_EQ(w->Get_items_listed(QStringLiteral("other")), QString());
    EXPECT_TRUE(world.dialogs->allAnswered());
}

TEST_F(CalendarTest, DoubleClickRunsTheItem) {
    auto rows = Rows();
    rows.push_back({.collection = "Agenda", .cat = "W", .title = "site", .content = "LINK=https://example.org/x",
                    .dateExpiry = At(4, 16, 0)});
    Open_store(rows);
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->list_today->count(), 3);
    EXPECT_EQ(w->list_today->item(1).data().toString(), QStringLiteral("16:00 ^site"));
    const QRect r = w->list_today->visualItemRect(w->list_today->item(1));
    // The first press of a double click selects the line.
    QTest::mouseClick(w->list_today->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseDClick(w->list_today->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    ASSERT_FALSE(world.shell->calls.empty());
    EXPECT_EQ(world.shell->calls.back().target, QStringLiteral("https://example.org/x"));
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

// A long expired list is read as it is shown, yet scrolled to its end it
// shows its last item, and a line far down opens its own item.
TEST_F(CalendarTest, ALongExpiredListShowsItsLastItemAndOpensALineFarDown) {
    std::vector<ItemRow> rows;
    for (int i = 0; i < 48000; ++i)
        rows.push_back({.collection = "Agenda", .cat = "W", .title = QStringLiteral("due %1").arg(i),
                        .content = QStringLiteral("LINK=https://example.org/%1").arg(i),
                        .mark = i % 2 ? "2" : "1", .seq = QString::number(i % 5),
                        .dateExpiry = At(3, 0, 0).addSecs(-60 * (48000 - i))});
    Open_store(rows);
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->list_expired->count(), 48000);
    w->list_expired->scrollToBottom();
    QApplication::processEvents();
    const QModelIndex last = w->list_expired->item(47999);
    EXPECT_TRUE(w->list_expired->viewport()->rect().contains(w->list_expired->visualItemRect(last)));
    EXPECT_TRUE(last.data().toString().endsWith(QLatin1String("^due 47999"))) << last.data().toString().toStdString();
    // A line far down: selected, its item is shown; double-clicked, its link opens.
    w->list_expired->scrollTo(w->list_expired->item(40123));
    QApplication::processEvents();
    const QRect r = w->list_expired->visualItemRect(w->list_expired->item(40123));
    QTest::mouseClick(w->list_expired->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("due 40123"));
    QTest::mouseDClick(w->list_expired->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    ASSERT_FALSE(world.shell->calls.empty());
    EXPECT_EQ(world.shell->calls.back().target, QStringLiteral("https://example.org/40123"));
}

// Typing a category filter that keeps a few of many expired items with long
// contents: each key shows the items kept, and a key that keeps few costs
// about what a key that keeps them all costs, instead of reading the
// contents of every expired item between the first and the last one kept.
TEST_F(CalendarTest, ANarrowFilterOnManyLongItemsIsTypedWithoutWaiting) {
    std::vector<ItemRow> rows;
    const QString content(6000, QLatin1Char('x'));
    for (int i = 0; i < 10000; ++i)
        rows.push_back({.collection = "Agenda", .cat = QStringLiteral("category %1").arg(i % 500),
                        .title = QStringLiteral("due %1").arg(i), .content = content,
                        .dateExpiry = At(3, 0, 0).addSecs(-60 * (10000 - i))});
    Open_store(rows);
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->list_expired->count(), 10000);
    w->t_cat_filter->setFocus();
    // A key's processor time on this thread (the machine's load does not
    // count), the least of three tries: the key is typed, taken back, typed.
    const auto cost_of_key = [&](const QString& key) {
        const auto thread_ns = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
        };
        qint64 least = std::numeric_limits<qint64>::max();
        for (int i = 0; i < 3; ++i) {
            if (i > 0) QTest::keyClick(w->t_cat_filter, Qt::Key_Backspace);
            const qint64 start = thread_ns();
            QTest::keyClicks(w->t_cat_filter, key);
            least = std::min(least, thread_ns() - start);
        }
        return std::max<qint64>(least, 1);
    };
    QTest::keyClicks(w->t_cat_filter, QStringLiteral("categor"));
    const qint64 all = cost_of_key(QStringLiteral("y"));  // keeps them all
    ASSERT_EQ(w->list_expired->count(), 10000);
    QTest::keyClicks(w->t_cat_filter, QStringLiteral(" 49"));
    const qint64 few = cost_of_key(QStringLiteral("9"));  // keeps 20
    ASSERT_EQ(w->list_expired->count(), 20);
    EXPECT_EQ(w->list_expired->item(19).data().toString().right(8), QStringLiteral("due 9999"));
    // Reading every long row between the first and the last kept made it
    // about fourteen times the key that keeps them all.
    EXPECT_LT(few, all * 6) << "the key keeping few took " << few / 1000000 << " ms, the one keeping all "
                            << all / 1000000 << " ms";
}

// Years of expired items with long contents: a key typed into the filter
// fields reads the categories and marks from their indexes, not the row of
// every expired item (most of the file), and keeps exactly the items the
// filter names, in the list's order.
TEST_F(CalendarTest, AFilterKeyOverYearsOfItemsReadsNoItemsRows) {
    std::vector<ItemRow> rows;
    const QString content = QString(QStringLiteral("notes of the meeting, ")).repeated(150);
    for (int i = 0; i < 6000; ++i)
        rows.push_back({.collection = "Agenda", .cat = i % 3 ? QStringLiteral("Work %1").arg(i % 40) : QStringLiteral("Home"),
                        .title = QStringLiteral("due %1").arg(i), .content = content,
                        .mark = i % 2 ? "1" : "2",
                        .dateExpiry = At(3, 0, 0).addSecs(-600 * (6000 - i)),
                        .dateRemind = i % 5 ? QVariant() : QVariant(At(3, 0, 0).addSecs(-600 * (6000 - i) - 60))});
    Open_store(rows);
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->list_expired->count(), 6000);
    const qint64 file_pages = Scalar(QStringLiteral("pragma page_count")).toLongLong();
    w->t_cat_filter->setFocus();
    int misses = 0, high = 0;
    sqlite3_db_status(GLB_db->handle(), SQLITE_DBSTATUS_CACHE_MISS, &misses, &high, 1);
    QTest::keyClicks(w->t_cat_filter, QStringLiteral("H"));
    sqlite3_db_status(GLB_db->handle(), SQLITE_DBSTATUS_CACHE_MISS, &misses, &high, 1);
    EXPECT_LT(misses, file_pages / 8) << "of " << file_pages;
    ASSERT_EQ(w->list_expired->count(), 2000);  // "Home" alone holds an h
    QTest::keyClicks(w->t_cat_filter, QStringLiteral("ome"));
    ASSERT_EQ(w->list_expired->count(), 2000);
    EXPECT_TRUE(w->list_expired->item(0).data().toString().endsWith(QLatin1String("due 0")));
    EXPECT_TRUE(w->list_expired->item(1999).data().toString().endsWith(QLatin1String("due 5997")));
    // With the mark filter beside it: the items of both.
    w->t_mark_filter->setFocus();
    QTest::keyClicks(w->t_mark_filter, QStringLiteral("not 2"));
    ASSERT_EQ(w->list_expired->count(), 1000);
    EXPECT_TRUE(w->list_expired->item(0).data().toString().endsWith(QLatin1String("due 3")));
    EXPECT_TRUE(w->list_expired->item(999).data().toString().endsWith(QLatin1String("due 5997")));
}

TEST_F(CalendarTest, SmallestScreensShowTheShortLayout) {
    GLB_screen_class = 1;
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    const platform::TwipsRect r = platform::windowTwips(w->Frame());
    EXPECT_NEAR(r.width, 9335 + GLB_frame_extra_width, 15);
    EXPECT_FALSE(w->fra_histo->isVisible());
    EXPECT_FALSE(w->t_mark_filter->isVisible());
    EXPECT_FALSE(w->t_cat->isVisible());
    // No mark or identifier in the lines.
    EXPECT_EQ(w->list_today->item(0).data().toString(), QStringLiteral("14:30 meeting"));
}

// Tab goes through every control as the controls stand on the screen, left
// to right along each row and the rows from the top down, and Shift+Tab goes
// back the same way, in every screen class: the two lists, the month view,
// the day list, the day strip, the fields and the buttons. A control reads
// before another below it, or beside it further right (the tall content box
// after the fields at its left). Each key goes to the control that has the
// keyboard, as a keyboard sends it.
TEST_F(CalendarTest, TabFollowsTheControlsAsTheyStandOnTheScreen) {
    const auto readsBefore = [](const QRect& a, const QRect& b) {
        const bool same_row = a.top() <= b.bottom() && b.top() <= a.bottom();
        return same_row ? a.left() < b.left() || (a.left() == b.left() && a.top() < b.top()) : a.top() < b.top();
    };
    const auto name = [](QWidget* c) {
        return (c->objectName().isEmpty() ? c->parentWidget()->objectName() : c->objectName()).toStdString();
    };
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        if (focus) QTest::keyClick(focus, key, modifiers);
        return QApplication::focusWidget();
    };
    // Every item has both dates: the fields a list's item fills stay usable
    // whichever list the keys pass through.
    const std::vector<ItemRow> rows = {
        {.collection = "Agenda", .cat = "Work", .title = "old report", .dateExpiry = At(2, 10, 0),
         .dateRemind = At(2, 10, 0)},
        {.collection = "Agenda", .cat = "Work", .title = "meeting", .dateExpiry = At(4, 14, 30),
         .dateRemind = At(4, 14, 30)},
    };
    for (const int screen_class : {3, 2, 1}) {
        SCOPED_TRACE(screen_class);
        GLB_screen_class = screen_class;
        Open_store(rows);
        f_calendar* w = Open();
        ASSERT_NE(w, nullptr);
        const auto place = [w](QWidget* c) { return QRect(c->mapTo(w, QPoint(0, 0)), c->size()); };
        w->list_expired->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), w->list_expired);
        QList<QWidget*> forward{w->list_expired};
        for (int i = 0; i < 100; ++i) {
            QWidget* next = press(Qt::Key_Tab);
            if (next == w->list_expired || !next || !w->isAncestorOf(next)) break;
            forward << next;
        }
        {
            std::string seen;
            for (QWidget* c : forward) seen += name(c) + " ";
            QWidget* f = QApplication::focusWidget();
            ASSERT_EQ(f, w->list_expired) << seen << "| then " << (f ? f->metaObject()->className() : "none") << " "
                                          << (f ? name(f) : std::string());
        }
        QList<QWidget*> backward{w->list_expired};
        for (int i = 0; i < 100; ++i) {
            QWidget* next = press(Qt::Key_Backtab, Qt::ShiftModifier);
            if (next == w->list_expired || !next || !w->isAncestorOf(next)) break;
            backward.insert(1, next);
        }
        ASSERT_EQ(QApplication::focusWidget(), w->list_expired);
        const auto names = [&name](const QList<QWidget*>& list) {
            std::string out;
            for (QWidget* c : list) out += name(c) + " ";
            return out;
        };
        EXPECT_EQ(names(backward), names(forward));
        for (qsizetype i = 1; i < forward.size(); ++i)
            EXPECT_TRUE(readsBefore(place(forward[i - 1]), place(forward[i])))
                << name(forward[i - 1]) << " before " << name(forward[i]);
        // Every control shown and usable is reached, the lists, the month
        // view and the strip among them.
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (!c->isVisibleTo(w) || !c->isEnabled() || !(c->focusPolicy() & Qt::TabFocus)) continue;
            if (c->parentWidget()->inherits("QAbstractSpinBox")) continue;  // a date field's own box
            EXPECT_TRUE(forward.contains(c)) << name(c);
        }
        for (QWidget* c : {static_cast<QWidget*>(w->list_expired), static_cast<QWidget*>(w->list_today),
                           static_cast<QWidget*>(w->monthview->dayArea()), static_cast<QWidget*>(w->List_calendar),
                           static_cast<QWidget*>(w->t_item_content), static_cast<QWidget*>(w->b_cancel)})
            EXPECT_TRUE(forward.contains(c)) << name(c);
        EXPECT_EQ(forward.contains(w->fra_histo), screen_class != 1);
        TearDown();
        QFile::remove(db_path);
    }
    GLB_screen_class = 3;
}

// Reached by Tab, the month view keeps the keyboard; the day strip marks the
// chosen day, its arrows step along the days and Enter chooses the one
// marked, as a click on it does.
TEST_F(CalendarTest, TheMonthViewAndTheDayStripWorkFromTheKeyboard) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    w->list_today->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), w->list_today);
    QTest::keyClick(w->list_today, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w->monthview->dayArea());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w->monthview->dayArea());
    QTest::keyClick(w->monthview->dayArea(), Qt::Key_Tab);
    QTest::keyClick(w->List_calendar, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w->fra_histo);
    EXPECT_TRUE(w->Lab_day[1]->keyMark());  // today, the selected day
    QTest::keyClick(w->fra_histo, Qt::Key_Right);
    QTest::keyClick(w->fra_histo, Qt::Key_Right);
    EXPECT_FALSE(w->Lab_day[1]->keyMark());
    EXPECT_TRUE(w->Lab_day[3]->keyMark());
    QTest::keyClick(w->fra_histo, Qt::Key_Return);
    EXPECT_EQ(w->monthview->selectedDate(), At(6).date());
    EXPECT_EQ(QApplication::focusWidget(), w->List_calendar);
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("dentist"));
    EXPECT_FALSE(w->Lab_day[3]->keyMark());
    EXPECT_TRUE(world.dialogs->allAnswered());
}

TEST_F(CalendarTest, AFailedSaveKeepsTheEditAgainstARefresh) {
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    Click_line(w->list_expired, 0);
    w->b_edit->click();
    w->t_date_rem->setValue(w->t_date_exp->value().addDays(1));
    world.dialogs->answerMessage(platform::Answer::Yes);
    world.dialogs->answerMessage(platform::Answer::Ok);
    Refresh_all_views();
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Reminder date is later than date expiry."));
    EXPECT_TRUE(w->b_save->isEnabled());
    EXPECT_EQ(w->t_item_title->text(), QStringLiteral("old report"));
    EXPECT_FALSE(w->fra_exp_and_today->isEnabled());
    EXPECT_TRUE(world.dialogs->allAnswered());
    // Cancel, answering No, drops it and shows the stored item again.
    world.dialogs->answerMessage(platform::Answer::No);
    w->b_cancel->click();
    EXPECT_FALSE(w->b_save->isEnabled());
    EXPECT_FALSE(w->t_date_rem->hasDate());
}

TEST_F(CalendarTest, StoredPlaceIsKeptWithinTheMainWindow) {
    Open_store(Rows());
    Set_general_param(QStringLiteral("f_calendar_top"), QStringLiteral("52000"));
    Set_general_param(QStringLiteral("f_calendar_left"), QStringLiteral("300"));
    Set_general_param(QStringLiteral("f_calendar_width"), QStringLiteral("99999"));
    Set_general_param(QStringLiteral("f_calendar_height"), QStringLiteral("8000"));
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    const platform::TwipsRect r = platform::windowTwips(w->Frame());
    const platform::TwipsRect main = platform::windowTwips(Main_window());
    EXPECT_EQ(r.top, 0);
    EXPECT_LE(r.width, main.width);
    EXPECT_LT(r.height, main.height);
    // Maximising brings it back to its normal size at once.
    platform::setWindowState(w->Frame(), platform::WindowState::Maximized);
    QTRY_VERIFY(platform::windowState(w->Frame()) == platform::WindowState::Normal);
}

// The calendar keeps the size it was given: closed and opened again it
// comes back as it was closed, however often, and a size the user drags it
// to is the size it keeps, its lists and day strip laid out to fill it.
TEST_F(CalendarTest, KeepsItsSizeFromOneOpeningToTheNextAndAsTheUserSetsIt) {
    const auto text = [](const QSize& s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); };
    Open_store(Rows());
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    const QRect first = w->Frame()->geometry();
    for (int opening = 2; opening <= 4; ++opening) {
        SCOPED_TRACE(opening);
        QTest::keyClick(w->list_today, Qt::Key_Escape);
        QTRY_VERIFY(Calendar_window() == nullptr);
        w = Open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(text(w->Frame()->size()), text(first.size()));
    }
    const QSize dragged = first.size() - QSize(60, 40);
    w->Frame()->resize(dragged);
    QApplication::processEvents();
    EXPECT_EQ(text(w->Frame()->size()), text(dragged));
    const auto right = [w](QWidget* c) { return c->mapTo(w, QPoint(c->width(), 0)).x(); };
    EXPECT_LE(w->width() - right(w->list_today), 20);
    EXPECT_LE(right(w->lab_day_more), right(w->list_today));
    EXPECT_LE(w->height() - w->b_add->mapTo(w, QPoint(0, w->b_add->height())).y(), 30);
}

// Items dated before the edit frame's earliest year (1900), or so long ago
// that the program reads no date, keep their dates, to the second, when the
// user edits something else: the frame cannot show them, and a save leaves
// them as stored.
TEST_F(CalendarTest, AnItemOfAFarYearIsSavedWithItsOwnDate) {
    Open_store({
        {.collection = "Agenda", .cat = "Work", .title = "year one hundred", .dateExpiry = "0100-03-01 08:00:30"},
        // A date older than any the program reads (an export of another program).
        {.collection = "Agenda", .cat = "Work", .title = "year one", .dateExpiry = "0001-01-01 00:00:00",
         .dateRemind = "0001-01-01 00:00:00"},
        {.collection = "Agenda", .cat = "Work", .title = "old era", .dateExpiry = "1899-12-30 10:15:00",
         .dateRemind = "1899-12-29 09:00:00"},
    });
    GLB_db->execute(QStringLiteral("update repos set date_notified='2026-03-01 10:00:00'"));
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    for (const char* title : {"year one hundred", "year one", "old era"}) {
        SCOPED_TRACE(title);
        const qint64 nr = Item_nr_of(QString::fromLatin1(title));
        const QVariant expiry = Scalar(QStringLiteral("select date_expiry from repos where item_nr=?"), {nr});
        const QVariant remind = Scalar(QStringLiteral("select date_remind from repos where item_nr=?"), {nr});
        const int row = w->list_expired->Lines()->Row_of_item(nr);
        ASSERT_GE(row, 0);
        Click_line(w->list_expired, row);
        ASSERT_EQ(w->t_item_title->text(), QString::fromLatin1(title));
        w->t_item_title->setFocus();
        QTest::keyClicks(w->t_item_title, QStringLiteral(" v2"));
        QTest::keyClick(w->t_item_title, Qt::Key_F12);
        EXPECT_EQ(Item_nr_of(QString::fromLatin1(title) + QStringLiteral(" v2")), nr);
        EXPECT_EQ(Scalar(QStringLiteral("select date_expiry from repos where item_nr=?"), {nr}), expiry);
        EXPECT_EQ(Scalar(QStringLiteral("select date_remind from repos where item_nr=?"), {nr}), remind);
    }
    // A date the user sets is saved as set.
    const qint64 nr = Item_nr_of(QStringLiteral("old era v2"));
    Click_line(w->list_expired, w->list_expired->Lines()->Row_of_item(nr));
    ASSERT_EQ(w->t_item_title->text(), QStringLiteral("old era v2"));
    w->t_date_exp->setValue(At(12, 11, 0));
    QTest::keyClick(w->t_item_title, Qt::Key_F12);
    EXPECT_EQ(Scalar(QStringLiteral("select date_expiry from repos where item_nr=?"), {nr}).toString(),
              QStringLiteral("2026-03-12 11:00:00"));
    EXPECT_EQ(Scalar(QStringLiteral("select date_remind from repos where item_nr=?"), {nr}).toString(),
              QStringLiteral("2026-03-12 11:00:00"));
    EXPECT_TRUE(world.dialogs->allAnswered());
}

// No-break spaces (text pasted from a web page, French) stay in the content
// a save writes, as the other windows that edit an item keep them.
TEST_F(CalendarTest, ASaveKeepsNoBreakSpacesInTheContent) {
    const QString nbsp(QChar(0x00A0));
    const QString content = QStringLiteral("Prix") + nbsp + QStringLiteral(": 10") + nbsp + QStringLiteral("\u20AC");
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "fee", .content = content,
                 .dateExpiry = "2026-02-01 08:00:00"}});
    GLB_db->execute(QStringLiteral("update repos set date_notified='2026-03-01 10:00:00'"));
    f_calendar* w = Open();
    ASSERT_NE(w, nullptr);
    const qint64 nr = Item_nr_of(QStringLiteral("fee"));
    Click_line(w->list_expired, w->list_expired->Lines()->Row_of_item(nr));
    ASSERT_EQ(w->t_item_title->text(), QStringLiteral("fee"));
    w->t_item_title->setFocus();
    QTest::keyClicks(w->t_item_title, QStringLiteral(" v2"));
    QTest::keyClick(w->t_item_title, Qt::Key_F12);
    EXPECT_EQ(Scalar(QStringLiteral("select item_title from repos where item_nr=?"), {nr}).toString(),
              QStringLiteral("fee v2"));
    EXPECT_EQ(Scalar(QStringLiteral("select item_content from repos where item_nr=?"), {nr}).toString(), content);
}

}  // namespace
}  // namespace calendar_test
