#ifndef GUI_NORMALISATION_SVXDENSITYMAPVIEWCONFIGEDITOR_H
#define GUI_NORMALISATION_SVXDENSITYMAPVIEWCONFIGEDITOR_H

#include <QtWidgets/QWidget>

#include "gui/normalisation/svxdensitymapviewconfig.h"

template <class T>
class Vector;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

// The name, kind and level of a density map view, with the map's density range;
// only the level field of the chosen kind is enabled.
class SVXDensityMapViewConfigEditor : public QWidget
{
    Q_OBJECT

public:
    explicit SVXDensityMapViewConfigEditor(QWidget* parent = nullptr);
    ~SVXDensityMapViewConfigEditor() override;

    void setConfig(const SVXDensityMapViewConfig& config);
    SVXDensityMapViewConfig getConfig() const;
    // The map's minimum and maximum.
    void setDensityRange(const Vector<float>& range);

    QLineEdit& nameField() const { return *name_; }
    QComboBox& displayBox() const { return *display_; }
    QLabel& thresholdLabel() const { return *thresholdLabel_; }
    QDoubleSpinBox& thresholdBox() const { return *threshold_; }
    QLabel& rangeLabel() const { return *range_; }
    QLabel& percentileLabel() const { return *percentileLabel_; }
    QDoubleSpinBox& percentileBox() const { return *percentile_; }

public slots:
    void viewTypeChange(int index);

private:
    QLineEdit* name_;
    QComboBox* display_;
    QLabel* thresholdLabel_;
    QDoubleSpinBox* threshold_;
    QLabel* range_;
    QLabel* percentileLabel_;
    QDoubleSpinBox* percentile_;
};

#endif
