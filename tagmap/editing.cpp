// Editing the tags of a map window: inserting a tag (an item, a category or a
// journal entry), renaming and removing the current tag, and writing the
// positions of the items back.
#include <QPointer>

#include "frame/item_commands.h"
#include "frame/refresh.h"
#include "frame/view_registry.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/session.h"
#include "store/tagmap_rows.h"
#include "store/utilities.h"
#include "tagmap/tag_rules.h"
#include "tagmap/tagmap_window.h"

namespace {

constexpr int kJournalSlot = 6;

// Sets the insert flag and holds the hourglass for the whole insertion (the
// map's layouts and the other windows' reloads inside it), however it ends.
struct InsertRun {
    InsertRun() { GLB_tag_insert_busy = true; }
    ~InsertRun() { GLB_tag_insert_busy = false; }
    // As a member it starts before the constructor sets the flag and ends after the destructor
    // clears it.
    Tag_hourglass_hold hourglass;
};

// A comma counts as the decimal point, so "3,5" passes and "3a" does not. Only the local copy is
// changed; the caller's text keeps its comma.
bool isNumber(const QString& text) {
    bool ok = false;
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.toDouble(&ok);
    return ok;
}

}  // namespace

// The tags the grid added to fill its last column go before a new tag is added.
void f_tagmap::Drop_grid_fillers() {
    // Counts back from the end and stops at the first tag that differs, so a stored placeholder,
    // which has an item number, stays. Only the count drops; the slots keep their old data.
    while (VL_nr_items > 0 && tags_[VL_nr_items].item_nr == 0 && tags_[VL_nr_items].title == kPlaceholderTitle &&
           tags_[VL_nr_items].content.isEmpty())
        --VL_nr_items;
}

// The kind of map decides the path: a category, a journal entry or an item. For categories and
// items the new tag is first placed in tags_ in memory and then stored, so a failure in the store
// has to be followed by a reload of the map.
void f_tagmap::Insert_tag() {
    if (VL_is_top_map) {
        platform::msgBox(QStringLiteral("Top map cannot be changed."));
        return;
    }
    // The window can be closed while a prompt or a refresh runs. Test self before reading members
    // again, and before VL_closing, which is itself a member.
    const QPointer<f_tagmap> self(this);
    if (VL_is_collection_map) {
        const QString answer = Input_box(QStringLiteral("Category title?"),
                                         QStringLiteral("Adding category to collection \"") + VL_collection +
                                             QLatin1Char('"'))
                                   .trimmed();
        if (answer.isEmpty() || !self) return;
        // The category as typed, a point included ("Dr. Smith" is not "Dr").
        if (Map_rows_exist(VL_collection, answer)) {
            platform::msgBox(QStringLiteral("Category already exists."));
            return;
        }
        // Done before the limit is checked, so that fillers do not count towards the 500 tags and
        // the new tag follows the last real one.
        Drop_grid_fillers();
        if (VL_nr_items >= kMaxTags) {
            platform::msgBox(QStringLiteral("This map is full: it cannot hold more than 500 tags."));
            return;
        }
        // Right after the current tag, or first if the current cell lies beyond the remaining
        // tags. With 7 tags, current 3 gives 4 and current 7 gives 8, but current 8, a filler just
        // dropped, gives 1.
        const int target = idx() + 1 <= VL_nr_items + 1 ? idx() + 1 : 1;
        ++VL_nr_items;
        // The slot may still hold a dropped filler's data.
        clear_item_vector(VL_nr_items);
        tags_[VL_nr_items].title = answer;
        // Insertion reuses the drag code: the appended tag is made the dragged one, and
        // Reorder_tags then moves it to the target within tags_, without storing anything.
        Prepare_move_of_last_tag();
        const bool moved = Reorder_tags(target);
        try {
            // The category list is built after the reorder, so it already has the new category in
            // its place.
            Add_category_to_map(VL_collection, answer, Categories_in_map_order());
        } catch (...) {
            // The map shows the store as it is again, then the guard reports the error.
            if (self && !VL_closing) platform::guarded([this] { Rinfresca(); });
            throw;
        }
        if (moved) Show_order(target);
        return;
    }
    if (VL_collection_idx == kJournalSlot) {
        const QString answer =
            Input_box(QStringLiteral("Event description?"), QStringLiteral("Entering journal text")).trimmed();
        if (answer.isEmpty() || !self) return;
        // The typed text is not the title here: the entry is titled with the current time, to the
        // second.
        const QString title = platform::now().toString(QStringLiteral("dd/MM/yy HH:mm:ss"));
        Add_map_item(VL_collection, VL_cat, title, answer);
        Rinfresca();
        return;
    }
    const QString answer =
        Input_box(QStringLiteral("Title?"), QStringLiteral("Adding item to map \"") + VL_colcat + QLatin1Char('"'))
            .trimmed();
    if (answer.isEmpty() || !self) return;
    if ((VL_collection_idx == 11 || VL_collection_idx == 13) && !isNumber(answer)) {
        platform::msgBox(QStringLiteral("Item title should be numeric"));
        return;
    }
    if (!Title_fits_field(answer)) return;
    if (Item_exists(VL_colcat, answer)) {
        platform::msgBox(QStringLiteral("Item already exists."));
        return;
    }
    Drop_grid_fillers();
    if (VL_nr_items >= kMaxTags) {
        platform::msgBox(QStringLiteral("This map is full: it cannot hold more than 500 tags."));
        return;
    }
    {
        InsertRun run;
        const int current = idx();
        ++VL_nr_items;
        clear_item_vector(VL_nr_items);
        tags_[VL_nr_items].title = answer;
        // The same rule as for a category, but the count already includes the new tag.
        const int target = current + 1 <= VL_nr_items ? current + 1 : 1;
        Prepare_move_of_last_tag();
        const bool moved = Reorder_tags(target);
        // The new tag has no number yet: the store gives it one as it writes the order.
        std::vector<TagToSave> tags = Tags_to_save();
        // Tags_to_save passes over tags without a number, so the new one is appended by hand. Its
        // place in this list does not matter, as the position field carries it: inserted after tag
        // 3, it gets position 4.
        TagToSave added;
        added.position = moved ? target : VL_nr_items;
        added.title = answer;
        tags.push_back(std::move(added));
        qint64 nr = 0;
        bool placeholders_removed = false;
        try {
            nr = Add_item_to_map(VL_collection, VL_cat, answer, std::move(tags), nullptr, &placeholders_removed);
        } catch (...) {
            // tags_ already contains the tag that was not stored; the reload drops it before the
            // error travels on.
            if (self && !VL_closing) platform::guarded([this] { Rinfresca(); });
            throw;
        }
        // No number means no stored item, so the tag added in memory must go again.
        if (nr == 0) {
            Show_missing_row();
            return;
        }
        // The map's placeholder rows went with its first item: the other views show that.
        if (placeholders_removed) {
            Refresh_all_views();
            if (!self || VL_closing) return;
        }
        tags_[moved ? target : VL_nr_items].item_nr = nr;
        GLB_drag_item_nr = nr;
        Save_parameters();
        if (!self || VL_closing) return;
        // One layout, of the map as the store now holds it, with the new tag
        // current (the map's order may have placed it elsewhere).
        Load_items(VL_colcat);
        bool force = false;
        Build_panels(force);
        if (!self || VL_closing) return;
        for (int k = 1; k <= VL_nr_items; ++k) {
            if (tags_[k].item_nr != nr) continue;
            Select_tag(k);
            break;
        }
        // This map is left out because it has just been laid out with the new tag selected.
        Refresh_views_except_map(VL_colcat);
    }
    if (self && !VL_closing) SetFocus();
}

