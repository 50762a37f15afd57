// Dropping on the main window's background: the drag icon over it, the
// random-item window moved, and the item and category deletes with their
// questions.
#include <QMdiSubWindow>

#include "frame/screen_geometry.h"
#include "platform/services.h"
#include "shell/main_window_drop.h"
#include "tests/support/main_window_world.h"

using platform::Answer;
using testsupport::MainWindowWorld;

namespace {

// Dialogs that also note what the program looked like while a message box was up.
class WatchingDialogs : public testsupport::FakeDialogs {
public:
    // Empty unless a test sets it, so message boxes in the other tests skip it.
    std::function<void()> on_message;
    // The hook runs before the base class supplies the answer, so it sees the windows as they are
    // while the question is still open.
    platform::Answer message(const platform::MessageBox& box) override {
        if (on_message) on_message();
        return FakeDialogs::message(box);
    }
};

// A calendar that keeps the neighbour of a deleted entry.
class Calendar : public testsupport::ChildView {
public:
    Calendar() : ChildView(ViewKind::Calendar) {}
    // The extra action has to be claimed here as well as handled in run_action; everything else is
    // left to the base view.
    bool performs(ViewAction a) const override {
        return a == ViewAction::NoteNearestItem || ChildView::performs(a);
    }
    void run_action(ViewAction a) override {
        // Only counts the request and looks for no neighbour, so a test can tell whether and how
        // often it was asked.
        if (a == ViewAction::NoteNearestItem) ++nearest_asked;
        else ChildView::run_action(a);
    }
    int nearest_asked = 0;
};

// A random item window told when it was moved.
class RandomItem : public testsupport::ChildView {
public:
    RandomItem() : ChildView(ViewKind::RandomItem) {}
    bool performs(ViewAction a) const override { return a == ViewAction::NotePlace || ChildView::performs(a); }
    void run_action(ViewAction a) override {
        if (a == ViewAction::NotePlace) ++centred;
        else ChildView::run_action(a);
    }
    int centred = 0;
};

class MainWindowDrop : public MainWindowWorld {
protected:
    // The services are copied, only the dialogs are replaced, and the copy is installed again, so
    // the rest of what the base SetUp prepared stays in place. The fixture shares the dialogs
    // object with the program, which lets a test script answers and read back the questions.
    void SetUp() override {
        MainWindowWorld::SetUp();
        dialogs = std::make_shared<WatchingDialogs>();
        platform::Services s = platform::services();
        s.dialogs = dialogs;
        platform::install(s);
    }
    // Each test calls this first, since source and the main window it belongs to exist only
    // afterwards. Tests with a view class of their own register it after this call, following the
    // general registration done here.
    void openWith(const std::vector<testsupport::ItemRow>& rows) {
        open(store(QStringLiteral("drop.zuk"), {}, {}, rows));
        testsupport::Register_child_views(views);
        // A child of the main window, so Qt deletes it along with that window.
        source = new QWidget(main());
    }
    // The condition is pasted into the SQL as it stands, so a quote inside a value must be doubled
    // by the caller, as in 'Bob''s'. Passing 1=1 counts the whole table.
    qint64 count(const QString& where) {
        return GLB_db->scalar(QStringLiteral("select count(*) from repos where ") + where).toLongLong();
    }
    // Relies on the titles in kRows being unique; the title is bound as a parameter and needs no
    // quoting.
    qint64 itemNumber(const QString& title) {
        return GLB_db->scalar(QStringLiteral("select item_nr from repos where item_title = ?"), {title}).toLongLong();
    }
    // The icon is read from a dynamic property of the source widget; before anything has set it
    // the result is 0.
    int dragIcon() const { return source->property("DragIconElement").toInt(); }
    QStringList messages() const { return dialogs->messages(); }

