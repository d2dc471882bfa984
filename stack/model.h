#ifndef STACK_MODEL_H
#define STACK_MODEL_H

#include <memory>
#include <string>

#include "stack/modelitemowner.h"

class ModelProperties;
class ModelItemProperties;
class SnakeConfig;

// A named set of items drawn on the slices of a stack, with its attribute sets.
class Model : public ModelItemOwner
{
public:
    Model();
    ~Model() override;

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    void setProperties(const ModelProperties& properties);
    ModelProperties& getProperties() { return *properties_; }
    const ModelProperties& getProperties() const { return *properties_; }
    void setItemProperties(const ModelItemProperties& properties);
    ModelItemProperties& getItemProperties() { return *itemProperties_; }
    const ModelItemProperties& getItemProperties() const { return *itemProperties_; }

    // False unless this model is of closed contours; then whether one of its items
    // partly contains one of the other model's items on the same slice.
    bool partiallyContains(const Model& other) const;

    // Active-contour settings: an owned copy, absent until first set.
    bool hasSnakeConfig() const { return snakeConfig_ != nullptr; }
    void setSnakeConfig(const SnakeConfig& config);
    SnakeConfig* getSnakeConfig() { return snakeConfig_.get(); }
    const SnakeConfig* getSnakeConfig() const { return snakeConfig_.get(); }

    void print(const std::string& title) const;

private:
    std::string name_;
    std::unique_ptr<ModelProperties> properties_;
    std::unique_ptr<ModelItemProperties> itemProperties_;
    std::unique_ptr<SnakeConfig> snakeConfig_;
};

#endif
