// The main window: its remembered place kept on the screen, the background
// colour and picture, the events of its background, its unload and rebuild.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>

#include "frame/random_views.h"
#include "frame/screen_geometry.h"
#include "frame/view_placement.h"
#include "platform/forms.h"
#include "platform/services.h"
#include "shell/main_window.h"
#include "startup/shutdown.h"
#include "tests/support/main_window_world.h"

using testsupport::MainWindowWorld;

namespace {

// Fixture of the main window tests. Places are measured in twips, 15 to a pixel, and colours are
// read from the composed background, so a test sees what the user would see and not just what was
// stored.
class MainWindow : public MainWindowWorld {
protected:
    platform::TwipsRect place() const { return platform::windowTwips(main()); }
    // Saves a picture of one colour, in the format given by the name's ending, and returns its
    // path. The check is an EXPECT because gtest's fatal checks cannot stand in a function that
    // returns a value.
    QString picture(const QString& name, QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = world.path(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // The composed background's colour at a point of the client area.
    QColor backgroundAt(QPoint p) const { return main()->Background().toImage().pixelColor(p); }
};

TEST_F(MainWindow, ARememberedPlaceIsKeptOnTheScreen) {
    // The usable screen is in pixels, the expected place in twips. A screen of 1024 by 738 gives
    // 15360 by 11070, and a taskbar 60 pixels wide at the left moves the edge to 900. Centring
    // shares out the rest: (11070 - 6000) / 2 = 2535 for the top, (15360 - 8010) / 2 = 3675 for
    // the left. Stored values that count as empty are replaced one by one, so a bad top does not
    // cost the user the left.
    struct {
        const char* what;
        Params params;
        QRect usable;
        double left, top, width, height;
    } const cases[] = {
        {"nothing stored: the usable screen", {}, QRect(0, 0, 1024, 738), 0, 0, 15360, 11070},
        {"nothing stored, taskbar at the left", {}, QRect(60, 0, 964, 768), 900, 0, 14460, 11520},
        {"stored place",
         {{"mdiform_left", "1500"}, {"mdiform_top", "900"}, {"mdiform_width", "8010"}, {"mdiform_height", "6000"}},
         QRect(0, 0, 1024, 738), 1500, 900, 8010, 6000},
        {"a width of 45000 or more counts as empty",
         {{"mdiform_width", "45000"}, {"mdiform_height", "6000"}}, QRect(0, 0, 1024, 738), 0, 2535, 15360, 6000},
        {"a height of 45000 or more counts as empty (no bare title bar)",
         {{"mdiform_width", "8010"}, {"mdiform_height", "52000"}, {"mdiform_top", "0"}, {"mdiform_left", "0"}},
         QRect(0, 0, 1024, 738), 0, 0, 8010, 11070},
        {"a height that is no number leaves no bare title bar: the usable screen's height",
         {{"mdiform_width", "8010"}, {"mdiform_height", "abc"}, {"mdiform_top", "0"}, {"mdiform_left", "0"}},
         QRect(0, 0, 1024, 738), 0, 0, 8010, 11070},
        {"a height of 0 or below, likewise",
         {{"mdiform_width", "8010"}, {"mdiform_height", "-300"}, {"mdiform_top", "0"}, {"mdiform_left", "0"}},
         QRect(0, 0, 1024, 738), 0, 0, 8010, 11070},
        {"a height too low to show a view, likewise",
         {{"mdiform_width", "8010"}, {"mdiform_height", "1999"}, {"mdiform_top", "0"}, {"mdiform_left", "0"}},
         QRect(0, 0, 1024, 738), 0, 0, 8010, 11070},
        {"the least height that shows a view is kept",
         {{"mdiform_width", "8010"}, {"mdiform_height", "2010"}, {"mdiform_top", "0"}, {"mdiform_left", "0"}},
         QRect(0, 0, 1024, 738), 0, 0, 8010, 2010},
        {"a top beyond the screen counts as empty: centred",
         {{"mdiform_width", "8010"}, {"mdiform_height", "6000"}, {"mdiform_top", "20000"}, {"mdiform_left", "600"}},
         QRect(0, 0, 1024, 738), 600, 2535, 8010, 6000},
        {"a left beyond the screen counts as empty: centred",
         {{"mdiform_width", "8010"}, {"mdiform_height", "6000"}, {"mdiform_top", "300"}, {"mdiform_left", "16000"}},
         QRect(0, 0, 1024, 738), 3675, 300, 8010, 6000},
        {"wider than the screen: clamped",
         {{"mdiform_width", "30000"}, {"mdiform_height", "6000"}, {"mdiform_top", "0"}, {"mdiform_left", "0"}},
         QRect(0, 0, 1024, 738), 0, 0, 15360, 6000},
        {"left of a taskbar at the left: beside it",
         {{"mdiform_width", "8010"}, {"mdiform_height", "6000"}, {"mdiform_top", "0"}, {"mdiform_left", "300"}},
         QRect(60, 0, 964, 768), 900, 0, 8010, 6000},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The screen has to be set before the store opens, because the place is worked out while
        // the window loads.
        world.screen->usable = c.usable;
        // The window of the case before is closed and the module reset, so that each case loads a
        // new window; the numbered file name gives each its own store.
        Close_session();
        main_window_module::reset();
        open(store(QStringLiteral("place%1.zuk").arg(++n), c.params));
        const platform::TwipsRect r = place();
        // Half a pixel in twips: the window stands on whole pixels, and rounding may move a value
        // by no more than that.
        EXPECT_NEAR(r.left, c.left, 7.5);
        EXPECT_NEAR(r.top, c.top, 7.5);
        EXPECT_NEAR(r.width, c.width, 7.5);
        EXPECT_NEAR(r.height, c.height, 7.5);
    }
}

// A width of 3999 twips is too narrow to be used, and the stored height goes with it: 6000 would
// be accepted beside a good width, but here the window takes the whole usable screen.
TEST_F(MainWindow, ANarrowRememberedWidthGivesTheWholeUsableScreen) {
    openStore({{"mdiform_width", "3999"}, {"mdiform_height", "6000"}});
    EXPECT_NEAR(place().width, Usable_screen_width(), 7.5);
    EXPECT_NEAR(place().height, Usable_screen_height(), 7.5);
}

TEST_F(MainWindow, AResizeKeepsTheWindowOnTheScreen) {
    openStore({{"mdiform_width", "6000"}, {"mdiform_height", "6000"}, {"mdiform_top", "0"}, {"mdiform_left", "0"}});
    // The place is given as left, top, width, height. On a usable width of 15360 the right edge
    // would be at 12000 + 6600 = 18600, so the window has to move left to 15360 - 6600 = 8760,
    // keeping its size.
    platform::setWindowTwips(main(), {12000, 9000, 6600, 6600});
    // The correction follows the resize through the event loop, so the test waits for it; the top
    // below is read when the left has arrived.
    ASSERT_TRUE(QTest::qWaitFor([this] { return std::abs(place().left - (Usable_screen_width() - place().width)) < 8; }));
    EXPECT_NEAR(place().top, Usable_screen_height() - place().height, 7.5);
}

TEST_F(MainWindow, ItsPlaceIsSavedWhenItClosesAndTheProgramEnds) {
    openStore({{"mdiform_width", "8010"}, {"mdiform_height", "6000"}, {"mdiform_top", "300"}, {"mdiform_left", "600"}});
    // Moved after the opening, so the values found in the store below can come from the closing
    // alone and not from the parameters given above.
    platform::setWindowTwips(main(), {1200, 600, 9000, 7200});
    main()->close();
    EXPECT_EQ(Main_window(), nullptr);
    EXPECT_FALSE(GLB_mdi_loaded);
    EXPECT_EQ(startup_hooks::ended_count, 1);
    EXPECT_EQ(Get_general_param(QStringLiteral("mdiform_left")), QStringLiteral("1200"));
    EXPECT_EQ(Get_general_param(QStringLiteral("mdiform_width")), QStringLiteral("9000"));
}

TEST_F(MainWindow, ClosingItForARebuildDoesNotEndTheProgram) {
    openStore();
    // The flag tells a closing for a rebuild from one by the user. It serves for one closing and
    // is cleared by it; left set, the next real closing would not end the program.
    GLB_main_window_reload = true;
    main()->close();
    EXPECT_EQ(Main_window(), nullptr);
    EXPECT_FALSE(GLB_main_window_reload);
    EXPECT_EQ(startup_hooks::ended_count, 0);
}

TEST_F(MainWindow, TheRebuildBringsANewWindowWithItsTimerAndTheToolbarAsSet) {
    openStore({{"show_toolbar", "N"}});
    testsupport::Register_child_views(views);
    Open_table_view(7);
    ASSERT_TRUE(GLB_table_loaded[7]);
    // Kept for its address alone; after the rebuild this window is gone and must not be used.
    const MDIForm1* before = main();
    ASSERT_TRUE(Rebuild_main_window());
    EXPECT_NE(main(), before);
    EXPECT_FALSE(GLB_table_loaded[7]) << "the views close with the main window";
    EXPECT_TRUE(menu()->Timer1->isActive());
    // The toolbar's state comes from the store's parameter, since nothing is handed from the old
    // window to the new one here.
    EXPECT_TRUE(main()->Toolbar1->isHidden());
    EXPECT_EQ(startup_hooks::ended_count, 0);
}

TEST_F(MainWindow, AViewThatStaysOpenKeepsTheMainWindow) {
    openStore();
    testsupport::Register_child_views(views);
    // Runs for each test view as it is made, so the table refuses to close from its start. The
    // cast holds because the views registered above are child views.
    views.configure = [](testviews::TestView& v) { static_cast<testsupport::ChildView&>(v).refuse_to_close = true; };
    Open_table_view(7);
    EXPECT_FALSE(main()->close());
    EXPECT_NE(Main_window(), nullptr);
    EXPECT_EQ(startup_hooks::ended_count, 0);
    // The rebuild has to close the old window first and gives up with it: it reports false and
    // leaves the old window standing.
    EXPECT_FALSE(Rebuild_main_window());
    // Lets the table close again, as it would otherwise still refuse when the test is cleared
    // away.
    static_cast<testsupport::ChildView*>(views.last(ViewKind::Table))->refuse_to_close = false;
}

// The main window built ahead, while the opening waits for its compaction:
// hidden, placed, not yet the main window; the opening shows that one, and
// one that no opening took is dropped.
TEST_F(MainWindow, AWindowBuiltAheadIsTheOneTheOpeningShows) {
    // Looks through all top-level widgets, hidden ones too. Main_window() does not know a window
    // built ahead, so this is how the test finds it and counts how many exist.
    const auto mainWindows = [] {
        QList<MDIForm1*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<MDIForm1*>(w)) found << m;
        return found;
    };
    const Params remembered_place{{"mdiform_left", "1500"}, {"mdiform_top", "900"}, {"mdiform_width", "8010"}, {"mdiform_height", "6000"}};
    QHash<QString, QString> remembered;
    // The preparation takes the remembered values as a hash, the store as a list of parameters;
    // both are filled from one list, so they cannot differ.
    for (const auto& [key, value] : remembered_place) remembered.insert(key, value);

    Prepare_main_window(remembered);
    ASSERT_EQ(mainWindows().size(), 1);
    MDIForm1* ahead = mainWindows().first();
    EXPECT_EQ(Main_window(), nullptr);
    EXPECT_FALSE(ahead->isVisible());
    // The attribute is set when the native window has been made, which normally waits for the
    // first showing; here that work is done ahead while the window stays hidden.
    EXPECT_TRUE(ahead->testAttribute(Qt::WA_WState_Created)) << "its window on the display exists";
    const platform::TwipsRect r = platform::windowTwips(ahead);
    // No tolerance is needed: the four values are whole pixels, 100, 60, 534 and 400 times 15.
    EXPECT_EQ(QRectF(r.left, r.top, r.width, r.height), QRectF(1500, 900, 8010, 6000));
    Drop_prepared_main_window();
    // The window is gone on return, without a turn of the event loop. One left over would break
    // the count after the next preparation.
    EXPECT_TRUE(mainWindows().isEmpty());

    Prepare_main_window(remembered);
    ahead = mainWindows().value(0);
    openStore(remembered_place);
    EXPECT_EQ(Main_window(), ahead);
    EXPECT_TRUE(ahead->isVisible());
    // The opening took the prepared window and built no second one beside it.
    EXPECT_EQ(mainWindows().size(), 1);
    EXPECT_EQ(QRectF(place().left, place().top, place().width, place().height), QRectF(1500, 900, 8010, 6000));
}

TEST_F(MainWindow, TheBackgroundTakesTheColourAndTheCentredPicture) {
    const QString red = picture(QStringLiteral("small.png"), QSize(20, 20), Qt::red);
    // The packed colour has red in its lowest byte and blue in its highest, so 0xFF0000 is blue
    // here, while QColor's own number would read it as red.
    openStore({{"background_image", red}, {"back_color", QString::number(0xFF0000)}});  // blue as a packed colour
    ASSERT_FALSE(main()->Background_picture().isNull());
    // The background is composed some time after the loading, so the picture is known before the
    // composed image exists.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !main()->Background().isNull(); }));
    const QSize area = main()->client->viewport()->size();
    EXPECT_EQ(main()->Background().size(), area);
    // The picture is 20 pixels wide and stands in the middle, so the centre shows its red and the
    // corner the colour around it.
    EXPECT_EQ(backgroundAt(QPoint(area.width() / 2, area.height() / 2)), QColor(Qt::red));
    EXPECT_EQ(backgroundAt(QPoint(1, 1)), QColor(Qt::blue));
}

TEST_F(MainWindow, APictureLargerThanTheClientAreaIsCutEvenly) {
    // Red edges of 100 pixels on both sides, green between them.
    QImage image(2000, 1600, QImage::Format_RGB32);
    image.fill(Qt::green);
    // Just the columns 0, 99, 1900 and 1999 are painted, the borders of the two edges; that is
    // enough for the points looked at below.
    for (int y = 0; y < image.height(); ++y)
        for (int x : {0, 99, 1900, 1999}) image.setPixelColor(x, y, Qt::red);
    const QString path = world.path(QStringLiteral("large.png"));
    ASSERT_TRUE(image.save(path));
    openStore({{"background_image", path}});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !main()->Background().isNull(); }));
    const QSize area = main()->client->viewport()->size();
    // Below 1800, more than 100 pixels go on each side: an area 1000 wide shows columns 500 to
    // 1499, all green. A picture put at the left corner would show its red column 0 at the first
    // point instead.
    ASSERT_LT(area.width(), 1800);
    for (QPoint p : {QPoint(0, 0), QPoint(area.width() - 1, area.height() - 1), QPoint(area.width() / 2, 0)})
        EXPECT_EQ(backgroundAt(p), QColor(Qt::green)) << p.x() << "," << p.y();
}

