#include "gui/normalisation/svxfusion.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <set>

#include <QtCore/QMutexLocker>
#include <QtCore/QStringList>

#include "foundation/exception.h"
#include "foundation/progresschain.h"
#include "foundation/progressproxy.h"
#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "geometry/vertexstack.h"
#include "gui/framework/svxstack.h"
#include "imaging/pixelcalibration.h"
#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlavector.h"
#include "registration/globalshapesetgroupregistration.h"
#include "registration/principalaxesorientation.h"
#include "registration/principalaxesshaperegistration.h"
#include "registration/shapesetgroupregistration.h"
#include "registration/targetshapesetgroupregistration.h"
#include "registration/targetshapesetgroupwarping.h"
#include "stack/model.h"
#include "stack/modelproperties.h"
#include "stack/stackreconstruction.h"
#include "stack/stackslice.h"

namespace {

QString number(float value)
{
    return QString::number(static_cast<double>(value), 'g', 6);
}

// Names from stacks and users inserted into the rich-text log.
QString escaped(const std::string& name)
{
    return QString::fromStdString(name).toHtmlEscaped();
}

CurveStack<float>& asCurveStack(Shape<float>& shape)
{
    auto* stack = dynamic_cast<CurveStack<float>*>(&shape);
    if (!stack) {
        TypeError e;
        e.setWhere("void SVXFusion::buildShapeSets()");
        e.setWhat("Non CurveStack shape passed as function argument");
        throw e;
    }
    return *stack;
}

// Deletes a set under construction, shapes included, unless released.
struct SetHolder {
    ~SetHolder()
    {
        if (set) {
            set->clear();
            delete set;
        }
    }
    ShapeSet<float>* set = nullptr;
};

// The largest pixel side of a stack's slices: the step its outlines are drawn on.
double pixelOf(const Stack& stack)
{
    double side = 0;
    for (int k = 0; k < stack.getNumSlices(); ++k) {
        const PixelCalibration& calibration = stack.getSlice(k)->getPixelCalibration();
        side = std::max({side, static_cast<double>(calibration.getPixelWidth()),
                         static_cast<double>(calibration.getPixelHeight())});
    }
    return side;
}

// The summary's lines on what the orientation of a stack's principal axes could tell.
QString orientationNotes(const std::string& set, const std::string& firstSet,
                         const PrincipalAxesOrientation<float>::Decision& decision)
{
    const QString name = escaped(set);
    const QString firstName = escaped(firstSet);
    if (decision.mirror)
        return "<i>" + name + "</i> looks like a mirror image of <i>" + firstName +
               "</i>: slices in reverse order or images flipped?<br >";
    QString notes;
    if (!decision.alternatives.empty()) {
        QStringList turns;
        for (const PrincipalAxesOrientation<float>::Choice& c : decision.alternatives) {
            const QString turn = QString::number(std::lround(c.turn));
            if (!turns.contains(turn)) turns << turn;
        }
        // "90 or 180", "45, 90 or 180"
        QString listed = turns.takeLast();
        if (!turns.isEmpty()) listed = turns.join(QStringLiteral(", ")) + " or " + listed;
        notes += "Alignment of <i>" + name + "</i> is a guess: its reference structures fit as well turned by " +
                 listed + " degrees; the turn nearest <i>" + firstName + "</i> was kept<br >";
    }
    if (decision.reflectionAlike)
        notes += "<i>" + name + "</i> may be a mirror image of <i>" + firstName +
                 "</i> (slices in reverse order or images flipped), which the alignment cannot tell: its reference "
                 "structures fit as well mirrored<br >";
    return notes;
}

} // namespace

SVXFusion::SVXFusion() : meanShapeSet_(nullptr), shapeSetsBuilt_(false) {}

SVXFusion::~SVXFusion()
{
    clear();
}

std::vector<std::string> SVXFusion::listAllStructureNames() const
{
    std::set<std::string> names;
    for (const SVXStack* stack : config_.getStacks())
        for (int m = 0; m < stack->getNumModels(); ++m) names.insert(stack->getModel(m)->getName());
    return {names.begin(), names.end()};
}

