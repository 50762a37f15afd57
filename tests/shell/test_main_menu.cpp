// The menu form: the general menu's entries, their captions, visibility and
// enabling, the per-collection entries, the option check marks, the
// commands and the menu form's keys.
#include <QFile>
#include <QTextStream>

#include "frame/commands.h"
#include "frame/random_views.h"
#include "frame/screen_geometry.h"
#include "platform/paths.h"
#include "shell/main_menu.h"
#include "startup/program_lock.h"
#include "store/text_rules.h"
#include "tests/support/main_window_world.h"
#include "tests/support/menu_hooks_double.h"

using testsupport::MainWindowWorld;

namespace {

// Fixture of the menu tests. Each test first calls openWith, which builds a store and opens it,
// and then reaches the menu form through menu(). Tests that rebuild the main window call menu()
// again afterwards, because the form is loaded anew and a pointer taken before belongs to the old
// one.
class MainMenu : public MainWindowWorld {
protected:
    void SetUp() override {
        MainWindowWorld::SetUp();
        // The pause runs its continuation at once, so whatever a random view does after its wait
        // has already happened when choose() returns and the checks need no waiting.
        random_views_module::set_pause([](double, std::function<void()> then) { then(); });
    }
    // Opens a store with the rename file given and these parameters.
    void openWith(const Params& params, const QStringList& renames = {}) {
        // The store file is made first and opened last: the rename file beside it shares its base
        // name, menu, and has to be complete on the disk before the opening.
        const QString path = store(QStringLiteral("menu.zuk"), params);
        if (!renames.isEmpty()) {
            QFile f(world.path(QStringLiteral("menu.dat")));
            // A failure here leaves just this helper, not the test that called it, so the test
            // goes on without its store; the first failure reported is the one to look at.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The stream is a temporary: it flushes into the file at the end of this statement,
            // and the file closes at the end of the block, both ahead of the opening below.
            QTextStream(&f) << renames.join(QLatin1Char('\n')) << '\n';
        }
        open(path);
        testsupport::Register_child_views(views);
    }
    // Collects the object names in menu order. A submenu is listed by the name of its menu action,
    // which is how m_help and m_options can stand in the same list as plain entries.
    static QStringList names(const QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions()) out << a->objectName();
        return out;
    }
    // The condition is pasted into the statement as it is, so a caller writes finished SQL with
    // its own quotes. The default 1=1 holds for each row and so counts the whole table.
    qint64 count(const QString& where = QStringLiteral("1=1")) {
        return store_detail::Session_db().scalar(QStringLiteral("select count(*) from repos where ") + where).toLongLong();
    }
};

// Whole lists are compared, so an entry added, dropped, renamed or moved fails here, separators
// included. Whoever changes the menu has to change these lists with it.
TEST_F(MainMenu, TheGeneralMenuHasEveryEntryInOrder) {
    openWith({});
    const QStringList top = {
        "m_help", "m_4", "m_quit", "m_lock_the_program", "m_sep987", "m_change_database", "m_change_password",
        "m_rename", "m_save_as", "m_export_csv", "m_import_csv", "m_synchronize2", "m_sep_19", "m_new_stores",
        "m_open_collection_map", "m_open_random_map", "m_open_random_single_item_frame", "m_collections_map",
        "m_default_map", "m_create_map", "m_random_item_view", "m_random_map_from_pics_in_dir",
        "m_random_item_from_pics_in_dir", "m983678", "m_create_item", "m_create_sticky_note", "m_open_all_sticky_notes",
        "m_close_all_sticky_notes", "m0909", "m_open_calendar", "m_show_deadlines", "m766333", "m_global_search",
        "m_find_map", "m_file_search", "m_242663", "m_tree_view", "m_image_viewer", "m_open_pad", "m878766", "m_tile",
        "m_close_all_tagmaps_and_tables", "m_allow_automatic_changes", "m225533", "m_options"};
    EXPECT_EQ(names(menu()->m_popup), top);
    EXPECT_EQ(names(menu()->m_help),
              (QStringList{"m_user_manual", "m_readme", "m_hot_keys", "m_tips", "m_web_site", "m_support",
                           "m_release_notes", "m_about_this_program"}));
    EXPECT_EQ(names(menu()->m_options),
              (QStringList{"m_toolbar_and_collections", "m_show_toolbar", "m_large_toolbar", "m_mdiform_minimum_size",
                           "m_set_start_map", "m_open_start_map_at_startup", "m_editor_ext", "m_font_size",
                           "m_change_back_color", "m_change_auto_dial_prefix", "m_lock_interval",
                           "m_interval_of_random_item_change", "m_Presence_of_similar_item_indicator",
                           "m_mind_management_functions", "m_skip_login", "m_calendar_start_day",
                           "m_set_change_background_image", "m_special_sounds"}));
    EXPECT_EQ(names(menu()->m_special_sounds), (QStringList{"m_sounds", "m_sound_path_expiration", "m_sound_startup"}));
    // Captions are the program's own, blanks included; no entry has a shortcut.
    EXPECT_EQ(menu()->m_find_map->text(), QStringLiteral("Find  map (F6)"));
    // The blank at the end belongs to the caption; trimming the texts would fail here.
    EXPECT_EQ(menu()->m_change_database->text(), QStringLiteral("Change database "));
    EXPECT_EQ(menu()->m_mdiform_minimum_size->text(), QStringLiteral("Backgroung form minimum size on/off "));
    // The search goes down through all levels below the form. A key named in a caption, such as
    // the F6 above, is plain text: with a real shortcut on the action, Qt would handle the key
    // itself, beside the form's own key handling.
    for (QAction* a : menu()->findChildren<QAction*>()) EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
    // State at load.
    EXPECT_FALSE(menu()->m_tile->isEnabled());
    // The visible property of an action is its own flag and does not depend on the menu being on
    // the screen, so it can be read here although the popup was not opened.
    EXPECT_FALSE(menu()->m_hot_keys->isVisible());
    EXPECT_FALSE(menu()->m_mdiform_minimum_size->isVisible());
    // Hiding the popup's own action does not keep the popup from opening: the test of the right
    // button shows it from this same state.
    EXPECT_FALSE(menu()->m_popup->menuAction()->isVisible());
}

