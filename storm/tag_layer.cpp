// The layer of the storm's tags and the window's paint: the window draws its
// background and then every shown tag in stacking order, each from the
// picture it keeps of itself, within the area to repaint. A tag's move,
// resize, show, hide, raise or new look repaints only the places it left and
// took; a motion pass gathers the places of all its moves into one repaint,
// so a pass of a hundred tags costs one paint and one flush to the screen.
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>

#include "platform/guard.h"
#include "storm/storm_window.h"

TagLayer::TagLayer(QWidget* window) : QWidget(window) {
    setGeometry(window->rect());
    // The window paints the layer's children: nothing here asks Qt to
    // repaint them one by one.
    setUpdatesEnabled(false);
    // A move of the mouse over the background is the window's (activity):
    // a child without tracking would swallow it.
    setMouseTracking(true);
}

void TagLayer::adopt(QWidget* child) {
    child->setUpdatesEnabled(false);
    child->installEventFilter(this);
}

void TagLayer::repaint_area(const QRect& area) {
    if (area.isEmpty()) return;
    if (gathering_) gathered_.push_back(area);
    else if (QWidget* window = parentWidget()) window->update(area);
}

void TagLayer::begin_gathering() {
    gathering_ = true;
    gathered_.clear();
}

void TagLayer::end_gathering(const QRegion& shown) {
    gathering_ = false;
    if (gathered_.empty()) return;
    // United in pairs, then pairs of pairs: a hundred places cost a few
    // hundred rectangle merges, not a region that grows with every one.
    std::vector<QRegion> parts(gathered_.begin(), gathered_.end());
    gathered_.clear();
    while (parts.size() > 1) {
        const size_t half = (parts.size() + 1) / 2;
        for (size_t i = 0; i < parts.size() / 2; ++i) parts[i] = parts[2 * i] | parts[2 * i + 1];
        if (parts.size() % 2 != 0) parts[half - 1] = parts.back();
        parts.resize(half);
    }
    QRegion area = parts.front();
    // The parts under other windows show nothing: repainting them would
    // repaint those windows too. They are painted when they show again.
    area &= shown;
    if (QWidget* window = parentWidget(); window && !area.isEmpty()) window->update(area);
}

void TagLayer::paint_children(QPainter& painter, const QRegion& region) {
    const QRect bounds = region.boundingRect();
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isHidden()) continue;
        const QRect g = w->geometry();
        if (!bounds.intersects(g) || !region.intersects(g)) continue;
        if (auto* tag = qobject_cast<StormTag*>(w)) tag->paintOn(painter);
        // The frame behind a focused picture: its colour.
        else painter.fillRect(g, w->palette().brush(QPalette::Window));
    }
}

bool TagLayer::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->parentWidget() != this) return false;
    platform::guarded([&] { repaintFor(w, event); });
    return false;
}

void TagLayer::repaintFor(QWidget* w, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
        if (!w->isHidden())
            repaint_area(QRect(static_cast<QMoveEvent*>(event)->oldPos(), w->size()) | w->geometry());
        break;
    case QEvent::Resize:
        if (!w->isHidden())
            repaint_area(QRect(w->pos(), static_cast<QResizeEvent*>(event)->oldSize()) | w->geometry());
        break;
    case QEvent::Show:
    case QEvent::Hide:
        repaint_area(w->geometry());
        break;
    case QEvent::ZOrderChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
        if (!w->isHidden()) repaint_area(w->geometry());
        break;
    default:
        break;
    }
}

void f_storm::paintEvent(QPaintEvent* event) {
    platform::guarded([&] {
        QPainter painter(this);
        layer_->paint_children(painter, event->region());
    });
}

void f_storm::resizeEvent(QResizeEvent* event) {
    platform::guarded([&] {
        layer_->setGeometry(rect());
        QWidget::resizeEvent(event);
    });
}
