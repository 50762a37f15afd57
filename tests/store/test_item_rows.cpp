// Rows of the item table: map existence, placeholders, new items, titles and
// the references to a map.
#include <gtest/gtest.h>

#include "frame/item_commands.h"
#include "platform/services.h"
#include "store/item_rows.h"
#include "tests/frame/fake_views.h"
#include "tests/support/world.h"

using testsupport::ItemRow;
using testsupport::World;
using testviews::TestView;
using testviews::Views;

namespace {

// Each test loads its rows into an item store through open, calls the item functions, and then
// checks both their answers and the stored rows, which it reads back through count or the getters.
// open has to come first, since the calls work on the store behind GLB_db. Dialog answers are
// queued before the call that asks for them, and the recorded prompts and messages are read
// afterwards. CategoryFromLines builds on this fixture with one stored row and fake views, so that
// the map chooser and the opened map can be inspected too.
class ItemRows : public ::testing::Test {
protected:
    // The session goes into a member because it has to outlast this function: the test body works
    // on it after open returns.
    void open(const std::vector<ItemRow>& rows) {
        testviews::Fill_collections();
        session = testviews::Open_session(world.makeItemStore(QStringLiteral("items.zuk"), rows));
    }
    // The condition is pasted into the statement as it stands, so it can be any SQL expression,
    // even the bare 1 that counts the whole table. Values that need quoting can go through params
    // instead.
    qint64 count(const QString& where, const QVariantList& params = {}) {
        return GLB_db->scalar(QStringLiteral("select count(*) from repos where ") + where, params).toLongLong();
    }
    World world;
    // Declared after world and so destroyed before it: the session ends while the world that made
    // its store still exists.
    testviews::SessionGuard session;
};

TEST_F(ItemRows, MapHasItemsMatchesWholeCategoriesIgnoringCase) {
    // The rows are near misses of one another: "Homework" contains both elements of "Work, Home",
    // and "abc" would answer to a* and ?bc if those were taken as patterns.
    open({{.collection = "Agenda", .cat = "Work, Home", .title = "a"},
          {.collection = "Agenda", .cat = "Homework", .title = "b"},
          {.collection = "Agenda", .cat = "Plain", .title = "c"},
          {.collection = "Agenda", .cat = "abc", .title = "d"},
          {.collection = "Books", .cat = "Novels", .title = "e"}});
    // With exact set, the name's category is compared with the whole stored text, so "work, home"
    // matches the first row and "Work" does not. Without it, one whole element of the comma list
    // is enough.
    struct Case {
        const char* map;
        bool exact;
        bool expected;
    };
    const Case cases[] = {
        {"Money", true, true},  // a collection name exists without items
        {"Money", false, true},
        {"Nothing", false, false},
        {"Money: Cash", false, false},
        {"Agenda: Work", true, false},  // exact: the row's category is "Work, Home"
        {"Agenda: Work", false, true},
        {"agenda: HOME", false, true},
        {"Agenda: Homework", true, true},
        {"Agenda: Home", true, false},
        {"Agenda: work, home", true, true},
        {"Agenda: ork", false, false},   // part of an element is no match
        {"Agenda: a*", false, false},    // pattern characters are literal
        {"Agenda: ?bc", false, false},
        {"Agenda: plain", true, true},
        {"Books: Novels.Emma", true, true},  // the title part is ignored
    };
    for (const auto& c : cases) EXPECT_EQ(Map_has_items(QString::fromUtf8(c.map), c.exact), c.expected) << c.map << " " << c.exact;
    // Letter case is ignored in the title as well: "C" finds the row titled "c".
    EXPECT_TRUE(Item_exists(QStringLiteral("agenda: plain"), QStringLiteral("C")));
    // An item "d" does exist in Agenda, but under the category "abc", so the title alone is not
    // enough.
    EXPECT_FALSE(Item_exists(QStringLiteral("Agenda: Plain"), QStringLiteral("d")));
}

TEST_F(ItemRows, CreateMapWritesOnePlaceholder) {
    open({{.collection = "Agenda", .cat = "Work", .title = "a"}});
    // The blank before the colon is not stored: the row has the collection "Agenda" and the
    // category "New one". Its title "-" marks the placeholder, and that row alone makes the map
    // count as having items.
    Create_map(QStringLiteral("Agenda : New one"));
    EXPECT_EQ(count(QStringLiteral("collection='Agenda' and cat='New one' and item_title='-'")), 1);
    EXPECT_TRUE(Map_has_items(QStringLiteral("Agenda: New one"), true));

    world.dialogs->answerMessage(platform::Answer::Ok);
    // The existing map is found although the letter case differs, so the call ends in the message
    // and the category keeps its single row.
    Create_map(QStringLiteral("agenda: work"));
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Map already exists")});
    EXPECT_EQ(count(QStringLiteral("cat='Work'")), 1);
}

TEST_F(ItemRows, RemoveMapPlaceholders) {
    // "Only" holds nothing but placeholders, "Headed" has a heading row beside its placeholder,
    // and "Real" has an ordinary item beside its two.
    open({{.collection = "Agenda", .cat = "Only", .title = "-"},
          {.collection = "Agenda", .cat = "Only", .title = "-"},
          {.collection = "Agenda", .cat = "Headed", .title = "-"},
          {.collection = "Agenda", .cat = "Headed", .title = " _____ HEADED _____"},
          {.collection = "Agenda", .cat = "Real", .title = "-"},
          {.collection = "Agenda", .cat = "Real", .title = "-"},
          {.collection = "Agenda", .cat = "Real", .title = "an item"}});
    Views views;
    views.Register(ViewKind::TagMap);
    // A view has to be open here, or the empty log checked further down would prove nothing. The
    // log is cleared next so that opening this map does not count as a refresh.
    Open_tag_map(QStringLiteral("Books: Other"));
    testviews::Log().clear();

    EXPECT_FALSE(Remove_map_placeholders(QStringLiteral("Agenda: Only")));
    EXPECT_FALSE(Remove_map_placeholders(QStringLiteral("Agenda: Headed")));  // a lone heading row keeps them
    // All are still there: 2 of "Only", 1 of "Headed" and 2 of "Real". The two refused calls
    // deleted nothing.
    EXPECT_EQ(count(QStringLiteral("item_title='-'")), 5);

    // Removed, they are told to the caller, which refreshes the views: the
    // rows themselves refresh none.
    EXPECT_TRUE(Remove_map_placeholders(QStringLiteral("Agenda: Real")));
    EXPECT_EQ(count(QStringLiteral("cat='Real' and item_title='-'")), 0);
    // The one row left is "an item"; only the rows titled "-" went.
    EXPECT_EQ(count(QStringLiteral("cat='Real'")), 1);
    EXPECT_TRUE(testviews::Log().isEmpty());
    // The text keeps its letter case, so a heading in capitals, like the one stored above, needs a
    // name already in capitals. The leading blank is part of the title.
    EXPECT_EQ(Heading_text(QStringLiteral("x")), QStringLiteral(" _____ x _____"));
}

TEST_F(ItemRows, NewItemNrInsertsTheRealRow) {
    // 41 is the highest number in the store, so the next item gets 42.
    open({{.collection = "Agenda", .cat = "Work", .title = "a", .itemNr = 41}});
    std::unique_ptr<platform::Recordset> rs;
    // The call hands its recordset over through rs, standing on the row just inserted, so the
    // caller can go on to fill in further fields without looking the row up.
    const qint64 first = New_item_nr(rs, QStringLiteral("Agenda"), QStringLiteral("Work"), QStringLiteral("new"));
    EXPECT_EQ(first, 42);
    // This has to stop the test, because the lines below use rs and its current row.
    ASSERT_TRUE(rs && !rs->eof());
    EXPECT_EQ(rs->value(QStringLiteral("item_nr")).toLongLong(), 42);
    EXPECT_EQ(rs->text(QStringLiteral("item_title")), QStringLiteral("new"));
    rs->edit();
    rs->setValue(QStringLiteral("item_content"), QStringLiteral("body"));
    rs->update();
    EXPECT_EQ(Get_item_content(42), QStringLiteral("body"));

    // Numbers are never reused, and no placeholder "dummy" rows appear.
    GLB_db->execute(QStringLiteral("delete from repos where item_nr=42"));
    // With 42 deleted, the highest number left in the table is 41, and taking the maximum plus one
    // would give 42 again. The answer 43 shows that a number once given stays used even when its
    // row is gone.
    EXPECT_EQ(New_item_nr(rs), 43);
    EXPECT_EQ(count(QStringLiteral("collection='dummy' or cat='dummy' or item_title='dummy'")), 0);
}

TEST_F(ItemRows, ItemLookups) {
    // Items 5 and 7 share collection, category and title, to show which of them a lookup by name
    // gives.
    open({{.collection = "Agenda", .cat = "Work", .title = "Call Bob", .content = "ring", .itemNr = 5},
          {.collection = "Agenda", .cat = "Work", .title = "Empty", .itemNr = 6},
          {.collection = "Agenda", .cat = "Work", .title = "Call Bob", .itemNr = 7}});
    EXPECT_EQ(Get_item_title(5), QStringLiteral("Call Bob"));
    EXPECT_EQ(Get_item_title(99), QString());
    EXPECT_EQ(Get_item_content(5), QStringLiteral("ring"));
    // QString compares a null and an empty text as equal, so this check accepts either for an item
    // that has no content.
    EXPECT_EQ(Get_item_content(6), QString());
    // Two rows fit, and the lower number is the answer. Letter case is ignored in all three parts
    // of the name.
    EXPECT_EQ(Find_item_nr(QStringLiteral("agenda: work.call bob")), 5);
    // 0 stands for no such item.
    EXPECT_EQ(Find_item_nr(QStringLiteral("Agenda: Work.Nobody")), 0);
    EXPECT_EQ(Colcat_of_item(6), QStringLiteral("Agenda: Work"));
    EXPECT_EQ(Colcat_of_item(99), QString());
}

// An item without content and an item that is gone read alike through
// Get_item_content; the finders tell them apart, and give the category as
// stored, even one with a colon or a point that a map name would cut.
TEST_F(ItemRows, FindersTellAMissingItem) {
    open({{.collection = "Agenda", .cat = "Work", .title = "Call Bob", .content = "ring", .itemNr = 5},
          {.collection = "Agenda", .cat = "Work", .title = "Empty", .itemNr = 6},
          {.collection = "Books", .cat = "Vol. 2: Notes", .title = "Odd", .itemNr = 7}});
    // The text fields hold what the output variables must read after the calls. Item 6 is found,
    // so its empty content replaces the preset word, while item 99 is not found and leaves all
    // three as they were.
    struct Case {
        qint64 item_nr;
        bool found;
        QString content, collection, cat;
    };
    const Case cases[] = {
        {5, true, "ring", "Agenda", "Work"},
        {6, true, "", "Agenda", "Work"},
        {7, true, "", "Books", "Vol. 2: Notes"},
        {99, false, "unchanged", "unchanged", "unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item_nr);
        // Preset to a word that no row contains, so that a variable left alone can be told from
        // one overwritten with an empty text.
        QString content = QStringLiteral("unchanged");
        ItemPlace place{QStringLiteral("unchanged"), QStringLiteral("unchanged")};
        EXPECT_EQ(Find_item_content(c.item_nr, content), c.found);
        EXPECT_EQ(Find_item_place(c.item_nr, place), c.found);
        EXPECT_EQ(content, c.content);
        EXPECT_EQ(place.collection, c.collection);
        EXPECT_EQ(place.cat, c.cat);
    }
}

// Records whether the input box was shown with GLB_input_box_open set.
class WatchingDialogs : public testsupport::FakeDialogs {
public:
    // The flag has to be read in here, while the box counts as shown: it is down again once
    // Change_item_title has returned. The answer itself still comes from the queue of the base
    // class.
    QString input(const QString& prompt, const QString& title, const QString& defaultValue) override {
        input_box_open_seen = GLB_input_box_open;
        return FakeDialogs::input(prompt, title, defaultValue);
    }
    bool input_box_open_seen = false;
};

TEST_F(ItemRows, ChangeItemTitle) {
    open({{.collection = "Agenda", .cat = "Work", .title = "Old", .itemNr = 1},
          {.collection = "Agenda", .cat = "Empty", .title = "x", .itemNr = 2}});
    auto dialogs = std::make_shared<WatchingDialogs>();
    // From here on the services ask this object, so answers are queued on the local dialogs and no
    // longer on world.dialogs.
    platform::services().dialogs = dialogs;

    struct Case {
        const char* answer;
        const char* message;  // "" when none
        const char* stored;
    };
    // The cases run in this order against the same item 1. The first four leave the title "Old",
    // which each following case relies on; the last one stores "OLD" and so has to stay last.
    const Case cases[] = {
        {"", "", "Old"},  // Cancel
        {"Old", "The new title is equal to the present one.", "Old"},
        {"> Nowhere: map", "Invalid reference.", "Old"},
        {"> Agenda: Nothing", "Invalid reference.", "Old"},
        {"  OLD  ", "", "OLD"},  // a change of case is a change; the answer is trimmed
    };
    QString current = QStringLiteral("Old");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        dialogs->prompts.clear();
        dialogs->answerInput(QString::fromUtf8(c.answer));
        if (*c.message) dialogs->answerMessage(platform::Answer::Ok);
        QString result = QStringLiteral("unchanged");
        Change_item_title(current, 1, result);
        // More than one prompt is allowed, and only the first is checked. With none at all the
        // test stops here, before prompts[0] is read.
        ASSERT_GE(dialogs->prompts.size(), 1u);
        EXPECT_EQ(dialogs->prompts[0].title, QStringLiteral("Change item title"));
        EXPECT_EQ(dialogs->prompts[0].text, QStringLiteral("New title?"));
        EXPECT_EQ(dialogs->prompts[0].defaultValue, current);
        EXPECT_EQ(dialogs->messages(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        EXPECT_EQ(Get_item_title(1), QString::fromUtf8(c.stored));
        // The result is written only when a title was stored. Cancel and the refusals leave it
        // alone, and "  OLD  " comes back as the trimmed "OLD", not as it was typed.
        EXPECT_EQ(result, *c.message || !*c.answer ? QStringLiteral("unchanged") : QString::fromUtf8(c.stored));
        EXPECT_TRUE(dialogs->input_box_open_seen);
        // The flag must be down again on every way out: after Cancel, after a refusal and after a
        // stored title.
        EXPECT_FALSE(GLB_input_box_open);
    }

    // A valid reference is stored.
    QString result;
    dialogs->answerInput(QStringLiteral("> Agenda: Empty"));
    // "OLD" is what the last case above stored. The title passed in has to match the row, or the
    // call ends in the error checked below. The reference is valid because item 2 lies in the
    // category "Empty".
    Change_item_title(QStringLiteral("OLD"), 1, result);
    EXPECT_EQ(result, QStringLiteral("> Agenda: Empty"));

    // The row changed or vanished while the title was asked: nothing is stored.
    for (qint64 item : {qint64(2), qint64(99)}) {
        dialogs->prompts.clear();
        dialogs->answerInput(QStringLiteral("New"));
        dialogs->answerMessage(platform::Answer::Ok);
        result = QStringLiteral("unchanged");
        // Item 2 exists but is titled "x", not what is passed here, and item 99 does not exist.
        // Both end in the same error, and the result stays untouched.
        Change_item_title(QStringLiteral("what the user saw"), item, result);
        EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("Error 2000 11 03 10 00")});
        EXPECT_EQ(result, QStringLiteral("unchanged"));
    }
    EXPECT_EQ(Get_item_title(2), QStringLiteral("x"));
}

// The store starts with a single row, so a total of 1 later on means that nothing was added. Both
// kinds of view are registered up front, since the calls under test open them by themselves.
class CategoryFromLines : public ItemRows {
protected:
    void SetUp() override {
        open({{.collection = "Agenda", .cat = "Work", .title = "List", .itemNr = 1}});
        views.Register(ViewKind::MapChooser);
        views.Register(ViewKind::TagMap);
    }
    // Ordered by number, which rises with each new item, so the list also shows the order in which
    // the rows were written.
    QStringList titles(const QString& cat) {
        QStringList out;
        auto rs = GLB_db->openRecordset(QStringLiteral("select item_title from repos where cat=? order by item_nr"), {cat});
        for (; !rs->eof(); rs->moveNext()) out << rs->text(QStringLiteral("item_title"));
        return out;
    }
    // Destroyed before the members of the base class, so the fake views go before the session
    // does.
    Views views;
};

TEST_F(CategoryFromLines, MakesOneItemPerLineOrCommaPart) {
    TestView::chooser_answers().push_back(QStringLiteral("Books"));
    world.dialogs->answerInput(QStringLiteral("Reading"));
    // Mixes both line ends and every kind of part. "-- x" and "- y" lose their dashes, the blank
    // line and the two empty parts after z are dropped, and the 300 letters are cut to 255, which
    // makes seven titles.
    const QString content = QStringLiteral("  a\r\nb, c\r\n\r\n-- x\r\n- y\n  z  ,,\r\n") + QString(300, QLatin1Char('L'));
    QString collection, category;
    // The map name only tells the chooser where to start, and "List" is only the suggested
    // category name. The rows go to the places answered above, which come back in the last two
    // arguments.
    Create_category_from_lines(content, QStringLiteral("Agenda: Work"), QStringLiteral("List"), collection, category);

    TestView* chooser = views.last(ViewKind::MapChooser);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->chooser_mode, QStringLiteral("collection_only"));
    EXPECT_EQ(chooser->colcat, QStringLiteral("Agenda: Work"));
    ASSERT_EQ(world.dialogs->prompts.size(), 1u);
    EXPECT_EQ(world.dialogs->prompts[0].text, QStringLiteral("Name of category in collection \"Books\"?"));
    EXPECT_EQ(world.dialogs->prompts[0].title, QString());  // the program title
    EXPECT_EQ(world.dialogs->prompts[0].defaultValue, QStringLiteral("List"));

