// Map names: the grammar, collection lookups, references and the two commands
// that look a name up.
#include <gtest/gtest.h>

#include "frame/item_commands.h"
#include "store/map_names.h"
#include "tests/frame/fake_views.h"
#include "tests/support/world.h"

using testsupport::ItemRow;
using testsupport::World;
using testviews::Fill_collections;
using testviews::TestView;
using testviews::Views;

namespace {

// Runs texts through the map name functions and compares the results with tables of expected
// values. A Grammar row holds one text with the parts that Collection_of, Category_of and
// Title_of_reference cut from it, and then what Normalize_map_name makes of it. The two splits are
// listed apart because they can differ for the same text. The grammar and lookup tests need only
// the collection names in memory, while the References tests open a store with three items and use
// fake views to see what a reference or a search opens.
struct Grammar {
    const char* text;
    const char* collection;
    const char* category;
    const char* title;
    const char* normalized;
    const char* normalized_title;
};

TEST(MapNameGrammar, WorkedExamples) {
    World world;
    Fill_collections();
    // "Agenda: x..y" shows how the functions differ: Category_of keeps "x..y", Title_of_reference
    // gives ".y", and the normalisation leaves the name whole with no title. In "Agenda: Work >
    // Misc: x" only the normalisation cuts at the arrow and hands the rest over as the title.
    const Grammar cases[] = {
        {"Agenda: Work", "Agenda", "Work", "", "Agenda: Work", ""},
        {"Agenda:Work", "Agenda", "Work", "", "Agenda:Work", ""},
        {"Agenda: Work.Call Bob", "Agenda", "Work", "Call Bob", "Agenda: Work", "Call Bob"},
        {"Agenda: Work. Call Bob", "Agenda", "Work", "Call Bob", "Agenda: Work", " Call Bob"},
        {"Agenda: a.b.c", "Agenda", "a", "b.c", "Agenda: a", "b.c"},
        {"Agenda: Work.", "Agenda", "Work.", "", "Agenda: Work.", ""},
        {"Agenda: x..y", "Agenda", "x..y", ".y", "Agenda: x..y", ""},
        {"Agenda:", "Agenda", "", "", "Agenda:", ""},
        {"Agenda", "Agenda", "", "", "Agenda", ""},
        {"Top map", "", "", "", "Top map", ""},
        {"Agenda: Work > Misc: x", "Agenda", "Work > Misc: x", "", "Agenda: Work", "> Misc: x"},
        // Blanks around both parts; the parts keep the letter case of the input.
        {"  agenda  :   work  ", "agenda", "work", "", "  agenda  :   work  ", ""},
        // A reference is not taken apart by the normalisation.
        {"> Agenda: Work", "> Agenda", "Work", "", "> Agenda: Work", ""},
        {"Nothing", "", "", "", "Nothing", ""},
    };
    for (const auto& c : cases) {
        const QString t = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Collection_of(t), QString::fromUtf8(c.collection));
        EXPECT_EQ(Category_of(t), QString::fromUtf8(c.category));
        EXPECT_EQ(Title_of_reference(t), QString::fromUtf8(c.title));
        // Preset so that a call which leaves the title alone is caught: a name without a title has
        // to empty it.
        QString title = QStringLiteral("stale");
        EXPECT_EQ(Normalize_map_name(t, title), QString::fromUtf8(c.normalized));
        EXPECT_EQ(title, QString::fromUtf8(c.normalized_title));
    }
}

TEST(MapNameGrammar, CollectionLookups) {
    World world;
    Fill_collections();
    // Letter case is ignored but blanks are not, so "Agenda " is unknown. Real slots start at 1,
    // which leaves 0 free to mean not found.
    EXPECT_EQ(Collection_index(QStringLiteral("agenda")), 1);
    EXPECT_EQ(Collection_index(QStringLiteral("All collections")), 45);
    EXPECT_EQ(Collection_index(QStringLiteral("Agenda ")), 0);
    EXPECT_EQ(Collection_index(QStringLiteral("Top map")), 0);
    // Two slots with one name: the higher one answers Collection_index, while
    // the lookup by name (slot 1 up) finds the lower one.
    GLB_coll_name[20] = QStringLiteral("Media");
    EXPECT_EQ(Collection_index(QStringLiteral("MEDIA")), 20);
    Views views;
    views.Register(ViewKind::Table);
    // With false the function only answers; the table opens when the second argument is true.
    EXPECT_TRUE(Find_collection_by_name(QStringLiteral("media"), false));
    EXPECT_TRUE(views.all.empty());
    EXPECT_TRUE(Find_collection_by_name(QStringLiteral("media"), true));
    ASSERT_NE(views.last(ViewKind::Table), nullptr);
    EXPECT_EQ(views.last(ViewKind::Table)->slot, 8);
    // The beginning of a name is not enough for a match.
    EXPECT_FALSE(Find_collection_by_name(QStringLiteral("Medi"), true));

    EXPECT_TRUE(Is_collection(QStringLiteral("JOURNAL")));
    EXPECT_FALSE(Is_collection(QStringLiteral(" Journal")));
    // A colon may end the name, even after a blank, but a blank behind the colon already makes it
    // something other than a collection name.
    const std::pair<const char*, bool> names[] = {
        {"Agenda", true},   {"Agenda:", true},       {"Agenda :", true},  {"agenda", true},
        {"Agenda: ", false}, {"Agenda: Work", false}, {"Top map", false}, {"", false},
    };
    for (const auto& [text, expected] : names) EXPECT_EQ(Is_collection_name(QString::fromUtf8(text)), expected) << text;
}

