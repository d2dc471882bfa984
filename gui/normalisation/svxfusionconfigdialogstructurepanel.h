#ifndef GUI_NORMALISATION_SVXFUSIONCONFIGDIALOGSTRUCTUREPANEL_H
#define GUI_NORMALISATION_SVXFUSIONCONFIGDIALOGSTRUCTUREPANEL_H

#include <vector>

#include <QtWidgets/QGroupBox>

#include "gui/normalisation/svxfusionsurfacestructure.h"

class QPushButton;
class SVXFusionStructureTable;

// "Reference structures and resampling": the structure table above the
// "Compute resampling error" button, which is enabled while a selected structure
// lacks its error, after a size edit, and not after an error edit.
class SVXFusionConfigDialogStructurePanel : public QGroupBox
{
    Q_OBJECT

public:
    using Structure = SVXFusionSurfaceStructure<float>;

    explicit SVXFusionConfigDialogStructurePanel(QWidget* parent);

    void clear();
    void appendStructure(Structure& structure);
    // The table's rewrite of the row, then the button follows the selection.
    void updateStructure(Structure& structure);
    std::vector<Structure*> selectedStructures() const;

    SVXFusionStructureTable& table() const { return *table_; }
    QPushButton& errorButton() const { return *errorButton_; }

signals:
    void referenceFlagChanged(SVXFusionSurfaceStructure<float>& structure);
    void resamplingValuesChanged(SVXFusionSurfaceStructure<float>& structure);
    void resamplingErrorChanged(SVXFusionSurfaceStructure<float>& structure);
    void errorButtonClicked();

public slots:
    void selectedStructuresChange();
    void resamplingValuesChange(SVXFusionSurfaceStructure<float>& structure);
    void resamplingErrorChange(SVXFusionSurfaceStructure<float>& structure);

private:
    SVXFusionStructureTable* table_;
    QPushButton* errorButton_;
};

#endif
