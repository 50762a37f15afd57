/*
 * Supplies the common behaviour behind the view interface: names for the view kinds, refusals for
 * what a view doesn't answer, and the reset of the hand-over variables. A caller's perform() is
 * checked against performs() and then passed to the view's own run_action(). The variables are
 * global state shared by openers and views, so their values last until someone overwrites or
 * resets them.
 */
#include "frame/view_protocol.h"

#include "platform/module_state.h"

#include "frame/view_registry.h"
#include "platform/dialogs.h"
#include "platform/error.h"

namespace {

// Indexed by the ViewKind value, so the order must follow the enum: Editor is 2 and gives
// "f_edit". A name left out would shift the later ones and leave a null pointer at the end.
constexpr const char* kFormNames[kViewKindCount] = {
    "f_tagmap", "f_gentabx", "f_edit",       "f_random_item", "f_storm",  "f_calendar", "f_print_calendar",
    "f_tree",   "f_list",    "f_file_search", "f_global_find", "f_pad",   "f_select_map", "f_create_map",
    "f_start",  "f_provini", "f_config",     "f_tip",         "f_sync",
};

[[noreturn]] void notAnswered() {
    throw platform::Error(kErrNotAnswered, QStringLiteral("Object doesn't support this property or method"));
}

}  // namespace

QString Input_box(const QString& prompt, const QString& title, const QString& default_value) {
    const bool was_open = GLB_input_box_open;
    GLB_input_box_open = true;
    // The destructor puts the earlier value back even when the input box throws, and a nested call
    // leaves the flag set for the outer one.
    struct Restore {
        bool was;
        ~Restore() { GLB_input_box_open = was; }
    } restore{was_open};
    return platform::inputBox(prompt, title, default_value);
}

QString Form_name(ViewKind kind) {
    return QString::fromLatin1(kFormNames[static_cast<int>(kind)]);
}

// The matching index is the kind itself; without a match the caller's kind is left unchanged.
bool View_kind_of_form(const QString& form_name, ViewKind& kind) {
    for (int i = 0; i < kViewKindCount; ++i) {
        if (form_name.compare(QLatin1String(kFormNames[i]), Qt::CaseInsensitive) == 0) {
            kind = static_cast<ViewKind>(i);
            return true;
        }
    }
    return false;
}

bool Is_multi_instance(ViewKind kind) {
    switch (kind) {
    case ViewKind::TagMap:
    case ViewKind::Table:
    case ViewKind::Editor:
    case ViewKind::RandomItem:
    case ViewKind::RandomMap:
        return true;
    default:
        return false;
    }
}

// The derived part is already destroyed here, so the pointer can only identify the registry entry;
// calling kind() through it would reach a pure virtual function.
View::~View() {
    Forget_view(this);
}

bool View::performs(ViewAction) const { return false; }

void View::perform(ViewAction action) {
    if (!performs(action)) notAnswered();
    run_action(action);
}

// Reached when a view's performs() accepts an action but the view doesn't override this
// dispatcher.
void View::run_action(ViewAction) { notAnswered(); }

ViewAttributes View::attributes() { notAnswered(); }

QStringList View::listed_entries(int) const { return {}; }

namespace view_protocol_module {
// Repeats the initial values from the declarations; a hand-over variable added there needs a line
// here, or its old value survives a reset.
void reset() {
    GLB_colcat.clear();
    GLB_map_new_slot = 0;
    GLB_select_item_nr = 0;
    GLB_collection_idx = 0;
    GLB_request_text.clear();
    GLB_cat_filter.clear();
    GLB_title_filter.clear();
    GLB_target_item_nr = 0;
    GLB_scheduled_only = false;
    GLB_new_item_pending = false;
    GLB_table_mode.clear();
    GLB_find_pending = false;
    GLB_link_insert_pending = false;
    GLB_edit_item_nr = 0;
    GLB_edit_as_sticky = false;
    GLB_edit_preset_title.clear();
    GLB_edit_preset_content.clear();
    GLB_sql.clear();
    GLB_sql_kind = HandedList::Items;
    GLB_view_title.clear();
    GLB_selected_folder.clear();
    GLB_random_item_new_slot = 0;
    GLB_random_map_new_slot = 0;
    GLB_random_item_empty = false;
    GLB_chooser_mode.clear();
    GLB_chooser_cancelled = false;
    GLB_chooser_open = false;
    GLB_input_box_open = false;
    GLB_active_form.clear();
    GLB_active_slot = 0;
    GLB_active_colcat.clear();
    GLB_active_map = 0;
    GLB_active_table = 0;
    GLB_renamed_from.clear();
    GLB_renamed_to.clear();
    GLB_close_emptied_maps = false;
    GLB_drag_colcat.clear();
    GLB_drag_title.clear();
    GLB_drag_item_nr = 0;
    GLB_drag_view_item_nr = 0;
    GLB_random_drag = false;
    GLB_random_drag_slot = 0;
    GLB_random_drag_dx = 0;
    GLB_random_drag_dy = 0;
}
}  // namespace view_protocol_module
static const platform::ModuleReset viewProtocolReset{&view_protocol_module::reset};
