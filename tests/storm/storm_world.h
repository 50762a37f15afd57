#pragma once
// The world of a storm test: an item store opened as the session, the
// default collections, the main window with its menu form and services, and
// the storm window registered with the view registry, as after start-up.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <vector>

#include "frame/random_views.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "platform/db.h"
#include "platform/forms.h"
#include "shell/main_window.h"
#include "startup/collection_table.h"
#include "store/collections.h"
#include "store/preference_values.h"
#include "store/session.h"
#include "storm/registration.h"
#include "storm/storm_rules.h"
#include "storm/storm_window.h"
#include "tests/support/world.h"

namespace storm_test {

using testsupport::ItemRow;

inline std::vector<ItemRow> Items(const QString& collection, const QString& cat, int n,
                                  const QString& prefix = QStringLiteral("item")) {
    std::vector<ItemRow> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({.collection = collection, .cat = cat, .title = prefix + QStringLiteral(" %1").arg(i)});
    return rows;
}

class StormTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        Unload_all_random_maps();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main_window_module::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Close_session();
    }

    void Open_store(const std::vector<ItemRow>& rows = {}) {
        db_path = world.makeItemStore(QStringLiteral("storm%1.zuk").arg(++stores_), rows);
        world.openSession(db_path);
        GLB_db_path = db_path;
        Set_default_collections();
        Install_main_window_services();
        Register_storm_view();
        Show_main_window();
        Load_menu_form();
        Main_window()->resize(1000, 700);
        QApplication::processEvents();
    }

    // Opens a storm on the hand-over; the window, or null when none stayed open.
    f_storm* Open(const QString& sql, const QString& title, int slot, const QString& folder = {},
                  HandedList listed = HandedList::Items) {
        GLB_sql = sql;
        GLB_sql_kind = listed;
        GLB_view_title = title;
        GLB_collection_idx = slot;
        GLB_selected_folder = folder;
        GLB_random_map_new_slot = 0;
        Open_random_map();
        const int s = GLB_random_map_new_slot;
        if (s < 1 || !GLB_random_map_in_use[s]) return nullptr;
        return dynamic_cast<f_storm*>(GLB_random_map_forms[s]);
    }
    f_storm* Open_category(const QString& collection, const QString& cat) {
        return Open(QStringLiteral("Select * from repos where collection='%1' and cat='%2'")
                        .arg(Sql_escape(collection), Sql_escape(cat)),
                    cat, Collection_index_of(collection));
    }
    static int Collection_index_of(const QString& name) {
        for (int k = 1; k <= kCollectionSlots; ++k)
            if (GLB_coll_name[k].compare(name, Qt::CaseInsensitive) == 0) return k;
        return 0;
    }

    // The captions of the tags as shown, trimmed.
    static QStringList Captions(const f_storm* w) {
        QStringList out;
        for (int k = 1; k <= w->Tag_count(); ++k) out << w->lab(k)->Caption().trimmed();
        return out;
    }
    // The focused tag: the label shown larger than the others; 0 for none.
    static int Focused(const f_storm* w) {
        const double base = GLB_font_size > 0 ? GLB_font_size : 10;
        for (int k = 1; k <= w->Tag_count(); ++k)
            if (w->lab(k)->font().pointSizeF() > base) return k;
        return 0;
    }
    // The registry slot that holds the window; 0 when none does.
    static int Slot_of(const f_storm* w) {
        for (int s = 1; s <= kMaxRandomMaps; ++s)
            if (GLB_random_map_in_use[s] && GLB_random_map_forms[s] == w) return s;
        return 0;
    }
    // The places of the tags' labels, in pixels.
    static std::vector<QPoint> Places(const f_storm* w) {
        std::vector<QPoint> p;
        for (int k = 1; k <= w->Tag_count(); ++k) p.push_back(w->lab(k)->pos());
        return p;
    }
    QVariant Scalar(const QString& sql, const QVariantList& params = {}) { return GLB_db->scalar(sql, params); }

    // Chooses an entry of the popup menu that the next step opens.
    static void Choose_in_popup(const QString& caption) {
        QTimer::singleShot(0, [caption] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                ADD_FAILURE() << "no popup menu";
                return;
            }
            for (QAction* a : menu->actions())
                if (a->text() == caption) {
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            ADD_FAILURE() << "no entry " << caption.toStdString();
            menu->close();
        });
    }

    QString Make_picture(const QString& folder, const QString& name, int w, int h) {
        QDir().mkpath(folder);
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 40));
        const QString path = folder + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }

    testsupport::World world;
    QString db_path;
    int stores_ = 0;
};

}  // namespace storm_test
