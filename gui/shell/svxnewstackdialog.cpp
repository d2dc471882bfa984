/*
 * Collects what is needed to create a stack: properties in one editor and image files in another,
 * stacked in one frame. The dialog keeps no copy of the values, so its getters and setters go
 * straight to the editors and still give the entered values after the dialog has closed. Done
 * accepts only complete input, and creating the stack is left to the caller.
 */
#include "gui/shell/svxnewstackdialog.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxstackpropertieseditor.h"
#include "gui/framework/svxstackserver.h"
#include "gui/shell/svxstackimagelisteditor.h"

SVXNewStackDialog::SVXNewStackDialog() : QDialog(nullptr)
{
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::WinPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    properties_ = new SVXStackPropertiesEditor(frame, false);
    images_ = new SVXStackImageListEditor(frame);
    inner->addWidget(properties_, 0);
    // The image list takes all spare height; the properties keep theirs.
    inner->addWidget(images_, 1);

    // Proposes a name from the number of stacks in the session: with two stacks it is "stack3".
    properties_->setName(QString::asprintf("stack%d", SVXStackServer::getSessionNumStacks() + 1).toStdString(), true);

    done_ = new QPushButton(QStringLiteral("Done"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    done_->setMinimumSize(done_->sizeHint());
    cancel_->setMinimumSize(cancel_->sizeHint());
    // Connected to validate() rather than accept(), so that incomplete input cannot close the
    // dialog as accepted.
    connect(done_, &QPushButton::clicked, this, &SVXNewStackDialog::validate);
    connect(cancel_, &QPushButton::clicked, this, &SVXNewStackDialog::cancel);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(done_);
    row->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(frame, 1);
    layout->addLayout(row);
    setWindowTitle(QStringLiteral("New stack"));
}

std::string SVXNewStackDialog::getName() const { return properties_->getName(); }
void SVXNewStackDialog::setName(const std::string& name) { properties_->setName(name, false); }
float SVXNewStackDialog::getSliceSpacing() const { return properties_->getSliceSpacing(); }
void SVXNewStackDialog::setSliceSpacing(float spacing) { properties_->setSliceSpacing(spacing); }
PixelCalibration SVXNewStackDialog::getPixelCalibration() const { return properties_->getPixelCalibration(); }
void SVXNewStackDialog::setPixelCalibration(const PixelCalibration& c) { properties_->setPixelCalibration(c); }
bool SVXNewStackDialog::getInvertedZAxis() const { return properties_->getInvertedZAxis(); }
bool SVXNewStackDialog::getAbsoluteImagesPathPolicy() const { return properties_->getAbsoluteImagesPathPolicy(); }
QStringList SVXNewStackDialog::getImageList() const { return images_->getImageList(); }
bool SVXNewStackDialog::useImageFileCalibration() const { return images_->useImageFileCalibration(); }

// Accepts when name, slice spacing and pixel calibration are valid and at least one image is
// listed. Otherwise it shows a warning and returns without closing, so the entries are kept and
// can be corrected. The warning does not tell which field failed.
void SVXNewStackDialog::validate()
{
    if (properties_->validName() && properties_->validSliceSpacing() && properties_->validPixelCalibration() &&
        !images_->getImageList().isEmpty()) {
        accept();
        return;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"),
                    QStringLiteral("The stack cannot be created because\nthere are undefined or invalid fields"),
                    QMessageBox::NoButton, this);
    box.addButton(QStringLiteral(" OK "), QMessageBox::AcceptRole);
    box.exec();
}

void SVXNewStackDialog::cancel()
{
    reject();
}
