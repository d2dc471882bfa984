/*
 * Runs the resampling, Fourier, Douglas-Peucker and reorigin tools through their modal dialogs and
 * checks what they leave on the contour, its selection and the undo history. A test registers an
 * answer with answerModal() and then triggers the tool's action; the answer runs while the dialog
 * is open, inside trigger(), and reads the preview from the canvas's extra item. Once trigger()
 * returns, the item is compared with known points or with a separately computed list, and undo has
 * to bring the old points back. The contour must be selected before a run, since without a
 * selection the tools end at once.
 */
#include <algorithm>
#include <cmath>

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QSpinBox>

#include "geometry/curve.h"
#include "geometry/fourierdescriptors.h"
#include "gui/framework/qinputbox.h"
#include "gui/framework/svxmovevertexaction.h"
#include "gui/framework/svxcurveresamplingdialog.h"
#include "gui/framework/svxfourierdialog.h"
#include "gui/views/svxsliceeditwidgetmediatordouglaspeuckerdecimationdelegate.h"
#include "gui/views/svxsliceeditwidgetmediatorfourierdelegate.h"
#include "gui/views/svxsliceeditwidgetmediatorreorigindelegate.h"
#include "gui/views/svxsliceeditwidgetmediatorresamplingdelegate.h"
#include "tests/gui/views/sliceeditfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxsliceeditcontourtools_test {

