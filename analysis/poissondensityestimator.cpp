/*
 * Estimates a density from how far a point lies from the k-th nearest vertex of each listed shape.
 * Adding a shape builds its search tree at once, and removing it drops the tree, so the tree list
 * is what the estimates run over. The map form works slice by slice: rows of cells are searched in
 * parallel into scratch arrays, then the calling thread sums them per cell and writes the map. The
 * point forms search the same trees directly, and both routes share the numerator and the rules
 * for degenerate sums.
 */
#include "analysis/poissondensityestimator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <iostream>
#include <limits>
#include <mutex>
#include <thread>

#include "foundation/exception.h"
#include "foundation/sharework.h"
#include "geometry/boundingbox.h"
#include "geometry/constvertexiterator.h"
#include "geometry/kdtree.h"
#include "geometry/shape.h"
#include "geometry/vertices.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlavector.h"

namespace {

// Below this many searches per slice the slice runs on the calling thread.
const std::size_t smallestShared = 512;

}  // namespace

template <class T>
PoissonDensityEstimator<T>::PoissonDensityEstimator() : neighbourRank(1)
{
}

template <class T>
PoissonDensityEstimator<T>::~PoissonDensityEstimator()
{
    trees.clear();
}

template <class T>
void PoissonDensityEstimator<T>::addShape(Shape<T>& shape)
{
    const std::vector<Shape<T>*>& listed = this->getShapes();
    // A second tree for the same shape would add its distance twice to each sum and count it twice
    // in S.
    if (std::find(listed.begin(), listed.end(), &shape) != listed.end()) return;
    DensityEstimator<T>::addShape(shape);
    // The tree joins the list only after a successful build, so a search never meets a half-built
    // one.
    auto tree = std::make_unique<KDTree<T>>();
    tree->setShape(shape);
    tree->build();
    trees.push_back(std::move(tree));
}

template <class T>
void PoissonDensityEstimator<T>::removeShape(Shape<T>& shape)
{
    DensityEstimator<T>::removeShape(shape);
    // Trees are matched by the shape's address and not by position, since a shape whose build
    // failed has no tree and the two lists then differ in length.
    trees.erase(std::remove_if(trees.begin(), trees.end(),
                               [&shape](const std::unique_ptr<KDTree<T>>& tree) { return tree->getShape() == &shape; }),
                trees.end());
}

template <class T>
T PoissonDensityEstimator<T>::numerator() const
{
    // With k = 2 and 3 trees, ks is 6 and the result is 5 * 0.75 / pi, about 1.19. With k = 1 and
    // one tree it is 0, so any positive sum then gives an estimate of 0.
    const long long ks = static_cast<long long>(neighbourRank) * static_cast<long long>(trees.size());
    return static_cast<T>(static_cast<double>(ks - 1) * 0.75 / 3.141592653589793);
}

template <class T>
T PoissonDensityEstimator<T>::estimate(T c, T sum) const
{
    // This test must come before the next: without trees the sum is also 0 and would otherwise
    // give the largest value.
    if (trees.empty()) return T(0);
    if (sum == T(0)) return std::numeric_limits<T>::max();
    return c / sum;
}

