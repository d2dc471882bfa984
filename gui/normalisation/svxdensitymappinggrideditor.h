#ifndef GUI_NORMALISATION_SVXDENSITYMAPPINGGRIDEDITOR_H
#define GUI_NORMALISATION_SVXDENSITYMAPPINGGRIDEDITOR_H

#include <QtWidgets/QWidget>

#include "geometry/boundingbox.h"
#include "geometry/grid.h"

class QDoubleSpinBox;
class QLabel;

// The grid of a density map: cells of the chosen width covering the smallest box
// that holds the mapped points, the box widened evenly on both sides of each axis
// to a whole number of cells.
class SVXDensityMappingGridEditor : public QWidget
{
    Q_OBJECT

public:
    explicit SVXDensityMappingGridEditor(QWidget* parent = nullptr);
    ~SVXDensityMappingGridEditor() override;

    float getResolution() const;
    // Sets the field, which recomputes the grid.
    void setResolution(float resolution);
    const BoundingBox<float>& getMinimumBoundingBox() const { return minimumBox_; }
    void setMinimumBoundingBox(const BoundingBox<float>& box);
    const Grid<float>& getGrid() const { return grid_; }
    // The field takes the grid's cell width along x (10 for a grid that is not
    // valid), then the grid replaces the editor's; no box is signalled.
    void setGrid(const Grid<float>& grid);

    QDoubleSpinBox& resolutionBox() const { return *resolution_; }
    QLabel& gridSizeLabel() const { return *gridSize_; }
    QLabel& boundingBoxLabel() const { return *boundingBox_; }
    QLabel& correctedLabel() const { return *corrected_; }

signals:
    void boundingBoxChanged(BoundingBox<float> box);
    // After every replacement of the grid, signalled or not.
    void gridChanged();

public slots:
    void updateGrid();
    void updateGridDisplay();

private:
    QDoubleSpinBox* resolution_;
    QLabel* gridSize_;
    QLabel* boundingBox_;
    QLabel* corrected_;
    BoundingBox<float> minimumBox_;
    Grid<float> grid_;
};

#endif
