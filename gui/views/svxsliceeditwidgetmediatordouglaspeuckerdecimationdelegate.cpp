/*
 * Previews a Douglas-Peucker decimation of the selected item while a dialog sets the tolerance,
 * then commits the result. Each change starts again from the item's own vertices, not from the
 * last preview, so lowering the tolerance brings vertices back.
 */
#include "gui/views/svxsliceeditwidgetmediatordouglaspeuckerdecimationdelegate.h"

#include "geometry/curve.h"
#include "geometry/douglaspeuckercurvedecimation.h"
#include "gui/framework/svxcurveresamplingdialog.h"
#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"

SVXSliceEditWidgetMediatorDouglasPeuckerDecimationDelegate::SVXSliceEditWidgetMediatorDouglasPeuckerDecimationDelegate(
    SVXSliceEditWidgetMediator& mediator)
    : SVXSliceEditWidgetMediatorPreviewDelegate(mediator)
{
}

std::unique_ptr<QDialog> SVXSliceEditWidgetMediatorDouglasPeuckerDecimationDelegate::makeDialog()
{
    auto dialog = std::make_unique<SVXCurveResamplingDialog>(nullptr, QStringLiteral("Douglas-Peucker decimation"),
                                                             QStringLiteral("Tolerance (pixels)"), false);
    dialog->setMinimum(0);
    dialog->setMaximum(100);
    // Set before the signal is connected, so it starts no preview; initPreview makes the first one
    // with the same value of 1.
    dialog->setValue(1);
    connect(dialog.get(), &SVXCurveResamplingDialog::numVerticesChanged, this,
            &SVXSliceEditWidgetMediatorDouglasPeuckerDecimationDelegate::toleranceChange);
    return dialog;
}

void SVXSliceEditWidgetMediatorDouglasPeuckerDecimationDelegate::toleranceChange(int tolerance)
{
    if (!item_) return;
    updatePreview(
        [&] {
            const bool open = item_->getModel()->getProperties().getGeometry() == Polyline;
            // Works on a private copy, so the item keeps its vertices until the commit. Only a
            // Polyline counts as open.
            Curve<int> curve(privateCopy(item_->getVertices()), open);
            DouglasPeuckerCurveDecimation<int> decimation;
            decimation.setTolerance(tolerance);
            decimation.apply(curve);
            return Vertices<int>(curve);
        },
        true);
}

void SVXSliceEditWidgetMediatorDouglasPeuckerDecimationDelegate::commit()
{
    // The limit of 3 holds for open polylines too. A refusal leaves the item unchanged.
    if (preview_->getSize() < 3) {
        message(&getEditCanvas(), true, QStringLiteral("Douglas-Peucker decimation"),
                QStringLiteral("Cannot decimate to less than 3 vertices"));
        return;
    }
    commitItem();
}
