/*
 * Computes size and shape measures of one model. run() resets the results, counts the model's
 * vertices and contours, and rebuilds the geometry from the stack of the model's first item. From
 * the rebuilt levels it takes the isobarycentre and the principal axes, then the tiled surface
 * area, and last the slab volume. Each stage needs more of the geometry than the one before, so an
 * early return leaves the later measures at the values clear() gave them.
 */
#include "stack/modelmorphometry.h"

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/curvestack.h"
#include "geometry/curvestacktriangulation.h"
#include "geometry/trimesh.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stack.h"
#include "stack/stackreconstruction.h"
#include "stack/stackslice.h"

namespace {

// Half the shoelace sum of a contour over its first two coordinates.
double signedArea(const Vertices<double>& c)
{
    // Fewer than three vertices enclose nothing. The sign follows the direction of travel: the
    // square (0,0), (1,0), (1,1), (0,1) sums to 2 and gives 1, and the same square in reverse
    // order gives -1.
    const int m = c.getNumVertices();
    if (m < 3) return 0;
    double sum = 0;
    for (int k = 0; k < m; ++k) {
        const Vector<double>& a = c.vertex(k);
        const Vector<double>& b = c.vertex(k + 1 == m ? 0 : k + 1);
        sum += a[0] * b[1] - b[0] * a[1];
    }
    return sum / 2;
}

} // namespace

ModelMorphometry::ModelMorphometry()
    : model_(nullptr), numVertices_(0), numContours_(0), isobarycentre_(3), area_(0), volume_(0)
{
    isobarycentre_.setZeros();
}

ModelMorphometry::~ModelMorphometry() = default;

void ModelMorphometry::setModel(const Model& model)
{
    // Models are compared by address, so a change inside the same model shows only after another
    // run().
    if (&model == model_) return;
    model_ = &model;
    clear();
}

void ModelMorphometry::clear()
{
    numVertices_ = 0;
    numContours_ = 0;
    isobarycentre_.setZeros(3);
    area_ = 0;
    volume_ = 0;
}

double ModelMorphometry::getEquivRadius() const
{
    // Solves volume = 4/3 * pi * r^3 for r; the constant is 4 * pi.
    return std::pow(3 * volume_ / 12.566370614359172, 1.0 / 3.0);
}

bool ModelMorphometry::simpleCurveStack(const CurveStack<double>& stack) const
{
    const int n = stack.getHeight();
    for (int i = 0; i < n; ++i)
        if (stack[i].getNumVertices() == 0) return false;
    // Only neighbouring levels are compared, by the exact z of their first vertices: levels at 0,
    // 1, 0 pass, levels at 0, 0, 1 do not.
    for (int i = 1; i < n; ++i)
        if (stack[i - 1].vertex(0)[2] == stack[i].vertex(0)[2]) return false;
    return true;
}

