#ifndef ANALYSIS_PIXELSAMPLER_H
#define ANALYSIS_PIXELSAMPLER_H

#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"

class RandomGenerator;
template <class T>
class PixelMatrix;
template <class T>
class Vertices;

// Random points whose density follows a weight image: a pixel is chosen with a
// probability proportional to its weight and the point placed uniformly in it, the
// first coordinate from the row, the second from the column, scaled by the pixel
// size. A positive hard-core distance keeps each new point at least that far from
// the points drawn before it. Exists for (float, float), (double, double) and
// (long double, long double).
template <class CoordType, class PixelType>
class PixelSampler
{
public:
    // Redraws of one point under the hard-core condition before MathError.
    static const int maxAttempts = 1000000;

    PixelSampler();
    virtual ~PixelSampler();

    void setRandomGenerator(RandomGenerator& generator) { generator_ = &generator; }
    // SizeError unless the size has two elements.
    void setPixelSize(const Vector<CoordType>& size);
    void setHardcoreDistance(const CoordType& d) { hardcore_ = d; }
    const CoordType& getHardcoreDistance() const { return hardcore_; }
    // Column-major cumulative weights. ValueError for a matrix without pixels, a
    // negative or non-finite weight, or a total that is not positive and finite.
    void setPixelMatrix(const PixelMatrix<PixelType>& weights);

    // Three uniform draws: the weight, the row offset, the column offset.
    // UsageError without a random generator or weights.
    void generateVertex(Vector<CoordType>& v) const;
    void generateVertices(Vertices<CoordType>& v) const;
    Vertices<CoordType> generateVertices(int n) const;
    bool hardcoreConditionSatisfied(const Vertices<CoordType>& v, int k) const;
    bool hardcoreConditionSatisfied(const Vertices<CoordType>& v) const;

private:
    Vector<PixelType> columnTotals_;
    Matrix<PixelType> cumulative_;
    // The cumulative weights column after column, for the searches of a draw.
    Vector<PixelType> columnMajor_;
    RandomGenerator* generator_;
    Vector<CoordType> pixelSize_;
    CoordType hardcore_;
};

extern template class PixelSampler<float, float>;
extern template class PixelSampler<double, double>;
extern template class PixelSampler<long double, long double>;

#endif
