/*
 * Follows a drag across the main window's background and carries out a drop there.
 * Track_drag_over_main_window tests the position, compares it with what overBackground remembers
 * of the source and sends enter, over or leave to MDIForm1_DragOver, which picks the icon. At the
 * release Drop_on_main_window runs the same test and hands over to MDIForm1_DragDrop, which reads
 * the GLB_drag_* and GLB_random_* variables to choose between moving a random-item window,
 * deleting an item and deleting a category. The dragging window must therefore have set those
 * variables before the release.
 */
#include "shell/main_window_drop.h"

#include "frame/messages.h"
#include "store/item_rows.h"

#include "platform/module_state.h"

#include <QApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolBar>
#include <QVariant>
#include <QWidget>
#include <map>

#include "frame/refresh.h"
#include "frame/screen_geometry.h"
#include "frame/view_protocol.h"
#include "frame/view_registry.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/forms.h"
#include "shell/main_window.h"
#include "store/session.h"
#include "store/text_rules.h"
#include "store/utilities.h"

namespace {

// Sources whose drag is over the background now.
std::map<const QWidget*, bool>& overBackground() {
    // The widget addresses serve only as keys and are not followed. An entry goes when its drag
    // leaves the background or ends.
    static std::map<const QWidget*, bool> sources;
    return sources;
}

void setDragIcon(QWidget* source, int element) {
    if (!source) return;
    QIcon icon;
    // Without a menu form the icon stays empty, but DragIconElement still records which picture
    // was wanted.
    if (f_ghost* menu = Menu_form()) icon = menu->Pic(element);
    source->setProperty("DragIcon", QVariant::fromValue(icon));
    source->setProperty("DragIconElement", element);
}

bool randomItemActive() {
    return GLB_active_form.compare(QLatin1String("f_random_item"), Qt::CaseInsensitive) == 0;
}

// Disables or enables the calendar window while it is open.
void enableCalendar(bool on) {
    if (!GLB_calendar_open) return;
    if (View* calendar = Single_view(ViewKind::Calendar))
        if (QWidget* w = calendar->window()) w->setEnabled(on);
}

// The client-area point in twips of a global position.
QPointF clientTwips(const QPoint& global_pos) {
    MDIForm1* w = Main_window();
    if (!w) return {};
    // Position relative to the viewport, the same origin the sub-windows use. Without a main
    // window the result above is (0, 0).
    const QPoint p = w->client->viewport()->mapFromGlobal(global_pos);
    return {platform::pixelsToTwips(p.x()), platform::pixelsToTwips(p.y())};
}

void moveRandomItemWindow(double x, double y) {
    const int slot = GLB_random_drag_slot;
    // Slots count from 1, so 0 means no window; a number outside the range gives no window either.
    View* form = slot >= 1 && slot <= kMaxRandomItems ? GLB_random_item_forms[slot] : nullptr;
    if (form) {
        if (QWidget* w = form->window()) {
            // The offsets are taken off so that the window does not jump to the mouse by its
            // corner: a drop at x = 3000 with an offset of 500 puts the left edge at 2500.
            Set_form_left(w, x - GLB_random_drag_dx);
            Set_form_top(w, y - GLB_random_drag_dy - 400);
        }
        if (form->performs(ViewAction::NotePlace)) form->perform(ViewAction::NotePlace);
    }
    // Cleared even when no window was found, else the next drop would be taken for a window move
    // instead of a delete.
    GLB_random_drag_slot = 0;
    GLB_random_drag = false;
}

void deleteDroppedItem(bool from_calendar) {
    const qint64 item = GLB_drag_item_nr;
    QString title;
    if (!Find_item_title(item, title)) return;  // deleted meanwhile
    // The calendar stays disabled from the question to the end of the delete. A No, a failed
    // delete and a finished one each enable it again; a new way out below must do so too.
    enableCalendar(false);
    const platform::Answer a =
        platform::msgBox(QStringLiteral("Do you want to delete item \"") + title + QStringLiteral("\"?"),
                         platform::Buttons::YesNo, platform::Icon::None, QStringLiteral("Deleting item"), 2);
    if (a != platform::Answer::Yes) {
        enableCalendar(true);
        return;
    }
    Set_hourglass(true);
    try {
        // Runs before Delete_item, while the dropped item is still stored, and only for a drag
        // that came from the calendar.
        if (from_calendar && GLB_calendar_open) {
            View* calendar = Single_view(ViewKind::Calendar);
            if (calendar && calendar->performs(ViewAction::NoteNearestItem))
                calendar->perform(ViewAction::NoteNearestItem);
        }
        Delete_item(item);
    } catch (...) {
        // The caller's handler turns the hourglass off and shows the error, but knows nothing of
        // the calendar, so it is enabled here first.
        enableCalendar(true);
        throw;
    }
    GLB_drag_item_nr = 0;
    GLB_drag_colcat.clear();
    GLB_drag_title.clear();
    enableCalendar(true);
    Refresh_all_views();
    Set_hourglass(false);
}

void deleteDroppedCategory() {
    // Copies, so that the question and the delete name the same category whatever happens to the
    // variables meanwhile.
    const QString collection = GLB_drag_colcat, cat = GLB_drag_title;
    QString text = QStringLiteral("Do you want to delete category \"") + collection + QStringLiteral(": ") + cat +
                   QLatin1Char('"');
    // A category whose name contains "> " gets the plain question; "Fiction" in "Books" gives: Do
    // you want to delete category "Books: Fiction" with all its items?
    text += cat.contains(QLatin1String("> "), Qt::CaseInsensitive) ? QStringLiteral(" ?")
                                                                    : QStringLiteral(" with all its items?");
    if (platform::msgBox(text, platform::Buttons::YesNo, platform::Icon::None, QStringLiteral("Deleting category"), 2) !=
        platform::Answer::Yes)
        return;
    Set_hourglass(true);
    Delete_category_items(collection, cat);
    GLB_drag_colcat.clear();
    GLB_drag_title.clear();
    // Tag maps left without items close instead of showing a placeholder.
    GLB_close_emptied_maps = true;
    try {
        Refresh_all_views();
    } catch (...) {
        // The flag must not outlive this refresh, even a failed one, or later refreshes would
        // close emptied maps as well.
        GLB_close_emptied_maps = false;
        throw;
    }
    GLB_close_emptied_maps = false;
    Set_hourglass(false);
}

}  // namespace

