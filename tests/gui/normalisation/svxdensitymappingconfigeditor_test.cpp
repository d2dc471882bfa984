/*
 * Checks the settings of a density map and the widgets that edit them, from single fields up to
 * the whole editor. The grid editor turns a minimum box and a resolution into a grid of whole
 * cells, the method editors supply bandwidth and neighbour rank, and the config editor joins these
 * into the settings that getConfig() returns. Tests act on the widgets as a user would, then
 * compare label texts, signals and returned settings. Steps within a test build on each other: a
 * resolution typed earlier still applies to a box set later.
 */
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

#include "geometry/boundingbox.h"
#include "geometry/grid.h"
#include "gui/normalisation/svxdensitymappingconfig.h"
#include "gui/normalisation/svxdensitymappingconfigeditor.h"
#include "gui/normalisation/svxdensitymappingconfigeditorkdtree.h"
#include "gui/normalisation/svxdensitymappingconfigeditorkernel.h"
#include "gui/normalisation/svxdensitymappinggrideditor.h"
#include "linalg/vorlavector.h"
#include "tests/gui/normalisation/densityfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxdensitymappingconfigeditor_test {

using densityfixture::choose;
using densityfixture::typeInto;

namespace {

// Takes the lower corner first, then the upper one; equal coordinates on an axis make the box flat
// there.
BoundingBox<float> box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    Vector<float> a(3), b(3);
    a[0] = x0, a[1] = y0, a[2] = z0;
    b[0] = x1, b[1] = y1, b[2] = z1;
    return BoundingBox<float>(a, b);
}

// Sets box and cell counts independently, without the rounding of the grid editor, so a test can
// ask for a grid the editor would not compute, or for one with zero cells on an axis.
Grid<float> grid(const BoundingBox<float>& b, int nx, int ny, int nz)
{
    Grid<float> g;
    g.setBoundingBox(b);
    Vector<int> n(3);
    n[0] = nx, n[1] = ny, n[2] = nz;
    g.setSize(n);
    return g;
}

// Copies of the label texts at one moment, so that they can still be compared after the editor has
// moved on.
struct Texts {
    QString gridSize, boundingBox, corrected;
};

Texts texts(const SVXDensityMappingGridEditor& editor)
{
    return {editor.gridSizeLabel().text(), editor.boundingBoxLabel().text(), editor.correctedLabel().text()};
}

} // namespace

// These are the defaults of the settings object by itself. The editor's fields start elsewhere,
// with bandwidth 0.1 and neighbour rank 1 instead of 1.0 and 10.
TEST(SVXDensityMappingConfig, Defaults)
{
    const SVXDensityMappingConfig config;
    EXPECT_EQ(config.getName(), "Density map");
    EXPECT_EQ(config.getMethod(), DensityMappingHistogram);
    EXPECT_FALSE(config.getGrid().isValid());
    EXPECT_TRUE(config.getShapes().empty());
    EXPECT_TRUE(config.getMaskShapes().empty());
    EXPECT_EQ(config.getNeighbourRank(), 10);
    EXPECT_EQ(config.getBandwidth(), 1.0f);
    EXPECT_EQ(config.getKernelType(), SVXDensityMappingKernelGaussian);
    EXPECT_FALSE(SVXDensityMappingConfig::hasCells(config.getGrid()));
    EXPECT_TRUE(SVXDensityMappingConfig::hasCells(grid(box(0, 0, 0, 1, 1, 1), 1, 1, 1)));
    // One axis without cells is enough to fail: 1 x 1 x 0 has no cell, although two axes have one.
    EXPECT_FALSE(SVXDensityMappingConfig::hasCells(grid(box(0, 0, 0, 1, 1, 0), 1, 1, 0)));
}

