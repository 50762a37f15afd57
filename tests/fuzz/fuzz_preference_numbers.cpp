// Stored preferences: the input is stored as the value of every preference
// key, then the preferences are loaded. Each variable stays in its range.
#include "platform/db.h"
#include "startup/preferences.h"
#include "store/globals.h"
#include "store/session.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/world.h"

namespace {

// Stores one text under all the listed keys, loads the preferences and checks four of the
// variables that result. The database is made and opened once, at the first input, and stays open
// in GLB_db for the later ones, so each input must start by clearing the rows of the one before.
const char* const kKeys[] = {"lock_interval", "font_size", "random_item_colcat_visible", "back_color",
                             "random_item_special_color_effect", "random_item_special_fading_effect",
                             "random_map_back_color", "random_map_transparent", "change_interval",
                             "modulation_interval", "sounds", "mind_mgt", "global_search_auto_start"};

}  // namespace

ZEDOZADA_FUZZ_TARGET(preference_numbers) {
    static const QString database = [] {
        const QString path = fuzz::world().makeItemStore(fuzz::workFolder() + QStringLiteral("/preferences.zuk"));
        fuzz::world().openSession(path);
        GLB_db->execute(QStringLiteral("pragma synchronous = off"));  // speed: the file is thrown away
        GLB_db_path = path;
        return path;
    }();
    const QString text = fuzz::text(data, size);
    GLB_db->execute(QStringLiteral("delete from gen_params"));
    // The text is bound as a parameter, so a quote in it stays part of the value.
    for (const char* key : kKeys)
        GLB_db->execute(QStringLiteral("insert into gen_params (param, value) values (?, ?)"),
                        {QString::fromLatin1(key), text});
    Load_general_preferences();
    // 0 is the only value allowed below 30: 29 and -1 fail, 30 passes.
    ZEDOZADA_FUZZ_CHECK(GLB_lock_interval == 0 || GLB_lock_interval >= 30, QStringLiteral("lock interval"));
    ZEDOZADA_FUZZ_CHECK(GLB_font_size > 0 && GLB_change_interval > 0 && GLB_modulation_interval > 0,
                        QStringLiteral("a size or interval not above 0"));
    return 0;
}
