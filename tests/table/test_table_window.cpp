// The table window: opening through the registry, captions and counts, the
// scheduled-only mode, the first-activation search, header sorting, the
// filter fields, the Journal conversion, the keys and closing.
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>

#include "frame/hot_keys.h"
#include "frame/screen_geometry.h"
#include "platform/clock.h"
#include "tests/table/table_world.h"

using namespace table_test;

namespace {

std::vector<ItemRow> agenda() {
    return {{.collection = "Agenda", .cat = "Work", .title = "beta", .seq = "002"},
            {.collection = "Agenda", .cat = "Work", .title = "alpha", .seq = "001",
             .dateExpiry = QDateTime(QDate(2026, 4, 1), QTime(10, 0))},
            {.collection = "Agenda", .cat = "Home", .title = "gamma", .seq = "001"},
            {.collection = "Contacts", .cat = "Friends", .title = "Smith John"},
            {.collection = "Contacts", .cat = "Friends", .title = "Doe Jane"}};
}

class TableWindow : public TableTest {};

TEST_F(TableWindow, OpensWithCountCaptionColumnsAndCategorySort) {
    Open_store(agenda());
    f_gentabx* w = Open(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Agenda (items found: 3)"));
    EXPECT_TRUE(GLB_table_loaded[1]);
    EXPECT_EQ(GLB_active_form, QStringLiteral("f_gentabx"));
    EXPECT_EQ(GLB_active_table, 1);
    EXPECT_EQ(Caption(w, 2), QStringLiteral("Category*"));
    EXPECT_EQ(Caption(w, 7), QStringLiteral("Title"));
    EXPECT_EQ(Caption(w, 9), QStringLiteral("Exp.D"));  // 800 twips wide by default
    EXPECT_FALSE(w->grid->isColumnHidden(9));
    EXPECT_TRUE(w->grid->isColumnHidden(0));
    EXPECT_TRUE(w->grid->isColumnHidden(5));
    // Categories in name order (no category order rows), positions by number.
    EXPECT_EQ(Column(w, 7), (QStringList{"gamma", "alpha", "beta"}));
    EXPECT_EQ(Title_shown(w), QStringLiteral("gamma"));
    EXPECT_FALSE(w->b_save->isEnabled());
    EXPECT_TRUE(w->fra_edit->isEnabled());
    // The pop-up's printing entries name the text editor.
    QStringList prints;
    for (const QAction* a : w->m_popup->actions())
        if (a->text().startsWith(QLatin1String("Print"))) prints << a->text();
    EXPECT_EQ(prints, (QStringList{"Print current record (export to text editor)",
                                   "Print filtered items (export to text editor)"}));
}

TEST_F(TableWindow, CollectionCaptionsAndDefaultSorts) {
    Open_store({{.collection = "Books", .cat = "Novels", .title = "Austen", .content = "Emma", .itemId = "10"},
                {.collection = "Books", .cat = "Novels", .title = "Brontë", .content = "Jane Eyre", .itemId = "9"},
                {.collection = "World chrono", .cat = "Rome", .title = "1000"},
                {.collection = "World chrono", .cat = "Rome", .title = "753"}});
    f_gentabx* books = Open(7);
    ASSERT_NE(books, nullptr);
    EXPECT_EQ(Caption(books, 7), QStringLiteral("Author"));
    EXPECT_EQ(Caption(books, 8), QStringLiteral("Title"));
    EXPECT_EQ(books->lab_title->text(), QStringLiteral("author"));
    EXPECT_TRUE(books->grid->isColumnHidden(9));
    // Ids sort by number.
    books->grid_HeadClick(4);
    EXPECT_EQ(Column(books, 4), (QStringList{"9", "10"}));
    EXPECT_EQ(Caption(books, 4), QStringLiteral("Id*"));

    f_gentabx* chrono = Open(11);
    ASSERT_NE(chrono, nullptr);
    EXPECT_EQ(Caption(chrono, 7), QStringLiteral("Year*"));
    EXPECT_EQ(Column(chrono, 7), (QStringList{"753", "1000"}));
    EXPECT_TRUE(Sql_handed(chrono).contains(QStringLiteral("val(item_title)")));
}

TEST_F(TableWindow, HeaderClicksSortAscendingThenDescending) {
    Open_store(agenda());
    f_gentabx* w = Open(1);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->grid->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(w->grid->horizontalHeader()->sectionViewportPosition(7) + 5, 5));
    EXPECT_EQ(Column(w, 7), (QStringList{"alpha", "beta", "gamma"}));
    EXPECT_EQ(Caption(w, 7), QStringLiteral("Title*"));
    EXPECT_EQ(Caption(w, 2), QStringLiteral("Category"));
    w->grid_HeadClick(7);
    EXPECT_EQ(Column(w, 7), (QStringList{"gamma", "beta", "alpha"}));
    EXPECT_TRUE(Sql_handed(w).contains(QStringLiteral(" order by item_title  DESC ")));
}

TEST_F(TableWindow, ScheduledOnlyTableOfAllCollections) {
    Open_store(agenda());
    Open_all_collections_table();
    f_gentabx* w = Table_window(45);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("All collections - SCHEDULED ITEMS ONLY (items found: 1)"));
    EXPECT_TRUE(w->o_and->isChecked());
    // 800 twips wide by default: the short caption, in a column grown to
    // show it and a date and time whole.
    EXPECT_EQ(Caption(w, 9), QStringLiteral("Exp.D*"));
    QFont bold = w->grid->horizontalHeader()->font();
    bold.setBold(true);
    EXPECT_GE(w->grid->columnWidth(9), QFontMetrics(bold).horizontalAdvance(QStringLiteral("Exp.D*")));
    EXPECT_EQ(Column(w, 7), QStringList{"alpha"});
    QTest::mouseClick(w->b_clear, Qt::LeftButton);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("All collections (items found: 5)"));
    EXPECT_EQ(Caption(w, 1), QStringLiteral("Collection*"));
    EXPECT_TRUE(w->o_or->isChecked());
}

