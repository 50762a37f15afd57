/*
 * Paints the program's icons in code and builds the main window's toolbar out of them. A number
 * selects a glyph, the glyph is drawn on a 16-unit grid scaled to the wanted pixels, and
 * Fill_design_pictures stores the icons by number in the menu form, which Build_toolbar asks for
 * them by the same numbers. Build_toolbar gives every button a text key, and a click passes that
 * key to Toolbar1_ButtonClick, which runs the command. A new button therefore needs a row in the
 * tools table, a picture number that Design_picture knows and a branch for its key in the click
 * handler.
 */
#include "startup/toolbar.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

#include "platform/dialogs.h"
#include "startup/main_window.h"
#include "startup/preferences.h"
#include "startup/program_lock.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/hot_keys.h"
#include "store/random_views.h"
#include "store/session.h"
#include "store/utilities.h"
#include "store/view_registry.h"

namespace {

// ---- The pictures ----------------------------------------------------------------
// Drawn on a 16 by 16 grid and scaled to the size asked for.

enum class Glyph {
    // Question doubles as the fallback for numbers that have no glyph of their own. Zed is reached
    // through programPicture alone, not through a slot or element number.
    None, Calendar, Person, Document, Globe, Coin, Notebook, Books, Note, Letters, Encyclopedia, GlobeClock,
    PersonStar, Clock, Persons, Star, Bulb, Rising, Briefcase, Dots, Clip, Grid4, Question,
    Magnifier, Cross, Tags, Scatter, Table, Flag, Die, Pad, Gear, Picture, Padlock, Printer, Tree, Menu,
    DragArrow, DragPlus, Zed,
};

// Multiplies by 137, which shares no factor with 360, so slots 0 to 359 all get different hues:
// slot 1 gives 137, slot 2 gives 274 and slot 3 gives 411 - 360 = 51. The slot must not be
// negative, since the remainder would then be no valid hue.
QColor slotColour(int slot) {
    // Hues spread over the slots, so neighbouring collections differ.
    const int hue = (slot * 137) % 360;
    // Saturation and brightness stay fixed, so tiles differ by hue alone and the same dark glyph
    // colour serves for all of them.
    return QColor::fromHsv(hue, 150, 185);
}

// Slots 0 and 19 to 42 fall through to the question mark. The numbers listed here must match
// isCollectionPictureSlot: a slot added here alone still gets a null icon from Design_picture, and
// one added there alone shows a question mark.
Glyph collectionGlyph(int slot) {
    switch (slot) {
    case 1: return Glyph::Calendar;
    case 2: return Glyph::Person;
    case 3: return Glyph::Document;
    case 4: return Glyph::Globe;
    case 5: return Glyph::Coin;
    case 6: return Glyph::Notebook;
    case 7: return Glyph::Books;
    case 8: return Glyph::Note;
    case 9: return Glyph::Letters;
    case 10: return Glyph::Encyclopedia;
    case 11: return Glyph::GlobeClock;
    case 12: return Glyph::PersonStar;
    case 13: return Glyph::Clock;
    case 14: return Glyph::Persons;
    case 15: return Glyph::Star;
    case 16: return Glyph::Bulb;
    case 17: return Glyph::Rising;
    case 18: return Glyph::Briefcase;
    case 43: return Glyph::Dots;
    case 44: return Glyph::Clip;
    case 45: return Glyph::Grid4;
    default: return Glyph::Question;
    }
}

// Element 0 and the numbers 60, 70 and 72 have no case and end at the question mark;
// Design_picture uses 0 on purpose for its spare images. Element 64 shares the calendar glyph with
// collection slot 1, but toolPicture draws it without a coloured tile.
Glyph toolGlyph(int element) {
    switch (element) {
    case 50: return Glyph::Magnifier;
    case 51: return Glyph::Cross;
    case 52: return Glyph::Tags;
    case 53: return Glyph::Scatter;
    case 54: return Glyph::Table;
    case 55: return Glyph::Flag;
    case 56: return Glyph::Die;
    case 57: return Glyph::Pad;
    case 58: return Glyph::Gear;
    case 59: return Glyph::Picture;
    case 61: return Glyph::Padlock;
    case 62: return Glyph::Printer;
    case 63: return Glyph::Tree;
    case 64: return Glyph::Calendar;
    case 69: return Glyph::Menu;
    case 71: return Glyph::DragArrow;
    case 73: return Glyph::DragPlus;
    default: return Glyph::Question;
    }
}

// Sets ten corners 36 degrees apart, alternating between the outer and the inner radius. Painted y
// grows downwards, so the start angle of -90 degrees puts the first point straight above the
// centre. Outline and fill are whatever pen and brush the caller has set.
void star(QPainter& p, QPointF c, double r_out, double r_in) {
    QPolygonF poly;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? r_in : r_out;
        poly << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    p.drawPolygon(poly);
}

// Draws a head and shoulders centred on x, with s as the scale. Only the widths and the head
// shrink with s; the base stays at y 14, so figures of different scale stand on one line. The
// head's centre moves a little: y 5.5 for s = 1, and 4.4 + 1.2 = 5.6 for s = 0.8.
void person(QPainter& p, double x, double s) {
    p.drawEllipse(QPointF(x, 5.5 * s + (1 - s) * 6), 2.4 * s, 2.4 * s);
    QPainterPath body;
    body.moveTo(x - 4.5 * s, 14);
    // The control points at y 9.5 pull the curve up without being reached: its top lies at 14 -
    // 0.75 * 4.5 = 10.625, just below the head.
    body.cubicTo(x - 4.5 * s, 9.5, x + 4.5 * s, 9.5, x + 4.5 * s, 14);
    body.closeSubpath();
    p.drawPath(body);
}

// The face takes the caller's pen and brush, so the brush must be set first. The thicker pen for
// the hands is kept between save and restore and does not leak into what the caller draws next.
void clockFace(QPainter& p, QPointF c, double r, const QColor& fg) {
    p.drawEllipse(c, r, r);
    p.save();
    p.setPen(QPen(fg, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, QPointF(c.x(), c.y() - r * 0.7));
    p.drawLine(c, QPointF(c.x() + r * 0.55, c.y()));
    p.restore();
}

// Centres t in r using the current pen as text colour, so callers set a plain pen first. The size
// is in grid units and grows with the painter's scale: size 9 in a 32 pixel collection picture
// comes out at 9 * 2 * 0.8 = 14.4 pixels.
void text(QPainter& p, const QRectF& r, const QString& t, double size, bool bold = true) {
    QFont f = QApplication::font();
    // Qt refuses a pixel size of zero or less, so anything smaller is raised to 1.
    f.setPixelSize(std::max(1, static_cast<int>(size)));
    f.setBold(bold);
    p.save();
    // The font is sized in the 16-unit grid: undo the scale for it.
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, t);
    p.restore();
}

// Draws a glyph in the 16-unit grid; fg is the stroke and fill colour of the
// glyph, accent a second colour.
void drawGlyph(QPainter& p, Glyph g, const QColor& fg, const QColor& accent) {
    // The default stroke is kept in a variable because several glyphs switch to another pen and
    // then need this one back. The painter's pen and brush are not restored at the end, so a
    // caller that goes on drawing must save them itself.
    const QPen pen(fg, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (g) {
    case Glyph::None: break;
    case Glyph::Calendar:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 3, 11, 10.5));
        p.setBrush(accent);
        p.drawRect(QRectF(2.5, 3, 11, 3));
        p.setPen(Qt::NoPen);
        p.setBrush(fg);
        // Six day marks in two rows of three: x at 4, 7 and 10, y at 7.5 and 10.5, all below the
        // header band that ends at y 6.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) p.drawRect(QRectF(4 + c * 3, 7.5 + r * 3, 1.8, 1.8));
        break;
    case Glyph::Person:
        p.setBrush(fg);
        person(p, 8, 1);
        break;
    case Glyph::Persons:
        p.setBrush(fg);
        // At scale 0.8 each figure is 3.6 units wide to either side, so the left one reaches x 9.1
        // and the right one starts at 6.9. The order of drawing puts the accent figure in front.
        person(p, 5.5, 0.8);
        p.setBrush(accent);
        person(p, 10.5, 0.8);
        break;
    case Glyph::PersonStar:
        p.setBrush(fg);
        person(p, 7, 0.9);
        p.setBrush(accent);
        p.setPen(Qt::NoPen);
        star(p, QPointF(12.5, 3.8), 3, 1.3);
        break;
    case Glyph::Document: {
        QPolygonF d;
        d << QPointF(4, 2) << QPointF(10, 2) << QPointF(13, 5) << QPointF(13, 14) << QPointF(4, 14);
        p.setBrush(Qt::white);
        p.drawPolygon(d);
        p.drawPolyline(QPolygonF() << QPointF(10, 2) << QPointF(10, 5) << QPointF(13, 5));
        p.setPen(QPen(accent, 1));
        for (double y : {7.5, 9.5, 11.5}) p.drawLine(QPointF(6, y), QPointF(11, y));
        break;
    }
    case Glyph::Globe:
    case Glyph::GlobeClock:
        p.setBrush(accent);
        p.drawEllipse(QPointF(8, 8), 5.8, 5.8);
        // The narrow ellipse has the same centre and height as the disc and reads as its
        // meridians; the line after it is the equator.
        p.drawEllipse(QPointF(8, 8), 2.6, 5.8);
        p.drawLine(QPointF(2.2, 8), QPointF(13.8, 8));
        if (g == Glyph::GlobeClock) {
            // The small clock needs its own white brush, or its face would take the globe's accent
            // fill. It reaches 11.8 + 3.3 = 15.1, just inside the grid.
            p.setBrush(Qt::white);
            clockFace(p, QPointF(11.8, 11.8), 3.3, fg);
        }
        break;
    case Glyph::Coin:
        p.setBrush(accent);
        p.drawEllipse(QPointF(8, 8), 6, 6);
        p.setPen(fg);
        text(p, QRectF(2, 2, 12, 12), QStringLiteral("$"), 9);
        break;
    case Glyph::Notebook:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 2, 9.5, 12));
        p.setPen(QPen(accent, 1));
        for (double y : {5.0, 7.5, 10.0}) p.drawLine(QPointF(6, y), QPointF(12, y));
        // Back to the default pen for the rings, which cross the page's left edge at x 4.
        p.setPen(pen);
        for (double y : {4.0, 7.0, 10.0, 13.0}) p.drawLine(QPointF(2.5, y), QPointF(5, y));
        break;
    case Glyph::Books:
        p.setBrush(fg);
        p.drawRect(QRectF(2.5, 4, 3, 10));
        p.setBrush(accent);
        p.drawRect(QRectF(6.5, 2.5, 3, 11.5));
        p.setBrush(Qt::white);
        // The third book is drawn in turned coordinates, pivoting on its top left corner. Twelve
        // degrees clockwise swings its foot left to about x 9.4, so it leans on the middle book,
        // which ends at 9.5. The restore is needed so that nothing later is turned.
        p.save();
        p.translate(11.5, 4);
        p.rotate(12);
        p.drawRect(QRectF(0, 0, 2.8, 10));
        p.restore();
        break;
    case Glyph::Note:
        p.setBrush(fg);
        p.drawEllipse(QPointF(5.5, 12), 2.4, 1.8);
        p.drawLine(QPointF(7.7, 12), QPointF(7.7, 2.5));
        p.drawLine(QPointF(7.7, 2.5), QPointF(12.5, 5));
        p.drawLine(QPointF(7.7, 5), QPointF(12.5, 7.5));
        break;
    case Glyph::Letters:
        p.setPen(fg);
        text(p, QRectF(0, 1, 16, 14), QStringLiteral("Aa"), 9);
        break;
    case Glyph::Encyclopedia:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 2, 10, 12));
        p.setBrush(accent);
        p.drawRect(QRectF(3, 2, 2, 12));
        p.setPen(fg);
        text(p, QRectF(5, 2, 8, 12), QStringLiteral("i"), 9);
        break;
    case Glyph::Clock:
        p.setBrush(Qt::white);
        clockFace(p, QPointF(8, 8), 6, fg);
        break;
    case Glyph::Star:
        p.setBrush(accent);
        star(p, QPointF(8, 8.5), 6.5, 2.7);
        break;
    case Glyph::Bulb:
        p.setBrush(accent);
        p.drawEllipse(QPointF(8, 6.5), 4.3, 4.3);
        p.setBrush(fg);
        p.drawRect(QRectF(6, 11, 4, 3));
        break;
    case Glyph::Rising:
        p.setPen(Qt::NoPen);
        p.setBrush(fg);
        p.drawRect(QRectF(2.5, 10, 2.5, 4));
        p.drawRect(QRectF(6.5, 7.5, 2.5, 6.5));
        p.drawRect(QRectF(10.5, 5, 2.5, 9));
        p.setPen(QPen(accent, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2.5, 8), QPointF(12, 2.5));
        p.drawLine(QPointF(12, 2.5), QPointF(9, 2.5));
        p.drawLine(QPointF(12, 2.5), QPointF(12, 5.5));
        break;
    case Glyph::Briefcase:
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(2, 5, 12, 8.5), 1.2, 1.2);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(6, 3, 4, 2));
        p.drawLine(QPointF(2, 9), QPointF(14, 9));
        break;
    case Glyph::Dots:
        p.setPen(Qt::NoPen);
        p.setBrush(fg);
        for (double x : {4.0, 8.0, 12.0}) p.drawEllipse(QPointF(x, 8), 1.6, 1.6);
        break;
    case Glyph::Clip: {
        QPainterPath clip;
        clip.moveTo(10, 5);
        clip.lineTo(10, 11.5);
        // QPainterPath takes arc angles in whole degrees, counted anticlockwise from three
        // o'clock, so -180 runs clockwise: here round the bottom, and in the second arc over the
        // top. arcTo first joins the current point to the arc's start with a line, which bridges
        // the small step from y 11.5 to 11.75.
        clip.arcTo(QRectF(5.5, 9.5, 4.5, 4.5), 0, -180);
        clip.lineTo(5.5, 4);
        clip.arcTo(QRectF(5.5, 1.8, 6, 4.5), 180, -180);
        clip.lineTo(11.5, 12);
        p.drawPath(clip);
        break;
    }
    case Glyph::Grid4:
        p.setBrush(fg);
        p.drawRect(QRectF(2.5, 2.5, 4.5, 4.5));
        p.setBrush(accent);
        p.drawRect(QRectF(9, 2.5, 4.5, 4.5));
        p.drawRect(QRectF(2.5, 9, 4.5, 4.5));
        p.setBrush(fg);
        p.drawRect(QRectF(9, 9, 4.5, 4.5));
        break;
    case Glyph::Question:
        p.setPen(fg);
        text(p, QRectF(0, 0, 16, 16), QStringLiteral("?"), 11);
        break;
    case Glyph::Magnifier:
        p.setPen(QPen(fg, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QPointF(6.5, 6.5), 4, 4);
        p.setPen(QPen(accent, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.6, 9.6), QPointF(14, 14));
        break;
    case Glyph::Cross:
        p.setPen(QPen(QColor(200, 30, 30), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    case Glyph::Tags: {
        // Draws one label with its pointed end to the right; x and y are its top left corner, and
        // the outline uses the default pen.
        auto tag = [&](double x, double y, const QColor& c) {
            QPolygonF t;
            t << QPointF(x, y) << QPointF(x + 5, y) << QPointF(x + 6.5, y + 1.5) << QPointF(x + 5, y + 3)
              << QPointF(x, y + 3);
            p.setBrush(c);
            p.drawPolygon(t);
        };
        tag(1.5, 2, accent);
        tag(8, 6.5, QColor(250, 210, 90));
        tag(2.5, 11, QColor(140, 200, 120));
        break;
    }
    case Glyph::Scatter:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 80, 80));
        p.drawEllipse(QPointF(4, 4.5), 2, 2);
        p.setBrush(QColor(80, 160, 220));
        p.drawEllipse(QPointF(11.5, 6), 2.2, 2.2);
        p.setBrush(QColor(240, 190, 60));
        p.drawEllipse(QPointF(6, 11.5), 2.3, 2.3);
        p.setBrush(QColor(110, 190, 110));
        p.drawEllipse(QPointF(12, 12.5), 1.6, 1.6);
        break;
    case Glyph::Table:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(accent);
        p.drawRect(QRectF(1.5, 2.5, 13, 3));
        for (double y : {8.3, 11.0}) p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
        p.drawLine(QPointF(6, 2.5), QPointF(6, 13.5));
        break;
    case Glyph::Flag:
        p.setPen(QPen(fg, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 2), QPointF(3.5, 14.5));
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawPolygon(QPolygonF() << QPointF(4, 2.5) << QPointF(13, 5) << QPointF(4, 8.5));
        break;
    case Glyph::Die:
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(fg);
        for (QPointF c : {QPointF(5.3, 5.3), QPointF(8, 8), QPointF(10.7, 10.7), QPointF(10.7, 5.3), QPointF(5.3, 10.7)})
            p.drawEllipse(c, 1.1, 1.1);
        break;
    case Glyph::Pad:
        p.setBrush(QColor(255, 245, 170));
        p.drawRect(QRectF(2.5, 3, 9, 11));
        p.setPen(QPen(accent, 0.8));
        for (double y : {6.0, 8.5, 11.0}) p.drawLine(QPointF(4, y), QPointF(10, y));
        p.setPen(QPen(fg, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 2.5), QPointF(9, 10));
        break;
    case Glyph::Gear: {
        p.setBrush(fg);
        p.setPen(Qt::NoPen);
        // Each tooth is the same rectangle above the origin, turned by a further 45 degrees about
        // the centre. It spans radius 4 to 7 and the body drawn afterwards has radius 4.8, so the
        // inner ends are covered and no gap shows.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(8, 8);
            p.rotate(i * 45);
            p.drawRect(QRectF(-1.2, -7, 2.4, 3));
            p.restore();
        }
        p.drawEllipse(QPointF(8, 8), 4.8, 4.8);
        p.setBrush(accent);
        p.drawEllipse(QPointF(8, 8), 2, 2);
        break;
    }
    case Glyph::Picture:
        p.setBrush(QColor(190, 225, 250));
        p.drawRect(QRectF(1.5, 3, 13, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 200, 50));
        p.drawEllipse(QPointF(11, 6), 1.6, 1.6);
        p.setBrush(QColor(70, 150, 80));
        p.drawPolygon(QPolygonF() << QPointF(2, 12.5) << QPointF(6.5, 6.5) << QPointF(10, 12.5));
        break;
    case Glyph::Padlock:
        p.setPen(QPen(fg, 1.6));
        // drawArc counts in sixteenths of a degree, unlike the path arcs of the clip, hence the
        // factor 16. The half turn from three o'clock gives the upper half of the shackle, which
        // ends at y 6, where the two straight sides take over.
        p.drawArc(QRectF(4.5, 2, 7, 8), 0, 180 * 16);
        p.drawLine(QPointF(4.5, 6), QPointF(4.5, 7.5));
        p.drawLine(QPointF(11.5, 6), QPointF(11.5, 7.5));
        p.setPen(pen);
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(3, 7.5, 10, 7), 1, 1);
        break;
    case Glyph::Printer:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 2, 7, 4));
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(1.5, 6, 13, 6), 1, 1);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10, 7, 4.5));
        break;
    case Glyph::Tree:
        // The connecting lines come first, so that the root box painted afterwards hides the top
        // of the trunk.
        p.drawLine(QPointF(4, 4), QPointF(4, 12));
        p.drawLine(QPointF(4, 8), QPointF(9, 8));
        p.drawLine(QPointF(4, 12), QPointF(9, 12));
        p.setBrush(accent);
        p.drawRect(QRectF(2, 2, 4, 3));
        p.drawRect(QRectF(9, 6.5, 5, 3));
        p.drawRect(QRectF(9, 10.5, 5, 3));
        break;
    case Glyph::Menu:
        p.setPen(QPen(fg, 1.8, Qt::SolidLine, Qt::RoundCap));
        for (double y : {4.0, 8.0, 12.0}) p.drawLine(QPointF(3, y), QPointF(13, y));
        break;
    // Both drag pictures share the arrow and differ in the mark at its lower right: a plus for
    // DragPlus, a filled square for DragArrow.
    case Glyph::DragArrow:
    case Glyph::DragPlus: {
        p.setBrush(Qt::white);
        QPolygonF arrow;
        arrow << QPointF(2, 1) << QPointF(2, 12) << QPointF(5, 9.5) << QPointF(7, 14) << QPointF(9, 13)
              << QPointF(7, 8.5) << QPointF(10.5, 8.5);
        p.drawPolygon(arrow);
        if (g == Glyph::DragPlus) {
            p.setPen(QPen(accent, 1.6));
            p.drawLine(QPointF(12.5, 9.5), QPointF(12.5, 15));
            p.drawLine(QPointF(9.8, 12.2), QPointF(15.2, 12.2));
        } else {
            p.setBrush(accent);
            p.drawRect(QRectF(10, 10, 5, 5));
        }
        break;
    }
    case Glyph::Zed:
        // This stroke is white whatever fg says, so the letter needs a coloured ground beneath it;
        // programPicture paints that tile first.
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF() << QPointF(4, 4) << QPointF(12, 4) << QPointF(4, 12) << QPointF(12, 12));
        break;
    }
}

