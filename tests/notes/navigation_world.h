#pragma once
// The world of the navigation window tests: the notes world with stand-ins
// for the tag maps and tables that record what each was opened on.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <memory>

#include "frame/view_protocol.h"
#include "store/tagmap_rows.h"
#include "tests/notes/notes_world.h"

namespace notes_test {

// What a tag map or a table found in the hand-over variables when it loaded.
struct Opened_view {
    ViewKind kind;
    QString colcat;      // tag map: its map name
    int slot = 0;        // table: its collection slot
    QString cat_filter;  // table presets
    QString request;
    QString mode;
    bool link_pending = false;
    qint64 item = 0;  // the item to show current: a map's GLB_select_item_nr, a table's GLB_target_item_nr
};

class Recording_view : public View {
public:
    Recording_view(ViewKind kind, std::vector<Opened_view>& log) : kind_(kind), log_(log) {}
    ViewKind kind() const override { return kind_; }
    void Load() override {
        Opened_view o{kind_};
        if (kind_ == ViewKind::TagMap) {
            o.colcat = GLB_colcat;
            o.item = GLB_select_item_nr;
        } else {
            o.item = GLB_target_item_nr;
            o.slot = GLB_collection_idx;
            o.cat_filter = GLB_cat_filter;
            o.request = GLB_request_text;
            o.mode = GLB_table_mode;
            o.link_pending = GLB_link_insert_pending;
            GLB_cat_filter.clear();
            GLB_request_text.clear();
            GLB_table_mode.clear();
            GLB_link_insert_pending = false;
            GLB_table_loaded[o.slot] = true;
            slot_ = o.slot;
        }
        log_.push_back(o);
    }
    void Unload() override {
        if (kind_ == ViewKind::Table) GLB_table_loaded[slot_] = false;
        Forget_view(this);
    }

private:
    ViewKind kind_;
    std::vector<Opened_view>& log_;
    int slot_ = 0;
};

class NavigationTest : public NotesTest {
protected:
    void Open_navigation_store(const std::vector<ItemRow>& rows = {}) {
        Open_store(rows);
        for (ViewKind kind : {ViewKind::TagMap, ViewKind::Table}) {
            Register_view_factory(kind, [this, kind]() -> View* {
                views_.push_back(std::make_unique<Recording_view>(kind, opened));
                return views_.back().get();
            });
        }
    }
    void TearDown() override {
        for (ViewKind kind : {ViewKind::MapList, ViewKind::GlobalFind, ViewKind::Pad, ViewKind::CreateMap,
                              ViewKind::FileSearch}) {
            GLB_save_without_asking = true;
            Unload_single_view(kind);
            GLB_save_without_asking = false;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NotesTest::TearDown();
    }
    template <typename W>
    W* Show(ViewKind kind) {
        return dynamic_cast<W*>(Show_single_view(kind));
    }
    static QStringList Entries(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }

    std::vector<Opened_view> opened;
    std::vector<std::unique_ptr<Recording_view>> views_;
};

}  // namespace notes_test
