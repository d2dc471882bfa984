/*
 * Follows the mouse over the canvas and, while active, turns each position into a text about the
 * image pixel there. The position is converted to image coordinates, checked against the image's
 * bounds, and the value is read from the raw data according to the depth.
 */
#include "gui/views/svximagewidgetmediatorpixelinfodelegate.h"

#include <cstdint>
#include <cstring>

#include <QtGui/QMouseEvent>

#include "gui/framework/svximageproxy.h"
#include "gui/views/svximagewidgetcanvas.h"
#include "gui/views/svximagewidgetmediator.h"
#include "gui/views/svximagewidgetstatusbar.h"
#include "imaging/colormap.h"
#include "imaging/image.h"

SVXImageWidgetMediatorPixelInfoDelegate::SVXImageWidgetMediatorPixelInfoDelegate(SVXImageWidgetMediator& mediator)
    : SVXImageWidgetMediatorDelegate(mediator)
{
}

void SVXImageWidgetMediatorPixelInfoDelegate::mouseMoveEvent(QMouseEvent* event)
{
    if (isActive()) updatePixelInfo(event->position().toPoint());
    // Not anyEvent(): the move goes on to the canvas whatever state the delegate is in.
    event->ignore();
}

void SVXImageWidgetMediatorPixelInfoDelegate::updatePixelInfo(const QPoint& position)
{
    SVXImageWidgetMediator& mediator = getMediator();
    if (!mediator.hasStatusBar()) return;
    const SVXImageProxy& proxy = getCanvas().getImageProxy();
    QString text;
    if (proxy.hasImage()) {
        const Image& image = proxy.getImage();
        const QPoint p = getCanvas().convertToImagePosition(position);
        // The converted position can lie outside the image, and the data must not be read there.
        if (p.x() >= 0 && p.x() < image.getWidth() && p.y() >= 0 && p.y() < image.getHeight()) {
            text = QStringLiteral("X=%1, Y=%2").arg(p.x()).arg(p.y());
            // Widened before multiplying, since a large image's pixel count can exceed an int. The
            // rows follow each other without padding: at width 640, pixel (3, 2) has index 1283.
            const long long at = static_cast<long long>(p.y()) * image.getWidth() + p.x();
            const unsigned char* data = image.getData();
            switch (image.getDepth()) {
            case 8:
                // An index beyond the colormap, say 200 with 128 entries, has no colour to look up
                // and is shown as the bare index by the next branch.
                if (image.isIndexed() && image.getColormap() && data[at] < image.getColormap()->getSize()) {
                    const Colormap& map = *image.getColormap();
                    const int i = data[at];
                    text += QStringLiteral(", Idx=%1, RGB=%2 %3 %4")
                                .arg(i)
                                .arg(map.getRed()[i])
                                .arg(map.getGreen()[i])
                                .arg(map.getBlue()[i]);
                } else if (image.isIndexed()) {
                    text += QStringLiteral(", Idx=%1").arg(data[at]);
                } else {
                    text += QStringLiteral(", G=%1").arg(data[at]);
                }
                break;
            case 16: {
                std::uint16_t value;
                // Copied bytewise, so the address need not be aligned for a 16-bit read; the bytes
                // are taken in the machine's order.
                std::memcpy(&value, data + 2 * at, sizeof value);
                text += QStringLiteral(", G=%1").arg(value);
                break;
            }
            case 24:
            case 32: {
                // Index 1283 starts at byte 3849 for 24 bits and 5132 for 32, whose fourth byte is
                // not shown.
                const unsigned char* pixel = data + at * (image.getDepth() / 8);
                text += QStringLiteral(", RGB=%1 %2 %3").arg(pixel[0]).arg(pixel[1]).arg(pixel[2]);
                break;
            }
            default:
                break;
            }
        }
    }
    // Also reached with an empty text, which clears the previous pixel's values.
    mediator.getStatusBar().setPixelInfo(text);
}
