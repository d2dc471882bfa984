#ifndef RENDER_VERTEXGL_H
#define RENDER_VERTEXGL_H

#include <GL/gl.h>

#include "linalg/vorlavector.h"

// Coordinates and normals handed to OpenGL in single precision; missing
// coordinates of a shorter vector are sent as 0.
namespace vertexgl {

template <class T>
inline void coordinates(const Vector<T>& v, GLfloat out[3])
{
    const int n = v.getSize();
    out[0] = n > 0 ? static_cast<GLfloat>(v[0]) : 0.0f;
    out[1] = n > 1 ? static_cast<GLfloat>(v[1]) : 0.0f;
    out[2] = n > 2 ? static_cast<GLfloat>(v[2]) : 0.0f;
}

template <class T>
inline void vertex(const Vector<T>& v)
{
    GLfloat c[3];
    coordinates(v, c);
    glVertex3fv(c);
}

template <class T>
inline void normal(const Vector<T>& v)
{
    GLfloat c[3];
    coordinates(v, c);
    glNormal3fv(c);
}

// A colour of red, green, blue integers, each taken as a byte, and an alpha.
inline void color(const Vector<int>& c, GLubyte alpha)
{
    const int n = c.getSize();
    glColor4ub(static_cast<GLubyte>(n > 0 ? c[0] : 0), static_cast<GLubyte>(n > 1 ? c[1] : 0),
               static_cast<GLubyte>(n > 2 ? c[2] : 0), alpha);
}

} // namespace vertexgl

#endif
