// The tips window: stepping through the tips with wrap-around, the edition's
// filter and name, the help topic of a tip, the start-up choice, and the
// tips database made at build time.
#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "frame/view_registry.h"
#include "platform/db.h"
#include "platform/forms.h"
#include "platform/paths.h"
#include "shell/help_window.h"
#include "shell/tips.h"
#include "store/globals.h"
#include "store/session.h"
#include "tests/frame/fake_views.h"
#include "tests/support/world.h"

using testsupport::World;

namespace {

// The tests' brace lists fill the fields in this order, and makeTips binds them in the same order
// to the four unnamed places of its insert, so a new field must be added in step with the table.
struct Tip {
    int nr;
    QString title;
    QString content;
    QVariant help;  // null: none
};

// The expected distances of the layout test are in twips, while Qt reports whole pixels, so
// measured values pass through here before they are compared.
double twips(int pixels) { return platform::pixelsToTwips(pixels); }

// The members' order matters: session is declared after world and therefore destroyed first, while
// the world whose item store it opened still exists.
class Tips : public ::testing::Test {
protected:
    void SetUp() override {
        session = testviews::Open_session(world.makeItemStore(QStringLiteral("items.zuk")));
    }
    // Runs before the members are destroyed, so no tips window outlives the session and the world.
    // It also runs after tests that have already closed the window themselves.
    void TearDown() override { Unload_single_view(ViewKind::Tip); }

    // Writes lang.db into the program folder.
    void makeTips(const std::vector<Tip>& tips) {
        const QString path = Tips_database_path();
        // Removing the former file lets a test call makeTips again with other rows; the create
        // statement below would fail on a table that is already there. Tests that call it twice
        // unload the window in between.
        QFile::remove(path);
        platform::Database::createItemStore(path);
        auto db = platform::Database::open(path);
        db->execute(QStringLiteral("create table tips (tip_nr integer primary key, tip_title text, tip_content text, help_nr integer)"));
        for (const Tip& t : tips)
            db->execute(QStringLiteral("insert into tips values (?, ?, ?, ?)"), {t.nr, t.title, t.content, t.help});
        // Closed before the window is shown, so the program opens a file that no connection of the
        // test still holds.
        db->close();
    }
    // The number is part of both texts, so a shown title tells which row was picked: {3, 5} gives
    // "Title 3" and "Title 5". The help number stays null.
    std::vector<Tip> plainTips(std::initializer_list<int> numbers) {
        std::vector<Tip> out;
        for (int n : numbers) out.push_back({n, QStringLiteral("Title %1").arg(n), QStringLiteral("Text %1").arg(n), {}});
        return out;
    }
    // The pointer is good until the window closes. After a close or an unload a test must call
    // this again, as the next window is a new object.
    f_tip* open() {
        Show_tips_window();
        return Tips_window();
    }
    // Reads the setting back as stored text; the window writes it at each step, and the next start
    // counts on from it.
    QString lastTip() { return Parametro_da_registro(QStringLiteral("last_tip_nr")); }

    World world;
    testviews::SessionGuard session;
};

TEST_F(Tips, EachStartContinuesAfterTheLastTipSeen) {
    makeTips(plainTips({1, 2, 3}));
    f_tip* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->window()->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tip of the day"));
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("Title 1"));
    EXPECT_EQ(w->t_tip_content->toPlainText(), QStringLiteral("Text 1"));
    // The number is already stored while the tip is on show, not first when the window closes.
    EXPECT_EQ(lastTip(), QStringLiteral("1"));

    QTest::mouseClick(w->b_next, Qt::LeftButton);
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("Title 2"));
    EXPECT_EQ(lastTip(), QStringLiteral("2"));
    QTest::mouseClick(w->b_close, Qt::LeftButton);
    // The window may go away only once events are processed, so the test waits up to two seconds.
    // Opening again at once could meet the old window.
    EXPECT_TRUE(QTest::qWaitFor([] { return Tips_window() == nullptr; }, 2000));

    // The stored number is 2, so the new window starts at 3.
    EXPECT_EQ(open()->lab_tip_title->text(), QStringLiteral("Title 3"));
    QTest::mouseClick(Tips_window()->b_next, Qt::LeftButton);  // after the highest: the lowest
    EXPECT_EQ(Tips_window()->lab_tip_title->text(), QStringLiteral("Title 1"));
    QTest::mouseClick(Tips_window()->b_previous, Qt::LeftButton);  // before the lowest: the highest
    EXPECT_EQ(Tips_window()->lab_tip_title->text(), QStringLiteral("Title 3"));
    EXPECT_EQ(lastTip(), QStringLiteral("3"));
}

