// The open-or-create-map dialog: the button rules, creating a map and its
// refusals, the look-up lists, opening map or table, and hiding.
#include "notes/create_map.h"
#include "store/map_names.h"
#include "tests/notes/navigation_world.h"

using namespace notes_test;

namespace {
// Drives the dialog by key presses, mouse clicks and direct calls to Create_map_from_dialog, and
// judges the result by the state of its widgets, the rows in repos and the log `opened`. SetUp has
// to come first: it fills the store and registers the recording views, so a map or table the
// dialog opens adds one entry to `opened`, in order. Where a message is due, its answer is queued
// before the action that raises it, and the text is read back from world.dialogs afterwards.
class CreateMap : public NavigationTest {
protected:
    // The category fields mix lists, blanks and letter case on purpose: "a, b", "B" and "b,c"
    // overlap in b, which the look-up list has to show once. The titles are numbers, so no seeded
    // row counts as a placeholder titled "-".
    void SetUp() override {
        Open_navigation_store({
            {.collection = "Agenda", .cat = "a, b", .title = "1"},
            {.collection = "Agenda", .cat = "B", .title = "2"},
            {.collection = "Agenda", .cat = "b,c", .title = "3"},
            {.collection = "Agenda", .cat = "Work", .title = "4"},
        });
    }
    // Gives null when the registered view is not an f_create_map, because Show uses dynamic_cast;
    // hence the ASSERT_NE after the first opening in each test.
    f_create_map* Open_dialog() { return Show<f_create_map>(ViewKind::CreateMap); }
    // Counts only placeholders, the rows titled "-", so 1 means created once and 2 would mean a
    // duplicate.
    qint64 Rows(const QString& collection, const QString& cat) {
        return Scalar(QStringLiteral("select count(*) from repos where collection=? and cat=? and item_title='-'"),
                      {collection, cat})
            .toLongLong();
    }
};
}  // namespace

TEST_F(CreateMap, ButtonsFollowTheFieldsAndEnterOpensAnExistingMap) {
    f_create_map* d = Open_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Open or create map"));
    EXPECT_FALSE(d->b_create_map->isEnabled());
    EXPECT_FALSE(d->b_select->isEnabled());
    EXPECT_FALSE(d->b_open_table_view_of_map->isEnabled());
    // Typed in lower case to show that the collection "Agenda" is found whatever the case; with
    // the category still empty, the collection alone is enough to open a map or table.
    QTest::keyClicks(d->t_collection, QStringLiteral("agenda"));
    EXPECT_TRUE(d->b_select->isEnabled());
    EXPECT_TRUE(d->b_open_table_view_of_map->isEnabled());
    EXPECT_FALSE(d->b_create_map->isEnabled());
    QTest::keyClicks(d->t_cat, QStringLiteral("Nope"));
    EXPECT_TRUE(d->b_create_map->isEnabled());
    EXPECT_FALSE(d->b_select->isEnabled());
    // Enter for a map that does not exist only enables Create map.
    QTest::keyClick(d->t_cat, Qt::Key_Return);
    EXPECT_TRUE(d->Frame()->isVisible());
    EXPECT_TRUE(opened.empty());
    d->t_cat->setText(QStringLiteral("Work"));
    EXPECT_TRUE(d->b_select->isEnabled());
    QTest::keyClick(d->t_cat, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1u);
    // Opening keeps the collection as typed, "agenda", whereas creating a map uses the spelling of
    // the collection table.
    EXPECT_EQ(opened[0].colcat, QStringLiteral("agenda: Work"));
    EXPECT_FALSE(d->Frame()->isVisible());
    // The next opening shows the texts typed before.
    d = Open_dialog();
    EXPECT_TRUE(d->Frame()->isVisible());
    EXPECT_EQ(d->t_cat->text(), QStringLiteral("Work"));
    QTest::mouseClick(d->b_open_table_view_of_map, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2u);
    // The table is handed a slot number and not a name, so "agenda" must lead to the slot of
    // "Agenda".
    EXPECT_EQ(opened[1].slot, Collection_index(QStringLiteral("Agenda")));
    EXPECT_EQ(opened[1].cat_filter, QStringLiteral("Work"));
}

