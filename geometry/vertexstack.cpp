/*
 * Keeps an ordered list of owned levels whose vertices are normally positions in one shared
 * server, so editing the list moves pointers and leaves coordinates alone. A level inserted from
 * elsewhere may bring another server; detach() gathers everything into one private server again.
 * Walks, cat() and closestPointMap() go through the levels from the lowest up and address a vertex
 * by level and position. Assignment and reading build new levels aside before the old ones are
 * deleted. Every level taken out of the list must be deleted by the code that takes it out.
 */
#include "geometry/vertexstack.h"

#include <algorithm>
#include <istream>
#include <memory>
#include <ostream>
#include <typeinfo>
#include <utility>

#include "foundation/exception.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shapetext.h"
#include "geometry/streammask.h"

// Walk.

template <class T>
VertexStack<T>::__ConcreteVertexIterator::__ConcreteVertexIterator(VertexStack<T>& stack)
    : stack_(&stack), level_(0), walk_(nullptr)
{
    // The locator has two numbers, the level and the position within it. walk_ must already be
    // null here, because rewind() deletes whatever it points to.
    this->locator_.setSize(2);
    this->locator_[0] = 0;
    this->locator_[1] = 0;
    rewind();
}

// The inner walk is cloned, so the two walks step independently over the same stack and each
// deletes its own.
template <class T>
VertexStack<T>::__ConcreteVertexIterator::__ConcreteVertexIterator(const __ConcreteVertexIterator& other)
    : ConcreteVertexIterator<T>(other), stack_(other.stack_), level_(other.level_),
      walk_(other.walk_ ? other.walk_->clone() : nullptr)
{
}

template <class T>
VertexStack<T>::__ConcreteVertexIterator::~__ConcreteVertexIterator()
{
    delete walk_;
}

template <class T>
ConcreteVertexIterator<T>* VertexStack<T>::__ConcreteVertexIterator::clone() const
{
    return new __ConcreteVertexIterator(*this);
}

// The locator is filled in only when asked for, so stepping need not maintain it. Past the last
// vertex it reads as the height and 0. The reference shows a later position once this is called
// again after a step.
template <class T>
const Vector<unsigned int>& VertexStack<T>::__ConcreteVertexIterator::locator() const
{
    this->locator_[0] = static_cast<unsigned int>(level_);
    this->locator_[1] = walk_ ? walk_->locator()[0] : 0u;
    return this->locator_;
}

template <class T>
void VertexStack<T>::__ConcreteVertexIterator::nextLevel()
{
    // The pointer is cleared before a new walk is made: if that allocation fails, the destructor
    // finds null and not a deleted walk.
    delete walk_;
    walk_ = nullptr;
    ++level_;
    if (level_ < stack_->getHeight())
        walk_ = new typename Vertices<T>::__ConcreteVertexIterator((*stack_)[level_]);
}

// Keeps the rule that walk_ is either on a vertex or null at the end of the stack. With level
// sizes 3, 0 and 2, the step after level 0, position 2 passes over level 1 and lands on level 2,
// position 0.
template <class T>
void VertexStack<T>::__ConcreteVertexIterator::skipEmpty()
{
    while (walk_ && !walk_->current()) nextLevel();
}

template <class T>
void VertexStack<T>::__ConcreteVertexIterator::advance()
{
    // At the end a further step does nothing; only rewind() starts the walk again.
    if (!walk_) return;
    (*walk_)++;
    skipEmpty();
}

template <class T>
void VertexStack<T>::__ConcreteVertexIterator::rewind()
{
    level_ = 0;
    delete walk_;
    walk_ = nullptr;
    if (stack_->getHeight() > 0) walk_ = new typename Vertices<T>::__ConcreteVertexIterator((*stack_)[0]);
    skipEmpty();
}

// Construction and copying.

template <class T>
VertexStack<T>::VertexStack(int space, int height, int perLevel, int capacity, int growth)
    : Shape<T>(space, height * perLevel, capacity > 0 ? capacity : height * perLevel,
               growth > 0 ? growth : height * perLevel)
{
    // The destructor does not run when a constructor throws, so the levels adopted so far must be
    // deleted here.
    try {
        for (int j = 0; j < height; ++j) {
            std::unique_ptr<Vertices<T>> level(newLevel());
            level->setServer(*this->getServer());
            level->setSize(perLevel, false);
            // Levels take consecutive stretches of the server: with 4 vertices per level, position
            // 1 of level 2 is server index 9.
            for (int k = 0; k < perLevel; ++k) level->setIndex(k, j * perLevel + k);
            adoptLevel(level.release());
        }
    } catch (...) {
        deleteLevels();
        throw;
    }
}

