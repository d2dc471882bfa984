// Vertex colours of a quad mesh from a matrix of values and a colour table.

#include <cmath>

#include "foundation/exception.h"
#include "geometry/quadmesh.h"
#include "linalg/vorlamatrix.h"

namespace {

// Colour index of v on the range [lo, hi]: floor of the fraction times 255, in
// extended precision for every type; 0 without a range or for a value that is not
// a number, clamped to 0..255.
template <class T>
int colorIndex(T v, T lo, T hi)
{
    const long double x = static_cast<long double>(v);
    const long double l = static_cast<long double>(lo);
    const long double h = static_cast<long double>(hi);
    if (std::isnan(x) || !(h != l)) return 0;
    if (x < l) return 0;
    if (x > h) return 255;
    const long double k = std::floor((x - l) / (h - l) * 255.0L);
    if (!(k >= 0.0L)) return 0;
    if (k >= 255.0L) return 255;
    return static_cast<int>(k);
}

} // namespace

template <class T>
QuadMesh<int> QuadMesh<T>::buildVertexColors(const Matrix<T>& values, const Vector<unsigned char>& red,
                                             const Vector<unsigned char>& green, const Vector<unsigned char>& blue)
{
    if (red.getSize() < 256 || green.getSize() < 256 || blue.getSize() < 256)
        raise<SizeError>("QuadMesh<int> QuadMesh<T>::buildVertexColors(const Matrix<T>&, ...)",
                         "The colormap has fewer than 256 entries");
    const T hi = values.max().max();
    const T lo = values.min().min();
    const int rows = values.getSize1();
    const int columns = values.getSize2();
    QuadMesh<int> colors(3, rows, columns, 0, 0, false);
    for (int i = 0; i < rows; ++i) {
        const Vector<T>& row = values[i];
        Curve<int>& curve = colors[i];
        for (int j = 0; j < columns; ++j) {
            const int k = colorIndex(row[j], lo, hi);
            Vector<int>& point = curve.vertex(j);
            point[0] = red[k];
            point[1] = green[k];
            point[2] = blue[k];
        }
    }
    return colors;
}

#define QUADMESH_COLOR_MEMBERS(T)                                                                         \
    template QuadMesh<int> QuadMesh<T>::buildVertexColors(const Matrix<T>&, const Vector<unsigned char>&, \
                                                          const Vector<unsigned char>&, const Vector<unsigned char>&);

QUADMESH_COLOR_MEMBERS(int)
QUADMESH_COLOR_MEMBERS(float)
QUADMESH_COLOR_MEMBERS(double)
QUADMESH_COLOR_MEMBERS(long double)

#undef QUADMESH_COLOR_MEMBERS
