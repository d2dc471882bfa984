// The analysis window's measurement sheets beside a QTableWidget filled with the same
// texts (argument 0), and with them and the same shaded rows (argument 1): the item
// sheet of a point model of 10^5 points on 100 slices, and the slice sheet of 100
// slices by 50 models. The heap's state moves these timings: run them interleaved
// (--benchmark_enable_random_interleaving=true) with repetitions.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtCore/QString>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableWidget>

#include "gui/analysis/svxmodelitemanalysistable.h"
#include "gui/analysis/svxsliceanalysistable.h"
#include "gui/framework/svxstack.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"
#include "tests/stack/stackfixture.h"
#include "bench/guibenchmain.h"

namespace {

constexpr int numSlices = 100;
constexpr int pointsPerSlice = 1000;
constexpr int numModels = 50;

// A point model of one item of 1000 points on each of 100 slices of 0.37 pixels.
struct PointStack {
    SVXStack stack;
    Model* model;
    PointStack()
    {
        for (int s = 0; s < numSlices; ++s) stackfixture::addSliceAt(stack, 0.5f * float(s), 0.37f);
        model = stackfixture::addModel(stack, "spots", Polypoint);
        for (int s = 0; s < numSlices; ++s) {
            stackfixture::Points points;
            for (int k = 0; k < pointsPerSlice; ++k) points.emplace_back((k * 37 + s) % 512, (k * 91 + 3 * s) % 512);
            stackfixture::addItem(model, stack.getSlice(s), points);
        }
    }
};

// 50 models, every slice holding between 0 and 4 items of each.
struct ModelStack {
    SVXStack stack;
    ModelStack()
    {
        for (int s = 0; s < numSlices; ++s) stackfixture::addSliceAt(stack, float(s));
        for (int m = 0; m < numModels; ++m) {
            Model* model = stackfixture::addModel(stack, "model" + std::to_string(m), m % 3 == 2 ? Polypoint : Polygon);
            for (int s = 0; s < numSlices; ++s)
                for (int k = 0; k < (s + m) % 5; ++k) stackfixture::addItem(model, stack.getSlice(s), {{k, 1}, {k + 4, 1}, {k, 5}});
        }
    }
};

// The texts and titles a table shows.
struct Texts {
    QStringList titles;
    std::vector<QString> cells;
    int rows = 0;
    int columns = 0;
    explicit Texts(const QTableWidget& table) : rows(table.rowCount()), columns(table.columnCount())
    {
        for (int c = 0; c < columns; ++c) titles << table.horizontalHeaderItem(c)->text();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) cells.push_back(table.item(r, c)->text());
    }
};

// The peer: a table widget emptied, then given the titles and the texts with its
// updates and sorting off, the rows 0, 2, 4, ... shaded as the sheets shade them.
void fillPeer(QTableWidget& table, const Texts& texts, bool shade)
{
    static const QBrush grey(QColor(245, 245, 245));
    table.clear();
    table.setRowCount(0);
    table.setColumnCount(0);
    table.setUpdatesEnabled(false);
    table.setSortingEnabled(false);
    table.setColumnCount(texts.columns);
    table.setHorizontalHeaderLabels(texts.titles);
    table.setRowCount(texts.rows);
    std::size_t k = 0;
    for (int r = 0; r < texts.rows; ++r)
        for (int c = 0; c < texts.columns; ++c) {
            auto* cell = new QTableWidgetItem(texts.cells[k++]);
            if (shade && r % 2 == 0) cell->setBackground(grey);
            table.setItem(r, c, cell);
        }
    table.setUpdatesEnabled(true);
}

void BM_ItemSheetPointModel(benchmark::State& state)
{
    PointStack data;
    SVXModelItemAnalysisTable table;
    table.setStack(data.stack);
    for (auto _ : state) table.setModel(*data.model);
    state.counters["rows"] = table.rowCount();
}
BENCHMARK(BM_ItemSheetPointModel)->Unit(benchmark::kMillisecond);

void BM_QTableWidget_ItemSheetTexts(benchmark::State& state)
{
    const Texts texts = [] {
        PointStack data;
        SVXModelItemAnalysisTable sheet;
        sheet.setStack(data.stack);
        sheet.setModel(*data.model);
        return Texts(sheet);
    }();
    QTableWidget table;
    for (auto _ : state) fillPeer(table, texts, state.range(0) != 0);
    state.counters["rows"] = table.rowCount();
}
BENCHMARK(BM_QTableWidget_ItemSheetTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SliceSheet(benchmark::State& state)
{
    ModelStack data;
    SVXSliceAnalysisTable table;
    for (auto _ : state) table.setStack(data.stack);
    state.counters["cells"] = table.rowCount() * table.columnCount();
}
BENCHMARK(BM_SliceSheet)->Unit(benchmark::kMillisecond);

void BM_QTableWidget_SliceSheetTexts(benchmark::State& state)
{
    const Texts texts = [] {
        ModelStack data;
        SVXSliceAnalysisTable sheet;
        sheet.setStack(data.stack);
        return Texts(sheet);
    }();
    QTableWidget table;
    for (auto _ : state) fillPeer(table, texts, state.range(0) != 0);
    state.counters["cells"] = table.rowCount() * table.columnCount();
}
BENCHMARK(BM_QTableWidget_SliceSheetTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runGuiBenchmarks(argc, argv); }
