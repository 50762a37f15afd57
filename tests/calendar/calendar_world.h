#pragma once
// The world of a calendar test: an item store opened as the session, the
// default collection table, the main window with its menu form and services,
// the calendar registered with the view registry, and the clock standing on
// Wednesday 4 March 2026 at 09:00.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <optional>
#include <vector>

#include "calendar/calendar_rules.h"
#include "calendar/calendar_window.h"
#include "calendar/due_check.h"
#include "calendar/registration.h"
#include "frame/hot_keys.h"
#include "frame/random_views.h"
#include "frame/refresh.h"
#include "frame/view_registry.h"
#include "platform/date_time_field.h"
#include "platform/db.h"
#include "platform/forms.h"
#include "shell/main_window.h"
#include "startup/collection_table.h"
#include "store/globals.h"
#include "store/session.h"
#include "tests/support/startup_hooks_double.h"
#include "tests/support/world.h"

namespace calendar_test {

using testsupport::ItemRow;

inline QDateTime At(int day, int h = 0, int m = 0) {
    return QDateTime(QDate(2026, 3, 1).addDays(day - 1), QTime(h, m));
}

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override { world.clock->current = At(4, 9, 0); }
    void TearDown() override {
        GLB_save_without_asking = true;
        Unload_single_view(ViewKind::Calendar);
        main_window_module::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Close_session();
    }

    void Open_store(const std::vector<ItemRow>& rows = {}, const QString& name = QStringLiteral("cal.zuk")) {
        db_path = world.makeItemStore(name, rows);
        world.openSession(db_path);
        GLB_db_path = db_path;
        Set_default_collections();
        Install_main_window_services();
        Register_calendar_view();
        // The opening's and the minute refresh's due-item check is the calendar's.
        testsupport::Startup_hooks_double().on_check_expired_items = Calendar_due_check;
        Show_main_window();
        Load_menu_form();
        Main_window()->resize(1200, 900);
        Main_window()->activateWindow();
        QApplication::processEvents();
    }

    // Opens the calendar as the general menu and CTRL+F3 do.
    f_calendar* Open() {
        Open_calendar();
        f_calendar* w = Calendar_window();
        if (w) {
            w->Frame()->activateWindow();
            QApplication::processEvents();
        }
        return w;
    }

    QVariant Scalar(const QString& sql, const QVariantList& params = {}) { return GLB_db->scalar(sql, params); }
    qint64 Item_nr_of(const QString& title) {
        return Scalar(QStringLiteral("select item_nr from repos where item_title=?"), {title}).toLongLong();
    }

    // What a list shows, line by line.
    static QStringList Lines(const CalendarListBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->item(i).data().toString();
        return out;
    }
    static QString Selected(const CalendarListBox* box) {
        return box->currentRow() < 0 ? QString() : box->item(box->currentRow()).data().toString();
    }
    static void Click_line(CalendarListBox* box, int row) {
        const QRect r = box->visualItemRect(box->item(row));
        QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    // The line of the item dragged with the mouse as the user drags it:
    // pressed on the line's right end, moved and released over the point of
    // the widget (its centre when none is given).
    static void Drag_line(CalendarListBox* box, qint64 item_nr, QWidget* onto, std::optional<QPoint> at = {}) {
        const int row = box->Lines()->Row_of_item(item_nr);
        if (row < 0) {
            ADD_FAILURE() << "item " << item_nr << " is not listed";
            return;
        }
        GLB_active_form = QStringLiteral("f_calendar");
        QWidget* from = box->viewport();
        const QRect line = box->visualItemRect(box->item(row));
        const QPoint start(line.right() - 5, line.center().y());
        const QPoint end = from->mapFromGlobal(onto->mapToGlobal(at.value_or(onto->rect().center())));
        QTest::mousePress(from, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(from, start + QPoint(0, 3));
        QTest::mouseMove(from, (start + end) / 2);
        QTest::mouseMove(from, end);
        QTest::mouseRelease(from, Qt::LeftButton, Qt::NoModifier, end);
    }
    // A button lit as the window lights the command in progress.
    static bool Lit(const QPushButton* b) {
        return b->palette().color(QPalette::Button) == platform::colorFromPacked(0xFFFFC0);
    }
    // The edit frame's state as the window shows it: "ins" while a new item
    // is entered (New lit, the calendar frames locked), "edit" while the shown
    // item is changed (Edit lit, the frames locked), "" while browsing.
    static QString Mode_shown(const f_calendar* w) {
        const bool add = Lit(w->b_add), edit = Lit(w->b_edit);
        if (w->fra_calendar->isEnabled()) return add || edit ? QStringLiteral("lit while browsing") : QString();
        if (add && !edit) return QStringLiteral("ins");
        if (edit && !add) return QStringLiteral("edit");
        return QStringLiteral("frames locked, New %1, Edit %2").arg(add).arg(edit);
    }
    // The item the window answers other views as its current one.
    static qint64 Current_item(f_calendar* w) { return w->attributes().item_nr; }
    static QString Date(const QDateTime& d) { return QLocale().toString(d.date(), QLocale::ShortFormat); }

    testsupport::World world;
    QString db_path;
};

}  // namespace calendar_test
