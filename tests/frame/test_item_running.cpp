// Running an item's content: the content commands, web addresses and the web
// search, mail addresses, sounds and the date-and-time key.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUrlQuery>

#include "frame/dialling.h"
#include "frame/item_running.h"
#include "platform/paths.h"
#include "startup/preferences.h"
#include "store/globals.h"
#include "store/session.h"
#include "tests/frame/fake_views.h"
#include "tests/support/fake_serial.h"
#include "tests/support/viewer_double.h"
#include "tests/support/waits.h"
#include "tests/support/world.h"

using testsupport::World;

namespace {

// The shell calls of one kind, as "kind target".
QStringList callsOf(const testsupport::FakeShell& shell) {
    QStringList out;
    for (const auto& c : shell.calls) out << c.kind + QLatin1Char(' ') + c.target;
    return out;
}

class ItemRunning : public ::testing::Test {
protected:
    void SetUp() override {
        testviews::Fill_collections();
        files = world.path(QStringLiteral("files"));
        QDir().mkpath(files + QStringLiteral("/Holidays"));
        touch(QStringLiteral("report.pdf"));
        touch(QStringLiteral("PHOTO.JPG"));
        touch(QStringLiteral("bell.WAV"));
        store = world.makeItemStore(QStringLiteral("items.zuk"),
                                    {{.collection = "Agenda", .cat = "Work", .title = "plan", .itemNr = 1}});
        session = testviews::Open_session(store);
        viewer.on_open_picture = [this](const QString& p, bool keep) {
            pictures << p + (keep ? QStringLiteral(" keep") : QString());
        };
    }
    void TearDown() override { QDir::setCurrent(old_dir); }
    void touch(const QString& name) {
        QFile f(files + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    qint64 addItem(const QString& content) {
        return GLB_db->execute(QStringLiteral("insert into repos (collection, cat, item_title, item_content) values "
                                              "('Agenda', 'Work', 't', ?)"),
                               {content}) > 0
                   ? GLB_db->lastInsertId()
                   : 0;
    }

    World world;
    testsupport::ViewerDouble viewer;  // after the world, whose reset leaves the viewer out
    QString files, store;
    testviews::SessionGuard session;
    QStringList pictures;
    QString old_dir = QDir::currentPath();
};

// The path of a link: its first line without "LINK=" and without the blanks
// around it, whatever follows on the next lines.
TEST(LinkPath, IsTheFirstLineCutAtItsEndThenTrimmed) {
    const struct {
        const char* text;
        const char* path;
    } cases[] = {
        {"LINK=/a b.txt", "/a b.txt"},
        {"link=  /a b.txt  ", "/a b.txt"},
        {"LINK=/a b.txt \r\nnotes", "/a b.txt"},
        {"LINK= /a b.txt \nnotes", "/a b.txt"},
        {"LINK=\r\n/a", ""},
        {" LINK=/a", ""},                // a blank before LINK= makes it no link
        {"notes\r\nLINK=/a", ""},        // only the first line counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Link_path(QString::fromUtf8(c.text)), QString::fromUtf8(c.path));
    }
}

TEST_F(ItemRunning, LinksOpenFilesFoldersPicturesAndSounds) {
    // A picture with its extension in capitals goes to the image viewer, not the desktop.
    EXPECT_TRUE(Run_item(QStringLiteral("link=  ") + files + QStringLiteral("/PHOTO.JPG  "), true));
    EXPECT_EQ(pictures, QStringList{files + QStringLiteral("/PHOTO.JPG")});
    EXPECT_TRUE(world.shell->calls.empty());

    // A file and a folder go to the desktop's opener; only the first line counts.
    EXPECT_TRUE(Run_item(QStringLiteral("LINK=") + files + QStringLiteral("/report.pdf\r\nsecond line"), true));
    EXPECT_TRUE(Run_item(files + QStringLiteral("/Holidays"), true));  // a plain path works like LINK=
    EXPECT_EQ(callsOf(*world.shell), (QStringList{QStringLiteral("path ") + files + QStringLiteral("/report.pdf"),
                                                  QStringLiteral("path ") + files + QStringLiteral("/Holidays")}));

    // A bare folder name is taken from the current folder.
    world.shell->calls.clear();
    QDir::setCurrent(files);
    EXPECT_TRUE(Run_item(QStringLiteral("LINK=Holidays"), false));
    EXPECT_EQ(callsOf(*world.shell), QStringList{QStringLiteral("path ") + QDir::currentPath() + QStringLiteral("/Holidays")});

    // A name is a name: "*.pdf" is no pattern that opens report.pdf, and a
    // file whose name holds * ? [ opens like any other.
    world.shell->calls.clear();
    world.dialogs->answerMessage(platform::Answer::Ok);
    EXPECT_FALSE(Run_item(QStringLiteral("LINK=") + files + QStringLiteral("/*.pdf"), true));
    EXPECT_TRUE(world.shell->calls.empty());
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Path not found: ") + files + QStringLiteral("/*.pdf")});
    touch(QStringLiteral("a*b?[c].pdf"));
    EXPECT_TRUE(Run_item(QStringLiteral("LINK=") + files + QStringLiteral("/a*b?[c].pdf"), true));
    EXPECT_EQ(callsOf(*world.shell), QStringList{QStringLiteral("path ") + files + QStringLiteral("/a*b?[c].pdf")});
}

TEST_F(ItemRunning, APathFromTheHomeFolder) {
    // "~/" is the user's home folder, as everywhere on this system.
    const QString home = QDir::homePath();
    ASSERT_TRUE(home.startsWith(world.root()));
    QDir().mkpath(home + QStringLiteral("/My notes"));
    QFile(home + QStringLiteral("/My notes/plan.txt")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(Run_item(QStringLiteral("LINK=~/My notes/plan.txt"), true));
    EXPECT_TRUE(Run_item(QStringLiteral("~/My notes"), true));
    Open_path_or_search(QStringLiteral("~/My notes/plan.txt"));
    EXPECT_EQ(callsOf(*world.shell), (QStringList{QStringLiteral("path ") + home + QStringLiteral("/My notes/plan.txt"),
                                                  QStringLiteral("path ") + home + QStringLiteral("/My notes"),
                                                  QStringLiteral("path ") + home + QStringLiteral("/My notes/plan.txt")}));
    // A name that only begins with "~" is a name of the current folder.
    world.dialogs->answerMessage(platform::Answer::Ok);
    EXPECT_FALSE(Run_item(QStringLiteral("LINK=~My notes"), true));
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Path not found: ~My notes")});
}

TEST_F(ItemRunning, AnOpenerThatCannotStartIsReported) {
    world.shell->succeed = false;
    const QString report = files + QStringLiteral("/report.pdf");
    for (const QString& text : {QStringLiteral("LINK=") + report, QStringLiteral("www.example.com")}) {
        SCOPED_TRACE(text.toStdString());
        world.dialogs->prompts.clear();
        world.dialogs->answerMessage(platform::Answer::Ok);
        EXPECT_TRUE(Run_item(text, false));
        EXPECT_EQ(world.dialogs->messages(),
                  QStringList{QStringLiteral("The desktop's opener (xdg-open) cannot be started, so \"") +
                              (text.startsWith(QLatin1String("LINK=")) ? report : QStringLiteral("https://www.example.com")) +
                              QStringLiteral("\" cannot be opened.")});
    }
}

TEST_F(ItemRunning, AWaveFileLoopsUntilStopped) {
    EXPECT_TRUE(Run_item(QStringLiteral("LINK=") + files + QStringLiteral("/bell.WAV"), false));
    EXPECT_TRUE(GLB_sound_playing);
    EXPECT_TRUE(world.sound->looping);
    EXPECT_EQ(world.sound->played, QStringList{files + QStringLiteral("/bell.WAV")});
    EXPECT_EQ(Get_general_param(QStringLiteral("last_sound_path")), files + QStringLiteral("/bell.WAV"));

    Stop_sound();
    EXPECT_FALSE(GLB_sound_playing);
    EXPECT_FALSE(world.sound->looping);
    EXPECT_EQ(world.sound->stops, 1);
}

TEST_F(ItemRunning, WebAddressesAndTextsThatNameNothing) {
    struct Case {
        QString text;
        bool show_errors;
        bool result;
        QString opened;   // the address handed to the desktop, "" for none
        QString message;  // "" for none
    };
    const Case cases[] = {
        {"www.example.com/a b", false, true, "https://www.example.com/a%20b", ""},
        {"HTTP://example.org\r\nnot this", false, true, "http://example.org", ""},
        {"LINK=https://example.org/x", true, true, "https://example.org/x", ""},
        {"ftp://files.example.org", false, true, "ftp://files.example.org", ""},
        {"ordinary words", true, false, "", "Path not found: ordinary words"},
        {"ordinary words", false, false, "", ""},
        {"", true, false, "", "Path not found: "},
        {"mailto:someone@example.org", false, false, "", ""},  // no scheme but the web's
        // A web address that names no host is said so, even without show_errors.
        {"www.exa mple.org/$(id)", false, true, "", "Not a valid web address: www.exa mple.org/$(id)"},
        {"http://", true, true, "", "Not a valid web address: http://"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        world.shell->calls.clear();
        world.dialogs->prompts.clear();
        if (!c.message.isEmpty()) world.dialogs->answerMessage(platform::Answer::Ok);
        EXPECT_EQ(Run_item(c.text, c.show_errors), c.result);
        EXPECT_EQ(callsOf(*world.shell), c.opened.isEmpty() ? QStringList() : QStringList{"url " + c.opened});
        EXPECT_EQ(world.dialogs->messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

TEST_F(ItemRunning, DialCommandDialsTheTrimmedNumberInAnyCase) {
    world.shell->handledSchemes << QStringLiteral("tel");
    GLB_auto_dial_prefix = QStringLiteral("0");
    world.dialogs->answerMessage(platform::Answer::Ok);
    EXPECT_TRUE(Run_item(QStringLiteral("dIaL=   555 1234  \r\nLINK=/x"), false));
    ASSERT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Please pickup the phone and click OK to dial 0555 1234")});
    EXPECT_EQ(callsOf(*world.shell), QStringList{QStringLiteral("url tel:0555%201234")});
}

TEST_F(ItemRunning, WebSearchSendsTheTextEncodedOverHttps) {
    Open_path_or_search(QStringLiteral("two words & more\r\nsecond line"));
    ASSERT_EQ(world.shell->calls.size(), 1u);
    const QUrl sent(world.shell->calls[0].target);
    EXPECT_EQ(sent.scheme(), QStringLiteral("https"));
    EXPECT_EQ(sent.path(), QStringLiteral("/search"));
    EXPECT_TRUE(world.shell->calls[0].target.contains(QStringLiteral("q=two%20words%20%26%20more&")));
    const QUrlQuery query(sent);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("two words & more"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("ie")), QStringLiteral("utf8"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("oe")), QStringLiteral("utf8"));

    // The search page is a setting; only an https address is taken.
    Scrivi_parametro_in_registro(QString::fromLatin1(kWebSearchSetting), QStringLiteral("https://search.example.net/find?lang=en"));
    EXPECT_TRUE(Web_search_url(QStringLiteral("x")).startsWith(QStringLiteral("https://search.example.net/find?lang=en&q=x&")));
    Scrivi_parametro_in_registro(QString::fromLatin1(kWebSearchSetting), QStringLiteral("http://plain.example.net/s"));
    EXPECT_TRUE(Web_search_url(QStringLiteral("x")).startsWith(QString::fromLatin1(kDefaultWebSearchAddress) + "?q=x&"));

    // Existing paths open; a web address opens as it is; a path of this
    // machine that is not there ("*" is a letter of its name) says so and
    // goes to no search.
    world.shell->calls.clear();
    Open_path_or_search(files + QStringLiteral("/report.pdf"));
    Open_path_or_search(QStringLiteral("www.example.com"));
    for (const QString& missing : {files + QStringLiteral("/*.pdf"), files + QStringLiteral("/gone/trel_readme.txt")}) {
        world.dialogs->answerMessage(platform::Answer::Ok);
        Open_path_or_search(missing);
    }
    EXPECT_EQ(callsOf(*world.shell), (QStringList{QStringLiteral("path ") + files + QStringLiteral("/report.pdf"),
                                                  QStringLiteral("url https://www.example.com")}));
    // The message names the path, as a script may run several.
    EXPECT_EQ(world.dialogs->messages(), (QStringList{"File not found: " + files + "/*.pdf",
                                                      "File not found: " + files + "/gone/trel_readme.txt"}));
}

TEST_F(ItemRunning, ContentOfAStoredItem) {
    testviews::Views views;
    views.Register_all();
    EXPECT_FALSE(Run_item_content(0));
    EXPECT_FALSE(Run_item_content(9999));  // no such item: nothing is tried

    // A command in the first line; a reference; mail addresses around the first "@".
    EXPECT_TRUE(Run_item_content(addItem(QStringLiteral("www.example.com\r\nbob@example.com"))));
    EXPECT_TRUE(Run_item_content(addItem(QStringLiteral("> Top map"))));
    ASSERT_NE(views.map(QStringLiteral("Top map")), nullptr);
    EXPECT_TRUE(Run_item_content(addItem(QStringLiteral("Notes\r\nWrite to:john.doe@example.org) soon"))));
    EXPECT_TRUE(Run_item_content(addItem(QStringLiteral("[ann+news@mail.example.com] or call"))));
    EXPECT_TRUE(Run_item_content(addItem(QStringLiteral("Reach me at kim@example.net."))));
    EXPECT_EQ(callsOf(*world.shell), (QStringList{QStringLiteral("url https://www.example.com"),
                                                  QStringLiteral("url mailto:john.doe@example.org"),
                                                  QStringLiteral("url mailto:ann+news@mail.example.com"),
                                                  QStringLiteral("url mailto:kim@example.net")}));

    // Nothing to run: no command, no reference, no plain address.
    world.shell->calls.clear();
    for (const char* content : {"just words", "@", "a@b@c", "x@-bad-.org", "> Nowhere: at all"}) {
        SCOPED_TRACE(content);
        EXPECT_FALSE(Run_item_content(addItem(QString::fromLatin1(content))));
    }
    EXPECT_TRUE(world.shell->calls.empty());
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

TEST_F(ItemRunning, MailCarriesOnlyACheckedAddress) {
    Send_mail(QStringLiteral("ann@example.com"), QStringLiteral("Subject"), QStringLiteral("Body"));
    EXPECT_EQ(callsOf(*world.shell), QStringList{QStringLiteral("url mailto:ann@example.com")});

    world.shell->calls.clear();
    world.dialogs->answerMessage(platform::Answer::Ok);
    Send_mail(QStringLiteral("ann@example.com?bcc=eve@example.com"), {}, {});
    EXPECT_TRUE(world.shell->calls.empty());
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("Not a valid e-mail address: ann@example.com?bcc=eve@example.com")});

    struct Case {
        const char* address;
        bool plain;
    };
    for (const Case& c : {Case{"a@b", true}, Case{"first.last+tag@sub.example.co", true}, Case{"@", false},
                          Case{"a@", false}, Case{"@b.org", false}, Case{"a b@c.org", false}, Case{"a@b..org", false},
                          Case{"a@b.org&x=1", false}, Case{"a@b.org\n", false}, Case{"a@-b.org", false}}) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(Is_plain_mail_address(QString::fromLatin1(c.address)), c.plain);
    }
}

TEST_F(ItemRunning, IsUrlComparesThePrefixInAnyCase) {
    for (const char* yes : {"https://x", "HTTP://x", "ftp://x", "Www.x", "www."}) EXPECT_TRUE(Is_url(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"", " www.x", "wwwx", "mailto:x", "file:///x", "ftp:/x"}) EXPECT_FALSE(Is_url(QString::fromLatin1(no))) << no;
}

TEST_F(ItemRunning, SoundFilesAndTheirFallback) {
    const QString wav = files + QStringLiteral("/bell.WAV");
    Play_sound_file(QString(), false);
    GLB_sounds_on = false;
    Play_sound_file(wav, false);
    EXPECT_TRUE(world.sound->played.isEmpty());

    GLB_sounds_on = true;
    GLB_sound_playing = true;
    Play_sound_file(wav, false);
    EXPECT_EQ(world.sound->played, QStringList{wav});
    EXPECT_FALSE(world.sound->looping);
    EXPECT_FALSE(GLB_sound_playing);

    // A missing file: default.wav of the program folder, when it is there.
    world.sound->played.clear();
    Play_sound_file(files + QStringLiteral("/missing.wav"), false);
    EXPECT_TRUE(world.sound->played.isEmpty());
    ASSERT_TRUE(QFile::copy(platform::resourcesFolder() + QStringLiteral("/default.wav"),
                            world.programFolder() + QStringLiteral("/default.wav")));
    Play_sound_file(files + QStringLiteral("/missing.wav"), false);
    EXPECT_EQ(world.sound->played, QStringList{world.programFolder() + QStringLiteral("/default.wav")});
}

TEST_F(ItemRunning, WaitingForASoundTakesItsLength) {
    // A wave file of 0.2 s: 8000 bytes a second, 1600 bytes of data.
    auto le = [](quint32 v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
        return b;
    };
    QByteArray wav = "RIFF" + le(36 + 1600, 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) +
                     le(8000, 4) + le(1, 2) + le(8, 2) + "data" + le(1600, 4) + QByteArray(1600, '\x80');
    const QString path = files + QStringLiteral("/short.wav");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(wav);
    f.close();
    EXPECT_DOUBLE_EQ(Wave_file_seconds(path), 0.2);
    EXPECT_EQ(Wave_file_seconds(files + QStringLiteral("/report.pdf")), 0);
    EXPECT_GT(Wave_file_seconds(platform::resourcesFolder() + QStringLiteral("/applause.wav")), 0);

    // With wait, what follows comes after the sound's length, from a timer:
    // the call itself returns before it.
    QElapsedTimer t;
    t.start();
    qint64 ended_after = -1;
    Play_sound_file(path, true, [&] { ended_after = t.elapsed(); });
    EXPECT_EQ(ended_after, -1);
    QTRY_VERIFY(ended_after >= 0);
    EXPECT_GE(ended_after, 180);
    EXPECT_EQ(world.sound->played, QStringList{path});

    // With no sound device nobody hears it: what follows comes within the call.
    world.sound->device = false;
    ended_after = -1;
    Play_sound_file(path, true, [&] { ended_after = t.elapsed(); });
    EXPECT_GE(ended_after, 0);
}

TEST_F(ItemRunning, AWaveHeaderIsBelievedOnlyAsFarAsTheFileReaches) {
    auto le = [](quint32 v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
        return b;
    };
    const QByteArray riff = "RIFF" + le(0, 4) + "WAVE";
    const QByteArray fmt16 = le(1, 2) + le(1, 2) + le(8000, 4) + le(4000, 4) + le(1, 2) + le(8, 2);
    const struct {
        const char* name;
        QByteArray bytes;
        double seconds;
    } cases[] = {
        // 24 bytes whose "fmt " chunk claims 0xfffffff0 bytes: nothing is read past the file.
        {"huge fmt", riff + "fmt " + le(0xfffffff0u, 4), 0},
        {"huge fmt then data", riff + "fmt " + le(0xfffffff0u, 4) + fmt16 + "data" + le(800, 4), 0},
        {"huge list", riff + "LIST" + le(0xfffffff0u, 4) + "fmt " + le(16, 4) + fmt16 + "data" + le(800, 4), 0},
        {"short fmt", riff + "fmt " + le(8, 4) + fmt16.left(8) + "data" + le(800, 4), 0},
        // A longer fmt chunk and an odd chunk with its pad byte are stepped over.
        {"fmt 18", riff + "fmt " + le(18, 4) + fmt16 + le(0, 2) + "data" + le(800, 4), 0.2},
        {"odd chunk", riff + "fmt " + le(16, 4) + fmt16 + "note" + le(3, 4) + "abc" + '\0' + "data" + le(2000, 4), 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = files + QStringLiteral("/case.wav");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_DOUBLE_EQ(Wave_file_seconds(path), c.seconds);
    }
}

TEST_F(ItemRunning, CtrlShiftTInsertsTheDateAndTimeAtTheCaret) {
    world.clock->current = QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7));
    const QString stamp = QStringLiteral("01/03/2026 09:05:07 ");
    QLineEdit line(QStringLiteral("abcdef"));
    line.setCursorPosition(3);
    int key = 84, shift = 3;
    Insert_date_time(&line, key, shift);
    EXPECT_EQ(line.text(), QStringLiteral("abc") + stamp + QStringLiteral("def"));
    EXPECT_EQ(line.cursorPosition(), 3 + stamp.size());
    EXPECT_EQ(key, 84);

    // A selection is kept: the stamp goes before it.
    line.setText(QStringLiteral("abcdef"));
    line.setSelection(4, -3);  // "bcd", caret at 1
    Insert_date_time(&line, key, shift);
    EXPECT_EQ(line.text(), QStringLiteral("a") + stamp + QStringLiteral("bcdef"));

    // Other keys and shift states change nothing.
    for (auto [k, s] : {std::pair{84, 2}, std::pair{84, 7}, std::pair{85, 3}}) {
        line.setText(QStringLiteral("x"));
        Insert_date_time(&line, k, s);
        EXPECT_EQ(line.text(), QStringLiteral("x"));
    }

    QPlainTextEdit box(QStringLiteral("line one\nline two"));
    QTextCursor c = box.textCursor();
    c.setPosition(9);
    box.setTextCursor(c);
    Insert_date_time(&box, key, shift);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("line one\n") + stamp + QStringLiteral("line two"));
    EXPECT_EQ(box.textCursor().position(), 9 + stamp.size());

    // Midnight shows the date alone.
    EXPECT_EQ(General_date_text(QDateTime(QDate(2026, 3, 1), QTime(0, 0))), QStringLiteral("01/03/2026"));
    // A regional short date of two digits of year still shows four.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(General_date_text(QDateTime(QDate(1925, 3, 1), QTime(9, 30))), QStringLiteral("3/1/1925 09:30:00"));
    QLocale::setDefault(before);
}

}  // namespace
