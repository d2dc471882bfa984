#ifndef GUI_ANALYSIS_SVXSPATIALANALYSISPLUGINCONFIG_H
#define GUI_ANALYSIS_SVXSPATIALANALYSISPLUGINCONFIG_H

class Model;
class SVXStack;

// The choices of a spatial analysis: the stack and its boundary and object models
// (not owned, none by default), the Monte Carlo sample count, which distance
// functions to test, the density of the F evaluation positions (per square
// calibrated unit) and the hard-core distance.
class SVXSpatialAnalysisPluginConfig
{
public:
    void setStack(SVXStack& stack) { stack_ = &stack; }
    SVXStack* getStack() const { return stack_; }
    void setBoundaryModel(const Model& model) { boundaryModel_ = &model; }
    const Model* getBoundaryModel() const { return boundaryModel_; }
    void setObjectModel(const Model& model) { objectModel_ = &model; }
    const Model* getObjectModel() const { return objectModel_; }
    void setNumMonteCarloSamples(int samples) { numSamples_ = samples; }
    int getNumMonteCarloSamples() const { return numSamples_; }
    void setBFunctionEnabled(bool on) { bEnabled_ = on; }
    bool isBFunctionEnabled() const { return bEnabled_; }
    void setFFunctionEnabled(bool on) { fEnabled_ = on; }
    bool isFFunctionEnabled() const { return fEnabled_; }
    void setGFunctionEnabled(bool on) { gEnabled_ = on; }
    bool isGFunctionEnabled() const { return gEnabled_; }
    void setHFunctionEnabled(bool on) { hEnabled_ = on; }
    bool isHFunctionEnabled() const { return hEnabled_; }
    void setFFunctionEvaluationDensity(float density) { density_ = density; }
    float getFFunctionEvaluationDensity() const { return density_; }
    void setHardcoreDistance(float distance) { hardcoreDistance_ = distance; }
    float getHardcoreDistance() const { return hardcoreDistance_; }

private:
    SVXStack* stack_ = nullptr;
    const Model* boundaryModel_ = nullptr;
    const Model* objectModel_ = nullptr;
    int numSamples_ = 99;
    bool bEnabled_ = false;
    bool fEnabled_ = false;
    bool gEnabled_ = false;
    bool hEnabled_ = false;
    float density_ = 1.0f;
    float hardcoreDistance_ = 0.0f;
};

#endif
