#ifndef GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORFOURIERDELEGATE_H
#define GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORFOURIERDELEGATE_H

#include <optional>

#include "geometry/fourierdescriptors.h"
#include "gui/framework/svxeventclient.h"
#include "gui/views/svxsliceeditwidgetmediatorpreviewdelegate.h"

class SVXFourierDialog;

// Smooths the selected contour by Fourier descriptors, to a fidelity or a number of
// descriptors; OK changes the contour, or every contour of its model. The previews
// smooth the contour's spectrum, computed once while its vertices stay as they are.
class SVXSliceEditWidgetMediatorFourierDelegate : public SVXSliceEditWidgetMediatorPreviewDelegate,
                                                  public SVXEventClient
{
    Q_OBJECT

public:
    using Spectrum = FourierDescriptors<int>::Spectrum;

    explicit SVXSliceEditWidgetMediatorFourierDelegate(SVXSliceEditWidgetMediator& mediator);
    ~SVXSliceEditWidgetMediatorFourierDelegate() override;

    // The closed contour of the vertices smoothed to a fidelity (returning the count
    // of descriptors kept) or to a count (returning the fidelity reached), into the
    // storage of list, reused when it has as many vertices and nothing else shares it.
    static int smooth(const Vertices<int>& vertices, Vertices<int>& list, float fidelity);
    static float smooth(const Vertices<int>& vertices, Vertices<int>& list, int count);
    // The same from a kept spectrum of the vertices, with the same results.
    static int smooth(const Spectrum& spectrum, Vertices<int>& list, float fidelity);
    static float smooth(const Spectrum& spectrum, Vertices<int>& list, int count);

    // A change of the item's vertices drops its spectrum.
    void modelItemVertexEvent(SVXModelItemVertexEvent& event) override;

private slots:
    void fidelityChange(int percent);
    void numDescriptorsChange(int count);

private:
    std::unique_ptr<QDialog> makeDialog() override;
    void initPreview() override { fidelityChange(100); }
    bool hidesItem() const override { return false; }
    void commit() override;
    void finish() override;
    void applyToAll();
    // The spectrum of the item's present vertices, computed again when they changed.
    const Spectrum& spectrum();

    SVXFourierDialog* fourierDialog_;
    std::optional<Spectrum> spectrum_;
    // The list the spectrum was computed from (sharing the item's storage then), so
    // that a list put in the item's place is noticed.
    Vertices<int> spectrumSource_;
};

#endif
