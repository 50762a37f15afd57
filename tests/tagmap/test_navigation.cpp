// Going from map to map: parent, child and referring maps, and the
// references between maps (clipboard texts, F8 with the title bar or a tag).
#include <QClipboard>
#include <QGuiApplication>

#include "store/map_names.h"
#include "tests/tagmap/tagmap_world.h"

using namespace tagmap_test;

namespace {

// A view that records the category filter and the item a table finds when it loads.
class TableRecorder : public View {
public:
    ViewKind kind() const override { return ViewKind::Table; }
    // Copies the three globals as they stand at the moment of loading, so a test can compare them
    // later even after other views have changed them.
    void Load() override { Loads().push_back({GLB_collection_idx, GLB_cat_filter, GLB_target_item_nr}); }
    void Unload() override {}
    struct Seen {
        int collection = 0;
        QString cat_filter;
        qint64 target = 0;
        // The defaulted comparison goes member by member and lets a test compare a whole list of
        // loads in one EXPECT_EQ.
        bool operator==(const Seen&) const = default;
    };
    // The list is static, so it belongs to no single recorder and outlives them all. Nothing
    // empties it between tests by itself; Register_table does that.
    static std::vector<Seen>& Loads() {
        static std::vector<Seen> loads;
        return loads;
    }
};

// Adds to the common tag map fixture a stand-by table view, a list of the open maps and a row
// count, which the tests below use to see what a navigation step opened or wrote.
class TagMapNavigation : public TagMapTest {
protected:
    // Call this before the step that may show a table. It empties the record left by an earlier
    // test, then registers a factory that makes a new recorder on each call. The factory hands out
    // a bare pointer while tables_ keeps the ownership, and it captures the fixture, so it must
    // not be called once the fixture is gone.
    void Register_table() {
        TableRecorder::Loads().clear();
        Register_view_factory(ViewKind::Table, [this] {
            tables_.push_back(std::make_unique<TableRecorder>());
            return tables_.back().get();
        });
    }
    // The order matters: the base teardown runs while the recorders still exist. Clearing tables_
    // first would leave the pointers given out by the factory dangling during that teardown.
    void TearDown() override {
        TagMapTest::TearDown();
        tables_.clear();
    }
    std::vector<std::unique_ptr<TableRecorder>> tables_;
    // Slots count from 1, and GLB_map_count is the highest one given out, not the number of open
    // windows: a closed map leaves its slot behind, marked as not in use. The names come out in
    // slot order, which the tests read as the order of opening.
    static QStringList Open_maps() {
        QStringList out;
        for (int i = 1; i <= GLB_map_count; ++i)
            if (GLB_map_in_use[i]) out << GLB_map_colcat[i];
        return out;
    }
    // The condition is pasted into the SQL text as it is, so it must be a complete expression with
    // its own quotes; "1=1" counts the whole table.
    int Rows(const QString& where) {
        return Scalar(QStringLiteral("select count(*) from repos where ") + where).toInt();
    }
};

}  // namespace