// The values are read from the store when the form loads and put into the captions. Most appear as
// stored, so 10.5 stays 10.5, but the lock interval is stored in seconds and shown in minutes: 90
// / 60 gives the 1.5 mins expected below.
TEST_F(MainMenu, CaptionsCarryTheCurrentValues) {
    openWith({{"font_size", "10.5"}, {"editor_extension", "doc"}, {"auto_dial_prefix", "0,"},
              {"change_interval", "2.5"}, {"lock_interval", "90"}});
    EXPECT_EQ(menu()->m_font_size->text(), QStringLiteral("Preferred font size (now = 10.5)"));
    EXPECT_EQ(menu()->m_editor_ext->text(), QStringLiteral("Preferred word processor extension (now = doc)"));
    EXPECT_EQ(menu()->m_change_auto_dial_prefix->text(), QStringLiteral("Change auto-dial prefix (now = 0,)"));
    EXPECT_EQ(menu()->m_interval_of_random_item_change->text(), QStringLiteral("Interval of random item change (now = 2.5 secs)"));
    EXPECT_EQ(menu()->m_lock_interval->text(), QStringLiteral("Auto-lock timer (minutes, 0 = no auto lock, now = 1.5 mins)"));
    // Just the start of the caption is compared, so the day that it names is left open here.
    EXPECT_TRUE(menu()->m_calendar_start_day->text().startsWith(QStringLiteral("Change calendar starting day (now \"")));
}

// The marks are set while the form loads, from two places: most from the store's parameters, the
// login one from the registry. Upper and lower case count alike, as the small y of show_toolbar
// and the small n of skip_login show.
TEST_F(MainMenu, CheckMarksComeFromThePreferences) {
    openWith({{"show_toolbar", "y"}, {"large_toolbar", "Y"}, {"mdiform_min_size", "N"},
              {"presence_of_similar_items_indicator", "Y"}, {"sounds", "N"}, {"global_search_auto_start", "Y"}});
    // A missing registry value counts as yes for this entry, unlike mind management, which is off
    // when nothing is stored.
    EXPECT_TRUE(menu()->m_skip_login->isChecked());  // no registry value
    Scrivi_parametro_in_registro(QStringLiteral("skip_login"), QStringLiteral("n"));
    // Writing the registry value does not touch the mark of the form already loaded; the rebuild
    // makes a new form that reads it.
    ASSERT_TRUE(Rebuild_main_window());  // the menu form loads again
    EXPECT_TRUE(menu()->m_show_toolbar->isChecked());
    EXPECT_TRUE(menu()->m_large_toolbar->isChecked());
    EXPECT_FALSE(menu()->m_mdiform_minimum_size->isChecked());
    EXPECT_TRUE(menu()->m_Presence_of_similar_item_indicator->isChecked());
    EXPECT_FALSE(menu()->m_skip_login->isChecked());
    EXPECT_FALSE(menu()->m_sounds->isChecked());
    // This entry keeps its state under the key global_search_auto_start, which its own name does
    // not suggest.
    EXPECT_TRUE(menu()->m_open_start_map_at_startup->isChecked());
    // Nothing was stored for this one: it starts checked in each new form unless the setting in
    // memory was switched off.
    EXPECT_TRUE(menu()->m_allow_automatic_changes->isChecked());
    EXPECT_FALSE(menu()->m_mind_management_functions->isChecked());
}

