#pragma once
// The world of a table-window test: an item store opened as the session, the
// default collection table, the main window with its menu form, and the table
// windows registered with the view registry, as the program
// has them after start-up.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <vector>

#include "frame/view_registry.h"
#include "platform/db.h"
#include "platform/forms.h"
#include "shell/main_window.h"
#include "startup/collection_table.h"
#include "store/collections.h"
#include "store/session.h"
#include "table/grid_model.h"
#include "table/registration.h"
#include "table/table_window.h"
#include "tests/support/world.h"

namespace table_test {

using testsupport::ItemRow;
using platform::Answer;

class TableTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (int k = 1; k <= kCollectionSlots; ++k)
            if (f_gentabx* w = Table_window(k)) w->b_save->setEnabled(false);  // nothing left to ask
        Unload_all_tables();
        main_window_module::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Close_session();
    }

    void Open_store(const std::vector<ItemRow>& rows = {}) {
        db_path = world.makeItemStore(QStringLiteral("table%1.zuk").arg(++stores_), rows);
        world.openSession(db_path);
        GLB_db_path = db_path;
        Set_default_collections();
        for (int k = 1; k <= kCollectionSlots; ++k) GLB_coll_visible[k] = true;
        Install_main_window_services();
        Register_table_view();
        Show_main_window();
        Load_menu_form();
        Main_window()->resize(1200, 800);
        QApplication::processEvents();
    }

    // Opens the table of a slot through the registry; the window, or null.
    f_gentabx* Open(int slot) {
        Open_table_view(slot);
        QApplication::processEvents();
        return Table_window(slot == 0 ? kAllCollectionsSlot : slot);
    }

    QVariant Scalar(const QString& sql, const QVariantList& params = {}) { return GLB_db->scalar(sql, params); }
    qint64 Nr(const QString& title) {
        return Scalar(QStringLiteral("select item_nr from repos where item_title=?"), {title}).toLongLong();
    }
    QString Field(qint64 item_nr, const QString& field) {
        const QVariant v = Scalar(QStringLiteral("select ") + field + QStringLiteral(" from repos where item_nr=?"),
                                  {item_nr});
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    // What the grid shows in a column, top to bottom.
    static QStringList Column(f_gentabx* w, int column) {
        QStringList out;
        for (int r = 0; r < w->grid->model()->rowCount(); ++r)
            out << w->grid->model()->index(r, column).data().toString();
        return out;
    }
    static QString Caption(f_gentabx* w, int column) {
        return w->grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    static QString Title_shown(f_gentabx* w) { return w->t_item_title->text(); }
    static bool Highlighted(QPushButton* b) {
        return b->palette().color(QPalette::Button) == platform::colorFromPacked(0xFFFFC0);
    }
    // The edit frame's state as the window shows it: "ins" while a new
    // record is entered (New lit, the grid closed), "edit" while the shown
    // record is changed (Edit lit, the grid closed), "" while browsing (the
    // grid open, neither lit).
    static QString Mode_shown(f_gentabx* w) {
        const bool add = Highlighted(w->b_add), edit = Highlighted(w->b_edit);
        if (w->grid->isEnabled()) return add || edit ? QStringLiteral("lit while browsing") : QString();
        if (add && !edit) return QStringLiteral("ins");
        if (edit && !add) return QStringLiteral("edit");
        return QStringLiteral("grid closed, New %1, Edit %2").arg(add).arg(edit);
    }
    // The query the window hands to other views (its attributes).
    static QString Sql_handed(f_gentabx* w) { return w->attributes().query.sql; }
    // A key pressed on the focused control of the window (or the grid).
    static void Key(f_gentabx* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        if (!target || !w->isAncestorOf(target)) target = w->grid;
        QTest::keyClick(target, key, mods);
    }
    // Types into a field as the user does (the field takes the focus first).
    static void Type(QWidget* field, const QString& text) {
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    // Clicks a grid row.
    static void Click_row(f_gentabx* w, int row) {
        const QRect r = w->grid->visualRect(w->grid->model()->index(row, 7));
        QTest::mouseClick(w->grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }

    testsupport::World world;
    QString db_path;
    int stores_ = 0;
};

}  // namespace table_test
