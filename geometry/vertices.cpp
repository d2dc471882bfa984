/*
 * Implements a point list as integer indexes into a vertex server, with its walk, its text form,
 * its editing and some geometric queries. A position is looked up in the index list and the index
 * then selects a server slot, so removing and reordering change only indexes, while adding a
 * vertex first grows the server and then records the new slot. Since lookups are unchecked, a
 * server must be set and the indexes must lie within it before vertices are used. Assignment and
 * reading prepare the new index list first and swap it in last, so that it changes together with
 * the server.
 */
#include "geometry/vertices.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <memory>
#include <numeric>
#include <ostream>
#include <type_traits>
#include <typeinfo>

#include "foundation/exception.h"
#include "geometry/shapetext.h"
#include "geometry/streammask.h"

// Walk.

template <class T>
Vertices<T>::__ConcreteVertexIterator::__ConcreteVertexIterator(Vertices<T>& list) : list_(&list)
{
    this->locator_.setSize(1);
    this->locator_[0] = 0;
    this->client_ = &list;
    // Points at the index vector itself, not at its elements, so the walk stays valid when the
    // list grows and its storage moves. The list must outlive the walk.
    this->indexes_ = &list.indexes_;
    this->position_ = 0;
    this->current_ = list_->getNumVertices() > 0 ? &list_->vertex(0) : nullptr;
}

template <class T>
Vertices<T>::__ConcreteVertexIterator::__ConcreteVertexIterator(const __ConcreteVertexIterator& other)
    : ConcreteVertexIterator<T>(other), list_(other.list_)
{
}

template <class T>
Vertices<T>::__ConcreteVertexIterator::~__ConcreteVertexIterator() = default;

template <class T>
ConcreteVertexIterator<T>* Vertices<T>::__ConcreteVertexIterator::clone() const
{
    return new __ConcreteVertexIterator(*this);
}

template <class T>
const Vector<unsigned int>& Vertices<T>::__ConcreteVertexIterator::locator() const
{
    // The locator is brought up to date only when asked for. The reference returned is to the
    // walk's own vector, so a later call after a step overwrites what an earlier caller still
    // holds.
    this->locator_[0] = static_cast<unsigned int>(this->position_);
    return this->locator_;
}

template <class T>
int Vertices<T>::__ConcreteVertexIterator::currentServerIndex() const
{
    return this->current_ ? list_->getIndex(this->position_) : -1;
}

template <class T>
void Vertices<T>::__ConcreteVertexIterator::rewind()
{
    this->position_ = 0;
    this->current_ = list_->getNumVertices() > 0 ? &list_->vertex(0) : nullptr;
}

// Construction and sharing.

template <class T>
Vertices<T>::Vertices(int space, int size, int capacity, int growth)
    : Shape<T>(space, size, capacity, growth), indexes_(static_cast<std::size_t>(size > 0 ? size : 0))
{
    // A new list maps position i to server slot i; editing later breaks this identity, so
    // positions and server indexes must not be mixed up.
    for (std::size_t i = 0; i < indexes_.size(); ++i) indexes_[i] = static_cast<int>(i);
}

template <class T>
Vertices<T>::Vertices(const Vertices<T>& other) : Shape<T>(other), indexes_(other.indexes_)
{
}

template <class T>
Vertices<T>::Vertices(const std::string& fileName)
{
    this->load(fileName);
}

template <class T>
Vertices<T>::~Vertices() = default;

template <class T>
Vertices<T>& Vertices<T>::operator=(const Vertices<T>& other)
{
    this->assign(other);
    return *this;
}

template <class T>
void Vertices<T>::assign(const VertexClient<T>& other)
{
    if (&other == this) return;
    // The reference cast throws std::bad_cast for a shape that is not a point list, before
    // anything has changed.
    const Vertices<T>& list = dynamic_cast<const Vertices<T>&>(other);
    // Copied before the server is replaced: if this allocation fails, the list keeps its old
    // server and indexes, and the closing swap cannot throw.
    std::vector<int> indexes(list.indexes_);
    VertexClient<T>::assign(other);
    indexes_.swap(indexes);
}

template <class T>
ConcreteVertexIterator<T>* Vertices<T>::vertexIterator()
{
    return new __ConcreteVertexIterator(*this);
}