// Each collection has a table entry and a tag map entry in the same slot, and the two share one
// letter. With -1 stored under coll01_open_as_table, Agenda gives CTL to the map and ALT to the
// table; Books, with nothing stored, has them the other way round. The spare names x01 and x02 go
// to slots 19 and 20, that is 18 plus their number.
TEST_F(MainMenu, CollectionEntriesNameTheirKeys) {
    openWith({{"coll01_open_as_table", "-1"}, {"coll12_visible", "-1"}}, {QStringLiteral("x01=Spare"), QStringLiteral("x02=Bob's & co")});
    const f_ghost* f = menu();
    // Agenda opens as a tag map: CTL opens it so, ALT as a table.
    EXPECT_EQ(f->m_collection_x[1]->text(), QStringLiteral("Agenda (ALT+A)"));
    EXPECT_EQ(f->m_collection_map_x[1]->text(), QStringLiteral("Agenda (CTL+A)"));
    EXPECT_EQ(f->m_collection_x[7]->text(), QStringLiteral("Books (CTL+B)"));
    EXPECT_EQ(f->m_collection_map_x[7]->text(), QStringLiteral("Books (ALT+B)"));
    EXPECT_EQ(f->m_collection_x[2]->text(), QStringLiteral("Contacts (F11)"));
    // A collection with a function key follows the same rule: the bare key opens one form, and ALT
    // with that key the other.
    EXPECT_EQ(f->m_collection_map_x[2]->text(), QStringLiteral("Contacts (ALT+F11)"));
    EXPECT_EQ(f->m_random_map_x[7]->text(), QStringLiteral("Books"));
    // Without a letter: the plain name (an ampersand shows as itself).
    EXPECT_EQ(f->m_collection_x[19]->text(), QStringLiteral("Spare"));
    // Qt takes a single ampersand in a caption as the mark of an access key and does not show it,
    // so the one in the name is doubled.
    EXPECT_EQ(f->m_collection_x[20]->text(), QStringLiteral("Bob's && co"));
    EXPECT_TRUE(f->m_collection_x[19]->isVisible());
    EXPECT_FALSE(f->m_collection_x[21]->isVisible());  // a spare slot nobody named
    // A mind-management collection is not listed while that option is off.
    EXPECT_FALSE(f->m_collection_x[12]->isVisible());
    EXPECT_FALSE(f->m_collection_map_x[12]->isVisible());
    // Slot 0 stands for no collection. The arrays are indexed by collection number, so the slot
    // exists in all four and has to stay hidden.
    for (auto* arr : {&f->m_collection_x, &f->m_collection_map_x, &f->m_random_map_x, &f->m_random_single_item_frame_x})
        EXPECT_FALSE((*arr)[0]->isVisible());
}

// Checks the entries before and after the option is switched on. Submenus are asked through their
// menu action, since that action is what the parent menu shows or hides.
TEST_F(MainMenu, MindManagementShowsItsEntriesAndCollections) {
    openWith({});
    // These pointers are good for the present form alone. The option below rebuilds the main
    // window, so the later checks fetch each entry through menu() again instead of going over this
    // list.
    const QList<QAction*> random = {menu()->m_open_random_map->menuAction(),
                                    menu()->m_open_random_single_item_frame->menuAction(),
                                    menu()->m_random_item_view,
                                    menu()->m_random_map_from_pics_in_dir,
                                    menu()->m_random_item_from_pics_in_dir,
                                    menu()->m_interval_of_random_item_change};
    for (QAction* a : random) EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    choose(menu()->m_mind_management_functions);  // rebuilds the main window
    EXPECT_TRUE(GLB_mind_mgt);
    EXPECT_EQ(Get_general_param(QStringLiteral("mind_mgt")), QStringLiteral("Y"));
    // Stops the test if the rebuild left no menu form, because the lines below would go through a
    // null pointer.
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(menu()->m_mind_management_functions->isChecked());
    EXPECT_TRUE(menu()->m_random_item_view->isVisible());
    EXPECT_TRUE(menu()->m_interval_of_random_item_change->isVisible());
    EXPECT_TRUE(menu()->m_random_item_from_pics_in_dir->isVisible());
    EXPECT_TRUE(menu()->m_collection_x[12]->isVisible());
    // The new form has to start its own timer; without it the idle count and the minute checks
    // would stop after a rebuild.
    EXPECT_TRUE(menu()->Timer1->isActive());
}

