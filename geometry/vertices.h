#ifndef GEOMETRY_VERTICES_H
#define GEOMETRY_VERTICES_H

#include <iosfwd>
#include <string>
#include <vector>

#include "geometry/concretevertexiterator.h"
#include "geometry/geometryinstantiate.h"
#include "geometry/shape.h"

// Point list: an ordered list of server indexes into its vertex server. Copies share
// the server and copy the index list. Adding a vertex grows the server in place, seen
// by every shape sharing it; nothing here detaches by itself.
template <class T>
class Vertices : public Shape<T>
{
public:
    // Walk over a point list in index-list order, reading the count at each step;
    // its steps are the base's index-list steps.
    class __ConcreteVertexIterator : public ConcreteVertexIterator<T>
    {
    public:
        explicit __ConcreteVertexIterator(Vertices<T>& list);
        __ConcreteVertexIterator(const __ConcreteVertexIterator& other);
        ~__ConcreteVertexIterator() override;
        ConcreteVertexIterator<T>* clone() const override;
        const Vector<unsigned int>& locator() const override;
        int currentServerIndex() const override;
        void operator++(int) override { this->stepIndexes(); }
        void operator++() override { this->stepIndexes(); }
        void rewind() override;

    private:
        Vertices<T>* list_;
    };

    Vertices() = default;
    Vertices(int space, int size, int capacity, int growth);
    Vertices(const Vertices<T>& other);
    // An empty list that loads the named shape file; the name stays empty.
    explicit Vertices(const std::string& fileName);
    ~Vertices() override;

    using Shape<T>::operator=;
    Vertices<T>& operator=(const Vertices<T>& other);
    void assign(const VertexClient<T>& other) override;

    Vertices<T>* clone() const override { return new Vertices<T>(*this); }
    int getNumVertices() const override { return static_cast<int>(indexes_.size()); }
    int getShapeType() const override { return 6; }
    bool isComposite() const override { return false; }
    Vector<T>& operator[](const Vector<unsigned int>& locator) override { return vertex(static_cast<int>(locator[0])); }
    const Vector<T>& operator[](const Vector<unsigned int>& locator) const override
    {
        return vertex(static_cast<int>(locator[0]));
    }
    // Point-list body: header lines with the type code, the dimension and the
    // count, then one line of coordinates per vertex. read gives the list a new
    // server of its own.
    int read(std::istream& in) override;
    void write(std::ostream& out) const override;
    void print(const std::string& title, std::ostream& os) const override;
    ConcreteVertexIterator<T>* vertexIterator() override;
    ConcreteVertexIterator<T>* vertexIterator() const override;
    virtual void append(const Vertices<T>& other);
    // The two assignments this = other and other = this, without copying an index:
    // servers and index lists change places.
    void swapVertices(Vertices<T>& other) noexcept
    {
        this->swapServer(other);
        indexes_.swap(other.indexes_);
    }

    // Access, without range checks.
    int getIndex(int position) const { return indexes_[static_cast<std::size_t>(position)]; }
    void setIndex(int position, int serverIndex) { indexes_[static_cast<std::size_t>(position)] = serverIndex; }
    Vector<T>& operator[](int position) { return vertex(position); }
    const Vector<T>& operator[](int position) const { return vertex(position); }
    Vector<T>& vertex(int position) { return (*this->getServer())[getIndex(position)]; }
    const Vector<T>& vertex(int position) const { return (*this->getServer())[getIndex(position)]; }

    // Editing.
    void setSize(int size, bool fill);
    void append(const Vector<T>& v) { indexes_.push_back(addSlot(v)); }
    void prepend(const Vector<T>& v);
    void insert(int position, const Vector<T>& v);
    void remove(int position);
    void remove(int first, int last);
    void removeOutside(int first, int last);
    void reverse();
    void setOrigin(int position);
    void match(const Vertices<T>& other);

    // Queries.
    int findMin(int axis) const;
    int findMax(int axis) const;
    void closestPoints(const Vertices<T>& other, int& position, int& otherPosition) const;
    Vector<int> closestPointMap(const Vertices<T>& other) const;
    int findMatch(const Vertices<T>& other) const;
    Vector<T> meanDirection(const Vector<T>& centre, bool weighted) const;
    Vector<T> meanDirection(bool weighted) const;

protected:
    // The index list, getNumVertices() entries, for loops over many vertices.
    const int* indexData() const { return indexes_.data(); }

private:
    // Grows the server by one slot holding a copy of v; returns its index.
    int addSlot(const Vector<T>& v)
    {
        VertexServer<T>* server = this->getServer();
        if (!server) noServer();
        const int k = server->getSize();
        server->setSize(k + 1);
        Vector<T>& slot = (*server)[k];
        const int n = v.getSize();
        if (n != slot.getSize()) {
            slot = v;
            return k;
        }
        // The elements copied in order, as the assignment of equal sizes does.
        T* to = slot.data();
        const T* from = v.data();
        if (n == 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        } else {
            for (int i = 0; i < n; ++i) to[i] = from[i];
        }
        return k;
    }
    [[noreturn]] static void noServer();

    std::vector<int> indexes_;
};

GEOMETRY_EXTERN_TEMPLATE(Vertices)

#endif
