#include "shell/toolbar.h"

#include "platform/guard.h"

#include <QAction>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include "platform/dialogs.h"
#include "shell/main_menu.h"
#include "shell/main_window_host.h"
#include "startup/preferences.h"
#include "store/collections.h"
#include "store/commands.h"
#include "store/globals.h"
#include "store/hot_keys.h"
#include "store/main_window_face.h"
#include "store/session.h"
#include "store/utilities.h"
#include "store/view_registry.h"

namespace {

// ---- The buttons ---------------------------------------------------------------------

struct ToolButton {
    const char* key;
    int image;
    const char* tip;
    CommandId command;
};

// The tool buttons in toolbar order, each with its command of the registry.
const ToolButton kTools[] = {
    {"calendar", 64, "Calendar", CommandId::OpenCalendar},
    {"global_search", 50, "Global search", CommandId::GlobalSearch},
    {"table_view", 54, "Table view of active form", CommandId::TableOfActiveView},
    {"map_view_of_cat", 52, "Tag map view of active form", CommandId::TagMapOfActiveView},
    {"tree", 63, "Tree view", CommandId::TreeView},
    {"random_map_view", 53, "Random map view of active form", CommandId::RandomMapOfActiveView},
    {"random_item", 56, "Random item view of active form", CommandId::RandomItemsOfActiveView},
    {"start_map", 55, "Open start map", CommandId::DefaultMap},
    {"pad", 57, "Pad", CommandId::OpenPad},
    {"imvora", 59, "Image viewer", CommandId::ImageViewer},
    {"chiave", 61, "Lock the program", CommandId::LockTheProgram},
    {"print", 62, "Print (export to text editor)", CommandId::Print},
    {"help", 69, "General menu", CommandId::GeneralMenu},
    {"config", 58, "Tool bar and collections preferences", CommandId::ToolbarAndCollections},
    {"clear", 51, "Close all tag maps and tables", CommandId::CloseAllAndFocusMain},
};

// The command of a button's key, with the slot of a collection's button.
std::optional<CommandId> commandOfKey(const QString& key, int& slot) {
    const QString k = key.toLower();
    if (k.startsWith(QLatin1String("coll"))) {
        slot = k.mid(4).toInt();
        return CommandId::OpenCollectionButton;
    }
    for (const ToolButton& t : kTools)
        if (k == QLatin1String(t.key)) return t.command;
    return std::nullopt;
}

// The commands of the buttons that the toolbar itself carries out.
void installToolbarCommands() {
    Install_default_command(CommandId::Print, [] { Toolbar_print(); });
    Install_default_command(CommandId::GeneralMenu, [] {
        int button = 2;
        Popup_general_menu(button);
    });
    Install_default_command(CommandId::CloseAllAndFocusMain, [] {
        Close_all_windows();
        if (QWidget* main = Main_window_face().window()) main->setFocus();
    });
}

bool shown(const char* word) {
    return Get_general_param(QStringLiteral("icona_") + QLatin1String(word) + QStringLiteral("_visible")) !=
           QLatin1String("0");
}

bool collectionShown(int k) {
    return GLB_coll_available[k] && GLB_coll_visible[k] && !(GLB_coll_mind_mgt[k] && !GLB_mind_mgt);
}

}  // namespace

void Build_toolbar() {
    QWidget* w = Main_window_face().window();
    if (!w) return;
    f_ghost* menu = Load_menu_form();
    installToolbarCommands();
    auto* bar = qobject_cast<QToolBar*>(Main_window_face().toolbar());
    bar->clear();
    const bool large = menu->m_large_toolbar->isChecked();
    const int size = large ? 32 : 16;
    bar->setIconSize(QSize(size, size));
    auto image = [&](int small) {
        QIcon icon = large ? menu->Pic(small + 100) : QIcon();
        if (icon.isNull()) icon = menu->Pic(small);
        return icon;
    };
    auto add = [&](const QString& key, const QIcon& icon, const QString& tip) {
        QAction* a = bar->addAction(icon, QString());
        a->setObjectName(key);
        a->setToolTip(tip);
        a->setStatusTip(tip);  // the button's description
        platform::connectGuarded(a, &QAction::triggered, bar, [key] { Toolbar1_ButtonClick(key); });
        if (QWidget* b = bar->widgetForAction(a)) {
            b->setObjectName(key);
            // A button without a caption is named by its tool tip for screen readers.
            b->setAccessibleName(tip);
            b->setAccessibleDescription(tip);
            b->installEventFilter(w);
        }
    };
    try {
        for (int k = 1; k <= kCollectionSlots; ++k)
            if (collectionShown(k)) add(QStringLiteral("coll%1").arg(k), image(k), GLB_coll_name[k]);
        for (const ToolButton& t : kTools) {
            const QString key = QString::fromLatin1(t.key);
            bool visible = true;
            if (key == QLatin1String("calendar")) visible = shown("calendar") && GLB_coll_available[1];
            else if (key == QLatin1String("global_search")) visible = shown("find");
            else if (key == QLatin1String("random_map_view") || key == QLatin1String("random_item")) visible = GLB_mind_mgt;
            else if (key == QLatin1String("imvora")) visible = shown("viewer") && !GLB_image_viewer_hidden;
            else if (key == QLatin1String("chiave")) visible = shown("lock");
            else if (key == QLatin1String("print")) visible = shown("print");
            else if (key == QLatin1String("help")) visible = shown("help");
            else if (key == QLatin1String("config")) visible = shown("preferences");
            if (visible) add(key, image(t.image), QString::fromLatin1(t.tip));
        }
    } catch (const std::exception& e) {
        Show_error(e);
    }
}