// The fill is required: a new pixmap has undefined contents, and the parts outside the glyph must
// stay see-through.
QPixmap canvas(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

// A collection picture: the glyph on a tile of the slot's colour; the
// icon-only forms use a round tile.
QPixmap collectionPicture(int slot, int size, bool round) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are grid units. The division is in floating point, so a size that
    // is no multiple of 16 also scales properly; 32 gives a factor of 2.
    p.scale(size / 16.0, size / 16.0);
    const QColor tile = slotColour(slot);
    p.setPen(QPen(tile.darker(150), 0.8));
    p.setBrush(tile);
    if (round) p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    else p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.save();
    // Shrinks the glyph to 80 percent about the tile's centre: grid position 0 moves to 8 - 6.4 =
    // 1.6 and 16 moves to 14.4. This leaves a rim of the tile's colour around it. Without the two
    // translations the glyph would slide towards the top left corner.
    p.translate(8, 8);
    p.scale(0.8, 0.8);
    p.translate(-8, -8);
    drawGlyph(p, collectionGlyph(slot), QColor(35, 35, 45), tile.lighter(160));
    p.restore();
    return pm;
}

// Tool pictures have no tile and use the full grid, with the same two colours for all of them. An
// element without a glyph gives a question mark, not an empty picture.
QPixmap toolPicture(int element, int size) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    drawGlyph(p, toolGlyph(element), QColor(40, 45, 60), QColor(70, 130, 200));
    return pm;
}

