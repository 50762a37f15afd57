// Sorting the tags of a map by their captions or by their items' expiry
// dates. The order is stable, and no tag moves across a filler (or, in the
// date sort, across a tag without a date): the runs between them sort each
// by themselves. The new positions are stored (seq, and cat_seq on a
// collection map) in one transaction.
#include "store/item_rows.h"
#include "store/session.h"
#include "store/utilities.h"
#include "tagmap/tag_rules.h"
#include "tagmap/tagmap_window.h"

namespace {

// Puts the tags in the order, stores it and lays the tags out again.
void applySort(f_tagmap& w, const std::vector<int>& order) {
    Set_hourglass(true);
    try {
        w.Apply_order(order);
        w.Save_order();
        bool force = false;
        w.Build_panels(force);
    } catch (...) {
        Set_hourglass(false);
        throw;
    }
    Set_hourglass(false);
}

}  // namespace

void f_tagmap::Sort_tags_alphabetically() {
    const int n = VL_nr_items;
    std::vector<QString> captions(static_cast<std::size_t>(std::max(n, 0)) + 1);
    for (int i = 1; i <= n; ++i)
        captions[i] = i < static_cast<int>(pan.size()) && pan[i] ? pan[i]->text() : Tag_caption_text(i);
    const auto order = tag_rules::Sort_order(
        n, [&](int i) { return captions[i] == kPlaceholderTitle; },
        [&](int a, int b) { return captions[a].compare(captions[b], Qt::CaseInsensitive) < 0; });
    applySort(*this, order);
}

void f_tagmap::Sort_tags_by_date() {
    const int n = VL_nr_items;
    const auto order = tag_rules::Sort_order(
        n,
        [&](int i) {
            const bool filler = i < static_cast<int>(pan.size()) && pan[i] ? pan[i]->text() == kPlaceholderTitle
                                                                            : tags_[i].title == kPlaceholderTitle;
            return filler || !tags_[i].date_expiry.isValid();
        },
        [&](int a, int b) { return tags_[a].date_expiry < tags_[b].date_expiry; });
    applySort(*this, order);
}
