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
    // The walk over padded grid points (I, J, K), layer by layer along I: a layer holds
    // g2 * g3 points at in-layer offset r = J * g3 + K. Differences are kept for three
    // layers, edge vertex numbers for two.
    // Layer i inside its padding: the differences and their sign bytes.
    void fillDiffLayer(std::int64_t i, Value* out);
    const unsigned char* highOf(const Value* layer) const { return high_.data() + (layer - diff_.data()); }
    // The crossing grid edges along each axis into count_, read in the volume's own
    // order: the sign changes along every line of voxels, padded with outside points in
    // closed mode.
    void countVertices();
    // Vertices of the grid edges leaving layer i (x edges to layer i + 1, y and z edges
    // within it), numbered per axis in walk order.
    void computeLayerVertices(std::int64_t i, const Value* cur, const Value* next);
    void caseRow(const unsigned char* lower, const unsigned char* upper, unsigned char* cases) const;
    void fillCube(const Value* lower, const Value* upper, std::int64_t r, Value* cube) const;
    void addTriangles(unsigned char caseIndex, const Value* cube, std::int64_t r);
    void addCubeTriangles(const signed char* run, unsigned char count, std::int64_t r, int inside);
    // The mean of the vertices on the cube's crossing edges (by its case index).
    int buildInsideVertex(unsigned char caseIndex, std::int64_t r);
    bool testFace(signed char face, const Value* cube) const;
    bool testInterior(signed char s, const Value* cube, unsigned char caseNumber, unsigned char config,
                      unsigned char subcase) const;

    const VoxelMatrix<T>* volume_;
    int i_, j_, k_;
    bool closed_;
    Value level_;

    // State of the call in progress.
    int size_[3];
    std::int64_t g_[3];       // grid points along each axis (padded in closed mode)
    std::int64_t layer_;      // points per layer
    std::int64_t step_[3];    // linear offsets of a step along x, y, z
    // Per parity of the cube's layer: where the vertex number of each edge code of the
    // cube at in-layer offset r sits in edges_ (add r).
    std::int64_t edgeSlot_[2][12];
    const std::int64_t* slots_;  // the row of the cube layer in progress
    std::int64_t count_[3];      // edge vertices per axis, from the counting pass
    std::int64_t next_[3];       // next vertex number per axis
    std::vector<int> edges_;     // two layers of three axes: (parity * 3 + axis) * layer + r
    std::vector<Value> diff_;          // three layers of values minus the level
    std::vector<unsigned char> high_;  // and whether each is at or above it
    std::vector<unsigned char> rowFlags_;  // crossings of one row's grid edges
    std::vector<float> coords_[3];
    std::vector<float> inside_;
    std::vector<unsigned int> triangles_;
    std::int64_t numEdgeVertices_;
};

GEOMETRY_EXTERN_TEMPLATE(MarchingCubes)

#endif
