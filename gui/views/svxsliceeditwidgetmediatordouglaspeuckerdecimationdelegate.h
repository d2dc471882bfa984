#ifndef GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORDOUGLASPEUCKERDECIMATIONDELEGATE_H
#define GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORDOUGLASPEUCKERDECIMATIONDELEGATE_H

#include "gui/views/svxsliceeditwidgetmediatorpreviewdelegate.h"

class SVXCurveResamplingDialog;

// Decimates the selected contour or polyline by Douglas-Peucker with a tolerance in
// pixels; OK changes it unless fewer than 3 vertices remain.
class SVXSliceEditWidgetMediatorDouglasPeuckerDecimationDelegate : public SVXSliceEditWidgetMediatorPreviewDelegate
{
    Q_OBJECT

public:
    explicit SVXSliceEditWidgetMediatorDouglasPeuckerDecimationDelegate(SVXSliceEditWidgetMediator& mediator);

private slots:
    void toleranceChange(int tolerance);

private:
    std::unique_ptr<QDialog> makeDialog() override;
    void initPreview() override { toleranceChange(1); }
    void commit() override;
};

#endif
