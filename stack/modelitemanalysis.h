#ifndef STACK_MODELITEMANALYSIS_H
#define STACK_MODELITEMANALYSIS_H

class ModelItem;

// Base of the analyses of one model item: set the item, run, read the results.
// Setting another item discards the results.
class ModelItemAnalysis
{
public:
    ModelItemAnalysis() : item_(nullptr) {}
    ModelItemAnalysis(const ModelItemAnalysis&) = delete;
    ModelItemAnalysis& operator=(const ModelItemAnalysis&) = delete;
    virtual ~ModelItemAnalysis();

    virtual void clear() = 0;
    virtual void run() = 0;

    // The same item again keeps the results.
    void setModelItem(const ModelItem& item);
    const ModelItem* getModelItem() const { return item_; }

private:
    const ModelItem* item_;
};

#endif
