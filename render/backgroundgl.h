#ifndef RENDER_BACKGROUNDGL_H
#define RENDER_BACKGROUNDGL_H

#include "linalg/vorlavector.h"

// The background of a 3-D view: a colour (red, green, blue, alpha, 0 to 255) drawn
// plain or as a vertical gradient from a third of it at the bottom to it at the top.
class BackgroundGL
{
public:
    // 85, 170, 255, 255 with the gradient.
    BackgroundGL();

    const Vector<int>& getColor() const { return color_; }
    // Copies the given components over the first ones; three keep the alpha.
    void setColor(const Vector<int>& color);
    void setGradientEnabled(bool enabled) { gradient_ = enabled; }
    bool isGradientEnabled() const { return gradient_; }

    // The gradient leaves the projection matrix current; the plain colour clears
    // the colour and depth buffers.
    void glDraw() const;

private:
    Vector<int> color_;
    bool gradient_;
};

#endif
