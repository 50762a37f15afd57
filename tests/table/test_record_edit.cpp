// The edit frame of the table window: New and Edit with their defaults, the
// change rules that start an edit and enable Save, the date rules, Delete,
// the checks and the writes of Save, duplicates and Replace, positions, and
// the save question when the user leaves a pending edit.
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QTextCursor>
#include <memory>

#include "frame/refresh.h"
#include "frame/view_registry.h"
#include "platform/clock.h"
#include "platform/date_time_field.h"
#include "tests/support/cpu_timer.h"
#include "tests/table/table_world.h"

using namespace table_test;

namespace {

class RecordEdit : public TableTest {
protected:
    // New record, fields filled as the user types them, then F12.
    void New_record(f_gentabx* w, const QString& title, const QString& cat = {}, const QString& id = {}) {
        w->grid->setFocus();
        Key(w, Qt::Key_Insert);
        if (!cat.isNull()) {
            w->t_cat->selectAll();
            Type(w->t_cat, cat);
            if (cat.isEmpty()) w->t_cat->clear();
        }
        if (!id.isNull()) {
            w->t_item_id->clear();
            Type(w->t_item_id, id);
        }
        Type(w->t_item_title, title);
    }
};

TEST_F(RecordEdit, NewRecordDefaults) {
    Open_store({{.collection = "Money", .cat = "Bank", .title = "a", .itemId = "7"},
                {.collection = "Money", .cat = "Bank", .title = "b", .itemId = "abc"},
                {.collection = "Money", .cat = "Bank", .title = "c", .itemId = "12"},
                {.collection = "Money", .cat = "Bank", .title = "d"},
                {.collection = "Other", .cat = "x", .title = "e", .itemId = "99"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    Key(w, Qt::Key_Insert);
    EXPECT_EQ(w->t_item_id->text(), QStringLiteral("13"));
    EXPECT_EQ(w->t_cat->text(), QStringLiteral("Bank"));  // the category last shown
    EXPECT_EQ(w->t_collection->text(), QStringLiteral("Money"));
    EXPECT_TRUE(w->t_item_title->text().isEmpty());
    EXPECT_FALSE(w->b_save->isEnabled());
    EXPECT_TRUE(w->t_item_title->hasFocus());
    for (QPushButton* b : {w->b_add, w->b_edit, w->b_delete, w->b_find}) EXPECT_FALSE(b->isEnabled());

    // An empty collection: Id 1 and category "Misc".
    f_gentabx* empty = Open(10);
    ASSERT_NE(empty, nullptr);
    Key(empty, Qt::Key_Insert);
    EXPECT_EQ(empty->t_item_id->text(), QStringLiteral("1"));
    EXPECT_EQ(empty->t_cat->text(), QStringLiteral("Misc"));
}

TEST_F(RecordEdit, NewRecordInAllCollectionsAndJournal) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "a", .itemId = "5",
                 .dateExpiry = QDateTime(QDate(2026, 5, 1), QTime(9, 0))}});
    GLB_coll_name[43] = QStringLiteral("Spare things");
    f_gentabx* all = Open(45);
    ASSERT_NE(all, nullptr);
    Key(all, Qt::Key_Insert);
    EXPECT_EQ(all->t_collection->text(), QStringLiteral("Spare things"));
    EXPECT_TRUE(all->t_item_id->text().isEmpty());
    EXPECT_FALSE(all->t_date_exp->hasDate());
    EXPECT_FALSE(all->t_date_rem->hasDate());
    EXPECT_FALSE(all->t_date_ref->hasDate());

    f_gentabx* journal = Open(6);
    ASSERT_NE(journal, nullptr);
    Key(journal, Qt::Key_Insert);
    EXPECT_EQ(journal->t_date_ref->value(), world.clock->current);
    EXPECT_EQ(journal->t_item_id->text(), QStringLiteral("1"));
}

