// The random item window driven as a user would: opening on a selection, the
// messages for what cannot be shown, the history, the keys and the menu.
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QScrollBar>

#include "frame/hot_keys.h"
#include "frame/refresh.h"
#include "store/globals.h"
#include "storm/random_item_window.h"
#include "tests/storm/storm_world.h"

namespace {

using storm_test::Items;
using testsupport::ItemRow;

class RandomItemTest : public storm_test::StormTest {
protected:
    void SetUp() override { random_views_module::set_pause([](double, std::function<void()> then) { then(); }); }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        Unload_all_random_items();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StormTest::TearDown();
    }

    // Opens `count` windows on the selection; the last one opened, or null.
    f_random_item* Open_items(const QString& sql, const QString& key = {}, int count = 1,
                              HandedList listed = HandedList::Items) {
        world.dialogs->answerInput(QString::number(count));
        GLB_sql = sql;
        GLB_sql_kind = listed;
        GLB_colcat = key;
        GLB_random_item_new_slot = 0;
        Open_random_items();
        const int s = GLB_random_item_new_slot;
        if (s < 1 || !GLB_random_item_in_use[s]) return nullptr;
        return dynamic_cast<f_random_item*>(GLB_random_item_forms[s]);
    }
    static QString Shown(const f_random_item* w) { return w->lab_item->text().trimmed(); }
};