TEST_F(MainMenu, CollectionEntriesOpenTheirViews) {
    openWith({{"coll07_open_as_table", "-1"}}, {QStringLiteral("x02=Bob's")});
    // The -1 stored for slot 7 makes the tag map the preferred form of Books, as it did for Agenda
    // above. The entry still opens the table: each of the two entries has a fixed form, and the
    // setting decides just their keys.
    choose(menu()->m_collection_x[7]);  // the table, whatever the collection's setting
    EXPECT_TRUE(GLB_table_loaded[7]);
    choose(menu()->m_collection_map_x[7]);
    EXPECT_NE(views.map(QStringLiteral("Books")), nullptr);
    // Slot 45 is the place of all collections together; its map is called Top map, and its table
    // is the one that the search for deadlines and the new item use below.
    choose(menu()->m_collection_map_x[45]);
    EXPECT_NE(views.map(QStringLiteral("Top map")), nullptr);
    // Answers are queued before the entry is chosen, because the question comes up inside the
    // choose() call and must find its answer waiting.
    world.dialogs->answerInput(QStringLiteral("1"));
    choose(menu()->m_random_single_item_frame_x[20]);
    ASSERT_NE(views.last(ViewKind::RandomItem), nullptr);
    // The quote in Bob's is doubled within the SQL text. A single one would end the string after
    // Bob and break the statement.
    EXPECT_EQ(views.last(ViewKind::RandomItem)->query.sql,
              QStringLiteral("Select * from repos where collection = 'Bob''s'"));
}

// Each option is flipped through its entry and then looked up in three places: the check mark, the
// effect in the running program, and the stored value. The address of the main window tells
// whether the option rebuilt it.
TEST_F(MainMenu, OptionEntriesFlipStoreAndApply) {
    openWith({{"show_toolbar", "Y"}});
    MDIForm1* before = main();
    choose(menu()->m_show_toolbar);
    EXPECT_FALSE(menu()->m_show_toolbar->isChecked());
    EXPECT_TRUE(main()->Toolbar1->isHidden());
    // The toolbar is hidden in place, so views that are open would survive this option; the large
    // toolbar below does rebuild the window.
    EXPECT_EQ(main(), before) << "no rebuild";
    EXPECT_EQ(Get_general_param(QStringLiteral("show_toolbar")), QStringLiteral("N"));

    choose(menu()->m_large_toolbar);  // rebuilds: the toolbar stays hidden
    EXPECT_NE(main(), before);
    EXPECT_EQ(Get_general_param(QStringLiteral("large_toolbar")), QStringLiteral("Y"));
    EXPECT_TRUE(menu()->m_large_toolbar->isChecked());
    EXPECT_EQ(main()->Toolbar1->iconSize(), QSize(32, 32));
    // The new window reads show_toolbar from the store, where the first choice left N; without
    // that write the toolbar would come back here.
    EXPECT_TRUE(main()->Toolbar1->isHidden());

    // The starting state is read and not assumed, so the checks hold whether the sounds begin on
    // or off.
    const bool sounds = GLB_sounds_on;
    choose(menu()->m_sounds);
    EXPECT_EQ(GLB_sounds_on, !sounds);
    EXPECT_EQ(menu()->m_sounds->isChecked(), !sounds);
    choose(menu()->m_open_start_map_at_startup);
    EXPECT_TRUE(GLB_open_start_maps);
    EXPECT_EQ(Get_general_param(QStringLiteral("global_search_auto_start")), QStringLiteral("Y"));
    choose(menu()->m_Presence_of_similar_item_indicator);
    EXPECT_EQ(Get_general_param(QStringLiteral("presence_of_similar_items_indicator")), QStringLiteral("Y"));
    // This option goes to the registry and not to the store. Since a missing value counts as yes,
    // the first choice writes N.
    choose(menu()->m_skip_login);
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("skip_login")), QStringLiteral("N"));
    choose(menu()->m_allow_automatic_changes);  // kept in memory only
    EXPECT_FALSE(GLB_allow_automatic_changes);
    EXPECT_FALSE(menu()->m_allow_automatic_changes->isChecked());
    // Two QStrings compare equal when one is null and the other empty, so this accepts a missing
    // parameter as well as an empty one; it proves that no Y or N was written.
    EXPECT_EQ(Get_general_param(QStringLiteral("allow_automatic_changes")), QString());
}

TEST_F(MainMenu, TheMinimumSizeOptionSizesTheMainWindowAroundItsViews) {
    openWith({});
    // The handler is called directly, as the entry itself is not visible at load.
    menu()->m_mdiform_minimum_size_Click();
    EXPECT_TRUE(menu()->m_mdiform_minimum_size->isChecked());
    EXPECT_EQ(Get_general_param(QStringLiteral("mdiform_min_size")), QStringLiteral("Y"));
    // Heights are in twips, 15 to a pixel, so 1500 stands for 100 pixels. With no view to
    // surround, the window must end up below that.
    EXPECT_LT(Form_height(main()), 1500) << "no view is open: the least height";
}

