#ifndef RENDER_PAINTERGL_H
#define RENDER_PAINTERGL_H

#include "geometry/boundingbox.h"

// Something a 3-D view draws: the region it occupies, whether it is opaque, and the
// OpenGL calls that draw it into the current context.
template <class T>
class PainterGL
{
public:
    PainterGL() = default;
    PainterGL(const PainterGL<T>&) = default;
    PainterGL<T>& operator=(const PainterGL<T>&) = default;
    virtual ~PainterGL();

    // The base occupies an empty box, is opaque and draws nothing.
    virtual BoundingBox<T> boundingBox() const;
    virtual bool isOpaque() const;
    virtual void glDraw() const;
};

extern template class PainterGL<float>;
extern template class PainterGL<double>;
extern template class PainterGL<long double>;

#endif
