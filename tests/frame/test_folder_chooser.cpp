// The folder chooser: where it starts, how it moves and what it hands back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "frame/folder_chooser.h"
#include "tests/support/world.h"

using testsupport::World;

namespace {

// Runs the chooser modally; act drives it once it shows.
void runChooser(const std::function<void(f_sel_dir&)>& act) {
    // The timer has to be running before the chooser opens, because Show_folder_chooser does not
    // return until the dialog closes; its ticks are delivered by the dialog's own event loop, so
    // act runs inside that loop.
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The cast gives null while no modal widget is up or another kind of dialog is on top; the
        // timer then simply tries again 5 ms later.
        if (auto* w = qobject_cast<f_sel_dir*>(QApplication::activeModalWidget())) {
            // Stopped before act runs, so that a nested event loop started by act cannot call it a
            // second time.
            timer.stop();
            act(*w);
        }
    });
    timer.start();
    Show_folder_chooser();
}

// Compares trimmed texts, so indentation in a row does not matter, and gives the first match or
// null when there is none.
QListWidgetItem* itemNamed(QListWidget* list, const QString& name) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().trimmed() == name) return list->item(i);
    return nullptr;
}

TEST(FolderChooser, EmptyStartOpensOnTheCurrentFolderAndOkReturnsIt) {
    World world;
    QDir::setCurrent(world.root());
    // The same global is the chooser's input and its result; empty is the start value under test.
    GLB_selected_folder.clear();
    QString shown, caption;
    runChooser([&](f_sel_dir& w) {
        shown = w.t_selected_dir->text();
        caption = w.windowTitle();
        w.b_ok->click();
    });
    EXPECT_EQ(caption, QStringLiteral("Select directory"));
    // The canonical path is compared because the root may be reached through a symbolic link,
    // while the current folder is reported with links resolved.
    EXPECT_EQ(shown, QDir(world.root()).canonicalPath());
    EXPECT_EQ(GLB_selected_folder, QDir(world.root()).canonicalPath());
}

TEST(FolderChooser, MovingIntoASubfolderShowsItsFiles) {
    World world;
    QDir(world.root()).mkpath(QStringLiteral("pictures/2026"));
    QFile f(world.path(QStringLiteral("pictures/a.jpg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    GLB_selected_folder = world.root();
    QStringList files;
    QString shown;
    runChooser([&](f_sel_dir& w) {
        QListWidgetItem* item = itemNamed(w.Dir1, QStringLiteral("pictures"));
        ASSERT_NE(item, nullptr);
        // The signal is emitted directly, which takes the place of a real double click on the row.
        emit w.Dir1->itemActivated(item);
        for (int i = 0; i < w.File1->count(); ++i) files << w.File1->item(i)->text();
        shown = w.t_selected_dir->text();
        EXPECT_NE(itemNamed(w.Dir1, QStringLiteral("2026")), nullptr);
        w.b_ok->click();
    });
    // The subfolder 2026 must not turn up here: the file list holds files, and folders belong to
    // Dir1.
    EXPECT_EQ(files, QStringList{QStringLiteral("a.jpg")});
    EXPECT_EQ(shown, world.path(QStringLiteral("pictures")));
    EXPECT_EQ(GLB_selected_folder, world.path(QStringLiteral("pictures")));
}

// The folder list shows the current folder among its siblings, with its own
// subfolders under it; a sibling is one double click away.
TEST(FolderChooser, SiblingFoldersAreListed) {
    World world;
    // The folder raw lies inside 2026, so the expected order shows a child placed right after its
    // parent and before the next sibling, 2027.
    for (const char* f : {"pictures/2025", "pictures/2026/raw", "pictures/2027"}) QDir(world.root()).mkpath(f);
    GLB_selected_folder = world.path(QStringLiteral("pictures/2026"));
    QStringList names;
    runChooser([&](f_sel_dir& w) {
        for (int i = 0; i < w.Dir1->count(); ++i) names << w.Dir1->item(i)->text().trimmed();
        emit w.Dir1->itemActivated(itemNamed(w.Dir1, QStringLiteral("2027")));
        w.b_ok->click();
    });
    // Guards the mid call below, whose start would be negative with fewer than five rows.
    ASSERT_GE(names.size(), 5);
    // Compared from the end, since the rows above pictures depend on where the test root lies.
    EXPECT_EQ(names.mid(names.size() - 5),
              (QStringList{QStringLiteral("pictures"), QStringLiteral("2025"), QStringLiteral("2026"),
                           QStringLiteral("raw"), QStringLiteral("2027")}));
    EXPECT_EQ(GLB_selected_folder, world.path(QStringLiteral("pictures/2027")));
}

// A folder typed into the path box and Enter is the choice, whatever the
// folder list shows; a folder that does not exist is asked for again.
TEST(FolderChooser, TypedFolderIsTheChoice) {
    World world;
    // Blanks, brackets, wildcard characters and a quote must all be taken literally as part of the
    // name.
    const QString typed = world.path(QStringLiteral("odd [name] *?'s"));
    QDir().mkpath(typed);
    GLB_selected_folder = world.root();
    // The answer is queued before the chooser runs, because the message appears while keyClick is
    // still being handled.
    world.dialogs->answerMessage(platform::Answer::Ok);
    bool stayed = false;
    runChooser([&](f_sel_dir& w) {
        w.t_selected_dir->setText(world.path(QStringLiteral("no such folder")));
        QTest::keyClick(w.t_selected_dir, Qt::Key_Return);
        stayed = w.isVisible();
        // The slash at the end must be dropped: the result is compared with the path without it.
        w.t_selected_dir->setText(typed + QLatin1Char('/'));
        QTest::keyClick(w.t_selected_dir, Qt::Key_Return);
    });
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Path not found")});
    EXPECT_TRUE(stayed);
    EXPECT_EQ(GLB_selected_folder, typed);
    EXPECT_TRUE(world.dialogs->allAnswered());
}

TEST(FolderChooser, MissingStartFolderOpensOnTheRootAndCancelHandsBackNothing) {
    World world;
    GLB_selected_folder = world.path(QStringLiteral("no such folder"));
    QString shown;
    runChooser([&](f_sel_dir& w) {
        shown = w.t_selected_dir->text();
        w.b_cancel->click();
    });
    EXPECT_EQ(shown, QStringLiteral("/"));
    // Cancel empties the global even though it held a path when the chooser opened.
    EXPECT_EQ(GLB_selected_folder, QString());

    // The same rule with a start folder that exists, this time closed by Escape sent to the dialog
    // itself.
    GLB_selected_folder = world.root();
    runChooser([](f_sel_dir& w) { QTest::keyClick(&w, Qt::Key_Escape); });
    EXPECT_EQ(GLB_selected_folder, QString());
}

}  // namespace