template <class T>
VertexStack<T>::VertexStack(const VertexStack<T>& other) : Shape<T>(other)
{
    // Inside a constructor this calls the assign() of this class, even when a derived object is
    // being built.
    assign(other);
}

template <class T>
VertexStack<T>::VertexStack(const std::string& fileName)
{
    this->load(fileName);
}

template <class T>
VertexStack<T>::~VertexStack()
{
    deleteLevels();
}

template <class T>
void VertexStack<T>::deleteLevels()
{
    // The list is emptied before the first deletion, so levels_ never holds a deleted level and a
    // second call finds nothing to do.
    std::vector<Vertices<T>*> levels;
    levels.swap(levels_);
    for (Vertices<T>* level : levels) delete level;
}

// Takes ownership at once: if the list cannot grow, the level is deleted and the exception passes
// on, so callers may hand over a released pointer.
template <class T>
void VertexStack<T>::adoptLevel(Vertices<T>* level)
{
    std::unique_ptr<Vertices<T>> owned(level);
    levels_.push_back(owned.get());
    owned.release();
}

// Ownership passes as in the other overload. The position must be from 0 to the height, where the
// height itself means the end.
template <class T>
void VertexStack<T>::adoptLevel(int position, Vertices<T>* level)
{
    std::unique_ptr<Vertices<T>> owned(level);
    levels_.insert(levels_.begin() + position, owned.get());
    owned.release();
}

template <class T>
VertexStack<T>& VertexStack<T>::operator=(const VertexStack<T>& other)
{
    this->assign(other);
    return *this;
}

template <class T>
void VertexStack<T>::assign(const VertexClient<T>& other)
{
    // Casting a reference throws std::bad_cast when the other client is not a stack, before
    // anything has changed.
    const VertexStack<T>& stack = dynamic_cast<const VertexStack<T>&>(other);
    if (&stack == this) return;
    // Build the new levels first: a failure leaves this stack as it was.
    std::vector<std::unique_ptr<Vertices<T>>> levels;
    levels.reserve(stack.levels_.size());
    for (const Vertices<T>* source : stack.levels_) {
        std::unique_ptr<Vertices<T>> level(newLevel());
        *level = *source;
        levels.push_back(std::move(level));
    }
    // The stack now refers to the other's server; this call copies no coordinates. detach() is
    // what separates them.
    VertexClient<T>::assign(other);
    deleteLevels();
    levels_.reserve(levels.size());
    for (auto& level : levels) levels_.push_back(level.release());
}

template <class T>
Vertices<T>* VertexStack<T>::newLevel() const
{
    return new Vertices<T>;
}

// Shape interface.

template <class T>
int VertexStack<T>::getSpace() const
{
    // The server's dimension takes precedence; the first level is asked only when the stack itself
    // has no server.
    if (const VertexServer<T>* server = this->getServer()) return server->getSpace();
    return levels_.empty() ? 0 : levels_[0]->getSpace();
}

template <class T>
int VertexStack<T>::getNumVertices() const
{
    int n = 0;
    for (const Vertices<T>* level : levels_) n += level->getNumVertices();
    return n;
}

template <class T>
Vector<T>& VertexStack<T>::operator[](const Vector<unsigned int>& locator)
{
    // Neither number is checked: the first must be below the height and the second must be a
    // position within that level.
    return levels_[locator[0]]->vertex(static_cast<int>(locator[1]));
}

template <class T>
const Vector<T>& VertexStack<T>::operator[](const Vector<unsigned int>& locator) const
{
    return levels_[locator[0]]->vertex(static_cast<int>(locator[1]));
}

template <class T>
void VertexStack<T>::print(const std::string& title, std::ostream& os) const
{
    Shape<T>::print(title, os);
    os << " Height: " << levels_.size() << std::endl;
    for (const Vertices<T>* level : levels_) level->print("", os);
}

template <class T>
ConcreteVertexIterator<T>* VertexStack<T>::vertexIterator()
{
    return new __ConcreteVertexIterator(*this);
}

