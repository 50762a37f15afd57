// Enter on a button of the table window that has the focus presses it, as
// Space does: a user who tabs to Save and presses Enter has the record saved.
#include "tests/table/table_world.h"

using namespace table_test;

namespace {
class TableEnterOnButtons : public TableTest {};
}  // namespace

TEST_F(TableEnterOnButtons, EnterAndSpacePressTheFocusedButton) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        Open_store({{.collection = "Money", .cat = "Bank", .title = "a"}});
        f_gentabx* w = Open(5);
        ASSERT_NE(w, nullptr);
        w->grid->setFocus();
        Key(w, Qt::Key_Insert);
        Type(w->t_item_title, QStringLiteral("new one"));
        ASSERT_TRUE(w->b_save->isEnabled());
        w->b_save->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w->b_save, key);
        EXPECT_NE(Nr("new one"), 0);
        EXPECT_FALSE(w->b_save->isEnabled());
    }
}