QPixmap programPicture(int size) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 110, 180));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3.5, 3.5);
    drawGlyph(p, Glyph::Zed, Qt::white, Qt::white);
    return pm;
}

// Tells which numbers have a tile picture of their own. Slot 0 is left out because Design_picture
// handles it before asking.
bool isCollectionPictureSlot(int k) { return (k >= 1 && k <= 18) || (k >= 43 && k <= 45); }
// The range takes in 60, 70 and 72, which have no glyph of their own, so that Design_picture
// returns an image for them too.
bool isToolElement(int e) { return (e >= 50 && e <= 64) || (e >= 69 && e <= 73); }

// ---- The buttons ---------------------------------------------------------------------

struct ToolButton {
    // Names the button and its command: it must equal, in lower case, one of the words compared in
    // Toolbar1_ButtonClick, or the click does nothing.
    const char* key;
    // Number of the small picture; the large one is looked up at this number plus 100.
    int image;
    const char* tip;
};

// Reads the setting "icona_<word>_visible". Nothing but the exact text "0" hides the button, so an
// empty value leaves it visible.
bool shown(const char* word) {
    return Get_general_param(QStringLiteral("icona_") + QLatin1String(word) + QStringLiteral("_visible")) !=
           QLatin1String("0");
}

// A collection flagged in GLB_coll_mind_mgt also needs GLB_mind_mgt to be on; for the others that
// switch does not matter. The slot is used as an index unchecked, so it must lie within the
// arrays.
bool collectionShown(int k) {
    return GLB_coll_available[k] && GLB_coll_visible[k] && !(GLB_coll_mind_mgt[k] && !GLB_mind_mgt);
}

}  // namespace