template <class T>
ConcreteVertexIterator<T>* VertexStack<T>::vertexIterator() const
{
    // The walk is built on a modifiable stack, so constness is cast away. Building and stepping it
    // leave the stack unchanged, but current() may give write access, which the caller must not
    // use.
    return new __ConcreteVertexIterator(const_cast<VertexStack<T>&>(*this));
}

// Level editing: pointers move, coordinates never do.

template <class T>
void VertexStack<T>::insert(unsigned int position, const Vertices<T>& level)
{
    // The stack keeps a copy of the level object, never the caller's. Until the list has accepted
    // the pointer, the copy is still owned here and is deleted on failure.
    std::unique_ptr<Vertices<T>> copy(new Vertices<T>(level));
    levels_.insert(levels_.begin() + position, copy.get());
    Vertices<T>* inserted = copy.release();
    // A stack without a server adopts that of the inserted level. If it already has a different
    // one, the level keeps its own and the stack is mixed until detach().
    if (!this->getServer() && inserted->getServer()) this->setServer(*inserted->getServer());
}

template <class T>
void VertexStack<T>::append(const Vertices<T>& level)
{
    insert(static_cast<unsigned int>(levels_.size()), level);
}

template <class T>
void VertexStack<T>::prepend(const Vertices<T>& level)
{
    insert(0u, level);
}

template <class T>
void VertexStack<T>::append(const VertexStack<T>& other)
{
    // The levels the other stack has now, even when it is this stack.
    const std::vector<Vertices<T>*> levels(other.levels_);
    // Inserting may reallocate the list but moves only pointers, so the saved ones stay valid.
    // Appending a stack of levels A, B to itself gives A, B, A, B.
    for (const Vertices<T>* level : levels) append(*level);
}

template <class T>
void VertexStack<T>::prepend(const VertexStack<T>& other)
{
    const std::vector<Vertices<T>*> levels(other.levels_);
    // Each level goes to the very front, so they are taken backwards to keep their order:
    // prepending A, B to C gives first B, C and then A, B, C.
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) prepend(**it);
}

template <class T>
void VertexStack<T>::remove(unsigned int i)
{
    // The index must be below the height. Only the level object goes: the stack's server keeps its
    // size and all its vertices.
    Vertices<T>* level = levels_[i];
    levels_.erase(levels_.begin() + i);
    delete level;
}

template <class T>
void VertexStack<T>::reverse()
{
    std::reverse(levels_.begin(), levels_.end());
}

// Orders the levels by ascending coordinate c of their first vertices. All levels are checked
// before the first exchange, so an error leaves the order as it was.
template <class T>
void VertexStack<T>::sort(int c)
{
    const int height = getHeight();
    for (const Vertices<T>* level : levels_)
        if (level->getNumVertices() > 0 && (c < 0 || c >= level->vertex(0).getSize()))
            raise<SizeError>("void VertexStack<T>::sort(int)", "No such coordinate in the first vertex of a level");
    // An empty level has no key: it is never the minimum of a level that has one, so
    // the empty levels end up last, in an order of their own.
    auto below = [this, c](int j, int m) {
        const Vertices<T>& a = *levels_[static_cast<std::size_t>(j)];
        const Vertices<T>& b = *levels_[static_cast<std::size_t>(m)];
        // This test must come first: two empty levels then compare as not below each other either
        // way.
        if (a.getNumVertices() == 0) return false;
        if (b.getNumVertices() == 0) return true;
        return a.vertex(0)[c] < b.vertex(0)[c];
    };
    // Selection sort, with at most one exchange of pointers per place. Levels with equal keys may
    // change their order: keys 2, 2, 1 exchange the first and the last, which puts the first 2
    // behind the second.
    for (int i = 0; i < height - 1; ++i) {
        int m = i;
        for (int j = i + 1; j < height; ++j)
            if (below(j, m)) m = j;
        if (m != i) std::swap(levels_[static_cast<std::size_t>(i)], levels_[static_cast<std::size_t>(m)]);
    }
}

// Whole-stack operations.

