/*
 * Takes a run from the dialog's Run button down a chain of runSpatialAnalysis overloads: check the
 * choices, loop over the slices, pick one boundary and one object item, scale both to calibrated
 * units, and evaluate them against random patterns. One DataSet travels down the chain and reaches
 * the dialog only after the last slice. The plug-in is the progress subject and the dialog its
 * monitor. Each slice processes pending events, so the dialog or the stack can close in the middle
 * of a run; both paths call cancel(), and isCanceled() is tested before the stack is used again.
 */
#include "gui/analysis/svxspatialanalysisplugin.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include "analysis/spatialdescriptorfunctionf.h"
#include "analysis/spatialdescriptorfunctiong.h"
#include "analysis/spatialdescriptorfunctionh.h"
#include "analysis/spatialmodelcompleterandomness.h"
#include "analysis/spatialmodelevaluator.h"
#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/vertices.h"
#include "gui/analysis/svxspatialanalysispluginconfigdialog.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"
#include "gui/shell/svxwarningbox.h"
#include "imaging/pixelcalibration.h"
#include "numerics/dataset.h"
#include "numerics/randomgenerator.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stackslice.h"

namespace {

// The end of a run is told to the monitors however the run ends.
class FinishNotice
{
public:
    explicit FinishNotice(ProgressSubject& subject) : subject_(subject) {}
    // Runs on a normal end, on the early return after a cancel and while an exception unwinds, so
    // the dialog gets its Run button back in each case.
    ~FinishNotice() { subject_.notifyFinished(std::string()); }
    // A copy would report the end twice.
    FinishNotice(const FinishNotice&) = delete;
    FinishNotice& operator=(const FinishNotice&) = delete;

private:
    ProgressSubject& subject_;
};

// Goes through workingDirectory() on each call, so the folder is checked again before each save
// and an unusable one raises.
std::string workingFile(const char* name)
{
    return QFile::encodeName(SVXSpatialAnalysisPlugin::workingDirectory() + QLatin1Char('/') + QLatin1String(name))
        .toStdString();
}

// A new shape of the item in calibrated units, of the class asked for.
template <class S>
std::unique_ptr<S> calibratedShape(const ModelItem& item, const PixelCalibration& calibration, const char* what)
{
    std::unique_ptr<Shape<float>> shape(item.toShape<float>());
    // The cast is tried while shape still owns the object, so the raise below frees it.
    auto* typed = dynamic_cast<S*>(shape.get());
    if (!typed)
        raise<UsageError>("void SVXSpatialAnalysisPlugin::runSpatialAnalysis(const ModelItem&, const ModelItem&, "
                          "DataSet&)",
                          what);
    // Ownership passes from shape to result, with nothing in between that could throw.
    shape.release();
    std::unique_ptr<S> result(typed);
    Vector<float> factors(2);
    // With a pixel width of 0.5 and a height of 0.25, the point (10, 20) becomes (5, 5).
    factors[0] = calibration.getPixelWidth();
    factors[1] = calibration.getPixelHeight();
    result->scale(factors);
    return result;
}

} // namespace

SVXSpatialAnalysisPlugin::SVXSpatialAnalysisPlugin()
    : generator_(std::make_unique<RandomGenerator>()), dialog_(std::make_unique<SVXSpatialAnalysisPluginConfigDialog>())
{
    addMonitor(*dialog_);
    // qOverload<>() picks the slot without arguments among the overloads of the same name.
    connect(dialog_.get(), &SVXSpatialAnalysisPluginConfigDialog::runClicked, this,
            qOverload<>(&SVXSpatialAnalysisPlugin::runSpatialAnalysis));
    // Closing the dialog ends its modality: a run in progress stops at its next slice.
    connect(dialog_.get(), &QDialog::finished, this, [this] { cancel(); });
}

SVXSpatialAnalysisPlugin::~SVXSpatialAnalysisPlugin()
{
    SVXEventServer::detach(*this);
    // The dialog is a member and is destroyed before the ProgressSubject base, so it leaves the
    // monitor list while both still exist.
    removeMonitor(*dialog_);
}

QString SVXSpatialAnalysisPlugin::getPluginName() { return QStringLiteral("Statistical spatial analysis"); }

void SVXSpatialAnalysisPlugin::setStack(SVXStack& stack) { config_.setStack(stack); }

// mediator_ is a QPointer and turns null if the mediator is destroyed, which is why it is tested
// at each slice.
void SVXSpatialAnalysisPlugin::setMediator(SVXRootMediator& mediator) { mediator_ = &mediator; }

