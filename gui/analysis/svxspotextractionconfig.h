#ifndef GUI_ANALYSIS_SVXSPOTEXTRACTIONCONFIG_H
#define GUI_ANALYSIS_SVXSPOTEXTRACTIONCONFIG_H

#include <string>

#include "linalg/vorlavector.h"

// The smoothing of a spot extraction run.
enum SVXSpotExtractionSmoothing : int { SpotAverageSmoothing = 0, SpotMedianSmoothing = 1, SpotGaussianSmoothing = 2 };

// The top-hat of a spot extraction run: flat cubic or spherical (non-flat ball) element.
enum SVXSpotExtractionTopHat : int { SpotFlatTopHat = 0, SpotSphericalTopHat = 1 };

// The settings of a spot extraction run: an optional resampling of the volume, the
// smoothing, top-hat and isotropy steps with their half sizes (in voxels), and how
// the spots become models. Sizes and resolutions are (rows, columns, slices).
class SVXSpotExtractionConfig
{
public:
    SVXSpotExtractionConfig();

    bool getResizeState() const { return resize_; }
    void setResizeState(bool on) { resize_ = on; }
    bool isSmoothingFilterEnabled() const { return smoothing_; }
    void setSmoothingFilterEnabled(bool on) { smoothing_ = on; }
    bool isTophatFilterEnabled() const { return tophat_; }
    void setTophatFilterEnabled(bool on) { tophat_ = on; }
    bool isIsotropyFilterEnabled() const { return isotropy_; }
    void setIsotropyFilterEnabled(bool on) { isotropy_ = on; }

    SVXSpotExtractionSmoothing getSmoothingFilterType() const { return smoothingType_; }
    void setSmoothingFilterType(SVXSpotExtractionSmoothing type) { smoothingType_ = type; }
    SVXSpotExtractionTopHat getTophatFilterType() const { return tophatType_; }
    void setTophatFilterType(SVXSpotExtractionTopHat type) { tophatType_ = type; }

    int getSmoothingFilterRadius() const { return smoothingRadius_; }
    void setSmoothingFilterRadius(int r) { smoothingRadius_ = r; }
    int getTophatFilterRadius() const { return tophatRadius_; }
    void setTophatFilterRadius(int r) { tophatRadius_ = r; }
    int getIsotropyFilterRadius() const { return isotropyRadius_; }
    void setIsotropyFilterRadius(int r) { isotropyRadius_ = r; }

    // Copies in and out.
    Vector<int> getVolumeSize() const { return volumeSize_; }
    void setVolumeSize(Vector<int> size) { volumeSize_ = size; }
    Vector<int> getNewSize() const { return newSize_; }
    void setNewSize(Vector<int> size) { newSize_ = size; }
    Vector<double> getResolution() const { return resolution_; }
    void setResolution(Vector<double> resolution) { resolution_ = resolution; }
    // The same field as setResolution.
    void setNewResolution(Vector<double> resolution) { resolution_ = resolution; }

    const std::string& getBasename() const { return basename_; }
    void setBasename(const std::string& name) { basename_ = name; }
    bool isSeparateModelsEnabled() const { return separateModels_; }
    void setSeparateModelsEnabled(bool on) { separateModels_ = on; }
    bool isEquivalentSpheresEnabled() const { return equivalentSpheres_; }
    void setEquivalentSpheresEnabled(bool on) { equivalentSpheres_ = on; }

private:
    bool resize_;
    bool smoothing_;
    bool tophat_;
    bool isotropy_;
    SVXSpotExtractionSmoothing smoothingType_;
    SVXSpotExtractionTopHat tophatType_;
    int smoothingRadius_;
    int tophatRadius_;
    int isotropyRadius_;
    Vector<int> volumeSize_;
    Vector<int> newSize_;
    Vector<double> resolution_;
    std::string basename_;
    bool separateModels_;
    bool equivalentSpheres_;
};

#endif
