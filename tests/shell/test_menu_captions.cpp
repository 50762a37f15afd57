// The general menu shows stored texts as they are stored: an "&" in a
// collection name, the auto-dial prefix or the word processor extension is
// shown, not taken as the mark of a keyboard shortcut.
#include <QFile>

#include "shell/preference_commands.h"
#include "tests/support/main_window_world.h"

using testsupport::MainWindowWorld;

namespace {

class MenuCaptions : public MainWindowWorld {
protected:
    void SetUp() override {
        MainWindowWorld::SetUp();
        Install_command_handlers();
    }
    // What the menu shows of an entry: its text with the shortcut marks taken out.
    static QString shown(const QAction* entry) { return entry->iconText(); }
};

TEST_F(MenuCaptions, AnAmpersandInAStoredTextIsShownAsStored) {
    const QString path = store(QStringLiteral("main.zuk"), {{QStringLiteral("auto_dial_prefix"), QStringLiteral("R&D")},
                                                            {QStringLiteral("editor_extension"), QStringLiteral("a&b")}});
    // A spare collection named by the collection-rename file.
    QFile dat(QString(path).replace(QStringLiteral(".zuk"), QStringLiteral(".dat")));
    ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
    dat.write("x01=R&D\r\n");
    dat.close();
    open(path);
    EXPECT_EQ(shown(menu()->m_change_auto_dial_prefix), QStringLiteral("Change auto-dial prefix (now = R&D)"));
    EXPECT_EQ(shown(menu()->m_editor_ext), QStringLiteral("Preferred word processor extension (now = a&b)"));
    ASSERT_EQ(GLB_coll_name[19], QStringLiteral("R&D"));
    for (const QAction* entry : {menu()->m_collection_x[19], menu()->m_collection_map_x[19], menu()->m_random_map_x[19],
                                 menu()->m_random_single_item_frame_x[19]})
        EXPECT_TRUE(shown(entry).startsWith(QStringLiteral("R&D"))) << shown(entry).toStdString();

    // Changed from the menu, and from a view's menu.
    world.dialogs->answerInput(QStringLiteral("x&y"));
    Run_menu_entry(QStringLiteral("m_editor_ext"));
    EXPECT_EQ(shown(menu()->m_editor_ext), QStringLiteral("Preferred word processor extension (now = x&y)"));
    world.dialogs->answerInput(QStringLiteral("&&&"));
    Change_editor_extension();
    EXPECT_EQ(shown(menu()->m_editor_ext), QStringLiteral("Word processor extension (now = &&&)"));
}

}  // namespace
