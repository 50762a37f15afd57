// The tag-map window: its identity by map kind, its registration, selecting a
// tag at opening, the refused map, activation, closing, the view protocol.
#include <QDir>
#include <QPointer>
#include <QMenu>
#include <QTimer>

#include "frame/refresh.h"
#include "tagmap/current_tag.h"
#include "tests/tagmap/tagmap_world.h"

using namespace tagmap_test;

namespace {

// Opens real map windows over a small item store and checks what each opening, key press or close
// leaves behind. A test fills the store with Open_store, opens a map by name with Open, then reads
// the window's own widgets and attributes together with the GLB_ globals that the windows share.
// Slots count up from 1 as maps open, so several checks name a slot outright, and an extra Open
// early in a test would shift those numbers. OtherWindow stands in for the table and the editor
// that a map can open. TimerTicks watches the application's events to show that an untouched map
// rests.
class TagMapWindow : public TagMapTest {};

// A window of another kind (a table, an editor) that a map opens in the main
// window: it takes the focus when it opens and closes as those do.
class OtherWindow : public View {
public:
    explicit OtherWindow(ViewKind kind) : kind_(kind) {}
    ViewKind kind() const override { return kind_; }
    // Builds the window and then marks it as loaded in the same globals that a real table or
    // editor would mark. It does not show anything; that is left to Show.
    void Load() override {
        // The inner widget needs a strong focus policy, as a plain QWidget takes no keyboard
        // focus. Without it this window could not take the focus away from the map, and the focus
        // test would prove nothing.
        auto* inside = new QWidget;
        inside->setFocusPolicy(Qt::StrongFocus);
        frame = Main_window()->client->addSubWindow(inside);
        // Closing deletes the sub-window, so the frame pointer must be one that turns null by
        // itself.
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->resize(300, 200);
        // A table marks its collection's slot, an editor its own, as loaded.
        if (kind_ == ViewKind::Table) GLB_table_loaded[GLB_collection_idx] = true;
        // An editor finds its slot by looking for its own pointer in GLB_edit_forms, so it has to
        // be entered there before Load runs; otherwise no slot gets marked. Slot 0 is skipped.
        for (int s = 1; s < static_cast<int>(GLB_edit_forms.size()); ++s)
            if (kind_ == ViewKind::Editor && GLB_edit_forms[s] == this) GLB_edit_in_use[s] = true;
    }
    void Show() override { platform::showAndActivate(frame->widget(), frame); }
    // The frame may already be gone when this is called, for instance after its close box was
    // used; the null test makes a second unload harmless.
    void Unload() override {
        if (frame) frame->close();
    }
    // Turns null when Qt deletes the sub-window, which happens on close and not when this object
    // dies.
    QPointer<QMdiSubWindow> frame;

private:
    ViewKind kind_;
};

// Makes the category Agenda: Work with two items of its own, then n items in Books whose text has
// a line naming that map. With n = 0 the result is just the two own items, so nothing refers to
// the map.
std::vector<ItemRow> referring(int n) {
    std::vector<ItemRow> rows = Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2);
    for (int i = 1; i <= n; ++i)
        rows.push_back({.collection = "Books", .cat = "Reading", .title = QStringLiteral("ref %1").arg(i),
                        .content = QStringLiteral("see\r\n> Agenda: Work")});
    return rows;
}

}  // namespace