TEST_F(TagMapNavigation, ParentMaps) {
    Open_store(Items("Agenda", "Work", 1));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    // Ctrl+Up goes one level up: from the category map to the map of its collection, and from
    // there to the top map.
    QTest::keyClick(w->pan_pan, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_TRUE(Open_maps().contains(QStringLiteral("Agenda")));
    // A newly opened map takes the highest slot, so the slot numbered GLB_map_count holds the
    // parent that has just opened.
    f_tagmap* agenda = Tag_map_in_slot(GLB_map_count);
    QTest::keyClick(agenda->pan_pan, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_TRUE(Open_maps().contains(kTopMapName));
    f_tagmap* top = Tag_map_in_slot(GLB_map_count);
    // The answer has to be queued before the call, because the message is shown and answered
    // inside Open_parent_map.
    world.dialogs->answerMessage(platform::Answer::Ok);
    top->Open_parent_map();
    EXPECT_EQ(world.dialogs->messages(), QStringList{"Top map has no parent map."});
}

TEST_F(TagMapNavigation, ChildMapsOpenAndCloseInTagOrder) {
    // The four tags cover the four outcomes: "Work" is a category of the same collection,
    // "Nothing" is no category, "> Books: Novels" refers to a map with items, and "> Books: Empty"
    // refers to one without. The first and the third open a map.
    Open_store({{.collection = "Agenda", .cat = "Plans", .title = "Work", .seq = "001"},
                {.collection = "Agenda", .cat = "Plans", .title = "Nothing", .seq = "002"},
                {.collection = "Agenda", .cat = "Plans", .title = "> Books: Novels", .seq = "003"},
                {.collection = "Agenda", .cat = "Plans", .title = "> Books: Empty", .seq = "004"},
                {.collection = "Agenda", .cat = "Work", .title = "x"},
                {.collection = "Books", .cat = "Novels", .title = "y"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Plans"));
    w->Open_all_child_maps();
    EXPECT_EQ(Open_maps(), (QStringList{"Agenda: Plans", "Agenda: Work", "Books: Novels"}));
    // Closes the maps that the tags lead to and leaves the parent itself open.
    w->Close_child_maps();
    EXPECT_EQ(Open_maps(), QStringList{"Agenda: Plans"});

    // The toggle stores the parameter and opens nothing.
    w->m_auto_open_child_topics->trigger();
    // A switch that is on is stored as -1, one that is off as 0; the row stays in the table in
    // both cases.
    EXPECT_EQ(Param(QStringLiteral("Agenda: Plans"), QStringLiteral("#open_child_topics")), QStringLiteral("-1"));
    w->m_auto_open_child_topics->trigger();
    EXPECT_EQ(Param(QStringLiteral("Agenda: Plans"), QStringLiteral("#open_child_topics")), QStringLiteral("0"));
    EXPECT_EQ(Open_maps(), QStringList{"Agenda: Plans"});
}

TEST_F(TagMapNavigation, MapsSetToOpenTheirChildMapsOpenThemWhenTheyOpenRoundLoopsToo) {
    // Alpha refers to itself and to Beta, Beta back to Alpha, and Beta names
    // the category Gamma; all three open their child maps when they open.
    Open_store({{.collection = "Agenda", .cat = "Alpha", .title = "> Agenda: Alpha", .seq = "001"},
                {.collection = "Agenda", .cat = "Alpha", .title = "> Agenda: Beta", .seq = "002"},
                {.collection = "Agenda", .cat = "Beta", .title = "> Agenda: Alpha", .seq = "001"},
                {.collection = "Agenda", .cat = "Beta", .title = "Gamma", .seq = "002"},
                {.collection = "Agenda", .cat = "Gamma", .title = "> Agenda: Beta"}});
    // The parameter is written for all three maps before the first one opens, since opening Alpha
    // leads straight on to the others and each must find its own row by then.
    for (const char* map : {"Agenda: Alpha", "Agenda: Beta", "Agenda: Gamma"})
        Sql(QStringLiteral("insert into map_params (colcat, param, value) values (?, '#open_child_topics', '-1')"),
            {QString::fromLatin1(map)});
    Open_tag_map(QStringLiteral("Agenda: Alpha"));
    QStringList open = Open_maps();
    // Sorted because the test is about which maps are open, not about the order in which the loop
    // reached them.
    open.sort();
    EXPECT_EQ(open, (QStringList{"Agenda: Alpha", "Agenda: Beta", "Agenda: Gamma"}));
    // Each map opened once: no window was closed and opened again on the way.
    EXPECT_EQ(GLB_map_count, 3);

    // The menu command on an open map opens the children anew, and stops there too.
    f_tagmap* beta = nullptr;
    // Beta's slot depends on the order of opening, so it is looked up by name among the slots in
    // use.
    for (int i = 1; i <= GLB_map_count; ++i)
        if (GLB_map_in_use[i] && GLB_map_colcat[i] == QLatin1String("Agenda: Beta")) beta = Tag_map_in_slot(i);
    ASSERT_NE(beta, nullptr);
    beta->Open_all_child_maps();
    open = Open_maps();
    open.sort();
    EXPECT_EQ(open, (QStringList{"Agenda: Alpha", "Agenda: Beta", "Agenda: Gamma"}));
    // Beta leads to Alpha and Gamma. Both come back in new slots while Beta keeps its own, so the
    // count goes from 3 to 3 + 2 = 5 with three maps open. A higher count would mean that the loop
    // went round again.
    EXPECT_EQ(GLB_map_count, 5);
}

TEST_F(TagMapNavigation, AChainOfFiftyReferencesOpensEachMapOnce) {
    std::vector<ItemRow> rows;
    // The modulo closes the chain into a ring: step 1 refers to 1 % 50 + 1 = 2, and step 50 refers
    // to 50 % 50 + 1 = 1.
    for (int i = 1; i <= 50; ++i)
        rows.push_back({.collection = "Agenda", .cat = QStringLiteral("Step %1").arg(i),
                        .title = QStringLiteral("> Agenda: Step %1").arg(i % 50 + 1)});
    Open_store(rows);
    for (int i = 1; i <= 50; ++i)
        Sql(QStringLiteral("insert into map_params (colcat, param, value) values (?, '#open_child_topics', '-1')"),
            {QStringLiteral("Agenda: Step %1").arg(i)});
    Open_tag_map(QStringLiteral("Agenda: Step 1"));
    EXPECT_EQ(Open_maps().size(), 50);
    // Open_maps alone would not notice a map that was closed and opened again; that would use up a
    // further slot and push the count above 50.
    EXPECT_EQ(GLB_map_count, 50);
}

TEST_F(TagMapNavigation, AMapNamedWithOtherBlanksOrCaseOpensInPlaceOfItsOpenWindow) {
    // A reference typed "> Agenda:Work" names the map "Agenda: Work": one
    // window shows a map, however its name was written.
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "x"},
                {.collection = "Agenda", .cat = "Home", .title = "y"},
                {.collection = "Agenda", .cat = "", .title = "no category"}});
    // Each list holds spellings of one map name, differing in blanks, case or a colon with nothing
    // after it.
    const QStringList same_map[] = {
        {"Agenda: Work", "Agenda:Work", "agenda :  WORK ", " Agenda: Work"},
        {"Agenda", "Agenda:", "agenda :", "AGENDA"},
        {"Top map", "top map", "TOP MAP"},
    };
    for (const QStringList& names : same_map) {
        SCOPED_TRACE(names.join(QLatin1Char('|')).toStdString());
        // The names are opened one after the other with nothing closed in between, so a spelling
        // taken for another map would leave a second window open.
        for (const QString& name : names) Open_tag_map(name);
        EXPECT_EQ(Open_maps().size(), 1) << Open_maps().join(QLatin1Char('|')).toStdString();
        // The next group also expects exactly one open map, so the window of this group has to go
        // first.
        Unload_all_tag_maps();
    }
    // Other maps stay open beside it: another category, the map of the
    // collection's rows without a category, the collection map.
    for (const char* name : {"Agenda: Work", "Agenda: Home", "Agenda: ", "Agenda"}) Open_tag_map(QString::fromLatin1(name));
    EXPECT_EQ(Open_maps().size(), 4) << Open_maps().join(QLatin1Char('|')).toStdString();
}

TEST_F(TagMapNavigation, TitleWithAPointIsNoChildMap) {
    // "Agenda: Work. Q1" would open "Agenda: Work" on its item "Q1".
    Open_store({{.collection = "Agenda", .cat = "Plans", .title = "Work. Q1", .seq = "001"},
                {.collection = "Agenda", .cat = "Work", .title = "Q1"},
                {.collection = "Agenda", .cat = "Work. Q1", .title = "budget"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Plans"));
    w->Open_all_child_maps();
    // Neither reading of "Work. Q1" is followed, although both have a target in the store: the
    // item "Q1" in "Work", and a category whose full name is "Work. Q1".
    EXPECT_EQ(Open_maps(), QStringList{"Agenda: Plans"});
}

TEST_F(TagMapNavigation, TopMapOpensEveryCollectionMap) {
    Open_store(Items("Agenda", "Work", 1));
    f_tagmap* top = Open(kTopMapName);
    // The titles are read before the child maps open, as the list to compare with.
    const QStringList collections = Titles(top);
    top->Open_all_child_maps();
    // The top map was opened first and stands at position 0, so mid(1) leaves the maps it opened,
    // which must follow the order of its tags.
    EXPECT_EQ(Open_maps().mid(1), collections);
}

TEST_F(TagMapNavigation, ReferringMapsOpen) {
    // Two items of "Books: Novels" refer to the same map, yet their map is expected to open once.
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "x"},
                {.collection = "Books", .cat = "Novels", .title = "see", .content = "> Agenda: Work"},
                {.collection = "Books", .cat = "Novels", .title = "again", .content = "> Agenda: Work"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    // The "<<" after the name shows in the window title that other items refer to this map.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Work<<"));
    EXPECT_TRUE(w->m_open_referring_maps->isEnabled());
    w->m_open_referring_maps->trigger();
    EXPECT_EQ(Open_maps(), (QStringList{"Agenda: Work", "Books: Novels"}));
}

TEST_F(TagMapNavigation, ReferringMapsOpenOnTheReferringItemWhateverPointsTheirNamesHold) {
    // The referring items stand in categories and under titles with points of
    // their own; each opens where it is, current, and no row is written.
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "x"},
                {.collection = "Books", .cat = "Dr", .title = "Dr Who"},
                {.collection = "Books", .cat = "Dr. Smith", .title = "see notes", .content = "> Agenda: Work"},
                {.collection = "Books", .cat = "etc.", .title = "v2.0 plan", .content = "> Agenda: Work"},
                {.collection = "Books", .cat = "etc.", .title = "other"},
                {.collection = "Books", .cat = "Novels", .title = "first"},
                {.collection = "Books", .cat = "Novels", .title = "Call Dr. Who", .content = "notes\r\n> Agenda: Work"}});
    // Registered before the command runs, so that a table opened by it is the recorder and its
    // load can be checked.
    Register_table();
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->m_open_referring_maps->isEnabled());
    w->m_open_referring_maps->trigger();
    // Three categories hold referring items but two maps open beside the first: "Dr. Smith" is
    // shown in the table. The slots used below follow from this order, 2 for "etc." and 3 for
    // "Novels".
    EXPECT_EQ(Open_maps(), (QStringList{"Agenda: Work", "Books: etc.", "Books: Novels"}));
    // Both maps hold a second item that refers to nothing, so the current item shows that the
    // reference was followed, not just that the map opened.
    EXPECT_EQ(Current_item(Tag_map_in_slot(2)), Item_nr_of(QStringLiteral("v2.0 plan")));
    EXPECT_EQ(Current_item(Tag_map_in_slot(3)), Item_nr_of(QStringLiteral("Call Dr. Who")));
    // "Books: Dr. Smith" would name the item "Smith" of "Books: Dr": that
    // category's items show in the table, on the referring item.
    EXPECT_EQ(TableRecorder::Loads(), (std::vector<TableRecorder::Seen>{
                                          {Collection_index(QStringLiteral("Books")), QStringLiteral("Dr. Smith"),
                                           Item_nr_of(QStringLiteral("see notes"))}}));
    // "-" is the caption of the filler tags. None may have been stored as a row, and the total
    // must still be the seven rows written at the start.
    EXPECT_EQ(Rows(QStringLiteral("item_title='-'")), 0);
    EXPECT_EQ(Rows(QStringLiteral("1=1")), 7);
}

TEST_F(TagMapNavigation, ReferencesGoToTheClipboard) {
    Open_store(Items("Agenda", "Work", 1));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    w->m_build_reference_to_this_item_and_copy_it_to_clipboard->trigger();
    // A reference to an item is the reference to its map, followed by a point and the item's
    // title.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("> Agenda: Work.item 1"));
    w->m_build_reference_to_this_map_and_copy_it_to_clipboard->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("> Agenda: Work"));
    f_tagmap* agenda = Open(QStringLiteral("Agenda"));
    agenda->m_build_reference_to_this_item_and_copy_it_to_clipboard->trigger();
    // The tags of a collection map are categories. The place of the category before the point
    // therefore stays empty, and the tag's caption follows the point.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("> Agenda: .Work"));
}

