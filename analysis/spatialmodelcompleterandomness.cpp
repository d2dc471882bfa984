/*
 * Draws n independent points by one of two routes, chosen anew at each drawSample call. With a
 * boundary, candidates from its bounding box are rejected until one falls inside, and initialize
 * is not needed. Without one, the points come from a pixel sampler that initialize must have built
 * from the mask. A boundary present during initialize leaves the model without a sampler, so a
 * later draw without the boundary needs another initialize.
 */
#include "analysis/spatialmodelcompleterandomness.h"

#include <vector>

#include "analysis/pixelsampler.h"
#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/facetests.h"
#include "geometry/vertices.h"
#include "imaging/pixelmatrix.h"
#include "numerics/randomgenerator.h"

namespace {

// The boundary's vertices in two contiguous arrays, deciding containment as
// Curve<T>::contains does in axes 0 and 1.
template <class T>
class Polygon
{
public:
    // An open curve, or one of fewer than two vertices, keeps empty arrays and contains no point.
    explicit Polygon(const Curve<T>& curve) : closed_(curve.isClosed() && curve.getNumVertices() >= 2)
    {
        const int n = closed_ ? curve.getNumVertices() : 0;
        xs_.resize(static_cast<std::size_t>(n));
        ys_.resize(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            const Vector<T>& p = curve.vertex(k);
            xs_[static_cast<std::size_t>(k)] = p[0];
            ys_[static_cast<std::size_t>(k)] = p[1];
            // The first vertex seeds both bounds; from the initial zeros, heights 5 to 9 would
            // give the range 0 to 9.
            if (k == 0 || p[1] < low_) low_ = p[1];
            if (k == 0 || p[1] > high_) high_ = p[1];
        }
    }

    bool contains(T px, T py) const
    {
        // Only edges that span the point's height can be crossed, and only vertices
        // at that height can coincide with it: outside [low, high] neither exists.
        if (!closed_ || !(py >= low_ && py <= high_)) return false;
        const T* x = xs_.data();
        const T* y = ys_.data();
        return facetests::polygonContains(
            xs_.size(),
            [x, y](std::size_t k, T& cx, T& cy) {
                cx = x[k];
                cy = y[k];
            },
            px, py);
    }

private:
    bool closed_;
    std::vector<T> xs_;
    std::vector<T> ys_;
    T low_ = T(0);
    T high_ = T(0);
};

}  // namespace

template <class C, class P>
SpatialModelCompleteRandomness<C, P>::SpatialModelCompleteRandomness() : sampler_(nullptr), ready_(false)
{
}

template <class C, class P>
SpatialModelCompleteRandomness<C, P>::~SpatialModelCompleteRandomness()
{
    delete sampler_;
}

template <class C, class P>
void SpatialModelCompleteRandomness<C, P>::initialize()
{
    // Dropped before the boundary test, so a repeated call neither leaks the old sampler nor keeps
    // it once a boundary is set.
    delete sampler_;
    sampler_ = nullptr;
    ready_ = false;
    if (this->hasBoundary()) return;
    sampler_ = new PixelSampler<C, P>;
    if (this->hasRandomGenerator()) sampler_->setRandomGenerator(this->getRandomGenerator());
    sampler_->setPixelSize(this->getPixelSize());
    sampler_->setPixelMatrix(this->getMask());
    // Set last: if a setter above throws, sampler_ is already non-null but drawSample still
    // refuses it.
    ready_ = true;
}

template <class C, class P>
Vertices<C> SpatialModelCompleteRandomness<C, P>::drawSample(int n)
{
    if (this->hasBoundary()) return drawSampleFromBoundary(n);
    if (!ready_)
        raise<UsageError>("Vertices<CoordType> SpatialModelCompleteRandomness<CoordType,PixelType>::drawSample(int)",
                          "The model is not initialized");
    return sampler_->generateVertices(n);
}

template <class C, class P>
Vertices<C> SpatialModelCompleteRandomness<C, P>::drawSampleFromBoundary(int n)
{
    Vertices<C> v(2, n > 0 ? n : 0, 0, 0);
    RandomGenerator& g = this->getRandomGenerator();
    const BoundingBox<C>& box = this->getBoundingBox();
    const Curve<C>& boundary = this->getBoundary();
    if (n <= 0) return v;
    const double x0 = static_cast<double>(box.min(0));
    const double x1 = static_cast<double>(box.max(0));
    const double y0 = static_cast<double>(box.min(1));
    const double y1 = static_cast<double>(box.max(1));
    // Built once per call, so the attempts below read contiguous coordinates.
    const Polygon<C> polygon(boundary);
    for (int k = 0; k < n; ++k) {
        Vector<C>& p = v[k];
        // The count restarts for each point and is tested before drawing, so exactly maxAttempts
        // candidates are tried.
        for (int attempt = 0;; ++attempt) {
            if (attempt == maxAttempts)
                raise<MathError>("Vertices<CoordType> "
                                 "SpatialModelCompleteRandomness<CoordType,PixelType>::drawSampleFromBoundary(int)",
                                 "No point could be drawn inside the boundary");
            // Converted to C before the test, so the point tested is the point stored; rounding
            // afterwards could move it across an edge.
            p[0] = static_cast<C>(g.uniformLF(x0, x1));
            p[1] = static_cast<C>(g.uniformLF(y0, y1));
            if (polygon.contains(p[0], p[1])) break;
        }
    }
    return v;
}

template class SpatialModelCompleteRandomness<float, float>;
template class SpatialModelCompleteRandomness<double, double>;
template class SpatialModelCompleteRandomness<long double, long double>;
