#include "gui/normalisation/svxfusion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <set>
#include <thread>

#include <QtCore/QMutexLocker>
#include <QtCore/QStringList>

#include "foundation/exception.h"
#include "foundation/progresschain.h"
#include "foundation/progressproxy.h"
#include "foundation/sharework.h"
#include "geometry/constvertexiterator.h"
#include "geometry/curvestack.h"
#include "geometry/kdtree.h"
#include "geometry/quadmesh.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxstack.h"
#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlavector.h"
#include "registration/globalshapesetgroupregistration.h"
#include "registration/leastsquaresrigidshaperegistration.h"
#include "registration/principalaxesshaperegistration.h"
#include "registration/shapesetgroupregistration.h"
#include "registration/targetshapesetgroupregistration.h"
#include "registration/targetshapesetgroupwarping.h"
#include "stack/model.h"
#include "stack/modelproperties.h"
#include "stack/stackreconstruction.h"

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

// Root mean square distance of a shape's vertices from their centroid.
double spread(const Shape<float>& shape)
{
    if (shape.getSize() == 0) return 0.0;
    Vector<float> centroid;
    const SquareMatrix<float> scatter = shape.inertia(centroid);
    double trace = 0;
    for (int a = 0; a < scatter.getSize(); ++a) trace += scatter[a][a];
    return std::sqrt(trace / shape.getSize());
}

// Root mean square distance of the vertices of a set's reference shapes from their centroid.
double referenceRadius(const ShapeSet<float>& set)
{
    return spread(set.referenceShapeSet().asVertexStack());
}

// The size of the outermost outlines of a structure, in shares of its largest one.
double outerShare(const CurveStack<float>& outlines)
{
    double largest = 0;
    for (int k = 0; k < outlines.getHeight(); ++k) largest = std::max(largest, spread(outlines[k]));
    if (largest <= 0) return 0.0;
    return (spread(outlines.getFirstCurve()) + spread(outlines.getLastCurve())) / (2 * largest);
}

