#include "store/commands.h"

#include <array>

#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/module_state.h"
#include "store/view_registry.h"

namespace {

struct CommandInfo {
    const char* entry;
    std::optional<ViewKind> view;
};

const std::array<CommandInfo, kCommandCount>& infos() {
    using V = ViewKind;
    static const std::array<CommandInfo, kCommandCount> table{{
        {"m_user_manual", {}}, {"m_readme", {}}, {"m_hot_keys", {}}, {"m_tips", {}}, {"m_web_site", {}},
        {"m_support", {}}, {"m_release_notes", {}}, {"m_about_this_program", {}},
        {"m_quit", {}}, {"m_lock_the_program", {}}, {"m_change_database", {}}, {"m_change_password", {}},
        {"m_rename", {}}, {"m_save_as", {}},
        {"m_export_csv", {}}, {"m_import_csv", {}}, {"m_synchronize2", V::Sync},
        {"m_collections_map", V::TagMap}, {"m_default_map", V::TagMap}, {"m_create_map", V::CreateMap},
        {"m_random_item_view", V::RandomItem}, {"m_random_map_from_pics_in_dir", V::RandomMap},
        {"m_random_item_from_pics_in_dir", V::RandomItem},
        {"m_create_item", V::Table}, {"m_create_sticky_note", V::Editor}, {"m_open_all_sticky_notes", V::Editor},
        {"m_close_all_sticky_notes", {}},
        {"m_open_calendar", V::Calendar}, {"m_show_deadlines", V::Table}, {"m_global_search", V::GlobalFind},
        {"m_find_map", V::MapChooser}, {"m_file_search", V::FileSearch}, {"m_tree_view", V::Tree},
        {"m_image_viewer", V::MainPanel}, {"m_open_pad", V::Pad},
        {"m_tile", {}}, {"m_close_all_tagmaps_and_tables", {}}, {"m_allow_automatic_changes", {}},
        {"m_toolbar_and_collections", V::Config}, {"m_show_toolbar", {}}, {"m_large_toolbar", {}},
        {"m_mdiform_minimum_size", {}}, {"m_set_start_map", {}}, {"m_open_start_map_at_startup", {}},
        {"m_editor_ext", {}}, {"m_font_size", {}}, {"m_change_back_color", {}}, {"m_change_auto_dial_prefix", {}},
        {"m_lock_interval", {}}, {"m_interval_of_random_item_change", {}},
        {"m_Presence_of_similar_item_indicator", {}}, {"m_mind_management_functions", {}}, {"m_skip_login", {}},
        {"m_calendar_start_day", {}}, {"m_set_change_background_image", {}}, {"m_sounds", {}},
        {"m_sound_path_expiration", {}}, {"m_sound_startup", {}},
    }};
    return table;
}

std::array<std::function<void()>, kCommandCount> g_installed;
std::array<std::function<void()>, kCommandCount> g_defaults;

int index(CommandId id) { return static_cast<int>(id); }

}  // namespace

namespace commands_module {
void reset() {
    for (auto& c : g_installed) c = nullptr;
    for (auto& d : g_defaults) d = nullptr;
}
}  // namespace commands_module
static const platform::ModuleReset commandsReset{&commands_module::reset};

QString Command_entry_name(CommandId id) { return QString::fromLatin1(infos()[index(id)].entry); }

std::optional<CommandId> Command_of_entry(const QString& entry_name) {
    for (int i = 0; i < kCommandCount; ++i)
        if (entry_name == QLatin1String(infos()[i].entry)) return static_cast<CommandId>(i);
    return std::nullopt;
}

std::optional<ViewKind> Command_view(CommandId id) { return infos()[index(id)].view; }

void Install_command(CommandId id, std::function<void()> command) { g_installed[index(id)] = std::move(command); }

void Install_default_command(CommandId id, std::function<void()> command) {
    g_defaults[index(id)] = std::move(command);
}

bool Command_available(CommandId id) {
    if (!g_installed[index(id)] && !g_defaults[index(id)]) return false;
    const auto view = Command_view(id);
    return !view || Has_view_factory(*view);
}

void Run_command(CommandId id) {
    platform::guarded([id] {
        if (!Command_available(id)) {
            Say_not_available();
            return;
        }
        // A copy: the command may install commands anew (a rebuilt menu
        // re-registers its own), which must not destroy the one running.
        const auto installed = g_installed[index(id)];
        const auto command = installed ? installed : g_defaults[index(id)];
        command();
    });
}

void Say_not_available() {
    platform::msgBox(QStringLiteral("This command is not available in this version yet."));
}

void Say_view_not_available(ViewKind) { Say_not_available(); }
