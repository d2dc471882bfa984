/*
 * Derives a window size from the whole virtual desktop, which can span several monitors.
 */
#include "gui/framework/svxwindowsize.h"

#include <QtCore/QRect>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

QSize defaultWindowSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
    // Without a screen this gives 683 x 512.
    return QSize(qRound(2.0 * desktop.width() / 3.0), qRound(2.0 * desktop.height() / 3.0));
}
