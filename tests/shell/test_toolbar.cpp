// The toolbar: its buttons by collection visibility and the show keys, its
// pictures, and the commands of its buttons.
#include <QAccessible>
#include <QFile>
#include <QMouseEvent>
#include <QTextStream>
#include <QToolButton>

#include "frame/commands.h"
#include "frame/random_views.h"
#include "platform/error.h"
#include "shell/toolbar.h"
#include "tests/support/main_window_world.h"

using testsupport::MainWindowWorld;

namespace {

// What remains of the tools when the seven show keys are 0. It is compared as a list, so the order
// counts too.
const QStringList kAlwaysThere = {"table_view", "map_view_of_cat", "tree", "start_map", "pad", "clear"};

// The helpers read the toolbar of the main window, so a test calls openWith before using them.
class Toolbar : public MainWindowWorld {
protected:
    // The rename lines must be on disk before the store is opened, because the toolbar is built
    // from them at that time. The file shares the store's base name: bar.dat goes with bar.zuk.
    void openWith(const Params& params, const QStringList& renames = {}) {
        if (!renames.isEmpty()) {
            QFile f(world.path(QStringLiteral("bar.dat")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The temporary stream flushes into the file when this statement ends, and the file
            // closes at the end of the block, before the store is opened.
            QTextStream(&f) << renames.join(QLatin1Char('\n')) << '\n';
        }
        open(store(QStringLiteral("bar.zuk"), params));
        testsupport::Register_child_views(views);
    }
    // Keys come in the order of the toolbar, so comparisons check the positions as well. A tool
    // whose key began with "coll" would be counted among the collections.
    QStringList tools() const {
        QStringList out;
        for (const QString& k : Toolbar_button_keys())
            if (!k.startsWith(QLatin1String("coll"))) out << k;
        return out;
    }
    QStringList collections() const {
        QStringList out;
        for (const QString& k : Toolbar_button_keys())
            if (k.startsWith(QLatin1String("coll"))) out << k;
        return out;
    }
    // Buttons are found by object name, which is the key. A key without a button gives null, so
    // tests check the key lists when a button should be absent.
    QAction* button(const QString& key) const { return main()->Toolbar1->findChild<QAction*>(key); }
    QWidget* buttonWidget(const QString& key) const { return main()->Toolbar1->widgetForAction(button(key)); }
    // Clicks the button once the toolbar takes clicks again, as a user can.
    void click(const QString& key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The toolbar is disabled while a command runs and comes back through the event loop. A
        // click sent before that would be ignored, so this wait lets clicks follow one another; it
        // gives up after some seconds.
        QTRY_VERIFY(main()->Toolbar1->isEnabled());
        QWidget* b = buttonWidget(key);
        // A failed check here leaves this helper only; the calling test goes on with its next
        // line.
        ASSERT_NE(b, nullptr) << key.toStdString();
        QTest::mouseClick(b, Qt::LeftButton, mods);
    }
};

TEST_F(Toolbar, OneButtonPerShownCollectionThenTheTools) {
    // The 0 hides slot 7, Books. The -1 asks for slot 12, but that slot belongs to mind management
    // and stays away while this is off.
    openWith({{"coll07_visible", "0"}, {"coll12_visible", "-1"}});
    // Slots 19 to 42 are not available; Books is hidden; mind management is off.
    QStringList expected;
    // The full list in order, so a slot that appears without being expected fails the test just as
    // a missing one does.
    for (int k : {1, 2, 3, 4, 5, 6, 8, 9, 10, 18, 43, 45}) expected << QStringLiteral("coll%1").arg(k);
    EXPECT_EQ(collections(), expected);
    EXPECT_EQ(tools(), (QStringList{"calendar", "global_search", "table_view", "map_view_of_cat", "tree", "start_map",
                                    "pad", "imvora", "chiave", "print", "help", "config", "clear"}));
    EXPECT_EQ(button(QStringLiteral("coll5"))->toolTip(), QStringLiteral("Money"));
    EXPECT_EQ(button(QStringLiteral("print"))->toolTip(), QStringLiteral("Print (export to text editor)"));
    EXPECT_EQ(button(QStringLiteral("print"))->statusTip(), button(QStringLiteral("print"))->toolTip());
    EXPECT_EQ(button(QStringLiteral("config"))->toolTip(), QStringLiteral("Tool bar and collections preferences"));
    // The buttons carry a picture and no text, which is why their names for a screen reader have
    // to come from the tool tip.
    for (QAction* a : main()->Toolbar1->actions()) {
        SCOPED_TRACE(a->objectName().toStdString());
        EXPECT_FALSE(a->icon().isNull());
        EXPECT_TRUE(a->text().isEmpty());
        // A screen reader reads the button's name and description: its tool tip.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(buttonWidget(a->objectName()));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->text(QAccessible::Name), a->toolTip());
        EXPECT_EQ(reader->text(QAccessible::Description), a->toolTip());
    }
}

TEST_F(Toolbar, MindManagementAddsItsCollectionsAndTheRandomButtons) {
    openWith({{"mind_mgt", "Y"}});
    EXPECT_TRUE(collections().contains(QStringLiteral("coll12")));
    EXPECT_TRUE(collections().contains(QStringLiteral("coll44")));
    const QStringList t = tools();
    // The two random buttons stand directly behind the tree button, first the map view and then
    // the item.
    EXPECT_EQ(t.indexOf(QStringLiteral("random_map_view")), t.indexOf(QStringLiteral("tree")) + 1);
    EXPECT_EQ(t.indexOf(QStringLiteral("random_item")), t.indexOf(QStringLiteral("tree")) + 2);
}

TEST_F(Toolbar, ShowKeysOfZeroHideTheirButtons) {
    Params params;
    // The words of the show keys differ from some button keys: find governs global_search, viewer
    // imvora, lock chiave and preferences config.
    for (const char* word : {"calendar", "find", "viewer", "lock", "print", "help", "preferences"})
        params.push_back({QStringLiteral("icona_%1_visible").arg(QLatin1String(word)), QStringLiteral("0")});
    openWith(params);
    EXPECT_EQ(tools(), kAlwaysThere);
    // Collections have visibility keys of their own, so hiding the tools leaves them in place.
    EXPECT_FALSE(collections().isEmpty());
}

TEST_F(Toolbar, NoCalendarButtonWithoutTheAgendaCollection) {
    // An empty name in the rename file takes the collection away. The show key of 1 cannot bring
    // the calendar button back without it.
    openWith({{"icona_calendar_visible", "1"}}, {QStringLiteral("Agenda=")});
    EXPECT_FALSE(tools().contains(QStringLiteral("calendar")));
    EXPECT_FALSE(collections().contains(QStringLiteral("coll1")));
    // The print message then leaves the calendar out.
    world.dialogs->answerMessage(platform::Answer::Ok);
    // Nothing is open, so print only shows its message; the wording must not offer a calendar that
    // this database lacks.
    click(QStringLiteral("print"));
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("Open a table, tag map or pad first. This command applies to an open tag map or "
                                         "the filtered records of an open table or the pad.")});
}

TEST_F(Toolbar, TheImageViewerButtonFollowsTheRenameFile) {
    // The rename file holds switches besides names; this one removes the image viewer button,
    // whose key is imvora.
    openWith({}, {QStringLiteral("para_image_viewer=false")});
    EXPECT_FALSE(tools().contains(QStringLiteral("imvora")));
}

TEST_F(Toolbar, LargePicturesWhereTheyExist) {
    // Naming the spare slot gives it a button, coll19, which the default toolbar does not have.
    openWith({{"large_toolbar", "Y"}}, {QStringLiteral("x01=Spare")});
    EXPECT_EQ(main()->Toolbar1->iconSize(), QSize(32, 32));
    auto sizes = [this](const char* key) { return button(QString::fromLatin1(key))->icon().availableSizes(); };
    // The list must hold the one size exactly: a picture that also carried its 16 pixel form would
    // fail here.
    EXPECT_EQ(sizes("coll1"), QList<QSize>{QSize(32, 32)});
    EXPECT_EQ(sizes("coll19"), QList<QSize>{QSize(16, 16)}) << "a spare slot has only its small picture";
    EXPECT_EQ(sizes("clear"), QList<QSize>{QSize(32, 32)});
}

TEST_F(Toolbar, TheDesignPicturesAreAllThere) {
    // A picture whose file failed to load would be an empty square: each shows something.
    // The pictures are drawn at their first use: in every mode, at their own size.
    auto drawn = [](const QIcon& icon, QIcon::Mode mode = QIcon::Normal) {
        // Going through a pixmap forces the picture to be painted. One pixel that is not fully
        // transparent is enough to count as drawn.
        const QImage image = icon.pixmap(16, mode).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0) return true;
        return false;
    };
    // The numbers include the first and last of several runs, such as 18 and 43 around the gap of
    // slots without pictures.
    for (int e : {0, 1, 18, 43, 45, 50, 64, 69, 70, 71, 73, 101, 118, 143, 145, 150, 164, 169, 170, 999}) {
        EXPECT_FALSE(Design_picture(e).isNull()) << e;
        EXPECT_TRUE(drawn(Design_picture(e))) << e;
        EXPECT_TRUE(drawn(Design_picture(e), QIcon::Disabled)) << e;
        // Numbers from 100 to 199 and 999 are pictures of 32 pixels, the others of 16: 18 gives 16
        // and 118 gives 32.
        const int size = e == 999 || (e >= 100 && e < 200) ? 32 : 16;
        EXPECT_EQ(Design_picture(e).availableSizes(), QList<QSize>{QSize(size, size)}) << e;
    }
    for (int slot : {8, 12, 13, 14, 16, 17, 43}) EXPECT_TRUE(drawn(Form_icon(slot))) << slot;
    EXPECT_TRUE(drawn(Program_icon()));
    // Numbers just outside the runs give a null icon: 18 has a picture and 19 has none, 42 has
    // none and 43 has one.
    for (int e : {19, 42, 65, 68, 74, 119, 142, 171, 173, 998}) EXPECT_TRUE(Design_picture(e).isNull()) << e;
    // The icon-only forms differ from the picture of their slot.
    EXPECT_NE(Form_icon(8).pixmap(16).toImage(), Design_picture(8).pixmap(16).toImage());
    // Two slots must differ, or one common picture for every number would pass the checks above.
    EXPECT_NE(Design_picture(1).pixmap(16).toImage(), Design_picture(2).pixmap(16).toImage());
}

