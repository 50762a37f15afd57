// The map chooser: the preselected key and the change cascade, the keys OK
// builds and its existence test, the ways out, the look-up lists, the
// collection-only mode and its place.
#include <QTimer>

#include "notes/map_chooser.h"
#include "tests/notes/navigation_world.h"

using namespace notes_test;

namespace {

class Chooser : public NavigationTest {
protected:
    void SetUp() override {
        Open_navigation_store({
            {.collection = "Agenda", .cat = "Work", .title = "Call Tom"},
            {.collection = "Agenda", .cat = "work ", .title = "Write"},
            {.collection = "Agenda", .cat = "a,b", .title = "x"},
            {.collection = "Agenda", .cat = "Plans 2.0", .title = "p"},
            {.collection = "O'Neil", .cat = "it's", .title = "q"},
        });
    }
    // Opens the chooser on the key; act runs while it is shown. True when a
    // choice was made.
    bool Run(const QString& key, const std::function<void(f_select_map*)>& act, const QString& mode = {}) {
        GLB_colcat = key;
        GLB_chooser_mode = mode;
        bool acted = false;
        QTimer::singleShot(0, [&] {
            auto* c = dynamic_cast<f_select_map*>(QApplication::activeModalWidget());
            acted = c != nullptr;
            if (c) act(c);
            // Whatever the test did, the dialog must not stay open.
            if (auto* still = dynamic_cast<f_select_map*>(QApplication::activeModalWidget())) still->reject();
        });
        const bool chosen = Show_map_chooser();
        EXPECT_TRUE(acted);
        EXPECT_FALSE(GLB_chooser_open);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return chosen;
    }
    static void Ok(f_select_map* c) { QTest::mouseClick(c->b_select, Qt::LeftButton); }
};

}  // namespace

TEST_F(Chooser, KeyFillsTheFieldsAndOkReturnsIt) {
    QStringList fields;
    EXPECT_TRUE(Run(QStringLiteral("Agenda: Work.Call Tom"), [&](f_select_map* c) {
        fields << c->t_collection->text() << c->t_cat->text() << c->t_item->text() << c->windowTitle();
        EXPECT_TRUE(GLB_chooser_open);
        Ok(c);
    }));
    EXPECT_EQ(fields, (QStringList{"Agenda", "Work", "Call Tom", "Select collection/category/item"}));
    EXPECT_EQ(GLB_colcat, QStringLiteral("Agenda: Work.Call Tom"));
    EXPECT_FALSE(GLB_chooser_cancelled);
}

TEST_F(Chooser, OkBuildsTheKeyAndTestsThatTheMapExists) {
    struct Case {
        const char *collection, *cat, *item;
        const char* key;      // returned key ("" when none)
        bool chosen;
        bool refused;         // "Selected elements do not exist." first
    };
    const Case cases[] = {
        {"Agenda", "", "", "Agenda", true, false},
        {"agenda", "", "", "agenda", true, false},             // as typed
        {"Books", "", "", "Books", true, false},               // a collection without items passes
        {"Agenda", "Work", " Call Tom ", "Agenda: Work.Call Tom", true, false},
        {"Agenda", "", "Call Tom", "", false, true},           // title without category
        {"Agenda", "Plans 2.0", "", "", false, true},          // read back as "Plans 2"
        {"O'Neil", "it's", "", "O'Neil: it's", true, false},
        {"", "", "", "", false, false},                        // everything empty: cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1|%2|%3").arg(c.collection, c.cat, c.item).toStdString());
        const bool chosen = Run(QString(), [&](f_select_map* d) {
            d->t_collection->setText(QString::fromUtf8(c.collection));
            d->t_cat->setText(QString::fromUtf8(c.cat));
            d->t_item->setText(QString::fromUtf8(c.item));
            if (c.refused) world.dialogs->answerMessage(platform::Answer::Ok);
            Ok(d);
            if (c.refused) {
                EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Selected elements do not exist."));
                EXPECT_TRUE(d->isVisible());
                EXPECT_EQ(GLB_colcat, QString());
                QTest::mouseClick(d->b_cancel, Qt::LeftButton);
            }
        });
        EXPECT_EQ(chosen, c.chosen);
        if (c.chosen || !c.refused) { EXPECT_EQ(GLB_colcat, QString::fromUtf8(c.key)); }
    }
}

TEST_F(Chooser, WaysOutWithoutAChoice) {
    // Cancel empties the fields and leaves the key as it was.
    EXPECT_FALSE(Run(QStringLiteral("Agenda: Work"), [](f_select_map* c) {
        QTest::mouseClick(c->b_cancel, Qt::LeftButton);
    }));
    EXPECT_EQ(GLB_colcat, QStringLiteral("Agenda: Work"));
    EXPECT_TRUE(GLB_chooser_cancelled);
    // Esc while the list is hidden.
    EXPECT_FALSE(Run(QStringLiteral("Agenda"), [](f_select_map* c) { QTest::keyClick(c->t_collection, Qt::Key_Escape); }));
    EXPECT_EQ(GLB_colcat, QStringLiteral("Agenda"));
    // The close box is Cancel, even with a collection typed.
    EXPECT_FALSE(Run(QStringLiteral("Agenda"), [](f_select_map* c) { c->close(); }));
    EXPECT_TRUE(GLB_chooser_cancelled);
    EXPECT_EQ(GLB_colcat, QStringLiteral("Agenda"));
}