template <class T>
void VertexStack<T>::detach()
{
    VertexServer<T>* server = this->getServer();
    if (!server) return;
    // Counts the references this stack accounts for: one of its own and one for each level on the
    // same server.
    int c = 1;
    for (const Vertices<T>* level : levels_)
        if (level->getServer() == server) ++c;
    // Nothing is to be done only if no outsider holds the server and every level uses it. With 3
    // levels that means 4 references; a fifth belongs to another client, and a level on a
    // different server makes c 3, so both cases copy.
    if (server->getRefs() == c && c == getHeight() + 1) return;

    const int n = getNumVertices();
    // The new server has exactly one position per vertex of the levels, in walk order. Server
    // vertices that no level uses are left behind, and one used by two levels becomes two.
    std::unique_ptr<VertexServer<T>> fresh(new VertexServer<T>(getSpace(), n, n, n));
    int k = 0;
    for (const Vertices<T>* level : levels_) {
        const int s = level->getNumVertices();
        for (int i = 0; i < s; ++i) (*fresh)[k++] = level->vertex(i);
    }
    // Every copy is made: rebind the levels and the stack, which cannot fail.
    VertexServer<T>& target = *fresh.release();
    // This temporary reference holds the new server while it is handed round. After the final
    // deref() the count is the height plus 1, which the test above recognises as detached.
    target.ref();
    k = 0;
    for (Vertices<T>* level : levels_) {
        const int s = level->getNumVertices();
        // The numbering runs on across levels, so sizes 2 and 3 give indexes 0 to 1 and 2 to 4.
        // They refer to the new server, so the level must not be read until it is bound to that
        // below.
        for (int i = 0; i < s; ++i) level->setIndex(i, k++);
        level->setServer(target);
    }
    this->setServer(target);
    target.deref();
}

template <class T>
Vertices<T> VertexStack<T>::cat() const
{
    // The result has a server of its own, filled by position in walk order; this stack's server is
    // only read.
    Vertices<T> result(getSpace(), getNumVertices(), 0, 0);
    VertexServer<T>& server = *result.getServer();
    int n = 0;
    for (ConstVertexIterator<T> it(*this); it.current(); it++) server[n++] = *it.current();
    return result;
}

// Gives each vertex of this stack the level and position of the nearest vertex in the other one,
// as a vertex of two integers. The result has the same level sizes as this stack. Every pair is
// compared, so the time grows with the product of the two vertex counts.
template <class T>
VertexStack<int> VertexStack<T>::closestPointMap(const VertexStack<T>& other) const
{
    // The other stack's vertices and locators, in walk order.
    std::vector<const Vector<T>*> targets;
    std::vector<std::pair<int, int>> places;
    for (int l = 0; l < other.getHeight(); ++l) {
        const Vertices<T>& level = other[l];
        const int s = level.getNumVertices();
        for (int k = 0; k < s; ++k) {
            targets.push_back(&level.vertex(k));
            places.emplace_back(l, k);
        }
    }
    VertexStack<int> result(2, 0, 0, 0, 0);
    VertexServer<int>& server = *result.getServer();
    // All positions are made at once; each level then takes the next stretch of them through n.
    server.setSize(getNumVertices());
    int n = 0;
    for (const Vertices<T>* level : levels_) {
        const int s = level->getNumVertices();
        std::unique_ptr<Vertices<int>> mapped(new Vertices<int>);
        mapped->setServer(server);
        mapped->setSize(s, false);
        for (int k = 0; k < s; ++k) {
            mapped->setIndex(k, n);
            const Vector<T>& v = level->vertex(k);
            Vector<int>& out = server[n];
            // Without vertices in the other stack these zeros stay, which looks the same as a
            // match with its very first vertex.
            out[0] = 0;
            out[1] = 0;
            T best = 0;
            for (std::size_t j = 0; j < targets.size(); ++j) {
                const Vector<T>& w = *targets[j];
                if (w.getSize() != v.getSize())
                    raise<SizeError>("Vector<T> Vector<T>::operator-(const Vector&) const", "Incompatible vector dimensions");
                // Squared distances order the vertices as distances do, so no root is taken. From
                // (0, 0), the target (3, 4) gives 25 and (1, 2) gives 5, so the second one wins.
                T d = 0;
                for (int i = 0; i < v.getSize(); ++i) {
                    const T e = static_cast<T>(v[i] - w[i]);
                    d = static_cast<T>(d + e * e);
                }
                // The first target sets the starting value of best. The comparison is strict, so
                // among equally near targets the earliest in walk order is kept.
                if (j == 0 || d < best) {
                    best = d;
                    out[0] = places[j].first;
                    out[1] = places[j].second;
                }
            }
            ++n;
        }
        result.adoptLevel(mapped.release());
    }
    return result;
}

