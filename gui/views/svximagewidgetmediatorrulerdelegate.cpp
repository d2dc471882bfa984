/*
 * Implements a one-shot measuring tool whose whole state is an optional segment in image
 * coordinates. A left press while active creates it, moves shift its end, and the release removes
 * it and deactivates the tool; each change asks the canvas to repaint, which leads back to
 * paint(). The drawing and length methods dereference the segment, so they may be called just
 * while one exists.
 */
#include "gui/views/svximagewidgetmediatorrulerdelegate.h"

#include <cmath>

#include <QtCore/QLineF>
#include <QtGui/QFont>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtWidgets/QApplication>

#include "gui/framework/svximageproxy.h"
#include "gui/framework/svxpreferences.h"
#include "gui/views/svximagewidgetcanvas.h"
#include "gui/views/svximagewidgetmediator.h"

SVXImageWidgetMediatorRulerDelegate::SVXImageWidgetMediatorRulerDelegate(SVXImageWidgetMediator& mediator)
    : SVXImageWidgetMediatorDelegate(mediator)
{
}

void SVXImageWidgetMediatorRulerDelegate::activate()
{
    // The base class would raise an error here. Returning early also keeps a second cursor off
    // Qt's override stack, which would then need two restores.
    if (isActive()) return;
    SVXImageWidgetMediatorDelegate::activate();
    QApplication::setOverrideCursor(Qt::CrossCursor);
}

void SVXImageWidgetMediatorRulerDelegate::deactivate()
{
    // Comes first because it raises when the ruler is inactive; the cursor stack is then left
    // untouched.
    SVXImageWidgetMediatorDelegate::deactivate();
    QApplication::restoreOverrideCursor();
}

void SVXImageWidgetMediatorRulerDelegate::mousePressEvent(QMouseEvent* event)
{
    if (isActive() && event->buttons() == Qt::LeftButton) {
        const QPoint p = getCanvas().convertToImagePosition(event->position().toPoint());
        // Both ends start on the same pixel, giving length zero. As image coordinates they stay on
        // their pixels if the view moves.
        segment_ = std::make_pair(p, p);
        getCanvas().updateGL();
        event->accept();
        return;
    }
    // Another button pressed during a drag is swallowed; with no segment the press passes on.
    event->setAccepted(segment_.has_value());
}

void SVXImageWidgetMediatorRulerDelegate::mouseMoveEvent(QMouseEvent* event)
{
    // Asks for a segment, not for isActive(), so a drag under way continues if the ruler is
    // deactivated meanwhile.
    if (event->buttons() == Qt::LeftButton && segment_) {
        segment_->second = getCanvas().convertToImagePosition(event->position().toPoint());
        getCanvas().updateGL();
        event->accept();
        return;
    }
    event->ignore();
}

void SVXImageWidgetMediatorRulerDelegate::mouseReleaseEvent(QMouseEvent* event)
{
    // Uses button(), the one that caused the event: on a release, buttons() no longer contains it.
    if (event->button() == Qt::LeftButton && segment_) {
        segment_.reset();
        getCanvas().updateGL();
        // The ruler may have been switched off during the drag, and deactivating twice raises an
        // error.
        if (isActive()) deactivate();
        event->accept();
        return;
    }
    event->ignore();
}

void SVXImageWidgetMediatorRulerDelegate::paint()
{
    if (!segment_) return;
    drawRuler();
    drawValue();
}

// Each axis is scaled before the root is taken, since pixels need not be square. From (10, 10) to
// (13, 14) the length is 5 pixels; with pixels 0.5 wide and high it is 2.5 units.
float SVXImageWidgetMediatorRulerDelegate::lineLength(bool calibrated) const
{
    float dx = static_cast<float>(segment_->second.x() - segment_->first.x());
    float dy = static_cast<float>(segment_->second.y() - segment_->first.y());
    if (calibrated) {
        const PixelCalibration& calibration = getCanvas().getImageProxy().getPixelCalibration();
        dx *= calibration.getPixelWidth();
        dy *= calibration.getPixelHeight();
    }
    return std::sqrt(dx * dx + dy * dy);
}

QString SVXImageWidgetMediatorRulerDelegate::buildValueString(bool calibrated) const
{
    QString value;
    // Three significant digits: 5 gives "5", 1234 gives "1.23e+03".
    value.setNum(lineLength(calibrated), 'g', 3);
    if (calibrated)
        return value + QLatin1Char(' ') +
               QString::fromStdString(getCanvas().getImageProxy().getPixelCalibration().getLengthUnit().symbol());
    return QLatin1Char('[') + value + QStringLiteral(" pixels]");
}

void SVXImageWidgetMediatorRulerDelegate::drawRuler()
{
    SVXImageWidgetCanvas& canvas = getCanvas();
    const QPointF a = canvas.convertToCanvasPosition(segment_->first);
    const QPointF b = canvas.convertToCanvasPosition(segment_->second);
    QPainter painter(canvas.paintDevice());
    QPen pen(SVXPreferences::getSelectionColor(), 3);
    // Keeps the line width at 3 whatever the painter's transformation.
    pen.setCosmetic(true);
    painter.setPen(pen);
    // The direction turned by a right angle, for the end ticks. From (0, 0) to (30, 40) it is (40,
    // -30) with length 50, so n becomes (8, -6) and each tick is 20 long.
    const QPointF perpendicular(b.y() - a.y(), -(b.x() - a.x()));
    const double length = std::hypot(perpendicular.x(), perpendicular.y());
    // Coinciding ends have no direction: no ticks until the end moves.
    if (length > 0) {
        const QPointF n = perpendicular / length * 10.0;
        painter.drawLine(QLineF(a - n, a + n));
        painter.drawLine(QLineF(b - n, b + n));
    }
    painter.drawLine(QLineF(a, b));
}

void SVXImageWidgetMediatorRulerDelegate::drawValue()
{
    SVXImageWidgetCanvas& canvas = getCanvas();
    const QPoint a = canvas.convertToCanvasPosition(segment_->first);
    const QPoint b = canvas.convertToCanvasPosition(segment_->second);
    // The text starts on the side the ruler points to: an end at x = 100 gives 125 when the start
    // is at 40, and 75 when it is at 160.
    const int x = b.x() >= a.x() ? b.x() + 25 : b.x() - 25;
    QPainter painter(canvas.paintDevice());
    painter.setPen(SVXPreferences::getSelectionColor());
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(24);
    painter.setFont(font);
    painter.drawText(QPoint(x, b.y()), buildValueString(true));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.drawText(QPoint(x, b.y() + 32), buildValueString(false));
}
