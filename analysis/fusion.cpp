/*
 * Brings several shape sets into register, with one another or onto a target, and measures how
 * well they agree. Sets, snapshots, offsets and transforms are parallel vectors in which position
 * i belongs to one registration, so additions and removals touch them all and rebuild the pair
 * records. Alignment and warping are fitted on the snapshots but move the shapes of the registered
 * sets. The global error walks the pair records and appends one value to a history, while the
 * normalisation error gives one matrix per slot, which computeColorMaps turns into colours.
 */
#include "analysis/fusion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <typeinfo>

#include "foundation/exception.h"
#include "geometry/axisorientation.h"
#include "geometry/curve.h"
#include "geometry/quadmesh.h"
#include "geometry/shape.h"
#include "geometry/vertexiterator.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "imaging/colormap.h"
#include "linalg/vorlamatrix.h"
#include "registration/polynomialwarp.h"
#include "registration/thinplatesplinewarp3d.h"

namespace {

// Deletes a set made by clone together with its shapes.
template <class T>
struct ClearAndDelete
{
    void operator()(ShapeSet<T>* set) const
    {
        // Has to precede the delete, after which the shapes could no longer be reached through the
        // set. Meant for clones only, since snapshots share their shapes with the registered sets.
        set->clear();
        delete set;
    }
};

template <class T>
using OwnedSet = std::unique_ptr<ShapeSet<T>, ClearAndDelete<T>>;

// Calls f on every vertex in the order of the shape's vertex walk: levels and
// positions directly for point lists and vertex stacks, the walk otherwise.
template <class T, class F>
void forEachVertex(Shape<T>& shape, F&& f)
{
    if (auto* stack = dynamic_cast<VertexStack<T>*>(&shape)) {
        for (int l = 0; l < stack->getHeight(); ++l) {
            Vertices<T>& level = (*stack)[l];
            const int n = level.getNumVertices();
            for (int p = 0; p < n; ++p) f(level.vertex(p));
        }
    } else if (auto* list = dynamic_cast<Vertices<T>*>(&shape)) {
        const int n = list->getNumVertices();
        for (int p = 0; p < n; ++p) f(list->vertex(p));
    } else {
        for (VertexIterator<T> it(shape); it.current(); it++) f(*it.current());
    }
}

// p := R (p + t) for every vertex, in place: the whole shape is translated first,
// then every vertex multiplied, with the errors and the rounding of translate and
// multiply.
template <class T>
void moveByPrincipalAxes(Shape<T>& shape, const Vector<T>& t, const SquareMatrix<T>& R)
{
    const int d = t.getSize();
    const T* shift = t.data();
    forEachVertex(shape, [d, shift](Vector<T>& v) {
        if (v.getSize() != d) raise<SizeError>("void Vector<T>::operator+=(const Vector&)", "Incompatible vector dimensions");
        T* x = v.data();
        for (int i = 0; i < d; ++i) x[i] = x[i] + shift[i];
    });
    const int rows = R.getSize1();
    const int columns = R.getSize2();
    // Holds the new coordinates until all rows are summed: x is both source and destination, and
    // writing x[0] early would spoil the sums of the later rows.
    std::vector<T> work(static_cast<std::size_t>(rows));
    const auto multiply = [&](Vector<T>& v) {
        if (v.getSize() != columns)
            raise<SizeError>("Vector<T> Matrix<T>::operator*(const Vector<T>&)", "Incompatible vector and matrix dimensions");
        T* x = v.data();
        for (int i = 0; i < rows; ++i) {
            const T* r = R[i].data();
            T s = T(0);
            for (int j = 0; j < columns; ++j) s = s + r[j] * x[j];
            work[static_cast<std::size_t>(i)] = s;
        }
        x = v.data();
        for (int i = 0; i < rows; ++i) x[i] = work[static_cast<std::size_t>(i)];
    };
    if (rows == 3 && columns == 3) {
        // The same sums with the rotation held in locals.
        const T r00 = R[0][0], r01 = R[0][1], r02 = R[0][2], r10 = R[1][0], r11 = R[1][1], r12 = R[1][2],
                r20 = R[2][0], r21 = R[2][1], r22 = R[2][2];
        forEachVertex(shape, [&](Vector<T>& v) {
            // A vertex of another length goes to the general version, which raises the size error.
            if (v.getSize() != 3) return multiply(v);
            T* x = v.data();
            // Copied out for the same reason as work above: every row needs the old coordinates.
            const T x0 = x[0], x1 = x[1], x2 = x[2];
            // The leading zero repeats the start value of the general loop. It is not idle: it
            // turns a sum of negative zeros into positive zero, as the loop does.
            x[0] = T(0) + r00 * x0 + r01 * x1 + r02 * x2;
            x[1] = T(0) + r10 * x0 + r11 * x1 + r12 * x2;
            x[2] = T(0) + r20 * x0 + r21 * x1 + r22 * x2;
        });
    } else {
        forEachVertex(shape, multiply);
    }
}

// The curves of the quad mesh of every slot, slot after slot, as the levels of one
// stack; a slot that is empty or holds another kind of shape raises std::bad_cast.
template <class T>
VertexStack<T> meshCurves(const ShapeSet<T>& set)
{
    VertexStack<T> stack;
    for (int i = 0; i < set.getSize(); ++i) {
        const Shape<T>* shape = set[i];
        // A null slot has to be caught before it is dereferenced; for a shape of another kind the
        // reference cast throws by itself.
        if (!shape) throw std::bad_cast();
        stack.append(dynamic_cast<const QuadMesh<T>&>(*shape));
    }
    return stack;
}

// Fits a new warp per registered set from the curves of its snapshot, re-originated
// onto the target, to the target's, and moves every shape of the set by it; then
// calls done(i).
template <class T, class MakeWarp, class Done>
void warpSets(const std::vector<ShapeSet<T>*>& sets, std::vector<ShapeSet<T>>& snapshots, const ShapeSet<T>& target,
              const VertexStack<T>& goal, MakeWarp&& makeWarp, Done&& done)
{
    for (std::size_t i = 0; i < sets.size(); ++i) {
        // Changes the stored snapshot itself, not a copy, and has to come before its curves are
        // gathered, as the fit pairs them with the target's.
        snapshots[i].matchSurfaces(target);
        const VertexStack<T> source = meshCurves(snapshots[i]);
        auto warp = makeWarp();
        // The fit is finished before any shape moves. The snapshot shares its shapes with the set,
        // so moving them first could change the source points.
        warp->fit(source, goal);
        ShapeSet<T>& set = *sets[i];
        // Goes through the set as it is now, so shapes outside the snapshot are moved as well;
        // empty slots are skipped.
        for (int k = 0; k < set.getSize(); ++k)
            if (Shape<T>* shape = set[k]) warp->apply(*shape);
        done(i);
    }
}

// Sum over the first width points of the squared distances between corresponding
// points of two curves, each distance and the sum taken from 0 in order; sizes are
// refused as ShapeSet::sdistance refuses them.
template <class T>
T rowSquaredDistance(const Curve<T>& p, const Curve<T>& q, int width)
{
    // Either curve may be longer than width; its further points are ignored.
    if (p.getNumVertices() < width || q.getNumVertices() < width)
        raise<SizeError>("std::vector<Matrix<T> > ShapeSet<T>::sdistance(const ShapeSet<T>&) const",
                         "A level of the meshes has fewer vertices than this mesh's width");
    T row = T(0);
    for (int c = 0; c < width; ++c) {
        const Vector<T>& u = p.vertex(c);
        const Vector<T>& v = q.vertex(c);
        const int d = u.getSize();
        if (v.getSize() != d)
            raise<SizeError>("T Vector<T>::sdistance(const Vector&) const", "The two vectors have different sizes");
        const T* x = u.data();
        const T* y = v.data();
        // Each point has its own sum, added to the row when complete, because one running sum over
        // all coordinates would round differently. Points (0,0,0) and (1,2,2) add 1 + 4 + 4 = 9.
        T e = T(0);
        for (int k = 0; k < d; ++k) {
            const T diff = y[k] - x[k];
            e = e + diff * diff;
        }
        row = row + e;
    }
    return row;
}

// For slot i, the sum over the records, in order, of all elements of the first
// set's squared-distance matrix to the second (ShapeSet::sdistance), each matrix
// summed row by row from 0. The matrices are not built: curve r of every pair is
// summed before curve r + 1 (the curves of all sets stay in cache), which adds the
// same rows in the same order per record. Sizes are refused as sdistance refuses them.
template <class T>
T slotSquaredDistanceSum(const std::vector<const ShapeSet<T>*>& sets,
                         const std::vector<ShapeSetCorrespondence<T>>& records, int i)
{
    static const char* const where = "std::vector<Matrix<T> > ShapeSet<T>::sdistance(const ShapeSet<T>&) const";
    struct Pair
    {
        const QuadMesh<T>* mine;
        const QuadMesh<T>* theirs;
        int levels;
        int width;
        T total;
    };
    std::vector<Pair> pairs;
    pairs.reserve(records.size());
    int height = 0;
    for (const ShapeSetCorrespondence<T>& record : records) {
        const ShapeSet<T>& a = *sets[record.getFirstShapeSet()];
        const ShapeSet<T>& b = *sets[record.getSecondShapeSet()];
        // With this check, an index valid in the first set is valid in the second too, which the
        // lookup of theirs below relies on.
        if (b.getSize() < a.getSize()) raise<SizeError>(where, "The other shape set has fewer slots than this set");
        const auto* mine = i < a.getSize() ? dynamic_cast<const QuadMesh<T>*>(a[i]) : nullptr;
        const auto* theirs = mine ? dynamic_cast<const QuadMesh<T>*>(b[i]) : nullptr;
        // A slot without a quad mesh on both sides adds nothing and is no error.
        if (!theirs) continue;
        const int levels = mine->getHeight();
        if (theirs->getHeight() < levels) raise<SizeError>(where, "The other mesh has fewer levels than this mesh");
        pairs.push_back({mine, theirs, levels, mine->getWidth(), T(0)});
        // The row loop runs to the tallest mesh of all pairs; shorter pairs drop out through the
        // test on their own levels.
        height = std::max(height, levels);
    }
    for (int r = 0; r < height; ++r)
        for (Pair& pair : pairs)
            if (r < pair.levels) pair.total = pair.total + rowSquaredDistance((*pair.mine)[r], (*pair.theirs)[r], pair.width);
    // The pair totals are joined only now, in record order. Adding the rows of different pairs
    // into one sum as they come would change the order of the additions and with it the rounding.
    T sum = T(0);
    for (const Pair& pair : pairs) sum = sum + pair.total;
    return sum;
}

// rint of x as a table index in 0 ... 255 (NaN gives 0).
template <class T>
int tableIndex(T x)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    const T r = std::rint(x);
    // Negated so that NaN, which fails every comparison, ends here too.
    if (!(r >= T(0))) return 0;
    // Limited before the cast, since converting a value outside the range of int is undefined.
    if (r >= T(255)) return 255;
    return static_cast<int>(r);
}

} // namespace

