#ifndef GUI_NORMALISATION_SVXDENSITYMAP_H
#define GUI_NORMALISATION_SVXDENSITYMAP_H

#include <vector>

#include "gui/normalisation/svxdensitymappingconfig.h"
#include "imaging/voxelmatrix.h"

template <class T>
class PainterGL;

// A computed density map: its voxel matrix (x, y, z indexes, one element per grid
// cell), the settings it was made with, and its views in creation order. The map
// owns its views, and a view that draws a shape owns that shape (a surface view's
// mesh); both go with the map.
class SVXDensityMap
{
public:
    SVXDensityMap();
    ~SVXDensityMap();
    SVXDensityMap(const SVXDensityMap&) = delete;
    SVXDensityMap& operator=(const SVXDensityMap&) = delete;

    const VoxelMatrix<float>& getVoxelMatrix() const { return voxelMatrix_; }
    void setVoxelMatrix(const VoxelMatrix<float>& matrix) { voxelMatrix_ = matrix; }
    const SVXDensityMappingConfig& getConfig() const { return config_; }
    void setConfig(const SVXDensityMappingConfig& config) { config_ = config; }
    const std::vector<PainterGL<float>*>& getViews() const { return views_; }
    // The map takes the view over.
    void addView(PainterGL<float>* view);
    // Every occurrence; the view is the caller's again.
    void removeView(PainterGL<float>* view);

    // Deletes a view, with the shape it draws when it is a shape painter.
    static void destroyView(PainterGL<float>* view);

private:
    VoxelMatrix<float> voxelMatrix_;
    SVXDensityMappingConfig config_;
    std::vector<PainterGL<float>*> views_;
};

#endif
