// Triangle meshes: construction, triangles, incidence lists and colours.
#include "geometry/trimesh.h"

#include <algorithm>

#include "foundation/exception.h"
#include "geometry/triangle.h"

// An empty mesh has no start offsets at all, so numLists() is 0 and star, neighbours and remove
// refuse any vertex number until the lists are made, for example by setTriangles, append, setSize
// or read.
template <class T>
TriMesh<T>::TriMesh() = default;

template <class T>
TriMesh<T>::TriMesh(const Vertices<T>& points) : Vertices<T>(points)
{
}

template <class T>
TriMesh<T>::TriMesh(int space, int size, int capacity, int growth) : Vertices<T>(space, size, capacity, growth)
{
}

template <class T>
TriMesh<T>::TriMesh(const std::string& fileName)
{
    this->load(fileName);
}

// The colour mesh is shared through its shared_ptr, while the incidence vectors are duplicated.
// The link to an owner kept by enable_shared_from_this is not copied, so the copy starts unowned.
template <class T>
TriMesh<T>::TriMesh(const TriMesh<T>& other) = default;

template <class T>
TriMesh<T>::~TriMesh() = default;

template <class T>
TriMesh<T>& TriMesh<T>::operator=(const TriMesh<T>& other)
{
    if (&other == this) return *this;
    Vertices<T>::operator=(other);
    triangles_ = other.triangles_;
    normals_ = other.normals_;
    incidence_ = other.incidence_;
    incidenceStart_ = other.incidenceStart_;
    colors_ = other.colors_;
    return *this;
}

template <class T>
void TriMesh<T>::append(const Vertices<T>& points)
{
    Vertices<T>::append(points);
    // Runs after the points are in, because the new vertex count is the number of lists wanted.
    resizeIncidence(static_cast<std::size_t>(this->getNumVertices()));
}

template <class T>
Triangle<T> TriMesh<T>::triangle(unsigned int i) const
{
    if (i >= getNumTriangles())
        raise<ValueError>("Vector< unsigned int > TriMesh<T>::triangle(const unsigned int i)",
                          "Wrong value for searching a Triangle");
    Triangle<T> t;
    t.setOpen(false);
    if (const VertexServer<T>* server = this->getServer()) t.setServer(const_cast<VertexServer<T>&>(*server));
    t.Vertices<T>::setSize(3, true);
    // The cast comes before the product: with 32-bit unsigned int, 3 * i would wrap from i =
    // 1431655766 on.
    const unsigned int* corners = triangles_.data() + 3 * static_cast<std::size_t>(i);
    for (int k = 0; k < 3; ++k) t.setIndex(k, static_cast<int>(corners[k]));
    return t;
}

// Incidence lists.

template <class T>
void TriMesh<T>::checkList(unsigned int i, const char* where) const
{
    // Passing this check also guarantees that incidenceStart_[i + 1] exists, which star and
    // neighbours read as the end of list i.
    if (i >= numLists()) raise<ValueError>(where, "The vertex has no incidence list");
}

template <class T>
void TriMesh<T>::resizeIncidence(std::size_t n)
{
    // Even zero lists need the leading 0, since n lists are described by n + 1 offsets. With
    // offsets 0, 2, 3, shrinking to one list leaves 0, 2 and two entries; growing to four gives 0,
    // 2, 3, 3, 3, where the repeated end makes the new lists empty.
    if (incidenceStart_.empty()) incidenceStart_.push_back(0);
    if (n < numLists()) {
        incidenceStart_.resize(n + 1);
        incidence_.resize(incidenceStart_[n]);
    } else {
        incidenceStart_.resize(n + 1, incidenceStart_.back());
    }
}