TEST_F(Tips, NumbersWithGapsAndAFirstStartAboveOne) {
    makeTips(plainTips({3, 5, 8}));
    // Text that is no number counts as 0, and the first step then looks for 0 + 1 = 1.
    Scrivi_parametro_in_registro(QStringLiteral("last_tip_nr"), QStringLiteral("not a number"));
    f_tip* w = open();
    // Number 1 is below the lowest: the step wraps to the highest.
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("Title 8"));
    // Nothing lies above 8, so the step goes to the lowest, 3; the one after lands on 5, because a
    // step looks for the next number that exists and does not just add one.
    QTest::mouseClick(w->b_next, Qt::LeftButton);
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("Title 3"));
    QTest::mouseClick(w->b_next, Qt::LeftButton);
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("Title 5"));
    QTest::mouseClick(w->b_previous, Qt::LeftButton);
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("Title 3"));
}

TEST_F(Tips, ALastTipNumberOrATipNumberAtTheEdgeOfTheRange) {
    // A damaged setting beyond any tip number reads as no number: the first start.
    makeTips(plainTips({1, 2}));
    // 1e19 is readable as a floating-point number but lies above the largest signed 64-bit
    // integer, about 9.2e18, so it must be refused before any conversion to an integer.
    Scrivi_parametro_in_registro(QStringLiteral("last_tip_nr"), QStringLiteral("1e19"));
    EXPECT_EQ(open()->lab_tip_title->text(), QStringLiteral("Title 1"));
    Unload_single_view(ViewKind::Tip);

    // The highest number a tip can have: the next step wraps instead of overflowing.
    makeTips(plainTips({1, 2147483647}));
    // The start looks for 2147483646 + 1, which is the largest signed 32-bit value; adding one
    // more at the next click would overflow such an integer.
    Scrivi_parametro_in_registro(QStringLiteral("last_tip_nr"), QStringLiteral("2147483646"));
    f_tip* w = open();
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("Title 2147483647"));
    QTest::mouseClick(w->b_next, Qt::LeftButton);
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("Title 1"));
}

TEST_F(Tips, TheInformationManagerSkipsSomeTipsAndNamesItself) {
    // Titles 2 to 4 each hold one of the filter's phrases, in differing letter case, so only 1 and
    // 5 remain in this edition, and stepping goes straight between them.
    const std::vector<Tip> tips = {
        {1, "ZUK maps", "Use ZUK, not Zuk or zuk.", {}},
        {2, "The IMAGE VIEWER", "pictures", {}},
        {3, "How to Improve", "better", {}},
        {4, "Mind Management basics", "mind", {}},
        {5, "Last", "end", {}},
    };
    makeTips(tips);
    f_tip* w = open();
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("Bruvo maps"));
    // Only the spelling in capitals is replaced by the edition's name; the other two spellings in
    // the same sentence stay as they are.
    EXPECT_EQ(w->t_tip_content->toPlainText(), QStringLiteral("Use Bruvo, not Zuk or zuk."));
    // This edition shows no count, so the label stays empty instead of giving a total that
    // includes the skipped tips.
    EXPECT_EQ(w->lab_tip_n_of_m->text(), QString());
    QTest::mouseClick(w->b_next, Qt::LeftButton);
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("Last"));
    QTest::mouseClick(w->b_previous, Qt::LeftButton);
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("Bruvo maps"));
    Unload_single_view(ViewKind::Tip);

    // A start on a skipped tip at the end of the numbering shows nothing new.
    makeTips({{1, "First", "a", {}}, {2, "image viewer at last", "b", {}}});
    // The start goes to 1 + 1 = 2, which is filtered out, and no higher tip is left to move on to.
    // The number still becomes 2 while the title stays empty.
    Scrivi_parametro_in_registro(QStringLiteral("last_tip_nr"), QStringLiteral("1"));
    w = open();
    EXPECT_EQ(w->lab_tip_title->text(), QString());
    EXPECT_EQ(w->Current_tip_nr(), 2);
    QTest::mouseClick(w->b_next, Qt::LeftButton);  // goes on from there and wraps
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("First"));
    Unload_single_view(ViewKind::Tip);

    // The organizer edition shows every tip as it stands, with the count.
    makeTips(tips);
    // Set while no tips window is open, so the next one is built with the flag in force.
    GLB_organizer_edition = true;
    Scrivi_parametro_in_registro(QStringLiteral("last_tip_nr"), QStringLiteral("0"));
    w = open();
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("ZUK maps"));
    // The total of 5 includes the three tips that the other edition leaves out.
    EXPECT_EQ(w->lab_tip_n_of_m->text(), QStringLiteral("Tip 1 of 5"));
    QTest::mouseClick(w->b_next, Qt::LeftButton);
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("The IMAGE VIEWER"));
    EXPECT_EQ(w->lab_tip_n_of_m->text(), QStringLiteral("Tip 2 of 5"));
}

