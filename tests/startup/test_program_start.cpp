// Program start: edition, trace, screen check, viewer settings, command line.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include "frame/viewer_services.h"
#include "platform/forms.h"
#include "platform/paths.h"
#include "shell/program_texts.h"
#include "startup/program_start.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/trace.h"
#include "tests/support/viewer_double.h"
#include "tests/support/world.h"

using testsupport::World;

namespace {

// Creates the file empty, or empties one that is already there. The ASSERT leaves only this
// helper, so a failed open is recorded while the calling test goes on.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Gives an empty string when the trace file can't be opened, so a check that a line is present
// fails, and a check that it is absent holds, when nothing was traced.
QString traceText() {
    QFile f(Trace_file_path());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Records the viewer calls as short texts that a test can compare with its table. The hooks
// installed by install() capture this, so the object must stay where it is, and alive, for as long
// as Main may call them.
struct ViewerCalls {
    QStringList calls;
    testsupport::ViewerDouble viewer;
    void install() {
        // A set flag adds " keep" to the entry, so a table row that expects just "picture <path>"
        // also checks that the flag was false.
        viewer.on_open_picture = [this](const QString& p, bool keep) { calls << "picture " + p + (keep ? " keep" : ""); };
        // This hook gets no path. It reads the global at the moment of the call, so the entry also
        // shows that the name was stored before the viewer was called.
        viewer.on_run_slide_show_file = [this] { calls << "slides " + GLB_slide_show_file; };
        viewer.on_reload_thumbnail_sheet = [this] { calls << "thumbs " + GLB_thumbnail_file; };
    }
};

TEST(ProgramStart, PlainStartSetsTheEditionAndGoesToTheDatabaseStart) {
    World world;
    // The flag file is what turns the trace on, so it must be there before Main runs; the first
    // queued answer goes to the notice it causes.
    touch(Trace_flag_path());
    world.dialogs->answerMessage(platform::Answer::Ok);  // the trace notice
    world.dialogs->answerOpenFile(QString());             // no database chosen
    Main(QString());
    EXPECT_EQ(GLB_product_title, QStringLiteral("Veltrano Zedozada Information Manager"));
    EXPECT_EQ(GLB_product_short_name, QStringLiteral("Bruvo"));
    EXPECT_TRUE(GLB_help_file.endsWith(QStringLiteral("/trel_help.hlp")));
    EXPECT_EQ(platform::applicationTitle(), GLB_product_title);
    // The whole list is compared, so this also checks that a screen of this size brings up no
    // resolution warning.
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{"Trace is active. To deactivate it, quit program and delete file " + world.programFolder() +
                          "/trace.flg"});
    EXPECT_EQ(GLB_screen_class, 2);  // 1024 x 768 less a 30-pixel taskbar
    EXPECT_TRUE(QDir(world.programFolder() + "/tmp").exists());
    // Main moves the process to the program folder. The canonical path is compared because the
    // system reports the current folder with symbolic links resolved.
    EXPECT_EQ(QDir::currentPath(), QDir(world.programFolder()).canonicalPath());
    EXPECT_EQ(GLB_win_margin_height2, 345);
    EXPECT_TRUE(GLB_viewer_flag_a);
    const QString trace = traceText();
    EXPECT_TRUE(trace.contains(QStringLiteral(" - sub main - start - date format = ")));
    EXPECT_TRUE(trace.contains(QStringLiteral(" - version = 4.0.35 (19/Jan/2009)")));
    EXPECT_LT(trace.indexOf(QStringLiteral("MAIN - 2")), trace.indexOf(QStringLiteral("calling start_or_restart")));
    EXPECT_TRUE(trace.contains(QStringLiteral("return from calling start_or_restart")));
    EXPECT_EQ(GLB_frame_height, GLB_frame_extra_height + 405);
    // The sum above would also hold with an extra height of -405 or less, so the sign needs its
    // own check.
    EXPECT_GT(GLB_frame_height, 0);
}

TEST(ProgramStart, SmallScreenWarnsUntilTheUserSkipsIt) {
    World world;
    world.screen->screen = QRect(0, 0, 800, 600);
    world.screen->usable = QRect(0, 0, 800, 570);
    world.dialogs->answerMessage(platform::Answer::Yes);
    // Two file dialogs are answered because Main runs twice, but just one message, because the
    // stored "Y" has to silence the warning in the second run.
    world.dialogs->answerOpenFile(QString());
    world.dialogs->answerOpenFile(QString());
    Main(QString());
    ASSERT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_EQ(world.dialogs->prompts[0].title, QStringLiteral("Screen resolution warning"));
    EXPECT_EQ(world.dialogs->prompts[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(GLB_screen_class, 1);
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("skip_resolution_warnings")), QStringLiteral("Y"));
    Main(QString());  // no second warning
    EXPECT_EQ(world.dialogs->messages().size(), 1);
}

TEST(ProgramStart, TraceNoticeComesBeforeTheScreenWarning) {
    World world;
    world.screen->screen = QRect(0, 0, 800, 600);
    world.screen->usable = QRect(0, 0, 800, 570);
    touch(Trace_flag_path());
    world.dialogs->answerMessage(platform::Answer::Ok);
    // No must leave the parameter unset, unlike Yes in the previous test, which stores "Y".
    world.dialogs->answerMessage(platform::Answer::No);
    world.dialogs->answerOpenFile(QString());
    Main(QString());
    ASSERT_EQ(world.dialogs->messages().size(), 2);
    EXPECT_TRUE(world.dialogs->prompts[0].text.startsWith(QStringLiteral("Trace is active")));
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("skip_resolution_warnings")), QString());
    EXPECT_TRUE(traceText().contains(QStringLiteral("sub main - start")));
}

