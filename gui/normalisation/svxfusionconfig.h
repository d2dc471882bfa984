#ifndef GUI_NORMALISATION_SVXFUSIONCONFIG_H
#define GUI_NORMALISATION_SVXFUSIONCONFIG_H

#include <vector>

#include <QtCore/QString>

#include "gui/normalisation/svxfusionstrategy.h"
#include "gui/normalisation/svxfusionsurfacestructure.h"

class SVXStack;

// The settings of one normalisation run: its name, the stacks in the order their
// shape sets are built (not owned: they belong to the open stacks and are valid only
// while open), the configured structures and the strategy. A plain value: copies
// list the same stacks.
template <class T>
class SVXFusionConfig
{
public:
    SVXFusionConfig() = default;

    void setName(const QString& name) { name_ = name; }
    const QString& getName() const { return name_; }
    void setStacks(const std::vector<SVXStack*>& stacks) { stacks_ = stacks; }
    const std::vector<SVXStack*>& getStacks() const { return stacks_; }
    void setStructures(const std::vector<SVXFusionSurfaceStructure<T>>& structures) { structures_ = structures; }
    const std::vector<SVXFusionSurfaceStructure<T>>& getStructures() const { return structures_; }
    void setStrategy(const SVXFusionStrategy& strategy) { strategy_ = strategy; }
    const SVXFusionStrategy& getStrategy() const { return strategy_; }

private:
    QString name_;
    std::vector<SVXStack*> stacks_;
    std::vector<SVXFusionSurfaceStructure<T>> structures_;
    SVXFusionStrategy strategy_;
};

extern template class SVXFusionConfig<float>;
extern template class SVXFusionConfig<double>;
extern template class SVXFusionConfig<long double>;

#endif
