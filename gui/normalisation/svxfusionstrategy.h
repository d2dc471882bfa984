#ifndef GUI_NORMALISATION_SVXFUSIONSTRATEGY_H
#define GUI_NORMALISATION_SVXFUSIONSTRATEGY_H

#include <cstdint>

#include <QtCore/QString>

// How the rigid registration step registers: every set onto the average of the
// others, or every set onto one template stack. Other values register nothing.
enum SVXFusionRegistrationAlgorithm : std::int32_t {
    SVXFusionGlobalRegistration = 0,
    SVXFusionTemplateRegistration = 2
};

// Which deformation the warping step fits.
enum SVXFusionWarpingModel : std::int32_t {
    SVXFusionPolynomialWarping = 0,
    SVXFusionThinPlateSplineWarping = 1
};

// The optional steps of a normalisation run and how they run; a plain value.
class SVXFusionStrategy
{
public:
    SVXFusionStrategy() = default;

    void setAlignment(bool alignment) { alignment_ = alignment; }
    bool isAlignment() const { return alignment_; }
    void setRegistration(bool registration) { registration_ = registration; }
    bool isRegistration() const { return registration_; }
    void setRegistrationAlgorithm(SVXFusionRegistrationAlgorithm algorithm) { registrationAlgorithm_ = algorithm; }
    SVXFusionRegistrationAlgorithm getRegistrationAlgorithm() const { return registrationAlgorithm_; }
    // The name of the template stack of the registration onto a template.
    void setReferenceStack(const QString& name) { referenceStack_ = name; }
    const QString& getReferenceStack() const { return referenceStack_; }
    // Kept and copied only; no step reads it.
    void setNumRegistrationIterations(unsigned int n) { numRegistrationIterations_ = n; }
    unsigned int getNumRegistrationIterations() const { return numRegistrationIterations_; }
    void setWarping(bool warping) { warping_ = warping; }
    bool isWarping() const { return warping_; }
    void setWarpingModel(SVXFusionWarpingModel model) { warpingModel_ = model; }
    SVXFusionWarpingModel getWarpingModel() const { return warpingModel_; }
    void setPolynomialDegree(unsigned int degree) { polynomialDegree_ = degree; }
    unsigned int getPolynomialDegree() const { return polynomialDegree_; }

private:
    bool alignment_ = false;
    bool registration_ = false;
    SVXFusionRegistrationAlgorithm registrationAlgorithm_ = SVXFusionGlobalRegistration;
    QString referenceStack_;
    std::uint32_t numRegistrationIterations_ = 10;
    bool warping_ = false;
    SVXFusionWarpingModel warpingModel_ = SVXFusionPolynomialWarping;
    std::uint32_t polynomialDegree_ = 2;
};

#endif
