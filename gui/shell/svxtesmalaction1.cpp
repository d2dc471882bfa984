/*
 * Measures how far the vertices of a point model lie from a contour surface and appends the
 * results to a text widget. The list overload hands each stack to the single-stack one, which
 * finds the models by name, reconstructs both and passes the shapes on to the measurement. The
 * line counter is the only state shared between calls.
 */
#include "gui/shell/svxtesmalaction1.h"

#include <memory>

#include <QtWidgets/QTextEdit>

#include "geometry/constvertexiterator.h"
#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "geometry/shape.h"
#include "geometry/trimesh.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackserver.h"
#include "stack/model.h"
#include "stack/stackreconstruction.h"

int SVXTesmalAction1::__runningNumber = 1;

void SVXTesmalAction1::run(SVXStackServer& stacks, QTextEdit& text)
{
    for (int i = 0; i < stacks.getNumStacks(); ++i) run(*stacks.getStack(i), text);
}

void SVXTesmalAction1::run(const SVXStack& stack, QTextEdit& text)
{
    const int cell = stack.findModel(std::string("cell"));
    const int spots = stack.findModel(std::string("spotBarycenters"));
    if (cell < 0 || spots < 0) return;
    // Both models pass through the same reconstruction, so the distances are taken in one
    // coordinate system.
    const StackReconstruction<float> reconstruction(stack);
    const std::unique_ptr<Shape<float>> surface(reconstruction.apply(*stack.getModel(cell)));
    const std::unique_ptr<Shape<float>> points(reconstruction.apply(*stack.getModel(spots)));
    if (!surface || !points) return;
    runTesmalAction1(*surface, *points, text);
}

void SVXTesmalAction1::runTesmalAction1(const Shape<float>& surface, const Shape<float>& points, QTextEdit& text)
{
    const auto* contours = dynamic_cast<const CurveStack<float>*>(&surface);
    if (!contours) return;
    // Distances refer to this triangulated resampling, not to the contours themselves.
    const TriMesh<float> mesh = contours->resample(50, 100).toTriMesh(true);
    Vector<float> closest;
    for (ConstVertexIterator<float> it(points); it.current(); ++it) {
        const float distance = mesh.closestPoint(*it.current(), closest);
        // Six significant digits: 12.3456789 is written as 12.3457.
        text.append(QString::number(__runningNumber++) + QLatin1Char(' ') + QString::number(distance, 'g', 6));
    }
}
