/*
 * Computes tag orders, next-tag choices, parsed answers, reference texts and queries as plain
 * functions that touch no window. Move_order and Sort_order start from Identity_order and permute
 * only places 1 to n, so place 0 stays 0. The query builders nest, each adding one condition to
 * the shorter query. The callbacks take tag indexes from 1, and the shared state touched here is
 * the four pending and busy globals that reset clears.
 */
#include "tagmap/tag_rules.h"

#include <algorithm>
#include <cmath>

#include "platform/module_state.h"
#include "store/map_names.h"
#include "store/session.h"
#include "store/text_rules.h"

namespace tagmap_commands_module {
void reset() {
    GLB_pending_reference_slot = 0;
    GLB_pending_copy_slot = 0;
    GLB_tag_insert_busy = false;
    GLB_tag_drag_active = false;
}
}  // namespace tagmap_commands_module

static const platform::ModuleReset tagmapCommandsReset{&tagmap_commands_module::reset};

namespace tag_rules {

// Zero or a negative n gives the single unused element 0, so callers need no test of their own.
std::vector<int> Identity_order(int n) {
    std::vector<int> order(static_cast<std::size_t>(std::max(n, 0)) + 1);
    for (int i = 0; i <= n; ++i) order[static_cast<std::size_t>(i)] = i;
    return order;
}

std::vector<int> Move_order(int n, int from, int to) {
    std::vector<int> order = Identity_order(n);
    if (from < 1 || from > n || to < 1 || to > n || from == to) return order;
    // With n = 5, moving 2 to 4 turns 1 2 3 4 5 into 1 3 4 2 5, and moving 4 to 2 gives 1 4 2 3 5.
    if (from < to) std::rotate(order.begin() + from, order.begin() + from + 1, order.begin() + to + 1);
    else std::rotate(order.begin() + to, order.begin() + from, order.begin() + from + 1);
    return order;
}

std::vector<int> Sort_order(int n, const std::function<bool(int)>& barrier, const std::function<bool(int, int)>& less) {
    std::vector<int> order = Identity_order(n);
    int start = 1;
    while (start <= n) {
        if (barrier(start)) {
            ++start;
            continue;
        }
        int end = start;
        while (end + 1 <= n && !barrier(end + 1)) ++end;
        // The run is start..end inclusive, hence end + 1. With n = 5 and a barrier at 3, the runs
        // 1..2 and 4..5 are sorted.
        std::stable_sort(order.begin() + start, order.begin() + end + 1, less);
        start = end + 1;
    }
    return order;
}

int Next_auto_tag(bool random, int current, int n, double rnd, const std::function<bool(int)>& filler) {
    if (n < 1) return 0;
    int next;
    if (random) {
        next = static_cast<int>(std::floor(rnd * n)) + 1;
        if (next > n) next = n;
    } else {
        next = current + 1;
        if (next > n || next < 1) next = 1;
    }
    // If every tag is a filler, n steps wrap back to the first choice and a filler is returned.
    for (int k = 0; k < n && filler(next); ++k) next = next >= n ? 1 : next + 1;
    return next;
}

int Second_random_tag(int previous, int chosen, int n, const std::function<bool(int)>& filler) {
    int j = previous < 1 || previous > n ? 1 : previous;
    for (int k = 0; k < n && (filler(j) || j == chosen); ++k) j = j >= n ? 1 : j + 1;
    // Reached with j == chosen when all the others are fillers: a filler is then better than the
    // same tag twice. With n = 1 the chosen tag itself comes back.
    for (int k = 0; k < n && j == chosen; ++k) j = j >= n ? 1 : j + 1;
    return j;
}

bool Frequency_answer(const QString& answer, int& milliseconds) {
    QString text = answer.trimmed();
    const int comma = text.indexOf(QLatin1Char(','));
    // Only the first comma is replaced: "1,5" is 1.5 seconds, while "1,000,5" fails to parse.
    if (comma >= 0) text[comma] = QLatin1Char('.');
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds)) return false;
    // The range is tested after rounding, so 0.0004 becomes 0 and is refused; milliseconds is then
    // left unchanged.
    const double ms = std::nearbyint(seconds * 1000);
    if (ms < 1 || ms > 32767) return false;
    milliseconds = static_cast<int>(ms);
    return true;
}

QString Seconds_text(int milliseconds) {
    return QString::number(milliseconds / 1000.0, 'f', 1);
}

QString Map_reference_text(const QString& collection, const QString& category) {
    return QStringLiteral("> ") + collection + QStringLiteral(": ") + category;
}

QString Item_reference_text(const QString& collection, const QString& category, const QString& title) {
    return Map_reference_text(collection, category) + QLatin1Char('.') + title;
}

bool Category_has_map_name(const QString& collection, const QString& category) {
    const QString name = collection + QStringLiteral(": ") + category;
    QString title;
    return Normalize_map_name(name, title) == name && Category_of(name) == Trim_blanks(category);
}

QString Category_of_new_map_name(const QString& name) {
    const int colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : Trim_blanks(name.mid(colon + 1));
}

QString All_items_sql(bool capital) {
    return capital ? QStringLiteral("Select * from repos") : QStringLiteral("select * from repos");
}

QString Items_of_collection_sql(const QString& collection, bool capital) {
    return All_items_sql(capital) + QStringLiteral(" where collection = '") + Sql_escape(collection) +
           QLatin1Char('\'');
}

QString Items_of_map_sql(const QString& collection, const QString& category) {
    return Items_of_collection_sql(collection, false) + QStringLiteral(" and cat = '") + Sql_escape(category) +
           QLatin1Char('\'');
}

QString Items_with_title_sql(const QString& collection, const QString& category, const QString& title) {
    return Items_of_map_sql(collection, category) + QStringLiteral(" and item_title = '") + Sql_escape(title) +
           QLatin1Char('\'');
}

}  // namespace tag_rules
