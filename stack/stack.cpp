/*
 * Keeps the slices in order with the models drawn on them and the standard images, and derives
 * depths, regularity and label masks from them. The slice list, the depth record at the same place
 * and each slice's index_ must change together: the list operations see to it, and findSlice and
 * getAbsolutePositions depend on it. Models reach the slices through their items, attached when a
 * model is added and detached when it is removed. The lists hold raw pointers, which clear
 * deletes, models before slices.
 */
#include "stack/stack.h"

#include <algorithm>
#include <iostream>

#include "foundation/lengthunit.h"
#include "foundation/system.h"
#include "imaging/image.h"
#include "imaging/imagereader.h"
#include "imaging/voxelmatrix.h"
#include "stack/calibrationcurve.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stackslice.h"
#include "stack/standardimage.h"

Stack::Stack()
    : absolutePathPolicy_(false), defaultThickness_(0), defaultSpacing_(0), invertedZAxis_(false)
{
    LengthUnit micrometre;
    micrometre.setScale(-6);
    defaultCalibration_.setLengthUnit(micrometre);
}

Stack::~Stack() { clear(); }

void Stack::setImagesPath(const std::string& path)
{
    imagesPath_ = path;
    System::ensureDirSeparator(imagesPath_);
}

void Stack::setLengthUnit(const LengthUnit& unit)
{
    defaultCalibration_.setLengthUnit(unit);
    for (StackSlice* slice : slices_) {
        // Only the unit of the copy changes, so each slice keeps the rest of its own calibration.
        PixelCalibration c = slice->getPixelCalibration();
        c.setLengthUnit(unit);
        slice->setPixelCalibration(c);
    }
}

const LengthUnit& Stack::getLengthUnit() const { return defaultCalibration_.getLengthUnit(); }

// The first match in stack order wins when names repeat; -1 when there is none.
int Stack::findSlice(const std::string& name) const
{
    for (std::size_t i = 0; i < slices_.size(); ++i)
        if (slices_[i]->getName() == name) return static_cast<int>(i);
    return -1;
}

int Stack::findSlice(const StackSlice* slice) const
{
    if (!slice) return -1;
    const int i = slice->index_;
    // The stored index counts only if that place holds this very slice. A slice at index 2 of
    // another stack is therefore not mistaken for the one at index 2 here. The pointer is read, so
    // it must point to a living slice.
    return i >= 0 && i < getNumSlices() && slices_[static_cast<std::size_t>(i)] == slice ? i : -1;
}

StackSlice* Stack::getNextSlice(StackSlice* slice)
{
    const int i = findSlice(slice);
    // A null slice also has index -1 and comes back as null.
    return i < 0 || i == getNumSlices() - 1 ? slice : getSlice(i + 1);
}

const StackSlice* Stack::getNextSlice(const StackSlice* slice) const
{
    const int i = findSlice(slice);
    return i < 0 || i == getNumSlices() - 1 ? slice : getSlice(i + 1);
}

StackSlice* Stack::getPreviousSlice(StackSlice* slice)
{
    const int i = findSlice(slice);
    return i <= 0 ? slice : getSlice(i - 1);
}

const StackSlice* Stack::getPreviousSlice(const StackSlice* slice) const
{
    const int i = findSlice(slice);
    return i <= 0 ? slice : getSlice(i - 1);
}

// Restores index_ == place in the list from the given place on. It must follow every insertion or
// erasure, or findSlice would no longer find the shifted slices.
void Stack::renumber(int from)
{
    for (int i = from; i < getNumSlices(); ++i) slices_[static_cast<std::size_t>(i)]->index_ = i;
}

// An absolute slice is Absolute even if stackDefault_ is set. The position is copied for Default
// too, but getAbsolutePositions then uses the stack's spacing instead, so a new default spacing
// needs no change to the records.
Stack::DepthRecord Stack::depthOf(const StackSlice& slice)
{
    const DepthKind kind = !slice.relative_      ? DepthKind::Absolute
                           : slice.stackDefault_ ? DepthKind::Default
                                                 : DepthKind::Offset;
    return {slice.position_, kind};
}