TEST_F(TagMapWindow, TopMapInAnyCaseIsTheMapOfCollections) {
    Open_store();
    // The odd spelling tests two things at once: the name is matched without regard to case, yet
    // GLB_map_colcat keeps it as it was typed, as the last check shows. The window title has its
    // own fixed spelling.
    f_tagmap* w = Open(QStringLiteral("tOP mAP"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("TOP MAP"));
    EXPECT_EQ(w->pan[2]->BackColor(), tagmap_current::kTopMapTag);
    EXPECT_EQ(Attributes_of(w).query.slot, 45);
    EXPECT_TRUE(Attributes_of(w).category.isEmpty());
    // Entries that must be greyed in the map of collections. The text of the action is put in the
    // message because a failure inside the loop would not tell which entry it was.
    for (QAction* a : {w->m_open_parent_map, w->m_change_topic_name, w->m_popup_add_item, w->m_delete_topic,
                       w->m_insert_reference_to_another_map, w->m_operations_on_selected_item_entry,
                       w->m_edit_tag_content, w->m_sticky_note})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(w->m_random_item_view_of_selected_item->isVisible());
    EXPECT_EQ(w->Tag, QStringLiteral("Zedozada1"));
    EXPECT_TRUE(GLB_map_in_use[1]);
    EXPECT_EQ(GLB_map_colcat[1], QStringLiteral("tOP mAP"));
}

TEST_F(TagMapWindow, CollectionNameWithOrWithoutColonIsACollectionMap) {
    Open_store({{.collection = "Journal", .cat = "2026", .title = "01/01/2026"}});
    // Both spellings must lead to the same kind of map, so the whole set of checks runs once for
    // each. The name goes into the message to tell the two passes apart.
    for (const QString& name : {QStringLiteral("Journal"), QStringLiteral("Journal:")}) {
        f_tagmap* w = Open(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Journal"));
        EXPECT_EQ(Attributes_of(w).query.slot, 6);
        EXPECT_EQ(Attributes_of(w).query.kind, HandedList::Categories);
        // The tag shows the category of the row, 2026, and not the item's title, 01/01/2026: a
        // collection map lists categories.
        EXPECT_EQ(Titles(w), QStringList{QStringLiteral("2026")});
        EXPECT_TRUE(w->m_open_parent_map->isEnabled());
        EXPECT_FALSE(w->m_edit_tag_content->isEnabled());
        w->Select_tag(1);  // the current tag back in its map's colour
        EXPECT_EQ(w->pan[1]->BackColor(), tagmap_current::kCollectionTag);
    }
}

// One row of the caption table: how many items refer to the map, the window title this must give,
// and whether the entry that opens the referring maps is enabled.
struct CaptionCase {
    int referring;
    const char* caption;
    bool referring_enabled;
};
class TagMapCaption : public TagMapTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(TagMapCaption, CategoryCaptionTellsHowManyItemsReferToIt) {
    const CaptionCase& c = GetParam();
    Open_store(referring(c.referring));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromLatin1(c.caption));
    EXPECT_EQ(w->m_open_referring_maps->isEnabled(), c.referring_enabled);
    EXPECT_TRUE(w->m_edit_tag_content->isEnabled());
}
// The title tells none, one and several apart but does not count further: 0 gives "Work", 1 gives
// "Work<" and 3 gives "Work<<". The menu entry is enabled from the first referring item on.
INSTANTIATE_TEST_SUITE_P(Referring, TagMapCaption,
                         ::testing::Values(CaptionCase{0, "Work", false}, CaptionCase{1, "Work<", true},
                                           CaptionCase{3, "Work<<", true}));

TEST_F(TagMapWindow, UnknownCollectionOpensAsCategoryMapOfSlotZero) {
    // The row's collection is one the program does not know. Its map must still open as an
    // ordinary category map, with 0 as the slot in the query instead of a refusal.
    Open_store({{.collection = "Nowhere", .cat = "Stuff", .title = "thing"}});
    f_tagmap* w = Open(QStringLiteral("Nowhere: Stuff"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->m_edit_tag_content->isEnabled());
    w->Select_tag(1);  // the current tag back in its map's colour
    EXPECT_EQ(w->pan[1]->BackColor(), tagmap_current::kCategoryMapTag);
    EXPECT_EQ(Attributes_of(w).query.slot, 0);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Stuff"));
}

TEST_F(TagMapWindow, NewCategoryMapIsCreatedWithItsFiller) {
    Open_store();
    f_tagmap* w = Open(QStringLiteral("Agenda: Fresh"));
    ASSERT_NE(w, nullptr);
    // A category without rows gets a single tag "-" at opening, so the map is not empty.
    EXPECT_EQ(Captions(w), QStringList{QStringLiteral("-")});
    // Asks the database itself, as the filler must be a stored row and not just a caption drawn in
    // the window.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where collection='Agenda' and cat='Fresh' "
                                    "and item_title='-'")).toInt(), 1);
}