TEST_F(RandomItemTest, SelectionsThatCannotBeShownSayWhyAndLeaveNoWindow) {
    Open_store(Items(QStringLiteral("Notes"), QStringLiteral("Work"), 3));
    const struct {
        QString sql;
        HandedList listed;
        QString message;
    } cases[] = {
        {QStringLiteral("select distinct cat from repos"), HandedList::Categories, QStringLiteral("Error 2000 10 28 23 01")},
        {QStringLiteral("Select * from repos where collection='None'"), HandedList::Items, QStringLiteral("No items found")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        world.dialogs->answerMessage(platform::Answer::Ok);
        EXPECT_EQ(Open_items(c.sql, {}, 1, c.listed), nullptr);
        EXPECT_EQ(world.dialogs->messages().value(world.dialogs->messages().size() - 1), c.message);
        for (int i = 1; i <= kMaxRandomItems; ++i) EXPECT_FALSE(GLB_random_item_in_use[i]);
    }
    // A window loaded without a selection (no opener's SQL) says so too.
    GLB_random_item_new_slot = 1;
    auto* w = new f_random_item();
    GLB_random_item_forms[1] = w;
    GLB_sql.clear();
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->Load();
    EXPECT_EQ(world.dialogs->messages().value(world.dialogs->messages().size() - 1), "Error 2000 10 28 23 00");
    EXPECT_FALSE(GLB_random_item_in_use[1]);
}

TEST_F(RandomItemTest, OpensWithTwoEntriesAndWalksTheHistory) {
    Open_store(Items(QStringLiteral("Notes"), QStringLiteral("Work"), 50));
    f_random_item* w = Open_items(QStringLiteral("Select * from repos where collection='Notes'"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Frame()->isVisible());
    EXPECT_EQ(w->History().pos, 2);
    const QString second = Shown(w);
    EXPECT_TRUE(second.startsWith(QLatin1String("item ")));
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Backspace);  // previous
    EXPECT_EQ(w->History().pos, 1);
    EXPECT_EQ(QString::number(w->attributes().item_nr), w->History().entry[1]);
    QTest::keyClick(w, Qt::Key_PageDown);  // next: the same entry as before
    EXPECT_EQ(w->History().pos, 2);
    EXPECT_EQ(Shown(w), second);
    QTest::keyClick(w, Qt::Key_Return);  // a new choice
    EXPECT_EQ(w->History().pos, 3);
    EXPECT_EQ(QString::number(w->attributes().item_nr), w->History().current());
}

TEST_F(RandomItemTest, OneRowSelectionShowsThatRowAndPreviousStays) {
    std::vector<ItemRow> rows = Items(QStringLiteral("Notes"), QStringLiteral("Work"), 1, QStringLiteral("only"));
    rows.push_back({.collection = QStringLiteral("Other"), .cat = QStringLiteral("x"), .title = QStringLiteral("not me")});
    Open_store(rows);
    f_random_item* w = Open_items(QStringLiteral("Select * from repos where collection='Notes'"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->History().size, 1);
    EXPECT_EQ(w->History().pos, 1);
    EXPECT_EQ(Shown(w), "only 1");
    QTest::keyClick(w, Qt::Key_PageUp);  // beeps
    EXPECT_EQ(w->History().pos, 1);
    EXPECT_EQ(Shown(w), "only 1");
}

TEST_F(RandomItemTest, BooksShowTitleAndContentAndAnswerTheirCollectionSlot) {
    Open_store({{.collection = QStringLiteral("Books"), .cat = QStringLiteral("Sci'fi"), .title = QStringLiteral("Dune"),
                 .content = QStringLiteral("Herbert")}});
    f_random_item* w = Open_items(QStringLiteral("Select * from repos where collection='Books' and cat='Sci''fi'"),
                                  QStringLiteral("Books: Sci'fi"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lab_item->text(), " Dune - Herbert ");
    const ViewAttributes a = w->attributes();
    EXPECT_EQ(a.collection_slot, 7);
    EXPECT_EQ(a.map_text, "");
    EXPECT_GT(a.item_nr, 0);
    EXPECT_TRUE(a.sql.contains(QLatin1String("Sci''fi")));
}

// The windows asked for open two seconds apart; a change of database in
// between (its views closed, the connection closed, another file opened)
// ends the request: no message about the closed file, no window of the old
// request on the new file.
TEST_F(RandomItemTest, WindowsStillToOpenAreDroppedWhenTheDatabaseChanges) {
    std::vector<std::function<void()>> pending;
    random_views_module::set_pause([&](double, std::function<void()> then) { pending.push_back(std::move(then)); });
    Open_store(Items(QStringLiteral("Notes"), QStringLiteral("Work"), 5));
    ASSERT_NE(Open_items(QStringLiteral("Select * from repos where collection='Notes'"), {}, 4), nullptr);
    ASSERT_EQ(pending.size(), 1u);
    const auto open_windows = [] {
        int n = 0;
        for (int i = 1; i <= kMaxRandomItems; ++i) n += GLB_random_item_in_use[i] ? 1 : 0;
        return n;
    };
    EXPECT_EQ(open_windows(), 1);

    // A password change opens the same file again: the windows go on coming.
    const QString asked_on = GLB_db_path;
    Close_session();
    world.openSession(asked_on);
    auto due = std::move(pending.back());
    pending.clear();
    due();
    EXPECT_EQ(open_windows(), 2);
    ASSERT_EQ(pending.size(), 1u);

    // The switch: views closed, then the connection; the next window is due
    // while the file dialog shows.
    Unload_all_random_items();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(open_windows(), 0);
    Close_session();
    due = std::move(pending.back());
    pending.clear();
    due();
    EXPECT_EQ(open_windows(), 0);
    EXPECT_TRUE(pending.empty());

    // Once the other file is open, nothing of the old request comes either.
    const QString other = world.makeItemStore(QStringLiteral("other.zuk"), Items(QStringLiteral("Notes"), QStringLiteral("Home"), 3));
    world.openSession(other);
    GLB_db_path = other;
    due();
    EXPECT_EQ(open_windows(), 0);
    EXPECT_TRUE(world.dialogs->messages().isEmpty()) << world.dialogs->messages().join(" | ").toStdString();
}

// The windows still to open of one request show that request's selection,
// whatever the user asks for meanwhile: a second request for another
// selection, its "How many items do you want?" still open, takes nothing of
// the first.
TEST_F(RandomItemTest, WindowsStillToOpenKeepTheirOwnSelection) {
    std::vector<std::function<void()>> pending;
    random_views_module::set_pause([&](double, std::function<void()> then) { pending.push_back(std::move(then)); });
    std::vector<ItemRow> rows = Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 6, QStringLiteral("work"));
    for (const ItemRow& r : Items(QStringLiteral("Contacts"), QStringLiteral("Friends"), 6, QStringLiteral("friend")))
        rows.push_back(r);
    Open_store(rows);
    ASSERT_NE(Open_items(QStringLiteral("Select * from repos where collection='Agenda'"), QStringLiteral("Agenda: Work"), 3),
              nullptr);
    ASSERT_EQ(pending.size(), 1u);
    // The other request's hand-over, set before its question.
    GLB_sql = QStringLiteral("Select * from repos where collection='Contacts'");
    GLB_colcat = QStringLiteral("Contacts: Friends");
    auto due = std::move(pending.back());
    pending.clear();
    due();
    f_random_item* second = nullptr;
    for (int i = 1; i <= kMaxRandomItems; ++i)
        if (GLB_random_item_in_use[i] && i != 1) second = dynamic_cast<f_random_item*>(GLB_random_item_forms[i]);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(Shown(second).startsWith(QLatin1String("work"))) << Shown(second).toStdString();
    EXPECT_EQ(second->attributes().collection_slot, 1);  // Agenda
    // The other request finds its own hand-over as it left it.
    EXPECT_EQ(GLB_sql, QStringLiteral("Select * from repos where collection='Contacts'"));
    EXPECT_EQ(GLB_colcat, QStringLiteral("Contacts: Friends"));
}

TEST_F(RandomItemTest, EscStopsTheChangesThenCloses) {
    Open_store(Items(QStringLiteral("Notes"), QStringLiteral("Work"), 5));
    f_random_item* w = Open_items(QStringLiteral("Select * from repos"));
    ASSERT_NE(w, nullptr);
    const int slot = w->Slot_number();
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(GLB_random_item_in_use[slot]);
    EXPECT_FALSE(w->m_autochange->isChecked());
    EXPECT_FALSE(w->Timer1->enabled());
    QTest::keyClick(w, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !GLB_random_item_in_use[slot]; }, 5000));
}