void Draw_toolbar_pictures_ahead() {
    std::vector<int> tools;
    for (const ToolButton& t : kTools) tools.push_back(t.image);
    Draw_design_pictures_ahead(tools);
}

QStringList Toolbar_button_keys() {
    QStringList keys;
    if (auto* bar = qobject_cast<QToolBar*>(Main_window_face().toolbar()))
        for (QAction* a : bar->actions()) keys << a->objectName();
    return keys;
}

void Toolbar_print() {
    if (GLB_active_form.compare(QLatin1String("f_calendar"), Qt::CaseInsensitive) == 0 && GLB_calendar_open) {
        Unload_single_view(ViewKind::PrintCalendar);
        Show_single_view(ViewKind::PrintCalendar);
        return;
    }
    if (GLB_pad_open) {
        if (View* pad = Single_view(ViewKind::Pad)) pad->Export_text_to_notepad();
        return;
    }
    if (Count_open_tag_maps() == 0 && Any_table_open() == 0) {
        platform::msgBox(GLB_coll_available[1]
                             ? QStringLiteral("Open a table, tag map, the calendar or pad first. This command applies to an "
                                              "open tag map, the calendar or the filtered records of an open table or the pad.")
                             : QStringLiteral("Open a table, tag map or pad first. This command applies to an open tag map "
                                              "or the filtered records of an open table or the pad."));
        return;
    }
    // The map or table activated last; when it has been closed, another open one.
    auto openMap = []() -> View* {
        if (GLB_active_map >= 1 && GLB_active_map <= kMaxTagMaps && GLB_map_in_use[GLB_active_map] &&
            GLB_map_forms[GLB_active_map])
            return GLB_map_forms[GLB_active_map];
        for (int i = 1; i <= GLB_map_count && i <= kMaxTagMaps; ++i)
            if (GLB_map_in_use[i] && GLB_map_forms[i]) return GLB_map_forms[i];
        return nullptr;
    };
    auto openTable = []() -> View* {
        if (GLB_active_table >= 1 && GLB_active_table <= kCollectionSlots && GLB_table_loaded[GLB_active_table] &&
            GLB_table_forms[GLB_active_table])
            return GLB_table_forms[GLB_active_table];
        for (int k = 1; k <= kCollectionSlots; ++k)
            if (GLB_table_loaded[k] && GLB_table_forms[k]) return GLB_table_forms[k];
        return nullptr;
    };
    const bool table_active = GLB_active_form.compare(QLatin1String("f_gentabx"), Qt::CaseInsensitive) == 0;
    View* map = openMap();
    View* table = openTable();
    if ((!table_active || !table) && map) map->m_export_map_to_wordpad_Click();
    else if (table) table->m_export_filtered_items_to_notepad_Click();
}

void Toolbar1_ButtonClick(const QString& key) {
    QPointer<QWidget> bar = Main_window_face().toolbar();
    GLB_idle_seconds = 0;
    // No second click starts while the command runs.
    if (bar) bar->setEnabled(false);
    CommandChoice choice;
    Take_toolbar_click(choice.alt, choice.ctrl);
    if (const auto id = commandOfKey(key, choice.slot)) Run_command(*id, choice);
    // The toolbar takes clicks again after the event loop has had one whole
    // turn: what the command left waiting (repaints, deletions) and the
    // clicks that came while it ran are handled first, the clicks while the
    // toolbar is still disabled. (Calls posted during a turn wait for the next.)
    platform::runLater(
        [bar] {
            platform::runLater(
                [bar] {
                    if (bar) bar->setEnabled(true);
                },
                bar);
        },
        bar);
}
