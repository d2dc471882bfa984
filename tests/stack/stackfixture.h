/*
 * Builds stacks in memory for tests, with slices whose image sources report a size but hold no
 * pixels, and contours given as integer pixel points. Slices and models go into a Stack first; an
 * item then joins one model to one slice, so both pointers must exist before an item is built. The
 * builders return pointers to the objects they register, so a test can go on adjusting them.
 */
#ifndef TESTS_STACK_STACKFIXTURE_H
#define TESTS_STACK_STACKFIXTURE_H

#include <string>
#include <utility>
#include <vector>

#include "geometry/vertices.h"
#include "imaging/imagesource.h"
#include "imaging/pixelcalibration.h"
#include "linalg/vorlavector.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/registration.h"
#include "stack/stack.h"
#include "stack/stackslice.h"

// Builders of small stacks for the reconstruction, measurement and export tests.
namespace stackfixture {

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

// The default image is 512 pixels square with pixels of unit size, so lengths in pixels and in
// calibrated units agree: a square contour of side 2 has area 4.
struct SliceSpec {
    int width = 512;
    int height = 512;
    float pixelWidth = 1.0f;
    float pixelHeight = 1.0f;
    float z = 0.0f;
    Registration registration;
};

inline StackSlice* addSlice(Stack& stack, const SliceSpec& spec, const std::string& name = "slice")
{
    auto* s = new StackSlice;
    s->setStack(&stack);
    s->setName(name);
    // SizedSource takes rows before columns, hence height first; the square default would hide a
    // swap.
    s->setImageSource(SizedSource(spec.height, spec.width));
    PixelCalibration c;
    c.setPixelWidth(spec.pixelWidth);
    c.setPixelHeight(spec.pixelHeight);
    s->setPixelCalibration(c);
    s->setAbsolutePosition(spec.z);
    s->setRegistration(spec.registration);
    // Added last, so that the stack receives a slice with its source, calibration, position and
    // registration already set.
    stack.addSlice(s);
    return s;
}

// A slice of the default spec at depth z.
inline StackSlice* addSliceAt(Stack& stack, float z, float pixelSize = 1.0f)
{
    SliceSpec spec;
    spec.z = z;
    // One size for both directions keeps pixels square: at 0.5, 100 pixels span 50 units either
    // way.
    spec.pixelWidth = spec.pixelHeight = pixelSize;
    return addSlice(stack, spec);
}

inline Model* addModel(Stack& stack, const std::string& name, MPrimitive geometry)
{
    auto* m = new Model;
    m->setName(name);
    m->getProperties().setGeometry(geometry);
    stack.addModel(m);
    return m;
}

using Points = std::vector<std::pair<int, int>>;

// Points are appended in the order given, repeats included, and no closing point is added: {5, 5}
// twice gives two vertices.
inline ModelItem* addItem(Model* model, StackSlice* slice, const Points& points)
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
    // attach() takes no arguments, so the model and slice have to be set before it.
    item->attach();
    return item;
}

// A new item without vertices recorded by and listed in the model and the slice.
inline ModelItem* newItem(Model* model, StackSlice* slice)
{
    auto* item = new ModelItem;
    item->setModel(model);
    item->setSlice(slice);
    item->attach();
    return item;
}

} // namespace stackfixture

#endif
