/*
 * Shows the maps as lines of "collection: category" and opens the chosen one as a map or as a
 * table. Load fills the list either with a selection handed over in GLB_map_list or with the maps
 * narrowed by GLB_request_text; selected_mode_ remembers which. Read_maps keeps the maps and an
 * index from line text to map, and Show_topic_list builds the lines from them when the filter
 * changes. A line also carries its collection, category and item as data, which Open_selected_map
 * uses instead of taking the text apart.
 */
#include "notes/map_list.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/hot_keys.h"
#include "frame/screen_geometry.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "notes/navigation_rules.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "store/collections.h"
#include "store/map_names.h"
#include "store/session.h"
#include "store/tagmap_rows.h"
#include "store/text_rules.h"
#include "store/utilities.h"

namespace {
// In twips: the least size of the frame, and the floor for the sizes restored in
// List_restore_position.
constexpr double kMinWidth = 5500, kMinHeight = 3000;
constexpr int kVkUp = 38;
// What a line of the list holds beside its text: the row's collection and
// category as stored, and the item it names (0 for a whole map).
constexpr int kCollectionRole = Qt::UserRole, kCategoryRole = Qt::UserRole + 1, kItemRole = Qt::UserRole + 2;

// Whether "collection: category" names that category's map again, as the tag
// maps read names: a point inside the category ("Dr. Smith") or a ">" after
// its start would make it name an item (or a reference) of another map.
bool Names_a_map(const QString& collection, const QString& category) {
    const QString name = collection + QStringLiteral(": ") + category;
    QString title;
    return Normalize_map_name(name, title) == name && Category_of(name) == Trim_blanks(category);
}

void Add_line(QListWidget* list, const QString& text, const Map_list_item& item) {
    // Constructing the line with the list as parent adds it there and gives the list ownership.
    auto* line = new QListWidgetItem(text, list);
    line->setData(kCollectionRole, item.collection);
    line->setData(kCategoryRole, item.cat);
    line->setData(kItemRole, item.item_nr);
}

}  // namespace

f_list::f_list() {
    setObjectName(QStringLiteral("f_list"));
    lista = new QListWidget(this);
    lista->setObjectName(QStringLiteral("lista"));
    lista->setFont(QFont(QStringLiteral("Courier New"), 9));
    // Spares the list measuring each line; the lines must then all have the same height.
    lista->setUniformItemSizes(true);
    lab_filter = new QLabel(QStringLiteral("Filter"), this);
    c_filter = new QCheckBox(this);
    c_filter->setObjectName(QStringLiteral("c_filter"));
    t_filter = new QLineEdit(this);
    t_filter->setObjectName(QStringLiteral("t_filter"));
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    b_open_item_map = button("b_open_item_map", QStringLiteral("&Open item map"));
    b_open_collection_map = button("b_open_collection_map", QStringLiteral("Open &collection map"));
    b_open_top_map = button("b_open_top_map", QStringLiteral("Open &top map"));
    b_open_item_table = button("b_open_item_table", QStringLiteral("&Open item table"));
    b_open_collection_table = button("b_open_collection_table", QStringLiteral("Open &collection table"));
    b_open_top_table = button("b_open_top_table", QStringLiteral("Open top table"));
    b_cancel = button("b_cancel", QStringLiteral("&Cancel (ESC)"));
    pic_adjust = platform::sizeGripLabel(this);

    auto* filter_row = new QHBoxLayout;
    filter_row->addWidget(lab_filter);
    filter_row->addWidget(c_filter);
    filter_row->addWidget(t_filter, 1);
    auto* grid = new QGridLayout;
    grid->addWidget(b_open_item_map, 0, 0);
    grid->addWidget(b_open_collection_map, 0, 1);
    grid->addWidget(b_open_top_map, 0, 2);
    grid->addWidget(b_open_item_table, 1, 0);
    grid->addWidget(b_open_collection_table, 1, 1);
    grid->addWidget(b_open_top_table, 1, 2);
    grid->addWidget(b_cancel, 2, 2);
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(lista, 1);
    main->addLayout(filter_row);
    main->addLayout(grid);
    main->addWidget(pic_adjust, 0, Qt::AlignRight);

    using platform::connectGuarded;
    connectGuarded(t_filter, &QLineEdit::textChanged, this, [this] { Filter_changed(); });
    // The signal clicked is not sent by the setChecked in Filter_changed, so a typed filter fills
    // the list only once.
    connectGuarded(c_filter, &QCheckBox::clicked, this, [this] {
        if (Loading) return;
        selected_mode_ = false;
        Show_topic_list();
    });
    connectGuarded(lista, &QListWidget::itemDoubleClicked, this, [this] { Open_selected_map(); });
    connectGuarded(b_open_item_map, &QPushButton::clicked, this, [this] { Open_selected_map(); });
    connectGuarded(b_open_collection_map, &QPushButton::clicked, this,
                   [this] { Open_tag_map(Collection_of(Selected_entry())); });
    connectGuarded(b_open_top_map, &QPushButton::clicked, this, [] { Open_top_map(); });
    connectGuarded(b_open_item_table, &QPushButton::clicked, this, [this] {
        const Map_list_item item = Selected_item();
        GLB_cat_filter = Trim_blanks(item.cat);
        Open_table_by_collection_name(item.collection);
    });
    connectGuarded(b_open_collection_table, &QPushButton::clicked, this,
                   [this] { Open_table_by_collection_name(Collection_of(Selected_entry())); });
    connectGuarded(b_open_top_table, &QPushButton::clicked, this, [] { Open_table_view(kAllCollectionsSlot); });
    connectGuarded(b_cancel, &QPushButton::clicked, this, [this] { Unload(); });
    Preview_keys();
}

