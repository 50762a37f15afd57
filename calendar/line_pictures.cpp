/*
 * Paints list lines through a small cache of pictures. Each call first rules out the lines and
 * devices a picture can't stand in for, then drops the cache if the general look has changed, and
 * then looks the line up by its key. A key moves from unknown to seen_ to pictures_ on successive
 * draws, and the first of these draws goes straight to the standard painter.
 */
#include "calendar/line_pictures.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "platform/guard.h"

void CalendarLinePictures::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    platform::guarded([&] { paintLine(painter, option, index); });
}

void CalendarLinePictures::paintLine(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem line = option;
    initStyleOption(&line, index);
    const QWidget* viewport = list_->viewport();
    const QBrush back = viewport->palette().brush(viewport->backgroundRole());
    // The picture is filled with one opaque colour, so it matches only where the list's own
    // background is just that. Scaling or turning would resample its pixels.
    if (!viewport->autoFillBackground() || back.style() != Qt::SolidPattern || back.color().alpha() != 255 ||
        list_->alternatingRowColors() || line.backgroundBrush.style() != Qt::NoBrush || !line.icon.isNull() ||
        (line.features & QStyleOptionViewItem::HasCheckIndicator) || line.rect.isEmpty() ||
        (line.state & (QStyle::State_Selected | QStyle::State_HasFocus)) ||
        painter->transform().type() > QTransform::TxTranslate) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The picture is of the screen's own pixels, so that the line's
    // edges blend with the background as they would drawn in place.
    const QPaintDevice* device = painter->paintEngine() ? painter->paintEngine()->paintDevice() : nullptr;
    QImage::Format format = QImage::Format_Invalid;
    if (device && device->devType() == QInternal::Image)
        format = static_cast<const QImage*>(device)->format();
    else if (device && device->devType() == QInternal::Pixmap)
        format = static_cast<const QPixmap*>(device)->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                         : QImage::Format_RGB32;
    // A device that is neither image nor pixmap has no known pixel format to match.
    if (format == QImage::Format_Invalid) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatio();
    const Look look{line.palette.cacheKey(), line.font,           back.color(),
                    line.features,          line.displayAlignment, line.textElideMode,
                    line.direction,         ratio,                 list_->isEnabled(),
                    list_->style(),         line.showDecorationSelected, format};
    // The key holds nothing of the look, so entries made under the old one must go.
    if (!(look == look_)) {
        look_ = look;
        pictures_.clear();
        seen_.clear();
    }
    // The text comes last, after a fixed run of numbers, so its own spaces can't make two
    // different lines share a key.
    const QString key = QString::number(static_cast<int>(line.state)) + QLatin1Char(' ') +
                        QString::number(static_cast<int>(line.viewItemPosition)) + QLatin1Char(' ') +
                        QString::number(line.rect.width()) + QLatin1Char('x') +
                        QString::number(line.rect.height()) + QLatin1Char(' ') + line.text;
    auto it = pictures_.constFind(key);
    if (it == pictures_.constEnd()) {
        // Twice the lines that show, and never more.
        const int shown = viewport->height() / std::max(1, line.rect.height()) + 1;
        // A line shown for the first time is drawn in place: the picture is
        // made when it is drawn again (a list that opens draws each line once).
        if (!seen_.contains(key)) {
            if (seen_.size() >= 2 * shown + 8) seen_.clear();
            seen_.insert(key);
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        seen_.remove(key);
        // A view 200 high with lines of 20 gives shown = 11 and a limit of 30. A full cache is
        // emptied whole, and its lines must be seen twice again.
        if (pictures_.size() >= 2 * shown + 8) pictures_.clear();
        QImage picture(line.rect.size() * ratio, format);
        picture.setDevicePixelRatio(ratio);
        picture.fill(back.color());
        {
            QPainter p(&picture);
            // The picture has its own origin, so the line moves to 0,0. The block ends the painter
            // before the picture is stored.
            QStyleOptionViewItem at = option;
            at.rect.moveTo(0, 0);
            QStyledItemDelegate::paint(&p, at, index);
        }
        it = pictures_.insert(key, picture);
    }
    painter->drawImage(line.rect.topLeft(), *it);
}
