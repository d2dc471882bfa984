/*
 * Draws a quad mesh as a surface with normals, as the lines of its levels and columns, or through
 * the curve stack painter, and then the caps that the attributes ask for. Setting a shape only
 * marks the normals stale. The next request for them fills a buffer with triangle normals, sums
 * these per vertex into a mesh of normals and frees the buffer, so later draws reuse the result.
 */
#include "render/quadmeshpaintergl.h"

#include <cmath>

#include <GL/gl.h>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "render/curvepaintergl.h"
#include "render/solidgl.h"
#include "render/vertexgl.h"

namespace {

// Minus the unit normal (q - p) x (s - q) of the triangle p, q, s; zero when the
// triangle has no area. Coordinates past a vector's end read as 0.
template <class T>
void negatedUnitNormal(const Vector<T>& p, const Vector<T>& q, const Vector<T>& s, T* out)
{
    auto at = [](const Vector<T>& v, int i) { return i < v.getSize() ? v[i] : T(0); };
    const T u0 = at(q, 0) - at(p, 0), u1 = at(q, 1) - at(p, 1), u2 = at(q, 2) - at(p, 2);
    const T w0 = at(s, 0) - at(q, 0), w1 = at(s, 1) - at(q, 1), w2 = at(s, 2) - at(q, 2);
    T n0 = u1 * w2 - u2 * w1;
    T n1 = u2 * w0 - u0 * w2;
    T n2 = u0 * w1 - u1 * w0;
    const T length = std::sqrt(n0 * n0 + n1 * n1 + n2 * n2);
    if (length > 0) n0 = n0 / length, n1 = n1 / length, n2 = n2 / length;
    // For p (0,0,0), q (1,0,0), s (0,1,0) the edges are (1,0,0) and (-1,1,0), their cross product
    // is (0,0,1) and out is (0,0,-1).
    out[0] = -n0, out[1] = -n1, out[2] = -n2;
}

template <class T>
void copy3(const T* from, T* to)
{
    to[0] = from[0], to[1] = from[1], to[2] = from[2];
}

} // namespace

template <class T>
QuadMeshPainterGL<T>::QuadMeshPainterGL() : normalsStale_(false), rowLength_(0)
{
    ShapePainterAttributesGL a = this->getAttributes();
    a.setDisplayMode(DisplaySurface);
    ShapePainterGL<T>::setAttributes(a);
}

template <class T>
QuadMeshPainterGL<T>::~QuadMeshPainterGL() = default;

template <class T>
bool QuadMeshPainterGL<T>::isOpaque() const
{
    return this->isOpaqueByTransparency();
}

template <class T>
void QuadMeshPainterGL<T>::setShape(const Shape<T>& shape)
{
    const QuadMesh<T>* mesh = dynamic_cast<const QuadMesh<T>*>(&shape);
    // Checked before the base takes the shape, so a refused one leaves the former shape and
    // normals in place.
    if (!mesh) raise<TypeError>("void QuadMeshPainterGL<T>::setShape(...)", "Non QuadMesh shape passed as function argument");
    ShapePainterGL<T>::setShape(shape);
    normalsStale_ = true;
}

template <class T>
const QuadMesh<T>& QuadMeshPainterGL<T>::normalMesh() const
{
    if (normalsStale_ && this->hasShape()) {
        normalMesh_ = QuadMesh<T>(3, mesh().getHeight(), mesh().getWidth(), 0, 0, false);
        allocateNormalBuffer();
        computeNormalBuffer();
        computeNormals();
        deleteNormalBuffer();
        // The flag falls last, so a build that throws is tried again at the next call.
        normalsStale_ = false;
    }
    return normalMesh_;
}

template <class T>
bool QuadMeshPainterGL<T>::isRegular() const
{
    const VertexStack<T>& m = mesh();
    const int w = mesh().getWidth();
    for (int l = 0; l < m.getHeight(); ++l)
        if (m[l].getSize() != w) return false;
    return true;
}

template <class T>
void QuadMeshPainterGL<T>::allocateNormalBuffer() const
{
    const int n = mesh().getHeight();
    const int w = mesh().getWidth();
    // A row holds two triangles for each of up to w quads, plus two leading entries for the quad
    // before column 0: w = 4 gives 10 vectors. The n - 1 bands between levels and one empty row at
    // either end make n + 1 rows.
    rowLength_ = 2 * static_cast<std::size_t>(w) + 2;
    normalBuffer_.assign((static_cast<std::size_t>(n) + 1) * rowLength_ * 3, T(0));
}

template <class T>
void QuadMeshPainterGL<T>::computeNormalBuffer() const
{
    const VertexStack<T>& m = mesh();
    const int n = m.getHeight();
    const int w = mesh().getWidth();
    // Levels of other sizes than the first get no normals.
    if (!isRegular()) return;
    const bool closed = !mesh().isOpen();
    for (int r = 0; r + 1 < n; ++r) {
        const Vertices<T>& lower = m[r];
        const Vertices<T>& upper = m[r + 1];
        // The quad between columns q - 1 and q is split along the diagonal from lower q to upper q
        // - 1 and fills entries 2q and 2q + 1. Column j thus finds the quad before it at 2j and
        // the one after it at 2j + 2.
        for (int q = 1; q < w; ++q) {
            negatedUnitNormal(lower.vertex(q - 1), lower.vertex(q), upper.vertex(q - 1), entry(r, 2 * q));
            negatedUnitNormal(lower.vertex(q), upper.vertex(q), upper.vertex(q - 1), entry(r, 2 * q + 1));
        }
        if (closed && w > 0) {
            negatedUnitNormal(lower.vertex(w - 1), lower.vertex(0), upper.vertex(w - 1), entry(r, 2 * w));
            negatedUnitNormal(lower.vertex(0), upper.vertex(0), upper.vertex(w - 1), entry(r, 2 * w + 1));
            // The closing quad lies before column 0 as well as after column w - 1, so its two
            // normals are repeated at the front, where column 0 looks.
            copy3(entry(r, 2 * w), entry(r, 0));
            copy3(entry(r, 2 * w + 1), entry(r, 1));
        }
    }
    // Rows -1 and n - 1 and the open mesh's ends stay the zero vectors they were
    // allocated as.
}

