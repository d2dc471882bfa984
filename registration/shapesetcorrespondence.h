#ifndef REGISTRATION_SHAPESETCORRESPONDENCE_H
#define REGISTRATION_SHAPESETCORRESPONDENCE_H

#include <vector>

#include "linalg/vorlavector.h"
#include "registration/registrationinstantiate.h"

// A pair of shape sets of a group named by their indices, with an index mapping and
// weights for them; a value, copied element by element.
template <class T>
class ShapeSetCorrespondence
{
public:
    using Mapping = std::vector<std::vector<Vector<unsigned int>>>;
    using Weights = std::vector<Vector<T>>;

    ShapeSetCorrespondence();
    ShapeSetCorrespondence(const ShapeSetCorrespondence<T>& other);
    ShapeSetCorrespondence<T>& operator=(const ShapeSetCorrespondence<T>& other);
    ~ShapeSetCorrespondence();

    void setFirstShapeSet(unsigned int index) { first_ = index; }
    unsigned int getFirstShapeSet() const { return first_; }
    void setSecondShapeSet(unsigned int index) { second_ = index; }
    unsigned int getSecondShapeSet() const { return second_; }

    void setMapping(const Mapping& mapping) { mapping_ = mapping; }
    const Mapping& getMapping() const { return mapping_; }
    void setWeights(const Weights& weights) { weights_ = weights; }
    const Weights& getWeights() const { return weights_; }

private:
    unsigned int first_;
    unsigned int second_;
    Mapping mapping_;
    Weights weights_;
};

REGISTRATION_FOR_REAL_TYPES(extern template, ShapeSetCorrespondence)

#endif
