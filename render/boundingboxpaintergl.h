#ifndef RENDER_BOUNDINGBOXPAINTERGL_H
#define RENDER_BOUNDINGBOXPAINTERGL_H

#include "geometry/boundingbox.h"
#include "linalg/vorlavector.h"
#include "render/paintergl.h"

// Draws the twelve edges of an axis-aligned box as unlit lines of one colour.
template <class T>
class BoundingBoxPainterGL : public PainterGL<T>
{
public:
    // Both corners at the origin, white, width 1, active.
    BoundingBoxPainterGL();
    ~BoundingBoxPainterGL() override;

    BoundingBox<T> boundingBox() const override { return box_; }
    // Nothing when inactive or when the corners coincide; lighting is off only
    // during the draw.
    void glDraw() const override;

    void setBoundingBox(const BoundingBox<T>& box) { box_ = box; }
    const BoundingBox<T>& getBoundingBox() const { return box_; }
    void setColor(const Vector<int>& color) { color_ = color; }
    const Vector<int>& getColor() const { return color_; }
    void setLineWidth(float width) { lineWidth_ = width; }
    float getLineWidth() const { return lineWidth_; }
    void setActive(bool active) { active_ = active; }
    bool isActive() const { return active_; }

private:
    BoundingBox<T> box_;
    Vector<int> color_;
    float lineWidth_;
    bool active_;
};

extern template class BoundingBoxPainterGL<float>;
extern template class BoundingBoxPainterGL<double>;
extern template class BoundingBoxPainterGL<long double>;

#endif