TEST_F(TagMapNavigation, F8ThenAnotherMapInsertsAReference) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "x"}, {.collection = "Books", .cat = "Novels", .title = "y"}});
    f_tagmap* a = Open(QStringLiteral("Agenda: Work"));
    f_tagmap* b = Open(QStringLiteral("Books: Novels"));
    // B was opened last. The focus goes to A first, so that giving it to B later is a real change
    // of focus, as a click on B's title bar would be.
    a->SetFocus();
    QApplication::processEvents();
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(a->pan_pan, Qt::Key_F8);
    // While a request waits, this global holds the slot of the map that will receive the
    // reference; 0 means that none is waiting.
    EXPECT_EQ(GLB_pending_reference_slot, Slot_of(a));
    EXPECT_EQ(world.dialogs->prompts[0].title, QStringLiteral("Inserting reference to another map"));
    // The user clicks the title bar of map B.
    b->SetFocus();
    // The request is completed from the event loop after the focus has changed, so the test polls
    // for it instead of checking at once.
    QTRY_VERIFY(GLB_pending_reference_slot == 0);
    // The new item carries the reference both as its title and as its content.
    EXPECT_EQ(Rows(QStringLiteral("collection='Agenda' and cat='Work' and item_title='> Books: Novels' and "
                                  "item_content='> Books: Novels'")),
              1);
    QTRY_VERIFY(Titles(a).contains(QStringLiteral("> Books: Novels")));

    // The same again: already present.
    world.dialogs->answerMessage(platform::Answer::Ok);
    a->m_insert_reference_to_another_map_Click();
    world.dialogs->answerMessage(platform::Answer::Ok);
    // Called directly with the map's name, in place of the click on the title bar. It returns
    // false because nothing was inserted; the second queued answer is for the message checked
    // next.
    EXPECT_FALSE(b->Complete_pending_reference(GLB_map_colcat[Slot_of(b)]));
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Reference already present."));

    // Pointing at the waiting map itself cancels the request.
    world.dialogs->answerMessage(platform::Answer::Ok);
    a->m_insert_reference_to_another_map_Click();
    // The target is the map that asked, so nothing is inserted and the result is false, but the
    // request must not stay pending.
    EXPECT_FALSE(a->Complete_pending_reference(GLB_map_colcat[Slot_of(a)]));
    EXPECT_EQ(GLB_pending_reference_slot, 0);
}

