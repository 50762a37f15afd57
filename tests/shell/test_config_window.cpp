// The toolbar and collections window: its rows for the collection table, the
// toolbar boxes, where it opens, what saving stores and when it rebuilds the
// main window, and its keys.
#include <QApplication>
#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <initializer_list>

#include "frame/screen_geometry.h"
#include "shell/config_window.h"
#include "shell/preference_commands.h"
#include "tests/support/main_window_world.h"

using testsupport::MainWindowWorld;

namespace {

class ConfigWindow : public MainWindowWorld {
protected:
    void SetUp() override {
        MainWindowWorld::SetUp();
        Install_command_handlers();
    }
    void openWith(const Params& params = {}, const QStringList& renames = {}) {
        const QString path = store(QStringLiteral("config.zuk"), params);
        if (!renames.isEmpty()) {
            QFile f(world.path(QStringLiteral("config.dat")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QTextStream(&f) << renames.join(QStringLiteral("\r\n")) << "\r\n";
        }
        open(path);
        testsupport::Register_child_views(views, {ViewKind::Pad, ViewKind::Tree});
    }
    f_config* openConfig() {
        Run_menu_entry(QStringLiteral("m_toolbar_and_collections"));
        f_config* w = Config_window();
        EXPECT_NE(w, nullptr);
        return w;
    }
    // The slots whose rows are shown, in the order of their tops.
    static std::vector<int> shownRows(f_config* w) {
        std::vector<int> rows;
        double last_top = -1;
        for (int k = 1; k <= kCollectionSlots; ++k) {
            if (w->lab_collection[k]->isHidden()) continue;
            const double top = w->Twips(w->lab_collection[k]).top;
            EXPECT_GT(top, last_top) << k;
            last_top = top;
            rows.push_back(k);
        }
        return rows;
    }
    QString param(const char* key) { return Get_general_param(QString::fromLatin1(key)); }
};

TEST_F(ConfigWindow, TheDefaultTableShowsItsCollectionsInSlotOrder) {
    openWith();
    f_config* w = openConfig();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tool bar and collections preferences"));
    EXPECT_EQ(shownRows(w), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 18, 43, 45}));
    EXPECT_EQ(w->lab_collection[1]->text(), GLB_coll_name[1]);
    // A hidden row takes no room: it has the top of the row above.
    EXPECT_EQ(w->Twips(w->lab_collection[11]).top, w->Twips(w->lab_collection[10]).top);
    // A row is as high as the tallest of its label, its picture and its
    // boxes: none reaches into the row below.
    const double step = std::max({w->Twips(w->lab_collection[0]).height, w->Twips(w->icona[0]).height,
                                  w->Twips(w->check_visible[0]).height}) + 45;
    EXPECT_DOUBLE_EQ(w->Twips(w->lab_collection[18]).top - w->Twips(w->lab_collection[10]).top, step);
    for (QWidget* c : std::initializer_list<QWidget*>{w->icona[10], w->lab_collection[10], w->check_visible[10],
                                                      w->check_col_open_as_tagmap[10], w->check_cat_open_as_tagmap[10]})
        EXPECT_LE(w->Twips(c).top + w->Twips(c).height, w->Twips(w->lab_collection[18]).top) << c->objectName().toStdString();
    // The boxes of a row share its top and stand 180 right of their header.
    EXPECT_EQ(w->Twips(w->check_visible[5]).top, w->Twips(w->lab_collection[5]).top);
    EXPECT_DOUBLE_EQ(w->Twips(w->check_cat_open_as_tagmap[5]).left, w->Twips(w->lab_cat_open_as_tagmap).left + 180);
    // The buttons sit 300 below the last row, evenly spaced.
    const auto last = w->Twips(w->lab_collection[45]);
    const auto save = w->Twips(w->b_save_and_exit), cancel = w->Twips(w->b_cancel);
    EXPECT_DOUBLE_EQ(save.top, last.top + last.height + 300);
    EXPECT_EQ(cancel.top, save.top);
    const double width = w->Twips(w).width;
    EXPECT_NEAR(save.left, cancel.left - (save.left + save.width), 1e-6);
    EXPECT_NEAR(width - (cancel.left + cancel.width), save.left, 1e-6);
    // The save button has the focus.
    QTRY_VERIFY(w->b_save_and_exit->hasFocus());
}

TEST_F(ConfigWindow, MindManagementShowsItsCollectionsAndRenamesShowSpareSlots) {
    openWith({{"mind_mgt", "Y"}}, {QStringLiteral("x01=Garden"), QStringLiteral("Books=Library")});
    f_config* w = openConfig();
    ASSERT_NE(w, nullptr);
    const std::vector<int> rows = shownRows(w);
    for (int k : {11, 12, 17, 19, 44}) EXPECT_NE(std::find(rows.begin(), rows.end(), k), rows.end()) << k;
    EXPECT_EQ(std::find(rows.begin(), rows.end(), 20), rows.end());
    EXPECT_EQ(w->lab_collection[19]->text(), QStringLiteral("Garden"));
    EXPECT_EQ(w->lab_collection[7]->text(), QStringLiteral("Library"));
}

// Every spare slot named and the mind-management collections on, at a large
// font on a 1280 x 1024 screen: the list is longer than the screen. The window
// stays on the screen and its list scrolls, so "Save and exit" can be reached
// and clicked; with the default list nothing scrolls.
TEST_F(ConfigWindow, AListLongerThanTheScreenScrollsAndItsButtonsCanBeReached) {
    world.screen->screen = QRect(0, 0, 1280, 1024);
    world.screen->usable = QRect(0, 0, 1280, 984);
    const QFont was = QApplication::font();
    QFont large = was;
    large.setPointSizeF(was.pointSizeF() * 1.5);
    QApplication::setFont(large);
    struct RestoreFont {
        QFont font;
        ~RestoreFont() { QApplication::setFont(font); }
    } restore{was};

    QStringList renames;
    for (int i = 1; i <= 24; ++i) renames << QStringLiteral("x%1=Projects %1").arg(i, 2, 10, QLatin1Char('0'));
    openWith({{"mind_mgt", "Y"}}, renames);
    f_config* w = openConfig();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(shownRows(w).size(), 45u);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));

    EXPECT_LE(w->frameGeometry().height(), 984);
    EXPECT_LE(Form_top(w) + Form_height(w), Usable_screen_height() + 15);
    auto* scroll = w->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible());
    // At first the end of the list is out of sight; scrolled down, the buttons show.
    EXPECT_TRUE(w->b_save_and_exit->visibleRegion().isEmpty());
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QTRY_VERIFY(!w->b_save_and_exit->visibleRegion().isEmpty());
    EXPECT_FALSE(w->b_cancel->visibleRegion().isEmpty());
    // The row of slot 45 scrolled into sight is a working row.
    w->check_visible[45]->click();
    QTest::mouseClick(w->b_save_and_exit, Qt::LeftButton);
    QTRY_COMPARE(Config_window(), nullptr);
    EXPECT_EQ(param("coll45_visible"), QStringLiteral("0"));
}

