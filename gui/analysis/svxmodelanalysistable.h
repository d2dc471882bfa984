#ifndef GUI_ANALYSIS_SVXMODELANALYSISTABLE_H
#define GUI_ANALYSIS_SVXMODELANALYSISTABLE_H

#include "gui/framework/svxtablewidget.h"
#include "stack/modelproperties.h"

class SVXStack;

// Whole-model measurements from the reconstruction, one row per model of one
// geometry. Without a geometry the table shows nothing.
class SVXModelAnalysisTable : public SVXTableWidget
{
    Q_OBJECT

public:
    // No geometry: the value after the three geometries.
    static constexpr MPrimitive noGeometry = static_cast<MPrimitive>(3);

    explicit SVXModelAnalysisTable(QWidget* parent = nullptr);
    ~SVXModelAnalysisTable() override;

    void setStack(const SVXStack& stack);
    void setModelGeometry(const MPrimitive& geometry);
    MPrimitive getModelGeometry() const { return geometry_; }
    void updateHeaders();
    void updateContents();

private:
    bool hasGeometry() const;
    void rebuild();

    const SVXStack* stack_;
    MPrimitive geometry_;
};

#endif
