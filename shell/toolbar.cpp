/*
 * Fills the main window's toolbar, decides which buttons appear, and carries a click through to
 * the command behind it. Build_toolbar puts the collection buttons first and then the rows of
 * kTools, storing the button key as the action's object name. The same key goes with a click to
 * Toolbar1_ButtonClick, which looks up the command, runs it with the toolbar disabled and enables
 * the toolbar again through the event loop. The global flags and general parameters are read while
 * building, so the buttons reflect their values at that moment.
 */
#include "shell/toolbar.h"

#include "frame/messages.h"
#include "platform/guard.h"

#include <QAction>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include "frame/commands.h"
#include "frame/hot_keys.h"
#include "frame/main_window_face.h"
#include "frame/view_registry.h"
#include "platform/dialogs.h"
#include "shell/main_menu.h"
#include "shell/main_window_host.h"
#include "shell/shell_commands.h"
#include "startup/preferences.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {

// ---- The buttons ---------------------------------------------------------------------

// What else a tool button needs to be shown.
enum class ShownWhile : char { Always, CalendarAvailable, MindManagementOn, ViewerNotHidden };

// The tool buttons in toolbar order, each the button of its command's row.
// A button with a word is hidden when the general parameter
// "icona_<word>_visible" is "0".
struct ToolButton {
    CommandId command;
    // Null means that no general parameter can hide the button.
    const char* word = nullptr;
    ShownWhile also = ShownWhile::Always;
};

// The order here is the order on screen. A row that names only its command has no parameter and no
// further condition, so it is shown at every build.
const ToolButton kTools[] = {
    {CommandId::OpenCalendar, "calendar", ShownWhile::CalendarAvailable},
    {CommandId::GlobalSearch, "find"},
    {CommandId::TableOfActiveView},
    {CommandId::TagMapOfActiveView},
    {CommandId::TreeView},
    {CommandId::RandomMapOfActiveView, nullptr, ShownWhile::MindManagementOn},
    {CommandId::RandomItemsOfActiveView, nullptr, ShownWhile::MindManagementOn},
    {CommandId::DefaultMap},
    {CommandId::OpenPad},
    {CommandId::ImageViewer, "viewer", ShownWhile::ViewerNotHidden},
    {CommandId::LockTheProgram, "lock"},
    {CommandId::Print, "print"},
    {CommandId::GeneralMenu, "help"},
    {CommandId::ToolbarAndCollections, "preferences"},
    {CommandId::CloseAllAndFocusMain},
};

// Only the exact text "0" hides a button; any other value, an empty one included, leaves it
// visible. For "lock" the parameter read is "icona_lock_visible".
bool shown(const char* word) {
    return Get_general_param(QStringLiteral("icona_") + QLatin1String(word) + QStringLiteral("_visible")) !=
           QLatin1String("0");
}

// Both conditions must hold: the calendar button needs "icona_calendar_visible" to differ from "0"
// and collection slot 1 to be available.
bool toolShown(const ToolButton& t) {
    if (t.word && !shown(t.word)) return false;
    switch (t.also) {
    case ShownWhile::Always: return true;
    case ShownWhile::CalendarAvailable: return GLB_coll_available[1];
    case ShownWhile::MindManagementOn: return GLB_mind_mgt;
    case ShownWhile::ViewerNotHidden: return !GLB_image_viewer_hidden;
    }
    return true;
}

// A collection marked as mind management also needs GLB_mind_mgt; the others need only to be
// available and visible.
bool collectionShown(int k) {
    return GLB_coll_available[k] && GLB_coll_visible[k] && !(GLB_coll_mind_mgt[k] && !GLB_mind_mgt);
}

}  // namespace

