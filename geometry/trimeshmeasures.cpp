// Triangle meshes: vertex normals, smoothing, area, volume and equivalent radius.
// The loops work on the coordinates in place, with the rounding of the vector
// operations they stand for (same operations in the same order).
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "foundation/exception.h"
#include "geometry/trimesh.h"

namespace {

const char* const crossWhere = "Vector vectorProduct(const Vector&) const";
const char* const crossWhat = "At least one vector have a size different from 3";
const char* const numberWhat = "A vertex number is not below the number of vertices";

// The coordinates of every entry of a server, or of every vertex of a point list,
// read once: null where the vector does not have the size wanted (exactly, or at
// least when atLeast is set).
template <class T>
std::vector<const T*> serverTable(const VertexServer<T>* server, int size, bool atLeast)
{
    const int n = server ? server->getSize() : 0;
    std::vector<const T*> table(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const Vector<T>& v = (*server)[k];
        const bool fits = atLeast ? v.getSize() >= size : v.getSize() == size;
        table[static_cast<std::size_t>(k)] = fits ? v.data() : nullptr;
    }
    return table;
}

template <class T>
std::vector<const T*> listTable(const Vertices<T>& list)
{
    const int n = list.getNumVertices();
    std::vector<const T*> table(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const Vector<T>& v = list.vertex(k);
        table[static_cast<std::size_t>(k)] = v.getSize() == 3 ? v.data() : nullptr;
    }
    return table;
}

// The three corners of a triangle from a table: a number beyond it is a ValueError,
// a vector of another size the given SizeError.
template <class T>
void corners(const std::vector<const T*>& table, const unsigned int* numbers, const T* p[3], const char* where,
             const char* sizeWhere, const char* sizeWhat)
{
    const std::size_t n = table.size();
    for (int k = 0; k < 3; ++k) {
        if (numbers[k] >= n) raise<ValueError>(where, numberWhat);
        p[k] = table[numbers[k]];
        if (!p[k]) raise<SizeError>(sizeWhere, sizeWhat);
    }
}

// The unit normal of the triangle of corners p (zero for a degenerate one), in T and,
// where the sides or their cross product overflow T, from the same products in long
// double.
template <class T>
void faceNormal(const T* const p[3], T& x, T& y, T& z)
{
    const T u0 = p[1][0] - p[0][0], u1 = p[1][1] - p[0][1], u2 = p[1][2] - p[0][2];
    const T w0 = p[2][0] - p[1][0], w1 = p[2][1] - p[1][1], w2 = p[2][2] - p[1][2];
    x = u1 * w2 - u2 * w1;
    y = u2 * w0 - u0 * w2;
    z = u0 * w1 - u1 * w0;
    const T length = std::sqrt(x * x + y * y + z * z);
    if (std::isfinite(length)) {
        if (length > 0) {
            x = x / length;
            y = y / length;
            z = z / length;
        }
        return;
    }
    using W = long double;
    const W a0 = W(p[1][0]) - W(p[0][0]), a1 = W(p[1][1]) - W(p[0][1]), a2 = W(p[1][2]) - W(p[0][2]);
    const W b0 = W(p[2][0]) - W(p[1][0]), b1 = W(p[2][1]) - W(p[1][1]), b2 = W(p[2][2]) - W(p[1][2]);
    const W cx = a1 * b2 - a2 * b1, cy = a2 * b0 - a0 * b2, cz = a0 * b1 - a1 * b0;
    const W l = std::sqrt(cx * cx + cy * cy + cz * cz);
    x = l > 0 ? static_cast<T>(cx / l) : T(0);
    y = l > 0 ? static_cast<T>(cy / l) : T(0);
    z = l > 0 ? static_cast<T>(cz / l) : T(0);
}

// The volume of the faces on a server in place, the sums of TriMesh::volume in the
// same order; complete is set only when every number of a face was below the server's
// size, else the caller takes the checked path, which raises the error.
template <class T>
T placedVolume(const VertexServer<T>& server, const int* indexes, int n, const unsigned int* numbers,
               std::size_t t, bool& complete)
{
    using vorla::add;
    using vorla::mul;
    using vorla::sub;
    typename VertexServer<T>::template Cursor<const T> at(server);
    T cx = 0, cy = 0, cz = 0;
    for (int k = 0; k < n; ++k) {
        const T* v = at(indexes[k]);
        cx = add(cx, v[0]);
        cy = add(cy, v[1]);
        cz = add(cz, v[2]);
    }
    cx = static_cast<T>(cx / static_cast<T>(n));
    cy = static_cast<T>(cy / static_cast<T>(n));
    cz = static_cast<T>(cz / static_cast<T>(n));
    const unsigned int size = static_cast<unsigned int>(server.getSize());
    T sum = 0;
    for (std::size_t f = 0; f < t; ++f, numbers += 3) {
        if ((numbers[0] >= size) | (numbers[1] >= size) | (numbers[2] >= size)) return T(0);
        const T* p0 = at(static_cast<int>(numbers[0]));
        const T* p1 = at(static_cast<int>(numbers[1]));
        const T* p2 = at(static_cast<int>(numbers[2]));
        const T ax = sub(p0[0], cx), ay = sub(p0[1], cy), az = sub(p0[2], cz);
        const T bx = sub(p1[0], cx), by = sub(p1[1], cy), bz = sub(p1[2], cz);
        const T ex = sub(p2[0], cx), ey = sub(p2[1], cy), ez = sub(p2[2], cz);
        const T term = add(add(mul(ax, sub(mul(by, ez), mul(bz, ey))), mul(ay, sub(mul(bz, ex), mul(bx, ez)))),
                           mul(az, sub(mul(bx, ey), mul(by, ex))));
        sum = add(sum, term);
    }
    complete = true;
    return vorla::div(sum, T(6));
}

// The area of the faces of a mesh of three dimensions on a server in place, the sums of
// TriMesh::area in the same order; complete as for placedVolume, with the numbers
// counting the n vertices of the list.
template <class T>
T placedArea(const VertexServer<T>& server, const int* indexes, int n, const unsigned int* numbers, std::size_t t,
             bool& complete)
{
    typename VertexServer<T>::template Cursor<const T> at(server);
    const unsigned int size = static_cast<unsigned int>(n);
    T sum = 0;
    for (std::size_t f = 0; f < t; ++f, numbers += 3) {
        if ((numbers[0] >= size) | (numbers[1] >= size) | (numbers[2] >= size)) return T(0);
        const T* p0 = at(indexes[numbers[0]]);
        const T* p1 = at(indexes[numbers[1]]);
        const T* p2 = at(indexes[numbers[2]]);
        const T a0 = p1[0] - p0[0], a1 = p1[1] - p0[1], a2 = p1[2] - p0[2];
        const T b0 = p2[0] - p0[0], b1 = p2[1] - p0[1], b2 = p2[2] - p0[2];
        const T x = a1 * b2 - a2 * b1;
        const T y = a2 * b0 - a0 * b2;
        const T z = a0 * b1 - a1 * b0;
        sum += std::sqrt(x * x + y * y + z * z);
    }
    complete = true;
    return sum / 2;
}

}  // namespace

