/*
 * Draws a triangle mesh with immediate-mode OpenGL calls, as filled triangles, as edges or,
 * through the base painter, as vertices. The shape enters through setShape, which tests its type
 * once, so the drawing methods can reach it through an unchecked cast. glDrawShape picks the
 * drawing by display mode and runs on each draw. Changing the smoothing attribute while a shape is
 * held also recomputes normals in the mesh itself.
 */
#include "render/trimeshpaintergl.h"

#include <GL/gl.h>

#include "foundation/exception.h"
#include "geometry/trimesh.h"
#include "render/vertexgl.h"

template <class T>
TriMeshPainterGL<T>::TriMeshPainterGL()
{
    // The base constructor has already chosen symbols, so the mode is replaced here. No shape is
    // held yet, so this call cannot reach the smoothing step.
    ShapePainterAttributesGL a = this->getAttributes();
    a.setDisplayMode(DisplaySurface);
    TriMeshPainterGL<T>::setAttributes(a);
}

template <class T>
TriMeshPainterGL<T>::~TriMeshPainterGL() = default;

template <class T>
const TriMesh<T>& TriMeshPainterGL<T>::mesh() const
{
    // The cast has no check of its own: it relies on the type test in setShape, and callers must
    // test hasShape() first.
    return static_cast<const TriMesh<T>&>(*this->getShape());
}

template <class T>
bool TriMeshPainterGL<T>::isOpaque() const
{
    return this->isOpaqueByTransparency();
}

template <class T>
void TriMeshPainterGL<T>::setShape(const Shape<T>& shape)
{
    // The test comes before the base call, so a rejected shape leaves the previous one in place.
    if (!dynamic_cast<const TriMesh<T>*>(&shape))
        raise<TypeError>("void TriMeshPainterGL<T>::setShape(...)", "Non TriMesh shape passed as function argument");
    ShapePainterGL<T>::setShape(shape);
}

template <class T>
void TriMeshPainterGL<T>::setAttributes(const ShapePainterAttributesGL& attributes)
{
    const ShapePainterAttributesGL& current = this->getAttributes();
    // Both levels are taken before the base call, since current may refer to the attributes about
    // to be replaced. Smoothing that is off counts as -1: going from off to 5 gives -1 and 5 and
    // smooths with 5, while setting 5 again gives equal values and leaves the normals alone.
    const int before = current.useSmoothing() ? current.getSmoothing() : -1;
    const int after = attributes.useSmoothing() ? attributes.getSmoothing() : -1;
    const bool eitherSmooths = current.useSmoothing() || attributes.useSmoothing();
    ShapePainterGL<T>::setAttributes(attributes);
    // The painted mesh's own normals change, for every user of the mesh.
    if (eitherSmooths && after != before && this->hasShape()) const_cast<TriMesh<T>&>(mesh()).smoothNormals(after);
}

template <class T>
void TriMeshPainterGL<T>::glDrawShape() const
{
    if (!this->hasShape()) return;
    const DisplayModeGL mode = this->getAttributes().getDisplayMode();
    if (mode == DisplaySurface)
        glDrawSurface();
    else if (mode == DisplayMesh)
        glDrawMesh();
    else
        VerticesPainterGL<T>::glDrawShape();
}

template <class T>
void TriMeshPainterGL<T>::glDrawSurface() const
{
    const TriMesh<T>& m = mesh();
    const unsigned int numVertices = static_cast<unsigned int>(m.getNumVertices());
    const unsigned int numNormals = static_cast<unsigned int>(m.getNumNormals());
    const TriMesh<int>* colors = m.getVertexColors();
    // Colours are looked up by vertex index, so a mesh of another size would be read past its end
    // or colour the wrong corners.
    if (colors && static_cast<unsigned int>(colors->getNumVertices()) != numVertices) colors = nullptr;
    const GLubyte alpha = this->alpha();
    const unsigned int* corners = m.getTriangleData();
    const unsigned int count = m.getNumTriangles();
    glBegin(GL_TRIANGLES);
    // The corner pointer advances in the loop header, so a skipped triangle still moves it on by
    // three.
    for (unsigned int t = 0; t < count; ++t, corners += 3) {
        // The whole triangle is dropped before a corner is sent, because GL_TRIANGLES groups
        // vertices by threes. With 4 vertices, the corners 1, 2, 4 are skipped since 4 >= 4.
        if (corners[0] >= numVertices || corners[1] >= numVertices || corners[2] >= numVertices) continue;
        for (int k = 0; k < 3; ++k) {
            const unsigned int c = corners[k];
            if (colors) vertexgl::color(colors->vertex(static_cast<int>(c)), alpha);
            // Colour and normal must precede the vertex call, which takes the current ones.
            // Sending zeros stops the previous corner's normal from carrying over.
            if (c < numNormals)
                vertexgl::normal(m.getNormal(c));
            else
                glNormal3f(0, 0, 0);
            vertexgl::vertex(m.vertex(static_cast<int>(c)));
        }
    }
    glEnd();
}

template <class T>
void TriMeshPainterGL<T>::glDrawMesh() const
{
    const TriMesh<T>& m = mesh();
    const unsigned int numVertices = static_cast<unsigned int>(m.getNumVertices());
    const unsigned int* corners = m.getTriangleData();
    const unsigned int count = m.getNumTriangles();
    // GL_LINES pairs up vertices, so each triangle sends six: triangles 0, 1, 2 and 0, 2, 3 give
    // six lines, with edge 0-2 among them twice.
    glBegin(GL_LINES);
    for (unsigned int t = 0; t < count; ++t, corners += 3) {
        if (corners[0] >= numVertices || corners[1] >= numVertices || corners[2] >= numVertices) continue;
        const Vector<T>& a = m.vertex(static_cast<int>(corners[0]));
        const Vector<T>& b = m.vertex(static_cast<int>(corners[1]));
        const Vector<T>& c = m.vertex(static_cast<int>(corners[2]));
        vertexgl::vertex(a), vertexgl::vertex(b);
        vertexgl::vertex(b), vertexgl::vertex(c);
        vertexgl::vertex(a), vertexgl::vertex(c);
    }
    glEnd();
}

template class TriMeshPainterGL<float>;
template class TriMeshPainterGL<double>;
template class TriMeshPainterGL<long double>;
