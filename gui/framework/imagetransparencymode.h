#ifndef GUI_FRAMEWORK_IMAGETRANSPARENCYMODE_H
#define GUI_FRAMEWORK_IMAGETRANSPARENCYMODE_H

#include <QtCore/QMetaType>

// How two grey images are combined into one display.
enum ImageTransparencyMode {
    AdditionMode = 0,
    SubtractionMode = 1,
    MultiplicationMode = 2,
    MinimumMode = 3,
    MaximumMode = 4
};

Q_DECLARE_METATYPE(ImageTransparencyMode)

#endif
