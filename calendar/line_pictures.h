#pragma once
// The painter of a calendar list's lines (CalendarListBox): a line is drawn
// in place the first time it shows; drawn again, it is drawn once into a
// picture, on the list's background, and copied from there afterwards. A
// window moving over the calendar uncovers strips of its lists, and each
// strip would otherwise lay out its lines (up to 255 characters) three times
// over; a list that opens draws each of its lines once and makes no picture.
// What it draws is what the list's standard painter draws: the selected or
// focused line, a line with an icon, check box or a background of its own, a
// list with alternating or see-through colours, and a painter that scales or
// turns are drawn in place by the standard painter. A line's picture answers
// for its text, its state and its size; a new font, palette, background,
// direction, style or screen scale draws every line afresh. At most twice the
// lines that show are kept, and as many lines seen once.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QListView>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>

class CalendarLinePictures : public QStyledItemDelegate {
public:
    explicit CalendarLinePictures(QListView* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintLine(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // What every picture was drawn with: a change draws them all afresh.
    struct Look {
        qint64 palette = 0;
        QFont font;
        QColor back;
        QStyleOptionViewItem::ViewItemFeatures features;
        Qt::Alignment alignment;
        Qt::TextElideMode elide = Qt::ElideNone;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        qreal ratio = 0;
        bool enabled = false;
        const QStyle* style = nullptr;
        bool decoration_selected = false;
        QImage::Format format = QImage::Format_Invalid;
        bool operator==(const Look& o) const {
            return palette == o.palette && font == o.font && back == o.back && features == o.features &&
                   alignment == o.alignment && elide == o.elide && direction == o.direction && ratio == o.ratio &&
                   enabled == o.enabled && style == o.style && decoration_selected == o.decoration_selected &&
                   format == o.format;
        }
    };
    QListView* list_;
    mutable Look look_;
    mutable QHash<QString, QImage> pictures_;
    // The lines drawn once in place, whose pictures are made when drawn again.
    mutable QSet<QString> seen_;
};
