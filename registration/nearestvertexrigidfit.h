#ifndef REGISTRATION_NEARESTVERTEXRIGIDFIT_H
#define REGISTRATION_NEARESTVERTEXRIGIDFIT_H

#include <limits>
#include <memory>
#include <vector>

#include "geometry/kdtree.h"
#include "geometry/vertices.h"
#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlavector.h"
#include "registration/registrationinstantiate.h"

template <class T>
class ShapeSet;
template <class T>
class Shape;

// How well the reference shapes of a set, moved by a candidate alignment, fit those of
// a target set: brought to the same size (sections shrink), then registered rigidly
// onto them. Each step pairs every vertex with the nearest vertex of the same
// structure (the same slot), whatever the order of levels and points (which a mirror
// or a half turn reverses), and moves the vertices by the least-squares rotation and
// translation of the pairs. The error is the root mean square distance of each
// surface's vertices from the other surface: from its triangles (the quads of a mesh's
// curves, its ends closed by fans to their centroids), so that two fits of one surface
// differ by how far the vertices lie off it, not by where they fall along it; from the
// nearest vertex for a shape that is not a mesh of three-dimensional closed curves.
//
// The target is read once, at construction; the candidates' steps touch only their
// own point lists, so several candidates may step on threads of their own.
template <class T>
class NearestVertexRigidFit
{
public:
    static constexpr int Iterations = 20;
    static constexpr int RefineIterations = 10;
    // The most vertices of a structure paired in a step; the error takes them all.
    static constexpr int StepPoints = 256;

    explicit NearestVertexRigidFit(const ShapeSet<T>& target);
    ~NearestVertexRigidFit();
    NearestVertexRigidFit(const NearestVertexRigidFit&) = delete;
    NearestVertexRigidFit& operator=(const NearestVertexRigidFit&) = delete;

    // Root mean square distance of the target's reference vertices from their centroid.
    double radius() const { return radius_; }
    // The space dimension of the target's reference vertices (0 without any).
    int space() const { return space_; }

    // The body the set's reference meshes of closed three-dimensional curves enclose,
    // carried on beyond their first and last curves as a paraboloid to where the curves'
    // areas, extrapolated from the last two, come to nothing (no further than the end
    // curve's radius; flat where they do not shrink): volume, centroid and central second
    // moments per volume, so that they do not depend on the number of curves or where
    // the outer sections fall. False, and the body untouched, unless every reference
    // structure is such a mesh.
    struct Body {
        double volume = 0;
        double centroid[3] = {};
        double second[3][3] = {};
    };
    static bool bodyOf(const ShapeSet<T>& set, Body& body);

    // The surfaces of a set's reference structures, in the set's own frame, as the
    // candidates of that set measure their error by; read once, shared by them.
    struct Surfaces;

    // A candidate alignment being fitted: the set's reference vertices as moved so far.
    struct Candidate {
        Candidate() = default;
        Candidate(Candidate&&) noexcept = default;
        Candidate& operator=(Candidate&&) noexcept = default;

        std::vector<std::unique_ptr<Vertices<T>>> moving;
        // The partners of the last step, by address in the target's servers: once a step
        // pairs every vertex as the last did, the fit would not move them again.
        std::vector<const Vector<T>*> paired;
        // The rotation of the steps taken, composed: the candidate's vertices turned from
        // where start() put them (a rotation, identity before the first step).
        SquareMatrix<T> turn;
        // The factor that brought the set to the target's size.
        double scale = 1;
        // The whole move so far, p -> linear p + offset (scale times an orthogonal map).
        SquareMatrix<T> linear;
        Vector<T> offset;
        // The centroid of the set's vertices moved by start()'s R and t, before scaling.
        Vector<T> centre;
        std::shared_ptr<const Surfaces> own;
        int steps = 0;
        bool settled = false;
        // Root mean square distance of the last step's pairs; infinite before the first.
        double stepError = std::numeric_limits<double>::infinity();
    };

    // The set's reference shapes moved by p -> R p + t and brought to the target's size
    // (of its body where both have one, else of its vertices' spread) about their centroid; without vertices when they have no structure in common with
    // the target (or R is of another order).
    // The set's surfaces are built unless given (surfacesOf the same set).
    Candidate start(const ShapeSet<T>& set, const SquareMatrix<T>& R, const Vector<T>& t,
                    std::shared_ptr<const Surfaces> own = nullptr) const;
    std::shared_ptr<const Surfaces> surfacesOf(const ShapeSet<T>& set) const;
    // Rigid steps of the candidate until it has taken the given number or settled.
    void step(Candidate& c, int until) const;
    // Then as many rigid steps that pair each vertex with the nearest point of the target's
    // surface (its nearest vertex where it has none): there the fit of two samplings of
    // one surface ends where the surfaces meet, not where the vertices do.
    void refine(Candidate& c, int steps) const;
    // The candidate's error as it stands; infinite without vertices.
    double error(const Candidate& c) const;
private:
    // Per vertex of the candidate and of the target, in turn, the distance to the other
    // surface of the same structure; empty without vertices.
    std::vector<double> residuals(const Candidate& c) const;

    struct Target {
        int slot = 0;
        std::unique_ptr<Vertices<T>> points;
        std::unique_ptr<KDTree<T>> tree;
    };
    std::vector<Target> targets_;
    std::shared_ptr<const Surfaces> targetSurfaces_;
    double targetVolume_ = 0;
    int space_ = 0;
    std::vector<double> centre_;
    double radius_ = 0;
};

REGISTRATION_FOR_REAL_TYPES(extern template, NearestVertexRigidFit)

#endif