template <class T>
void TriMesh<T>::computeNormals()
{
    if constexpr (!std::is_same_v<T, int>) {
        const char* where = "void TriMesh<T>::computeNormals()";
        const int n = this->getNumVertices();
        const int d = this->getSpace();

        // A private server of the right shape is reused (cleared), any other replaced
        // by one made as zeros.
        VertexServer<T>* own = normals_.getServer();
        bool reuse = own && own->getRefs() == 1 && own->getSpace() == d && own->getSize() == n &&
                     normals_.getNumVertices() == n;
        for (int k = 0; reuse && k < n; ++k) reuse = normals_.getIndex(k) == k && (*own)[k].getSize() == d;
        if (reuse) {
            for (int k = 0; k < n; ++k) (*own)[k].setZeros();
        } else {
            // The fresh list takes the place of the old one, which leaves with it.
            Vertices<T> fresh(d, n, 0, 0);
            normals_.swapVertices(fresh);
        }
        VertexServer<T>& normals = *normals_.getServer();

        const std::size_t t = triangles_.size();
        if (t == 0) return;
        const VertexServer<T>* server = this->getServer();
        const unsigned int* numbers = triangles_.data();
        // With three coordinates, every number below both counts and both servers in
        // place, the corners are read and the sums kept in the servers' runs, and no
        // step can fail half-way; otherwise through a table, with the checks.
        bool direct = d == 3 && server && server->inPlace() && normals.inPlace();
        const unsigned int limit = static_cast<unsigned int>(std::min(n, server ? server->getSize() : 0));
        for (std::size_t k = 0; direct && k < 3 * t; ++k) direct = numbers[k] < limit;
        if (direct) {
            typename VertexServer<T>::template Cursor<const T> at(*server);
            typename VertexServer<T>::template Cursor<T> sums(normals);
            for (std::size_t f = 0; f < t; ++f, numbers += 3) {
                const T* const p[3] = {at(static_cast<int>(numbers[0])), at(static_cast<int>(numbers[1])),
                                       at(static_cast<int>(numbers[2]))};
                T x, y, z;
                faceNormal(p, x, y, z);
                for (int k = 0; k < 3; ++k) {
                    T* s = sums(static_cast<int>(numbers[k]));
                    s[0] += x;
                    s[1] += y;
                    s[2] += z;
                }
            }
            for (int v = 0; v < n; ++v) {
                T* s = sums(v);
                const T length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
                for (int k = 0; k < 3; ++k) s[k] = length > 0 ? s[k] / length : s[k];
            }
            return;
        }
        const std::vector<const T*> table = serverTable(server, 3, false);
        std::vector<T> sum(3 * static_cast<std::size_t>(n), T(0));
        for (std::size_t f = 0; f < t; ++f, numbers += 3) {
            const T* p[3];
            corners(table, numbers, p, where, crossWhere, crossWhat);
            for (int k = 0; k < 3; ++k)
                if (numbers[k] >= static_cast<unsigned int>(n)) raise<ValueError>(where, numberWhat);
            if (d != 3) raise<SizeError>("void Vector<T>::operator+=(const Vector&)", "Incompatible vector dimensions");
            T x, y, z;
            faceNormal(p, x, y, z);
            for (int k = 0; k < 3; ++k) {
                T* s = sum.data() + 3 * static_cast<std::size_t>(numbers[k]);
                s[0] += x;
                s[1] += y;
                s[2] += z;
            }
        }
        for (int v = 0; v < n; ++v) {
            const T* s = sum.data() + 3 * static_cast<std::size_t>(v);
            const T length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
            T* out = normals[v].data();
            for (int k = 0; k < 3; ++k) out[k] = length > 0 ? s[k] / length : s[k];
        }
    }
}

