// The keys of a map and editing its tags: each key reaches its command,
// insert, rename and remove with their questions and messages, the Journal
// entry, and the positions written afterwards.
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QPlainTextEdit>

#include "frame/view_registry.h"
#include "startup/hooks.h"
#include "store/map_names.h"
#include "store/trace.h"
#include "store/utilities.h"
#include "tests/support/startup_hooks_double.h"
#include "tests/tagmap/tagmap_world.h"

using namespace tagmap_test;

namespace {

// Sends key presses to open tag maps and checks the dialogs shown, the rows and positions left in
// the store, and the tags the map then displays. A typical test fills the store with Open_store,
// opens a map by name, selects a tag, queues its dialog answers and only then presses the key,
// because the command consumes those answers while it runs. The helpers query the repos table
// directly, so an expectation can rest on what was written and not just on what the window shows.
// Tag numbers count from 1, while the title lists count from 0. Global flags and hooks changed by
// a test are put back within it.
class TagMapEditing : public TagMapTest {
protected:
    // Gives seq as text, so the zero padding is compared too: "001" and not 1. The title should be
    // unique in the test's rows, otherwise which row answers is left to the database.
    QString Seq_of(const QString& title) {
        return Scalar(QStringLiteral("select seq from repos where item_title=?"), {title}).toString();
    }
    // The condition is pasted into the statement as it stands, so it must be valid SQL; values
    // that are awkward to quote go through params and a "?". Passing "1" is a condition every row
    // meets and so counts the whole table.
    int Rows(const QString& where, const QVariantList& params = {}) {
        return Scalar(QStringLiteral("select count(*) from repos where ") + where, params).toInt();
    }
    // The click is delivered synchronously: the command has run, dialogs included, when this
    // returns. Answers must therefore be queued before the call, and results can be checked right
    // after it.
    void Key(f_tagmap* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(w->pan_pan, key, modifiers);
    }
};

}  // namespace

// Each command is stopped at its first prompt, so the table proves which command a key reaches
// without going through the command itself. A key wired to the wrong command shows up as a wrong
// kind or text.
TEST_F(TagMapEditing, EachKeyReachesItsCommand) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString kind;    // the first prompt the command shows
        QString text;
    };
    const std::vector<Case> cases = {
        {Qt::Key_F2, Qt::NoModifier, "input", "New title?"},
        {Qt::Key_F2, Qt::ControlModifier, "input", "New name of map?"},
        {Qt::Key_Insert, Qt::NoModifier, "input", "Title?"},
        {Qt::Key_Delete, Qt::NoModifier, "message", "Do you really want to remove item \"item 1\" from map \"Agenda: Work\"?"},
        {Qt::Key_Delete, Qt::ControlModifier, "message", "Do you really want to delete map \"Agenda: Work\"?"},
        {Qt::Key_F8, Qt::NoModifier, "message", "To insert reference to another tag map"},
        {Qt::Key_F8, Qt::ShiftModifier, "message", "To insert reference to another tag map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(c.key)).arg(int(c.modifiers)).toStdString());
        Open_store(Items("Agenda", "Work", 3));
        f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
        ASSERT_NE(w, nullptr);
        // Leaves just the prompts caused by the key, which the exact count of one below relies on.
        world.dialogs->prompts.clear();
        // The answer has to suit the prompt: a text for an input, Cancel for the F8 message, No
        // for the two deletion questions. The row count at the end of the case confirms that each
        // of them leaves the store alone.
        if (c.kind == "input") world.dialogs->answerInput(QString());
        else world.dialogs->answerMessage(c.kind == "message" && c.text.startsWith("To insert") ? platform::Answer::Cancel
                                                                                                : platform::Answer::No);
        Key(w, c.key, c.modifiers);
        ASSERT_EQ(world.dialogs->prompts.size(), 1u);
        EXPECT_EQ(world.dialogs->prompts[0].kind, c.kind);
        // Only the beginning is compared, as the table holds just the opening words of the F8
        // message.
        EXPECT_TRUE(world.dialogs->prompts[0].text.startsWith(c.text)) << world.dialogs->prompts[0].text.toStdString();
        EXPECT_EQ(Rows(QStringLiteral("1")), 3);  // nothing written
        // Called by hand so that the next case opens its store from a clean start. The test
        // framework calls it once more after the last case, so TearDown has to bear being run
        // twice.
        TearDown();
    }
}