template <class T>
ConcreteVertexIterator<T>* Vertices<T>::vertexIterator() const
{
    // The walk takes a non-const list, hence the cast. The caller owns the returned walk, as with
    // the other overload.
    return new __ConcreteVertexIterator(const_cast<Vertices<T>&>(*this));
}

// Point-list body.

template <class T>
int Vertices<T>::read(std::istream& in)
{
    ShapeText<T> text(in, "int Vertices<T>::read(istream&)");
    const int type = text.header();
    const int space = text.dimension();
    const int n = text.vertexCount(space, 0);
    std::vector<T> coordinates;
    text.coordinates(n, space, coordinates);

    // Everything is read: build the new server aside, then take it.
    std::vector<int> indexes(static_cast<std::size_t>(n));
    std::iota(indexes.begin(), indexes.end(), 0);
    VertexClient<T> holder;
    // The last argument is kept at 1 or more, so an empty body gives 0, 0 and 1 after the
    // dimension.
    holder.setServer(*new VertexServer<T>(space, n, n, n > 0 ? n : 1));
    VertexServer<T>& server = *holder.getServer();
    std::size_t c = 0;
    for (int i = 0; i < n; ++i) {
        Vector<T>& v = server[i];
        // The coordinates lie in one flat run, vertex after vertex: in dimension 3, vertex 2 takes
        // entries 6 to 8.
        for (int k = 0; k < space; ++k) v[k] = coordinates[c++];
    }
    this->setServer(server);
    indexes_.swap(indexes);
    return type;
}

template <class T>
void Vertices<T>::write(std::ostream& out) const
{
    const char* where = "void Vertices<T>::write(ostream&) const";
    const int space = this->getSpace();
    const int n = getNumVertices();
    // Checked for the whole list before the first output, so a vertex of the wrong dimension
    // leaves the stream untouched. An empty list skips the loop and is written as its header
    // alone.
    for (int i = 0; i < n; ++i)
        if (space < 1 || vertex(i).getSize() != space)
            raise<FileWriteError>(where, "Vertices must have the dimension of the shape, at least 1");

    try {
        const StreamMask mask(out, std::ios_base::badbit | std::ios_base::failbit | std::ios_base::eofbit);
        out << "# " << getShapeType() << std::endl;
        out << "# " << space << std::endl;
        out << "# " << n << std::endl;
        for (int i = 0; i < n; ++i) {
            ShapeText<T>::writeVertex(out, vertex(i));
            out << std::endl;
        }
    } catch (const std::exception&) {
        // A stream failure, raised by the library in either of its ABIs.
        FileWriteError e;
        e.setWhere(where);
        throw e;
    }
}

template <class T>
void Vertices<T>::print(const std::string& title, std::ostream& os) const
{
    Shape<T>::print(title, os);
    os << " Size = " << indexes_.size() << std::endl;
    os << " Indexes = " << std::endl;
    for (int index : indexes_) os << "   " << index << std::endl;
}

// Editing.

template <class T>
void Vertices<T>::noServer()
{
    // Names addSlot as the place because that is the caller. It must not return: addSlot uses the
    // server pointer right after the call.
    raise<ProgramError>("int Vertices<T>::addSlot(const Vector<T>&)", "This point list has no vertex server");
}

// Changes the index list only; the server is not grown, so added entries need existing slots
// before they are used. With fill, they count on from the last index: {4, 7} set to size 5 becomes
// {4, 7, 8, 9, 10}, and an empty list starts at 0. Without fill they are all 0. A negative size
// empties the list.
template <class T>
void Vertices<T>::setSize(int size, bool fill)
{
    const int m = getNumVertices();
    const std::size_t n = static_cast<std::size_t>(size > 0 ? size : 0);
    const int next = m > 0 ? indexes_[static_cast<std::size_t>(m - 1)] + 1 : 0;
    indexes_.resize(n, 0);
    if (fill)
        for (int k = m; k < size; ++k) indexes_[static_cast<std::size_t>(k)] = next + (k - m);
}

template <class T>
void Vertices<T>::prepend(const Vector<T>& v)
{
    insert(0, v);
}

