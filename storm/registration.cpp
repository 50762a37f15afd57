/*
 * Registers an opener for each of two view kinds; whenever one runs, it makes a new window, handed
 * out as a View*.
 */
#include "storm/registration.h"

#include "frame/view_registry.h"
#include "storm/random_item_window.h"
#include "storm/storm_window.h"

void Register_storm_view() {
    Register_view_factory(ViewKind::RandomMap, [] { return static_cast<View*>(new f_storm()); });
    Register_view_factory(ViewKind::RandomItem, [] { return static_cast<View*>(new f_random_item()); });
}
