#ifndef TESTS_RENDER_VIEWER_VIEWERFIXTURE_H
#define TESTS_RENDER_VIEWER_VIEWERFIXTURE_H

#include <array>
#include <vector>

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <QtCore/QEvent>
#include <QtCore/QSettings>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "geometry/boundingbox.h"
#include "linalg/vorlavector.h"
#include "render/paintergl.h"
#include "render/viewercanvasgl.h"
#include "tests/gui/windowtest.h"

// Helpers of the viewer cases: painters that record the GL state they are drawn in,
// a shown canvas of a fixed size, and mouse input.
namespace viewerfixture {

template <class T>
Vector<T> vec(std::initializer_list<T> values)
{
    Vector<T> v(static_cast<unsigned int>(values.size()));
    int i = 0;
    for (T x : values) v[i++] = x;
    return v;
}

inline BoundingBox<float> cube(float low, float high)
{
    return BoundingBox<float>(vec<float>({low, low, low}), vec<float>({high, high, high}));
}

// One draw of a probe: which probe, and the blending and depth writing in force.
struct Draw {
    int id;
    bool blend;
    bool depthMask;
};

// A painter of a given box and opacity that records, when drawn, the state of the
// frame: viewport, matrices and light colours.
class ProbePainter : public PainterGL<float>
{
public:
    ProbePainter(int id = 0, bool opaque = true, const BoundingBox<float>& box = BoundingBox<float>(),
                 std::vector<Draw>* log = nullptr)
        : id_(id), opaque_(opaque), box_(box), log_(log)
    {
    }
    BoundingBox<float> boundingBox() const override { return box_; }
    bool isOpaque() const override { return opaque_; }
    void glDraw() const override
    {
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
        glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient.data());
        glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse.data());
        glGetLightfv(GL_LIGHT0, GL_SPECULAR, specular.data());
        GLboolean mask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        ++draws;
        if (log_) log_->push_back({id_, glIsEnabled(GL_BLEND) == GL_TRUE, mask == GL_TRUE});
    }

    mutable std::array<GLint, 4> viewport{};
    mutable std::array<GLdouble, 16> projection{};
    mutable std::array<GLdouble, 16> modelview{};
    mutable std::array<GLfloat, 4> ambient{};
    mutable std::array<GLfloat, 4> diffuse{};
    mutable std::array<GLfloat, 4> specular{};
    mutable int draws = 0;

private:
    int id_;
    bool opaque_;
    BoundingBox<float> box_;
    std::vector<Draw>* log_;
};

// A canvas of the given size, shown and exposed.
inline void showCanvas(ViewerCanvasGL& canvas, int width, int height)
{
    canvas.setFixedSize(width, height);
    canvas.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    QApplication::processEvents();
}

// A frame drawn now: the widget's repaints reach the screen with the next pass of
// the event loop, a grab draws at once.
inline QImage frame(ViewerCanvasGL& canvas)
{
    QApplication::processEvents();
    return canvas.grabFramebuffer();
}

// A press at from, one move to to and a release there, with the button and modifiers.
inline void drag(ViewerCanvasGL& canvas, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                 Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(&canvas, button, modifiers, from);
    QTest::mouseEvent(QTest::MouseMove, &canvas, Qt::NoButton, modifiers, to);
    QTest::mouseRelease(&canvas, button, modifiers, to);
}

// Wheel notches of 120 eighths of a degree, positive away from the user.
inline void wheel(ViewerCanvasGL& canvas, int notches)
{
    const QPointF at(canvas.width() / 2.0, canvas.height() / 2.0);
    QWheelEvent event(at, canvas.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas, &event);
}

using windowtest::PaintCounter;

// Cases start from the default background: no stored keys.
class ViewerTest : public testing::Test
{
protected:
    void SetUp() override { QSettings().remove(QStringLiteral("viewerCanvas")); }
    void TearDown() override { QSettings().remove(QStringLiteral("viewerCanvas")); }
};

} // namespace viewerfixture

#endif