namespace {

using namespace sliceedit;
using stackfixture::addItem;
using stackfixture::addModel;

// Takes the first spin box found inside the input box and dereferences it unchecked, so the input
// box has to contain one.
QSpinBox& spinOf(QInputBox& box) { return *box.findChild<QSpinBox*>(); }
// A value entered as a user would: the box's signal goes out.
void enter(QInputBox& box, int value) { spinOf(box).setValue(value); }

// The square of side 100 with the middles of its sides: perimeter 400, 8 vertices.
const Points square8 = {{50, 50}, {100, 50}, {150, 50}, {150, 100}, {150, 150}, {100, 150}, {50, 150}, {50, 100}};

// Brings a vertex list into the form pointsOf() gives for an item, so that a computed curve and a
// preview compare with a plain equality.
Points listPoints(const Vertices<int>& list)
{
    Points points;
    for (int i = 0; i < list.getNumVertices(); ++i) points.emplace_back(list.vertex(i)[0], list.vertex(i)[1]);
    return points;
}

// The way back from listPoints(). The list is built anew at each call, so one handed to
// setVertices() shares nothing with what the item held before.
Vertices<int> toList(const Points& points)
{
    Vertices<int> list(2, 0, static_cast<int>(points.size()), 10);
    Vector<int> v(2u);
    for (const auto& [x, y] : points) {
        v[0] = x;
        v[1] = y;
        list.append(v);
    }
    return list;
}

// True from the first selected vertex on; its negation therefore proves that nothing is selected,
// where isComplete() speaks of the whole contour.
bool anySelected(const ModelItem& item)
{
    for (int i = 0; i < item.getSize(); ++i)
        if (item.selection.isSelected(i)) return true;
    return false;
}

// Adds the two questions these tests ask during a dialog: what the preview holds, and whether the
// contour itself is still among the items of its slice.
class ContourToolTest : public ContourTest
{
protected:
    // Null when no tool is previewing, which the tests use to see that a tool has tidied up; check
    // it before dereferencing.
    const ModelItem* extra() { return canvas().getExtraItem(); }
    // Compares pointers, not points: a copy with equal vertices would not count as the contour
    // being on the slice.
    bool onSlice(const ModelItem* item)
    {
        for (int i = 0; i < slice->getNumItems(); ++i)
            if (slice->getItem(i) == item) return true;
        return false;
    }
};

// One full run with OK, one undo, then a run with Cancel on the same contour.
TEST_F(ContourToolTest, ResamplingPreviewsHidesTheContourAndCommitsOneStep)
{
    ModelItem* item = selectContour(square8);
    // The expectations inside the answer run only if the dialog opens. Without this flag a tool
    // that opened none would skip them unnoticed.
    bool seen = false;
    windowtest::answerModal<SVXCurveResamplingDialog>([&](SVXCurveResamplingDialog& dialog) {
        seen = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Contour resampling"));
        EXPECT_TRUE(dialog.applyToAllBox().isVisibleTo(&dialog));
        EXPECT_EQ(spinOf(dialog.valueBox()).minimum(), 3);
        // The upper limit is one vertex per unit of perimeter, here 4 * 100 = 400; the lower limit
        // is the smallest closed shape.
        EXPECT_EQ(spinOf(dialog.valueBox()).maximum(), 400);
        // The box starts at the contour's own count. Eight steps of 400 / 8 = 50 land on the eight
        // existing vertices, so the first preview equals the contour.
        EXPECT_EQ(dialog.getValue(), 8);
        // Only the preview shows the contour, entirely selected.
        EXPECT_FALSE(onSlice(item));
        ASSERT_NE(extra(), nullptr);
        EXPECT_EQ(pointsOf(*extra()), square8);
        EXPECT_TRUE(extra()->selection.isComplete());
        // Four steps of 400 / 4 = 100 from (50, 50) land on the corners only, and the middles of
        // the sides drop out.
        enter(dialog.valueBox(), 4);
        EXPECT_EQ(pointsOf(*extra()), (Points{{50, 50}, {150, 50}, {150, 150}, {50, 150}}));
        windowtest::screenshot(canvas(), QStringLiteral("sliceedit-resampling-preview"));
        windowtest::screenshot(dialog, QStringLiteral("sliceedit-resampling-dialog"));
        dialog.accept();
    });
    // The answer has to be registered before this call, because trigger() does not return until
    // the dialog has closed.
    mediator().resampleAction()->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(pointsOf(*item), (Points{{50, 50}, {150, 50}, {150, 150}, {50, 150}}));
    EXPECT_FALSE(anySelected(*item));
    // The contour was off the slice during the preview; it is the same object that comes back, now
    // as the last item.
    EXPECT_EQ(slice->getItem(slice->getNumItems() - 1), item);
    EXPECT_EQ(extra(), nullptr);
    EXPECT_FALSE(mediator().getResamplingDelegate()->isActive());
    history().undo();
    EXPECT_EQ(pointsOf(*item), square8);
    // A single undo empties the history, so taking the contour off and putting it back were not
    // recorded as steps of their own.
    EXPECT_FALSE(history().isUndoable());

    // Cancel records nothing and puts the contour back.
    item->selection.set(true);
    // The value is changed before the reject, so that there is a preview differing from the
    // contour to throw away.
    windowtest::answerModal<SVXCurveResamplingDialog>([&](SVXCurveResamplingDialog& dialog) {
        enter(dialog.valueBox(), 5);
        dialog.reject();
    });
    mediator().resampleAction()->trigger();
    EXPECT_EQ(pointsOf(*item), square8);
    EXPECT_TRUE(onSlice(item));
    EXPECT_FALSE(history().isUndoable());
}

// The perimeter is about 13.66, so 13 steps are 1.05 long and advance each coordinate by 0.74 on
// the diagonal: 10.74 and 11.49 both round to 11.
TEST_F(ContourToolTest, ResamplingDropsRoundedDuplicates)
{
    // Steps of about 1.05 along the diagonal round twice onto (11, 11).
    const Points small = {{10, 10}, {14, 14}, {10, 14}};
    ModelItem* item = selectContour(small);
    windowtest::answerModal<SVXCurveResamplingDialog>([&](SVXCurveResamplingDialog& dialog) {
        EXPECT_EQ(spinOf(dialog.valueBox()).maximum(), 13);  // 5.66 + 4 + 4 truncated
        enter(dialog.valueBox(), 13);
        dialog.accept();
    });
    mediator().resampleAction()->trigger();
    const Points result = pointsOf(*item);
    // The count asked for is thus an upper bound: repeated points are dropped and not replaced by
    // others.
    EXPECT_LT(result.size(), 13u);
    EXPECT_EQ(std::count(result.begin(), result.end(), std::pair<int, int>(11, 11)), 1);
    EXPECT_GE(result.size(), 3u);
    EXPECT_EQ(result.front(), (std::pair<int, int>(10, 10)));
    for (std::size_t i = 1; i < result.size(); ++i) EXPECT_NE(result[i], result[i - 1]);
}

// With the box ticked the count typed for the selected contour is turned into a spacing, 400 / 8 =
// 50, and that spacing is applied to the other contours of the model, on other slices too.
TEST_F(ContourToolTest, ResamplingAppliedToAllKeepsTheSpacing)
{
    ModelItem* item = selectContour(square8);
    StackSlice* other = addSlice(200, 200);
    const Points big = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
    const Points tiny = {{5, 5}, {7, 5}, {5, 7}};
    ModelItem* twice = addItem(model, other, big);
    ModelItem* few = addItem(model, other, tiny);
    windowtest::answerModal<SVXCurveResamplingDialog>([&](SVXCurveResamplingDialog& dialog) {
        enter(dialog.valueBox(), 8);
        dialog.applyToAllBox().setChecked(true);
        dialog.accept();
    });
    mediator().resampleAction()->trigger();
    EXPECT_EQ(item->getSize(), 8);
    EXPECT_EQ(twice->getSize(), 16);  // spacing 50 over a perimeter of 800
    EXPECT_EQ(pointsOf(*twice)[1], (std::pair<int, int>(50, 0)));
    // The perimeter of about 6.8 is shorter than one spacing of 50, yet the contour keeps three
    // vertices and does not collapse.
    EXPECT_EQ(few->getSize(), 3);
    // All three contours come back with one undo: the run over the model is a single step.
    history().undo();
    EXPECT_EQ(pointsOf(*item), square8);
    EXPECT_EQ(pointsOf(*twice), big);
    EXPECT_EQ(pointsOf(*few), tiny);
    EXPECT_FALSE(history().isUndoable());
}

TEST_F(ContourToolTest, FourierSlidersFollowEachOtherAndOkFiltersAtFullFidelity)
{
    // The radius alternates between 54 and 66, giving a strong high frequency for the filter to
    // remove. The casts cut towards zero: vertex 0 is (154, 100), vertex 1 is (165, 110).
    Points wobbly;
    for (int i = 0; i < 40; ++i) {
        const double a = 2 * 3.14159265358979 * i / 40;
        const double r = 60 + (i % 2 ? 6 : -6);
        wobbly.emplace_back(100 + static_cast<int>(r * std::cos(a)), 100 + static_cast<int>(r * std::sin(a)));
    }
    ModelItem* item = selectContour(wobbly);
    // The expected result comes from the filter itself, not from the input points. The filter
    // rewrites its curve in place, so detach() goes first to keep the item's own vertices out of
    // it.
    Curve<int> full(Vertices<int>(item->getVertices()), false);
    full.detach();
    FourierDescriptors<int>::filter(full, 1.0f);
    windowtest::answerModal<SVXFourierDialog>([&](SVXFourierDialog& dialog) {
        EXPECT_EQ(dialog.getFidelity(), 100);
        // Half of the 40 vertices.
        EXPECT_EQ(spinOf(dialog.descriptorsBox()).maximum(), 20);
        ASSERT_NE(extra(), nullptr);
        EXPECT_TRUE(onSlice(item));  // smoothing leaves the contour drawn
        EXPECT_EQ(pointsOf(*extra()), listPoints(full));
        EXPECT_FALSE(anySelected(*extra()));
        // Fewer descriptors: the fidelity follows as an integer percent.
        enter(dialog.descriptorsBox(), 3);
        Curve<int> three(Vertices<int>(item->getVertices()), false);
        three.detach();
        // The type of the second argument picks the overload: an int is a number of descriptors
        // and returns the fidelity reached, a float is a fidelity and returns the number kept.
        const float fidelity = FourierDescriptors<int>::filter(three, 3);
        // The cast truncates and does not round: a fidelity of 0.879 shows as 87.
        EXPECT_EQ(dialog.getFidelity(), static_cast<int>(fidelity * 100.0f));
        EXPECT_EQ(pointsOf(*extra()), listPoints(three));
        // A fidelity: the descriptor count follows.
        enter(dialog.fidelityBox(), 50);
        Curve<int> half(Vertices<int>(item->getVertices()), false);
        half.detach();
        const int kept = FourierDescriptors<int>::filter(half, 0.5f);
        EXPECT_EQ(dialog.descriptorsBox().getValue(), kept);
        EXPECT_EQ(pointsOf(*extra()), listPoints(half));
        windowtest::screenshot(canvas(), QStringLiteral("sliceedit-fourier-preview"));
        windowtest::screenshot(dialog, QStringLiteral("sliceedit-fourier-dialog"));
        // Previews change neither the contour nor a list that shares a former preview's vertices.
        const Vertices<int> held = extra()->getVertices();
        // Two more previews while the list of the earlier one is still held; a preview written
        // into shared storage would change that list.
        enter(dialog.descriptorsBox(), 2);
        enter(dialog.descriptorsBox(), 5);
        EXPECT_EQ(listPoints(held), listPoints(half));
        EXPECT_EQ(pointsOf(*item), wobbly);
        // Going back to 100 has to give the first preview again, which works only if a preview
        // starts from the contour and not from the preview before it.
        enter(dialog.fidelityBox(), 100);
        EXPECT_EQ(pointsOf(*extra()), listPoints(full));
        dialog.accept();
    });
    mediator().fourierAction()->trigger();
    EXPECT_EQ(pointsOf(*item), listPoints(full));
    EXPECT_FALSE(anySelected(*item));
    history().undo();
    EXPECT_EQ(pointsOf(*item), wobbly);
}

// The previews smooth the spectrum kept for the dialog: at every fidelity and count
// they are the contour smoothed afresh, and a change of the contour, by an edit or by
// a list put in its place, is smoothed from its new vertices.
TEST_F(ContourToolTest, FourierPreviewsFromTheKeptSpectrumEqualSmoothingTheContour)
{
    // A five-lobed outline with a jitter on every third vertex. The radius stays between 54 and 85
    // around (100, 100); vertex 0 has 70 - 4 = 66 and lies at (166, 100).
    Points star;
    for (int i = 0; i < 64; ++i) {
        const double a = 2 * 3.14159265358979 * i / 64;
        const double r = 70 + 12 * std::sin(5 * a) + (i % 3 ? 3 : -4);
        star.emplace_back(100 + static_cast<int>(r * std::cos(a)), 100 + static_cast<int>(r * std::sin(a)));
    }
    ModelItem* item = selectContour(star);
    using Delegate = SVXSliceEditWidgetMediatorFourierDelegate;
    // The preview of a fidelity and of a count, each from the item's present vertices
    // (a value the box shows already sends nothing, so another goes first).
    auto expectFidelity = [&](SVXFourierDialog& dialog, int percent) {
        SCOPED_TRACE(testing::Message() << "fidelity " << percent);
        if (dialog.getFidelity() == percent) enter(dialog.fidelityBox(), percent - 1);
        enter(dialog.fidelityBox(), percent);
        Vertices<int> expected;
        // The reference is smoothed from the item's present vertices at each call, so it follows
        // whatever the test has done to the item in the meantime.
        const int kept = Delegate::smooth(item->getVertices(), expected, static_cast<float>(percent) / 100.0f);
        EXPECT_EQ(pointsOf(*extra()), listPoints(expected));
        EXPECT_EQ(dialog.descriptorsBox().getValue(), kept);
    };
    auto expectCount = [&](SVXFourierDialog& dialog, int count) {
        SCOPED_TRACE(testing::Message() << "count " << count);
        if (dialog.descriptorsBox().getValue() == count) enter(dialog.descriptorsBox(), count + 1);
        enter(dialog.descriptorsBox(), count);
        Vertices<int> expected;
        // With an int the overload returns the fidelity, which the dialog shows as a truncated
        // percent.
        const float fidelity = Delegate::smooth(item->getVertices(), expected, count);
        EXPECT_EQ(pointsOf(*extra()), listPoints(expected));
        EXPECT_EQ(dialog.getFidelity(), static_cast<int>(fidelity * 100.0f));
    };
    bool seen = false;
    windowtest::answerModal<SVXFourierDialog>([&](SVXFourierDialog& dialog) {
        seen = true;
        ASSERT_NE(extra(), nullptr);
        // The values jump up and down on purpose: a preview that depended on the one before it
        // would differ from the fresh smoothing.
        for (int percent : {90, 50, 99, 20, 75}) expectFidelity(dialog, percent);
        for (int count : {1, 4, 31, 2, 12}) expectCount(dialog, count);

        // A vertex moved in place by an edit.
        const Points before = pointsOf(*extra());
        // The point (190, 10) is about 127 from the centre, well outside the outline, so that
        // moving one vertex there shows in the smoothed result.
        Vector<int> far(2u);
        far[0] = 190;
        far[1] = 10;
        SVXMoveVertexAction move(*item);
        move.setIndex(7);
        move.setPoint(far);
        move.apply();
        // The loop above ended at 12, which is also the count that 'before' was taken at. Going to
        // 13 and back to 12 compares two previews of equal count, so only the moved vertex can
        // make them differ.
        expectCount(dialog, 13);
        expectCount(dialog, 12);
        EXPECT_NE(pointsOf(*extra()), before);
        expectFidelity(dialog, 80);

        // Another list of another length in the item's place.
        item->setVertices(toList(square8));
        expectCount(dialog, 3);
        expectFidelity(dialog, 60);
        // ... and one of the same length.
        item->setVertices(toList({{40, 40}, {120, 30}, {160, 90}, {150, 160}, {90, 150}, {60, 170}, {30, 120}, {45, 80}}));
        // Both lists have eight vertices, so a check of the length alone would miss this change.
        // If the box still shows 60, the helper enters 59 first to make it send.
        expectFidelity(dialog, 60);
        expectCount(dialog, 2);
        dialog.reject();
    });
    mediator().fourierAction()->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(extra(), nullptr);

    // The next run smooths the contour as it is then.
    item->setVertices(toList(star));
    // A tool works on a selected contour only, so the selection is set again before the second
    // run.
    item->selection.set(true);
    seen = false;
    windowtest::answerModal<SVXFourierDialog>([&](SVXFourierDialog& dialog) {
        seen = true;
        expectFidelity(dialog, 70);
        expectCount(dialog, 6);
        dialog.reject();
    });
    mediator().fourierAction()->trigger();
    ASSERT_TRUE(seen);
}

// Every contour is filtered at the fidelity typed, 0.6, each from its own points; one undo
// restores both.
TEST_F(ContourToolTest, FourierAppliedToAllFiltersEveryContourOfTheModel)
{
    ModelItem* item = selectContour(square8);
    StackSlice* other = addSlice(200, 200);
    const Points tri = {{10, 10}, {90, 20}, {50, 80}, {30, 60}, {20, 40}};
    ModelItem* second = addItem(model, other, tri);
    // toList() gives the curve a list of its own, so there is no other holder to detach from
    // before filtering.
    auto filtered = [](const Points& points, float f) {
        Curve<int> c(toList(points), false);
        FourierDescriptors<int>::filter(c, f);
        return c;
    };
    windowtest::answerModal<SVXFourierDialog>([&](SVXFourierDialog& dialog) {
        enter(dialog.fidelityBox(), 60);
        dialog.applyToAllBox().setChecked(true);
        dialog.accept();
    });
    mediator().fourierAction()->trigger();
    EXPECT_EQ(pointsOf(*item), listPoints(filtered(square8, 0.6f)));
    EXPECT_EQ(pointsOf(*second), listPoints(filtered(tri, 0.6f)));
    history().undo();
    EXPECT_EQ(pointsOf(*item), square8);
    EXPECT_EQ(pointsOf(*second), tri);
    EXPECT_FALSE(history().isUndoable());
}

TEST_F(ContourToolTest, DouglasPeuckerRefusesFewerThanThreeVertices)
{
    const Points line = {{20, 20}, {60, 20}, {100, 20}, {140, 22}, {180, 20}};
    ModelItem* item = selectContour(line, Polyline);
    windowtest::answerModal<SVXCurveResamplingDialog>([&](SVXCurveResamplingDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Douglas-Peucker decimation"));
        EXPECT_FALSE(dialog.applyToAllBox().isVisibleTo(&dialog));
        EXPECT_EQ(dialog.getValue(), 1);
        EXPECT_EQ(spinOf(dialog.valueBox()).maximum(), 100);
        EXPECT_EQ(pointsOf(*extra()), (Points{{20, 20}, {100, 20}, {140, 22}, {180, 20}}));
        // Tolerance 0 gives the same four points: a vertex exactly on the line has distance 0 and
        // is dropped even then.
        enter(dialog.valueBox(), 0);
        EXPECT_EQ(pointsOf(*extra()), (Points{{20, 20}, {100, 20}, {140, 22}, {180, 20}}));
        EXPECT_TRUE(extra()->selection.isComplete());
        windowtest::screenshot(dialog, QStringLiteral("sliceedit-douglaspeucker-dialog"));
        enter(dialog.valueBox(), 5);
        EXPECT_EQ(extra()->getSize(), 2);
        dialog.accept();
    });
    // Has to be in place before the trigger, since the refusal appears while trigger() is still
    // running.
    MessageAnswerer answers;
    mediator().douglasPeuckerAction()->trigger();
    EXPECT_EQ(answers.last.count, 1);
    EXPECT_EQ(answers.last.title, QStringLiteral("Douglas-Peucker decimation"));
    EXPECT_EQ(answers.last.text, QStringLiteral("Cannot decimate to less than 3 vertices"));
    // A refusal ends like a cancel: old points, contour back on the slice, nothing to undo.
    EXPECT_EQ(pointsOf(*item), line);
    EXPECT_TRUE(onSlice(item));
    EXPECT_FALSE(history().isUndoable());

    item->selection.set(true);
    // Accepted untouched, so the starting tolerance is what gets committed; it leaves four
    // vertices and passes the limit of three.
    windowtest::answerModal<SVXCurveResamplingDialog>([&](SVXCurveResamplingDialog& dialog) { dialog.accept(); });
    mediator().douglasPeuckerAction()->trigger();
    EXPECT_EQ(pointsOf(*item), (Points{{20, 20}, {100, 20}, {140, 22}, {180, 20}}));
    history().undo();
    EXPECT_EQ(pointsOf(*item), line);
}

TEST_F(ContourToolTest, ReoriginTurnsTheOrderAndUndoRestoresIt)
{
    Points ten;
    // A closed run of ten different points: x goes from 100 to 140 at y 50, then back from 140 to
    // 100 at y 90.
    for (int i = 0; i < 10; ++i) ten.emplace_back(100 + (i < 5 ? 10 * i : 10 * (9 - i)), i < 5 ? 50 : 90);
    ModelItem* item = selectContour(ten);
    windowtest::answerModal<SVXCurveResamplingDialog>([&](SVXCurveResamplingDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Contour reparameterization"));
        // The value is the index of the vertex to start from, so the last one allowed is 10 - 1 =
        // 9, and 0 leaves the order as it is.
        EXPECT_EQ(spinOf(dialog.valueBox()).maximum(), 9);
        EXPECT_EQ(dialog.getValue(), 0);
        EXPECT_FALSE(onSlice(item));
        enter(dialog.valueBox(), 3);
        windowtest::screenshot(dialog, QStringLiteral("sliceedit-reorigin-dialog"));
        dialog.accept();
    });
    mediator().changeOriginAction()->trigger();
    // Starting from vertex 3, (130, 50), the first three vertices move to the end in their old
    // order; no point is added or lost.
    Points turned(ten.begin() + 3, ten.end());
    turned.insert(turned.end(), ten.begin(), ten.begin() + 3);
    EXPECT_EQ(pointsOf(*item), turned);
    EXPECT_FALSE(anySelected(*item));
    EXPECT_TRUE(onSlice(item));
    history().undo();
    EXPECT_EQ(pointsOf(*item), ten);
}

namespace {

// A value typed into the dialog's box and ended with a key: Return is OK, the
// contour takes the preview of the typed value in one step; Escape is Cancel.
struct KeyedTool {
    // Becomes part of the test's name through the generator at the end, so it may hold only
    // letters, digits and underscores.
    const char* name;
    // A pointer to the getter and not the action itself, because the mediator exists only once a
    // test's fixture is set up.
    QAction* (SVXSliceEditWidgetMediator::*action)() const;
    // Chooses the dialog to wait for: true for the Fourier dialog, typing into its fidelity box,
    // false for the dialog the other three tools share.
    bool fourier;
    // Digits only, and within the range of the tool's box, as the test compares the box's value
    // with this text turned into a number.
    const char* typed;
    Points contour;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyedTool; without it a failure would print the raw bytes of the struct.
void PrintTo(const KeyedTool& tool, std::ostream* os) { *os << tool.name; }

// The square of side 100 with the middles of its sides pushed 5 outwards.
const Points bulging8 = {{50, 50}, {100, 45}, {150, 50}, {155, 100}, {150, 150}, {100, 155}, {50, 150}, {45, 100}};

// Runs one tool per parameter. typeAndPress() does a whole run, from trigger to closed dialog, and
// hands back the last preview for the test to compare.
class KeyedContourToolTest : public ContourToolTest, public testing::WithParamInterface<KeyedTool>
{
protected:
    // Types the value over the box's text, as a user would, and presses the key;
    // answers the preview shown just before the key.
    Points typeAndPress(Qt::Key key)
    {
        const KeyedTool& tool = GetParam();
        Points preview;
        const auto answer = [&](QDialog& dialog, QInputBox& box) {
            QSpinBox& spin = spinOf(box);
            spin.setFocus();
            // Typed digits replace selected text; without the selection the 4 would join the 8
            // already in the resampling box.
            spin.selectAll();
            QTest::keyClicks(&spin, QString::fromLatin1(tool.typed));
            EXPECT_EQ(box.getValue(), QString::fromLatin1(tool.typed).toInt());
            // Copied before the key is pressed, because closing the dialog takes the extra item
            // away.
            if (extra()) preview = pointsOf(*extra());
            QTest::keyClick(&spin, key);
            // If the key did not close the dialog, the failure is recorded and the dialog
            // rejected; otherwise its modal loop would keep the test from ending.
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the key left the dialog open";
                dialog.reject();
            }
        };
        if (tool.fourier)
            windowtest::answerModal<SVXFourierDialog>([&](SVXFourierDialog& d) { answer(d, d.fidelityBox()); });
        else
            windowtest::answerModal<SVXCurveResamplingDialog>(
                [&](SVXCurveResamplingDialog& d) { answer(d, d.valueBox()); });
        (mediator().*tool.action)()->trigger();
        // By now the dialog has come and gone inside trigger(), so the answer has filled the
        // preview; its references to the locals here are no longer used.
        return preview;
    }
};

} // namespace

// Escape goes first: the preview must differ from the contour, or an unchanged contour would prove
// nothing. Return then has to show the same preview again and commit exactly that.
TEST_P(KeyedContourToolTest, ReturnTakesTheTypedValueAndEscapeCancels)
{
    const KeyedTool& tool = GetParam();
    ModelItem* item = selectContour(tool.contour);
    const Points preview = typeAndPress(Qt::Key_Escape);
    EXPECT_NE(preview, tool.contour);
    EXPECT_EQ(pointsOf(*item), tool.contour);
    EXPECT_FALSE(history().isUndoable());

    item->selection.set(true);
    EXPECT_EQ(typeAndPress(Qt::Key_Return), preview);
    EXPECT_EQ(pointsOf(*item), preview);
    ASSERT_TRUE(history().isUndoable());
    history().undo();
    EXPECT_EQ(pointsOf(*item), tool.contour);
}

// The values are chosen to change their contours: 4 leaves the corners of the square, tolerance 10
// swallows middles that stand 5 off their sides, and origin 3 starts at (150, 100).
INSTANTIATE_TEST_SUITE_P(
    Tools, KeyedContourToolTest,
    testing::Values(KeyedTool{"Resampling", &SVXSliceEditWidgetMediator::resampleAction, false, "4", square8},
                    KeyedTool{"DouglasPeucker", &SVXSliceEditWidgetMediator::douglasPeuckerAction, false, "10", bulging8},
                    KeyedTool{"Reorigin", &SVXSliceEditWidgetMediator::changeOriginAction, false, "3", square8},
                    KeyedTool{"Fourier", &SVXSliceEditWidgetMediator::fourierAction, true, "40", bulging8}),
    [](const testing::TestParamInfo<KeyedTool>& info) { return std::string(info.param.name); });

// No answer is registered here, so each trigger has to return by itself, leaving neither a preview
// nor an undo step.
TEST_F(ContourToolTest, ToolsWithoutASelectedItemEndAtOnce)
{
    ModelItem* item = selectContour(square8);
    item->selection.set(false);
    for (QAction* action : {mediator().resampleAction(), mediator().fourierAction(), mediator().changeOriginAction(),
                            mediator().douglasPeuckerAction()})
        action->trigger();  // no dialog: a modal one would block here
    EXPECT_EQ(pointsOf(*item), square8);
    EXPECT_FALSE(history().isUndoable());
    EXPECT_EQ(extra(), nullptr);
}

} // namespace

}  // namespace svxsliceeditcontourtools_test