TEST_F(MainWindow, ThePainterRunsAboveTwoThousandTwipsAndOnlyOnChange) {
    const QString red = picture(QStringLiteral("small.png"), QSize(20, 20), Qt::red);
    openStore({{"background_image", red}});
    // Stops the timer, so that the painter runs just when the test calls it and the images before
    // and after can be compared.
    main()->Timer1->setEnabled(false);
    platform::setWindowTwips(main(), {0, 0, 6000, 1995});  // 133 pixels: 2000 twips or less
    main()->Timer1_Timer();
    // The cache key changes when the image is replaced or painted on, so equal keys mean that the
    // painter did nothing.
    const qint64 before = main()->Background().cacheKey();
    platform::setWindowTwips(main(), {0, 0, 6000, 1995});
    main()->Timer1_Timer();
    EXPECT_EQ(main()->Background().cacheKey(), before);
    // 2010 twips are 134 pixels, one more than before and the first height above the limit of
    // 2000.
    platform::setWindowTwips(main(), {0, 0, 6000, 2010});
    main()->Timer1_Timer();
    const qint64 painted = main()->Background().cacheKey();
    EXPECT_NE(painted, before);
    main()->Timer1_Timer();  // same size and state
    EXPECT_EQ(main()->Background().cacheKey(), painted);
    platform::setWindowTwips(main(), {0, 0, 6600, 2010});
    main()->Timer1_Timer();
    EXPECT_NE(main()->Background().cacheKey(), painted);
}