template <class T>
void TriMesh<T>::smoothNormals(int passes)
{
    const char* where = "void TriMesh<T>::smoothNormals(int)";
    const std::size_t n = static_cast<std::size_t>(this->getNumVertices());
    if (!hasIncidence()) {
        const unsigned int* numbers = triangles_.data();
        for (std::size_t k = 0; k < 3 * triangles_.size(); ++k)
            if (numbers[k] >= n) raise<ValueError>(where, numberWhat);
        buildIncidence();
    }
    computeNormals();
    if (passes <= 0) return;

    // The neighbours of every vertex, once for all passes.
    std::vector<std::size_t> start(n + 1, 0);
    std::vector<unsigned int> adjacent;
    std::vector<unsigned int> list;
    const unsigned int* numbers = triangles_.data();
    for (std::size_t j = 0; j < n; ++j) {
        list.clear();
        for (std::size_t e = incidenceStart_[j]; e < incidenceStart_[j + 1]; ++e) {
            const unsigned int* corners = numbers + 3 * static_cast<std::size_t>(incidence_[e]);
            for (int k = 0; k < 3; ++k)
                if (corners[k] != j) {
                    if (corners[k] >= n) raise<ValueError>(where, numberWhat);
                    list.push_back(corners[k]);
                }
        }
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        adjacent.insert(adjacent.end(), list.begin(), list.end());
        start[j + 1] = adjacent.size();
    }

    if constexpr (std::is_same_v<T, int>) {
        for (std::size_t j = 0; j < n; ++j)
            if (start[j + 1] > start[j]) raise<TypeError>("void Vector<int>::normalize()", "Method not available for type 'int'");
    } else {
        const int d = this->getSpace();
        const std::size_t dd = static_cast<std::size_t>(d);
        std::vector<T> current(n * dd), work(n * dd);
        for (std::size_t j = 0; j < n; ++j) {
            const T* v = normals_.vertex(static_cast<int>(j)).data();
            for (std::size_t k = 0; k < dd; ++k) current[j * dd + k] = v[k];
        }
        for (int pass = 0; pass < passes; ++pass) {
            for (std::size_t j = 0; j < n; ++j) {
                T* w = work.data() + j * dd;
                const T* c = current.data() + j * dd;
                for (std::size_t k = 0; k < dd; ++k) w[k] = c[k];
                if (start[j + 1] == start[j]) continue;
                for (std::size_t e = start[j]; e < start[j + 1]; ++e) {
                    const T* o = current.data() + static_cast<std::size_t>(adjacent[e]) * dd;
                    for (std::size_t k = 0; k < dd; ++k) w[k] += o[k];
                }
                T s = 0;
                for (std::size_t k = 0; k < dd; ++k) s += w[k] * w[k];
                const T length = std::sqrt(s);
                if (length > 0)
                    for (std::size_t k = 0; k < dd; ++k) w[k] = w[k] / length;
            }
            current.swap(work);
        }
        for (std::size_t j = 0; j < n; ++j) {
            T* v = normals_.vertex(static_cast<int>(j)).data();
            for (std::size_t k = 0; k < dd; ++k) v[k] = current[j * dd + k];
        }
    }
}

