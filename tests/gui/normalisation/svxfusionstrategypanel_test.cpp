/*
 * Checks a panel that edits a fusion strategy, both through its widgets and through whole strategy
 * objects. The tests change widgets or write a strategy, then read the result back with
 * getFusionStrategy, so each setting is checked on its way through the panel. The list of stacks
 * comes in separately through setStacks, and the template name in a read strategy comes from that
 * list, not from a written strategy. Every test builds its own panel, so no widget state passes
 * between them.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include "gui/framework/svxstack.h"
#include "gui/normalisation/svxfusionstrategypanel.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxfusionstrategypanel_test {

namespace {

// Makes one stack per name, in the given order and with duplicates kept. The returned vector owns
// the stacks.
std::vector<std::unique_ptr<SVXStack>> named(const std::vector<std::string>& names)
{
    std::vector<std::unique_ptr<SVXStack>> stacks;
    for (const std::string& name : names) {
        stacks.push_back(std::make_unique<SVXStack>());
        stacks.back()->setName(name);
    }
    return stacks;
}

// Lends out the stacks without giving up ownership. The vector passed in has to outlive the
// pointers, so calling this on a temporary would leave them dangling.
std::vector<SVXStack*> pointers(const std::vector<std::unique_ptr<SVXStack>>& stacks)
{
    std::vector<SVXStack*> out;
    for (const auto& s : stacks) out.push_back(s.get());
    return out;
}

// A click on a radio button's indicator.
void clickRadio(QRadioButton& button)
{
    // The point lies 6 pixels from the left edge at half height. The default point, the widget's
    // centre, can miss the clickable part when a layout stretches the button beyond its text.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button.height() / 2));
}

// What a click on the title check box of a checkable group does.
void clickGroup(QGroupBox& group)
{
    // Flips the current state, so a second call undoes the first. A group that starts unchecked is
    // switched on by one call.
    group.setChecked(!group.isChecked());
}

} // namespace

// Reads a new panel before anything is written to it, first widget by widget and then as a
// strategy.
TEST(SVXFusionStrategyPanelTest, StartsWithEveryStepOffAndTheFirstChoices)
{
    SVXFusionStrategyPanel panel(nullptr);
    EXPECT_EQ(panel.title(), "Algorithm");
    EXPECT_EQ(panel.initializationGroup().title(), "Initialization");
    EXPECT_EQ(panel.registrationGroup().title(), "Registration");
    EXPECT_EQ(panel.warpingGroup().title(), "Warping");
    for (QGroupBox* group : {&panel.initializationGroup(), &panel.registrationGroup(), &panel.warpingGroup()}) {
        EXPECT_TRUE(group->isCheckable());
        EXPECT_FALSE(group->isChecked());
    }
    EXPECT_EQ(panel.alignmentCheckBox().text(), "Align shape centers and axes");
    EXPECT_FALSE(panel.alignmentCheckBox().isChecked());
    EXPECT_EQ(panel.globalRadioButton().text(), "Global");
    EXPECT_EQ(panel.pairwiseRadioButton().text(), "Pairwise");
    EXPECT_TRUE(panel.globalRadioButton().isChecked());
    EXPECT_EQ(panel.templateLabel().text(), "Template stack");
    EXPECT_FALSE(panel.templateComboBox().isEditable());
    // isEnabledTo leaves the panel's own state out of the answer, so this holds although the panel
    // is not shown. Global is the starting choice, and it needs no template.
    EXPECT_FALSE(panel.templateLabel().isEnabledTo(&panel));
    EXPECT_FALSE(panel.templateComboBox().isEnabledTo(&panel));
    EXPECT_EQ(panel.polynomialRadioButton().text(), "Polynomials");
    EXPECT_TRUE(panel.polynomialRadioButton().isChecked());
    EXPECT_EQ(panel.degreeLabel().text(), "Degree");
    EXPECT_EQ(panel.degreeSpinBox().minimum(), 1);
    EXPECT_EQ(panel.degreeSpinBox().maximum(), 99);
    EXPECT_EQ(panel.degreeSpinBox().value(), 1);
    EXPECT_EQ(panel.thinPlateSplineRadioButton().text(), "Thin-plate splines");

    // Each tooltip is checked in two steps, the widget against the constant and the constant
    // against its text, so a failure tells wrong wiring from changed wording.
    EXPECT_EQ(panel.alignmentCheckBox().toolTip(), alignmentCheckBoxToolTip);
    EXPECT_EQ(alignmentCheckBoxToolTip, "Performs a rough spatial normalization by superposing\n"
                                        "the centers and principal axes of all reference shapes.\n"
                                        "Generally used for initialization before registration (Step 2)");
    EXPECT_EQ(panel.pairwiseRadioButton().toolTip(), pairwiseRegistrationRadioButtonToolTip);
    EXPECT_EQ(pairwiseRegistrationRadioButtonToolTip, "Registers all stacks on an arbitrarily selected one\n"
                                                      "(select the template stack in the list below).\n"
                                                      "This algorithm is faster than the global approach but\n"
                                                      "generally yields poorer registration results.\n");
    EXPECT_EQ(panel.globalRadioButton().toolTip(), globalRegistrationRadioButtonToolTip);
    // Four parts mean three line breaks. A line break at the very end would count too, as it
    // leaves an empty last part.
    EXPECT_EQ(globalRegistrationRadioButtonToolTip.split('\n').size(), 4);

    const SVXFusionStrategy s = panel.getFusionStrategy();
    EXPECT_FALSE(s.isAlignment());
    EXPECT_FALSE(s.isRegistration());
    EXPECT_FALSE(s.isWarping());
    EXPECT_EQ(s.getRegistrationAlgorithm(), SVXFusionGlobalRegistration);
    EXPECT_EQ(s.getWarpingModel(), SVXFusionPolynomialWarping);
    EXPECT_EQ(s.getPolynomialDegree(), 1u);
    // With no stacks given, no template.
    EXPECT_TRUE(s.getReferenceStack().isEmpty());
    EXPECT_EQ(s.getNumRegistrationIterations(), 10u);
}

// Switches each pair of radio buttons there and back, and watches the widgets that belong to only
// one choice of the pair.
TEST(SVXFusionStrategyPanelTest, TemplateAndDegreeFollowTheirRadioButtons)
{
    SVXFusionStrategyPanel panel(nullptr);
    // The panel is shown before the clicks so that the buttons have their laid-out sizes, from
    // which clickRadio takes its position.
    panel.show();
    QSignalSpy toggled(&panel, &SVXFusionStrategyPanel::pairwiseRegistrationToggled);
    // Both groups start unchecked, and an unchecked group disables its contents. Without these two
    // calls the radio buttons would ignore the clicks.
    clickGroup(panel.registrationGroup());
    clickGroup(panel.warpingGroup());
    clickRadio(panel.pairwiseRadioButton());
    EXPECT_TRUE(panel.pairwiseRadioButton().isChecked());
    EXPECT_FALSE(panel.globalRadioButton().isChecked());
    EXPECT_TRUE(panel.templateLabel().isEnabled());
    EXPECT_TRUE(panel.templateComboBox().isEnabled());
    // One switch changes two radio buttons but must give one signal. The count goes to 1 with true
    // for pairwise, then to 2 with false for global.
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    clickRadio(panel.globalRadioButton());
    EXPECT_FALSE(panel.templateComboBox().isEnabled());
    EXPECT_FALSE(panel.templateLabel().isEnabled());
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_FALSE(toggled.at(1).at(0).toBool());

    EXPECT_TRUE(panel.degreeSpinBox().isEnabled());
    clickRadio(panel.thinPlateSplineRadioButton());
    EXPECT_FALSE(panel.polynomialRadioButton().isChecked());
    EXPECT_FALSE(panel.degreeSpinBox().isEnabled());
    EXPECT_FALSE(panel.degreeLabel().isEnabled());
    clickRadio(panel.polynomialRadioButton());
    EXPECT_TRUE(panel.degreeSpinBox().isEnabled());
    windowtest::screenshot(panel, QStringLiteral("fusionStrategyPanel"));
}

// Alignment is the logical and of the group's check and the check box, so the table runs through
// all four combinations.
TEST(SVXFusionStrategyPanelTest, AlignmentNeedsItsGroupAndItsCheckBox)
{
    struct Case {
        bool group;
        bool box;
        bool alignment;
    };
    for (const Case c : {Case{false, false, false}, Case{false, true, false}, Case{true, false, false},
                         Case{true, true, true}}) {
        SVXFusionStrategyPanel panel(nullptr);
        panel.initializationGroup().setChecked(c.group);
        // Setting the box from code works even while its group is off. That makes the case of a
        // checked box in an unchecked group reachable.
        panel.alignmentCheckBox().setChecked(c.box);
        EXPECT_EQ(panel.getFusionStrategy().isAlignment(), c.alignment) << c.group << c.box;
    }
}

// Writes a strategy into a new panel and compares what is read back. The fields ending in Read
// hold the expected result, which differs from the input where the panel cannot represent it.
TEST(SVXFusionStrategyPanelTest, StrategiesComeBackAsWritten)
{
    // The algorithm and model are plain integers so that a row can hold a value outside the
    // panel's choices, such as model 7, which is cast just before writing.
    struct Case {
        bool alignment, registration, warping;
        int algorithm, model;
        unsigned int degree;
        int algorithmRead, modelRead;
        unsigned int degreeRead;
    };
    // In the fourth row, algorithm 1 and model 7 match no radio button, so both read back as the
    // starting 0, and degree 150 stops at the spin box's maximum of 99. In the last row, degree 0
    // rises to the minimum of 1.
    const Case cases[] = {
        {false, false, true, 0, 1, 4, 0, 1, 4},   // thin-plate splines of degree 4
        {true, true, false, 2, 0, 3, 2, 0, 3},    // pairwise, polynomials of degree 3
        {false, false, false, 2, 0, 2, 2, 0, 2},  // the algorithm is read unchecked too
        {true, true, true, 1, 7, 150, 0, 0, 99},  // unknown values leave the choices; degree capped
        {false, true, true, 0, 0, 0, 0, 0, 1},    // degree below the minimum
    };
    for (const Case& c : cases) {
        // The number identifies the row in a failure message: the first gives 0 + 10 + 4 = 14, the
        // fourth 100 + 70 + 150 = 320.
        SCOPED_TRACE(c.algorithm * 100 + c.model * 10 + static_cast<int>(c.degree));
        SVXFusionStrategy written;
        written.setAlignment(c.alignment);
        written.setRegistration(c.registration);
        written.setRegistrationAlgorithm(static_cast<SVXFusionRegistrationAlgorithm>(c.algorithm));
        written.setWarping(c.warping);
        written.setWarpingModel(static_cast<SVXFusionWarpingModel>(c.model));
        written.setPolynomialDegree(c.degree);
        // Both this count and the stack name below differ from what a new panel reports, so taking
        // either of them over would show in the checks at the end.
        written.setNumRegistrationIterations(3);
        written.setReferenceStack(QStringLiteral("ignored"));
        SVXFusionStrategyPanel panel(nullptr);
        panel.setFusionStrategy(written);
        // The check box is always checked by a written strategy.
        EXPECT_TRUE(panel.alignmentCheckBox().isChecked());
        const SVXFusionStrategy read = panel.getFusionStrategy();
        // The check box is on in every row, so a false alignment can only come back through the
        // unchecked group.
        EXPECT_EQ(read.isAlignment(), c.alignment);
        EXPECT_EQ(read.isRegistration(), c.registration);
        EXPECT_EQ(read.isWarping(), c.warping);
        EXPECT_EQ(read.getRegistrationAlgorithm(), c.algorithmRead);
        EXPECT_EQ(read.getWarpingModel(), c.modelRead);
        EXPECT_EQ(read.getPolynomialDegree(), c.degreeRead);
        // Not written: the template list and the iterations keep the panel's own.
        EXPECT_TRUE(read.getReferenceStack().isEmpty());
        EXPECT_EQ(read.getNumRegistrationIterations(), 10u);
    }
}

// One panel gets a series of lists, and each step starts from the template that the previous one
// left selected, so the order of the steps matters.
TEST(SVXFusionStrategyPanelTest, TheChosenTemplateStaysWhileListed)
{
    // These variables own the stacks for the whole test. Stacks of the same name in different
    // lists are different objects.
    const auto pqr = named({"P", "Q", "R"});
    const auto rq = named({"R", "Q"});
    const auto pr = named({"P", "R"});
    SVXFusionStrategyPanel panel(nullptr);
    QSignalSpy changed(&panel, &SVXFusionStrategyPanel::referenceStackChanged);
    QComboBox& box = panel.templateComboBox();
    panel.setStacks(pointers(pqr));
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(panel.getFusionStrategy().getReferenceStack(), "P");
    box.setCurrentIndex(1);
    // The fallback -2 is no possible index, as -1 already means no selection, so a missing signal
    // fails the comparison instead of reading an empty list. Looking at the last signal ignores
    // those that filling the list may have sent.
    EXPECT_EQ(changed.count() > 0 ? changed.last().at(0).toInt() : -2, 1);

    // Q is listed again, as another object of that name, and stays chosen. Going back to the first
    // entry would give R.
    panel.setStacks(pointers(rq));
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), "R");
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(panel.getFusionStrategy().getReferenceStack(), "Q");

    // Q is gone, so the choice falls back to the first entry, P, which the next step then looks
    // for.
    panel.setStacks(pointers(pr));
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(panel.getFusionStrategy().getReferenceStack(), "P");

    // Two stacks of the chosen name: the last of them.
    const auto twice = named({"P", "X", "P"});
    // P moves from index 0 to index 2, which shows that the choice follows the name and not the
    // position.
    panel.setStacks(pointers(twice));
    EXPECT_EQ(box.currentIndex(), 2);

    panel.setStacks({});
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_TRUE(panel.getFusionStrategy().getReferenceStack().isEmpty());
    // P is not in this list either, so the first entry, R, is selected and the box does not stay
    // without a selection.
    panel.setStacks(pointers(rq));
    EXPECT_EQ(box.currentIndex(), 0);
}

}  // namespace svxfusionstrategypanel_test
