#include "gui/views/svxsliceeditwidgetmediatorfourierdelegate.h"

#include "geometry/curve.h"
#include "geometry/fourierdescriptors.h"
#include "gui/framework/svxfourierdialog.h"
#include "stack/model.h"
#include "stack/modelitem.h"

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
        [&] {
            Curve<int> curve(privateCopy(item_->getVertices()), false);
            const int kept = FourierDescriptors<int>::filter(curve, static_cast<float>(percent) / 100.0f);
            fourierDialog_->setNumDescriptors(kept, item_->getSize() / 2);
            return Vertices<int>(curve);
        },
        false);
}

void SVXSliceEditWidgetMediatorFourierDelegate::numDescriptorsChange(int count)
{
    if (!item_ || !fourierDialog_) return;
    updatePreview(
        [&] {
            Curve<int> curve(privateCopy(item_->getVertices()), false);
            const float fidelity = FourierDescriptors<int>::filter(curve, count);
            fourierDialog_->setFidelity(static_cast<int>(fidelity * 100.0f));
            return Vertices<int>(curve);
        },
        false);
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
        Curve<int> curve(privateCopy(item->getVertices()), false);
        FourierDescriptors<int>::filter(curve, fidelity);
        changes.emplace_back(item, Vertices<int>(curve));
    }
    changeVertices(std::move(changes));
}