TEST(ProgramStart, CommandLineDispatch) {
    World world;
    touch(world.path("Holiday.JPG"));
    GLB_trace = false;
    struct Case {
        QString argument;
        QString viewer_call;  // "" : the database start
    };
    // The quotes around a name are dropped and upper-case extensions are accepted. The .ssf and
    // .TNF names go to the viewer although no such files were created, while a .jpg that doesn't
    // exist leads to a message and then the database start.
    const Case cases[] = {
        {"\"" + world.path("Holiday.JPG") + "\"", "picture " + world.path("Holiday.JPG")},
        {world.path("missing.ssf"), "slides " + world.path("missing.ssf")},
        {world.path("sheet.TNF"), "thumbs " + world.path("sheet.TNF")},
        {world.path("missing.jpg"), ""},
        {world.path("items.zuk|Agenda: Work"), ""},
    };
    for (const auto& c : cases) {
        ViewerCalls viewer;
        viewer.install();
        // The flag file is put in place for every round because the trace is the test's only sight
        // of the database start. It also means that each round's first message is the trace
        // notice, so that answer is queued ahead of the one for "File not found".
        touch(Trace_flag_path());
        world.dialogs->answerMessage(platform::Answer::Ok);
        if (c.argument.contains(QLatin1String("missing.jpg")) || c.argument.contains(QLatin1String("items.zuk")))
            world.dialogs->answerMessage(platform::Answer::Ok);  // "File not found"
        // The trace must hold this round alone: a "calling start_or_restart" line left by the
        // missing.jpg round could otherwise satisfy the check for items.zuk.
        QFile::remove(Trace_file_path());
        if (c.viewer_call.isEmpty()) world.dialogs->answerOpenFile(QString());  // no database chosen
        Main(c.argument);
        const bool database_start = traceText().contains(QStringLiteral("calling start_or_restart"));
        if (c.viewer_call.isEmpty()) {
            EXPECT_TRUE(viewer.calls.isEmpty()) << c.argument.toStdString();
            EXPECT_TRUE(database_start) << c.argument.toStdString();
        } else {
            EXPECT_EQ(viewer.calls, QStringList{c.viewer_call});
            EXPECT_FALSE(database_start) << c.argument.toStdString();
        }
    }
    // These two look at what is left after the last round: the flag is still set, and Glb_comando
    // holds the whole last argument, including the part after the bar.
    EXPECT_TRUE(GLB_ssf_named_by_user);
    EXPECT_EQ(Glb_comando, world.path("items.zuk|Agenda: Work"));
}

