#include "store/main_window_face.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/guard.h"
#include "platform/module_state.h"

namespace {

MainWindowFace& entryPoints() {
    static MainWindowFace f;
    return f;
}

QMdiArea* clientArea() {
    const auto& f = entryPoints();
    return f.client_area ? f.client_area() : nullptr;
}

}  // namespace

void Install_main_window_face(MainWindowFace entry_points) { entryPoints() = std::move(entry_points); }

namespace main_window_face_module {
void reset() { entryPoints() = MainWindowFace{}; }
}  // namespace main_window_face_module
static const platform::ModuleReset mainWindowFaceReset{&main_window_face_module::reset};

QWidget* Main_window_widget() {
    const auto& f = entryPoints();
    return f.window ? f.window() : nullptr;
}

QWidget* Main_window_toolbar() {
    const auto& f = entryPoints();
    return f.toolbar ? f.toolbar() : nullptr;
}

void Bring_up_main_window() {
    if (const auto& f = entryPoints(); f.show) f.show();
}

void Enable_tile_command(bool on) {
    if (const auto& f = entryPoints(); f.enable_tile) f.enable_tile(on);
}

QMdiSubWindow* Add_child_window(QWidget* view, Qt::WindowFlags flags) {
    QMdiArea* area = clientArea();
    if (!area || !view) return nullptr;
    QMdiSubWindow* frame = area->addSubWindow(view, flags);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    return frame;
}

void On_child_window_activated(QObject* receiver, std::function<void(QMdiSubWindow*)> slot) {
    if (QMdiArea* area = clientArea(); area && receiver)
        platform::connectGuarded(area, &QMdiArea::subWindowActivated, receiver, std::move(slot));
}

QMdiSubWindow* Active_child_window() {
    QMdiArea* area = clientArea();
    return area ? area->activeSubWindow() : nullptr;
}

QRect Client_area_rect() {
    QMdiArea* area = clientArea();
    return area ? area->viewport()->rect() : QRect();
}

QColor Client_area_colour() {
    QMdiArea* area = clientArea();
    return area ? area->background().color() : QColor();
}

bool Pass_to_client_area(QObject* watched, QEvent* event) {
    QMdiArea* area = clientArea();
    return area && static_cast<QObject*>(area)->eventFilter(watched, event);
}
