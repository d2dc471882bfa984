#ifndef REGISTRATION_PRINCIPALAXESORIENTATION_H
#define REGISTRATION_PRINCIPALAXESORIENTATION_H

#include <memory>
#include <vector>

#include "registration/rigidshaperegistration.h"

template <class T>
class NearestVertexRigidFit;
template <class T>
class ShapeSet;

// The orientation of a set's principal axes onto those of a first set. The axes of a
// set tell its frame up to the order of nearly equal axes and the sign of each; every
// signed permutation of the fitted axes (rotations and reflections) is tried, turned
// besides about nearly equal axes, its reference shapes fitted onto the first set's by a
// nearest-vertex rigid fit ended on the first set's surfaces, its error measured as the
// distance between the surfaces, and
// the rotations that fit about as well as the best are the set's possible orientations.
// Of these the one nearest to the first set's is kept: R and t become its fitted map
// p -> R p + t (the fitted axes' map, turned, with its rows permuted and signed, then
// turned by the fit, the set's centroid where the fit puts it).
//
// Two fits are alike (fit about as well) when the extra misfit of the worse one, the
// square root of the difference of their squared errors, is below the noise of the
// fit: in quadrature, ErrorShare of the better one's own error (the differences of shape
// and sampling between the sets, which move the errors of alike fits by a share of it)
// and of the digitisation's noise (setDigitisation) what the better fit does not carry
// already: the better fit's error holds the noise of its own surfaces, and the worse
// fit's have no more than the digitisation's. A pair of copies on one pixel grid fits
// with next to no error, and then the whole noise is left; resampled coarse outlines
// fit with an error of about the noise, and then none is.
//
// The orientation is decided when every rotation alike to the best ends, once fitted,
// within GuessTurn degrees of the kept one, and no reflection fits about as well; a
// reflection that fits better than every rotation, beyond the noise, makes the set look
// like a mirror image of the first. The errors are distances to the other surface, so
// that two fits of one surface differ by the digitisation, whatever the kind of map:
// a shape that is its own mirror image fits as well mirrored, a chiral one does not.
template <class T>
class PrincipalAxesOrientation : public RigidShapeRegistration<T>
{
public:
    static constexpr double ErrorShare = 0.6;
    // Of the digitisation's offset between two copies, the share left between their
    // surfaces once resampled and fitted: the offset along each axis moves a vertex off
    // the other surface only along its normal, and resampling along the outlines and
    // between the levels averages it: turned copies of a cell fit with about 0.06 of the
    // 0.10 um offset at 0.25 um pixels, 0.39 of 0.82 um at 2 um pixels, and the noise
    // allowed lies between (fits of different surfaces on 2 um pixels differ by 0.7 um).
    static constexpr double DigitisationShare = 0.67;
    static constexpr double GuessTurn = 45.0;
    // Choices are ranked after RankingSteps steps; those whose pairs are then more than
    // Contenders times as far apart as the best of their kind (rotation or reflection),
    // the noise added to both, take no more steps and count as not fitting.
    static constexpr int RankingSteps = 4;
    static constexpr double Contenders = 2.0;
    // Fits that end within SameTurn degrees and SamePlace of the first set's radius of
    // each other, of one kind, are one pose: ended on the surfaces and measured once.
    static constexpr double SameTurn = 2.0;
    static constexpr double SamePlace = 0.02;
    // Two axes whose root mean square extents differ by less than NearlyEqualAxes of the
    // larger are nearly equal: the fits start from every StartTurn degrees in their plane
    // as well; where two pairs are, from RoundStarts rotations spread over all of them and
    // as many reflections. The extents are those of the bodies the reference meshes
    // enclose, their ends carried on to where their curves' areas come to nothing, so
    // that they do not depend on the number of levels or where the outer sections fall;
    // of the reference vertices for other shapes.
    static constexpr double NearlyEqualAxes = 0.03;
    static constexpr double StartTurn = 30.0;
    static constexpr int RoundStarts = 144;

    // One signed permutation of a set's axes and how it fits.
    struct Choice {
        // The map p -> rotation p + translation the fit starts from.
        SquareMatrix<T> rotation;
        Vector<T> translation;
        bool proper = true;
        // The orientation the fit ends in (a reflection for an improper choice), and the
        // translation that goes with it at the set's own size.
        SquareMatrix<T> fitted;
        Vector<T> fittedTranslation;
        // Root mean square distance of the fitted surfaces; infinite when dropped.
        double error = 0;
        // Degrees: of the kept choice, the turn of its fitted orientation from the first
        // set's axes; of an alternative, from the kept one's.
        double turn = 0;
    };

    struct Decision {
        Choice kept;
        // The rotations that fit about as well and end GuessTurn degrees or more from the
        // kept one, by increasing turn.
        std::vector<Choice> alternatives;
        // A reflection fits about as well as the kept rotation.
        bool reflectionAlike = false;
        // A reflection fits better than every rotation, beyond the noise (it is not
        // applied).
        bool mirror = false;
        // The set has nearly equal axes (the fits started from turns about them).
        bool nearlyRound = false;
        // The digitisation's noise of the fit.
        double digitisation = 0;
        bool decided() const { return alternatives.empty() && !reflectionAlike && !mirror; }
    };

    // The first set, moved into its principal-axes frame already, and the rotation of
    // its principal axes' fit.
    PrincipalAxesOrientation(const ShapeSet<T>& first, const SquareMatrix<T>& firstAxes);
    ~PrincipalAxesOrientation() override;

    // The root mean square offset along each axis that rounding to pixels gives the
    // vertices of the first set and of the sets fitted next, each in its own units
    // (p / sqrt(12) for pixels of side p); 0 until set. Two copies of one surface then
    // lie DigitisationShare sqrt(first^2 + (s set)^2) apart across it, s the scale that
    // brings a set to the first's size: the digitisation's noise of the fit.
    void setDigitisation(double first, double set)
    {
        firstDigitisation_ = first;
        setDigitisation_ = set;
    }
    // Whether a fit of error 'worse' fits about as well as one of error 'better', with
    // the given digitisation's noise.
    static bool alike(double better, double worse, double digitisation);

    // Not a pair fit: R and t are left as they are.
    void fit(const Shape<T>& moving, const Shape<T>& target) override;
    // Chooses among the signed permutations of the set's fitted principal axes (the map
    // of 'axes'); R and t become the kept choice's. Without structures in common with
    // the first set, or axes of another order, the fitted map is kept as it is and the
    // orientation counts as decided.
    const Decision& fit(const ShapeSet<T>& set, const RigidShapeRegistration<T>& axes);
    const Decision& getDecision() const { return decision_; }

    // The angle in degrees of the turn from rotation b to rotation a (2-D or 3-D).
    static double turnBetween(const SquareMatrix<T>& a, const SquareMatrix<T>& b);

private:
    std::unique_ptr<NearestVertexRigidFit<T>> target_;
    SquareMatrix<T> firstAxes_;
    Decision decision_;
    double firstDigitisation_ = 0;
    double setDigitisation_ = 0;
};

REGISTRATION_FOR_REAL_TYPES(extern template, PrincipalAxesOrientation)

#endif
