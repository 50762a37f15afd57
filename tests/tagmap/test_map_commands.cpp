// Commands on the whole map (rename, delete, copy from another map, other
// maps with the same tag) and the hand-over to the views a map opens
// (random item and random map views, table), read at the views' load.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

#include "store/map_names.h"
#include "store/tagmap_rows.h"
#include "tests/tagmap/tagmap_world.h"

using namespace tagmap_test;

namespace {

// A view that records the hand-over variables it finds when it loads.
class RecordingView : public View {
public:
    explicit RecordingView(ViewKind k) : kind_(k) {}
    ViewKind kind() const override { return kind_; }
    // Copies the globals at load time, so a test can still check them after later commands have
    // changed or reset them. The braces fill Seen by position, so the order here must match the
    // order of its fields.
    void Load() override {
        Loads().push_back({kind_, GLB_sql, GLB_view_title, GLB_colcat, GLB_cat_filter, GLB_target_item_nr,
                           GLB_collection_idx, GLB_find_pending, GLB_selected_folder});
    }
    void Unload() override {}
    // One load's snapshot. Fields are set by position in Load, so a new field has to be added at
    // the same place in both.
    struct Seen {
        ViewKind kind;
        QString sql, view_title, colcat, cat_filter;
        qint64 target = 0;
        int collection = 0;
        bool find = false;
        QString folder;
    };
    // The list is static because the views are made inside the program's factory call, where a
    // test has no handle on them. It outlives each view and each test, which is why SetUp empties
    // it.
    static std::vector<Seen>& Loads() {
        static std::vector<Seen> loads;
        return loads;
    }

private:
    ViewKind kind_;
};

class TagMapCommands : public TagMapTest {
protected:
    void SetUp() override { RecordingView::Loads().clear(); }
    // The base tear-down runs while the views still exist: the factory gave out raw pointers to
    // them, so freeing them first could leave those pointers dangling.
    void TearDown() override {
        TagMapTest::TearDown();
        views_.clear();
    }
    // Makes commands that open this kind of view get a RecordingView. Each factory call adds a new
    // view that views_ owns. The pointer handed out stays valid when the vector grows, since only
    // the unique_ptr moves.
    void Register(ViewKind kind) {
        Register_view_factory(kind, [this, kind] {
            views_.push_back(std::make_unique<RecordingView>(kind));
            return views_.back().get();
        });
    }
    // The condition is pasted into the statement as it stands, so callers write their own quotes
    // around text values.
    int Rows(const QString& where) {
        return Scalar(QStringLiteral("select count(*) from repos where ") + where).toInt();
    }
    // Slots count from 1 and may have gaps once a map has closed, so free ones are skipped. The
    // result is in slot order, which the comparisons with whole lists depend on.
    static QStringList Open_maps() {
        QStringList out;
        for (int i = 1; i <= GLB_map_count; ++i)
            if (GLB_map_in_use[i]) out << GLB_map_colcat[i];
        return out;
    }
    std::vector<std::unique_ptr<RecordingView>> views_;
};

}  // namespace

