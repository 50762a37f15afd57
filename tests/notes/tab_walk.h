#pragma once
// Tab through a window as a user does: where the focus goes, press after
// press, and whether that follows the screen. A control reads before another
// below it, or beside it further right (rows from the top down, each row left
// to right); two controls share a row when their heights overlap.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace notes_test {

inline QRect Place_in(QWidget* window, QWidget* c) {
    return QRect(c->mapTo(window, QPoint(0, 0)), c->size());
}

inline bool Reads_before(const QRect& a, const QRect& b) {
    const bool same_row = a.top() <= b.bottom() && b.top() <= a.bottom();
    return same_row ? a.left() < b.left() || (a.left() == b.left() && a.top() < b.top()) : a.top() < b.top();
}

inline std::string Control_name(QWidget* c) {
    if (!c) return "(no focus)";
    return (c->objectName().isEmpty() && c->parentWidget() ? c->parentWidget()->objectName() : c->objectName())
        .toStdString();
}

// The controls of the window a user can reach: shown, usable and taking the
// focus by Tab (a spin box's or a combo box's own field is its box's).
inline QList<QWidget*> Tab_stops(QWidget* window) {
    QList<QWidget*> out;
    for (QWidget* c : window->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(window) || !c->isEnabled() || !(c->focusPolicy() & Qt::TabFocus)) continue;
        if (c->focusProxy()) continue;
        QWidget* p = c->parentWidget();
        if (p && (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p))) continue;
        out << c;
    }
    return out;
}

// From `first` (given the focus), Tab until the focus comes back to it; then
// Shift+Tab the same way. The walk must close, go back exactly as it came,
// stay in the window, follow the screen and reach every control.
// Returns the controls in the order Tab reached them.
inline QList<QWidget*> Expect_tab_follows_the_screen(QWidget* window, QWidget* first) {
    first->setFocus(Qt::TabFocusReason);
    const bool focused = QTest::qWaitFor([first] { return first->hasFocus(); });
    EXPECT_TRUE(focused) << Control_name(first);
    if (!focused) return {};
    QList<QWidget*> forward{first};
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == first) break;
        forward << now;
    }
    EXPECT_EQ(QApplication::focusWidget(), first) << "Tab does not come back to " << Control_name(first);
    if (QApplication::focusWidget() != first) return forward;
    QList<QWidget*> backward{first};
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget* now = QApplication::focusWidget();
        if (now == first) break;
        backward.insert(1, now);
    }
    std::string walk;
    for (QWidget* c : forward) walk += Control_name(c) + " ";
    EXPECT_EQ(backward, forward) << walk;
    for (QWidget* c : forward) EXPECT_TRUE(c && window->isAncestorOf(c)) << Control_name(c) << " in " << walk;
    for (qsizetype i = 1; i < forward.size(); ++i) {
        if (!forward[i - 1] || !forward[i]) continue;
        EXPECT_TRUE(Reads_before(Place_in(window, forward[i - 1]), Place_in(window, forward[i])))
            << Control_name(forward[i - 1]) << " before " << Control_name(forward[i]) << " in " << walk;
    }
    for (QWidget* c : Tab_stops(window)) EXPECT_TRUE(forward.contains(c)) << Control_name(c) << " not in " << walk;
    return forward;
}

}  // namespace notes_test
