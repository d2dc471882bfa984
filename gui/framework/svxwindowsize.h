#ifndef GUI_FRAMEWORK_SVXWINDOWSIZE_H
#define GUI_FRAMEWORK_SVXWINDOWSIZE_H

#include <QtCore/QSize>

// The default size of a tool window: two thirds of the desktop (the primary screen's
// virtual geometry, 1024 x 768 without a screen) in each direction.
QSize defaultWindowSize();

#endif
