#ifndef TESTS_RENDER_RENDERTEST_H
#define TESTS_RENDER_RENDERTEST_H

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "glcontext.h"
#include "linalg/vorlavector.h"
#include "render/shapepainterattributesgl.h"

// Helpers shared by the painter cases: vectors, state reads and the geometry of
// captured primitives.
namespace rendertest {

using Point = std::array<float, 3>;
using glcontext::Primitive;
using glcontext::capture;
using glcontext::captureColored;

inline Vector<int> rgb(int r, int g, int b)
{
    Vector<int> v(3);
    v[0] = r, v[1] = g, v[2] = b;
    return v;
}

template <class T>
Vector<T> vec(double x, double y, double z)
{
    Vector<T> v(3);
    v[0] = static_cast<T>(x), v[1] = static_cast<T>(y), v[2] = static_cast<T>(z);
    return v;
}

// A copy of the painter's attributes in another display mode.
template <class Painter>
ShapePainterAttributesGL withMode(const Painter& painter, DisplayModeGL mode)
{
    ShapePainterAttributesGL a = painter.getAttributes();
    a.setDisplayMode(mode);
    return a;
}

inline float getFloat(GLenum name)
{
    GLfloat v[4] = {0, 0, 0, 0};
    glGetFloatv(name, v);
    return v[0];
}

inline std::array<float, 4> getFloat4(GLenum name)
{
    std::array<float, 4> v{};
    glGetFloatv(name, v.data());
    return v;
}

inline std::array<float, 4> getMaterial(GLenum face, GLenum name)
{
    std::array<float, 4> v{};
    glGetMaterialfv(face, name, v.data());
    return v;
}

// Tokens in order, as text: P point, L line segment (the reset token of a first
// segment too), T<n> polygon of n.
inline std::string tokens(const std::vector<Primitive>& ps)
{
    std::string s;
    for (const Primitive& p : ps) {
        switch (p.token) {
        case GL_POINT_TOKEN: s += 'P'; break;
        case GL_LINE_RESET_TOKEN:
        case GL_LINE_TOKEN: s += 'L'; break;
        case GL_POLYGON_TOKEN: s += "T" + std::to_string(p.vertices.size()); break;
        default: s += '?';
        }
    }
    return s;
}

inline float distance(const Point& a, const Point& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

inline bool near(const Point& a, const Point& b, float tolerance = 2e-3f)
{
    return distance(a, b) <= tolerance;
}

// Signed volume enclosed by the polygons (fans about their first vertex):
// positive when every face is counter-clockwise seen from outside.
inline double volume(const std::vector<Primitive>& ps)
{
    double v = 0;
    for (const Primitive& p : ps) {
        for (std::size_t k = 1; k + 1 < p.vertices.size(); ++k) {
            const Point& a = p.vertices[0];
            const Point& b = p.vertices[k];
            const Point& c = p.vertices[k + 1];
            v += (a[0] * (double(b[1]) * c[2] - double(b[2]) * c[1]) - a[1] * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                  a[2] * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
                 6.0;
        }
    }
    return v;
}

} // namespace rendertest

#endif