TEST_F(TableWindow, ContactsAskForASearchTextAtFirstActivation) {
    Open_store(agenda());
    world.dialogs->answerInput(QStringLiteral("smith"));
    f_gentabx* w = Open(2);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(world.dialogs->prompts.size(), 1u);
    EXPECT_EQ(world.dialogs->prompts[0].title, QStringLiteral("Find records"));
    EXPECT_EQ(world.dialogs->prompts[0].defaultValue, QStringLiteral("*"));
    EXPECT_EQ(w->t_filter_title->text(), QStringLiteral("smith"));
    EXPECT_EQ(w->t_filter_cat->text(), QStringLiteral("smith"));
    EXPECT_TRUE(w->o_or->isChecked());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Contacts (items found: 1)"));
    EXPECT_EQ(Caption(w, 7), QStringLiteral("Contact*"));

    // Find with "*" shows everything again; Cancel changes nothing.
    world.dialogs->answerInput(QStringLiteral("*"));
    Key(w, Qt::Key_F3);
    EXPECT_TRUE(w->t_filter_title->text().isEmpty());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Contacts (items found: 2)"));
    world.dialogs->answerInput(QString());
    Key(w, Qt::Key_F3);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Contacts (items found: 2)"));
}

TEST_F(TableWindow, FilterFieldsQueryAtMostOnceInTwoSeconds) {
    Open_store(agenda());
    f_gentabx* w = Open(1);
    ASSERT_NE(w, nullptr);
    world.clock->advanceMs(5000);
    Type(w->t_filter_title, QStringLiteral("alp"));
    // The first keystroke ("a") queried at once; the others wait for the interval.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Agenda (items found: 3)"));
    EXPECT_EQ(w->t_filter_title->text(), QStringLiteral("alp"));
    QTRY_COMPARE_WITH_TIMEOUT(w->windowTitle(), QStringLiteral("Agenda (items found: 1)"), 4000);
    EXPECT_EQ(Column(w, 7), QStringList{"alpha"});

    // A search with and/or and parentheses; an unbalanced one leaves the rows.
    world.clock->advanceMs(5000);
    w->t_filter_title->setText(QStringLiteral("gamma or (alpha and x)"));
    EXPECT_EQ(Column(w, 7), QStringList{"gamma"});
    world.clock->advanceMs(5000);
    w->t_filter_title->setText(QStringLiteral("gamma or (alpha"));
    EXPECT_EQ(Column(w, 7), QStringList{"gamma"});
    EXPECT_TRUE(world.dialogs->prompts.empty());

    // The options join the fields' conditions.
    world.clock->advanceMs(5000);
    w->t_filter_title->setText(QStringLiteral("beta"));
    world.clock->advanceMs(5000);
    w->t_filter_cat->setText(QStringLiteral("Home"));
    EXPECT_EQ(Column(w, 7), (QStringList{"gamma", "beta"}));
    QTest::mouseClick(w->o_and, Qt::LeftButton);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Agenda (items found: 0)"));
    EXPECT_FALSE(w->b_edit->isEnabled());
    EXPECT_FALSE(w->b_delete->isEnabled());
    EXPECT_FALSE(w->fra_edit->isEnabled());
}

