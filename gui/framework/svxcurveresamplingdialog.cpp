/*
 * Wraps one integer input box and a check box in a dialog, passing the box's changes on as the
 * dialog's own signal. The setters mute that signal while they work.
 */
#include "gui/framework/svxcurveresamplingdialog.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/qinputbox.h"
#include "gui/framework/svxfourierdialog.h"

SVXCurveResamplingDialog::SVXCurveResamplingDialog(QWidget* parent, const QString& title, const QString& label,
                                                   bool showApplyToAll)
    : QDialog(parent), value_(new QInputBox(label, this, 0, 100, QString()))
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(value_);
    applyToAll_ = SVXFourierDialog::addApplyToAllAndButtons(*this);
    // Hiding does not uncheck the box, so applyToAll() still reports its state.
    applyToAll_->setVisible(showApplyToAll);
    connect(value_, &QInputBox::valueChanged, this, &SVXCurveResamplingDialog::numVerticesChanged);
}

void SVXCurveResamplingDialog::setMinimum(int minimum)
{
    // Blocks the dialog's signals, not those of value_: numVerticesChanged stays silent, while
    // slots connected directly to valueBox() still hear the change.
    const QSignalBlocker blocker(this);
    value_->setMinimum(minimum);
}

void SVXCurveResamplingDialog::setMaximum(int maximum)
{
    const QSignalBlocker blocker(this);
    value_->setMaximum(maximum);
}

void SVXCurveResamplingDialog::setValue(int value)
{
    const QSignalBlocker blocker(this);
    value_->setValue(value);
}

int SVXCurveResamplingDialog::getValue() const
{
    return value_->getValue();
}

bool SVXCurveResamplingDialog::applyToAll() const
{
    return applyToAll_->isChecked();
}
