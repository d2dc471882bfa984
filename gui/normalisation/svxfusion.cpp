/*
 * Brings the stacks of a configuration into one frame and averages them. run builds one ShapeSet
 * per stack, then aligns, registers, averages and warps the sets as the strategy asks, writing a
 * rich-text log on the way. The same sets are held by shapeSets_, group_ and core_ and are changed
 * in place, so a step starts from the result of the one before. shapeSets_, pixelSides_ and
 * spacings_ run in parallel, one entry per stack in the order of group_. A run ends in completed,
 * in failed, or, when cancelled, in neither with sets and log cleared.
 */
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
#include "geometry/vertices.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxstack.h"
#include "gui/normalisation/svxfusionorientationnotes.h"
#include "imaging/pixelcalibration.h"
#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlavector.h"
#include "registration/globalshapesetgroupregistration.h"
#include "registration/principalaxesorientation.h"
#include "registration/principalaxesshaperegistration.h"
#include "registration/shapesetgroupregistration.h"
#include "registration/surfacepairing.h"
#include "registration/targetshapesetgroupregistration.h"
#include "registration/targetshapesetgroupwarping.h"
#include "stack/model.h"
#include "stack/modelproperties.h"
#include "stack/stackreconstruction.h"
#include "stack/stackslice.h"