// Turns a picture number into an icon. Numbers 100 to 199 mean the 32 pixel form of the number
// less 100: 164 becomes base 64 at 32 pixels, while 64 itself is drawn at 16. Numbers 0 and 999
// are special cases taken out first. A number without a picture, such as 30 or 100, gives a null
// icon, which callers have to test for.
QIcon Design_picture(int element) {
    if (element == 0) return QIcon(collectionPicture(0, 16, false));
    if (element == 999) return QIcon(programPicture(32));
    const bool large = element >= 100 && element < 200;
    const int base = large ? element - 100 : element;
    const int size = large ? 32 : 16;
    if (isCollectionPictureSlot(base)) return QIcon(collectionPicture(base, size, false));
    // Of the tool elements above 64, just 69 and 70 have a large form, so 171 to 173 return a null
    // icon although 71 to 73 exist.
    if (isToolElement(base) && (!large || base <= 64 || base == 69 || base == 70)) {
        if (base == 60 || base == 70 || base == 72) return QIcon(toolPicture(0, size));  // spare images
        return QIcon(toolPicture(base, size));
    }
    return QIcon();
}

// Holds both sizes, so that Qt can pick the drawn one that fits instead of scaling. Unlike the
// toolbar's pictures these are round tiles, and a slot without a glyph still gets a question mark.
QIcon Form_icon(int slot) {
    QIcon icon;
    icon.addPixmap(collectionPicture(slot, 16, true));
    icon.addPixmap(collectionPicture(slot, 32, true));
    return icon;
}