TEST_F(RandomItemTest, TimerChangesTheItemUnlessGatedAndSeesNewItemsAfterARefresh) {
    Open_store(Items(QStringLiteral("Notes"), QStringLiteral("Work"), 50));
    GLB_change_interval = 0.05f;
    f_random_item* w = Open_items(QStringLiteral("Select * from repos where cat='Work'"));
    ASSERT_NE(w, nullptr);
    const auto entries = [w] { return w->History().entry; };
    const auto before = entries();
    GLB_allow_automatic_changes = false;
    QTest::qWait(200);
    EXPECT_EQ(entries(), before);
    GLB_allow_automatic_changes = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->History().pos >= 5; }, 5000));

    // The window keeps its item numbers until the views are refreshed.
    GLB_db->execute(QStringLiteral("delete from repos"));
    GLB_db->execute(QStringLiteral("insert into repos (collection, cat, item_title) values ('Notes', 'Work', 'fresh')"));
    Refresh_all_views();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(w) == QLatin1String("fresh"); }, 5000));

    // Emptied selection: the window says so and closes itself.
    const int slot = w->Slot_number();
    GLB_db->execute(QStringLiteral("delete from repos"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Refresh_all_views();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !GLB_random_item_in_use[slot]; }, 5000));
    EXPECT_TRUE(world.dialogs->messages().contains(QStringLiteral("No items found")));
}

// Changes that reach no refresh of the random item windows: a table's move of
// items to another category (which refreshes the maps and editors only) and
// another program writing the same file.
TEST_F(RandomItemTest, ChangesWithoutARefreshOfTheWindowCountAtTheNextChange) {
    Open_store(Items(QStringLiteral("Notes"), QStringLiteral("Work"), 20));
    GLB_change_interval = 0.05f;
    f_random_item* w = Open_items(QStringLiteral("Select * from repos where collection='Notes' and cat='Work'"),
                                  QStringLiteral("Notes: Work"));
    ASSERT_NE(w, nullptr);
    {
        auto other = platform::Database::open(db_path);
        other->execute(QStringLiteral("delete from repos"));
        other->execute(QStringLiteral("insert into repos (collection, cat, item_title) values ('Notes', 'Work', 'fresh')"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(w) == QLatin1String("fresh"); }, 5000)) << Shown(w).toStdString();

    const int slot = w->Slot_number();
    world.dialogs->answerMessage(platform::Answer::Ok);
    GLB_db->execute(QStringLiteral("update repos set cat='Home'"));
    Refresh_maps_and_edit_forms();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !GLB_random_item_in_use[slot]; }, 5000));
    EXPECT_TRUE(world.dialogs->messages().contains(QStringLiteral("No items found")));
}