// Lists the stored tags with their positions for Save_items, Save_order and Insert_tag. It also
// uses up the changed-content mark, so call it once per save and pass the list on.
std::vector<TagToSave> f_tagmap::Tags_to_save() {
    std::vector<TagToSave> tags;
    // A negative count would turn into a huge size in the cast.
    tags.reserve(static_cast<std::size_t>(std::max(VL_nr_items, 0)));
    for (int i = 1; i <= VL_nr_items; ++i) {
        // Skipped tags still count in i, so positions may have gaps: with a placeholder at 2, the
        // tags at 1 and 3 keep positions 1 and 3.
        if (tags_[i].title == kPlaceholderTitle || tags_[i].item_nr == 0) continue;
        TagToSave t;
        t.item_nr = tags_[i].item_nr;
        t.position = i;
        t.title = tags_[i].title;
        t.content = tags_[i].content;
        // Content is flagged for writing just for the tag whose content changed; the others save
        // title and position.
        t.write_content = tags_[i].item_nr == VL_changed_content_nr;
        tags.push_back(std::move(t));
    }
    VL_changed_content_nr = 0;
    return tags;
}

void f_tagmap::Show_missing_row() {
    // A row went meanwhile: nothing was written; the map shows the store again.
    Set_hourglass(false);
    platform::msgBox(QStringLiteral("Error 2000 09 12 1415"));
    // Reloading discards unsaved changes in tags_; the panels are rebuilt only if the load
    // succeeds.
    if (Load_items(VL_colcat)) {
        bool force = false;
        Build_panels(force);
    }
}

void f_tagmap::Save_items() {
    const std::vector<TagToSave> tags = Tags_to_save();
    // An empty list is no failure: a map with nothing but fillers has nothing to write.
    if (!tags.empty() && !Save_tag_rows(tags)) Show_missing_row();
}

void f_tagmap::Save_order() {
    // A collection map's order travels in the category list, so this call is made even when there
    // are no tags to save. For other maps the name and the list are empty and the positions in the
    // tags count.
    if (!Save_map_order(Tags_to_save(), VL_is_collection_map ? VL_collection : QString(), Categories_in_map_order()))
        Show_missing_row();
}

