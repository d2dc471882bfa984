/*
 * Paints the backdrop of a view, either by clearing to the colour or by drawing a shaded quad that
 * fills the viewport.
 */
#include "render/backgroundgl.h"

#include <GL/gl.h>

BackgroundGL::BackgroundGL() : color_(4), gradient_(true)
{
    color_[0] = 85;
    color_[1] = 170;
    color_[2] = 255;
    color_[3] = 255;
}

void BackgroundGL::setColor(const Vector<int>& color)
{
    color_.paste(0, color);
}

void BackgroundGL::glDraw() const
{
    const int r = color_[0], g = color_[1], b = color_[2], a = color_[3];
    if (!gradient_) {
        glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    // With depth writes off the quad leaves the cleared depths untouched, so it cannot hide what
    // is drawn later.
    glDepthMask(GL_FALSE);
    glMatrixMode(GL_MODELVIEW);
    // Only the projection is saved and restored; the modelview matrix is the identity afterwards.
    glLoadIdentity();
    glBegin(GL_QUADS);
    // Integer thirds: the default 85, 170, 255 starts at 28, 56, 85.
    glColor3ub(static_cast<GLubyte>(r / 3), static_cast<GLubyte>(g / 3), static_cast<GLubyte>(b / 3));
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glColor3ub(static_cast<GLubyte>(r), static_cast<GLubyte>(g), static_cast<GLubyte>(b));
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}