    EXPECT_EQ(collection, QStringLiteral("Books"));
    EXPECT_EQ(category, QStringLiteral("Reading"));
    EXPECT_EQ(titles(QStringLiteral("Reading")),
              (QStringList{"a", "b", "c", "x", "y", "z", QString(255, QLatin1Char('L'))}));
    EXPECT_NE(views.map(QStringLiteral("Books: Reading")), nullptr);
}

// A line cut at the title's 255 characters keeps whole characters: an emoji
// (two of them) that would straddle the end is left out, never half stored.
TEST_F(CategoryFromLines, ALongLineIsCutBetweenWholeCharacters) {
    TestView::chooser_answers().push_back(QStringLiteral("Books"));
    world.dialogs->answerInput(QStringLiteral("Reading"));
    const QString emoji = QStringLiteral("\U0001F600");
    const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    // The emoji takes positions 255 and 256, so the cut falls back to 254 characters.
    const QString straddling = QString(254, QLatin1Char('L')) + emoji + QStringLiteral("tail");
    // Here the emoji takes positions 254 and 255 and just fits; only "tail" is lost.
    const QString fitting = QString(253, QLatin1Char('M')) + emoji + QStringLiteral("tail");
    // 4 letters repeated 70 times make 280 characters. Each letter is a single character to
    // QString, so the cut falls at exactly 255.
    const QString rtl = hebrew.repeated(70);
    QString collection, category;
    Create_category_from_lines(straddling + QStringLiteral("\r\n") + fitting + QStringLiteral("\r\n") + rtl,
                               QStringLiteral("Agenda: Work"), QStringLiteral("List"), collection, category);
    EXPECT_EQ(titles(QStringLiteral("Reading")),
              (QStringList{QString(254, QLatin1Char('L')), QString(253, QLatin1Char('M')) + emoji, rtl.left(255)}));
}

