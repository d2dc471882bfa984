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
