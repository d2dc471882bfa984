/*
 * Offers each vertex of the contour as its origin and previews the contour turned to start there;
 * acceptance is left to the base class.
 */
#include "gui/views/svxsliceeditwidgetmediatorreorigindelegate.h"

#include "gui/framework/svxcurveresamplingdialog.h"
#include "stack/modelitem.h"

SVXSliceEditWidgetMediatorReoriginDelegate::SVXSliceEditWidgetMediatorReoriginDelegate(
    SVXSliceEditWidgetMediator& mediator)
    : SVXSliceEditWidgetMediatorPreviewDelegate(mediator)
{
}

std::unique_ptr<QDialog> SVXSliceEditWidgetMediatorReoriginDelegate::makeDialog()
{
    auto dialog = std::make_unique<SVXCurveResamplingDialog>(nullptr, QStringLiteral("Contour reparameterization"),
                                                             QStringLiteral("Origin"), false);
    dialog->setMinimum(0);
    dialog->setMaximum(item_->getSize() - 1);
    // Set before the signal is connected, so the first preview comes from initPreview alone.
    dialog->setValue(0);
    connect(dialog.get(), &SVXCurveResamplingDialog::numVerticesChanged, this,
            &SVXSliceEditWidgetMediatorReoriginDelegate::originChange);
    return dialog;
}

void SVXSliceEditWidgetMediatorReoriginDelegate::originChange(int origin)
{
    if (!item_) return;
    updatePreview(
        [&] {
            // Starts from the item's list, not the preview's, so choices do not add up: 2 followed
            // by 3 gives origin 3.
            Vertices<int> vertices = privateCopy(item_->getVertices());
            vertices.setOrigin(origin);
            return vertices;
        },
        true);
}
