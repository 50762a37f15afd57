/*
 * Hands the view registry a factory that creates tag-map windows.
 */
#include "tagmap/registration.h"

#include "frame/view_registry.h"
#include "tagmap/tagmap_window.h"

void Register_tag_map_view() {
    Register_view_factory(ViewKind::TagMap, [] { return static_cast<View*>(new f_tagmap()); });
}
