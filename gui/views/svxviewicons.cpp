/*
 * Paints 16 by 16 icons on a transparent pixmap. A request looks its name up in QPixmapCache and
 * on a miss has draw choose the shapes for it, so later requests reuse the picture for as long as
 * the cache holds it. An unknown name yields a null pixmap, which is not cached.
 */
#include "gui/views/svxviewicons.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtGui/QPixmapCache>
#include <QtGui/QPolygon>

namespace {

// The pale brush stays set on return, and the zoomfit rectangle is filled with it; draw replaces
// only the pen.
void magnifier(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
}

// turns counts clockwise quarter turns from the upward arrow, about the centre of the icon. As y
// points down, one turn carries the tip from (0, -7) to (7, 0), which is right.
void arrow(QPainter& p, int turns)
{
    p.translate(8, 8);
    p.rotate(90.0 * turns);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 200));
    p.drawPolygon(QPolygon({QPoint(0, -7), QPoint(6, 0), QPoint(2, 0), QPoint(2, 7), QPoint(-2, 7), QPoint(-2, 0),
                            QPoint(-6, 0)}));
}

void picture(QPainter& p, bool image, bool items)
{
    p.setPen(Qt::black);
    p.setBrush(image ? QBrush(QColor(150, 150, 150)) : QBrush(Qt::white));
    p.drawRect(1, 1, 13, 13);
    if (image) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 90, 90));
        p.drawRect(2, 8, 12, 6);
    }
    // Drawn last and without a brush, so that the ring lies over the image and the image shows
    // through it.
    if (items) {
        p.setPen(QPen(Qt::red, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(4, 3, 8, 8));
    }
}

QPixmap draw(const QString& name)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (name == QLatin1String("zoomin") || name == QLatin1String("zoomout") || name == QLatin1String("zoomfit")) {
        magnifier(p);
        p.setPen(QPen(Qt::black, 1.5));
        if (name == QLatin1String("zoomfit")) {
            p.drawRect(QRectF(4, 4, 4, 4));
        } else {
            p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
            if (name == QLatin1String("zoomin")) p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
        }
    } else if (name == QLatin1String("panUp")) {
        arrow(p, 0);
    } else if (name == QLatin1String("panRight")) {
        arrow(p, 1);
    } else if (name == QLatin1String("panDown")) {
        arrow(p, 2);
    } else if (name == QLatin1String("panLeft")) {
        arrow(p, 3);
    } else if (name == QLatin1String("ruler")) {
        p.setPen(Qt::black);
        p.setBrush(QColor(250, 220, 120));
        p.drawRect(QRectF(0.5, 5.5, 15, 5));
        // Ticks stand at x = 2, 5, 8, 11 and 14; even ones end at 9 and odd ones at 8, so long and
        // short alternate.
        for (int x = 2; x < 15; x += 3) p.drawLine(QPointF(x + 0.5, 5.5), QPointF(x + 0.5, x % 2 ? 8 : 9));
    } else if (name == QLatin1String("modebg_xpm")) {
        picture(p, true, false);
    } else if (name == QLatin1String("modefg_xpm")) {
        picture(p, false, true);
    } else if (name == QLatin1String("modebgfg_xpm")) {
        picture(p, true, true);
    } else {
        return QPixmap();
    }
    return pixmap;
}

} // namespace

// Drawn once and kept in the application's pixmap cache, since every view asks again.
QIcon SVXViewIcons::icon(const QString& name)
{
    // The cache is shared by the whole application, so the prefix keeps a plain name such as ruler
    // from meeting another key.
    const QString key = QStringLiteral("SVXViewIcons:") + name;
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = draw(name);
        if (!pixmap.isNull()) QPixmapCache::insert(key, pixmap);
    }
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}
