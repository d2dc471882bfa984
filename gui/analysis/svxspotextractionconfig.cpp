/*
 * Starts a configuration with median smoothing, spherical top-hat and isotropy switched on,
 * resizing off and one model per spot.
 */
#include "gui/analysis/svxspotextractionconfig.h"

SVXSpotExtractionConfig::SVXSpotExtractionConfig()
    : resize_(false), smoothing_(true), tophat_(true), isotropy_(true), smoothingType_(SpotMedianSmoothing),
      tophatType_(SpotSphericalTopHat), smoothingRadius_(1), tophatRadius_(3), isotropyRadius_(4),
      separateModels_(true), equivalentSpheres_(false)
{
}
