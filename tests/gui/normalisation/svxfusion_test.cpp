/*
 * Runs the SVXFusion worker on small drawn stacks, either step by step (setConfig, initLog,
 * buildShapeSets, then alignment or registration) or as a whole through run(), and compares its
 * shape sets, mean set, HTML log, progress texts and end signals with what is expected. The
 * helpers make stacks and configs, cut one section out of the log and recompute errors from the
 * sets, so that expected log figures come from the resulting geometry and not from fixed numbers.
 * Each test owns its stacks and declares them before the worker, whose config refers to them by
 * pointer.
 */
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>

#include "foundation/exception.h"
#include "geometry/quadmesh.h"
#include "geometry/shape.h"
#include "geometry/shapesetgroup.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "gui/normalisation/svxfusion.h"
#include "linalg/vorlavector.h"
#include "registration/shapesetgroupregistration.h"
#include "tests/gui/framework/progressrecorder.h"
#include "tests/gui/normalisation/fusionfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxfusion_test {

using fusionfixture::ModelDrawing;
using fusionfixture::makeStack;
using fusionfixture::structure;

namespace {

using Stacks = std::vector<std::unique_ptr<SVXStack>>;

// Six significant digits without trailing zeros, so that a zero error gives "0" and the strings
// can be compared with the log character by character.
QString number(float v)
{
    return QString::number(static_cast<double>(v), 'g', 6);
}

// "m s" of the error vector of the sets, as the log writes it.
QString errorOf(const std::vector<ShapeSet<float>*>& sets)
{
    ShapeSetGroup<float> group;
    for (ShapeSet<float>* s : sets) group.addShapeSet(*s);
    const Vector<float> e = ShapeSetGroupRegistration<float>::errorType1(group);
    // The mean stands first and a space parts it from the second figure; a test that compares
    // means alone splits at that space. The flag given to sem is false for an error vector of one
    // element and true from two elements on.
    return number(e.mean()) + " " + number(e.sem(e.getSize() > 1));
}

// Three stacks of a reference structure "R" (with caps) and a plain contour model "S",
// of different sizes and places.
Stacks threeStacks()
{
    Stacks stacks;
    // Just "R" appears in the structures of configOf, so "S" goes through the build as a contour
    // model without a configuration of its own.
    const std::vector<ModelDrawing> models = {{"R", Polygon, true}, {"S", Polygon, false}};
    stacks.push_back(makeStack("s1", models, 1.0, 0, 0));
    stacks.push_back(makeStack("s2", models, 1.1, 12, -7));
    stacks.push_back(makeStack("s3", models, 0.9, -9, 5));
    return stacks;
}

// The config keeps pointers to the stacks, so the vector must outlive every worker that is given
// the result. The name is the one that summaryStart expects, and "R" is the single reference,
// resampled to 5 x 12.
SVXFusionConfig<float> configOf(const Stacks& stacks, const SVXFusionStrategy& strategy = SVXFusionStrategy())
{
    SVXFusionConfig<float> config;
    config.setName(QStringLiteral("normalization1"));
    config.setStacks(fusionfixture::pointers(stacks));
    config.setStructures({structure("R", true, 5, 12)});
    config.setStrategy(strategy);
    return config;
}

// How far a half turn about the short axis (the third) moves the vertices of the named
// set's reference structures, root mean square: twice their distance from that axis
// through their centroid.
double halfTurnAboutShortAxis(const SVXFusion& f, const std::string& name)
{
    for (const ShapeSet<float>* set : f.getShapeSets()) {
        if (set->getName() != name) continue;
        const VertexStack<float> placed = set->referenceShapeSet().asVertexStack();
        Vector<float> centroid;
        const SquareMatrix<float> scatter = placed.inertia(centroid);
        // About the centroid, the first two diagonal entries add up to the squared distances from
        // the third coordinate axis, so this holds once the short axis lies along it. With every
        // vertex 3 away from the axis the sum is 9 per vertex, and the result is 2 * 3 = 6.
        return 2 * std::sqrt((static_cast<double>(scatter[0][0]) + scatter[1][1]) / placed.getSize());
    }
    // No set has that name. A negative result cannot pass for a distance, and a tolerance taken as
    // a fraction of it is negative too, so the caller's comparison fails.
    return -1;
}

// The lines of the log that follow the given start, up to the next section.
QStringList linesAfter(const QString& log, const QString& start)
{
    const qsizetype from = log.indexOf(start);
    // A section that was not written gives an empty list, which the callers' checks on the number
    // of lines then report.
    if (from < 0) return {};
    QString rest = log.mid(from + start.size());
    // A bold heading after a break opens the next section; lines that begin with an italic name do
    // not end this one.
    const qsizetype next = rest.indexOf(QStringLiteral("<br ><b>"));
    if (next >= 0) rest = rest.left(next);
    // Empty parts are dropped, so doubled breaks add no lines. The split looks for the break
    // written with a space: an entry that holds "<br>" without one stays whole, as the warping
    // counts do.
    return rest.split(QStringLiteral("<br >"), Qt::SkipEmptyParts);
}

// The spies count from their construction on, so this has to exist before run() is called.
struct Spies {
    explicit Spies(SVXFusion& f) : completed(&f, &SVXFusion::completed), failed(&f, &SVXFusion::failed) {}
    QSignalSpy completed;
    QSignalSpy failed;
};

// Sets all three switches, so the strategy's own defaults play no part: steps(false, true, false)
// asks for registration alone.
SVXFusionStrategy steps(bool alignment, bool registration, bool warping)
{
    SVXFusionStrategy strategy;
    strategy.setAlignment(alignment);
    strategy.setRegistration(registration);
    strategy.setWarping(warping);
    return strategy;
}

// Configured for a registration onto the named template, log started and sets built.
void builtOnTemplate(SVXFusion& f, const Stacks& stacks, const QString& name)
{
    SVXFusionStrategy strategy = steps(false, true, false);
    strategy.setRegistrationAlgorithm(SVXFusionTemplateRegistration);
    // The name is not looked up during the build: with one that no stack bears, this helper still
    // returns, and the failure comes later from run().
    strategy.setReferenceStack(name);
    f.setConfig(configOf(stacks, strategy));
    f.initLog();
    f.buildShapeSets();
}

// A worker with a recording monitor and spies on its end signals.
struct Watched {
    // Members are initialised in the order of their declaration, so the worker exists by the time
    // the spies connect to it.
    explicit Watched(const SVXFusionConfig<float>& config) : spies(f)
    {
        f.setConfig(config);
        // The qualified call picks the base class's addMonitor, whatever the derived classes
        // declare under that name.
        f.ProgressProxy::addMonitor(recorder);
    }
    SVXFusion f;
    ProgressRecorder recorder;
    Spies spies;
};

// Holds the config name from configOf and exactly two stacks, s1 and s2, so it fits just the tests
// that use those. The text ends where the list of references begins.
const QString summaryStart = QStringLiteral(
    "<b>Spatial normalization summary</b><br >Name: <i>normalization1</i><br >"
    "<br ><b>Stacks</b><br ><i>s1</i><br ><i>s2</i><br >Total 2 stacks<br >"
    "<br ><b>Reference structures</b><br >");

} // namespace

