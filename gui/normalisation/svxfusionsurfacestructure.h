#ifndef GUI_NORMALISATION_SVXFUSIONSURFACESTRUCTURE_H
#define GUI_NORMALISATION_SVXFUSIONSURFACESTRUCTURE_H

#include <string>

// One structure of a normalisation run: the model name shared by the stacks, whether
// its surfaces are references, the size of its resampled surface (-1: not set) and
// the resampling error (-1: not computed; kept for the settings dialog only).
template <class T>
class SVXFusionSurfaceStructure
{
public:
    SVXFusionSurfaceStructure() = default;

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setReference(bool reference) { reference_ = reference; }
    bool isReference() const { return reference_; }
    // Levels of the resampled surface.
    void setResamplingHeight(int height) { resamplingHeight_ = height; }
    int getResamplingHeight() const { return resamplingHeight_; }
    // Points per level of the resampled surface.
    void setResamplingWidth(int width) { resamplingWidth_ = width; }
    int getResamplingWidth() const { return resamplingWidth_; }
    void setResamplingError(T error) { resamplingError_ = error; }
    T getResamplingError() const { return resamplingError_; }

private:
    std::string name_;
    bool reference_ = false;
    int resamplingHeight_ = -1;
    int resamplingWidth_ = -1;
    T resamplingError_ = T(-1.0);
};

extern template class SVXFusionSurfaceStructure<float>;
extern template class SVXFusionSurfaceStructure<double>;
extern template class SVXFusionSurfaceStructure<long double>;

#endif