TEST_F(RecordEdit, TypingStartsAnEditAndTheSaveRuleFollowsTheFields) {
    Open_store({{.collection = "Money", .cat = "Bank", .title = "rent"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    // The category field enables Save without highlighting it.
    Type(w->t_cat, QStringLiteral("s"));
    EXPECT_EQ(Mode_shown(w), QStringLiteral("edit"));
    EXPECT_TRUE(Highlighted(w->b_edit));
    EXPECT_FALSE(w->grid->isEnabled());
    EXPECT_TRUE(w->b_save->isEnabled());
    EXPECT_FALSE(Highlighted(w->b_save));
    // The title field highlights it.
    Type(w->t_item_title, QStringLiteral("x"));
    EXPECT_TRUE(Highlighted(w->b_save));
    // Emptying every field disables Save; the Id counts for the title's rule.
    w->t_cat->clear();
    w->t_item_title->clear();
    EXPECT_FALSE(w->b_save->isEnabled());
    Type(w->t_item_id, QStringLiteral("4"));
    EXPECT_TRUE(w->b_save->isEnabled());
    w->t_mark->setFocus();
    w->t_mark->setText(QStringLiteral("  "));
    EXPECT_FALSE(w->b_save->isEnabled());  // the mark's rule: blanks and no Id
}

TEST_F(RecordEdit, ExpiryIsCopiedToReminderAndJournalKeepsItsDate) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "meeting"},
                {.collection = "Journal", .cat = "2026", .title = "day", .dateRef = QDateTime(QDate(2026, 1, 1), QTime(8, 0))}});
    f_gentabx* w = Open(1);
    ASSERT_NE(w, nullptr);
    const QDateTime when(QDate(2026, 7, 1), QTime(12, 0));
    w->t_date_exp->setValue(when);
    EXPECT_EQ(w->t_date_rem->value(), when);
    EXPECT_EQ(Mode_shown(w), QStringLiteral("edit"));
    EXPECT_TRUE(w->b_save->isEnabled());
    w->t_date_exp->checkBox()->setChecked(false);
    EXPECT_FALSE(w->t_date_rem->hasDate());

    f_gentabx* all = Open(45);
    ASSERT_NE(all, nullptr);
    all->t_filter_title->setText(QStringLiteral("day"));
    QTRY_COMPARE(Title_shown(all), QStringLiteral("day"));
    all->t_date_ref->checkBox()->setChecked(false);
    EXPECT_TRUE(all->t_date_ref->hasDate());  // a Journal record always has its date
    EXPECT_EQ(all->t_date_ref->value(), world.clock->current);
}