TEST_F(RandomItemTest, ShortClickOnTheItemStopsSelectionChangeAndShowsTheNext) {
    Open_store(Items(QStringLiteral("Notes"), QStringLiteral("Work"), 30));
    f_random_item* w = Open_items(QStringLiteral("Select * from repos"));
    ASSERT_NE(w, nullptr);
    const int pos = w->History().pos;
    QTest::mouseClick(w->lab_item, Qt::LeftButton);
    EXPECT_FALSE(w->m_selection_change_on_off->isChecked());
    EXPECT_FALSE(w->m_random_item_position_change->isChecked());  // a press stops the wandering
    EXPECT_GT(w->History().pos, pos);
    EXPECT_EQ(GLB_random_drag_slot, 0);
}

// Between two changes the windows leave the program asleep: a change that
// sizes the window to its new item wakes nothing later on (a resized frame
// lays out a title bar it does not have a fifth of a second after), and the
// area still knows where its windows reach.
TEST_F(RandomItemTest, AChangeWakesNothingAfterIt) {
    std::vector<ItemRow> rows;
    for (int i = 1; i <= 12; ++i)
        rows.push_back({.collection = QStringLiteral("Notes"), .cat = QStringLiteral("Work"),
                        .title = QStringLiteral("title ") + QString(i * 3, QLatin1Char('w'))});
    Open_store(rows);
    f_random_item* w = Open_items(QStringLiteral("Select * from repos"));
    ASSERT_NE(w, nullptr);
    QTest::qWait(300);
    struct Timers : QObject {
        QObject* frame;
        int count = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Timer && o == frame) ++count;
            return false;
        }
    } timers;
    timers.frame = w->Frame();
    qApp->installEventFilter(&timers);
    int resized = 0;
    for (int step = 0; step < 6; ++step) {
        const QSize before = w->Frame()->size();
        QTest::keyClick(w, Qt::Key_Return);
        resized += w->Frame()->size() != before;
        EXPECT_EQ(w->Frame()->size(), w->lab_item->size());
    }
    QTest::qWait(400);
    qApp->removeEventFilter(&timers);
    EXPECT_GT(resized, 0);
    EXPECT_EQ(timers.count, 0);

    // A window that grows out of the area gives the area its scroll bars.
    QMdiArea* area = Main_window()->client;
    w->m_autochange->trigger();  // the window stays as it is
    w->Frame()->move(area->viewport()->width() - w->Frame()->width() - 5, 0);
    QApplication::processEvents();
    ASSERT_EQ(area->horizontalScrollBar()->maximum(), 0);
    w->Frame()->resize(w->Frame()->width() + 40, w->Frame()->height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return area->horizontalScrollBar()->maximum() > 0; }, 2000));
}