TEST_F(TagMapNavigation, AReferenceToAnItemWithALongTitleThatWouldNotFitIsRefused) {
    // "> Books: Novels." and a title of 255 characters make a title the field cannot hold.
    const QString long_title(255, QLatin1Char('y'));
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "x"},
                {.collection = "Books", .cat = "Novels", .title = long_title},
                {.collection = "Books", .cat = "Novels", .title = "short"}});
    f_tagmap* a = Open(QStringLiteral("Agenda: Work"));
    f_tagmap* b = Open(QStringLiteral("Books: Novels"));
    ASSERT_NE(b, nullptr);
    world.dialogs->answerMessage(platform::Answer::Ok);
    a->m_insert_reference_to_another_map_Click();
    world.dialogs->answerMessage(platform::Answer::Ok);
    // The prefix "> Books: Novels." has 16 characters, so the new title would need 16 + 255 = 271.
    EXPECT_FALSE(b->Complete_pending_reference(QStringLiteral("Books: Novels.") + long_title));
    EXPECT_TRUE(world.dialogs->messages().last().contains(QStringLiteral("3163")));
    // The one row is the item "x" from the start: the refused reference left nothing behind.
    EXPECT_EQ(Rows(QStringLiteral("collection='Agenda' and cat='Work'")), 1);
    // A refusal also ends the request, so the next attempt has to start from the command again.
    EXPECT_EQ(GLB_pending_reference_slot, 0);

    // A reference that fits is written.
    world.dialogs->answerMessage(platform::Answer::Ok);
    a->m_insert_reference_to_another_map_Click();
    // The same path with 16 + 5 = 21 characters succeeds, which shows that the length caused the
    // refusal above.
    EXPECT_TRUE(b->Complete_pending_reference(QStringLiteral("Books: Novels.short")));
    EXPECT_EQ(Rows(QStringLiteral("cat='Work' and item_title='> Books: Novels.short'")), 1);
}