TEST_F(TagMapCommands, RenameMapMovesItsRowsAndOpensItAnew) {
    // The row with cat 'Work,Home' belongs to two categories. It is there to show that renaming
    // Work moves the rows whose cat is exactly 'Work' and leaves shared rows alone.
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "a"},
                {.collection = "Agenda", .cat = "Work,Home", .title = "shared"},
                {.collection = "Books", .cat = "Novels", .title = "b"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    struct Refusal {
        QString answer, message;
    };
    // Two names that must be refused: one in a collection that is not in the store, one that rows
    // already use. Both the typed name and the answer to the message are queued before the key
    // press, because keyClick handles the key before it returns.
    for (const Refusal& r : {Refusal{"Nowhere: Work", "Collection \"Nowhere\" does not exist."},
                             Refusal{"Books: Novels", "Topic \"Books: Novels\" already existing"}}) {
        world.dialogs->answerInput(r.answer);
        world.dialogs->answerMessage(platform::Answer::Ok);
        QTest::keyClick(w->pan_pan, Qt::Key_F2, Qt::ControlModifier);
        EXPECT_EQ(world.dialogs->messages().last(), r.message);
    }
    // This name changes both parts, so the row has to move from Agenda to Books as well as from
    // Work to Jobs.
    world.dialogs->answerInput(QStringLiteral("Books: Jobs"));
    QTest::keyClick(w->pan_pan, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(Rows(QStringLiteral("collection='Books' and cat='Jobs' and item_title='a'")), 1);
    EXPECT_EQ(Rows(QStringLiteral("cat='Work,Home'")), 1);
    // The old map has left its slot and the renamed one is open in its place, so w must not be
    // used from here on.
    EXPECT_EQ(Open_maps(), QStringList{"Books: Jobs"});
    EXPECT_EQ(Tag_map_in_slot(GLB_map_count)->windowTitle(), QStringLiteral("Jobs"));

    f_tagmap* agenda = Open(QStringLiteral("Agenda"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    // No name is queued this time: a collection map is refused with a message alone.
    QTest::keyClick(agenda->pan_pan, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Collection maps cannot be renamed."));
}

TEST_F(TagMapCommands, DeleteMapAsksAndClosesTheWindow) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "a"},
                {.collection = "Agenda", .cat = "Work", .title = "b"},
                {.collection = "Agenda", .cat = "Work,Home", .title = "shared"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    // First round: the answer No must leave both rows in place. The same key is then pressed again
    // with Yes.
    world.dialogs->answerMessage(platform::Answer::No);
    QTest::keyClick(w->pan_pan, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(world.dialogs->prompts[0].title, QStringLiteral("Deleting map"));
    EXPECT_EQ(world.dialogs->prompts[0].defaultButton, 2);
    EXPECT_EQ(Rows(QStringLiteral("cat='Work'")), 2);
    // The deleted map's window stores no place when it closes.
    const QString top = Param(QStringLiteral("Agenda: Work"), QStringLiteral("#top"));
    // Moves the window by 40 pixels each way so that its place differs from the stored one.
    // Without the move, a place wrongly stored on closing could equal the old value and go
    // unnoticed.
    w->Frame()->move(w->Frame()->x() + 40, w->Frame()->y() + 40);
    world.dialogs->answerMessage(platform::Answer::Yes);
    QTest::keyClick(w->pan_pan, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Rows(QStringLiteral("cat='Work'")), 0);
    // Deleting goes by the exact category, so an item shared with Home survives the deletion of
    // the Work map.
    EXPECT_EQ(Rows(QStringLiteral("cat='Work,Home'")), 1);
    EXPECT_TRUE(Open_maps().isEmpty());
    EXPECT_EQ(Param(QStringLiteral("Agenda: Work"), QStringLiteral("#top")), top);
}

TEST_F(TagMapCommands, CopyItemsFromAnotherMapSkipsTitlesItHas) {
    // Src holds two items and Dest already has one of the titles. Only "new" may be copied, which
    // takes Dest from 1 row to 2.
    Open_store({{.collection = "Agenda", .cat = "Dest", .title = "same"},
                {.collection = "Books", .cat = "Src", .title = "same", .content = "x"},
                {.collection = "Books", .cat = "Src", .title = "new", .content = "long text", .mark = "M"}});
    f_tagmap* dest = Open(QStringLiteral("Agenda: Dest"));
    f_tagmap* src = Open(QStringLiteral("Books: Src"));
    // The target must hold the focus before the command starts, because the command takes the map
    // focused next as its source. Handling the pending events here keeps a late focus change from
    // being taken for that choice.
    dest->SetFocus();
    QApplication::processEvents();
    world.dialogs->answerMessage(platform::Answer::Ok);
    dest->m_copy_items_from_another_map->trigger();
    EXPECT_EQ(world.dialogs->prompts[0].title, QStringLiteral("Copying items from another map"));
    // Giving Src the focus picks it as the source. The copy may finish only once events have run,
    // so the next check repeats until the row count is reached or its time runs out.
    src->SetFocus();
    QTRY_VERIFY(Rows(QStringLiteral("cat='Dest'")) == 2);
    // The copy takes over the mark but not the text: "long text" stays behind in Src. Null and
    // empty strings compare equal in Qt, so either passes here.
    EXPECT_EQ(Scalar(QStringLiteral("select item_content from repos where cat='Dest' and item_title='new'")).toString(),
              QString());
    EXPECT_EQ(Scalar(QStringLiteral("select mark from repos where cat='Dest' and item_title='new'")).toString(),
              QStringLiteral("M"));
    // Back at 0, no copy is waiting, so a later change of focus cannot start another one.
    EXPECT_EQ(GLB_pending_copy_slot, 0);
}

TEST_F(TagMapCommands, OtherMapsWithTheSameTag) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "call"},
                {.collection = "Agenda", .cat = "Work", .title = "alone"},
                {.collection = "Books", .cat = "Novels", .title = "Call"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    Register(ViewKind::MapList);
    // indexOf counts from 0 and tags count from 1, hence the added 1.
    w->Select_tag(static_cast<int>(Titles(w).indexOf(QStringLiteral("call"))) + 1);
    w->m_show_other_topics_with_similar_item->trigger();
    // "call" matches "Call", so case does not count. The entry is the other map's name, a point
    // and the title as spelled there; the map the command was given on is not listed.
    EXPECT_EQ(GLB_map_list, QStringList{"Books: Novels.Call"});
    EXPECT_EQ(RecordingView::Loads().size(), 1u);
    w->Select_tag(static_cast<int>(Titles(w).indexOf(QStringLiteral("alone"))) + 1);
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->m_show_other_topics_with_similar_item->trigger();
    // The whole message list is compared, which also shows that the first command, which found a
    // map, gave no message.
    EXPECT_EQ(world.dialogs->messages(), QStringList{"No other maps exist with same item."});
}

TEST_F(TagMapCommands, TableHandOverFiltersOnTheMapAndTag) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "call", .seq = "001"},
                {.collection = "Agenda", .cat = "Work", .title = "mail", .seq = "002"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    // Without a table view in the program the key says so.
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(w->pan_pan, Qt::Key_Space);
    EXPECT_EQ(world.dialogs->messages(), QStringList{"This command is not available in this version yet."});

    // Registered only now, since the check above needs the program to have no table view.
    Register(ViewKind::Table);
    // By their seq values, "call" is tag 1 and "mail" is tag 2. Choosing the second tag shows that
    // the target follows the current tag and is not just the first item.
    w->Select_tag(2);
    QTest::keyClick(w->pan_pan, Qt::Key_Space);
    ASSERT_EQ(RecordingView::Loads().size(), 1u);
    EXPECT_EQ(RecordingView::Loads()[0].cat_filter, QStringLiteral("Work"));
    EXPECT_EQ(RecordingView::Loads()[0].target, Item_nr_of(QStringLiteral("mail")));
    EXPECT_EQ(RecordingView::Loads()[0].collection, Collection_index(QStringLiteral("Agenda")));

    QTest::keyClick(w->pan_pan, Qt::Key_F3);
    EXPECT_TRUE(RecordingView::Loads().back().find);

    f_tagmap* top = Open(kTopMapName);
    QTest::keyClick(top->pan_pan, Qt::Key_Space);
    // The top map belongs to no single collection, so the table gets the slot for all of them,
    // with no category filter and 0 as the target item.
    EXPECT_EQ(RecordingView::Loads().back().collection, kAllCollectionsSlot);
    EXPECT_TRUE(RecordingView::Loads().back().cat_filter.isEmpty());
    EXPECT_EQ(RecordingView::Loads().back().target, 0);
}

TEST_F(TagMapCommands, RandomViewsHandOverTheirItems) {
    // The folder is really created, and its path is the content of the first item. That path is
    // expected to reach the view as the selected folder.
    const QString folder = QDir(world.root()).filePath(QStringLiteral("pics"));
    QDir().mkpath(folder);
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "it's", .content = folder, .seq = "001"},
                {.collection = "Agenda", .cat = "Work", .title = "> Books: Novels", .seq = "002"},
                {.collection = "Books", .cat = "Novels", .title = "n"}});
    Register(ViewKind::RandomItem);
    Register(ViewKind::RandomMap);
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    w->Select_tag(1);
    world.dialogs->answerInput(QStringLiteral("1"));  // how many windows
    QTest::keyClick(w->pan_pan, Qt::Key_I);
    ASSERT_EQ(RecordingView::Loads().size(), 1u);
    // The apostrophe in the title is doubled for SQL, so it's becomes 'it''s'. The colcat checked
    // next is a name, not SQL, and keeps the single one.
    EXPECT_EQ(RecordingView::Loads()[0].sql,
              QStringLiteral("select * from repos where collection = 'Agenda' and cat = 'Work' and item_title = 'it''s'"));
    EXPECT_EQ(RecordingView::Loads()[0].colcat, QStringLiteral("Agenda: Work.it's"));
    EXPECT_EQ(RecordingView::Loads()[0].folder, folder);

    // R on a reference tag: a random map of the map it names.
    w->Select_tag(2);
    QTest::keyClick(w->pan_pan, Qt::Key_R);
    EXPECT_EQ(RecordingView::Loads().back().kind, ViewKind::RandomMap);
    EXPECT_EQ(RecordingView::Loads().back().view_title, QStringLiteral("Novels"));
    // The query is for Books: Novels, the map the tag names, and not for Agenda: Work, where the
    // tag stands.
    EXPECT_EQ(RecordingView::Loads().back().sql,
              QStringLiteral("select * from repos where collection = 'Books' and cat = 'Novels'"));

    // I on a collection map goes to the global keys: no view opens.
    f_tagmap* agenda = Open(QStringLiteral("Agenda"));
    const std::size_t before = RecordingView::Loads().size();
    QTest::keyClick(agenda->pan_pan, Qt::Key_I);
    EXPECT_EQ(RecordingView::Loads().size(), before);
    // The random map of the whole collection.
    agenda->m_random_view_of_his_map->trigger();
    EXPECT_EQ(RecordingView::Loads().back().sql, QStringLiteral("Select * from repos where collection = 'Agenda'"));
}

