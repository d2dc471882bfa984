/*
 * Provides the ground for tests of the rendering mediator: small in-memory stacks with known
 * contours or points, and a shown viewer whose canvas counts its refits. A test builds a Viewer,
 * makes a stack with newStack, fills it through contourModel or pointModel and hands it to the
 * mediator. It then delivers events through the fixture's send and compares painters and refit
 * counts before and after. The builders do not notify the mediator, so a test that changes a stack
 * already shown sends the matching event itself.
 */
#ifndef TESTS_GUI_RENDERING_RENDERINGFIXTURE_H
#define TESTS_GUI_RENDERING_RENDERINGFIXTURE_H

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>

#include "geometry/boundingbox.h"
#include "gui/framework/svxeventclient.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackserver.h"
#include "gui/rendering/svxrenderingmediator.h"
#include "gui/rendering/svxrenderingpaintergl.h"
#include "gui/rendering/svxrenderingtoolbar.h"
#include "render/viewercanvasgl.h"
#include "render/viewerposepanel.h"
#include "tests/gui/windowtest.h"
#include "tests/stack/stackfixture.h"

namespace renderingtest {

using stackfixture::Points;

// A canvas that counts its refits.
class CountingCanvas : public ViewerCanvasGL
{
public:
    using ViewerCanvasGL::ViewerCanvasGL;
    void initializeGL() override
    {
        // Every run of initializeGL counts, whoever asks for it, showing the window included, so
        // tests compare with a count read beforehand and not with a fixed number.
        ++refits;
        ViewerCanvasGL::initializeGL();
    }
    int refits = 0;
};

// The points of a regular polygon of n vertices around (cx, cy).
inline Points polygon(int cx, int cy, int radius, int n = 12)
{
    Points points;
    for (int i = 0; i < n; ++i) {
        // The offset is rounded before the centre is added, so the shape does not depend on where
        // it lies: radius 20 and n 12 give (cx + 20, cy), then (cx + 17, cy + 10).
        const double a = 2 * M_PI * i / n;
        points.emplace_back(cx + static_cast<int>(std::lround(radius * std::cos(a))),
                            cy + static_cast<int>(std::lround(radius * std::sin(a))));
    }
    return points;
}

// A box that was never given an extent has a first vertex without coordinates.
inline bool emptyBox(const BoundingBox<float>& box) { return box.getVertex1().getSize() == 0; }

// A graphical stack of slices at depths 0, spacing, 2 spacing ... with square pixels of the size.
inline std::unique_ptr<SVXStack> newStack(const std::string& name, int slices, float pixel = 1.0f,
                                          float spacing = 1.0f)
{
    auto stack = std::make_unique<SVXStack>();
    stack->setName(name);
    // Three slices with spacing 2 lie at depths 0, 2 and 4.
    for (int i = 0; i < slices; ++i) stackfixture::addSliceAt(*stack, spacing * static_cast<float>(i), pixel);
    PixelCalibration calibration;
    calibration.setPixelWidth(pixel);
    calibration.setPixelHeight(pixel);
    stack->setDefaultPixelCalibration(calibration);
    stack->updateReconstruction();
    return stack;
}

// A contour model with one polygon on each slice.
inline Model* contourModel(SVXStack& stack, const std::string& name, int cx, int radius)
{
    Model* model = stackfixture::addModel(stack, name, Polygon);
    model->getItemProperties().setDefaults();
    model->getProperties().setQuadMeshWidth(20);
    model->getProperties().setQuadMeshHeight(8);
    // The radius grows by 3 per slice, 20, 23, 26 for a start of 20, so that neighbouring contours
    // differ.
    for (int i = 0; i < stack.getNumSlices(); ++i)
        stackfixture::addItem(model, stack.getSlice(i), polygon(cx, 100, radius + 3 * i));
    return model;
}

inline Model* pointModel(SVXStack& stack, const std::string& name, const Points& points, int slice = 0)
{
    Model* model = stackfixture::addModel(stack, name, Polypoint);
    model->getItemProperties().setDefaults();
    // All points go into one item on one slice, whose index must exist in the stack.
    stackfixture::addItem(model, stack.getSlice(slice), points);
    return model;
}

// A viewer as the rendering window builds it: canvas, panel, tool bar and mediator.
struct Viewer {
    QWidget window;
    CountingCanvas* canvas;
    ViewerPosePanel* panel;
    SVXRenderingToolbar* toolbar;
    std::unique_ptr<SVXRenderingMediator> mediator;

    Viewer()
    {
        auto* layout = new QHBoxLayout(&window);
        canvas = new CountingCanvas(&window);
        panel = new ViewerPosePanel(&window);
        toolbar = new SVXRenderingToolbar(&window);
        layout->addWidget(toolbar);
        layout->addWidget(canvas, 1);
        layout->addWidget(panel);
        mediator = std::make_unique<SVXRenderingMediator>(&window);
        mediator->setCanvas(*canvas);
        mediator->setPosePanel(*panel);
        mediator->setToolbar(*toolbar);
        // The mediator has its three widgets before it is initialized, and is initialized before
        // the window is shown.
        mediator->initialize();
        window.resize(700, 500);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Ends the mediator while the canvas, panel and tool bar still exist; as children of window
    // they go with it.
    ~Viewer() { mediator.reset(); }
    SVXRenderingPainterGL& painter(int i) const { return mediator->painter(i); }
};

// Clean settings of the window and of the export before and after each test; the
// stack server emptied afterwards.
class RenderingTest : public ::testing::Test
{
protected:
    void SetUp() override { clearSettings(); }
    void TearDown() override
    {
        clearSettings();
        // Each removal shortens the list, so index 0 stays valid until the count reaches zero.
        while (SVXStackServer::stackServer.getNumStacks() > 0)
            SVXStackServer::stackServer.removeStack(*SVXStackServer::stackServer.getStack(0));
        QApplication::processEvents();
    }
    static void clearSettings()
    {
        QSettings settings;
        // Removing a key in QSettings also removes the keys below it, such as a stored size.
        settings.remove(QStringLiteral("renderingWindow"));
        settings.remove(QStringLiteral("exportDirectory"));
    }
    // Sends the event as another client would.
    template <class Event>
    void send(Event&& event)
    {
        // The named parameter is an lvalue even when the caller passes a temporary, which lives
        // until the call returns.
        sender.notifyEvent(event);
    }
    SVXEventClient sender;
};

} // namespace renderingtest

#endif
