#ifndef STACK_STACK_H
#define STACK_STACK_H

#include <string>
#include <vector>

#include "imaging/imagetypes.h"
#include "imaging/pixelcalibration.h"
#include "stack/modelproperties.h"
#include "stack/poseowner.h"

class CalibrationCurve;
class LengthUnit;
class Model;
class ModelItem;
class StackSlice;
class StandardImage;
template <class T>
class VoxelMatrix;

// The document: an ordered series of slices with the models drawn on them, the
// standard images and the poses, and the stack-wide settings. Owns its slices,
// models and standard images.
class Stack : public PoseOwner
{
public:
    Stack();
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;
    ~Stack() override;

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setAnnotation(const std::string& annotation) { annotation_ = annotation; }
    const std::string& getAnnotation() const { return annotation_; }
    // Appends "/" to a path that is not empty and lacks it.
    void setImagesPath(const std::string& path);
    const std::string& getImagesPath() const { return imagesPath_; }
    void setAbsoluteImagesPathPolicy(bool absolute) { absolutePathPolicy_ = absolute; }
    bool getAbsoluteImagesPathPolicy() const { return absolutePathPolicy_; }
    void setDefaultSliceThickness(float thickness) { defaultThickness_ = thickness; }
    float getDefaultSliceThickness() const { return defaultThickness_; }
    // The default spacing and the default relative position are one value.
    void setDefaultSliceSpacing(float spacing) { defaultSpacing_ = spacing; }
    float getDefaultSliceSpacing() const { return defaultSpacing_; }
    void setDefaultRelativePosition(float position) { defaultSpacing_ = position; }
    float getDefaultRelativePosition() const { return defaultSpacing_; }
    void setInvertedZAxis(bool inverted) { invertedZAxis_ = inverted; }
    bool hasInvertedZAxis() const { return invertedZAxis_; }
    void setDefaultPixelCalibration(const PixelCalibration& calibration) { defaultCalibration_ = calibration; }
    const PixelCalibration& getDefaultPixelCalibration() const { return defaultCalibration_; }
    // Relabels the default calibration and every slice's; no number is converted.
    void setLengthUnit(const LengthUnit& unit);
    const LengthUnit& getLengthUnit() const;
    void setLastSegmentedSlice(const std::string& name) { lastSegmentedSlice_ = name; }
    const std::string& getLastSegmentedSlice() const { return lastSegmentedSlice_; }
    void setLastRegisteredSlice(const std::string& name) { lastRegisteredSlice_ = name; }
    const std::string& getLastRegisteredSlice() const { return lastRegisteredSlice_; }

    // Slices; indexes are not checked.
    int getNumSlices() const { return static_cast<int>(slices_.size()); }
    int getSize() const { return getNumSlices(); }
    StackSlice* getSlice(int index) { return slices_[static_cast<std::size_t>(index)]; }
    const StackSlice* getSlice(int index) const { return slices_[static_cast<std::size_t>(index)]; }
    StackSlice* getFirstSlice() { return slices_.front(); }
    const StackSlice* getFirstSlice() const { return slices_.front(); }
    StackSlice* getLastSlice() { return slices_.back(); }
    const StackSlice* getLastSlice() const { return slices_.back(); }
    int findSlice(const std::string& name) const;
    // Constant time.
    int findSlice(const StackSlice* slice) const;
    // A slice not in the stack is its own neighbour, as are the first and the last.
    StackSlice* getNextSlice(StackSlice* slice);
    const StackSlice* getNextSlice(const StackSlice* slice) const;
    StackSlice* getPreviousSlice(StackSlice* slice);
    const StackSlice* getPreviousSlice(const StackSlice* slice) const;
    // Takes ownership; the slice records this stack.
    void addSlice(StackSlice* slice);
    void addSlice(StackSlice* slice, int index);
    // Both keep the absolute depth of every remaining slice where they can. A removed
    // slice keeps its items and no longer records the stack.
    void deleteSlice(int index);
    void removeSlice(int index);
    // The absolute depth of every slice, in one pass with the per-slice arithmetic
    // over the depth records kept beside the list.
    std::vector<float> getAbsolutePositions() const;
    bool isRegular() const;