TEST_F(Tips, TheHelpTopicOfATip) {
    // The help numbers are null, zero, negative and positive. Only a number from 1 up names a
    // topic, so the button is enabled for tip 4 alone.
    makeTips({{1, "a", "x", {}}, {2, "b", "x", 0}, {3, "c", "x", -3}, {4, "d", "x", 53}});
    f_tip* w = open();
    // Each pass checks one tip and then moves on, so the three passes cover tips 1 to 3 and the
    // last click leaves the window on tip 4.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(w->b_help_topic->isEnabled()) << w->Current_tip_nr();
        QTest::mouseClick(w->b_next, Qt::LeftButton);
    }
    ASSERT_EQ(w->Current_tip_nr(), 4);
    EXPECT_TRUE(w->b_help_topic->isEnabled());
    QTest::mouseClick(w->b_help_topic, Qt::LeftButton);
    ASSERT_NE(Current_help_window(), nullptr);
    // The page name is built from the tip's help number, here 53.
    EXPECT_EQ(Current_help_window()->Current_page(), QStringLiteral("topic-53.html"));
}

TEST_F(Tips, TheStartUpChoiceIsStoredWhenTheWindowCloses) {
    makeTips(plainTips({1, 2}));
    // Stored as "N" first, so the tick seen below cannot come from the setting, and the "Y" after
    // closing must have been written by the window.
    Set_general_param(QStringLiteral("show_tips_on_startup"), QStringLiteral("N"));
    f_tip* w = open();
    EXPECT_TRUE(w->c_show_on_startup->isChecked());  // ticked whenever the window opens
    // Escape closes the window as the close button does, with the box still ticked, so the choice
    // is stored on this path too.
    QTest::keyClick(w->b_next, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return Tips_window() == nullptr; }, 2000));
    EXPECT_EQ(Get_general_param(QStringLiteral("show_tips_on_startup")), QStringLiteral("Y"));

    w = open();
    w->c_show_on_startup->setChecked(false);
    w->window()->close();  // the close box
    EXPECT_TRUE(QTest::qWaitFor([] { return Tips_window() == nullptr; }, 2000));
    EXPECT_EQ(Get_general_param(QStringLiteral("show_tips_on_startup")), QStringLiteral("N"));
    // The table of single views must forget the window as well; otherwise a later request could be
    // given a view that is gone.
    EXPECT_EQ(Single_view(ViewKind::Tip), nullptr);
}

TEST_F(Tips, KeysAndTheUnchangeableText) {
    makeTips(plainTips({1, 2, 3}));
    f_tip* w = open();
    // The keys go straight to the text field, so an unchanged text shows that the field itself
    // refuses both typing and deleting.
    QTest::keyClicks(w->t_tip_content, QStringLiteral("typed"));
    QTest::keyClick(w->t_tip_content, Qt::Key_Backspace);
    EXPECT_EQ(w->t_tip_content->toPlainText(), QStringLiteral("Text 1"));
    QTest::keyClick(w->t_tip_content, Qt::Key_Return);  // Enter: the default button, next tip
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("Title 2"));
    // Return presses the default button unless another button has the focus, so the focus must
    // move before the key is sent.
    w->b_previous->setFocus();
    QTest::keyClick(w->b_previous, Qt::Key_Return);  // a focused button is pressed instead
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("Title 1"));

    // Showing it again only brings it forward; closing all views closes it.
    Show_tips_window();
    // The same object with the same tip: a fresh start would have counted on from the stored 1 and
    // shown "Title 2".
    EXPECT_EQ(Tips_window(), w);
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("Title 1"));
    Close_all_windows();
    EXPECT_TRUE(QTest::qWaitFor([] { return Tips_window() == nullptr; }, 2000));
}

