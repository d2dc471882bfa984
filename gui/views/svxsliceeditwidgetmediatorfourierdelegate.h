#ifndef GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORFOURIERDELEGATE_H
#define GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORFOURIERDELEGATE_H

#include "gui/views/svxsliceeditwidgetmediatorpreviewdelegate.h"

class SVXFourierDialog;

// Smooths the selected contour by Fourier descriptors, to a fidelity or a number of
// descriptors; OK changes the contour, or every contour of its model.
class SVXSliceEditWidgetMediatorFourierDelegate : public SVXSliceEditWidgetMediatorPreviewDelegate
{
    Q_OBJECT

public:
    explicit SVXSliceEditWidgetMediatorFourierDelegate(SVXSliceEditWidgetMediator& mediator);

    // The closed contour of the vertices smoothed to a fidelity (returning the count
    // of descriptors kept) or to a count (returning the fidelity reached), into the
    // storage of list, reused when it has as many vertices and nothing else shares it.
    static int smooth(const Vertices<int>& vertices, Vertices<int>& list, float fidelity);
    static float smooth(const Vertices<int>& vertices, Vertices<int>& list, int count);

private slots:
    void fidelityChange(int percent);
    void numDescriptorsChange(int count);

private:
    std::unique_ptr<QDialog> makeDialog() override;
    void initPreview() override { fidelityChange(100); }
    bool hidesItem() const override { return false; }
    void commit() override;
    void applyToAll();

    SVXFourierDialog* fourierDialog_;
};

#endif