namespace {

// Six significant digits: 1234.5678 is written as 1234.57.
QString number(float value)
{
    return QString::number(static_cast<double>(value), 'g', 6);
}

// Names from stacks and users inserted into the rich-text log.
QString escaped(const std::string& name)
{
    return QString::fromStdString(name).toHtmlEscaped();
}

// Root mean square distance of a shape's vertices from their centroid.
double spread(const Shape<float>& shape)
{
    if (shape.getSize() == 0) return 0.0;
    Vector<float> centroid;
    // Dividing the trace by the vertex count treats the matrix as a sum over the vertices, not a
    // mean: two vertices 2 apart give 1 + 1 = 2, and sqrt(2 / 2) = 1.
    const SquareMatrix<float> scatter = shape.inertia(centroid);
    double trace = 0;
    for (int a = 0; a < scatter.getSize(); ++a) trace += scatter[a][a];
    return std::sqrt(trace / shape.getSize());
}

// Root mean square distance of the vertices of a set's reference shapes from their centroid.
double referenceRadius(const ShapeSet<float>& set)
{
    // All reference shapes are pooled about one centroid, so the distances between structures
    // count as well as their own extent.
    return spread(set.referenceShapeSet().asVertexStack());
}

// The depths (coordinate 2) of a structure's outer sections.
SurfacePairing<float>::Ends sectionsRange(const CurveStack<float>& outlines)
{
    SurfacePairing<float>::Ends range;
    // The first vertex sets both ends; comparing with the initial values instead could bring in a
    // depth that no vertex has.
    bool any = false;
    for (int k = 0; k < outlines.getHeight(); ++k)
        for (int j = 0; j < outlines[k].getNumVertices(); ++j) {
            const double z = static_cast<double>(outlines[k].vertex(j)[2]);
            range.low = any ? std::min(range.low, z) : z;
            range.high = any ? std::max(range.high, z) : z;
            any = true;
        }
    return range;
}

// The mean distance between the depths (coordinate 2) of a structure's outer sections.
double sectionSpacing(const CurveStack<float>& outlines)
{
    const SurfacePairing<float>::Ends range = sectionsRange(outlines);
    // n sections have n - 1 gaps: 4 sections from depth 0 to 12 lie 4 apart. A single section has
    // no gap and gives 0.
    return outlines.getHeight() > 1 ? (range.high - range.low) / (outlines.getHeight() - 1) : 0.0;
}

// The mean error of each pair of sets, from an error vector of n sets (pairs (i, j),
// i < j, in order, each with one value per reference structure), indexed [i][j].
std::vector<std::vector<double>> pairErrors(const Vector<float>& errors, int n)
{
    // Three sets make 3 pairs, so 6 errors mean 2 reference structures: pair (0, 1) averages
    // errors 0 and 1, pair (0, 2) errors 2 and 3, pair (1, 2) errors 4 and 5.
    const int count = n * (n - 1) / 2;
    // Errors that do not divide evenly among the pairs cannot be attributed, and the result is
    // empty. The first test also keeps the remainder from dividing by zero. The vector itself must
    // not be empty, which agreedLess sees to.
    if (count == 0 || errors.getSize() % static_cast<unsigned int>(count) != 0) return {};
    std::vector<std::vector<double>> pairs(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    const int r = static_cast<int>(errors.getSize()) / count;
    // Runs on across the pairs instead of restarting, so the loops must keep the order of the
    // error vector.
    int k = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            double sum = 0;
            for (int m = 0; m < r; ++m, ++k) sum += errors[k];
            // Stored both ways, so that row i holds all the pairs of set i; the diagonal stays 0.
            pairs[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = sum / r;
            pairs[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = sum / r;
        }
    return pairs;
}

// The result refers to the argument itself and lives no longer than it. A shape of another type
// throws, under the name of buildShapeSets, the caller.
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

// Refuses outlines of a model that the resampling cannot take, naming the model and its stack.
void checkResampled(const CurveStack<float>& outlines, const Model& model, const Stack& stack)
{
    // Null stands for no problem; the loop condition stops at the first one found, which is the
    // one reported.
    const char* problem = outlines.getHeight() == 0 ? " has no contour to resample" : nullptr;
    for (int k = 0; k < outlines.getHeight() && !problem; ++k)
        if (outlines[k].getSize() == 0) problem = " has a contour without points";
    if (problem)
        raise<UsageError>("void SVXFusion::buildShapeSets()",
                          "Model " + model.getName() + " of stack " + stack.getName() + problem);
}

// Deletes a set under construction, shapes included, unless released.
struct SetHolder {
    // The pointer is set to null to release the set; otherwise clear disposes of the shapes before
    // the set itself goes.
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
    // A stack without slices keeps 0, which adds nothing to the limit in slidingNotes.
    double side = 0;
    for (int k = 0; k < stack.getNumSlices(); ++k) {
        const PixelCalibration& calibration = stack.getSlice(k)->getPixelCalibration();
        side = std::max({side, static_cast<double>(calibration.getPixelWidth()),
                         static_cast<double>(calibration.getPixelHeight())});
    }
    return side;
}

} // namespace

SVXFusion::SVXFusion() : meanShapeSet_(nullptr), shapeSetsBuilt_(false) {}

SVXFusion::~SVXFusion()
{
    // The sets are held by raw pointers, so they have to be taken out of group_ and core_ and
    // deleted while both members still exist.
    clear();
}

std::vector<std::string> SVXFusion::listAllStructureNames() const
{
    // Gives each name once, in sorted order. buildShapeSets walks this one list for every stack,
    // which is what makes shape k the same structure in all sets.
    std::set<std::string> names;
    for (const SVXStack* stack : config_.getStacks())
        for (int m = 0; m < stack->getNumModels(); ++m) names.insert(stack->getModel(m)->getName());
    return {names.begin(), names.end()};
}

std::set<std::string> SVXFusion::pairedStructures(StackReconstruction<float>& reconstruction) const
{
    std::set<std::string> paired;
    for (const SVXFusionSurfaceStructure<float>& s : config_.getStructures()) {
        if (!s.isReference()) continue;
        // Decided per structure for the whole run: one stack with unsuitable outlines rules the
        // name out everywhere, so that all stacks resample the structure in the same way.
        bool suits = true;
        for (const SVXStack* stack : config_.getStacks()) {
            const int index = stack->findModel(s.getName());
            // A stack that lacks the structure does not count against it.
            if (index < 0) continue;
            reconstruction.setStack(*stack);
            std::unique_ptr<Shape<float>> shape(reconstruction.apply(*stack->getModel(index)));
            const auto* outlines = dynamic_cast<const CurveStack<float>*>(shape.get());
            // A shape that is no curve stack is merely unsuitable here; buildShapeSets raises the
            // error for it.
            suits = outlines && SurfacePairing<float>::suits(*outlines);
            if (!suits) break;
        }
        if (suits) paired.insert(s.getName());
    }
    return paired;
}

void SVXFusion::buildShapeSets()
{
    // A build that threw leaves the sets it had finished behind; they go before new ones are made.
    releaseShapeSets();
    const std::vector<std::string> names = listAllStructureNames();
    StackReconstruction<float> reconstruction;
    const std::vector<SVXStack*>& stacks = config_.getStacks();
    notifyProgressed("Initializing shape sets...");
    notifyProgressed(0u, static_cast<unsigned int>(stacks.size()));
    const std::set<std::string> paired = pairedStructures(reconstruction);
    for (const SVXStack* stack : stacks) {
        // Until the release further down, an exception deletes the half-built set.
        SetHolder holder;
        holder.set = new ShapeSet<float>;
        ShapeSet<float>& set = *holder.set;
        set.setName(stack->getName());
        reconstruction.setStack(*stack);
        double spacing = 0;
        for (const std::string& name : names) {
            const int index = stack->findModel(name);
            if (index < 0) {
                // The empty place keeps the indices of the following structures equal in all sets;
                // pairSurfaces and slidingNotes compare sets index by index.
                set.addShape(nullptr, false);
                continue;
            }
            const Model& model = *stack->getModel(index);
            std::unique_ptr<Shape<float>> shape(reconstruction.apply(model));
            if (const auto* outlines = dynamic_cast<const CurveStack<float>*>(shape.get()))
                checkResampled(*outlines, model, *stack);
            // Configured structures take their mesh size from the configuration and may be
            // references. The others are added as non-references, with points copied and outlines
            // resampled to the size in the model's own properties.
            const SVXFusionSurfaceStructure<float>* structure = nullptr;
            for (const SVXFusionSurfaceStructure<float>& s : config_.getStructures())
                if (s.getName() == model.getName()) {
                    structure = &s;
                    break;
                }
            const ModelProperties& properties = model.getProperties();
            if (structure) {
                CurveStack<float>& outlines = asCurveStack(*shape);
                const int height = structure->getResamplingHeight(), width = structure->getResamplingWidth();
                // The first reference structure that gives a spacing other than 0 stands for the
                // whole stack; slidingNotes derives its limit from it.
                if (structure->isReference() && spacing == 0 && outlines.getHeight() > 1)
                    spacing = sectionSpacing(outlines);
                // Levels at equal steps of depth from the first section to the last.
                std::unique_ptr<QuadMesh<float>> mesh(new QuadMesh<float>(
                    paired.count(model.getName()) > 0 && height >= 2 && width >= 3
                        ? SurfacePairing<float>::resample(outlines, sectionsRange(outlines), 0.0, height, width)
                        : outlines.resample(height, width)));
                // A cap is built only where the model has the flag and it is set, unlike the
                // unconfigured models below, for which buildCaps is called regardless.
                if (properties.hasBeginCapFlag() && properties.getBeginCapFlag()) mesh->buildBeginCap();
                if (properties.hasEndCapFlag() && properties.getEndCapFlag()) mesh->buildEndCap();
                mesh->extendToCaps();
                mesh->detach();
                mesh->setName(model.getName());
                set.addShape(mesh.get(), structure->isReference());
                // Given up only after addShape has returned, so a throw there still frees the
                // mesh; from here on the set owns it.
                mesh.release();
            } else if (properties.getGeometry() == Polypoint) {
                // The set needs a shape of its own, since the reconstructed one is freed at the
                // end of this pass. A polypoint model whose shape is no VertexStack throws
                // std::bad_cast, which run reports as a failure.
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
        pixelSides_.push_back(pixelOf(*stack));
        spacings_.push_back(spacing);
        // shapeSets_ now owns the set, and releaseShapeSets deletes it; the holder would otherwise
        // delete it a second time.
        holder.set = nullptr;
        group_.addShapeSet(set);
    }
    // Set last, so that after a build that threw the next run builds anew.
    shapeSetsBuilt_ = true;
}

void SVXFusion::initLog()
{
    // Assigned, not appended: this drops the text of earlier runs.
    log_ = "<b>Spatial normalization summary</b><br >";
    log_ += "Name: <i>" + config_.getName().toHtmlEscaped() + "</i><br >";
    log_ += "<br ><b>Stacks</b><br >";
    for (const SVXStack* stack : config_.getStacks()) log_ += "<i>" + escaped(stack->getName()) + "</i><br >";
    log_ += "Total " + QString::number(config_.getStacks().size()) + " stacks<br >";
    // A structure is the first model of its name in each stack; later twins are named
    // as the model lists tell them apart.
    for (const SVXStack* stack : config_.getStacks()) {
        QStringList names;
        for (int m = 0; m < stack->getNumModels(); ++m) names << QString::fromStdString(stack->getModel(m)->getName());
        const QStringList shown = SVXModelListWidget::distinctNames(names);
        // indexOf finds the first place of a name, so an entry with a smaller index than its own
        // is a twin: of A, B, A the last is reported, as 0 < 2.
        for (int m = 0; m < names.size(); ++m)
            if (names.indexOf(names[m]) < m)
                log_ += "<i>" + shown[m].toHtmlEscaped() + "</i> of <i>" + escaped(stack->getName()) +
                        "</i> is left out: only the first of the stack's models named <i>" +
                        names[m].toHtmlEscaped() + "</i> is normalized<br >";
    }
    log_ += "<br ><b>Reference structures</b><br >";
    // Counted in the loop because the configuration's list also holds structures that are not
    // references.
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
    // Set 0 is the model for the others in both branches. The rigid steps need just the
    // references; averaging asks for all structures.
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

Vector<float> SVXFusion::errors() const
{
    // Measured on the group as it stands, so a step has to take its first errors before it moves
    // anything. The values are laid out as pairErrors reads them.
    return ShapeSetGroupRegistration<float>::errorType1(group_);
}

QString SVXFusion::errorText(const Vector<float>& errors)
{
    return number(errors.mean()) + " " + number(errors.sem(errors.getSize() > 1));
}

QString SVXFusion::agreedLess(const QString& step, const Vector<float>& before, const Vector<float>& after) const
{
    const int n = group_.getNumShapeSets();
    // Vectors of different length were not measured alike and are not compared; empty ones have no
    // mean.
    if (n < 2 || before.getSize() == 0 || before.getSize() != after.getSize()) return {};
    // Smaller changes are not reported. Scaling by the size of the first set makes the test
    // independent of the length unit.
    const double noise = AgreementNoise * referenceRadius(group_[0]);
    QString lines;
    if (after.mean() > before.mean() + noise)
        lines += step + " made the reference structures agree less: error " + number(after.mean()) + " after it, " +
                 number(before.mean()) + " before<br >";
    // With two stacks the one pair tells no stack from the other.
    if (n < 3) return lines;
    const std::vector<std::vector<double>> was = pairErrors(before, n), is = pairErrors(after, n);
    // Registration without alignment passes vectors of one value, which do not divide among three
    // or more pairs; the overall line is then all there is.
    if (was.empty()) return lines;
    for (int i = 0; i < n; ++i) {
        bool less = true;
        double sumWas = 0, sumIs = 0;
        for (int j = 0; j < n; ++j) {
            if (j == i) continue;
            const double a = was[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            const double b = is[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            // One pair that did not worsen beyond the noise clears stack i. If only C of A, B and
            // C was displaced, AC and BC worsen but AB does not, so C alone is named.
            less = less && b > a + noise;
            sumWas += a;
            sumIs += b;
        }
        if (less)
            lines += step + " made <i>" + escaped(group_[i].getName()) +
                     "</i> agree less with every other stack: error " + number(static_cast<float>(sumIs / (n - 1))) +
                     " after it, " + number(static_cast<float>(sumWas / (n - 1))) + " before<br >";
    }
    return lines;
}

void SVXFusion::alignment(ProgressMonitor&)
{
    notifyProgressed("Aligning shapes...");
    const int n = group_.getNumShapeSets();
    // Matched here and again after the sets have turned, so that both errors are taken on matched
    // surfaces.
    matchSurfaces(true);
    log_ += "<br ><b>Alignment</b><br >";
    log_ += "Method: principal axes alignement<br ><br >";
    const Vector<float> before = errors();
    log_ += "Error before alignment: " + errorText(before) + "<br >";
    // Collected apart, so that the notes follow the error lines in the log.
    QString notes;
    SquareMatrix<float> first;
    std::unique_ptr<PrincipalAxesOrientation<float>> orientation;
    for (int i = 0; i < n; ++i) {
        PrincipalAxesShapeRegistration<float> axes;
        axes.fit(group_[i].referenceShapeSet());
        // Set 0 takes its plain principal axes and becomes the model for the rest. first and
        // orientation are filled together, so a non-empty first means that orientation is there to
        // use. A set whose rotation has another size falls through to its plain axes.
        if (i > 0 && first.getSize() > 0 && axes.getRotationMatrix().getSize() == first.getSize()) {
            // The orientation nearest the first set's of those its reference structures fit.
            // Outlines rounded to pixels of side p are offset by up to half a pixel along
            // each axis, p / sqrt(12) root mean square.
            const auto pixel = [this](int k) {
                const auto at = static_cast<std::size_t>(k);
                // A set without a recorded pixel side counts as not rounded at all.
                return at < pixelSides_.size() ? pixelSides_[at] : 0.0;
            };
            // Pixels of side 0.6 give 0.6 / 3.464 = 0.173.
            orientation->setDigitisation(pixel(0) / std::sqrt(12.0), pixel(i) / std::sqrt(12.0));
            orientation->fit(group_[i], axes);
            orientation->apply(group_[i]);
            notes += SVXFusionOrientationNotes::lines(group_[i].getName(), group_[0].getName(),
                                                     orientation->getDecision(), group_[i]);
            continue;
        }
        axes.apply(group_[i]);
        if (i == 0) {
            first = axes.getRotationMatrix();
            // Built after apply, from set 0 as already turned: the later sets are compared with
            // where it lies now.
            orientation = std::make_unique<PrincipalAxesOrientation<float>>(group_[0], first);
        }
    }
    matchSurfaces(true);
    const Vector<float> after = errors();
    log_ += "Error after alignment: " + errorText(after) + "<br >";
    log_ += agreedLess(QStringLiteral("Alignment"), before, after);
    log_ += notes;
}

void SVXFusion::registration(ProgressMonitor& monitor)
{
    notifyProgressed("Registering shapes...");
    log_ += "<br ><b>Rigid registration</b><br >";
    // Paired before the first error is taken, so that the errors before and after rest on the same
    // pairing.
    pairSurfaces();
    // After the alignment the references are known to give an error; without it the
    // registration's own checks come first.
    const Vector<float> before = config_.getStrategy().isAlignment() ? errors() : Vector<float>();
    std::vector<float> means, deviations;
    switch (config_.getStrategy().getRegistrationAlgorithm()) {
    case SVXFusionGlobalRegistration: {
        GlobalShapeSetGroupRegistration<float> global;
        global.addMonitor(monitor);
        global.setCancelSource(this);
        global.apply(group_);
        // Leaves the log unfinished, which does no harm: run finds the cancel flag next and clears
        // the log with the sets.
        if (global.wasCanceled()) return;
        global.getDynamics(means, deviations);
        log_ += "Method: joint registration/averaging global registration<br >";
        // means also holds the error at step 0, so 5 values are 4 iterations. The signed type lets
        // an empty vector give -1 instead of wrapping round.
        const QString passes = QString::number(static_cast<long long>(means.size()) - 1);
        if (global.reachedPassLimit())
            log_ += "Convergence not reached: stopped at the bound of " + passes + " iterations<br ><br >";
        else
            log_ += "Convergence reached at iteration " + passes + "<br ><br >";
        for (std::size_t i = 0; i < means.size(); ++i)
            log_ += "Registration error at step " + QString::number(i) + ": " + number(means[i]) + " " +
                    number(deviations[i]) + "<br >";
        break;
    }
    case SVXFusionTemplateRegistration: {
        const QString& name = config_.getStrategy().getReferenceStack();
        const std::string target = name.toStdString();
        const ShapeSet<float>* templateSet = nullptr;
        // The search ends at the first set of that name; finding none is an error, as there would
        // be nothing to register on.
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
        pairwise.getDynamics(means, deviations);
        log_ += "Method: registration of each stack on a template<br >";
        log_ += "Template stack: <i>" + name.toHtmlEscaped() + "</i><br ><br >";
        // at throws if the registration returned no values, and run turns that into a failure
        // message.
        log_ += "Error before registration " + number(means.at(0)) + " " + number(deviations.at(0)) + "<br >";
        log_ += "Error after registration  " + number(means.at(1)) + " " + number(deviations.at(1)) + "<br >";
        break;
    }
    default:
        return;
    }
    // Full error vectors let agreedLess judge stack by stack; the other branch has just the first
    // and last mean to compare.
    if (before.getSize() > 0) {
        log_ += agreedLess(QStringLiteral("Registration"), before, errors());
    } else if (means.size() > 1) {
        Vector<float> first(1), last(1);
        first[0] = means.front();
        last[0] = means.back();
        log_ += agreedLess(QStringLiteral("Registration"), first, last);
    }
}

void SVXFusion::pairSurfaces()
{
    const int n = group_.getNumShapeSets();
    for (int i = 1; i < n; ++i)
        for (int k = 0; k < group_[0].getSize() && k < group_[i].getSize(); ++k) {
            // Index k is the same structure in both sets, and only a reference in both is paired.
            if (!group_[0].isReference(k) || !group_[i].isReference(k)) continue;
            const auto* target = dynamic_cast<const QuadMesh<float>*>(group_[0][k]);
            auto* moving = dynamic_cast<QuadMesh<float>*>(group_[i][k]);
            // A structure missing from a stack is null here and fails the cast. Open meshes keep
            // their vertices as they are.
            if (target && moving && !target->isOpen() && !moving->isOpen())
                SurfacePairing<float>::pair(*moving, *target);
        }
}

QString SVXFusion::slidingNotes() const
{
    QString lines;
    const int n = group_.getNumShapeSets();
    // The limit below needs a pixel side and a spacing for each set; without them no notes are
    // given.
    if (n < 2 || pixelSides_.size() != static_cast<std::size_t>(n) || spacings_.size() != static_cast<std::size_t>(n))
        return lines;
    const ShapeSet<float>& first = group_[0];
    for (int i = 1; i < n; ++i) {
        const ShapeSet<float>& set = group_[i];
        const auto at = static_cast<std::size_t>(i);
        // Pairs that lie apart by half a section or by the pixels' rounding (p / sqrt(3)
        // root mean square between two copies of one surface) sit where sections and
        // pixels let them.
        const double pixel = std::max(pixelSides_[0], pixelSides_[at]);
        // Sections 4 apart and pixels of 0.6 give 4 / 2 + 0.6 / 1.732 = 2.35; pairs that slide by
        // less are not mentioned.
        const double limit = std::max(spacings_[0], spacings_[at]) / 2 + pixel / std::sqrt(3.0);
        for (int k = 0; k < set.getSize() && k < first.getSize(); ++k) {
            if (!set.isReference(k) || !first.isReference(k)) continue;
            const auto* mesh = dynamic_cast<const QuadMesh<float>*>(set[k]);
            const auto* target = dynamic_cast<const QuadMesh<float>*>(first[k]);
            if (!mesh || !target) continue;
            // Pairs that a scaling along the first stack's axes brings together the warp
            // brings without bending; what is left slides.
            const SurfacePairing<float>::Distances d = SurfacePairing<float>::distances(*mesh, *target, true);
            // The pair distance is taken as the long side of a right triangle, with the gap
            // between the surfaces and the slide along them as the others: pairs 5 apart on
            // surfaces 3 apart slide by 4. The bound at 0 keeps a surface distance above the pair
            // distance from giving the root of a negative number.
            const double slide = std::sqrt(std::max(0.0, d.pairs * d.pairs - d.surfaces * d.surfaces));
            if (!(slide > limit)) continue;
            const QString name = escaped(set.getName());
            lines += "Paired vertices of <i>" + escaped(set[k]->getName()) + "</i> in <i>" + name + "</i> lie " +
                     number(static_cast<float>(d.pairs)) + " apart where the surfaces lie " +
                     number(static_cast<float>(d.surfaces)) + " apart: the pairs slide along the surfaces, so warping "
                     "may move the points of <i>" + name + "</i> by about " + number(static_cast<float>(slide)) + "<br >";
        }
    }
    return lines;
}

void SVXFusion::averaging()
{
    notifyProgressed("Averaging shapes...");
    // Both calls change the sets that computeMean reads, so they have to come first. The pairing
    // is repeated here because a run without registration has not done it.
    pairSurfaces();
    matchSurfaces(false);
    // Sets kept from an earlier run may still have their mean, which is replaced.
    releaseMeanShapeSet();
    meanShapeSet_ = new ShapeSet<float>(ShapeSet<float>::computeMean(shapeSets_));
}

void SVXFusion::warping(ProgressMonitor& monitor)
{
    // Needs the mean shape set, so averaging must have run before.
    log_ += "<br ><b>Warping</b><br >";
    notifyProgressed("Warping shapes...");
    const SVXFusionStrategy& strategy = config_.getStrategy();
    // Taken before the warp moves the vertices it compares, though logged after the errors.
    const QString sliding = slidingNotes();
    switch (strategy.getWarpingModel()) {
    case SVXFusionPolynomialWarping: {
        const Vector<float> before = errors();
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
                "Percentage error: " + number(percentage) + "<br><br>" + "Error before warping: " + errorText(before) +
                "<br >";
        const Vector<float> after = errors();
        log_ += "Error after warping: " + errorText(after) + "<br >";
        log_ += agreedLess(QStringLiteral("Warping"), before, after);
        log_ += sliding;
        break;
    }
    case SVXFusionThinPlateSplineWarping: {
        const Vector<float> before = errors();
        // core_ holds the same sets as group_, so errors() below sees the warped shapes.
        core_.tpsWarping(meanShapeSet_->referenceShapeSet());
        log_ += "Method: thin-plate spline deformations<br ><br >";
        log_ += "Error before warping: " + errorText(before) + "<br >";
        const Vector<float> after = errors();
        log_ += "Error after warping: " + errorText(after) + "<br >";
        log_ += agreedLess(QStringLiteral("Warping"), before, after);
        log_ += sliding;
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
        // One link per step that will run, in the order of the steps, so that the progress shown
        // does not wait for steps left out.
        if (strategy.isAlignment()) chain.addSubject(alignmentProxy);
        if (strategy.isRegistration()) chain.addSubject(registrationProxy);
        if (strategy.isWarping()) chain.addSubject(warpingProxy);
        chain.addMonitor(static_cast<ProgressMonitor&>(*this));

        // Sets still held from an earlier run are used as that run left them, already moved, and
        // the log is continued. clear makes the next run start from the stacks again.
        if (!shapeSetsBuilt_) {
            initLog();
            buildShapeSets();
        }
        if (!isCanceled() && strategy.isAlignment()) alignment(alignmentProxy);
        if (!isCanceled() && strategy.isRegistration()) registration(registrationProxy);
        // Not optional like its neighbours: the warp takes the mean as its target.
        if (!isCanceled()) averaging();
        if (!isCanceled() && strategy.isWarping()) warping(warpingProxy);
        // A cancelled step may have moved some of the sets and not others, so none are kept, and
        // neither signal is emitted.
        if (isCanceled()) {
            clear();
            return;
        }
        // Named with its class because the override in this class does nothing.
        SVXProgressProxy::notifyFinished("Normalization completed");
    } catch (const Exception& e) {
        // Handled ahead of std::exception, since this type also tells where the error arose.
        emit failed(QString::fromStdString(e.getWhere() + "\n" + e.getWhat()));
        return;
    } catch (const std::exception& e) {
        emit failed(QString::fromStdString(e.what()));
        return;
    }
    // Reached only if nothing was thrown or cancelled, so completed does not follow failed.
    emit completed();
}

void SVXFusion::cancel()
{
    QMutexLocker locker(&mutex_);
    // The flags only: the subject reporting to the worker belongs to the run's thread.
    ProgressSubject::cancel();
    // Told directly: the registrations get this object as their cancel source, core_ does not.
    core_.cancel();
}

// Drops finish reports that arrive through this method, so that the end of a single step is not
// passed on as the end of the run.
void SVXFusion::notifyFinished(const std::string&) {}

void SVXFusion::releaseMeanShapeSet()
{
    // Makes repeated calls harmless, together with the reset to null at the end.
    if (!meanShapeSet_) return;
    meanShapeSet_->clear();
    delete meanShapeSet_;
    meanShapeSet_ = nullptr;
}

void SVXFusion::releaseShapeSets()
{
    releaseMeanShapeSet();
    for (ShapeSet<float>* set : shapeSets_) {
        // Taken out of both holders before it is deleted, so that neither keeps a pointer to a
        // freed set.
        group_.removeShapeSet(*set);
        core_.removeShapeSet(set);
        set->clear();
        delete set;
    }
    // The parallel vectors are emptied together, as their entries belong to the same stacks.
    shapeSets_.clear();
    pixelSides_.clear();
    spacings_.clear();
    shapeSetsBuilt_ = false;
}

void SVXFusion::clear()
{
    releaseShapeSets();
    // The log is cleared here and not in releaseShapeSets, because buildShapeSets calls that after
    // initLog has already begun the new log.
    log_.clear();
}