// Vertex-stack body.

template <class T>
int VertexStack<T>::read(std::istream& in)
{
    ShapeText<T> text(in, "int VertexStack<T>::read(istream&)");
    const int type = text.header();
    const int space = text.dimension();
    const int height = text.levelCount();
    std::vector<int> sizes;
    std::vector<T> coordinates;
    long long total = 0;
    for (int i = 0; i < height; ++i) {
        const int n = text.vertexCount(space, total);
        text.coordinates(n, space, coordinates);
        sizes.push_back(n);
        total += n;
    }
    // The check comes before any change, so sizes it refuses leave the stack as it was.
    checkBody(space, sizes);

    // Everything is read: build the server and the levels aside, then take them.
    const int first = sizes.empty() ? 0 : sizes[0];
    // The holder owns the new server's first reference, so the server is freed if a later step
    // throws, and lives on through the stack's own reference otherwise.
    VertexClient<T> holder;
    // The first level's size is also the growth step. Sizes 4, 4 and 6 take the capacity from 4 to
    // 8 and then to 16, the next whole step that holds 14.
    holder.setServer(*new VertexServer<T>(space, first, first, first));
    VertexServer<T>& server = *holder.getServer();
    std::vector<std::unique_ptr<Vertices<T>>> built;
    built.reserve(sizes.size());
    std::vector<Vertices<T>*> levels;
    levels.reserve(sizes.size());
    int offset = 0;
    std::size_t c = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int n = sizes[i];
        // The first level's vertices came with the server, so only later levels extend it.
        if (i > 0) server.setSize(server.getSize() + n);
        std::unique_ptr<Vertices<T>> level(newLevel());
        level->setServer(server);
        level->setSize(n, false);
        for (int k = 0; k < n; ++k) {
            level->setIndex(k, offset + k);
            Vector<T>& v = server[offset + k];
            // One counter runs through the flat array across all levels, taking space values per
            // vertex.
            for (int d = 0; d < space; ++d) v[d] = coordinates[c++];
        }
        offset += n;
        built.push_back(std::move(level));
    }
    // The room was reserved above, so no released level can be lost to a failing push_back().
    for (auto& level : built) levels.push_back(level.release());
    this->setServer(server);
    // The old levels must be deleted before the exchange: the local list would drop their pointers
    // without deleting them.
    deleteLevels();
    levels_.swap(levels);
    return type;
}

// Accepts any dimension and sizes. read() calls it once the text is complete and before it builds
// anything.
template <class T>
void VertexStack<T>::checkBody(int, const std::vector<int>&) const
{
}

template <class T>
void VertexStack<T>::write(std::ostream& out) const
{
    // Every vertex is checked before the first character is written, so a wrong dimension leaves
    // no partial text in the stream.
    const int space = getSpace();
    for (const Vertices<T>* level : levels_)
        for (int k = 0; k < level->getNumVertices(); ++k)
            if (space < 1 || level->vertex(k).getSize() != space)
                raise<FileWriteError>("void VertexStack<T>::write(ostream&) const",
                                      "Vertices must have the dimension of the shape, at least 1");

    try {
        const StreamMask mask(out, std::ios_base::badbit | std::ios_base::failbit | std::ios_base::eofbit);
        // The header gives the type, the dimension and the number of levels, in the order in which
        // read() asks for them.
        out << "# " << this->getShapeType() << std::endl;
        out << "# " << space << std::endl;
        out << "# " << levels_.size() << std::endl;
        for (const Vertices<T>* level : levels_) {
            const int n = level->getNumVertices();
            // The preceding line has already ended, so this leaves two blank lines before each
            // level, the first included.
            out << std::endl << std::endl;
            out << "# " << n << std::endl;
            for (int k = 0; k < n; ++k) {
                ShapeText<T>::writeVertex(out, level->vertex(k));
                out << std::endl;
            }
        }
    } catch (const std::exception&) {
        // A stream failure, raised by the library in either of its ABIs; the error
        // keeps its default texts.
        throw FileWriteError();
    }
}

GEOMETRY_INSTANTIATE(VertexStack)
