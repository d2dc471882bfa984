#ifndef GEOMETRY_VERTEXSTACK_H
#define GEOMETRY_VERTEXSTACK_H

#include <iosfwd>
#include <string>
#include <vector>

#include "geometry/concretevertexiterator.h"
#include "geometry/geometryinstantiate.h"
#include "geometry/shape.h"
#include "geometry/vertices.h"

// Composite shape: an ordered list of owned levels, each a point list. The levels
// normally use the stack's server; a level copied in from another shape keeps that
// shape's server until detach() gathers everything onto one private, compacted server.
template <class T>
class VertexStack : public Shape<T>
{
public:
    // Walk over all levels, bottom first; locators are (level, position).
    class __ConcreteVertexIterator : public ConcreteVertexIterator<T>
    {
    public:
        explicit __ConcreteVertexIterator(VertexStack<T>& stack);
        __ConcreteVertexIterator(const __ConcreteVertexIterator& other);
        ~__ConcreteVertexIterator() override;
        ConcreteVertexIterator<T>* clone() const override;
        Vector<T>* current() override { return walk_ ? walk_->current() : nullptr; }
        const Vector<T>* current() const override { return walk_ ? walk_->current() : nullptr; }
        const Vector<unsigned int>& locator() const override;
        int currentServerIndex() const override { return walk_ ? walk_->currentServerIndex() : -1; }
        void operator++(int) override { advance(); }
        void operator++() override { advance(); }
        void rewind() override;

    private:
        void advance();
        // Leaves the current level and opens the next one, if any.
        void nextLevel();
        // Moves on while the level walk stands on no vertex.
        void skipEmpty();

        VertexStack<T>* stack_;
        int level_;
        ConcreteVertexIterator<T>* walk_;
    };

    VertexStack() = default;
    VertexStack(int space, int height, int perLevel, int capacity, int growth);
    VertexStack(const VertexStack<T>& other);
    // An empty stack that loads the named shape file; the name stays empty.
    explicit VertexStack(const std::string& fileName);
    ~VertexStack() override;

    using Shape<T>::operator=;
    VertexStack<T>& operator=(const VertexStack<T>& other);
    void assign(const VertexClient<T>& other) override;
    void detach() override;

    VertexStack<T>* clone() const override { return new VertexStack<T>(*this); }
    int getSpace() const override;
    int getNumVertices() const override;
    int getShapeType() const override { return 7; }
    bool isComposite() const override { return true; }
    Vector<T>& operator[](const Vector<unsigned int>& locator) override;
    const Vector<T>& operator[](const Vector<unsigned int>& locator) const override;
    // Vertex-stack body: header lines with the type code, the dimension and the
    // number of levels, then per level two empty lines, its size and its vertex
    // lines. read puts the levels one after another on a new server.
    int read(std::istream& in) override;
    void write(std::ostream& out) const override;
    void print(const std::string& title, std::ostream& os) const override;
    ConcreteVertexIterator<T>* vertexIterator() override;
    ConcreteVertexIterator<T>* vertexIterator() const override;

    virtual void append(const VertexStack<T>& other);
    virtual void prepend(const VertexStack<T>& other);
    virtual void append(const Vertices<T>& level);
    virtual void prepend(const Vertices<T>& level);
    virtual void insert(unsigned int position, const Vertices<T>& level);
    virtual Vertices<T>* newLevel() const;

    int getHeight() const { return static_cast<int>(levels_.size()); }
    Vertices<T>& operator[](int i) { return *levels_[static_cast<std::size_t>(i)]; }
    const Vertices<T>& operator[](int i) const { return *levels_[static_cast<std::size_t>(i)]; }
    void remove(unsigned int i);
    void reverse();
    // Selection sort of the levels by coordinate c of their first vertex; empty
    // levels go last. SizeError when a first vertex has no coordinate c.
    void sort(int c);

    Vertices<T> cat() const;
    VertexStack<int> closestPointMap(const VertexStack<T>& other) const;

protected:
    template <class U>
    friend class VertexStack;

    // Takes ownership of a level and appends it without copying.
    void adoptLevel(Vertices<T>* level);
    // The same before the level at that position.
    void adoptLevel(int position, Vertices<T>* level);
    void deleteLevels();
    // Called by read once the whole body is read, before anything is built: refuses
    // (FileFormatError) a body of the dimension and level sizes given that the
    // stack's class cannot hold. Vertex stacks take every body.
    virtual void checkBody(int space, const std::vector<int>& sizes) const;

private:
    std::vector<Vertices<T>*> levels_;
};

GEOMETRY_EXTERN_TEMPLATE(VertexStack)

#endif