void SVXSpatialAnalysisPlugin::runCommand(SVXRootMediator& mediator, SVXStack& stack)
{
    // A local object is enough because run() returns only when the modal dialog has closed.
    SVXSpatialAnalysisPlugin plugin;
    plugin.setMediator(mediator);
    plugin.setStack(stack);
    plugin.run();
}

QString SVXSpatialAnalysisPlugin::workingDirectory()
{
    const char* where = "static QString SVXSpatialAnalysisPlugin::workingDirectory()";
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString path = base + QStringLiteral("/spatial-analysis");
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const std::string file = QFile::encodeName(path).toStdString();
    // An empty base would put the folder directly under the root, so it is refused before anything
    // is created.
    if (base.isEmpty() || !QDir().mkpath(base)) raiseFile<FileWriteError>(where, "Cannot create directory", file);
    const QFileInfo info(path);
    // exists() follows links, so a dangling link counts as missing and the mkdir then fails on it.
    // The rights are passed to mkdir itself, so the folder is not first made with wider ones.
    if (!info.exists() && !QDir(base).mkdir(QStringLiteral("spatial-analysis"), ownerOnly))
        raiseFile<FileWriteError>(where, "Cannot create directory", file);
    // Only a folder of its own, which nobody else can plant links in.
    const QFileInfo made(path);
    // The folder is queried anew because info was read before the mkdir. Links are tested
    // separately since isDir() is also true for a link to a directory. Setting the rights again
    // covers a folder that already existed.
    if (made.isSymLink() || !made.isDir() || !QFile::setPermissions(path, ownerOnly))
        raiseFile<FileWriteError>(where, "Not a private directory", file);
    return path;
}

void SVXSpatialAnalysisPlugin::run()
{
    dialog_->setConfig(config_);
    dialog_->exec();
}

void SVXSpatialAnalysisPlugin::runSpatialAnalysis()
{
    SVXGuard::run(dialog_.get(), [this] {
        // Stored first, because the innermost overload reads the sample count, the density and the
        // enabled functions from config_.
        config_ = dialog_->getConfig();
        // Old results go before the run starts, so a cancelled or failed run leaves the list
        // empty.
        dialog_->clearResults();
        runSpatialAnalysis(config_);
    });
}

void SVXSpatialAnalysisPlugin::runSpatialAnalysis(const SVXSpatialAnalysisPluginConfig& config)
{
    // Returns before notifyStarted, so the monitors hear nothing of a run that cannot begin.
    if (!config.getStack() || !config.getBoundaryModel() || !config.getObjectModel()) {
        SVXWarningBox::show(dialog_.get(), QStringLiteral("Choose a boundary model and an object model."));
        return;
    }
    runSpatialAnalysis(*config.getStack(), *config.getBoundaryModel(), *config.getObjectModel());
}

void SVXSpatialAnalysisPlugin::runSpatialAnalysis(const SVXStack& stack, const Model& boundaryModel,
                                                  const Model& objectModel)
{
    DataSet results;
    reset();
    notifyStarted(std::string());
    // Created after notifyStarted, so that each finish follows a start.
    const FinishNotice finish(*this);
    for (int i = 0; i < stack.getNumSlices(); ++i) {
        runSpatialAnalysis(*stack.getSlice(i), boundaryModel, objectModel, results);
        // Stopped during the slice's event pass: the stack may be gone, the results are dropped.
        if (isCanceled()) return;
        // Counts slices done, including those that gave no row: the first of four reports 1 of 4.
        notifyProgressed(static_cast<unsigned int>(i + 1), static_cast<unsigned int>(stack.getNumSlices()));
    }
    dialog_->setDataSet(results);
}

void SVXSpatialAnalysisPlugin::runSpatialAnalysis(const StackSlice& slice, const Model& boundaryModel,
                                                  const Model& objectModel, DataSet& results)
{
    notifyProgressed("Processing slice: " + slice.getName());
    // The main window only shows the slice.
    if (mediator_) mediator_->setSlice(const_cast<StackSlice&>(slice));
    // Lets the window repaint and Cancel react during the run. A close of the dialog or the stack
    // also arrives here, so the flag is tested before the slice or the models are touched again.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (isCanceled()) return;
    const std::vector<ModelItem*> boundaries = slice.intersection(boundaryModel);
    const std::vector<ModelItem*> objects = slice.intersection(objectModel);
    // A slice needs exactly one item of each model; with two boundary contours, for example, it
    // gets no row, so the results can have fewer rows than the stack has slices.
    if (boundaries.size() != 1 || objects.size() != 1) return;
    // Writing at numRows() appends a row, which must happen before the call below, as that fills
    // row numRows() - 1. With two rows present, the name and the indexes both go to row 2.
    results.setValue<std::string>("Slice", results.numRows(), slice.getName());
    runSpatialAnalysis(*boundaries.front(), *objects.front(), results);
}

