// Enter on a button that has the focus presses it, as Space does, in the
// navigation windows a user drives with the keyboard alone (Tab to the button,
// then Enter).
#include "notes/create_map.h"
#include "notes/global_find.h"
#include "notes/pad.h"
#include "store/globals.h"
#include "tests/notes/navigation_world.h"

using namespace notes_test;

namespace {
class EnterOnButtons : public NavigationTest {
protected:
    void SetUp() override { Open_navigation_store({{.collection = "Agenda", .cat = "Work", .title = "meeting"}}); }
    // Tab brings the focus to the button; then the key is pressed on it.
    static void Press_on(QPushButton* b, Qt::Key key) {
        b->setFocus(Qt::TabFocusReason);
        QTest::keyClick(b, key);
    }
};
}  // namespace

TEST_F(EnterOnButtons, EnterAndSpacePressTheFocusedButton) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        opened.clear();

        // Open or create map: the map chosen opens.
        auto* d = Show<f_create_map>(ViewKind::CreateMap);
        ASSERT_NE(d, nullptr);
        d->t_collection->setText(QStringLiteral("Agenda"));
        d->t_cat->setText(QStringLiteral("Work"));
        ASSERT_TRUE(d->b_select->isEnabled());
        Press_on(d->b_select, key);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].colcat, QStringLiteral("Agenda: Work"));
        EXPECT_FALSE(d->Frame()->isVisible());

        // Global search: Exit closes the dialog without a search.
        Unload_single_view(ViewKind::GlobalFind);
        auto* g = Show<f_global_find>(ViewKind::GlobalFind);
        ASSERT_NE(g, nullptr);
        QTest::keyClicks(g->t_string, QStringLiteral("meeting"));
        Press_on(g->b_exit, key);
        EXPECT_FALSE(GLB_global_find_open);
        EXPECT_EQ(opened.size(), 1u);

        // Pad: Save writes the text.
        Unload_single_view(ViewKind::Pad);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* p = Show<f_pad>(ViewKind::Pad);
        ASSERT_NE(p, nullptr);
        p->t_testo->setPlainText(QStringLiteral("call the bank"));
        Press_on(p->b_save, key);
        EXPECT_EQ(Scalar(QStringLiteral("select item_content from repos where collection='pad'")).toString(),
                  QStringLiteral("call the bank"));
        p->t_testo->setPlainText(QString());
        Press_on(p->b_save, key);
        Unload_single_view(ViewKind::Pad);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
