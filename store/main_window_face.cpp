#include "store/main_window_face.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QStyleOption>
#include <QStylePainter>

#include "platform/guard.h"
#include "platform/module_state.h"
#include "store/refresh_focus.h"

namespace {

MainWindowFace& entryPoints() {
    static MainWindowFace f;
    return f;
}

// A child window's frame. Qt works out and draws the whole title bar at each
// paint of the frame, also when all that is to be drawn again lies below
// it: a random item window moving off a map uncovers the map's view and
// perhaps a side of its border, seldom its title bar. The view draws
// itself; a border is drawn as Qt draws it, without the title bar.
class ChildFrame final : public QMdiSubWindow {
public:
    using QMdiSubWindow::QMdiSubWindow;

protected:
    void paintEvent(QPaintEvent* e) override {
        platform::guarded([&] {
            switch (Part_to_draw(e->region())) {
            case Part::Whole: QMdiSubWindow::paintEvent(e); break;
            case Part::Border: Draw_border(); break;
            case Part::None: break;
            }
        });
    }

private:
    enum class Part { Whole, Border, None };

    // What a paint of the region must draw of the frame.
    Part Part_to_draw(const QRegion& region) const {
        const QWidget* view = widget();
        if (!view || !view->isVisible() || isMinimized() || isMaximized() || isShaded() ||
            (windowFlags() & Qt::FramelessWindowHint))
            return Part::Whole;
        const QRegion outside = region.subtracted(view->geometry());
        if (outside.isEmpty()) return Part::None;
        return outside.intersects(QRect(0, 0, width(), view->y())) ? Part::Whole : Part::Border;
    }

    void Draw_border() {
        QStylePainter painter(this);
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.state.setFlag(QStyle::State_Active, mdiArea() && mdiArea()->activeSubWindow() == this);
        frame.lineWidth = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
        painter.drawPrimitive(QStyle::PE_FrameWindow, frame);
    }
};

QMdiArea* clientArea() {
    const auto& f = entryPoints();
    return f.client_area ? f.client_area() : nullptr;
}

}  // namespace

void Install_main_window_face(MainWindowFace entry_points) {
    entryPoints() = std::move(entry_points);
    // The views' refresh leaves the user's window where it is.
    Keep_the_users_window_through_refreshes();
}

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
    auto* frame = new ChildFrame(area->viewport(), flags);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWidget(view);
    area->addSubWindow(frame);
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