void f_list::Load() {
    Set_hourglass(true);
    GLB_map_list_open = true;
    Loading = true;
    Attach_to_main_window(Map_list_caption(0), Main_window_icon());
    Frame()->setMinimumSize(platform::twipsToPixels(kMinWidth), platform::twipsToPixels(kMinHeight));
    List_restore_position();
    Read_maps();
    // Without handed-over keys the list starts from the maps just read, with the request text as
    // filter. setText sends textChanged only for a different text, so an equal one, such as empty
    // on empty, needs the direct call or the list would stay unfilled.
    if (GLB_map_list_count < 1) {
        if (t_filter->text() == GLB_request_text) Filter_changed();
        else t_filter->setText(GLB_request_text);
    } else {
        lista->clear();
        // The count is kept apart from the list, so the lower of the two bounds the reading.
        const int count = qMin<int>(GLB_map_list_count, GLB_map_list.size());
        // Each key's item as the tag map handed it over; a key without one is
        // read as a map name and a title.
        const bool with_items = GLB_map_list_items.size() >= count;
        // Positions are sorted instead of the keys, so that GLB_map_list_items can still be read
        // with the same number. Keys b, A, a give the order 1, 2, 0; the stable sort keeps A
        // before a as handed over.
        std::vector<int> order(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) order[static_cast<std::size_t>(k)] = k;
        std::stable_sort(order.begin(), order.end(), [](int a, int b) {
            return GLB_map_list[a].compare(GLB_map_list[b], Qt::CaseInsensitive) < 0;
        });
        for (const int k : order) {
            const QString& key = GLB_map_list[k];
            Add_line(lista, key,
                     with_items ? GLB_map_list_items[k] : Map_list_item{Collection_of(key), Category_of(key), 0});
        }
        if (lista->count() > 0) lista->setCurrentRow(0);
        // The handed-over selection is used once; unless a new one is set, the next Load finds a
        // count of 0 and starts from the maps themselves.
        GLB_map_list_count = 0;
        GLB_map_list_items.clear();
        selected_mode_ = true;
        Update_caption();
    }
    if (frame_) frame_->show();
    else show();
    if (lista->count() == 0) t_filter->setFocus(Qt::OtherFocusReason);
    Fit_form_in_main_window(Frame());
    Set_hourglass(false);
    Loading = false;
}

void f_list::Focus_first() {
    if (lista->count() == 0) t_filter->setFocus(Qt::OtherFocusReason);
    else lista->setFocus(Qt::OtherFocusReason);
}

// Reads the maps again even when a handed-over list stays, so that a later filter works on current
// ones. Otherwise the chosen text is noted before the refill clears the list, and chosen again if
// it is still there; if not, the first line stays chosen.
void f_list::Rinfresca() {
    if (Unloaded()) return;
    Read_maps();
    // A list handed over by a tag map stays as it was given.
    if (!selected_mode_) {
        const QString selected = Selected_entry();
        Show_topic_list();
        const auto found = lista->findItems(selected, Qt::MatchExactly);
        if (!found.isEmpty()) lista->setCurrentItem(found.first());
    }
}

void f_list::Filter_changed() {
    // The box follows the text: ticked unless it is empty or blank. Leaving selected_mode_ means
    // that typing replaces a handed-over list by the filtered maps.
    c_filter->setChecked(!t_filter->text().trimmed().isEmpty());
    selected_mode_ = false;
    Show_topic_list();
}

void f_list::Show_topic_list() {
    lista->setUpdatesEnabled(false);
    lista->clear();
    for (const QString& entry : Map_list_entries(maps_, c_filter->isChecked(), t_filter->text())) {
        // The entry must be spelled as the keys in Read_maps, since value() gives 0 for an unknown
        // one, and that is the first map.
        const Map_pair& pair = maps_[map_of_entry_.value(entry)];
        Add_line(lista, entry, {pair.collection, pair.cat, 0});
    }
    if (lista->count() > 0) lista->setCurrentRow(0);
    lista->setUpdatesEnabled(true);
    Update_caption();
}

