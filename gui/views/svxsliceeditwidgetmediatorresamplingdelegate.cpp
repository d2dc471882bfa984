/*
 * Redistributes a contour's vertices along its length, with the dialog choosing how many. A float
 * curve made once from the item feeds each preview, so rounding does not build up from one value
 * to the next. On acceptance either the preview is committed, or its vertex spacing is carried
 * over to all items of the model, each resampled from its own vertices.
 */
#include "gui/views/svxsliceeditwidgetmediatorresamplingdelegate.h"

#include <algorithm>

#include "geometry/curveresampling.h"
#include "gui/framework/svxcurveresamplingdialog.h"
#include "linalg/maths.h"
#include "stack/model.h"
#include "stack/modelitem.h"

SVXSliceEditWidgetMediatorResamplingDelegate::SVXSliceEditWidgetMediatorResamplingDelegate(
    SVXSliceEditWidgetMediator& mediator)
    : SVXSliceEditWidgetMediatorPreviewDelegate(mediator), resamplingDialog_(nullptr)
{
}

SVXSliceEditWidgetMediatorResamplingDelegate::~SVXSliceEditWidgetMediatorResamplingDelegate() = default;

Curve<float> SVXSliceEditWidgetMediatorResamplingDelegate::initCurve(const Vertices<int>& vertices)
{
    const int n = vertices.getNumVertices();
    // The capacity is at least 1 even for an empty list.
    Curve<float> curve(2, 0, std::max(n, 1), 100, false);
    Vector<float> v(2u);
    for (int i = 0; i < n; ++i) {
        v[0] = static_cast<float>(vertices.vertex(i)[0]);
        v[1] = static_cast<float>(vertices.vertex(i)[1]);
        curve.append(v);
    }
    return curve;
}

Vertices<int> SVXSliceEditWidgetMediatorResamplingDelegate::resample(const Curve<float>& curve, int m)
{
    Curve<float> target;
    CurveResampling<float>().resamplePolygon(curve, target, m);
    Vertices<int> result(2, 0, std::max(m, 1), 100);
    Vector<int> p(2u);
    for (int i = 0; i < target.getNumVertices(); ++i) {
        p[0] = Maths::fround(target.vertex(i)[0]);
        p[1] = Maths::fround(target.vertex(i)[1]);
        const int kept = result.getNumVertices();
        // Rounding can bring neighbours together: (3.6, 2.2) and (4.3, 1.9) both become (4, 2),
        // and the second is dropped. The result may therefore have fewer than m vertices.
        if (kept > 0 && result.vertex(kept - 1)[0] == p[0] && result.vertex(kept - 1)[1] == p[1]) continue;
        result.append(p);
    }
    return result;
}

void SVXSliceEditWidgetMediatorResamplingDelegate::initOriginalCurve()
{
    original_ = std::make_unique<Curve<float>>(initCurve(item_->getVertices()));
}

std::unique_ptr<QDialog> SVXSliceEditWidgetMediatorResamplingDelegate::makeDialog()
{
    // Needed first, since the curve's length sets the dialog's maximum: a length of 57.8 allows up
    // to 57 vertices.
    initOriginalCurve();
    auto dialog = std::make_unique<SVXCurveResamplingDialog>(nullptr, QStringLiteral("Contour resampling"),
                                                             QStringLiteral("Vertices"), true);
    // A contour shorter than 3 pixels still offers its minimum.
    const int length = std::max(3, static_cast<int>(original_->length()));
    dialog->setMinimum(3);
    dialog->setMaximum(length);
    dialog->setValue(item_->getSize());
    connect(dialog.get(), &SVXCurveResamplingDialog::numVerticesChanged, this,
            &SVXSliceEditWidgetMediatorResamplingDelegate::numVerticesChange);
    resamplingDialog_ = dialog.get();
    return dialog;
}

// Reads the value back from the dialog instead of using the item's size, which may lie outside the
// range set there.
void SVXSliceEditWidgetMediatorResamplingDelegate::initPreview() { numVerticesChange(resamplingDialog_->getValue()); }

void SVXSliceEditWidgetMediatorResamplingDelegate::numVerticesChange(int m)
{
    if (!original_) return;
    updatePreview([&] { return resample(*original_, m); }, true);
}

float SVXSliceEditWidgetMediatorResamplingDelegate::currentVertexSpacing() const
{
    // Counts the vertices the preview really has, after duplicates were dropped, and at least 1 to
    // avoid dividing by zero.
    return original_->length() / static_cast<float>(std::max(1, preview_->getSize()));
}

void SVXSliceEditWidgetMediatorResamplingDelegate::commit()
{
    if (resamplingDialog_->applyToAll())
        applyToAll(currentVertexSpacing());
    else
        commitItem();
}

void SVXSliceEditWidgetMediatorResamplingDelegate::applyToAll(float spacing)
{
    Model& model = *item_->getModel();
    std::vector<std::pair<ModelItem*, Vertices<int>>> changes;
    for (int i = 0; i < model.getNumItems(); ++i) {
        ModelItem* item = model.getItem(i);
        const Curve<float> curve = initCurve(item->getVertices());
        // Length 200 with 40 vertices gives a spacing of 5; a contour of length 83 then gets 17
        // vertices, and one of length 8 gets 3 instead of 2.
        const int m = std::max(3, Maths::fround(curve.length() / spacing));
        changes.emplace_back(item, resample(curve, m));
    }
    changeVertices(std::move(changes));
}

void SVXSliceEditWidgetMediatorResamplingDelegate::finish()
{
    // The dialog is already destroyed here, so the pointer must not survive; without original_,
    // numVerticesChange does nothing.
    resamplingDialog_ = nullptr;
    original_.reset();
}