void ModelMorphometry::run()
{
    const char* where = "void ModelMorphometry::run()";
    if (!model_) raise<ProgramError>(where, "No model to measure");
    const Model& model = *model_;
    clear();

    long long vertices = 0;
    for (int i = 0; i < model.getNumItems(); ++i) vertices += model.getItem(i)->getSize();
    numVertices_ = static_cast<int>(vertices);
    numContours_ = model.getNumItems();
    // Also covers a model without items, for which getItem(0) below would have nothing to return.
    if (vertices == 0) return;

    const StackSlice* firstSlice = model.getItem(0)->getSlice();
    const Stack* stack = firstSlice ? firstSlice->getStack() : nullptr;
    if (!stack) raise<ProgramError>(where, "Model item without stack");
    const StackReconstruction<double> reconstruction(*stack);
    const std::unique_ptr<Shape<double>> shape(reconstruction.apply(model));
    // A geometry none of the three: only the counts.
    if (!shape) return;
    // levels refers into shape, so shape has to outlive every use of it and of contours below.
    const VertexStack<double>& levels = dynamic_cast<const VertexStack<double>&>(*shape);
    const int n = levels.getNumVertices();
    if (n == 0) return;

    // Isobarycentre, then the covariance about it, over every vertex.
    double c[3] = {0, 0, 0};
    for (int l = 0; l < levels.getHeight(); ++l) {
        const Vertices<double>& level = levels[l];
        for (int k = 0; k < level.getNumVertices(); ++k) {
            const Vector<double>& v = level.vertex(k);
            for (int a = 0; a < 3; ++a) c[a] += v[a];
        }
    }
    for (int a = 0; a < 3; ++a) isobarycentre_[a] = c[a] / n;
    SquareMatrix<double> covariance(3);
    covariance.setZeros();
    for (int l = 0; l < levels.getHeight(); ++l) {
        const Vertices<double>& level = levels[l];
        for (int k = 0; k < level.getNumVertices(); ++k) {
            const Vector<double>& v = level.vertex(k);
            const double d[3] = {v[0] - isobarycentre_[0], v[1] - isobarycentre_[1], v[2] - isobarycentre_[2]};
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) covariance(a, b) += d[a] * d[b];
        }
    }
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) covariance(a, b) /= n;
    Vector<double> eigenvalues;
    SquareMatrix<double> axes;
    covariance.eigenJacobi(eigenvalues, axes, true);
    Vector<int> matching(3);
    for (int i = 0; i < 3; ++i) {
        // The eigenvalues of the covariance are variances; the root turns them into lengths in the
        // units of the coordinates.
        eigenvalues[i] = std::sqrt(eigenvalues[i]);
        // Picks the row with the largest absolute component in column i; on a tie the lower index
        // stays. A column (0.1, -0.9, 0.4) gives 1, the y axis.
        int best = 0;
        for (int r = 1; r < 3; ++r)
            if (std::fabs(axes(r, i)) > std::fabs(axes(best, i))) best = r;
        matching[i] = best;
    }
    mainAxesLengths_ = eigenvalues;
    mainAxes_ = axes;
    matchingAxes_ = matching;

    const MPrimitive geometry = model.getProperties().getGeometry();
    // Points have no surface: area and volume stay 0. An undefined geometry has already raised
    // ProgramError in getGeometry(), with the counts and axes stored.
    if (geometry == Polypoint) return;
    const CurveStack<double>& contours = dynamic_cast<const CurveStack<double>&>(levels);
    if (!simpleCurveStack(contours)) {
        area_ = -1;
        volume_ = -1;
        return;
    }
    {
        const CurveStackTriangulation<double> tiling(contours, 2);
        area_ = tiling.getTriMesh().area();
    }
    // Open curves keep the area just computed and a volume of 0.
    if (geometry != Polygon) return;

    // Slabs: the contour area of each slice that has some, times the distance to the
    // next such slice; the last one times its own relative position. The levels
    // follow the same slices and items in the same order.
    const std::vector<float> depths = stack->getAbsolutePositions();
    // With previousArea at 0, the first slice that has an area adds nothing. Areas 10, 20 and 30
    // at depths 0, 2 and 5 add 0, 20 and 60, and the line after the loop adds the last 30 times
    // its relative position.
    double previousZ = 0, previousArea = 0, previousPosition = 0;
    int l = 0;
    for (int i = 0; i < stack->getNumSlices(); ++i) {
        const StackSlice& slice = *stack->getSlice(i);
        double area = 0;
        // l advances only for items of this model, which keeps it in step with the contours. Areas
        // are summed with their sign, so contours of 100 and -20 in one slice count as 80.
        for (int j = 0; j < slice.getNumItems(); ++j)
            if (slice.getItem(j)->getModel() == &model) area += signedArea(contours[l++]);
        // Skipping leaves previousZ alone, so the slab of the previous slice reaches across the
        // gap.
        if (area == 0) continue;
        const double z = depths[static_cast<std::size_t>(i)];
        volume_ += std::fabs((z - previousZ) * previousArea);
        previousZ = z;
        previousArea = area;
        previousPosition = slice.getRelativePosition();
    }
    volume_ += std::fabs(previousArea * previousPosition);
}
