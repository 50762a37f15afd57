/*
 * Carries out the user's commands on items, categories and maps: it asks for what is lacking, has
 * the item store write, and opens or refreshes the windows that show the result. A command that
 * asks something stops without writing when the answer is empty. Windows take their starting map
 * and filters from program-wide variables such as GLB_colcat, GLB_cat_filter, GLB_title_filter and
 * GLB_request_text, so these are set before the call that opens the window.
 */
#include "frame/item_commands.h"

#include "frame/messages.h"
#include "frame/refresh.h"
#include "frame/view_protocol.h"
#include "frame/view_registry.h"
#include "platform/dialogs.h"
#include "store/collections.h"
#include "store/item_rows.h"
#include "store/map_names.h"
#include "store/session.h"
#include "store/text_rules.h"
#include "store/utilities.h"


void Create_category_from_lines(const QString& content, const QString& map_name, const QString& title,
                                QString& collection, QString& category) {
    // The chooser hands its result back in GLB_colcat, the same variable that gives it the
    // starting map, so map_name has to be put there first.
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
    // Set only once both questions are answered, so stopping at either one leaves the caller's
    // names as they were.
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
    case ReferenceTarget::CategoryTable:
    case ReferenceTarget::Map:
        break;
    }
    // The filters must be in place before the window opens. The title filter is cleared again at
    // the end, so that it does not carry over to the next table or map.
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
    GLB_title_filter.clear();
    return true;
}

bool Create_map(const QString& map_name) {
    if (Write_new_map(map_name)) return true;
    platform::msgBox(QStringLiteral("Map already exists"));
    return false;
}

void Change_item_title(const QString& current_title, qint64 item_nr, QString& new_title) {
    // Blanks are trimmed before the test, so an answer of blanks alone counts as no answer.
    QString answer = Trim_blanks(Input_box(QStringLiteral("New title?"), QStringLiteral("Change item title"), current_title));
    if (answer.isEmpty()) return;
    // This comparison minds letter case: changing "tax" to "Tax" counts as a new title.
    if (answer == current_title) {
        platform::msgBox(QStringLiteral("The new title is equal to the present one."));
        return;
    }
    if (!Reference_exists(answer)) {
        platform::msgBox(QStringLiteral("Invalid reference."));
        return;
    }
    if (!Store_item_title(item_nr, current_title, answer)) {
        platform::msgBox(QStringLiteral("Error 2000 11 03 10 00"));
        return;
    }
    new_title = answer;
}

bool Find_collection_by_name(const QString& name, bool open) {
    Set_hourglass(true);
    for (int k = 1; k <= kCollectionSlots; ++k) {
        if (GLB_coll_name[k].compare(name, Qt::CaseInsensitive) == 0) {
            if (open) Open_table_view(k);
            Set_hourglass(false);
            return true;
        }
    }
    Set_hourglass(false);
    return false;
}

void Find_map_by_title() {
    const QString answer =
        Trim_blanks(Input_box(QStringLiteral("Character string to search for? \r\n(* = show all maps)"),
                                       QStringLiteral("Find map by string in title"), QStringLiteral("*")));
    GLB_request_text = answer;
    if (answer.isEmpty()) return;
    // Done after the test for an empty answer, because an empty filter means all maps here while
    // an empty answer means stop.
    if (answer == QLatin1String("*")) GLB_request_text.clear();
    Set_general_param(QStringLiteral("last_topic_filter"), GLB_request_text);
    Unload_single_view(ViewKind::MapList);
    Show_single_view(ViewKind::MapList);
}

bool Title_fits_field(const QString& title) {
    if (title.size() <= kTitleFieldLength) return true;
    Show_error(kErrFieldTooSmall, kFieldTooSmallText);
    return false;
}
