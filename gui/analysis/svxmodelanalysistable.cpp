/*
 * Measures whole models and lists those of one geometry, with columns that depend on that
 * geometry. Stack and geometry are both needed: the table stays empty until the second of them is
 * set, and each later change of either rebuilds it. Titles and cells are laid out by two separate
 * methods, which must agree on the order of the columns.
 */
#include "gui/analysis/svxmodelanalysistable.h"

#include <optional>
#include <vector>

#include <QtCore/QStringList>

#include "gui/analysis/svxmeasurementtext.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxwaitcursor.h"
#include "stack/model.h"
#include "stack/modelmorphometry.h"
#include "stack/modelproperties.h"
#include "stack/stackreconstruction.h"

namespace {

// A measure that the analysis leaves undefined (negative) reads "NA", and is not marked.
void setMeasure(QTableWidget& table, int row, int column, double value, const QStringList& crossings)
{
    // Only values below zero are undefined: -1 reads "NA" even when there are crossings, while 0
    // is written as a number.
    if (value < 0)
        SVXMeasurementText::setCell(table, row, column, QStringLiteral("NA"));
    else
        SVXMeasurementText::setCell(table, row, column, SVXMeasurementText::number(value), crossings);
}

} // namespace

SVXModelAnalysisTable::SVXModelAnalysisTable(QWidget* parent)
    : SVXTableWidget(parent), stack_(nullptr), geometry_(noGeometry)
{
}

SVXModelAnalysisTable::~SVXModelAnalysisTable() = default;

bool SVXModelAnalysisTable::hasGeometry() const
{
    // The three real geometries are listed, so any other value, not just noGeometry, leaves the
    // table empty.
    return geometry_ == Polygon || geometry_ == Polyline || geometry_ == Polypoint;
}

void SVXModelAnalysisTable::setStack(const SVXStack& stack)
{
    stack_ = &stack;
    rebuild();
}

void SVXModelAnalysisTable::setModelGeometry(const MPrimitive& geometry)
{
    geometry_ = geometry;
    rebuild();
}

void SVXModelAnalysisTable::rebuild()
{
    // Emptied before the test, so that rows of an earlier stack or geometry do not stay when there
    // is nothing to show.
    SVXMeasurementText::empty(*this);
    if (!stack_ || !hasGeometry()) return;
    updateHeaders();
    updateContents();
}

void SVXModelAnalysisTable::updateHeaders()
{
    if (!stack_ || !hasGeometry()) return;
    const QString L = SVXMeasurementText::unit(*stack_);
    QStringList titles{QStringLiteral("Model"), QStringLiteral("Vertices"), QStringLiteral("AverageX\n") + L,
                       QStringLiteral("AverageY\n") + L, QStringLiteral("AverageZ\n") + L};
    // Point clouds end with 5 columns, open surfaces with 7 and closed ones with 8.
    // updateContents() repeats these conditions for the cells, so a change here needs the same
    // change there.
    if (geometry_ != Polypoint)
        titles << QStringLiteral("Contours") << QStringLiteral("Area\n") + SVXMeasurementText::unit(*stack_, "^2");
    if (geometry_ == Polygon) titles << QStringLiteral("Volume\n") + SVXMeasurementText::unit(*stack_, "^3");
    setColumnCount(static_cast<int>(titles.size()));
    setHorizontalHeaderLabels(titles);
}

void SVXModelAnalysisTable::updateContents()
{
    if (!stack_ || !hasGeometry()) return;
    const SVXWaitCursor cursor;
    // Must be a named variable: its destructor restores sorting and updates when the method
    // returns, after the last cell.
    const SVXMeasurementText::Filling filling(*this);
    // Models that share a name are told apart as in the model lists, across geometries.
    const QStringList names = SVXModelListWidget::distinctNames(*stack_);
    // The matching models are collected first because the row count has to be set before any cell
    // is written.
    std::vector<int> models;
    for (int m = 0; m < stack_->getNumModels(); ++m)
        if (stack_->getModel(m)->getProperties().getGeometry() == geometry_) models.push_back(m);
    setRowCount(static_cast<int>(models.size()));
    // Closed contours are tested for crossings in the STL export's frame.
    std::optional<StackReconstruction<float>> reconstruction;
    // Built once and shared by all rows. For the other geometries it stays empty, and the loop
    // below then uses an empty list of crossings.
    if (geometry_ == Polygon && !models.empty()) reconstruction.emplace(*stack_);
    int row = 0;
    for (const int m : models) {
        const Model* model = stack_->getModel(m);
        ModelMorphometry morphometry;
        morphometry.setModel(*model);
        morphometry.run();
        // A reference into morphometry, so it must not be used beyond this pass of the loop.
        const Vector<double>& centre = morphometry.getIsobarycenter();
        int column = 0;
        // names covers every model of the stack and is indexed by m, not by row. With models
        // Polygon, Polyline, Polygon, the closed table's rows 0 and 1 take names[0] and names[2].
        SVXMeasurementText::setCell(*this, row, column++, names[m]);
        SVXMeasurementText::setCell(*this, row, column++, QString::number(morphometry.getNumVertices()));
        for (int axis = 0; axis < 3; ++axis)
            SVXMeasurementText::setCell(*this, row, column++, SVXMeasurementText::number(centre[axis]));
        // Surface and volume through contours crossing themselves are marked, as the STL
        // export names them.
        const QStringList crossings =
            reconstruction ? SVXMeasurementText::crossings(*stack_, *model, *reconstruction) : QStringList();
        if (geometry_ != Polypoint) {
            SVXMeasurementText::setCell(*this, row, column++, QString::number(morphometry.getNumContours()));
            setMeasure(*this, row, column++, morphometry.getArea(), crossings);
        }
        if (geometry_ == Polygon) setMeasure(*this, row, column++, morphometry.getVolume(), crossings);
        ++row;
    }
}
