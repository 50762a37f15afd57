// The collection-rename file beside the database: any text as the file. Every
// collection it leaves available has a name that map names can carry.
#include <QFile>

#include "platform/db.h"
#include "platform/error.h"
#include "startup/collection_table.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/map_names.h"
#include "store/session.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/world.h"

ZEDOZADA_FUZZ_TARGET(collection_renames) {
    testsupport::World& world = fuzz::world();
    static const QString database = [&world] {
        const QString path = world.makeItemStore(fuzz::workFolder() + QStringLiteral("/renames.zuk"));
        world.openSession(path);
        GLB_db->execute(QStringLiteral("pragma synchronous = off"));  // speed: the file is thrown away
        GLB_db_path = path;
        return path;
    }();
    QFile file(fuzz::workFolder() + QStringLiteral("/renames.dat"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) fuzz::fail("collection_renames", QStringLiteral("no file"));
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    Set_default_collections();
    GLB_image_viewer_hidden = false;
    try {
        Load_collection_renames();
    } catch (const platform::Error&) {
        return 0;  // the program's error road
    }
    for (int k = 1; k <= kCollectionSlots; ++k) {
        if (!GLB_coll_available[k]) continue;
        const QString& name = GLB_coll_name[k];
        ZEDOZADA_FUZZ_CHECK(!name.contains(QLatin1Char(':')), QStringLiteral("a collection named ") + name);
        ZEDOZADA_FUZZ_CHECK(Collection_of(name + QStringLiteral(": Category")) == name,
                            QStringLiteral("the map names of collection ") + name);
    }
    return 0;
}