TEST_F(TagMapNavigation, ReferenceToAnItemAndToTheTopMap) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "x"}, {.collection = "Books", .cat = "Novels", .title = "y"}});
    f_tagmap* agenda = Open(QStringLiteral("Agenda"));
    f_tagmap* b = Open(QStringLiteral("Books: Novels"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    agenda->m_insert_reference_to_another_map_Click();
    // A press on an item tag of map B.
    world.clock->advanceMs(1000);
    // Pressing a tag completes the request with that item, so the reference names "y" and not just
    // the map.
    Press(b, 1);
    QApplication::processEvents();
    // On a collection map the reference becomes a category tag.
    EXPECT_EQ(Rows(QStringLiteral("collection='Agenda' and cat='> Books: Novels.y' and item_title='> Books: Novels.y'")), 1);

    f_tagmap* work = Open(QStringLiteral("Agenda: Work"));
    f_tagmap* top = Open(kTopMapName);
    world.dialogs->answerMessage(platform::Answer::Ok);
    work->m_insert_reference_to_another_map_Click();
    // The top map has neither collection nor category, so its reference is its bare name after the
    // "> ".
    EXPECT_TRUE(top->Complete_pending_reference(GLB_map_colcat[Slot_of(top)]));
    EXPECT_EQ(Rows(QStringLiteral("cat='Work' and item_title='> Top map'")), 1);
}
