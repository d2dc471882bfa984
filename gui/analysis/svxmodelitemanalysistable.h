#ifndef GUI_ANALYSIS_SVXMODELITEMANALYSISTABLE_H
#define GUI_ANALYSIS_SVXMODELITEMANALYSISTABLE_H

#include "gui/framework/svxtablewidget.h"

class Model;
class SVXStack;

// The items of one model, slice by slice in stack order: one row per contour, or
// per point of a point model, measured in the slice's calibrated frame.
class SVXModelItemAnalysisTable : public SVXTableWidget
{
    Q_OBJECT

public:
    explicit SVXModelItemAnalysisTable(QWidget* parent = nullptr);
    ~SVXModelItemAnalysisTable() override;

    // Empties the table; it stays empty until a model is set.
    void setStack(const SVXStack& stack);
    // Rebuilds titles and rows for a model of the stack.
    void setModel(const Model& model);
    // No model: an empty table.
    void clearModel();
    const Model* getModel() const { return model_; }

    void updateHeaders();
    void updateContents();
    void updateContentsPolygon();
    void updateContentsPolyline();
    void updateContentsPolypoint();

private:
    // One row per item of the model, with the area column for closed contours.
    void fillContours(bool withArea);

    const SVXStack* stack_;
    const Model* model_;
};

#endif
