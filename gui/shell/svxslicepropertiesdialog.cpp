/*
 * Copies a slice's values into a properties editor and writes back the ones the user changed.
 * setSlice stores the slice and lets fill load the fields; an edit then reaches propertiesChange,
 * which switches the Apply and Reset buttons, and apply compares each field with the slice and
 * sends an event where they differ. The slice is held by a plain pointer that fill, checkSliceName
 * and apply read through, so it must stay alive while the dialog uses it.
 */
#include "gui/shell/svxslicepropertiesdialog.h"

#include <QtWidgets/QPushButton>

#include "gui/framework/svxeventbatchguard.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/framework/svxstackpropertieseditor.h"
#include "gui/shell/svxpropertiesdialoglayout.h"
#include "gui/shell/svxwarningbox.h"
#include "stack/stack.h"
#include "stack/stackslice.h"

// Until setSlice is called slice_ is null, and both fill and apply return at once.
SVXSlicePropertiesDialog::SVXSlicePropertiesDialog(QWidget* parent) : QDialog(parent), slice_(nullptr)
{
    const SVXPropertiesDialogLayout::Parts parts = SVXPropertiesDialogLayout::build(*this, true);
    editor_ = parts.editor;
    apply_ = parts.apply;
    reset_ = parts.reset;
    close_ = parts.close;
    connect(editor_, &SVXStackPropertiesEditor::modified, this, &SVXSlicePropertiesDialog::propertiesChange);
    connect(apply_, &QPushButton::clicked, this, &SVXSlicePropertiesDialog::apply);
    connect(reset_, &QPushButton::clicked, this, &SVXSlicePropertiesDialog::reset);
}

void SVXSlicePropertiesDialog::setSlice(StackSlice& slice)
{
    slice_ = &slice;
    fill();
}

void SVXSlicePropertiesDialog::fill()
{
    if (!slice_)
        return;
    // Blocked signals keep the filling from reaching propertiesChange, which would enable Apply
    // for values that are the slice's own. The earlier state is put back afterwards, so a block
    // set by a caller survives.
    const bool blocked = editor_->blockSignals(true);
    editor_->setName(slice_->getName(), false);
    // A slice without a stack leaves the unit, the path policy and the axis as the editor last had
    // them.
    if (const Stack* stack = slice_->getStack()) {
        editor_->setLengthUnit(stack->getLengthUnit());
        editor_->setAbsoluteImagesPathPolicy(stack->getAbsoluteImagesPathPolicy());
        editor_->setInvertedZAxis(stack->hasInvertedZAxis());
    }
    editor_->setPixelCalibration(slice_->getPixelCalibration());
    editor_->setSliceSpacing(slice_->getRelativePosition());
    editor_->blockSignals(blocked);
}

// The name, spacing and calibration must be valid together, because apply reads the fields without
// checking their validity again.
void SVXSlicePropertiesDialog::propertiesChange()
{
    const bool valid = editor_->validName() && editor_->validSliceSpacing() && editor_->validPixelCalibration();
    apply_->setEnabled(valid);
    reset_->setEnabled(valid);
}

void SVXSlicePropertiesDialog::reset()
{
    fill();
    apply_->setEnabled(false);
    reset_->setEnabled(false);
}

// Needs slice_ to be set, which apply checks first. An unchanged name passes without a search, and
// so does a slice that belongs to no stack.
bool SVXSlicePropertiesDialog::checkSliceName(const std::string& name)
{
    if (name == slice_->getName())
        return true;
    const Stack* stack = slice_->getStack();
    if (!stack)
        return true;
    for (int i = 0; i < stack->getNumSlices(); ++i) {
        if (stack->getSlice(i) == slice_ || stack->getSlice(i)->getName() != name)
            continue;
        SVXWarningBox::show(this, QStringLiteral("Error: duplicate identifier.\n\n   A slice named ") +
                                      QString::fromStdString(name) +
                                      QStringLiteral(" already exists in this stack.\n"
                                                     "   Please enter another slice name."));
        return false;
    }
    return true;
}

void SVXSlicePropertiesDialog::apply()
{
    if (!slice_)
        return;
    // A refused name applies nothing and keeps every field for the correction.
    if (!checkSliceName(editor_->getName()))
        return;
    SVXGuard::run(this, [this] {
        StackSlice& slice = *slice_;
        SVXEventBatchGuard batch;
        const std::string name = editor_->getName();
        // Each value is compared first, so an untouched field sends no event, and it is set before
        // its event goes out, so that clients reading the slice find the new value.
        if (name != slice.getName()) {
            slice.setName(name);
            SVXSliceNameEvent event(slice);
            SVXEventServer::notifyEvent(event);
        }
        const float spacing = editor_->getSliceSpacing();
        if (spacing != slice.getRelativePosition()) {
            slice.setRelativePosition(spacing);
            SVXSliceSpacingEvent event(slice);
            SVXEventServer::notifyEvent(event);
        }
        const PixelCalibration calibration = editor_->getPixelCalibration();
        if (calibration != slice.getPixelCalibration()) {
            slice.setPixelCalibration(calibration);
            SVXSliceImageCalibrationEvent event(slice);
            SVXEventServer::notifyEvent(event);
        }
        // Reached when all three steps ran without an exception.
        batch.close();
    });
    apply_->setEnabled(false);
    reset_->setEnabled(false);
}