template <class T>
void QuadMeshPainterGL<T>::computeNormals() const
{
    const int n = normalMesh_.getHeight();
    const int w = normalMesh_.getWidth();
    for (int l = 0; l < n; ++l) {
        Vertices<T>& level = normalMesh_[l];
        for (int j = 0; j < w; ++j) {
            T s[3] = {0, 0, 0};
            // Adds four triangles from the band below the level and four from the band above;
            // column 2 reads entries 4 to 7 of both rows. They are unit vectors, so a triangle's
            // area does not weigh in. At the outer levels and open edges the absent neighbours are
            // zero vectors and add nothing.
            for (const int r : {l - 1, l}) {
                const T* e = entry(r, 2 * j);
                for (int k = 0; k < 4; ++k, e += 3) s[0] += e[0], s[1] += e[1], s[2] += e[2];
            }
            const T length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
            Vector<T>& v = level.vertex(j);
            for (int k = 0; k < 3; ++k) v[k] = length > 0 ? s[k] / length : s[k];
        }
    }
}

template <class T>
void QuadMeshPainterGL<T>::deleteNormalBuffer() const
{
    // Swapping with an empty vector gives the memory back, which clear would keep.
    std::vector<T>().swap(normalBuffer_);
    rowLength_ = 0;
}

template <class T>
void QuadMeshPainterGL<T>::glDrawSurface() const
{
    const QuadMesh<T>& mesh = this->mesh();
    // Levels as vertex lists: no curve cast per vertex.
    const VertexStack<T>& m = mesh;
    const int n = m.getHeight();
    const int w = mesh.getWidth();
    // The regularity test lets the code below index w columns in every level without further
    // checks.
    if (n < 2 || w < 1 || !isRegular()) return;
    const VertexStack<T>& normals = normalMesh();
    if (normals.getHeight() != n || normalMesh().getWidth() != w) return;
    const GLubyte alpha = this->alpha();
    // A colour mesh of other levels or width is ignored.
    const VertexStack<int>* colors = mesh.getVertexColors();
    if (colors && colors->getHeight() != n) colors = nullptr;
    // Dropping the colours also ends the loop, so the null pointer is not read.
    for (int l = 0; colors && l < n; ++l)
        if ((*colors)[l].getSize() != w) colors = nullptr;
    const bool closed = !mesh.isOpen();
    auto send = [&](int l, int j) {
        if (colors) vertexgl::color((*colors)[l].vertex(j), alpha);
        vertexgl::normal(normals[l].vertex(j));
        vertexgl::vertex(m[l].vertex(j));
    };
    for (int i = 1; i < n; ++i) {
        glBegin(GL_TRIANGLE_STRIP);
        // Lower and upper vertex alternate, two triangles to a quad; a closed mesh repeats column
        // 0 to shut the ring. Closed with w = 4, a strip has 10 vertices and 8 triangles.
        for (int j = 0; j < w; ++j) send(i - 1, j), send(i, j);
        if (closed) send(i - 1, 0), send(i, 0);
        glEnd();
    }
}

template <class T>
void QuadMeshPainterGL<T>::glDrawShape() const
{
    if (!this->hasShape()) return;
    const QuadMesh<T>& m = mesh();
    const ShapePainterAttributesGL& a = this->getAttributes();
    const DisplayModeGL mode = a.getDisplayMode();
    if (mode == DisplaySurface) {
        glDrawSurface();
    } else if (mode == DisplayMesh) {
        CurvePainterGL<T> levels;
        // The mode passed on is DisplayMesh, neither of the symbol modes, so the curve painter
        // draws just the line of each level.
        levels.setAttributes(a);
        for (int l = 0; l < m.getHeight(); ++l) {
            levels.setShape(m[l]);
            levels.glDraw();
        }
        // One open line through column i of every level, drawn as the curve
        // painter draws it (set-up, strip, take-down); short levels are passed.
        for (int i = 0; i < m.getWidth(); ++i) {
            this->glPreDraw();
            glBegin(GL_LINE_STRIP);
            for (int l = 0; l < m.getHeight(); ++l)
                if (i < m[l].getSize()) vertexgl::vertex(m[l].vertex(i));
            glEnd();
            this->glPostDraw();
        }
    } else {
        CurveStackPainterGL<T>::glDrawShape();
    }
    const QuadMesh<T>* caps[2] = {a.hasBeginCapFlag() && a.getBeginCapFlag() && m.hasBeginCap() ? m.getBeginCap() : nullptr,
                                  a.hasEndCapFlag() && a.getEndCapFlag() && m.hasEndCap() ? m.getEndCap() : nullptr};
    for (const QuadMesh<T>* cap : caps) {
        if (!cap) continue;
        // The painter lives for one draw, so in surface mode a cap's normals are built anew each
        // time. It takes the same attributes, so caps of the cap itself are drawn in turn.
        QuadMeshPainterGL<T> painter;
        painter.setAttributes(a);
        painter.setShape(*cap);
        painter.glDraw();
    }
}

template class QuadMeshPainterGL<float>;
template class QuadMeshPainterGL<double>;
template class QuadMeshPainterGL<long double>;
