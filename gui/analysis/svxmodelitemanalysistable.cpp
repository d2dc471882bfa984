/*
 * Lists the measurements of one model's items: a row for each contour of a Polygon or Polyline
 * model, a row for each point of a Polypoint model. setStack() only empties the table; setModel()
 * then titles and fills it by the model's geometry. The filling methods fix the row count from the
 * model's own items, then write the rows while walking the stack's slices, so both ways must find
 * the same items. Stack and model are held by pointer and not owned.
 */
#include "gui/analysis/svxmodelitemanalysistable.h"

#include <optional>

#include <QtCore/QStringList>

#include "geometry/vertices.h"
#include "gui/analysis/svxmeasurementtext.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxwaitcursor.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelitemgeometry.h"
#include "stack/modelproperties.h"
#include "stack/stackreconstruction.h"
#include "stack/stackslice.h"

namespace {

// Calls visit(item, slice name) for each item of the model, slice by slice in stack
// order and in each slice in its own order.
template <class Visit>
void forEachItem(const SVXStack& stack, const Model& model, Visit visit)
{
    // The walk goes through the slices and not the model's own list, because each row needs the
    // slice name and rows follow stack order.
    for (int s = 0; s < stack.getNumSlices(); ++s) {
        const StackSlice& slice = *stack.getSlice(s);
        const QString name = SVXMeasurementText::name(slice.getName());
        for (int i = 0; i < slice.getNumItems(); ++i) {
            const ModelItem& item = *slice.getItem(i);
            // Models are compared by address, so another model of the same name is not mixed in.
            if (item.getModel() == &model) visit(item, name);
        }
    }
}

} // namespace

SVXModelItemAnalysisTable::SVXModelItemAnalysisTable(QWidget* parent)
    : SVXTableWidget(parent), stack_(nullptr), model_(nullptr)
{
    setSelectionMode(QAbstractItemView::ContiguousSelection);
}

SVXModelItemAnalysisTable::~SVXModelItemAnalysisTable() = default;

void SVXModelItemAnalysisTable::setStack(const SVXStack& stack)
{
    stack_ = &stack;
    // The shown model belonged to the previous stack, so it is dropped and setModel() has to
    // follow.
    model_ = nullptr;
    SVXMeasurementText::empty(*this);
}

void SVXModelItemAnalysisTable::setModel(const Model& model)
{
    // A stack must have been set before; without one both update methods return at once and the
    // table stays empty.
    model_ = &model;
    SVXMeasurementText::empty(*this);
    updateHeaders();
    updateContents();
}

void SVXModelItemAnalysisTable::clearModel()
{
    // The stack is kept, so setModel() can show another model without a new setStack().
    model_ = nullptr;
    SVXMeasurementText::empty(*this);
}

void SVXModelItemAnalysisTable::updateHeaders()
{
    if (!stack_ || !model_) return;
    const QString L = SVXMeasurementText::unit(*stack_);
    const QString A = SVXMeasurementText::unit(*stack_, "^2");
    QStringList titles;
    // The order of titles must match the order in which the filling methods write their cells: 7
    // columns for Polygon, 6 for Polyline, which lacks the area, and 4 for Polypoint.
    switch (model_->getProperties().getGeometry()) {
    case Polygon:
        titles = {QStringLiteral("Slice"),           QStringLiteral("Vertices"),         QStringLiteral("Length\n") + L,
                  QStringLiteral("Area\n") + A,      QStringLiteral("AverageX\n") + L,   QStringLiteral("AverageY\n") + L,
                  QStringLiteral("Z\n") + L};
        break;
    case Polyline:
        titles = {QStringLiteral("Slice"),         QStringLiteral("Vertices"),       QStringLiteral("Length\n") + L,
                  QStringLiteral("AverageX\n") + L, QStringLiteral("AverageY\n") + L, QStringLiteral("Z\n") + L};
        break;
    case Polypoint:
        titles = {QStringLiteral("Slice"), QStringLiteral("X\n") + L, QStringLiteral("Y\n") + L,
                  QStringLiteral("Z\n") + L};
        break;
    }
    setColumnCount(static_cast<int>(titles.size()));
    setHorizontalHeaderLabels(titles);
}

