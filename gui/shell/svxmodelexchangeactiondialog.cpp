/*
 * Builds a modal question whose buttons set a number for the caller to read. The caller gives the
 * model name, runs exec(), then reads getChoice and getForAll. The choice starts as the one for
 * Cancel, so every way of rejecting the dialog leaves the right answer without a slot of its own.
 */
#include "gui/shell/svxmodelexchangeactiondialog.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

SVXModelExchangeActionDialog::SVXModelExchangeActionDialog(QWidget* parent) : QDialog(parent), choice_(3)
{
    replace_ = new QPushButton(QStringLiteral("Replace"), this);
    duplicate_ = new QPushButton(QStringLiteral("Duplicate"), this);
    append_ = new QPushButton(QStringLiteral("Append"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    forAll_ = new QCheckBox(QStringLiteral(" apply for all models"), this);
    forAll_->setChecked(false);
    // Replacing deletes the destination's model and cannot be undone: Return and
    // Enter cancel, whichever button has the focus; Escape does too.
    for (QPushButton* button : {replace_, duplicate_, append_}) button->setAutoDefault(false);
    cancel_->setDefault(true);
    // With the focus here, the space bar presses Cancel as well.
    cancel_->setFocus();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    buttons->addStretch();
    buttons->addWidget(replace_);
    buttons->addWidget(duplicate_);
    buttons->addWidget(append_);
    buttons->addWidget(cancel_);
    auto* check = new QHBoxLayout;
    check->setSpacing(5);
    check->addStretch();
    check->addWidget(forAll_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(check);

    connect(replace_, &QPushButton::clicked, this, &SVXModelExchangeActionDialog::replaceClicked);
    connect(duplicate_, &QPushButton::clicked, this, &SVXModelExchangeActionDialog::duplicateClicked);
    connect(append_, &QPushButton::clicked, this, &SVXModelExchangeActionDialog::appendClicked);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

SVXModelExchangeActionDialog::~SVXModelExchangeActionDialog() = default;

// The name appears in the window title only, so this has to be called before exec().
void SVXModelExchangeActionDialog::setModelName(const QString& name)
{
    setWindowTitle(QStringLiteral("Action for ") + name);
}

// Read whatever button closed the dialog. Ticked together with Cancel, it makes the transfer skip
// the remaining models whose names clash, without asking again.
bool SVXModelExchangeActionDialog::getForAll() const { return forAll_->isChecked(); }

// The choice is stored before accept(), which emits accepted() and finished(); a slot connected to
// those already reads the new value. The two slots below keep the same order.
void SVXModelExchangeActionDialog::replaceClicked()
{
    choice_ = 0;
    accept();
}

void SVXModelExchangeActionDialog::duplicateClicked()
{
    choice_ = 1;
    accept();
}

void SVXModelExchangeActionDialog::appendClicked()
{
    choice_ = 2;
    accept();
}
