/*
 * Builds the side panel of the registration window and translates between its widgets and a
 * Registration. Button clicks and display options are passed on as the panel's own signals, and a
 * list selection becomes sliceClicked. In one direction setRegistration fills the shift and angle
 * fields; in the other a changed angle makes registrationChange gather all three fields and emit
 * registrationChanged. The panel writes nothing into the stack or its slices: that is left to the
 * receiver of the signals.
 */
#include "gui/registration/svxregistrationpanel.h"

#include <cmath>
#include <vector>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svximagetransparencymodecombobox.h"
#include "gui/framework/svxslicelistwidget.h"
#include "gui/framework/svxstack.h"
#include "stack/stackslice.h"

namespace {

// A row of buttons between two stretches.
QHBoxLayout* buttonRow(QWidget* parent, const QStringList& texts, std::vector<QPushButton*>& buttons)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addStretch();
    for (const QString& text : texts) {
        auto* button = new QPushButton(text, parent);
        row->addWidget(button);
        // Appended in the order of texts, because the constructor later picks the buttons by
        // position.
        buttons.push_back(button);
    }
    row->addStretch();
    return row;
}

QLineEdit* readOnlyField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    field->setFixedWidth(100);
    return field;
}

} // namespace

// Widgets are created with a Qt parent, which deletes them, so the destructor has nothing to do.
// The signals are connected last, when the starting values are already set.
SVXRegistrationPanel::SVXRegistrationPanel(QWidget* parent) : QFrame(parent), stack_(nullptr), slice_(nullptr)
{
    auto* inner = new QFrame(this);
    inner->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    sliceList_ = new SVXSliceListWidget(inner);
    sliceList_->setFixedHeight(150);

    std::vector<QPushButton*> navigation;
    QHBoxLayout* navigationRow =
        buttonRow(inner, {tr("First"), tr("Next"), tr("Prev"), tr("Last")}, navigation);

    auto* display = new QGroupBox(tr("Display"), inner);
    auto* bigger = new QPushButton(tr("Bigger"), display);
    auto* smaller = new QPushButton(tr("Smaller"), display);
    transparency_ = new SVXImageTransparencyModeComboBox(display);
    frames_ = new QCheckBox(tr("Display frames"), display);
    frames_->setChecked(false);
    auto* displayGrid = new QGridLayout(display);
    displayGrid->setContentsMargins(4, 4, 4, 4);
    displayGrid->setSpacing(2);
    displayGrid->addWidget(bigger, 0, 0);
    displayGrid->addWidget(new QLabel(tr("Transparency mode:"), display), 0, 1);
    displayGrid->addWidget(smaller, 1, 0);
    displayGrid->addWidget(transparency_, 1, 1);
    displayGrid->addWidget(frames_, 2, 0);

    auto* values = new QGroupBox(tr("Registration"), inner);
    stackName_ = readOnlyField(values);
    background_ = readOnlyField(values);
    foreground_ = readOnlyField(values);
    horShift_ = readOnlyField(values);
    verShift_ = readOnlyField(values);
    angle_ = new QDoubleSpinBox(values);
    // One decimal and a top of 359.9 leave out 360.0, which is the same angle as 0.0. With
    // wrapping, a step up from 359.9 goes on at 0.0 instead of stopping.
    angle_->setRange(0.0, 359.9);
    angle_->setDecimals(1);
    angle_->setSingleStep(ImageRegistrationRotationPrecision);
    angle_->setWrapping(true);
    angle_->setSuffix(tr(" deg."));
    auto* grid = new QGridLayout(values);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(5);
    const QString names[] = {tr("<b>Stack</b>"),      tr("<b>Background</b>"), tr("<b>Foreground</b>"),
                             tr("<b>Hor. shift</b>"), tr("<b>Ver. shift</b>"), tr("<b>Rot. angle</b>")};
    // Must keep the order of names, since the loop pairs label and field by row.
    QWidget* fields[] = {stackName_, background_, foreground_, horShift_, verShift_, angle_};
    for (int row = 0; row < 6; ++row) {
        auto* label = new QLabel(names[row], values);
        label->setTextFormat(Qt::RichText);
        grid->addWidget(label, row, 0);
        grid->addWidget(fields[row], row, 1);
    }

    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(4, 4, 4, 4);
    innerLayout->setSpacing(4);
    innerLayout->addWidget(sliceList_);
    innerLayout->addLayout(navigationRow);
    innerLayout->addWidget(display);
    innerLayout->addWidget(values);

    std::vector<QPushButton*> actions;
    QHBoxLayout* actionRow = buttonRow(this, {tr("Reset"), tr("Restore"), tr("Cancel"), tr("Apply")}, actions);
    // Position 1 is Restore in the list of texts above; changing that order means changing this
    // index and those in the connections below.
    restore_ = actions[1];

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    // The stretch comes first, so spare height collects at the top and the controls stay at the
    // bottom.
    layout->addStretch(1);
    layout->addWidget(inner);
    layout->addLayout(actionRow);

    connect(sliceList_, &SVXSliceListWidget::selectionChanged, this, &SVXRegistrationPanel::sliceSelectionChange);
    connect(navigation[3], &QPushButton::clicked, this, &SVXRegistrationPanel::lastClicked);
    connect(navigation[1], &QPushButton::clicked, this, &SVXRegistrationPanel::nextClicked);
    connect(navigation[2], &QPushButton::clicked, this, &SVXRegistrationPanel::previousClicked);
    connect(navigation[0], &QPushButton::clicked, this, &SVXRegistrationPanel::firstClicked);
    connect(bigger, &QPushButton::clicked, this, &SVXRegistrationPanel::biggerClicked);
    connect(smaller, &QPushButton::clicked, this, &SVXRegistrationPanel::smallerClicked);
    connect(actions[0], &QPushButton::clicked, this, &SVXRegistrationPanel::resetClicked);
    connect(actions[2], &QPushButton::clicked, this, &SVXRegistrationPanel::cancelClicked);
    connect(actions[3], &QPushButton::clicked, this, &SVXRegistrationPanel::applyClicked);
    connect(restore_, &QPushButton::clicked, this, &SVXRegistrationPanel::restoreClicked);
    connect(transparency_, qOverload<ImageTransparencyMode>(&SVXImageTransparencyModeComboBox::activated), this,
            &SVXRegistrationPanel::transparencyModeChanged);
    connect(frames_, &QCheckBox::toggled, this, &SVXRegistrationPanel::framesEnabled);
    // Fires for values set by code as well as by the user, which is why setRegistration has to
    // block the panel's signals.
    connect(angle_, &QDoubleSpinBox::valueChanged, this, &SVXRegistrationPanel::registrationChange);
}