TEST_F(TagMapWindow, EmptyCollectionGetsItsFirstCategoryAndItem) {
    Open_store();
    f_tagmap* w = Open(QStringLiteral("Books"));
    ASSERT_NE(w, nullptr);
    // Opening a collection without rows creates both levels: a category, which this map shows as
    // its tag, and an item inside it, which can be seen only in the database.
    EXPECT_EQ(Titles(w), QStringList{QStringLiteral("category xyz")});
    EXPECT_EQ(Scalar(QStringLiteral("select item_title from repos where collection='Books' and cat='category xyz'"))
                  .toString(), QStringLiteral("item xyz"));
}

TEST_F(TagMapWindow, CategoryOfMoreThan200RowsDoesNotOpen) {
    // The two categories lie on either side of the limit: 201 rows are refused and 200 still open.
    auto rows = Items(QStringLiteral("Agenda"), QStringLiteral("Big"), 201);
    auto ok = Items(QStringLiteral("Agenda"), QStringLiteral("Full"), 200);
    rows.insert(rows.end(), ok.begin(), ok.end());
    Open_store(rows);
    // The answer has to be ready before Open, because the refusal shows its message while Open is
    // running.
    world.dialogs->answerMessage(platform::Answer::Ok);
    EXPECT_EQ(Open(QStringLiteral("Agenda: Big")), nullptr);
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("This map has too many tags (201) and will not be open. You can still open "
                                         "it in table view.")});
    // A refused map must give back what it took: slot 1 is not left marked as in use and no window
    // is counted as open.
    EXPECT_FALSE(GLB_map_in_use[1]);
    EXPECT_EQ(Count_open_tag_maps(), 0);

    f_tagmap* w = Open(QStringLiteral("Agenda: Full"));
    ASSERT_NE(w, nullptr);
    // value() gives an empty string for an index past the end, so a list that is too short fails
    // this comparison instead of stopping the program.
    EXPECT_EQ(Titles(w).value(200 - 1), QStringLiteral("item 200"));
    // Still the one message from the refused map; the map of exactly 200 rows opened without any.
    EXPECT_EQ(world.dialogs->messages().size(), 1);
}

TEST_F(TagMapWindow, OnlyTheMapsOwnTagsCountTowardsTheLimit) {
    // "Map 1" is found in "Map 10" too, but those rows are not its tags.
    auto rows = Items(QStringLiteral("Agenda"), QStringLiteral("Map 1"), 150);
    // Together the two categories hold 300 rows, over the limit of 200, while each has 150. If a
    // search for "Map 1" counted the rows of "Map 10" as well, the map would be refused.
    auto other = Items(QStringLiteral("Agenda"), QStringLiteral("Map 10"), 150);
    rows.insert(rows.end(), other.begin(), other.end());
    Open_store(rows);
    f_tagmap* w = Open(QStringLiteral("Agenda: Map 1"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Titles(w).value(150 - 1), QStringLiteral("item 150"));
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

TEST_F(TagMapWindow, TitleAfterAPointMakesThatTagCurrent) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 4));
    // The part after the point is a title, matched without regard to case. It picks the tag and is
    // then dropped: neither the window title nor GLB_map_colcat keeps it.
    f_tagmap* w = Open(QStringLiteral("Agenda: Work.ITEM 3"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Work"));
    EXPECT_EQ(GLB_map_colcat[Slot_of(w)], QStringLiteral("Agenda: Work"));
    EXPECT_EQ(w->idx(), 3);
    EXPECT_EQ(Current_item(w), Item_nr_of(QStringLiteral("item 3")));

    // A title that matches no item is no error; the map opens with its first tag current.
    w = Open(QStringLiteral("Agenda: Work.no such item"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->idx(), 1);
}

TEST_F(TagMapWindow, ItemNumberHandedOverMakesThatTagCurrentAndIsCleared) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 4));
    // The number is handed over in a global, so it must be set before Open. It has to be zero
    // again afterwards, or the next map opened would try to select the same item.
    GLB_select_item_nr = Item_nr_of(QStringLiteral("item 2"));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->idx(), 2);
    EXPECT_EQ(GLB_select_item_nr, 0);

    // A number that belongs to no item is used up in the same way: it is cleared and the first tag
    // becomes current.
    GLB_select_item_nr = 999999;
    w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->idx(), 1);
    EXPECT_EQ(GLB_select_item_nr, 0);
}

