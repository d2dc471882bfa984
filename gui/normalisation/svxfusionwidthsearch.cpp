/*
 * Finds a resampling width by trial, treating the error as a function of the width that falls as
 * the width grows. The constructors supply that function and a start width; find doubles the width
 * until the error is small enough, then halves the interval. Each trial goes through at, which
 * keeps its result, so find and resultAt can ask for a width again at no cost, also across several
 * calls of find.
 */
#include "gui/normalisation/svxfusionwidthsearch.h"

#include <algorithm>
#include <utility>

#include "geometry/boundingbox.h"
#include "geometry/curve.h"
#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "linalg/maths.h"
#include "linalg/vorlavector.h"

namespace {

// The same lower limits as SVXFusionStructureTable sets for typed sizes; a change here has to be
// made there too.
constexpr int smallestWidth = 3;
constexpr int smallestHeight = 2;

int startWidthOf(const std::vector<const CurveStack<float>*>& instances)
{
    int width = smallestWidth;
    for (const CurveStack<float>* instance : instances)
        for (int i = 0; i < instance->getHeight(); ++i) width = std::max(width, (*instance)[i].getNumVertices());
    return width;
}

} // namespace

// The lambda copies the vector but not the stacks it points to, which is why these must outlive
// the search.
SVXFusionWidthSearch::SVXFusionWidthSearch(const std::vector<const CurveStack<float>*>& instances)
    : SVXFusionWidthSearch([instances](int width) { return evaluate(instances, width); }, startWidthOf(instances))
{
}

SVXFusionWidthSearch::SVXFusionWidthSearch(Evaluator evaluator, int startWidth)
    : evaluator_(std::move(evaluator)), start_(std::max(startWidth, smallestWidth))
{
}

SVXFusionWidthSearch::Result SVXFusionWidthSearch::find(float wished)
{
    int lo = smallestWidth;
    // lo is the last width that missed the wish, or 3 as long as none has. If 40 and 80 miss and
    // 160 reaches it, bisection starts between 80 and 160.
    int w = start_;
    while (at(w).error > wished) {
        if (w >= largestWidth) {
            Result result = resultAt(w);
            result.bounded = true;
            return result;
        }
        lo = w;
        // The cap makes 1000 the last trial: after 600 comes 1000, not 1200.
        w = std::min(2 * w, largestWidth);
    }
    int hi = w;
    for (;;) {
        if (hi - lo == 1) return at(lo).error > at(hi).error ? resultAt(hi) : resultAt(lo);
        // Reached when the start width is already 3 and its error is small enough, which leaves no
        // interval to halve.
        if (hi <= lo) return resultAt(smallestWidth);
        const int mid = (lo + hi) / 2;
        const float error = at(mid).error;
        if (error < wished)
            hi = mid;
        else if (error > wished)
            lo = mid;
        else
            // Equal, or not comparable: the search ends here.
            return resultAt(mid);
    }
}

// The returned reference stays valid when later widths are added, because a std::map does not move
// its elements. So find can compare two results of this method in one expression.
const SVXFusionWidthSearch::Evaluation& SVXFusionWidthSearch::at(int width)
{
    auto found = evaluated_.find(width);
    if (found == evaluated_.end()) found = evaluated_.emplace(width, evaluator_(width)).first;
    return found->second;
}

SVXFusionWidthSearch::Result SVXFusionWidthSearch::resultAt(int width)
{
    const Evaluation& e = at(width);
    Result result;
    result.height = e.height;
    result.width = width;
    result.error = e.error;
    return result;
}

// Each call builds a complete resampled mesh, the cost that the stored results in at avoid
// repeating.
float SVXFusionWidthSearch::instanceError(const CurveStack<float>& instance, int height, int width)
{
    const QuadMesh<float> mesh = instance.resample(height, width);
    return instance.resamplingError(mesh).max();
}

float SVXFusionWidthSearch::largestError(const std::vector<const CurveStack<float>*>& instances, int height,
                                         int width)
{
    float error = 0.0f;
    for (const CurveStack<float>* instance : instances)
        error = std::max(error, instanceError(*instance, height, width));
    return error;
}

SVXFusionWidthSearch::Evaluation SVXFusionWidthSearch::evaluate(const std::vector<const CurveStack<float>*>& instances,
                                                                int width)
{
    Evaluation result;
    // Lets an instance with an error of exactly 0 still supply its level count; the comparison
    // alone would leave the default of 2. Without instances, the defaults of error 0 and height 2
    // are returned.
    bool first = true;
    for (const CurveStack<float>* instance : instances) {
        const Curve<float> resampled = instance->getFirstCurve().resample(width);
        const float spacing = resampled[0].distance(resampled[1]);
        const float depth = instance->boundingBox().width(2);
        // With a depth of 30 and points 1.5 apart this gives 20 levels. A flat stack with a depth
        // of 1.5 would give 1 and is raised to 2.
        const int height = std::max(smallestHeight, Maths::fround(depth / spacing));
        const float error = instanceError(*instance, height, width);
        // The first instance that reaches the largest error gives the level count.
        if (first || error > result.error) {
            result.error = error;
            result.height = height;
            first = false;
        }
    }
    return result;
}
