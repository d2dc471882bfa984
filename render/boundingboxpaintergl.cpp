/*
 * Outlines a box given by two opposite corners: one line loop for the face at each of the two
 * depths, then four lines joining them. The guards come before the first OpenGL call, so a skipped
 * box leaves the context as it was.
 */
#include "render/boundingboxpaintergl.h"

#include <GL/gl.h>

#include "render/solidgl.h"
#include "render/vertexgl.h"

template <class T>
BoundingBoxPainterGL<T>::BoundingBoxPainterGL() : color_(3), lineWidth_(1.0f), active_(true)
{
    // Coinciding corners have a zero diagonal, so glDraw returns early until a real box is set.
    Vector<T> origin(3);
    origin.setZeros();
    box_.setVertex1(origin);
    box_.setVertex2(origin);
    color_.fill(255);
}

template <class T>
BoundingBoxPainterGL<T>::~BoundingBoxPainterGL() = default;

template <class T>
void BoundingBoxPainterGL<T>::glDraw() const
{
    if (!active_) return;
    // Corners of fewer than three coordinates have nothing to outline.
    if (box_.getVertex1().getSize() < 3 || box_.getVertex2().getSize() < 3) return;
    if (box_.diagonal() == T(0)) return;
    const Vector<T>& a = box_.getVertex1();
    const Vector<T>& b = box_.getVertex2();
    const float x1 = static_cast<float>(a[0]), y1 = static_cast<float>(a[1]), z1 = static_cast<float>(a[2]);
    const float x2 = static_cast<float>(b[0]), y2 = static_cast<float>(b[1]), z2 = static_cast<float>(b[2]);
    // A width that the check refuses leaves the context's current line width in force.
    if (solidgl::isDrawableSize(lineWidth_)) glLineWidth(lineWidth_);
    glDisable(GL_LIGHTING);
    vertexgl::color(color_, 255);
    glBegin(GL_LINE_LOOP);
    glVertex3f(x1, y1, z1), glVertex3f(x2, y1, z1), glVertex3f(x2, y2, z1), glVertex3f(x1, y2, z1);
    glEnd();
    glBegin(GL_LINE_LOOP);
    glVertex3f(x1, y1, z2), glVertex3f(x2, y1, z2), glVertex3f(x2, y2, z2), glVertex3f(x1, y2, z2);
    glEnd();
    // Each pair of vertices joins matching corners of the two faces; with the loops' 4 + 4 edges
    // these 4 make twelve.
    glBegin(GL_LINES);
    glVertex3f(x1, y1, z1), glVertex3f(x1, y1, z2);
    glVertex3f(x2, y1, z1), glVertex3f(x2, y1, z2);
    glVertex3f(x2, y2, z1), glVertex3f(x2, y2, z2);
    glVertex3f(x1, y2, z1), glVertex3f(x1, y2, z2);
    glEnd();
    glEnable(GL_LIGHTING);
}

template class BoundingBoxPainterGL<float>;
template class BoundingBoxPainterGL<double>;
template class BoundingBoxPainterGL<long double>;
