// The storm window driven as a user drives it: opening on each source, its
// limits and messages, the saved place, pictures, the grid, insertion, the
// focus steps, keys, dragging and the tag commands.

#include "tests/storm/storm_world.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <set>

#include "frame/hot_keys.h"
#include "frame/viewer_services.h"
#include "store/item_rows.h"

using namespace storm_test;

namespace {

// The items of one map of the Agenda collection. The tests open it with collection index 1, and
// its place is then saved under "storm_Agenda: Work".
const QString kWorkSql = QStringLiteral("Select * from repos where collection='Agenda' and cat='Work'");

}  // namespace

// Five rows go in and two tags come out: "-" is a placeholder, the heading is recognised although
// it is stored in capitals, and the Home row is kept out by the query itself.
TEST_F(StormTest, OpensOnACategoryLeavingOutPlaceholdersAndHeadings) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "first", .content = "some content"},
                {.collection = "Agenda", .cat = "Work", .title = "-"},
                {.collection = "Agenda", .cat = "Work", .title = Heading_text("work").toUpper()},
                {.collection = "Agenda", .cat = "Work", .title = "second"},
                {.collection = "Agenda", .cat = "Home", .title = "elsewhere"}});
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Work");
    EXPECT_EQ(Captions(w), QStringList({"first", "second"}));
    EXPECT_EQ(w->lab(1)->toolTip(), "some content");
    // The hand-over is taken and emptied.
    EXPECT_TRUE(GLB_sql.isEmpty());
    EXPECT_TRUE(GLB_view_title.isEmpty());
    // The query, title and index travel in globals, so a value left behind would still be there
    // when the next window loads.
    EXPECT_EQ(GLB_collection_idx, 0);
    for (QAction* a : {w->m_position_change, w->m_color_change, w->m_focus_mode, w->m_auto_mode})
        EXPECT_TRUE(a->isChecked()) << a->text().toStdString();
    // No size has been stored in this new store, so the menu shows the default of 150.
    EXPECT_EQ(w->m_change_picture_size->text(), "Change picture size (now 150 pixels)");
    // The first focus step enlarged the first tag.
    EXPECT_GT(w->lab(1)->font().pointSizeF(), w->lab(2)->font().pointSizeF());
    // The globals are empty by now, so these values must come from what the window kept for
    // itself.
    const ViewAttributes a = w->attributes();
    EXPECT_EQ(a.query.sql, kWorkSql);
    EXPECT_EQ(a.query.kind, HandedList::Items);
    EXPECT_EQ(a.query.slot, 1);
    EXPECT_EQ(a.map_text, "Work");
}

TEST_F(StormTest, TopMapHasTheFortyFourCollectionNames) {
    Open_store();
    // No query, no title and index 0 ask for the top map; the same index with a query gives all
    // collections instead.
    f_storm* w = Open({}, {}, 0);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "TOP MAP");
    ASSERT_EQ(w->Tag_count(), 44);
    // Tags and collection names both count from 1. A tag of "0" means that no item number stands
    // behind the label, as item labels carry their item_nr there.
    for (int k = 1; k <= 44; ++k) {
        EXPECT_EQ(w->lab(k)->Caption(), " " + GLB_coll_name[k] + " ");
        EXPECT_EQ(w->lab(k)->Tag, "0");
    }
    // It stands for all collections: its place is kept under that name.
    Unload_view(w);
    // A deferred delete waits for the event loop, so it is sent by hand to finish the old window
    // at this point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The selection has no category, so nothing stands between the colon with its blank and
    // "_width".
    EXPECT_FALSE(Get_general_param("storm_All collections: _width").isEmpty());
}

TEST_F(StormTest, CategoryQueryAndAllCollectionsCaptions) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "a"},
                {.collection = "Agenda", .cat = "Home", .title = "b"},
                {.collection = "Agenda", .cat = "Home", .title = "c"}});
    // Three rows hold two different categories, and the query's order puts Home first. A category
    // is no item, so its label carries "0".
    f_storm* w = Open("SELECT DISTINCT cat FROM repos where collection='Agenda' order by cat", "Agenda", 1, {},
                      HandedList::Categories);
    ASSERT_TRUE(w);
    EXPECT_EQ(Captions(w), QStringList({"Home", "Work"}));
    EXPECT_EQ(w->lab(1)->Tag, "0");
    // The handed title is deliberately unlike the expected one: for all collections the caption
    // comes from the collection's name.
    f_storm* all = Open("Select * from repos", "anything", 0);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->windowTitle(), "All collections");
}

// Both sides of the limit are tried: exactly 100 rows must open without a message, and 101 rows
// must give 100 tags and one message.
TEST_F(StormTest, HundredTagsAtMost) {
    for (int n : {100, 101}) {
        SCOPED_TRACE(n);
        Open_store(Items("Agenda", "Work", n));
        // The answer has to be waiting before the window opens, because the message comes up
        // during Open. With 100 rows none is queued, since no question is expected.
        if (n > 100) world.dialogs->answerMessage(platform::Answer::Ok);
        const auto before = world.dialogs->messages().size();
        f_storm* w = Open(kWorkSql, "Work", 1);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Tag_count(), 100);
        // The message list grows over both rounds, so only what was added since this window began
        // to open is compared.
        const QStringList said = world.dialogs->messages().mid(before);
        EXPECT_EQ(said, n > 100 ? QStringList({"Max number of tags (100) exceeded. Some tags will not be shown."})
                                : QStringList());
        // The windows go while their main window and the store session are still there; the next
        // round then starts from a new store.
        Unload_all_random_maps();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main_window_module::reset();
        Close_session();
    }
}