TEST_F(MainMenu, MessagesOfTheHelpAndPreferenceEntries) {
    openWith({});
    GLB_product_title = QStringLiteral("Veltrano Zedozada Information Manager");
    // One answer for each of the three messages, queued in advance; the messages come up while
    // their entries run.
    for (int i = 0; i < 3; ++i) world.dialogs->answerMessage(platform::Answer::Ok);
    choose(menu()->m_set_start_map);
    choose(menu()->m_web_site);
    // The support lines are asked for when the entry runs, so the hook may be set this late, but
    // it has to stand before m_support is chosen. Each line is put in the message after a dash, on
    // its own row.
    testsupport::Menu_hooks_double().on_support_contacts = [] {
        return QStringList{QStringLiteral("mail: help@example.org")};
    };
    choose(menu()->m_support);
    const QStringList m = world.dialogs->messages();
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m[0], QStringLiteral("To assign/reassign a start map, open the desired map and call the function \"set this "
                                   "map as start map\"."));
    // No hook gives an address in this test, so the entry reports that instead of opening
    // anything.
    EXPECT_EQ(m[1], QStringLiteral("No web site address is set."));
    EXPECT_EQ(m[2], QStringLiteral("You can get customer service and technical support for Veltrano Zedozada Information "
                                   "Manager in one of the following ways:\n- mail: help@example.org\nYou are kindly invited "
                                   "to contact us for any problems, inquiries or comments. We appreciate being informed of "
                                   "your experience with Veltrano Zedozada Information Manager and are willing to improve "
                                   "this program according to your comments and suggestions."));
    // The prompts are kept in the order they came up: index 2 is the support message, the third of
    // the three.
    EXPECT_EQ(world.dialogs->prompts[2].title, QStringLiteral("Customer service and technical support"));
}

// Entries are run by name, without the menu, and must reach the command registered for that name.
// What ran is written down in order, so a wrong command and a wrong order both fail.
TEST_F(MainMenu, EntriesOfOtherPartsRunTheCommandsInstalledForThem) {
    openWith({});
    QStringList ran;
    testsupport::MenuHooksDouble& h = testsupport::Menu_hooks_double();
    h.on_run_item = [&](const QString& content, bool errors) { ran << QStringLiteral("run %1 %2").arg(content).arg(errors); };
    h.on_web_site_address = [] { return QStringLiteral("https://example.org"); };
    // The name is captured by copy, as the loop variable moves on before the command runs; the
    // list is captured by reference, so that all the commands write to the same one.
    for (const char* name : {"m_change_password", "m_rename", "m_about_this_program", "m_font_size"})
        Install_command(*Command_of_entry(QString::fromLatin1(name)), [&ran, name] { ran << QString::fromLatin1(name); });
    // Just one answer is queued: of the six entries run below, m_save_as alone has no command and
    // so brings up a message.
    world.dialogs->answerMessage(platform::Answer::Ok);
    for (const char* name : {"m_change_password", "m_rename", "m_about_this_program", "m_font_size", "m_web_site",
                             "m_save_as"})
        Run_menu_entry(QString::fromLatin1(name));
    // The closing 1 is the errors flag, true put into text as a number: the web site is opened
    // with errors reported to the user.
    EXPECT_EQ(ran, (QStringList{"m_change_password", "m_rename", "m_about_this_program", "m_font_size",
                                "run https://example.org 1"}));
    // An entry whose command nobody installed says so.
    EXPECT_EQ(world.dialogs->messages(), QStringList{"This command is not available in this version yet."});
}

// The readme is the file the program ships in its folder: the desktop opens
// it as a local file; when it is gone the user is told, and its path goes to
// no search or address.
TEST_F(MainMenu, TheReadmeOpensTheShippedFileOrSaysItIsNotFound) {
    openWith({});
    const QString readme = platform::programFolder() + QStringLiteral("/trel_readme.txt");
    {
        // The file is looked for in the program folder but kept among the resources, so it is
        // copied over. QFile::copy does not overwrite: a readme left by an earlier run would make
        // this step fail, and the removal further down prevents that too.
        QFile f(platform::resourcesFolder() + QStringLiteral("/trel_readme.txt"));
        ASSERT_TRUE(f.exists()) << "the program ships its readme";
        ASSERT_TRUE(f.copy(readme));
    }
    choose(menu()->m_readme);
    ASSERT_EQ(world.shell->calls.size(), 1u);
    // The kind tells a local path from an address; the readme has to be handed over as a path,
    // complete with its folder.
    EXPECT_EQ(world.shell->calls[0].kind, QStringLiteral("path"));
    EXPECT_EQ(world.shell->calls[0].target, readme);

    QFile::remove(readme);
    // The first opening is wiped from the record, so that an empty list below speaks for the
    // second choice alone.
    world.shell->calls.clear();
    world.dialogs->answerMessage(platform::Answer::Ok);
    choose(menu()->m_readme);
    EXPECT_TRUE(world.shell->calls.empty());
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("File not found")});
}

