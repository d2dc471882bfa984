/*
 * Holds what random pattern models share, namely the generator, the mask and the pixel size, and
 * draws sets of patterns through the derived class's drawSample. The generator and mask are kept
 * as pointers, and reading one that was not set raises an error.
 */
#include "analysis/spatialmodel.h"

#include "foundation/exception.h"
#include "geometry/shapeset.h"
#include "geometry/vertices.h"
#include "imaging/pixelmatrix.h"

template <class C, class P>
SpatialModel<C, P>::SpatialModel() : generator_(nullptr), mask_(nullptr), pixelSize_(2u)
{
    pixelSize_[0] = C(1);
    pixelSize_[1] = C(1);
}

template <class C, class P>
SpatialModel<C, P>::~SpatialModel() = default;

template <class C, class P>
void SpatialModel<C, P>::setRandomGenerator(RandomGenerator& generator)
{
    // Only the address is kept, so the generator must outlive its use by the model.
    generator_ = &generator;
}

template <class C, class P>
RandomGenerator& SpatialModel<C, P>::getRandomGenerator() const
{
    if (!generator_)
        raise<UsageError>("RandomGenerator& SpatialModel<CoordType,PixelType>::getRandomGenerator() const",
                          "No random generator is set");
    return *generator_;
}

template <class C, class P>
const PixelMatrix<P>& SpatialModel<C, P>::getMask() const
{
    if (!mask_)
        raise<ProgramError>("const PixelMatrix<PixelType>& SpatialModel<CoordType,PixelType>::getMask() const",
                            "No mask is set");
    return *mask_;
}

template <class C, class P>
ShapeSet<C> SpatialModel<C, P>::drawSamples(int N, int n)
{
    ShapeSet<C> set;
    try {
        // Each pattern is moved or copied to the heap because the set holds pointers. An N of 0 or
        // less draws nothing and returns an empty set.
        for (int k = 0; k < N; ++k) set.addShape(new Vertices<C>(drawSample(n)), false);
    } catch (...) {
        set.clear();
        throw;
    }
    return set;
}

template class SpatialModel<float, float>;
template class SpatialModel<double, double>;
template class SpatialModel<long double, long double>;
template class SpatialModel<double, float>;
template class SpatialModel<long double, float>;