QIcon Program_icon() {
    QIcon icon;
    icon.addPixmap(programPicture(16));
    icon.addPixmap(programPicture(32));
    return icon;
}

// Refills the form's picture table from scratch. Null icons are not stored, so a missing entry
// means there is no such picture; number 100 is tried by the loop but leaves no entry. A picture
// number added to Design_picture must also fall in one of these ranges to be stored.
void Fill_design_pictures(f_ghost& form) {
    form.pic.clear();
    auto put = [&](int e) {
        const QIcon icon = Design_picture(e);
        if (!icon.isNull()) form.pic[e] = icon;
    };
    for (int e = 0; e <= 18; ++e) put(e);
    for (int e = 43; e <= 45; ++e) put(e);
    for (int e = 50; e <= 64; ++e) put(e);
    for (int e = 69; e <= 73; ++e) put(e);
    for (int e = 100; e <= 118; ++e) put(e);
    for (int e = 143; e <= 145; ++e) put(e);
    for (int e = 150; e <= 164; ++e) put(e);
    put(169);
    put(170);
    put(999);
}

// Rebuilds the whole bar from the current settings, so it can be called again after a preference
// changes. It does nothing while there is no main window. The collections come first in slot
// order, then the tools in table order.
void Build_toolbar() {
    MDIForm1* w = Main_window();
    if (!w) return;
    f_ghost* menu = Load_menu_form();
    QToolBar* bar = w->Toolbar1;
    bar->clear();
    const bool large = menu->m_large_toolbar->isChecked();
    const int size = large ? 32 : 16;
    bar->setIconSize(QSize(size, size));
    // Prefers the large picture and falls back to the small one when there is none: for calendar
    // it asks for 164, then 64.
    auto image = [&](int small) {
        QIcon icon = large ? menu->Pic(small + 100) : QIcon();
        if (icon.isNull()) icon = menu->Pic(small);
        return icon;
    };
    // Adds one button. The key becomes the object name of both the action and its widget;
    // Toolbar_button_keys reads it back from the action.
    auto add = [&](const QString& key, const QIcon& icon, const QString& tip) {
        QAction* a = bar->addAction(icon, QString());
        a->setObjectName(key);
        a->setToolTip(tip);
        a->setStatusTip(tip);  // the button's description
        // The key is captured by value, because the reference passed in is gone by the time of a
        // click. With bar as the context object the connection ends when the bar is destroyed.
        QObject::connect(a, &QAction::triggered, bar, [key] { Toolbar1_ButtonClick(key); });
        if (QWidget* b = bar->widgetForAction(a)) {
            b->setObjectName(key);
            // As event filter the main window sees this button's events before the button itself
            // does.
            b->installEventFilter(w);
        }
    };
    // An error while settings are read is shown to the user and ends the filling; the buttons
    // added up to then stay on the bar.
    try {
        // The slot number is part of the key: slot 12 gives "coll12", and the click handler cuts
        // off the first four letters to get 12 back.
        for (int k = 1; k <= kCollectionSlots; ++k)
            if (collectionShown(k)) add(QStringLiteral("coll%1").arg(k), image(k), GLB_coll_name[k]);
        // The order here is the order on the bar. A key without a test in the loop below, such as
        // tree, pad or clear, is shown unconditionally.
        const ToolButton tools[] = {
            {"calendar", 64, "Calendar"},
            {"global_search", 50, "Global search"},
            {"table_view", 54, "Table view of active form"},
            {"map_view_of_cat", 52, "Tag map view of active form"},
            {"tree", 63, "Tree view"},
            {"random_map_view", 53, "Random map view of active form"},
            {"random_item", 56, "Random item view of active form"},
            {"start_map", 55, "Open start map"},
            {"pad", 57, "Pad"},
            {"imvora", 59, "Image viewer"},
            {"chiave", 61, "Lock the program"},
            {"print", 62, "Print (export to Wordpad)"},
            {"help", 69, "General menu"},
            {"config", 58, "Tool bar and collections preferences"},
            {"clear", 51, "Close all tag maps and tables"},
        };
        for (const ToolButton& t : tools) {
            const QString key = QString::fromLatin1(t.key);
            bool visible = true;
            // The setting's word often differs from the key: global_search is stored under "find",
            // imvora under "viewer", chiave under "lock" and config under "preferences". Calendar
            // needs both its setting and collection 1 to be available.
            if (key == QLatin1String("calendar")) visible = shown("calendar") && GLB_coll_available[1];
            else if (key == QLatin1String("global_search")) visible = shown("find");
            else if (key == QLatin1String("random_map_view") || key == QLatin1String("random_item")) visible = GLB_mind_mgt;
            else if (key == QLatin1String("imvora")) visible = shown("viewer") && !GLB_image_viewer_hidden;
            else if (key == QLatin1String("chiave")) visible = shown("lock");
            else if (key == QLatin1String("print")) visible = shown("print");
            else if (key == QLatin1String("help")) visible = shown("help");
            else if (key == QLatin1String("config")) visible = shown("preferences");
            if (visible) add(key, image(t.image), QString::fromLatin1(t.tip));
        }
    } catch (const std::exception& e) {
        Show_error(e);
    }
}