TEST_F(RecordEdit, EveryCheckOfTheSave) {
    struct Case {
        int slot;
        QString collection, cat, title, id;
        QDateTime exp, rem;
        QString message;
    };
    const QDateTime d1(QDate(2026, 5, 1), QTime(9, 0)), d2(QDate(2026, 5, 2), QTime(9, 0));
    const Case cases[] = {
        {1, "Agenda", "c", "t", "", d1, d2, "Reminder date is later than date expiry."},
        {7, "Books", "c", "t", "", {}, {}, "\"Id\" should not be empty."},
        {7, "Books", "c", "t", "x1", {}, {}, "\"id\" should be numeric."},
        {5, "Money", "c", "   ", "", {}, {}, "\"Title\" should not be empty."},
        {2, "Contacts", "c", "", "", {}, {}, "\"Contact\" should not be empty."},
        {5, "", "c", "t", "", {}, {}, "Collection should not be empty."},
        {5, "Money", "", "t", "", {}, {}, "Category should not be empty."},
        {11, "World chrono", "c", "abc", "", {}, {}, "\"Year\" should be numeric."},
        {45, "Nowhere", "c", "t", "", {}, {}, "Collection is not valid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        Open_store();
        if (c.slot == 2) world.dialogs->answerInput(QString());
        f_gentabx* w = Open(c.slot);
        ASSERT_NE(w, nullptr);
        Key(w, Qt::Key_Insert);
        w->t_collection->setText(c.collection);
        w->t_cat->setText(c.cat);
        w->t_item_id->setText(c.id);
        w->t_item_title->setText(c.title.isEmpty() ? QStringLiteral("x") : c.title);
        if (c.title.isEmpty()) w->t_item_title->clear();
        w->t_item_content->setPlainText(QStringLiteral("something"));
        if (c.exp.isValid()) w->t_date_exp->setValue(c.exp);
        if (c.rem.isValid()) w->t_date_rem->setValue(c.rem);
        ASSERT_TRUE(w->b_save->isEnabled());
        world.dialogs->answerMessage(Answer::Ok);
        Key(w, Qt::Key_F12);
        EXPECT_EQ(world.dialogs->messages().last(), c.message);
        EXPECT_EQ(Scalar("select count(*) from repos").toInt(), 0);
        EXPECT_EQ(Mode_shown(w), QStringLiteral("ins"));  // the record stays to be corrected
        EXPECT_TRUE(w->b_save->isEnabled());
        TearDown();
    }
}

TEST_F(RecordEdit, SavingANewRecordWritesItAfterTheShownOneAndShowsIt) {
    Open_store({{.collection = "Money", .cat = "Bank", .title = "a", .seq = "001"},
                {.collection = "Money", .cat = "Bank", .title = "b", .seq = "002"},
                {.collection = "Money", .cat = "Bank", .title = "c", .seq = "003"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    Click_row(w, 0);  // "a" shown
    ASSERT_EQ(Title_shown(w), QStringLiteral("a"));
    New_record(w, QStringLiteral("new one"));
    Type(w->t_mark, QStringLiteral("m"));
    Key(w, Qt::Key_F12);
    EXPECT_TRUE(world.dialogs->prompts.empty());
    const qint64 nr = Nr("new one");
    ASSERT_NE(nr, 0);
    EXPECT_EQ(Field(nr, "collection"), QStringLiteral("Money"));
    EXPECT_EQ(Field(nr, "cat"), QStringLiteral("Bank"));
    EXPECT_EQ(Field(nr, "mark"), QStringLiteral("m"));
    EXPECT_EQ(Field(nr, "item_id"), QStringLiteral("1"));
    EXPECT_EQ(Field(nr, "date_notified"), QStringLiteral("<null>"));
    EXPECT_EQ(Field(nr, "date_expiry"), QStringLiteral("<null>"));
    // Positions: the new record follows the one shown before; the place the
    // new record held in the old order (none, first) stays a gap.
    EXPECT_EQ(Column(w, 7), (QStringList{"a", "new one", "b", "c"}));
    EXPECT_EQ(Field(Nr("a"), "seq"), QStringLiteral("002"));
    EXPECT_EQ(Field(nr, "seq"), QStringLiteral("003"));
    EXPECT_EQ(Field(Nr("c"), "seq"), QStringLiteral("005"));
    EXPECT_EQ(Title_shown(w), QStringLiteral("new one"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Money (items found: 4)"));
    EXPECT_EQ(Mode_shown(w), QString());
    EXPECT_TRUE(w->grid->isEnabled());
    EXPECT_EQ(w->attributes().item_nr, nr);
}

TEST_F(RecordEdit, ANewRecordTheFiltersHideClearsThem) {
    Open_store({{.collection = "Money", .cat = "Bank", .title = "rent"},
                {.collection = "Money", .cat = "Bank", .title = "food"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    world.clock->advanceMs(5000);
    w->t_filter_title->setText(QStringLiteral("rent"));
    ASSERT_EQ(Column(w, 7), QStringList{"rent"});
    New_record(w, QStringLiteral("water"));
    Key(w, Qt::Key_F12);
    EXPECT_TRUE(w->t_filter_title->text().isEmpty());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Money (items found: 3)"));
    EXPECT_EQ(Title_shown(w), QStringLiteral("water"));
}

TEST_F(RecordEdit, DuplicateAsksToReplace) {
    Open_store({{.collection = "Money", .cat = "Bank", .title = "rent", .itemId = "1",
                 .dateNotified = QDateTime(QDate(2026, 1, 1), QTime(0, 0)), .dateRef = QDateTime(QDate(2025, 1, 1), QTime(0, 0))}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    for (Answer a : {Answer::No, Answer::Yes}) {
        New_record(w, QStringLiteral("rent"), QString(), QStringLiteral("1"));
        w->t_item_content->setPlainText(QStringLiteral("new content"));
        world.dialogs->answerMessage(a);
        Key(w, Qt::Key_F12);
        EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Item rent already exists with same id. Replace it?"));
        EXPECT_EQ(world.dialogs->prompts.back().defaultButton, 2);
        if (a == Answer::No) {
            EXPECT_EQ(Mode_shown(w), QStringLiteral("ins"));
            EXPECT_EQ(Field(1, "item_content"), QStringLiteral("<null>"));
            world.dialogs->answerMessage(Answer::No);  // the save question: drop the new record
            Key(w, Qt::Key_Escape);
        }
    }
    EXPECT_EQ(Scalar("select count(*) from repos").toInt(), 1);
    EXPECT_EQ(Field(1, "item_content"), QStringLiteral("new content"));
    EXPECT_EQ(Field(1, "date_notified"), QStringLiteral("<null>"));
    EXPECT_EQ(Field(1, "date_ref"), QStringLiteral("2025-01-01 00:00:00"));
}

TEST_F(RecordEdit, EditingKeepsOrClearsTheNoticeByTheDates) {
    const QDateTime told(QDate(2026, 2, 1), QTime(0, 0));
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "call", .dateExpiry = QDateTime(QDate(2026, 2, 20), QTime(9, 0)),
                 .dateNotified = told},
                {.collection = "Contacts", .cat = "Friends", .title = "Bob", .dateExpiry = QDateTime(QDate(2026, 2, 20), QTime(9, 0))}});
    f_gentabx* w = Open(1);
    ASSERT_NE(w, nullptr);
    Type(w->t_item_content, QStringLiteral("details"));
    Key(w, Qt::Key_F12);
    EXPECT_EQ(Field(1, "item_content"), QStringLiteral("details"));
    EXPECT_NE(Field(1, "date_notified"), QStringLiteral("<null>"));
    // Moving the expiry after now: the item is announced again.
    w->t_date_exp->setValue(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    Key(w, Qt::Key_F12);
    EXPECT_EQ(Field(1, "date_expiry"), QStringLiteral("2026-03-10 09:00:00"));
    EXPECT_EQ(Field(1, "date_remind"), QStringLiteral("2026-03-10 09:00:00"));
    EXPECT_EQ(Field(1, "date_notified"), QStringLiteral("<null>"));

    // A collection without dates leaves the hidden dates alone.
    world.dialogs->answerInput(QString());
    f_gentabx* c = Open(2);
    ASSERT_NE(c, nullptr);
    Type(c->t_item_title, QStringLiteral(" Smith"));
    Key(c, Qt::Key_F12);
    EXPECT_EQ(Field(2, "item_title"), QStringLiteral("Bob Smith"));
    EXPECT_EQ(Field(2, "date_expiry"), QStringLiteral("2026-02-20 09:00:00"));
}

// Dates the edit frame cannot show (before its earliest year, or a stored
// text the program reads as no date, from an import or another program)
// stay on disk as they are, to the second, when the user edits only the
// title; a date the user sets is written as set.
TEST_F(RecordEdit, DatesTheFrameCannotShowAreKeptWhenOnlyTheTitleChanges) {
    struct Case {
        const char* title;
        const char* expiry;
        const char* remind;
        const char* ref;
    };
    const Case cases[] = {
        {"year one", "0001-01-01 00:00:00", "0001-01-01 00:00:00", "0001-06-30 23:59:59"},
        {"year one hundred", "0100-03-01 08:00:30", "0099-12-31 07:00:00", nullptr},
        {"year 1600", "1600-07-04 12:00:15", "1600-07-01 12:00:00", "1600-01-01 00:00:00"},
        {"old era", "1752-09-13 10:15:00", "1751-01-01 09:00:00", "1752-09-13 00:00:00"},
        {"unreadable", "31st of never", "yesterday-ish", "not a date"},
        {"far future", "9999-12-31 23:59:59", "2030-01-01 08:00:00", nullptr},
    };
    std::vector<ItemRow> rows;
    for (const Case& c : cases) {
        ItemRow r{.collection = "Agenda", .cat = "Work", .title = QString::fromLatin1(c.title)};
        r.dateExpiry = QString::fromLatin1(c.expiry);
        r.dateRemind = QString::fromLatin1(c.remind);
        if (c.ref) r.dateRef = QString::fromLatin1(c.ref);
        r.dateNotified = QStringLiteral("2026-01-01 00:00:00");
        rows.push_back(r);
    }
    rows.push_back({.collection = "Journal", .cat = "1500", .title = "voyage", .dateRef = QStringLiteral("1500-05-05 10:00:00")});
    Open_store(rows);
    f_gentabx* w = Open(1);
    ASSERT_NE(w, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QString title = QString::fromLatin1(c.title);
        const qint64 nr = Nr(title);
        const int row = Column(w, 7).indexOf(title);
        ASSERT_GE(row, 0);
        Click_row(w, row);
        ASSERT_EQ(Title_shown(w), title);
        w->t_item_title->end(false);
        Type(w->t_item_title, QStringLiteral(" (seen)"));
        Key(w, Qt::Key_F12);
        EXPECT_TRUE(world.dialogs->prompts.empty()) << world.dialogs->messages().join(QLatin1Char('|')).toStdString();
        world.dialogs->prompts.clear();
        EXPECT_EQ(Field(nr, "item_title"), title + QStringLiteral(" (seen)"));
        EXPECT_EQ(Field(nr, "date_expiry"), QString::fromLatin1(c.expiry));
        EXPECT_EQ(Field(nr, "date_remind"), QString::fromLatin1(c.remind));
        EXPECT_EQ(Field(nr, "date_ref"), c.ref ? QString::fromLatin1(c.ref) : QStringLiteral("<null>"));
        EXPECT_EQ(Field(nr, "date_notified"), QStringLiteral("2026-01-01 00:00:00"));
    }

    // A date the user sets on such an item is written as set.
    const qint64 nr = Nr(QStringLiteral("year one (seen)"));
    Click_row(w, Column(w, 7).indexOf(QStringLiteral("year one (seen)")));
    ASSERT_EQ(Title_shown(w), QStringLiteral("year one (seen)"));
    w->t_date_exp->setValue(QDateTime(QDate(2027, 5, 1), QTime(9, 0, 5)));
    Key(w, Qt::Key_F12);
    EXPECT_EQ(Field(nr, "date_expiry"), QStringLiteral("2027-05-01 09:00:05"));
    EXPECT_EQ(Field(nr, "date_remind"), QStringLiteral("2027-05-01 09:00:05"));
    EXPECT_EQ(Field(nr, "date_ref"), QStringLiteral("0001-06-30 23:59:59"));
    EXPECT_EQ(Field(nr, "date_notified"), QStringLiteral("<null>"));

    // The Journal's reference date, which cannot be emptied, likewise.
    f_gentabx* journal = Open(6);
    ASSERT_NE(journal, nullptr);
    Click_row(journal, 0);
    ASSERT_EQ(Title_shown(journal), QStringLiteral("voyage"));
    journal->t_item_title->end(false);
    Type(journal->t_item_title, QStringLiteral(" west"));
    Key(journal, Qt::Key_F12);
    EXPECT_EQ(Field(Nr(QStringLiteral("voyage west")), "date_ref"), QStringLiteral("1500-05-05 10:00:00"));
}

TEST_F(RecordEdit, PendingEditAsksBeforeItIsLeft) {
    Open_store({{.collection = "Money", .cat = "Bank", .title = "rent"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    Type(w->t_item_title, QStringLiteral("al"));
    // Cancel keeps the window and the edit.
    world.dialogs->answerMessage(Answer::Cancel);
    w->Frame()->close();
    QApplication::processEvents();
    ASSERT_TRUE(GLB_table_loaded[5]);
    EXPECT_EQ(world.dialogs->prompts.back().title, QStringLiteral("Saving last changes"));
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Do you want to save record \"rental\"?"));
    EXPECT_EQ(Title_shown(w), QStringLiteral("rental"));
    EXPECT_TRUE(w->b_save->isEnabled());
    // No drops it and shows the row again.
    world.dialogs->answerMessage(Answer::No);
    Key(w, Qt::Key_Escape);
    EXPECT_EQ(Title_shown(w), QStringLiteral("rent"));
    EXPECT_EQ(Mode_shown(w), QString());
    // Yes on closing saves.
    Type(w->t_item_title, QStringLiteral("s"));
    world.dialogs->answerMessage(Answer::Yes);
    w->Frame()->close();
    QTRY_VERIFY(!GLB_table_loaded[5]);
    EXPECT_EQ(Field(1, "item_title"), QStringLiteral("rents"));
}

// An editor standing in for the item editor: it notes the texts the table
// hands over when the record is zoomed.
class HandedTexts : public View {
public:
    static inline QString title, content;
    ViewKind kind() const override { return ViewKind::Editor; }
    void Load() override {
        title = GLB_edit_preset_title;
        content = GLB_edit_preset_content;
        for (int k = 1; k <= kMaxEditForms; ++k)
            if (GLB_edit_forms[k] == this) GLB_edit_forms[k] = nullptr;
        delete this;
    }
    void Unload() override {}
};

// Texts pasted from web pages or typed in French hold no-break spaces; with
// right-to-left text and emoji they come back exactly as stored: a change
// elsewhere in the record, a change inside the content, a dialling number put
// before it and the zoom into the editor keep every character not typed over.
TEST_F(RecordEdit, NoBreakSpacesRightToLeftTextAndEmojiAreKept) {
    const QString nbsp(QChar(0x00A0));
    const QString content = QStringLiteral("Prix") + nbsp + QStringLiteral(": 10") + nbsp +
                            QStringLiteral("\u20AC\r\n\u05E9\u05DC\u05D5\u05DD \U0001F600");
    const QString title = QStringLiteral("R\u00E9union") + nbsp + QStringLiteral("\u0627\u062C\u062A\u0645\u0627\u0639");
    Open_store({{.collection = "Money", .cat = "Bank", .title = title, .content = content}});
    Register_view_factory(ViewKind::Editor, [] { return new HandedTexts; });
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Title_shown(w), title);

    // Shown and refreshed untouched: nothing to save.
    Refresh_all_views();
    EXPECT_FALSE(w->b_save->isEnabled());
    EXPECT_EQ(Mode_shown(w), QString());

    // Zoomed untouched: the editor gets the stored texts.
    w->m_expand_edit_area->trigger();
    EXPECT_EQ(HandedTexts::title, title);
    EXPECT_EQ(HandedTexts::content, content);

    // A change to the mark only.
    Type(w->t_mark, QStringLiteral("m"));
    Key(w, Qt::Key_F12);
    EXPECT_EQ(Field(1, "mark"), QStringLiteral("m"));
    EXPECT_EQ(Field(1, "item_content"), content);
    EXPECT_EQ(Field(1, "item_title"), title);

    // A change at the end of the content.
    w->t_item_content->setFocus();
    w->t_item_content->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->t_item_content, QStringLiteral("!"));
    Key(w, Qt::Key_F12);
    EXPECT_EQ(Field(1, "item_content"), content + QStringLiteral("!"));

    // A dialling number put before the content.
    world.dialogs->answerInput(QStringLiteral("0123"));
    w->m_insert_auto_dialing_number->trigger();
    Key(w, Qt::Key_F12);
    EXPECT_EQ(Field(1, "item_content"), QStringLiteral("DIAL=0123\r\n") + content + QStringLiteral("!"));
    EXPECT_TRUE(world.dialogs->messages().isEmpty());
}

// The title field holds 255 characters, as the item editor and the other
// views keep it: a longer title typed or pasted into the table is refused
// with the engine's message, nothing is written and the text stays to be
// shortened; 255 characters are saved.
TEST_F(RecordEdit, ATitleLongerThanTheFieldIsRefusedAndStays) {
    Open_store({{.collection = "Money", .cat = "Bank", .title = "rent"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    const QString too_long = QString(255, QChar(0x00E9)) + QStringLiteral("x");
    const QString message = QStringLiteral(
        "Error 3163 - The field is too small to accept the amount of data you attempted to add. Try inserting or "
        "pasting less data.");
    // A change of the shown record.
    w->t_item_title->setFocus();
    w->t_item_title->selectAll();
    QTest::keyClicks(w->t_item_title, QStringLiteral("a"));
    w->t_item_title->setText(too_long);
    world.dialogs->answerMessage(Answer::Ok);
    Key(w, Qt::Key_F12);
    EXPECT_EQ(world.dialogs->messages(), QStringList{message});
    EXPECT_EQ(Field(1, "item_title"), QStringLiteral("rent"));
    EXPECT_EQ(Title_shown(w), too_long);
    EXPECT_EQ(Mode_shown(w), QStringLiteral("edit"));
    // Shortened to 255 characters, it is saved.
    QTest::keyClick(w->t_item_title, Qt::Key_Backspace);
    Key(w, Qt::Key_F12);
    EXPECT_EQ(Field(1, "item_title"), too_long.left(255));
    EXPECT_EQ(Mode_shown(w), QString());

    // A new record.
    Key(w, Qt::Key_Insert);
    w->t_item_title->setText(too_long);
    world.dialogs->answerMessage(Answer::Ok);
    Key(w, Qt::Key_F12);
    EXPECT_EQ(world.dialogs->messages().last(), message);
    EXPECT_EQ(Scalar("select count(*) from repos").toInt(), 1);
    EXPECT_EQ(Mode_shown(w), QStringLiteral("ins"));
}

// The same item changed in another window (an editor saves its content)
// while the table's edit frame holds a typed title: saving the frame stores
// the title and keeps the content the other window stored.
TEST_F(RecordEdit, ASaveKeepsWhatAnotherWindowStoredInTheFieldsNotTyped) {
    Open_store({{.collection = "Money", .cat = "Bank", .title = "rent", .content = "monthly", .mark = "a"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Title_shown(w), QStringLiteral("rent"));
    Type(w->t_item_title, QStringLiteral("al"));
    GLB_db->execute(QStringLiteral("update repos set item_content='monthly, from the editor', mark='b' "
                                   "where item_title='rent'"));
    Refresh_all_views();
    EXPECT_EQ(Title_shown(w), QStringLiteral("rental"));
    Key(w, Qt::Key_F12);
    EXPECT_EQ(Scalar("select item_title from repos").toString(), QStringLiteral("rental"));
    EXPECT_EQ(Scalar("select item_content from repos").toString(), QStringLiteral("monthly, from the editor"));
    EXPECT_EQ(Scalar("select mark from repos").toString(), QStringLiteral("b"));
}

// The calendar moves an item's expiry date while the table's frame holds a
// typed title: the save keeps the moved date.
TEST_F(RecordEdit, ASaveKeepsADateAnotherWindowMoved) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "call",
                 .dateExpiry = QDateTime(QDate(2026, 2, 20), QTime(9, 0))}});
    f_gentabx* w = Open(1);
    ASSERT_NE(w, nullptr);
    Type(w->t_item_title, QStringLiteral(" back"));
    GLB_db->execute(QStringLiteral("update repos set date_expiry='2026-03-20 09:00:00'"));
    Refresh_all_views();
    Key(w, Qt::Key_F12);
    EXPECT_EQ(Scalar("select item_title from repos").toString(), QStringLiteral("call back"));
    EXPECT_EQ(Scalar("select date_expiry from repos").toString(), QStringLiteral("2026-03-20 09:00:00"));
}

// The record being changed is deleted meanwhile, by another program on the
// same file or by another window of this one (which refreshes every view):
// the user is told so in plain words, nothing is written, and what was typed
// stays in the frame.
TEST_F(RecordEdit, ARowDeletedMeanwhileIsReportedPlainlyAndTheTypedTextStays) {
    for (const bool other_program : {true, false}) {
        SCOPED_TRACE(other_program ? "another program" : "another window");
        Open_store({{.collection = "Money", .cat = "Bank", .title = "rent", .content = "monthly"},
                    {.collection = "Money", .cat = "Cash", .title = "food"}});
        f_gentabx* w = Open(5);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(Title_shown(w), QStringLiteral("rent"));
        Type(w->t_item_title, QStringLiteral("al"));
        w->t_item_content->setFocus();
        w->t_item_content->moveCursor(QTextCursor::End);
        QTest::keyClicks(w->t_item_content, QStringLiteral(" and more"));
        if (other_program) {
            std::unique_ptr<platform::Database> other = platform::Database::open(db_path);
            other->execute(QStringLiteral("delete from repos where item_title='rent'"));
        } else {
            GLB_db->execute(QStringLiteral("delete from repos where item_title='rent'"));
            Refresh_all_views();
        }
        const qsizetype before = world.dialogs->messages().size();
        world.dialogs->answerMessage(Answer::Ok);
        Key(w, Qt::Key_F12);
        ASSERT_EQ(world.dialogs->messages().size(), before + 1);
        EXPECT_EQ(world.dialogs->messages().last(),
                  QStringLiteral("This item was deleted meanwhile (by another window or program), so the changes "
                                 "cannot be saved to it.\r\nWhat you typed is still in the edit frame."));
        EXPECT_EQ(Scalar("select count(*) from repos").toInt(), 1);
        EXPECT_EQ(Title_shown(w), QStringLiteral("rental"));
        EXPECT_EQ(w->t_item_content->toPlainText(), QStringLiteral("monthly and more"));
        EXPECT_EQ(Mode_shown(w), QStringLiteral("edit"));
        EXPECT_TRUE(w->b_save->isEnabled());
        // The grid no longer lists the deleted row; dropping the edit shows a
        // row that exists.
        EXPECT_EQ(Column(w, 7), QStringList{"food"});
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Money (items found: 1)"));
        world.dialogs->answerMessage(Answer::No);
        Key(w, Qt::Key_Escape);
        EXPECT_EQ(Title_shown(w), QStringLiteral("food"));
        EXPECT_EQ(Mode_shown(w), QString());
        EXPECT_EQ(Scalar("select count(*) from repos").toInt(), 1);
        TearDown();
    }
}

TEST_F(RecordEdit, ASaveThatFailsHalfwayWritesNothingAndKeepsTheRecord) {
    Open_store({{.collection = "Money", .cat = "Bank", .title = "a", .seq = "001"},
                {.collection = "Money", .cat = "Bank", .title = "b", .seq = "002"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    Click_row(w, 0);
    New_record(w, QStringLiteral("new one"));
    // The row goes in, then the disk refuses the new positions of the category.
    GLB_db->execute(QStringLiteral(
        "create trigger refuse before update of seq on repos begin select raise(abort, 'disk full'); end"));
    world.dialogs->answerMessage(Answer::Ok);
    Key(w, Qt::Key_F12);
    ASSERT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_TRUE(world.dialogs->messages().first().contains(QStringLiteral("disk full")));
    EXPECT_EQ(Nr("new one"), 0);
    EXPECT_EQ(Field(Nr("a"), "seq"), QStringLiteral("001"));
    EXPECT_EQ(Field(Nr("b"), "seq"), QStringLiteral("002"));
    EXPECT_EQ(Mode_shown(w), QStringLiteral("ins"));
    EXPECT_EQ(Title_shown(w), QStringLiteral("new one"));

    // Saved once the disk takes writes again.
    GLB_db->execute(QStringLiteral("drop trigger refuse"));
    Key(w, Qt::Key_F12);
    EXPECT_EQ(Scalar("select count(*) from repos where item_title='new one'").toInt(), 1);
    EXPECT_EQ(Column(w, 7), (QStringList{"a", "new one", "b"}));
}

TEST_F(RecordEdit, DeleteAsksAndKeepsThePlace) {
    Open_store({{.collection = "Money", .cat = "Bank", .title = "a", .seq = "001"},
                {.collection = "Money", .cat = "Bank", .title = "b", .seq = "002"},
                {.collection = "Money", .cat = "Cash", .title = "c", .seq = "001"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    Click_row(w, 1);
    ASSERT_EQ(Title_shown(w), QStringLiteral("b"));
    world.dialogs->answerMessage(Answer::No);
    Key(w, Qt::Key_Delete);
    EXPECT_EQ(world.dialogs->messages().value(0), QStringLiteral("Do you really want to delete record \"b\"?"));
    EXPECT_EQ(world.dialogs->prompts[0].defaultButton, 2);
    EXPECT_EQ(Scalar("select count(*) from repos").toInt(), 3);
    world.dialogs->answerMessage(Answer::Yes);
    Key(w, Qt::Key_Delete);
    EXPECT_EQ(Scalar("select count(*) from repos").toInt(), 2);
    EXPECT_EQ(Title_shown(w), QStringLiteral("c"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Money (items found: 2)"));
    // The last item of a category asks a second time.
    world.dialogs->answerMessage(Answer::Yes);
    world.dialogs->answerMessage(Answer::Yes);
    Key(w, Qt::Key_Delete);
    EXPECT_EQ(world.dialogs->messages().last(),
              QStringLiteral("This is the last item of a category. If you delete it, the category will also be "
                             "deleted. Do you want to proceed?"));
    EXPECT_EQ(Title_shown(w), QStringLiteral("a"));  // the new last row
    world.dialogs->answerMessage(Answer::Yes);
    world.dialogs->answerMessage(Answer::Yes);
    Key(w, Qt::Key_Delete);
    EXPECT_EQ(Scalar("select count(*) from repos").toInt(), 0);
    EXPECT_FALSE(w->fra_edit->isEnabled());
    EXPECT_TRUE(Title_shown(w).isEmpty());
}

}  // namespace

namespace {

class FilteredSave : public table_test::TableTest {};

TEST_F(FilteredSave, SavingTheOnlyFilteredRowOutOfTheFilterEmptiesTheFrame) {
    Open_store({{.collection = "Money", .cat = "Bank", .title = "rent", .mark = "x"},
                {.collection = "Money", .cat = "Bank", .title = "food"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    world.clock->advanceMs(5000);
    w->t_filter_mark->setText(QStringLiteral("x"));
    ASSERT_EQ(Column(w, 7), QStringList{"rent"});
    w->t_mark->setFocus();
    w->t_mark->setText(QStringLiteral("y"));
    Key(w, Qt::Key_F12);
    EXPECT_EQ(Field(1, "mark"), QStringLiteral("y"));
    EXPECT_EQ(w->t_filter_mark->text(), QStringLiteral("x"));  // the filter stays
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Money (items found: 0)"));
    EXPECT_FALSE(w->fra_edit->isEnabled());
    EXPECT_EQ(Mode_shown(w), QString());
}

}  // namespace

// A content of one line of a megabyte without a blank (a pasted key, a data
// dump) is shown, takes a key and is saved without freezing the window (the
// box looked for a word boundary across the whole line for every wrapped
// line: minutes).
TEST_F(RecordEdit, ALineOfAMegabyteWithoutABlankIsShownAndSaved) {
    const QString line = QStringLiteral("start ") + QString(1000000, QLatin1Char('a'));
    Open_store({{.collection = "Money", .cat = "Bank", .title = "dump", .content = line}});
    testsupport::Cpu_timer t;
    t.start();
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    w->t_item_content->setFocus();
    w->t_item_content->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->t_item_content, QStringLiteral("!"));
    QApplication::processEvents();
    Key(w, Qt::Key_F12);
    EXPECT_LT(t.elapsed(), 20000);
    EXPECT_EQ(w->t_item_content->wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(Field(1, "item_content"), line + QStringLiteral("!"));
}

// A record is read from its first letter. The fields of the frame show a
// title, mark, category or id longer than themselves from its beginning, as
// the grid's cells do, for every row the user moves to and after a save; the
// field's picture starts as that of a field holding only the text's first
// words.
TEST_F(RecordEdit, LongTextsShowTheirBeginningInTheFields) {
    const QString long_title = QStringLiteral("A very long title") + QStringLiteral(" that goes on").repeated(14);
    const QString long_cat = QStringLiteral("Doctor's \"visits\" * ? [draft]") + QStringLiteral(" and more visits").repeated(6);
    Open_store({{.collection = "Agenda", .cat = "Work", .title = long_title, .mark = "Sticky_Note"},
                {.collection = "Agenda", .cat = long_cat, .title = "short", .mark = "Sticky_Note_of_mine"},
                {.collection = "Agenda", .cat = "Work", .title = "x", .itemId = QString(40, QLatin1Char('7'))}});
    f_gentabx* w = Open(1);
    ASSERT_NE(w, nullptr);
    w->grid->setFocus();
    // Whether the field's left half looks as a field of the same place and
    // look holding only the beginning of its text that fits there.
    auto shows_beginning = [w](QLineEdit* field) {
        const QString text = field->text();
        QLineEdit same(field->parentWidget());
        same.setFont(field->font());
        same.setFrame(field->hasFrame());
        same.setAlignment(field->alignment());
        same.setGeometry(field->geometry());
        same.setEnabled(field->isEnabled());
        same.setReadOnly(field->isReadOnly());
        same.setPalette(field->palette());
        const int half = field->width() / 2;
        int n = text.size();
        while (n > 0 && field->fontMetrics().horizontalAdvance(text.left(n)) > half) --n;
        same.setText(text.left(n));
        same.setCursorPosition(0);
        // Up to where the shortened text ends, whatever the field shows after it.
        const QRect left(0, 0, field->fontMetrics().horizontalAdvance(text.left(n)), field->height());
        const auto picture = [&left](QWidget* w) { return w->grab(left).toImage().convertToFormat(QImage::Format_RGB32); };
        return picture(field) == picture(&same);
    };
    auto row_of = [w](const QString& title) {
        for (int r = 0; r < w->grid->model()->rowCount(); ++r)
            if (w->grid->model()->index(r, 7).data().toString() == title) return r;
        return -1;
    };
    struct Case {
        QString row;
        QString shown;
        QLineEdit* f_gentabx::*field;
    };
    const Case cases[] = {{long_title, long_title, &f_gentabx::t_item_title},
                          {long_title, QStringLiteral("Sticky_Note"), &f_gentabx::t_mark},
                          {QStringLiteral("short"), long_cat, &f_gentabx::t_cat},
                          {QStringLiteral("short"), QStringLiteral("Sticky_Note_of_mine"), &f_gentabx::t_mark},
                          {QStringLiteral("x"), QString(40, QLatin1Char('7')), &f_gentabx::t_item_id}};
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.shown.toStdString());
            Click_row(w, row_of(c.row));
            QLineEdit* field = w->*c.field;
            ASSERT_EQ(field->text(), c.shown);
            ASSERT_GT(field->fontMetrics().horizontalAdvance(c.shown), field->width()) << "the text fits its field";
            EXPECT_TRUE(shows_beginning(field));
        }
        // A save shows the record again, from the beginning too.
        Click_row(w, row_of(long_title));
        Type(w->t_item_content, QStringLiteral("saved"));
        Key(w, Qt::Key_F12);
        ASSERT_EQ(Field(Nr(long_title), "item_content"), QStringLiteral("saved").repeated(pass + 1));
        w->grid->setFocus();
        EXPECT_TRUE(shows_beginning(w->t_item_title));
    }
}