// A counting sort of the triangle corners by vertex number. The numbers index start without a
// check, so they must be below the vertex count before this is called. The result is built in
// local vectors and swapped in at the end.
template <class T>
void TriMesh<T>::buildIncidence()
{
    // Counted, then filled in triangle and corner order: each list ascends.
    const std::size_t n = static_cast<std::size_t>(this->getNumVertices());
    const std::size_t corners = 3 * triangles_.size();
    const unsigned int* numbers = triangles_.data();
    std::vector<std::size_t> start(n + 1, 0);
    // Counting one place higher lets the running sum turn counts into starts. Four vertices with
    // triangles (0,1,2) and (2,1,3) give 0, 1, 2, 2, 1 and then 0, 1, 3, 5, 6.
    for (std::size_t k = 0; k < corners; ++k) ++start[numbers[k] + 1];
    for (std::size_t v = 0; v < n; ++v) start[v + 1] += start[v];
    // Each list's start moves on as it fills, to where the next list starts; then
    // back by one list.
    std::vector<unsigned int> entries(corners);
    // Corner k belongs to triangle k / 3. In the example the entries become 0, 0, 1, 0, 1, 1 and
    // the starts end as 1, 3, 5, 6, 6; moving them up one place restores 0, 1, 3, 5, 6.
    for (std::size_t k = 0; k < corners; ++k) entries[start[numbers[k]]++] = static_cast<unsigned int>(k / 3);
    for (std::size_t v = n; v > 0; --v) start[v] = start[v - 1];
    start[0] = 0;
    incidence_.swap(entries);
    incidenceStart_.swap(start);
}

template <class T>
std::vector<unsigned int> TriMesh<T>::star(unsigned int i) const
{
    checkList(i, "std::vector<unsigned int> TriMesh<T>::star(unsigned int) const");
    return std::vector<unsigned int>(incidence_.begin() + static_cast<std::ptrdiff_t>(incidenceStart_[i]),
                                     incidence_.begin() + static_cast<std::ptrdiff_t>(incidenceStart_[i + 1]));
}