TEST_F(Toolbar, ACollectionButtonOpensAsSetAltTheOtherWayCtrlANewItem) {
    openWith({});
    // A plain click opens the collection's table, while Alt gives the tag map of the same
    // collection, Books in slot 7.
    click(QStringLiteral("coll7"));
    EXPECT_TRUE(GLB_table_loaded[7]);
    click(QStringLiteral("coll7"), Qt::AltModifier);
    EXPECT_NE(views.map(QStringLiteral("Books")), nullptr);
    // Everything is closed first, so the table found loaded below can only come from the click
    // with Ctrl.
    Close_all_windows();
    click(QStringLiteral("coll7"), Qt::ControlModifier);
    ASSERT_TRUE(GLB_table_loaded[7]);
    // The table opens and is also told to start a new item; the request text is how that wish
    // reaches the view.
    EXPECT_TRUE(views.last(ViewKind::Table)->new_item_pending);
    EXPECT_EQ(views.last(ViewKind::Table)->request_text, QStringLiteral("§new item§"));
}

TEST_F(Toolbar, ToolButtonsOpenTheirViews) {
    openWith({{"mind_mgt", "Y"}});
    click(QStringLiteral("calendar"));
    EXPECT_TRUE(GLB_calendar_open);
    click(QStringLiteral("global_search"));
    // Two views in the list show that the second click made a new one; bringing the first forward
    // would leave the count at 1.
    click(QStringLiteral("global_search"));  // closed and opened afresh
    EXPECT_EQ(views.of(ViewKind::GlobalFind).size(), 2u);
    click(QStringLiteral("pad"));
    EXPECT_TRUE(GLB_pad_open);
    click(QStringLiteral("config"));
    EXPECT_NE(Single_view(ViewKind::Config), nullptr);
    click(QStringLiteral("imvora"));
    EXPECT_TRUE(GLB_main_panel_open);
    click(QStringLiteral("tree"));
    EXPECT_TRUE(GLB_tree_open);
    world.dialogs->answerMessage(platform::Answer::Ok);
    click(QStringLiteral("start_map"));
    EXPECT_TRUE(world.dialogs->messages().last().startsWith(QStringLiteral("No start map is defined.")));
    // The clear button needs something to close: this table and the pad opened above must both be
    // gone afterwards.
    Open_table_view(7);
    click(QStringLiteral("clear"));
    EXPECT_FALSE(GLB_table_loaded[7]);
    EXPECT_FALSE(GLB_pad_open);
}