TEST_F(ConfigWindow, TheDefaultListDoesNotScroll) {
    openWith();
    f_config* w = openConfig();
    ASSERT_NE(w, nullptr);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto* scroll = w->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_FALSE(w->b_save_and_exit->visibleRegion().isEmpty());
}

// A collection renamed to a long name, with right-to-left words, an emoji and
// the characters of patterns: its row shows the name up to the boxes and never
// under them; the whole name is the label's tip. A short name is not cut.
TEST_F(ConfigWindow, ALongCollectionNameStopsBeforeTheBoxesOfItsRow) {
    const QString name = QStringLiteral("Household accounts and bills 2026 \u05e4\u05e8\u05d5\u05d9\u05e7\u05d8 "
                                        "\U0001F600 100% _[x] 'a' \"b\"");
    openWith({}, {QStringLiteral("x01=") + name, QStringLiteral("x02=Garden")});
    f_config* w = openConfig();
    ASSERT_NE(w, nullptr);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    for (int k : {19, 20, 1}) {
        SCOPED_TRACE(k);
        const QRect label = w->lab_collection[k]->geometry();
        EXPECT_LT(label.right(), w->check_visible[k]->geometry().left());
        EXPECT_EQ(label.top(), w->check_visible[k]->geometry().top());
    }
    EXPECT_EQ(w->lab_collection[19]->text(), name);
    EXPECT_EQ(w->lab_collection[19]->toolTip(), name);
    EXPECT_EQ(w->lab_collection[20]->width(), w->lab_collection[20]->sizeHint().width());
    EXPECT_TRUE(w->lab_collection[20]->toolTip().isEmpty());
}

