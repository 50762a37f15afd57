#include "store/commands.h"

#include <array>

#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/module_state.h"
#include "store/map_names.h"
#include "store/random_views.h"
#include "store/view_registry.h"

namespace {

using Builtin = void (*)(const CommandChoice&);

struct CommandInfo {
    const char* name;  // the menu entry's name ("m_..."), else the button's or key's
    std::optional<ViewKind> view;
    Builtin builtin = nullptr;  // for the commands that only call the store's openers
};

void showFresh(ViewKind kind) {
    Unload_single_view(kind);
    Show_single_view(kind);
}

const std::array<CommandInfo, kCommandCount>& infos() {
    using V = ViewKind;
    using C = const CommandChoice&;
    static const std::array<CommandInfo, kCommandCount> table{{
        {"m_user_manual", {}}, {"m_readme", {}}, {"m_hot_keys", {}}, {"m_tips", {}}, {"m_web_site", {}},
        {"m_support", {}}, {"m_release_notes", {}}, {"m_about_this_program", {}},
        {"m_quit", {}}, {"m_lock_the_program", {}}, {"m_change_database", {}}, {"m_change_password", {}},
        {"m_rename", {}}, {"m_save_as", {}},
        {"m_export_csv", {}}, {"m_import_csv", {}},
        {"m_synchronize2", V::Sync, [](C) { Show_single_view(ViewKind::Sync); }},
        {"m_collections_map", V::TagMap, [](C) { Open_top_map(); }},
        {"m_default_map", V::TagMap, [](C) { Carica_start_maps(true); }},
        {"m_create_map", V::CreateMap},
        {"m_random_item_view", V::RandomItem}, {"m_random_map_from_pics_in_dir", V::RandomMap},
        {"m_random_item_from_pics_in_dir", V::RandomItem},
        {"m_create_item", V::Table}, {"m_create_sticky_note", V::Editor},
        {"m_open_all_sticky_notes", V::Editor, [](C) { Open_all_sticky_notes(); }},
        {"m_close_all_sticky_notes", {}},
        {"m_open_calendar", V::Calendar, [](C) { Open_calendar(); }},
        {"m_show_deadlines", V::Table, [](C) { Open_all_collections_table(); }},
        {"m_global_search", V::GlobalFind, [](C) { showFresh(ViewKind::GlobalFind); }},
        {"m_find_map", V::MapChooser, [](C) { Find_map_by_title(); }},
        {"m_file_search", V::FileSearch, [](C) { Show_single_view(ViewKind::FileSearch); }},
        {"m_tree_view", V::Tree, [](C) { Open_tree_of_active_view(); }},
        {"m_image_viewer", V::MainPanel, [](C) { Open_image_viewer(); }},
        {"m_open_pad", V::Pad, [](C) { showFresh(ViewKind::Pad); }},
        {"m_tile", {}}, {"m_close_all_tagmaps_and_tables", {}}, {"m_allow_automatic_changes", {}},
        {"m_toolbar_and_collections", V::Config, [](C) { showFresh(ViewKind::Config); }},
        {"m_show_toolbar", {}}, {"m_large_toolbar", {}},
        {"m_mdiform_minimum_size", {}}, {"m_set_start_map", {}}, {"m_open_start_map_at_startup", {}},
        {"m_editor_ext", {}}, {"m_font_size", {}}, {"m_change_back_color", {}}, {"m_change_auto_dial_prefix", {}},
        {"m_lock_interval", {}}, {"m_interval_of_random_item_change", {}},
        {"m_Presence_of_similar_item_indicator", {}}, {"m_mind_management_functions", {}}, {"m_skip_login", {}},
        {"m_calendar_start_day", {}}, {"m_set_change_background_image", {}}, {"m_sounds", {}},
        {"m_sound_path_expiration", {}}, {"m_sound_startup", {}},
        // A plain click opens the collection as it is set to open, an Alt
        // click the other way, a Ctrl click its table with a new item.
        {"coll", {}, [](C c) { Open_collection(c.slot, c.alt, c.ctrl, false, c.ctrl); }},
        {"table_view", V::Table, [](C) { Open_table_of_active_item(); }},
        {"map_view_of_cat", V::TagMap, [](C) { Open_tag_map_of_active_view(); }},
        {"random_map_view", V::RandomMap, [](C) { Open_random_map_of_active_view(); }},
        {"random_item", V::RandomItem, [](C) { Open_random_items_of_active_view(); }},
        {"print", {}}, {"help", {}}, {"clear", {}},
        // CTRL and a letter opens the collection as it is set to open, ALT
        // and the letter the other way.
        {"ctrl or alt+letter", {}, [](C c) { Open_collection(c.slot, c.alt, false, false, false); }},
        // The contacts table whatever its setting; with CTRL a new item.
        {"F11", V::Table, [](C c) {
             GLB_target_item_nr = 0;
             Open_collection(2, c.alt, c.ctrl, true, false);
         }},
        {"F4", V::GlobalFind, [](C) { Show_single_view(ViewKind::GlobalFind); }},
        {"alt+z", {}, [](C) { Close_all_windows(); }},
        {"ctrl+q", {}},
    }};
    return table;
}

std::array<std::function<void()>, kCommandCount> g_installed;
std::array<std::function<void()>, kCommandCount> g_defaults;

int index(CommandId id) { return static_cast<int>(id); }

// The command that runs for the id: the owner's, else the entry's own, else
// the built-in one; empty when there is none.
std::function<void()> commandOf(CommandId id, const CommandChoice& choice) {
    // Copies: the command may install commands anew (a rebuilt menu
    // re-registers its own), which must not destroy the one running.
    if (const auto& installed = g_installed[index(id)]) return installed;
    if (const auto& own = g_defaults[index(id)]) return own;
    if (const Builtin builtin = infos()[index(id)].builtin) return [builtin, choice] { builtin(choice); };
    return {};
}

}  // namespace

