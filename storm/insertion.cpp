// "Insert item (INS)": a new item of the storm's map (or of the map of the
// tag last touched), shown at once as a new focused tag.
#include "storm/storm_window.h"

#include "frame/item_commands.h"
#include "frame/refresh.h"
#include "frame/view_protocol.h"
#include "platform/dialogs.h"
#include "store/collections.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/storm_rows.h"
#include "store/utilities.h"
#include "storm/window_support.h"

using namespace storm_window;

void f_storm::ins_item() {
    if (Storm_tag_count + 1 > storm::kMaxTags) {
        platform::msgBox(QStringLiteral("Max number of tags (100) exceeded."));
        return;
    }
    // Storm_fit_tag_label at the end overwrites the focused index and the saved place, so the old
    // tag is restored first.
    Storm_unfocus_tag();
    QString m;
    // Without a single map of its own, as when the query spans all collections, the window adds to
    // the map of the last item.
    if (!Storm_title.isEmpty() && !Storm_collection.isEmpty() && Storm_query.slot != kAllCollectionsSlot)
        m = Storm_collection + QStringLiteral(": ") + Storm_title;
    else
        m = Colcat_of_item(Storm_last_item_nr);
    if (m.isEmpty()) return;
    const QString t = Input_box(QStringLiteral("Title?"), QStringLiteral("Adding item to \"") + m + QStringLiteral("\""))
                          .trimmed();
    if (t.isEmpty()) return;
    if (!Title_fits_field(t)) return;
    const QString collection = Collection_of(m);
    const QString category = Category_of(m);
    const int slot = Collection_index(collection);
    if (slot == 11 || slot == 13) {
        bool ok = false;
        QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok) {
            platform::msgBox(QStringLiteral("Item title should be numeric"));
            return;
        }
    }
    if (Item_exists(m, t)) {
        platform::msgBox(QStringLiteral("Item already exists."));
        return;
    }
    const qint64 nr = Insert_storm_item(collection, category, t);
    // Up to here no tag has been added, so a failed insertion leaves the count as it was.
    if (nr == 0) {
        platform::msgBox(QStringLiteral("error 001227"));
        return;
    }
    const int k = Storm_tag_count + 1;
    Storm_tag_count = k;
    // Storm_move_tags skips tags that are not active.
    Storm_tag_active[k] = true;
    StormTag* l = Create_tag(k);
    l->setCaption(QStringLiteral(" ") + t + QStringLiteral(" "));
    l->setTip(QString());
    l->Tag = QString::number(nr);
    Set_tag_colors(l);
    // The size must be settled before Set_lab_position, which computes the place from the label's
    // width and height.
    l->adjustSize();
    l->show();
    Set_lab_position(k);
    // Comes after the placing, since it enlarges the label and shifts it back inside the window.
    // The blanks around the caption do not hinder the match.
    Storm_fit_tag_label(t);
    Refresh_all_views();
    update();
}