template <class T>
void PoissonDensityEstimator<T>::compute(VoxelMatrix<T>& map, const BoundingBox<T>& box)
{
    this->checkGeometry(map, box, "void PoissonDensityEstimator<T>::compute(VoxelMatrix<T>&, const BoundingBox<T>&)");
    const int nx = map.getSize1();
    const int ny = map.getSize2();
    const int nz = map.getSize3();
    const int k = neighbourRank;
    const std::size_t samples = trees.size();
    const T c = numerator();
    const std::vector<Vector<T>> centres = this->cellCentres(map, box);
    const Vector<T>& cx = centres[0];
    const Vector<T>& cy = centres[1];
    const Vector<T>& cz = centres[2];

    // The searches' own errors (too few vertices, another dimension), before any cell.
    {
        // The probe runs before the started notification, so an error raised here reaches the
        // caller with no estimation announced.
        Vector<T> probe(3);
        probe[0] = cx[0];
        probe[1] = cy[0];
        probe[2] = cz[0];
        Vertices<T> found;
        for (const std::unique_ptr<KDTree<T>>& tree : trees) tree->nearestVertices(found, probe, k);
    }

    this->notifyStarted("Poisson density estimation");
    // Per cell (i, j) of a slice and per tree, d^3 and d of the k-th neighbour.
    const std::size_t slice = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    std::vector<T> cubes(slice * samples);
    std::vector<T> distances(slice * samples);
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    const unsigned int cores = std::max(1u, std::thread::hardware_concurrency());
    // A row is the unit of work, so more workers than nx would have nothing to do. A slice of 20
    // by 20 cells with one tree makes 400 searches, below 512, and stays on one thread.
    const unsigned int workers =
        slice * samples < smallestShared ? 1u : std::min(cores, static_cast<unsigned int>(nx));
    T total = T(0);
    for (int z = 0; z < nz; ++z) {
        auto row = [&](int i) {
            // These buffers are local to the row, so rows running at the same time share no search
            // state.
            Vector<T> x(3);
            Vector<int> idx(static_cast<unsigned int>(k));
            Vector<T> dist(static_cast<unsigned int>(k));
            x[0] = cx[i];
            x[2] = cz[z];
            // Tree by tree along the row, so that one tree is searched at a time.
            for (std::size_t s = 0; s < samples; ++s) {
                const KDTree<T>& tree = *trees[s];
                // Infinity marks that no neighbouring result exists yet, which sends the first
                // cell of each row and tree to the full search.
                T previous = std::numeric_limits<T>::infinity();
                for (int j = 0; j < ny; ++j) {
                    x[1] = cy[j];
                    // The k-th neighbour of the previous centre, one step away, bounds
                    // this one's distance: only vertices below the widened bound are
                    // collected, and the full search runs when fewer than k are.
                    bool found = false;
                    if (j > 0 && std::isfinite(previous)) {
                        // By the triangle inequality the k-th distance grows by at most the step
                        // between centres. The previous value is squared, so 4 with a step of 1
                        // gives a reach of 2 + 1 = 3, widened to 3.00003 so that rounding cannot
                        // exclude the k-th vertex.
                        const long double reach =
                            (std::sqrt(static_cast<long double>(previous)) +
                             std::fabs(static_cast<long double>(cy[j]) - static_cast<long double>(cy[j - 1]))) *
                            (1.0L + 1e-5L);
                        idx.fill(-1);
                        // The bound is squared again, about 9.00018 in that example, and capped so
                        // that the conversion to T stays finite.
                        dist.fill(static_cast<T>(
                            std::min(reach * reach, static_cast<long double>(std::numeric_limits<T>::max()))));
                        tree.kNearestNeighbours(idx, dist, 0, x, k);
                        // Slots start at -1, so a last slot still at -1 means that fewer than k
                        // vertices lay below the bound.
                        found = idx[k - 1] >= 0;
                    }
                    if (!found) {
                        idx.fill(-1);
                        dist.fill(std::numeric_limits<T>::max());
                        tree.kNearestNeighbours(idx, dist, 0, x, k);
                    }
                    // A k-th vertex that no finite distance reaches lies at infinity.
                    const T q = idx[k - 1] < 0 ? std::numeric_limits<T>::infinity() : dist[k - 1];
                    previous = q;
                    // Cells are stored with all their trees side by side: with ny = 3 and 2 trees,
                    // cell (2, 1) and tree 1 give (2 * 3 + 1) * 2 + 1 = 15. Each row writes its
                    // own range of entries, so the workers need no lock.
                    const std::size_t at = (static_cast<std::size_t>(i) * static_cast<std::size_t>(ny) +
                                            static_cast<std::size_t>(j)) * samples + s;
                    // q is a squared distance, so the power 1.5 gives the cube: q = 4 gives 8, and
                    // its root gives the distance 2.
                    cubes[at] = std::pow(q, T(1.5));
                    distances[at] = std::sqrt(q);
                }
            }
        };
        // The sums below read every entry, so all rows must be done when this call returns.
        if (samples > 0) shareWork(nx, workers, row);
        // Adding up on one thread in a fixed order keeps the rounding of the sums and the total
        // independent of the number of workers.
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) {
                const std::size_t at =
                    (static_cast<std::size_t>(i) * static_cast<std::size_t>(ny) + static_cast<std::size_t>(j)) * samples;
                T sum = T(0);
                for (std::size_t s = 0; s < samples; ++s) {
                    sum += cubes[at + s];
                    total += distances[at + s];
                }
                map(i, j, z) = estimate(c, sum);
            }
        this->notifyProgressed(static_cast<unsigned int>(z), static_cast<unsigned int>(nz));
        // A cancelled estimate stops between planes; the map is then incomplete.
        if (this->isCanceled()) return;
    }
    this->notifyFinished("");
    if (samples > 0) {
        // The first factor is widened before multiplying because the product can exceed an int:
        // 2000 cells along each axis already make 8,000,000,000.
        const long long count = static_cast<long long>(nx) * ny * nz * static_cast<long long>(samples);
        std::cout << "Average distance to kth nearest neighbor: " << total / static_cast<T>(count) << std::endl;
    }
    this->applyMasks(map, box);
}