TEST_F(ConfigWindow, OpeningStoresOneForMissingToolbarKeysEvenWhenCancelled) {
    openWith({{"icona_lock_visible", "0"}, {"icona_print_visible", "2"}});
    f_config* w = openConfig();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->c_icona_lock->isChecked());
    EXPECT_FALSE(w->c_icona_print->isChecked());  // a value never written by the program
    EXPECT_TRUE(w->c_icona_find->isChecked());
    w->b_cancel->click();
    EXPECT_EQ(Config_window(), nullptr);
    for (const char* key : {"icona_viewer_visible", "icona_find_visible", "icona_calendar_visible",
                            "icona_help_visible", "icona_preferences_visible"})
        EXPECT_EQ(param(key), QStringLiteral("1")) << key;
    EXPECT_EQ(param("icona_lock_visible"), QStringLiteral("0"));
    EXPECT_EQ(param("coll01_visible"), QString());  // Cancel stores no choice
}

TEST_F(ConfigWindow, SavingWithoutAChangeStoresEveryShownRowAndDoesNotRebuild) {
    openWith({{"coll11_visible", "0"}});
    Show_single_view(ViewKind::Pad);
    MDIForm1* before = main();
    f_config* w = openConfig();
    ASSERT_NE(w, nullptr);
    w->b_save_and_exit->click();
    EXPECT_EQ(Config_window(), nullptr);
    EXPECT_EQ(main(), before);
    EXPECT_TRUE(GLB_pad_open);
    EXPECT_EQ(param("coll01_visible"), QStringLiteral("-1"));
    EXPECT_EQ(param("coll01_open_as_table"), QStringLiteral("0"));
    EXPECT_EQ(param("cat45_open_as_table"), QStringLiteral("0"));
    // A hidden mind-management row keeps its value; a missing slot stores nothing.
    EXPECT_EQ(param("coll11_visible"), QStringLiteral("0"));
    EXPECT_EQ(param("coll11_open_as_table"), QString());
    EXPECT_EQ(param("coll20_visible"), QString());
}

TEST_F(ConfigWindow, CategoryBoxesStoreWithoutARebuild) {
    openWith();
    Show_single_view(ViewKind::Pad);
    MDIForm1* before = main();
    f_config* w = openConfig();
    ASSERT_NE(w, nullptr);
    w->check_cat_open_as_tagmap[3]->click();
    EXPECT_FALSE(w->changed);
    w->b_save_and_exit->click();
    EXPECT_EQ(param("cat03_open_as_table"), QStringLiteral("-1"));
    EXPECT_TRUE(GLB_cat_open_as_map[3]);
    EXPECT_EQ(main(), before);
    EXPECT_TRUE(GLB_pad_open);
}

TEST_F(ConfigWindow, AnyOtherClickRebuildsTheMainWindowEvenWhenUndone) {
    struct Case {
        const char* name;
        std::function<QCheckBox*(f_config*)> box;
    };
    const Case cases[] = {{"visible", [](f_config* w) { return w->check_visible[2]; }},
                          {"collection map", [](f_config* w) { return w->check_col_open_as_tagmap[2]; }},
                          {"toolbar", [](f_config* w) { return w->c_icona_calendar; }}};
    openWith({{"show_toolbar", "N"}});
    for (const Case& c : cases) {
        Show_single_view(ViewKind::Pad);
        MDIForm1* before = main();
        f_config* w = openConfig();
        ASSERT_NE(w, nullptr);
        c.box(w)->click();
        c.box(w)->click();
        EXPECT_TRUE(w->changed) << c.name;
        w->b_save_and_exit->click();
        EXPECT_FALSE(GLB_pad_open) << c.name;
        ASSERT_NE(main(), nullptr);
        EXPECT_NE(main(), before) << c.name;
        EXPECT_TRUE(main()->Toolbar1->isHidden()) << c.name;
        QTRY_COMPARE(Config_window(), nullptr);
    }
}

