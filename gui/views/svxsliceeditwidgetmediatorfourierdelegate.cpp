#include "gui/views/svxsliceeditwidgetmediatorfourierdelegate.h"

#include "geometry/curve.h"
#include "geometry/fourierdescriptors.h"
#include "gui/framework/svxfourierdialog.h"
#include "stack/model.h"
#include "stack/modelitem.h"

namespace {

// The list's storage becomes the smoothed curve's and comes back holding the result;
// the vertices are only read.
template <class Level>
auto smoothInto(const Vertices<int>& vertices, Vertices<int>& list, Level level)
{
    Curve<int> curve;
    curve.swapVertices(list);
    const auto other = FourierDescriptors<int>::filter(vertices, curve, level);
    list.swapVertices(curve);
    return other;
}

} // namespace

SVXSliceEditWidgetMediatorFourierDelegate::SVXSliceEditWidgetMediatorFourierDelegate(
    SVXSliceEditWidgetMediator& mediator)
    : SVXSliceEditWidgetMediatorPreviewDelegate(mediator), fourierDialog_(nullptr)
{
}

std::unique_ptr<QDialog> SVXSliceEditWidgetMediatorFourierDelegate::makeDialog()
{
    auto dialog = std::make_unique<SVXFourierDialog>(nullptr);
    dialog->setFidelity(100);
    dialog->setNumDescriptors(item_->getSize() / 2, item_->getSize() / 2);
    connect(dialog.get(), &SVXFourierDialog::fidelityChanged, this,
            &SVXSliceEditWidgetMediatorFourierDelegate::fidelityChange);
    connect(dialog.get(), &SVXFourierDialog::numDescriptorsChanged, this,
            &SVXSliceEditWidgetMediatorFourierDelegate::numDescriptorsChange);
    fourierDialog_ = dialog.get();
    connect(dialog.get(), &QObject::destroyed, this, [this] { fourierDialog_ = nullptr; });
    return dialog;
}

void SVXSliceEditWidgetMediatorFourierDelegate::fidelityChange(int percent)
{
    if (!item_ || !fourierDialog_) return;
    updatePreview(
        [&](Vertices<int>& list) {
            const int kept = smooth(item_->getVertices(), list, static_cast<float>(percent) / 100.0f);
            fourierDialog_->setNumDescriptors(kept, item_->getSize() / 2);
        },
        false);
}

void SVXSliceEditWidgetMediatorFourierDelegate::numDescriptorsChange(int count)
{
    if (!item_ || !fourierDialog_) return;
    updatePreview(
        [&](Vertices<int>& list) {
            const float fidelity = smooth(item_->getVertices(), list, count);
            fourierDialog_->setFidelity(static_cast<int>(fidelity * 100.0f));
        },
        false);
}

int SVXSliceEditWidgetMediatorFourierDelegate::smooth(const Vertices<int>& vertices, Vertices<int>& list, float f)
{
    return smoothInto(vertices, list, f);
}

float SVXSliceEditWidgetMediatorFourierDelegate::smooth(const Vertices<int>& vertices, Vertices<int>& list, int n)
{
    return smoothInto(vertices, list, n);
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
    const float fidelity = static_cast<float>(fourierDialog_->getFidelity()) / 100.0f;
    Model& model = *item_->getModel();
    std::vector<std::pair<ModelItem*, Vertices<int>>> changes;
    for (int i = 0; i < model.getNumItems(); ++i) {
        ModelItem* item = model.getItem(i);
        Vertices<int> smoothed;
        smooth(item->getVertices(), smoothed, fidelity);
        changes.emplace_back(item, std::move(smoothed));
    }
    changeVertices(std::move(changes));
}
