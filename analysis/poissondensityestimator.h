#ifndef ANALYSIS_POISSONDENSITYESTIMATOR_H
#define ANALYSIS_POISSONDENSITYESTIMATOR_H

#include <memory>
#include <vector>

#include "analysis/densityestimator.h"

template <class T>
class KDTree;
template <class T>
class Vertices;

// The k-th nearest neighbour estimate of the intensity of a Poisson process from S
// samples: (k S - 1) (3 / (4 pi)) / sum over the samples of d(s, x)^3, d(s, x) the
// distance from x to the k-th nearest vertex of shape s. Each listed shape gets a
// search tree over its vertices as they are when it is added; S is the number of
// trees. A sum of 0 gives the largest finite value of T, no tree a value of 0.
template <class T>
class PoissonDensityEstimator : public DensityEstimator<T>
{
public:
    PoissonDensityEstimator();
    ~PoissonDensityEstimator() override;

    void setNeighbourRank(int k) { neighbourRank = k; }
    int getNeighbourRank() const { return neighbourRank; }

    // Lists the shape and builds its tree; a tree's error leaves the shape listed
    // without a tree.
    void addShape(Shape<T>& shape) override;
    // Unlists the shape and deletes its trees.
    void removeShape(Shape<T>& shape) override;
    // The estimate at every cell centre, the z slices' searches shared among threads;
    // prints the average k-th neighbour distance (unless there is no tree), then
    // applies the masks. A shape with fewer than k vertices raises the tree's
    // UsageError before any cell is written.
    void compute(VoxelMatrix<T>& map, const BoundingBox<T>& box) override;

    // The estimate at one point, and at every vertex of a list in order.
    T compute3D(const Vector<T>& x) const;
    Vector<T> compute3D(const Vertices<T>& vertices) const;
    // The squared distance from x to the shape's k-th nearest vertex, by a full scan.
    T bruteForceKthNeighbourDistance(const Shape<T>& shape, const Vector<T>& x) const;

private:
    // (k S - 1) 0.75 / pi.
    T numerator() const;
    // numerator / sum, with the rules for a sum of 0 and for no tree.
    T estimate(T c, T sum) const;

    std::vector<std::unique_ptr<KDTree<T>>> trees;
    int neighbourRank;
};

extern template class PoissonDensityEstimator<float>;
extern template class PoissonDensityEstimator<double>;
extern template class PoissonDensityEstimator<long double>;

#endif