template <class T>
Fusion<T>::Fusion() = default;

template <class T>
Fusion<T>::~Fusion() = default;

template <class T>
void Fusion<T>::addShapeSet(ShapeSet<T>* set)
{
    if (!set) raise<UsageError>("void Fusion<T>::addShapeSet(ShapeSet<T>*)", "The shape set is null");
    // Snapshot, offsets and identity are made before any list grows, so a failure while making
    // them registers nothing.
    ShapeSet<T> snapshot = set->referenceShapeSet();
    // One offset per slot of the snapshot; combineOffsets needs vectors of this length.
    Vector<int> zeros(static_cast<unsigned int>(snapshot.getSize()));
    zeros.setZeros();
    SquareMatrix<T> identity;
    identity.setIdentity(4);
    shapeSets.push_back(set);
    // Counts shapeSets, so the new set has to be listed by now.
    buildCorrespondences();
    transformMatrices.push_back(identity);
    referenceShapeSets.push_back(snapshot);
    offsets.push_back(zeros);
}

template <class T>
void Fusion<T>::removeShapeSet(ShapeSet<T>* set)
{
    for (std::size_t i = 0; i < shapeSets.size(); ++i) {
        if (shapeSets[i] != set) continue;
        const auto at = static_cast<std::ptrdiff_t>(i);
        // The same index leaves all four vectors, which keeps position i of each describing the
        // same set.
        shapeSets.erase(shapeSets.begin() + at);
        transformMatrices.erase(transformMatrices.begin() + at);
        offsets.erase(offsets.begin() + at);
        referenceShapeSets.erase(referenceShapeSets.begin() + at);
        // A set registered twice keeps its later registration.
        break;
    }
    buildCorrespondences();
}

