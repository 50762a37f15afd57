// The lookup list of the edit frame: the marks and categories in use among
// the dated items, offered beside the mark, category and filter fields.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "calendar/calendar_window.h"
#include "platform/twips.h"
#include "store/calendar_rows.h"

namespace {
// List1_Click recognises both entries by the words in parentheses, so a new wording has to be
// changed there as well.
const QString kExit = QStringLiteral("   (exit)");
const QString kClear = QStringLiteral("   (clear)");
}  // namespace

// Works as a switch: called while the list is open, it only closes it, whichever button asked. An
// unknown mode returns before anything is changed.
void f_calendar::Build_lookup_list(const QString& mode) {
    if (List1->isVisible()) {
        List1->hide();
        return;
    }
    QWidget* field = nullptr;
    QPushButton* button = nullptr;
    if (mode == QLatin1String("mark_edit")) field = t_mark, button = look_mark;
    else if (mode == QLatin1String("cat_edit")) field = t_cat, button = look_cat;
    else if (mode == QLatin1String("mark_filter")) field = t_mark_filter, button = look_mark_filter;
    else if (mode == QLatin1String("cat_filter")) field = t_cat_filter, button = look_cat_filter;
    else return;
    // Just right of the button, level with the field, in window coordinates.
    const QPoint origin = fra_edit->mapTo(this, QPoint(0, 0));
    const int size = platform::twipsToPixels(2175);
    int top = origin.y() + field->y();
    const int left = origin.x() + button->x() + button->width();
    platform::setBusyCursor(true);
    List1->clear();
    QStringList entries{kExit, kClear};
    if (mode == QLatin1String("mark_edit")) {
        entries << QStringLiteral("1") << QStringLiteral("2") << QStringLiteral("3") << Calendar_lookup_marks();
    } else if (mode == QLatin1String("mark_filter")) {
        entries << QStringLiteral("1") << QStringLiteral("2") << QStringLiteral("3") << QStringLiteral("NOT 3");
        // Each mark in use, and its negation.
        for (const QString& m : Calendar_lookup_marks()) entries << m << QStringLiteral("NOT ") + m;
    } else {
        entries << Calendar_lookup_cats();
    }
    List1->addItems(entries);
    const int limit = height() - platform::twipsToPixels(800);
    // Moves the square up when it would pass the lower limit. With a limit of 540 pixels, a size
    // of 145 and a top of 450, the bottom would be 595, so top becomes 395.
    if (top + size > limit) top = limit - size;
    List1->setGeometry(left, top, size, size);
    List1->show();
    List1->raise();
    // Selecting the first row can reach List1_Click, which would take it for a choice of the exit
    // entry and hide the list just opened. The flag makes it return at once.
    VL_building_lookup = true;
    List1->setCurrentRow(0);
    VL_building_lookup = false;
    // Remembers which field asked, as List1_Click gets only the chosen text.
    VL_lookup_target = mode;
    platform::setBusyCursor(false);
}

void f_calendar::List1_Click() {
    if (VL_building_lookup) return;
    QListWidgetItem* item = List1->currentItem();
    if (!item) return;
    // The text is copied before the list is cleared, because clear deletes the item it comes from.
    QString s = item->text();
    List1->hide();
    {
        const QSignalBlocker block(List1);
        List1->clear();
    }
    // Exit leaves the field as it was, whereas the clear entry below goes on with an empty text
    // and so empties the field.
    if (s.contains(QLatin1String("(exit)"), Qt::CaseInsensitive) || s.contains(QLatin1String("----"))) return;
    if (s.contains(QLatin1String("(clear)"), Qt::CaseInsensitive) ||
        s.contains(QLatin1String("(none)"), Qt::CaseInsensitive))
        s.clear();
    if (VL_lookup_target == QLatin1String("mark_edit")) {
        t_mark->setText(s);
    } else if (VL_lookup_target == QLatin1String("cat_edit")) {
        t_cat->setText(s);
    } else if (VL_lookup_target == QLatin1String("mark_filter")) {
        t_mark_filter->setText(s);
        // After a filter choice the focus moves on to an edit field; a choice for the mark or
        // category itself leaves it alone.
        if (t_cat->isEnabled() && t_cat->isVisible()) t_cat->setFocus();
    } else if (VL_lookup_target == QLatin1String("cat_filter")) {
        t_cat_filter->setText(s);
        if (t_item_title->isEnabled() && t_item_title->isVisible()) t_item_title->setFocus();
    }
}
