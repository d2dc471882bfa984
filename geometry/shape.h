#ifndef GEOMETRY_SHAPE_H
#define GEOMETRY_SHAPE_H

#include <iosfwd>
#include <string>
#include <vector>

#include "geometry/geometryinstantiate.h"
#include "geometry/vertexclient.h"

template <class T>
class ShapeSet;
template <class T>
class ConcreteVertexIterator;
template <class T>
class ConcreteEdgeIterator;
template <class T>
class Matrix;
template <class T>
class SquareMatrix;
template <class T>
class BoundingBox;
template <class T>
class CurveStack;

// Abstract base of every geometric object: a vertex client with a name and a set of
// attached shapes (the extensions). Copies and clones share the vertex server but
// never the name or the extensions; an assigned shape keeps its own.
//
// The generic geometry works on any shape through its vertex count, dimension, type
// and vertex walks, and writes into the shape's server in place (no detach).
template <class T>
class Shape : public VertexClient<T>
{
public:
    Shape();
    Shape(int space, int size, int capacity, int growth);
    Shape(const Shape<T>& other);
    ~Shape() override;

    using VertexClient<T>::operator=;
    virtual Shape<T>& operator=(const Shape<T>& other);
    virtual Shape<T>* clone() const = 0;
    virtual int getSpace() const;
    virtual int getNumVertices() const = 0;
    virtual int getShapeType() const = 0;
    virtual bool isComposite() const = 0;
    virtual Vector<T>& operator[](const Vector<unsigned int>& locator) = 0;
    virtual const Vector<T>& operator[](const Vector<unsigned int>& locator) const = 0;
    virtual void operator+=(const Shape<T>& other);
    virtual void operator-=(const Shape<T>& other);
    // The shape's text body; read returns the type code found.
    virtual int read(std::istream& in) = 0;
    virtual void write(std::ostream& out) const = 0;
    virtual void print(const std::string& title, std::ostream& os) const;
    virtual ConcreteVertexIterator<T>* vertexIterator();
    virtual ConcreteVertexIterator<T>* vertexIterator() const;
    virtual ConcreteEdgeIterator<T>* edgeIterator();
    virtual ConcreteEdgeIterator<T>* edgeIterator() const;

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    int getSize() const { return getNumVertices(); }
    bool hasExtensions() const;
    ShapeSet<T>& getExtensions();
    const ShapeSet<T>& getExtensions() const;

    // Generic geometry.
    Vector<T> cog() const;
    void translate(const Vector<T>& t);
    void scale(const Vector<T>& s);
    void scale(const T& f);
    void center();
    void operator*=(T f);
    // Also divides the extensions, in the set's order.
    void operator/=(T f);
    void multiply(const Matrix<T>& m);
    Vector<T> toVector() const;
    void fromVector(const Vector<T>& v);
    // Mean and largest Euclidean norm of the vertices; not available for int.
    void stats(T& mean, T& max) const;

    // Second-order moments and rigid fits. The inertia matrix is the sum over the
    // vertices of (p - c)(p - c)^T about the centroid c; the principal axes are the
    // eigenvectors of its covariance, largest variance first. A principal-axes
    // transform applies as p' = R (p + t), a rigid registration as p' = R p + t; every
    // rotation has determinant +1. Only inertia works for int.
    SquareMatrix<T> inertia(Vector<T>& centroid) const;
    SquareMatrix<T> inertia() const;
    SquareMatrix<T> principalAxes(Vector<T>& variances) const;
    SquareMatrix<T> principalAxes() const;
    void computePAT(Vector<T>& t, SquareMatrix<T>& R) const;
    void applyPAT();
    // Least-squares fit of this shape onto the target, vertex k paired with the
    // target's vertex k, or with the target vertex that entry k of the list locates.
    void computeLSRegistration(Vector<T>& t, SquareMatrix<T>& R, const Shape<T>& target) const;
    void computeLSRegistration(Vector<T>& t, SquareMatrix<T>& R, const Shape<T>& target,
                               const std::vector<Vector<unsigned int>>& correspondences) const;

    // Box of the per-axis minima and maxima of the vertices; for a shape without
    // vertices both corners are zeros of the shape's dimension.
    BoundingBox<T> boundingBox() const;

    // Shape files. save adds the extension of the type code unless the name has it,
    // refuses an existing file unless overwrite is set, and replaces a file only
    // once the whole body is written. load reads a file into this shape; a refused
    // file leaves the shape as it was. loadFile builds the class the file's type
    // code names, named after the file; the caller owns it.
    void save(const std::string& name, bool overwrite) const;
    void load(const std::string& name);
    static Shape<T>* loadFile(const std::string& name);

    // Comparison, by exhaustive search over the vertices in walk order. Vertex i of
    // one shape corresponds to vertex i of the other; distances are squared
    // Euclidean distances computed in T. Nearest-vertex searches keep the first of
    // equally near vertices; a vertex without a candidate gets an empty locator.
    Vector<T> squareDistances(const Shape<T>& other) const;
    T rmsDistance(const Shape<T>& other) const;
    // To the nearest other position of this shape (0 for a coincident vertex).
    Vector<T> squareNearestNeighborDistances() const;
    Vector<T> squareNearestNeighborDistances(const Shape<T>& other) const;
    // Not available for int.
    Vector<T> nearestNeighborDistances(const Shape<T>& other) const;
    // The nearest vertex at a positive distance.
    std::vector<Vector<unsigned int>> nearestNeighbors() const;
    // The nearest vertex of the other shape, distance 0 included.
    std::vector<Vector<unsigned int>> nearestNeighbors(const Shape<T>& other) const;
    // Writes one tab-separated line per vertex pair: this shape's coordinates, then
    // the other's vertex minus this one. Neither shape is changed.
    // Open two-vertex curves from each vertex to its counterpart in the other shape.
    CurveStack<T> deformations(Shape<T>& other);
    void saveDeformations(Shape<T>& other, const std::string& name, bool overwrite);

private:
    // Made on first use: a shape without extensions holds none.
    ShapeSet<T>* extensions_;
    std::string name_;
};

GEOMETRY_EXTERN_TEMPLATE(Shape)

#endif
