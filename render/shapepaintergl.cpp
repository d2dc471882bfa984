/*
 * Holds the state and the fixed drawing sequence shared by painters of a single shape. Drawing
 * sets OpenGL state from the attributes, calls the derived class's shape drawing and then takes
 * part of that state down again. The bounding box is computed lazily and cached until the next
 * setShape, with a direct walk over vertex lists and stacks in place of the shape's own method.
 * The shape is held by plain pointer and never owned.
 */
#include "render/shapepaintergl.h"

#include <algorithm>

#include <GL/gl.h>

#include "geometry/shape.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "render/solidgl.h"

namespace {

// The per-axis minima and maxima over the first d coordinates of the vertices, in
// the order of the shape's vertex walk; the first vertex starts both corners.
template <class T>
class BoxWalk
{
public:
    explicit BoxWalk(int d) : d_(d) {}

    // May be called for several lists in turn; the corners keep growing across calls. For vertices
    // (1, 5) and (3, 2) the corners start at (1, 5) and end as (1, 2) and (3, 5).
    void add(const Vertices<T>& list)
    {
        const int n = list.getSize();
        // An empty list has no first vertex to start from, and leaving here also avoids asking for
        // its server.
        if (n == 0) return;
        const VertexServer<T>& server = *list.getServer();
        int k = 0;
        if (!started_) {
            lo_ = server[list.getIndex(0)];
            hi_ = lo_;
            started_ = true;
            k = 1;
        }
        T* lo = lo_.data();
        T* hi = hi_.data();
        // Limits the walk to coordinates the corners really have when the first vertex has fewer
        // than the space.
        const int d = std::min(d_, lo_.getSize());
        for (; k < n; ++k) {
            const T* c = server.coordinates(list.getIndex(k));
            for (int i = 0; i < d; ++i) {
                if (c[i] < lo[i]) lo[i] = c[i];
                if (c[i] > hi[i]) hi[i] = c[i];
            }
        }
    }
    BoundingBox<T> box() const
    {
        // Without a single vertex the box collapses to the origin, with as many zeros as the space
        // has dimensions.
        if (!started_) {
            Vector<T> zero;
            zero.setZeros(d_);
            return BoundingBox<T>(zero, zero);
        }
        return BoundingBox<T>(lo_, hi_);
    }

private:
    int d_;
    bool started_ = false;
    Vector<T> lo_, hi_;
};

// Shape<T>::boundingBox, walking point lists and their stacks directly.
template <class T>
BoundingBox<T> boxOf(const Shape<T>& shape)
{
    BoxWalk<T> walk(shape.getSpace());
    if (const auto* list = dynamic_cast<const Vertices<T>*>(&shape)) {
        walk.add(*list);
    } else if (const auto* stack = dynamic_cast<const VertexStack<T>*>(&shape)) {
        for (int l = 0; l < stack->getHeight(); ++l) walk.add((*stack)[l]);
    } else {
        // Other shapes compute their own box; the walk stays unused.
        return shape.boundingBox();
    }
    return walk.box();
}

} // namespace

template <class T>
ShapePainterGL<T>::ShapePainterGL() : shape_(nullptr), boxStale_(true)
{
}

template <class T>
ShapePainterGL<T>::~ShapePainterGL() = default;

template <class T>
BoundingBox<T> ShapePainterGL<T>::boundingBox() const
{
    if (!shape_) return BoundingBox<T>();
    // The method is const, so the cache is mutable. The stale flag drops only after the box is
    // stored, so an exception in between leads to a fresh attempt.
    if (boxStale_) {
        box_ = boxOf(*shape_);
        boxStale_ = false;
    }
    return box_;
}

// Ignores transparency. A painter that honors it overrides this and can use
// isOpaqueByTransparency().
template <class T>
bool ShapePainterGL<T>::isOpaque() const
{
    return true;
}

template <class T>
void ShapePainterGL<T>::glDraw() const
{
    if (!shape_ || !isVisible()) return;
    glPreDraw();
    glDrawShape();
    glPostDraw();
}

// Passing the same shape again is meaningful: it forces the box to be recomputed.
template <class T>
void ShapePainterGL<T>::setShape(const Shape<T>& shape)
{
    shape_ = &shape;
    boxStale_ = true;
}

template <class T>
void ShapePainterGL<T>::setAttributes(const ShapePainterAttributesGL& attributes)
{
    attributes_ = attributes;
}

template <class T>
void ShapePainterGL<T>::glInit()
{
}

template <class T>
void ShapePainterGL<T>::glClear()
{
}

// An absent or undrawable size leaves the current OpenGL point size or line width in force,
// including one left by an earlier painter.
template <class T>
void ShapePainterGL<T>::glPreDraw() const
{
    const ShapePainterAttributesGL& a = attributes_;
    solidgl::setColorAndMaterial(a);
    if (a.useSymbolSize() && solidgl::isDrawableSize(a.getSymbolSize())) glPointSize(a.getSymbolSize());
    if (a.useLineWidth() && solidgl::isDrawableSize(a.getLineWidth())) glLineWidth(a.getLineWidth());
}

template <class T>
void ShapePainterGL<T>::glPostDraw() const
{
    // Undoes the color material only; point size and line width are not restored. The attributes
    // must not change between set-up and take-down, as the same color test decides both.
    if (attributes_.useColor()) glDisable(GL_COLOR_MATERIAL);
}

template <class T>
bool ShapePainterGL<T>::isVisible() const
{
    return attributes_.useVisibility() ? attributes_.getVisibility() : true;
}

template <class T>
float ShapePainterGL<T>::symbolRadius() const
{
    return attributes_.useSymbolSize() ? attributes_.getSymbolSize() : 1.0f;
}

template <class T>
bool ShapePainterGL<T>::isOpaqueByTransparency() const
{
    // Compared before truncation, so 254.9 is not opaque and its alpha becomes 254.
    return !attributes_.useTransparency() || attributes_.getTransparency() == 255.0f;
}

template <class T>
unsigned char ShapePainterGL<T>::alpha() const
{
    return attributes_.useTransparency() ? solidgl::alphaByte(attributes_.getTransparency()) : 255;
}

template <class T>
void ShapePainterGL<T>::glDrawSymbol() const
{
    if (attributes_.useVertexSymbol()) solidgl::draw(attributes_.getVertexSymbol(), symbolRadius());
}

template <class T>
void ShapePainterGL<T>::glDrawSphere() const
{
    solidgl::sphere(symbolRadius());
}

template <class T>
void ShapePainterGL<T>::glDrawCube() const
{
    solidgl::cube(symbolRadius());
}

template <class T>
void ShapePainterGL<T>::glDrawTetrahedron() const
{
    solidgl::tetrahedron(symbolRadius());
}

template <class T>
void ShapePainterGL<T>::glDrawDiamond() const
{
    solidgl::diamond(symbolRadius());
}

// The member definitions are visible only in this source, so a further scalar type needs its own
// instantiation here and its extern declaration in the header.
template class ShapePainterGL<float>;
template class ShapePainterGL<double>;
template class ShapePainterGL<long double>;