TEST_F(Toolbar, TheMenuButtonAndRightClicksPopUpTheGeneralMenu) {
    openWith({});
    click(QStringLiteral("help"));
    EXPECT_TRUE(popupShown());
    closePopup();
    // Sent directly to the button's widget, because the click helper uses the left mouse button.
    QTest::mouseClick(buttonWidget(QStringLiteral("coll7")), Qt::RightButton);
    EXPECT_TRUE(popupShown());
    EXPECT_FALSE(GLB_table_loaded[7]) << "a right click runs no button";
    closePopup();
    // The middle button goes to the toolbar itself, two pixels inside its right edge, and must
    // bring up no menu. The former menu was closed, so it cannot be mistaken for a new one.
    QTest::mouseClick(main()->Toolbar1, Qt::MiddleButton, Qt::NoModifier, QPoint(main()->Toolbar1->width() - 2, 5));
    EXPECT_FALSE(popupShown());
}

TEST_F(Toolbar, TheLockButtonOnADatabaseWithoutPassword) {
    openWith({});
    world.dialogs->answerMessage(platform::Answer::Ok);
    // Any value other than 0 would do; it shows that a click on the toolbar counts as activity and
    // restarts the idle time.
    GLB_idle_seconds = 20;
    click(QStringLiteral("chiave"));
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("The program cannot be locked as the current database has no password.")});
    EXPECT_EQ(GLB_idle_seconds, 0);
    // The lock is refused without a password, so the main window must not be hidden.
    EXPECT_TRUE(main()->isVisible());
}

