/*
 * Builds a dialog with two number inputs, a check box and a button row, and passes edits on as
 * signals of its own. The inputs' valueChanged signals are connected straight to the dialog's
 * signals, so the setters stay silent by blocking the dialog alone. The layout must exist before
 * the static helper appends the check box and buttons to it.
 */
#include "gui/framework/svxfourierdialog.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/qinputbox.h"

SVXFourierDialog::SVXFourierDialog(QWidget* parent)
    : QDialog(parent),
      fidelity_(new QInputBox(QStringLiteral("Fidelity"), this, 1, 100, QStringLiteral("%"))),
      descriptors_(new QInputBox(QStringLiteral("Descriptors"), this, 1, 100, QString()))
{
    setWindowTitle(QStringLiteral("Contour smoothing"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fidelity_);
    layout->addWidget(descriptors_);
    applyToAll_ = addApplyToAllAndButtons(*this);
    connect(fidelity_, &QInputBox::valueChanged, this, &SVXFourierDialog::fidelityChanged);
    connect(descriptors_, &QInputBox::valueChanged, this, &SVXFourierDialog::numDescriptorsChanged);
}

QCheckBox* SVXFourierDialog::addApplyToAllAndButtons(QDialog& dialog)
{
    // The cast is unchecked: the dialog must already have a box layout, as the constructor sets
    // one before calling here.
    auto* layout = static_cast<QBoxLayout*>(dialog.layout());
    auto* box = new QCheckBox(QStringLiteral("Apply to all items of this model in this stack"), &dialog);
    layout->addWidget(box);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Return takes the value typed; Escape still cancels.
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel, 1, Qt::AlignHCenter);
    buttons->addWidget(ok, 1, Qt::AlignHCenter);
    layout->addLayout(buttons);
    return box;
}

void SVXFourierDialog::setFidelity(int value)
{
    // Only the dialog is blocked, until return; a slot connected directly to fidelityBox() can
    // still be called.
    const QSignalBlocker blocker(this);
    fidelity_->setValue(value);
}

int SVXFourierDialog::getFidelity() const
{
    return fidelity_->getValue();
}

void SVXFourierDialog::setNumDescriptors(int value, int maximum)
{
    const QSignalBlocker blocker(this);
    // For 150 of 200, the limit is 200 before 150 arrives; the other way round, 150 would meet the
    // initial limit of 100.
    descriptors_->setMaximum(maximum);
    descriptors_->setValue(value);
}

bool SVXFourierDialog::applyToAll() const
{
    return applyToAll_->isChecked();
}
