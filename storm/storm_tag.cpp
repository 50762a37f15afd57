// A tag of the storm window: a label (or a picture box) placed in twips,
// painted from a picture of its text made once per look, that hands its
// mouse and keys to the window.
#include "storm/storm_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/text_box.h"
#include "storm/window_support.h"

using namespace storm_window;

StormTag::StormTag(f_storm* form, int index, bool picture, TagLayer* layer)
    : QLabel(layer), Index(index), Picture(picture), form_(form), tag_layer_(layer) {
    // The window paints it (TagLayer), a label from a picture of its text
    // made once per look, so moving it costs a copy, not a new layout of its
    // text. It is not marked opaque: Qt's bookkeeping of what covers what,
    // at every move, would buy nothing here.
    setAutoFillBackground(false);
    layer->adopt(this);
    setFocusPolicy(Qt::NoFocus);
    setMargin(0);
    // An item's title is shown as typed, never read as markup.
    setTextFormat(Qt::PlainText);
    hide();
}

void StormTag::setTip(const QString& text) {
    tip_ = text;
    setToolTip(Plain_tool_tip(text));
}

void StormTag::setLeft(double left) { setPlace(left, top_); }

void StormTag::setPlace(double left, double top) {
    left_ = left;
    top_ = top;
    move(platform::twipsToPixels(left_), platform::twipsToPixels(top_));
}

void StormTag::setTop(double top) { setPlace(left_, top); }

void StormTag::setCaption(const QString& caption) {
    setText(caption);
    cache_ = QPixmap();
    Repaint();
}

const QPixmap& StormTag::Look() {
    const qreal ratio = devicePixelRatioF();
    if (cache_.isNull() || cache_.size() != size() * ratio) {
        // The text is laid out again only when it, its font, its colour or
        // the size change; a new back colour (the motion's recolouring) only
        // puts the kept text on it.
        const QColor pen = palette().color(QPalette::WindowText);
        if (text_layer_.isNull() || text_layer_.size() != size() * ratio || layer_text_ != text() ||
            layer_font_ != font() || layer_pen_ != pen) {
            text_layer_ = QPixmap(size() * ratio);
            text_layer_.setDevicePixelRatio(ratio);
            text_layer_.fill(Qt::transparent);
            QPainter p(&text_layer_);
            p.setFont(font());
            p.setPen(pen);
            p.drawText(QRect(QPoint(0, 0), size()), Qt::AlignLeft | Qt::AlignVCenter, text());
            layer_text_ = text();
            layer_font_ = font();
            layer_pen_ = pen;
        }
        cache_ = QPixmap(size() * ratio);
        cache_.setDevicePixelRatio(ratio);
        cache_.fill(palette().color(QPalette::Window));
        QPainter p(&cache_);
        p.drawPixmap(0, 0, text_layer_);
    }
    return cache_;
}

void StormTag::paintOn(QPainter& painter) {
    if (!Picture) {
        painter.drawPixmap(pos(), Look());
        return;
    }
    // As a label draws its picture: aligned in the box, not scaled.
    const QPixmap picture = pixmap();
    if (picture.isNull()) return;
    const QSize shown = picture.deviceIndependentSize().toSize();
    painter.drawPixmap(QStyle::alignedRect(layoutDirection(), QStyle::visualAlignment(layoutDirection(), alignment()),
                                           shown, geometry()),
                       picture);
}

void StormTag::paintEvent(QPaintEvent*) {
    // Painted on its own (a grab of the tag): as the window paints it.
    platform::guarded([&] {
        QPainter painter(this);
        painter.translate(-pos());
        paintOn(painter);
    });
}

void StormTag::Repaint() {
    if (!isHidden()) tag_layer_->repaint_area(geometry());
}

void StormTag::setPicture(const QPixmap& picture) {
    setPixmap(picture);
    Repaint();
}

void StormTag::applyLook(bool transparent, long window_back_color) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(FontSize > 0 ? FontSize : 10);
    f.setBold(Bold);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, platform::colorFromPacked(ForeColor));
    p.setColor(QPalette::Window, platform::colorFromPacked(transparent ? window_back_color : BackColor));
    setPalette(p);
    cache_ = QPixmap();
    Repaint();
}

void StormTag::mousePressEvent(QMouseEvent* event) {
    platform::guarded([&] { form_->Tag_press(this, event->button(), Twips(event->position())); });
}

void StormTag::mouseMoveEvent(QMouseEvent* event) {
    platform::guarded([&] { form_->Tag_move(this, event->globalPosition()); });
}

void StormTag::mouseReleaseEvent(QMouseEvent* event) {
    platform::guarded([&] { form_->Tag_release(this, event->globalPosition()); });
}

void StormTag::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    platform::guarded([&] { form_->Tag_double_click(this); });
}

void StormTag::keyPressEvent(QKeyEvent* event) {
    QApplication::sendEvent(form_, event);
}
