#ifndef GUI_NORMALISATION_SVXDENSITYMAPVIEWCONFIG_H
#define GUI_NORMALISATION_SVXDENSITYMAPVIEWCONFIG_H

#include <QtCore/QString>
#include <QtCore/QStringList>

// How a density map is shown: its name, the kind of view, and the level of an
// iso-surface given as a density or as a percentile of the densities at the mapped
// points. A plain value.
class SVXDensityMapViewConfig
{
public:
    // The view types, in the order the view dialog lists them.
    static const QString viewTypeCounts;
    static const QString viewTypeIsosurface;
    static const QString viewTypePercentile;
    static const QStringList viewTypes;

    SVXDensityMapViewConfig();

    void setName(const QString& name) { name_ = name; }
    const QString& getName() const { return name_; }
    void setViewType(const QString& type) { viewType_ = type; }
    const QString& getViewType() const { return viewType_; }
    void setThreshold(float threshold) { threshold_ = threshold; }
    float getThreshold() const { return threshold_; }
    void setPercentile(float percentile) { percentile_ = percentile; }
    float getPercentile() const { return percentile_; }

private:
    QString name_;
    QString viewType_;
    float threshold_;
    float percentile_;
};

#endif