TEST_F(ConfigWindow, ClearingAVisibilityHidesTheCollectionAtOnce) {
    openWith();
    f_config* w = openConfig();
    ASSERT_NE(w, nullptr);
    w->check_visible[4]->click();
    w->b_save_and_exit->click();
    EXPECT_EQ(param("coll04_visible"), QStringLiteral("0"));
    EXPECT_FALSE(GLB_coll_visible[4]);
    ASSERT_NE(menu(), nullptr);
    EXPECT_FALSE(menu()->m_collection_x[4]->isVisible());
}

// Tab goes as the window reads: from "Save and exit" to "Cancel", down the
// rows of the collections (each row from left to right), down the toolbar
// column and back; Shift+Tab goes back the same way.
TEST_F(ConfigWindow, TabFollowsTheScreen) {
    openWith();
    f_config* w = openConfig();
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QStringList screen = {"b_save_and_exit", "b_cancel"};
    for (int k : shownRows(w))
        for (QCheckBox* c : {w->check_visible[k], w->check_col_open_as_tagmap[k], w->check_cat_open_as_tagmap[k]})
            screen << c->objectName();
    for (QCheckBox* c : {w->c_icona_viewer, w->c_icona_find, w->c_icona_calendar, w->c_icona_lock, w->c_icona_print,
                         w->c_icona_help, w->c_icona_preferences})
        screen << c->objectName();
    w->b_save_and_exit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->b_save_and_exit->hasFocus(); }));
    QStringList forward;
    for (int i = 0; i < screen.size(); ++i) {
        forward << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(forward, screen);
    EXPECT_EQ(QApplication::focusWidget(), w->b_save_and_exit)
        << "Tab comes back to the first control, not to " << QApplication::focusWidget()->objectName().toStdString();
    QStringList backward;
    for (int i = 0; i < screen.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward.prepend(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(backward, screen);
    w->b_cancel->click();
}

TEST_F(ConfigWindow, WithTheImageViewerOffItsBoxIsHiddenButStillStored) {
    openWith({{"icona_viewer_visible", "0"}}, {QStringLiteral("para_image_viewer=false")});
    f_config* w = openConfig();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->c_icona_viewer->isHidden());
    EXPECT_TRUE(w->icona_viewer->isHidden());
    // The first shown picture takes the first place: the first row's top,
    // or below the column's heading.
    const double step = std::max({w->Twips(w->lab_collection[0]).height, w->Twips(w->icona[0]).height,
                                  w->Twips(w->check_visible[0]).height}) + 45;
    const auto heading = w->Twips(w->lab_toolbar_icons);
    EXPECT_DOUBLE_EQ(w->Twips(w->icona_find).top,
                     std::max(w->Twips(w->lab_collection[0]).top + step, heading.top + heading.height + 45));
    EXPECT_DOUBLE_EQ(w->Twips(w->c_icona_find).left, w->Twips(w->icona_find).left + 345 + 30);
    w->b_save_and_exit->click();
    EXPECT_EQ(param("icona_viewer_visible"), QStringLiteral("0"));
}

TEST_F(ConfigWindow, ItOpensWhereItWasLeft) {
    openWith({{"f_config_top", "45000"}, {"f_config_left", "600"}});
    f_config* w = openConfig();
    ASSERT_NE(w, nullptr);
    // Fitting it to the main window only moves it up and left.
    EXPECT_EQ(Form_top(w), 0);
    EXPECT_LE(Form_left(w), 600);
    Set_form_top(w, 300);
    Set_form_left(w, 450);
    w->b_cancel->click();
    EXPECT_EQ(param("f_config_top"), QStringLiteral("300"));
    EXPECT_EQ(param("f_config_left"), QStringLiteral("450"));
}

// A place stored on a larger screen (or garbage) with the main window
// maximised, which the fitting into the main window leaves alone: the window
// still opens within the usable screen. A place on the screen is kept.
TEST_F(ConfigWindow, APlaceOffTheScreenOpensOnTheScreen) {
    struct Case {
        const char* top;
        const char* left;
    };
    openWith();
    for (const Case& c : {Case{"20000", "30000"}, Case{"-30000", "-44000"}, Case{"-1e300", "44999"}}) {
        SCOPED_TRACE(std::string(c.top) + " " + c.left);
        Set_general_param(QStringLiteral("f_config_top"), QString::fromLatin1(c.top));
        Set_general_param(QStringLiteral("f_config_left"), QString::fromLatin1(c.left));
        platform::setWindowState(main(), platform::WindowState::Maximized);
        ASSERT_TRUE(QTest::qWaitFor([this] { return platform::windowState(main()) == platform::WindowState::Maximized; }));
        f_config* w = openConfig();
        ASSERT_NE(w, nullptr);
        EXPECT_GE(Form_top(w), 0);
        EXPECT_GE(Form_left(w), 0);
        EXPECT_LT(Form_top(w), Usable_screen_height() - 300);
        EXPECT_LT(Form_left(w), Usable_screen_width() - 300);
        w->b_cancel->click();
        platform::setWindowState(main(), platform::WindowState::Normal);
    }
    Set_general_param(QStringLiteral("f_config_top"), QStringLiteral("600"));
    Set_general_param(QStringLiteral("f_config_left"), QStringLiteral("450"));
    platform::setWindowState(main(), platform::WindowState::Maximized);
    ASSERT_TRUE(QTest::qWaitFor([this] { return platform::windowState(main()) == platform::WindowState::Maximized; }));
    f_config* w = openConfig();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Form_top(w), 600);
    EXPECT_EQ(Form_left(w), 450);
}