TEST_F(Tips, LayoutOfTheWindow) {
    makeTips(plainTips({1}));
    f_tip* w = open();
    const QRect p = w->Picture2->geometry();
    // The tolerance of 15 twips is one pixel at 96 dots per inch, as an inch has 1440 twips;
    // positions rounded to whole pixels can be off by that much.
    EXPECT_NEAR(twips(p.x()), 60, 15);
    EXPECT_NEAR(twips(p.y()), 60, 15);
    const QWidget* t = w->t_tip_content;
    EXPECT_NEAR(twips(p.height()), twips(t->y() + t->height()) + 120, 15);
    const QPushButton* row[] = {w->b_help_topic, w->b_next, w->b_previous, w->b_close};
    for (const QPushButton* b : row) {
        EXPECT_NEAR(twips(b->y()), twips(p.y() + p.height()) + 90, 15);
        // Four equal buttons and three gaps of 60 twips fill the panel's width: a panel of 6180
        // twips gives (6180 - 180) / 4 = 1500 for each.
        EXPECT_NEAR(twips(b->width()), (twips(p.width()) - 180) / 4, 15);
    }
    EXPECT_EQ(w->b_help_topic->x(), p.x());
    // Two pixels of play, since the rounding of the single widths and gaps can add up along the
    // row.
    EXPECT_NEAR(w->b_close->x() + w->b_close->width(), p.x() + p.width(), 2);  // the row is as wide as the panel
    EXPECT_EQ(w->c_show_on_startup->y(), w->b_help_topic->y() + w->b_help_topic->height());
    EXPECT_NEAR(twips(w->lab_tip_n_of_m->y()), twips(w->c_show_on_startup->y()) + 30, 15);
    const platform::TwipsRect r = platform::windowTwips(w);
    EXPECT_NEAR(r.height, twips(w->c_show_on_startup->y() + w->c_show_on_startup->height()) + 330, 15);
    EXPECT_NEAR(r.width, twips(w->b_close->x() + w->b_close->width()) + 120, 15);
}

TEST_F(Tips, WithoutTipsTheWindowSaysSo) {
    // With no file at all the window reports that there are no tips; the built-in ones stand in
    // only for a file that is there but cannot be read as tips.
    QFile::remove(Tips_database_path());
    f_tip* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("No tips available"));
    EXPECT_FALSE(w->b_next->isEnabled());
    EXPECT_FALSE(w->b_previous->isEnabled());
    EXPECT_FALSE(w->b_help_topic->isEnabled());
    Unload_single_view(ViewKind::Tip);

    makeTips({});  // the table without rows
    w = open();
    EXPECT_EQ(w->lab_tip_title->text(), QStringLiteral("No tips available"));
}