template <class T>
void Vertices<T>::insert(int position, const Vector<T>& v)
{
    // The vertex goes to the end of the server and only its index is placed at the position: with
    // 5 slots and indexes {0, 1, 2}, inserting at 1 gives {0, 5, 1, 2}.
    const int k = addSlot(v);
    indexes_.insert(indexes_.begin() + position, k);
}

template <class T>
void Vertices<T>::append(const Vertices<T>& other)
{
    const int m = other.getNumVertices();
    if (this->getServer() == other.getServer()) {
        // On a common server the indexes are enough, and both positions then refer to the same
        // vertex. The temporary copy is needed because other may be this very list, and a vector
        // cannot insert a range of itself.
        std::vector<int> added(other.indexes_.begin(), other.indexes_.begin() + m);
        indexes_.insert(indexes_.end(), added.begin(), added.end());
        return;
    }
    VertexServer<T>* server = this->getServer();
    if (!server)
        raise<ProgramError>("void Vertices<T>::append(const Vertices&)", "This point list has no vertex server");
    const int b = server->getSize();
    // Grown once for all m vertices, which are then copied into the new slots: with b = 10 and m =
    // 3 the list gains 10, 11 and 12.
    server->setSize(b + m);
    for (int i = 0; i < m; ++i) {
        (*server)[b + i] = other.vertex(i);
        indexes_.push_back(b + i);
    }
}

template <class T>
void Vertices<T>::remove(int position)
{
    // Only the index goes; the vertex stays in the server, where other shapes may still use it.
    indexes_.erase(indexes_.begin() + position);
}

template <class T>
void Vertices<T>::remove(int first, int last)
{
    // Both ends are included, so remove(2, 4) drops three entries.
    indexes_.erase(indexes_.begin() + first, indexes_.begin() + last + 1);
}

template <class T>
void Vertices<T>::removeOutside(int first, int last)
{
    if (last < first) return;
    // The tail goes first, because erasing the front would shift the position last refers to. Of 6
    // entries, removeOutside(2, 3) erases 4 and 5, then 0 and 1. A reversed range returned above,
    // leaving the list whole.
    if (last + 1 < getNumVertices()) indexes_.erase(indexes_.begin() + last + 1, indexes_.end());
    if (first > 0) indexes_.erase(indexes_.begin(), indexes_.begin() + first);
}

template <class T>
void Vertices<T>::reverse()
{
    std::reverse(indexes_.begin(), indexes_.end());
}

template <class T>
void Vertices<T>::setOrigin(int position)
{
    const int n = getNumVertices();
    if (position <= 0 || n == 0) return;
    // The vertex at the position becomes the first and the cyclic order is kept. Positions past
    // the end wrap: 7 in a list of 5 starts at 2. The test for an empty list above also prevents a
    // remainder by zero.
    std::rotate(indexes_.begin(), indexes_.begin() + (position % n), indexes_.end());
}

template <class T>
void Vertices<T>::match(const Vertices<T>& other)
{
    // After the rotation, position k of this list faces position k of the other. Lists of
    // different size raise SizeError before anything moves.
    setOrigin(findMatch(other));
}

// Queries.

template <class T>
int Vertices<T>::findMin(int axis) const
{
    const int n = getNumVertices();
    int best = 0;
    for (int k = 1; k < n; ++k)
        if (vertex(k)[axis] < vertex(best)[axis]) best = k;
    return best;
}

template <class T>
int Vertices<T>::findMax(int axis) const
{
    const int n = getNumVertices();
    int best = 0;
    for (int k = 1; k < n; ++k)
        if (vertex(k)[axis] > vertex(best)[axis]) best = k;
    return best;
}

template <class T>
void Vertices<T>::closestPoints(const Vertices<T>& other, int& position, int& otherPosition) const
{
    const int n = getNumVertices();
    const int m = other.getNumVertices();
    position = 0;
    otherPosition = 0;
    // Both lists must hold a vertex, as the first pair is read before the loops. Of equally close
    // pairs, the one met first wins: lowest position here, then lowest in the other list.
    T best = vertex(0).sdistance(other.vertex(0));
    for (int i = 0; i < n; ++i) {
        const Vector<T>& v = vertex(i);
        for (int j = 0; j < m; ++j) {
            const T d = v.sdistance(other.vertex(j));
            if (d < best) {
                best = d;
                position = i;
                otherPosition = j;
            }
        }
    }
}