void SVXSpatialAnalysisPlugin::runSpatialAnalysis(const ModelItem& boundaryItem, const ModelItem& objectItem,
                                                  DataSet& results)
{
    // The boundary's slice calibrates both shapes, so both items must come from the same slice.
    const PixelCalibration& calibration = boundaryItem.getSlice()->getPixelCalibration();
    const std::unique_ptr<Curve<float>> boundary =
        calibratedShape<Curve<float>>(boundaryItem, calibration, "The boundary item is not a contour");
    const std::unique_ptr<Vertices<float>> objects =
        calibratedShape<Vertices<float>>(objectItem, calibration, "The object item is not a point set");
    // The file names are fixed, so each analysed slice writes to the same files.
    boundary->save(workingFile("boundary.cv"), true);
    objects->save(workingFile("objects.vx"), true);
    runSpatialAnalysis(*boundary, *objects, results);
}

void SVXSpatialAnalysisPlugin::runSpatialAnalysis(const Curve<float>& boundary, const Vertices<float>& objects,
                                                  DataSet& results)
{
    SpatialModelCompleteRandomness<float, float> model;
    model.setBoundary(boundary);
    // One generator serves all slices, so the random sequence runs on from slice to slice.
    model.setRandomGenerator(*generator_);
    model.initialize();
    SpatialDescriptorFunctionF<float> f;
    SpatialDescriptorFunctionG<float> g;
    SpatialDescriptorFunctionH<float> h;

    // The sign of the doubled area depends on the contour's direction, hence fabs. A value of -50
    // gives an area of 25, and a density of 0.5 then gives 12.5, cut to 12 positions.
    const double area = std::fabs(static_cast<double>(boundary.twiceArea(0, 1)) / 2.0);
    const double positions = std::trunc(static_cast<double>(config_.getFFunctionEvaluationDensity()) * area);
    // Written as a negated <= so that NaN is refused too; converting either NaN or a value above
    // INT_MAX to int would be undefined.
    if (!(positions <= static_cast<double>(INT_MAX)))
        raise<SizeError>("void SVXSpatialAnalysisPlugin::runSpatialAnalysis(const Curve<float>&, "
                         "const Vertices<float>&, DataSet&)",
                         "Too many F evaluation positions");
    f.setEvaluationPositions(model.drawSample(static_cast<int>(positions)));
    f.getEvaluationPositions().save(workingFile("eval-pos.vx"), true);

    SpatialModelEvaluator<float, float> evaluator;
    evaluator.setModel(model);
    evaluator.setNumMonteCarloSamples(config_.getNumMonteCarloSamples());
    // The order of these calls fixes the order of the values in indexes.
    if (config_.isFFunctionEnabled()) evaluator.addDescriptor(f);
    if (config_.isGFunctionEnabled()) evaluator.addDescriptor(g);
    if (config_.isHFunctionEnabled()) evaluator.addDescriptor(h);
    std::vector<float> indexes;
    std::vector<int> ranks;
    evaluator.eval(objects, indexes, ranks, nullptr);

    const int row = results.numRows() - 1;
    // The tests below must mirror those that added the descriptors: with F off and G and H on, G
    // takes indexes[0] and H takes indexes[1].
    std::size_t next = 0;
    if (config_.isFFunctionEnabled()) results.setValue<float>("F-SDI", row, indexes[next++]);
    if (config_.isGFunctionEnabled()) results.setValue<float>("G-SDI", row, indexes[next++]);
    if (config_.isHFunctionEnabled()) results.setValue<float>("H-SDI", row, indexes[next++]);
}

void SVXSpatialAnalysisPlugin::stackCloseEvent(SVXStackCloseEvent& event)
{
    // Other stacks may close without touching this analysis.
    if (&event.getStack() != config_.getStack()) return;
    // Nothing of the stack is used any more, and the dialog cannot run on it again.
    cancel();
    config_ = SVXSpatialAnalysisPluginConfig();
    // Setting an empty configuration clears the model boxes, so getConfig can no longer return
    // pointers into the closed stack.
    dialog_->setConfig(config_);
    // Ends the exec() in run() and emits finished, which calls cancel() once more.
    dialog_->reject();
}
