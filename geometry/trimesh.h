#ifndef GEOMETRY_TRIMESH_H
#define GEOMETRY_TRIMESH_H

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "geometry/geometryinstantiate.h"
#include "geometry/trimeshtriangles.h"
#include "geometry/vertices.h"

template <class T>
class Triangle;

// Triangle mesh (shape type 8): a point list with triangles of three vertex numbers,
// one normal per vertex once computed or read, one incidence list per vertex (the
// triangles using it, ascending) once built by setTriangles or by reading a file,
// and optional vertex colours (a colour mesh whose vertex k holds the red, green
// and blue of vertex k).
//
// Vertex numbers are positions in the point list; the triangle views, face normals,
// volume and export take them as server indexes, which is the same as long as the
// point list is in storage order (as built by the counted constructor, append and
// reading). Nothing checks the numbers against the vertex count.
template <class T>
class TriMesh : public Vertices<T>, public std::enable_shared_from_this<TriMesh<T>>
{
public:
    TriMesh();
    // Shares the points' server; no triangles.
    explicit TriMesh(const Vertices<T>& points);
    TriMesh(int space, int size, int capacity, int growth);
    // An empty mesh that loads the named file; the name stays empty.
    explicit TriMesh(const std::string& fileName);
    TriMesh(const TriMesh<T>& other);
    ~TriMesh() override;

    using Vertices<T>::operator=;
    // Shares the points' and the normals' servers and the colour mesh.
    TriMesh<T>& operator=(const TriMesh<T>& other);

    int getShapeType() const override { return 8; }
    // The mesh-file body; read returns the type code found.
    int read(std::istream& in) override;
    void write(std::ostream& out) const override;
    using Vertices<T>::append;
    // Appends the points as new vertices, with empty incidence lists.
    void append(const Vertices<T>& points) override;

    // Triangles.
    unsigned int getNumTriangles() const { return static_cast<unsigned int>(triangles_.size()); }
    // Triangle i, without a check.
    const Vector<unsigned int>& getTriangleIndexes(unsigned int i) const { return triangles_[i]; }
    // The numbers of all triangles, three per triangle, in order.
    const unsigned int* getTriangleData() const { return triangles_.data(); }
    // A closed triangle on the mesh's own server (shared), corners of triangle i.
    Triangle<T> triangle(unsigned int i) const;

    // Normals, without checks.
    int getNumNormals() const { return normals_.getNumVertices(); }
    const Vector<T>& getNormal(unsigned int i) const { return normals_.vertex(static_cast<int>(i)); }
    // ValueError for a vertex without a normal (none computed or read).
    void setNormal(int i, const Vector<T>& n);

    // Incidence: the triangles of vertex i, and the other vertices they use
    // (ascending, once each). A vertex without an incidence list is a ValueError.
    std::vector<unsigned int> star(unsigned int i) const;
    std::vector<unsigned int> neighbours(unsigned int i) const;

    const TriMesh<int>* getVertexColors() const { return colors_.get(); }
    TriMesh<int>* getVertexColors() { return colors_.get(); }
    bool hasVertexColors() const { return colors_ != nullptr; }

    // Editing. addTriangle leaves the incidence lists; setTriangles rebuilds them
    // (one per vertex) from the new list, also from a flat array of count triangles.
    void addTriangle(unsigned int a, unsigned int b, unsigned int c);
    void setTriangles(const std::vector<Vector<unsigned int>>& list);
    void setTriangles(const unsigned int* corners, std::size_t count);
    // The same from three numbers per triangle, taken over (corners is left empty
    // when they are accepted).
    void setTriangles(std::vector<unsigned int>&& corners);
    void reserveTriangles(std::size_t count) { triangles_.reserve(count); }
    void removeTriangle(unsigned int i);
    // Removes the triangles of vertex v, then v from the point list and the normals;
    // nothing is renumbered and v keeps an empty incidence list.
    void remove(unsigned int v);
    // The number of vertices and of incidence lists; the normals stay.
    void setSize(unsigned int n);
    // Hands the colour mesh over (null removes the colours); holders of one colour
    // mesh share it and the last one deletes it, also when it is passed on from
    // another mesh's getVertexColors(). A colour mesh of another vertex count is
    // refused (and stays the caller's) after the old colours are gone.
    void setVertexColors(TriMesh<int>* colors);

    // Normals and measures. computeNormals gives each vertex the unit sum of the unit
    // normals of its triangles (nothing for int); smoothNormals then averages each
    // with its neighbours' passes times, building the incidence lists if they are
    // missing. volume is signed (positive for outward faces) about the centroid.
    void computeNormals();
    void smoothNormals(int passes);
    T area() const;
    T volume() const;
    T equivalentRadius() const;

    // Whether p lies inside the closed surface or on one of its triangles, by the
    // parity of the crossings of a segment from p to below the bounding box (another
    // direction after each edge or vertex hit, at most 10000). Three dimensions.
    bool contains(const Vector<T>& p) const;
    // Nearest point of the surface (or the first vertex, when no triangle is nearer)
    // in out, and its distance; the earlier candidate wins ties.
    T closestPoint(const Vector<T>& p, Vector<T>& out) const;

    // ASCII STL solid named after the mesh; three-dimensional meshes only.
    void export2AsciiSTL(std::ostream& out) const;

private:
    // Whether every vertex has an incidence list.
    bool hasIncidence() const { return incidenceStart_.size() == static_cast<std::size_t>(this->getNumVertices()) + 1; }
    std::size_t numLists() const { return incidenceStart_.empty() ? 0 : incidenceStart_.size() - 1; }
    // Rebuilds the incidence lists of all vertices from the triangles.
    void buildIncidence();
    // Brings the incidence lists to n, new ones empty.
    void resizeIncidence(std::size_t n);
    void checkList(unsigned int i, const char* where) const;

    TriMeshTriangles triangles_;
    Vertices<T> normals_;
    // Incidence lists, packed: list k is incidence_[incidenceStart_[k] .. incidenceStart_[k + 1]).
    std::vector<unsigned int> incidence_;
    std::vector<std::size_t> incidenceStart_;
    std::shared_ptr<TriMesh<int>> colors_;
};

GEOMETRY_EXTERN_TEMPLATE(TriMesh)

#endif