TEST_F(TagMapWindow, ReopeningAMapReplacesItsWindowInANewSlot) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    f_tagmap* first = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(first, nullptr);
    // Watches the first window without keeping it alive; the plain pointer could not tell whether
    // the object still exists.
    QPointer<f_tagmap> gone(first);
    // The other spelling must count as the same map. The new window takes slot 2 and the old one
    // leaves slot 1, so one map is open at the end.
    f_tagmap* second = Open(QStringLiteral("agenda: work"));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(GLB_map_in_use[1]);
    EXPECT_TRUE(GLB_map_in_use[2]);
    EXPECT_EQ(Count_open_tag_maps(), 1);
    // Waits with the event loop running, since the old window may be deleted some time after it
    // was closed.
    QTRY_VERIFY(gone.isNull());
}

TEST_F(TagMapWindow, LastMapClosedDisablesTilingUnlessTheCalendarIsOpen) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    QAction* tile = Menu_form()->m_tile;
    // Switched off first, so that the check after the two openings shows that opening a map
    // enables it.
    tile->setEnabled(false);
    f_tagmap* a = Open(QStringLiteral("Agenda: Work"));
    f_tagmap* b = Open(QStringLiteral("Agenda"));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(tile->isEnabled());
    // One map is still open after this, so tiling must stay enabled.
    a->m_exit_Click();
    EXPECT_TRUE(tile->isEnabled());
    // Set before the last map closes, as the decision about tiling falls during that close. Escape
    // in the map serves as a second way to close it, next to the menu entry.
    GLB_calendar_open = true;
    QTest::keyClick(b->pan_pan, Qt::Key_Escape);
    EXPECT_EQ(Count_open_tag_maps(), 0);
    EXPECT_TRUE(tile->isEnabled());

    // The same last close once more, now without the calendar; this time nothing is left to tile
    // and the entry goes off.
    GLB_calendar_open = false;
    f_tagmap* c = Open(QStringLiteral("Agenda"));
    ASSERT_NE(c, nullptr);
    c->m_exit_Click();
    EXPECT_FALSE(tile->isEnabled());
}

TEST_F(TagMapWindow, ClosingStoresPlaceAndFreesTheSlotForGood) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    platform::TwipsRect place = Place(w);
    // Both values are whole pixels at 15 twips each, 600 being 40 and 450 being 30, so they can be
    // stored and read back without rounding.
    place.left = 600;
    place.top = 450;
    platform::setWindowTwips(w->Frame(), place);
    w->Frame()->close();  // the close box
    EXPECT_FALSE(GLB_map_in_use[1]);
    EXPECT_EQ(Param(QStringLiteral("Agenda: Work"), QStringLiteral("#left")), QStringLiteral("600"));
    EXPECT_EQ(Param(QStringLiteral("Agenda: Work"), QStringLiteral("#top")), QStringLiteral("450"));
    ASSERT_NE(Open(QStringLiteral("Agenda: Work")), nullptr);
    EXPECT_EQ(GLB_map_count, 2);  // slots are not taken again
}