TEST_F(CategoryFromLines, StopsWithoutAChoice) {
    QString collection = QStringLiteral("same"), category = QStringLiteral("same");
    TestView::chooser_answers().push_back(std::nullopt);  // Cancel
    Create_category_from_lines(QStringLiteral("a"), QStringLiteral("Agenda: Work"), QString(), collection, category);

    // This answer names a category and a title as well as a collection, so it is refused with a
    // message before any category name is asked for.
    TestView::chooser_answers().push_back(QStringLiteral("Agenda: Work.List"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Create_category_from_lines(QStringLiteral("a"), QStringLiteral("Agenda: Work"), QString(), collection, category);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Only collection should be selected.")});

    TestView::chooser_answers().push_back(QStringLiteral("Books"));
    // The collection is fine this time, but the empty answer to the category question stops the
    // call.
    world.dialogs->answerInput(QString());
    Create_category_from_lines(QStringLiteral("a"), QStringLiteral("Agenda: Work"), QString(), collection, category);

    EXPECT_EQ(collection, QStringLiteral("same"));
    EXPECT_EQ(category, QStringLiteral("same"));
    // The condition 1 holds for every row, so this is the whole table: still just the row from
    // SetUp after all three attempts.
    EXPECT_EQ(count(QStringLiteral("1")), 1);
    EXPECT_TRUE(views.of(ViewKind::TagMap).empty());
}

TEST(LinesOfContent, OneTitlePerLineOrCommaPart) {
    const QString emoji = QStringLiteral("\U0001F600");
    // Dashes are taken off only when a blank follows them, so "--x" and "-y" stay whole. Only one
    // such mark goes: "- - z" becomes "- z". Text made of blanks and commas alone gives no titles.
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("  a\r\nb, c\r\n\r\n-- x\r\n- y\n  z  ,,\r\n"), {"a", "b", "c", "x", "y", "z"}},
        {QStringLiteral("   \r\n , ,"), {}},
        {QStringLiteral("--x,-y,- - z"), {"--x", "-y", "- z"}},
        {QString(254, QLatin1Char('L')) + emoji, {QString(254, QLatin1Char('L'))}},
        {QString(253, QLatin1Char('M')) + emoji + QStringLiteral("tail"), {QString(253, QLatin1Char('M')) + emoji}},
    };
    // Only the first 40 characters go into the failure text, as some of the contents run to more
    // than 250.
    for (const auto& [content, titles] : cases) EXPECT_EQ(Lines_of_content(content), titles) << content.left(40).toStdString();
}

