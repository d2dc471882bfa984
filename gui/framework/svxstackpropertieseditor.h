#ifndef GUI_FRAMEWORK_SVXSTACKPROPERTIESEDITOR_H
#define GUI_FRAMEWORK_SVXSTACKPROPERTIESEDITOR_H

#include <string>

#include <QtWidgets/QFrame>

#include "foundation/lengthunit.h"
#include "imaging/pixelcalibration.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class SVXPixelCalibrationEditor;

// The properties of a stack, or of one slice: name, length unit, slice spacing,
// Z-axis inversion, pixel calibration and the absolute image path policy. In slice
// mode the unit and both check boxes only show the stack's values. Only holds and
// validates values; every user edit emits modified().
class SVXStackPropertiesEditor : public QFrame
{
    Q_OBJECT

public:
    SVXStackPropertiesEditor(QWidget* parent, bool sliceMode);

    void setName(const std::string& name, bool select);
    // As typed, surrounding blanks kept.
    std::string getName() const;
    // The first entry of the unit's scale; none: the selection stays.
    void setLengthUnit(const LengthUnit& unit);
    LengthUnit getLengthUnit() const;
    void setSliceSpacing(float spacing);
    // 0 when the text does not read as a number.
    float getSliceSpacing() const;
    void setPixelCalibration(const PixelCalibration& calibration);
    // The calibration editor's, with the selected unit.
    PixelCalibration getPixelCalibration() const;
    void setInvertedZAxis(bool inverted);
    bool getInvertedZAxis() const;
    void setAbsoluteImagesPathPolicy(bool absolute);
    bool getAbsoluteImagesPathPolicy() const;

    bool validName() const;
    bool validSliceSpacing() const;
    bool validPixelCalibration() const;

    QLineEdit& nameField() const { return *name_; }
    QComboBox& lengthUnitBox() const { return *unit_; }
    QLineEdit& sliceSpacingField() const { return *spacing_; }
    QCheckBox& invertZAxisBox() const { return *invertZ_; }
    QCheckBox& absolutePathBox() const { return *absolutePath_; }
    SVXPixelCalibrationEditor& calibrationEditor() const { return *calibration_; }

signals:
    void modified();

private:
    QCheckBox* absolutePath_;
    QComboBox* unit_;
    QLineEdit* name_;
    QLineEdit* spacing_;
    QCheckBox* invertZ_;
    SVXPixelCalibrationEditor* calibration_;
};

#endif