TEST(SVXFusionTest, StartsEmpty)
{
    SVXFusion f;
    EXPECT_TRUE(f.getShapeSets().empty());
    // Without a run the mean is a null pointer, not an empty set, so callers have to test it
    // before use.
    EXPECT_EQ(f.getMeanShapeSet(), nullptr);
    EXPECT_TRUE(f.getLog().isEmpty());
    EXPECT_TRUE(f.getDistances().empty());
    EXPECT_TRUE(f.getConfig().getStacks().empty());
    EXPECT_TRUE(f.listAllStructureNames().empty());
}

TEST(SVXFusionTest, SetsHaveOneSlotPerNameInByteOrderWithEmptySlotsInPlace)
{
    Stacks stacks;
    stacks.push_back(makeStack("first", {{"B"}, {"A"}}));
    stacks.push_back(makeStack("second", {{"C"}, {"B"}}));
    SVXFusion f;
    // The config names "R", which neither stack has; a configured name without a model adds no
    // slot to the list below.
    f.setConfig(configOf(stacks));
    // The names are the union over the stacks, sorted and without repeats: B, A and C, B give A,
    // B, C.
    EXPECT_EQ(f.listAllStructureNames(), (std::vector<std::string>{"A", "B", "C"}));
    f.buildShapeSets();
    const auto& sets = f.getShapeSets();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0]->getName(), "first");
    EXPECT_EQ(sets[1]->getName(), "second");
    // A slot index means the same structure in all sets, which is what lets the sets be compared
    // slot by slot. A null marks a structure that the stack lacks: "first" has no C, "second" no
    // A.
    const std::vector<std::vector<const char*>> expected = {{"A", "B", nullptr}, {nullptr, "B", "C"}};
    for (std::size_t s = 0; s < 2; ++s) {
        ASSERT_EQ(sets[s]->getSize(), 3);
        for (int i = 0; i < 3; ++i) {
            const char* name = expected[s][static_cast<std::size_t>(i)];
            if (!name) {
                EXPECT_EQ((*sets[s])[i], nullptr) << s << " " << i;
                EXPECT_FALSE(sets[s]->isReference(i));
                // There is no shape to ask for a name in an empty slot.
                continue;
            }
            ASSERT_NE((*sets[s])[i], nullptr) << s << " " << i;
            EXPECT_EQ((*sets[s])[i]->getName(), name);
        }
    }
    f.clear();
    EXPECT_TRUE(f.getShapeSets().empty());
}

TEST(SVXFusionTest, StructuresAreResampledAsConfiguredWithCapsSpliced)
{
    Stacks stacks;
    stacks.push_back(makeStack("s1", {{"R", Polygon, true}, {"N", Polygon, true}, {"O", Polygon, true}}));
    SVXFusion f;
    SVXFusionConfig<float> config = configOf(stacks);
    // "N" is configured without the reference flag, "O" not at all.
    config.setStructures({structure("R", true, 5, 12), structure("N", false, 7, 9)});
    f.setConfig(config);
    f.buildShapeSets();
    ASSERT_EQ(f.getShapeSets().size(), 1u);
    const ShapeSet<float>& set = *f.getShapeSets()[0];
    ASSERT_EQ(set.getSize(), 3);
    // Slots: N, O, R. Each spliced cap adds its nine curves beyond the mesh's own end.
    struct Row {
        int slot;
        const char* name;
        int height;
        int width;
        bool reference;
        bool caps;
    };
    // "N" is configured for 7 x 9 and gains two caps of nine curves, 7 + 18 = 25 high; "R"
    // likewise gets 5 + 18 = 23. Once spliced, the caps are part of the mesh and no longer count
    // as caps. "O" has no configuration: it comes out at 6 x 10 and keeps its caps apart.
    for (const Row& row : {Row{0, "N", 7 + 18, 9, false, false}, Row{1, "O", 6, 10, false, true},
                           Row{2, "R", 5 + 18, 12, true, false}}) {
        // The cast gives null for an empty slot as well as for another kind of shape, so the
        // assertion below covers both.
        const auto* mesh = dynamic_cast<const QuadMesh<float>*>(set[row.slot]);
        ASSERT_NE(mesh, nullptr) << row.name;
        EXPECT_EQ(mesh->getName(), row.name);
        EXPECT_EQ(mesh->getShapeType(), 4) << row.name;
        EXPECT_EQ(mesh->getHeight(), row.height) << row.name;
        EXPECT_EQ(mesh->getWidth(), row.width) << row.name;
        EXPECT_EQ(set.isReference(row.slot), row.reference) << row.name;
        EXPECT_EQ(mesh->hasAllCaps(), row.caps) << row.name;
        EXPECT_EQ(mesh->hasAnyCap(), row.caps) << row.name;
    }
}