TEST_F(StormTest, RejectedQueryShowsTheErrorAndLeavesNoWindow) {
    Open_store();
    world.dialogs->answerMessage(platform::Answer::Ok);
    EXPECT_FALSE(Open("select * from no_such_table", "x", 1));
    ASSERT_EQ(world.dialogs->messages().size(), 1);
    // The rest of the text comes from the database, so only the start is checked.
    EXPECT_TRUE(world.dialogs->messages()[0].startsWith("Error ")) << world.dialogs->messages()[0].toStdString();
    // A failed opening must leave no slot taken, or repeated failures would use up the slots for
    // later windows.
    for (int s = 1; s <= kMaxRandomMaps; ++s) EXPECT_FALSE(GLB_random_map_in_use[s]);
}

TEST_F(StormTest, PlaceIsKeptPerSelectionAndClampedWhenRestored) {
    Open_store(Items("Agenda", "Work", 3));
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    // The numbers are left, top, width and height in twips, and the same four are expected back as
    // text in the settings.
    platform::setWindowTwips(w->Frame(), {1500, 900, 6000, 4500});
    Unload_view(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The key is made of the collection, the category and the name of the value, so another
    // selection keeps a place of its own.
    EXPECT_EQ(Get_general_param("storm_Agenda: Work_left"), "1500");
    EXPECT_EQ(Get_general_param("storm_Agenda: Work_top"), "900");
    EXPECT_EQ(Get_general_param("storm_Agenda: Work_width"), "6000");
    EXPECT_EQ(Get_general_param("storm_Agenda: Work_height"), "4500");
    // The saved place is overwritten with values that do not fit the main window. On restoring,
    // negative positions become 0 and the width is cut to the usable width, while the height of
    // 4500 is still good and is kept.
    Set_general_param("storm_Agenda: Work_left", "-500");
    Set_general_param("storm_Agenda: Work_top", "-20");
    Set_general_param("storm_Agenda: Work_width", "900000");
    f_storm* again = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(again);
    const platform::TwipsRect r = platform::windowTwips(again->Frame());
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    // At 96 dots per inch a pixel is 1440 / 96 = 15 twips, and a window can only be placed on
    // whole pixels.
    EXPECT_NEAR(r.width, Usable_view_width(), 15);  // to the pixel
    EXPECT_NEAR(r.height, 4500, 15);
}

TEST_F(StormTest, FolderOfTwentyFivePicturesShowsTwentyFourArranged) {
    Open_store();
    const QString folder = world.path("pics");
    for (int i = 1; i <= 25; ++i) Make_picture(folder, QStringLiteral("p%1.bmp").arg(i, 2, 10, QLatin1Char('0')), 100, 50);
    // The png is no candidate, so it must not be counted: 25 - 24 leaves 1 in the message, not 2.
    Make_picture(folder, "not_a_tag.png", 10, 10);
    world.dialogs->answerMessage(platform::Answer::Ok);
    f_storm* w = Open({}, {}, 45, folder);
    ASSERT_TRUE(w);
    EXPECT_EQ(world.dialogs->messages(), QStringList({"Max number of tags (24) exceeded. 1 tags will not be shown."}));
    EXPECT_EQ(w->windowTitle(), "Random map of pictures in " + folder);
    // The window shows at once; its pictures come one by one.
    EXPECT_TRUE(w->isVisible());
    // A picture counts only when it exists and is visible. Tags that are still to be loaded may
    // have no widget, hence the test for null first.
    auto pictures_shown = [&] {
        int shown = 0;
        for (int k = 1; k <= 24; ++k) shown += w->picx(k) && w->picx(k)->isVisible();
        return shown;
    };
    EXPECT_LT(pictures_shown(), 24);
    // The arrangement at the end of loading switches focus mode off, which makes it the sign that
    // loading is over. QTRY_VERIFY runs the event loop meanwhile, and the pictures need that loop
    // to come in.
    QTRY_VERIFY(!w->m_focus_mode->isChecked());
    ASSERT_EQ(w->Tag_count(), 24);
    std::set<QString> paths;
    for (int k = 1; k <= 24; ++k) {
        ASSERT_TRUE(w->Is_picture_tag(k));
        // A picture's Tag holds its path, so 24 different values show that no file was loaded
        // twice.
        paths.insert(w->picx(k)->Tag);
        // Folder pictures are brought to 150 pixels on their longer side.
        EXPECT_EQ(w->picx(k)->size(), QSize(150, 75));
        EXPECT_TRUE(w->picx(k)->isVisible());
        // A picture tag has a label of the same number, which must stay hidden behind the picture.
        EXPECT_FALSE(w->lab(k)->isVisible());
    }
    EXPECT_EQ(paths.size(), 24u);
    // The load arranged the pictures: motion and focus are off.
    EXPECT_FALSE(w->m_position_change->isChecked());
    EXPECT_FALSE(w->m_focus_mode->isChecked());
    EXPECT_TRUE(GLB_selected_folder.isEmpty());
    // The viewer's result list hands over nothing yet: a window without tags.
    f_storm* list = Open({}, {}, 45, storm::kViewerListMarker);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Random map of pictures from image viewer list");
    EXPECT_EQ(list->Tag_count(), 0);
}

// The image viewer's main panel as the storm sees it: its result list.
class ResultListPanel : public View {
public:
    QStringList entries;
    ViewKind kind() const override { return ViewKind::MainPanel; }
    // Load and Unload make no window; they only keep the flag that says whether the main panel is
    // open.
    void Load() override { GLB_main_panel_open = true; }
    void Unload() override { GLB_main_panel_open = false; }
    // The caller sets the limit; mid returns the whole list when it is shorter than that.
    QStringList listed_entries(int max) const override { return entries.mid(0, max); }
};

TEST_F(StormTest, TheImageViewerListHandsItsPicturesOver) {
    Open_store();
    // Brackets, a star, a question mark and quotes would be taken for wildcards or for the ends of
    // a text if a path were used as a pattern or put into a query. Each path has to be used
    // literally.
    const QString folder = world.path("found [1] * 'x'");
    ResultListPanel panel;
    panel.entries = {Make_picture(folder, "a.bmp", 100, 50), Make_picture(folder, "b?.bmp", 60, 120)};
    // The factory hands out the address of a local object, so the panel must be unloaded and the
    // factory replaced before this test returns. Otherwise later code could reach a panel that no
    // longer exists.
    Register_view_factory(ViewKind::MainPanel, [&panel] { return &panel; });
    ASSERT_EQ(Load_single_view(ViewKind::MainPanel), &panel);
    f_storm* w = Open({}, {}, 45, storm::kViewerListMarker);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Random map of pictures from image viewer list");
    // The window is there before its pictures are, so the count is waited for and not read at
    // once.
    QTRY_COMPARE(w->Tag_count(), 2);
    QTRY_VERIFY(!w->m_focus_mode->isChecked());
    QStringList sizes;
    for (int k = 1; k <= 2; ++k) {
        ASSERT_TRUE(w->picx(k));
        EXPECT_TRUE(w->picx(k)->isVisible());
        sizes << QStringLiteral("%1x%2").arg(w->picx(k)->width()).arg(w->picx(k)->height());
    }
    // Either picture may get the first number, so the sizes are sorted as text. 100 by 50 grows by
    // 1.5 to 150 by 75, and 60 by 120 grows by 1.25 to 75 by 150.
    sizes.sort();
    // Brought to 150 pixels on their longer side, as folder pictures are.
    EXPECT_EQ(sizes, QStringList({"150x75", "75x150"}));
    Unload_all_random_maps();
    Unload_single_view(ViewKind::MainPanel);
    Register_view_factory(ViewKind::MainPanel, {});
}

TEST_F(StormTest, ItemPicturesShowWhileUsePicturesIsOnAndAreNotEnlarged) {
    const QString folder = world.path("pics");
    const QString picture = Make_picture(folder, "small.BMP", 100, 50);
    // This file exists and has an accepted extension, so it passes as a link and fails only when
    // the picture is read. That is the path on which the label must remain.
    const QString broken = folder + "/broken.jpg";
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "pic", .content = "link=" + picture},
                {.collection = "Agenda", .cat = "Work", .title = "bad", .content = "LINK=" + broken}});
    // Nothing has been set yet, so the linked picture is left alone and the item shows as a label.
    f_storm* plain = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->Is_picture_tag(1));
    // The setting is written before the second window opens, and that window shows the picture
    // without its menu being used.
    Set_general_param("use_pictures", "y");
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->m_use_pictures->isChecked());
    ASSERT_TRUE(w->Is_picture_tag(1));
    // A folder picture of this size would grow to 150 by 75; one that belongs to an item keeps its
    // own size.
    EXPECT_EQ(w->picx(1)->size(), QSize(100, 50));
    EXPECT_EQ(w->picx(1)->toolTip(), "pic");
    // An unreadable picture leaves a label tag.
    EXPECT_FALSE(w->Is_picture_tag(2));
    EXPECT_TRUE(w->lab(2)->isVisible());
}

