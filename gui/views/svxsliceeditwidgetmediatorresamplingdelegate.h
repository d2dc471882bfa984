#ifndef GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORRESAMPLINGDELEGATE_H
#define GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORRESAMPLINGDELEGATE_H

#include "geometry/curve.h"
#include "gui/views/svxsliceeditwidgetmediatorpreviewdelegate.h"

class SVXCurveResamplingDialog;

// Resamples the selected contour to a number of vertices at equal arc-length steps;
// OK changes the contour, or every contour of its model at the same vertex spacing.
class SVXSliceEditWidgetMediatorResamplingDelegate : public SVXSliceEditWidgetMediatorPreviewDelegate
{
    Q_OBJECT

public:
    explicit SVXSliceEditWidgetMediatorResamplingDelegate(SVXSliceEditWidgetMediator& mediator);
    ~SVXSliceEditWidgetMediatorResamplingDelegate() override;

    // The closed curve resampled to m vertices from its first one, rounded, each
    // vertex equal to the one kept before it dropped.
    static Vertices<int> resample(const Curve<float>& curve, int m);
    static Curve<float> initCurve(const Vertices<int>& vertices);

private slots:
    void numVerticesChange(int m);

private:
    std::unique_ptr<QDialog> makeDialog() override;
    void initPreview() override;
    void commit() override;
    void finish() override;
    void initOriginalCurve();
    float currentVertexSpacing() const;
    void applyToAll(float spacing);

    SVXCurveResamplingDialog* resamplingDialog_;
    std::unique_ptr<Curve<float>> original_;
};

#endif