TEST_F(Toolbar, PrintWithNothingToPrintOrTheCalendarActive) {
    openWith({});
    world.dialogs->answerMessage(platform::Answer::Ok);
    click(QStringLiteral("print"));
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("Open a table, tag map, the calendar or pad first. This command applies to an open "
                                         "tag map, the calendar or the filtered records of an open table or the pad.")});
    // The calendar active: the print calendar opens.
    Open_calendar();
    // Print goes by the view activated last, so the calendar is reported as active before the
    // click.
    View_activated(ViewKind::Calendar, 0);
    click(QStringLiteral("print"));
    EXPECT_NE(Single_view(ViewKind::PrintCalendar), nullptr);
}

// The export operations that the print button calls, counted.
class ExportingView : public testsupport::ChildView {
public:
    using ChildView::ChildView;
    // One list shared by all these views, as the print button chooses the view itself. It lives as
    // long as the test program, so a test clears it before use.
    static QStringList& exports() {
        static QStringList e;
        return e;
    }
    // Adds the text export to whatever the base view can do, which lets the print button accept
    // this view as a target.
    bool performs(ViewAction a) const override { return a == ViewAction::ExportText || ChildView::performs(a); }
    void run_action(ViewAction a) override {
        if (a != ViewAction::ExportText) return ChildView::run_action(a);
        // Each entry names the kind and the place or slot, so the list shows which of several open
        // views was chosen, and in what order.
        if (kind() == ViewKind::TagMap) exports() << QStringLiteral("map ") + colcat;
        else if (kind() == ViewKind::Table) exports() << QStringLiteral("table %1").arg(slot);
        else exports() << QStringLiteral("pad");
    }
};