// The rows are written without a question or a window; an engine's refusal
// keeps the rows written before it and tells its text.
TEST_F(ItemRows, WriteCategoryFromLinesTellsWhatItWrote) {
    open({{.collection = "Books", .cat = "Reading", .title = "b", .itemNr = 1}});
    RowsOutcome done = Write_category_from_lines(QStringLiteral("a,b,c"), QStringLiteral("Books"), QStringLiteral("Reading"));
    EXPECT_FALSE(done.refused());
    EXPECT_EQ(done.rows, 3);
    // The "b" already stored does not stop a second one: 1 row before plus 3 written makes 4.
    EXPECT_EQ(count(QStringLiteral("cat='Reading'")), 4);

    // The trigger makes the engine itself refuse one title. The abort undoes only the failing
    // insert, so the rows written before it can stay.
    GLB_db->execute(QStringLiteral("create trigger no_bad before insert on repos when new.item_title='bad' "
                                   "begin select raise(abort, 'bad title'); end"));
    // "d" is written, "bad" is refused and "e" is not tried any more, although the trigger would
    // let it through. That leaves one row, both in the outcome and in the table.
    done = Write_category_from_lines(QStringLiteral("d\nbad\ne"), QStringLiteral("Books"), QStringLiteral("Later"));
    EXPECT_TRUE(done.refused());
    EXPECT_EQ(done.rows, 1);
    EXPECT_TRUE(done.refusal.contains(QStringLiteral("bad title"))) << done.refusal.toStdString();
    EXPECT_EQ(count(QStringLiteral("cat='Later'")), 1);
    EXPECT_TRUE(world.dialogs->prompts.empty());
    // An empty text means that the collection is accepted. Otherwise the answer is the same
    // sentence that Create_category_from_lines shows as a message.
    EXPECT_EQ(Lines_collection_refusal(QStringLiteral("Books")), QString());
    EXPECT_EQ(Lines_collection_refusal(QStringLiteral("Agenda: Work.List")), QStringLiteral("Only collection should be selected."));
}

