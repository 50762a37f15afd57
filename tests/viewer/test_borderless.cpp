// The borderless window: the hand-over from a picture window and back, the
// size keys and the motion.
#include <gtest/gtest.h>

#include <QTest>

#include "tests/viewer/viewer_world.h"

using namespace viewer_test;

class BorderlessTest : public ViewerTest {
protected:
    form_nf2* Borderless(const QString& name, int w, int h) {
        form_nf* pw = Open(Make_picture(name, w, h));
        if (!pw) return nullptr;
        QTest::keyClick(pw, 'h');
        return Newest_borderless_window();
    }
};

TEST_F(BorderlessTest, HideBordersAndBackKeepThePlaceAndSize) {
    const QString path = Make_picture(QStringLiteral("b.jpg"), 400, 300);
    form_nf* pw = Open(path);
    ASSERT_NE(pw, nullptr);
    const QPoint inside = pw->pos();
    QTest::keyClick(pw, 'h');
    EXPECT_TRUE(GLB_nf_windows.isEmpty());
    form_nf2* b = Newest_borderless_window();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GLB_nf2_windows, QStringLiteral("|0001"));
    EXPECT_EQ(b->size(), QSize(400, 300));
    EXPECT_EQ(b->pos(), inside + QPoint(4, 23)) << "where the picture was: 60 and 345 twips from the corner";
    EXPECT_EQ(startup_hooks::ended_count, 0);

    // H: back to a picture window at the borderless window's place and size.
    b->move(60, 40);
    QTest::keyClick(b, 'h');
    EXPECT_TRUE(GLB_nf2_windows.isEmpty());
    form_nf* again = Newest_picture_window();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Imagex->size(), QSize(400, 300));
    EXPECT_EQ(again->pos(), QPoint(60 - 4, 40 - 23));
    EXPECT_EQ(again->nf_path, path);
}

TEST_F(BorderlessTest, SizeKeysKeepTheProportions) {
    form_nf2* b = Borderless(QStringLiteral("wide.jpg"), 800, 400);
    ASSERT_NE(b, nullptr);
    QTest::keyClick(b, '+');
    EXPECT_EQ(b->size(), QSize(840, 420));
    QTest::keyClick(b, '-');
    EXPECT_EQ(b->size(), QSize(798, 399));
    // Past the usable width: exactly that wide at the left edge, then the proportions.
    for (int i = 0; i < 6; ++i) QTest::keyClick(b, '+');
    EXPECT_EQ(b->pos().x(), 0);
    EXPECT_EQ(b->width(), 1024);
    EXPECT_EQ(b->height(), 512);

    form_nf2* tall = Borderless(QStringLiteral("tall.jpg"), 300, 600);
    ASSERT_NE(tall, nullptr);
    QTest::keyClick(tall, '*');
    EXPECT_EQ(tall->pos(), QPoint(0, 0));
    EXPECT_EQ(tall->height(), 738);
    EXPECT_EQ(tall->width(), 369);
    QTest::keyClick(tall, 'c');
    EXPECT_NEAR(tall->pos().x(), (1024 - 369) / 2, 1);
    EXPECT_EQ(tall->pos().y(), 0);
}

TEST_F(BorderlessTest, MotionBouncesAtTheEdgesAndAllWindowsTurnTogether) {
    form_nf2* b = Borderless(QStringLiteral("m.jpg"), 100, 80);
    ASSERT_NE(b, nullptr);
    QTest::keyClick(b, 'm');
    EXPECT_TRUE(GLB_motion_on);
    EXPECT_TRUE(b->m_motion->isChecked());
    EXPECT_TRUE(b->Timer1->isActive());
    QTest::keyClick(b, 'M');
    EXPECT_FALSE(b->Timer1->isActive());

    // At the right edge, heading right: the step that would pass the edge turns it left.
    b->move(1024 - 100, 300);
    GLB_motion_h_sense = 4;
    GLB_motion_v_sense = 2;
    GLB_motion_h_deadline = GLB_motion_v_deadline = 1e12;
    for (int i = 0; i < 40 && GLB_motion_h_sense == 4; ++i) b->Timer1_Timer();
    EXPECT_EQ(GLB_motion_h_sense, 3);
    EXPECT_LE(b->pos().x() + b->width(), 1024);

    // The senses are shared: a second window steps the same way; passing a
    // deadline flips both senses at once.
    form_nf2* c = Borderless(QStringLiteral("n.jpg"), 50, 50);
    ASSERT_NE(c, nullptr);
    c->move(500, 300);
    GLB_motion_h_deadline = GLB_motion_v_deadline = 0;
    const int h = GLB_motion_h_sense, v = GLB_motion_v_sense;
    c->Timer1_Timer();
    EXPECT_NE(GLB_motion_h_sense, h);
    EXPECT_NE(GLB_motion_v_sense, v);
    EXPECT_GT(GLB_motion_h_deadline, 0);
    const QPoint before = c->pos();
    c->Timer1_Timer();
    b->Timer1_Timer();
    const QPoint moved = c->pos() - before;
    EXPECT_EQ(std::abs(moved.x()) + std::abs(moved.y()), 1) << "one pixel on one axis";
}

TEST_F(BorderlessTest, MotionFromThePictureWindowAndEscape) {
    form_nf* pw = Open(Make_picture(QStringLiteral("w.jpg"), 100, 80));
    ASSERT_NE(pw, nullptr);
    QTest::keyClick(pw, 'm');
    form_nf2* b = Newest_borderless_window();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->Timer1->isActive()) << "the new borderless window wanders";
    QTest::keyClick(b, Qt::Key_Escape);
    EXPECT_TRUE(GLB_nf2_windows.isEmpty());
    EXPECT_EQ(startup_hooks::ended_count, 1) << "nothing else is open";
}