TEST_F(TagMapEditing, F9ShowsAndHidesThePreviewAndF7Sorts) {
    // Only "b" has content, which gives it the "~" in its caption, and the titles are out of order
    // on purpose so that the sort has something to move.
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "b", .content = "bee", .seq = "001"},
                {.collection = "Agenda", .cat = "Work", .title = "A", .seq = "002"},
                {.collection = "Agenda", .cat = "Work", .title = "c", .seq = "003"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    Key(w, Qt::Key_F9);
    EXPECT_TRUE(w->fra_edit->isVisible());
    // No tag was selected, so the preview shows the tag that is current after opening: "b", first
    // by its seq 001.
    EXPECT_EQ(w->Edit_box->toPlainText(), QStringLiteral("bee"));
    // Two menu entries stand for the same preview state and have to be ticked together.
    EXPECT_TRUE(w->M_popup_view_edit_item_content->isChecked());
    EXPECT_TRUE(w->M_popup_view_edit_item_content2->isChecked());
    Key(w, Qt::Key_F9);
    EXPECT_FALSE(w->fra_edit->isVisible());
    EXPECT_FALSE(w->M_popup_view_edit_item_content->isChecked());

    // The sort compares the captions as shown: the content marker "~" of b counts.
    Key(w, Qt::Key_F7);
    EXPECT_EQ(Captions(w), (QStringList{"A", "c", "~b"}));
    // Sorting is also written to the store: "A" moves from 002 to 001 and "b" from 001 to 003, in
    // line with the captions above.
    EXPECT_EQ(Seq_of(QStringLiteral("A")), QStringLiteral("001"));
    EXPECT_EQ(Seq_of(QStringLiteral("b")), QStringLiteral("003"));
}

TEST_F(TagMapEditing, ControlAloneAndKeysDuringAnInsertDoNothing) {
    Open_store(Items("Agenda", "Work", 3));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    // The handler is called directly because it takes key by reference, and the value it leaves
    // there is what the test checks. A key that was swallowed comes back as 0.
    int key = 17, shift = 2;
    w->Form_KeyDown(key, shift);
    EXPECT_EQ(key, 17);  // neither used nor passed on
    // With the flag up, DEL must be swallowed without its question. No answer is queued for it, as
    // no dialog may appear.
    GLB_tag_insert_busy = true;
    key = 46, shift = 0;  // DEL
    w->Form_KeyDown(key, shift);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(world.dialogs->prompts.empty());
    // The flag is global and would outlive this test. The checks before it do not return on
    // failure, so this line is reached in either case.
    GLB_tag_insert_busy = false;
}

TEST_F(TagMapEditing, TopMapMenuEntriesAreDisabledAndItsTagsCannotChange) {
    Open_store(Items("Agenda", "Work", 1));
    f_tagmap* top = Open(kTopMapName);
    ASSERT_NE(top, nullptr);
    EXPECT_FALSE(top->m_change_topic_name->isEnabled());
    EXPECT_FALSE(top->m_delete_topic->isEnabled());
    EXPECT_FALSE(top->m_popup_add_item->isEnabled());
    // These three compare captions by length alone, blanks included: a lost or added character
    // fails, while other wording of the same length passes.
    EXPECT_EQ(top->m_popup_add_item->text().size(), 58);
    EXPECT_EQ(top->m_popup_remove_item->text().size(), 56);
    EXPECT_EQ(top->m_popup_change_item_title->text().size(), 30);
    // A disabled menu entry does not stop the key, so each command has to refuse by itself. One Ok
    // is queued per key, giving three equal messages for three keys.
    for (Qt::Key k : {Qt::Key_Insert, Qt::Key_F2, Qt::Key_Delete}) {
        world.dialogs->answerMessage(platform::Answer::Ok);
        Key(top, k);
    }
    EXPECT_EQ(world.dialogs->messages(),
              (QStringList{"Top map cannot be changed.", "Top map cannot be changed.", "Top map cannot be changed."}));
}