TEST_F(TagMapWindow, ActivationMakesTheMapTheActiveView) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    f_tagmap* a = Open(QStringLiteral("Agenda: Work"));
    f_tagmap* b = Open(QStringLiteral("Agenda"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(GLB_active_form, QStringLiteral("f_tagmap"));
    EXPECT_EQ(GLB_active_map, 2);
    EXPECT_EQ(GLB_active_colcat, QStringLiteral("Agenda"));
    // Activates the window through the MDI area and calls nothing on the map itself, so the
    // globals can change only because the map reacts to being activated. Map a was opened first
    // and holds slot 1.
    Main_window()->client->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->Frame()));
    EXPECT_EQ(GLB_active_slot, 1);
    EXPECT_EQ(GLB_active_colcat, QStringLiteral("Agenda: Work"));
    EXPECT_EQ(Active_view(), static_cast<View*>(a));
}

TEST_F(TagMapWindow, ClosingAWindowOpenedFromAMapGivesThatMapTheFocusBack) {
    // Four maps open; the table or the editor opened from the second one,
    // then closed: the second map is active again and has the keyboard,
    // whichever map was opened before or after it.
    std::vector<std::unique_ptr<OtherWindow>> others;
    for (ViewKind kind : {ViewKind::Table, ViewKind::Editor})
        Register_view_factory(kind, [&others, kind] {
            others.push_back(std::make_unique<OtherWindow>(kind));
            return others.back().get();
        });
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "a"}, {.collection = "Agenda", .cat = "Home", .title = "b"},
                {.collection = "Books", .cat = "Novels", .title = "c"}});
    std::vector<f_tagmap*> maps;
    for (const char* name : {"Agenda", "Agenda: Work", "Agenda: Home", "Books: Novels"})
        maps.push_back(Open(QString::fromUtf8(name)));
    ASSERT_EQ(Count_open_tag_maps(), 4);
    f_tagmap* from = maps[1];
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_F10}) {
        SCOPED_TRACE(int(key));
        // The focus goes to the last map first, so that the second one has to become active by a
        // real change and is not simply still active from the pass before.
        maps[3]->SetFocus();
        from->SetFocus();
        QApplication::processEvents();
        ASSERT_EQ(GLB_active_map, Slot_of(from));
        // The count before the key press shows that the key opened exactly one window; the last
        // entry is then the one it opened.
        const std::size_t before = others.size();
        QTest::keyClick(from->pan_pan, key);
        ASSERT_EQ(others.size(), before + 1);
        OtherWindow* opened = others.back().get();
        ASSERT_EQ(Main_window()->client->activeSubWindow(), opened->frame.data());
        Unload_view(opened);
        // Lets the close and the focus changes that follow from it finish before the result is
        // read.
        QApplication::processEvents();
        EXPECT_EQ(Main_window()->client->activeSubWindow(), from->Frame());
        EXPECT_EQ(GLB_active_map, Slot_of(from));
        // Being the active sub-window is not enough: the widget with the keyboard must lie inside
        // the map's frame. With no focus widget at all this fails too.
        EXPECT_TRUE(from->Frame()->isAncestorOf(QApplication::focusWidget()));
    }
}