TEST_F(StormTest, FirstGridRequestOnlyHintsThenTheSortedGridFollowsCaptions) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "beta"},
                {.collection = "Agenda", .cat = "Work", .title = "Alpha"},
                {.collection = "Agenda", .cat = "Work", .title = "gamma"}});
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    // Any motion of its own would spoil the comparison of places below, so only the grid may move
    // tags from here on.
    w->m_auto_mode->trigger();  // pause: nothing moves by itself
    std::vector<QPoint> before;
    for (int k = 1; k <= 3; ++k) before.push_back(w->lab(k)->pos());
    world.dialogs->answerMessage(platform::Answer::Ok);
    // The first request puts up the hint and must leave the places alone. The second one arranges
    // and adds no message, so the count stays at 1.
    QTest::keyClick(w, Qt::Key_F7);
    EXPECT_EQ(world.dialogs->messages(), QStringList({"move any label to the leftmost and topmost position wished for "
                                                      "the array, then try again"}));
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(w->lab(k)->pos(), before[k - 1]);
    QTest::keyClick(w, Qt::Key_F7);
    EXPECT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_FALSE(w->m_position_change->isChecked());
    // In reading order (rows, then left to right): Alpha, beta, gamma.
    std::vector<int> order{1, 2, 3};
    // This sorts the tag numbers by their present places and returns the captions in that order.
    // It also rewrites order, so once the wait below succeeds order[0] is the tag in the first
    // cell.
    auto reading = [&] {
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const QPoint pa = w->lab(a)->pos(), pb = w->lab(b)->pos();
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        QStringList read;
        for (int k : order) read << w->lab(k)->Caption().trimmed();
        return read;
    };
    const QStringList sorted{"Alpha", "beta", "gamma"};
    // The tags are laid out while events are processed, so the order is read again until it fits.
    QTRY_VERIFY(reading() == sorted);
    // The grid starts at the leftmost tag's place.
    const int left = std::min({before[0].x(), before[1].x(), before[2].x()});
    // The left edge is compared with the places from before the first request, which the hint did
    // not change.
    EXPECT_EQ(w->lab(order[0])->x(), left);
}

