#ifndef GUI_NORMALISATION_SVXFUSIONWINDOWMEDIATOR_H
#define GUI_NORMALISATION_SVXFUSIONWINDOWMEDIATOR_H

#include <cstdint>
#include <string>
#include <vector>

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include "foundation/lengthunit.h"
#include "gui/framework/svxprogressproxy.h"
#include "gui/normalisation/svxfusionconfig.h"
#include "render/viewermediator.h"
#include "stack/modelitemproperties.h"

class QAction;
class QDir;
class QMenu;
class SVXDensityMappingWidget;
class SVXFusion;
class SVXFusionShapeViewerPainterGL;
class SVXFusionWindow;
class SVXFusionWindowShapeTable;
class SVXStatusBar;
class ShapeViewerAttributesEditor;
template <class T>
class Shape;

// The commands of a normalisation window over its 3-D viewer: a run configured in a
// dialog and carried out by a worker in a thread of its own, its shapes shown as
// painters listed in the shape table, their attributes edited in the attribute
// editor, the run's summary and the export of its shapes. States: ready (nothing
// shown), running, displaying. Owns its painters (with their shape painters) and
// the worker; the widgets are the window's.
class SVXFusionWindowMediator : public ViewerMediator
{
    Q_OBJECT

public:
    explicit SVXFusionWindowMediator(SVXFusionWindow& window);
    // Cancels a run in progress and waits for its thread.
    ~SVXFusionWindowMediator() override;

    void setAttributeEditor(ShapeViewerAttributesEditor& editor);
    void setShapeTable(SVXFusionWindowShapeTable& table);
    // The tab's estimators report through the progress relay.
    void setDensityMappingWidget(SVXDensityMappingWidget& widget);
    void setStatusBar(SVXStatusBar& bar);
    // The viewer's start, the canvas given to the density maps tab, then the ready state.
    void initialize() override;
    void populateFusionMenu(QMenu& menu);

    // Copies the settings; they preset the next run's dialog.
    void setFusionConfig(const SVXFusionConfig<float>& config);
    const SVXFusionConfig<float>& getFusionConfig() const { return config_; }

    void setStatusReady();
    void setStatusRunning();
    void setStatusDisplaying();

    // Per set and slot of the worker's shape sets, the item properties of the model of
    // that name in the set's stack; empty properties where there is none.
    static std::vector<std::vector<ModelItemProperties>> itemPropertiesOf(const SVXFusion& worker);
    // The painters of the non-empty shapes of the worker's sets, with the properties
    // given per set and slot, then of its mean meshes; the table sorted and fitted, the
    // canvas refitted; the density maps in the unit of the shapes' coordinates.
    void showShapes(const SVXFusion& worker, const std::vector<std::vector<ModelItemProperties>>& properties,
                    const LengthUnit& unit);
    // One painter for the shape, coloured by the properties or the flag table.
    void addShape(const Shape<float>& shape, const std::string& stackName, const ModelItemProperties& itemProperties);

    const std::vector<SVXFusionShapeViewerPainterGL*>& getPainters() const { return painters_; }
    SVXFusion* getFusion() const { return worker_; }
    // The thread of the run, until it has ended and been released.
    QThread* runThread() const { return thread_; }
    SVXProgressProxy& progressRelay() { return progressRelay_; }
    // The runs started by every normalisation window so far.
    static std::int32_t numFusions() { return numFusions_; }

    QAction& fusionAction() const { return *fusionAction_; }
    QAction& summaryAction() const { return *summaryAction_; }
    QAction& newWindowAction() const { return *newWindowAction_; }
    QAction& closeWindowAction() const { return *closeWindowAction_; }
    QAction& exportAction() const { return *exportAction_; }

public slots:
    void newWindow();
    void newFusion();
    void clearFusion();
    void fusionComplete();
    void fusionSummary();
    void exportResults();
    void exportResults(QDir& directory);
    // answer is the last choice of the overwrite question, read and updated.
    void exportPainterShape(SVXFusionShapeViewerPainterGL& painter, QDir& directory, int& answer);
    void processSelectionChange();
    void processAttributesChange();
    // Cancels a run in progress and waits for its thread to end.
    void stopRun();

private slots:
    // Shows the error of a run that ended without completing, then the ready state.
    void fusionFailed(const QString& message);

private:
    void createFusionActions();
    // The shape table, canvas and pose panel; "Normalization..."; "Summary" and "Export results...".
    void showState(bool panels, bool fusion, bool results);
    SVXFusionWindow& window() const;
    // The worker deleted once its thread has ended.
    void releaseRun();
    void deletePainters();
    void startThread();

    ShapeViewerAttributesEditor* attributeEditor_;
    SVXFusionWindowShapeTable* shapeTable_;
    std::vector<SVXFusionShapeViewerPainterGL*> painters_;
    SVXDensityMappingWidget* densityMappingWidget_;
    SVXStatusBar* statusBar_;
    QAction* fusionAction_;
    QAction* summaryAction_;
    QAction* newWindowAction_;
    QAction* closeWindowAction_;
    QAction* exportAction_;
    SVXFusionConfig<float> config_;
    SVXFusion* worker_;
    SVXProgressProxy progressRelay_;
    QPointer<QThread> thread_;
    // Per set and slot, taken when the sets are built, as the first stack's length unit:
    // the stacks are not read again, so that they may close while the run goes on.
    std::vector<std::vector<ModelItemProperties>> itemProperties_;
    LengthUnit lengthUnit_;
    bool running_;
    // The editor shows the empty set, left so by processSelectionChange.
    bool editorCleared_;
    // Files an export could not write.
    QStringList notWritten_;

    static std::int32_t numFusions_;
};

#endif
