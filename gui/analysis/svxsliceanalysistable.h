#ifndef GUI_ANALYSIS_SVXSLICEANALYSISTABLE_H
#define GUI_ANALYSIS_SVXSLICEANALYSISTABLE_H

#include "gui/framework/svxtablewidget.h"

class SVXStack;

// The "Slices" sheet: per slice, the number of items (points for a point model)
// of every model of the stack.
class SVXSliceAnalysisTable : public SVXTableWidget
{
    Q_OBJECT

public:
    explicit SVXSliceAnalysisTable(QWidget* parent = nullptr);
    ~SVXSliceAnalysisTable() override;

    void setStack(const SVXStack& stack);
    void updateHeaders();
    void updateContents();

private:
    const SVXStack* stack_;
};

#endif