template <class T>
std::vector<unsigned int> TriMesh<T>::neighbours(unsigned int i) const
{
    checkList(i, "std::vector<unsigned int> TriMesh<T>::neighbours(unsigned int) const");
    std::vector<unsigned int> result;
    const unsigned int* numbers = triangles_.data();
    for (std::size_t e = incidenceStart_[i]; e < incidenceStart_[i + 1]; ++e) {
        const unsigned int* corners = numbers + 3 * static_cast<std::size_t>(incidence_[e]);
        for (int k = 0; k < 3; ++k)
            if (corners[k] != i) result.push_back(corners[k]);
    }
    // Two triangles sharing an edge both report its far end. For vertex 1 of (0,1,2) and (2,1,3)
    // the collected 0, 2, 2, 3 become 0, 2, 3; unique needs the sort because it only drops
    // adjacent repeats.
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

// Editing.

template <class T>
void TriMesh<T>::addTriangle(unsigned int a, unsigned int b, unsigned int c)
{
    // The numbers are not compared with the vertex count here, and star, neighbours and remove do
    // not see the new triangle until the lists are rebuilt.
    triangles_.add(a, b, c);
}

template <class T>
void TriMesh<T>::setTriangles(const std::vector<Vector<unsigned int>>& list)
{
    const char* where = "void TriMesh<T>::setTriangles(const std::vector<Vector<unsigned int> >&)";
    std::vector<unsigned int> corners;
    corners.reserve(3 * list.size());
    for (const Vector<unsigned int>& t : list) {
        // Sizes are checked while flattening into a local array, so a bad entry is refused before
        // the mesh changes.
        if (t.getSize() != 3) raise<SizeError>(where, "A triangle must have three vertex numbers");
        corners.insert(corners.end(), t.data(), t.data() + 3);
    }
    setTriangles(corners.data(), list.size());
}

namespace {

// The incidence lists index the vertices: numbers beyond them are refused.
void checkNumbers(const unsigned int* corners, std::size_t count, unsigned int n, const char* where)
{
    unsigned int largest = 0;
    for (std::size_t k = 0; k < count; ++k) largest = std::max(largest, corners[k]);
    // An empty list is accepted even for a mesh without vertices, where largest and n are both 0.
    if (count > 0 && largest >= n)
        raise<ValueError>(where, "A vertex number is not below the number of vertices");
}

}  // namespace

template <class T>
void TriMesh<T>::setTriangles(const unsigned int* corners, std::size_t count)
{
    // Checked before the assignment, so refused numbers leave the old triangles and lists in
    // place; buildIncidence also relies on it.
    checkNumbers(corners, 3 * count, static_cast<unsigned int>(this->getNumVertices()),
                 "void TriMesh<T>::setTriangles(const unsigned int*,std::size_t)");
    triangles_.assign(corners, count);
    buildIncidence();
}

template <class T>
void TriMesh<T>::setTriangles(std::vector<unsigned int>&& corners)
{
    // Whole triples only: for 7 numbers, 7 / 3 * 3 = 6 are checked. A refusal comes before take,
    // so the caller's vector is still intact then.
    checkNumbers(corners.data(), corners.size() / 3 * 3, static_cast<unsigned int>(this->getNumVertices()),
                 "void TriMesh<T>::setTriangles(std::vector<unsigned int>&&)");
    triangles_.take(corners);
    buildIncidence();
}

// Erasing moves the later triangles down by one, so the lists are compacted in place: entries
// equal to i are dropped and greater ones lowered. Removing triangle 0 turns the list 0, 1 into 0.
// The write position w never passes the read position e.
template <class T>
void TriMesh<T>::removeTriangle(unsigned int i)
{
    if (i >= getNumTriangles())
        raise<ValueError>("Vector< unsigned int > TriMesh<T>::removeTriangle(unsigned int i)",
                          "Wrong value for removing a Triangle");
    triangles_.erase(i);
    const std::size_t lists = numLists();
    std::size_t w = 0;
    std::size_t start = lists > 0 ? incidenceStart_[0] : 0;
    for (std::size_t k = 0; k < lists; ++k) {
        // The old end is read before the next round overwrites that offset with its new start; the
        // old start is carried along in a variable for the same reason.
        const std::size_t end = incidenceStart_[k + 1];
        incidenceStart_[k] = w;
        for (std::size_t e = start; e < end; ++e) {
            const unsigned int t = incidence_[e];
            if (t != i) incidence_[w++] = t > i ? t - 1 : t;
        }
        start = end;
    }
    if (lists > 0) incidenceStart_[lists] = w;
    incidence_.resize(w);
}

template <class T>
void TriMesh<T>::remove(unsigned int v)
{
    checkList(v, "void TriMesh<T>::remove(unsigned int)");
    // A copy is needed because removeTriangle rewrites incidence_. Going from the highest number
    // down keeps the lower ones valid: with triangles 2 and 5, removing 5 first leaves 2 where it
    // was.
    const std::vector<unsigned int> list = star(v);
    for (std::size_t k = list.size(); k > 0; --k) removeTriangle(list[k - 1]);
    const int position = static_cast<int>(v);
    if (position < normals_.getNumVertices()) normals_.Vertices<T>::remove(position);
    if (position < this->getNumVertices()) Vertices<T>::remove(position);
}

template <class T>
void TriMesh<T>::setSize(unsigned int n)
{
    Vertices<T>::setSize(static_cast<int>(n), true);
    // Lists of dropped vertices go, but the triangles are not touched and keep their vertex
    // numbers.
    resizeIncidence(n);
}

template <class T>
void TriMesh<T>::setVertexColors(TriMesh<int>* colors)
{
    // The colour mesh held already stays as it is.
    if (colors && colors == colors_.get()) return;
    // One that another mesh holds is shared with it, never owned twice.
    std::shared_ptr<TriMesh<int>> held = colors ? colors->weak_from_this().lock() : nullptr;
    // The lock on a shared colour mesh is taken before this release, so it survives even if the
    // old colours were what kept it alive. Without an owner, held is null and the raw pointer is
    // adopted only after the count check, which is why a refused mesh still belongs to the caller.
    colors_.reset();
    if (colors && colors->getNumVertices() != this->getNumVertices())
        raise<SizeError>("void TriMesh<T>::setVertexColors(TriMesh<int>*)",
                         "The number of colors differs from the number of vertices");
    if (held)
        colors_ = held;
    else
        colors_.reset(colors);
}

template <class T>
void TriMesh<T>::setNormal(int i, const Vector<T>& n)
{
    if (i < 0 || i >= normals_.getNumVertices())
        raise<ValueError>("void TriMesh<T>::setNormal(int,const Vector<T>&)", "The vertex has no normal");
    normals_.vertex(i) = n;
}

GEOMETRY_INSTANTIATE(TriMesh)
