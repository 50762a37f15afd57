/*
 * Turns picture numbers into icons drawn from the compiled-in SVG files. Design_picture maps a
 * number to a file name and a size and returns an icon whose engine draws nothing until it is
 * first asked for pixels or sizes. Draw_design_pictures_ahead can fill a shared table of small
 * pictures beforehand, and the engine looks there before rendering, which helps only icons that
 * have not drawn yet. Form_icon and Program_icon render at once, except where Form_icon falls back
 * to Design_picture.
 */
#include "shell/toolbar_pictures.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

#include "store/collections.h"

// The icons are compiled into the library: register them before their first use.
static void Register_icons() { Q_INIT_RESOURCE(icons); }

namespace {

// ---- The pictures ----------------------------------------------------------------
// SVG files on a 16 by 16 grid (resources/icons), compiled into the program and
// rendered at the size asked for.

QPixmap picture(const QString& name, int size) {
    // The static's initialiser runs once, at the first call, so the resources are registered
    // before the renderer opens a file.
    static const bool registered = (Register_icons(), true);
    (void)registered;
    QPixmap pm(size, size);
    // A new pixmap has undefined content, so it is cleared before the drawing goes on top.
    pm.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/icons/%1.svg").arg(name));
    QPainter p(&pm);
    svg.render(&p);
    return pm;
}

// Design pictures drawn ahead, by name and size (Draw_toolbar_pictures_ahead).
QHash<QString, QPixmap>& drawnAhead() {
    static QHash<QString, QPixmap> drawn;
    return drawn;
}
// The size is part of the key, as in "tool_lock@16", so a 32 pixel icon never picks up the small
// picture.
QString drawnKey(const QString& name, int size) { return name + QLatin1Char('@') + QString::number(size); }

// A design picture drawn at its first use: the menu form holds some eighty
// of them, small and large, and a session shows few besides the toolbar's.
class DesignPictureEngine : public QIconEngine {
public:
    DesignPictureEngine(const QString& name, int size) : name_(name), size_(size) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return drawn().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return drawn().pixmap(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return drawn().availableSizes(mode, state);
    }
    // Answers without drawing, so that testing an icon for null, as Fill_design_pictures does,
    // does not trigger the rendering.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("zedozada_design_picture"); }
    QIconEngine* clone() const override {
        auto* copy = new DesignPictureEngine(name_, size_);
        // The copy takes over a picture already drawn, so it need not render it again.
        copy->drawn_ = drawn_;
        return copy;
    }

private:
    // The paint and size methods go through here. The first call takes the picture drawn ahead or
    // renders it, and the result is kept in drawn_, so later additions to the table no longer
    // matter to this engine.
    const QIcon& drawn() {
        if (drawn_.isNull()) {
            const QPixmap ahead = drawnAhead().value(drawnKey(name_, size_));
            drawn_ = QIcon(ahead.isNull() ? picture(name_, size_) : ahead);
        }
        return drawn_;
    }
    QString name_;
    int size_;
    QIcon drawn_;
};

QIcon designPicture(const QString& name, int size) { return QIcon(new DesignPictureEngine(name, size)); }

// Pads the number to two digits to match the file names: "form_" and 7 give "form_07".
QString slotFile(const char* prefix, int slot) {
    return QLatin1String(prefix) + QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0'));
}

QString toolFile(int element) {
    // Numbers without a case below keep this name, so 60 gives "tool_spare".
    const char* name = "spare";
    switch (element) {
    case 50: name = "search"; break;
    case 51: name = "close_all"; break;
    case 52: name = "tag_map"; break;
    case 53: name = "random_map"; break;
    case 54: name = "table"; break;
    case 55: name = "start_map"; break;
    case 56: name = "random_item"; break;
    case 57: name = "pad"; break;
    case 58: name = "preferences"; break;
    case 59: name = "image_viewer"; break;
    case 61: name = "lock"; break;
    case 62: name = "print"; break;
    case 63: name = "tree"; break;
    case 64: name = "calendar"; break;
    case 69: name = "menu"; break;
    case 71: name = "drag_move"; break;
    case 73: name = "drag_copy"; break;
    default: break;
    }
    return QStringLiteral("tool_") + QLatin1String(name);
}

bool isCollectionPictureSlot(int k) { return (k >= 1 && k <= 18) || (k >= 43 && k <= 45); }
bool isToolElement(int e) { return (e >= 50 && e <= 64) || (e >= 69 && e <= 73); }

}  // namespace

// Numbers 100 to 199 mean the 32 pixel version of the number less 100: 112 is collection 12 and
// 150 is tool 50. 0 and 999 are handled beforehand as special cases, and a number outside the
// known ranges gives a null icon.
QIcon Design_picture(int element) {
    if (element == 0) return designPicture(slotFile("collection_", 0), 16);
    if (element == 999) return designPicture(QStringLiteral("program"), 32);
    const bool large = element >= 100 && element < 200;
    const int base = large ? element - 100 : element;
    const int size = large ? 32 : 16;
    if (isCollectionPictureSlot(base)) return designPicture(slotFile("collection_", base), size);
    // Of the tool numbers from 69 up, only 69 and 70 have a large version, so 171 gives a null
    // icon while 71 gives a small one.
    if (isToolElement(base) && (!large || base <= 64 || base == 69 || base == 70))
        return designPicture(toolFile(base), size);  // 60, 70 and 72 are spare images
    return QIcon();
}

QIcon Form_icon(int slot) {
    // The round tiles of the slots whose forms show an icon only.
    const QString name = slotFile("form_", slot);
    // A slot without a round tile of its own gets its design picture instead.
    if (!QFile::exists(QStringLiteral(":/icons/%1.svg").arg(name))) return Design_picture(slot);
    QIcon icon;
    icon.addPixmap(picture(name, 16));
    icon.addPixmap(picture(name, 32));
    return icon;
}

QIcon Program_icon() {
    QIcon icon;
    icon.addPixmap(picture(QStringLiteral("program"), 16));
    icon.addPixmap(picture(QStringLiteral("program"), 32));
    return icon;
}

// Rebuilds the map from nothing. Null icons are left out, so 100 gets no entry: its base 0 is
// neither a collection slot nor a tool number.
void Fill_design_pictures(std::map<int, QIcon>& pic) {
    pic.clear();
    auto put = [&](int e) {
        const QIcon icon = Design_picture(e);
        if (!icon.isNull()) pic[e] = icon;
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

void Draw_design_pictures_ahead(const std::vector<int>& tool_elements) {
    auto draw = [](const QString& name) {
        const QString key = drawnKey(name, 16);
        // A picture already in the table is not rendered again, so repeated calls and repeated
        // names cost little.
        if (!drawnAhead().contains(key)) drawnAhead().insert(key, picture(name, 16));
    };
    draw(slotFile("collection_", 0));  // the spare slots' default
    for (int k = 1; k <= kCollectionSlots; ++k)
        if (isCollectionPictureSlot(k)) draw(slotFile("collection_", k));
    // Expects the small numbers, since toolFile does not take off the 100 of a large one.
    for (int e : tool_elements) draw(toolFile(e));
}
