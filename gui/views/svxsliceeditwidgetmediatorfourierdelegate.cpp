/*
 * Previews a Fourier smoothing of the selected item and commits it to that item or to all items of
 * its model. The dialog offers a fidelity and a number of descriptors; changing one filters the
 * vertices and writes the resulting value of the other back. Both slots filter a spectrum kept for
 * the item's present vertices, so it need not be built again at each change. Applying to the whole
 * model filters each item's vertices directly.
 */
#include "gui/views/svxsliceeditwidgetmediatorfourierdelegate.h"

#include "geometry/curve.h"
#include "geometry/fourierdescriptors.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxfourierdialog.h"
#include "gui/framework/svxmodelitemevent.h"
#include "stack/model.h"
#include "stack/modelitem.h"

namespace {

// The list's storage becomes the smoothed curve's and comes back holding the result;
// the source is only read.
template <class Filter>
auto smoothInto(Vertices<int>& list, Filter filter)
{
    Curve<int> curve;
    curve.swapVertices(list);
    // The returned value depends on the filter passed in: the number of descriptors kept or the
    // fidelity reached.
    const auto other = filter(curve);
    list.swapVertices(curve);
    return other;
}

} // namespace

SVXSliceEditWidgetMediatorFourierDelegate::SVXSliceEditWidgetMediatorFourierDelegate(
    SVXSliceEditWidgetMediator& mediator)
    : SVXSliceEditWidgetMediatorPreviewDelegate(mediator), fourierDialog_(nullptr)
{
}

SVXSliceEditWidgetMediatorFourierDelegate::~SVXSliceEditWidgetMediatorFourierDelegate()
{
    // Keeps the event server from sending vertex events to a destroyed object.
    SVXEventServer::detach(*this);
}

std::unique_ptr<QDialog> SVXSliceEditWidgetMediatorFourierDelegate::makeDialog()
{
    auto dialog = std::make_unique<SVXFourierDialog>(nullptr);
    dialog->setFidelity(100);
    // Starts with half the vertex count as both value and limit: 100 vertices give 50 of 50. The
    // slots are not connected yet, so this starts no preview.
    dialog->setNumDescriptors(item_->getSize() / 2, item_->getSize() / 2);
    connect(dialog.get(), &SVXFourierDialog::fidelityChanged, this,
            &SVXSliceEditWidgetMediatorFourierDelegate::fidelityChange);
    connect(dialog.get(), &SVXFourierDialog::numDescriptorsChanged, this,
            &SVXSliceEditWidgetMediatorFourierDelegate::numDescriptorsChange);
    fourierDialog_ = dialog.get();
    // The caller owns the dialog, so the plain pointer is cleared when the dialog goes; both slots
    // test it.
    connect(dialog.get(), &QObject::destroyed, this, [this] { fourierDialog_ = nullptr; });
    return dialog;
}

void SVXSliceEditWidgetMediatorFourierDelegate::fidelityChange(int percent)
{
    if (!item_ || !fourierDialog_) return;
    updatePreview(
        [&](Vertices<int>& list) {
            const int kept = smooth(spectrum(), list, static_cast<float>(percent) / 100.0f);
            fourierDialog_->setNumDescriptors(kept, item_->getSize() / 2);
        },
        false);
}

void SVXSliceEditWidgetMediatorFourierDelegate::numDescriptorsChange(int count)
{
    if (!item_ || !fourierDialog_) return;
    updatePreview(
        [&](Vertices<int>& list) {
            const float fidelity = smooth(spectrum(), list, count);
            // The cast cuts off the fraction, so a fidelity of 0.876 shows as 87.
            fourierDialog_->setFidelity(static_cast<int>(fidelity * 100.0f));
        },
        false);
}

const SVXSliceEditWidgetMediatorFourierDelegate::Spectrum& SVXSliceEditWidgetMediatorFourierDelegate::spectrum()
{
    const Vertices<int>& vertices = item_->getVertices();
    // A different server or vertex count shows that the list was replaced. A change that leaves
    // both the same is caught by modelItemVertexEvent, which drops the spectrum.
    if (spectrum_ && (vertices.getServer() != spectrumSource_.getServer() ||
                      vertices.getNumVertices() != spectrumSource_.getNumVertices()))
        spectrum_.reset();
    if (!spectrum_) {
        spectrum_.emplace(vertices);
        spectrumSource_ = vertices;
    }
    return *spectrum_;
}

void SVXSliceEditWidgetMediatorFourierDelegate::modelItemVertexEvent(SVXModelItemVertexEvent& event)
{
    if (&event.getItem() == item_) spectrum_.reset();
}

void SVXSliceEditWidgetMediatorFourierDelegate::finish()
{
    spectrum_.reset();
    spectrumSource_ = Vertices<int>();
}

// The type of the last argument picks the overload: a float is a fidelity and returns the number
// kept, an int is a number to keep and returns the fidelity. So 1.0f asks for full fidelity, but 1
// keeps a single descriptor.
int SVXSliceEditWidgetMediatorFourierDelegate::smooth(const Vertices<int>& vertices, Vertices<int>& list, float f)
{
    return smoothInto(list, [&](Curve<int>& curve) { return FourierDescriptors<int>::filter(vertices, curve, f); });
}

float SVXSliceEditWidgetMediatorFourierDelegate::smooth(const Vertices<int>& vertices, Vertices<int>& list, int n)
{
    return smoothInto(list, [&](Curve<int>& curve) { return FourierDescriptors<int>::filter(vertices, curve, n); });
}

int SVXSliceEditWidgetMediatorFourierDelegate::smooth(const Spectrum& spectrum, Vertices<int>& list, float f)
{
    return smoothInto(list, [&](Curve<int>& curve) { return spectrum.filter(curve, f); });
}

float SVXSliceEditWidgetMediatorFourierDelegate::smooth(const Spectrum& spectrum, Vertices<int>& list, int n)
{
    return smoothInto(list, [&](Curve<int>& curve) { return spectrum.filter(curve, n); });
}

void SVXSliceEditWidgetMediatorFourierDelegate::commit()
{
    if (fourierDialog_->applyToAll())
        applyToAll();
    else
        commitItem();
}

void SVXSliceEditWidgetMediatorFourierDelegate::applyToAll()
{
    // Uses the fidelity, not the count, because items differ in size and one count would smooth
    // them unequally.
    const float fidelity = static_cast<float>(fourierDialog_->getFidelity()) / 100.0f;
    Model& model = *item_->getModel();
    // All results are worked out before any item changes, so a failure in the loop leaves the
    // model as it was, and the changes go on in one call.
    std::vector<std::pair<ModelItem*, Vertices<int>>> changes;
    for (int i = 0; i < model.getNumItems(); ++i) {
        ModelItem* item = model.getItem(i);
        Vertices<int> smoothed;
        smooth(item->getVertices(), smoothed, fidelity);
        changes.emplace_back(item, std::move(smoothed));
    }
    changeVertices(std::move(changes));
}
