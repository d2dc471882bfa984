#ifndef GUI_FRAMEWORK_SVXPAINTER_H
#define GUI_FRAMEWORK_SVXPAINTER_H

#include <memory>

#include <QtCore/QPoint>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>

class ModelItem;
class SVXWMConverter;

// A painter that draws model items on its device: slice pixel coordinates are
// converted through its world-model converter, then translated and turned about
// the centre of the converter's model rectangle.
class SVXPainter : public QPainter
{
public:
    explicit SVXPainter(QPaintDevice* device);
    ~SVXPainter();
    SVXPainter(const SVXPainter&) = delete;
    SVXPainter& operator=(const SVXPainter&) = delete;

    // Copies the converter's world and model rectangles.
    void setWMConverter(const SVXWMConverter& converter);
    // In device pixels.
    void setTranslation(const QPoint& translation);
    // In degrees, clockwise on screen.
    void setRotation(float degrees);

    // Draws the item in its attributes, completed by its model's and then by those
    // of a new model, and marks its selected vertices. Replaces the pen, the brush
    // and the transformation.
    void drawItem(const ModelItem& item);

private:
    void drawSymbols(const QPolygon& points, int symbol, int size);
    void drawSelection(const ModelItem& item, const QPolygon& points);

    std::unique_ptr<SVXWMConverter> converter_;
    QPoint translation_;
    float rotation_;
    // The device points of the item being drawn, kept for the next.
    QPolygon points_;
};

#endif
