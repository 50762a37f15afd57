#pragma once
// The image viewer's entry points in the tests: each does what its member
// holds, and nothing while the member is empty. It is the installed viewer
// while it lives; the entry points installed before come back after it.

#include <QString>
#include <functional>

#include "frame/viewer_services.h"

namespace testsupport {

class ViewerDouble final : public ViewerEntryPoints {
public:
    std::function<void(const QString& path, bool keep_window)> on_open_picture;
    std::function<void()> on_run_slide_show_file;
    std::function<void()> on_reload_thumbnail_sheet;
    std::function<void()> on_close_picture_windows;

    ViewerDouble() : previous_(Install_viewer_entry_points(this)) {}
    ~ViewerDouble() override { Install_viewer_entry_points(previous_); }
    ViewerDouble(const ViewerDouble&) = delete;
    ViewerDouble& operator=(const ViewerDouble&) = delete;

    void open_picture(const QString& path, bool keep_window) override {
        if (on_open_picture) on_open_picture(path, keep_window);
    }
    void run_slide_show_file() override {
        if (on_run_slide_show_file) on_run_slide_show_file();
    }
    void reload_thumbnail_sheet() override {
        if (on_reload_thumbnail_sheet) on_reload_thumbnail_sheet();
    }
    void close_picture_windows() override {
        if (on_close_picture_windows) on_close_picture_windows();
    }

private:
    ViewerEntryPoints* previous_;
};

}  // namespace testsupport