TEST(SVXDensityMappingConfigEditor, ShowsTheEditorOfTheChosenMethodOnly)
{
    SVXDensityMappingConfigEditor editor;
    editor.show();
    ASSERT_EQ(editor.methodBox().count(), 3);
    EXPECT_EQ(editor.methodBox().itemText(0), "Histogram");
    EXPECT_EQ(editor.methodBox().itemText(1), "Kernel");
    EXPECT_EQ(editor.methodBox().itemText(2), "Poisson");
    EXPECT_FALSE(editor.kernelEditor().isVisible());
    EXPECT_FALSE(editor.kdTreeEditor().isVisible());
    struct Case {
        int method;
        bool kernel, k;
    };
    // The order covers a direct change from one method editor to the other, then the hiding of
    // both, then the return of an editor that was hidden before.
    for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{0, false, false}, Case{2, false, true}}) {
        choose(editor.methodBox(), c.method);
        EXPECT_EQ(editor.kernelEditor().isVisible(), c.kernel) << c.method;
        EXPECT_EQ(editor.kdTreeEditor().isVisible(), c.k) << c.method;
        EXPECT_EQ(editor.getConfig().getMethod(), c.method);
    }
}

TEST(SVXDensityMappingConfigEditor, MethodEditorsStartAtTheirLowestValues)
{
    SVXDensityMappingConfigEditor editor;
    editor.show();
    SVXDensityMappingConfigEditorKernel& kernel = editor.kernelEditor();
    ASSERT_EQ(kernel.kernelBox().count(), 4);
    const char* kernels[] = {"Gaussian", "Uniform", "Epanechnikov", "Biweight"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(kernel.kernelBox().itemText(i), kernels[i]);
    EXPECT_EQ(kernel.bandwidthBox().decimals(), 1);
    EXPECT_DOUBLE_EQ(kernel.bandwidthBox().singleStep(), 0.1);
    EXPECT_DOUBLE_EQ(kernel.bandwidthBox().minimum(), 0.1);
    EXPECT_DOUBLE_EQ(kernel.bandwidthBox().maximum(), 20.0);
    // The field starts at its minimum, not at the 1.0 of a default settings object.
    EXPECT_FLOAT_EQ(kernel.bandwidth(), 0.1f);
    SVXDensityMappingConfigEditorKdTree& k = editor.kdTreeEditor();
    EXPECT_EQ(k.neighbourRankBox().minimum(), 1);
    EXPECT_EQ(k.neighbourRankBox().maximum(), 20);
    EXPECT_EQ(k.neighbourRankBox().singleStep(), 1);
    EXPECT_EQ(k.neighbourRank(), 1);

    // Typed values reach the settings; the kernel's choice is not read.
    choose(editor.methodBox(), 1);
    // Typed while the kernel method is chosen. The method changes to Poisson before the settings
    // are read, so the expected 2.5 shows that a hidden editor's value is still taken over.
    typeInto(kernel.bandwidthBox(), "2.5");
    choose(kernel.kernelBox(), 3);
    choose(editor.methodBox(), 2);
    typeInto(k.neighbourRankBox(), "7");
    // One step up from the typed 7 gives the 8 expected below.
    QTest::keyClick(&k.neighbourRankBox(), Qt::Key_Up);
    const SVXDensityMappingConfig config = editor.getConfig();
    EXPECT_EQ(config.getMethod(), DensityMappingPoisson);
    EXPECT_FLOAT_EQ(config.getBandwidth(), 2.5f);
    EXPECT_EQ(config.getNeighbourRank(), 8);
    // "Biweight" was chosen above, yet the settings keep their default kernel.
    EXPECT_EQ(config.getKernelType(), SVXDensityMappingKernelGaussian);
    EXPECT_EQ(config.getName(), "Density map");

    // Out of range values stay in range.
    typeInto(kernel.bandwidthBox(), "25");
    // Just the upper limit is checked, as the value left in the field depends on how the spin box
    // treats text beyond its maximum.
    EXPECT_LE(editor.getConfig().getBandwidth(), 20.0f);
}

TEST(SVXDensityMappingGridEditor, CellsOfTheResolutionCoverTheMinimumBoxEvenly)
{
    SVXDensityMappingGridEditor editor;
    editor.show();
    EXPECT_EQ(editor.resolutionBox().decimals(), 2);
    EXPECT_DOUBLE_EQ(editor.resolutionBox().singleStep(), 0.1);
    EXPECT_DOUBLE_EQ(editor.resolutionBox().minimum(), 0.1);
    EXPECT_DOUBLE_EQ(editor.resolutionBox().maximum(), 1000000.0);
    EXPECT_FLOAT_EQ(editor.getResolution(), 1.0f);
    // Nothing shown before the first box.
    EXPECT_TRUE(editor.gridSizeLabel().text().isEmpty());
    EXPECT_TRUE(editor.boundingBoxLabel().text().isEmpty());
    EXPECT_TRUE(editor.correctedLabel().text().isEmpty());

    QSignalSpy boxes(&editor, &SVXDensityMappingGridEditor::boundingBoxChanged);
    // At resolution 1 the z width of 2.5 needs 3 cells. The surplus of 0.5 is split into 0.25
    // below and above, which gives -0.25 to 2.75; x and y are whole multiples and keep their
    // limits.
    editor.setMinimumBoundingBox(box(0, 0, 0, 10, 4, 2.5f));
    const Texts one = texts(editor);
    EXPECT_EQ(one.boundingBox, "10.0 x 4.0 x 2.5");
    EXPECT_EQ(one.gridSize, "10 x 4 x 3 (120 nodes)");
    EXPECT_EQ(one.corrected, "10.0 x 4.0 x 3.0");
    const BoundingBox<float>& b = editor.getGrid().getBoundingBox();
    EXPECT_FLOAT_EQ(b.min(2), -0.25f);
    EXPECT_FLOAT_EQ(b.max(2), 2.75f);
    EXPECT_FLOAT_EQ(b.min(0), 0.0f);
    EXPECT_FLOAT_EQ(b.max(0), 10.0f);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_FLOAT_EQ(boxes.last().at(0).value<BoundingBox<float>>().min(2), -0.25f);

    // Cell counts are rounded up: 10 / 3 gives 4, 4 / 3 gives 2 and 2.5 / 3 gives 1. The corrected
    // widths are 12, 6 and 3, while the minimum box keeps its own label.
    typeInto(editor.resolutionBox(), "3");
    const Texts three = texts(editor);
    EXPECT_EQ(three.gridSize, "4 x 2 x 1 (8 nodes)");
    EXPECT_EQ(three.corrected, "12.0 x 6.0 x 3.0");
    EXPECT_EQ(three.boundingBox, "10.0 x 4.0 x 2.5");
    const BoundingBox<float>& c = editor.getGrid().getBoundingBox();
    // Each axis widened by the same amount on both sides.
    EXPECT_FLOAT_EQ(c.min(0), -1.0f);
    EXPECT_FLOAT_EQ(c.max(0), 11.0f);
    EXPECT_FLOAT_EQ(c.min(1), -1.0f);
    EXPECT_FLOAT_EQ(c.max(1), 5.0f);
    EXPECT_FLOAT_EQ(c.min(2), -0.25f);
    EXPECT_FLOAT_EQ(c.max(2), 2.75f);
    // A lower bound, because typing may signal more than once on the way to the final value.
    EXPECT_GE(boxes.count(), 2);

    // Points in one plane: no cell across it.
    editor.setMinimumBoundingBox(box(0, 0, 1, 6, 3, 1));
    // The resolution is still 3, so 6 and 3 give 2 and 1 cells. A width of 0 gives 0 cells and
    // makes the node count 0.
    EXPECT_EQ(editor.gridSizeLabel().text(), "2 x 1 x 0 (0 nodes)");
    EXPECT_EQ(editor.boundingBoxLabel().text(), "6.0 x 3.0 x 0.0");
    EXPECT_FALSE(SVXDensityMappingConfig::hasCells(editor.getGrid()));
}

TEST(SVXDensityMappingConfigEditor, ConfigureAsAppliesTheMethodAndTheGridOfAnExistingMap)
{
    SVXDensityMappingConfigEditor editor;
    editor.show();
    editor.setMinimumBoundingBox(box(0, 0, 0, 10, 4, 2.5f));
    ASSERT_EQ(editor.configureAsBox().count(), 1);
    EXPECT_EQ(editor.configureAsBox().itemText(0), "Default");

    SVXDensityMappingConfig existing;
    existing.setName("earlier");
    existing.setMethod(DensityMappingKernel);
    // The cells are 5 wide on every axis: 20 / 4, 10 / 2 and 5 / 1.
    existing.setGrid(grid(box(0, 0, 0, 20, 10, 5), 4, 2, 1));
    // Bandwidth and rank differ from the fields' starting values, so taking them over by mistake
    // would show below.
    existing.setBandwidth(7.0f);
    existing.setNeighbourRank(9);
    editor.addExistingConfig(existing);
    ASSERT_EQ(editor.configureAsBox().count(), 2);
    EXPECT_EQ(editor.configureAsBox().itemText(1), "earlier");

    QSignalSpy boxes(&editor, &SVXDensityMappingConfigEditor::boundingBoxChanged);
    choose(editor.configureAsBox(), 1);
    EXPECT_EQ(editor.methodBox().currentIndex(), 1);
    EXPECT_TRUE(editor.kernelEditor().isVisible());
    // The resolution field takes the cell width along x, 5.
    EXPECT_FLOAT_EQ(editor.gridEditor().getResolution(), 5.0f);
    // The grid is taken as it is. Computed from the minimum box at resolution 5 it would be 2 x 1
    // x 1.
    EXPECT_EQ(editor.gridEditor().gridSizeLabel().text(), "4 x 2 x 1 (8 nodes)");
    EXPECT_EQ(editor.gridEditor().correctedLabel().text(), "20.0 x 10.0 x 5.0");
    EXPECT_EQ(editor.gridEditor().boundingBoxLabel().text(), "10.0 x 4.0 x 2.5");
    // The bandwidth and k fields keep their values.
    const SVXDensityMappingConfig taken = editor.getConfig();
    EXPECT_FLOAT_EQ(taken.getBandwidth(), 0.1f);
    EXPECT_EQ(taken.getNeighbourRank(), 1);
    EXPECT_EQ(taken.getGrid().getSize()[0], 4);
    EXPECT_FLOAT_EQ(taken.getGrid().getBoundingBox().max(0), 20.0f);

    // Choosing it again, now the current entry, applies it again.
    typeInto(editor.gridEditor().resolutionBox(), "1");
    EXPECT_EQ(editor.gridEditor().gridSizeLabel().text(), "10 x 4 x 3 (120 nodes)");
    // A combo box does not report an index change when its current entry is picked again, so the
    // editor cannot depend on that signal alone.
    choose(editor.configureAsBox(), 1);
    EXPECT_EQ(editor.gridEditor().gridSizeLabel().text(), "4 x 2 x 1 (8 nodes)");

    // A resolution change recomputes the grid from the minimum box.
    typeInto(editor.gridEditor().resolutionBox(), "2");
    // Back to the minimum box of 10 x 4 x 2.5: 10 / 2 is 5, 4 / 2 is 2, and 2.5 / 2 is rounded up
    // to 2, which makes z 4.0 wide.
    EXPECT_EQ(editor.gridEditor().gridSizeLabel().text(), "5 x 2 x 2 (20 nodes)");
    EXPECT_EQ(editor.gridEditor().correctedLabel().text(), "10.0 x 4.0 x 4.0");

    // "Default": histogram, resolution 10, no grid until the next change.
    boxes.clear();
    choose(editor.configureAsBox(), 0);
    EXPECT_EQ(editor.methodBox().currentIndex(), 0);
    EXPECT_FALSE(editor.kernelEditor().isVisible());
    // Differs from the resolution of 1 that a new editor starts with.
    EXPECT_FLOAT_EQ(editor.gridEditor().getResolution(), 10.0f);
    EXPECT_TRUE(editor.gridEditor().gridSizeLabel().text().isEmpty());
    EXPECT_TRUE(editor.gridEditor().correctedLabel().text().isEmpty());
    EXPECT_FALSE(editor.getConfig().getGrid().isValid());
    // The change of the field to 10 signalled the box of that resolution, the empty
    // grid none.
    ASSERT_EQ(boxes.count(), 1);
    // One cell of 10 spans the x width exactly, so the upper limit stays at 10.
    EXPECT_FLOAT_EQ(boxes.last().at(0).value<BoundingBox<float>>().max(0), 10.0f);
}

}  // namespace svxdensitymappingconfigeditor_test