template <class T>
void Fusion<T>::buildCorrespondences()
{
    const unsigned int n = static_cast<unsigned int>(shapeSets.size());
    // With no set, n - 1 wraps around, but the product is still 0. Four sets give 4 x 3 / 2 = 6
    // records.
    const unsigned int pairs = n * (n - 1u) / 2u;
    correspondences.resize(pairs);
    unsigned int k = 0;
    // Written as a + 1 < n because n - 1 would wrap around for n = 0.
    for (unsigned int a = 0; a + 1u < n; ++a)
        for (unsigned int b = a + 1u; b < n; ++b) {
            // Only the two positions are rewritten. After a removal from three sets the one record
            // left names (0,1), whichever set went.
            correspondences[k].setFirstShapeSet(a);
            correspondences[k].setSecondShapeSet(b);
            ++k;
        }
}

template <class T>
void Fusion<T>::checkPosition(unsigned int i, const char* where) const
{
    if (i >= shapeSets.size()) raise<RangeError>(where, "No shape set is registered at this position");
}

template <class T>
void Fusion<T>::combineOffsets(unsigned int i, const Vector<int>& v)
{
    checkPosition(i, "void Fusion<T>::combineOffsets(unsigned int, const Vector<int>&)");
    offsets[i] += v;
}

template <class T>
void Fusion<T>::combineTransformMatrix(unsigned int i, const Vector<T>& t, const SquareMatrix<T>& R)
{
    static const char* const where =
        "void Fusion<T>::combineTransformMatrix(unsigned int, const Vector<T>&, const SquareMatrix<T>&)";
    checkPosition(i, where);
    SquareMatrix<T> H;
    // Starting from the identity leaves the bottom row at 0 0 0 1 when R is 3 x 3, which makes H a
    // rigid or linear step followed by a shift.
    H.setIdentity(4);
    H.paste(0, 0, R);
    if (t.getSize() < 3) raise<SizeError>(where, "Incompatible vector dimensions");
    H[0][3] = t[0];
    H[1][3] = t[1];
    H[2][3] = t[2];
    // Points are column vectors, so the factor on the left acts last: the new step follows all
    // those recorded before. The size checks above come first, so a refused step leaves the
    // transform unchanged.
    transformMatrices[i] = SquareMatrix<T>(H * transformMatrices[i]);
}

