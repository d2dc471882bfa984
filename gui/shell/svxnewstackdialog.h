/*
 * Declares the modal form's interface: the caller may preset values, runs the dialog and, once it
 * is accepted, reads the result through the getters.
 */
#ifndef GUI_SHELL_SVXNEWSTACKDIALOG_H
#define GUI_SHELL_SVXNEWSTACKDIALOG_H

#include <string>

#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

#include "imaging/pixelcalibration.h"

class QPushButton;
class SVXStackImageListEditor;
class SVXStackPropertiesEditor;

// What a new stack is made of: its properties and the image files of its slices.
class SVXNewStackDialog : public QDialog
{
    Q_OBJECT

public:
    SVXNewStackDialog();

    // The getters return the current contents of the editors, checked or not; only an accepted
    // dialog guarantees that they passed validate().
    std::string getName() const;
    void setName(const std::string& name);
    float getSliceSpacing() const;
    void setSliceSpacing(float spacing);
    // Carries the chosen length unit.
    PixelCalibration getPixelCalibration() const;
    void setPixelCalibration(const PixelCalibration& calibration);
    bool getInvertedZAxis() const;
    bool getAbsoluteImagesPathPolicy() const;
    QStringList getImageList() const;
    bool useImageFileCalibration() const;

    SVXStackPropertiesEditor& propertiesEditor() const { return *properties_; }
    SVXStackImageListEditor& imageListEditor() const { return *images_; }
    QPushButton& doneButton() const { return *done_; }
    QPushButton& cancelButton() const { return *cancel_; }

private slots:
    void validate();
    void cancel();

private:
    // These four are created in the constructor and owned through Qt's parent chain, so the
    // accessors above can return references and no destructor is needed.
    SVXStackPropertiesEditor* properties_;
    SVXStackImageListEditor* images_;
    QPushButton* done_;
    QPushButton* cancel_;
};

#endif
