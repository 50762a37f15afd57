#pragma once
// Rules of the map commands that need no window: the orders a reorder or a
// sort gives the tags, the automatic selection's next tag, the frequency
// prompt's answer, reference texts and the queries handed to other views.
//
// Orders are permutations over tag indexes 1..n: order[i] is the old index of
// the tag that comes to index i (order[0] unused).

#include <QString>
#include <functional>
#include <vector>

// A map waits for the user to point at the map (or tag) its reference goes
// to, or at the map it copies from: the slot of the waiting map, 0 = none.
inline int GLB_pending_reference_slot = 0;
inline int GLB_pending_copy_slot = 0;
// A map is inserting an item: every map swallows the keys meanwhile.
inline bool GLB_tag_insert_busy = false;
// A tag drag is under way (started by a press on a tag, ended by any release or Esc).
inline bool GLB_tag_drag_active = false;

namespace tagmap_commands_module {
void reset();
}

namespace tag_rules {

// The identity order of n tags.
std::vector<int> Identity_order(int n);

// The tag at index from goes to index to; those between move one place
// towards from (from, to in 1..n).
std::vector<int> Move_order(int n, int from, int to);

// A stable sort of the tags: a barrier tag keeps its index and no tag moves
// across it, so the runs between barriers sort each by themselves.
// less(a, b): the key of tag a sorts strictly before the key of tag b.
std::vector<int> Sort_order(int n, const std::function<bool(int)>& barrier, const std::function<bool(int, int)>& less);

// The automatic selection's next tag: a random one (rnd in [0, 1)) or the
// one after current, then past the fillers (at most n steps, wrapping).
int Next_auto_tag(bool random, int current, int n, double rnd, const std::function<bool(int)>& filler);
// The second tag of the double random selection: from previous, past fillers
// and the new tag (at most n steps each, wrapping).
int Second_random_tag(int previous, int chosen, int n, const std::function<bool(int)>& filler);

// The frequency prompt's answer in milliseconds ("," as "." too): true for a
// number of seconds from 0.001 to 32.767.
bool Frequency_answer(const QString& answer, int& milliseconds);
// "0.0" format of a number of milliseconds in seconds.
QString Seconds_text(int milliseconds);

// "> Collection: Category" and "> Collection: Category.Title".
QString Map_reference_text(const QString& collection, const QString& category);
QString Item_reference_text(const QString& collection, const QString& category, const QString& title);

// Whether "Collection: category" names that category's map again. A point
// inside a category name ("Work. Q1", "Dr. Smith") or a ">" after its start
// makes the name one of an item (or a reference) in another map: such a
// category has no map name.
bool Category_has_map_name(const QString& collection, const QString& category);
// The category of a name typed as a map's new name: all of the text after its
// first colon, trimmed, points included ("Agenda: Dr. Smith" gives
// "Dr. Smith"); "" when the text has no colon.
QString Category_of_new_map_name(const QString& name);

// Queries handed to other views (values as SQL literals).
QString All_items_sql(bool capital);  // "select * from repos" ("Select" when capital)
QString Items_of_collection_sql(const QString& collection, bool capital);
QString Items_of_map_sql(const QString& collection, const QString& category);
QString Items_with_title_sql(const QString& collection, const QString& category, const QString& title);

}  // namespace tag_rules