template <class T>
T TriMesh<T>::area() const
{
    const char* where = "T TriMesh<T>::area() const";
    const std::size_t t = triangles_.size();
    if (t == 0) return T(0);
    if constexpr (!std::is_same_v<T, int>) {
        const VertexServer<T>* server = this->getServer();
        if (this->getSpace() == 3 && server->inPlace()) {
            bool complete = false;
            const T result = placedArea(*server, this->indexData(), this->getNumVertices(), triangles_.data(), t, complete);
            if (complete) return result;
        }
    }
    const std::vector<const T*> table = listTable(*this);
    const unsigned int* numbers = triangles_.data();
    T sum = 0;
    for (std::size_t f = 0; f < t; ++f, numbers += 3) {
        const T* p[3];
        corners(table, numbers, p, where, crossWhere, crossWhat);
        if constexpr (std::is_same_v<T, int>) {
            raise<TypeError>("int Vector<int>::norm() const", "Method not available for type 'int'");
        } else {
            const T a0 = p[1][0] - p[0][0], a1 = p[1][1] - p[0][1], a2 = p[1][2] - p[0][2];
            const T b0 = p[2][0] - p[0][0], b1 = p[2][1] - p[0][1], b2 = p[2][2] - p[0][2];
            const T x = a1 * b2 - a2 * b1;
            const T y = a2 * b0 - a0 * b2;
            const T z = a0 * b1 - a1 * b0;
            sum += std::sqrt(x * x + y * y + z * z);
        }
    }
    return sum / 2;
}