// A tips file that cannot be read as the program's tips (zero bytes, cut
// short, not a database, another program's database) is left as it is; the
// window shows the built-in tips and says so once in the run.
TEST_F(Tips, ADamagedTipsFileShowsTheBuiltInTipsAndIsKept) {
    const QString built = platform::generatedResourcesFolder() + QStringLiteral("/lang.db");
    // The file made by the build is needed to cut one short, so the test stops here when it is
    // absent.
    ASSERT_TRUE(QFileInfo::exists(built));
    QFile source(built);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    source.close();

    // A sound database with a table of the right name but other columns: opening the file and
    // finding the table is not enough to accept it.
    const auto otherProgram = [&] {
        const QString path = Tips_database_path();
        platform::Database::createItemStore(path);
        auto db = platform::Database::open(path);
        db->execute(QStringLiteral("create table tips (id integer, words text)"));
        db->execute(QStringLiteral("insert into tips values (1, 'theirs')"));
        db->close();
    };
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    // An ASSERT inside one of these functions returns from that function only; the failure is
    // recorded and the loop below goes on. The functions use whole by reference, so it must
    // outlive the loop.
    const std::vector<Case> cases = {
        {"zero bytes", [] { QFile f(Tips_database_path()); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }},
        {"cut short", [&] { QFile f(Tips_database_path()); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); f.write(whole.left(6000)); }},
        {"text in another encoding", [] {
             QFile f(Tips_database_path());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // The 30 bytes repeated 300 times give a file of 9000 bytes, so it is refused for its
             // content and not for being empty or tiny.
             f.write(QByteArray("Astuces du jour: \xe9t\xe9, \xff\xfe caf\xe9\n").repeated(300));
         }},
        {"another program's database", otherProgram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message comes once in a run, so each case needs a new run to be told about its own
        // file.
        tips_module::reset();  // a new run of the program
        QFile::remove(Tips_database_path());
        c.make();
        QFile before(Tips_database_path());
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        // Taken before the window touches the file, for the byte-by-byte comparison at the end of
        // the case.
        const QByteArray bytes = before.readAll();
        before.close();

        // The answer must be waiting before the window opens, as the message can appear while the
        // calls below are still running.
        world.dialogs->answerMessage(platform::Answer::Ok);
        f_tip* w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->lab_tip_title->text().isEmpty());
        EXPECT_NE(w->lab_tip_title->text(), QStringLiteral("No tips available"));
        EXPECT_TRUE(w->b_next->isEnabled());
        QTest::mouseClick(w->b_next, Qt::LeftButton);
        ASSERT_FALSE(world.dialogs->prompts.empty());
        EXPECT_TRUE(world.dialogs->prompts.back().text.contains(Tips_database_path()))
            << world.dialogs->prompts.back().text.toStdString();
        // Opening a second time in the same run must leave this count unchanged, yet still show
        // the built-in tips.
        const size_t told = world.dialogs->prompts.size();
        Unload_single_view(ViewKind::Tip);

        // Once in the run.
        w = open();
        EXPECT_NE(w->lab_tip_title->text(), QStringLiteral("No tips available"));
        EXPECT_EQ(world.dialogs->prompts.size(), told);
        Unload_single_view(ViewKind::Tip);

        QFile after(Tips_database_path());
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), bytes);  // the user's file is kept as it was
    }
}

TEST_F(Tips, TheTipsMadeAtBuildTime) {
    const QString built = platform::generatedResourcesFolder() + QStringLiteral("/lang.db");
    ASSERT_TRUE(QFileInfo::exists(built)) << built.toStdString();
    EXPECT_TRUE(platform::Database::isPlainFile(built));
    auto db = platform::Database::open(built);
    // The same columns in the same order as makeTips creates, so the handmade tables of the other
    // tests match the real one.
    EXPECT_EQ(db->fieldNames(QStringLiteral("tips")),
              (QStringList{"tip_nr", "tip_title", "tip_content", "help_nr"}));
    const qint64 all = db->scalar(QStringLiteral("select count(*) from tips")).toLongLong();
    // The three patterns repeat the edition's filter. The * stands for any run of characters, so
    // the phrase counts anywhere in a title; if it matched nothing, both counts would be equal and
    // the check below would fail.
    const qint64 shown = db->scalar(QStringLiteral(
        "select count(*) from tips where tip_title not like '*image viewer*' and tip_title not like '*improve*' and "
        "tip_title not like '*mind management*'")).toLongLong();
    EXPECT_GE(shown, 25);  // the information-manager edition
    EXPECT_GT(all, shown);  // the organizer edition has more
    EXPECT_GT(db->scalar(QStringLiteral("select count(*) from tips where tip_content like '*ZUK*'")).toLongLong(), 0);
    // Every help topic of a tip has its page.
    auto rs = db->openRecordset(QStringLiteral("select distinct help_nr from tips where help_nr >= 1"));
    // Topics are taken from 1 up, the same limit that enables the help button; a null help number
    // fails the comparison and drops out.
    for (; !rs->eof(); rs->moveNext()) {
        const long topic = rs->value(0).toLongLong();
        EXPECT_TRUE(QFileInfo::exists(platform::resourcesFolder() + QStringLiteral("/help/") + Help_page_name(topic))) << topic;
    }
    db->close();

    // The program folder gets it from the generated resources.
    platform::setUpProgramFolder();
    EXPECT_TRUE(QFileInfo::exists(Tips_database_path()));
    EXPECT_TRUE(QFileInfo::exists(world.programFolder() + QStringLiteral("/help/index.html")));
    f_tip* w = open();
    EXPECT_FALSE(w->lab_tip_title->text().isEmpty());
    EXPECT_NE(w->lab_tip_title->text(), QStringLiteral("No tips available"));
}

}  // namespace
