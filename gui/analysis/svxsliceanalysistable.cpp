/*
 * Counts what each model has in each slice and writes one row per slice, with the slice's name in
 * column 0 and model m in column m + 1. setStack empties the table, then sets the columns, then
 * fills the rows; both update methods do nothing before a stack is set. After models are added,
 * removed or reordered, headers must be updated before contents, because a column is just the
 * model's position in the stack.
 */
#include "gui/analysis/svxsliceanalysistable.h"

#include <unordered_map>
#include <vector>

#include <QtCore/QStringList>

#include "gui/analysis/svxmeasurementtext.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxstack.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"

SVXSliceAnalysisTable::SVXSliceAnalysisTable(QWidget* parent) : SVXTableWidget(parent), stack_(nullptr) {}

SVXSliceAnalysisTable::~SVXSliceAnalysisTable() = default;

void SVXSliceAnalysisTable::setStack(const SVXStack& stack)
{
    stack_ = &stack;
    SVXMeasurementText::empty(*this);
    updateHeaders();
    updateContents();
}

void SVXSliceAnalysisTable::updateHeaders()
{
    if (!stack_) return;
    // Models that share a name are told apart as in the model lists.
    const QStringList titles = QStringList{QStringLiteral("Slice")} + SVXModelListWidget::distinctNames(*stack_);
    // The count goes first because Qt labels only columns that exist; three models give four
    // columns.
    setColumnCount(static_cast<int>(titles.size()));
    setHorizontalHeaderLabels(titles);
}

void SVXSliceAnalysisTable::updateContents()
{
    if (!stack_) return;
    const SVXMeasurementText::Filling filling(*this);
    const int numModels = stack_->getNumModels();
    // The column of each model, and whether it counts points.
    std::unordered_map<const Model*, int> index;
    // The geometry is read once per model here, not once per item below.
    std::vector<bool> points(static_cast<std::size_t>(numModels));
    index.reserve(static_cast<std::size_t>(numModels));
    for (int m = 0; m < numModels; ++m) {
        const Model* model = stack_->getModel(m);
        index.emplace(model, m);
        points[static_cast<std::size_t>(m)] = model->getProperties().getGeometry() == Polypoint;
    }
    setRowCount(stack_->getNumSlices());
    std::vector<int> counts(static_cast<std::size_t>(numModels));
    std::vector<QString> texts(64);
    for (std::size_t k = 0; k < texts.size(); ++k) texts[k] = QString::number(k);
    for (int s = 0; s < stack_->getNumSlices(); ++s) {
        const StackSlice& slice = *stack_->getSlice(s);
        // One vector serves all slices, so it is zeroed for each.
        std::fill(counts.begin(), counts.end(), 0);
        // A slice's items mostly come model after model: the last model found is tried first.
        const Model* last = nullptr;
        // An item without a model equals the initial null, skips the lookup and stays uncounted at
        // -1.
        int column = -1;
        for (int i = 0; i < slice.getNumItems(); ++i) {
            const ModelItem& item = *slice.getItem(i);
            if (item.getModel() != last) {
                last = item.getModel();
                const auto found = index.find(last);
                // A model not in the stack is remembered as -1, so its following items are skipped
                // without another lookup.
                column = found == index.end() ? -1 : found->second;
            }
            if (column < 0) continue;
            const auto m = static_cast<std::size_t>(column);
            // A point item of 12 points adds 12, a contour of 12 vertices adds 1.
            counts[m] += points[m] ? item.getSize() : 1;
        }
        SVXMeasurementText::setCell(*this, s, 0, SVXMeasurementText::name(slice.getName()));
        for (int m = 0; m < numModels; ++m) {
            const int count = counts[static_cast<std::size_t>(m)];
            // Small counts share their texts.
            const bool small = count < static_cast<int>(texts.size());
            // Counts 0 to 63 come from texts; 64 and above are formatted each time.
            SVXMeasurementText::setCell(*this, s, m + 1,
                                        small ? texts[static_cast<std::size_t>(count)] : QString::number(count));
        }
    }
}