template <class T>
T PoissonDensityEstimator<T>::compute3D(const Vector<T>& x) const
{
    const int k = neighbourRank;
    Vertices<T> found;
    T sum = T(0);
    for (const std::unique_ptr<KDTree<T>>& tree : trees) {
        // The vertices are taken to come back nearest first, so entry k - 1 is the k-th neighbour.
        tree->nearestVertices(found, x, k);
        sum += std::pow(x.sdistance(found[k - 1]), T(1.5));
    }
    return estimate(numerator(), sum);
}

template <class T>
Vector<T> PoissonDensityEstimator<T>::compute3D(const Vertices<T>& vertices) const
{
    const int n = vertices.getNumVertices();
    Vector<T> result(static_cast<unsigned int>(n));
    for (int i = 0; i < n; ++i) result[i] = compute3D(vertices[i]);
    return result;
}

template <class T>
T PoissonDensityEstimator<T>::bruteForceKthNeighbourDistance(const Shape<T>& shape, const Vector<T>& x) const
{
    const int k = neighbourRank;
    // The range check also guarantees that the kept list is full after the scan, so its last
    // element exists.
    if (k < 1 || k > shape.getNumVertices())
        raise<UsageError>("T PoissonDensityEstimator<T>::bruteForceKthNeighbourDistance(const Shape<T>&, const Vector<T>&) const",
                          "The number of neighbours is out of range");
    std::vector<T> kept;
    kept.reserve(static_cast<std::size_t>(k));
    // The k smallest squared distances are kept, sorted once k are present. With k = 2 and
    // distances 9, 4, 1 the list becomes 4, 9, then 1 goes in front and 9 drops out, which leaves
    // 4 as the result. A value equal to the last is passed over, as it would not change the
    // result.
    for (ConstVertexIterator<T> it(shape); it.current(); it++) {
        const T q = x.sdistance(*it.current());
        if (kept.size() < static_cast<std::size_t>(k)) {
            kept.push_back(q);
            if (kept.size() == static_cast<std::size_t>(k)) std::sort(kept.begin(), kept.end());
        } else if (q < kept.back()) {
            kept.insert(std::lower_bound(kept.begin(), kept.end(), q), q);
            kept.pop_back();
        }
    }
    return kept.back();
}

template class PoissonDensityEstimator<float>;
template class PoissonDensityEstimator<double>;
template class PoissonDensityEstimator<long double>;