TEST_F(TagMapCommands, ExportAndClipboardOpenTheMapsItemsInTheTextEditor) {
    // Gives "item 1" and "item 2" in Work, and "idea 1" in a category whose name begins like an
    // SQL statement. Such a name must still be treated as a category.
    std::vector<ItemRow> rows = Items("Agenda", "Work", 2);
    for (ItemRow& r : Items("Agenda", "Select distinct ideas", 1, QStringLiteral("idea"))) rows.push_back(r);
    Open_store(rows);
    // What each map lists goes out: the items of a category map, whatever
    // its name reads like, and the categories of a collection map.
    const struct {
        const char* map;
        const char* shown;
        const char* not_shown;
    } cases[] = {
        {"Agenda: Work", "item 2", "idea 1"},
        {"Agenda: Select distinct ideas", "idea 1", "item 2"},
        {"Agenda", "Work", "item 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        f_tagmap* w = Open(QString::fromUtf8(c.map));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->m_export_map_to_wordpad->text(), QStringLiteral("Print map (export to text editor)"));
        // The shell's record is shared by all the cases, so it is emptied to let the count of 2
        // below stand for this map's two commands.
        world.shell->calls.clear();
        w->m_export_map_to_wordpad->trigger();
        w->m_copy_items_to_clipboard->trigger();
        ASSERT_EQ(world.shell->calls.size(), 2u);
        // Both commands hand the shell the path of a text file. Each file must hold a text this
        // map lists and lack one that belongs elsewhere.
        for (const auto& call : world.shell->calls) {
            QFile file(call.target);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << call.target.toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            EXPECT_TRUE(text.contains(QLatin1String(c.shown))) << text.toStdString();
            EXPECT_FALSE(text.contains(QLatin1String(c.not_shown))) << text.toStdString();
        }
    }
}

TEST_F(TagMapCommands, ContextMenuKeyShowsThePopup) {
    Open_store(Items("Agenda", "Work", 1));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w->pan_pan, Qt::Key_Menu);
    EXPECT_TRUE(w->m_popup->isVisible());
    // The popup does not block: the key press returns while it is still open. It is therefore
    // closed by hand before the test ends.
    w->m_popup->hide();
}