// Lists the keys in bar order. Hidden buttons are never added to the bar, so they are missing
// here, and without a main window the list is empty.
QStringList Toolbar_button_keys() {
    QStringList keys;
    if (MDIForm1* w = Main_window())
        for (QAction* a : w->Toolbar1->actions()) keys << a->objectName();
    return keys;
}

// Chooses what to export in a fixed order: the calendar if it is both active and open, then the
// pad, then a map or table. An open pad therefore wins over maps and tables, whichever of them is
// active.
void Toolbar_print() {
    if (GLB_active_form.compare(QLatin1String("f_calendar"), Qt::CaseInsensitive) == 0 && GLB_calendar_open) {
        // Unloaded before it is shown, so that a print view left open from an earlier click is not
        // simply reused.
        Unload_single_view(ViewKind::PrintCalendar);
        Show_single_view(ViewKind::PrintCalendar);
        return;
    }
    if (GLB_pad_open) {
        if (View* pad = Single_view(ViewKind::Pad)) pad->Export_text_to_notepad();
        return;
    }
    if (Count_open_tag_maps() == 0 && Any_table_open() == 0) {
        platform::msgBox(GLB_coll_available[1]
                             ? QStringLiteral("Open a table, tag map, the calendar or pad first. This command applies to an "
                                              "open tag map, the calendar or the filtered records of an open table or the pad.")
                             : QStringLiteral("Open a table, tag map or pad first. This command applies to an open tag map "
                                              "or the filtered records of an open table or the pad."));
        return;
    }
    // The map or table activated last; when it has been closed, another open one.
    auto openMap = []() -> View* {
        // The range test has to come first, since the remembered number is used as an index right
        // after it. A map closed meanwhile fails the in-use or the pointer test.
        if (GLB_active_map >= 1 && GLB_active_map <= kMaxTagMaps && GLB_map_in_use[GLB_active_map] &&
            GLB_map_forms[GLB_active_map])
            return GLB_map_forms[GLB_active_map];
        // Falls back to the open map with the lowest number. The second bound keeps the index
        // inside the arrays should the count exceed them.
        for (int i = 1; i <= GLB_map_count && i <= kMaxTagMaps; ++i)
            if (GLB_map_in_use[i] && GLB_map_forms[i]) return GLB_map_forms[i];
        return nullptr;
    };
    auto openTable = []() -> View* {
        // The same tests as for maps, except that tables are numbered by collection slot.
        if (GLB_active_table >= 1 && GLB_active_table <= kCollectionSlots && GLB_table_loaded[GLB_active_table] &&
            GLB_table_forms[GLB_active_table])
            return GLB_table_forms[GLB_active_table];
        for (int k = 1; k <= kCollectionSlots; ++k)
            if (GLB_table_loaded[k] && GLB_table_forms[k]) return GLB_table_forms[k];
        return nullptr;
    };
    const bool table_active = GLB_active_form.compare(QLatin1String("f_gentabx"), Qt::CaseInsensitive) == 0;
    View* map = openMap();
    View* table = openTable();
    // With both kinds open, the table is exported when a table form is the active one, and the map
    // in every other case. If just one kind is open, that one is taken whatever is active.
    if ((!table_active || !table) && map) map->m_export_map_to_wordpad_Click();
    else if (table) table->m_export_filtered_items_to_notepad_Click();
}

