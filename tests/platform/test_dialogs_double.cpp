// The dialogs double that every view test relies on, the shortcuts over the
// installed dialogs, and the filter form handed to Qt.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "platform/services.h"
#include "tests/support/world.h"

using namespace platform;

// Queues answers in the World's dialogs double, then asks for them through msgBox, inputBox and
// dialogs(), checking both the answers and the recorded prompts. Answers wait by kind: their order
// counts within a kind, not between kinds, and a dialog asked with none of its kind waiting fails
// the test. The last two tests need no World: one checks the filter conversion, the other sets the
// program-wide title and puts it back so that later tests find it unchanged.
TEST(DialogsDouble, AnswersEachKindInOrderAndRecordsThePrompts) {
    testsupport::World w;
    w.dialogs->answerMessage(Answer::Yes);
    w.dialogs->answerInput("first");
    w.dialogs->answerMessage(Answer::No);
    w.dialogs->answerInput("");
    w.dialogs->answerOpenFile("/data/a.zuk");
    w.dialogs->answerColor(QColor(1, 2, 3));
    // A queued nullopt is an answer too, a cancelled choice, so the second chooseColor gets it
    // without a failure.
    w.dialogs->answerColor(std::nullopt);

    // An input box asked before the queued message still gets its own answer.
    EXPECT_EQ(inputBox("Name?", "", "proposed"), "first");
    EXPECT_EQ(msgBox("Delete?", Buttons::YesNoCancel, Icon::Question, "", 2), Answer::Yes);
    EXPECT_EQ(msgBox("Sure?", Buttons::YesNo), Answer::No);
    EXPECT_EQ(inputBox("Again?"), "");
    EXPECT_EQ(dialogs().openFile("Open", "/data", "Database (*.mdb;*.zuk)"), "/data/a.zuk");
    EXPECT_EQ(dialogs().chooseColor(Qt::white), QColor(1, 2, 3));
    EXPECT_EQ(dialogs().chooseColor(Qt::white), std::nullopt);
    EXPECT_TRUE(w.dialogs->allAnswered());

    EXPECT_EQ(w.dialogs->messages(), (QStringList{"Delete?", "Sure?"}));
    // Prompts stand in the order asked, not queued: "Name?" is at 0 although a message answer was
    // queued first.
    ASSERT_EQ(w.dialogs->prompts.size(), 7u);
    const auto& input = w.dialogs->prompts[0];
    EXPECT_EQ(input.kind, "input");
    EXPECT_EQ(input.text, "Name?");
    EXPECT_EQ(input.defaultValue, "proposed");
    const auto& del = w.dialogs->prompts[1];
    EXPECT_EQ(del.buttons, Buttons::YesNoCancel);
    EXPECT_EQ(del.icon, Icon::Question);
    EXPECT_EQ(del.defaultButton, 2);
    EXPECT_EQ(del.title, "");  // no title of its own: the program's title is shown
    const auto& open = w.dialogs->prompts[4];
    EXPECT_EQ(open.kind, "open");
    EXPECT_EQ(open.text, "Database (*.mdb;*.zuk)");
    EXPECT_EQ(open.defaultValue, "/data");
}

TEST(DialogsDouble, AnUnexpectedDialogFailsTheTestAndIsCancelled) {
    testsupport::World w;
    w.dialogs->answerInput("not for a message");
    // Starts as Ok so that the Cancel below can only come from the call.
    Answer a = Answer::Ok;
    // Passes only if the call raises exactly one non-fatal failure whose message contains the
    // prompt.
    EXPECT_NONFATAL_FAILURE(a = msgBox("Overwrite the file?", Buttons::OkCancel), "Overwrite the file?");
    EXPECT_EQ(a, Answer::Cancel);
    EXPECT_FALSE(w.dialogs->allAnswered());  // the input answer is still waiting

    QString path = "x";
    EXPECT_NONFATAL_FAILURE(path = dialogs().saveFile("Save as", "/tmp/a.txt", "Text (*.txt)"), "save");
    EXPECT_EQ(path, "");
    std::optional<QColor> color = Qt::red;
    EXPECT_NONFATAL_FAILURE(color = dialogs().chooseColor(Qt::black), "color");
    EXPECT_EQ(color, std::nullopt);
    ASSERT_EQ(w.dialogs->prompts.size(), 3u);  // recorded all the same
}

TEST(Dialogs, ProgramFiltersBecomeQtFilters) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Database (*.mdb;*.zuk)", "Database (*.mdb *.zuk)"},
        {"Pictures (*.jpg;*.jpeg;*.bmp);;All files (*.*)", "Pictures (*.jpg *.jpeg *.bmp);;All files (*.*)"},
        {"Text (*.txt)", "Text (*.txt)"},
        {"", ""},
    };
    // A single semicolon between patterns becomes a space, while the double one between filters
    // stays.
    for (const auto& c : cases) EXPECT_EQ(qtFileFilter(c.in), c.out) << c.in;
}

TEST(Dialogs, TheProgramTitleIsSetOnce) {
    const QString before = applicationTitle();
    setApplicationTitle("Veltrano Zedozada Organizer");
    EXPECT_EQ(applicationTitle(), "Veltrano Zedozada Organizer");
    setApplicationTitle(before);
}
