#ifndef GUI_NORMALISATION_SVXFUSION_H
#define GUI_NORMALISATION_SVXFUSION_H

#include <set>
#include <string>
#include <vector>

#include <QtCore/QMutex>
#include <QtCore/QString>

#include "analysis/fusion.h"
#include "geometry/shapeset.h"
#include "geometry/shapesetgroup.h"
#include "gui/framework/svxprogressproxy.h"
#include "gui/normalisation/svxfusionconfig.h"

class ProgressMonitor;
template <class T>
class StackReconstruction;

// One normalisation run: the configured stacks' models become one shape set per
// stack (one slot per structure name, in the same order in every set), which the
// optional steps align by principal axes, register rigidly, average into a mean set
// and warp; an HTML log summarises what was done. Progress leaves through the relay's
// signals. Owns its sets, their shapes and the mean set; the group and the core
// share them. run() is meant for a thread of its own; everything else, and the
// reading of the configured stacks (initLog, buildShapeSets), for the graphical
// thread. Once the sets are built the run reads no stack: a stack may close meanwhile.
class SVXFusion : public SVXProgressProxy
{
    Q_OBJECT

public:
    SVXFusion();
    ~SVXFusion() override;

    void setConfig(const SVXFusionConfig<float>& config) { config_ = config; }
    const SVXFusionConfig<float>& getConfig() const { return config_; }
    const std::vector<ShapeSet<float>*>& getShapeSets() const { return shapeSets_; }
    // Null before averaging.
    ShapeSet<float>* getMeanShapeSet() const { return meanShapeSet_; }
    std::vector<float> getDistances() const { return core_.getDistances(); }
    const QString& getLog() const { return log_; }

    // The names of all models of all configured stacks, in ascending byte order,
    // each once.
    std::vector<std::string> listAllStructureNames() const;
    // Reads the configured stacks, in place of any sets built before. An error leaves
    // the sets completed before it.
    void buildShapeSets();
    void initLog();

    // The optional steps; the monitor receives the step's own progress. The alignment
    // turns every later set into the orientation of its principal axes, nearest the
    // first set's, that its reference structures fit (PrincipalAxesOrientation), and
    // logs where its orientation could not be told.
    void alignment(ProgressMonitor& monitor);
    void registration(ProgressMonitor& monitor);
    void warping(ProgressMonitor& monitor);

    // Deletes the sets, their shapes and the mean set, and empties the log.
    void clear();

public slots:
    // The whole run. Builds the log and the sets unless they are built already. An
    // error ends it with failed() in place of completed(); a cancelled run clears
    // everything and emits neither.
    void run();
    // Raises the worker's and the core's cancel flags, read between the steps.
    void cancel() override;
    // Swallows the finishing of the steps; only the run's end is passed on.
    void notifyFinished(const std::string& message = std::string()) override;

signals:
    void completed();
    // The error's where and what texts.
    void failed(QString message);

private:
    // Re-origins the closed quad meshes of every set but the first onto the first
    // set's: among the reference shapes only, or among all shapes.
    void matchSurfaces(bool referencesOnly);
    // The error vector of the group's sets, and its mean and standard error as a log
    // text "m s".
    Vector<float> errors() const;
    static QString errorText(const Vector<float>& errors);
    // The log lines saying that a step made the sets' reference structures agree less:
    // when the mean error after it exceeds the one before by more than the noise, and,
    // with three sets or more, for each set whose error with every other set does.
    QString agreedLess(const QString& step, const Vector<float>& before, const Vector<float>& after) const;
    // An error grows only by more than AgreementNoise times the root mean square radius
    // of the first set's reference structures.
    static constexpr double AgreementNoise = 0.01;
    // The reference structures whose sections suit SurfacePairing in every stack.
    std::set<std::string> pairedStructures(StackReconstruction<float>& reconstruction) const;
    // Re-places the vertices of the reference meshes of every set but the first to
    // pair with the first set's by where they lie on the structure.
    void pairSurfaces();
    // The log lines naming each stack but the first and reference structure whose
    // paired vertices lie farther from the first stack's, once scaled onto them, than
    // the surfaces do, beyond what sections and pixels allow: the warp fits the pairs
    // and moves the points inside with them.
    QString slidingNotes() const;
    void averaging();
    // The sets and the mean set deleted, shapes included; the group and the core
    // keep none of them.
    void releaseShapeSets();
    void releaseMeanShapeSet();

    SVXFusionConfig<float> config_;
    std::vector<ShapeSet<float>*> shapeSets_;
    // Per set, the largest pixel side of its stack's slices.
    std::vector<double> pixelSides_;
    // Per set, the section spacing of its first reference structure (0 without one).
    std::vector<double> spacings_;
    ShapeSet<float>* meanShapeSet_;
    ShapeSetGroup<float> group_;
    Fusion<float> core_;
    QString log_;
    QMutex mutex_;
    bool shapeSetsBuilt_;
};

#endif
