#pragma once
// The world of a tag-map test: an item store opened as the session, the
// default collection table (every collection visible, opening as maps), the
// main window with its menu form and services, and the tag maps registered
// with the view registry, as the program has them after start-up.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <vector>

#include "frame/view_registry.h"
#include "platform/db.h"
#include "platform/forms.h"
#include "shell/main_window.h"
#include "startup/collection_table.h"
#include "startup/preferences.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/item_rows.h"
#include "store/session.h"
#include "tagmap/params.h"
#include "tagmap/registration.h"
#include "tagmap/tagmap_window.h"
#include "tests/support/world.h"

namespace tagmap_test {

using testsupport::ItemRow;

// n items titled "<prefix> 1" .. "<prefix> n" in one category, positions in order.
inline std::vector<ItemRow> Items(const QString& collection, const QString& cat, int n,
                                  const QString& prefix = QStringLiteral("item")) {
    std::vector<ItemRow> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({.collection = collection, .cat = cat, .title = prefix + QStringLiteral(" %1").arg(i),
                        .seq = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))});
    return rows;
}

class TagMapTest : public ::testing::Test {
protected:
    void TearDown() override {
        Unload_all_tag_maps();
        main_window_module::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Close_session();
    }

    // Makes the store, opens it as the session and shows the main window.
    void Open_store(const std::vector<ItemRow>& rows = {}) {
        tagmap_module::reset();
        db_path = world.makeItemStore(QStringLiteral("maps%1.zuk").arg(++stores_), rows);
        world.openSession(db_path);
        GLB_db_path = db_path;
        Set_default_collections();
        for (int k = 1; k <= kCollectionSlots; ++k) {
            GLB_coll_visible[k] = true;
            GLB_coll_open_as_map[k] = true;
            GLB_cat_open_as_map[k] = true;
        }
        Install_main_window_services();
        Register_tag_map_view();
        Show_main_window();
        Load_menu_form();
        Main_window()->resize(1000, 700);
        QApplication::processEvents();
    }

    // Opens a map through the registry; the window of the new slot, or null
    // when it did not stay open.
    f_tagmap* Open(const QString& map_name) {
        const int before = GLB_map_count;
        Open_tag_map(map_name);
        if (GLB_map_count == before) return nullptr;
        return Tag_map_in_slot(GLB_map_count);
    }

    // Runs SQL on the session.
    void Sql(const QString& sql, const QVariantList& params = {}) { GLB_db->execute(sql, params); }
    QVariant Scalar(const QString& sql, const QVariantList& params = {}) { return GLB_db->scalar(sql, params); }
    QString Param(const QString& colcat, const QString& key) {
        const QVariant v =
            Scalar(QStringLiteral("select value from map_params where colcat=? and param=?"), {colcat, key});
        return v.isNull() ? QStringLiteral("<none>") : v.toString();
    }
    qint64 Item_nr_of(const QString& title) {
        return Scalar(QStringLiteral("select item_nr from repos where item_title=?"), {title}).toLongLong();
    }

