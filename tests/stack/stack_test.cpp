/*
 * Checks the stack as the owner of slices, models and standard images, and the answers it derives
 * from them: lookups, calibration curves, regular spacing, colour content, vertex masks and the
 * printed dump. Two helpers build the content: one adds a named slice, the other an item that ties
 * a model to a slice. Items are listed on both sides, so adding, removing or deleting a model must
 * keep the slices' lists in step. Stub sources supply sizes, and real TIFF files are written where
 * pixels count.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/lengthunit.h"
#include "imaging/image.h"
#include "imaging/imagesource.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "imaging/voxelmatrix.h"
#include "stack/calibrationcurve.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stack.h"
#include "stack/stackslice.h"
#include "stack/standardimage.h"
#include "tests/common/capture.h"
#include "tests/common/tempdir.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace stack_test {

namespace {

// A source of a given size that reads nothing.
class SizedSource : public ImageSource
{
public:
    SizedSource(int rows, int columns) : rows_(rows), columns_(columns) {}
    SizedSource* clone() const override { return new SizedSource(*this); }
    int getType() const override { return 0; }
    bool isDefined() const override { return true; }
    int getSize1() const override { return rows_; }
    int getSize2() const override { return columns_; }
    int getDepth() const override { return 8; }
    const Colormap* getColormap() const override { return nullptr; }

private:
    int rows_;
    int columns_;
};

// The slice learns its stack before it is listed there, and the tests leave its deletion to the
// stack. With no source given, the slice stays without one.
StackSlice* addSlice(Stack& stack, const std::string& name, const ImageSource* source = nullptr)
{
    auto* s = new StackSlice;
    s->setStack(&stack);
    s->setName(name);
    if (source) s->setImageSource(*source);
    stack.addSlice(s);
    return s;
}

// Model, slice and vertices are set first because attaching lists the item with the model and
// slice it names at that moment.
ModelItem* addItem(Model* model, StackSlice* slice, const std::vector<std::pair<int, int>>& points)
{
    auto* item = new ModelItem;
    item->setModel(model);
    item->setSlice(slice);
    Vertices<int> vs(2, 0, 4, 4);
    Vector<int> p(2);
    for (auto [x, y] : points) {
        p[0] = x;
        p[1] = y;
        vs.append(p);
    }
    item->setVertices(vs);
    item->attach();
    return item;
}

} // namespace

TEST(Stack, NewStackAndAttributes)
{
    Stack stack;
    EXPECT_EQ(stack.getNumSlices(), 0);
    EXPECT_EQ(stack.getNumModels(), 0);
    EXPECT_EQ(stack.getLengthUnit().getScale(), -6);
    EXPECT_EQ(stack.getDefaultSliceSpacing(), 0.0f);
    EXPECT_EQ(stack.getDefaultSliceThickness(), 0.0f);
    EXPECT_EQ(stack.getImagesPath(), "");
    // An empty stack is not regular, whereas one with a single slice is.
    EXPECT_FALSE(stack.isRegular());
    EXPECT_EQ(stack.colorContent(), COLOR_CONTENT_UNDEFINED);

    // A slash is added when the path lacks one. The empty path stays empty, since a lone slash
    // would mean the root directory.
    stack.setImagesPath("images");
    EXPECT_EQ(stack.getImagesPath(), "images/");
    stack.setImagesPath("a/b/");
    EXPECT_EQ(stack.getImagesPath(), "a/b/");
    stack.setImagesPath("");
    EXPECT_EQ(stack.getImagesPath(), "");

    // Default relative position and default slice spacing are one value under two names: setting
    // either changes what the other returns.
    stack.setDefaultRelativePosition(2.5f);
    EXPECT_EQ(stack.getDefaultSliceSpacing(), 2.5f);
    stack.setDefaultSliceSpacing(1.5f);
    EXPECT_EQ(stack.getDefaultRelativePosition(), 1.5f);

    PixelCalibration c;
    c.setPixelWidth(0.5f);
    stack.setDefaultPixelCalibration(c);
    StackSlice* s = addSlice(stack, "A");
    s->setPixelCalibration(c);
    LengthUnit mm;
    mm.setScale(-3);
    // The new unit reaches the default calibration and the slices already listed, but lengths are
    // not converted: a pixel width of 0.5 stays 0.5.
    stack.setLengthUnit(mm);
    EXPECT_EQ(stack.getDefaultPixelCalibration().getPixelWidth(), 0.5f);
    EXPECT_EQ(stack.getDefaultPixelCalibration().getLengthUnit().getScale(), -3);
    EXPECT_EQ(s->getPixelCalibration().getLengthUnit().getScale(), -3);
    EXPECT_EQ(s->getPixelCalibration().getPixelWidth(), 0.5f);

    stack.setLastSegmentedSlice("A");
    // Clearing drops the slices and the name of the last segmented one, yet keeps the defaults
    // such as the spacing.
    stack.clear();
    EXPECT_EQ(stack.getNumSlices(), 0);
    EXPECT_EQ(stack.getLastSegmentedSlice(), "");
    EXPECT_EQ(stack.getDefaultSliceSpacing(), 1.5f);
}

TEST(Stack, SliceAndModelLookups)
{
    Stack stack;
    StackSlice* a = addSlice(stack, "A");
    addSlice(stack, "B");
    StackSlice* a2 = addSlice(stack, "A");
    // By name the first match wins and the whole name must agree; by pointer the second "A" is
    // found at its own index, 2.
    EXPECT_EQ(stack.findSlice("A"), 0);
    EXPECT_EQ(stack.findSlice("A "), -1);
    EXPECT_EQ(stack.findSlice(a2), 2);
    // At either end, and for a slice that is not listed, the neighbour is the slice itself, not
    // null.
    EXPECT_EQ(stack.getNextSlice(a2), a2);
    EXPECT_EQ(stack.getPreviousSlice(a), a);
    StackSlice outside;
    EXPECT_EQ(stack.findSlice(&outside), -1);
    EXPECT_EQ(stack.getNextSlice(&outside), &outside);

    auto* m1 = new Model;
    auto* m2 = new Model;
    m2->setName("lines");
    m2->getProperties().setGeometry(Polyline);
    stack.addModel(m1);
    stack.addModel(m2);
    EXPECT_EQ(stack.findModel("lines"), 1);
    EXPECT_EQ(stack.findModel(m1), 0);
    EXPECT_TRUE(stack.hasGeometryModels(Polyline));
    EXPECT_FALSE(stack.hasGeometryModels(Polypoint));
    // Having a model of this geometry is not enough here; it needs an item as well.
    EXPECT_FALSE(stack.hasGeometryModelItems(Polyline));
    addItem(m2, a, {{1, 1}});
    EXPECT_TRUE(stack.hasGeometryModelItems(Polyline));
    // The first model turns up without its geometry having been set: new models are polygons.
    EXPECT_EQ(stack.listGeometryModels(Polygon), (std::vector<const Model*>{m1}));

    // A model whose items name slices of the stack: adding lists them there.
    auto* m3 = new Model;
    ModelItem* item = new ModelItem;
    item->setModel(m3);
    item->setSlice(a);
    // Lists the item with its model alone, so the slice still counts just the item added before.
    item->attachToModel();
    EXPECT_EQ(a->getNumItems(), 1);
    stack.addModel(m3);
    EXPECT_EQ(a->getNumItems(), 2);
    // Takes the model's items off the slices but leaves them in the model, and hands the model
    // back: the test deletes it.
    stack.removeModel(m3);
    EXPECT_EQ(a->getNumItems(), 1);
    EXPECT_EQ(m3->getNumItems(), 1);
    delete m3;
    // The remaining item has to leave the slice's list too, or the slice would keep a pointer to a
    // deleted item.
    stack.deleteAllModels();
    EXPECT_EQ(a->getNumItems(), 0);
}

TEST(Stack, CalibrationLookups)
{
    Stack stack;
    auto* plain = new StandardImage;
    plain->setName("plain");
    auto* calibrated = new StandardImage;
    calibrated->setName("image");
    auto* curve = new CalibrationCurve(*calibrated);
    curve->setName("curve");
    calibrated->setCalibrationCurve(curve);
    stack.addStandardImage(plain);
    stack.addStandardImage(calibrated);
    // Counts standard images, with or without a curve, so index 0 is valid and yields null.
    EXPECT_EQ(stack.getNumCalibration(), 2);
    EXPECT_EQ(stack.getCalibration(0), nullptr);
    EXPECT_EQ(stack.getCalibration(1), curve);
    // The two overloads use different names: on a non-const stack the string is the standard
    // image's name, on a const one the curve's. The same string therefore gives opposite answers
    // below.
    EXPECT_EQ(stack.getCalibration(std::string("image")), curve);
    EXPECT_EQ(stack.getCalibration(std::string("curve")), nullptr);
    const Stack& readOnly = stack;
    EXPECT_EQ(readOnly.getCalibration(std::string("curve")), curve);
    EXPECT_EQ(readOnly.getCalibration(std::string("image")), nullptr);
}

// Regular means equal gaps, equal sizes and no registration after the first slice. With two slices
// the one gap, 7, is enough; a third with no position of its own adds a gap of 0 and breaks the
// rule until it gets 7 as well.
TEST(Stack, Regularity)
{
    const SizedSource source(4, 6), other(5, 6);
    Stack stack;
    StackSlice* first = addSlice(stack, "1", &source);
    EXPECT_TRUE(stack.isRegular());
    StackSlice* second = addSlice(stack, "2", &source);
    second->setRelativePosition(7);
    EXPECT_TRUE(stack.isRegular());
    StackSlice* third = addSlice(stack, "3", &source);
    EXPECT_FALSE(stack.isRegular());
    third->setRelativePosition(7);
    EXPECT_TRUE(stack.isRegular());
    first->setRegistration(Registration(0, 0, 0.0001f));
    // The first slice's registration does not count, but on the third even 0.0001 does: there is
    // no tolerance.
    EXPECT_TRUE(stack.isRegular());
    third->setRegistration(Registration(0, 0, 0.0001f));
    EXPECT_FALSE(stack.isRegular());
    third->setRegistration(Registration());
    // Two gaps of 7 put the third slice at 14, so the absolute position fits the relative one
    // before it.
    third->setAbsolutePosition(14);
    EXPECT_TRUE(stack.isRegular());
    third->setImageSource(other);
    EXPECT_FALSE(stack.isRegular());
}

TEST(Stack, ColorContent)
{
    TempDir dir;
    Image grey(4, 3, 8), red(4, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            grey.getPixels()[y][x] = static_cast<unsigned char>(10 * x + y);
            // The added 1 keeps the first channel above zero everywhere, so with the other two at
            // 0 no pixel is grey.
            red.getPixels()[y][3 * x] = static_cast<unsigned char>(10 * x + y + 1);
            red.getPixels()[y][3 * x + 1] = 0;
            red.getPixels()[y][3 * x + 2] = 0;
        }
    ImageWriter().write(grey, dir.file("grey.tif"), true);
    ImageWriter().write(red, dir.file("red.tif"), true);
    ImageSourceFile greyFile, redFile;
    greyFile.setFilename(dir.file("grey.tif"));
    redFile.setFilename(dir.file("red.tif"));

    Stack greys;
    addSlice(greys, "a", &greyFile);
    addSlice(greys, "b", &greyFile);
    EXPECT_EQ(greys.colorContent(), COLOR_CONTENT_GRAY);
    Stack mixed;
    addSlice(mixed, "a", &greyFile);
    addSlice(mixed, "b", &redFile);
    // One colour slice is enough to make the whole stack count as colour.
    EXPECT_EQ(mixed.colorContent(), COLOR_CONTENT_COLOR);
}

TEST(Stack, VertexMasks)
{
    const SizedSource source(4, 6);
    Stack stack;
    stack.setDefaultSliceSpacing(2.0f);
    StackSlice* s0 = addSlice(stack, "0", &source);
    StackSlice* s1 = addSlice(stack, "1", &source);
    auto* m1 = new Model;
    auto* m2 = new Model;
    stack.addModel(m1);
    stack.addModel(m2);
    // Marks single vertices, not the lines between them: (1, 1) and (1, 2), near the way from (0,
    // 0) to (2, 3), must stay 0.
    addItem(m1, s0, {{0, 0}, {2, 3}, {5, 1}});
    addItem(m2, s0, {{2, 3}});
    // Outside the mask: skipped.
    addItem(m2, s1, {{6, 0}, {-1, 2}, {1, 4}, {5, 3}});
    // Not part of the stack, so an item on it leaves no mark.
    StackSlice loose;
    addItem(m1, &loose, {{1, 1}});

    VoxelMatrix<int> mask;
    stack.writeModelMasks(mask);
    // The first index is x, over 6 columns, the second y, over 4 rows, the third the slice.
    ASSERT_EQ(mask.getSize1(), 6);
    ASSERT_EQ(mask.getSize2(), 4);
    ASSERT_EQ(mask.getSize3(), 2);
    EXPECT_EQ(mask.getVoxelCalibration().getVoxelSize()[2], 2.0f);
    EXPECT_EQ(mask(0, 0, 0), 1);
    // Voxels hold the model's position counted from 1. Both models have a vertex here, and the
    // later one wins.
    EXPECT_EQ(mask(2, 3, 0), 2);
    EXPECT_EQ(mask(5, 1, 0), 1);
    EXPECT_EQ(mask(1, 1, 0), 0);
    EXPECT_EQ(mask(1, 2, 0), 0);
    EXPECT_EQ(mask(5, 3, 1), 2);
    int marked = 0;
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 4; ++j) marked += mask(i, j, k) != 0;
    // Three on the first slice, the shared one counted once, and on the second just (5, 3), the
    // one point inside 0 to 5 by 0 to 3.
    EXPECT_EQ(marked, 4);
    // The loose slice is declared after the stack and so destroyed first; its item has to go while
    // that slice still exists.
    stack.deleteAllModels();

    Stack empty;
    VoxelMatrix<int> none;
    empty.writeModelMasks(none);
    EXPECT_EQ(none.getSize3(), 0);
}

TEST(Stack, PrintDumps)
{
    Stack stack;
    stack.setName("S");
    stack.setImagesPath("img");
    const SizedSource source(2, 2);
    addSlice(stack, "first", &source);
    auto* m = new Model;
    stack.addModel(m);
    const std::string out = capturedStdout([&] { stack.print("Title"); });
    // A search limited to position 0 tests how the text begins. The lone slice is its own
    // predecessor, and the path shows the added slash.
    EXPECT_EQ(out.rfind("Title\nName = S\nImages path = img/\nName = first\n  Prev = first\n", 0), 0u) << out;
    EXPECT_NE(out.find("  Rel/Abs position = 0 / 0 [Relative]\n"), std::string::npos);
    EXPECT_NE(out.find("  Number of items = 0\n"), std::string::npos);
    EXPECT_NE(out.find("  Name = <model>\n  --- end attributes ---\n"), std::string::npos);
}

}  // namespace stack_test
