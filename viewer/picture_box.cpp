/*
 * Turns a place and size held in twips into widget geometry and paints the picture stretched over
 * it. Each setter stores the exact twip value and then calls apply(), which rounds to pixels, so
 * rounding errors do not build up over repeated moves. Painting goes through shownImage(), which
 * keeps one scaled copy until the pixel size or the picture changes. Mouse events are converted
 * back to twips and passed to whichever callbacks are set.
 */
#include "viewer/picture_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "platform/forms.h"
#include "platform/guard.h"

namespace {
// Halves round upward for negative values too: at 15 twips a pixel, 22.5 gives 2 and -22.5 gives
// -1.
int px(double twips) {
    return static_cast<int>(std::floor(twips / platform::twipsPerPixel() + 0.5));
}
}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(true);
}

void PictureBox::setPicture(std::shared_ptr<PictureData> p) {
    picture = std::move(p);
    // shownImage() compares only sizes, so without this reset a new picture in an unchanged box
    // would be drawn from the old copy.
    cache_ = QImage();
    update();
}

double PictureBox::naturalWidth() const {
    return picture ? platform::pixelsToTwips(picture->natural().width()) : 0;
}
double PictureBox::naturalHeight() const {
    return picture ? platform::pixelsToTwips(picture->natural().height()) : 0;
}

void PictureBox::setLeft(double v) {
    left_ = v;
    apply();
}
void PictureBox::setTop(double v) {
    top_ = v;
    apply();
}
void PictureBox::setWidth(double v) {
    width_ = std::max(0.0, v);
    apply();
}
void PictureBox::setHeight(double v) {
    height_ = std::max(0.0, v);
    apply();
}
void PictureBox::Move(double left, double top) {
    left_ = left;
    top_ = top;
    apply();
}
void PictureBox::setShown(bool on) {
    // Kept apart from QWidget::isVisible(), which is also false while the parent window is hidden.
    shown_ = on;
    setVisible(on);
}

void PictureBox::apply() {
    // Kept within what a widget can be: 100,000 pixels a side.
    const int w = std::min(px(width_), 100000), h = std::min(px(height_), 100000);
    setGeometry(px(left_), px(top_), w, h);
}

QImage PictureBox::shownImage() {
    const QSize size(std::max(1, width()), std::max(1, height()));
    if (!picture) return {};
    if (cache_.size() != size) {
        const QImage& source = picture->sourceFor(size);
        cache_ = source.size() == size ? source
                                       : source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return cache_;
}

void PictureBox::paintEvent(QPaintEvent* e) {
    platform::guarded([&] {
        if (!picture || width() <= 0 || height() <= 0) return;
        QPainter p(this);
        // Very large zooms draw only the part on screen.
        if (width() * qint64(height()) > 40'000'000) {
            const QImage& src = picture->sourceFor(size());
            const QRectF target = e->rect();
            // Maps the exposed rectangle into source pixels: with a 5000-pixel source in a
            // 10000-pixel box sx is 0.5, so a strip at x 2000, 800 wide, is read from x 1000, 400
            // wide.
            const double sx = double(src.width()) / width(), sy = double(src.height()) / height();
            p.drawImage(target, src, QRectF(target.x() * sx, target.y() * sy, target.width() * sx, target.height() * sy));
            return;
        }
        const QImage image = shownImage();
        p.drawImage(e->rect(), image, e->rect());
    });
}

void PictureBox::mousePressEvent(QMouseEvent* e) {
    platform::guarded([&] {
        if (onMouseDown)
            onMouseDown(e->button(), e->modifiers(), platform::pixelsToTwips(e->position().x()),
                        platform::pixelsToTwips(e->position().y()));
    });
}
void PictureBox::mouseMoveEvent(QMouseEvent* e) {
    platform::guarded([&] {
        if (onMouseMove)
            onMouseMove(e->buttons(), platform::pixelsToTwips(e->position().x()),
                        platform::pixelsToTwips(e->position().y()));
    });
}
void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
    platform::guarded([&] {
        if (onMouseUp)
            onMouseUp(e->button(), platform::pixelsToTwips(e->position().x()),
                      platform::pixelsToTwips(e->position().y()));
    });
}
// Qt sends this in place of the second press, so onMouseDown is not called for it, while the
// release that follows still reaches onMouseUp.
void PictureBox::mouseDoubleClickEvent(QMouseEvent* e) {
    platform::guarded([&] {
        if (onDoubleClick && e->button() == Qt::LeftButton) onDoubleClick();
    });
}
