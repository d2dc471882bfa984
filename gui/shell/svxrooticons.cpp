/*
 * Paints the window's pictures in code whenever they are asked for; nothing is kept. A name goes
 * from icon() to pixmap(), which prepares a transparent canvas, and on to draw(), which picks the
 * shapes by comparing names and uses small helpers for those that several pictures share. A false
 * from draw() travels back as a null pixmap and then a null icon. Coordinates are pixels of a 32
 * by 32 square, except for the smaller filenew and the logo.
 */
#include "gui/shell/svxrooticons.h"

#include <QtGui/QPainter>
#include <QtGui/QPolygon>

namespace {

const QColor ink(40, 40, 40);
const QColor paper(250, 250, 245);
const QColor blue(40, 100, 200);

void page(QPainter& p)
{
    p.setPen(QPen(ink, 1.5));
    p.setBrush(paper);
    p.drawPolygon(QPolygonF({QPointF(7, 3), QPointF(20, 3), QPointF(26, 9), QPointF(26, 29), QPointF(7, 29)}));
    p.drawLine(QPointF(20, 3), QPointF(20, 9));
    p.drawLine(QPointF(20, 9), QPointF(26, 9));
}

// The arrow points up around the origin, which is moved to the centre (16, 16): its tip at (0,
// -12) lands on (16, 4), and after two quarter turns on (16, 28). The bar touches the tip and
// turns with it.
void bigArrow(QPainter& p, int turns, bool bar)
{
    p.save();
    p.translate(16, 16);
    p.rotate(90.0 * turns);
    p.setPen(QPen(ink, 1));
    p.setBrush(blue);
    p.drawPolygon(QPolygon({QPoint(0, -12), QPoint(10, 0), QPoint(4, 0), QPoint(4, 12), QPoint(-4, 12),
                            QPoint(-4, 0), QPoint(-10, 0)}));
    if (bar) p.drawRect(-11, -15, 22, 3);
    p.restore();
}

void curl(QPainter& p, bool redo)
{
    p.save();
    // Redo is undo mirrored: x becomes 32 - x, so the arrow tip at 4 moves to 28.
    if (redo) {
        p.translate(32, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(blue, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock; this starts
    // at the top and runs 200 degrees clockwise, a little past the bottom.
    p.drawArc(QRectF(7, 8, 20, 18), 90 * 16, -200 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawPolygon(QPolygonF({QPointF(4, 9), QPointF(16, 2), QPointF(16, 16)}));
    p.restore();
}

void text(QPainter& p, bool plus)
{
    page(p);
    p.setPen(QPen(ink, 1.5));
    // Four lines, at 13, 17, 21 and 25; with a plus they end at x 17, where the plus begins.
    for (int y = 13; y <= 25; y += 4) p.drawLine(QPointF(10, y), QPointF(plus ? 17 : 23, y));
    if (plus) {
        p.setPen(QPen(QColor(200, 40, 40), 3));
        p.drawLine(QPointF(23, 16), QPointF(23, 28));
        p.drawLine(QPointF(17, 22), QPointF(29, 22));
    }
}

void slices(QPainter& p, int count, int grid)
{
    p.setPen(QPen(ink, 1));
    p.setBrush(QColor(170, 170, 170));
    // The division drops the remainder: a grid of 3 gives a side of 9, so squares of 6 start at 2,
    // 11 and 20. The grid must not be 0.
    const int side = 28 / grid;
    int n = 0;
    for (int y = 0; y < grid && n < count; ++y)
        for (int x = 0; x < grid && n < count; ++x, ++n)
            p.drawRect(2 + x * side, 2 + y * side, side - 3, side - 3);
}

void cell(QPainter& p, const QRectF& box)
{
    p.setPen(QPen(QColor(200, 40, 40), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box);
}

// Returns false, with nothing painted, for an unknown name.
bool draw(QPainter& p, const QString& name)
{
    if (name == QLatin1String("filenew")) {
        p.setPen(ink);
        p.setBrush(paper);
        p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(6, 0), QPoint(9, 3), QPoint(9, 13), QPoint(0, 13)}));
    } else if (name == QLatin1String("fileopen_xpm")) {
        p.setPen(QPen(ink, 1.5));
        p.setBrush(QColor(230, 190, 90));
        p.drawPolygon(QPolygonF({QPointF(2, 8), QPointF(11, 8), QPointF(14, 11), QPointF(28, 11), QPointF(28, 27),
                                 QPointF(2, 27)}));
        p.setBrush(QColor(250, 215, 120));
        p.drawPolygon(QPolygonF({QPointF(6, 15), QPointF(31, 15), QPointF(28, 27), QPointF(2, 27)}));
    } else if (name == QLatin1String("filesave_xpm")) {
        p.setPen(QPen(ink, 1.5));
        p.setBrush(blue);
        p.drawRect(QRectF(3, 3, 26, 26));
        p.setBrush(paper);
        p.drawRect(QRectF(8, 3, 16, 10));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(8, 18, 16, 11));
    } else if (name == QLatin1String("fileclose_xpm")) {
        page(p);
        p.setPen(QPen(QColor(200, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 13), QPointF(22, 24));
        p.drawLine(QPointF(22, 13), QPointF(11, 24));
    } else if (name == QLatin1String("panorama_xpm")) {
        slices(p, 9, 3);
    } else if (name == QLatin1String("plainview_xpm")) {
        slices(p, 1, 1);
        cell(p, QRectF(8, 8, 14, 12));
    } else if (name == QLatin1String("overview_xpm")) {
        slices(p, 1, 1);
        p.setPen(QPen(QColor(230, 230, 40), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(12, 10, 10, 8));
    } else if (name == QLatin1String("undo_xpm") || name == QLatin1String("redo_xpm")) {
        curl(p, name == QLatin1String("redo_xpm"));
    } else if (name == QLatin1String("text_xpm") || name == QLatin1String("textplus_xpm")) {
        text(p, name == QLatin1String("textplus_xpm"));
    } else if (name == QLatin1String("up_xpm")) {
        bigArrow(p, 0, false);
    } else if (name == QLatin1String("down_xpm")) {
        bigArrow(p, 2, false);
    } else if (name == QLatin1String("top_xpm")) {
        bigArrow(p, 0, true);
    } else if (name == QLatin1String("bottom_xpm")) {
        bigArrow(p, 2, true);
    } else if (name == QLatin1String("registration_xpm")) {
        p.setPen(QPen(ink, 1.5));
        p.setBrush(QColor(170, 170, 170, 200));
        p.drawRect(QRectF(3, 6, 18, 18));
        p.save();
        // Moving the origin first makes the square turn about its own centre, at (18, 16).
        p.translate(18, 16);
        p.rotate(20);
        p.setBrush(QColor(120, 160, 220, 200));
        p.drawRect(QRectF(-8, -8, 16, 16));
        p.restore();
    } else if (name == QLatin1String("threedimensions_xpm")) {
        p.setPen(QPen(ink, 1.5));
        p.setBrush(QColor(200, 90, 90));
        p.drawEllipse(QRectF(4, 6, 24, 20));
        p.setBrush(QColor(240, 170, 170));
        p.drawEllipse(QRectF(9, 9, 9, 7));
    } else {
        return false;
    }
    return true;
}

} // namespace

QPixmap SVXRootIcons::pixmap(const QString& name)
{
    QPixmap pixmap(name == QLatin1String("filenew") ? QSize(10, 14) : QSize(32, 32));
    // A new pixmap has undefined contents, so it is filled before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (!draw(p, name)) return QPixmap();
    return pixmap;
}

QIcon SVXRootIcons::icon(const QString& name)
{
    const QPixmap picture = pixmap(name);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

QPixmap SVXRootIcons::logo()
{
    // A stack of sections through a cell, the outline drawn on each.
    QPixmap pixmap(125, 100);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const int widths[] = {34, 56, 66, 56, 34};
    for (int i = 0; i < 5; ++i) {
        // Plates rise by 14 with a depth of 12, so 2 pixels stay free between them: the first
        // covers y 66 to 78, the next 52 to 64. Each also sits 4 further right.
        const qreal y = 78 - i * 14;
        const QPolygonF plate({QPointF(10 + i * 4, y), QPointF(95 + i * 4, y), QPointF(115 - i * 4 + i * 8, y - 12),
                               QPointF(30 + i * 4, y - 12)});
        p.setPen(QPen(QColor(60, 60, 80), 1));
        p.setBrush(QColor(200, 205, 220, 210));
        p.drawPolygon(plate);
        // The plate's middle: (10 + 115) / 2 for the first, rounded down to 62. The widest
        // outline, 66, falls on the third plate.
        const qreal cx = 62 + i * 4;
        p.setPen(QPen(QColor(190, 30, 30), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(cx, y - 6), widths[i] / 2.0, 4);
    }
    p.setPen(QColor(30, 30, 60));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(14);
    p.setFont(font);
    // The caption stays below the lowest plate, whose front edge is at y 78.
    p.drawText(QRect(0, 82, 125, 18), Qt::AlignCenter, QStringLiteral("Serivo"));
    return pixmap;
}