TEST_F(StormTest, AKeyDuringAnArrangementStopsItWhereItIs) {
    Open_store(Items("Agenda", "Work", 30));
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    w->m_auto_mode->trigger();  // paused: only the grid moves tags
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(w, Qt::Key_F8);  // the hint
    // The places are noted after the hint, so any difference found later comes from the
    // arrangement alone.
    const auto before = Places(w);
    QTest::keyClick(w, Qt::Key_F8);
    // No events are processed between the two keys by the test itself, so this key arrives while
    // the arrangement has most of its thirty tags still to place.
    QTest::keyClick(w, Qt::Key_A);
    // An arrangement that was still running would use these rounds of the event loop to move
    // further tags.
    for (int i = 0; i < 100; ++i) QCoreApplication::processEvents();
    int moved = 0;
    const auto after = Places(w);
    for (size_t k = 0; k < after.size(); ++k) moved += after[k] != before[k];
    // The tag being placed when the key came keeps its new place (which may
    // be its old one); the others stay.
    EXPECT_LE(moved, 2);
    // The window goes on: a new arrangement lays out every tag.
    QTest::keyClick(w, Qt::Key_F8);
    // Counts the different heights at which tags stand. Thirty tags in two columns need 15 rows,
    // so a limit of 16 leaves one to spare, while scattered tags would normally stand at more
    // heights.
    auto rows = [&] {
        std::set<int> tops;
        for (QPoint p : Places(w)) tops.insert(p.y());
        return tops.size();
    };
    QTRY_VERIFY(rows() <= 16);
}

TEST_F(StormTest, InsertAddsAnItemToTheWindowsMapAndFocusesItsTag) {
    Open_store(Items("Agenda", "Wo'rk", 2));
    // The quote in the category is doubled in the query's text, but the window must use the plain
    // name for the prompt and for the new row.
    f_storm* w = Open("Select * from repos where collection='Agenda' and cat='Wo''rk'", "Wo'rk", 1);
    ASSERT_TRUE(w);
    // The blanks around the answer are cut off before storing, while the quote inside must come
    // through unchanged.
    world.dialogs->answerInput("  it's new  ");
    QTest::keyClick(w, Qt::Key_Insert);
    ASSERT_FALSE(world.dialogs->prompts.empty());
    EXPECT_EQ(world.dialogs->prompts.back().text, "Title?");
    EXPECT_EQ(world.dialogs->prompts.back().title, "Adding item to \"Agenda: Wo'rk\"");
    EXPECT_EQ(Scalar("select count(*) from repos where collection='Agenda' and cat=? and item_title=?",
                     {"Wo'rk", "it's new"}).toInt(), 1);
    ASSERT_EQ(w->Tag_count(), 3);
    // The blanks here belong to the label, which puts one on each side of the title; the stored
    // title has none.
    EXPECT_EQ(w->lab(3)->Caption(), " it's new ");
    EXPECT_EQ(Focused(w), 3);
    // The flag is up only while the question is open and has to come down again on every way out,
    // which the refusal of a long title checks as well.
    EXPECT_FALSE(GLB_input_box_open);
    // A title of the map already taken, and Cancel, change nothing.
    world.dialogs->answerInput("item 1");
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->m_insert_item->trigger();
    EXPECT_EQ(world.dialogs->messages().back(), "Item already exists.");
    // An empty answer is what Cancel gives, so no row and no message may follow.
    world.dialogs->answerInput("");
    w->m_insert_item->trigger();
    EXPECT_EQ(w->Tag_count(), 3);
    // The two first items and the one insertion that was accepted make three rows.
    EXPECT_EQ(Scalar("select count(*) from repos").toInt(), 3);
}