template <class T>
Vector<int> Vertices<T>::closestPointMap(const Vertices<T>& other) const
{
    const int n = getNumVertices();
    const int m = other.getNumVertices();
    Vector<int> map(static_cast<unsigned int>(n));
    for (int i = 0; i < n; ++i) {
        const Vector<T>& v = vertex(i);
        int position = 0;
        // Each vertex is matched on its own, so several entries of the map may name the same
        // position in the other list.
        T best = v.sdistance(other.vertex(0));
        for (int j = 1; j < m; ++j) {
            const T d = v.sdistance(other.vertex(j));
            if (d < best) {
                best = d;
                position = j;
            }
        }
        map[i] = position;
    }
    return map;
}

// Tries each cyclic shift s and sums the scalar products of vertex (k + s) mod n with the other
// list's vertex k. The summed squared lengths do not depend on the shift, so the largest sum is
// also the least total squared distance. Equal scores keep the smallest shift.
template <class T>
int Vertices<T>::findMatch(const Vertices<T>& other) const
{
    const int n = getNumVertices();
    if (other.getNumVertices() != n) raise<SizeError>("int Vertices<T>::findMatch(const Vertices&) const", "Size mismatch");
    if (n <= 1) return 0;
    int shift = 0;
    T best = 0;
    for (int s = 0; s < n; ++s) {
        T score = 0;
        for (int k = 0; k <= n - 1 - s; ++k) score += vertex(k + s).scalarProduct(other.vertex(k));
        // The wrapped part of the pairing: for n = 4 and s = 1 the loop above pairs 1-0, 2-1 and
        // 3-2, and this one pairs 0-3.
        for (int k = n - s; k <= n - 1; ++k) score += vertex(k + s - n).scalarProduct(other.vertex(k));
        // The first shift is taken unconditionally because scores can all be negative, and then
        // none would beat the initial 0.
        if (s == 0 || score > best) {
            best = score;
            shift = s;
        }
    }
    return shift;
}

template <class T>
Vector<T> Vertices<T>::meanDirection(const Vector<T>& centre, bool weighted) const
{
    if constexpr (std::is_same_v<T, int>) {
        (void)centre;
        (void)weighted;
        return Vector<T>();
    } else {
        if (this->getSpace() != 2)
            raise<ProgramError>("Vector<T> Vertices<T>::meanDirectionVector(...) const", "Space dimension is not 2");
        T s = 0, c = 0, w = 0;
        const int n = getNumVertices();
        for (int k = 0; k < n; ++k) {
            const Vector<T> d = vertex(k) - centre;
            const T r = d.norm();
            // Doubling the angle makes opposite directions count as one axis: 10 and 190 degrees
            // become 20 and 380, the same angle. Halving the mean below undoes it.
            const T alpha = 2 * std::atan2(d[1] / r, d[0] / r);
            if (weighted) {
                s += r * std::sin(alpha);
                c += r * std::cos(alpha);
                w += r;
            } else {
                s += std::sin(alpha);
                c += std::cos(alpha);
                w += 1;
            }
        }
        const T cm = c / w;
        const T sm = s / w;
        // The length tells how well the directions agree: 1 when all share an axis, 0 when they
        // cancel. Weighted, distances 3 and 1 at 0 and 90 degrees give c = 3 - 1 = 2 and w = 4, so
        // the result is (0.5, 0).
        const T length = std::sqrt(cm * cm + sm * sm);
        const T phi = std::atan2(sm, cm) / 2;
        Vector<T> result(2u);
        result[0] = length * std::cos(phi);
        result[1] = length * std::sin(phi);
        return result;
    }
}

template <class T>
Vector<T> Vertices<T>::meanDirection(bool weighted) const
{
    const Vector<T> centre = this->cog();
    if constexpr (std::is_same_v<T, int>) {
        (void)weighted;
        return Vector<T>();
    } else {
        return meanDirection(centre, weighted);
    }
}

// The template bodies are here and not in the header, so an element type this macro does not
// instantiate will fail to link.
GEOMETRY_INSTANTIATE(Vertices)