// The command line as a user types it in a terminal: names relative to the
// folder they are in, pictures of any kind the viewer shows, names with
// * ? [ that are names and nothing else.
TEST(ProgramStart, CommandLineNamesAreNamesInTheStartingFolder) {
    World world;
    // The current folder belongs to the whole process, so it is put back at the end for the tests
    // that follow.
    const QString old_dir = QDir::currentPath();
    QDir().mkpath(world.path("pics"));
    // The .png and its companion must hold real image data: the empty text.png below is refused as
    // not being a picture, whereas the empty .jpg files are judged by name and handed to the
    // viewer.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(world.path("pics/shot.png")));
    // Writing WebP needs an optional Qt plugin. Without it save() returns false and the PPM is
    // written instead; the next line takes whichever file exists.
    ASSERT_TRUE(picture.save(world.path("pics/wide.webp")) || picture.save(world.path("pics/wide.ppm")));
    const QString wide = QFileInfo::exists(world.path("pics/wide.webp")) ? world.path("pics/wide.webp") : world.path("pics/wide.ppm");
    touch(world.path("pics/a*b?[c].jpg"));
    touch(world.path("pics/a.jpg"));  // what a pattern "a*b?[c].jpg" would find
    touch(world.path("pics/text.png"));
    struct Case {
        QString folder;  // the folder the program is started from
        QString argument;
        QString viewer_call;  // "" : the database start
        QStringList messages;
        QString command;  // what the database start is given
    };
    const QString pics = world.path("pics");
    // In the rows for missing files the database start gets the name made absolute from the
    // starting folder: "../pics/notes.zuk|Agenda: Work" started in pics becomes pics +
    // "/notes.zuk|Agenda: Work", with the text after the bar kept. The refused text.png passes
    // nothing on. "a?.jpg" would find a.jpg if it were read as a pattern, so it must be reported
    // as not found.
    const Case cases[] = {
        {pics, "shot.png", "picture " + pics + "/shot.png", {}, {}},
        {world.root(), "\"pics/" + QFileInfo(wide).fileName() + "\"", "picture " + wide, {}, {}},
        {pics, "a*b?[c].jpg", "picture " + pics + "/a*b?[c].jpg", {}, {}},
        {world.root(), pics + "/a*b?[c].jpg", "picture " + pics + "/a*b?[c].jpg", {}, {}},
        {pics, "text.png", "", {"The file 'text.png' is not a picture the viewer can show."}, ""},
        {pics, "notes.zuk", "", {"File not found"}, pics + "/notes.zuk"},
        {pics, "../pics/notes.zuk|Agenda: Work", "", {"File not found"}, pics + "/notes.zuk|Agenda: Work"},
        {pics, "a?.jpg", "", {"File not found"}, pics + "/a?.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        ViewerCalls viewer;
        viewer.install();
        // Drops the prompts of the earlier rounds, so that messages() below can be compared with
        // this row's list alone.
        world.dialogs->prompts.clear();
        for (int i = 0; i < c.messages.size(); ++i) world.dialogs->answerMessage(platform::Answer::Ok);
        if (c.viewer_call.isEmpty()) world.dialogs->answerOpenFile(QString());  // no database chosen
        // Needed in every round and right before the call, because Main itself changes the current
        // folder to the program folder.
        ASSERT_TRUE(QDir::setCurrent(c.folder));
        Main(c.argument);
        EXPECT_EQ(world.dialogs->messages(), c.messages);
        if (c.viewer_call.isEmpty()) {
            EXPECT_TRUE(viewer.calls.isEmpty());
            EXPECT_EQ(Glb_comando, c.command);
        } else {
            EXPECT_EQ(viewer.calls, QStringList{c.viewer_call});
        }
    }
    QDir::setCurrent(old_dir);
}

// The file the start compacts ahead of the opening is the one the opening
// will choose: named on the command line as the start-up reads it, else the
// last one used; none when the login window is asked for.
TEST(ProgramStart, TheDatabaseExpectedAtTheStartIsTheOneTheOpeningChooses) {
    World world;
    QDir().mkpath(world.path("data dir"));
    // The name holds quotes of its own, so the row that wraps it in quotes checks that just the
    // outer pair is removed.
    const QString odd = world.path("data dir/it's \"mine\" [1] *?.zuk");
    const QString last = world.path("data dir/last.zuk");
    touch(odd);
    touch(last);
    const QString folder = world.path("data dir");
    struct Case {
        QString command_line;
        QString last_db_file;
        QString skip_login;
        QString expected;
    };
    // A name that isn't found falls back to the last file used, and if that is gone too the result
    // is empty. "n" or "N" in skip_login gives an empty result even though the named file exists,
    // while "" and "Y" let the choice through.
    const Case cases[] = {
        {odd, last, "", odd},
        {"\"" + odd + "\"", last, "Y", odd},
        {"it's \"mine\" [1] *?.zuk", last, "", odd},  // relative to the starting folder
        {"../data dir/it's \"mine\" [1] *?.zuk|Agenda: Work", last, "", odd},
        {"it's \"mine\" [1] ??.zuk", last, "", last},  // a name, not a pattern
        {"gone.zuk", last, "", last},
        {"", last, "", last},
        {"", world.path("data dir/gone.zuk"), "", ""},
        {odd, last, "n", ""},
        {"", last, "N", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command_line.toStdString());
        EXPECT_EQ(Expected_database(c.command_line, folder, c.last_db_file, c.skip_login), c.expected);
    }
}

// No ViewerCalls is installed here, so the picture is found but there is no viewer hook to take
// it.
TEST(ProgramStart, PictureWithoutTheViewerSaysItIsNotAvailable) {
    World world;
    touch(world.path("a.bmp"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Main(world.path("a.bmp"));
    EXPECT_EQ(world.dialogs->messages(), QStringList{QString::fromLatin1(kViewerNotAvailable)});
}

// A stored path survives the start only if something exists there, which is why the editor file is
// created first and the two "gone" files are not.
TEST(ProgramStart, ViewerSettingsDropPathsThatNoLongerExist) {
    World world;
    touch(world.path("editor"));
    Scrivi_parametro_in_registro("picture_editor", world.path("editor"));
    Scrivi_parametro_in_registro("last_picture_file", world.path("gone.jpg"));
    Scrivi_parametro_in_registro("last_slide_show", world.path("gone.ssf"));
    Scrivi_parametro_in_registro("init_dir_for_search", world.root());
    Scrivi_parametro_in_registro("interval", "2500");
    Scrivi_parametro_in_registro("random", "-1");
    world.dialogs->answerOpenFile(QString());
    Main(QString());
    EXPECT_EQ(GLB_picture_editor, world.path("editor"));
    EXPECT_EQ(GLB_pic_file, QString());
    EXPECT_EQ(Parametro_da_registro("last_picture_file"), QString());
    EXPECT_EQ(GLB_slide_show_file, QString());
    // The two lost paths are treated differently: the picture's stored parameter is cleared
    // together with its global, while the slide show's stays stored and only the global is
    // emptied.
    EXPECT_EQ(Parametro_da_registro("last_slide_show"), world.path("gone.ssf"));
    EXPECT_EQ(GLB_init_dir_for_search, world.root());
    EXPECT_EQ(GLB_interval, 2500);
    EXPECT_EQ(GLB_random, -1);
    // Nothing was stored for this one, so it shows the default.
    EXPECT_EQ(GLB_autom, 0);
}

// The texts cover two sizes of overflow: 1e19 is beyond even a signed 64-bit integer (about
// 9.22e18), while 99999999999 fits in 64 bits but not in 32. Both have to end at the nearest
// 32-bit limit instead of wrapping round.
TEST(ProgramStart, SettingsNumbersBeyondALongAreClamped) {
    World world;
    Scrivi_parametro_in_registro("interval", "1e19");
    Scrivi_parametro_in_registro("random", "-1e19");
    Scrivi_parametro_in_registro("autom", "99999999999");
    world.dialogs->answerOpenFile(QString());
    Main(QString());
    EXPECT_EQ(GLB_interval, 2147483647);
    // Written as a subtraction because 2147483648 does not fit in an int.
    EXPECT_EQ(GLB_random, -2147483647 - 1);
    EXPECT_EQ(GLB_autom, 2147483647);
}

// The frame the start measures is the one a view window has in the main
// window: a view made from it to an inside size has that size on the screen,
// whatever the style the desktop gives the program.
TEST(ProgramStart, AViewSizedFromTheMeasuredFrameHasItsInsideSize) {
    World world;
    // The name is kept rather than the pointer, because setStyle deletes the style it replaces.
    const QString before = QApplication::style()->name();
    for (const char* name : {"Fusion", "Windows"}) {
        SCOPED_TRACE(name);
        QStyle* style = QStyleFactory::create(QString::fromLatin1(name));
        ASSERT_NE(style, nullptr);
        QApplication::setStyle(style);
        // Must follow setStyle: the frame globals hold the measures of the style in force at the
        // call, and those of the previous round would give the window a wrong size.
        Measure_window_frame();
        QMdiArea area;
        area.resize(1000, 800);
        area.show();
        // Never deleted here: addSubWindow hands the label to its frame, and the frame goes with
        // the area at the end of the round.
        auto* view = new QLabel(QStringLiteral("inside"));
        QMdiSubWindow* frame = area.addSubWindow(view);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        for (const QSize inside : {QSize(300, 200), QSize(517, 83)}) {
            // The size passed is the outer one, inside size plus measured frame, all in twips. For
            // 300 x 200 the label must come out at exactly 300 x 200 pixels once the real frame
            // has taken its share.
            platform::setWindowTwips(view, {150, 150, platform::pixelsToTwips(inside.width()) + GLB_frame_width,
                                            platform::pixelsToTwips(inside.height()) + GLB_frame_height});
            // Lets pending resize and layout events run before the sizes are read.
            QApplication::processEvents();
            EXPECT_EQ(view->size(), inside);
            EXPECT_EQ(frame->size().height() - view->height(), platform::twipsToPixels(GLB_frame_height));
        }
        // The fixed part is the same under both styles; what a style changes has to show up in the
        // extra part.
        EXPECT_EQ(GLB_frame_height, GLB_frame_extra_height + 405);
        EXPECT_EQ(GLB_frame_width, GLB_frame_extra_width + 120);
    }
    QApplication::setStyle(before);
}

TEST(ProgramTexts, VersionStringAndHistory) {
    World world;
    EXPECT_EQ(Program_version(), QStringLiteral("4.0.35 (19/Jan/2009)"));
    const QString history = Version_history_text(false);
    const QStringList lines = history.split(QStringLiteral("\r\n"));
    // The text begins with a line break, so the first piece of the split is empty and the entries
    // start at index 1.
    EXPECT_EQ(lines.first(), QString());
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("35^090119.1) F: ")));
    EXPECT_EQ(lines.last(), QStringLiteral("[end of version history]"));
    EXPECT_EQ(lines[lines.size() - 2], QString());
    EXPECT_TRUE(lines[lines.size() - 3].contains(QStringLiteral(" VERSION 4.0.xx ")));
    // Visits the entries only, stopping before the version heading, the blank line and the end
    // mark. With 6 lines it checks 1 and 2, and leaves 3, 4 and 5 to the checks above.
    for (int i = 1; i < lines.size() - 3; ++i) {
        EXPECT_EQ(lines[i].mid(2, 1), QStringLiteral("^")) << lines[i].toStdString();
        EXPECT_TRUE(QStringLiteral("FIN").contains(lines[i].at(13))) << lines[i].toStdString();
        EXPECT_EQ(lines[i].mid(14, 2), QStringLiteral(": ")) << lines[i].toStdString();
    }
}

}  // namespace
