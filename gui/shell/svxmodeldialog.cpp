/*
 * Lays out the model list, its editors and the buttons, then hands them to a mediator that carries
 * out the editing. The dialog itself handles only the Close button and its title. A stack is set
 * after construction and before the dialog is run.
 */
#include "gui/shell/svxmodeldialog.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxmodelitempropertieseditor.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxmodelnameeditor.h"
#include "gui/framework/svxmodelpropertieseditor.h"
#include "gui/framework/svxstack.h"
#include "gui/shell/svxmodeldialogmediator.h"

SVXModelDialog::SVXModelDialog(QWidget* parent) : QDialog(parent)
{
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    modelList_ = new SVXModelListWidget(frame);
    nameEditor_ = new SVXModelNameEditor(frame);
    modelPropertiesEditor_ = new SVXModelPropertiesEditor(frame);
    itemPropertiesEditor_ = new SVXModelItemPropertiesEditor(frame);
    // Receives the dialog while the button members are still unset, so its constructor must not
    // ask for them; they are handed over further down.
    mediator_ = new SVXModelDialogMediator(*this);
    new_ = new QPushButton(QStringLiteral("New"), frame);
    delete_ = new QPushButton(QStringLiteral("Delete"), frame);
    apply_ = new QPushButton(QStringLiteral("Apply"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    close_ = new QPushButton(QStringLiteral("Close"), this);

    auto* listButtons = new QHBoxLayout;
    listButtons->setSpacing(5);
    listButtons->addStretch();
    listButtons->addWidget(new_);
    listButtons->addWidget(delete_);
    auto* left = new QVBoxLayout;
    left->addWidget(modelList_, 1);
    left->addLayout(listButtons);
    auto* right = new QVBoxLayout;
    right->setSpacing(5);
    right->addWidget(nameEditor_);
    right->addWidget(modelPropertiesEditor_);
    right->addWidget(itemPropertiesEditor_);
    right->addStretch();
    // The frame's layout holds the list with New and Delete on the left and the editors on the
    // right. Adding the inner layouts to it passes their ownership on.
    auto* columns = new QHBoxLayout(frame);
    columns->setSpacing(10);
    columns->addLayout(left);
    columns->addLayout(right);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply_);
    buttons->addWidget(cancel_);
    buttons->addWidget(close_);
    auto* column = new QVBoxLayout;
    column->addWidget(frame);
    column->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(column);
    layout->addStretch();

    // Each widget is registered before initialize(), so that the mediator starts with the complete
    // set. A new control needs its setter call above that line.
    mediator_->setNewButton(*new_);
    mediator_->setDeleteButton(*delete_);
    mediator_->setApplyButton(*apply_);
    mediator_->setCancelButton(*cancel_);
    mediator_->setModelListWidget(*modelList_);
    mediator_->setModelNameEditor(*nameEditor_);
    mediator_->setModelPropertiesEditor(*modelPropertiesEditor_);
    mediator_->setModelItemPropertiesEditor(*itemPropertiesEditor_);
    mediator_->initialize();
    // Close ends exec() with an accepted result. The other four buttons have no connection here
    // and are left to the mediator.
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

// The mediator is deleted here, before ~QWidget deletes the child widgets it was given, so they
// are still there during its destruction.
SVXModelDialog::~SVXModelDialog()
{
    delete mediator_;
}

void SVXModelDialog::setStack(SVXStack& stack)
{
    const std::string& name = stack.getName();
    setWindowTitle(QStringLiteral("Models for stack \"") +
                   QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())) + QStringLiteral("\""));
    mediator_->setStack(stack);
}
