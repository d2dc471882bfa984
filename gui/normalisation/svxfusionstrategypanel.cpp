/*
 * Builds the form for the three optional steps of a normalisation and converts between its widgets
 * and an SVXFusionStrategy. A step is switched by the check box of its group, and radio buttons
 * inside choose the method. The template list is filled separately through setStacks, and its
 * current text becomes the reference stack of the strategy read back. Toggling a method enables or
 * disables the fields that belong to it.
 */
#include "gui/normalisation/svxfusionstrategypanel.h"

#include <algorithm>

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxstack.h"

const QString alignmentCheckBoxToolTip = QStringLiteral(
    "Performs a rough spatial normalization by superposing\n"
    "the centers and principal axes of all reference shapes.\n"
    "Generally used for initialization before registration (Step 2)");

const QString globalRegistrationRadioButtonToolTip = QStringLiteral(
    "Performs a global registration of all stacks by an iterative\n"
    "joint registration and averaging algorithm.\n"
    "This algorithm generally yields better registration results\n"
    "than the pairwise approach, at a higher computation cost.");

const QString pairwiseRegistrationRadioButtonToolTip = QStringLiteral(
    "Registers all stacks on an arbitrarily selected one\n"
    "(select the template stack in the list below).\n"
    "This algorithm is faster than the global approach but\n"
    "generally yields poorer registration results.\n");

namespace {

// Bounds both the spin box and the degree taken from a strategy, so the two must stay the same.
constexpr int largestDegree = 99;

// A checkable group, unchecked.
QGroupBox* checkableGroup(const QString& title, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    group->setCheckable(true);
    group->setChecked(false);
    return group;
}

QHBoxLayout* labelledRow(QLabel* label, QWidget* field)
{
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(field);
    return row;
}

// Stack names as the worker compares them with its sets' names.
QString nameOf(const SVXStack& stack)
{
    return QString::fromStdString(stack.getName());
}

} // namespace