// The mean error of each pair of sets, from an error vector of n sets (pairs (i, j),
// i < j, in order, each with one value per reference structure), indexed [i][j].
std::vector<std::vector<double>> pairErrors(const Vector<float>& errors, int n)
{
    std::vector<std::vector<double>> pairs(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    const int count = n * (n - 1) / 2;
    if (count == 0 || errors.getSize() % static_cast<unsigned int>(count) != 0) return {};
    const int r = static_cast<int>(errors.getSize()) / count;
    int k = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            double sum = 0;
            for (int m = 0; m < r; ++m, ++k) sum += errors[k];
            pairs[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = sum / r;
            pairs[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = sum / r;
        }
    return pairs;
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

// The vertices of a shape and of its attached shapes, as a point list of its own.
std::unique_ptr<Vertices<float>> ownPoints(const Shape<float>& shape)
{
    std::vector<const Vector<float>*> found;
    for (ConstVertexIterator<float> it(shape); it.current(); it++) found.push_back(it.current());
    VertexStack<float> attached;
    if (shape.hasExtensions()) {
        attached = shape.getExtensions().asVertexStack();
        for (ConstVertexIterator<float> it(attached); it.current(); it++) found.push_back(it.current());
    }
    const int space = found.empty() ? 0 : found.front()->getSize();
    const int n = static_cast<int>(found.size());
    auto points = std::make_unique<Vertices<float>>(space, 0, n, n);
    for (const Vector<float>* p : found) points->append(*p);
    return points;
}

// Sum of the squared distances from every vertex of the list to the nearest vertex of the tree.
double squaredDistances(const Vertices<float>& points, const KDTree<float>& tree)
{
    double sum = 0;
    for (int k = 0; k < points.getNumVertices(); ++k) {
        const Vector<float>& p = points[k];
        const Vector<float>& q = tree.nearestVertex(p);
        for (int a = 0; a < p.getSize(); ++a) {
            const double d = static_cast<double>(p[a]) - static_cast<double>(q[a]);
            sum += d * d;
        }
    }
    return sum;
}

// Centroid and root mean square distance from it of the vertices of point lists.
void spreadOf(const std::vector<Vertices<float>*>& lists, int space, std::vector<double>& centre,
              double& radius)
{
    centre.assign(static_cast<std::size_t>(space), 0.0);
    long long n = 0;
    for (const Vertices<float>* points : lists)
        for (int k = 0; k < points->getNumVertices(); ++k, ++n)
            for (int a = 0; a < space; ++a) centre[static_cast<std::size_t>(a)] += (*points)[k][a];
    for (double& c : centre) c /= static_cast<double>(std::max(1LL, n));
    double sum = 0;
    for (const Vertices<float>* points : lists)
        for (int k = 0; k < points->getNumVertices(); ++k)
            for (int a = 0; a < space; ++a) {
                const double d = (*points)[k][a] - centre[static_cast<std::size_t>(a)];
                sum += d * d;
            }
    radius = std::sqrt(sum / static_cast<double>(std::max(1LL, n)));
}

// How well the reference shapes of a set, moved by a candidate alignment, fit those of
// the first set: brought to the same size (sections shrink), then registered rigidly
// onto them. The registration pairs each vertex with the nearest vertex of the same
// structure, whatever the order of levels and points (which a mirror or a half turn
// reverses); the error is the root mean square distance between each surface's vertices
// and the nearest vertices of the other.
class ReferenceFit
{
public:
    static constexpr int Iterations = 20;
    // Candidates are ranked after RankingSteps steps; those whose pairs are then more than
    // Contenders times as far apart as the best of their kind (rotation or reflection)
    // take no more steps and count as not fitting.
    static constexpr int RankingSteps = 4;
    static constexpr double Contenders = 2.0;
    // The most vertices of a structure paired in a step; the error takes them all.
    static constexpr int StepPoints = 256;

    explicit ReferenceFit(const ShapeSet<float>& first)
    {
        std::vector<Vertices<float>*> lists;
        for (int j = 0; j < first.getSize(); ++j) {
            if (!first.isReference(j) || !first[j]) continue;
            Target target;
            target.slot = j;
            target.points = ownPoints(*first[j]);
            if (target.points->getNumVertices() == 0) continue;
            space_ = target.points->vertex(0).getSize();
            target.tree = std::make_unique<KDTree<float>>();
            target.tree->setShape(*target.points);
            target.tree->build();
            lists.push_back(target.points.get());
            targets_.push_back(std::move(target));
        }
        spreadOf(lists, space_, centre_, radius_);
    }

    // Root mean square distance of the first set's reference vertices from their centroid.
    double radius() const { return radius_; }

    // A candidate alignment being fitted: the set's reference vertices as moved so far.
    struct Candidate {
        std::vector<std::unique_ptr<Vertices<float>>> moving;
        // The partners of the last step, by address in the targets' servers: once a step
        // pairs every vertex as the last did, the fit would not move them again.
        std::vector<const Vector<float>*> paired;
        int steps = 0;
        bool settled = false;
        // Root mean square distance of the last step's pairs; infinite before the first.
        double stepError = std::numeric_limits<double>::infinity();
    };

    // The set's reference shapes moved by p -> R p + t and brought to the first set's
    // size; without vertices when they have no structure in common with the first set.
    Candidate start(const ShapeSet<float>& set, const SquareMatrix<float>& R, const Vector<float>& t) const
    {
        Candidate c;
        c.moving.resize(targets_.size());
        std::vector<Vertices<float>*> lists;
        for (std::size_t s = 0; s < targets_.size(); ++s) {
            const int j = targets_[s].slot;
            if (j >= set.getSize() || !set.isReference(j) || !set[j]) continue;
            c.moving[s] = ownPoints(*set[j]);
            Vertices<float>& points = *c.moving[s];
            if (points.getNumVertices() == 0 || points.vertex(0).getSize() != space_ || R.getSize() != space_) {
                c.moving[s].reset();
                continue;
            }
            for (int k = 0; k < points.getNumVertices(); ++k) points[k] = R * points[k] + t;
            lists.push_back(&points);
        }
        if (lists.empty()) {
            c.settled = true;
            return c;
        }
        std::vector<double> centre;
        double radius = 0;
        spreadOf(lists, space_, centre, radius);
        const double scale = radius > 0 ? radius_ / radius : 1.0;
        for (Vertices<float>* list : lists) {
            Vertices<float>& points = *list;
            for (int k = 0; k < points.getNumVertices(); ++k)
                for (int a = 0; a < space_; ++a) {
                    const auto i = static_cast<std::size_t>(a);
                    points[k][a] = static_cast<float>(centre_[i] + scale * (points[k][a] - centre[i]));
                }
        }
        return c;
    }

    // Rigid steps of the candidate until it has taken the given number or settled.
    void step(Candidate& c, int until) const
    {
        std::vector<const Vector<float>*> paired;
        while (!c.settled && c.steps < until) {
            Vertices<float> all(space_, 0, 0, 0), partners(space_, 0, 0, 0);
            paired.clear();
            double sum = 0;
            for (std::size_t s = 0; s < targets_.size(); ++s) {
                if (!c.moving[s]) continue;
                // An even share of each structure's vertices, in their order, steers the steps.
                const int n = c.moving[s]->getNumVertices();
                const int stride = (n + StepPoints - 1) / StepPoints;
                for (int k = 0; k < n; k += stride) {
                    const Vector<float>& p = (*c.moving[s])[k];
                    const Vector<float>& q = targets_[s].tree->nearestVertex(p);
                    all.append(p);
                    partners.append(q);
                    paired.push_back(&q);
                    for (int a = 0; a < space_; ++a) {
                        const double d = static_cast<double>(p[a]) - static_cast<double>(q[a]);
                        sum += d * d;
                    }
                }
            }
            c.stepError = std::sqrt(sum / static_cast<double>(paired.size()));
            if (paired == c.paired) {
                c.settled = true;
                break;
            }
            paired.swap(c.paired);
            LeastSquaresRigidShapeRegistration<float> fit;
            fit.fit(all, partners);
            // A failed fit leaves the registration empty: the points stay where they are.
            if (fit.getRotationMatrix().getSize() != space_) {
                c.settled = true;
                break;
            }
            // Point by point: each vertex of the lists is its own.
            for (const auto& points : c.moving)
                if (points)
                    for (int k = 0; k < points->getNumVertices(); ++k) fit.apply((*points)[k]);
            ++c.steps;
        }
    }

    // The candidate's error as it stands; infinite without vertices.
    double error(const Candidate& c) const
    {
        double sum = 0;
        long long count = 0;
        for (std::size_t s = 0; s < targets_.size(); ++s) {
            if (!c.moving[s]) continue;
            KDTree<float> back;
            back.setShape(*c.moving[s]);
            back.build();
            sum += squaredDistances(*c.moving[s], *targets_[s].tree) + squaredDistances(*targets_[s].points, back);
            count += c.moving[s]->getNumVertices() + targets_[s].points->getNumVertices();
        }
        return count == 0 ? std::numeric_limits<double>::infinity() : std::sqrt(sum / static_cast<double>(count));
    }

private:
    struct Target {
        int slot = 0;
        std::unique_ptr<Vertices<float>> points;
        std::unique_ptr<KDTree<float>> tree;
    };
    std::vector<Target> targets_;
    int space_ = 0;
    std::vector<double> centre_;
    double radius_ = 0;
};

// Runs body(i) for i = 0 .. n - 1 on up to n threads, the caller's among them.
template <class Body>
void eachOnThreads(int n, const Body& body)
{
    shareWork(n, static_cast<unsigned int>(std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, n)), body);
}

// One sign choice of a set's principal axes: the rotation (or reflection) it gives,
// how well it fits, and how near it is to the first set's (trace of R first^T).
struct AxesChoice {
    SquareMatrix<float> rotation;
    Vector<float> translation;
    bool proper = true;
    double error = 0;
    double nearness = 0;
};

// Gives the axes the sign choice that fits the first set best, the nearest to the first
// set's among those that fit about as well; the log lines of a guessed turn and of a
// mirror image.
QString orientOnFirst(PrincipalAxesShapeRegistration<float>& axes, const SquareMatrix<float>& first,
                      const ShapeSet<float>& set, const std::string& firstSet, const ReferenceFit& fit,
                      bool guessSaid)
{
    // Every sign choice of the axes, proper or not, fitted onto the first set.
    const SquareMatrix<float>& R = axes.getRotationMatrix();
    const Vector<float>& t = axes.getTranslationVector();
    const int d = R.getSize();
    std::vector<AxesChoice> choices;
    for (unsigned int mask = 0; mask < (1u << d); ++mask) {
        AxesChoice c;
        c.rotation = R;
        c.translation = t;
        for (int k = 0; k < d; ++k) {
            if (!(mask & (1u << k))) continue;
            c.translation[k] = -c.translation[k];
            for (int a = 0; a < d; ++a) c.rotation[k][a] = -c.rotation[k][a];
        }
        c.proper = c.rotation.det() > 0;
        for (int k = 0; k < d; ++k)
            for (int a = 0; a < d; ++a)
                c.nearness += static_cast<double>(c.rotation[k][a]) * static_cast<double>(first[k][a]);
        choices.push_back(c);
    }
    // Fit errors below the noise are alike: a small share of the structures' size.
    const double noise = SVXFusion::FitNoise * fit.radius();
    // The candidates read the set here; their steps touch only their own point lists.
    std::vector<ReferenceFit::Candidate> fits;
    for (const AxesChoice& c : choices) fits.push_back(fit.start(set, c.rotation, c.translation));
    const int count = static_cast<int>(choices.size());
    eachOnThreads(count, [&](int i) { fit.step(fits[static_cast<std::size_t>(i)], ReferenceFit::RankingSteps); });
    double leading[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    for (std::size_t i = 0; i < choices.size(); ++i) {
        double& lead = leading[choices[i].proper ? 1 : 0];
        lead = std::min(lead, std::max(fits[i].stepError, noise));
    }
    eachOnThreads(count, [&](int i) {
        const auto k = static_cast<std::size_t>(i);
        AxesChoice& c = choices[k];
        if (std::max(fits[k].stepError, noise) > ReferenceFit::Contenders * leading[c.proper ? 1 : 0]) {
            c.error = std::numeric_limits<double>::infinity();
            return;
        }
        fit.step(fits[k], ReferenceFit::Iterations);
        c.error = fit.error(fits[k]);
    });
    const auto level = [noise](const AxesChoice& c) { return std::max(c.error, noise); };
    const AxesChoice* best = nullptr;
    const AxesChoice* bestMirror = nullptr;
    for (const AxesChoice& c : choices) {
        const AxesChoice*& slot = c.proper ? best : bestMirror;
        if (!slot || c.error < slot->error) slot = &c;
    }
    // Of the proper choices that fit about as well as the best, the nearest to the first set's.
    const AxesChoice* kept = best;
    std::vector<double> alike;
    for (const AxesChoice& c : choices) {
        if (!c.proper || level(c) > SVXFusion::AboutAsWell * level(*best)) continue;
        alike.push_back(c.error);
        if (c.nearness > kept->nearness) kept = &c;
    }
    axes.orient(kept->rotation);

    const QString name = escaped(set.getName());
    const QString firstName = escaped(firstSet);
    if (bestMirror && std::isfinite(best->error) && SVXFusion::ClearlyBetter * level(*bestMirror) <= level(*best))
        return "<i>" + name + "</i> looks like a mirror image of <i>" + firstName +
               "</i>: slices in reverse order or images flipped?<br >";
    // The angle of the turn from the first set's orientation: cos = (trace - 1) / 2 in 3-D.
    const double turn =
        d == 3 ? std::acos(std::clamp((kept->nearness - 1.0) / 2.0, -1.0, 1.0)) * 180.0 / std::numbers::pi : 0.0;
    if (guessSaid || alike.size() < 2 || turn < SVXFusion::GuessTurn) return {};
    std::sort(alike.begin(), alike.end());
    QStringList errors;
    for (double e : alike) errors << number(static_cast<float>(e));
    return "Alignment of <i>" + name + "</i> is a guess: its reference structures fit about as well turned " +
           QString::number(alike.size()) + " ways (errors " + errors.join(QStringLiteral(", ")) +
           "); the one kept, nearest <i>" + firstName + "</i>, turns it by " +
           QString::number(std::lround(turn)) + " degrees<br >";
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
        std::vector<double> shares(names.size(), 0.0);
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
                CurveStack<float>& outlines = asCurveStack(*shape);
                if (structure->isReference()) shares[static_cast<std::size_t>(set.getSize())] = outerShare(outlines);
                std::unique_ptr<QuadMesh<float>> mesh(new QuadMesh<float>(
                    outlines.resample(structure->getResamplingHeight(), structure->getResamplingWidth())));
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
        outerShares_.push_back(std::move(shares));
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
    // A structure is the first model of its name in each stack; later twins are named
    // as the model lists tell them apart.
    for (const SVXStack* stack : config_.getStacks()) {
        QStringList names;
        for (int m = 0; m < stack->getNumModels(); ++m) names << QString::fromStdString(stack->getModel(m)->getName());
        const QStringList shown = SVXModelListWidget::distinctNames(names);
        for (int m = 0; m < names.size(); ++m)
            if (names.indexOf(names[m]) < m)
                log_ += "<i>" + shown[m].toHtmlEscaped() + "</i> of <i>" + escaped(stack->getName()) +
                        "</i> is left out: only the first of the stack's models named <i>" +
                        names[m].toHtmlEscaped() + "</i> is normalized<br >";
    }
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

Vector<float> SVXFusion::errors() const
{
    return ShapeSetGroupRegistration<float>::errorType1(group_);
}

QString SVXFusion::errorText(const Vector<float>& errors)
{
    return number(errors.mean()) + " " + number(errors.sem(errors.getSize() > 1));
}

QString SVXFusion::agreedLess(const QString& step, const Vector<float>& before, const Vector<float>& after) const
{
    const int n = group_.getNumShapeSets();
    if (n < 2 || before.getSize() == 0 || before.getSize() != after.getSize()) return {};
    const double noise = AgreementNoise * referenceRadius(group_[0]);
    QString lines;
    if (after.mean() > before.mean() + noise)
        lines += step + " made the reference structures agree less: error " + number(after.mean()) + " after it, " +
                 number(before.mean()) + " before<br >";
    // With two stacks the one pair tells no stack from the other.
    if (n < 3) return lines;
    const std::vector<std::vector<double>> was = pairErrors(before, n), is = pairErrors(after, n);
    if (was.empty()) return lines;
    for (int i = 0; i < n; ++i) {
        bool less = true;
        double sumWas = 0, sumIs = 0;
        for (int j = 0; j < n; ++j) {
            if (j == i) continue;
            const double a = was[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            const double b = is[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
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

QString SVXFusion::sectionNotes() const
{
    QString lines;
    if (outerShares_.empty()) return lines;
    const std::vector<double>& first = outerShares_.front();
    for (std::size_t i = 1; i < outerShares_.size() && i < shapeSets_.size(); ++i)
        for (std::size_t k = 0; k < first.size() && k < outerShares_[i].size(); ++k) {
            const double a = first[k], b = outerShares_[i][k];
            if (a <= 0 || b <= 0 || (b >= SectionsAlike * a && a >= SectionsAlike * b)) continue;
            const QString name = escaped(shapeSets_[i]->getName());
            const QString structure = escaped((*shapeSets_[i])[static_cast<int>(k)]->getName());
            lines += "Sections of <i>" + structure + "</i> in <i>" + name + "</i> end elsewhere on it than in <i>" +
                     escaped(shapeSets_[0]->getName()) + "</i> (outer sections " + number(static_cast<float>(b)) +
                     " of the largest against " + number(static_cast<float>(a)) +
                     "): levels are paired from the first section to the last, so <i>" + name +
                     "</i> may land off<br >";
        }
    return lines;
}

void SVXFusion::alignment(ProgressMonitor&)
{
    notifyProgressed("Aligning shapes...");
    const int n = group_.getNumShapeSets();
    matchSurfaces(true);
    log_ += "<br ><b>Alignment</b><br >";
    log_ += "Method: principal axes alignement<br ><br >";
    const Vector<float> before = errors();
    log_ += "Error before alignment: " + errorText(before) + "<br >";
    QString notes;
    SquareMatrix<float> first;
    std::unique_ptr<ReferenceFit> fit;
    for (int i = 0; i < n; ++i) {
        const ShapeSet<float> references = group_[i].referenceShapeSet();
        PrincipalAxesShapeRegistration<float> axes;
        axes.fit(references);
        // Nearly equal axes make the turn a guess whatever the fits say.
        const QString axesNote = axesGuess(group_[i].getName(), references);
        notes += axesNote;
        if (i == 0)
            first = axes.getRotationMatrix();
        else if (first.getSize() > 0 && axes.getRotationMatrix().getSize() == first.getSize())
            notes += orientOnFirst(axes, first, group_[i], group_[0].getName(), *fit, !axesNote.isEmpty());
        axes.apply(group_[i]);
        if (i == 0) fit = std::make_unique<ReferenceFit>(group_[0]);
    }
    matchSurfaces(true);
    const Vector<float> after = errors();
    log_ += "Error after alignment: " + errorText(after) + "<br >";
    log_ += agreedLess(QStringLiteral("Alignment"), before, after);
    log_ += notes;
}

QString SVXFusion::axesGuess(const std::string& name, const ShapeSet<float>& references)
{
    // Axis lengths are the spreads (standard deviations) along the principal axes.
    Vector<float> variances;
    references.asVertexStack().principalAxes(variances);
    const int d = variances.getSize();
    bool nearlyEqual = false;
    for (int k = 0; k + 1 < d; ++k) {
        const double longer = std::sqrt(std::max(0.0, static_cast<double>(variances[k])));
        const double shorter = std::sqrt(std::max(0.0, static_cast<double>(variances[k + 1])));
        if (longer > 0.0 && shorter >= NearlyEqualAxes * longer) nearlyEqual = true;
    }
    if (!nearlyEqual) return {};
    QStringList lengths;
    for (int k = 0; k < d; ++k)
        lengths << number(static_cast<float>(std::sqrt(std::max(0.0, static_cast<double>(variances[k])))));
    return "Alignment of <i>" + escaped(name) + "</i> is a guess: its reference structures have nearly equal axes " +
           "(lengths " + lengths.join(QStringLiteral(", ")) + ")<br >";
}

void SVXFusion::registration(ProgressMonitor& monitor)
{
    notifyProgressed("Registering shapes...");
    log_ += "<br ><b>Rigid registration</b><br >";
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
        if (global.wasCanceled()) return;
        global.getDynamics(means, deviations);
        log_ += "Method: joint registration/averaging global registration<br >";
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
        log_ += "Error before registration " + number(means.at(0)) + " " + number(deviations.at(0)) + "<br >";
        log_ += "Error after registration  " + number(means.at(1)) + " " + number(deviations.at(1)) + "<br >";
        break;
    }
    default:
        return;
    }
    if (before.getSize() > 0) {
        log_ += agreedLess(QStringLiteral("Registration"), before, errors());
    } else if (means.size() > 1) {
        Vector<float> first(1), last(1);
        first[0] = means.front();
        last[0] = means.back();
        log_ += agreedLess(QStringLiteral("Registration"), first, last);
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
        break;
    }
    case SVXFusionThinPlateSplineWarping: {
        const Vector<float> before = errors();
        core_.tpsWarping(meanShapeSet_->referenceShapeSet());
        log_ += "Method: thin-plate spline deformations<br ><br >";
        log_ += "Error before warping: " + errorText(before) + "<br >";
        const Vector<float> after = errors();
        log_ += "Error after warping: " + errorText(after) + "<br >";
        log_ += agreedLess(QStringLiteral("Warping"), before, after);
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
            log_ += sectionNotes();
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
    outerShares_.clear();
    shapeSetsBuilt_ = false;
}

void SVXFusion::clear()
{
    releaseShapeSets();
    log_.clear();
}
