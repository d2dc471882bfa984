#ifndef GUI_FRAMEWORK_SVXPIXELCALIBRATIONEDITOR_H
#define GUI_FRAMEWORK_SVXPIXELCALIBRATIONEDITOR_H

#include <QtWidgets/QWidget>

#include "imaging/pixelcalibration.h"

class QComboBox;
class QLabel;
class QLineEdit;

// A pixel calibration through two of aspect ratio, pixel width and pixel height, the
// configuration box choosing which two; the third is computed and its field disabled.
// Only holds values; every text the user edits emits modified().
class SVXPixelCalibrationEditor : public QWidget
{
    Q_OBJECT

public:
    explicit SVXPixelCalibrationEditor(QWidget* parent = nullptr);

    // All three fields, general format with 6 significant digits; the configuration
    // stays.
    void setPixelCalibration(const PixelCalibration& calibration);
    // The two entered values of the configuration, the third computed.
    PixelCalibration getPixelCalibration() const;
    // Both entered fields read as numbers; the computed one is not looked at.
    bool validPixelCalibration() const;

    QComboBox& configurationBox() const { return *config_; }
    QLineEdit& aspectRatioField() const { return *fields_[0]; }
    QLineEdit& pixelWidthField() const { return *fields_[1]; }
    QLineEdit& pixelHeightField() const { return *fields_[2]; }
    QLabel& label(int index) const { return *labels_[index]; }

signals:
    void modified();

private slots:
    void setCalibrationConfig(int index);

private:
    // Index of the field computed in the configuration (2 height, 1 width, 0 ratio).
    int computedField() const;

    QComboBox* config_;
    QLabel* labels_[3];
    QLineEdit* fields_[3];
};

#endif