SVXFusionStrategyPanel::SVXFusionStrategyPanel(QWidget* parent) : QGroupBox(QStringLiteral("Algorithm"), parent)
{
    initialization_ = checkableGroup(QStringLiteral("Initialization"), this);
    alignment_ = new QCheckBox(QStringLiteral("Align shape centers and axes"), initialization_);
    alignment_->setToolTip(alignmentCheckBoxToolTip);
    auto* initializationLayout = new QVBoxLayout(initialization_);
    initializationLayout->addWidget(alignment_);

    registration_ = checkableGroup(QStringLiteral("Registration"), this);
    global_ = new QRadioButton(QStringLiteral("Global"), registration_);
    global_->setToolTip(globalRegistrationRadioButtonToolTip);
    global_->setChecked(true);
    pairwise_ = new QRadioButton(QStringLiteral("Pairwise"), registration_);
    pairwise_->setToolTip(pairwiseRegistrationRadioButtonToolTip);
    // The button group just keeps the two choices exclusive; the layout below places them.
    auto* algorithms = new QButtonGroup(registration_);
    algorithms->setExclusive(true);
    algorithms->addButton(global_);
    algorithms->addButton(pairwise_);
    templateLabel_ = new QLabel(QStringLiteral("Template stack"), registration_);
    template_ = new QComboBox(registration_);
    template_->setEditable(false);
    // Global is checked before the signals are connected, so pairwiseToggle has not run and the
    // matching disabled state is set by hand.
    templateLabel_->setEnabled(false);
    template_->setEnabled(false);
    auto* registrationLayout = new QVBoxLayout(registration_);
    registrationLayout->addWidget(global_);
    registrationLayout->addWidget(pairwise_);
    registrationLayout->addLayout(labelledRow(templateLabel_, template_));

    warping_ = checkableGroup(QStringLiteral("Warping"), this);
    polynomial_ = new QRadioButton(QStringLiteral("Polynomials"), warping_);
    polynomial_->setChecked(true);
    degreeLabel_ = new QLabel(QStringLiteral("Degree"), warping_);
    degree_ = new QSpinBox(warping_);
    // The spin box clamps to this range, so a degree of 0 cannot be entered or set.
    degree_->setRange(1, largestDegree);
    degree_->setValue(1);
    thinPlateSpline_ = new QRadioButton(QStringLiteral("Thin-plate splines"), warping_);
    auto* models = new QButtonGroup(warping_);
    models->setExclusive(true);
    models->addButton(polynomial_);
    models->addButton(thinPlateSpline_);
    auto* warpingLayout = new QVBoxLayout(warping_);
    warpingLayout->addWidget(polynomial_);
    warpingLayout->addLayout(labelledRow(degreeLabel_, degree_));
    warpingLayout->addWidget(thinPlateSpline_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(initialization_);
    layout->addWidget(registration_);
    layout->addWidget(warping_);
    layout->addStretch();

    // Connected after the widgets have their first values, so building the panel runs none of
    // these slots. One slot per pair is enough: in an exclusive pair, choosing the other button
    // also toggles this one.
    connect(pairwise_, &QRadioButton::toggled, this, &SVXFusionStrategyPanel::pairwiseToggle);
    connect(polynomial_, &QRadioButton::toggled, this, &SVXFusionStrategyPanel::polynomialToggle);
    connect(template_, &QComboBox::currentIndexChanged, this, &SVXFusionStrategyPanel::referenceStackChanged);
}

// Refills the template list and keeps the chosen template, by name, if it is among the new stacks.
// With B chosen from A and B, a new list of C, A and B selects index 2; without B the choice falls
// back to index 0.
void SVXFusionStrategyPanel::setStacks(const std::vector<SVXStack*>& stacks)
{
    int index = 0;
    // The old choice has to be read before clear() drops it. If several stacks share its name, the
    // last one wins.
    if (template_->currentIndex() >= 0 && !stacks.empty()) {
        const QString current = template_->currentText();
        for (std::size_t i = 0; i < stacks.size(); ++i)
            if (nameOf(*stacks[i]) == current) index = static_cast<int>(i);
    }
    // Clearing and refilling change the current index too, so referenceStackChanged can fire
    // several times in one call, with the list only partly filled.
    template_->clear();
    for (const SVXStack* stack : stacks) template_->addItem(nameOf(*stack));
    // An empty list has no current item, and the reference stack then reads back as an empty name.
    template_->setCurrentIndex(stacks.empty() ? -1 : index);
}

// Shows a strategy in the widgets. The template stack is not taken from it; the combo box keeps
// its choice.
void SVXFusionStrategyPanel::setFusionStrategy(const SVXFusionStrategy& strategy)
{
    initialization_->setChecked(strategy.isAlignment());
    // The strategy has one flag for what are two check boxes here. The group carries it and the
    // inner box stays ticked, so switching the group on is enough to align.
    alignment_->setChecked(true);
    registration_->setChecked(strategy.isRegistration());
    // Checking one button unchecks its partner through the exclusive group. A value that is
    // neither of the two leaves the choice as it was.
    if (strategy.getRegistrationAlgorithm() == SVXFusionGlobalRegistration)
        global_->setChecked(true);
    else if (strategy.getRegistrationAlgorithm() == SVXFusionTemplateRegistration)
        pairwise_->setChecked(true);
    warping_->setChecked(strategy.isWarping());
    if (strategy.getWarpingModel() == SVXFusionPolynomialWarping)
        polynomial_->setChecked(true);
    else if (strategy.getWarpingModel() == SVXFusionThinPlateSplineWarping)
        thinPlateSpline_->setChecked(true);
    // Limited while still unsigned: 4000000000 becomes 99, where a cast first could turn it
    // negative. A degree of 0 is raised to 1 by the spin box.
    degree_->setValue(static_cast<int>(std::min(strategy.getPolynomialDegree(), static_cast<unsigned int>(largestDegree))));
}

// Reads the widgets into a new strategy. Settings of steps that are switched off are filled in as
// well, so users must test the step's flag first. The number of iterations has no widget and keeps
// its default of 10.
SVXFusionStrategy SVXFusionStrategyPanel::getFusionStrategy() const
{
    SVXFusionStrategy strategy;
    // Both boxes must be ticked: the group alone, with the inner box cleared, means no alignment.
    strategy.setAlignment(initialization_->isChecked() && alignment_->isChecked());
    strategy.setRegistration(registration_->isChecked());
    strategy.setRegistrationAlgorithm(pairwise_->isChecked() ? SVXFusionTemplateRegistration
                                                             : SVXFusionGlobalRegistration);
    // Filled in for global registration too, where the template has no part in the method.
    strategy.setReferenceStack(template_->currentText());
    strategy.setWarping(warping_->isChecked());
    strategy.setWarpingModel(thinPlateSpline_->isChecked() ? SVXFusionThinPlateSplineWarping
                                                           : SVXFusionPolynomialWarping);
    strategy.setPolynomialDegree(static_cast<unsigned int>(degree_->value()));
    return strategy;
}

// Runs for both directions of the switch, since choosing Global unchecks this button. The fields
// are updated before the signal goes out, so receivers find them in their new state.
void SVXFusionStrategyPanel::pairwiseToggle(bool checked)
{
    templateLabel_->setEnabled(checked);
    template_->setEnabled(checked);
    emit pairwiseRegistrationToggled(checked);
}

// The degree belongs to the polynomial model; its value survives while the field is disabled.
void SVXFusionStrategyPanel::polynomialToggle(bool checked)
{
    degreeLabel_->setEnabled(checked);
    degree_->setEnabled(checked);
}