    std::shared_ptr<WatchingDialogs> dialogs;
    QWidget* source = nullptr;
};

// Six entries, five of them in Agenda. Bob's occurs in both collections, to show that a category
// delete stays within one, and its apostrophe exercises quoting in the SQL. The category starting
// with > is the reference kind, which gets a different question.
const std::vector<testsupport::ItemRow> kRows = {
    {.collection = "Agenda", .cat = "Work", .title = "Call Ann"},
    {.collection = "Agenda", .cat = "Work", .title = "Write report"},
    {.collection = "Agenda", .cat = "Bob's", .title = "Gift"},
    {.collection = "Agenda", .cat = "Bob's", .title = "Card"},
    {.collection = "Agenda", .cat = "> Contacts", .title = "See contacts"},
    {.collection = "Books", .cat = "Bob's", .title = "Novel"},
};

TEST_F(MainWindowDrop, TheDragIconSaysDeleteOverTheBackgroundUnlessARandomItemIsActive) {
    openWith(kRows);
    MDIForm1_DragOver(source, 100, 100, kDragEnter);
    EXPECT_EQ(dragIcon(), kDeleteDragIcon);
    MDIForm1_DragOver(source, 100, 100, kDragOver);
    EXPECT_EQ(dragIcon(), kDeleteDragIcon);
    MDIForm1_DragOver(source, 100, 100, kDragLeave);
    EXPECT_EQ(dragIcon(), kNormalDragIcon);
    // The leave event has already put the normal icon back, so what is checked is that a further
    // drag over does not bring up the delete icon.
    GLB_active_form = QStringLiteral("F_Random_Item");
    MDIForm1_DragOver(source, 100, 100, kDragOver);
    EXPECT_EQ(dragIcon(), kNormalDragIcon);
}

TEST_F(MainWindowDrop, TrackingFollowsTheMouseOnAndOffTheBackground) {
    openWith(kRows);
    View* pad = Show_single_view(ViewKind::Pad);
    ASSERT_NE(pad, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(pad->window()->parentWidget());
    ASSERT_NE(sub, nullptr);
    // A fixed place and size make the two points certain: (50, 50) lies inside the 100 by 100
    // window, (300, 200) outside it.
    sub->setGeometry(0, 0, 100, 100);
    QWidget* viewport = background();
    const QPoint on_view = viewport->mapToGlobal(QPoint(50, 50));
    const QPoint on_background = viewport->mapToGlobal(QPoint(300, 200));
    EXPECT_FALSE(Is_over_main_window_background(on_view));
    EXPECT_TRUE(Is_over_main_window_background(on_background));

    Track_drag_over_main_window(source, on_background);
    EXPECT_EQ(dragIcon(), kDeleteDragIcon);
    Track_drag_over_main_window(source, on_view);
    EXPECT_EQ(dragIcon(), kNormalDragIcon);
    // Released on a view: not a drop here.
    GLB_drag_item_nr = itemNumber(QStringLiteral("Gift"));
    EXPECT_FALSE(Drop_on_main_window(source, on_view));
    EXPECT_TRUE(messages().isEmpty());
    // Released on the background: the question comes.
    dialogs->answerMessage(Answer::No);
    EXPECT_TRUE(Drop_on_main_window(source, on_background));
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(MainWindowDrop, ARandomItemWindowIsPlacedWhereItIsDropped) {
    openWith(kRows);
    Register_view_factory(ViewKind::RandomItem, [] { return new RandomItem(); });
    auto* window = static_cast<RandomItem*>(Create_view(ViewKind::RandomItem));
    // The slot must agree in three places: the form table, the in-use table and
    // GLB_random_drag_slot below.
    GLB_random_item_forms[3] = window;
    GLB_random_item_in_use[3] = true;
    window->Show();
    GLB_random_drag = true;
    GLB_random_drag_slot = 3;
    GLB_random_drag_dx = 300;
    GLB_random_drag_dy = 150;
    GLB_drag_item_nr = itemNumber(QStringLiteral("Gift"));  // left over from an earlier drag
    MDIForm1_DragDrop(source, 3000, 2410);  // whole pixels after the 400 taken off
    // The grab offset is taken off the drop point: 3000 - 300 = 2700 across, and 2410 - 150 - 400
    // = 1860 down.
    EXPECT_DOUBLE_EQ(Form_left(window->window()), 2700);
    EXPECT_DOUBLE_EQ(Form_top(window->window()), 2410 - 150 - 400);
    EXPECT_EQ(window->centred, 1);
    EXPECT_FALSE(GLB_random_drag);
    EXPECT_EQ(GLB_random_drag_slot, 0);
    EXPECT_TRUE(messages().isEmpty());  // nothing else happens
    EXPECT_EQ(count(QStringLiteral("1=1")), 6);
}

TEST_F(MainWindowDrop, AnItemIsDeletedOnlyAfterYes) {
    openWith(kRows);
    const qint64 gift = itemNumber(QStringLiteral("Gift"));
    GLB_drag_colcat = QStringLiteral("Agenda: Bob's");
    GLB_drag_title = QStringLiteral("Gift");
    GLB_drag_item_nr = gift;
    dialogs->answerMessage(Answer::No);
    MDIForm1_DragDrop(source, 500, 500);
    EXPECT_EQ(count(QStringLiteral("item_title = 'Gift'")), 1);
    EXPECT_EQ(GLB_drag_item_nr, gift);  // No leaves the drag as it was
    const auto& q = dialogs->prompts.back();
    EXPECT_EQ(q.title, QStringLiteral("Deleting item"));
    EXPECT_EQ(q.text, QStringLiteral("Do you want to delete item \"Gift\"?"));
    EXPECT_EQ(q.buttons, platform::Buttons::YesNo);
    // The second of Yes and No is No, so accepting the default keeps the item.
    EXPECT_EQ(q.defaultButton, 2);

    Show_single_view(ViewKind::Tree);
    // Cleared after the tree is opened, so the entry looked for below can only come from the
    // delete.
    testviews::Log().clear();
    dialogs->answerMessage(Answer::Yes);
    MDIForm1_DragDrop(source, 500, 500);
    EXPECT_EQ(count(QStringLiteral("item_title = 'Gift'")), 0);
    EXPECT_EQ(count(QStringLiteral("1=1")), 5);
    EXPECT_EQ(GLB_drag_item_nr, 0);
    EXPECT_TRUE(GLB_drag_colcat.isEmpty());
    EXPECT_TRUE(GLB_drag_title.isEmpty());
    EXPECT_TRUE(testviews::Log().contains(QStringLiteral("f_tree#0 Rinfresca")));

    // Dropped again after it went: no question.
    GLB_drag_item_nr = gift;
    MDIForm1_DragDrop(source, 500, 500);
    EXPECT_EQ(messages().size(), 2);
}

TEST_F(MainWindowDrop, AnEntryOfTheCalendarDisablesItDuringTheQuestionAndKeepsItsNeighbour) {
    openWith(kRows);
    Calendar* calendar = nullptr;
    // The factory stores the new view in the local pointer, the test's way to reach the instance
    // the program creates.
    Register_view_factory(ViewKind::Calendar, [&calendar] { return calendar = new Calendar(); });
    ASSERT_NE(Show_single_view(ViewKind::Calendar), nullptr);
    std::vector<bool> enabled_during;
    dialogs->on_message = [&] { enabled_during.push_back(calendar->window()->isEnabled()); };

    GLB_drag_view_item_nr = itemNumber(QStringLiteral("Card"));
    dialogs->answerMessage(Answer::No);
    MDIForm1_DragDrop(source, 500, 500);
    // Unlike GLB_drag_item_nr, this number is cleared even after No, so it has to be set again for
    // the second drop.
    EXPECT_EQ(GLB_drag_view_item_nr, 0);
    EXPECT_TRUE(calendar->window()->isEnabled());
    EXPECT_EQ(calendar->nearest_asked, 0);

    GLB_drag_view_item_nr = itemNumber(QStringLiteral("Card"));
    dialogs->answerMessage(Answer::Yes);
    MDIForm1_DragDrop(source, 500, 500);
    // One entry for each question, the No and the Yes; the window is enabled again after both.
    EXPECT_EQ(enabled_during, (std::vector<bool>{false, false}));
    EXPECT_TRUE(calendar->window()->isEnabled());
    EXPECT_EQ(calendar->nearest_asked, 1);
    EXPECT_EQ(count(QStringLiteral("item_title = 'Card'")), 0);
}

TEST_F(MainWindowDrop, ACategoryIsDeletedWithAllItsItemsInItsCollectionOnly) {
    openWith(kRows);
    GLB_drag_colcat = QStringLiteral("Agenda");
    GLB_drag_title = QStringLiteral("Bob's");
    // Without an item number the two texts are taken as collection and category. For an item drag
    // they hold "collection: category" and the item's title instead.
    GLB_drag_item_nr = 0;
    dialogs->answerMessage(Answer::No);
    MDIForm1_DragDrop(source, 500, 500);
    // Gift, Card and Novel: the count spans both collections.
    EXPECT_EQ(count(QStringLiteral("cat = 'Bob''s'")), 3);
    EXPECT_EQ(GLB_drag_colcat, QStringLiteral("Agenda"));
    EXPECT_EQ(dialogs->prompts.back().title, QStringLiteral("Deleting category"));
    EXPECT_EQ(dialogs->prompts.back().text, QStringLiteral("Do you want to delete category \"Agenda: Bob's\" with all its items?"));
    EXPECT_EQ(dialogs->prompts.back().defaultButton, 2);

    // Maps that the delete leaves empty close: the refresh runs with the flag set.
    std::vector<bool> flag_during_refresh;
    // Set before the map is opened, so that the map's view gets the refresh hook.
    views.configure = [&](testviews::TestView& v) {
        v.on_refresh = [&](testviews::TestView&) { flag_during_refresh.push_back(GLB_close_emptied_maps); };
    };
    Open_tag_map(QStringLiteral("Agenda"));
    dialogs->answerMessage(Answer::Yes);
    MDIForm1_DragDrop(source, 500, 500);
    EXPECT_EQ(count(QStringLiteral("cat = 'Bob''s'")), 1);  // the Books one stays
    // Five Agenda entries less Gift and Card.
    EXPECT_EQ(count(QStringLiteral("collection = 'Agenda'")), 3);
    // Exactly one entry: the map was refreshed once, with the flag up, and the flag is down again
    // afterwards.
    EXPECT_EQ(flag_during_refresh, std::vector<bool>{true});
    EXPECT_FALSE(GLB_close_emptied_maps);
    EXPECT_TRUE(GLB_drag_colcat.isEmpty());
}

TEST_F(MainWindowDrop, AReferenceCategoryIsAskedWithoutItsItems) {
    openWith(kRows);
    GLB_drag_colcat = QStringLiteral("Agenda");
    GLB_drag_title = QStringLiteral("> Contacts");
    dialogs->answerMessage(Answer::Yes);
    MDIForm1_DragDrop(source, 500, 500);
    // Comparing the whole list also proves that only one question was asked. The entry filed under
    // the category still goes with it, as the count below shows.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Do you want to delete category \"Agenda: > Contacts\" ?")});
    EXPECT_EQ(count(QStringLiteral("cat = '> Contacts'")), 0);
}

TEST_F(MainWindowDrop, NothingDraggedDoesNothing) {
    openWith(kRows);
    // None of the GLB_drag values is set here, so the test depends on them being empty when it
    // starts.
    MDIForm1_DragDrop(source, 500, 500);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(count(QStringLiteral("1=1")), 6);
}

TEST_F(MainWindowDrop, ADeleteTheDatabaseRefusesIsReported) {
    openWith(kRows);
    // The trigger makes SQLite abort any delete on repos, so the failure comes from the database
    // itself after the user has said Yes.
    GLB_db->executeScript(QStringLiteral(
        "create trigger keep before delete on repos begin select raise(abort, 'read only'); end"));
    GLB_drag_item_nr = itemNumber(QStringLiteral("Gift"));
    dialogs->answerMessage(Answer::Yes);
    // Answers the second box, the one reporting the error.
    dialogs->answerMessage(Answer::Ok);
    MDIForm1_DragDrop(source, 500, 500);
    // An ASSERT, because the next line reads the second message and must not run without one.
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages()[1].startsWith(QStringLiteral("Error "))) << messages()[1].toStdString();
    EXPECT_EQ(count(QStringLiteral("1=1")), 6);
}

}  // namespace
