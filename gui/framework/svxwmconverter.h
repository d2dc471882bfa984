#ifndef GUI_FRAMEWORK_SVXWMCONVERTER_H
#define GUI_FRAMEWORK_SVXWMCONVERTER_H

#include <string>

#include <QtCore/QPoint>
#include <QtCore/QRect>

#include "stack/wmconverter.h"

// The world-model converter with Qt rectangles and points. A QRect stands for the
// rectangle from its left-top to its right-bottom corner, both included.
class SVXWMConverter : public WMConverter
{
public:
    SVXWMConverter();
    ~SVXWMConverter() override;

    using WMConverter::setModel;
    using WMConverter::setWorld;
    using WMConverter::toModel;
    using WMConverter::toWorld;

    void setWorld(const QRect& rect);
    void setModel(const QRect& rect);
    QRect getWorld() const;
    QRect getModel() const;

    QPoint toModel(const QPoint& point) const;
    QPoint toWorld(const QPoint& point) const;
    // Corner by corner, without reordering.
    QRect toModel(const QRect& rect) const;
    QRect toWorld(const QRect& rect) const;

    // The title, both rectangles, then the world converted to the model and the
    // model converted to the world.
    void print(const std::string& title) const;
};

#endif