void f_tagmap::Cambia_item_title() {
    const int i = idx();
    if (i < 1 || i > VL_nr_items) return;
    // Outside a collection map, a tag without a number has no row to rename, so the command
    // becomes an insertion. For the top map Insert_tag then refuses with its own message.
    if (tags_[i].item_nr == 0 && !VL_is_collection_map) {
        Insert_tag();
        return;
    }
    if (VL_is_top_map) {
        platform::msgBox(QStringLiteral("Operation not allowed in top map."));
        return;
    }
    const QPointer<f_tagmap> self(this);
    const QString old = tags_[i].title;
    const QString answer = Input_box(QStringLiteral("New title?"), QStringLiteral("Change item title"), old).trimmed();
    if (answer.isEmpty() || !self) return;
    if (answer == old) {
        platform::msgBox(QStringLiteral("The new title is equal to the present one."));
        return;
    }
    if (VL_is_collection_map) {
        // A change of case alone, "jazz" to "Jazz", skips this check, which could otherwise find
        // the very category being renamed.
        if (answer.compare(old, Qt::CaseInsensitive) != 0 && Map_rows_exist(VL_collection, answer)) {
            platform::msgBox(QStringLiteral("A map with this name already exists."));
            return;
        }
        Rename_category_rows(VL_collection, old, answer);
        // The pair is set just while the views reload: renaming Jazz to Swing in Music gives
        // "Music: Jazz" and "Music: Swing". It is cleared on failure too, or a later refresh would
        // still see this rename.
        GLB_renamed_from = VL_collection + QStringLiteral(": ") + old;
        GLB_renamed_to = VL_collection + QStringLiteral(": ") + answer;
        try {
            Refresh_all_views();
        } catch (...) {
            GLB_renamed_from.clear();
            GLB_renamed_to.clear();
            throw;
        }
        GLB_renamed_from.clear();
        GLB_renamed_to.clear();
        if (self && !VL_closing) SetFocus();
        return;
    }
    if (!Title_fits_field(answer)) return;
    if (!Reference_exists(answer)) {
        platform::msgBox(QStringLiteral("Invalid reference."));
        return;
    }
    // The store goes first: tags_ and the caption change only once it has accepted the title, so a
    // refusal leaves the window as it was.
    if (!Rename_map_item(tags_[i].item_nr, old, answer)) {
        platform::msgBox(QStringLiteral("Error 2000 09 12 12 25"));
        return;
    }
    if (!self || VL_closing) return;
    tags_[i].title = answer;
    // The refresh below passes over this map, so its own caption is set here. The button may be
    // absent, hence the checks.
    if (i < static_cast<int>(pan.size()) && pan[i]) pan[i]->setText(Tag_caption_text(i));
    Refresh_views_except_map(VL_colcat);
    if (!self || VL_closing) return;
    bool force = false;
    Build_panels(force);
    SetFocus();
}

void f_tagmap::Remove_tag() {
    const int i = idx();
    if (VL_is_top_map) {
        platform::msgBox(QStringLiteral("Top map cannot be changed."));
        return;
    }
    if (i < 1 || i > VL_nr_items) return;
    const QPointer<f_tagmap> self(this);
    if (VL_is_collection_map) {
        const QString cat = tags_[i].title;
        // A stored category can carry the placeholder title as well, so the title alone does not
        // decide; if rows exist, the removal goes on to the question.
        if (cat == kPlaceholderTitle && !Map_rows_exist(VL_collection, cat)) {
            // A filler the grid added: no category to remove.
            platform::msgBox(QStringLiteral("The item is a filler and cannot be removed in the present topic layout"));
            return;
        }
        if (platform::msgBox(QStringLiteral("Do you really want to remove category \"") + cat +
                                 QStringLiteral("\" and all its items from map \"") + VL_collection +
                                 QStringLiteral("\"?"),
                             platform::Buttons::YesNo, platform::Icon::None, {}, 2) != platform::Answer::Yes)
            return;
        Delete_category_rows(VL_collection, cat);
        Refresh_all_views();
        if (self && !VL_closing) SetFocus();
        return;
    }
    // Past the next check this means a stored placeholder row without content. A placeholder with
    // content is treated as an ordinary item.
    const bool filler = tags_[i].title == kPlaceholderTitle && tags_[i].content.isEmpty();
    const QString filler_note =
        QStringLiteral("The item is a filler and cannot be removed in the present topic layout");
    if (tags_[i].item_nr == 0) {
        // A filler the grid added: there is no row to remove.
        platform::msgBox(filler_note);
        return;
    }
    // An empty placeholder has nothing to lose and is deleted without a question.
    if (!filler &&
        platform::msgBox(QStringLiteral("Do you really want to remove item \"") + tags_[i].title +
                             QStringLiteral("\" from map \"") + VL_colcat + QStringLiteral("\"?"),
                         platform::Buttons::YesNo, platform::Icon::None, {}, 2) != platform::Answer::Yes)
        return;
    const int before = VL_nr_items;
    Set_hourglass(true);
    Delete_map_item(tags_[i].item_nr);
    Refresh_all_views();
    Set_hourglass(false);
    if (!self || VL_closing) return;
    // The refresh may lay out a new filler in place of the deleted one: 8 tags before and 8 after
    // means the removal had no visible effect, and the note says why.
    if (filler && VL_nr_items == before) platform::msgBox(filler_note);
    SetFocus();
}