template <class T>
void Fusion<T>::combineTransformMatrix(unsigned int i, const SquareMatrix<T>& M)
{
    checkPosition(i, "void Fusion<T>::combineTransformMatrix(unsigned int, const SquareMatrix<T>&)");
    transformMatrices[i] = SquareMatrix<T>(M * transformMatrices[i]);
}

template <class T>
void Fusion<T>::patAlignment()
{
    // Serial sections of one structure are cut in about the same orientation: of the
    // sign choices of each set's axes, the one nearest the first set's rotation.
    SquareMatrix<T> first;
    for (std::size_t i = 0; i < shapeSets.size(); ++i) {
        Vector<T> t;
        SquareMatrix<T> R;
        referenceShapeSets[i].computePAT(t, R);
        if (i == 0)
            first = R;
        else if (R.getSize() == first.getSize())
            orientAxes(R, first);
        // The vertices move by R (p + t) = R p + R t, so the recorded shift is R t, not t. With t
        // = (-5,0,0) and a quarter turn taking x to y, R t is (0,-5,0), and p = (5,0,0) lands on
        // the origin either way. Recording comes before moving, so that a size error is raised
        // while the set's vertices are still in place.
        combineTransformMatrix(static_cast<unsigned int>(i), R * t, R);
        ShapeSet<T>& set = *shapeSets[i];
        for (int k = 0; k < set.getSize(); ++k)
            if (Shape<T>* shape = set[k]) moveByPrincipalAxes(*shape, t, R);
    }
}

