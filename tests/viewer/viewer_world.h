#pragma once
// The world of a viewer test: the program's state just after start-up with
// the viewer registered, pictures made in the world's folder, and picture
// windows opened as the program opens them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include "frame/viewer_services.h"
#include "startup/hooks.h"
#include "startup/program_start.h"
#include "store/globals.h"
#include "tests/support/picture_samples.h"
#include "tests/support/world.h"
#include "viewer/borderless_window.h"
#include "viewer/picture_window.h"
#include "viewer/registration.h"
#include "viewer/registries.h"
#include "viewer/slide_show_window.h"
#include "viewer/viewer_state.h"

namespace viewer_test {

using picture_samples::Near;
using picture_samples::Quarters;

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        startup_hooks::reset();
        Init_viewer_sizes();
        GLB_viewer_flag_a = true;
        Register_viewer();
        QDir().mkpath(folder());
    }
    void TearDown() override {
        QApplication::activePopupWidget() ? QApplication::activePopupWidget()->close() : false;
        viewer_registries_module::reset();
        slide_show_window_module::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString folder() const { return world.path(QStringLiteral("pics")); }
    QString Make_picture(const QString& name, int w, int h) {
        const QString path = folder() + QLatin1Char('/') + name;
        EXPECT_TRUE(Quarters(w, h).save(path, nullptr, 95)) << path.toStdString();
        return path;
    }
    // Opens the file as the program does; the new window (null when none opened).
    form_nf* Open(const QString& path) {
        const int before = GLB_nf_count;
        Open_picture_in_viewer(path, false);
        if (GLB_nf_count == before) return nullptr;
        return Newest_picture_window();
    }
    // The entries of the popup menu a user sees after a right click.
    QStringList Popup_entries(form_nf* w) {
        w->Show_picture_popup();
        QStringList entries;
        for (QAction* a : w->m_popup->actions())
            if (a->isVisible() && !a->isSeparator()) entries << a->text();
        w->m_popup->close();
        return entries;
    }
    // The window's inside in pixels, and its picture's place and size.
    static QSize Inside(const QWidget* w) { return w->size(); }
    static QRect Picture(const form_nf* w) { return w->Imagex->geometry(); }

    testsupport::World world;
};

}  // namespace viewer_test