class References : public ::testing::Test {
protected:
    void SetUp() override {
        Fill_collections();
        // "Home,Work" makes Home exist only as one element of a list, which an exact lookup must
        // not accept. The content of Emma starts with a reference of its own.
        session = testviews::Open_session(world.makeItemStore(
            QStringLiteral("items.zuk"),
            {{.collection = "Agenda", .cat = "Work", .title = "Call Bob"},
             {.collection = "Agenda", .cat = "Home,Work", .title = "Shared"},
             {.collection = "Books", .cat = "Novels", .title = "Emma", .content = "> Agenda: Work\r\nmore"}}));
    }
    World world;
    testviews::SessionGuard session;
};

TEST_F(References, ReferenceExists) {
    // Text that is no reference passes as true, so false always means a reference whose target is
    // missing. "> Money" passes without any item in that collection, while "> Agenda: Empty" fails
    // because a category exists only through its rows.
    const std::pair<const char*, bool> cases[] = {
        {"plain title", true},          // not a reference
        {">Agenda: Nowhere", true},     // ">" without the blank is no reference
        {"> Top map", true},
        {"> top map", true},
        {"> Agenda", true},             // a collection, whatever items exist
        {"> Money", true},
        {"> Nothing", false},
        {"> Agenda: Work", true},
        {"> agenda: WORK", true},
        {"> Agenda: Empty", false},
        {"> Agenda: Home", false},      // exact category only
        {"> Agenda: Work.Call Bob", true},
        {"> Agenda: Work.call bob", true},
        {"> Agenda: Work. Call Bob", false},  // the title is compared untrimmed
        {"> Agenda: Work.Nobody", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Reference_exists(QString::fromUtf8(text)), expected) << text;
}

TEST_F(References, HasLinkMarker) {
    struct Case {
        const char* title;
        const char* content;
        bool expected;
    };
    const Case cases[] = {
        {"> Agenda: Work", "LINK=/tmp", true},
        {"> Agenda: Nowhere", "LINK=/tmp", false},  // a title reference ignores the content
        {">", "", true},                             // ">" alone is no "> " reference
        {"Plain", "> Agenda: Work\r\nnotes", true},
        {"Plain", "> Agenda: Nowhere\r\n> Agenda: Work", false},  // only the first line counts
        {"Plain", "link=/home/me", true},
        {"Plain", "Dial=555", true},
        {"Plain", "www.example.org", true},
        {"Plain", "HTTPS://example.org", true},
        {"Plain", "ftp://host/file", true},
        {"Plain", "see www.example.org", false},
        {"Plain", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Has_link_marker(QString::fromUtf8(c.title), QString::fromUtf8(c.content)), c.expected)
            << c.title << " / " << c.content;
}

TEST_F(References, FollowReferenceOpensTheMapOrTheFilteredTable) {
    Views views;
    views.Register(ViewKind::TagMap);
    views.Register(ViewKind::Table);

    // Without the leading "> " the text is not followed, even though the map exists.
    EXPECT_FALSE(Follow_reference(QStringLiteral("Agenda: Work")));
    EXPECT_FALSE(Follow_reference(QStringLiteral("> Agenda: Empty")));
    EXPECT_TRUE(views.all.empty());

    // Categories of Agenda open as tables: filtered on category and title.
    GLB_cat_open_as_map[1] = false;
    // The extra blanks after the arrow and at the end are dropped before the text is split, so the
    // filters are exactly "Work" and "Call Bob".
    EXPECT_TRUE(Follow_reference(QStringLiteral(">  Agenda: Work.Call Bob ")));
    TestView* table = views.last(ViewKind::Table);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->slot, 1);
    EXPECT_EQ(table->cat_filter, QStringLiteral("Work"));
    EXPECT_EQ(table->title_filter, QStringLiteral("Call Bob"));
    // The table has received the title filter, yet the global one is empty after the call. The
    // global category filter stays set.
    EXPECT_EQ(GLB_title_filter, QString());
    EXPECT_EQ(GLB_cat_filter, QStringLiteral("Work"));

    // The setting is kept per collection slot, and slot 1 is Agenda. With it on, the category
    // opens as a map instead of a table.
    GLB_cat_open_as_map[1] = true;
    EXPECT_TRUE(Follow_reference(QStringLiteral("> Agenda: Work")));
    ASSERT_NE(views.map(QStringLiteral("Agenda: Work")), nullptr);

    EXPECT_TRUE(Follow_reference(QStringLiteral("> Top map")));
    EXPECT_NE(views.map(QStringLiteral("Top map")), nullptr);
}

// What a reference points to is decided without a window: nothing opens.
TEST_F(References, ReferenceTargetTellsWhatToOpen) {
    using K = ReferenceTarget::Kind;
    struct Case {
        const char* text;
        bool categories_as_maps;
        K kind;
        const char* category;
        bool names_item;
        const char* title;
    };
    // A table is chosen only when the reference names an item and the categories of its collection
    // do not open as maps; "> Agenda: Work" alone is a map with either setting. Only the map has
    // to exist: "Nobody" still gives a table, although Reference_exists answers false for the same
    // text.
    const Case cases[] = {
        {"Agenda: Work", false, K::Nothing, "", false, ""},          // no "> "
        {"> Agenda: Empty", false, K::Nothing, "", false, ""},       // no such map
        {"> Agenda: Work.Nobody", false, K::CategoryTable, "Work", true, "Nobody"},  // the map exists
        {">  top map ", false, K::TopMap, "", false, ""},
        {">  Agenda: Work.Call Bob ", false, K::CategoryTable, "Work", true, "Call Bob"},
        {"> Agenda: Work.Call Bob", true, K::Map, "Work", true, "Call Bob"},
        {"> Agenda: Work", false, K::Map, "Work", false, ""},
        {"> Agenda", false, K::Map, "", false, ""},
    };
    for (const Case& c : cases) {
        // Set anew for each case, because the global setting would otherwise carry over from the
        // case before.
        GLB_cat_open_as_map[1] = c.categories_as_maps;
        const ReferenceTarget t = Reference_target(QString::fromUtf8(c.text));
        EXPECT_EQ(t.kind, c.kind) << c.text;
        // For these two kinds only the kind itself is checked; the other fields are left open.
        if (c.kind == K::Nothing || c.kind == K::TopMap) continue;
        EXPECT_EQ(t.collection, QStringLiteral("Agenda")) << c.text;
        EXPECT_EQ(t.category, QString::fromUtf8(c.category)) << c.text;
        EXPECT_EQ(t.names_item, c.names_item) << c.text;
        EXPECT_EQ(t.title, QString::fromUtf8(c.title)) << c.text;
    }
    // Working out the target sets no filter, whereas following such a reference leaves the
    // category filter filled.
    EXPECT_EQ(GLB_title_filter, QString());
    EXPECT_EQ(GLB_cat_filter, QString());
}

TEST_F(References, FindMapByTitle) {
    Views views;
    views.Register(ViewKind::MapList);

    // An empty answer counts as Cancel: no list opens and no search text is remembered.
    world.dialogs->answerInput(QString());  // Cancel
    Find_map_by_title();
    ASSERT_EQ(world.dialogs->prompts.size(), 1u);
    const auto& prompt = world.dialogs->prompts[0];
    EXPECT_EQ(prompt.title, QStringLiteral("Find map by string in title"));
    EXPECT_EQ(prompt.text, QStringLiteral("Character string to search for? \r\n(* = show all maps)"));
    EXPECT_EQ(prompt.defaultValue, QStringLiteral("*"));
    EXPECT_TRUE(views.all.empty());
    EXPECT_EQ(Get_general_param(QStringLiteral("last_topic_filter")), QString());

    // The blanks around the answer are dropped before it is used, both for the list and for the
    // remembered search text.
    world.dialogs->answerInput(QStringLiteral("  work "));
    Find_map_by_title();
    TestView* first = views.last(ViewKind::MapList);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->request_text, QStringLiteral("work"));
    EXPECT_EQ(first->shows, 1);
    EXPECT_EQ(Get_general_param(QStringLiteral("last_topic_filter")), QStringLiteral("work"));

    // "*" lists all maps; the open list is replaced by a fresh one.
    world.dialogs->answerInput(QStringLiteral("*"));
    Find_map_by_title();
    EXPECT_EQ(first->unloads, 1);
    TestView* second = views.last(ViewKind::MapList);
    ASSERT_NE(second, first);
    // The star is not passed on as a search text; an empty text is what makes the list show all
    // maps.
    EXPECT_EQ(second->request_text, QString());
    EXPECT_EQ(GLB_request_text, QString());
    EXPECT_TRUE(GLB_map_list_open);
    // The lookup has to give the new list, not the one just unloaded.
    EXPECT_EQ(Single_view(ViewKind::MapList), second);
}

}  // namespace
