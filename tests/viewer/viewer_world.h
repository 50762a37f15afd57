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

#include "startup/hooks.h"
#include "startup/program_start.h"
#include "store/globals.h"
#include "store/viewer_services.h"
#include "tests/support/world.h"
#include "viewer/borderless_window.h"
#include "viewer/picture_window.h"
#include "viewer/registration.h"
#include "viewer/registries.h"
#include "viewer/slide_show_window.h"
#include "viewer/viewer_state.h"

namespace viewer_test {

// A picture with four coloured quarters: red top-left, green top-right,
// blue bottom-left, white bottom-right.
inline QImage Quarters(int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::white);
    return image;
}

// Colours close enough for a JPEG.
inline bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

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
