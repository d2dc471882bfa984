/*
 * Handles the lifetime, reading, arithmetic and colour ownership of a mesh built from equally long
 * curves. The curves live in the base stack and may share storage, while caps and colours are raw
 * pointers that the mesh deletes itself. Copying and assignment therefore build private copies
 * first and hand them over afterwards. A cap is also listed among the extensions, so it has to
 * leave that list before it is deleted. Colour meshes carry a mark naming their owner, which
 * setVertexColors reads to decide between adopting and copying.
 */
#include "geometry/quadmesh.h"

#include <memory>
#include <typeinfo>

#include "foundation/exception.h"
#include "geometry/shapeset.h"

namespace {

// A copy on storage of its own, or null for null.
template <class M>
std::unique_ptr<M> privateCopy(const M* mesh)
{
    if (!mesh) return nullptr;
    // The copy constructor shares the curves' storage, so detach has to follow. The unique_ptr
    // frees the copy if detach throws.
    std::unique_ptr<M> copy(new M(*mesh));
    copy->detach();
    return copy;
}

}  // namespace

template <class T>
QuadMesh<T>::QuadMesh() : vertexColors_(nullptr), beginCap_(nullptr), endCap_(nullptr)
{
}

template <class T>
QuadMesh<T>::QuadMesh(int space, int height, int width, int capacity, int growth, bool open)
    : CurveStack<T>(space, height, width, capacity, growth, open), vertexColors_(nullptr), beginCap_(nullptr),
      endCap_(nullptr)
{
}

template <class T>
QuadMesh<T>::QuadMesh(const CurveStack<T>& stack)
    : CurveStack<T>(stack), vertexColors_(nullptr), beginCap_(nullptr), endCap_(nullptr)
{
    const int height = this->getHeight();
    // Starts at 1 because curve 0 is the reference; a stack of no curves or one passes without a
    // comparison.
    for (int i = 1; i < height; ++i)
        if (VertexStack<T>::operator[](i).getNumVertices() != VertexStack<T>::operator[](0).getNumVertices())
            raise<SizeError>("QuadMesh<T>::QuadMesh(const Curvestack<T>&)",
                             "Curve size is not constant along the curve stack");
}

template <class T>
QuadMesh<T>::QuadMesh(const QuadMesh<T>& other)
    : CurveStack<T>(other), vertexColors_(nullptr), beginCap_(nullptr), endCap_(nullptr)
{
    std::unique_ptr<QuadMesh<T>> begin = privateCopy(other.beginCap_);
    std::unique_ptr<QuadMesh<T>> end = privateCopy(other.endCap_);
    std::unique_ptr<QuadMesh<int>> colors = privateCopy(other.vertexColors_);
    if (begin) this->getExtensions().addShape(begin.get(), false);
    if (end) this->getExtensions().addShape(end.get(), false);
    beginCap_ = begin.release();
    endCap_ = end.release();
    holdColors(colors.release());
}

template <class T>
QuadMesh<T>::QuadMesh(const std::string& fileName) : QuadMesh()
{
    // The delegated constructor has finished by now, so if load throws, the destructor still runs
    // and frees what the mesh holds.
    this->load(fileName);
}

template <class T>
QuadMesh<T>::~QuadMesh()
{
    // The caps go here, in the body, while the base part with the extension list still exists.
    destroyBeginCap();
    destroyEndCap();
    delete vertexColors_;
}

template <class T>
QuadMesh<T>& QuadMesh<T>::operator=(const QuadMesh<T>& other)
{
    if (&other == this) return *this;
    // Copies first: a failure leaves this mesh as it was.
    std::unique_ptr<QuadMesh<T>> begin = privateCopy(other.beginCap_);
    std::unique_ptr<QuadMesh<T>> end = privateCopy(other.endCap_);
    std::unique_ptr<QuadMesh<int>> colors = privateCopy(other.vertexColors_);
    this->assign(other);
    destroyCaps();
    if (begin) this->getExtensions().addShape(begin.get(), false);
    if (end) this->getExtensions().addShape(end.get(), false);
    beginCap_ = begin.release();
    endCap_ = end.release();
    // holdColors overwrites the pointer without deleting, so the old colours have to go first.
    // This mesh's own colorsOf_ stays untouched: being assigned to does not change whose colours
    // it is.
    delete vertexColors_;
    vertexColors_ = nullptr;
    holdColors(colors.release());
    return *this;
}

template <class T>
void QuadMesh<T>::detach()
{
    VertexStack<T>::detach();
    if (beginCap_) beginCap_->detach();
    if (endCap_) endCap_->detach();
    if (vertexColors_) vertexColors_->detach();
}