TEST_F(MainMenu, ViewEntriesOpenTheirViews) {
    openWith({});
    // The cases hold pointers to members and not to actions, so each entry is looked up in the
    // menu form that is current when its turn comes.
    struct {
        QAction* f_ghost::*entry;
        ViewKind kind;
    } const cases[] = {
        {&f_ghost::m_global_search, ViewKind::GlobalFind}, {&f_ghost::m_file_search, ViewKind::FileSearch},
        {&f_ghost::m_open_pad, ViewKind::Pad},             {&f_ghost::m_synchronize2, ViewKind::Sync},
        {&f_ghost::m_create_map, ViewKind::CreateMap},     {&f_ghost::m_image_viewer, ViewKind::MainPanel},
        {&f_ghost::m_open_calendar, ViewKind::Calendar},   {&f_ghost::m_toolbar_and_collections, ViewKind::Config},
    };
    for (const auto& c : cases) {
        choose(menu()->*c.entry);
        ASSERT_NE(views.last(c.kind), nullptr) << Form_name(c.kind).toStdString();
        // Exactly one showing: an entry that created and then showed its view twice would fail
        // here.
        EXPECT_EQ(views.last(c.kind)->shows, 1);
    }
    // The global search and the pad open afresh.
    const testviews::TestView* pad = views.last(ViewKind::Pad);
    choose(menu()->m_open_pad);
    EXPECT_NE(views.last(ViewKind::Pad), pad);
    choose(menu()->m_show_deadlines);
    EXPECT_TRUE(GLB_table_loaded[45]);
    // The deadlines have no view of their own: they are the table of slot 45 with its filter for
    // scheduled items on.
    EXPECT_TRUE(views.last(ViewKind::Table)->scheduled_only);
    choose(menu()->m_collections_map);
    EXPECT_NE(views.map(QStringLiteral("Top map")), nullptr);
    choose(menu()->m_close_all_tagmaps_and_tables);
    EXPECT_EQ(Count_open_tag_maps(), 0);
    EXPECT_EQ(Any_table_open(), 0);
}

TEST_F(MainMenu, CreateItemStartsANewItemInTheAllCollectionsTable) {
    openWith({});
    choose(menu()->m_create_item);
    ASSERT_TRUE(GLB_table_loaded[45]);
    // The table learns what to do from this request text, section signs included. Text and flag
    // belong together, and a change to the marker has to be made on both sides.
    EXPECT_EQ(views.last(ViewKind::Table)->request_text, QStringLiteral("§new item§"));
    EXPECT_TRUE(views.last(ViewKind::Table)->new_item_pending);
}

TEST_F(MainMenu, CreateAndCloseStickyNotes) {
    openWith({});
    // The rows are counted first, so that the check works whatever rows a new store already holds.
    const qint64 rows = count();
    world.dialogs->answerInput(QString());
    choose(menu()->m_create_sticky_note);
    EXPECT_EQ(count(), rows) << "an empty title adds nothing";
    EXPECT_EQ(world.dialogs->prompts.back().title, QStringLiteral("Creating a sticky note"));
    EXPECT_EQ(world.dialogs->prompts.back().text, QStringLiteral("Title of the note?"));

    world.dialogs->answerInput(QStringLiteral("Call Ann"));
    choose(menu()->m_create_sticky_note);
    // A sticky note is an ordinary row of repos. Collection, category and mark make it a note, so
    // all of them are checked with the title in one condition, and exactly one row may match.
    EXPECT_EQ(count(QStringLiteral("collection='Agenda' and cat='Sticky notes' and item_title='Call Ann' and "
                                   "mark='Sticky_Note'")),
              1);
    testviews::TestView* note = views.last(ViewKind::Editor);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->sticky);
    EXPECT_EQ(note->shows, 1);
    // An ordinary editor of the same item stays open when the notes close.
    GLB_edit_item_nr = note->item;
    GLB_edit_as_sticky = false;
    View* plain = Create_view(ViewKind::Editor);
    plain->Load();
    choose(menu()->m_close_all_sticky_notes);
    // Two editors hold the same item in different slots. The note's slot is free and the plain one
    // still in use, so the closing goes by the kind of editor and not by the item number.
    EXPECT_FALSE(GLB_edit_in_use[note->slot]);
    EXPECT_TRUE(GLB_edit_in_use[static_cast<testviews::TestView*>(plain)->slot]);
}

