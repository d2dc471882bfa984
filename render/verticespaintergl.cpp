/*
 * Draws the vertices of a list either as one batch of OpenGL points or as a solid placed at each
 * vertex. glDrawShape decides between the two from the symbol attributes at each draw. The solid
 * is compiled into a display list when it is used more than once, and the list lives for a single
 * draw.
 */
#include "render/verticespaintergl.h"

#include <GL/gl.h>

#include "geometry/vertices.h"
#include "render/solidgl.h"
#include "render/vertexgl.h"

template <class T>
VerticesPainterGL<T>::VerticesPainterGL()
{
    ShapePainterAttributesGL a = this->getAttributes();
    a.setDisplayMode(DisplaySymbol);
    this->setAttributes(a);
}

template <class T>
VerticesPainterGL<T>::~VerticesPainterGL() = default;

template <class T>
void VerticesPainterGL<T>::setShape(const Vertices<T>& vertices)
{
    ShapePainterGL<T>::setShape(vertices);
}

template <class T>
void VerticesPainterGL<T>::glDrawShape() const
{
    if (!this->hasShape()) return;
    // The inherited setShape overloads stay visible, so the type is checked here: a shape that is
    // not a vertex list throws std::bad_cast.
    const Vertices<T>& vertices = dynamic_cast<const Vertices<T>&>(*this->getShape());
    const ShapePainterAttributesGL& a = this->getAttributes();
    // Solids need both the symbol attribute in use and a symbol that solidgl counts as solid;
    // anything else becomes points.
    if (a.useVertexSymbol() && solidgl::isSolid(a.getVertexSymbol()))
        glDrawSymbols(vertices);
    else
        glDrawPoints(vertices);
}

template <class T>
void VerticesPainterGL<T>::glDrawPoints(const Vertices<T>& vertices) const
{
    const ShapePainterAttributesGL& a = this->getAttributes();
    // Points of no size are not drawn (OpenGL would draw them at the last size).
    if (a.useSymbolSize() && !solidgl::isDrawableSize(a.getSymbolSize())) return;
    glBegin(GL_POINTS);
    for (int i = 0; i < vertices.getSize(); ++i) {
        vertexgl::vertex(vertices.vertex(i));
    }
    glEnd();
}

template <class T>
void VerticesPainterGL<T>::glDrawSymbols(const Vertices<T>& vertices) const
{
    const ShapePainterAttributesGL& a = this->getAttributes();
    // The fallback matters for direct calls, as glDrawShape comes here only with a symbol in use.
    const VertexSymbolGL symbol = a.useVertexSymbol() ? a.getVertexSymbol() : SymbolDot;
    const float r = this->symbolRadius();
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The solid is built once for all vertices.
    const unsigned int list = vertices.getSize() > 1 ? solidgl::compile(symbol, r) : 0;
    for (int i = 0; i < vertices.getSize(); ++i) {
        GLfloat c[3];
        vertexgl::coordinates(vertices.vertex(i), c);
        // Each translation is undone by the pop, so the offsets of successive vertices do not add
        // up.
        glPushMatrix();
        glTranslatef(c[0], c[1], c[2]);
        if (list)
            glCallList(list);
        else
            solidgl::draw(symbol, r);
        glPopMatrix();
    }
    // The list is also 0 for a single vertex, which the loop draws directly.
    solidgl::release(list);
    glDisable(GL_CULL_FACE);
}

template class VerticesPainterGL<float>;
template class VerticesPainterGL<double>;
template class VerticesPainterGL<long double>;
