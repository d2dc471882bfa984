#ifndef GUI_ANALYSIS_SVXSPATIALANALYSISPLUGINCONFIGEDITOR_H
#define GUI_ANALYSIS_SVXSPATIALANALYSISPLUGINCONFIGEDITOR_H

#include <vector>

#include <QtCore/QMetaType>
#include <QtWidgets/QFrame>

#include "stack/model.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class SVXSpatialAnalysisPluginConfig;
class SVXStack;

Q_DECLARE_METATYPE(const Model*)

// The settings of a spatial analysis in a grid: the stack's polygon models as
// boundaries, its point models as objects, the object diameter, the sample count,
// and one "Compute" switch per distance function, the F evaluation density shown
// only while F is on.
class SVXSpatialAnalysisPluginConfigEditor : public QFrame
{
public:
    explicit SVXSpatialAnalysisPluginConfigEditor(QWidget* parent = nullptr);
    ~SVXSpatialAnalysisPluginConfigEditor() override;

    void setConfig(const SVXSpatialAnalysisPluginConfig& config);
    SVXSpatialAnalysisPluginConfig getConfig() const;
    // One entry per model, its name as text and the model as data.
    static void populateComboBox(QComboBox& box, const std::vector<const Model*>& models);

    QComboBox& boundaryBox() const { return *boundary_; }
    QComboBox& objectsBox() const { return *objects_; }
    QDoubleSpinBox& diameterField() const { return *diameter_; }
    QSpinBox& samplesField() const { return *samples_; }
    QCheckBox& bBox() const { return *b_; }
    QCheckBox& fBox() const { return *f_; }
    QCheckBox& gBox() const { return *g_; }
    QCheckBox& hBox() const { return *h_; }
    QDoubleSpinBox& densityField() const { return *density_; }
    QLabel& densityLabel() const { return *densityLabel_; }

private:
    void showDensity(bool on);

    QComboBox* boundary_;
    QComboBox* objects_;
    QDoubleSpinBox* diameter_;
    QSpinBox* samples_;
    QCheckBox* b_;
    QCheckBox* f_;
    QCheckBox* g_;
    QCheckBox* h_;
    QDoubleSpinBox* density_;
    QLabel* densityLabel_;
    SVXStack* stack_;
};

#endif