TEST_F(StormTest, InsertRefusesATitleLongerThanTheTitleField) {
    // The title field holds 255 characters, as the tag map, the table and the
    // editor keep it: a longer typed title is refused and nothing is written.
    Open_store(Items("Agenda", "Work", 1));
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    // A Hebrew letter is one character in a QString but two bytes in UTF-8. The limit therefore
    // has to count characters: 255 of these letters are 510 bytes and must still fit.
    world.dialogs->answerInput(QString(256, QChar(0x05D0)));
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->ins_item();
    ASSERT_FALSE(world.dialogs->messages().empty());
    EXPECT_TRUE(world.dialogs->messages().back().contains(kFieldTooSmallText)) << world.dialogs->messages().back().toStdString();
    // The title is refused before anything is written, so the table and the window both stay at
    // one item.
    EXPECT_EQ(Scalar("select count(*) from repos").toInt(), 1);
    EXPECT_EQ(w->Tag_count(), 1);
    EXPECT_FALSE(GLB_input_box_open);
    // 255 characters fit.
    world.dialogs->answerInput(QString(255, QChar(0x05D0)));
    w->ins_item();
    EXPECT_EQ(Scalar("select max(length(item_title)) from repos").toInt(), 255);
    EXPECT_EQ(w->Tag_count(), 2);
}