void SVXFusion::buildShapeSets()
{
    releaseShapeSets();
    const std::vector<std::string> names = listAllStructureNames();
    StackReconstruction<float> reconstruction;
    const std::vector<SVXStack*>& stacks = config_.getStacks();
    notifyProgressed("Initializing shape sets...");
    notifyProgressed(0u, static_cast<unsigned int>(stacks.size()));
    for (const SVXStack* stack : stacks) {
        SetHolder holder;
        holder.set = new ShapeSet<float>;
        ShapeSet<float>& set = *holder.set;
        set.setName(stack->getName());
        reconstruction.setStack(*stack);
        for (const std::string& name : names) {
            const int index = stack->findModel(name);
            if (index < 0) {
                set.addShape(nullptr, false);
                continue;
            }
            const Model& model = *stack->getModel(index);
            std::unique_ptr<Shape<float>> shape(reconstruction.apply(model));
            const SVXFusionSurfaceStructure<float>* structure = nullptr;
            for (const SVXFusionSurfaceStructure<float>& s : config_.getStructures())
                if (s.getName() == model.getName()) {
                    structure = &s;
                    break;
                }
            const ModelProperties& properties = model.getProperties();
            if (structure) {
                std::unique_ptr<QuadMesh<float>> mesh(new QuadMesh<float>(asCurveStack(*shape).resample(
                    structure->getResamplingHeight(), structure->getResamplingWidth())));
                if (properties.hasBeginCapFlag() && properties.getBeginCapFlag()) mesh->buildBeginCap();
                if (properties.hasEndCapFlag() && properties.getEndCapFlag()) mesh->buildEndCap();
                mesh->extendToCaps();
                mesh->detach();
                mesh->setName(model.getName());
                set.addShape(mesh.get(), structure->isReference());
                mesh.release();
            } else if (properties.getGeometry() == Polypoint) {
                std::unique_ptr<VertexStack<float>> points(
                    new VertexStack<float>(dynamic_cast<const VertexStack<float>&>(*shape)));
                points->setName(model.getName());
                set.addShape(points.get(), false);
                points.release();
            } else {
                const CurveStack<float>& curves = asCurveStack(*shape);
                std::unique_ptr<QuadMesh<float>> mesh(new QuadMesh<float>(
                    curves.resample(static_cast<int>(properties.getQuadMeshHeight()),
                                    static_cast<int>(properties.getQuadMeshWidth()))));
                mesh->setName(model.getName());
                mesh->buildCaps();
                set.addShape(mesh.get(), false);
                mesh.release();
            }
        }
        core_.addShapeSet(&set);
        shapeSets_.push_back(&set);
        holder.set = nullptr;
        group_.addShapeSet(set);
    }
    shapeSetsBuilt_ = true;
}

void SVXFusion::initLog()
{
    log_ = "<b>Spatial normalization summary</b><br >";
    log_ += "Name: <i>" + config_.getName().toHtmlEscaped() + "</i><br >";
    log_ += "<br ><b>Stacks</b><br >";
    for (const SVXStack* stack : config_.getStacks()) log_ += "<i>" + escaped(stack->getName()) + "</i><br >";
    log_ += "Total " + QString::number(config_.getStacks().size()) + " stacks<br >";
    log_ += "<br ><b>Reference structures</b><br >";
    int references = 0;
    for (const SVXFusionSurfaceStructure<float>& s : config_.getStructures()) {
        if (!s.isReference()) continue;
        ++references;
        log_ += "<i>" + escaped(s.getName()) + "</i> - Resampling: " + QString::number(s.getResamplingHeight()) +
                " x " + QString::number(s.getResamplingWidth()) + "<br >";
    }
    if (references > 0)
        log_ += "Total " + QString::number(references) + " references<br >";
    else
        log_ += "None (N/A)<br >";
}

void SVXFusion::matchSurfaces(bool referencesOnly)
{
    const int n = group_.getNumShapeSets();
    if (n < 2) return;
    if (referencesOnly) {
        const ShapeSet<float> first = group_[0].referenceShapeSet();
        for (int i = 1; i < n; ++i) {
            ShapeSet<float> references = group_[i].referenceShapeSet();
            references.matchSurfaces(first);
        }
    } else {
        for (int i = 1; i < n; ++i) group_[i].matchSurfaces(group_[0]);
    }
}

QString SVXFusion::errorText() const
{
    const Vector<float> errors = ShapeSetGroupRegistration<float>::errorType1(group_);
    return number(errors.mean()) + " " + number(errors.sem(errors.getSize() > 1));
}

