// The texts the program writes about itself, the text window that shows them,
// and the help window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

#include "frame/text_window.h"
#include "platform/paths.h"
#include "shell/help_window.h"
#include "shell/program_texts.h"
#include "startup/collection_table.h"
#include "startup/hooks.h"
#include "startup/preferences.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/session.h"
#include "tests/support/world.h"

using testsupport::World;

namespace {

// The program's texts are built with these line ends, so they are split and compared with them.
// Text read back from the text window has plain "\n" instead.
const QString kCrLf = QStringLiteral("\r\n");

// The lines of a section of the hot-key list: from the line after `after`
// (skipping one empty line when asked) up to the next empty line.
QStringList section(const QString& text, const QString& after, bool skip_empty = true) {
    // The heading must match a whole line, tabs included, so callers pass it as it stands in the
    // text and not in the form made by readable().
    const QStringList lines = text.split(kCrLf);
    int i = lines.indexOf(after);
    // A missing heading gives an empty list, so the caller's comparison fails and nothing is read
    // out of range.
    if (i < 0) return {};
    ++i;
    // Only one empty line is skipped. A second one would end the section at once and give an empty
    // list.
    if (skip_empty && i < lines.size() && lines[i].isEmpty()) ++i;
    QStringList out;
    for (; i < lines.size() && !lines[i].isEmpty(); ++i) out << lines[i];
    return out;
}

// "KEY: description" for each line "KEY\t\tdescription".
QStringList readable(const QStringList& lines) {
    QStringList out;
    // Taken by value because replace() changes the string in place. Only a double tab is replaced,
    // so the CTL+SHIFT+T line, which has a single tab, keeps it in the expected lists.
    for (QString l : lines) out << l.replace(QStringLiteral("\t\t"), QStringLiteral(": "));
    return out;
}

// The texts are put together from global variables at the moment they are asked for, so each test
// starts from the default collections and fixed product names, changes some globals and asks
// again. The World member is built with the fixture, before SetUp() runs. It supplies the program
// folder, the scripted dialogs and the recorded desktop calls that the window tests look at.
class ProgramTexts : public ::testing::Test {
protected:
    void SetUp() override {
        Set_default_collections();
        GLB_product_title = QStringLiteral("Veltrano Zedozada Information Manager");
        GLB_product_short_name = QStringLiteral("Bruvo");
    }
    World world;
};

TEST_F(ProgramTexts, VersionStringAndHistory) {
    EXPECT_EQ(Program_version(), QStringLiteral("4.0.35 (19/Jan/2009)"));

    const QString history = Version_history_text(false);
    EXPECT_TRUE(history.startsWith(kCrLf + QStringLiteral("35^090119.1) F: ")));
    // The newest entry comes first, so the rule naming the version series stands at the very end,
    // just before the closing line.
    EXPECT_TRUE(history.endsWith(kCrLf + QString(25, '-') + QStringLiteral(" VERSION 4.0.xx ") + QString(29, '-') + kCrLf +
                                 kCrLf + QStringLiteral("[end of version history]")));
    // Every entry: number, "^", date, ".", sequence, ")", the kind in column 14, a sentence.
    const QRegularExpression entry(QStringLiteral("^\\d\\d\\^\\d{6}\\.\\d{1,2}\\) ?[FIN]: \\S.*$"));
    QStringList numbers;
    for (const QString& line : history.split(kCrLf)) {
        // Rules, empty lines and the closing line have no "^" and are not entries.
        if (!line.contains(QLatin1Char('^'))) continue;
        EXPECT_TRUE(entry.match(line).hasMatch()) << line.toStdString();
        // Index 13 is column 14. The pattern above would also accept a missing or an extra space,
        // and this check would not.
        EXPECT_EQ(line.mid(13, 3), line.mid(13, 1) + QStringLiteral(": ")) << line.toStdString();
        numbers << line.left(2);
    }
    // The numbers from 02 to 35 are 34, so 31 entries mean that some numbers are left out. Adding
    // an entry to the history changes this count and the first number.
    EXPECT_EQ(numbers.size(), 31);
    EXPECT_EQ(numbers.first(), QStringLiteral("35"));
    EXPECT_EQ(numbers.last(), QStringLiteral("02"));
    EXPECT_TRUE(history.contains(QStringLiteral("\r\n17^041031.11)F: ")));

    const QString window = Version_history_window_text();
    EXPECT_TRUE(window.startsWith(QStringLiteral(
        "VERSION HISTORY COMMON TO VELTRANO ZEDOZADA INFORMATION MANAGER AND VELTRANO ZEDOZADA ORGANIZER\r\n\r\n"
        "Current version is 4.0.35 (19/Jan/2009)\r\n\r\n"
        "It includes the following changes (F = bug fixed, I = improvement, N = new function)\r\n")));
    EXPECT_TRUE(window.contains(QString(84, '-') + kCrLf + kCrLf + QStringLiteral("35^")));
    EXPECT_TRUE(window.endsWith(QStringLiteral("-\r\n\r\n[end of version history]")));
    // The window text is built anew at each call, so setting the flag now is enough to replace the
    // heading that names both products.
    GLB_organizer_edition = true;
    EXPECT_TRUE(Version_history_window_text().startsWith(QStringLiteral("VERSION HISTORY \r\n\r\nCurrent version")));
}

TEST_F(ProgramTexts, HotKeysOfTheDefaultCollections) {
    const QString text = Hot_keys_text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Functions generally applicable:\r\n\r\nCTL+Q\t\tQuit program\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\n[end of list]")));
    EXPECT_EQ(readable(section(text, QStringLiteral("Functions generally applicable:"))),
              (QStringList{"CTL+Q: Quit program", "ALT+Z: Close all maps", "CTL+F1: Display hot keys",
                           "ALT+F3: File search", "F4: Global Search", "CTL+F3: Open Calendar", "F6: Find map",
                           "CTL+SHIFT+T\tInsert current date/time in text box being edited"}));
    // The table group has no heading of its own, so the last line of the group before it serves as
    // one, and section() skips the empty line between them. The map group below is found in the
    // same way.
    EXPECT_EQ(readable(section(text, QStringLiteral("CTL+SHIFT+T\tInsert current date/time in text box being edited"))),
              (QStringList{"CTL+0: Open table \"All collections\"", "CTL+A: Open table \"Agenda\"",
                           "CTL+B: Open table \"Books\"", "CTL+D: Open table \"Media\"", "CTL+E: Open table \"Money\"",
                           "CTL+G: Open table \"Glossary\"", "CTL+I: Open table \"Internet URLs\"",
                           "CTL+J: Open table \"Journal\"", "CTL+L: Open table \"File links\"",
                           "CTL+N: Open table \"Profession\"", "CTL+S: Open table \"Misc\"",
                           "CTL+Y: Open table \"Encyclopedia\"", "F11: Open table \"Contacts\""}));
    // The heading is given with its two tabs, as in the raw text. The keys are in the order of
    // their text, not of the keyboard: "ALT+F11" stands between "ALT+E" and "ALT+G".
    EXPECT_EQ(readable(section(text, QStringLiteral("F11\t\tOpen table \"Contacts\""))),
              (QStringList{"ALT+0: Open top map", "ALT+1: Open start map", "ALT+A: Open map \"Agenda\"",
                           "ALT+B: Open map \"Books\"", "ALT+D: Open map \"Media\"", "ALT+E: Open map \"Money\"",
                           "ALT+F11: Open map \"Contacts\"", "ALT+G: Open map \"Glossary\"",
                           "ALT+I: Open map \"Internet URLs\"", "ALT+J: Open map \"Journal\"",
                           "ALT+L: Open map \"File links\"", "ALT+N: Open map \"Profession\"",
                           "ALT+S: Open map \"Misc\"", "ALT+Y: Open map \"Encyclopedia\""}));
    EXPECT_EQ(readable(section(text, QStringLiteral("Functions applicable to the active collection table (if any):"))),
              (QStringList{"F2: Edit selected record (if any)", "F3: Find in current collection table",
                           "F12: Save changes (if any)", "ESC: Skip edit operation (if any) else close table",
                           "DEL: Delete selected record"}));
    EXPECT_EQ(readable(section(text, QStringLiteral("Functions applicable to the active tag map (if any):"))),
              (QStringList{"CTL+DEL: Delete map", "CTL+F2: Rename map", "DEL: Delete selected tag", "F2: Rename tag",
                           "F5: Map autosize on/off", "F6: Create map from selected tag", "F7: Sort tags alphabetically",
                           "F8: Insert reference to another tag map", "F9: Show/hide content of selected tag",
                           "F10: Edit content of selected tag", "INS: Create tag", "I: Random item view of selected item"}));
}

TEST_F(ProgramTexts, HotKeysFollowTheCollectionTable) {
    // Slot 7 is "Books" by default. A new name must show in both groups while the letter B stays
    // with the slot.
    GLB_coll_name[7] = QStringLiteral("Library");
    // With slots 1 and 2 not available, their keys must vanish from the list, the calendar key
    // among the general functions included.
    GLB_coll_available[1] = false;
    GLB_coll_available[2] = false;
    GLB_mind_mgt = true;  // the mind-management collections stay out whatever the option
    const QString text = Hot_keys_text();
    EXPECT_TRUE(text.contains(QStringLiteral("CTL+B\t\tOpen table \"Library\"\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("ALT+B\t\tOpen map \"Library\"\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("\"Books\"")));
    // The tab in "F11\t" keeps the match to the key column. "ALT+0\t\tOpen map" is written out
    // this far because "ALT+0\t\tOpen top map" is a fixed entry that may stay.
    for (const char* absent : {"CTL+F3", "F11\t", "ALT+F11", "x01", "World chrono", "Improvement", "Apx", "ALT+0\t\tOpen map"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(absent))) << absent;
    // Slot 45 only in the table group.
    EXPECT_TRUE(text.contains(QStringLiteral("CTL+0\t\tOpen table \"All collections\"")));
    EXPECT_FALSE(text.contains(QStringLiteral("Open map \"All collections\"")));

    // A spare slot that was given a name but no letter is not listed.
    GLB_coll_name[19] = QStringLiteral("Garden");
    EXPECT_FALSE(Hot_keys_text().contains(QStringLiteral("Garden")));
}

TEST_F(ProgramTexts, AboutTextAndThePublisherAddress) {
    EXPECT_EQ(About_text(), QStringLiteral("Veltrano Zedozada Information Manager version 4.0.35 (19/Jan/2009)\r\n\r\n") +
                                QStringLiteral("Copyright (c) 2004-2009 the makers of Veltrano Zedozada. All rights reserved.\r\n\r\n") +
                                QStringLiteral("The latest versions of the program and documentation are available from its publisher."));
    // The blanks around the address are there on purpose: the text must show it trimmed between
    // the quotes. The setting is read when the text is built, so the next call already has the
    // other closing sentence.
    Scrivi_parametro_in_registro(QString::fromLatin1(kPublisherWebAddressSetting), QStringLiteral(" https://zedozada.example "));
    EXPECT_TRUE(About_text().endsWith(
        QStringLiteral("\r\n\r\nThe latest versions of the program and documentation are available at \"https://zedozada.example\".")));
}

TEST_F(ProgramTexts, OneTextWindowTakesEachNewText) {
    Show_hot_keys();
    // The pointer is kept to show that the later commands reuse this window, changing its title
    // and text, and do not open a second one.
    f_msgbox* w = Text_window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Bruvo - Hot keys"));
    // The edit box gives its lines back with "\n", although the text was handed over with "\r\n".
    EXPECT_TRUE(w->Text1->toPlainText().startsWith(QStringLiteral("Functions generally applicable:\n")));

    Show_about();
    EXPECT_EQ(Text_window(), w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Bruvo - About this program"));
    EXPECT_TRUE(w->Text1->toPlainText().startsWith(QStringLiteral("Veltrano Zedozada Information Manager version 4.0.35")));

    Show_version_history();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Bruvo - Version history"));
    // The new text is the one kept against changes.
    QTest::keyClicks(w->Text1, QStringLiteral("x"));
    EXPECT_TRUE(w->Text1->toPlainText().startsWith(QStringLiteral("VERSION HISTORY COMMON")));
}

TEST_F(ProgramTexts, HelpTopicsOpenTheirPages) {
    Show_help_topic(nullptr, 53);
    Help_window* h = Current_help_window();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->Current_page(), QStringLiteral("topic-53.html"));
    EXPECT_TRUE(h->browser->toPlainText().contains(QStringLiteral("Tag maps")));

    // Links: help pages in the window, other addresses on the desktop.
    emit h->browser->anchorClicked(QUrl(QStringLiteral("topic-73.html")));
    EXPECT_EQ(h->Current_page(), QStringLiteral("topic-73.html"));
    emit h->browser->anchorClicked(QUrl(QStringLiteral("https://example.org/x")));
    EXPECT_EQ(h->Current_page(), QStringLiteral("topic-73.html"));
    // Exactly one call: the link to the help page was handled inside the window and did not go to
    // the desktop.
    ASSERT_EQ(world.shell->calls.size(), 1u);
    EXPECT_EQ(world.shell->calls[0].target, QStringLiteral("https://example.org/x"));

    // An unknown topic is reported by the return value and also to the reader, by a text that
    // names the number in place of the former page.
    EXPECT_FALSE(h->Show_topic(999));
    EXPECT_TRUE(h->browser->toPlainText().contains(QStringLiteral("There is no help page for topic 999")));

    Show_help_contents();
    EXPECT_EQ(Current_help_window(), h);
    EXPECT_EQ(h->Current_page(), QStringLiteral("index.html"));
    Show_help_finder();
    EXPECT_EQ(h->Current_page(), QStringLiteral("index.html"));
}

// Help pages in the program folder that cannot be shown (zero bytes, cut
// short, another program's file, a huge file) are kept as they are; the help
// window shows the installed page instead and says so once in the run. A page
// the user wrote is shown as it stands.
TEST_F(ProgramTexts, DamagedHelpPagesGiveWayToTheInstalledOnes) {
    // Pages in this folder come before the installed ones under the resources folder, so a damaged
    // file here is met first.
    const QString own = world.programFolder() + QStringLiteral("/help");
    ASSERT_TRUE(QDir().mkpath(own));
    QFile installed(platform::resourcesFolder() + QStringLiteral("/help/index.html"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    const QByteArray whole = installed.readAll();
    installed.close();

    // ASSERT inside a lambda leaves only the lambda: a failed write marks the test as failed, but
    // the test goes on. Truncate matters because the cases write files of very different sizes
    // under the same names.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(own + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    const auto read = [&](const QString& name) {
        QFile f(own + QLatin1Char('/') + name);
        // The substitute text differs from every case. An empty result would wrongly match the
        // "zero bytes" case when the file cannot be opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    };
    // The length is given because the text has zero bytes inside, at which it would otherwise end:
    // 8 bytes of PNG signature, 4 of chunk length and 4 letters make 16.
    QByteArray picture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    picture += QByteArray(4000, '\0');
    // Complete HTML with its closing tags, so that only its 20 MB can be the reason for not
    // showing it.
    QByteArray huge = "<html><body><p>" + QByteArray(20 * 1024 * 1024, 'x') + "</p></body></html>";
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"zero bytes", QByteArray()},
        {"cut short", whole.left(whole.size() / 3)},
        {"another program's file", picture},
        {"huge", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message about damaged pages comes once in a run. Without the reset the second case
        // would get no message, and the count of prompts below would fail.
        help_window_module::reset();  // a new run of the program
        // Both pages are damaged in the same way, so opening the second one tests that the message
        // is not repeated.
        write(QStringLiteral("index.html"), c.bytes);
        write(QStringLiteral("topic-53.html"), c.bytes);
        // Cleared so that the count below covers this case alone. A single Ok is queued, for the
        // single message expected.
        world.dialogs->prompts.clear();
        world.dialogs->answerMessage(platform::Answer::Ok);

        Show_help_contents();
        Help_window* h = Current_help_window();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->Current_page(), QStringLiteral("index.html"));
        EXPECT_TRUE(h->browser->toPlainText().contains(QStringLiteral("Veltrano Zedozada help")));
        ASSERT_EQ(world.dialogs->prompts.size(), 1u);
        // The message has to name the user's file with its folder, so that it can be told from the
        // installed page of the same name.
        EXPECT_TRUE(world.dialogs->prompts[0].text.contains(own + QStringLiteral("/index.html")))
            << world.dialogs->prompts[0].text.toStdString();

        // Another damaged page, and the contents again: told once.
        Show_help_topic(nullptr, 53);
        EXPECT_EQ(h->Current_page(), QStringLiteral("topic-53.html"));
        EXPECT_TRUE(h->browser->toPlainText().contains(QStringLiteral("Tag maps")));
        emit h->browser->anchorClicked(QUrl(QStringLiteral("index.html")));
        EXPECT_TRUE(h->browser->toPlainText().contains(QStringLiteral("Veltrano Zedozada help")));
        // Three damaged pages have been asked for by now, and the message from the first is still
        // the only one.
        EXPECT_EQ(world.dialogs->prompts.size(), 1u);

        EXPECT_TRUE(read(QStringLiteral("index.html")) == c.bytes);  // kept as it was
        EXPECT_TRUE(read(QStringLiteral("topic-53.html")) == c.bytes);
    }

    // The user's own page.
    help_window_module::reset();
    write(QStringLiteral("index.html"), "<html><body><p>My own notes on the program</p></body></html>");
    Show_help_contents();
    EXPECT_TRUE(Current_help_window()->browser->toPlainText().contains(QStringLiteral("My own notes on the program")));
}

TEST_F(ProgramTexts, EveryHelpContextHasAPageAndEveryLinkAPlace) {
    const QString folder = platform::resourcesFolder() + QStringLiteral("/help");
    // Help_page_name() turns a context number into a file name, as 53 into "topic-53.html", and
    // that file must be among the installed pages.
    for (long context : {2, 3, 4, 53, 66, 68, 69})
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + Help_page_name(context))) << context;

    // The target may hold no "#" and must run up to the closing quote, so links with a "#" are not
    // matched at all. Every other link is looked up as a file in the help folder, so a web address
    // in an installed page would fail the test.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)\""));
    const QStringList pages = QDir(folder).entryList({QStringLiteral("*.html")});
    // Guards against an empty or wrong folder, for which the loops below would run over nothing
    // and pass.
    EXPECT_GE(pages.size(), 8);
    QStringList linked;
    for (const QString& page : pages) {
        QFile f(folder + QLatin1Char('/') + page);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(html.contains(QStringLiteral("<title>"))) << page.toStdString();
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + target)) << page.toStdString() << " -> " << target.toStdString();
            // Gathers the targets of all the pages in one list, so for the check below a page
            // counts as linked whichever page the link stands on.
            linked << target;
        }
    }
    // The contents page reaches every page.
    for (const QString& page : pages) {
        // The contents page is where the reader starts, so it needs no link leading to it.
        if (page != QLatin1String("index.html")) {
            EXPECT_TRUE(linked.contains(page)) << page.toStdString();
        }
    }
}

}  // namespace