template <class T>
void Fusion<T>::computeGlobalRegistrationError(bool matchSurfaces)
{
    if (shapeSets.empty())
        raise<UsageError>("void Fusion<T>::computeGlobalRegistrationError(bool)", "No shape set is registered");
    const ShapeSet<T>& first = *shapeSets[0];
    const std::size_t pairs = correspondences.size();
    // A single set has nothing to be compared with; the 0 still gives the history one entry for
    // this call.
    if (pairs == 0) {
        distances.push_back(T(0));
        return;
    }

    // A list of pointers of its own, in which clones can take the places of registered sets
    // without touching shapeSets.
    std::vector<const ShapeSet<T>*> sets(shapeSets.begin(), shapeSets.end());
    std::vector<OwnedSet<T>> copies;
    if (matchSurfaces)
        for (std::size_t j = 1; j < sets.size(); ++j) {
            // Cloned because matchSurfaces changes what it is called on. The pointer put into sets
            // is owned by copies, which has to live until the sums are done.
            copies.emplace_back(shapeSets[j]->clone());
            copies.back()->matchSurfaces(first);
            sets[j] = copies.back().get();
        }

    // Only the slots where set 0 holds a quad mesh count.
    const T n = static_cast<T>(pairs);
    long long vertices = 0;
    T S = T(0);
    for (int i = 0; i < first.getSize(); ++i)
        if (const auto* mesh = dynamic_cast<const QuadMesh<T>*>(first[i])) {
            vertices += mesh->getSize();
            S = S + slotSquaredDistanceSum(sets, correspondences, i) / n;
        }
    copies.clear();
    // S is already averaged over the pairs, so only the points of set 0 are left to divide by. One
    // pair with a single mesh of 4 points, each 3 apart, has S = 36, and the root of 36 / 4 is 3.
    distances.push_back(vertices > 0 ? std::sqrt(S / static_cast<T>(vertices)) : T(0));
}

template <class T>
void Fusion<T>::polynomialWarping(const ShapeSet<T>& target, int degree)
{
    // Gathering the target's curves is one step and each set another, so three sets report 1 to 4
    // of 4. The lambda below adds 2 because i starts at 0 and step 1 is already taken.
    const unsigned int total = static_cast<unsigned int>(shapeSets.size()) + 1u;
    notifyStarted("");
    const VertexStack<T> goal = meshCurves(target);
    notifyProgressed(1u, total);
    warpSets(
        shapeSets, referenceShapeSets, target, goal,
        [degree] {
            // Each set gets a fresh warp, so nothing fitted for one set carries over to the next.
            // The warps are not entered in transformMatrices, which hold linear steps only.
            auto warp = std::make_unique<PolynomialWarp<T>>();
            warp->setDegree(degree);
            return warp;
        },
        [this, total](std::size_t i) { notifyProgressed(static_cast<unsigned int>(i) + 2u, total); });
    notifyFinished("");
}

template <class T>
void Fusion<T>::tpsWarping(const ShapeSet<T>& target)
{
    // Gathered once, as every set is warped onto the same target.
    const VertexStack<T> goal = meshCurves(target);
    warpSets(
        shapeSets, referenceShapeSets, target, goal, [] { return std::make_unique<ThinPlateSplineWarp3D<T>>(); },
        [](std::size_t) {});
}

template <class T>
std::vector<Matrix<T>> Fusion<T>::computeNormalizationError() const
{
    std::vector<Matrix<T>> errors;
    if (shapeSets.empty()) return errors;
    ShapeSet<T> mean = ShapeSet<T>::computeMean(shapeSets);
    // The mean's shapes are released by the explicit clear, so it has to run when a step below
    // throws as well as on the normal way out.
    try {
        errors.reserve(static_cast<std::size_t>(mean.getSize()));
        for (int i = 0; i < mean.getSize(); ++i) {
            const auto* average = dynamic_cast<const QuadMesh<T>*>(mean[i]);
            if (!average) {
                // The empty matrix keeps errors[i] in step with slot i.
                errors.emplace_back();
                continue;
            }
            std::vector<const QuadMesh<T>*> meshes;
            // Sets without a quad mesh in this slot are left out of its variance.
            for (const ShapeSet<T>* set : shapeSets)
                if (const auto* mesh = dynamic_cast<const QuadMesh<T>*>((*set)[i])) meshes.push_back(mesh);
            // Rows and columns are those of the first mesh, of which the mean is a copy.
            Matrix<T> e = QuadMesh<T>::varianceMap(*average, meshes);
            // Takes the root of each element in place, from a mean squared distance to a distance.
            for (int r = 0; r < e.getSize1(); ++r) {
                T* row = e[r].data();
                for (int c = 0; c < e.getSize2(); ++c) row[c] = std::sqrt(row[c]);
            }
            errors.push_back(std::move(e));
        }
    } catch (...) {
        mean.clear();
        throw;
    }
    mean.clear();
    return errors;
}