void SVXFusion::alignment(ProgressMonitor&)
{
    notifyProgressed("Aligning shapes...");
    const int n = group_.getNumShapeSets();
    matchSurfaces(true);
    log_ += "<br ><b>Alignment</b><br >";
    log_ += "Method: principal axes alignement<br ><br >";
    log_ += "Error before alignment: " + errorText() + "<br >";
    QString notes;
    SquareMatrix<float> first;
    std::unique_ptr<PrincipalAxesOrientation<float>> orientation;
    for (int i = 0; i < n; ++i) {
        PrincipalAxesShapeRegistration<float> axes;
        axes.fit(group_[i].referenceShapeSet());
        if (i > 0 && first.getSize() > 0 && axes.getRotationMatrix().getSize() == first.getSize()) {
            // The orientation nearest the first set's of those its reference structures fit.
            // Outlines rounded to pixels of side p are offset by up to half a pixel along
            // each axis, p / sqrt(12) root mean square.
            const std::vector<SVXStack*>& stacks = config_.getStacks();
            const auto pixel = [&stacks](int k) {
                const auto at = static_cast<std::size_t>(k);
                return at < stacks.size() ? pixelOf(*stacks[at]) : 0.0;
            };
            orientation->setDigitisation(pixel(0) / std::sqrt(12.0), pixel(i) / std::sqrt(12.0));
            orientation->fit(group_[i], axes);
            orientation->apply(group_[i]);
            notes += orientationNotes(group_[i].getName(), group_[0].getName(), orientation->getDecision());
            continue;
        }
        axes.apply(group_[i]);
        if (i == 0) {
            first = axes.getRotationMatrix();
            orientation = std::make_unique<PrincipalAxesOrientation<float>>(group_[0], first);
        }
    }
    matchSurfaces(true);
    log_ += "Error after alignment: " + errorText() + "<br >";
    log_ += notes;
}

void SVXFusion::registration(ProgressMonitor& monitor)
{
    notifyProgressed("Registering shapes...");
    log_ += "<br ><b>Rigid registration</b><br >";
    std::vector<float> means, errors;
    switch (config_.getStrategy().getRegistrationAlgorithm()) {
    case SVXFusionGlobalRegistration: {
        GlobalShapeSetGroupRegistration<float> global;
        global.addMonitor(monitor);
        global.setCancelSource(this);
        global.apply(group_);
        if (global.wasCanceled()) return;
        global.getDynamics(means, errors);
        log_ += "Method: joint registration/averaging global registration<br >";
        const QString passes = QString::number(static_cast<long long>(means.size()) - 1);
        if (global.reachedPassLimit())
            log_ += "Convergence not reached: stopped at the bound of " + passes + " iterations<br ><br >";
        else
            log_ += "Convergence reached at iteration " + passes + "<br ><br >";
        for (std::size_t i = 0; i < means.size(); ++i)
            log_ += "Registration error at step " + QString::number(i) + ": " + number(means[i]) + " " +
                    number(errors[i]) + "<br >";
        break;
    }
    case SVXFusionTemplateRegistration: {
        const QString& name = config_.getStrategy().getReferenceStack();
        const std::string target = name.toStdString();
        const ShapeSet<float>* templateSet = nullptr;
        for (int i = 0; i < group_.getNumShapeSets() && !templateSet; ++i)
            if (group_[i].getName() == target) templateSet = &group_[i];
        if (!templateSet) {
            UsageError e;
            e.setWhere("void SVXFusion::registration(ProgressMonitor&)");
            e.setWhat("No stack named " + target + " is normalized");
            throw e;
        }
        TargetShapeSetGroupRegistration<float> pairwise;
        pairwise.addMonitor(monitor);
        pairwise.setCancelSource(this);
        pairwise.setTargetShapeSet(*templateSet);
        pairwise.apply(group_);
        if (pairwise.wasCanceled()) return;
        pairwise.getDynamics(means, errors);
        log_ += "Method: registration of each stack on a template<br >";
        log_ += "Template stack: <i>" + name.toHtmlEscaped() + "</i><br ><br >";
        log_ += "Error before registration " + number(means.at(0)) + " " + number(errors.at(0)) + "<br >";
        log_ += "Error after registration  " + number(means.at(1)) + " " + number(errors.at(1)) + "<br >";
        break;
    }
    default:
        break;
    }
}

