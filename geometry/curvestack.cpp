/*
 * Builds and maintains stacks of contours on top of the generic vertex stack, adding one open or
 * closed flag that the levels are meant to share. Levels enter through adoptLevel, either made by
 * newLevel with the stack's current flag or copied from an existing curve. Wrapping or copying a
 * stack reuses its vertex server, so the coordinates are not duplicated. Typed access goes through
 * level, whose checked cast guards the accessors, the flag updates and assignment alike.
 */
#include "geometry/curvestack.h"

#include <memory>
#include <typeinfo>

#include "foundation/exception.h"

template <class T>
CurveStack<T>::CurveStack(int space, int height, int width, int capacity, int growth, bool open) : open_(open)
{
    const int size = height * width;
    // The smart pointer frees the server if setServer throws; once released, this constructor no
    // longer deletes it.
    std::unique_ptr<VertexServer<T>> server(new VertexServer<T>(space, size, capacity, growth));
    this->setServer(*server);
    VertexServer<T>& shared = *server.release();
    for (int i = 0; i < height; ++i) {
        std::unique_ptr<Curve<T>> level(newLevel());
        level->setServer(shared);
        level->setSize(width, false);
        // With width 4, position 1 of level 2 gets index 2 * 4 + 1 = 9, so no two levels share a
        // vertex.
        for (int k = 0; k < width; ++k) level->setIndex(k, i * width + k);
        this->adoptLevel(level.release());
    }
}

template <class T>
CurveStack<T>::CurveStack(const VertexStack<T>& stack, bool open) : open_(open)
{
    if (const VertexServer<T>* server = stack.getServer()) this->setServer(const_cast<VertexServer<T>&>(*server));
    for (int i = 0; i < stack.getHeight(); ++i) {
        std::unique_ptr<Curve<T>> level(newLevel());
        // The qualified call bypasses virtual dispatch and needs only a Vertices, so the wrapped
        // stack's levels need not be curves.
        level->Vertices<T>::assign(stack[i]);
        this->adoptLevel(level.release());
    }
}

template <class T>
CurveStack<T>::CurveStack(const CurveStack<T>& other) : VertexStack<T>(), open_(other.open_)
{
    if (const VertexServer<T>* server = other.getServer()) this->setServer(const_cast<VertexServer<T>&>(*server));
    for (int i = 0; i < other.getHeight(); ++i) this->adoptLevel(new Curve<T>(other.level(i)));
}

template <class T>
CurveStack<T>::CurveStack(const std::string& fileName) : open_(false)
{
    this->load(fileName);
}

template <class T>
CurveStack<T>::~CurveStack() = default;

template <class T>
int CurveStack<T>::read(std::istream& in)
{
    const int type = VertexStack<T>::read(in);
    // Must follow the base read: the type code is known only then, and the levels just read have
    // to receive the flag too.
    setOpen(type == 3);
    return type;
}

template <class T>
CurveStack<T>& CurveStack<T>::operator=(const CurveStack<T>& other)
{
    this->assign(other);
    return *this;
}

template <class T>
void CurveStack<T>::assign(const VertexClient<T>& other)
{
    if (&other == this) return;
    const CurveStack<T>& stack = dynamic_cast<const CurveStack<T>&>(other);
    // New levels take the other stack's flag, and each its level's own.
    VertexStack<T>::assign(other);
    open_ = stack.open_;
    for (int i = 0; i < this->getHeight(); ++i) level(i).setOpen(stack.level(i).isOpen());
}

template <class T>
Curve<T>* CurveStack<T>::newLevel() const
{
    // The caller owns the returned curve until it hands it to adoptLevel.
    Curve<T>* curve = new Curve<T>;
    curve->setOpen(open_);
    return curve;
}

template <class T>
void CurveStack<T>::insert(int position, const Vertices<T>& curve)
{
    const Curve<T>& source = dynamic_cast<const Curve<T>&>(curve);
    // Both checks come before the copy is made, so a refused curve leaves the stack untouched.
    if (source.isOpen() != open_) raise<TypeError>("void CurveStack<T>::insert(...)", "Closure mismatch");
    Curve<T>* copy = new Curve<T>(source);
    this->adoptLevel(position, copy);
    // A stack that has no server yet takes the inserted curve's; an existing server is never
    // replaced here.
    if (!this->getServer() && copy->getServer()) this->setServer(*copy->getServer());
}

template <class T>
void CurveStack<T>::append(const Vertices<T>& curve)
{
    insert(this->getHeight(), curve);
}

template <class T>
void CurveStack<T>::prepend(const Vertices<T>& curve)
{
    insert(0, curve);
}

template <class T>
Curve<T>& CurveStack<T>::level(int i)
{
    // The base operator is named explicitly because this class's own operator[] calls level and
    // would recurse.
    return dynamic_cast<Curve<T>&>(VertexStack<T>::operator[](i));
}

template <class T>
const Curve<T>& CurveStack<T>::level(int i) const
{
    return dynamic_cast<const Curve<T>&>(VertexStack<T>::operator[](i));
}

template <class T>
Curve<T>& CurveStack<T>::getFirstCurve()
{
    if (this->getHeight() == 0) raise<SizeError>("Curve<T>& CurveStack<T>::getFirstCurve()", "This curve stack is empty");
    return level(0);
}

template <class T>
const Curve<T>& CurveStack<T>::getFirstCurve() const
{
    if (this->getHeight() == 0)
        raise<SizeError>("const Curve<T>& CurveStack<T>::getFirstCurve() const", "This curve stack is empty");
    return level(0);
}

template <class T>
Curve<T>& CurveStack<T>::getLastCurve()
{
    if (this->getHeight() == 0) raise<SizeError>("Curve<T>& CurveStack<T>::getLastCurve()", "This curve stack is empty");
    return level(this->getHeight() - 1);
}

template <class T>
const Curve<T>& CurveStack<T>::getLastCurve() const
{
    if (this->getHeight() == 0)
        raise<SizeError>("const Curve<T>& CurveStack<T>::getLastCurve() const", "This curve stack is empty");
    return level(this->getHeight() - 1);
}

template <class T>
void CurveStack<T>::setOpen(bool open)
{
    open_ = open;
    for (int i = 0; i < this->getHeight(); ++i) level(i).setOpen(open);
}

// Compares each usable level only with the last usable one, by exact equality: heights 0, 1, 1
// give true, 1, 0, 1 give false. A skipped level does not reset the comparison, so 1, empty, 1
// also gives true.
template <class T>
bool CurveStack<T>::isBranching() const
{
    bool have = false;
    T previous = T(0);
    for (int i = 0; i < this->getHeight(); ++i) {
        const Vertices<T>& l = VertexStack<T>::operator[](i);
        if (l.getNumVertices() == 0 || l.vertex(0).getSize() < 3) continue;
        const T z = l.vertex(0)[2];
        if (have && z == previous) return true;
        previous = z;
        have = true;
    }
    return false;
}

template <class T>
CurveStack<int> CurveStack<T>::closestPointMap(const CurveStack<T>& other) const
{
    // The index stack is built closed, whatever flag this stack has.
    return CurveStack<int>(VertexStack<T>::closestPointMap(other), false);
}

GEOMETRY_INSTANTIATE(CurveStack)