void f_list::Update_caption() {
    setWindowTitle(Map_list_caption(lista->count()));
}

QString f_list::Selected_entry() const {
    const QListWidgetItem* item = lista->currentItem();
    return item ? item->text() : QString();
}

// Gives the stored parts of the current line; without one the collection is empty, which
// Open_selected_map takes as nothing to open.
Map_list_item f_list::Selected_item() const {
    const QListWidgetItem* line = lista->currentItem();
    if (!line) return {};
    return {line->data(kCollectionRole).toString(), line->data(kCategoryRole).toString(),
            line->data(kItemRole).toLongLong()};
}

// maps_ and the index belong together: the index holds positions in maps_, so both are renewed
// here. With Work and Plans at position 3, "Work: Plans" leads to 3; of two equal texts the later
// position wins.
void f_list::Read_maps() {
    maps_ = Map_pairs();
    map_of_entry_.clear();
    map_of_entry_.reserve(maps_.size());
    for (int k = 0; k < maps_.size(); ++k)
        map_of_entry_.insert(maps_[k].collection + QStringLiteral(": ") + maps_[k].cat, k);
}

void f_list::Open_selected_map() {
    const Map_list_item item = Selected_item();
    if (item.collection.isEmpty()) return;
    if (Names_a_map(item.collection, item.cat)) {
        // Set just for this call and back to 0 after it, so that the next map opened does not
        // inherit this item.
        GLB_select_item_nr = item.item_nr;
        Open_tag_map(item.collection + QStringLiteral(": ") + item.cat);
        GLB_select_item_nr = 0;
        return;
    }
    // No map name carries the category: its items show in the table, filtered
    // on exactly that category, as the collection map shows them.
    GLB_request_text.clear();
    GLB_cat_filter = Trim_blanks(item.cat);
    // Like the request text, emptied so that an earlier title filter does not narrow the table
    // further.
    GLB_title_filter.clear();
    GLB_target_item_nr = item.item_nr;
    Open_table_by_collection_name(item.collection);
}

void f_list::Form_KeyDown(int& KeyCode, int& Shift, QObject*) {
    if (KeyCode == kVkEscape) {
        KeyCode = 0;
        Unload();
        return;
    }
    // A plain Up key from the filter or a button moves the focus to the list; the key itself still
    // goes on to the global hot keys.
    if (KeyCode == kVkUp && Shift == 0 && !lista->hasFocus()) lista->setFocus(Qt::OtherFocusReason);
    Handle_global_hot_key(Shift, KeyCode);
}

void f_list::List_restore_position() {
    const double usable_w = Usable_screen_width(), usable_h = Usable_screen_height();
    bool has_w = false, has_h = false, has_top = false, has_left = false;
    double width = Stored_place(QStringLiteral("f_list_width"), has_w);
    double height = Stored_place(QStringLiteral("f_list_height"), has_h);
    width = has_w ? qMin(width, usable_w - 1000) : 5000;
    height = has_h ? qMin(height, usable_h - 900) : 6000;
    // The minimum comes last and wins over the screen: a stored width of 9000 on a usable 6000 is
    // cut to 5000 and then raised to 5500. The default width of 5000 becomes 5500 too.
    width = qMax(width, kMinWidth);
    height = qMax(height, kMinHeight);
    double top = Stored_place(QStringLiteral("f_list_top"), has_top);
    double left = Stored_place(QStringLiteral("f_list_left"), has_left);
    // Centred without a stored value; a stored 45000 or more counts as 0.
    top = has_top ? (top >= 45000 ? 0 : top) : (usable_h - height) / 2;
    left = has_left ? (left >= 45000 ? 0 : left) : (usable_w - width) / 2;
    platform::setWindowTwips(Frame(), {left, top, width, height});
}

void f_list::List_save_position() {
    // A minimized window leaves the stored place and size as they were.
    if (platform::windowState(Frame()) == platform::WindowState::Minimized) return;
    const platform::TwipsRect r = platform::windowTwips(Frame());
    Set_general_param(QStringLiteral("f_list_top"), QString::number(r.top));
    Set_general_param(QStringLiteral("f_list_left"), QString::number(r.left));
    Set_general_param(QStringLiteral("f_list_width"), QString::number(r.width));
    Set_general_param(QStringLiteral("f_list_height"), QString::number(r.height));
}

void f_list::Form_Unload() {
    List_save_position();
    GLB_map_list_open = false;
    Autosize_main_window_if_enabled();
}