void SVXFusion::averaging()
{
    notifyProgressed("Averaging shapes...");
    matchSurfaces(false);
    releaseMeanShapeSet();
    meanShapeSet_ = new ShapeSet<float>(ShapeSet<float>::computeMean(shapeSets_));
}

void SVXFusion::warping(ProgressMonitor& monitor)
{
    log_ += "<br ><b>Warping</b><br >";
    notifyProgressed("Warping shapes...");
    const SVXFusionStrategy& strategy = config_.getStrategy();
    switch (strategy.getWarpingModel()) {
    case SVXFusionPolynomialWarping: {
        const QString before = errorText();
        TargetShapeSetGroupWarping<float> warp;
        warp.addMonitor(monitor);
        warp.setTargetShapeSet(*meanShapeSet_);
        warp.apply(group_, static_cast<int>(strategy.getPolynomialDegree()));
        const int evaluations = warp.numEvaluations();
        const int jacobianErrors = warp.numJacobianErrors();
        // Without an evaluated vertex there is no error to count.
        const float percentage =
            evaluations == 0 ? 0.0f : static_cast<float>(jacobianErrors * 100.0 / evaluations);
        log_ += "Method: polynomial deformations of degree " + QString::number(strategy.getPolynomialDegree()) +
                "<br >" + "Evaluations: " + QString::number(evaluations) + "<br>" +
                "Jacobian errors: " + QString::number(jacobianErrors) + "<br>" +
                "Percentage error: " + number(percentage) + "<br><br>" + "Error before warping: " + before +
                "<br >";
        log_ += "Error after warping: " + errorText() + "<br >";
        break;
    }
    case SVXFusionThinPlateSplineWarping: {
        const QString before = errorText();
        core_.tpsWarping(meanShapeSet_->referenceShapeSet());
        log_ += "Method: thin-plate spline deformations<br ><br >";
        log_ += "Error before warping: " + before + "<br >";
        log_ += "Error after warping: " + errorText() + "<br >";
        break;
    }
    default:
        break;
    }
}

void SVXFusion::run()
{
    try {
        const SVXFusionStrategy& strategy = config_.getStrategy();
        ProgressProxy alignmentProxy, registrationProxy, warpingProxy;
        ProgressChain chain;
        if (strategy.isAlignment()) chain.addSubject(alignmentProxy);
        if (strategy.isRegistration()) chain.addSubject(registrationProxy);
        if (strategy.isWarping()) chain.addSubject(warpingProxy);
        chain.addMonitor(static_cast<ProgressMonitor&>(*this));

        if (!shapeSetsBuilt_) {
            initLog();
            buildShapeSets();
        }
        if (!isCanceled() && strategy.isAlignment()) alignment(alignmentProxy);
        if (!isCanceled() && strategy.isRegistration()) registration(registrationProxy);
        if (!isCanceled()) averaging();
        if (!isCanceled() && strategy.isWarping()) warping(warpingProxy);
        if (isCanceled()) {
            clear();
            return;
        }
        SVXProgressProxy::notifyFinished("Normalization completed");
    } catch (const Exception& e) {
        emit failed(QString::fromStdString(e.getWhere() + "\n" + e.getWhat()));
        return;
    } catch (const std::exception& e) {
        emit failed(QString::fromStdString(e.what()));
        return;
    }
    emit completed();
}

void SVXFusion::cancel()
{
    QMutexLocker locker(&mutex_);
    // The flags only: the subject reporting to the worker belongs to the run's thread.
    ProgressSubject::cancel();
    core_.cancel();
}

void SVXFusion::notifyFinished(const std::string&) {}

void SVXFusion::releaseMeanShapeSet()
{
    if (!meanShapeSet_) return;
    meanShapeSet_->clear();
    delete meanShapeSet_;
    meanShapeSet_ = nullptr;
}

void SVXFusion::releaseShapeSets()
{
    releaseMeanShapeSet();
    for (ShapeSet<float>* set : shapeSets_) {
        group_.removeShapeSet(*set);
        core_.removeShapeSet(set);
        set->clear();
        delete set;
    }
    shapeSets_.clear();
    shapeSetsBuilt_ = false;
}

void SVXFusion::clear()
{
    releaseShapeSets();
    log_.clear();
}