void SVXModelItemAnalysisTable::updateContents()
{
    // This method is public and may be called before a stack and a model are set.
    if (!stack_ || !model_) return;
    const SVXWaitCursor cursor;
    switch (model_->getProperties().getGeometry()) {
    case Polygon: updateContentsPolygon(); break;
    case Polyline: updateContentsPolyline(); break;
    case Polypoint: updateContentsPolypoint(); break;
    }
}

void SVXModelItemAnalysisTable::updateContentsPolygon() { fillContours(true); }

void SVXModelItemAnalysisTable::updateContentsPolyline() { fillContours(false); }

void SVXModelItemAnalysisTable::fillContours(bool withArea)
{
    const SVXMeasurementText::Filling filling(*this);
    // One row for each item of the model; the walk below must not visit more, as cells beyond the
    // row count are not stored.
    setRowCount(model_->getNumItems());
    ModelItemGeometry geometry;
    // Closed contours are tested for crossings in the STL export's frame.
    std::optional<StackReconstruction<float>> reconstruction;
    // Built once for all items, and only when there is an area to mark. It is dereferenced below
    // under the same withArea condition.
    if (withArea) reconstruction.emplace(*stack_);
    int row = 0;
    forEachItem(*stack_, *model_, [&](const ModelItem& item, const QString& slice) {
        // One geometry object serves all items, so each must be set and run before its values are
        // read.
        geometry.setModelItem(item);
        geometry.run();
        const Vector<double>& centre = geometry.getIsobarycenter();
        int column = 0;
        SVXMeasurementText::setCell(*this, row, column++, slice);
        SVXMeasurementText::setCell(*this, row, column++, QString::number(geometry.getNumVertices()));
        SVXMeasurementText::setCell(*this, row, column++, SVXMeasurementText::number(geometry.getLength()));
        // An area enclosed by a contour crossing itself is marked, as the STL export names it.
        if (withArea)
            SVXMeasurementText::setCell(*this, row, column++, SVXMeasurementText::number(geometry.getArea()),
                                        SVXMeasurementText::crossing(item, *reconstruction));
        // The centre fills columns 4 to 6 when there is an area and 3 to 5 when there is none; its
        // third component stands under the "Z" title.
        for (int axis = 0; axis < 3; ++axis)
            SVXMeasurementText::setCell(*this, row, column++, SVXMeasurementText::number(centre[axis]));
        ++row;
    });
}

void SVXModelItemAnalysisTable::updateContentsPolypoint()
{
    const SVXMeasurementText::Filling filling(*this);
    int rows = 0;
    // Points are counted, not items: items of 3, 0 and 5 points give 8 rows.
    for (int i = 0; i < model_->getNumItems(); ++i) rows += model_->getItem(i)->getSize();
    setRowCount(rows);
    ModelItemGeometry geometry;
    int row = 0;
    forEachItem(*stack_, *model_, [&](const ModelItem& item, const QString& slice) {
        // An item without points gives no row.
        if (item.getSize() == 0) return;
        geometry.setModelItem(item);
        geometry.run();
        // Z is taken from the item's centre and formatted once, so all points of an item show the
        // same value.
        const QString z = SVXMeasurementText::number(geometry.getIsobarycenter()[2]);
        const Vertices<double>& points = *geometry.getVertices();
        for (int k = 0; k < points.getNumVertices(); ++k) {
            const Vector<double>& p = points[k];
            SVXMeasurementText::setCell(*this, row, 0, slice);
            SVXMeasurementText::setCell(*this, row, 1, SVXMeasurementText::number(p[0]));
            SVXMeasurementText::setCell(*this, row, 2, SVXMeasurementText::number(p[1]));
            SVXMeasurementText::setCell(*this, row, 3, z);
            // The row runs on from item to item: after 3 points in rows 0 to 2, the next item with
            // points starts at row 3.
            ++row;
        }
    });
}