TEST_F(Toolbar, PrintExportsThePadTheMapOrTheTable) {
    openWith({});
    ExportingView::exports().clear();
    for (ViewKind kind : {ViewKind::TagMap, ViewKind::Table, ViewKind::Pad})
        Register_view_factory(kind, [this, kind]() -> View* {
            views.all.push_back(std::make_unique<ExportingView>(kind));
            return views.all.back().get();
        });
    // The two maps take places 1 and 2, which the activations below refer to.
    Open_tag_map(QStringLiteral("Books: Novels"));
    Open_tag_map(QStringLiteral("Money: Bills"));
    Open_table_view(5);
    View_activated(ViewKind::TagMap, 1);
    click(QStringLiteral("print"));
    View_activated(ViewKind::Table, 5);
    click(QStringLiteral("print"));
    // The map activated last was closed: another open map is exported.
    Unload_view(GLB_map_forms[1]);
    // The calendar is named as active but is not open, so print looks for an open map and takes
    // the second one, ahead of the table that is open too.
    View_activated(ViewKind::Calendar, 0);  // not open
    click(QStringLiteral("print"));
    // The pad open, whatever is active.
    Show_single_view(ViewKind::Pad);
    // Map 2 is active again, yet the pad is exported, because an open pad comes before the active
    // view.
    View_activated(ViewKind::TagMap, 2);
    click(QStringLiteral("print"));
    EXPECT_EQ(ExportingView::exports(),
              (QStringList{"map Books: Novels", "table 5", "map Money: Bills", "pad"}));
}

TEST_F(Toolbar, ASecondClickWhileACommandRunsIsIgnored) {
    openWith({});
    // Starts as true, so the test also fails if the pad is never made and the hook below does not
    // run.
    bool enabled_during = true;
    // The hook runs while the view is being made, in the middle of the button's command, and notes
    // the toolbar's state at that moment.
    views.configure = [&](testviews::TestView& v) {
        if (v.kind() == ViewKind::Pad) enabled_during = main()->Toolbar1->isEnabled();
    };
    GLB_idle_seconds = 30;
    click(QStringLiteral("pad"));
    EXPECT_FALSE(enabled_during);
    QTRY_VERIFY(main()->Toolbar1->isEnabled());
    EXPECT_EQ(GLB_idle_seconds, 0);
}

// A button runs its command of the registry through the guard: the command
// that the owner installed runs with the Alt or Ctrl of the click, and an
// error ends with the common message and a toolbar that takes clicks again.
TEST_F(Toolbar, AButtonRunsItsCommandOfTheRegistryThroughTheGuard) {
    openWith({});
    QStringList ran;
    Install_command(CommandId::OpenPad, [&ran] { ran << QStringLiteral("pad"); });
    click(QStringLiteral("pad"));
    EXPECT_EQ(ran, QStringList{"pad"});
    EXPECT_FALSE(GLB_pad_open) << "the installed command runs, not the built-in opener";
    // The guard must catch this error: its number and text end up in the message, and nothing
    // escapes into the event loop.
    Install_command(CommandId::OpenCalendar, [] { throw platform::Error(3008, QStringLiteral("Database is locked")); });
    world.dialogs->answerMessage(platform::Answer::Ok);
    click(QStringLiteral("calendar"));
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Error 3008 - Database is locked")});
    // The toolbar must come back after a failed command as well, or one error would leave its
    // buttons dead.
    QTRY_VERIFY(main()->Toolbar1->isEnabled());
}

// A click that comes while a command runs waits in the event queue; it finds
// the toolbar still disabled and does nothing.
TEST_F(Toolbar, AClickThatCameWhileACommandRanDoesNothing) {
    openWith({});
    // Fetched in advance, because the hook needs it while the pad's command is running.
    QWidget* calendar = buttonWidget(QStringLiteral("calendar"));
    ASSERT_NE(calendar, nullptr);
    views.configure = [&](testviews::TestView& v) {
        if (v.kind() != ViewKind::Pad) return;
        const QPointF at = QRectF(calendar->rect()).center();
        // Posted events wait in the queue until the event loop runs, whereas a test click is
        // delivered at once. The queue takes over the event objects and deletes them.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(calendar, new QMouseEvent(type, at, calendar->mapToGlobal(at), Qt::LeftButton,
                                                                  type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                                   : Qt::NoButton,
                                                                  Qt::NoModifier));
    };
    click(QStringLiteral("pad"));
    EXPECT_TRUE(GLB_pad_open);
    QTRY_VERIFY(main()->Toolbar1->isEnabled());
    // One more round of events, so a click still waiting would have taken effect before the
    // calendar is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(GLB_calendar_open);
    click(QStringLiteral("calendar"));
    EXPECT_TRUE(GLB_calendar_open) << "the toolbar takes clicks again";
}

}  // namespace