// The random choice depends on what is active: the calendar gives items with an expiry date, a
// table its collection, a tag map the collection before the colon of its title (Books: Novels
// gives Books), and slot 45 or no view at all the whole table. Mind management is on, since the
// entry is hidden without it.
TEST_F(MainMenu, RandomItemsOfTheActiveView) {
    openWith({{"mind_mgt", "Y"}}, {QStringLiteral("x01=Ann's")});
    struct {
        const char* form;
        int table;
        const char* colcat;
        const char* sql;
    } const cases[] = {
        {"f_calendar", 0, "", "Select * from repos where date_expiry is not null"},
        {"f_gentabx", 45, "", "Select * from repos"},
        {"f_gentabx", 19, "", "Select * from repos where collection = 'Ann''s'"},
        {"f_tagmap", 0, "Books: Novels", "Select * from repos where collection = 'Books'"},
        {"", 0, "", "Select * from repos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // The globals stand in for an active view, so no calendar, table or map has to be opened.
        GLB_active_form = QString::fromLatin1(c.form);
        GLB_active_table = c.table;
        GLB_active_colcat = QString::fromLatin1(c.colcat);
        world.dialogs->answerInput(QStringLiteral("1"));
        choose(menu()->m_random_item_view);
        ASSERT_NE(views.last(ViewKind::RandomItem), nullptr);
        EXPECT_EQ(views.last(ViewKind::RandomItem)->query.sql, QString::fromLatin1(c.sql));
    }
}

TEST_F(MainMenu, QuitEndsTheProgram) {
    openWith({});
    choose(menu()->m_quit);
    // The end is counted by a hook, so the test goes on running after it and can check the number.
    EXPECT_EQ(startup_hooks::ended_count, 1);
}

TEST_F(MainMenu, ThePopupOpensOnTheRightButtonOnly) {
    openWith({});
    // Button numbers as the function takes them: 1 left, 2 right, 4 middle.
    int left = 1, middle = 4, right = 2;
    Popup_general_menu(left);
    Popup_general_menu(middle);
    EXPECT_FALSE(popupShown());
    // Set after the two refused buttons, so the reset seen below can come from the right button
    // alone.
    GLB_idle_seconds = 70;
    Popup_general_menu(right);
    EXPECT_TRUE(popupShown());
    EXPECT_EQ(GLB_idle_seconds, 0) << "the popped-up menu is activity";
    closePopup();
}

// ---- Keys of the menu form ----------------------------------------------------------

// The background's clicks and keys and the collections' entries are commands
// of the registry: what the part that owns each installs is what runs.
TEST_F(MainMenu, TheBackgroundAndTheCollectionEntriesRunTheRegistrysCommands) {
    openWith({});
    QStringList ran;
    // Installing replaces what the registry holds for these ids. From here on, clicks and keys
    // just write down a name, in place of tiling, popping up the menu or ending the program.
    for (const CommandId id : {CommandId::Tile, CommandId::GeneralMenu, CommandId::BackgroundEscape,
                               CommandId::BackgroundEnter, CommandId::BackgroundHelp, CommandId::CollectionTagMap})
        Install_command(id, [&ran, id] { ran << Command_name(id); });
    QTest::mouseDClick(background(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseClick(background(), Qt::RightButton, {}, QPoint(100, 100));
    QTest::keyClick(menu(), Qt::Key_Escape);
    QTest::keyClick(menu(), Qt::Key_Return);
    QTest::keyClick(menu(), Qt::Key_F1);
    choose(menu()->m_collection_map_x[3]);
    EXPECT_EQ(ran, (QStringList{"m_tile", "help", "esc", "enter", "F1", "m_collection_map_x"}));
    // Nothing but the replacements may have run: had the form kept a built-in way beside the
    // registry, the popup would be up or the end counted.
    EXPECT_FALSE(popupShown());
    EXPECT_EQ(startup_hooks::ended_count, 0);
}

TEST_F(MainMenu, EnterPopsUpTheMenuButNotAfterCtrlM) {
    openWith({});
    QTest::keyClick(menu(), Qt::Key_M, Qt::ControlModifier);
    // Slot 12 opens by its key although mind management is off here, which hides its menu entries;
    // the key does not ask for that option.
    EXPECT_TRUE(GLB_table_loaded[12]) << "CTRL+M is the hot key of the collection with the letter M";
    EXPECT_FALSE(popupShown()) << "the Enter that CTRL+M types does not pop up the menu";
    // The flag lives for one key stroke. Left up, it would swallow the real Enter that follows.
    EXPECT_FALSE(menu()->ctrl_m_flag);
    QTest::keyClick(menu(), Qt::Key_Return);
    EXPECT_TRUE(popupShown());
    closePopup();
    QTest::keyClick(menu(), Qt::Key_Menu);
    EXPECT_TRUE(popupShown());
    closePopup();
    QTest::keyClick(menu(), Qt::Key_Menu, Qt::ShiftModifier);
    EXPECT_FALSE(popupShown());
}

// Esc is sent in three situations, each blocked by less than the one before: a table open, then an
// editor with unsaved text, then neither. Just the last may end the program.
TEST_F(MainMenu, EscEndsTheProgramOnlyWithNoViewAndNoUnsavedText) {
    openWith({});
    bool playing = true;
    int stops = 0;
    testsupport::MenuHooksDouble& h = testsupport::Menu_hooks_double();
    h.on_sound_playing = [&] { return playing; };
    h.on_stop_sound = [&] { ++stops; };
    Open_table_view(7);
    QTest::keyClick(menu(), Qt::Key_Escape);
    EXPECT_EQ(stops, 1) << "Esc stops a playing sound";
    EXPECT_EQ(startup_hooks::ended_count, 0) << "a table is open";
    Close_all_windows();
    playing = false;
    // An editor with text not yet saved.
    GLB_edit_item_nr = 1;
    View* editor = Create_view(ViewKind::Editor);
    editor->Load();
    editor->Show();
    // The window's modified flag is how an editor tells that its text is unsaved, so the test sets
    // it without typing.
    editor->window()->setWindowModified(true);
    QTest::keyClick(menu(), Qt::Key_Escape);
    EXPECT_EQ(startup_hooks::ended_count, 0) << "an editor holds unsaved text";
    editor->window()->setWindowModified(false);
    // The editor is still open but clean, and the program ends: an editor blocks Esc by unsaved
    // text, not by being open, while a table blocks it by being open.
    QTest::keyClick(menu(), Qt::Key_Escape);
    EXPECT_EQ(startup_hooks::ended_count, 1);
    // Still the one stop from the start: with no sound playing, Esc leaves the player alone.
    EXPECT_EQ(stops, 1);
}

TEST_F(MainMenu, OtherKeysGoToTheHotKeysAndTheMapLetters) {
    openWith({});
    QTest::keyClick(menu(), Qt::Key_F1);
    EXPECT_EQ(help_topics, QList<int>{2});
    QTest::keyClick(menu(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(GLB_table_loaded[7]);
    QTest::keyClick(menu(), Qt::Key_B);  // a plain letter opens that collection's map
    EXPECT_NE(views.map(QStringLiteral("Books")), nullptr);
}

// The menu form's tick over ten minutes of the test clock, each tick when
// its timer asks: without an auto-lock that can come it wakes the program
// about once a minute, and the due items are still checked each minute; an
// auto-lock interval brings it back each second.
TEST_F(MainMenu, TheTickWakesTheProgramOnlyForWhatItDoes) {
    openWith({{"lock_interval", "0"}});
    f_ghost* f = menu();
    ASSERT_TRUE(f->Timer1->isActive());
    // Plays ten minutes by hand: it moves the test clock by the interval the timer asks for and
    // calls the tick itself. Asked for 60000 ms each time, that makes 10 wakes; at 1000 ms it
    // makes 600. The number of due checks is returned with it, as a difference from the start.
    const auto tenMinutes = [&] {
        const int checks = due_checks;
        int wakes = 0;
        for (qint64 elapsed = 0; elapsed < 10 * 60 * 1000; ++wakes) {
            const int ms = f->Timer1->interval();
            world.clock->advanceMs(ms);
            elapsed += ms;
            f->Timer1_Timer();
        }
        return std::pair{wakes, due_checks - checks};
    };
    const auto [wakes, checks] = tenMinutes();
    // About one wake a minute with a little room; a timer that kept ticking each second would give
    // 600.
    EXPECT_LE(wakes, 12);
    EXPECT_GE(checks, 9);
    EXPECT_LE(checks, 11);

    GLB_password = QStringLiteral("secret");  // the count may now lock
    // An hour, longer than the ten minutes played, so the count runs all the time and the lock
    // itself does not come in between.
    GLB_lock_interval = 3600;
    // One tick lets the timer choose its interval anew; otherwise the first wait would still be
    // the long one from before.
    f->Timer1_Timer();
    const auto [counted, checked] = tenMinutes();
    EXPECT_GE(counted, 590);
    EXPECT_GE(checked, 9);
    EXPECT_LE(checked, 11);
    // The idle count is in seconds and has to keep up with the clock: about 600 after ten minutes,
    // and below the interval at which the program locks.
    EXPECT_GE(GLB_idle_seconds, 590);
    EXPECT_LT(GLB_idle_seconds, 3600);
}

TEST_F(MainMenu, ALockHeldBackByARunComesAtTheNextSecond) {
    openWith({{"lock_interval", "0"}});
    f_ghost* f = menu();
    world.clock->advanceMs(1000);
    f->Timer1_Timer();
    ASSERT_GT(f->Timer1->interval(), f_ghost::kTickMs) << "idle, the tick waits for the minute refresh";
    GLB_password = QStringLiteral("secret");
    // The open transaction stands for a run that must not be interrupted by the lock.
    GLB_db->beginTrans();
    f->m_lock_the_program->trigger();
    // The wait lets events run until the timer is back at its shortest interval. With the minute
    // interval still in force, the lock held back could come up to a minute late.
    QTRY_COMPARE(f->Timer1->interval(), f_ghost::kTickMs);
    EXPECT_FALSE(GLB_program_locked) << "the lock waits for the end of the run";
    GLB_db->rollbackTrans();
    GLB_idle_seconds = 0;
}

}  // namespace