TEST_F(Chooser, LookUpListsCascadeAndToggle) {
    Run(QString(), [&](f_select_map* c) {
        // Categories need a collection, titles a category.
        world.dialogs->answerMessage(platform::Answer::Ok);
        QTest::mouseClick(c->b_look_categories, Qt::LeftButton);
        EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Select collection first."));
        EXPECT_FALSE(c->List1->isVisible());

        QTest::mouseClick(c->b_look_collections, Qt::LeftButton);
        ASSERT_TRUE(c->List1->isVisible());
        EXPECT_EQ(c->List1->item(0)->text(), QString());
        EXPECT_EQ(c->List1->item(1)->text(), GLB_coll_name[1]);
        // Pressing the button again only hides the list.
        QTest::mouseClick(c->b_look_collections, Qt::LeftButton);
        EXPECT_FALSE(c->List1->isVisible());
        QTest::mouseClick(c->b_look_collections, Qt::LeftButton);
        c->List1->setCurrentRow(1);
        QTest::keyClick(c->List1, Qt::Key_Return);
        EXPECT_FALSE(c->List1->isVisible());
        EXPECT_EQ(c->t_collection->text(), QStringLiteral("Agenda"));

        QTest::mouseClick(c->b_look_categories, Qt::LeftButton);
        // "Work" and "work " are one entry; "a,b" stays whole.
        EXPECT_EQ(Entries(c->List1), (QStringList{"", "a,b", "Plans 2.0", "Work"}));
        c->List1->setCurrentRow(3);
        QTest::keyClick(c->List1, Qt::Key_Return);
        EXPECT_EQ(c->t_cat->text(), QStringLiteral("Work"));

        QTest::mouseClick(c->b_look_item, Qt::LeftButton);
        EXPECT_EQ(Entries(c->List1), (QStringList{"", "Call Tom"}));
        // Esc hides the list and leaves the dialog open.
        QTest::keyClick(c->List1, Qt::Key_Escape);
        EXPECT_FALSE(c->List1->isVisible());
        EXPECT_TRUE(c->isVisible());
        c->t_item->setText(QStringLiteral("Call Tom"));

        // A new collection empties the category and the title.
        QTest::mouseClick(c->b_look_collections, Qt::LeftButton);
        c->List1->setCurrentRow(0);
        QTest::keyClick(c->List1, Qt::Key_Return);
        EXPECT_EQ(c->t_collection->text(), QString());
        EXPECT_EQ(c->t_cat->text(), QString());
        EXPECT_EQ(c->t_item->text(), QString());
        QTest::mouseClick(c->b_cancel, Qt::LeftButton);
    });
}

TEST_F(Chooser, CollectionOnlyModeOffersTheCollectionAlone) {
    EXPECT_TRUE(Run(QStringLiteral("Agenda: Work"), [](f_select_map* c) {
        EXPECT_EQ(c->windowTitle(), QStringLiteral("Select collection"));
        EXPECT_FALSE(c->t_cat->isVisible());
        EXPECT_FALSE(c->b_look_item->isVisible());
        EXPECT_LT(c->b_cancel->geometry().bottom(), c->height());
        Ok(c);
    }, QStringLiteral("Collection_Only")));
    EXPECT_EQ(GLB_colcat, QStringLiteral("Agenda: Work"));
    EXPECT_TRUE(GLB_chooser_mode.isEmpty());
    // The mode lasts one opening.
    Run(QString(), [](f_select_map* c) {
        EXPECT_EQ(c->windowTitle(), QStringLiteral("Select collection/category/item"));
        QTest::mouseClick(c->b_cancel, Qt::LeftButton);
    });
}

TEST_F(Chooser, StoredTopBeyondTheLimitPlacesItAtTheTop) {
    Set_general_param(QStringLiteral("f_select_map_top"), QStringLiteral("50000"));
    Set_general_param(QStringLiteral("f_select_map_left"), QStringLiteral("300"));
    Run(QString(), [](f_select_map* c) {
        const platform::TwipsRect r = platform::windowTwips(c);
        EXPECT_NEAR(r.top, 0, 15);
        EXPECT_NEAR(r.left, 300, 15);
        QTest::mouseClick(c->b_cancel, Qt::LeftButton);
    });
    EXPECT_FALSE(Get_general_param(QStringLiteral("f_select_map_top")).isEmpty());
}
