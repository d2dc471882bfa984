#include "registration/principalaxesimageregistration.h"

#include <cmath>

#include "foundation/exception.h"
#include "imaging/matrixprincipalaxesanalysis.h"
#include "imaging/pixelmatrix.h"
#include "linalg/maths.h"

namespace {

// Whether the analysis's angle names the major axis: its tangent b + sqrt(b^2 + 1)
// belongs to the larger eigenvalue only for a positive product moment; a vanishing
// one gives the major axis directly.
template <class T>
bool namesMajorAxis(const MatrixPrincipalAxesAnalysis<T>& analysis)
{
    const T m01 = analysis.getInertiaMatrix()[0][1];
    return m01 > T(0) || std::fabs(m01) <= Vector<T>::epsilon();
}

template <class T>
Vector<double> toDouble(const Vector<T>& v)
{
    Vector<double> d(static_cast<unsigned int>(v.getSize()));
    for (int i = 0; i < v.getSize(); ++i) d[i] = static_cast<double>(v[i]);
    return d;
}

} // namespace

template <class T>
PrincipalAxesImageRegistration<T>::PrincipalAxesImageRegistration() : imageCenteredRotation_(true)
{
}

template <class T>
PrincipalAxesImageRegistration<T>::~PrincipalAxesImageRegistration() = default;

template <class T>
void PrincipalAxesImageRegistration<T>::run()
{
    static const char* const where = "void PrincipalAxesImageRegistration<T>::run()";
    if (!this->source_) raise<UsageError>(where, "No source image was set");
    if (!this->target_) raise<UsageError>(where, "No target image was set");

    MatrixPrincipalAxesAnalysis<T> sourceAnalysis;
    sourceAnalysis.apply(*this->source_);
    MatrixPrincipalAxesAnalysis<T> targetAnalysis;
    targetAnalysis.apply(*this->target_);
    const Vector<T>& s = sourceAnalysis.getInertiaCenter();
    const Vector<T>& t = targetAnalysis.getInertiaCenter();
    const T as = sourceAnalysis.getAngle();
    T at = targetAnalysis.getAngle();

    // Both angles lie in [0, pi/2] but may name axes of different kinds (an elongated
    // object at +1 degree names its major axis, at -1 degree its minor one at 89
    // degrees): the target's is then turned by a quarter towards the source's.
    if (namesMajorAxis(sourceAnalysis) != namesMajorAxis(targetAnalysis)) {
        const T quarter = static_cast<T>(1.57079632679489661923132169163975144L);
        at = at > as ? T(at - quarter) : T(at + quarter);
    }

    Matrix<double> R;
    Vector<double> shift;
    if (imageCenteredRotation_) {
        Vector<double> c(2u);
        c[0] = 0.5 * static_cast<double>(this->source_->getSize1());
        c[1] = 0.5 * static_cast<double>(this->source_->getSize2());
        R = Maths::rotationMatrix<double>(static_cast<double>(at)) *
            Maths::rotationMatrix<double>(static_cast<double>(as)).transpose();
        const Vector<double> d = c - toDouble(s);
        const Vector<double> e = R * d;
        const Vector<double> f = e + toDouble(t);
        shift = f - c;
    } else {
        R = Maths::rotationMatrix<double>(static_cast<double>(T(at - as)));
        shift = toDouble(Vector<T>(t - s));
    }
    this->rotation_ = R;
    this->translation_ = shift;
}

REGISTRATION_FOR_REAL_TYPES(template, PrincipalAxesImageRegistration)
