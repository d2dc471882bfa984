#ifndef GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORSPLITDELEGATE_H
#define GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORSPLITDELEGATE_H

#include <memory>
#include <utility>
#include <vector>

#include "geometry/curve.h"
#include "gui/views/svxsliceeditwidgetmediatordelegate.h"

class ModelItem;

// Cuts the selected contour along a dragged line into new contours of its model,
// the contour deleted, in one undo step.
class SVXSliceEditWidgetMediatorSplitDelegate : public SVXSliceEditWidgetMediatorDelegate
{
    Q_OBJECT

public:
    explicit SVXSliceEditWidgetMediatorSplitDelegate(SVXSliceEditWidgetMediator& mediator);
    ~SVXSliceEditWidgetMediatorSplitDelegate() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paint() override;
    bool worksOn(const Model& model) const override;

public slots:
    void activate() override;
    void deactivate() override;
    // Ends the tool when the view lets go of its slice or model; the "Cancel" action
    // does not reach it.
    void cancel() override;

private:
    void splitModelItem(const Curve<int>& line);
    static bool validCurves(const std::vector<Curve<int>>& pieces);
    void replaceModelItemByCurves(const std::vector<Curve<int>>& pieces);

    ModelItem* item_;
    std::unique_ptr<std::pair<QPoint, QPoint>> line_;
};

#endif
