#ifndef GUI_ANALYSIS_SVXSPATIALANALYSISPLUGIN_H
#define GUI_ANALYSIS_SVXSPATIALANALYSISPLUGIN_H

#include <memory>

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include "foundation/progresssubject.h"
#include "gui/analysis/svxspatialanalysispluginconfig.h"
#include "gui/framework/svxeventclient.h"
#include "gui/framework/svxstackplugininterface.h"
#include "gui/shell/svxrootmediator.h"

class DataSet;
class Model;
class ModelItem;
class RandomGenerator;
class StackSlice;
class SVXSpatialAnalysisPluginConfigDialog;
template <class T>
class Curve;
template <class T>
class Vertices;

// Tests, slice by slice, the points of an object model against complete spatial
// randomness inside the one contour of a boundary model, with the F, G and H
// distance functions the user enables, and lists one index per function and slice.
// Runs inside its modal dialog; Cancel, or the close of the analysed stack, stops a
// run after the event pass of its current slice, without results.
class SVXSpatialAnalysisPlugin : public QObject,
                                 public SVXStackPluginInterface,
                                 public ProgressSubject,
                                 private SVXEventClient
{
    Q_OBJECT
    Q_INTERFACES(SVXStackPluginInterface)

public:
    SVXSpatialAnalysisPlugin();
    ~SVXSpatialAnalysisPlugin() override;

    QString getPluginName() override;
    void setStack(SVXStack& stack) override;
    void setMediator(SVXRootMediator& mediator) override;

    // The main window's command: a plug-in for the stack, run, then destroyed.
    static void runCommand(SVXRootMediator& mediator, SVXStack& stack);
    // The folder of the working files, made owner-only.
    static QString workingDirectory();

    void runSpatialAnalysis(const SVXSpatialAnalysisPluginConfig& config);
    void runSpatialAnalysis(const SVXStack& stack, const Model& boundaryModel, const Model& objectModel);
    void runSpatialAnalysis(const StackSlice& slice, const Model& boundaryModel, const Model& objectModel,
                            DataSet& results);
    void runSpatialAnalysis(const ModelItem& boundaryItem, const ModelItem& objectItem, DataSet& results);
    void runSpatialAnalysis(const Curve<float>& boundary, const Vertices<float>& objects, DataSet& results);

    const SVXSpatialAnalysisPluginConfig& getConfig() const { return config_; }
    SVXSpatialAnalysisPluginConfigDialog& dialog() const { return *dialog_; }

public slots:
    // Shows the dialog on the settings; returns when it is closed.
    void run() override;

private slots:
    // Run: the dialog's settings become the plug-in's, the results are emptied and
    // the stack is analysed.
    void runSpatialAnalysis();

private:
    void stackCloseEvent(SVXStackCloseEvent& event) override;

    SVXSpatialAnalysisPluginConfig config_;
    std::unique_ptr<RandomGenerator> generator_;
    QPointer<SVXRootMediator> mediator_;
    std::unique_ptr<SVXSpatialAnalysisPluginConfigDialog> dialog_;
};

#endif
