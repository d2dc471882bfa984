#ifndef REGISTRATION_SHAPEWARP_H
#define REGISTRATION_SHAPEWARP_H

#include "registration/shaperegistration.h"

// Base of the non-rigid registrations: fit derives a displacement from paired source
// and target vertices, apply moves each point by it. The trace level is stored for
// callers; no operation consults it.
template <class T>
class ShapeWarp : public ShapeRegistration<T>
{
public:
    ShapeWarp();
    ~ShapeWarp() override;

    void setTrace(int level) { trace_ = level; }
    int getTrace() const { return trace_; }

protected:
    // The pairing every fit needs: a source with vertices and a target with at least
    // as many; SizeError with the fit's where text otherwise.
    static void checkPairs(const Shape<T>& source, const Shape<T>& target, const char* where);

private:
    int trace_;
};

REGISTRATION_FOR_REAL_TYPES(extern template, ShapeWarp)

#endif
