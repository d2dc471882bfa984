#ifndef GUI_NORMALISATION_SVXFUSIONWINDOW_H
#define GUI_NORMALISATION_SVXFUSIONWINDOW_H

#include <QtWidgets/QWidget>

#include "gui/normalisation/svxfusionconfig.h"

class QAction;
class QCloseEvent;
class QMenu;
class QMenuBar;
class QMoveEvent;
class QResizeEvent;
class QTabWidget;
class QVBoxLayout;
class SVXFusionWindowMediator;
class SVXFusionWindowShapeTable;
class SVXStatusBar;
class ShapeViewerAttributesEditor;
class SVXDensityMappingWidget;
class ViewerCanvasGL;
class ViewerPosePanel;

// The top-level "Normalization" window: a 3-D view of a normalisation run's shapes
// beside its pose panel, a "Shapes" tab with the shape table and the attribute
// editor, a "Density maps" tab, menus and a status bar. Builds and lays out the
// parts; its mediator runs the commands. Deleted when closed; closed during a run,
// it cancels the run, hides, and is deleted once the run's thread has ended.
class SVXFusionWindow : public QWidget
{
    Q_OBJECT

public:
    SVXFusionWindow();
    ~SVXFusionWindow() override;

    void setFusionConfig(const SVXFusionConfig<float>& config);

    SVXFusionWindowMediator& mediator() const { return *mediator_; }
    SVXFusionWindowShapeTable& shapeTable() const { return *shapeTable_; }
    ShapeViewerAttributesEditor& attributeEditor() const { return *attributeEditor_; }
    ViewerPosePanel& posePanel() const { return *posePanel_; }
    ViewerCanvasGL& canvas() const { return *canvas_; }
    SVXDensityMappingWidget& densityMappingWidget() const { return *densityMappingWidget_; }
    SVXStatusBar& statusBar() const { return *statusBar_; }
    QMenuBar& menuBar() const { return *menuBar_; }
    QMenu& fusionMenu() const { return *fusionMenu_; }
    QMenu& poseMenu() const { return *poseMenu_; }
    QMenu& viewMenu() const { return *viewMenu_; }
    QTabWidget& tabWidget() const { return *tabs_; }
    // The layout of the "Density maps" tab.
    QVBoxLayout& densityMapsLayout() const { return *densityMapsLayout_; }

public slots:
    void togglePosePanelView();
    void toggleShapeTableView();
    void toggleAttributeEditorView();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ShapeViewerAttributesEditor* attributeEditor_;
    SVXFusionWindowShapeTable* shapeTable_;
    ViewerPosePanel* posePanel_;
    ViewerCanvasGL* canvas_;
    SVXDensityMappingWidget* densityMappingWidget_;
    SVXStatusBar* statusBar_;
    QMenuBar* menuBar_;
    QMenu* fusionMenu_;
    QMenu* poseMenu_;
    QMenu* viewMenu_;
    QTabWidget* tabs_;
    QVBoxLayout* densityMapsLayout_;
    SVXFusionWindowMediator* mediator_;
};

#endif
