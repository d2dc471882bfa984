#ifndef IMAGING_MARCHINGCUBES_H
#define IMAGING_MARCHINGCUBES_H

#include <cstdint>
#include <type_traits>
#include <vector>

#include "geometry/geometryinstantiate.h"

template <class T>
class VoxelMatrix;
template <class T>
class TriMesh;

// Iso-surface of a voxel matrix by marching cubes with the 33 topological cases:
// a triangle mesh in voxel-index coordinates separating the voxels at or above the
// level from those below it. Closed mode pads the volume with one layer of outside
// points (one below the level), so regions reaching the border are capped in the
// planes of the outermost voxels; open mode leaves the surface open there.
// Each level crossing of a grid edge is one vertex shared by its cubes; vertices
// come as x-edge, y-edge, z-edge crossings (in walk order), then inside vertices.
// Triangles face the values at or above the level. Voxels whose value minus the
// level is NaN count as one below the level. One call at a time per object.
template <class T>
class MarchingCubes
{
public:
    // Value arithmetic: the element type, 64-bit for int (products in 128 bits).
    using Value = std::conditional_t<std::is_same_v<T, int>, std::int64_t, T>;

    MarchingCubes();
    ~MarchingCubes();

    // A volume with a size 0 gives an empty mesh; more vertices than 32-bit
    // indexes hold is a SizeError.
    TriMesh<float> buildMesh(const VoxelMatrix<T>& volume, T level, bool closed);

private:
    // The walk over padded grid points: linear index ((I * g2) + J) * g3 + K.
    void computeVertices(const Value* diff);
    unsigned char fillCube(const Value* diff, std::int64_t p, Value* cube) const;
    void addTriangles(unsigned char caseIndex, const Value* cube, std::int64_t p);
    void addCubeTriangles(const signed char* run, unsigned char count, std::int64_t p, int inside);
    int buildInsideVertex(std::int64_t p);
    bool testFace(signed char face, const Value* cube) const;
    bool testInterior(signed char s, const Value* cube, unsigned char caseNumber, unsigned char config,
                      unsigned char subcase) const;

    const VoxelMatrix<T>* volume_;
    int i_, j_, k_;
    bool closed_;

    // State of the call in progress.
    int size_[3];
    std::int64_t g_[3];       // grid points along each axis (padded in closed mode)
    std::int64_t step_[3];    // linear offsets of a step along x, y, z
    std::int64_t edgeOffset_[12];
    std::vector<int> edges_[3];
    std::vector<float> coords_[3];
    std::vector<float> inside_;
    std::vector<unsigned int> triangles_;
    std::int64_t numEdgeVertices_;
};

GEOMETRY_EXTERN_TEMPLATE(MarchingCubes)

#endif
