/*
 * Drives the spatial normalization configuration dialog as a user would, with clicks and typed
 * keys, and checks its widgets and the configuration read back from it. Tests draw small stacks
 * with known contour counts and open them in the shared stack server before building a dialog,
 * which lists what is open. Choosing stacks rebuilds the structure table, whose reference flags
 * switch the strategy panel, and name, stacks and strategy together decide OK. Computed errors and
 * widths are compared with the same quantities worked out here from the reconstructed surfaces.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "gui/framework/svxsplitter.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstacklistwidget.h"
#include "gui/framework/svxstackserver.h"
#include "gui/normalisation/svxfusionconfigdialog.h"
#include "gui/normalisation/svxfusionconfigdialogmediator.h"
#include "gui/normalisation/svxfusionconfigdialogstructurepanel.h"
#include "gui/normalisation/svxfusionstrategypanel.h"
#include "gui/normalisation/svxfusionstructuretable.h"
#include "gui/normalisation/svxfusionwidthsearch.h"
#include "linalg/vorlavector.h"
#include "stack/stackreconstruction.h"
#include "tests/gui/normalisation/configdialogtest.h"
#include "tests/gui/windowtest.h"
#include "tests/stack/stackfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxfusionconfigdialog_test {

using configdialogtest::clickRow;
using configdialogtest::text;
using configdialogtest::toggleCheck;
using configdialogtest::typeInto;

namespace {

enum { Name = 0, Height = 1, Width = 2, Error = 3 };

// A model drawn on the first `items` slices, each item a regular polygon of `vertices`
// points (or as many points for a model of points) of a radius growing with the slice.
struct Drawn {
    std::string name;
    MPrimitive geometry = Polygon;
    // The item count feeds the table's height and the vertex count its width. With 0 items the
    // model exists but is empty.
    int items = 4;
    int vertices = 16;
    double radius = 30.0;
};

// Slices 2 apart in depth, as many as the longest model needs.
std::unique_ptr<SVXStack> stackOf(const std::string& name, const std::vector<Drawn>& models)
{
    auto stack = std::make_unique<SVXStack>();
    stack->setName(name);
    int slices = 1;
    for (const Drawn& d : models) slices = std::max(slices, d.items);
    std::vector<StackSlice*> made;
    for (int k = 0; k < slices; ++k) made.push_back(stackfixture::addSliceAt(*stack, 2.0f * static_cast<float>(k)));
    int m = 0;
    for (const Drawn& d : models) {
        Model* model = stackfixture::addModel(*stack, d.name, d.geometry);
        for (int k = 0; k < d.items; ++k) {
            stackfixture::Points points;
            // Radius and centre shift with the slice, so neighbouring contours differ. Models
            // stand 80 apart in x by their place in the list.
            const double r = d.radius + 2.0 * k, cx = 100 + 80 * m, cy = 200 + 3 * k;
            for (int p = 0; p < d.vertices; ++p) {
                const double t = 2 * M_PI * p / d.vertices;
                // The 0.6 flattens the outline into an ellipse, and coordinates are rounded to
                // whole numbers. For the first item of the first model, with radius 30 and 16
                // vertices, p = 0 gives (130, 200) and p = 4 gives (100, 218).
                points.push_back({static_cast<int>(std::lround(cx + r * std::cos(t))),
                                  static_cast<int>(std::lround(cy + 0.6 * r * std::sin(t)))});
            }
            stackfixture::addItem(model, made[static_cast<std::size_t>(k)], points);
        }
        ++m;
    }
    return stack;
}

// The largest resampling error of the name's model in the stacks for the sizes, as the
// reconstruction, the surface resampling and its per-level errors give it.
float largestError(const std::vector<SVXStack*>& stacks, const std::string& name, int height, int width)
{
    // The model is looked up by name in each stack because its index can differ: "B" is second in
    // s1 and first in s2. The cast to a reference throws if the reconstruction gives another kind
    // of shape.
    float largest = 0.0f;
    for (SVXStack* stack : stacks) {
        StackReconstruction<float> reconstruction(*stack);
        std::unique_ptr<Shape<float>> shape(reconstruction.apply(*stack->getModel(stack->findModel(name))));
        const auto& curves = dynamic_cast<const CurveStack<float>&>(*shape);
        const QuadMesh<float> mesh = curves.resample(height, width);
        largest = std::max(largest, curves.resamplingError(mesh).max());
    }
    return largest;
}

QString number(float v)
{
    // Six significant digits, as the error cells show them: 0.12345678 becomes 0.123457.
    return QString::number(static_cast<double>(v), 'g', 6);
}

// Resets two things that outlive a test: the saved window settings, removed before it so that an
// earlier layout cannot leak in, and the open stacks, removed after it. The helpers send mouse and
// key events, so the widgets' signals fire as for a user.
class SVXFusionConfigDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QSettings store;
        store.remove(QStringLiteral("fusionConfigDialog/geometry"));
        store.remove(QStringLiteral("fusionConfigDialogSplitter"));
    }
    void TearDown() override
    {
        // The server is one static object, so stacks left in it would show up in the next test's
        // list.
        SVXStackServer& server = SVXStackServer::stackServer;
        while (server.getNumStacks() > 0) server.removeStack(*server.getStack(0));
    }

    SVXStack* open(std::unique_ptr<SVXStack> stack)
    {
        // Ownership leaves the unique_ptr here. The stack stays open in the server until TearDown
        // removes it, and the returned pointer serves to compare and to edit it.
        SVXStack* s = stack.release();
        SVXStackServer::stackServer.addStack(*s);
        return s;
    }
    // Three open stacks sharing "A" and "B", each of their own sizes.
    std::vector<SVXStack*> openThree()
    {
        // Braced elements are evaluated left to right, so the stacks open as s1, s2, s3. Model
        // order and sizes differ between them: the largest sizes for "A" are 4 items, from s3, and
        // 12 vertices, from s1 and s3.
        return {open(stackOf("s1", {{"A", Polygon, 3, 12, 25.0}, {"B", Polygon, 4, 16, 30.0}})),
                open(stackOf("s2", {{"B", Polygon, 4, 16, 34.0}, {"A", Polygon, 3, 10, 22.0}})),
                open(stackOf("s3", {{"B", Polygon, 3, 14, 28.0}, {"A", Polygon, 4, 12, 26.0}}))};
    }

    // Clicks the stacks' rows of the list, in the order given, the first one alone
    // unless adding, the others with Control.
    static void choose(SVXFusionConfigDialog& dialog, const std::vector<int>& rows, bool adding = false)
    {
        // Item rectangles depend on the list being laid out, so the dialog is shown and pending
        // events run before the clicks.
        if (!dialog.isVisible()) dialog.show();
        QApplication::processEvents();
        QListWidget& list = dialog.stackListWidget().list();
        // A plain click replaces the selection and a Control click toggles one row, so when
        // adding, a row that is already selected would be dropped.
        bool first = !adding;
        for (int row : rows) {
            QTest::mouseClick(list.viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                              list.visualItemRect(list.item(row)).center());
            first = false;
        }
        if (rows.empty()) {
            // A Control click on each selected row leaves none.
            for (int row = 0; row < list.count(); ++row)
                if (list.item(row)->isSelected())
                    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier,
                                      list.visualItemRect(list.item(row)).center());
        }
        QApplication::processEvents();
    }

    static void typeName(SVXFusionConfigDialog& dialog, const QString& name)
    {
        // Deleting first matters for an empty name, where no key follows that would replace the
        // selected text.
        QLineEdit& edit = dialog.nameLineEdit();
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        QTest::keyClicks(&edit, name);
    }

    static SVXFusionStructureTable& table(SVXFusionConfigDialog& dialog) { return dialog.structurePanel().table(); }
    static std::vector<std::string> rowNames(SVXFusionConfigDialog& dialog)
    {
        std::vector<std::string> names;
        for (int r = 0; r < table(dialog).rowCount(); ++r) names.push_back(text(table(dialog), r, Name).toStdString());
        return names;
    }
};

} // namespace

// With no stack chosen both panels and OK stay off, though the default name is valid. The name
// starts selected so that typing replaces it.
TEST_F(SVXFusionConfigDialogTest, StartsNamedWithEveryOpenStackAndNothingChosen)
{
    const std::vector<SVXStack*> stacks = openThree();
    SVXFusionConfigDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Spatial normalization configuration");
    EXPECT_EQ(dialog.nameLineEdit().text(), "normalization");
    EXPECT_EQ(dialog.nameLineEdit().selectedText(), "normalization");
    QListWidget& list = dialog.stackListWidget().list();
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0)->text(), "s1");
    EXPECT_EQ(list.item(2)->text(), "s3");
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(list.selectedItems().isEmpty());
    EXPECT_FALSE(dialog.structurePanel().isEnabled());
    EXPECT_FALSE(dialog.strategyPanel().isEnabled());
    EXPECT_FALSE(dialog.okButton().isEnabled());
    EXPECT_TRUE(dialog.cancelButton().isEnabled());
    EXPECT_EQ(dialog.okButton().text(), "OK");
    EXPECT_EQ(dialog.cancelButton().text(), "Cancel");
    EXPECT_EQ(dialog.okButton().sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_FALSE(dialog.splitter().childrenCollapsible());
    EXPECT_EQ(dialog.splitter().widget(0), &dialog.stackListWidget());
    EXPECT_EQ(dialog.splitter().widget(1), &dialog.structurePanel());
    const auto* frame = qobject_cast<QFrame*>(dialog.splitter().parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frameShape(), QFrame::WinPanel);
    EXPECT_EQ(frame->frameShadow(), QFrame::Raised);
    bool labelled = false;
    for (const QLabel* label : frame->findChildren<QLabel*>()) labelled |= label->text() == "Name";
    EXPECT_TRUE(labelled);
    const SVXFusionConfig<float> config = dialog.fusionConfig();
    EXPECT_EQ(config.getName(), "normalization");
    EXPECT_TRUE(config.getStacks().empty());
    EXPECT_TRUE(config.getStructures().empty());
}

// The table holds the intersection: a name stays when both chosen stacks have it as a closed
// contour model with at least one item. "A" and "C" exist in one stack, "D" and "E" are of another
// kind in the second, "F" is empty there and "P" is points in both, which leaves "B".
TEST_F(SVXFusionConfigDialogTest, OnlyClosedContourModelsOfEveryChosenStackAreListedWithTheLargerSizes)
{
    open(stackOf("first", {{"A", Polygon, 3, 10},
                           {"B", Polygon, 2, 12},
                           {"B", Polygon, 5, 30},  // a second "B": the first one counts
                           {"D", Polygon, 2, 8},
                           {"E", Polygon, 2, 8},
                           {"F", Polygon, 2, 8},
                           {"P", Polypoint, 2, 3}}));
    open(stackOf("second", {{"B", Polygon, 4, 9},
                            {"C", Polygon, 3, 10},
                            {"D", Polyline, 2, 8},   // open contours
                            {"E", Polypoint, 2, 8},  // points
                            {"F", Polygon, 0, 8},    // no item
                            {"P", Polypoint, 2, 3}}));
    SVXFusionConfigDialog dialog(nullptr);
    choose(dialog, {0, 1});
    ASSERT_EQ(rowNames(dialog), std::vector<std::string>{"B"});
    // The larger size is taken per column, not from one stack: height is max(2, 4) from the
    // second, width max(12, 9) from the first. The repeated "B" would have given 5 and 30.
    EXPECT_EQ(text(table(dialog), 0, Height), "4");
    EXPECT_EQ(text(table(dialog), 0, Width), "12");
    EXPECT_EQ(text(table(dialog), 0, Error), "");
    EXPECT_EQ(table(dialog).item(0, Name)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(dialog.structurePanel().isEnabled());
    EXPECT_FALSE(dialog.strategyPanel().isEnabled());
    EXPECT_TRUE(dialog.okButton().isEnabled());
    const std::vector<SVXFusionSurfaceStructure<float>> structures = dialog.fusionConfig().getStructures();
    ASSERT_EQ(structures.size(), 1u);
    EXPECT_EQ(structures[0].getName(), "B");
    EXPECT_EQ(structures[0].getResamplingHeight(), 4);
    EXPECT_EQ(structures[0].getResamplingWidth(), 12);
    EXPECT_EQ(structures[0].getResamplingError(), -1.0f);
    EXPECT_FALSE(structures[0].isReference());

    // A single stack lists nothing and turns both panels off.
    choose(dialog, {1});
    EXPECT_EQ(table(dialog).rowCount(), 0);
    EXPECT_FALSE(dialog.structurePanel().isEnabled());
    EXPECT_FALSE(dialog.strategyPanel().isEnabled());
    // OK needs a name and a stack but no structure, so it stays on.
    EXPECT_TRUE(dialog.okButton().isEnabled());
    EXPECT_TRUE(dialog.fusionConfig().getStructures().empty());
}

// The selection is read by row, not by click: rows clicked as 2, 0, 1 come back as s1, s2, s3. The
// template is the exception, as it depends on which stack was chosen first.
TEST_F(SVXFusionConfigDialogTest, ChosenStacksComeInTheListsOrderWhateverTheClicks)
{
    const std::vector<SVXStack*> stacks = openThree();
    SVXFusionConfigDialog dialog(nullptr);
    choose(dialog, {2, 0, 1});
    EXPECT_EQ(dialog.fusionConfig().getStacks(), stacks);
    EXPECT_EQ(dialog.mediator().selectedStacks(), stacks);
    // The structures in the first stack's model order, its sizes the largest.
    EXPECT_EQ(rowNames(dialog), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(text(table(dialog), 0, Height), "4");
    EXPECT_EQ(text(table(dialog), 0, Width), "12");
    EXPECT_EQ(text(table(dialog), 1, Height), "4");
    EXPECT_EQ(text(table(dialog), 1, Width), "16");
    QComboBox& templates = dialog.strategyPanel().templateComboBox();
    ASSERT_EQ(templates.count(), 3);
    EXPECT_EQ(templates.itemText(0), "s1");
    EXPECT_EQ(templates.itemText(1), "s2");
    EXPECT_EQ(templates.itemText(2), "s3");
    // The first stack clicked became the template and stayed while listed.
    EXPECT_EQ(templates.currentText(), "s3");

    choose(dialog, {2, 1});
    EXPECT_EQ(dialog.fusionConfig().getStacks(), (std::vector<SVXStack*>{stacks[1], stacks[2]}));
}

// OK needs a name that is not blank once trimmed and at least one stack. The strategy blocks it in
// one combination: a flagged reference, registration on and pairwise chosen, with a template stack
// that has no name. Without the reference or with registration off, the same template is accepted.
TEST_F(SVXFusionConfigDialogTest, OkFollowsNameStacksAndStrategy)
{
    struct Case {
        const char* what;
        const char* name;
        std::vector<int> rows;
        bool reference;
        bool registration;
        bool pairwise;
        bool ok;
    };
    // Every stack shares "B"; row 0 is a stack without a name, the first in the list's
    // order and so the template of a choice that holds it.
    const Case cases[] = {
        {"blank name", "   ", {1, 2}, false, false, false, false},
        {"empty name", "", {1}, false, false, false, false},
        {"no stack", "run", {}, false, false, false, false},
        {"one stack", "run", {1}, false, false, false, true},
        {"two stacks, strategy off", " run ", {1, 2}, false, false, false, true},
        {"strategy off, pairwise without template", "run", {0, 1}, false, true, true, true},
        {"reference, no registration", "run", {1, 2}, true, false, false, true},
        {"reference, global", "run", {1, 2}, true, true, false, true},
        {"reference, pairwise with template", "run", {2, 1}, true, true, true, true},
        {"reference, pairwise without template", "run", {0, 1}, true, true, true, false},
        {"reference, pairwise in an unchecked group", "run", {0, 1}, true, false, true, true},
    };
    // The stack without a name must open first, since the cases refer to it as row 0.
    open(stackOf("", {{"B", Polygon, 2, 14}}));
    open(stackOf("s1", {{"B"}}));
    open(stackOf("s2", {{"B", Polygon, 3, 12}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SVXFusionConfigDialog dialog(nullptr);
        choose(dialog, c.rows);
        typeName(dialog, QString::fromLatin1(c.name));
        SVXFusionStrategyPanel& strategy = dialog.strategyPanel();
        // The strategy is set while its panel is still off, as no reference is flagged yet;
        // setChecked works on a disabled widget where a click would not.
        strategy.registrationGroup().setChecked(c.registration);
        if (c.pairwise) strategy.pairwiseRadioButton().setChecked(true);
        if (c.reference) {
            ASSERT_GT(table(dialog).rowCount(), 0);
            toggleCheck(table(dialog), 0);
            EXPECT_TRUE(strategy.isEnabled());
        }
        EXPECT_EQ(dialog.okButton().isEnabled(), c.ok);
    }
}

// The strategy panel is on while at least one structure is a reference. Flags and typed sizes
// belong to the table built for one choice of stacks, so a new choice discards them, while the
// template changes when its stack leaves the choice.
TEST_F(SVXFusionConfigDialogTest, ReferenceFlagsSwitchTheStrategyAndANewChoiceClearsThem)
{
    openThree();
    SVXFusionConfigDialog dialog(nullptr);
    choose(dialog, {0, 1});
    SVXFusionStrategyPanel& strategy = dialog.strategyPanel();
    // Pairwise onto a template stack, chosen while the panel is off.
    strategy.registrationGroup().setChecked(true);
    strategy.pairwiseRadioButton().setChecked(true);
    strategy.templateComboBox().setCurrentIndex(1);
    toggleCheck(table(dialog), 0);
    toggleCheck(table(dialog), 1);
    EXPECT_TRUE(strategy.isEnabled());
    // Row 1 is still flagged, so clearing row 0 must not turn the panel off.
    toggleCheck(table(dialog), 0);
    EXPECT_TRUE(strategy.isEnabled());
    std::vector<SVXFusionSurfaceStructure<float>> structures = dialog.fusionConfig().getStructures();
    ASSERT_EQ(structures.size(), 2u);
    EXPECT_FALSE(structures[0].isReference());
    EXPECT_TRUE(structures[1].isReference());
    EXPECT_EQ(dialog.fusionConfig().getStrategy().getReferenceStack(), "s2");
    // Unflagging the last one turns the panel off, and "OK" follows at once.
    typeName(dialog, QStringLiteral("   "));
    EXPECT_FALSE(dialog.okButton().isEnabled());
    typeName(dialog, QStringLiteral("run"));
    EXPECT_TRUE(dialog.okButton().isEnabled());
    toggleCheck(table(dialog), 1);
    EXPECT_FALSE(strategy.isEnabled());
    toggleCheck(table(dialog), 1);
    EXPECT_TRUE(strategy.isEnabled());
    windowtest::screenshot(dialog, QStringLiteral("fusionConfigDialog"));

    // Edits made in the table live until the next choice of stacks.
    typeInto(table(dialog), 0, Height, QStringLiteral("9"));
    ASSERT_EQ(text(table(dialog), 0, Height), "9");
    choose(dialog, {2}, true);
    EXPECT_FALSE(strategy.isEnabled());
    ASSERT_EQ(table(dialog).rowCount(), 2);
    for (const auto& s : dialog.mediator().structures()) EXPECT_FALSE(s.isReference());
    EXPECT_EQ(table(dialog).item(1, Name)->checkState(), Qt::Unchecked);
    // The 4 comes from s3, which has four items of "A"; with the first two stacks alone it was 3.
    // Neither the typed 9 nor the old size is kept.
    EXPECT_EQ(text(table(dialog), 0, Height), "4");
    // The template stays chosen while listed.
    EXPECT_EQ(strategy.templateComboBox().currentText(), "s2");
    choose(dialog, {0, 2});
    // The plain click on row 0 drops s2 from the choice, so the template falls to s1, the one
    // stack selected at that moment.
    EXPECT_EQ(strategy.templateComboBox().currentText(), "s1");
}

// A panel that is off masks the three step flags in the configuration read back, without clearing
// the settings behind them. The algorithm, warping model and degree pass through unmasked, so the
// strategy comes back whole once a reference is flagged.
TEST_F(SVXFusionConfigDialogTest, TheStrategyRoundTripsAndHasNoStepWhileItsPanelIsOff)
{
    const std::vector<SVXStack*> stacks = openThree();
    SVXFusionConfig<float> preset;
    preset.setName(QStringLiteral("normalization7"));
    preset.setStacks({stacks[2]});
    SVXFusionStrategy all;
    all.setAlignment(true);
    all.setRegistration(true);
    all.setRegistrationAlgorithm(SVXFusionTemplateRegistration);
    all.setWarping(true);
    all.setWarpingModel(SVXFusionThinPlateSplineWarping);
    all.setPolynomialDegree(4);
    preset.setStrategy(all);
    SVXFusionConfigDialog dialog(nullptr);
    dialog.setConfig(preset);
    EXPECT_EQ(dialog.nameLineEdit().text(), "normalization7");
    // The preset's stacks are not shown.
    EXPECT_TRUE(dialog.stackListWidget().list().selectedItems().isEmpty());

    choose(dialog, {0, 1});
    EXPECT_TRUE(dialog.okButton().isEnabled());
    SVXFusionStrategy s = dialog.fusionConfig().getStrategy();
    EXPECT_FALSE(s.isAlignment());
    EXPECT_FALSE(s.isRegistration());
    EXPECT_FALSE(s.isWarping());
    EXPECT_EQ(s.getRegistrationAlgorithm(), SVXFusionTemplateRegistration);
    EXPECT_EQ(s.getWarpingModel(), SVXFusionThinPlateSplineWarping);
    EXPECT_EQ(s.getPolynomialDegree(), 4u);
    // The preset names no template, so s1 comes from the choice, as its first stack.
    EXPECT_EQ(s.getReferenceStack(), "s1");

    toggleCheck(table(dialog), 1);
    s = dialog.fusionConfig().getStrategy();
    EXPECT_TRUE(s.isAlignment());
    EXPECT_TRUE(s.isRegistration());
    EXPECT_TRUE(s.isWarping());
    EXPECT_EQ(s.getWarpingModel(), SVXFusionThinPlateSplineWarping);
    const SVXFusionConfig<float> config = dialog.fusionConfig();
    EXPECT_EQ(config.getName(), "normalization7");
    EXPECT_EQ(config.getStacks(), (std::vector<SVXStack*>{stacks[0], stacks[1]}));
    ASSERT_EQ(config.getStructures().size(), 2u);
    EXPECT_TRUE(config.getStructures()[1].isReference());

    toggleCheck(table(dialog), 1);
    EXPECT_FALSE(dialog.fusionConfig().getStrategy().isRegistration());
}

// The error button works on selected rows whose error is unknown and turns off when none is left.
// The row's sizes are applied to the model in the chosen stacks, and the largest error counts, so
// it bounds the worst instance.
TEST_F(SVXFusionConfigDialogTest, TheErrorFromSizesIsTheLargestOverTheInstances)
{
    const std::vector<SVXStack*> stacks = openThree();
    SVXFusionConfigDialog dialog(nullptr);
    choose(dialog, {0, 1, 2});
    SVXFusionConfigDialogStructurePanel& panel = dialog.structurePanel();
    SVXFusionStructureTable& t = table(dialog);
    EXPECT_FALSE(panel.errorButton().isEnabled());
    clickRow(t, 1);
    ASSERT_TRUE(panel.errorButton().isEnabled());
    QTest::mouseClick(&panel.errorButton(), Qt::LeftButton);
    // 4 and 16 are the sizes listed for "B", so this repeats the dialog's computation on the same
    // inputs. The exact comparison further down relies on both going through the same float steps.
    const float expected = largestError(stacks, "B", 4, 16);
    EXPECT_GT(expected, 0.0f);
    EXPECT_EQ(text(t, 1, Error), number(expected));
    EXPECT_EQ(dialog.fusionConfig().getStructures()[1].getResamplingError(), expected);
    EXPECT_EQ(text(t, 0, Error), "");
    EXPECT_FALSE(panel.errorButton().isEnabled());

    // A new size clears the error; both rows chosen, the known one is passed over.
    typeInto(t, 0, Width, QStringLiteral("7"));
    typeInto(t, 0, Height, QStringLiteral("3"));
    EXPECT_TRUE(panel.errorButton().isEnabled());
    clickRow(t, 0);
    clickRow(t, 1, Qt::ControlModifier);
    // A known error that no computation gave stays.
    t.structureAt(1)->setResamplingError(0.125f);
    QTest::mouseClick(&panel.errorButton(), Qt::LeftButton);
    EXPECT_EQ(text(t, 0, Error), number(largestError(stacks, "A", 3, 7)));
    EXPECT_EQ(text(t, 0, Height), "3");
    EXPECT_EQ(text(t, 0, Width), "7");
    EXPECT_EQ(t.structureAt(1)->getResamplingError(), 0.125f);
    windowtest::screenshot(dialog, QStringLiteral("fusionConfigDialogErrors"));
}

// Typing an error starts a search for the width. The row then gets that width, its level count and
// the error actually reached, which may lie below the wished 0.5. The result is checked through
// the search's own evaluate and again through the formula written out.
TEST_F(SVXFusionConfigDialogTest, AWishedErrorGivesTheSmallestWidthThatReachesIt)
{
    const std::vector<SVXStack*> stacks = openThree();
    SVXFusionConfigDialog dialog(nullptr);
    choose(dialog, {0, 1, 2});
    SVXFusionStructureTable& t = table(dialog);
    const float wished = 0.5f;
    typeInto(t, 1, Error, QStringLiteral("0.5"));
    const int width = text(t, 1, Width).toInt();
    const int height = text(t, 1, Height).toInt();
    const SVXFusionSurfaceStructure<float> found = dialog.fusionConfig().getStructures()[1];
    // Above 3, so that the width one below, evaluated later, still has at least the three points
    // of a closed contour.
    ASSERT_GT(width, 3);
    EXPECT_EQ(found.getResamplingWidth(), width);
    EXPECT_EQ(found.getResamplingHeight(), height);
    EXPECT_EQ(text(t, 1, Error), number(found.getResamplingError()));
    EXPECT_LE(found.getResamplingError(), wished);
    EXPECT_FALSE(dialog.structurePanel().errorButton().isEnabled());

    // Over the instances built here: the width reaches the error and the one below
    // does not; the level count keeps the first contour's spacing along z.
    std::vector<std::unique_ptr<CurveStack<float>>> instances = dialog.mediator().surfaceStructureInstances(found);
    ASSERT_EQ(instances.size(), 3u);
    // The bare pointers borrow from the instances, which must stay alive as long as they are used.
    std::vector<const CurveStack<float>*> pointers;
    for (const auto& i : instances) pointers.push_back(i.get());
    const SVXFusionWidthSearch::Evaluation at = SVXFusionWidthSearch::evaluate(pointers, width);
    EXPECT_EQ(at.error, found.getResamplingError());
    EXPECT_GT(SVXFusionWidthSearch::evaluate(pointers, width - 1).error, wished);
    // Starting below zero lets an instance with an error of exactly 0 still set the level count.
    float largest = -1.0f;
    int levels = 0;
    for (const CurveStack<float>* instance : pointers) {
        // Levels are spaced in z like the points along the first contour: the extent over the
        // spacing, rounded to nearest, at least 2. An extent of 6 with a spacing of 1.6 gives 3.75
        // and so 4 levels; with a spacing of 5 it gives 1.2, which rounds to 1 and is raised to 2.
        const Curve<float> first = instance->getFirstCurve().resample(width);
        const float spacing = first[0].distance(first[1]);
        const int h = std::max(2, static_cast<int>(std::floor(static_cast<double>(instance->boundingBox().width(2) / spacing) + 0.5)));
        const QuadMesh<float> mesh = instance->resample(h, width);
        const float e = instance->resamplingError(mesh).max();
        // The height follows the instance with the largest error, not the one with the most
        // levels; at equal errors the earlier instance keeps it.
        if (e > largest) {
            largest = e;
            levels = h;
        }
    }
    EXPECT_EQ(height, levels);
    EXPECT_EQ(found.getResamplingError(), largest);
}

// The lower end of the search: the triangles are already at width 3, and an error of 1000 is far
// above what contours with radii of 20 to 30 can give, so the width need not grow.
TEST_F(SVXFusionConfigDialogTest, TriangleContoursMeetALargeErrorAtWidth3)
{
    const std::vector<SVXStack*> stacks = {open(stackOf("t1", {{"T", Polygon, 3, 3, 20.0}})),
                                           open(stackOf("t2", {{"T", Polygon, 4, 3, 24.0}}))};
    SVXFusionConfigDialog dialog(nullptr);
    choose(dialog, {0, 1});
    SVXFusionStructureTable& t = table(dialog);
    EXPECT_EQ(text(t, 0, Width), "3");
    typeInto(t, 0, Error, QStringLiteral("1000"));
    EXPECT_EQ(text(t, 0, Width), "3");
    const SVXFusionSurfaceStructure<float> found = dialog.fusionConfig().getStructures()[0];
    EXPECT_EQ(found.getResamplingWidth(), 3);
    EXPECT_GE(found.getResamplingHeight(), 2);
    EXPECT_EQ(text(t, 0, Height), QString::number(found.getResamplingHeight()));
    // The reached error is not known beforehand, so bounds are checked; the lower one rules out
    // the -1 of an unset error.
    EXPECT_LE(found.getResamplingError(), 1000.0f);
    EXPECT_GE(found.getResamplingError(), 0.0f);
}

// The upper end of the search: no width reaches the error, so it stops at 1000, keeps the result
// for that width and tells the user. 1e-30 is still a nonzero float, so the wish is not rounded to
// 0.
TEST_F(SVXFusionConfigDialogTest, AnErrorNoWidthReachesEndsAt1000WithAnInformationBox)
{
    const std::vector<SVXStack*> stacks = {open(stackOf("u1", {{"B", Polygon, 3, 16, 30.0}})),
                                           open(stackOf("u2", {{"B", Polygon, 2, 12, 34.0}}))};
    SVXFusionConfigDialog dialog(nullptr);
    choose(dialog, {0, 1});
    QString message;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The handler is set up before the edit because the modal box blocks inside typeInto until it
    // is answered. It copies what the box shows, for checking after the box has closed.
    windowtest::answerModal<QMessageBox>([&](QMessageBox& box) {
        message = box.text();
        format = box.textFormat();
        icon = box.icon();
        windowtest::screenshot(box, QStringLiteral("fusionConfigResamplingBound"));
        box.button(QMessageBox::Ok)->click();
    });
    typeInto(table(dialog), 0, Error, QStringLiteral("1e-30"));
    EXPECT_EQ(icon, QMessageBox::Information);
    // Plain text keeps a structure name with markup characters from being rendered as rich text.
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_TRUE(message.contains("1000")) << message.toStdString();
    EXPECT_TRUE(message.contains("B")) << message.toStdString();
    const SVXFusionSurfaceStructure<float> found = dialog.fusionConfig().getStructures()[0];
    EXPECT_EQ(found.getResamplingWidth(), 1000);
    EXPECT_EQ(text(table(dialog), 0, Width), "1000");
    auto instances = dialog.mediator().surfaceStructureInstances(found);
    std::vector<const CurveStack<float>*> pointers;
    for (const auto& i : instances) pointers.push_back(i.get());
    const SVXFusionWidthSearch::Evaluation at1000 = SVXFusionWidthSearch::evaluate(pointers, 1000);
    EXPECT_EQ(found.getResamplingHeight(), at1000.height);
    EXPECT_EQ(found.getResamplingError(), at1000.error);
    EXPECT_GT(found.getResamplingError(), 1e-30f);
    EXPECT_EQ(text(table(dialog), 0, Error), number(at1000.error));
}

// The first dialog is resized and its splitter dragged inside a scope of its own; the second,
// built after the first is gone, must take both from the stored settings.
TEST_F(SVXFusionConfigDialogTest, GeometryAndSplitterStateAreKept)
{
    openThree();
    QList<int> moved;
    QRect kept;
    {
        SVXFusionConfigDialog dialog(nullptr);
        dialog.show();
        dialog.resize(1000, 560);
        QApplication::processEvents();
        kept = dialog.geometry();
        EXPECT_EQ(QSettings().value(QStringLiteral("fusionConfigDialog/geometry")).toRect(), kept);
        SVXSplitter& splitter = dialog.splitter();
        const QList<int> before = splitter.sizes();
        QWidget* handle = splitter.handle(1);
        const QPoint at = handle->rect().center();
        // The drag goes to the splitter handle as press, move and release, 60 pixels to the right.
        // The move has no causing button but reports the left one as held, as in a real drag.
        QMouseEvent press(QEvent::MouseButtonPress, at, handle->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(handle, &press);
        const QPoint to = at + QPoint(60, 0);
        QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(handle, &release);
        moved = splitter.sizes();
        EXPECT_NE(moved, before);
        EXPECT_TRUE(QSettings().contains(QStringLiteral("fusionConfigDialogSplitter")));
    }
    SVXFusionConfigDialog again(nullptr);
    // The geometry is in place before the dialog is shown, while the splitter sizes are compared
    // after showing, when the layout has settled.
    EXPECT_EQ(again.geometry(), kept);
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.splitter().sizes(), moved);
}

TEST_F(SVXFusionConfigDialogTest, OkAcceptsAndCancelRejects)
{
    openThree();
    for (const bool ok : {true, false}) {
        SVXFusionConfigDialog dialog(nullptr);
        // A chosen stack enables OK; a click on a disabled button would do nothing and leave exec
        // waiting.
        choose(dialog, {0});
        // Choosing shows the dialog without a modal loop, so it is hidden again for exec to open
        // it modally.
        dialog.hide();
        windowtest::answerModal<SVXFusionConfigDialog>([ok](SVXFusionConfigDialog& d) {
            if (ok) windowtest::screenshot(d, QStringLiteral("fusionConfigDialogOneStack"));
            QTest::mouseClick(ok ? &d.okButton() : &d.cancelButton(), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.exec(), ok ? QDialog::Accepted : QDialog::Rejected);
    }
}

// A failure in the computation, from the search as well as from the error button, must end in a
// box titled Error, with sizes, error and cursor as before.
TEST_F(SVXFusionConfigDialogTest, AFailedComputationIsShownAndLeavesTheRowAsBuilt)
{
    SVXStack* first = open(stackOf("v1", {{"B", Polygon, 3, 16}}));
    open(stackOf("v2", {{"B", Polygon, 2, 12}}));
    // A slice without image has no place in the reconstruction.
    auto* bare = new StackSlice;
    bare->setStack(first);
    bare->setName("bare");
    // 20 lies beyond the drawn slices at 0, 2 and 4, so the added slice shares no depth with them.
    bare->setAbsolutePosition(20.0f);
    first->addSlice(bare);
    SVXFusionConfigDialog dialog(nullptr);
    choose(dialog, {0, 1});
    SVXFusionStructureTable& t = table(dialog);
    // Both passes use one dialog: the failed search must leave the error unset, or the error
    // button would be off for the second pass.
    for (const bool search : {true, false}) {
        SCOPED_TRACE(search ? "search" : "error button");
        QString title;
        windowtest::answerModal<QMessageBox>([&title](QMessageBox& box) {
            title = box.windowTitle();
            box.button(QMessageBox::Ok)->click();
        });
        if (search) {
            typeInto(t, 0, Error, QStringLiteral("0.5"));
        } else {
            clickRow(t, 0);
            QTest::mouseClick(&dialog.structurePanel().errorButton(), Qt::LeftButton);
        }
        EXPECT_EQ(title, "Error");
        // 3 and 16 are the sizes built from v1, the larger of the two stacks; the typed 0.5 must
        // not stay in the error cell either.
        EXPECT_EQ(text(t, 0, Height), "3");
        EXPECT_EQ(text(t, 0, Width), "16");
        EXPECT_EQ(text(t, 0, Error), "");
        const SVXFusionSurfaceStructure<float> s = dialog.mediator().structures()[0];
        EXPECT_EQ(s.getResamplingHeight(), 3);
        EXPECT_EQ(s.getResamplingWidth(), 16);
        EXPECT_EQ(s.getResamplingError(), -1.0f);
        // An override cursor applies to the whole application, so one left behind by a failure
        // would outlast the computation.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

}  // namespace svxfusionconfigdialog_test