namespace commands_module {
void reset() {
    for (auto& c : g_installed) c = nullptr;
    for (auto& d : g_defaults) d = nullptr;
}
}  // namespace commands_module
static const platform::ModuleReset commandsReset{&commands_module::reset};

QString Command_entry_name(CommandId id) {
    const QString name = Command_name(id);
    return name.startsWith(QLatin1String("m_")) ? name : QString();
}

QString Command_name(CommandId id) { return QString::fromLatin1(infos()[index(id)].name); }

std::optional<CommandId> Command_of_entry(const QString& entry_name) {
    if (!entry_name.startsWith(QLatin1String("m_"))) return std::nullopt;
    for (int i = 0; i < kCommandCount; ++i)
        if (entry_name == QLatin1String(infos()[i].name)) return static_cast<CommandId>(i);
    return std::nullopt;
}

std::optional<ViewKind> Command_view(CommandId id) { return infos()[index(id)].view; }

void Install_command(CommandId id, std::function<void()> command) { g_installed[index(id)] = std::move(command); }

void Install_default_command(CommandId id, std::function<void()> command) {
    g_defaults[index(id)] = std::move(command);
}

bool Command_available(CommandId id) {
    if (!g_installed[index(id)] && !g_defaults[index(id)] && !infos()[index(id)].builtin) return false;
    const auto view = Command_view(id);
    return !view || Has_view_factory(*view);
}

void Run_command(CommandId id, const CommandChoice& choice) {
    platform::guarded([id, choice] {
        if (!Command_available(id)) {
            Say_not_available();
            return;
        }
        commandOf(id, choice)();
    });
}

bool Run_command_if_installed(CommandId id) {
    const auto command = commandOf(id, {});
    if (!command) return false;
    command();
    return true;
}

void Say_not_available() {
    platform::msgBox(QStringLiteral("This command is not available in this version yet."));
}

void Say_view_not_available(ViewKind) { Say_not_available(); }