TEST_F(StormTest, AQueryEndingInACommentOrSemicolonsShowsItsTags) {
    Open_store(Items("Agenda", "Work", 3));
    // Words put behind such a query would vanish in the comment or follow a finished statement, so
    // the ending must not disturb how the rows are read.
    for (const char* sql : {"select * from repos where collection='Agenda' -- the agenda",
                            "select * from repos where collection='Agenda';; "}) {
        SCOPED_TRACE(sql);
        f_storm* w = Open(sql, "Work", 1);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Tag_count(), 3);
        // The window is closed and deleted within the round, so the second query starts without
        // the first window.
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(StormTest, InsertRulesOfNumericCollectionsAllCollectionsAndTheLimit) {
    // This collection takes numbers as titles. The other row lies in a different collection and
    // serves the part about all collections further down.
    auto rows = Items("World chrono", "Years", 1);
    rows.push_back({.collection = "Agenda", .cat = "Work", .title = "last one"});
    Open_store(rows);
    f_storm* chrono = Open("Select * from repos where collection='World chrono'", "Years", 11);
    ASSERT_TRUE(chrono);
    world.dialogs->answerInput("abc");
    world.dialogs->answerMessage(platform::Answer::Ok);
    chrono->ins_item();
    EXPECT_EQ(world.dialogs->messages().back(), "Item title should be numeric");
    world.dialogs->answerInput("1999");
    chrono->ins_item();
    // The query names no category, and the new item still has to land in Years with the item that
    // is already there.
    EXPECT_EQ(Scalar("select cat from repos where item_title='1999'").toString(), "Years");
    // All collections: the map of the tag last loaded, never the pseudo-collection.
    f_storm* all = Open("Select * from repos where item_title='last one'", "Work", 45);
    ASSERT_TRUE(all);
    world.dialogs->answerInput("next");
    all->ins_item();
    // Index 45 stands for all collections and is no place to store an item, so the prompt names
    // the collection and category of the loaded row.
    EXPECT_EQ(world.dialogs->prompts.back().title, "Adding item to \"Agenda: Work\"");
    EXPECT_EQ(Scalar("select collection || ':' || cat from repos where item_title='next'").toString(), "Agenda:Work");
    // A TOP MAP has no map to insert into: nothing is asked.
    f_storm* top = Open({}, {}, 0);
    // The number of prompts is compared before and after, because a question that was asked and
    // then dropped would leave no other trace.
    const auto asked = world.dialogs->prompts.size();
    top->ins_item();
    EXPECT_EQ(world.dialogs->prompts.size(), asked);
}

TEST_F(StormTest, InsertStopsAtAHundredTags) {
    Open_store(Items("Agenda", "Work", 99));
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    // The item that reaches the limit exactly is still accepted: 99 + 1 = 100.
    world.dialogs->answerInput("hundredth");
    w->ins_item();
    EXPECT_EQ(w->Tag_count(), 100);
    world.dialogs->answerMessage(platform::Answer::Ok);
    // No title is queued for this call, only the answer to the message: the limit is checked
    // before the title is asked for.
    w->ins_item();
    EXPECT_EQ(world.dialogs->messages().back(), "Max number of tags (100) exceeded.");
    EXPECT_EQ(w->Tag_count(), 100);
}

TEST_F(StormTest, FocusStepsTakeEveryTagOncePerRound) {
    Open_store(Items("Agenda", "Work", 5));
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    // Opening has already made the first focus step, so the set starts with one tag and four more
    // steps complete the round of five.
    std::set<int> focused{Focused(w)};
    // Any value but 0 will do here; the check after the loop shows that a focus step sets the idle
    // count back.
    GLB_idle_seconds = 50;
    for (int i = 0; i < 4; ++i) {
        w->Timer_focus_Timer();
        const int f = Focused(w);
        focused.insert(f);
        // Only the focused label is enlarged.
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(w->lab(k)->font().pointSizeF() > GLB_font_size, k == f);
    }
    EXPECT_EQ(focused.size(), 5u);
    // Focused gives 0 when no tag has the focus, which must not happen during a round.
    EXPECT_FALSE(focused.count(0));
    EXPECT_EQ(GLB_idle_seconds, 0);
    // Focus mode off: the timer's steps stop.
    w->m_focus_mode->trigger();
    EXPECT_EQ(Focused(w), 0);
    // The timer's handler is called directly, so the handler itself must respect the setting,
    // whether or not the timer still runs.
    w->Timer_focus_Timer();
    EXPECT_EQ(Focused(w), 0);
}

TEST_F(StormTest, TagsMoveWhileRunningAndHoldStillWhenPaused) {
    Open_store(Items("Agenda", "Work", 20));
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    auto places = [&] { return Places(w); };
    const auto start = places();
    // Here the window's own timers do the moving, and the wait gives them up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(places() != start, 5000);
    w->m_auto_mode->trigger();
    EXPECT_FALSE(w->m_auto_mode->isChecked());
    const auto paused = places();
    // The ticks are forced, so it is not enough that a timer was stopped: the handler must leave
    // the tags alone while paused.
    for (int i = 0; i < 30; ++i) w->Timer1_Timer();
    EXPECT_EQ(places(), paused);
}

TEST_F(StormTest, ACoveredStormHoldsItsTagsStillUntilItShowsAgain) {
    Open_store(Items("Agenda", "Work", 20));
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    // A second storm on the same selection opens at the same place, over it.
    f_storm* over = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(over);
    // The test means something only if the first window is completely covered, so this is made
    // sure before any tick.
    ASSERT_TRUE(over->Frame()->geometry().contains(w->Frame()->geometry()));
    const auto covered = Places(w);
    for (int i = 0; i < 50; ++i) w->Timer1_Timer();
    EXPECT_EQ(Places(w), covered);
    // Moved aside, the second leaves the left of the first in view: the tags
    // there move, those still under it stay.
    over->Frame()->move(over->Frame()->x() + 300, over->Frame()->y());
    // The frame's geometry is in the coordinates of the main window's viewport, while label places
    // are in those of the first window. Taking off that window's origin in the viewport brings
    // both into one system.
    const QRect under = over->Frame()->geometry().translated(-w->mapTo(Main_window()->client->viewport(), QPoint()));
    for (int i = 0; i < 50; ++i) w->Timer1_Timer();
    const auto later = Places(w);
    int moved_in_view = 0;
    for (size_t k = 0; k < later.size(); ++k) {
        const QRect was(covered[k], w->lab(int(k) + 1)->size());
        // A tag counts as covered only when its whole rectangle lies under the other window. Tags
        // that are partly in view may move and are counted with the rest.
        if (under.contains(was)) EXPECT_EQ(later[k], covered[k]) << k + 1;
        else moved_in_view += later[k] != covered[k];
    }
    EXPECT_GT(moved_in_view, 0);
}

TEST_F(StormTest, EscPausesThenCloses) {
    Open_store(Items("Agenda", "Work", 2));
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    // The slot is looked up while the window exists; after the second key the window may be gone,
    // and only the number can still be checked.
    const int slot = Slot_of(w);
    ASSERT_NE(slot, 0);
    // The first Esc takes away the motion alone: focus mode stays on and the slot stays taken.
    // Only the next one closes the window.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->m_auto_mode->isChecked());
    EXPECT_TRUE(w->m_focus_mode->isChecked());
    EXPECT_TRUE(GLB_random_map_in_use[slot]);
    QTest::keyClick(w, Qt::Key_Escape);
    QTRY_VERIFY(!GLB_random_map_in_use[slot]);
}

TEST_F(StormTest, DraggedLabelLandsUnderThePointerAndStaysThere) {
    Open_store(Items("Agenda", "Work", 2));
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    // With motion and focus steps off, the tag keeps its place and size, so the positions worked
    // out below stay exact.
    w->m_auto_mode->trigger();
    w->m_focus_mode->trigger();
    StormTag* tag = w->lab(2);
    // The point inside the tag where it is held. On dropping, the tag's corner lands at the
    // pointer's place less this offset.
    const QPoint grab(3, 4);
    QTest::mousePress(tag, Qt::LeftButton, {}, grab);
    // A free spot of the background: no tag or frame under it.
    auto background = [&](QPoint p) {
        QWidget* under = w->childAt(p);
        return !qobject_cast<QLabel*>(under) && !qobject_cast<QFrame*>(under);
    };
    QPoint target;
    // The search steps by 7 pixels and also tries a point 30 to the right and 20 down, to leave
    // room around the drop. It starts at 10, so a place that was found is never the null point
    // that keeps the loops running.
    for (int y = 10; y < w->height() - 10 && target.isNull(); y += 7)
        for (int x = 10; x < w->width() - 40 && target.isNull(); x += 7)
            if (background(QPoint(x, y)) && background(QPoint(x + 30, y + 20))) target = QPoint(x, y);
    ASSERT_FALSE(target.isNull());
    // Mouse events for the tag are given in the tag's own coordinates, even when the pointer is
    // far outside it.
    const QPoint in_tag = tag->mapFrom(w, target);
    QTest::mouseMove(tag, in_tag);
    // The outline of the tag follows the pointer.
    auto outline = [&]() -> QFrame* {
        // The outline is a boxed frame that is a direct child of the window and is looked for only
        // while visible, so a hidden one counts as none.
        for (QFrame* f : w->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
            if (f->frameShape() == QFrame::Box && f->isVisible()) return f;
        return nullptr;
    };
    ASSERT_TRUE(outline());
    EXPECT_EQ(outline()->geometry(), QRect(target - grab, tag->size()));
    QTest::mouseRelease(tag, Qt::LeftButton, {}, in_tag);
    EXPECT_FALSE(outline());
    EXPECT_EQ(tag->pos(), target - grab);
    // A tag dropped on the background is fixed: it does not move.
    w->m_auto_mode->trigger();
    for (int i = 0; i < 50; ++i) w->Timer1_Timer();
    EXPECT_EQ(tag->pos(), target - grab);
    // The grid starts where the tag was dropped.
    world.dialogs->answerMessage(platform::Answer::Ok);
    // The first F8 brings the hint, for which the answer is queued, and the second one arranges.
    QTest::keyClick(w, Qt::Key_F8);
    QTest::keyClick(w, Qt::Key_F8);
    EXPECT_FALSE(w->m_position_change->isChecked());
    // Two tags in a grid stand either side by side or one below the other, depending on the
    // columns that fit.
    QTRY_VERIFY(w->lab(1)->y() == w->lab(2)->y() || w->lab(1)->x() == w->lab(2)->x());
    // Either tag may take the first cell, but the cell itself must lie where the drop was.
    EXPECT_TRUE(w->lab(1)->pos() == target - grab || w->lab(2)->pos() == target - grab);
}

TEST_F(StormTest, QuickClickOnAPictureEndsTheDrag) {
    Open_store();
    const QString folder = world.path("pics");
    for (int i = 1; i <= 2; ++i) Make_picture(folder, QStringLiteral("p%1.bmp").arg(i), 80, 80);
    f_storm* w = Open({}, {}, 45, folder);
    ASSERT_TRUE(w);
    QTRY_VERIFY(!w->m_focus_mode->isChecked());  // loaded and arranged
    StormTag* p = w->picx(1);
    const QPoint before = p->pos();
    // Press and release come without a move between them, so the picture must not shift by the
    // offset of the click.
    QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(p->pos(), before);
    // The drag ended: with position change on again the pictures drift.
    const auto arranged = std::vector<QPoint>{w->picx(1)->pos(), w->picx(2)->pos()};
    // The arrangement had switched position change off, so this switches it on. A drag that was
    // still held open would show as pictures that do not drift.
    w->m_position_change->trigger();
    for (int i = 0; i < 200; ++i) w->Timer1_Timer();
    EXPECT_NE((std::vector<QPoint>{w->picx(1)->pos(), w->picx(2)->pos()}), arranged);
}

TEST_F(StormTest, DeleteTagFromItsMenuHidesItAfterTheQuestion) {
    Open_store(Items("Agenda", "Work", 3));
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    w->m_auto_mode->trigger();
    // The label's Tag is the item's number; it is read now to look for the row after the deletion.
    const qint64 nr = w->lab(2)->Tag.toLongLong();
    world.dialogs->answerMessage(platform::Answer::No);
    // The answer and the menu choice are both set up before the press, because the press itself
    // runs through the menu and the question.
    Choose_in_popup("Delete tag");
    QTest::mousePress(w->lab(2), Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_TRUE(w->lab(2)->isVisible());
    world.dialogs->answerMessage(platform::Answer::Yes);
    Choose_in_popup("Delete tag");
    QTest::mousePress(w->lab(2), Qt::RightButton, {}, QPoint(2, 2));
    const auto& q = world.dialogs->prompts.back();
    EXPECT_EQ(q.text, "Do you want to delete item \"item 2\"?");
    EXPECT_EQ(q.title, "Deleting item");
    // The second button is preselected, so Enter alone does not take the first.
    EXPECT_EQ(q.defaultButton, 2);
    EXPECT_FALSE(w->lab(2)->isVisible());
    // Hiding the label would not be enough: the row has to be gone from the store as well.
    EXPECT_TRUE(Scalar("select item_nr from repos where item_nr=?", {nr}).isNull());
    // The label's menu paused the window only while it showed: it stays
    // paused as before, and moves again once auto mode is back on.
    EXPECT_FALSE(w->m_auto_mode->isChecked());
    const auto still = Places(w);
    for (int i = 0; i < 30; ++i) w->Timer1_Timer();
    EXPECT_EQ(Places(w), still);
    w->m_auto_mode->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(Places(w) != still, 5000);
}

TEST_F(StormTest, FindStepsThroughMatchingTags) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "red apple"},
                {.collection = "Agenda", .cat = "Work", .title = "green"},
                {.collection = "Agenda", .cat = "Work", .title = "Red wine"}});
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    // The search ignores case, so "red" fits tags 1 and 3, and tag 2 is passed over.
    world.dialogs->answerInput("red");
    QTest::keyClick(w, Qt::Key_F3);
    EXPECT_EQ(Focused(w), 1);
    world.dialogs->answerInput("red");
    // The same text again goes on behind tag 1 instead of finding it once more.
    QTest::keyClick(w, Qt::Key_F3);
    EXPECT_EQ(Focused(w), 3);
    world.dialogs->answerInput("blue");
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->Find_tag();
    EXPECT_EQ(world.dialogs->messages().back(), "text not found");
    // The search goes on after the last match: round to the first again.
    world.dialogs->answerInput("red");
    w->Find_tag();
    EXPECT_EQ(Focused(w), 1);
}