TEST_F(CreateMap, CreateMapInsertsThePlaceholderOnceAndRefusesBadInput) {
    f_create_map* d = Open_dialog();
    ASSERT_NE(d, nullptr);
    struct Case {
        const char *collection, *cat, *message;
    };
    // The blank-only collection must give the same message as the empty one, and an unknown name
    // is repeated in its message.
    const Case refused[] = {
        {"", "x", "Collection should not be empty"},
        {"   ", "x", "Collection should not be empty"},
        {"Nowhere", "x", "Collection not found: Nowhere"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.collection);
        d->t_collection->setText(QString::fromUtf8(c.collection));
        d->t_cat->setText(QString::fromUtf8(c.cat));
        world.dialogs->answerMessage(platform::Answer::Ok);
        // Called directly, so the refusals are tested whether or not the button is enabled.
        d->Create_map_from_dialog();
        EXPECT_EQ(world.dialogs->messages().last(), QString::fromUtf8(c.message));
    }
    // Still the four seeded rows: a refused creation inserts nothing.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos")).toLongLong(), 4);

    const QString books = GLB_coll_name[7];
    d->t_collection->setText(books);
    // The apostrophe checks that a quote in a name gets through the SQL unharmed.
    d->t_cat->setText(QStringLiteral("O'Neil poems"));
    // A real key press, since text set by code does not count as typing for the Create button. It
    // also adds a letter: "O'Neil poems" becomes "O'Neil poemss", the name expected below.
    QTest::keyClick(d->t_cat, Qt::Key_S);
    ASSERT_TRUE(d->b_create_map->isEnabled());
    QTest::mouseClick(d->b_create_map, Qt::LeftButton);
    EXPECT_EQ(Rows(books, QStringLiteral("O'Neil poemss")), 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].colcat, books + QStringLiteral(": O'Neil poemss"));
    // Creating leaves the dialog open, unlike opening an existing map, so the same button can be
    // clicked again at once.
    EXPECT_TRUE(d->Frame()->isVisible());
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::mouseClick(d->b_create_map, Qt::LeftButton);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Map already exists"));
    EXPECT_FALSE(d->b_create_map->isEnabled());
    EXPECT_EQ(Rows(books, QStringLiteral("O'Neil poemss")), 1);
}

// A category whose name holds a point ("Vol. 2") is a category of its own:
// creating it twice adds one placeholder and then says the map exists.
TEST_F(CreateMap, ACategoryWithAPointIsCreatedOnce) {
    f_create_map* d = Open_dialog();
    ASSERT_NE(d, nullptr);
    d->t_collection->setText(QStringLiteral("Agenda"));
    d->t_cat->setText(QStringLiteral("Vol. 2"));
    // No answer is queued here, as the first creation should raise no message.
    d->Create_map_from_dialog();
    EXPECT_EQ(Rows(QStringLiteral("Agenda"), QStringLiteral("Vol. 2")), 1);
    world.dialogs->answerMessage(platform::Answer::Ok);
    d->Create_map_from_dialog();
    // Stops before last() is called on an empty list.
    ASSERT_FALSE(world.dialogs->messages().isEmpty());
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Map already exists"));
    EXPECT_EQ(Rows(QStringLiteral("Agenda"), QStringLiteral("Vol. 2")), 1);
}