// Does nothing while there is no main window. The menu form is loaded first because both the size
// setting and the pictures come from it, and the bar is cleared so that a rebuild replaces the
// buttons instead of adding a second set.
void Build_toolbar() {
    QWidget* w = Main_window_face().window();
    if (!w) return;
    f_ghost* menu = Load_menu_form();
    Install_shell_commands();
    auto* bar = qobject_cast<QToolBar*>(Main_window_face().toolbar());
    bar->clear();
    const bool large = menu->m_large_toolbar->isChecked();
    const int size = large ? 32 : 16;
    bar->setIconSize(QSize(size, size));
    // Large pictures are asked for under the small number plus 100, so 12 becomes 112. When that
    // one is null the small picture is used, so a button without a large version still has an
    // image.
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
        // The lambda keeps its own copy of the key, as the reference passed to add is gone by the
        // time of a click.
        platform::connectGuarded(a, &QAction::triggered, bar, [key] { Toolbar1_ButtonClick(key); });
        if (QWidget* b = bar->widgetForAction(a)) {
            b->setObjectName(key);
            // A button without a caption is named by its tool tip for screen readers.
            b->setAccessibleName(tip);
            b->setAccessibleDescription(tip);
            // The main window sees the button's events before the button does.
            b->installEventFilter(w);
        }
    };
    // A failure part way is reported, and the buttons added before it stay on the bar.
    try {
        // Slot 3 gets the key "coll3" and picture 3, so the slot can be told from the key at the
        // click.
        for (int k = 1; k <= kCollectionSlots; ++k)
            if (collectionShown(k)) add(QStringLiteral("coll%1").arg(k), image(k), GLB_coll_name[k]);
        for (const ToolButton& t : kTools) {
            const CommandButton& button = Command_row(t.command).button;
            if (toolShown(t)) add(QString::fromLatin1(button.key), image(button.picture), QString::fromLatin1(button.tip));
        }
    } catch (const std::exception& e) {
        Show_error(e);
    }
}

// Takes the pictures of the whole table, including buttons that are hidden at present.
void Draw_toolbar_pictures_ahead() {
    std::vector<int> tools;
    for (const ToolButton& t : kTools) tools.push_back(Command_row(t.command).button.picture);
    Draw_design_pictures_ahead(tools);
}

QStringList Toolbar_button_keys() {
    QStringList keys;
    if (auto* bar = qobject_cast<QToolBar*>(Main_window_face().toolbar()))
        for (QAction* a : bar->actions()) keys << a->objectName();
    return keys;
}

// Takes the first target that applies: the calendar if it is both active and open, then an open
// pad even if it is not the active window, then a tag map or table.
void Toolbar_print() {
    if (GLB_active_form.compare(QLatin1String("f_calendar"), Qt::CaseInsensitive) == 0 && GLB_calendar_open) {
        // Unloaded before it is shown, so that a print view left from an earlier call is not
        // carried over.
        Unload_single_view(ViewKind::PrintCalendar);
        Show_single_view(ViewKind::PrintCalendar);
        return;
    }
    if (GLB_pad_open) {
        if (View* pad = Single_view(ViewKind::Pad)) pad->perform(ViewAction::ExportText);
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
        // The range check comes first because the number is then used as an array index. The slot
        // must also be in use and have a form; otherwise the loop below picks the lowest numbered
        // open map.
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
    // A table goes first only when "f_gentabx" is the active form and an open table was found.
    // With a map and a table both open and some other form active, the map is exported; with no
    // map open, the table is.
    if ((!table_active || !table) && map) map->perform(ViewAction::ExportText);
    else if (table) table->perform(ViewAction::ExportText);
}

void Toolbar1_ButtonClick(const QString& key) {
    // A guarded pointer, since the toolbar may be deleted while the command runs; it then reads as
    // null here and in the delayed calls.
    QPointer<QWidget> bar = Main_window_face().toolbar();
    GLB_idle_seconds = 0;
    // No second click starts while the command runs.
    if (bar) bar->setEnabled(false);
    CommandChoice choice;
    // Fills in the Alt and Ctrl state of the click, which has to be in the choice before the
    // command runs.
    Take_toolbar_click(choice.alt, choice.ctrl);
    // The lookup also writes the slot number into the choice. A key without a command runs
    // nothing, but the toolbar is still enabled again below.
    if (const auto id = Command_of_button(key, &choice.slot)) Run_command(*id, choice);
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