template <class T>
int QuadMesh<T>::getWidth() const
{
    // One curve speaks for all of them, which holds only while every curve has the same size.
    return this->getHeight() == 0 ? 0 : VertexStack<T>::operator[](0).getNumVertices();
}

template <class T>
void QuadMesh<T>::checkBody(int, const std::vector<int>& sizes) const
{
    // sizes[0] is read only inside the loop, so an empty body passes.
    for (int n : sizes)
        if (n != sizes[0])
            raise<FileFormatError>("int QuadMesh<T>::read(istream&)", "Curve size is not constant along the mesh");
}

template <class T>
int QuadMesh<T>::read(std::istream& in)
{
    // The body is checked whole before the stack reader replaces anything.
    const int type = CurveStack<T>::read(in);
    this->setOpen(type == 5);
    return type;
}

template <class T>
void QuadMesh<T>::operator+=(const Shape<T>& shape)
{
    addOrSubtract(shape, true);
}

template <class T>
void QuadMesh<T>::operator-=(const Shape<T>& shape)
{
    addOrSubtract(shape, false);
}

template <class T>
void QuadMesh<T>::addOrSubtract(const Shape<T>& shape, bool add)
{
    const char* const where =
        add ? "void QuadMesh<T>::operator+=(const QuadMesh&)" : "void QuadMesh<T>::operator-=(const QuadMesh&)";
    // The cast throws std::bad_cast for another kind of shape, before any curve has changed and
    // outside the try block.
    const QuadMesh<T>& other = dynamic_cast<const QuadMesh<T>&>(shape);
    if (other.getHeight() != this->getHeight()) raise<SizeError>(where, "Incompatible mesh heights");
    try {
        const int height = this->getHeight();
        for (int i = 0; i < height; ++i) {
            Shape<T>& curve = this->level(i);
            if (add)
                curve += other.level(i);
            else
                curve -= other.level(i);
        }
        // Only caps present on both sides survive. If this mesh has both and the other only a
        // begin cap, the begin caps are combined and the end cap is destroyed; a cap that only the
        // other mesh has is ignored.
        if (beginCap_) {
            if (other.beginCap_)
                beginCap_->addOrSubtract(*other.beginCap_, add);
            else
                destroyBeginCap();
        }
        if (endCap_) {
            if (other.endCap_)
                endCap_->addOrSubtract(*other.endCap_, add);
            else
                destroyEndCap();
        }
    } catch (Exception& e) {
        // The error passes on with its kind and texts.
        e.addCall(where);
        throw;
    }
}

template <class T>
void QuadMesh<T>::setVertexColors(QuadMesh<int>* colors)
{
    const int height = this->getHeight();
    // Null fits, since it means removal. A mesh of 3 curves of 40 points takes only 3 x 40
    // colours.
    const bool fits = !colors || (colors->getHeight() == height && (height == 0 || colors->getWidth() == getWidth()));
    // The colours of another mesh stay its own: this mesh takes a copy.
    std::unique_ptr<QuadMesh<int>> copy;
    // A mesh already marked as this one's is not copied. The copy is made before anything is
    // deleted, so a failure here leaves the old colours in place.
    if (fits && colors && colors->colorsOf_ && colors->colorsOf_ != this) {
        copy = privateCopy(colors);
        colors = copy.get();
    }
    // The mesh it already holds is never deleted under the caller when it fits.
    if (colors != vertexColors_ || !fits) delete vertexColors_;
    // Cleared before the raise, so that the exception leaves no pointer to deleted colours.
    vertexColors_ = nullptr;
    if (!fits) {
        raise<SizeError>("void QuadMesh<T>::setVertexColors(...)", "Incompatible color array dimensions");
    }
    // colors already points at the copy; releasing it only stops the unique_ptr from deleting it.
    copy.release();
    holdColors(colors);
}

template <class T>
void QuadMesh<T>::holdColors(QuadMesh<int>* colors)
{
    // Does not delete the previous colours; callers do that beforehand. The mark is only compared,
    // never followed.
    vertexColors_ = colors;
    if (colors) colors->colorsOf_ = this;
}

template <class T>
void QuadMesh<T>::destroyBeginCap()
{
    // With no cap this does nothing, so repeated calls and the destructor need no check of their
    // own.
    if (!beginCap_) return;
    this->getExtensions().removeShape(beginCap_);
    delete beginCap_;
    beginCap_ = nullptr;
}

template <class T>
void QuadMesh<T>::destroyEndCap()
{
    if (!endCap_) return;
    this->getExtensions().removeShape(endCap_);
    delete endCap_;
    endCap_ = nullptr;
}

template <class T>
void QuadMesh<T>::destroyCaps()
{
    destroyBeginCap();
    destroyEndCap();
}

GEOMETRY_INSTANTIATE(QuadMesh)
