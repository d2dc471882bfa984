#ifndef STACK_STACKIOCONTEXT_H
#define STACK_STACKIOCONTEXT_H

#include <string>

class CalibrationCurve;
class Model;
class ModelItem;
class ModelItemProperties;
class ModelProperties;
class Pose;
class Stack;
class StackSlice;
class StandardImage;
struct StandardSample;

// What the statements of a stack file being read apply to: the objects made
// current by earlier statements, and the current images path. Owns nothing.
// Making one object current ends the others that it excludes.
class StackIOContext
{
public:
    StackIOContext();

    void setStackFilename(const std::string& name) { stackFilename_ = name; }
    const std::string& getStackFilename() const { return stackFilename_; }
    void setImagesPath(const std::string& path) { imagesPath_ = path; }
    const std::string& getImagesPath() const { return imagesPath_; }
    void setStack(Stack* stack) { stack_ = stack; }
    Stack* getStack() const { return stack_; }
    void setPose(Pose* pose) { pose_ = pose; }
    Pose* getPose() const { return pose_; }

    // Model, item and sample end.
    void setSlice(StackSlice* slice);
    StackSlice* getSlice() const { return slice_; }
    // Slice and item end.
    void setModel(Model* model);
    Model* getModel() const { return model_; }
    // Model and slice end.
    void setItem(ModelItem* item);
    ModelItem* getItem() const { return item_; }
    // Item, slice, model and calibration curve end.
    void setStandardImage(StandardImage* image);
    StandardImage* getStandardImage() const { return standardImage_; }
    // Standard image and slice end.
    void setCalibrationCurve(CalibrationCurve* curve);
    CalibrationCurve* getCalibrationCurve() const { return curve_; }
    // Model, item, standard image and slice end.
    void setSample(StandardSample* sample);
    StandardSample* getSample() const { return sample_; }

    // The current model's properties; null without a current model.
    ModelProperties* getModelProperties() const;
    // The current model's default item properties, else the current item's; null
    // with neither.
    ModelItemProperties* getModelItemProperties() const;

private:
    std::string imagesPath_;
    std::string stackFilename_;
    Stack* stack_;
    StackSlice* slice_;
    Model* model_;
    ModelItem* item_;
    Pose* pose_;
    StandardImage* standardImage_;
    CalibrationCurve* curve_;
    StandardSample* sample_;
};

#endif
