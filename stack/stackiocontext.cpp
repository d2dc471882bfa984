/*
 * Keeps the current objects of a file being read consistent: each setter stores its object and
 * clears the ones that can no longer be meant, so a statement finds its target by asking which
 * pointer is set.
 */
#include "stack/stackiocontext.h"

#include "stack/model.h"
#include "stack/modelitem.h"

StackIOContext::StackIOContext()
    : stack_(nullptr), slice_(nullptr), model_(nullptr), item_(nullptr), pose_(nullptr), standardImage_(nullptr),
      curve_(nullptr), sample_(nullptr)
{
}

void StackIOContext::setSlice(StackSlice* slice)
{
    slice_ = slice;
    model_ = nullptr;
    item_ = nullptr;
    sample_ = nullptr;
}

void StackIOContext::setModel(Model* model)
{
    model_ = model;
    slice_ = nullptr;
    item_ = nullptr;
}

// Null is accepted and leaves no item, model or slice current.
void StackIOContext::setItem(ModelItem* item)
{
    item_ = item;
    model_ = nullptr;
    slice_ = nullptr;
}

void StackIOContext::setStandardImage(StandardImage* image)
{
    standardImage_ = image;
    item_ = nullptr;
    slice_ = nullptr;
    model_ = nullptr;
    curve_ = nullptr;
}

void StackIOContext::setCalibrationCurve(CalibrationCurve* curve)
{
    curve_ = curve;
    standardImage_ = nullptr;
    slice_ = nullptr;
}

// The calibration curve stays current, so that the next sample can be added to it.
void StackIOContext::setSample(StandardSample* sample)
{
    sample_ = sample;
    model_ = nullptr;
    item_ = nullptr;
    standardImage_ = nullptr;
    slice_ = nullptr;
}

ModelProperties* StackIOContext::getModelProperties() const
{
    return model_ ? &model_->getProperties() : nullptr;
}

ModelItemProperties* StackIOContext::getModelItemProperties() const
{
    if (model_) return &model_->getItemProperties();
    return item_ ? &item_->getProperties() : nullptr;
}