TEST_F(TagMapWindow, NextMapWindowWrapsOverTheSlotsInUse) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 1));
    std::vector<f_tagmap*> maps;
    for (int i = 1; i <= 9; ++i) maps.push_back(Open(QStringLiteral("Agenda: Map %1").arg(i)));
    // Map i sits in slot i and at maps[i - 1]. Closing these six leaves the slots 2, 5 and 9 in
    // use, with gaps between them and at the start.
    for (int i : {1, 3, 4, 6, 7, 8}) maps[i - 1]->m_exit_Click();
    ASSERT_EQ(Count_open_tag_maps(), 3);
    maps[8]->SetFocus();
    // False steps forward and true steps back. From 9 forward there is no higher slot, so the
    // search wraps past the free slot 1 to 2; the next call goes back from 2 to 9.
    maps[8]->Activate_next_map_window(false);
    EXPECT_EQ(GLB_active_slot, 2);
    maps[1]->Activate_next_map_window(true);
    EXPECT_EQ(GLB_active_slot, 9);
    // Slot 9 is active here but the call is made on the map in slot 5. The step starts from that
    // map's own slot and passes 6 to 8, ending at 9; a step from the active slot would have ended
    // at 2.
    maps[4]->Activate_next_map_window(false);
    EXPECT_EQ(GLB_active_slot, 9);
    // TAB and SHIFT+TAB in a map do the same.
    QTest::keyClick(maps[8]->pan_pan, Qt::Key_Tab);
    EXPECT_EQ(GLB_active_slot, 2);
    QTest::keyClick(maps[1]->pan_pan, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(GLB_active_slot, 9);

    maps[1]->m_exit_Click();
    maps[4]->m_exit_Click();
    maps[8]->Activate_next_map_window(false);  // one map: nothing happens
    EXPECT_EQ(GLB_active_slot, 9);
}

TEST_F(TagMapWindow, AnswersTheViewProtocolWithItsCurrentTag) {
    QDir(world.root()).mkpath(QStringLiteral("pics"));
    const QString pics = world.path(QStringLiteral("pics"));
    // Three cases for a picture folder in the text: an existing folder, a folder that does not
    // exist, and an existing folder followed by a second line. Only the first may change the
    // selected folder. The seq values fix the order, so they are tags 1, 2 and 3.
    Open_store({{.collection = "Media", .cat = "Photos", .title = "holiday", .content = "PICDIR=" + pics, .seq = "001"},
                {.collection = "Media", .cat = "Photos", .title = "gone", .content = "picdir=/no/such/folder", .seq = "002"},
                {.collection = "Media", .cat = "Photos", .title = "lines", .content = "picdir=" + pics + "\r\nmore", .seq = "003"}});
    f_tagmap* w = Open(QStringLiteral("Media: Photos"));
    ASSERT_NE(w, nullptr);
    // A marker value: as long as it is still there, asking for the attributes has not touched the
    // global.
    GLB_selected_folder = QStringLiteral("before");
    w->Select_tag(2);
    ViewAttributes a = w->attributes();
    EXPECT_EQ(a.item_nr, Item_nr_of(QStringLiteral("gone")));
    EXPECT_EQ(a.query.slot, 8);
    EXPECT_EQ(a.map_text, QStringLiteral("Photos"));
    EXPECT_EQ(a.query.sql, QStringLiteral("select * from repos where collection = 'Media' and cat like '*Photos*' "
                                          "order by seq,item_title"));
    EXPECT_EQ(a.query.kind, HandedList::Items);
    // Runs the handed-over text as well, since a table will use it as a query; it must find the
    // same three items.
    EXPECT_EQ(GLB_db->openRecordset(a.query.sql)->recordCount(), 3);
    EXPECT_EQ(GLB_selected_folder, QStringLiteral("before"));
    w->Select_tag(3);
    // Called for its effect on the selected folder; the answer is not needed.
    w->attributes();
    EXPECT_EQ(GLB_selected_folder, QStringLiteral("before"));
    w->Select_tag(1);
    a = w->attributes();
    EXPECT_EQ(GLB_selected_folder, pics);
    EXPECT_EQ(a.item_nr, Item_nr_of(QStringLiteral("holiday")));

    // The active view answers for the program.
    ViewAttributes active;
    ASSERT_TRUE(Get_active_form_attributes(active));
    EXPECT_EQ(active.item_nr, a.item_nr);
}

