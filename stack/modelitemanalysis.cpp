/*
 * Switches an analysis to another item, dropping the results of the former.
 */
#include "stack/modelitemanalysis.h"

ModelItemAnalysis::~ModelItemAnalysis() = default;

void ModelItemAnalysis::setModelItem(const ModelItem& item)
{
    if (&item == item_) return;
    item_ = &item;
    clear();
}
