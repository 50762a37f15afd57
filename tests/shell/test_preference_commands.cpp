// The preference prompts of the general menu: each prompt with its invalid
// answers, the stored text, the variable and the menu caption; the
// background colour and picture with the main-window rebuilds they cause.
#include <QImage>

#include "platform/forms.h"
#include "shell/preference_commands.h"
#include "tests/support/main_window_world.h"

using platform::Answer;
using testsupport::MainWindowWorld;

namespace {

// Each test opens a store, queues the answers for the scripted dialogs in the order the prompts
// will take them, and runs a command. It then compares the recorded prompts with the stored
// parameter, the global variable and the menu caption. The queue has to be filled first, because a
// command goes through its whole series of prompts before it returns.
class PreferenceCommands : public MainWindowWorld {
protected:
    void SetUp() override {
        MainWindowWorld::SetUp();
        Install_command_handlers();
    }
    // Without parameters the store holds no preset preferences, so the prompts start from the
    // built-in defaults, such as "10" for the font size. The child views are registered here
    // because some tests open a pad or a calendar.
    void openWith(const Params& params = {}) {
        openStore(params);
        testsupport::Register_child_views(views);
    }
    QString param(const QString& key) { return Get_general_param(key); }
    QStringList messages() const { return world.dialogs->messages(); }
    // Each prompt uses up one entry. A refused answer makes the command ask again, so a list has
    // to end with an answer that is accepted or that cancels.
    void answers(const QStringList& inputs) {
        for (const QString& a : inputs) world.dialogs->answerInput(a);
    }
    // A refusal shown in a message box needs its own Ok, so n is the number of answers in the list
    // that bring up "Invalid value".
    void oks(int n) {
        for (int i = 0; i < n; ++i) world.dialogs->answerMessage(Answer::Ok);
    }
    // Counts the messages equal to this text over the whole test so far, so a later check of the
    // same number proves that no further refusal was shown.
    int invalidValueMessages() const { return static_cast<int>(messages().count(QStringLiteral("Invalid value"))); }
    // A view open in the main window, to see the rebuild close it.
    View* openView() { return Show_single_view(ViewKind::Pad); }
};

TEST_F(PreferenceCommands, FontSizeRefusesOutsideEightToFourteenAndKeepsFractions) {
    openWith();
    // 7 and 15 lie outside 8 to 14 and "big" is no number, which makes three refusals and three
    // Oks. "10,5" is then taken with the comma as decimal mark and stored with a point, as "10.5".
    answers({"7", "15", "big", "10,5"});
    oks(3);
    Run_menu_entry(QStringLiteral("m_font_size"));
    EXPECT_EQ(invalidValueMessages(), 3);
    EXPECT_FLOAT_EQ(GLB_font_size, 10.5f);
    EXPECT_EQ(param(QStringLiteral("font_size")), QStringLiteral("10.5"));
    EXPECT_EQ(menu()->m_font_size->text(), QStringLiteral("Font size (now = 10.5)"));
    // The first prompt was recorded before any answer was accepted, so its default is the size the
    // program started with.
    const auto& p = world.dialogs->prompts.front();
    EXPECT_EQ(p.title, QStringLiteral("Changing preferred font size"));
    EXPECT_EQ(p.text, QStringLiteral("New size (a value between 8 and 14)?"));
    EXPECT_EQ(p.defaultValue, QStringLiteral("10"));
    // Cancel (an empty answer) keeps the size.
    answers({""});
    Change_font_size();
    EXPECT_FLOAT_EQ(GLB_font_size, 10.5f);
    EXPECT_EQ(param(QStringLiteral("font_size")), QStringLiteral("10.5"));
    // The bounds themselves are accepted.
    for (const char* edge : {"8", "14"}) {
        answers({edge});
        Change_font_size();
        EXPECT_EQ(param(QStringLiteral("font_size")), QString::fromLatin1(edge));
    }
    EXPECT_EQ(invalidValueMessages(), 3);
}

TEST_F(PreferenceCommands, EditorExtensionNeedsThreeCharactersAndIsStoredAsTyped) {
    openWith();
    // "docx" has four characters and "tx" has two, so both are refused. "DOC" fits and keeps its
    // capitals in the variable, the store and the caption.
    answers({"docx", "tx", "DOC"});
    oks(2);
    Run_menu_entry(QStringLiteral("m_editor_ext"));
    EXPECT_EQ(invalidValueMessages(), 2);
    EXPECT_EQ(GLB_editor_extension, QStringLiteral("DOC"));
    EXPECT_EQ(param(QStringLiteral("editor_extension")), QStringLiteral("DOC"));
    EXPECT_EQ(menu()->m_editor_ext->text(), QStringLiteral("Preferred word processor extension (now = DOC)"));
    EXPECT_EQ(world.dialogs->prompts.front().title, QStringLiteral("Changing preferred editor extension"));
    EXPECT_EQ(world.dialogs->prompts.front().defaultValue, QStringLiteral("txt"));
    // Called by a view's menu, the prompt leaves its own caption.
    answers({"wri"});
    Change_editor_extension();
    EXPECT_EQ(menu()->m_editor_ext->text(), QStringLiteral("Word processor extension (now = wri)"));
}

TEST_F(PreferenceCommands, RandomIntervalTakesACommaAndRefusesWhatTheTimerCannotTake) {
    openWith();
    // Also refused: what the change timer cannot take (below a millisecond, beyond its longest interval).
    answers({"0", "abc", "0,0", "-1", "0,0001", "2147484", "2,5"});
    oks(6);
    Run_menu_entry(QStringLiteral("m_interval_of_random_item_change"));
    EXPECT_EQ(invalidValueMessages(), 6);
    EXPECT_FLOAT_EQ(GLB_change_interval, 2.5f);
    EXPECT_EQ(param(QStringLiteral("change_interval")), QStringLiteral("2.5"));
    EXPECT_EQ(menu()->m_interval_of_random_item_change->text(),
              QStringLiteral("Interval of random item change (now = 2.5 secs)"));
    EXPECT_EQ(world.dialogs->prompts.front().title,
              QStringLiteral("Changing preferred interval of random single-item change"));
    // An empty answer ends the prompt without a message, and the interval accepted before stays.
    answers({""});
    Change_random_item_interval();
    EXPECT_FLOAT_EQ(GLB_change_interval, 2.5f);
}

TEST_F(PreferenceCommands, AutoDialPrefixCannotBeEmptiedAndMustBeANumber) {
    openWith({{"auto_dial_prefix", "9"}});
    // An answer of blanks counts as no answer: no Ok is queued because no message is expected, and
    // the prompt does not come back.
    answers({"   "});
    Run_menu_entry(QStringLiteral("m_change_auto_dial_prefix"));
    EXPECT_EQ(GLB_auto_dial_prefix, QStringLiteral("9"));
    EXPECT_EQ(param(QStringLiteral("auto_dial_prefix")), QStringLiteral("9"));

    // "x1" is refused with a message. "0" is a real prefix and must not be mistaken for an empty
    // one.
    answers({"x1", "0"});
    oks(1);
    Run_menu_entry(QStringLiteral("m_change_auto_dial_prefix"));
    EXPECT_EQ(invalidValueMessages(), 1);
    EXPECT_EQ(GLB_auto_dial_prefix, QStringLiteral("0"));
    EXPECT_EQ(menu()->m_change_auto_dial_prefix->text(), QStringLiteral("Change auto-dial prefix (now = 0)"));
    // Commas are pauses.
    answers({"0,,"});
    Change_auto_dial_prefix();
    EXPECT_EQ(param(QStringLiteral("auto_dial_prefix")), QStringLiteral("0,,"));
    // The prompts add up over the test, so this is the one from the first run, the one answered
    // with blanks.
    const auto& p = world.dialogs->prompts.front();
    EXPECT_EQ(p.title, QStringLiteral("Changing auto-dial prefix"));
    EXPECT_EQ(p.text, QStringLiteral("New prefix (may include comma to indicate pause)"));
}

TEST_F(PreferenceCommands, CalendarStartDayAsksAgainSilentlyAndNamesTheDay) {
    openWith();
    EXPECT_EQ(menu()->m_calendar_start_day->text(), QStringLiteral("Change calendar starting day (now \"Monday\")"));
    // No Ok is queued here: the three bad answers only bring the prompt back, which gives four
    // prompts in all. Days count from 1 for Sunday, so the default "2" is Monday.
    answers({"8", "a", "0", "1"});
    Run_menu_entry(QStringLiteral("m_calendar_start_day"));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(world.dialogs->prompts.size(), 4u);
    EXPECT_EQ(world.dialogs->prompts.front().defaultValue, QStringLiteral("2"));
    EXPECT_EQ(param(QStringLiteral("calendar_start_day")), QStringLiteral("1"));
    EXPECT_EQ(GLB_calendar_start_day, 1);
    EXPECT_EQ(menu()->m_calendar_start_day->text(), QStringLiteral("Change calendar starting day (now \"Sunday\")"));
}

TEST_F(PreferenceCommands, StoredStartDayOutsideOneToSevenReadsAsMonday) {
    openWith();
    struct Case {
        const char* stored;
        int day;
    };
    // Text that is no number, an empty text and days outside 1 to 7 all give 2. The fractions show
    // the rounding: 3.5 becomes 4 but 2.5 becomes 2, so a half goes to the even neighbour and not
    // always up.
    for (const Case& c : {Case{"9", 2}, Case{"", 2}, Case{"x", 2}, Case{"0", 2}, Case{"7", 7}, Case{"2.5", 2},
                          Case{"3.5", 4}}) {
        Set_general_param(QStringLiteral("calendar_start_day"), QString::fromLatin1(c.stored));
        // Storing the parameter is followed by an explicit load, which is what brings the stored
        // text into the variable.
        Load_calendar_start_day();
        EXPECT_EQ(GLB_calendar_start_day, c.day) << c.stored;
    }
}

TEST_F(PreferenceCommands, StartDayRefreshesAnOpenCalendar) {
    openWith();
    View* calendar = Show_single_view(ViewKind::Calendar);
    ASSERT_NE(calendar, nullptr);
    // The command is never handed this action. It has to find it by its object name under the
    // calendar's window, so both the name and the parent matter; the parent also owns it.
    auto* entry = new QAction(calendar->window());
    entry->setObjectName(QStringLiteral("m_calendar_start_day"));
    // Cleared after the calendar was opened, so that a refresh found in the log can only come from
    // the command.
    testviews::Log().clear();
    answers({"7"});
    Change_calendar_start_day();
    EXPECT_EQ(entry->text(), QStringLiteral("Change calendar starting day (now \"Saturday\")"));
    EXPECT_TRUE(testviews::Log().contains(QStringLiteral("f_calendar#0 Rinfresca")));
}

TEST_F(PreferenceCommands, BackgroundColourTriesEachColourAndCancelRestoresThePrevious) {
    openWith({{"back_color", "255"}});
    ASSERT_NE(openView(), nullptr);
    // The order of the queue is the order of the dialogs: a colour, No, which opens the colour
    // dialog again, another colour, then Cancel, which ends the command and brings back 255.
    world.dialogs->answerColor(QColor(0, 255, 0));
    world.dialogs->answerMessage(Answer::No);
    world.dialogs->answerColor(QColor(0, 0, 255));
    world.dialogs->answerMessage(Answer::Cancel);
    // Kept only to be compared. The rebuild replaces the main window, so main() and menu() have to
    // be asked again after the command and older pointers must not be used.
    MDIForm1* before = main();
    Run_menu_entry(QStringLiteral("m_change_back_color"));
    EXPECT_TRUE(world.dialogs->allAnswered());
    EXPECT_FALSE(GLB_pad_open);  // the rebuild closed the views
    EXPECT_DOUBLE_EQ(GLB_back_color, 255);
    EXPECT_EQ(param(QStringLiteral("back_color")), QStringLiteral("255"));
    ASSERT_NE(main(), nullptr);
    EXPECT_NE(main(), before);
    // The question, as the user sees it.
    const auto& prompts = world.dialogs->prompts;
    // Two colour dialogs and two questions make four prompts, so index 1 is the first question.
    // The size is asserted before the entries are read.
    ASSERT_EQ(prompts.size(), 4u);
    EXPECT_EQ(prompts[1].title, QStringLiteral("Changin background color"));
    EXPECT_EQ(prompts[1].buttons, platform::Buttons::YesNoCancel);
    EXPECT_EQ(prompts[1].icon, platform::Icon::Question);
    // The menu form is back with its timer.
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(menu()->Timer1->enabled());
}

TEST_F(PreferenceCommands, BackgroundColourKeptWithYes) {
    openWith({{"back_color", "255"}});
    world.dialogs->answerColor(QColor(0, 0, 255));
    world.dialogs->answerMessage(Answer::Yes);
    Run_menu_entry(QStringLiteral("m_change_back_color"));
    // The expected number comes from the same packing function, so the test does not depend on how
    // the colour parts are laid out in it.
    const QString blue = QString::number(platform::packedFromColor(QColor(0, 0, 255)));
    EXPECT_EQ(param(QStringLiteral("back_color")), blue);
    EXPECT_DOUBLE_EQ(GLB_back_color, blue.toDouble());
    // Cancel in the colour dialog takes the colour it showed.
    world.dialogs->answerColor(std::nullopt);
    world.dialogs->answerMessage(Answer::Yes);
    Run_menu_entry(QStringLiteral("m_change_back_color"));
    EXPECT_EQ(param(QStringLiteral("back_color")), blue);
}

TEST_F(PreferenceCommands, BackgroundPictureChosenRemovedOrLeft) {
    openWith();
    const QString picture = world.path(QStringLiteral("back.bmp"));
    // A real image file is needed, since the rebuilt main window has to load it before its
    // background picture can be other than null.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));

    // Cancel with no picture set: the question, then nothing changes.
    MDIForm1* before = main();
    // An empty path is a cancelled file dialog. An unchanged main() afterwards shows that no
    // rebuild took place.
    world.dialogs->answerOpenFile(QString());
    world.dialogs->answerMessage(Answer::Yes);
    Run_menu_entry(QStringLiteral("m_set_change_background_image"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Do you want to remove the background image?")});
    EXPECT_EQ(world.dialogs->prompts.back().icon, platform::Icon::Exclamation);
    EXPECT_EQ(main(), before);

    // A picture: stored, and the rebuilt main window shows it.
    world.dialogs->answerOpenFile(picture);
    Run_menu_entry(QStringLiteral("m_set_change_background_image"));
    EXPECT_EQ(param(QStringLiteral("background_image")), picture);
    EXPECT_EQ(GLB_background_image, picture);
    ASSERT_NE(main(), before);
    EXPECT_FALSE(main()->Background_picture().isNull());

    // The same file again: nothing changes; the dialog starts from it.
    before = main();
    world.dialogs->answerOpenFile(picture);
    Run_menu_entry(QStringLiteral("m_set_change_background_image"));
    EXPECT_EQ(main(), before);
    EXPECT_EQ(world.dialogs->prompts.back().defaultValue, picture);

    // Cancel, No: kept. Cancel, Yes: removed.
    world.dialogs->answerOpenFile(QString());
    world.dialogs->answerMessage(Answer::No);
    Run_menu_entry(QStringLiteral("m_set_change_background_image"));
    EXPECT_EQ(param(QStringLiteral("background_image")), picture);
    world.dialogs->answerOpenFile(QString());
    world.dialogs->answerMessage(Answer::Yes);
    Run_menu_entry(QStringLiteral("m_set_change_background_image"));
    // Removing the picture stores an empty text, and the window built next has no picture.
    EXPECT_EQ(param(QStringLiteral("background_image")), QString());
    ASSERT_NE(main(), nullptr);
    EXPECT_TRUE(main()->Background_picture().isNull());
}

TEST_F(PreferenceCommands, ARebuildKeepsAHiddenToolbarHidden) {
    // The rebuilt window has a new toolbar, so the setting must be applied again and not only at
    // the first opening.
    openWith({{"show_toolbar", "N"}});
    world.dialogs->answerColor(QColor(10, 20, 30));
    world.dialogs->answerMessage(Answer::Yes);
    Run_menu_entry(QStringLiteral("m_change_back_color"));
    ASSERT_NE(main(), nullptr);
    // isHidden() tells the toolbar's own state, while isVisible() would also be false when only
    // the window around it is not shown.
    EXPECT_TRUE(main()->Toolbar1->isHidden());
}

}  // namespace