template <class T>
T TriMesh<T>::volume() const
{
    const char* where = "T TriMesh<T>::volume() const";
    const char* flat = "The mesh must have three dimensions at least";
    // The centroid as cog() computes it, without its per-vertex calls; cog() itself
    // for the cases it refuses.
    const int n = this->getNumVertices();
    const int space = this->getSpace();
    const VertexServer<T>* server = this->getServer();
    // In place, every vertex has the server's dimension and the numbers are checked as
    // the faces are read: the same sums without the tables.
    if (n > 0 && space >= 3 && server->inPlace()) {
        bool complete = false;
        const T result = placedVolume(*server, this->indexData(), n, triangles_.data(), triangles_.size(), complete);
        if (complete) return result;
    }
    bool plain = n > 0 && space >= 3;
    for (int k = 0; plain && k < n; ++k) plain = this->vertex(k).getSize() == space;
    const Vector<T> centre = plain ? Vector<T>() : this->cog();
    if (!plain && centre.getSize() < 3) raise<SizeError>(where, flat);
    T cx = 0, cy = 0, cz = 0;
    if (plain) {
        for (int k = 0; k < n; ++k) {
            const T* v = this->vertex(k).data();
            cx = vorla::add(cx, v[0]);
            cy = vorla::add(cy, v[1]);
            cz = vorla::add(cz, v[2]);
        }
        cx = static_cast<T>(cx / static_cast<T>(n));
        cy = static_cast<T>(cy / static_cast<T>(n));
        cz = static_cast<T>(cz / static_cast<T>(n));
    } else {
        cx = centre[0];
        cy = centre[1];
        cz = centre[2];
    }
    using vorla::add;
    using vorla::mul;
    using vorla::sub;
    const std::vector<const T*> table = serverTable(this->getServer(), 3, true);
    const unsigned int* numbers = triangles_.data();
    T sum = 0;
    for (std::size_t f = 0; f < triangles_.size(); ++f, numbers += 3) {
        const T* p[3];
        corners(table, numbers, p, where, where, flat);
        const T ax = sub(p[0][0], cx), ay = sub(p[0][1], cy), az = sub(p[0][2], cz);
        const T bx = sub(p[1][0], cx), by = sub(p[1][1], cy), bz = sub(p[1][2], cz);
        const T ex = sub(p[2][0], cx), ey = sub(p[2][1], cy), ez = sub(p[2][2], cz);
        const T term = add(add(mul(ax, sub(mul(by, ez), mul(bz, ey))), mul(ay, sub(mul(bz, ex), mul(bx, ez)))),
                           mul(az, sub(mul(bx, ey), mul(by, ex))));
        sum = add(sum, term);
    }
    return vorla::div(sum, T(6));
}

template <class T>
T TriMesh<T>::equivalentRadius() const
{
    if (this->getSpace() != 3)
        raise<SizeError>("T TriMesh<T>::equivalentRadius() const", "The mesh must be three-dimensional");
    const T v = volume();
    if constexpr (std::is_same_v<T, long double>) {
        return std::pow(std::fabs(v) * 3 / static_cast<long double>(12.566370614359172),
                        static_cast<long double>(0.3333333333333333));
    } else {
        const double r = std::pow(std::fabs(static_cast<double>(v)) * 3 / 12.566370614359172, 0.3333333333333333);
        if constexpr (std::is_same_v<T, int>)
            return vorla::truncToInt(r);
        else
            return static_cast<T>(r);
    }
}

#define TRIMESH_MEASURES(T)                        \
    template void TriMesh<T>::computeNormals();    \
    template void TriMesh<T>::smoothNormals(int);  \
    template T TriMesh<T>::area() const;           \
    template T TriMesh<T>::volume() const;         \
    template T TriMesh<T>::equivalentRadius() const;

TRIMESH_MEASURES(int)
TRIMESH_MEASURES(float)
TRIMESH_MEASURES(double)
TRIMESH_MEASURES(long double)
