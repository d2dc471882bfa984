/*
 * Supplies the default settings of a density map and the test of whether a grid can carry one.
 */
#include "gui/normalisation/svxdensitymappingconfig.h"

SVXDensityMappingConfig::SVXDensityMappingConfig()
    : name_(QStringLiteral("Density map")), method_(DensityMappingHistogram), neighbourRank_(10), bandwidth_(1.0f),
      kernelType_(SVXDensityMappingKernelGaussian)
{
}

// Copies the box and the size, nothing else of the grid.
void SVXDensityMappingConfig::setGrid(const Grid<float>& grid)
{
    grid_.setBoundingBox(grid.getBoundingBox());
    grid_.setSize(grid.getSize());
}

bool SVXDensityMappingConfig::hasCells(const Grid<float>& grid)
{
    // Checked before three sizes are indexed below; a 10 x 10 x 0 grid is then refused.
    if (!grid.isValid() || grid.getBoundingBox().getVertex1().getSize() != 3) return false;
    const Vector<int>& size = grid.getSize();
    return size[0] > 0 && size[1] > 0 && size[2] > 0;
}