TEST(SVXFusionTest, PointModelGivesVertexStacksAndAnEmptyMeanSlot)
{
    Stacks stacks;
    stacks.push_back(makeStack("s1", {{"P", Polypoint}, {"R", Polygon}}));
    stacks.push_back(makeStack("s2", {{"P", Polypoint}, {"R", Polygon}}, 1.2, 5, 5));
    SVXFusion f;
    f.setConfig(configOf(stacks));
    Spies spies(f);
    // The run starts from the config alone, without initLog or buildShapeSets before it; it makes
    // the sets itself.
    f.run();
    EXPECT_EQ(spies.completed.count(), 1);
    EXPECT_EQ(spies.failed.count(), 0);
    for (const ShapeSet<float>* set : f.getShapeSets()) {
        ASSERT_EQ(set->getSize(), 2);
        ASSERT_NE((*set)[0], nullptr);
        EXPECT_EQ((*set)[0]->getShapeType(), 7);
        EXPECT_EQ((*set)[0]->getName(), "P");
        EXPECT_EQ((*set)[0]->getSize(), 4 * 3);
        EXPECT_FALSE(set->isReference(0));
    }
    const ShapeSet<float>* mean = f.getMeanShapeSet();
    ASSERT_NE(mean, nullptr);
    EXPECT_EQ(mean->getName(), "mean");
    ASSERT_EQ(mean->getSize(), 2);
    // "P" keeps its slot in the mean although no mean is formed for it, so index 1 is "R" in the
    // mean as in each stack's set.
    EXPECT_EQ((*mean)[0], nullptr);
    EXPECT_FALSE(mean->isReference(0));
    ASSERT_NE((*mean)[1], nullptr);
    EXPECT_EQ((*mean)[1]->getName(), "R");
    EXPECT_TRUE(mean->isReference(1));
    // Nothing recorded by the run in the core.
    EXPECT_TRUE(f.getDistances().empty());
}

TEST(SVXFusionTest, InitLogListsNameStacksAndReferences)
{
    Stacks stacks;
    stacks.push_back(makeStack("s1", {}));
    stacks.push_back(makeStack("s2", {}));
    SVXFusion f;
    SVXFusionConfig<float> config = configOf(stacks);
    // A structure without the reference flag is not listed, so the section says "None" even though
    // the config has an entry.
    config.setStructures({structure("R", false, 5, 12)});
    f.setConfig(config);
    f.initLog();
    EXPECT_EQ(f.getLog(), summaryStart + "None (N/A)<br >");

    config.setStructures({structure("R", true, 5, 12), structure("N", false, 3, 3), structure("Q", true, 20, 40)});
    // The changed config has to be handed over again before the log can show it.
    f.setConfig(config);
    // The second call starts the log afresh: the text expected below holds the summary once, lists
    // R and Q in the order of the config and leaves out N, hence the total of 2.
    f.initLog();
    EXPECT_EQ(f.getLog(), summaryStart +
                              "<i>R</i> - Resampling: 5 x 12<br ><i>Q</i> - Resampling: 20 x 40<br >"
                              "Total 2 references<br >");
}

TEST(SVXFusionTest, InsertedNamesAreEscaped)
{
    Stacks stacks;
    stacks.push_back(makeStack("<b>x", {}));
    SVXFusion f;
    SVXFusionConfig<float> config = configOf(stacks);
    // The log is HTML, so names must have their markup characters replaced: "a&b" is written as
    // "a&amp;b", and "<b>x" must not open a bold section that would also mislead a search for
    // headings.
    config.setName(QStringLiteral("a&b"));
    config.setStructures({structure("<i>", true, 1, 2)});
    f.setConfig(config);
    f.initLog();
    EXPECT_TRUE(f.getLog().contains(QStringLiteral("Name: <i>a&amp;b</i><br >")));
    EXPECT_TRUE(f.getLog().contains(QStringLiteral("<br ><b>Stacks</b><br ><i>&lt;b&gt;x</i><br >Total 1 stacks")));
    EXPECT_TRUE(f.getLog().contains(QStringLiteral("<i>&lt;i&gt;</i> - Resampling: 1 x 2<br >")));
    f.buildShapeSets();
    // The escaping is for the log alone; the set keeps the stack's name unchanged.
    EXPECT_EQ(f.getShapeSets()[0]->getName(), "<b>x");
}

