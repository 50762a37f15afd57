#pragma once
// The collection table: parallel arrays over the collection slots 1 to 45
// (index 0 is unused). Slot 45 stands for all collections. Filled at every
// database open by start-up; read by the whole program.

#include "platform/module_state.h"
#include <QString>
#include <array>

inline constexpr int kCollectionSlots = 45;
inline constexpr int kAllCollectionsSlot = 45;

template <typename T>
using CollectionArray = std::array<T, kCollectionSlots + 1>;

inline CollectionArray<QString> GLB_coll_name;
inline CollectionArray<QString> GLB_coll_hot_key;
inline CollectionArray<bool> GLB_coll_mind_mgt{};
inline CollectionArray<bool> GLB_coll_available{};
inline CollectionArray<bool> GLB_coll_visible{};
inline CollectionArray<bool> GLB_coll_open_as_map{};
inline CollectionArray<bool> GLB_cat_open_as_map{};

namespace collections_module {
inline void reset() {
    GLB_coll_name.fill(QString());
    GLB_coll_hot_key.fill(QString());
    GLB_coll_mind_mgt.fill(false);
    GLB_coll_available.fill(false);
    GLB_coll_visible.fill(false);
    GLB_coll_open_as_map.fill(false);
    GLB_cat_open_as_map.fill(false);
}
}  // namespace collections_module
// Registered wherever the variables are used, so tests always reset them.
inline const platform::ModuleReset collections_module_registration{&collections_module::reset};
