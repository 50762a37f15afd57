#pragma once
// The world of a notes test: an item store opened as the session, the
// default collection table (every collection visible), the main window with
// its menu form and services, and the editor and tree registered with the
// view registry, as the program has them after start-up.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <ctime>
#include <vector>

#include "frame/hot_keys.h"
#include "frame/view_registry.h"
#include "notes/edit_window.h"
#include "notes/note_rules.h"
#include "notes/registration.h"
#include "notes/tree_window.h"
#include "platform/db.h"
#include "platform/forms.h"
#include "shell/main_window.h"
#include "startup/collection_table.h"
#include "store/collections.h"
#include "store/session.h"
#include "tests/support/world.h"

namespace notes_test {

using testsupport::ItemRow;

// A text of about so many megabytes: line after line.
inline QString Repeated_to_megabytes(const QString& line, int megabytes) {
    QString text;
    text.reserve(qsizetype(megabytes) * 1024 * 1024);
    while (text.size() < qsizetype(megabytes) * 1024 * 1024) text += line;
    return text;
}

// The processor time this thread used, in milliseconds: what the program
// spends, whatever else the machine runs meanwhile.
inline double Cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Lets the events and the deferred deletions run.
inline void Settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The tree opened on an item, as the other views open it.
inline f_tree* Open_tree_on(qint64 item) {
    GLB_colcat.clear();
    GLB_select_item_nr = item;
    Show_single_view(ViewKind::Tree);
    Settle();
    return static_cast<f_tree*>(Single_view(ViewKind::Tree));
}

class NotesTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Whatever is still open goes without questions.
        GLB_save_without_asking = true;
        for (int i = 1; i <= kMaxEditForms; ++i)
            if (GLB_edit_in_use[i] && GLB_edit_forms[i]) Unload_view(GLB_edit_forms[i]);
        Unload_single_view(ViewKind::Tree);
        GLB_save_without_asking = false;
        main_window_module::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Close_session();
        EXPECT_TRUE(world.dialogs->allAnswered());
    }

    void Open_store(const std::vector<ItemRow>& rows = {}) {
        db_path = world.makeItemStore(QStringLiteral("notes%1.zuk").arg(++stores_), rows);
        world.openSession(db_path);
        GLB_db_path = db_path;
        Set_default_collections();
        for (int k = 1; k <= kCollectionSlots; ++k) GLB_coll_visible[k] = true;
        Install_main_window_services();
        Register_notes_views();
        Show_main_window();
        Load_menu_form();
        Main_window()->resize(1000, 700);
        QApplication::processEvents();
    }

    // Opens the item in an editor (or as a sticky note) as the views do.
    f_edit* Open_editor(qint64 item_nr, bool sticky = false) {
        GLB_edit_item_nr = item_nr;
        GLB_edit_as_sticky = sticky;
        const int slot = Free_edit_form_slot();
        View* view = Create_view(ViewKind::Editor);
        GLB_edit_forms[slot] = view;
        view->Load();
        if (GLB_edit_forms[slot] != view || !GLB_edit_in_use[slot]) return nullptr;
        view->Show();
        return static_cast<f_edit*>(view);
    }

    // The open editors and notes, in slot order.
    static std::vector<f_edit*> Editors() {
        std::vector<f_edit*> out;
        for (int i = 1; i <= kMaxEditForms; ++i)
            if (GLB_edit_in_use[i] && GLB_edit_forms[i]) out.push_back(static_cast<f_edit*>(GLB_edit_forms[i]));
        return out;
    }

    static void Type(QPlainTextEdit* box, const QString& text) {
        box->setFocus();
        box->moveCursor(QTextCursor::End);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0) QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(box, lines[i]);
        }
    }

    void Sql(const QString& sql, const QVariantList& params = {}) { GLB_db->execute(sql, params); }
    QVariant Scalar(const QString& sql, const QVariantList& params = {}) { return GLB_db->scalar(sql, params); }
    QString Field(qint64 item_nr, const QString& field) {
        return Scalar(QStringLiteral("select ") + field + QStringLiteral(" from repos where item_nr=?"), {item_nr})
            .toString();
    }
    qint64 Item_nr_of(const QString& title) {
        return Scalar(QStringLiteral("select item_nr from repos where item_title=?"), {title}).toLongLong();
    }
    QString Param(const QString& colcat, const QString& key) {
        const QVariant v =
            Scalar(QStringLiteral("select value from map_params where colcat=? and param=?"), {colcat, key});
        return v.isNull() ? QStringLiteral("<none>") : v.toString();
    }

    testsupport::World world;
    QString db_path;
    int stores_ = 0;
};

}  // namespace notes_test