TEST_F(TagMapCommands, EnterOnACategoryWithAPointOpensItsTableNotAnotherMap) {
    // "Agenda: Work. Q1" names the item "Q1" of "Agenda: Work": no map name
    // carries the category "Work. Q1", so its items open in the table.
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "Q1"},
                {.collection = "Agenda", .cat = "Work. Q1", .title = "budget"},
                {.collection = "Agenda", .cat = "A. misc", .title = "note"}});
    Register(ViewKind::Table);
    f_tagmap* w = Open(QStringLiteral("Agenda"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Titles(w), (QStringList{"A. misc", "Work", "Work. Q1"}));
    for (const QString& category : {QStringLiteral("Work. Q1"), QStringLiteral("A. misc")}) {
        SCOPED_TRACE(category.toStdString());
        // Emptied on each pass, so that exactly one load is counted per category.
        RecordingView::Loads().clear();
        w->Select_tag(Tag_showing(w, category));
        QTest::keyClick(w->pan_pan, Qt::Key_Return);
        EXPECT_EQ(Open_maps(), QStringList{"Agenda"});
        ASSERT_EQ(RecordingView::Loads().size(), 1u);
        EXPECT_EQ(RecordingView::Loads()[0].kind, ViewKind::Table);
        EXPECT_EQ(RecordingView::Loads()[0].cat_filter, category);
        EXPECT_EQ(RecordingView::Loads()[0].collection, Collection_index(QStringLiteral("Agenda")));
    }
    // A category whose items have gone opens nothing, as for any category.
    RecordingView::Loads().clear();
    // The rows go while the map is open and has not been refreshed, so the tag still shows the
    // category although nothing is left behind it.
    Sql(QStringLiteral("delete from repos where cat = 'A. misc'"));
    w->Select_tag(Tag_showing(w, QStringLiteral("A. misc")));
    QTest::keyClick(w->pan_pan, Qt::Key_Return);
    EXPECT_TRUE(RecordingView::Loads().empty());
    // A category that has a map name opens its map.
    w->Select_tag(Tag_showing(w, QStringLiteral("Work")));
    QTest::keyClick(w->pan_pan, Qt::Key_Return);
    EXPECT_EQ(Open_maps(), (QStringList{"Agenda", "Agenda: Work"}));
    // A row titled '-' is what opening a map without items writes to the store. None may appear
    // here, neither from the table route nor from the emptied category.
    EXPECT_EQ(Rows(QStringLiteral("item_title = '-'")), 0);
}

