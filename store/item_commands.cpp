/*
 * Two commands that end in opening a window: one makes a category out of lines of text, the other
 * follows a reference. They pass their wishes to the chooser and the windows through shared GLB_
 * variables, which therefore have to be set before the call that opens them.
 */
#include "store/item_commands.h"

#include "platform/dialogs.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/refresh.h"
#include "store/utilities.h"
#include "store/view_protocol.h"
#include "store/view_registry.h"

void Create_category_from_lines(const QString& content, const QString& map_name, const QString& title,
                                QString& collection, QString& category) {
    // Mode and starting map go in through these globals, and the choice comes back in GLB_colcat.
    GLB_chooser_mode = QStringLiteral("collection_only");
    GLB_colcat = map_name;
    if (!Show_map_chooser() || GLB_colcat.isEmpty()) return;
    if (const QString refusal = Lines_collection_refusal(GLB_colcat); !refusal.isEmpty()) {
        platform::msgBox(refusal);
        return;
    }
    const QString chosen = Collection_of(GLB_colcat);
    const QString answer = Input_box(
        QStringLiteral("Name of category in collection \"") + chosen + QStringLiteral("\"?"), QString(), title);
    if (answer.isEmpty()) return;
    // Set once both answers are in, so the caller keeps these names even when the write below is
    // refused.
    collection = chosen;
    category = answer;

    const Busy_pointer busy;
    const RowsOutcome outcome = Write_category_from_lines(content, collection, category);
    if (outcome.refused()) {
        Show_error(outcome.error, outcome.refusal);
        return;
    }
    Refresh_all_views();
    Open_tag_map(collection + QStringLiteral(": ") + category);
}

bool Follow_reference(const QString& text) {
    const ReferenceTarget target = Reference_target(text);
    switch (target.kind) {
    case ReferenceTarget::Nothing:
        return false;
    case ReferenceTarget::TopMap:
        Open_top_map();
        return true;
    // Both kinds go on to the shared filter set-up below.
    case ReferenceTarget::CategoryTable:
    case ReferenceTarget::Map:
        break;
    }
    GLB_cat_filter = target.category;
    if (target.names_item) GLB_title_filter = target.title;
    if (target.kind == ReferenceTarget::CategoryTable) {
        // The category's table, filtered on the category and the title
        // (Open_category_table would clear the title filter).
        GLB_request_text.clear();
        GLB_target_item_nr = 0;
        Open_table_by_collection_name(target.collection);
    } else {
        Open_category(target.map_name, false);
    }
    // Cleared once the window has been opened, so that the title does not filter the next one.
    GLB_title_filter.clear();
    return true;
}
