#include "notes/registration.h"

#include "frame/view_registry.h"
#include "notes/create_map.h"
#include "notes/edit_window.h"
#include "notes/file_search.h"
#include "notes/global_find.h"
#include "notes/map_chooser.h"
#include "notes/map_list.h"
#include "notes/pad.h"
#include "notes/tree_window.h"

// The opening's hook that opens the sticky notes at start is installed with
// the main window's services (Open_all_sticky_notes); it reaches the editor
// registered here.
void Register_notes_views() {
    Register_view_factory(ViewKind::Editor, [] { return static_cast<View*>(new f_edit()); });
    Register_view_factory(ViewKind::Tree, [] { return static_cast<View*>(new f_tree()); });
    Register_view_factory(ViewKind::MapList, [] { return static_cast<View*>(new f_list()); });
    Register_view_factory(ViewKind::MapChooser, [] { return static_cast<View*>(new f_select_map()); });
    Register_view_factory(ViewKind::GlobalFind, [] { return static_cast<View*>(new f_global_find()); });
    Register_view_factory(ViewKind::Pad, [] { return static_cast<View*>(new f_pad()); });
    Register_view_factory(ViewKind::CreateMap, [] { return static_cast<View*>(new f_create_map()); });
    Register_view_factory(ViewKind::FileSearch, [] { return static_cast<View*>(new f_file_search()); });
}