// Blanks around the names and another letter case name the same map: the
// placeholder goes under the names the map shows, and a second creation of
// the same map is refused.
TEST_F(CreateMap, NamesWithBlanksOrAnotherCaseCreateTheMapTheyNameOnce) {
    f_create_map* d = Open_dialog();
    ASSERT_NE(d, nullptr);
    d->t_collection->setText(QStringLiteral("  agenda "));
    d->t_cat->setText(QStringLiteral("  Garden  "));
    d->Create_map_from_dialog();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where cat like '*garden*'")).toLongLong(), 1);
    // Joins both names to check them in one go: "  agenda " is stored as "Agenda" and "  Garden  "
    // as "Garden". The new row is the only one titled "-".
    EXPECT_EQ(Scalar(QStringLiteral("select collection || '|' || cat from repos where item_title='-'")).toString(),
              QStringLiteral("Agenda|Garden"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].colcat, QStringLiteral("Agenda: Garden"));

    // Each pair differs from "Agenda" and "Garden" in case, blanks or both, yet must be recognised
    // as the existing map.
    const char* same[][2] = {{"Agenda", "garden "}, {"AGENDA", " GARDEN"}, {"agenda ", "Garden"}};
    for (const auto& c : same) {
        SCOPED_TRACE(std::string(c[0]) + "|" + c[1]);
        d->t_collection->setText(QString::fromUtf8(c[0]));
        d->t_cat->setText(QString::fromUtf8(c[1]));
        world.dialogs->answerMessage(platform::Answer::Ok);
        d->Create_map_from_dialog();
        EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Map already exists"));
    }
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from repos where cat like '*garden*'")).toLongLong(), 1);
    // A refusal opens nothing either; the one entry is from the creation above.
    EXPECT_EQ(opened.size(), 1u);

    // A collection typed with a blank after it opens its map and its table.
    d->t_cat->clear();
    d->t_collection->setText(QStringLiteral("Agenda "));
    ASSERT_TRUE(d->b_select->isEnabled());
    QTest::mouseClick(d->b_select, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2u);
    // With an empty category the map name is the collection alone, without the ": " separator.
    EXPECT_EQ(opened[1].colcat, QStringLiteral("Agenda"));
    d = Open_dialog();
    d->t_collection->setText(QStringLiteral("Agenda "));
    d->t_cat->setText(QStringLiteral(" Work "));
    ASSERT_TRUE(d->b_open_table_view_of_map->isEnabled());
    QTest::mouseClick(d->b_open_table_view_of_map, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].slot, Collection_index(QStringLiteral("Agenda")));
    EXPECT_EQ(opened[2].cat_filter, QStringLiteral("Work"));
    // The category map opens under the name it keeps its place under.
    d = Open_dialog();
    // The fields still hold "Agenda " and " Work " from the step before, so the map name below
    // shows the blanks being dropped from both.
    ASSERT_TRUE(d->b_select->isEnabled());
    QTest::mouseClick(d->b_select, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[3].colcat, QStringLiteral("Agenda: Work"));
}

TEST_F(CreateMap, CategoryLookUpSplitsNamesAndEscHidesListThenDialog) {
    f_create_map* d = Open_dialog();
    ASSERT_NE(d, nullptr);
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::mouseClick(d->b_look_categories, Qt::LeftButton);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Select collection first."));
    EXPECT_FALSE(d->List1->isVisible());

    QTest::mouseClick(d->b_look_collections, Qt::LeftButton);
    ASSERT_TRUE(d->List1->isVisible());
    // Collection slots count from 1 and list rows from 0, so row 0 shows slot 1.
    EXPECT_EQ(d->List1->item(0)->text(), GLB_coll_name[1]);
    EXPECT_TRUE(d->t_collection->text().isEmpty());  // opening a list chooses nothing
    const auto agenda = d->List1->findItems(QStringLiteral("Agenda"), Qt::MatchExactly);
    ASSERT_FALSE(agenda.isEmpty());
    d->List1->setCurrentItem(agenda.first());
    QTest::keyClick(d->List1, Qt::Key_Return);
    EXPECT_EQ(d->t_collection->text(), QStringLiteral("Agenda"));
    EXPECT_FALSE(d->b_create_map->isEnabled());  // a choice is no key typed

    QTest::mouseClick(d->b_look_categories, Qt::LeftButton);
    // "a, b", "B", "b,c" and "Work" are split at the commas and trimmed, and B merges with b,
    // leaving a, b, c and Work after an empty entry.
    EXPECT_EQ(Entries(d->List1), (QStringList{"", "a", "b", "c", "Work"}));
    QTest::mouseClick(d->b_look_categories, Qt::LeftButton);  // toggles it off
    EXPECT_FALSE(d->List1->isVisible());
    QTest::mouseClick(d->b_look_categories, Qt::LeftButton);
    // Esc goes to the list first and closes only that; the next Esc, in a field, hides the dialog.
    QTest::keyClick(d->List1, Qt::Key_Escape);
    EXPECT_FALSE(d->List1->isVisible());
    EXPECT_TRUE(d->Frame()->isVisible());
    QTest::keyClick(d->t_collection, Qt::Key_Escape);
    EXPECT_FALSE(d->Frame()->isVisible());
    // The view stays registered while hidden, so the fixture's TearDown has to unload it.
    EXPECT_NE(Single_view(ViewKind::CreateMap), nullptr);  // hidden, not unloaded
}