void Stack::recordDepth(const StackSlice& slice)
{
    const int i = findSlice(&slice);
    // A slice outside the list has no record here; addSlice makes one from its settings when it
    // joins.
    if (i >= 0) depths_[static_cast<std::size_t>(i)] = depthOf(slice);
}

void Stack::addSlice(StackSlice* slice)
{
    slices_.push_back(slice);
    depths_.push_back(depthOf(*slice));
    slice->index_ = getNumSlices() - 1;
    slice->stack_ = this;
    slice->holder_ = this;
}

void Stack::addSlice(StackSlice* slice, int index)
{
    slices_.insert(slices_.begin() + index, slice);
    depths_.insert(depths_.begin() + index, depthOf(*slice));
    // Numbers the new slice as well: inserted at 1 among three, it gets 1 and the old 1 and 2
    // become 2 and 3.
    renumber(index);
    slice->stack_ = this;
    slice->holder_ = this;
}

// Must run before slice i leaves the list, since it reads the depths on both sides. With depths 0,
// 2 and 5, taking out the middle slice gives the next one an offset of 5 - 0 = 5, and the slices
// after it stay put. An absolute next slice needs nothing; the first slice has none before it to
// measure from, and the last has none after it.
void Stack::keepDepthsAround(int i)
{
    if (i <= 0 || i >= getNumSlices() - 1) return;
    StackSlice* next = getSlice(i + 1);
    if (!next->useRelativePosition()) return;
    const float d = next->getAbsolutePosition() - getSlice(i - 1)->getAbsolutePosition();
    next->setRelativePosition(d);
}

void Stack::deleteSlice(int index)
{
    keepDepthsAround(index);
    StackSlice* slice = getSlice(index);
    slices_.erase(slices_.begin() + index);
    depths_.erase(depths_.begin() + index);
    // With the index cleared, findSlice answers -1 for this slice while it is being destroyed.
    slice->index_ = -1;
    slice->holder_ = nullptr;
    renumber(index);
    delete slice;
}

// Ownership passes to the caller, who must take the pointer with getSlice beforehand because
// nothing is returned.
void Stack::removeSlice(int index)
{
    keepDepthsAround(index);
    StackSlice* slice = getSlice(index);
    slices_.erase(slices_.begin() + index);
    depths_.erase(depths_.begin() + index);
    slice->index_ = -1;
    slice->holder_ = nullptr;
    slice->stack_ = nullptr;
    renumber(index);
}

std::vector<float> Stack::getAbsolutePositions() const
{
    const std::size_t n = depths_.size();
    std::vector<float> z(n);
    if (n == 0) return z;
    const DepthRecord* d = depths_.data();
    const float spacing = defaultSpacing_;
    // An absolute slice is at its position, a relative one at the previous depth
    // plus its offset; the first slice, if relative, at 0.
    float previous = d[0].kind == DepthKind::Absolute ? d[0].position : 0.0f;
    z[0] = previous;
    // With a spacing of 2, the records Absolute 10, Default, Offset 3, Absolute 20 give 10, 12,
    // 15, 20: an absolute slice restarts the running depth for those after it.
    for (std::size_t i = 1; i < n; ++i) {
        const float offset = d[i].kind == DepthKind::Default ? spacing : d[i].position;
        const float following = previous + offset;
        previous = d[i].kind == DepthKind::Absolute ? d[i].position : following;
        z[i] = previous;
    }
    return z;
}