TEST_F(StormTest, SettingsCommandsStoreTheirValues) {
    Open_store(Items("Agenda", "Work", 2));
    f_storm* w = Open(kWorkSql, "Work", 1);
    ASSERT_TRUE(w);
    // Picture size: a non-numeric answer is asked again; 45 stores 60.
    world.dialogs->answerInput("abc");
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerInput("45");
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->m_change_picture_size->trigger();
    EXPECT_EQ(Get_general_param("random_map_picture_size"), "60");
    EXPECT_EQ(w->m_change_picture_size->text(), "Change picture size (now 60 pixels)");
    EXPECT_EQ(world.dialogs->messages().first(), "Invalida value");
    // The answer is read by the program's one number rule: what it refuses
    // anywhere is asked again here too.
    const struct {
        const char* refused;
        const char* accepted;
        const char* stored;
    } sizes[] = {{"inf", "250", "250"}, {"-inf", "1,5e2", "150"}, {"1.000,5", "599,9", "599"}, {"12abc", " 1,000 ", "60"}};
    // A comma is read as the decimal sign: "1,5e2" is 150, "599,9" is cut to 599, and " 1,000 " is
    // 1, which is then raised to 60. A dot and a comma together are refused.
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.refused);
        const qsizetype asked = world.dialogs->messages().size();
        world.dialogs->answerInput(c.refused);
        world.dialogs->answerMessage(platform::Answer::Ok);
        world.dialogs->answerInput(c.accepted);
        world.dialogs->answerMessage(platform::Answer::Ok);
        w->m_change_picture_size->trigger();
        // The index is the count from before this round, so this is the first message the round
        // added.
        EXPECT_EQ(world.dialogs->messages().value(asked), "Invalida value");
        EXPECT_EQ(Get_general_param("random_map_picture_size"), c.stored);
    }
    // Nothing may be left in the queue, or one of the questions above was not asked.
    EXPECT_TRUE(world.dialogs->allAnswered());
    // Colour: Cancel changes nothing; a colour is stored.
    world.dialogs->answerColor(std::nullopt);
    w->m_change_back_color->trigger();
    EXPECT_EQ(Get_general_param("random_map_back_color"), "");
    world.dialogs->answerColor(QColor(1, 2, 3));
    w->m_change_back_color->trigger();
    // Red is in the lowest byte, then green, then blue: 1 + 512 + 196608 = 197121.
    EXPECT_EQ(Get_general_param("random_map_back_color"), QString::number(1 + 2 * 256 + 3 * 65536));
    // Transparent tags.
    const int old = GLB_random_map_transparent;
    // The command turns the present value around, so what is stored depends on the state before
    // it: "-1" stands for on and "0" for off.
    w->m_transparent_tags->trigger();
    EXPECT_EQ(Get_general_param("random_map_transparent"), old ? "0" : "-1");
    // Sound: Cancel leaves the menu checked and plays nothing; again stops.
    world.dialogs->answerOpenFile("");
    w->m_sound->trigger();
    EXPECT_TRUE(w->m_sound->isChecked());
    EXPECT_TRUE(world.sound->played.isEmpty());
    EXPECT_EQ(world.dialogs->prompts.back().text, "Sound (*.wav)");
    // No file answer is queued this time, as switching the sound off asks for none.
    w->m_sound->trigger();
    EXPECT_FALSE(w->m_sound->isChecked());
}

TEST_F(StormTest, SlotIsFreedSoATwentySixthWindowOpens) {
    Open_store(Items("Agenda", "Work", 1));
    std::vector<f_storm*> windows;
    // Every slot is filled first, and each of these windows must still open.
    for (int i = 0; i < kMaxRandomMaps; ++i) {
        f_storm* w = Open(kWorkSql, "Work", 1);
        ASSERT_TRUE(w);
        windows.push_back(w);
    }
    world.dialogs->answerMessage(platform::Answer::Ok);
    EXPECT_FALSE(Open(kWorkSql, "Work", 1));
    EXPECT_EQ(world.dialogs->messages().back(), "No more random map forms loadable");
    // A window from the middle is closed, so the next one has to find the gap and cannot simply
    // take the slot after the last.
    Unload_view(windows[3]);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Open(kWorkSql, "Work", 1));
}
