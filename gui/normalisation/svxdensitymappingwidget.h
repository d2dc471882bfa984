#ifndef GUI_NORMALISATION_SVXDENSITYMAPPINGWIDGET_H
#define GUI_NORMALISATION_SVXDENSITYMAPPINGWIDGET_H

#include <memory>
#include <vector>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "foundation/lengthunit.h"
#include "foundation/progressproxy.h"
#include "geometry/boundingbox.h"
#include "gui/normalisation/svxdensitymapviewconfig.h"

template <class T>
class BoundingBoxPainterGL;
template <class T>
class PainterGL;
template <class T>
class TriMesh;
template <class T>
class VoxelMatrix;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class RandomGenerator;
class SVXDensityMap;
class SVXDensityMappingConfig;
class SVXDensityMapViewAttributesEditor;
class SVXFusionShapeViewerPainterGL;
class ViewerCanvasGL;

// The "Density maps" tab of the normalisation window: density maps of the point sets
// of the current run, computed, listed with their views, shown in the window's
// canvas, restyled, deleted and saved. The tab owns its maps; the canvas and the
// run's painters are the window's. The estimators report through the tab to its
// monitors.
class SVXDensityMappingWidget : public QWidget, public ProgressProxy
{
    Q_OBJECT

public:
    explicit SVXDensityMappingWidget(QWidget* parent = nullptr);
    ~SVXDensityMappingWidget() override;

    void setCanvas(ViewerCanvasGL& canvas);
    // The run's painters, offered by "New". Every call drops the maps made so far
    // with their views: their settings point to the shapes of the replaced run.
    void setPainters(const std::vector<SVXFusionShapeViewerPainterGL*>& painters);
    const std::vector<SVXFusionShapeViewerPainterGL*>& getPainters() const { return painters_; }
    // The length unit of the run's coordinates: a new map's voxel matrix states its
    // cell widths in it. The metre until set.
    void setLengthUnit(const LengthUnit& unit) { lengthUnit_ = unit; }
    const LengthUnit& getLengthUnit() const { return lengthUnit_; }

    // The settings the next view dialog starts from.
    const SVXDensityMapViewConfig& getViewConfig() const { return viewConfig_; }
    // The outline of the grid while the density mapping dialog is open, else none.
    const BoundingBoxPainterGL<float>* getGridBoxPainter() const { return gridBox_.get(); }

    QTreeWidget& mapList() const { return *maps_; }
    SVXDensityMapViewAttributesEditor& attributesEditor() const { return *attributes_; }
    QPushButton& newButton() const { return *new_; }
    QPushButton& deleteButton() const { return *delete_; }
    QPushButton& infoButton() const { return *info_; }
    QPushButton& viewButton() const { return *view_; }
    QPushButton& saveButton() const { return *save_; }

    // What an entry of the map list stands for: a map (top-level entry) or a view.
    static SVXDensityMap* mapOf(const QTreeWidgetItem& item);
    static PainterGL<float>* viewOf(const QTreeWidgetItem& item);

    // The iso-surface of a map at a level, placed on the map's box: voxel i along an
    // axis of n voxels at m + i w / (n - 1), and at the centre m + w / 2 of an axis
    // of one voxel.
    static std::unique_ptr<TriMesh<float>> buildSurface(const VoxelMatrix<float>& map, const BoundingBox<float>& box,
                                                        float level);

public slots:
    void newButtonClick();
    void deleteButtonClick();
    void infoButtonClick();
    void viewButtonClick();
    void saveButtonClick();
    void mapSelectionChange();
    void viewAttributesChange();
    void boundingBoxChange(BoundingBox<float> box);

private:
    void computeMap(const SVXDensityMappingConfig& config);
    // Builds and lists a view of the map.
    void addView(QTreeWidgetItem& mapEntry, const SVXDensityMapViewConfig& config);
    void saveMap(const SVXDensityMap& map, const QString& fileName);
    // Deletes every map with its views.
    void dropMaps();
    // The top-level entries, in list order.
    std::vector<QTreeWidgetItem*> mapEntries() const;
    void refitCanvas();
    void repaintCanvas();

    QPointer<ViewerCanvasGL> canvas_;
    std::vector<SVXFusionShapeViewerPainterGL*> painters_;
    LengthUnit lengthUnit_;
    QTreeWidget* maps_;
    SVXDensityMapViewAttributesEditor* attributes_;
    QPushButton* new_;
    QPushButton* delete_;
    QPushButton* info_;
    QPushButton* view_;
    QPushButton* save_;
    SVXDensityMapViewConfig viewConfig_;
    std::unique_ptr<BoundingBoxPainterGL<float>> gridBox_;
    // The views' colours, seeded once.
    std::unique_ptr<RandomGenerator> colours_;
};

#endif
