#ifndef ANALYSIS_SPATIALMODEL_H
#define ANALYSIS_SPATIALMODEL_H

#include "linalg/vorlavector.h"

class RandomGenerator;
template <class T>
class PixelMatrix;
template <class T>
class Vertices;
template <class T>
class ShapeSet;

// A random point-pattern model: the random generator every draw comes from, a mask
// of relative pixel weights and the pixel size that scales points drawn over it.
// The generator and the mask belong to the caller. Exists for the coordinate and
// pixel types (float, float), (double, double), (long double, long double),
// (double, float) and (long double, float).
template <class CoordType, class PixelType>
class SpatialModel
{
public:
    SpatialModel();
    SpatialModel(const SpatialModel&) = delete;
    SpatialModel& operator=(const SpatialModel&) = delete;
    virtual ~SpatialModel();

    virtual void setRandomGenerator(RandomGenerator& generator);
    // Prepares drawing after the generator, the region or the mask changed.
    virtual void initialize() = 0;
    // One pattern of n points of dimension 2.
    virtual Vertices<CoordType> drawSample(int n) = 0;

    // UsageError when none is set.
    RandomGenerator& getRandomGenerator() const;
    bool hasRandomGenerator() const { return generator_ != nullptr; }

    void setMask(const PixelMatrix<PixelType>& mask) { mask_ = &mask; }
    // ProgramError "No mask is set" when none is set.
    const PixelMatrix<PixelType>& getMask() const;

    void setPixelSize(const Vector<CoordType>& size) { pixelSize_ = size; }
    const Vector<CoordType>& getPixelSize() const { return pixelSize_; }

    // N patterns of n points in drawing order, every reference flag false; the set
    // does not own them: the caller deletes them with the set's clear(). A failed
    // draw deletes the patterns already drawn and passes its error on.
    ShapeSet<CoordType> drawSamples(int N, int n);

private:
    RandomGenerator* generator_;
    const PixelMatrix<PixelType>* mask_;
    Vector<CoordType> pixelSize_;
};

extern template class SpatialModel<float, float>;
extern template class SpatialModel<double, double>;
extern template class SpatialModel<long double, long double>;
extern template class SpatialModel<double, float>;
extern template class SpatialModel<long double, float>;

#endif