    // Models.
    int getNumModels() const { return static_cast<int>(models_.size()); }
    Model* getModel(int index) { return models_[static_cast<std::size_t>(index)]; }
    const Model* getModel(int index) const { return models_[static_cast<std::size_t>(index)]; }
    int findModel(const std::string& name) const;
    int findModel(const Model* model) const;
    // Takes ownership and puts each item into its slice's list.
    void addModel(Model* model);
    // Takes the items off their slices' lists and gives the model back.
    void removeModel(Model* model);
    void deleteModel(int index);
    void deleteAllModels();
    bool hasGeometryModels(MPrimitive primitive) const;
    bool hasGeometryModelItems(MPrimitive primitive) const;
    std::vector<const Model*> listGeometryModels(MPrimitive primitive) const;

    // Standard images and their calibration curves.
    void addStandardImage(StandardImage* image);
    StandardImage* getStandardImage(int index) { return standardImages_[static_cast<std::size_t>(index)]; }
    const StandardImage* getStandardImage(int index) const
    {
        return standardImages_[static_cast<std::size_t>(index)];
    }
    int getNumCalibration() const { return static_cast<int>(standardImages_.size()); }
    CalibrationCurve* getCalibration(int index);
    const CalibrationCurve* getCalibration(int index) const;
    // By the standard image's name.
    CalibrationCurve* getCalibration(const std::string& name);
    // By the curve's own name; images without a curve are passed over.
    const CalibrationCurve* getCalibration(const std::string& name) const;

    // COLOR_CONTENT_UNDEFINED without slices, COLOR_CONTENT_COLOR for mixed contents.
    ImageColorContent colorContent() const;
    // The slices' images as the planes of a new volume calibrated from the stack's
    // defaults (stackvolume.cpp; int, float, double and long double).
    template <class T>
    VoxelMatrix<T> toVoxelMatrix(ImageColorContent content) const;
    // Marks the item's vertices that lie inside the mask, on the plane of its slice;
    // an item whose slice is not in the stack marks nothing.
    void writeModelItemMask(VoxelMatrix<int>& mask, const ModelItem& item, int label) const;
    void writeModelMask(VoxelMatrix<int>& mask, const Model& model, int label) const;
    // Labels are model indexes + 1; a stack without slices leaves the mask empty.
    void writeModelMasks(VoxelMatrix<int>& mask) const;

    // Destroys slices, models and standard images; keeps the settings and poses.
    void clear();
    void print(const std::string& title) const;

private:
    friend class StackSlice;

    // How a slice's depth is given: an absolute position, an own offset from the
    // previous slice, or the stack's default spacing.
    enum class DepthKind : unsigned char { Absolute, Offset, Default };
    // The depth settings of the slice at the same place in the list, kept up to date
    // by the list operations and by the slice's own setters.
    struct DepthRecord {
        float position;
        DepthKind kind;
    };
    static DepthRecord depthOf(const StackSlice& slice);
    void recordDepth(const StackSlice& slice);

    void renumber(int from);
    void keepDepthsAround(int index);

    std::string name_;
    std::string annotation_;
    std::string imagesPath_;
    bool absolutePathPolicy_;
    std::vector<StackSlice*> slices_;
    std::vector<DepthRecord> depths_;
    std::vector<Model*> models_;
    float defaultThickness_;
    float defaultSpacing_;
    bool invertedZAxis_;
    PixelCalibration defaultCalibration_;
    std::vector<StandardImage*> standardImages_;
    std::string lastSegmentedSlice_;
    std::string lastRegisteredSlice_;
};

#endif