TEST_F(MainWindow, AMissingBackgroundPictureIsReportedOnceAndForgotten) {
    const QString missing = world.path(QStringLiteral("gone.jpg"));
    // The answer is queued before the opening, as the message comes up while the window loads.
    world.dialogs->answerMessage(platform::Answer::Ok);
    openStore({{"background_image", missing}});
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Background image file not found: ") + missing});
    // The parameter is emptied in the store as well as in memory; were it kept, the rebuild below
    // would report the same file again.
    EXPECT_EQ(Get_general_param(QStringLiteral("background_image")), QString());
    EXPECT_EQ(GLB_background_image, QString());
    ASSERT_TRUE(Rebuild_main_window());  // no second message
    EXPECT_EQ(world.dialogs->messages().size(), 1);
}

TEST_F(MainWindow, AnEndWhileTheLoadsMessageIsUpKeepsTheRememberedPlace) {
    // The system ends the program (a logout) while the message about the
    // background picture is up, before the new window was put at its place:
    // the place it was never shown at is not remembered over the user's.
    struct EndDuringMessage : testsupport::FakeDialogs {
        // Plays the end of the program from inside the message: it saves the place just as an
        // ending would, with the values read before and after, and then answers as usual.
        platform::Answer message(const platform::MessageBox& box) override {
            if (end) {
                before = Get_general_params(Main_window_place_keys());
                Save_main_window_position();
                after = Get_general_params(Main_window_place_keys());
            }
            return FakeDialogs::message(box);
        }
        bool end = false;
        QHash<QString, QString> before, after;
    };
    auto dialogs = std::make_shared<EndDuringMessage>();
    // Put in before the store opens, so the loading asks this object; its answers are queued on it
    // and not on the world's own dialogs.
    platform::services().dialogs = dialogs;
    struct {
        const char* what;
        QString picture;
    } const cases[] = {
        {"a missing picture", world.path(QStringLiteral("gone.jpg"))},
        {"a file that is no picture", world.path(QStringLiteral("notes.jpg"))},
    };
    {
        QFile f(world.path(QStringLiteral("notes.jpg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    // Opened without a picture, so no message comes up yet and the remembered place is the one the
    // cases start from.
    openStore({{"mdiform_top", "900"}, {"mdiform_left", "1500"}, {"mdiform_width", "8010"}, {"mdiform_height", "6000"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The picture chosen, the window is built again to show it.
        Set_general_param(QStringLiteral("background_image"), c.picture);
        dialogs->answerMessage(platform::Answer::Ok);
        dialogs->end = true;
        ASSERT_TRUE(Rebuild_main_window());
        dialogs->end = false;
        // Four values must have been read. Without this check, two empty results would compare
        // equal below even if the message had not come up.
        ASSERT_EQ(dialogs->before.size(), 4);
        EXPECT_EQ(dialogs->after, dialogs->before);
        // With the message answered, the loading goes on and the window still gets its remembered
        // size.
        EXPECT_NEAR(place().width, 8010, 7.5);
        EXPECT_NEAR(place().height, 6000, 7.5);
    }
}

TEST_F(MainWindow, TheBackgroundAnswersTheMouse) {
    openStore();
    // Any number above 0 would do: moving the mouse is activity and must bring the count back.
    GLB_idle_seconds = 50;
    QTest::mouseMove(background(), QPoint(40, 40));
    EXPECT_EQ(GLB_idle_seconds, 0);
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::MiddleButton}) {
        QTest::mouseClick(background(), b, Qt::NoModifier, QPoint(50, 50));
        EXPECT_FALSE(popupShown());
    }
    QTest::mouseClick(background(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_TRUE(popupShown());
    closePopup();
}

TEST_F(MainWindow, ADoubleClickOnTheBackgroundTilesTheViews) {
    openStore();
    testsupport::Register_child_views(views, {ViewKind::TagMap});
    Open_tag_map(QStringLiteral("Agenda: Work"));
    View* map = views.last(ViewKind::TagMap);
    ASSERT_NE(map, nullptr);
    // Moved away from the corner first, as tiling shows just by a change; a single view tiled goes
    // to the corner of the client area.
    platform::setWindowTwips(map->window(), {1500, 1500, 3000, 2100});
    QTest::mouseDClick(background(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(platform::windowTwips(map->window()).left, 0);
    EXPECT_EQ(platform::windowTwips(map->window()).top, 0);
}

TEST_F(MainWindow, AViewLargerThanASmallMainWindowCanBeScrolledToItsFarCorner) {
    // A view that cannot shrink (its controls need the room) in a main window
    // made small: its buttons at the far corner stay within the user's reach.
    openStore({{"mdiform_width", "9600"}, {"mdiform_height", "7200"}, {"mdiform_top", "0"}, {"mdiform_left", "0"}});
    testsupport::Register_child_views(views, {ViewKind::Calendar});
    Open_calendar();
    View* calendar = views.last(ViewKind::Calendar);
    ASSERT_NE(calendar, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(calendar->window()->parentWidget());
    ASSERT_NE(frame, nullptr);
    // The least size, in pixels, is set on the view's frame, since that is what the client area
    // scrolls. The main window is 9600 / 15 = 640 pixels wide, so the frame cannot fit.
    frame->setMinimumSize(900, 700);
    QWidget* viewport = main()->client->viewport();
    ASSERT_LT(viewport->width(), 900);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return main()->client->horizontalScrollBar()->isVisible() && main()->client->verticalScrollBar()->isVisible();
    })) << "no way to reach the view's far corner";
    main()->client->horizontalScrollBar()->setValue(main()->client->horizontalScrollBar()->maximum());
    main()->client->verticalScrollBar()->setValue(main()->client->verticalScrollBar()->maximum());
    QApplication::processEvents();
    // The frame's place is counted from the visible area and moves as it scrolls. With both bars
    // at their end, its right and lower edges must have come inside.
    EXPECT_LE(frame->geometry().right(), viewport->width());
    EXPECT_LE(frame->geometry().bottom(), viewport->height());
}

TEST_F(MainWindow, KeysNoViewTookGoToTheMenuForm) {
    openStore();
    // The key is sent to the main window and not to the menu form; the popup shows that it was
    // passed on.
    QTest::keyClick(main(), Qt::Key_Return);
    EXPECT_TRUE(popupShown());
    closePopup();
}

TEST_F(MainWindow, ThePlacementKnowsTheMainWindow) {
    openStore({{"show_toolbar", "Y"}});
    MainWindowFace& p = Main_window_face();
    EXPECT_EQ(p.window(), main());
    // The face speaks in twips, the toolbar in pixels, hence the 15.
    EXPECT_EQ(p.toolbar_height(), main()->Toolbar1->height() * 15.0);
    EXPECT_GT(p.title_width(), 0);
    main()->Toolbar1->hide();
    // The height is asked for anew each time and not kept, so a toolbar hidden later frees its
    // room at once.
    EXPECT_EQ(p.toolbar_height(), 0) << "a hidden toolbar takes no room";
    EXPECT_FALSE(p.picture(1).isNull());
}

}  // namespace
