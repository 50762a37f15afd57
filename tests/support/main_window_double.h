#pragma once
// A main window's face for tests of the views' and the placement's rules
// without the shell's main window: a plain widget stands for the main window
// (none by default), a client area of the test's own takes the child windows,
// and the measures and pictures are the test's. It is the installed face
// while it lives; the face installed before comes back after it.

#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPoint>
#include <functional>

#include "frame/main_window_face.h"
#include "platform/guard.h"

namespace testsupport {

class MainWindowDouble final : public MainWindowFace {
public:
    QWidget* main = nullptr;    // the main window, else none is loaded
    QMdiArea* area = nullptr;   // its client area, else it has none
    QWidget* bar = nullptr;     // its toolbar
    std::function<double()> toolbar_twips;
    std::function<double()> title_twips;
    std::function<bool()> minimum_size;
    std::function<QIcon(int element)> pictures;
    std::function<QIcon(int slot)> form_icons;
    int shows = 0;           // show() calls
    int tile_changes = 0;    // enable_tile_command() calls

    MainWindowDouble() : previous_(Install_main_window_face(this)) {}
    ~MainWindowDouble() override { Install_main_window_face(previous_); }
    MainWindowDouble(const MainWindowDouble&) = delete;
    MainWindowDouble& operator=(const MainWindowDouble&) = delete;

    QWidget* window() override { return main; }
    QWidget* toolbar() override { return main ? bar : nullptr; }
    void show() override { ++shows; }
    void enable_tile_command(bool) override { ++tile_changes; }
    QMdiSubWindow* add_child_window(QWidget* view, Qt::WindowFlags flags) override {
        if (!clientArea() || !view) return nullptr;
        QMdiSubWindow* frame = New_child_frame(area, view, flags);
        area->addSubWindow(frame);
        return frame;
    }
    void on_child_window_activated(QObject* receiver, std::function<void(QMdiSubWindow*)> slot) override {
        if (clientArea() && receiver)
            platform::connectGuarded(area, &QMdiArea::subWindowActivated, receiver, std::move(slot));
    }
    QMdiSubWindow* active_child_window() override { return clientArea() ? area->activeSubWindow() : nullptr; }
    QMdiSubWindow* current_child_window() override { return clientArea() ? area->currentSubWindow() : nullptr; }
    void bring_to_front(QMdiSubWindow* frame) override {
        if (clientArea() && frame && frame->mdiArea() == area) area->setActiveSubWindow(frame);
    }
    QList<QMdiSubWindow*> child_windows() override {
        return clientArea() ? area->subWindowList() : QList<QMdiSubWindow*>();
    }
    QList<QMdiSubWindow*> child_windows_back_to_front() override {
        return clientArea() ? area->subWindowList(QMdiArea::StackingOrder) : QList<QMdiSubWindow*>();
    }
    void close_child_windows() override {
        if (clientArea()) area->closeAllSubWindows();
    }
    QRect client_area_rect() override { return clientArea() ? area->viewport()->rect() : QRect(); }
    QPoint client_area_screen_position() override {
        return clientArea() ? area->mapToGlobal(QPoint(0, 0)) : QPoint();
    }
    QColor client_area_colour() override { return clientArea() ? area->background().color() : QColor(); }
    bool pass_to_client_area(QObject* watched, QEvent* event) override {
        return clientArea() && static_cast<QObject*>(area)->eventFilter(watched, event);
    }
    double toolbar_height() override { return main && toolbar_twips ? toolbar_twips() : 0; }
    double title_width() override { return main && title_twips ? title_twips() : 0; }
    bool minimum_size_checked() override { return minimum_size && minimum_size(); }
    QIcon picture(int element) override { return pictures ? pictures(element) : QIcon(); }
    QIcon collection_form_icon(int slot) override { return form_icons ? form_icons(slot) : QIcon(); }

private:
    MainWindowFace* previous_;
    QMdiArea* clientArea() const { return main ? area : nullptr; }
};

}  // namespace testsupport