    // The captions of the tags as the buttons show them, in tag order.
    static QStringList Captions(const f_tagmap* w) {
        QStringList out;
        for (std::size_t i = 1; i < w->pan.size(); ++i)
            if (w->pan[i]->isVisibleTo(w->pan_pan)) out << w->pan[i]->text();
        return out;
    }
    // The tags' titles as the buttons show them: the captions with each
    // doubled "&" shown as one (tags without content or dates show their title).
    static QStringList Titles(const f_tagmap* w) {
        QStringList out;
        for (QString c : Captions(w)) out << c.replace(QStringLiteral("&&"), QStringLiteral("&"));
        return out;
    }
    // The tag (1-based) whose caption shows the text; 0 when none does.
    static int Tag_showing(const f_tagmap* w, const QString& text) {
        const QStringList shown = Titles(w);
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].contains(text)) return i + 1;
        return 0;
    }
    // The item the map hands to other views as its current one.
    static qint64 Current_item(f_tagmap* w) { return w->attributes().item_nr; }
    // What the map tells other views about itself: its query and what it
    // lists, its collection slot and its category.
    struct Attributes {
        HandedQuery query;
        QString category;
    };
    static Attributes Attributes_of(f_tagmap* w) {
        const ViewAttributes v = w->attributes();
        return {v.query, v.map_text};
    }
    // The registry slot the map stands in; 0 when it is not open.
    static int Slot_of(const f_tagmap* w) {
        for (int s = 1; s <= GLB_map_count; ++s)
            if (Tag_map_in_slot(s) == w) return s;
        return 0;
    }
    // The grid as drawn: the columns and rows in which the tag buttons stand,
    // and the column and row of tag i.
    struct Grid {
        int columns = 0, rows = 0;
    };
    // The left and top edges of the buttons shown.
    static std::pair<QSet<int>, QSet<int>> Grid_lines(const f_tagmap* w) {
        std::pair<QSet<int>, QSet<int>> lines;
        for (std::size_t i = 1; i < w->pan.size(); ++i)
            if (w->pan[i]->isVisibleTo(w->pan_pan)) {
                lines.first.insert(w->pan[i]->x());
                lines.second.insert(w->pan[i]->y());
            }
        return lines;
    }
    static Grid Grid_shown(const f_tagmap* w) {
        const auto [xs, ys] = Grid_lines(w);
        return {static_cast<int>(xs.size()), static_cast<int>(ys.size())};
    }
    static QPoint Cell_of(const f_tagmap* w, int i) {
        const auto [xs, ys] = Grid_lines(w);
        auto rank = [](const QSet<int>& edges, int v) {
            return 1 + static_cast<int>(std::count_if(edges.begin(), edges.end(), [v](int e) { return e < v; }));
        };
        return {rank(xs, w->pan[i]->x()), rank(ys, w->pan[i]->y())};
    }
    // The seconds of the automatic selection that the map's menu entry names.
    static double Frequency_shown(const f_tagmap* w) {
        const QString t = w->m_change_frequency->text();
        const int open = t.lastIndexOf(QStringLiteral("(now "));
        return open < 0 ? -1 : t.mid(open + 5).chopped(1).toDouble();
    }
    // The number of columns the map's menu entry names.
    static int Columns_setting(const f_tagmap* w) {
        const QString t = w->M_change_nr_columns->text();
        const int open = t.lastIndexOf(QStringLiteral("(now "));
        return open < 0 ? -1 : t.mid(open + 5).chopped(1).toInt();
    }
    // The tags shown in the highlight colour.
    static QList<int> Highlighted(const f_tagmap* w) {
        QList<int> out;
        for (int i = 1; i < static_cast<int>(w->pan.size()); ++i)
            if (w->pan[i]->BackColor() == 0xFFFFC0) out << i;
        return out;
    }
    // A press on a tag as the user makes it.
    static void Press(f_tagmap* w, int i, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mousePress(w->pan[i], button, modifiers, w->pan[i]->rect().center());
        QTest::mouseRelease(w->pan[i], button, modifiers, w->pan[i]->rect().center());
    }
    // The press alone: a drag it starts lasts until the release.
    static void Press_down(f_tagmap* w, int i, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mousePress(w->pan[i], Qt::LeftButton, modifiers, w->pan[i]->rect().center());
    }
    // A drag from tag i of one map, released over tag j of another (or the same)
    // map: the button that took the press gets the moves and the release.
    static void Drag(f_tagmap* from, int i, f_tagmap* to, int j, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* source = from->pan[i];
        QTest::mousePress(source, Qt::LeftButton, modifiers, source->rect().center());
        const QPoint target = source->mapFromGlobal(to->pan[j]->mapToGlobal(to->pan[j]->rect().center()));
        QTest::mouseMove(source, target);
        QTest::mouseRelease(source, Qt::LeftButton, modifiers, target);
    }
    static platform::TwipsRect Place(const f_tagmap* w) { return platform::windowTwips(w->Frame()); }

    testsupport::World world;
    QString db_path;
    int stores_ = 0;
};

}  // namespace tagmap_test