TEST_F(TableWindow, ReferenceDateFilterQueriesOnlyForADate) {
    Open_store({{.collection = "Journal", .cat = "2025", .title = "old", .dateRef = QDateTime(QDate(2025, 1, 5), QTime(8, 0))},
                {.collection = "Journal", .cat = "2025", .title = "new", .dateRef = QDateTime(QDate(2025, 6, 5), QTime(8, 0))}});
    f_gentabx* w = Open(6);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Column(w, 7), (QStringList{"new", "old"}));  // newest first
    world.clock->advanceMs(5000);
    w->t_filter_date_ref->setText(QStringLiteral("01/03/20"));
    EXPECT_EQ(Column(w, 7), (QStringList{"new", "old"}));
    world.clock->advanceMs(5000);
    w->t_filter_date_ref->setText(QStringLiteral("01/03/2025"));
    EXPECT_EQ(Column(w, 7), QStringList{"new"});
    // Emptied, the field filters nothing: every row comes back at once.
    world.clock->advanceMs(5000);
    w->t_filter_date_ref->clear();
    EXPECT_EQ(Column(w, 7), (QStringList{"new", "old"}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Journal (items found: 2)"));
    // Typing a date again queries once the text is a date.
    world.clock->advanceMs(5000);
    Type(w->t_filter_date_ref, QStringLiteral("01/03/2025"));
    QTRY_COMPARE_WITH_TIMEOUT(Column(w, 7), QStringList{"new"}, 4000);
}

TEST_F(TableWindow, JournalOldFormatIsConvertedOnRequest) {
    const QString long_content(300, QLatin1Char('x'));
    Open_store({{.collection = "Journal", .cat = "b", .title = "31/12/1999 23:59:00", .content = long_content},
                {.collection = "Journal", .cat = "a", .title = "not a date", .content = "keep"},
                {.collection = "Journal", .cat = "a", .title = "01/01/2000 10:00:00", .content = "short",
                 .dateRef = QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
    const qint64 old = 1;
    world.dialogs->answerMessage(Answer::Yes);
    f_gentabx* w = Open(6);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(world.dialogs->prompts.size(), 1u);
    EXPECT_EQ(world.dialogs->prompts[0].title, QStringLiteral("Choice of data conversion"));
    EXPECT_EQ(Field(old, "date_ref"), QStringLiteral("1999-12-31 23:59:00"));
    EXPECT_EQ(Field(old, "item_title"), QString(255, QLatin1Char('x')));
    EXPECT_EQ(Field(old, "item_content"), long_content);
    EXPECT_EQ(Field(2, "item_title"), QStringLiteral("not a date"));
    EXPECT_EQ(Field(3, "item_title"), QStringLiteral("01/01/2000 10:00:00"));
}

TEST_F(TableWindow, KeysOfTheWindow) {
    Open_store(agenda());
    f_gentabx* w = Open(1);
    ASSERT_NE(w, nullptr);
    w->grid->setFocus();
    Key(w, Qt::Key_Insert);
    EXPECT_EQ(Mode_shown(w), QStringLiteral("ins"));
    EXPECT_TRUE(Highlighted(w->b_add));
    EXPECT_FALSE(w->grid->isEnabled());
    EXPECT_FALSE(w->fra_filters->isVisible());
    // Ins again while a new record is entered does nothing.
    Key(w, Qt::Key_Insert);
    EXPECT_TRUE(world.dialogs->prompts.empty());
    // Esc with nothing typed ends the new record.
    Key(w, Qt::Key_Escape);
    EXPECT_EQ(Mode_shown(w), QString());
    EXPECT_TRUE(w->grid->isEnabled());
    EXPECT_TRUE(w->fra_filters->isVisible());

    // F2 edits the shown record.
    w->grid->setFocus();
    Key(w, Qt::Key_F2);
    EXPECT_EQ(Mode_shown(w), QStringLiteral("edit"));
    EXPECT_TRUE(Highlighted(w->b_edit));
    Key(w, Qt::Key_Escape);
    EXPECT_EQ(Mode_shown(w), QString());

    // Delete in a focused filter field deletes characters, not the record.
    w->t_filter_mark->setFocus();
    Key(w, Qt::Key_Delete);
    EXPECT_TRUE(world.dialogs->prompts.empty());

    // F10 without an item editor in the program says so.
    world.dialogs->answerMessage(Answer::Ok);
    w->grid->setFocus();
    Key(w, Qt::Key_F10);
    EXPECT_EQ(world.dialogs->messages().value(0), QStringLiteral("The item editor is not available in this version yet."));

    // Esc while browsing closes the window.
    w->grid->setFocus();
    Key(w, Qt::Key_Escape);
    QTRY_VERIFY(!GLB_table_loaded[1]);
}

TEST_F(TableWindow, DateCaptionsFollowTheWidthsAfterEveryQuery) {
    // The dated collections: Agenda and Apx.
    for (const int slot : {1, 44}) {
        SCOPED_TRACE(slot);
        Open_store({{.collection = slot == 1 ? "Agenda" : "Apx", .cat = "Work", .title = "call",
                     .dateExpiry = QDateTime(QDate(2026, 4, 1), QTime(10, 0))}});
        const QString key = QStringLiteral("f_gentabx_%1_col_%2_width");
        Set_general_param(key.arg(slot).arg(9), QStringLiteral("850"));
        Set_general_param(key.arg(slot).arg(10), QStringLiteral("1005"));
        f_gentabx* w = Open(slot);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Caption(w, 9), QStringLiteral("Exp.D"));
        EXPECT_EQ(Caption(w, 10), QStringLiteral("Reminder date"));
        // Widths set by hand keep their captions through the next queries.
        QHeaderView* header = w->grid->horizontalHeader();
        header->resizeSection(10, platform::twipsToPixels(900));
        EXPECT_EQ(Caption(w, 10), QStringLiteral("Rem.D"));
        w->Refresh_table();
        EXPECT_EQ(Caption(w, 9), QStringLiteral("Exp.D"));
        EXPECT_EQ(Caption(w, 10), QStringLiteral("Rem.D"));
        header->resizeSection(9, platform::twipsToPixels(1200));
        w->Refresh_table();
        EXPECT_EQ(Caption(w, 9), QStringLiteral("Expiration date"));
        EXPECT_EQ(Caption(w, 10), QStringLiteral("Rem.D"));
        w->Frame()->close();
        QTRY_VERIFY(!GLB_table_loaded[slot]);
        Close_session();
    }
}

TEST_F(TableWindow, TabMovesFromTheGridThroughTheFieldsAndButtons) {
    Open_store(agenda());
    f_gentabx* w = Open(1);
    ASSERT_NE(w, nullptr);
    w->Frame()->activateWindow();
    w->grid->setFocus();
    ASSERT_TRUE(w->grid->hasFocus());
    const QModelIndex row = w->grid->currentIndex();
    Key(w, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, w->grid);
    EXPECT_TRUE(w->isAncestorOf(next));
    EXPECT_EQ(w->grid->currentIndex(), row);  // the grid's cell stays
    Key(w, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), w->grid);
    // Going on with Tab reaches the filters and the buttons, and comes back.
    QSet<QWidget*> reached;
    for (int i = 0; i < 100; ++i) {
        Key(w, Qt::Key_Tab);
        if (QApplication::focusWidget() == w->grid) break;
        reached.insert(QApplication::focusWidget());
    }
    EXPECT_EQ(QApplication::focusWidget(), w->grid);
    for (QWidget* control : std::initializer_list<QWidget*>{w->t_item_title, w->t_filter_title, w->t_filter_cat,
                                                            w->b_find, w->b_add, w->b_exit})
        EXPECT_TRUE(reached.contains(control)) << control->objectName().toStdString();
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

// Tab goes through the controls as they stand on the screen, left to right
// along each row and the rows from the top down; Shift+Tab goes back the
// same way. A control reads before another below it, or beside it further
// right (the tall content box before the small buttons at its right).
TEST_F(TableWindow, TabFollowsTheControlsAsTheyStandOnTheScreen) {
    Open_store(agenda());
    const auto place = [](f_gentabx* w, QWidget* c) { return QRect(c->mapTo(w, QPoint(0, 0)), c->size()); };
    const auto readsBefore = [](const QRect& a, const QRect& b) {
        const bool same_row = a.top() <= b.bottom() && b.top() <= a.bottom();
        return same_row ? a.left() < b.left() || (a.left() == b.left() && a.top() < b.top()) : a.top() < b.top();
    };
    const auto name = [](QWidget* c) {
        return (c->objectName().isEmpty() ? c->parentWidget()->objectName() : c->objectName()).toStdString();
    };
    for (const int slot : {1, kAllCollectionsSlot}) {
        SCOPED_TRACE(slot);
        f_gentabx* w = Open(slot);
        ASSERT_NE(w, nullptr);
        w->Frame()->activateWindow();
        w->grid->setFocus();
        ASSERT_TRUE(w->grid->hasFocus());
        QList<QWidget*> forward{w->grid};
        for (int i = 0; i < 100; ++i) {
            Key(w, Qt::Key_Tab);
            if (QApplication::focusWidget() == w->grid) break;
            forward << QApplication::focusWidget();
        }
        ASSERT_EQ(QApplication::focusWidget(), w->grid);
        QList<QWidget*> backward{w->grid};
        for (int i = 0; i < 100; ++i) {
            Key(w, Qt::Key_Backtab, Qt::ShiftModifier);
            if (QApplication::focusWidget() == w->grid) break;
            backward.insert(1, QApplication::focusWidget());
        }
        EXPECT_EQ(backward, forward);
        for (qsizetype i = 1; i < forward.size(); ++i)
            EXPECT_TRUE(readsBefore(place(w, forward[i - 1]), place(w, forward[i])))
                << name(forward[i - 1]) << " before " << name(forward[i]);
        // Every field and button shown and usable is reached.
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (!qobject_cast<QPushButton*>(c) && !qobject_cast<QLineEdit*>(c)) continue;
            if (!c->isVisibleTo(w) || !c->isEnabled() || !(c->focusPolicy() & Qt::TabFocus)) continue;
            if (c->parentWidget()->inherits("QAbstractSpinBox")) continue;  // a date field's own box
            EXPECT_TRUE(forward.contains(c)) << name(c);
        }
        EXPECT_TRUE(forward.contains(w->t_item_title));
        w->Frame()->close();
        QTRY_VERIFY(!GLB_table_loaded[slot]);
    }
}

TEST_F(TableWindow, ReopeningReplacesTheWindowOfTheSlot) {
    Open_store(agenda());
    f_gentabx* first = Open(1);
    ASSERT_NE(first, nullptr);
    const QPointer<f_gentabx> gone(first);
    f_gentabx* second = Open(1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(Any_table_open(), 1);
}

}  // namespace

namespace {

class TablePlace : public table_test::TableTest {};

// A first opening (nothing stored) gives 9600 x 7200 twips, centred on the
// usable screen by the window's design size.
TEST_F(TablePlace, FirstOpeningIsCentredOnTheUsableScreen) {
    Open_store({{.collection = "Money", .cat = "Bank", .title = "rent"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    const platform::TwipsRect r = platform::windowTwips(w->Frame());
    EXPECT_EQ(r.width, 9600);
    EXPECT_EQ(r.height, 7200);
    EXPECT_EQ(r.left, (Usable_screen_width() - 12000) / 2);
    EXPECT_EQ(r.top, (Usable_screen_height() - 9000) / 2);
}

TEST_F(TablePlace, PlaceAndColumnWidthsAreKeptPerCollection) {
    Open_store({{.collection = "Money", .cat = "Bank", .title = "rent"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    platform::setWindowTwips(w->Frame(), {300, 450, 9000, 6000});
    w->grid->setColumnWidth(7, 300);
    w->Frame()->close();
    QTRY_VERIFY(!GLB_table_loaded[5]);
    EXPECT_EQ(Get_general_param(QStringLiteral("f_gentabx_5_left")), QStringLiteral("300"));
    EXPECT_EQ(Get_general_param(QStringLiteral("f_gentabx_5_col_7_width")), QStringLiteral("4500"));
    EXPECT_EQ(Get_general_param(QStringLiteral("f_gentabx_5_col_5_width")), QStringLiteral("0"));
    f_gentabx* again = Open(5);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->grid->columnWidth(7), 300);
    EXPECT_EQ(platform::windowTwips(again->Frame()).width, 9000);
}

}  // namespace

namespace {

// A stored width the window cannot have come from (beyond any screen, or not
// a finite number) gives the column its default width; a wide one that a
// screen can show, a hidden one and one that is no number keep their meaning.
// The width stored again at the close is the one the column had.
TEST_F(TablePlace, StoredColumnWidthsBeyondAnyScreenGiveTheDefault) {
    Open_store({{.collection = "Money", .cat = "Bank", .title = "rent"}});
    const struct {
        const char* stored;
        bool visible;
        const char* stored_again;
    } cases[] = {
        {"1e300", true, "2200"},   {"1e400", true, "2200"},    {"2147483648", true, "2200"},
        {"100000", true, "100000"}, {"-1e300", false, "0"},     {"0", false, "0"},
        {"abc", false, "0"},       {"3000", true, "3000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Set_general_param(QStringLiteral("f_gentabx_5_col_7_width"), QString::fromLatin1(c.stored));
        f_gentabx* w = Open(5);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(!w->grid->isColumnHidden(7), c.visible);
        if (c.visible) { EXPECT_LE(w->grid->columnWidth(7), platform::twipsToPixels(100000)); }
        w->Frame()->close();
        QTRY_VERIFY(!GLB_table_loaded[5]);
        EXPECT_EQ(Get_general_param(QStringLiteral("f_gentabx_5_col_7_width")), QString::fromLatin1(c.stored_again));
    }
}

}  // namespace