TEST_F(TagMapWindow, RandomEntriesFollowTheMindManagementOption) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 1));
    // Set before the map is opened, and the map is opened again after the change, so each window
    // is checked with the option it was opened under.
    GLB_mind_mgt = false;
    f_tagmap* w = Open(QStringLiteral("Agenda"));
    ASSERT_NE(w, nullptr);
    for (QAction* a : {w->m_random_view_of_his_map, w->m_random_item_of_this_map, w->m_random_map_of_cat,
                       w->m_random_separator})
        EXPECT_FALSE(a->isVisible());
    GLB_mind_mgt = true;
    w = Open(QStringLiteral("Agenda"));
    EXPECT_TRUE(w->m_random_view_of_his_map->isVisible());
    EXPECT_TRUE(w->m_random_map_of_cat->isVisible());  // a collection map
    EXPECT_FALSE(w->m_random_item_view_of_selected_item->isVisible());
    w = Open(QStringLiteral("Agenda: Work"));
    EXPECT_FALSE(w->m_random_map_of_cat->isVisible());
    EXPECT_TRUE(w->m_random_item_view_of_selected_item->isVisible());
}

TEST_F(TagMapWindow, WindowLoadedAgainAfterItsUnloadClosesAtOnce) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 2));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    const int slot = Slot_of(w);
    w->m_exit_Click();
    // Emptied after the first close, which stores the window's place there. Any row found at the
    // end must then come from a second store.
    Sql(QStringLiteral("delete from map_params"));
    // Sets the slot and the name again as for a new opening, so that Load has all it would need to
    // bring the map back and must refuse by itself.
    GLB_map_new_slot = slot;
    GLB_colcat = QStringLiteral("Agenda: Work");
    w->Load();  // a late call on the closed window
    EXPECT_FALSE(GLB_map_in_use[slot]);
    EXPECT_EQ(Count_open_tag_maps(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from map_params")).toInt(), 0);
}

namespace {

// Counts the timer ticks of the program's timers inside a window.
class TimerTicks : public QObject {
public:
    // Filters on the application object, so it sees the events of all objects in this thread
    // before their receivers do. It works from construction to destruction, which lets a block in
    // a test bound the time that is counted.
    explicit TimerTicks(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~TimerTicks() override { qApp->removeEventFilter(this); }
    int ticks = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // A QTimer receives its own timer event, so the receiver tells whose it is. Timers that a
        // widget runs without a QTimer object are left out. The walk up the parents then keeps
        // those that belong to the watched window.
        if (e->type() == QEvent::Timer && qobject_cast<QTimer*>(o))
            for (QObject* p = o; p; p = p->parent())
                if (p == window_) {
                    ++ticks;
                    break;
                }
        // The event is passed on, so watching does not stop the timers from doing their work.
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace

// An open map that nobody touches, without automatic selection, wakes no
// timer of its own: ten such maps cost no processor time.
TEST_F(TagMapWindow, AnIdleMapWakesNoTimerUntilItIsResized) {
    Open_store(Items(QStringLiteral("Agenda"), QStringLiteral("Work"), 20));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    QTest::qWait(800);  // the opening's own work settles
    {
        TimerTicks idle(w);
        QTest::qWait(1000);
        EXPECT_EQ(idle.ticks, 0);
    }
    // A resize wakes the timer that lays the map out, which then rests again.
    {
        TimerTicks resized(w);
        w->Frame()->resize(w->Frame()->width() + 150, w->Frame()->height());
        QTRY_VERIFY(resized.ticks > 0);
        // The end of a resize is judged by the test's clock, so it is moved on by a second.
        world.clock->advanceMs(1000);  // the resize is over
    }
    QTest::qWait(500);
    // A new counter, made after the waiting time, so the ticks of the layout itself are not
    // counted against the rest that must follow.
    TimerTicks after(w);
    QTest::qWait(600);
    EXPECT_EQ(after.ticks, 0);
}