// An unknown registration algorithm writes its heading only; the thin-plate spline
// warp names its method and the errors before and after it, as the polynomial one.
TEST(SVXFusionTest, UnknownAlgorithmWritesItsHeadingAndThinPlateSplineItsErrors)
{
    Stacks stacks = threeStacks();
    SVXFusionStrategy strategy;
    strategy.setRegistration(true);
    strategy.setRegistrationAlgorithm(static_cast<SVXFusionRegistrationAlgorithm>(1));
    strategy.setWarping(true);
    strategy.setWarpingModel(SVXFusionThinPlateSplineWarping);
    SVXFusion f;
    f.setConfig(configOf(stacks, strategy));
    // The summary is taken from a separate initLog, then cleared, so that run() begins with an
    // empty log and the comparison below shows that it writes the same summary itself.
    f.initLog();
    const QString start = f.getLog();
    f.clear();
    Spies spies(f);
    f.run();
    ASSERT_EQ(spies.completed.count(), 1);

    // The same run without the warp leaves the sets as the warp found them.
    SVXFusionStrategy unwarped = strategy;
    unwarped.setWarping(false);
    SVXFusion twin;
    twin.setConfig(configOf(stacks, unwarped));
    Spies twinSpies(twin);
    twin.run();
    ASSERT_EQ(twinSpies.completed.count(), 1);
    const QString before = errorOf(twin.getShapeSets());
    const QString after = errorOf(f.getShapeSets());
    // Makes sure that the warp changed the sets at all; with equal figures the two error lines
    // could be swapped unnoticed.
    EXPECT_NE(before, after);
    // The whole log is compared, so the registration heading must be followed directly by the
    // warping section, with no method or error lines between them.
    EXPECT_EQ(f.getLog(), start + "<br ><b>Rigid registration</b><br >" + "<br ><b>Warping</b><br >" +
                              "Method: thin-plate spline deformations<br ><br >" + "Error before warping: " + before +
                              "<br >" + "Error after warping: " + after + "<br >");
    // The warp brings the sets' references onto the mean: the mean error falls.
    EXPECT_LT(after.split(' ').front().toDouble(), before.split(' ').front().toDouble());
}

// Stacks of circles fit as well whatever their turn about the axis across the slices:
// after the errors of the alignment, the second stack's alignment is said to be a guess
// and the stack maybe a mirror image; the first stack, which sets the frame, gets no line.
TEST(SVXFusionTest, TurnsThatFitAsWellAreSaidToMakeTheAlignmentAGuess)
{
    Stacks stacks;
    for (const char* name : {"c1", "c2"}) {
        auto stack = std::make_unique<SVXStack>();
        stack->setName(name);
        Model* model = stackfixture::addModel(*stack, "R", Polygon);
        // Four slices 2 apart reach from 0 to 6, against circles 80 across, so the axis across the
        // slices is clearly the short one.
        for (int k = 0; k < 4; ++k) {
            StackSlice* slice = stackfixture::addSliceAt(*stack, 2.0f * static_cast<float>(k));
            stackfixture::Points points;
            for (int p = 0; p < 24; ++p) {
                const double t = 2 * M_PI * p / 24;
                // Points lie on a circle of radius 40 about (200, 200), rounded to whole numbers:
                // p = 0 gives (240, 200) and p = 6 gives (200, 240).
                points.push_back({static_cast<int>(std::lround(200 + 40 * std::cos(t))),
                                  static_cast<int>(std::lround(200 + 40 * std::sin(t)))});
            }
            stackfixture::addItem(model, slice, points);
        }
        stacks.push_back(std::move(stack));
    }
    SVXFusion f;
    f.setConfig(configOf(stacks, steps(true, false, false)));
    f.initLog();
    f.buildShapeSets();
    ProgressRecorder monitor;
    f.alignment(monitor);
    const QStringList lines = linesAfter(f.getLog(), QStringLiteral("<br ><b>Alignment</b><br >"));
    // The five lines are the method, the errors before and after, then the guess and the mirror
    // image for c2. A line about c1 would raise the count.
    ASSERT_EQ(lines.size(), 5) << f.getLog().toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Error after alignment: ")));
    // Circles land on themselves turned about their axis, the short one, and by half turns
    // about any axis in their plane: the line names the first three turns, each axis once
    // with all its turns, counts the others, and gives the range of how far they would
    // move the stack's vertices.
    const QString start = QStringLiteral("Alignment of <i>c2</i> is a guess: its reference structures fit as well "
                                         "turned by ");
    const QString end = QStringLiteral("; add a reference structure that breaks the symmetry, or check the result");
    const QString moved = QStringLiteral(", which would move its points by about ");
    ASSERT_TRUE(lines[3].startsWith(start) && lines[3].endsWith(end) && lines[3].contains(moved))
        << lines[3].toStdString();
    const QString listed = lines[3].mid(start.size(), lines[3].indexOf(moved) - start.size());
    // The count of unnamed turns stands at the end of the list and is cut off before the rest is
    // split into turns.
    const QRegularExpressionMatch others =
        QRegularExpression(QStringLiteral(" or in (\\d+) other ways$")).match(listed);
    ASSERT_TRUE(others.hasMatch()) << lines[3].toStdString();
    EXPECT_GE(others.captured(1).toInt(), 2);
    // Each piece is a group of angles about one axis. A list such as "60 or 120 degrees about the
    // short axis or by 180 degrees about" some other axis falls into two pieces.
    const QStringList turns = listed.left(others.capturedStart()).split(QRegularExpression(", by | or by "));
    QStringList axes;
    int named = 0;
    for (const QString& turn : turns) {
        const qsizetype about = turn.indexOf(QStringLiteral(" degrees about "));
        ASSERT_GT(about, 0) << turn.toStdString();
        axes << turn.mid(about);
        // Angles about one axis share a piece, so they are counted by a second split: "60 or 120"
        // adds 2, and one more angle in another piece brings the total to 3.
        named += static_cast<int>(turn.left(about).split(QRegularExpression(", | or ")).size());
    }
    EXPECT_EQ(named, 3) << lines[3].toStdString();
    // removeDuplicates returns how many entries it took out, so zero means that no axis is named
    // twice.
    EXPECT_EQ(axes.removeDuplicates(), 0) << lines[3].toStdString();
    EXPECT_TRUE(turns[0].endsWith(QStringLiteral(" degrees about the short axis"))) << lines[3].toStdString();
    // The short axis' turns, signed, each once.
    const QStringList angles = turns[0].chopped(QStringLiteral(" degrees about the short axis").size())
                                   .split(QRegularExpression(", | or "));
    EXPECT_GE(angles.size(), 2);
    // Works on a copy, as removeDuplicates changes its list and the angles are needed again below.
    EXPECT_EQ(QStringList(angles).removeDuplicates(), 0);
    // A turn by t about the short axis moves a point at distance r from it by
    // 2 r sin(t / 2): each of those lies within the range the line gives (the fitted
    // axis a little off the short one).
    const VertexStack<float> placed = f.getShapeSets().at(1)->referenceShapeSet().asVertexStack();
    ASSERT_GT(placed.getSize(), 0);
    Vector<float> centroid;
    const SquareMatrix<float> scatter = placed.inertia(centroid);
    // Root mean square distance of the vertices from the short axis, from the same two diagonal
    // entries as in halfTurnAboutShortAxis but without the factor 2. The size was checked above,
    // as it is the divisor.
    const double fromShortAxis = std::sqrt((scatter[0][0] + scatter[1][1]) / placed.getSize());
    const QRegularExpressionMatch range =
        QRegularExpression(QStringLiteral("by about ([0-9.e+-]+) to ([0-9.e+-]+);")).match(lines[3]);
    ASSERT_TRUE(range.hasMatch()) << lines[3].toStdString();
    const double least = range.captured(1).toDouble(), most = range.captured(2).toDouble();
    for (const QString& angle : angles) {
        // Multiplying by pi / 360 halves the angle and turns degrees into radians in one step. For
        // 180 degrees the sine is 1 and the move is twice the distance; the absolute value is
        // there because the angles are signed.
        const double moved = 2 * std::abs(std::sin(angle.toDouble() * M_PI / 360)) * fromShortAxis;
        // One percent of slack on either end allows for the rounded figures in the line and for
        // the fitted axis.
        EXPECT_LE(least, moved * (1 + 1e-2)) << angle.toStdString();
        EXPECT_LE(moved, most * (1 + 1e-2)) << angle.toStdString();
    }
    EXPECT_EQ(lines[4], QStringLiteral("<i>c2</i> may be a mirror image of <i>c1</i> (slices in reverse order or "
                                       "images flipped), which the alignment cannot tell: its reference structures "
                                       "have two nearly equal axes"));
}

