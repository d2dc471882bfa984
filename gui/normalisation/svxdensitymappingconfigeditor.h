#ifndef GUI_NORMALISATION_SVXDENSITYMAPPINGCONFIGEDITOR_H
#define GUI_NORMALISATION_SVXDENSITYMAPPINGCONFIGEDITOR_H

#include <QtWidgets/QWidget>

#include "geometry/boundingbox.h"
#include "gui/normalisation/svxdensitymappingconfig.h"

class QComboBox;
class SVXDensityMappingConfigEditorKdTree;
class SVXDensityMappingConfigEditorKernel;
class SVXDensityMappingGridEditor;

// The method, the grid and the method's parameter of a density map, optionally
// started from the settings of an existing map ("Configure as").
class SVXDensityMappingConfigEditor : public QWidget
{
    Q_OBJECT

public:
    explicit SVXDensityMappingConfigEditor(QWidget* parent = nullptr);
    ~SVXDensityMappingConfigEditor() override;

    void setMinimumBoundingBox(const BoundingBox<float>& box);
    // Appends an entry named after the settings, holding a copy of them.
    void addExistingConfig(const SVXDensityMappingConfig& config);
    // Default settings with the method, grid, neighbour rank and bandwidth shown.
    SVXDensityMappingConfig getConfig() const;
    // Applies the method and the grid only.
    void setConfig(const SVXDensityMappingConfig& config);

    QComboBox& configureAsBox() const { return *configureAs_; }
    QComboBox& methodBox() const { return *method_; }
    SVXDensityMappingGridEditor& gridEditor() const { return *gridEditor_; }
    SVXDensityMappingConfigEditorKernel& kernelEditor() const { return *kernelEditor_; }
    SVXDensityMappingConfigEditorKdTree& kdTreeEditor() const { return *kdTreeEditor_; }

signals:
    void boundingBoxChanged(BoundingBox<float> box);
    void gridChanged();

public slots:
    void methodActivated(int method);
    void existingConfigActivated(int index);

private:
    QComboBox* configureAs_;
    QComboBox* method_;
    SVXDensityMappingGridEditor* gridEditor_;
    SVXDensityMappingConfigEditorKernel* kernelEditor_;
    SVXDensityMappingConfigEditorKdTree* kdTreeEditor_;
};

#endif
