#ifndef GUI_NORMALISATION_SVXDENSITYMAPPINGDIALOG_H
#define GUI_NORMALISATION_SVXDENSITYMAPPINGDIALOG_H

#include <vector>

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include "geometry/boundingbox.h"
#include "gui/normalisation/svxdensitymappingconfig.h"

class QLineEdit;
class QPushButton;
class SVXDensityMappingConfigEditor;
class SVXFusionShapeViewerPainterGL;
class SVXFusionWindowShapeTable;

// "Density mapping": the point sets to map and the closed surfaces that limit the
// map, chosen among the shapes of a normalisation run, with the map's name, method
// and grid. The grid's box is signalled as it changes. Its position and size persist.
class SVXDensityMappingDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SVXDensityMappingDialog(QWidget* parent = nullptr);
    ~SVXDensityMappingDialog() override;

    // Point sets go into the points table, closed quad meshes into the mask table.
    void setPainters(const std::vector<SVXFusionShapeViewerPainterGL*>& painters);
    void addExistingConfig(const SVXDensityMappingConfig& config);
    SVXDensityMappingConfig config() const;

    SVXFusionWindowShapeTable& pointsTable() const { return *points_; }
    SVXFusionWindowShapeTable& maskTable() const { return *masks_; }
    QLineEdit& nameField() const { return *name_; }
    SVXDensityMappingConfigEditor& configEditor() const { return *editor_; }
    QPushButton& okButton() const { return *ok_; }
    QPushButton& cancelButton() const { return *cancel_; }

signals:
    void boundingBoxChanged(BoundingBox<float> box);

public slots:
    void shapeSelectionChange();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // "OK" needs a selected point set and a grid with a cell on every axis.
    void updateOKButton();

    SVXFusionWindowShapeTable* points_;
    SVXFusionWindowShapeTable* masks_;
    QLineEdit* name_;
    // The names of the maps that exist, which the proposed name avoids.
    QSet<QString> existingNames_;
    SVXDensityMappingConfigEditor* editor_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

#endif