// Runs the command behind a button. The bar is disabled for the whole run and enabled again on the
// way out, also after a caught error, so every branch must reach the end rather than return early.
void Toolbar1_ButtonClick(const QString& key) {
    MDIForm1* w = Main_window();
    // A command can lead to the main window being destroyed. The guarded pointer then turns null,
    // and the last line skips the bar instead of touching a deleted one.
    QPointer<QToolBar> bar = w ? w->Toolbar1 : nullptr;
    GLB_idle_seconds = 0;
    // Commands may process events while they run; with the bar disabled, a second click cannot
    // start another command inside the first.
    if (bar) bar->setEnabled(false);
    // The flags are copied and cleared before the command starts, so they count for this click
    // alone even if the command fails.
    const bool alt_click = w && w->toolbar_alt_click;
    const bool ctrl_click = w && w->toolbar_ctrl_click;
    if (w) w->toolbar_alt_click = w->toolbar_ctrl_click = false;
    try {
        const QString k = key.toLower();
        if (k.startsWith(QLatin1String("coll"))) {
            // "coll12" gives 12; text that is no number after the prefix gives 0.
            const int slot = k.mid(4).toInt();
            Open_collection(slot, alt_click, ctrl_click, false, ctrl_click);
        } else if (k == QLatin1String("calendar")) {
            Open_calendar();
        } else if (k == QLatin1String("global_search")) {
            // Unload and then show, as for the pad and the preferences, so that a click does not
            // just return to the old window.
            Unload_single_view(ViewKind::GlobalFind);
            Show_single_view(ViewKind::GlobalFind);
        } else if (k == QLatin1String("table_view")) {
            Open_table_of_active_item();
        } else if (k == QLatin1String("map_view_of_cat")) {
            Open_tag_map_of_active_view();
        } else if (k == QLatin1String("tree")) {
            Open_tree_of_active_view();
        } else if (k == QLatin1String("random_map_view")) {
            Open_random_map_of_active_view();
        } else if (k == QLatin1String("random_item")) {
            Open_random_items_of_active_view();
        } else if (k == QLatin1String("start_map")) {
            Carica_start_maps(true);
        } else if (k == QLatin1String("pad")) {
            Unload_single_view(ViewKind::Pad);
            Show_single_view(ViewKind::Pad);
        } else if (k == QLatin1String("imvora")) {
            Open_image_viewer();
        } else if (k == QLatin1String("chiave")) {
            Lock_the_program();
        } else if (k == QLatin1String("print")) {
            Toolbar_print();
        } else if (k == QLatin1String("help")) {
            int button = 2;
            Popup_general_menu(button);
        } else if (k == QLatin1String("config")) {
            Unload_single_view(ViewKind::Config);
            Show_single_view(ViewKind::Config);
        } else if (k == QLatin1String("clear")) {
            Close_all_windows();
            // Lets pending window events run before the focus is set. The main window is then
            // looked up again, since it may have gone during that time.
            platform::doEvents();
            if (MDIForm1* main = Main_window()) main->setFocus();
        }
    } catch (const std::exception& e) {
        // A command that failed half way may have left the hourglass on; it is taken off before
        // the message waits for the user.
        Set_hourglass(false);
        Show_error(e);
    }
    // Clicks that piled up during the command are delivered now, while the bar is still disabled,
    // and so are dropped. Enabling first would let them start the command again.
    platform::doEvents();
    if (bar) bar->setEnabled(true);
}
