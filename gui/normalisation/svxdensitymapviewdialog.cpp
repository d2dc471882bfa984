/*
 * Puts the view editor in a dialog: configuration and density range pass straight through to the
 * editor, and the two buttons end the dialog as accepted or rejected. Nothing is stored here, so
 * getConfig gives the fields' present contents whichever button was pressed, and callers have to
 * look at the dialog's result.
 */
#include "gui/normalisation/svxdensitymapviewdialog.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/normalisation/svxdensitymapviewconfigeditor.h"

SVXDensityMapViewDialog::SVXDensityMapViewDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Creating density map view"));
    editor_ = new SVXDensityMapViewConfigEditor(this);
    ok_ = new QPushButton(QStringLiteral("Ok"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    ok_->setDefault(true);

    // Created without a parent: addLayout below hands it to the outer layout, which then owns it.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addWidget(editor_);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

SVXDensityMapViewDialog::~SVXDensityMapViewDialog() = default;

void SVXDensityMapViewDialog::setConfig(const SVXDensityMapViewConfig& config)
{
    editor_->setConfig(config);
}

SVXDensityMapViewConfig SVXDensityMapViewDialog::getConfig() const
{
    return editor_->getConfig();
}

void SVXDensityMapViewDialog::setDensityRange(const Vector<float>& range)
{
    editor_->setDensityRange(range);
}