TEST_F(ItemRows, FindReferencesToMapMatchesTheWholeName) {
    // "two" has its reference on a later line, in small letters and without a blank after the
    // colon. "three" only begins with the name searched for, "four" points to an item inside the
    // map, and "five" lacks the arrow.
    open({{.collection = "Books", .cat = "Notes", .title = "one", .content = "> Agenda: Work"},
          {.collection = "Books", .cat = "Notes", .title = "two", .content = "text\r\n> agenda:work\r\nmore"},
          {.collection = "Books", .cat = "Notes", .title = "three", .content = "> Agenda: Workshop"},
          {.collection = "Books", .cat = "Notes", .title = "four", .content = "> Agenda: Work.Call Bob"},
          {.collection = "Books", .cat = "Notes", .title = "five", .content = "Agenda: Work without arrow"},
          {.collection = "Books", .cat = "Notes", .title = "six", .content = "> Agenda: W?rk"},
          {.collection = "Money", .cat = "Bills", .title = "seven", .content = "> Agenda\r\n"}});
    EXPECT_EQ(Find_references_to_map(QStringLiteral("Agenda: Work")),
              QStringLiteral("Books: Notes.one\r\nBooks: Notes.two\r\nBooks: Notes.four\r\n"));
    // The question mark is taken literally, so the rows that refer to "Work" are not found.
    EXPECT_EQ(Find_references_to_map(QStringLiteral("Agenda: W?rk")), QStringLiteral("Books: Notes.six\r\n"));
    // A bare collection name finds only references to the collection itself, not those to a
    // category in it such as "> Agenda: Work".
    EXPECT_EQ(Find_references_to_map(QStringLiteral("Agenda")), QStringLiteral("Money: Bills.seven\r\n"));
    // No match gives an empty text, without a line end.
    EXPECT_EQ(Find_references_to_map(QStringLiteral("Agenda: Home")), QString());
    EXPECT_EQ(Find_references_to_map(QStringLiteral("Top map")), QString());
}

}  // namespace
