// Map names and references: any text through the map-name operations; a
// collection and a category (one per line) joined as a map name give back
// the collection.
#include "startup/collection_table.h"
#include "store/map_names.h"
#include "store/text_rules.h"
#include "tests/fuzz/fuzz_target.h"

ZEDOZADA_FUZZ_TARGET(map_names) {
    static const bool named = (fuzz::world(), Set_default_collections(), true);
    (void)named;
    const QString text = fuzz::text(data, size);
    (void)Collection_of(text);
    (void)Category_of(text);
    (void)Title_of_reference(text);
    QString title;
    (void)Normalize_map_name(text, title);
    (void)Collection_index(text);
    (void)Is_collection(text);
    (void)Is_collection_name(text);

    const QStringList p = fuzz::parts(data, size, 2);
    const QString collection = Trim_blanks(p[0]);
    if (!collection.isEmpty() && !collection.contains(QLatin1Char(':')) && !collection.contains(QLatin1Char('\n')))
        ZEDOZADA_FUZZ_CHECK(Collection_of(collection + QStringLiteral(": ") + p[1]) == collection,
                            QStringLiteral("collection of a map name: ") + collection);
    return 0;
}
