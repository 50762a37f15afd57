#include "frame/main_window_face.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QStyleOption>
#include <QStylePainter>

#include <utility>

#include "platform/guard.h"
#include "platform/installed.h"

namespace {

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

// What an uninstalled face answers in a release build: nothing is there.
class NoMainWindow final : public MainWindowFace {
public:
    QWidget* window() override { return nullptr; }
    QWidget* toolbar() override { return nullptr; }
    void show() override {}
    void enable_tile_command(bool) override {}
    QMdiSubWindow* add_child_window(QWidget*, Qt::WindowFlags) override { return nullptr; }
    void on_child_window_activated(QObject*, std::function<void(QMdiSubWindow*)>) override {}
    QMdiSubWindow* active_child_window() override { return nullptr; }
    QMdiSubWindow* current_child_window() override { return nullptr; }
    void bring_to_front(QMdiSubWindow*) override {}
    QList<QMdiSubWindow*> child_windows() override { return {}; }
    QList<QMdiSubWindow*> child_windows_back_to_front() override { return {}; }
    void close_child_windows() override {}
    QRect client_area_rect() override { return {}; }
    QPoint client_area_screen_position() override { return {}; }
    QColor client_area_colour() override { return {}; }
    bool pass_to_client_area(QObject*, QEvent*) override { return false; }
    double toolbar_height() override { return 0; }
    double title_width() override { return 0; }
    bool minimum_size_checked() override { return false; }
    QIcon picture(int) override { return {}; }
    QIcon collection_form_icon(int) override { return {}; }
};

MainWindowFace*& installed() {
    static MainWindowFace* face = nullptr;
    return face;
}

}  // namespace

MainWindowFace* Install_main_window_face(MainWindowFace* face) {
    return std::exchange(installed(), face);
}

MainWindowFace& Main_window_face() {
    return platform::installedOrAbsent<NoMainWindow>(
        installed(), "The main window's face was asked for before the shell installed it.");
}

QMdiSubWindow* New_child_frame(QMdiArea* area, QWidget* view, Qt::WindowFlags flags) {
    auto* frame = new ChildFrame(area ? area->viewport() : nullptr, flags);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWidget(view);
    return frame;
}