// Moving the borderless window by hand: it lands where it is dropped inside
// the main window; dropped with the pointer outside the main window's area
// (beside a main window smaller than the screen) it goes back to where the
// drag began instead of going where nobody can see or take it again.
TEST_F(RandomItemTest, AWindowDroppedOutsideTheMainWindowGoesBackToWhereItWas) {
    Open_store(Items(QStringLiteral("Notes"), QStringLiteral("Work"), 5));
    f_random_item* w = Open_items(QStringLiteral("Select * from repos"));
    ASSERT_NE(w, nullptr);
    QWidget* area = Main_window()->client->viewport();
    QWidget* frame = w->Frame();
    QPoint grab;
    const auto drag = [&](const QPoint& to_in_area) {
        grab = w->lab_item->mapToGlobal(QPoint(3, 3));
        const QPoint to = area->mapToGlobal(to_in_area);
        const auto send = [&](QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(w->lab_item->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, buttons,
                          Qt::NoModifier);
            QApplication::sendEvent(w->lab_item, &e);
        };
        send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
        const QPoint start = frame->pos();  // after the press showed its item where the window stands
        QTest::qWait(400);                   // a drag, not a click
        send(QEvent::MouseMove, (grab + to) / 2, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        return start;
    };
    // It moves with the pointer from where it stood when pressed (the press
    // may show its item again, centred where it stood).
    const QPoint target(area->width() / 3, area->height() / 3);
    const QPoint pressed_at = drag(target);
    EXPECT_EQ(frame->pos(), pressed_at + (area->mapToGlobal(target) - grab));
    EXPECT_EQ(GLB_random_drag_slot, 0);
    for (const QPoint outside : {QPoint(area->width() + 300, area->height() / 2), QPoint(area->width() / 2, -200),
                                 QPoint(-150, area->height() + 250)}) {
        SCOPED_TRACE(outside.x());
        const QPoint start = drag(outside);
        EXPECT_EQ(frame->pos(), start);
        EXPECT_TRUE(area->rect().contains(frame->geometry()));
        EXPECT_EQ(GLB_random_drag_slot, 0);
    }
}

// Each change shows the new item's title, and the window stands at the size of
// its labels inside the main window: less 200 twips on the right and 1000 at
// the bottom while it moves at random; centred where the last item stood
// while it does not.
TEST_F(RandomItemTest, EachChangeStandsInsideTheMainWindowAtItsLabelsSize) {
    std::vector<ItemRow> rows;
    for (int i = 1; i <= 12; ++i)
        rows.push_back({.collection = QStringLiteral("Notes"), .cat = QStringLiteral("Work"),
                        .title = QStringLiteral("title %1 ").arg(i) + QString(i * 4, QLatin1Char('w'))});
    Open_store(rows);
    f_random_item* w = Open_items(QStringLiteral("Select * from repos"));
    ASSERT_NE(w, nullptr);
    const QSize area = Main_window()->client->viewport()->size();
    auto titleOf = [&](f_random_item* v) {
        const qint64 nr = v->attributes().item_nr;
        return Scalar(QStringLiteral("select item_title from repos where item_nr=?"), {nr}).toString();
    };
    for (int step = 0; step < 12; ++step) {
        SCOPED_TRACE(step);
        QTest::keyClick(w, Qt::Key_Return);
        const QRect at = w->Frame()->geometry();
        EXPECT_EQ(Shown(w), titleOf(w));
        EXPECT_EQ(at.size(), w->lab_item->size());
        EXPECT_EQ(w->size(), at.size());
        EXPECT_EQ(w->lab_item->pos(), QPoint(0, 0));
        EXPECT_GE(at.left(), 0);
        EXPECT_GE(at.top(), 0);
        if (at.width() < area.width() - platform::twipsToPixels(200)) {  // else it starts at the left edge
            EXPECT_LE(at.left() + at.width(), area.width() - platform::twipsToPixels(200) + 1);
        }
        EXPECT_LE(at.top() + at.height(), area.height() - platform::twipsToPixels(1000) + 1);
    }
    w->m_random_item_position_change->trigger();  // off: a new item, then the centre stays
    const int centre = w->Frame()->geometry().center().x();
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_EQ(Shown(w), titleOf(w));
        EXPECT_EQ(w->Frame()->size(), w->lab_item->size());
        EXPECT_NEAR(w->Frame()->geometry().center().x(), centre, 1);
    }
}

// Collection and category shown while the colour changes are off stand on a
// light colour of their own, as the item does, not on the window's grey.
TEST_F(RandomItemTest, CollectionAndCategoryShownWithColoursOffHaveTheirOwnLightColour) {
    Open_store(Items(QStringLiteral("Notes"), QStringLiteral("Work"), 5));
    f_random_item* w = Open_items(QStringLiteral("Select * from repos"));
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, Qt::Key_Return);
    w->m_color_change->trigger();  // off
    w->m_col_and_cat_visible->trigger();
    ASSERT_TRUE(w->lab_cat->isVisible());
    const QColor grey = w->Frame()->palette().color(QPalette::Window);
    for (const QLabel* label : {w->lab_collection, w->lab_cat}) {
        SCOPED_TRACE(label->objectName().toStdString());
        const QColor shown = Main_window()->grab(QRect(label->mapTo(Main_window(), QPoint(1, 1)), QSize(1, 1))).toImage().pixelColor(0, 0);
        EXPECT_NE(shown, grey);
        EXPECT_GE(shown.red() + shown.green() + shown.blue(), 356);
    }
}