template <class T>
std::vector<QuadMesh<int>> Fusion<T>::computeColorMaps(const std::vector<Matrix<T>>& errors) const
{
    const Colormap table = Colormap::cold2Hot(256);
    const unsigned char* red = table.getRed();
    const unsigned char* green = table.getGreen();
    const unsigned char* blue = table.getBlue();
    std::vector<QuadMesh<int>> maps;
    maps.reserve(errors.size());
    for (const Matrix<T>& E : errors) {
        const int R = E.getSize1();
        const int C = E.getSize2();
        if (R <= 0 || C <= 0) {
            // Keeps maps[i] in step with errors[i].
            maps.emplace_back(0, 0, 0, 0, 0, false);
            continue;
        }
        // Checked for all rows before the first element is read, since the loops below read C
        // elements of each.
        for (int r = 0; r < R; ++r)
            if (E[r].getSize() < C)
                raise<SizeError>("std::vector<QuadMesh<int> > Fusion<T>::computeColorMaps(const std::vector<Matrix<T> >&) const",
                                 "A row of the matrix is shorter than its column count");
        T lo = E[0][0];
        T hi = E[0][0];
        for (int r = 0; r < R; ++r)
            for (int c = 0; c < C; ++c) {
                const T e = E[r][c];
                if (e < lo) lo = e;
                if (e > hi) hi = e;
            }
        const T w = hi - lo;
        // Without a width every element lies at the upper end.
        T upper = lo;
        // When all elements are equal, upper stays at lo and the test against upper below gives
        // each of them entry 255.
        if (w > T(0)) {
            unsigned long long bins[256] = {};
            const T scale = T(1) / w;
            // Spreads the range over bins 0 to 255: with lo = 0 and hi = 10, the value 2.5 gives
            // 63.75 and falls into bin 64.
            for (int r = 0; r < R; ++r)
                for (int c = 0; c < C; ++c) ++bins[tableIndex((E[r][c] - lo) * scale * T(255))];
            // Multiplied as double, so that the element count cannot overflow int. For 50 elements
            // the threshold is 47.5, and the walk stops at the bin holding the 48th smallest.
            const T threshold = static_cast<T>(static_cast<double>(R) * static_cast<double>(C) * 0.95);
            unsigned long long count = 0;
            upper = hi;
            for (int b = 0; b < 256; ++b) {
                count += bins[b];
                if (static_cast<T>(count) > threshold) {
                    // Turns the bin number back into a value on the scale of the matrix, so a few
                    // extreme elements do not stretch the colours of the rest.
                    upper = lo + static_cast<T>(b) * (w / T(255));
                    break;
                }
            }
        }
        QuadMesh<int> map(3, R, C, 0, 0, false);
        // upper equals lo not only for a constant matrix but also when bin 0 alone passes the
        // threshold. The zero merely avoids the division, as elements from lo upwards then take
        // entry 255.
        const T scale = upper > lo ? T(1) / (upper - lo) : T(0);
        for (int r = 0; r < R; ++r) {
            Curve<int>& curve = map[r];
            for (int c = 0; c < C; ++c) {
                const T e = E[r][c];
                // With lo = 0 and upper = 8, the value 2 gives 63.75 and takes entry 64, while 9
                // takes entry 255.
                const int k = e >= upper ? 255 : tableIndex((e - lo) * scale * T(255));
                int* rgb = curve.vertex(c).data();
                rgb[0] = red[k];
                rgb[1] = green[k];
                rgb[2] = blue[k];
            }
        }
        maps.push_back(std::move(map));
    }
    return maps;
}

template class Fusion<float>;
template class Fusion<double>;
template class Fusion<long double>;
