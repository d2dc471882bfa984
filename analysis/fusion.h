#ifndef ANALYSIS_FUSION_H
#define ANALYSIS_FUSION_H

#include <vector>

#include "foundation/progresssubject.h"
#include "geometry/shapeset.h"
#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlavector.h"
#include "registration/shapesetcorrespondence.h"

template <class T>
class QuadMesh;

// Spatial normalisation of several shape sets, one per stack, slot i of every set
// holding the same structure (or nothing). Keeps per set the snapshot of its
// reference shapes taken at addition (the shapes are shared, so moved vertices are
// seen through it, later flag or membership changes are not), its integer offsets
// and its cumulative 4 x 4 homogeneous transform acting on column vectors; per
// unordered pair of sets a correspondence record; and the history of registration
// errors. The registered sets and their shapes are not owned: the caller keeps them
// alive. Steps move the registered shapes in place. One thread at a time; no step
// polls the cancel flag. Exists for float, double and long double.
template <class T>
class Fusion : public ProgressSubject
{
public:
    Fusion();
    ~Fusion() override;

    int getSize() const { return static_cast<int>(shapeSets.size()); }
    std::vector<ShapeSet<T>*>& getShapeSets() { return shapeSets; }
    const std::vector<ShapeSet<T>*>& getShapeSets() const { return shapeSets; }
    std::vector<T> getDistances() const { return distances; }
    const std::vector<Vector<int>>& getOffsets() const { return offsets; }
    const std::vector<SquareMatrix<T>>& getTransformMatrices() const { return transformMatrices; }

    // Registers the set (a second addition registers it again) with an identity
    // transform, its reference snapshot and zero offsets. A null set raises
    // UsageError and changes nothing.
    void addShapeSet(ShapeSet<T>* set);
    // Unregisters the first registration of the set, if any; the error history stays.
    void removeShapeSet(ShapeSet<T>* set);
    // One record per pair a < b of positions, in the order (0,1), (0,2), ..., (n-2,n-1);
    // records kept at their positions keep their mappings and weights.
    void buildCorrespondences();

    // A position that names no registered set raises RangeError and changes nothing.
    // Offsets of set i += v (SizeError on another length).
    void combineOffsets(unsigned int i, const Vector<int>& v);
    // Transform of set i := [R | t] x transform, R pasted from the upper-left corner
    // of the identity (at most 4 x 4, else SizeError) and t (3 elements, else
    // SizeError) in the last column.
    void combineTransformMatrix(unsigned int i, const Vector<T>& t, const SquareMatrix<T>& R);
    // Transform of set i := M x transform (SizeError unless M is 4 x 4).
    void combineTransformMatrix(unsigned int i, const SquareMatrix<T>& M);
    // Moves every set, all its shapes, by the principal-axes transform p -> R (p + t)
    // of its reference snapshot, recorded in its transform. A snapshot shape that is
    // not a vertex stack raises std::bad_cast; sets aligned before stay aligned.
    void patAlignment();
    // Appends the root mean square distance between corresponding quad-mesh points of
    // all pairs of sets, averaged over the pairs; with the flag, each set but the
    // first is compared as a copy re-originated cyclically onto the first set's
    // closed meshes. The registered sets are not changed. No registered set raises
    // UsageError; without a pair or without a quad-mesh vertex in set 0 the value is 0.
    void computeGlobalRegistrationError(bool matchSurfaces);

    // Warps each set, all its shapes, by a warp fitted from the curves of its
    // snapshot's quad meshes (first re-originated onto the target's) to those of the
    // target's, slot by slot. Every slot of the target and of each snapshot must hold
    // a quad mesh (std::bad_cast otherwise); sets warped before stay warped.
    // Polynomial of the degree: started, progress 1 to n + 1 of n + 1, finished.
    void polynomialWarping(const ShapeSet<T>& target, int degree);
    // Three-dimensional thin-plate spline; no progress.
    void tpsWarping(const ShapeSet<T>& target);

    // Per slot of the sets' mean, for a quad mesh, the curves-by-points matrix of the
    // root mean square distance of the sets' meshes from the mean point; an empty
    // matrix for any other slot. Meshes smaller than the first raise SizeError.
    std::vector<Matrix<T>> computeNormalizationError() const;
    // Per matrix a closed quad mesh of RGB triples on a cold-to-hot scale from the
    // minimum to the bin of the 95th percentile (entry 255 at and above it, and
    // everywhere when all elements are equal); an empty mesh for an empty matrix.
    std::vector<QuadMesh<int>> computeColorMaps(const std::vector<Matrix<T>>& errors) const;

protected:
    std::vector<ShapeSet<T>*> shapeSets;
    std::vector<ShapeSet<T>> referenceShapeSets;
    std::vector<ShapeSetCorrespondence<T>> correspondences;
    std::vector<Vector<int>> offsets;
    std::vector<SquareMatrix<T>> transformMatrices;
    std::vector<T> distances;

private:
    // RangeError from where unless i names a registered set.
    void checkPosition(unsigned int i, const char* where) const;
};

extern template class Fusion<float>;
extern template class Fusion<double>;
extern template class Fusion<long double>;

#endif
