/*
 * Draws a voxel matrix with immediate-mode OpenGL, one symbol per voxel. The drawing first finds
 * the largest value, then lets a grid over the box supply cell centres and widths, and scales each
 * symbol by its voxel's share of that maximum. Solid symbols are drawn as geometry under a
 * translated matrix, while other symbols become points. A GL context must be current, and the
 * matrix, held by pointer, must still be alive when drawing starts.
 */
#include "render/voxelmatrixpaintergl.h"

#include <vector>

#include <GL/gl.h>
#include <GL/glu.h>

#include "geometry/grid.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"
#include "render/solidgl.h"

template <class T>
VoxelMatrixPainterGL<T>::VoxelMatrixPainterGL() : matrix_(nullptr)
{
}

template <class T>
VoxelMatrixPainterGL<T>::~VoxelMatrixPainterGL() = default;

// Each voxel is drawn as a vertices painter with the attributes and the voxel's
// symbol size would draw its one vertex; the state every voxel shares (colour,
// material, line width, culling) is set once.
template <class T>
void VoxelMatrixPainterGL<T>::glDraw() const
{
    if (!matrix_ || box_.getVertex1().getSize() != 3 || box_.getVertex2().getSize() != 3) return;
    const ShapePainterAttributesGL& a = attributes_;
    if (a.useVisibility() && !a.getVisibility()) return;
    const VoxelMatrix<T>& matrix = *matrix_;
    const int n1 = matrix.getSize1(), n2 = matrix.getSize2(), n3 = matrix.getSize3();
    // An empty matrix raises the maximum's size error.
    const PixelMatrix<T> rowMaxima = matrix.max();
    // The maximum over the third index is already taken, so a scan of the remaining two dimensions
    // gives the overall maximum.
    T m = rowMaxima(0, 0);
    for (int i = 0; i < rowMaxima.getSize1(); ++i)
        for (int j = 0; j < rowMaxima.getSize2(); ++j)
            if (rowMaxima(i, j) > m) m = rowMaxima(i, j);
    // Written as a negation so that a NaN maximum also ends here, before m is used as a divisor.
    if (!(m > T(0))) return;

    Grid<T> grid;
    Vector<int> cells(3);
    cells[0] = n1, cells[1] = n2, cells[2] = n3;
    grid.setSize(cells);
    grid.setBoundingBox(box_);
    std::vector<Vector<T>> centres;
    grid.centers(centres);
    const Vector<T> widths = grid.resolutions();
    T narrowest = widths[0];
    for (int axis = 1; axis < 3; ++axis)
        if (widths[axis] < narrowest) narrowest = widths[axis];
    // For spheres the size is a radius: two full-size neighbours along the narrowest axis keep a
    // gap of 0.1 cell widths.
    const T s0 = T(0.45) * narrowest;

    const bool solid = a.useVertexSymbol() && solidgl::isSolid(a.getVertexSymbol());
    const VertexSymbolGL symbol = solid ? a.getVertexSymbol() : SymbolDot;
    solidgl::setColorAndMaterial(a);
    if (a.useLineWidth() && solidgl::isDrawableSize(a.getLineWidth())) glLineWidth(a.getLineWidth());
    if (solid) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    // The quadric stays null for other symbols or when GLU cannot create one; solidgl::draw then
    // does the work.
    GLUquadric* quadric = symbol == SymbolSphere ? gluNewQuadric() : nullptr;
    if (quadric) {
        gluQuadricDrawStyle(quadric, GLU_FILL);
        gluQuadricNormals(quadric, GLU_SMOOTH);
    }
    float lastSize = 0;
    for (int i = 0; i < n1; ++i)
        for (int j = 0; j < n2; ++j)
            for (int k = 0; k < n3; ++k) {
                // With a narrowest width of 2, s0 is 0.9, so a voxel of 5 under a maximum of 10
                // gets size 0.45.
                const float size = static_cast<float>(s0 * matrix(i, j, k) / m);
                if (!solidgl::isDrawableSize(size)) continue;
                lastSize = size;
                const GLfloat x = static_cast<GLfloat>(centres[0][i]), y = static_cast<GLfloat>(centres[1][j]),
                              z = static_cast<GLfloat>(centres[2][k]);
                if (!solid) {
                    // OpenGL does not accept a point size between glBegin and glEnd, so each point
                    // needs a pair of its own.
                    glPointSize(size);
                    glBegin(GL_POINTS);
                    glVertex3f(x, y, z);
                    glEnd();
                    continue;
                }
                glPushMatrix();
                glTranslatef(x, y, z);
                if (quadric)
                    gluSphere(quadric, size, 8, 6);
                else
                    solidgl::draw(symbol, size);
                glPopMatrix();
            }
    if (quadric) gluDeleteQuadric(quadric);
    // The state the last voxel's own set-up and take-down would leave.
    if (solid) {
        glDisable(GL_CULL_FACE);
        if (lastSize > 0) glPointSize(lastSize);
    }
    if (a.useColor()) glDisable(GL_COLOR_MATERIAL);
}

// The member definitions are visible in this file alone, so another element type needs its own
// line here and in the header.
template class VoxelMatrixPainterGL<float>;
template class VoxelMatrixPainterGL<double>;
template class VoxelMatrixPainterGL<long double>;
