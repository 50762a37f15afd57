/*
 * Registers a factory that makes a new f_gentabx per call.
 */
#include "table/registration.h"

#include "frame/view_registry.h"
#include "table/table_window.h"

void Register_table_view() {
    Register_view_factory(ViewKind::Table, [] { return static_cast<View*>(new f_gentabx()); });
}
