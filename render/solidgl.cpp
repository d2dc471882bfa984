/*
 * Draws the vertex symbols in OpenGL immediate mode and sets the material they are lit with. A
 * caller sets colour and shininess with setColorAndMaterial, then either calls draw, which picks
 * the shape, or replays a list made once by compile. Such a list holds geometry alone, at a fixed
 * radius, so it can be replayed in many colours, but another radius needs another list. The
 * material state set here stays in force afterwards.
 */
#include "render/solidgl.h"

#include <cmath>

#include <GL/gl.h>
#include <GL/glu.h>

namespace solidgl {

void sphere(float r)
{
    GLUquadric* quadric = gluNewQuadric();
    if (!quadric) return;
    gluQuadricDrawStyle(quadric, GLU_FILL);
    // Normals per vertex make the coarse mesh of 8 slices and 6 stacks shade as a round surface.
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluSphere(quadric, r, 8, 6);
    gluDeleteQuadric(quadric);
}

void cube(float r)
{
    // The edge is 1.61199 r, whose cube for r = 1 is 4.18879, the volume of the unit sphere; h is
    // half that edge.
    const float h = r * 0.5f * 1.6119920015335083f;
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glVertex3f(h, h, h), glVertex3f(-h, h, h), glVertex3f(-h, -h, h), glVertex3f(h, -h, h);
    glNormal3f(1, 0, 0);
    glVertex3f(h, h, h), glVertex3f(h, -h, h), glVertex3f(h, -h, -h), glVertex3f(h, h, -h);
    glNormal3f(0, 0, -1);
    glVertex3f(h, h, -h), glVertex3f(h, -h, -h), glVertex3f(-h, -h, -h), glVertex3f(-h, h, -h);
    glNormal3f(-1, 0, 0);
    glVertex3f(-h, h, -h), glVertex3f(-h, -h, -h), glVertex3f(-h, -h, h), glVertex3f(-h, h, h);
    glNormal3f(0, 1, 0);
    glVertex3f(h, h, h), glVertex3f(h, h, -h), glVertex3f(-h, h, -h), glVertex3f(-h, h, h);
    glNormal3f(0, -1, 0);
    glVertex3f(h, -h, h), glVertex3f(-h, -h, h), glVertex3f(-h, -h, -h), glVertex3f(h, -h, -h);
    glEnd();
}

void diamond(float r)
{
    // Corners at (±s, ±s, 0) and tips at (0, 0, ±s) enclose 8/3 s³: r = 1 gives s = 1.16245 and
    // again 4.18879.
    const float s = r * 0.5f * 2.324894666671753f;
    const float k = 0.70710677f;
    glBegin(GL_TRIANGLES);
    glNormal3f(0, k, k);
    glVertex3f(0, 0, s), glVertex3f(s, s, 0), glVertex3f(-s, s, 0);
    glNormal3f(-k, 0, k);
    glVertex3f(0, 0, s), glVertex3f(-s, s, 0), glVertex3f(-s, -s, 0);
    glNormal3f(0, -k, k);
    glVertex3f(0, 0, s), glVertex3f(-s, -s, 0), glVertex3f(s, -s, 0);
    glNormal3f(k, 0, k);
    glVertex3f(0, 0, s), glVertex3f(s, -s, 0), glVertex3f(s, s, 0);
    glEnd();
    glBegin(GL_TRIANGLES);
    glNormal3f(0, k, -k);
    glVertex3f(0, 0, -s), glVertex3f(-s, s, 0), glVertex3f(s, s, 0);
    glNormal3f(k, 0, -k);
    glVertex3f(0, 0, -s), glVertex3f(s, s, 0), glVertex3f(s, -s, 0);
    glNormal3f(0, -k, -k);
    glVertex3f(0, 0, -s), glVertex3f(s, -s, 0), glVertex3f(-s, -s, 0);
    glNormal3f(-k, 0, -k);
    glVertex3f(0, 0, -s), glVertex3f(-s, -s, 0), glVertex3f(-s, s, 0);
    glEnd();
}

void tetrahedron(float r)
{
    // c is half the edge. The base lies at z = -e and the tip at 3e, which keeps the centroid at
    // the origin; r = 1 gives an edge of 3.2879 and the same volume.
    const float c = r * 3.2878976f * 0.5f;
    const float b = c / std::sqrt(3.0f);
    const float e = std::sqrt(0.5f) * b;
    const float a[3] = {-c, -b, -e};
    const float bb[3] = {0, 2 * b, -e};
    const float cc[3] = {c, -b, -e};
    const float d[3] = {0, 0, 3 * e};
    glBegin(GL_TRIANGLES);
    glNormal3f(0, 0, -1);
    glVertex3fv(a), glVertex3fv(bb), glVertex3fv(cc);
    glNormal3f(-0.8164966f, 0.4714045f, 0.33333334f);
    glVertex3fv(d), glVertex3fv(bb), glVertex3fv(a);
    glNormal3f(0.8164966f, 0.4714045f, 0.33333334f);
    glVertex3fv(d), glVertex3fv(cc), glVertex3fv(bb);
    glNormal3f(0, -0.94280905f, 0.33333334f);
    glVertex3fv(d), glVertex3fv(a), glVertex3fv(cc);
    glEnd();
}

unsigned char alphaByte(float transparency)
{
    // The range is tested before the cast, since converting a float beyond int is undefined; NaN
    // fails each comparison and keeps 0. Thus 300.7 becomes 300, then 44, and -1 becomes 255.
    int value = 0;
    if (transparency >= 2147483647.0f)
        value = 2147483647;
    else if (transparency <= -2147483648.0f)
        value = -2147483647 - 1;
    else if (transparency == transparency)
        value = static_cast<int>(transparency);
    return static_cast<unsigned char>(value);
}

void setColorAndMaterial(const ShapePainterAttributesGL& a)
{
    if (a.useColor()) {
        const Vector<int>& c = a.getColor();
        const int n = c.getSize();
        // With colour material on, glColor also sets the ambient and diffuse material by default.
        // Missing components count as 0, and alpha is 255 without a transparency.
        glEnable(GL_COLOR_MATERIAL);
        glColor4ub(static_cast<GLubyte>(n > 0 ? c[0] : 0), static_cast<GLubyte>(n > 1 ? c[1] : 0),
                   static_cast<GLubyte>(n > 2 ? c[2] : 0), a.useTransparency() ? alphaByte(a.getTransparency()) : 255);
    }
    if (a.useShininess()) {
        // The default specular colour is black, with which the shininess would have no visible
        // effect.
        const GLfloat white[4] = {1, 1, 1, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, a.getShininess());
    }
}

// Must name the same symbols as the cases of draw.
bool isSolid(VertexSymbolGL symbol)
{
    return symbol == SymbolSphere || symbol == SymbolCube || symbol == SymbolTetrahedron || symbol == SymbolDiamond;
}

void draw(VertexSymbolGL symbol, float r)
{
    switch (symbol) {
    case SymbolSphere: sphere(r); break;
    case SymbolCube: cube(r); break;
    case SymbolTetrahedron: tetrahedron(r); break;
    case SymbolDiamond: diamond(r); break;
    default: break;
    }
}

unsigned int compile(VertexSymbolGL symbol, float r)
{
    GLint compiling = 0;
    // OpenGL cannot nest list compilation; a non-zero index means a list is open.
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    if (compiling != 0) return 0;
    const GLuint list = glGenLists(1);
    if (list == 0) return 0;
    glNewList(list, GL_COMPILE);
    draw(symbol, r);
    glEndList();
    return list;
}

void release(unsigned int list)
{
    if (list != 0) glDeleteLists(list, 1);
}

} // namespace solidgl
