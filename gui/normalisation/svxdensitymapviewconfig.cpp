/*
 * Names the kinds of view and sets the defaults of a new one.
 */
#include "gui/normalisation/svxdensitymapviewconfig.h"

const QString SVXDensityMapViewConfig::viewTypeCounts = QStringLiteral("Counts");
const QString SVXDensityMapViewConfig::viewTypeIsosurface = QStringLiteral("Isosurfaces");
const QString SVXDensityMapViewConfig::viewTypePercentile = QStringLiteral("Percentile");
// The literals repeat the three constants above and must stay equal to them: the view editor lists
// these but compares with those.
const QStringList SVXDensityMapViewConfig::viewTypes = {QStringLiteral("Counts"), QStringLiteral("Isosurfaces"),
                                                        QStringLiteral("Percentile")};

SVXDensityMapViewConfig::SVXDensityMapViewConfig()
    : name_(QStringLiteral("Density map view")), viewType_(viewTypes.first()), threshold_(0.0f), percentile_(50.0f)
{
}
