/*
 * Builds the widgets of the properties dialog, lays them out and hands them to a mediator, which
 * holds the behaviour. The constructor blanks the editors, registers buttons and editors with the
 * mediator, and then asks it for the first button state. Afterwards setItem() goes straight to the
 * mediator, which fills the editors.
 */
#include "gui/framework/svxmodelitemdialog.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxmodelitemdialogmediator.h"
#include "gui/framework/svxmodelitempropertieseditor.h"
#include "gui/framework/svxmodelnameeditor.h"
#include "gui/framework/svxmodelpropertieseditor.h"

SVXModelItemDialog::SVXModelItemDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Properties"));
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    nameEditor_ = new SVXModelNameEditor(frame);
    modelPropertiesEditor_ = new SVXModelPropertiesEditor(frame);
    itemPropertiesEditor_ = new SVXModelItemPropertiesEditor(frame);
    // Has no QObject parent, so the destructor must delete it.
    mediator_ = new SVXModelItemDialogMediator(*this);
    apply_ = new QPushButton(QStringLiteral("Apply"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    defaults_ = new QPushButton(QStringLiteral("Defaults"), frame);
    ok_ = new QPushButton(QStringLiteral("OK"), this);

    auto* inFrame = new QVBoxLayout(frame);
    inFrame->addWidget(nameEditor_);
    inFrame->addWidget(modelPropertiesEditor_);
    inFrame->addWidget(itemPropertiesEditor_);
    auto* defaultsRow = new QHBoxLayout;
    defaultsRow->addStretch();
    defaultsRow->addWidget(defaults_);
    inFrame->addLayout(defaultsRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    buttons->addStretch();
    buttons->addWidget(apply_);
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    auto* column = new QVBoxLayout;
    column->addWidget(frame);
    column->addLayout(buttons);
    column->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(column);
    layout->addStretch();

    nameEditor_->clear();
    modelPropertiesEditor_->clear();
    // A combo box that has been given entries shows the first one, so without this the editor
    // would start with Dot instead of blank.
    itemPropertiesEditor_->clear();
    mediator_->setDefaultButton(*defaults_);
    mediator_->setApplyButton(*apply_);
    mediator_->setCancelButton(*cancel_);
    mediator_->setOkButton(*ok_);
    mediator_->setModelNameEditor(*nameEditor_);
    mediator_->setModelPropertiesEditor(*modelPropertiesEditor_);
    mediator_->setModelItemPropertiesEditor(*itemPropertiesEditor_);
    // Must follow the button setters, as it uses all four buttons. Without an item it leaves OK as
    // the one enabled button.
    mediator_->stateChange();
}

SVXModelItemDialog::~SVXModelItemDialog()
{
    // Runs before the base class destroys the child widgets, so the mediator goes while its
    // buttons and editors still exist.
    delete mediator_;
}

void SVXModelItemDialog::setItem(ModelItem& item)
{
    mediator_->setItem(item);
}
