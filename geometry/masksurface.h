#ifndef GEOMETRY_MASKSURFACE_H
#define GEOMETRY_MASKSURFACE_H

#include "geometry/geometryinstantiate.h"

template <class T>
class TriMesh;

// A triangle mesh (not owned) with the side of it that counts as inside a mask.
template <class T>
class MaskSurface
{
public:
    MaskSurface() : mesh_(nullptr), inside_(true) {}

    void setTriMesh(TriMesh<T>& mesh) { mesh_ = &mesh; }
    TriMesh<T>* getTriMesh() { return mesh_; }
    const TriMesh<T>* getTriMesh() const { return mesh_; }
    void setInsideMask(bool inside) { inside_ = inside; }
    bool isInsideMask() const { return inside_; }

private:
    TriMesh<T>* mesh_;
    bool inside_;
};

#endif