// Regular means one size for all slices, no shift or rotation from the second slice on, and equal
// spacing. The cheap tests on sizes and registrations come before the depths are computed.
bool Stack::isRegular() const
{
    const int n = getNumSlices();
    if (n == 0) return false;
    if (n == 1) return true;
    const int h = getSlice(0)->height();
    const int w = getSlice(0)->width();
    for (int i = 1; i < n; ++i)
        if (getSlice(i)->height() != h || getSlice(i)->width() != w) return false;
    for (int i = 1; i < n; ++i) {
        const Registration& r = getSlice(i)->getRegistration();
        if (r.getHorShift() != 0 || r.getVerShift() != 0 || r.getRotationAngle() != 0.0f) return false;
    }
    // Two slices have a single spacing, so there is nothing to compare it with.
    if (n < 3) return true;
    // The relative positions in one pass: the absolute depths and their differences.
    const std::vector<float> z = getAbsolutePositions();
    auto relative = [&](int i) {
        const StackSlice* s = getSlice(i);
        // A relative slice gives its offset directly: differences of summed float depths could
        // vary by rounding even when the offsets are equal.
        return s->useRelativePosition() ? s->ownOffset() : z[static_cast<std::size_t>(i)] - z[static_cast<std::size_t>(i - 1)];
    };
    const float r = relative(1);
    for (int i = 2; i < n; ++i)
        if (!(relative(i) == r)) return false;
    return true;
}

int Stack::findModel(const std::string& name) const
{
    for (std::size_t i = 0; i < models_.size(); ++i)
        if (models_[i]->getName() == name) return static_cast<int>(i);
    return -1;
}

int Stack::findModel(const Model* model) const
{
    auto it = std::find(models_.begin(), models_.end(), model);
    return it == models_.end() ? -1 : static_cast<int>(it - models_.begin());
}

// The model must not be in the list already, or clear would delete it twice.
void Stack::addModel(Model* model)
{
    models_.push_back(model);
    for (int i = 0; i < model->getNumItems(); ++i) model->getItem(i)->attachToSlice();
}

void Stack::removeModel(Model* model)
{
    // Runs before the lookup, so the items are detached even when the model is not in this stack.
    for (int i = 0; i < model->getNumItems(); ++i) model->getItem(i)->detachFromSlice();
    auto it = std::find(models_.begin(), models_.end(), model);
    if (it != models_.end()) models_.erase(it);
}

void Stack::deleteModel(int index)
{
    Model* model = getModel(index);
    // Taken off the list first, so the list holds no pointer to a model under destruction.
    models_.erase(models_.begin() + index);
    delete model;
}

void Stack::deleteAllModels()
{
    // From the last to the first, so that no erasure shifts a model still to be deleted.
    for (int i = getNumModels() - 1; i >= 0; --i) deleteModel(i);
}

bool Stack::hasGeometryModels(MPrimitive primitive) const
{
    for (const Model* m : models_)
        if (m->getProperties().getGeometry() == primitive) return true;
    return false;
}

// Unlike hasGeometryModels, a model without items does not count.
bool Stack::hasGeometryModelItems(MPrimitive primitive) const
{
    for (const Model* m : models_)
        if (m->getProperties().getGeometry() == primitive && m->getNumItems() > 0) return true;
    return false;
}

std::vector<const Model*> Stack::listGeometryModels(MPrimitive primitive) const
{
    // The pointers are borrowed from the stack and last only as long as their models.
    std::vector<const Model*> list;
    for (const Model* m : models_)
        if (m->getProperties().getGeometry() == primitive) list.push_back(m);
    return list;
}

void Stack::addStandardImage(StandardImage* image) { standardImages_.push_back(image); }

CalibrationCurve* Stack::getCalibration(int index) { return getStandardImage(index)->getCalibrationCurve(); }

const CalibrationCurve* Stack::getCalibration(int index) const
{
    return getStandardImage(index)->getCalibrationCurve();
}

CalibrationCurve* Stack::getCalibration(const std::string& name)
{
    for (StandardImage* image : standardImages_)
        if (image->getName() == name) return image->getCalibrationCurve();
    return nullptr;
}