TEST_F(TagMapCommands, RenameMapToANameWithAPointKeepsThePointInTheCategory) {
    // "Agenda: Dr. Smith" typed as a map's new name is the category
    // "Dr. Smith", though as a map name it would read as the item "Smith" of
    // "Agenda: Dr". No map name carries that category, so its items show in
    // the table, filtered on it.
    Open_store({{.collection = "Agenda", .cat = "Doctor", .title = "visit 1"},
                {.collection = "Agenda", .cat = "Doctor", .title = "visit 2"},
                {.collection = "Agenda", .cat = "Dr", .title = "Dr Who"}});
    Register(ViewKind::Table);
    f_tagmap* w = Open(QStringLiteral("Agenda: Doctor"));
    ASSERT_NE(w, nullptr);
    world.dialogs->answerInput(QStringLiteral("Agenda: Dr. Smith"));
    QTest::keyClick(w->pan_pan, Qt::Key_F2, Qt::ControlModifier);
    // Carries out any pending deleteLater calls now, so the checks below see the state after
    // closed windows are really destroyed, including anything stored on the way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(world.dialogs->messages(), QStringList{});
    EXPECT_EQ(Rows(QStringLiteral("cat='Dr. Smith' and item_title like 'visit*'")), 2);
    // Had the new name been read as the item "Smith" of the map Dr, the rows could have ended up
    // in this category. It must keep its single row.
    EXPECT_EQ(Rows(QStringLiteral("cat='Dr'")), 1);
    EXPECT_EQ(Rows(QStringLiteral("cat='Doctor' or item_title='-'")), 0);
    EXPECT_TRUE(Open_maps().isEmpty());
    ASSERT_EQ(RecordingView::Loads().size(), 1u);
    EXPECT_EQ(RecordingView::Loads()[0].kind, ViewKind::Table);
    EXPECT_EQ(RecordingView::Loads()[0].cat_filter, QStringLiteral("Dr. Smith"));
    EXPECT_EQ(RecordingView::Loads()[0].collection, Collection_index(QStringLiteral("Agenda")));
    // No place was stored under a name no map opens.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from map_params where colcat like 'Agenda: Dr.*'")).toInt(), 0);

    // The category now exists: a second map cannot take its name.
    f_tagmap* dr = Open(QStringLiteral("Agenda: Dr"));
    ASSERT_NE(dr, nullptr);
    world.dialogs->answerInput(QStringLiteral("Agenda: Dr. Smith"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(dr->pan_pan, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Topic \"Agenda: Dr. Smith\" already existing"));
    // The refused rename leaves the row of Dr where it was, and the map stays open for the next
    // attempt.
    EXPECT_EQ(Rows(QStringLiteral("cat='Dr'")), 1);
    // A point that ends the name stays in the category of a map.
    world.dialogs->answerInput(QStringLiteral("Agenda: etc."));
    QTest::keyClick(dr->pan_pan, Qt::Key_F2, Qt::ControlModifier);
    // "etc." has nothing after its point that could be an item's title. The name therefore works
    // as a map name, and the renamed map opens as a map and not in the table.
    EXPECT_EQ(Rows(QStringLiteral("cat='etc.' and item_title='Dr Who'")), 1);
    EXPECT_EQ(Open_maps(), QStringList{"Agenda: etc."});
    EXPECT_EQ(Rows(QStringLiteral("item_title='-'")), 0);
}