TEST_F(TagMapEditing, InsertPutsTheNewItemAfterTheCurrentTag) {
    Open_store(Items("Agenda", "Work", 3));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    w->Select_tag(1);
    // The blanks around the answer have to be trimmed: the title is looked up as "new one" below.
    world.dialogs->answerInput(QStringLiteral("  new one "));
    Key(w, Qt::Key_Insert);
    EXPECT_EQ(world.dialogs->prompts[0].title, QStringLiteral("Adding item to map \"Agenda: Work\""));
    EXPECT_EQ(Titles(w).mid(0, 4), (QStringList{"item 1", "new one", "item 2", "item 3"}));
    // The new item takes the place after tag 1, and those behind it move up by one: "new one" gets
    // 002, "item 2" follows it, and "item 3" goes from 003 to 004.
    EXPECT_EQ(Seq_of(QStringLiteral("new one")), QStringLiteral("002"));
    EXPECT_EQ(Seq_of(QStringLiteral("item 3")), QStringLiteral("004"));
    // A flag left up after the insertion would make the map ignore the following keys, such as the
    // second Insert below.
    EXPECT_FALSE(GLB_tag_insert_busy);

    // The same title again is refused.
    world.dialogs->answerInput(QStringLiteral("new one"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Key(w, Qt::Key_Insert);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Item already exists."));
    EXPECT_EQ(Rows(QStringLiteral("item_title='new one'")), 1);
}

TEST_F(TagMapEditing, InsertLaysTheMapOutOnceWithTheNewTagCurrent) {
    // The layout runs once for an insertion, on a map as full as a map opens
    // (the trace counts the layouts); the new tag is the current one, also
    // where the map's order puts it elsewhere than after the current tag.
    struct Case {
        QString map;
        std::vector<ItemRow> rows;
        int current;
        QString answer;
        // Counted from 1, like current.
        int new_index;
    };
    std::vector<ItemRow> numbers;
    // All three rows share seq 001, so their order cannot come from the positions. With tag 1
    // current, "25" would be tag 2 if it simply followed it; the map's own order puts it between
    // 20 and 30, as tag 3.
    for (int n : {10, 20, 30})
        numbers.push_back({.collection = "World chrono", .cat = "Years", .title = QString::number(n), .seq = "001"});
    const std::vector<Case> cases = {
        {"Agenda: Work", Items("Agenda", "Work", kMaxTagsWhileLoading), 100, "new one", 101},
        {"World chrono: Years", numbers, 1, "25", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map.toStdString());
        Open_store(c.rows);
        f_tagmap* w = Open(c.map);
        ASSERT_NE(w, nullptr);
        w->Select_tag(c.current);
        // Tracing starts after the map is open and with the old file removed, so the layouts done
        // by opening are not counted. It is switched off again before the file is read.
        GLB_trace = true;
        QFile::remove(Trace_file_path());
        world.dialogs->answerInput(c.answer);
        Key(w, Qt::Key_Insert);
        GLB_trace = false;
        QFile trace(Trace_file_path());
        ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
        // The map's name is part of the searched text, so a layout of another map would not count.
        EXPECT_EQ(QString::fromUtf8(trace.readAll()).count(QStringLiteral("Build_panels entry ") + c.map), 1);
        EXPECT_EQ(Titles(w).at(c.new_index - 1), c.answer);
        // The highlight and the current item are checked separately: exactly one tag may be
        // highlighted, and the item number must belong to the new title, so a highlight on the
        // right tag with a stale current item still fails.
        EXPECT_EQ(Highlighted(w), QList<int>{c.new_index});
        EXPECT_EQ(Current_item(w), Item_nr_of(c.answer));
        // Closes this case's map before the next case opens another store.
        Unload_all_tag_maps();
    }
}

TEST_F(TagMapEditing, InsertIntoAnEmptyMapReplacesItsPlaceholder) {
    // A category without items is held in the store by a single row titled "-".
    Open_store({{.collection = "Agenda", .cat = "Empty", .title = "-"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Empty"));
    ASSERT_NE(w, nullptr);
    world.dialogs->answerInput(QStringLiteral("first"));
    Key(w, Qt::Key_Insert);
    // Still one row: the first real item takes the place of the "-" row and does not join it.
    EXPECT_EQ(Rows(QStringLiteral("cat='Empty'")), 1);
    EXPECT_EQ(Titles(w).first(), QStringLiteral("first"));
}

TEST_F(TagMapEditing, JournalEntryIsTitledWithTheTime) {
    Open_store({{.collection = "Journal", .cat = "Days", .title = "01/02/26 08:00:00"}});
    f_tagmap* w = Open(QStringLiteral("Journal: Days"));
    ASSERT_NE(w, nullptr);
    world.dialogs->answerInput(QStringLiteral("went out"));
    Key(w, Qt::Key_Insert);
    // In the Journal the prompt asks for the event, and the answer becomes the content of the
    // item; the title is made from the clock. The lookup below therefore goes by content, and its
    // constant result depends on the test world holding the time still.
    EXPECT_EQ(world.dialogs->prompts[0].text, QStringLiteral("Event description?"));
    EXPECT_EQ(Scalar(QStringLiteral("select item_title from repos where item_content='went out'")).toString(),
              QStringLiteral("01/03/26 09:00:00"));
}

TEST_F(TagMapEditing, NewCategoryGoesAfterTheCurrentTagWithAPlaceholder) {
    Open_store({{.collection = "Agenda", .cat = "Home", .title = "a"}, {.collection = "Agenda", .cat = "Work", .title = "b"}});
    f_tagmap* w = Open(QStringLiteral("Agenda"));
    ASSERT_NE(w, nullptr);
    w->Select_tag(1);
    world.dialogs->answerInput(QStringLiteral("work"));  // exists, ignoring case
    world.dialogs->answerMessage(platform::Answer::Ok);
    Key(w, Qt::Key_Insert);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Category already exists."));

    // With "Home" current, "Garden" becomes second and "Work" moves from second to third, on the
    // map as well as in cat_seq, to which this test had added no rows itself.
    world.dialogs->answerInput(QStringLiteral("Garden"));
    Key(w, Qt::Key_Insert);
    EXPECT_EQ(Titles(w).mid(0, 3), (QStringList{"Home", "Garden", "Work"}));
    // A new category has no items yet, so it is stored with the "-" row as its only one.
    EXPECT_EQ(Scalar(QStringLiteral("select item_title from repos where cat='Garden'")).toString(), QStringLiteral("-"));
    EXPECT_EQ(Scalar(QStringLiteral("select seq from cat_seq where cat='Garden'")).toInt(), 2);
    EXPECT_EQ(Scalar(QStringLiteral("select seq from cat_seq where cat='Work'")).toInt(), 3);
}

TEST_F(TagMapEditing, RenameTagChecksItsTitle) {
    Open_store(Items("Agenda", "Work", 2));
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    w->Select_tag(1);
    world.dialogs->answerInput(QStringLiteral("item 1"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Key(w, Qt::Key_F2);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("The new title is equal to the present one."));

    // A change of case alone counts as a new title: the check for an equal title distinguishes
    // case, unlike the one for an existing category.
    world.dialogs->answerInput(QStringLiteral("ITEM 1"));
    Key(w, Qt::Key_F2);
    EXPECT_EQ(Rows(QStringLiteral("item_title='ITEM 1'")), 1);
    EXPECT_EQ(w->pan[1]->text(), QStringLiteral("ITEM 1"));

    // A title starting with ">" is read as a reference to another map, and no map of this name is
    // in the store.
    world.dialogs->answerInput(QStringLiteral("> Nowhere: Thing"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Key(w, Qt::Key_F2);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Invalid reference."));

    // Renamed elsewhere meanwhile: nothing changes.
    Sql(QStringLiteral("update repos set item_title='other' where item_title='ITEM 1'"));
    world.dialogs->answerInput(QStringLiteral("mine"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Key(w, Qt::Key_F2);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Error 2000 09 12 12 25"));
    EXPECT_EQ(Rows(QStringLiteral("item_title='mine'")), 0);
}

TEST_F(TagMapEditing, ATitleLongerThanTheTitleFieldIsRefusedAndNothingIsWritten) {
    // The title field holds 255 characters, as the table and the editor say.
    const QString longest(255, QLatin1Char('t'));
    struct Case {
        const char* name;
        Qt::Key key;
        QString answer;
        bool written;
    };
    // The cases sit on both sides of the limit. The last one has 85 letters of one UTF-16 unit and
    // 85 emoji of two, 85 + 170 = 255 units, which is exactly the limit for a QString; in UTF-8 it
    // takes 510 bytes, so a limit counted in bytes would wrongly refuse it.
    const std::vector<Case> cases = {
        {"insert of 256 characters", Qt::Key_Insert, QString(256, QLatin1Char('n')), false},
        {"rename to 10,000 characters", Qt::Key_F2, QString(10000, QLatin1Char('r')), false},
        {"insert of 255 characters", Qt::Key_Insert, longest, true},
        {"rename to 255 right-to-left letters and emoji", Qt::Key_F2,
         QString(85, QChar(0x05D0)) + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(85), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open_store(Items("Agenda", "Work", 2));
        f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
        ASSERT_NE(w, nullptr);
        w->Select_tag(1);
        world.dialogs->answerInput(c.answer);
        // An Ok is queued only where a refusal is due; an accepted title must not bring up a
        // message at all.
        if (!c.written) world.dialogs->answerMessage(platform::Answer::Ok);
        // Taken just before the key, so that the checks below see only the messages this key adds.
        const int shown = world.dialogs->messages().size();
        Key(w, c.key);
        EXPECT_EQ(Rows(QStringLiteral("item_title=?"), {c.answer}), c.written ? 1 : 0);
        // The check above finds only the exact title; this one also catches an overlong title
        // stored in some altered form.
        EXPECT_EQ(Rows(QStringLiteral("length(item_title) > 255")), 0);
        if (c.written) {
            EXPECT_EQ(world.dialogs->messages().size(), shown);
        } else {
            ASSERT_EQ(world.dialogs->messages().size(), shown + 1);
            EXPECT_TRUE(world.dialogs->messages().last().contains(QStringLiteral("3163")));
            // The map shows what it showed.
            EXPECT_EQ(Titles(w), (QStringList{"item 1", "item 2"}));
        }
        TearDown();
    }
}

TEST_F(TagMapEditing, RenamingACategoryMovesItsRowsAndItsOpenMapFollows) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "a"},
                {.collection = "Agenda", .cat = "Work", .title = "b"},
                {.collection = "Agenda", .cat = "Home", .title = "c"}});
    // Gives the category a stored position, so that the test can see cat_seq renamed along with
    // the rows of repos.
    Sql(QStringLiteral("insert into cat_seq (collection, cat, seq) values ('Agenda', 'Work', 1)"));
    f_tagmap* work = Open(QStringLiteral("Agenda: Work"));
    f_tagmap* w = Open(QStringLiteral("Agenda"));
    ASSERT_NE(w, nullptr);
    // Turns the list index, counted from 0, into a tag number, counted from 1.
    w->Select_tag(static_cast<int>(Titles(w).indexOf(QStringLiteral("Work"))) + 1);
    // "Home" already has an item of its own. Accepting the name would merge the two categories, so
    // it is refused.
    world.dialogs->answerInput(QStringLiteral("Home"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Key(w, Qt::Key_F2);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("A map with this name already exists."));

    world.dialogs->answerInput(QStringLiteral("Job"));
    Key(w, Qt::Key_F2);
    EXPECT_EQ(Rows(QStringLiteral("cat='Job'")), 2);
    // Needs no condition, since the test put a single row into cat_seq.
    EXPECT_EQ(Scalar(QStringLiteral("select cat from cat_seq")).toString(), QStringLiteral("Job"));
    // The open map follows: it stores its place under its new name.
    EXPECT_NE(Param(QStringLiteral("Agenda: Job"), QStringLiteral("#width")), QStringLiteral("<none>"));
    // The window opened as "Agenda: Work" is still the same object; it changes its title and is
    // not replaced.
    EXPECT_EQ(work->windowTitle(), QStringLiteral("Job"));
    // The old name is held in a global only for the duration of the rename and must be gone
    // afterwards.
    EXPECT_TRUE(GLB_renamed_from.isEmpty());
}

TEST_F(TagMapEditing, RemoveTagAsksAndAFillerCannotGo) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "a", .seq = "001"},
                {.collection = "Agenda", .cat = "Only", .title = "-"},
                {.collection = "Agenda", .cat = "Work,Home", .title = "shared", .seq = "002"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    w->Select_tag(1);
    world.dialogs->answerMessage(platform::Answer::Yes);
    Key(w, Qt::Key_Delete);
    EXPECT_EQ(Rows(QStringLiteral("item_title='a'")), 0);

    f_tagmap* only = Open(QStringLiteral("Agenda: Only"));
    ASSERT_NE(only, nullptr);
    // Only the Ok for the refusal is queued, as a Yes or No question must not come first.
    world.dialogs->answerMessage(platform::Answer::Ok);
    Key(only, Qt::Key_Delete);  // no question for a filler
    EXPECT_EQ(world.dialogs->messages().last(),
              QStringLiteral("The item is a filler and cannot be removed in the present topic layout"));
    EXPECT_EQ(Rows(QStringLiteral("cat='Only'")), 1);  // a new placeholder
    // Closes the map of the category that is deleted next from its collection map.
    only->m_exit_Click();

    // A category of a collection map: its rows go, those listing it among others stay.
    f_tagmap* agenda = Open(QStringLiteral("Agenda"));
    const int only_tag = static_cast<int>(Titles(agenda).indexOf(QStringLiteral("Only"))) + 1;
    agenda->Select_tag(only_tag);
    world.dialogs->answerMessage(platform::Answer::Yes);
    Key(agenda, Qt::Key_Delete);
    // The last prompt is taken because those of the earlier deletions may still be in the list.
    EXPECT_EQ(world.dialogs->prompts.back().text,
              QStringLiteral("Do you really want to remove category \"Only\" and all its items from map \"Agenda\"?"));
    EXPECT_EQ(Rows(QStringLiteral("cat='Only'")), 0);
    EXPECT_EQ(Rows(QStringLiteral("cat='Work,Home'")), 1);
}

TEST_F(TagMapEditing, HelpAutoSizeAndEditorKeys) {
    Open_store(Items("Agenda", "Work", 2));
    int topic = 0;
    testsupport::StartupHooksDouble& hooks = testsupport::Startup_hooks_double();
    // The hook writes to a local variable through a reference, so it has to be cleared before the
    // test ends.
    hooks.on_show_help_topic = [&](int t) { topic = t; };
    f_tagmap* agenda = Open(QStringLiteral("Agenda"));
    ASSERT_NE(agenda, nullptr);
    Key(agenda, Qt::Key_F1);
    EXPECT_EQ(topic, 53);
    // The starting state is read and not assumed; the test holds for either default because it
    // checks only that F5 flips it.
    const bool auto_size = agenda->m_auto_size->isChecked();
    Key(agenda, Qt::Key_F5);
    EXPECT_EQ(agenda->m_auto_size->isChecked(), !auto_size);
    // The setting is stored as "-1" for on and "0" for off. If it was on at the start, F5 turned
    // it off, so "0" is expected.
    EXPECT_EQ(Param(QStringLiteral("Agenda"), QStringLiteral("#auto_size")),
              auto_size ? QStringLiteral("0") : QStringLiteral("-1"));
    // The tags of a collection map are categories and have no content to edit, so F10 leads to a
    // message here.
    world.dialogs->answerMessage(platform::Answer::Ok);
    Key(agenda, Qt::Key_F10);
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{"The content of this item cannot be edited (the item is a pointer to a category)."});
    hooks.on_show_help_topic = nullptr;
}

TEST_F(TagMapEditing, CategoriesWithAPointAreAddedAndRenamedAsTyped) {
    // On a collection map "Dr. Smith" is a category of its own, not the map
    // "Agenda: Dr" that the name would read as; the open map of a category
    // renamed so closes, since no map name carries the new name.
    Open_store({{.collection = "Agenda", .cat = "Dr", .title = "a"}, {.collection = "Agenda", .cat = "Doctor", .title = "b"}});
    f_tagmap* doctor = Open(QStringLiteral("Agenda: Doctor"));
    f_tagmap* w = Open(QStringLiteral("Agenda"));
    ASSERT_TRUE(doctor && w);
    // Looks the tag up afresh at each call, since insertions and renames shift the numbers. A
    // missing title gives -1 + 1 = 0, which is no tag.
    auto tag = [w](const char* title) { return Titles(w).indexOf(QString::fromUtf8(title)) + 1; };
    w->Select_tag(tag("Dr"));
    world.dialogs->answerInput(QStringLiteral("Dr. Smith"));
    Key(w, Qt::Key_Insert);
    // "Agenda: Dr" exists, so reading the new name up to its point would have led to a refusal. No
    // message and a row under the full name show that it was taken whole.
    EXPECT_EQ(world.dialogs->messages(), QStringList{});
    EXPECT_EQ(Rows(QStringLiteral("cat='Dr. Smith' and item_title='-'")), 1);
    EXPECT_EQ(Rows(QStringLiteral("cat='Dr'")), 1);

    w->Select_tag(tag("Doctor"));
    world.dialogs->answerInput(QStringLiteral("Dr. Who"));
    Key(w, Qt::Key_F2);
    // Runs the pending deleteLater calls, which would otherwise wait for the event loop. Without
    // this a closed window could still exist when the open maps are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(world.dialogs->messages(), QStringList{});
    EXPECT_EQ(Rows(QStringLiteral("cat='Dr. Who' and item_title='b'")), 1);
    EXPECT_EQ(Rows(QStringLiteral("cat='Doctor'")), 0);
    // The existing "Dr" keeps its row, so the rename did not run into it either.
    EXPECT_EQ(Rows(QStringLiteral("cat='Dr'")), 1);
    // Only the collection map is left; the one opened for "Doctor" has closed.
    EXPECT_EQ(Count_open_tag_maps(), 1);
    // The renamed category keeps the first place that "Doctor" had, and "Dr. Smith" stands after
    // "Dr", the tag that was current when it was added.
    EXPECT_EQ(Titles(w).mid(0, 3), (QStringList{"Dr. Who", "Dr", "Dr. Smith"}));

    // The same name again is refused, as for any category.
    w->Select_tag(tag("Dr"));
    world.dialogs->answerInput(QStringLiteral("Dr. Who"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Key(w, Qt::Key_F2);
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("A map with this name already exists."));
}

namespace {
// Pointer changes in the order they happen: true for the hourglass, false for the normal pointer.
// It lives outside the test because the handler that fills it captures nothing.
std::vector<bool> pointer_changes;
// A table window as the refresh meets it: its re-query shows the hourglass
// while it runs and the normal pointer when it ends.
class RequeryingTable : public View {
public:
    ViewKind kind() const override { return ViewKind::Table; }
    void Load() override {}
    void Unload() override {}
    // Refresh is the one action this window offers, so it takes part in the reload after an
    // insertion.
    bool performs(ViewAction a) const override { return a == ViewAction::Refresh; }
    // The object lives just for this call, so the hourglass goes on and off again within it.
    // Inside an outer hourglass its end must not bring the normal pointer back, which is what the
    // test below looks for.
    void run_action(ViewAction) override { const Busy_pointer busy; }
};
}  // namespace

// An item inserted with a table open beside the map: the map lays itself out
// and every other window reloads under one hourglass.
TEST_F(TagMapEditing, InsertKeepsTheHourglassUntilEveryWindowHasReloaded) {
    Open_store(Items("Agenda", "Work", 3));
    RequeryingTable table;
    // The window is registered in two parallel arrays, the pointer and the loaded flag. Both are
    // reset after the key, since table is a local object and must not stay registered once it is
    // gone.
    GLB_table_forms[1] = &table;
    GLB_table_loaded[1] = true;
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    // Installed only after the map is open, so that the pointer changes of opening are not
    // recorded. The earlier handler is kept and put back right after the key.
    const auto previous = platform::setBusyCursorHandler([](bool on) { pointer_changes.push_back(on); });
    pointer_changes.clear();
    world.dialogs->answerInput(QStringLiteral("new one"));
    Key(w, Qt::Key_Insert);
    platform::setBusyCursorHandler(previous);
    GLB_table_loaded[1] = false;
    GLB_table_forms[1] = nullptr;
    EXPECT_EQ(Rows(QStringLiteral("item_title='new one'")), 1);
    // Counting starts at the first hourglass, so a false before it does no harm. From there "on,
    // off" passes with one false at the end, while "on, off, on, off" has two and fails.
    const auto first_on = std::find(pointer_changes.begin(), pointer_changes.end(), true);
    ASSERT_NE(first_on, pointer_changes.end());
    EXPECT_EQ(std::count(first_on, pointer_changes.end(), false), 1) << "the pointer went back to normal in between";
    EXPECT_FALSE(pointer_changes.back());
}
