/*
 * Fills the property editor from a stack and writes edited values back field by field when Apply
 * is clicked. setStack and Reset both load the editor through fill, with its signals blocked; an
 * edit comes back through propertiesChange, which enables the buttons only while the entries are
 * valid. apply compares each entry with the stack and, where they differ, sets the value and
 * notifies the event server. Slices carry their own spacing and calibration, so changing one of
 * these defaults walks the slices. setStack has to come first: without a stack, fill and apply do
 * nothing.
 */
#include "gui/shell/svxstackpropertiesdialog.h"

#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "gui/framework/svxeventbatchguard.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"
#include "gui/framework/svxstackpropertieseditor.h"
#include "gui/shell/svxpropertiesdialoglayout.h"
#include "stack/stackslice.h"

namespace {

// Yes, Yes to All or No (the default) about one slice.
QMessageBox::StandardButton askSlice(QWidget* parent, const QString& title, const std::string& slice,
                                     const QString& question)
{
    QMessageBox box(QMessageBox::Question, title, QStringLiteral("Slice ") + QString::fromStdString(slice) + question,
                    QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No, parent);
    // A slice name is shown as it stands; as rich text, a name such as "<b>1</b>" would lose its
    // tags.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    // Escape counts as No too, since No is the only button in the No role.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

SVXStackPropertiesDialog::SVXStackPropertiesDialog(QWidget* parent) : QDialog(parent), stack_(nullptr)
{
    const SVXPropertiesDialogLayout::Parts parts = SVXPropertiesDialogLayout::build(*this, false);
    editor_ = parts.editor;
    apply_ = parts.apply;
    reset_ = parts.reset;
    close_ = parts.close;
    connect(editor_, &SVXStackPropertiesEditor::modified, this, &SVXStackPropertiesDialog::propertiesChange);
    connect(apply_, &QPushButton::clicked, this, &SVXStackPropertiesDialog::apply);
    connect(reset_, &QPushButton::clicked, this, &SVXStackPropertiesDialog::reset);
}

// Keeps only the address, so the stack must stay alive while the dialog can still reset or apply,
// or be replaced by another call.
void SVXStackPropertiesDialog::setStack(SVXStack& stack)
{
    stack_ = &stack;
    fill();
}

void SVXStackPropertiesDialog::fill()
{
    if (!stack_)
        return;
    // Loading the fields is no edit: an unblocked modified signal would run propertiesChange and
    // enable the buttons. The former blocking state is put back afterwards, so a caller that had
    // already blocked the editor keeps it blocked.
    const bool blocked = editor_->blockSignals(true);
    editor_->setName(stack_->getName(), false);
    editor_->setLengthUnit(stack_->getLengthUnit());
    editor_->setPixelCalibration(stack_->getDefaultPixelCalibration());
    editor_->setSliceSpacing(stack_->getDefaultRelativePosition());
    editor_->setInvertedZAxis(stack_->hasInvertedZAxis());
    editor_->setAbsoluteImagesPathPolicy(stack_->getAbsoluteImagesPathPolicy());
    editor_->blockSignals(blocked);
}

void SVXStackPropertiesDialog::propertiesChange()
{
    // One bad entry is enough to disable the buttons, so a click cannot make apply read a value
    // that failed its check.
    const bool valid = editor_->validName() && editor_->validSliceSpacing() && editor_->validPixelCalibration();
    apply_->setEnabled(valid);
    reset_->setEnabled(valid);
}

void SVXStackPropertiesDialog::reset()
{
    fill();
    // The editor shows the stack's values again, and fill emitted nothing that could switch the
    // buttons back on.
    apply_->setEnabled(false);
    reset_->setEnabled(false);
}

void SVXStackPropertiesDialog::apply()
{
    if (!stack_)
        return;
    SVXGuard::run(this, [this] {
        SVXStack& stack = *stack_;
        // Opened before the first change, so that the events of all fields below fall into it.
        SVXEventBatchGuard batch;
        const std::string name = editor_->getName();
        if (name != stack.getName()) {
            stack.setName(name);
            SVXStackNameEvent event(stack);
            SVXEventServer::notifyEvent(event);
        }
        const LengthUnit unit = editor_->getLengthUnit();
        if (unit != stack.getLengthUnit()) {
            stack.setLengthUnit(unit);
            stack.setModified(true);
            SVXStackModifyEvent event(stack);
            SVXEventServer::notifyEvent(event);
        }
        const float spacing = editor_->getSliceSpacing();
        // The comparison is exact: a difference of any size counts as a change and starts the walk
        // over the slices.
        if (spacing != stack.getDefaultRelativePosition())
            changeSpacing(spacing);
        if (editor_->getInvertedZAxis() != stack.hasInvertedZAxis()) {
            stack.setInvertedZAxis(editor_->getInvertedZAxis());
            // Comes before the event, so that clients react to a reconstruction that already has
            // the new direction.
            stack.updateReconstruction();
            SVXStackSliceSpacingEvent event(stack);
            SVXEventServer::notifyEvent(event);
        }
        const PixelCalibration calibration = editor_->getPixelCalibration();
        if (calibration != stack.getDefaultPixelCalibration())
            changeCalibration(calibration);
        if (editor_->getAbsoluteImagesPathPolicy() != stack.getAbsoluteImagesPathPolicy()) {
            stack.setAbsoluteImagesPathPolicy(editor_->getAbsoluteImagesPathPolicy());
            stack.setModified(true);
            SVXStackModifyEvent event(stack);
            SVXEventServer::notifyEvent(event);
        }
        // Closed inside the guarded function, so whatever the closing throws is still met by the
        // guard.
        batch.close();
    });
    // Both buttons stay off until the editor reports the next valid edit.
    apply_->setEnabled(false);
    reset_->setEnabled(false);
}

// Slices that follow the old default take the new spacing silently; the others are asked about.
// With an old default of 0.05, a new one of 0.04 and slices at 0.05, 0.05 and 0.06, the first two
// change at once and only the third raises a question.
void SVXStackPropertiesDialog::changeSpacing(float spacing)
{
    SVXStack& stack = *stack_;
    // Read before the loop and kept, since the default itself is replaced only at the end.
    const float old = stack.getDefaultRelativePosition();
    bool all = false;
    for (int i = 0; i < stack.getNumSlices(); ++i) {
        StackSlice& slice = *stack.getSlice(i);
        if (slice.getRelativePosition() == old || all) {
            slice.setRelativePosition(spacing);
            continue;
        }
        const QMessageBox::StandardButton answer =
            askSlice(this, QStringLiteral("Changing slice spacing"), slice.getName(),
                     QStringLiteral(": spacing differs from default stack spacing.\nSet spacing to new value?"));
        // Reached only while all is still false, so a Yes to All holds for every later slice.
        all = answer == QMessageBox::YesToAll;
        if (answer == QMessageBox::Yes || all)
            slice.setRelativePosition(spacing);
    }
    // The default changes even if every question was answered No.
    stack.setDefaultRelativePosition(spacing);
    stack.updateReconstruction();
    SVXStackSliceSpacingEvent event(stack);
    SVXEventServer::notifyEvent(event);
}

// Works like changeSpacing, but each slice that changes also sends an event of its own before the
// one for the stack.
void SVXStackPropertiesDialog::changeCalibration(const PixelCalibration& calibration)
{
    SVXStack& stack = *stack_;
    const PixelCalibration old = stack.getDefaultPixelCalibration();
    bool all = false;
    for (int i = 0; i < stack.getNumSlices(); ++i) {
        StackSlice& slice = *stack.getSlice(i);
        if (!(slice.getPixelCalibration() == old) && !all) {
            const QMessageBox::StandardButton answer = askSlice(
                this, QStringLiteral("Changing image calibration"), slice.getName(),
                QStringLiteral(": calibration differed from default stack image calibration.\nSet calibration to new value?"));
            // No leaves the slice as it is and sends no event for it; Yes to All also covers the
            // slice being asked about.
            all = answer == QMessageBox::YesToAll;
            if (answer != QMessageBox::Yes && !all)
                continue;
        }
        slice.setPixelCalibration(calibration);
        SVXSliceImageCalibrationEvent event(slice);
        SVXEventServer::notifyEvent(event);
    }
    stack.setDefaultPixelCalibration(calibration);
    // Runs once, after the last slice and the default have their new values.
    stack.updateReconstruction();
    SVXStackImageCalibrationEvent event(stack);
    SVXEventServer::notifyEvent(event);
}