// Collection and category shown again after changes that hid them: the first
// row holds the current item's collection and category, at their full width,
// as wide as the title below them.
TEST_F(RandomItemTest, CollectionAndCategoryShownAgainFitTheCurrentItem) {
    Open_store({{.collection = QStringLiteral("Notes"), .cat = QStringLiteral("a"), .title = QStringLiteral("a long title of the first kind")},
                {.collection = QStringLiteral("Notes"), .cat = QStringLiteral("a much longer category than any title"),
                 .title = QStringLiteral("short")}});
    f_random_item* w = Open_items(QStringLiteral("Select * from repos"));
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->lab_collection->isVisible());
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        QTest::keyClick(w, Qt::Key_Return);
        w->m_col_and_cat_visible->trigger();  // shown
        ASSERT_TRUE(w->lab_cat->isVisible());
        const qint64 nr = w->attributes().item_nr;
        EXPECT_EQ(w->lab_cat->text().trimmed(),
                  Scalar(QStringLiteral("select cat from repos where item_nr=?"), {nr}).toString());
        EXPECT_EQ(w->lab_collection->size(), w->lab_collection->sizeHint());
        EXPECT_GE(w->lab_cat->width(), w->lab_cat->sizeHint().width());
        EXPECT_EQ(w->lab_cat->height(), w->lab_cat->sizeHint().height());
        EXPECT_EQ(w->lab_collection->width() + w->lab_cat->width(), w->lab_item->width());
        EXPECT_EQ(w->lab_cat->x(), w->lab_collection->width());
        EXPECT_EQ(w->lab_item->y(), w->lab_collection->height());
        EXPECT_EQ(w->Frame()->size(), QSize(w->lab_item->width(), w->lab_item->height() + w->lab_collection->height()));
        QTest::keyClick(w, Qt::Key_Return);
        w->m_col_and_cat_visible->trigger();  // hidden again
        ASSERT_FALSE(w->lab_cat->isVisible());
        EXPECT_EQ(w->Frame()->size(), w->lab_item->size());
    }
}

// ---- Effects between two changes ---------------------------------------------------

class RandomItemEffectsTest : public RandomItemTest {
protected:
    void SetUp() override {
        RandomItemTest::SetUp();
        Open_store(Items(QStringLiteral("Notes"), QStringLiteral("Work"), 20));
        GLB_change_interval = 600;  // no item changes while a test looks
        GLB_modulation_interval = 5;
    }
    static QColor Text_colour(const f_random_item* w) { return w->lab_item->palette().color(QPalette::WindowText); }
    static QColor Box_colour(const f_random_item* w) { return w->lab_item->palette().color(QPalette::Window); }
    static double Size(const f_random_item* w) { return w->lab_item->font().pointSizeF(); }
    static int Normal_size(const f_random_item* w) {
        return Scale_font_to_width(static_cast<int>(w->lab_item->text().trimmed().size()), Main_window(), 24);
    }
    static QColor Main_back() { return Main_window()->client->background().color(); }
    template <class F>
    static bool Wait_for(F&& done) {
        return QTest::qWaitFor(done, 3000);
    }
};