namespace main_window_drop_module {
void reset() { overBackground().clear(); }
}  // namespace main_window_drop_module
static const platform::ModuleReset mainWindowDropReset{&main_window_drop_module::reset};

void MDIForm1_DragOver(QWidget* source, double /*x*/, double /*y*/, int state) {
    setDragIcon(source, state != kDragLeave && !randomItemActive() ? kDeleteDragIcon : kNormalDragIcon);
}

void MDIForm1_DragDrop(QWidget* source, double x, double y) {
    Write_trace(QStringLiteral("MDIForm1_DragDrop"));
    // A drop ends the drag without a leave, so the entry is removed here; the source's next drag
    // then starts with an enter.
    if (source) overBackground().erase(source);
    setDragIcon(source, kNormalDragIcon);
    bool from_calendar = false;
    // A number in GLB_drag_view_item_nr marks a drag from the calendar. It is moved to
    // GLB_drag_item_nr and zeroed, so that the next drop is not mistaken for one from there.
    if (GLB_drag_view_item_nr != 0) {
        GLB_drag_item_nr = GLB_drag_view_item_nr;
        GLB_drag_view_item_nr = 0;
        from_calendar = true;
    }
    try {
        // Comes before the delete cases, so moving a window never reaches a delete question.
        if (GLB_random_drag) {
            moveRandomItemWindow(x, y);
            return;
        }
        if (GLB_drag_colcat.isEmpty() && GLB_drag_item_nr == 0) return;
        // An item number wins over a category: the category is deleted only when the number is 0.
        if (GLB_drag_item_nr != 0) deleteDroppedItem(from_calendar);
        else deleteDroppedCategory();
    } catch (const std::exception& e) {
        // The database refused the delete (a locked or read-only file).
        Set_hourglass(false);
        Show_error(e);
    }
}

bool Is_over_main_window_background(const QPoint& global_pos) {
    MDIForm1* w = Main_window();
    if (!w || !w->isVisible()) return false;
    QWidget* viewport = w->client->viewport();
    if (!viewport->rect().contains(viewport->mapFromGlobal(global_pos))) return false;
    // A view of the main window covers the background where it stands.
    for (QMdiSubWindow* sub : w->client->subWindowList()) {
        // Hidden and minimised views do not count as cover.
        if (!sub->isVisible() || sub->isMinimized()) continue;
        // A sub-window's geometry is relative to the viewport, so the global position is mapped
        // there before the comparison.
        if (sub->frameGeometry().contains(w->client->viewport()->mapFromGlobal(global_pos))) return false;
    }
    // A top-level window of the program above the main window covers it too.
    QWidget* top = QApplication::topLevelAt(global_pos);
    // No window of the program found at the position counts as uncovered.
    return !top || top == w;
}

void Track_drag_over_main_window(QWidget* source, const QPoint& global_pos) {
    if (!source) return;
    const bool over = Is_over_main_window_background(global_pos);
    auto& sources = overBackground();
    // With the new position this gives the event: off to on is enter, on to on is over, on to off
    // is leave, and off to off sends nothing.
    const bool was = sources.count(source) && sources[source];
    const QPointF p = clientTwips(global_pos);
    if (over) {
        sources[source] = true;
        MDIForm1_DragOver(source, p.x(), p.y(), was ? kDragOver : kDragEnter);
    } else if (was) {
        sources.erase(source);
        MDIForm1_DragOver(source, p.x(), p.y(), kDragLeave);
    }
}

bool Drop_on_main_window(QWidget* source, const QPoint& global_pos) {
    if (!Is_over_main_window_background(global_pos)) {
        // Released elsewhere: a source still marked as over the background gets its normal icon
        // back, since no leave will follow.
        if (source && overBackground().count(source)) {
            overBackground().erase(source);
            setDragIcon(source, kNormalDragIcon);
        }
        return false;
    }
    const QPointF p = clientTwips(global_pos);
    MDIForm1_DragDrop(source, p.x(), p.y());
    return true;
}