SVXRegistrationPanel::~SVXRegistrationPanel() = default;

// Searches all push buttons below the panel for the text as displayed, so a caller must pass the
// translated text. An unknown text gives the Restore button, so that the reference is valid in
// either case.
QPushButton& SVXRegistrationPanel::button(const QString& text) const
{
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == text) return *b;
    return *restore_;
}

void SVXRegistrationPanel::sliceSelectionChange()
{
    const std::vector<StackSlice*> selected = sliceList_->selectedSlices();
    // An empty or multiple selection names no single slice to work on and is ignored.
    if (selected.size() == 1) emit sliceClicked(*selected.front());
}

void SVXRegistrationPanel::setStack(SVXStack& stack)
{
    stack_ = &stack;
    slice_ = nullptr;
    stackName_->setText(QString::fromStdString(stack.getName()));
    sliceList_->setStack(stack);
    // The first slice has no slice before it to be aligned on, so it cannot be chosen here.
    sliceList_->removeSlice(*stack.getFirstSlice());
}

void SVXRegistrationPanel::clearStack()
{
    stack_ = nullptr;
    slice_ = nullptr;
    sliceList_->clear();
    stackName_->clear();
    background_->clear();
    foreground_->clear();
}

// The slice must have one before it, whose name is shown as background. The registration fields
// are not touched; the caller follows with setRegistration.
void SVXRegistrationPanel::setSlice(StackSlice& slice)
{
    slice_ = &slice;
    sliceList_->setSelectedSlice(slice);
    background_->setText(QString::fromStdString(slice.prevSlice()->getName()));
    foreground_->setText(QString::fromStdString(slice.getName()));
}

// Only the angle can be typed in. The shifts are read back from their read-only fields, so that
// turning the slice keeps them; an empty field counts as 0 in toInt.
void SVXRegistrationPanel::registrationChange()
{
    Registration registration;
    registration.setHorShift(horShift_->text().toInt());
    registration.setVerShift(verShift_->text().toInt());
    registration.setRotationAngle(static_cast<float>(angle_->value()));
    emit registrationChanged(registration);
}

void SVXRegistrationPanel::setRegistration(const Registration& registration)
{
    // Blocks the signals of the panel, not those of the angle field: registrationChange still runs
    // on setValue, but its registrationChanged goes nowhere. Otherwise an angle of 12.34 would
    // come back to the mediator as 12.3, the rounded value of the field, and replace the exact
    // one.
    const bool wasBlocked = blockSignals(true);
    horShift_->setText(QString::number(registration.getHorShift()));
    verShift_->setText(QString::number(registration.getVerShift()));
    // The field's range is [0, 359.9]: an angle outside [0, 360) is shown turned into it.
    double angle = std::fmod(static_cast<double>(registration.getRotationAngle()), 360.0);
    // fmod keeps the sign: -30 stays -30 and becomes 330 here, while 725 has already become 5.
    if (angle < 0.0) angle += 360.0;
    angle_->setValue(angle);
    // Puts back the earlier state instead of false, so a caller's own block outlasts this call.
    blockSignals(wasBlocked);
    // Enabled on each call, even for an unchanged registration; a caller that has just loaded the
    // stored one disables it afterwards.
    restore_->setEnabled(true);
}

void SVXRegistrationPanel::setRestoreEnabled(bool on) { restore_->setEnabled(on); }