const CalibrationCurve* Stack::getCalibration(const std::string& name) const
{
    for (const StandardImage* image : standardImages_) {
        const CalibrationCurve* curve = image->getCalibrationCurve();
        if (curve && curve->getName() == name) return curve;
    }
    return nullptr;
}

ImageColorContent Stack::colorContent() const
{
    if (slices_.empty()) return COLOR_CONTENT_UNDEFINED;
    ImageReader reader;
    Image image;
    // Reads the source directly, at its own size, since the aspect correction of Slice::load has
    // no bearing here.
    reader.read(image, slices_.front()->getImageSource());
    const ImageColorContent content = image.colorContent();
    for (std::size_t i = 1; i < slices_.size(); ++i) {
        Image next;
        reader.read(next, slices_[i]->getImageSource());
        // One difference settles the answer, so the remaining images are not read.
        if (next.colorContent() != content) return COLOR_CONTENT_COLOR;
    }
    return content;
}

void Stack::writeModelItemMask(VoxelMatrix<int>& mask, const ModelItem& item, int label) const
{
    const int k = findSlice(item.getSlice());
    // The mask is the caller's and may have fewer planes than the stack has slices.
    if (k < 0 || k >= mask.getSize3()) return;
    const Vertices<int>& vs = item.getVertices();
    for (int v = 0; v < vs.getNumVertices(); ++v) {
        const Vector<int>& p = vs.vertex(v);
        // Marks single voxels at the vertices, neither the segments between them nor the inside of
        // a contour.
        if (p[0] >= 0 && p[0] < mask.getSize1() && p[1] >= 0 && p[1] < mask.getSize2()) mask(p[0], p[1], k) = label;
    }
}

void Stack::writeModelMask(VoxelMatrix<int>& mask, const Model& model, int label) const
{
    for (int i = 0; i < model.getNumItems(); ++i) writeModelItemMask(mask, *model.getItem(i), label);
}

void Stack::writeModelMasks(VoxelMatrix<int>& mask) const
{
    if (slices_.empty()) {
        mask.setSize(0, 0, 0);
        return;
    }
    VoxelCalibration calibration;
    // The mask has x as its first index, where images have rows first, so the pixel width goes
    // into the voxel height and the pixel height into the voxel width.
    calibration.setVoxelHeight(defaultCalibration_.getPixelWidth());
    calibration.setVoxelWidth(defaultCalibration_.getPixelHeight());
    calibration.setVoxelDepth(defaultSpacing_);
    // The first slice sets the plane size for all; vertices beyond it on larger slices are passed
    // over.
    mask.setSize(slices_.front()->width(), slices_.front()->height(), getNumSlices());
    mask.fill(0);
    mask.setVoxelCalibration(calibration);
    // 0 stays the background. Where models share a voxel the later one wins: models 0 and 2 on the
    // same vertex leave 3.
    for (int m = 0; m < getNumModels(); ++m) writeModelMask(mask, *getModel(m), m + 1);
}

void Stack::clear()
{
    // The models go first: their items, which the slices share, leave each slice's
    // short list rather than each model's long one.
    for (Model* model : models_) delete model;
    models_.clear();
    for (StackSlice* slice : slices_) {
        // The list still holds pointers to slices already deleted during this loop; an index of -1
        // makes findSlice answer before it looks there.
        slice->index_ = -1;
        slice->holder_ = nullptr;
        delete slice;
    }
    slices_.clear();
    depths_.clear();
    for (StandardImage* image : standardImages_) delete image;
    standardImages_.clear();
    // These name slices that are now gone.
    lastSegmentedSlice_.clear();
    lastRegisteredSlice_.clear();
}

void Stack::print(const std::string& title) const
{
    if (!title.empty()) std::cout << title << '\n';
    std::cout << "Name = " << name_ << '\n';
    std::cout << "Images path = " << imagesPath_ << '\n';
    for (const StackSlice* slice : slices_) slice->print("");
    for (const Model* model : models_) model->print("");
}
