#pragma once
// What the random item window's files share: the program's services they
// call, the random draw, the clock of the quick clicks, twips and pixels, and
// the labels' colours and fonts. For the window's own files only.

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QStyle>
#include <QTime>

#include "frame/commands.h"
#include "frame/hot_keys.h"
#include "frame/item_running.h"
#include "frame/main_window_face.h"
#include "frame/random_views.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/pictures.h"
#include "platform/text_box.h"
#include "shell/preference_commands.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/map_names.h"
#include "store/preference_values.h"
#include "store/session.h"
#include "store/utilities.h"

namespace random_item_window {

// A press and release within this time is a click, not a drag.
inline constexpr double kClickSeconds = 0.3;
inline constexpr int kDefaultChangeMs = 3000;

// A uniform draw in [0, 1).
inline double rnd() {
    return QRandomGenerator::global()->generateDouble();
}

inline double secondsSinceMidnight() {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

inline int px(double twips) {
    return platform::twipsToPixels(twips);
}
inline double tw(int pixels) {
    return platform::pixelsToTwips(pixels);
}

// A label on a background of its own, in black.
inline void setLabelColours(QLabel* label, long back) {
    QPalette p = label->palette();
    p.setColor(QPalette::Window, platform::colorFromPacked(back));
    p.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(p);
    label->setAutoFillBackground(true);
}

// A label of plain text that paints its text from a picture made once per
// text, size, font and colour: a window moving beneath it (a storm's tags)
// repaints it without laying its text out again.
//
// Its size comes from one layout of its text: a plain label lays a text that
// does not wrap out three times over (its widest, narrowest and one-line
// sizes, all the same then), and the window takes a new size at each change.
class CachedTextLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize sizeHint() const override {
        if (!One_line_layout()) return QLabel::sizeHint();
        const QMargins around = contentsMargins();
        const int extra = 2 * margin();
        // A change that keeps the text and its font (the collection and the
        // category of most changes) measures nothing again.
        if (hint_text_ != text() || hint_font_ != font() || hint_margins_ != around || hint_margin_ != extra) {
            hint_text_ = text();
            hint_font_ = font();
            hint_margins_ = around;
            hint_margin_ = extra;
            hint_ = fontMetrics()
                        .boundingRect(0, 0, 2000 - extra - around.left() - around.right(), 2000, Qt::TextExpandTabs,
                                      hint_text_)
                        .size();
        }
        return QSize(hint_.width() + extra + around.left() + around.right(),
                     hint_.height() + extra + around.top() + around.bottom())
            .expandedTo(minimumSize());
    }
    QSize minimumSizeHint() const override { return One_line_layout() ? sizeHint() : QLabel::minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()))) {
            QLabel::paintEvent(event);
            return;
        }
        const qreal ratio = devicePixelRatioF();
        const QColor pen = palette().color(foregroundRole());
        // On a background of one solid colour the picture holds it too: it is
        // then copied as it stands, not blended over the background.
        const QBrush back = palette().brush(backgroundRole());
        const QColor fill = autoFillBackground() && back.style() == Qt::SolidPattern && back.color().alpha() == 255
                                ? back.color()
                                : QColor(Qt::transparent);
        if (cache_.isNull() || cache_.size() != size() * ratio || text_ != text() || font_ != font() || pen_ != pen ||
            fill_ != fill || alignment_ != alignment() || enabled_ != isEnabled()) {
            text_ = text();
            font_ = font();
            pen_ = pen;
            fill_ = fill;
            alignment_ = alignment();
            enabled_ = isEnabled();
            cache_ = QPixmap(size() * ratio);
            cache_.setDevicePixelRatio(ratio);
            cache_.fill(fill);
            QPainter p(&cache_);
            p.setFont(font());
            const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
            // No mnemonics: an "&" in a title is shown, as a label without a buddy shows it.
            style()->drawItemText(&p, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                                  isEnabled(), text(), foregroundRole());
        }
        QPainter painter(this);
        painter.drawPixmap(0, 0, cache_);
    }

private:
    // Plain centred text without wrapping, indent, frame, buddy or picture:
    // its size is that of the text's one layout.
    bool One_line_layout() const {
        return textFormat() == Qt::PlainText && !wordWrap() && alignment() == Qt::AlignCenter && indent() < 0 &&
               frameWidth() == 0 && !buddy() && pixmap().isNull() && !text().isEmpty();
    }

    mutable QString hint_text_;
    mutable QFont hint_font_;
    mutable QMargins hint_margins_;
    mutable int hint_margin_ = 0;
    mutable QSize hint_;
    QPixmap cache_;
    QString text_;
    QFont font_;
    QColor pen_;
    QColor fill_;
    Qt::Alignment alignment_;
    bool enabled_ = true;
};

inline void setLabelFont(QLabel* label, double points, bool bold) {
    QFont f = label->font();
    f.setPointSizeF(points);
    f.setBold(bold);
    label->setFont(f);
}

}  // namespace random_item_window