TEST_F(ConfigWindow, WithoutAStoredPlaceItIsCentredOnTheMainWindow) {
    openWith();
    // The place before the rows are built, from the design size.
    auto* w = new f_config();
    w->Restore_config_position();
    EXPECT_NEAR(Form_top(w), (Form_height(main()) - 500 - f_config::kDesignHeight) / 2, 15);
    EXPECT_NEAR(Form_left(w), (Form_width(main()) - f_config::kDesignWidth) / 2, 15);
    delete w;
}

TEST_F(ConfigWindow, EscClosesWithoutSavingAndF12SavesFromAnyControl) {
    openWith();
    f_config* w = openConfig();
    ASSERT_NE(w, nullptr);
    w->check_visible[2]->click();
    QTest::keyClick(w->check_visible[2], Qt::Key_Escape);
    QTRY_COMPARE(Config_window(), nullptr);
    EXPECT_EQ(param("coll02_visible"), QString());

    w = openConfig();
    ASSERT_NE(w, nullptr);
    w->check_cat_open_as_tagmap[2]->click();
    QTest::keyClick(w->check_cat_open_as_tagmap[2], Qt::Key_F12);
    QTRY_COMPARE(Config_window(), nullptr);
    EXPECT_EQ(param("cat02_open_as_table"), QStringLiteral("-1"));
}

TEST_F(ConfigWindow, F1ShowsItsHelpTopic) {
    openWith();
    f_config* w = openConfig();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w->b_cancel, Qt::Key_F1);
    EXPECT_EQ(help_topics, QList<int>{5});
}

TEST_F(ConfigWindow, OpeningAgainStartsFromTheStoredSettings) {
    openWith();
    f_config* w = openConfig();
    ASSERT_NE(w, nullptr);
    w->check_visible[3]->click();
    f_config* again = openConfig();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->check_visible[3]->isChecked());
    EXPECT_FALSE(again->changed);
}

}  // namespace
