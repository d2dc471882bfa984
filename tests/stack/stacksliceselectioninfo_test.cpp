/*
 * Checks the summary of the selected vertices on one slice: whether there are none, whether
 * several items have some, whether those items share a geometry, and whether one is selected in
 * part. SliceWithModels supplies a slice with models of three geometries, and expectSummary
 * compares the five answers at once. Setting a new slice computes the summary, while later changes
 * to its items need a call of update.
 */
#include <gtest/gtest.h>

#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stacksliceselectioninfo.h"
#include "stack/stackslice.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace stacksliceselectioninfo_test {

namespace {

// The model named closed keeps the geometry a new Model has, which the tests below expect to be
// Polygon.
struct SliceWithModels {
    StackSlice slice;
    Model closed, open, points;
    SliceWithModels()
    {
        open.getProperties().setGeometry(Polyline);
        points.getProperties().setGeometry(Polypoint);
    }
    // An item of three vertices with the first `selected` of them selected.
    ModelItem* add(Model& model, int selected)
    {
        auto* item = new ModelItem;
        item->setModel(&model);
        item->setSlice(&slice);
        Vertices<int> vs(2, 0, 3, 3);
        Vector<int> p(2);
        for (int i = 0; i < 3; ++i) {
            p[0] = i;
            vs.append(p);
        }
        item->setVertices(vs);
        // Selecting comes after setVertices, so that each index names a vertex the item already
        // has. A count of 3 selects the whole item, 1 a part of it and 0 nothing.
        for (int i = 0; i < selected; ++i) item->selection.set(true, i, false);
        item->attach();
        return item;
    }
};

// The geometry is expected to be 3 both when nothing is selected and when the selected items
// differ in geometry.
void expectSummary(const StackSliceSelectionInfo& info, bool empty, bool multiple, bool homogeneous, bool partial,
                   int geometry)
{
    EXPECT_EQ(info.emptySelection(), empty);
    EXPECT_EQ(info.multipleSelection(), multiple);
    EXPECT_EQ(info.homogeneousSelection(), homogeneous);
    EXPECT_EQ(info.partialSelection(), partial);
    EXPECT_EQ(info.selectionGeometry(), geometry);
}

} // namespace

TEST(StackSliceSelectionInfo, Summaries)
{
    StackSliceSelectionInfo fresh;
    EXPECT_EQ(fresh.getSlice(), nullptr);
    expectSummary(fresh, true, false, false, false, 3);
    {
        SliceWithModels s;
        StackSliceSelectionInfo info;
        info.setSlice(&s.slice);
        expectSummary(info, true, false, false, false, 3);
        s.add(s.closed, 0);
        info.update();
        expectSummary(info, true, false, false, false, 3);
    }
    {
        SliceWithModels s;
        // One item is selected whole and the other with 1 of 3 vertices, which is enough to make
        // the selection partial.
        s.add(s.closed, 3);
        s.add(s.points, 1);
        StackSliceSelectionInfo info;
        info.setSlice(&s.slice);
        expectSummary(info, false, true, false, true, 3);
    }
    {
        SliceWithModels s;
        s.add(s.open, 3);
        // An item without selected vertices does not count: its different geometry leaves the
        // selection homogeneous, and its missing vertices do not make it partial.
        s.add(s.closed, 0);
        s.add(s.open, 3);
        StackSliceSelectionInfo info;
        info.setSlice(&s.slice);
        expectSummary(info, false, true, true, false, Polyline);
        // Mixed geometries stay mixed even when a later item matches the first.
        s.add(s.points, 3);
        s.add(s.open, 3);
        info.update();
        expectSummary(info, false, true, false, false, 3);
    }
    {
        SliceWithModels s;
        ModelItem* item = s.add(s.closed, 3);
        StackSliceSelectionInfo info;
        info.setSlice(&s.slice);
        expectSummary(info, false, false, true, false, Polygon);
        item->selection.set(false);
        // Setting the slice that is already set does not recompute, so the summary still shows the
        // selection from before it was cleared.
        info.setSlice(&s.slice);
        expectSummary(info, false, false, true, false, Polygon);
    }
}

TEST(StackSliceSelectionInfo, NoSliceIsAnEmptySummary)
{
    SliceWithModels s;
    s.add(s.closed, 3);
    StackSliceSelectionInfo info;
    info.setSlice(&s.slice);
    expectSummary(info, false, false, true, false, Polygon);
    info.setSlice(nullptr);
    EXPECT_EQ(info.getSlice(), nullptr);
    expectSummary(info, true, false, false, false, 3);
    // With no slice, update has nothing to read and must leave the empty summary as it is.
    info.update();
    expectSummary(info, true, false, false, false, 3);
}

}  // namespace stacksliceselectioninfo_test