TEST_F(RandomItemEffectsTest, FadingRunsBetweenChangesAndSwitchedOffShowsTheItemAsBefore) {
    GLB_random_item_fading_effect = -1;
    GLB_random_item_colcat_visible = -1;
    f_random_item* w = Open_items(QStringLiteral("Select * from repos"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->m_fading->isChecked());
    EXPECT_FALSE(w->m_special_color_effect->isChecked());
    // The text fades on the main window's background, the window at its size.
    ASSERT_TRUE(Wait_for([&] { return Box_colour(w) == Main_back(); }));
    const QColor first = Text_colour(w);
    ASSERT_TRUE(Wait_for([&] { return Text_colour(w) != first; }));
    EXPECT_EQ(w->Frame()->size(), w->lab_item->size());
    // A new item starts small, alone in the window.
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_EQ(Size(w), 7);
    EXPECT_FALSE(w->lab_collection->isVisible());
    EXPECT_EQ(w->Frame()->size(), w->lab_item->size());
    ASSERT_TRUE(Wait_for([&] { return Size(w) == Normal_size(w); }));

    w->m_fading->trigger();
    EXPECT_FALSE(w->m_fading->isChecked());
    EXPECT_FALSE(w->timer_special->enabled());
    EXPECT_EQ(Get_general_param(QStringLiteral("random_item_special_fading_effect")), "0");
    EXPECT_EQ(Get_general_param(QStringLiteral("random_item_special_color_effect")), "0");
    EXPECT_EQ(GLB_random_item_fading_effect, 0);
    EXPECT_EQ(Text_colour(w), QColor(Qt::black));
    EXPECT_NE(Box_colour(w), Main_back());
    EXPECT_EQ(Size(w), Normal_size(w));
    EXPECT_TRUE(w->lab_collection->isVisible());  // two rows again
    const QColor still = Text_colour(w);
    QTest::qWait(50);
    EXPECT_EQ(Text_colour(w), still);

    w->m_fading->trigger();
    EXPECT_EQ(Get_general_param(QStringLiteral("random_item_special_fading_effect")), "-1");
    EXPECT_TRUE(w->timer_special->enabled());
    EXPECT_EQ(w->timer_special->interval(), 1);
    ASSERT_TRUE(Wait_for([&] { return Box_colour(w) == Main_back(); }));
}

TEST_F(RandomItemEffectsTest, SwitchingOffInOneWindowStopsOnlyItsOwnEffect) {
    GLB_random_item_fading_effect = -1;
    Open_items(QStringLiteral("Select * from repos"), {}, 2);
    auto* a = dynamic_cast<f_random_item*>(GLB_random_item_forms[1]);
    auto* b = dynamic_cast<f_random_item*>(GLB_random_item_forms[2]);
    ASSERT_TRUE(a && b && GLB_random_item_in_use[1] && GLB_random_item_in_use[2]);
    ASSERT_TRUE(Wait_for([&] { return Box_colour(b) == Main_back(); }));
    a->m_fading->trigger();
    EXPECT_FALSE(a->timer_special->enabled());
    EXPECT_TRUE(b->timer_special->enabled());
    // The other window goes on, now with the colour-and-size step.
    const double a_size = Size(a);
    const double b_size = Size(b);
    ASSERT_TRUE(Wait_for([&] { return Size(b) != b_size; }));
    EXPECT_EQ(Size(a), a_size);
    // Its effect stops with its automatic changes, the text at its normal size.
    b->m_autochange->trigger();
    ASSERT_TRUE(Wait_for([&] { return !b->timer_special->enabled(); }));
    EXPECT_EQ(Size(b), Normal_size(b));
    EXPECT_EQ(b->Frame()->size(), b->lab_item->size());
}

TEST_F(RandomItemEffectsTest, ColourAndSizeEffectStaysHiddenWhileTheChooserIsOpen) {
    GLB_random_item_color_effect = -1;
    f_random_item* w = Open_items(QStringLiteral("Select * from repos"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->m_special_color_effect->isChecked());
    const QColor first = Text_colour(w);
    ASSERT_TRUE(Wait_for([&] { return Text_colour(w) != first; }));
    GLB_chooser_open = true;
    ASSERT_TRUE(Wait_for([&] { return !w->Frame()->isVisible(); }));
    QTest::qWait(30);
    EXPECT_FALSE(w->Frame()->isVisible());
    GLB_chooser_open = false;
    ASSERT_TRUE(Wait_for([&] { return w->Frame()->isVisible(); }));
    // Each new item grows again from 7 points.
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_EQ(Size(w), 7);
    ASSERT_TRUE(Wait_for([&] { return Size(w) > 7; }));
}

TEST_F(RandomItemEffectsTest, APictureOnShowIsLeftAlone) {
    GLB_random_item_fading_effect = -1;
    const QString folder = world.path(QStringLiteral("pics"));
    Make_picture(folder, QStringLiteral("a.jpg"), 120, 80);
    GLB_selected_folder = folder;
    f_random_item* w = Open_items(QStringLiteral("Select * from repos"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->picx->isVisible());
    const QSize size = w->Frame()->size();
    const QPalette palette = w->lab_item->palette();
    QTest::qWait(60);
    EXPECT_TRUE(w->timer_special->enabled());
    EXPECT_EQ(w->Frame()->size(), size);
    EXPECT_EQ(w->Frame()->size(), w->picx->size());
    EXPECT_FALSE(w->lab_item->isVisible());
    EXPECT_EQ(w->lab_item->palette(), palette);
}

TEST_F(RandomItemEffectsTest, StepIntervalIsAskedAgainWhenNotANumberAndKeptWithinOneToThreeHundred) {
    f_random_item* w = Open_items(QStringLiteral("Select * from repos"));
    ASSERT_NE(w, nullptr);
    world.dialogs->prompts.clear();
    world.dialogs->answerInput(QStringLiteral("abc"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerInput(QStringLiteral("0"));
    w->m_interval_of_special_effect_modulation->trigger();
    ASSERT_EQ(world.dialogs->prompts.size(), 3u);
    const auto& ask = world.dialogs->prompts.front();
    EXPECT_EQ(ask.title, "Changing interval of random item special effect modulation");
    EXPECT_EQ(ask.text,
              "New interval (milliseconds)?\r\n\r\nValue must be between 1 and 300.\r\n\r\nNote: values smaller than 40 "
              "or greater than 100 may not be appropriate in some computers. Suggested value is 80.");
    EXPECT_EQ(ask.defaultValue, "5");
    EXPECT_EQ(world.dialogs->prompts[1].text, "Invalid value");
    EXPECT_EQ(Get_general_param(QStringLiteral("modulation_interval")), "1");
    const struct {
        const char* answer;
        const char* stored;
    } cases[] = {{"0,5", "1"}, {"250", "250"}, {"1000", "300"}, {"", "300"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        world.dialogs->answerInput(QLatin1String(c.answer));
        w->m_interval_of_special_effect_modulation->trigger();
        EXPECT_EQ(Get_general_param(QStringLiteral("modulation_interval")), c.stored);
        EXPECT_EQ(w->m_interval_of_special_effect_modulation->text(),
                  QStringLiteral("Interval of random item modulation (now = %1 msecs)").arg(QLatin1String(c.stored)));
    }
    EXPECT_FLOAT_EQ(GLB_modulation_interval, 300);
}

}  // namespace

// The item's labels paint their text from a picture kept between repaints;
// what they show is what a plain label shows, also after the text, the
// colours and the font change, and a title that reads as markup stays a
// label's own business.
TEST_F(RandomItemTest, LabelsShowWhatAPlainLabelShows) {
    Open_store({{.collection = "Notes", .cat = "Work", .title = "first title"},
                {.collection = "Notes", .cat = "Work", .title = "<b>second</b> & third"},
                {.collection = "Notes", .cat = "Bills & taxes", .title = "Salt & pepper && more"},
                {.collection = "Notes", .cat = "Work", .title = "a\ttab and\na second line"}});
    f_random_item* w = Open_items(QStringLiteral("Select * from repos where collection='Notes'"));
    ASSERT_TRUE(w);
    w->m_col_and_cat_visible->trigger();  // the category shows too
    for (int step = 0; step < 12; ++step) {
        SCOPED_TRACE(step);
        for (QLabel* shown : {w->lab_item, w->lab_cat, w->lab_collection}) {
            QLabel plain;
            plain.setTextFormat(Qt::PlainText);  // an item's text is text, not markup
            plain.setAlignment(shown->alignment());
            plain.setFont(shown->font());
            plain.setPalette(shown->palette());
            plain.setAutoFillBackground(shown->autoFillBackground());
            plain.setText(shown->text());
            plain.resize(shown->size());
            EXPECT_EQ(shown->grab().toImage(), plain.grab().toImage()) << shown->text().toStdString();
            // The window takes the size a plain label asks for.
            EXPECT_EQ(shown->sizeHint(), plain.sizeHint()) << shown->text().toStdString();
            EXPECT_EQ(shown->minimumSizeHint(), plain.minimumSizeHint()) << shown->text().toStdString();
        }
        QTest::keyClick(w, Qt::Key_Return);  // the next item, new colours
    }
}
