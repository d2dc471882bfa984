#ifndef GUI_FRAMEWORK_CANVASMODE_H
#define GUI_FRAMEWORK_CANVASMODE_H

#include <QtCore/QMetaType>

// What a slice canvas shows: its images (background), its items (foreground) or both.
enum CanvasMode { BackgroundMode = 0, ForegroundMode = 1, AllgroundMode = 2 };

Q_DECLARE_METATYPE(CanvasMode)

#endif