TEST(SVXFusionTest, AlignmentAndGlobalRegistrationLogTheGroupErrors)
{
    Stacks stacks = threeStacks();
    const SVXFusionStrategy strategy = steps(true, true, false);
    SVXFusion f;
    f.setConfig(configOf(stacks, strategy));
    f.initLog();
    f.buildShapeSets();
    // The error before alignment is that of the sets once their references are
    // re-originated onto the first set's.
    QString before;
    {
        // A second worker is used because matching moves the shapes: doing it on the sets of f
        // would change the input of the alignment under test.
        SVXFusion twin;
        twin.setConfig(configOf(stacks));
        twin.buildShapeSets();
        const auto& sets = twin.getShapeSets();
        const ShapeSet<float> first = sets[0]->referenceShapeSet();
        // The first set provides the frame and stays where it is.
        for (std::size_t i = 1; i < sets.size(); ++i) {
            ShapeSet<float> references = sets[i]->referenceShapeSet();
            // The reference set is a local object, yet its move must show in errorOf(sets) below:
            // the test relies on it sharing its shapes with the set it was taken from.
            references.matchSurfaces(first);
        }
        before = errorOf(sets);
    }
    ProgressRecorder monitor;
    f.alignment(monitor);
    const QString after = errorOf(f.getShapeSets());
    EXPECT_NE(before, after);
    // The stacks' ellipses fit as well turned by a half turn and mirrored: the later
    // stacks' orientation is not told.
    QStringList expected = {"Method: principal axes alignement", "Error before alignment: " + before,
                            "Error after alignment: " + after};
    // A half turn about the short axis moves each point by twice its distance from it.
    for (const QString& name : {QStringLiteral("s2"), QStringLiteral("s3")})
        expected << "Alignment of <i>" + name +
                        "</i> is a guess: its reference structures fit as well turned by 180 degrees about the "
                        "short axis, which would move its points by about M; add a reference structure that "
                        "breaks the symmetry, or check the result"
                 << "<i>" + name +
                        "</i> may be a mirror image of <i>s1</i> (slices in reverse order or images flipped), which "
                        "the alignment cannot tell: its reference structures fit as well mirrored";
    // Read before the registration step, which moves the sets again; the distances checked in the
    // loop belong to the aligned positions.
    QStringList aligned = linesAfter(f.getLog(), QStringLiteral("<br ><b>Alignment</b><br >"));
    // The distance the fitted half turn would move, as M once checked.
    const QRegularExpression moved(QStringLiteral("^Alignment of <i>(\\w+)</i> .* by about ([0-9.e+-]+); "));
    for (QString& line : aligned) {
        const QRegularExpressionMatch m = moved.match(line);
        // The method, error and mirror image lines carry no distance and stay as they are for the
        // exact comparison.
        if (!m.hasMatch()) continue;
        const double exact = halfTurnAboutShortAxis(f, m.captured(1).toStdString());
        EXPECT_NEAR(m.captured(2).toDouble(), exact, 1e-3 * exact) << line.toStdString();
        // With the checked figure replaced by M, the remaining text can be compared word for word
        // with the expected lines.
        line.replace(m.capturedStart(2), m.capturedLength(2), QStringLiteral("M"));
    }
    EXPECT_EQ(aligned, expected);

    f.registration(monitor);
    const QStringList lines = linesAfter(f.getLog(), QStringLiteral("<br ><b>Rigid registration</b><br >"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Method: joint registration/averaging global registration"));
    const QRegularExpression convergence(QStringLiteral("^Convergence reached at iteration (\\d+)$"));
    const QRegularExpressionMatch match = convergence.match(lines[1]);
    ASSERT_TRUE(match.hasMatch()) << lines[1].toStdString();
    const int last = match.captured(1).toInt();
    // One line for the method, one for the convergence and last + 1 errors, since the steps count
    // from 0: convergence at iteration 4 makes 1 + 1 + 5 = 7 lines.
    ASSERT_EQ(lines.size(), last + 3);
    // The entries are numbered from 0; the last one is the error the sets end with.
    for (int i = 0; i <= last; ++i)
        EXPECT_TRUE(lines[i + 2].startsWith(QStringLiteral("Registration error at step %1: ").arg(i)))
            << lines[i + 2].toStdString();
    EXPECT_EQ(lines[last + 2], QStringLiteral("Registration error at step %1: ").arg(last) + errorOf(f.getShapeSets()));
    // The monitor was passed to the step directly, so progress must reach it without run().
    EXPECT_TRUE(monitor.count("progressed:") > 0);
}

TEST(SVXFusionTest, TemplateRegistrationFindsTheStackByItsUtf8Name)
{
    Stacks stacks = threeStacks();
    // The stack's name is a byte string and the template's name a QString. The two bytes are one
    // accented letter in UTF-8, so a lookup through another encoding would not find the stack.
    stacks[1]->setName("s\xc3\xa9");
    SVXFusion f;
    builtOnTemplate(f, stacks, QString::fromUtf8("s\xc3\xa9"));
    const QString before = errorOf(f.getShapeSets());
    ProgressRecorder monitor;
    f.registration(monitor);
    const QString after = errorOf(f.getShapeSets());
    EXPECT_NE(before, after);
    // The text is compared exactly: neither error line has a colon, and the second has two spaces
    // before its figures.
    EXPECT_EQ(linesAfter(f.getLog(), QStringLiteral("<br ><b>Rigid registration</b><br >")),
              (QStringList{"Method: registration of each stack on a template",
                           QString::fromUtf8("Template stack: <i>s\xc3\xa9</i>"),
                           "Error before registration " + before, "Error after registration  " + after}));
}

TEST(SVXFusionTest, TemplateNamingNoStackFailsWithNothingRegistered)
{
    Stacks stacks = threeStacks();
    SVXFusion f;
    builtOnTemplate(f, stacks, QStringLiteral("s9"));
    const QString before = errorOf(f.getShapeSets());
    Spies spies(f);
    f.run();
    EXPECT_EQ(spies.completed.count(), 0);
    ASSERT_EQ(spies.failed.count(), 1);
    // The message must tell which template was asked for.
    EXPECT_TRUE(spies.failed.at(0).at(0).toString().contains(QStringLiteral("s9")));
    // The same error as before the run shows that no set was moved before the name was found
    // missing.
    EXPECT_EQ(errorOf(f.getShapeSets()), before);
    EXPECT_EQ(f.getMeanShapeSet(), nullptr);
    f.clear();
    EXPECT_TRUE(f.getShapeSets().empty());
}

TEST(SVXFusionTest, StepErrorIsReportedInPlaceOfCompletion)
{
    Stacks stacks;
    // Polylines give open surfaces, which can be built into sets but which the global registration
    // refuses, so the run gets past the build and fails in a step.
    stacks.push_back(makeStack("s1", {{"R", Polyline}}));
    stacks.push_back(makeStack("s2", {{"R", Polyline}}, 1.1, 3, 3));
    Watched w(configOf(stacks, steps(false, true, false)));
    SVXFusion& f = w.f;
    const ProgressRecorder& recorder = w.recorder;
    const Spies& spies = w.spies;
    f.run();
    EXPECT_EQ(spies.completed.count(), 0);
    ASSERT_EQ(spies.failed.count(), 1);
    // The signal's text has the place of the error on its first line and the message on the
    // second.
    EXPECT_EQ(spies.failed.at(0).at(0).toString(),
              QStringLiteral("void GlobalShapeSetGroupRegistration<T>::apply(ShapeSetGroup<T>&)\n"
                             "At least some references are not quadrangular surfaces"));
    EXPECT_EQ(recorder.count("finished:"), 0);
    // A failed run leaves its sets in place; they go with clear(), which empties the log too.
    ASSERT_EQ(f.getShapeSets().size(), 2u);
    EXPECT_EQ((*f.getShapeSets()[0])[0]->getShapeType(), 5);
    f.clear();
    EXPECT_TRUE(f.getShapeSets().empty());
    EXPECT_TRUE(f.getLog().isEmpty());
}

TEST(SVXFusionTest, RunCancelledBeforeItStartsIsCleared)
{
    Stacks stacks = threeStacks();
    Watched w(configOf(stacks, steps(true, true, true)));
    SVXFusion& f = w.f;
    const ProgressRecorder& recorder = w.recorder;
    const Spies& spies = w.spies;
    QSignalSpy finished(&f, &SVXProgressProxy::finished);
    // The request made before run() must still hold when it starts, so run() may not reset it on
    // entry.
    f.cancel();
    f.run();
    EXPECT_EQ(spies.completed.count(), 0);
    EXPECT_EQ(spies.failed.count(), 0);
    // Neither the worker's end signals nor the proxy's finished may fire: a cancelled run ends
    // without any of the three.
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(recorder.count("finished:"), 0);
    EXPECT_EQ(recorder.count("progressed:Aligning"), 0);
    // Unlike a failed run, a cancelled one clears up after itself, the log included.
    EXPECT_TRUE(f.getShapeSets().empty());
    EXPECT_EQ(f.getMeanShapeSet(), nullptr);
    EXPECT_TRUE(f.getLog().isEmpty());
}

TEST(SVXFusionTest, ProgressTextsAndPolynomialWarpingLog)
{
    Stacks stacks = threeStacks();
    Watched w(configOf(stacks, steps(true, true, true)));
    SVXFusion& f = w.f;
    const ProgressRecorder& recorder = w.recorder;
    const Spies& spies = w.spies;
    f.run();
    ASSERT_EQ(spies.completed.count(), 1);

    const std::vector<std::string> entries = recorder.texts();
    std::vector<std::string> texts;
    // Numeric progress has the form done/total, so entries with a slash are left out and just the
    // step texts remain. rfind with position 0 tests for the prefix.
    for (const std::string& e : entries)
        if (e.rfind("progressed:", 0) == 0 && e.find('/') == std::string::npos) texts.push_back(e);
    EXPECT_EQ(texts, (std::vector<std::string>{"progressed:Initializing shape sets...", "progressed:Aligning shapes...",
                                               "progressed:Registering shapes...", "progressed:Averaging shapes...",
                                               "progressed:Warping shapes..."}));
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[1], "progressed:0/3");
    EXPECT_EQ(entries.back(), "finished:Normalization completed");
    EXPECT_EQ(recorder.count("finished:"), 1);
    // Registration and warping report through the second and third thirds of the chain.
    std::string section;
    for (const std::string& e : entries) {
        // Entries are in the order in which they were reported, so the latest text with dots tells
        // which step a number belongs to.
        if (e.find("...") != std::string::npos) section = e;
        const std::size_t slash = e.find('/');
        if (slash == std::string::npos || e == "progressed:0/3") continue;
        // "progressed:" has 11 characters: in "progressed:45/100" the slash is at 13, and the two
        // characters from 11 on give 45.
        const int done = std::stoi(e.substr(11, slash - 11));
        EXPECT_EQ(e.substr(slash), "/100") << e;
        if (section == "progressed:Registering shapes...") {
            EXPECT_GE(done, 33) << e;
            EXPECT_LE(done, 66) << e;
        } else {
            // Any other step that reports numbers fails here; alignment and averaging are expected
            // to give their text alone.
            EXPECT_EQ(section, "progressed:Warping shapes...") << e;
            EXPECT_GE(done, 66) << e;
        }
    }

    const QStringList lines = linesAfter(f.getLog(), QStringLiteral("<br ><b>Warping</b><br >"));
    // The method, then the counts together with the error before, then the error after. The counts
    // use a break without a space, so they stay one entry.
    ASSERT_EQ(lines.size(), 3);
    int evaluations = 0;
    // The warp is expected to evaluate once for each vertex of each set, empty slots adding
    // nothing of their own.
    for (const ShapeSet<float>* set : f.getShapeSets()) evaluations += set->numVertices();
    EXPECT_EQ(lines[0], QStringLiteral("Method: polynomial deformations of degree 2"));
    const QRegularExpression counts(QStringLiteral(
        "^Evaluations: (\\d+)<br>Jacobian errors: (\\d+)<br>Percentage error: ([^<]+)<br><br>"
        "Error before warping: [^ <]+ [^ <]+$"));
    const QRegularExpressionMatch m = counts.match(lines[1]);
    ASSERT_TRUE(m.hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(m.captured(1).toInt(), evaluations);
    const int jacobian = m.captured(2).toInt();
    // The percentage is recomputed from the two counts in the log: 3 errors in 1200 evaluations
    // would read 0.25.
    EXPECT_EQ(m.captured(3), number(static_cast<float>(jacobian * 100.0 / evaluations)));
    EXPECT_EQ(lines.last(), "Error after warping: " + errorOf(f.getShapeSets()));
}

TEST(SVXFusionTest, RunsInAThreadOfItsOwn)
{
    Stacks stacks = threeStacks();
    const SVXFusionStrategy strategy = steps(true, true, false);
    SVXFusion f;
    f.setConfig(configOf(stacks, strategy));
    f.initLog();
    // Log and sets are made on this thread before the worker moves; the texts expected at the end
    // therefore begin with the alignment and not with the initializing of shape sets.
    f.buildShapeSets();
    QThread thread;
    f.moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, &f, &SVXFusion::run);
    QObject::connect(&f, &SVXFusion::completed, &thread, &QThread::quit);
    // A failure has to stop the thread as well: Qt aborts the program when a QThread is destroyed
    // while still running.
    QObject::connect(&f, &SVXFusion::failed, &thread, &QThread::quit);
    // The signal is overloaded, so the version that carries a text has to be named.
    QSignalSpy progressed(&f, qOverload<QString>(&SVXProgressProxy::progressed));
    QSignalSpy completed(&f, &SVXFusion::completed);
    // Started from the spy's own event loop, so that the signal cannot come first.
    QTimer::singleShot(0, &thread, [&thread] { thread.start(); });
    ASSERT_TRUE(completed.wait(60000));
    // Once the thread has ended, the worker's mean and log can be read here without a race.
    EXPECT_TRUE(thread.wait(60000));
    EXPECT_TRUE(thread.isFinished());
    EXPECT_EQ(completed.count(), 1);
    EXPECT_NE(f.getMeanShapeSet(), nullptr);
    EXPECT_TRUE(f.getLog().contains(QStringLiteral("<br ><b>Rigid registration</b><br >")));
    runEvents();
    QStringList texts;
    for (const QList<QVariant>& args : progressed) texts << args.at(0).toString();
    EXPECT_EQ(texts, (QStringList{"Aligning shapes...", "Registering shapes...", "Averaging shapes..."}));
}

TEST(SVXFusionTest, RebuildAndRerunReplaceTheSetsAndTheMean)
{
    Stacks stacks = threeStacks();
    SVXFusion f;
    f.setConfig(configOf(stacks));
    f.buildShapeSets();
    f.buildShapeSets();
    // The second build replaces the sets of the first; appending would give 6.
    EXPECT_EQ(f.getShapeSets().size(), 3u);
    Spies spies(f);
    f.run();
    f.run();
    EXPECT_EQ(spies.completed.count(), 2);
    EXPECT_EQ(f.getShapeSets().size(), 3u);
    ASSERT_NE(f.getMeanShapeSet(), nullptr);
    // The mean has a slot for each of "R" and "S", although "S" is no reference.
    EXPECT_EQ(f.getMeanShapeSet()->getSize(), 2);
}

TEST(SVXFusionTest, BuildErrorKeepsTheCompletedSets)
{
    Stacks stacks;
    stacks.push_back(makeStack("s1", {{"R", Polygon}}));
    // A configured structure must be drawn as contours.
    stacks.push_back(makeStack("s2", {{"R", Polypoint}}));
    SVXFusion f;
    f.setConfig(configOf(stacks));
    try {
        // s1 is built first and s2 then throws, so the set of s1 is already complete when the
        // error leaves the call.
        f.buildShapeSets();
        FAIL() << "no error";
    } catch (const TypeError& e) {
        EXPECT_EQ(e.getWhat(), "Non CurveStack shape passed as function argument");
    }
    ASSERT_EQ(f.getShapeSets().size(), 1u);
    EXPECT_EQ(f.getShapeSets()[0]->getName(), "s1");
    Spies spies(f);
    // The run meets the same error but reports it through failed instead of throwing, with the
    // place put in front of the message.
    f.run();
    EXPECT_EQ(spies.completed.count(), 0);
    ASSERT_EQ(spies.failed.count(), 1);
    EXPECT_EQ(spies.failed.at(0).at(0).toString(),
              QStringLiteral("void SVXFusion::buildShapeSets()\nNon CurveStack shape passed as function argument"));
    f.clear();
    EXPECT_TRUE(f.getShapeSets().empty());
}

// A model that is resampled needs a contour on a slice and points on each: the build
// stops with a usage error naming the model and its stack, whether the model is a
// configured structure or another contour model, and keeps the sets built before.
TEST(SVXFusionTest, ModelsWithoutOutlinesAreNamedWithTheirStack)
{
    struct Case {
        const char* model;
        bool emptyContour;  // one item without points; otherwise no item at all
        const char* what;
    };
    const std::vector<Case> cases = {
        {"R", false, "Model R of stack s2 has no contour to resample"},
        {"S", false, "Model S of stack s2 has no contour to resample"},
        {"R", true, "Model R of stack s2 has a contour without points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stacks stacks;
        stacks.push_back(makeStack("s1", {{"R", Polygon}, {"S", Polygon}}));
        // The second stack gets a properly drawn version of the other model, so the model of the
        // case is the one thing that can stop the build.
        const std::string other = c.model == std::string("R") ? "S" : "R";
        stacks.push_back(makeStack("s2", {{other, Polygon}}));
        Model* model = stackfixture::addModel(*stacks[1], c.model, Polygon);
        // An item with no points is a contour that exists but is empty, which must give a
        // different message from a model with no item at all.
        if (c.emptyContour) stackfixture::addItem(model, stacks[1]->getSlice(1), {});
        SVXFusion f;
        f.setConfig(configOf(stacks));
        try {
            f.buildShapeSets();
            FAIL() << "no error";
        } catch (const UsageError& e) {
            EXPECT_EQ(e.getWhere(), "void SVXFusion::buildShapeSets()");
            EXPECT_EQ(e.getWhat(), c.what);
        }
        ASSERT_EQ(f.getShapeSets().size(), 1u);
        EXPECT_EQ(f.getShapeSets()[0]->getName(), "s1");
    }
}

// Stacks whose sets already coincide settle at once, and their error does not grow;
// a cancelled worker leaves the registration before its first pass.
TEST(SVXFusionTest, GlobalRegistrationOfCoincidingStacksSettlesAtOnce)
{
    Stacks stacks;
    const std::vector<ModelDrawing> models = {{"R", Polygon, true}, {"S", Polygon, false}};
    // The same drawing under three names, with the same factor and offsets, so there is nothing
    // left to register.
    for (const char* name : {"s1", "s2", "s3"}) stacks.push_back(makeStack(name, models, 1.0, 0, 0));
    SVXFusion f;
    f.setConfig(configOf(stacks, steps(true, true, false)));
    f.initLog();
    f.buildShapeSets();
    ProgressRecorder monitor;
    f.registration(monitor);
    const QStringList lines = linesAfter(f.getLog(), QStringLiteral("<br ><b>Rigid registration</b><br >"));
    ASSERT_GE(lines.size(), 3);
    const QRegularExpression convergence(QStringLiteral("^Convergence reached at iteration (\\d+)$"));
    const QRegularExpressionMatch match = convergence.match(lines[1]);
    ASSERT_TRUE(match.hasMatch()) << lines[1].toStdString();
    // A bound and not an exact number: settling may take a pass or two even with nothing to move.
    EXPECT_LE(match.captured(1).toInt(), 2);
    const QString zero = QStringLiteral(": 0 0");
    // From index 2 on the lines are the step errors; both the mean and the second figure must
    // print as plain 0 at each step, so no pass may push the sets apart.
    for (int i = 2; i < lines.size(); ++i) EXPECT_TRUE(lines[i].endsWith(zero)) << lines[i].toStdString();

    // These stacks differ in size and place, so the cancelled registration would have had real
    // work to do.
    const Stacks others = threeStacks();
    SVXFusion canceled;
    canceled.setConfig(configOf(others, steps(true, true, false)));
    canceled.initLog();
    canceled.buildShapeSets();
    canceled.cancel();
    canceled.registration(monitor);
    // A missing convergence line shows that the passes were left early and not reported as
    // settled.
    EXPECT_FALSE(canceled.getLog().contains(QStringLiteral("Convergence")));
}

}  // namespace svxfusion_test
