/*
 * Keeps shape pointers and reference flags in two parallel lists whose equal indices form a slot;
 * adding and removing change both lists so that they stay aligned. Copies of a set share its
 * shapes, so clear() on one set ends those shapes for its copies too. Cloning, averaging and
 * stacking build new objects from the slots, and saving writes one file per filled slot.
 */
#include "geometry/shapeset.h"

#include <memory>
#include <set>
#include <string>

#include "foundation/exception.h"
#include "foundation/fileinfo.h"
#include "geometry/shape.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"

template <class T>
ShapeSet<T>::~ShapeSet() = default;

template <class T>
int ShapeSet<T>::numVertices() const
{
    int n = 0;
    for (const Shape<T>* s : shapes_)
        if (s) n += s->getSize();
    return n;
}

template <class T>
bool ShapeSet<T>::onlyReference() const
{
    if (flags_.empty()) return false;
    // Empty slots count as well: one added without the flag makes the result false.
    for (bool f : flags_)
        if (!f) return false;
    return true;
}

template <class T>
bool ShapeSet<T>::onlyShapeType(int type) const
{
    if (shapes_.empty()) return false;
    for (const Shape<T>* s : shapes_)
        if (!s || s->getShapeType() != type) return false;
    return true;
}

template <class T>
void ShapeSet<T>::addShape(Shape<T>* shape, bool reference)
{
    shapes_.push_back(shape);
    flags_.push_back(reference);
}

template <class T>
void ShapeSet<T>::removeShape(Shape<T>* shape)
{
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
        if (shapes_[i] != shape) continue;
        shapes_.erase(shapes_.begin() + static_cast<std::ptrdiff_t>(i));
        flags_.erase(flags_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

template <class T>
void ShapeSet<T>::clear()
{
    // The lists are emptied before the first delete, so the set holds no pointer to a shape being
    // destroyed.
    std::vector<Shape<T>*> shapes;
    shapes.swap(shapes_);
    flags_.clear();
    // A shape listed in several slots is deleted once.
    std::set<const Shape<T>*> deleted;
    for (Shape<T>* s : shapes)
        if (s && deleted.insert(s).second) delete s;
}

template <class T>
ShapeSet<T> ShapeSet<T>::referenceShapeSet() const
{
    ShapeSet<T> result;
    for (std::size_t i = 0; i < shapes_.size(); ++i)
        if (flags_[i]) result.addShape(shapes_[i], true);
    return result;
}

template <class T>
ShapeSet<T>* ShapeSet<T>::clone() const
{
    auto copy = std::make_unique<ShapeSet<T>>();
    copy->name_ = name_;
    // Slots are added one by one so that a failing clone leaves nothing behind.
    try {
        // A shape listed in two slots is cloned twice, so the copy has two separate objects there.
        for (std::size_t i = 0; i < shapes_.size(); ++i)
            copy->addShape(shapes_[i] ? shapes_[i]->clone() : nullptr, flags_[i]);
    } catch (...) {
        // The set's destructor does not delete shapes, so the clones listed so far must be deleted
        // here.
        copy->clear();
        throw;
    }
    return copy.release();
}

template <class T>
VertexStack<T> ShapeSet<T>::asVertexStack() const
{
    VertexStack<T> stack;
    for (const Shape<T>* s : shapes_) {
        if (!s) continue;
        // A composite shape must be a vertex stack and any other a vertex list; otherwise the
        // reference cast throws std::bad_cast.
        if (s->isComposite())
            stack.append(dynamic_cast<const VertexStack<T>&>(*s));
        else
            stack.insert(static_cast<unsigned int>(stack.getHeight()), dynamic_cast<const Vertices<T>&>(*s));
        if (s->hasExtensions()) stack.append(s->getExtensions().asVertexStack());
    }
    return stack;
}

template <class T>
Shape<T>& ShapeSet<T>::average() const
{
    static const char* const where = "Shape<T>& ShapeSet<T>::average() const";
    if (shapes_.empty()) raise<SizeError>(where, "This shape set is empty");
    // Empty slots are rejected first because the type test below dereferences slot 0.
    for (const Shape<T>* s : shapes_)
        if (!s) raise<UsageError>(where, "This shape set has an empty slot");
    if (!onlyShapeType(shapes_[0]->getShapeType()))
        raise<UsageError>(where, "Shapes in this set are not of the same type");
    // The sum runs in a clone of the first shape, which the unique_ptr frees if an addition
    // raises. Coordinates 1, 2 and 6 add up to 9 and give 3.
    std::unique_ptr<Shape<T>> mean(shapes_[0]->clone());
    mean->detach();
    for (std::size_t i = 1; i < shapes_.size(); ++i) *mean += *shapes_[i];
    *mean /= static_cast<T>(shapes_.size());
    return *mean.release();
}

namespace {

// The extension that saving gives a shape of the type, without its dot.
const char* extensionOf(int type)
{
    static const char* const extensions[] = {"cv", "cv", "cs", "cs", "qm", "qm", "vx", "vs", "tm"};
    // A type outside 0 to 8 yields an empty text, which save() turns into a file name without an
    // added extension.
    return type >= 0 && type <= 8 ? extensions[type] : "";
}

bool endsWith(const std::string& text, const std::string& tail)
{
    // The size test must come first: the unsigned subtraction would wrap for a text shorter than
    // the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

template <class T>
void ShapeSet<T>::save(const std::string& directory, bool overwrite) const
{
    // An empty directory text is the working directory, not the root.
    const std::string prefix = directory.empty() || endsWith(directory, "/") ? directory : directory + "/";
    const std::string setPart = FileInfo::safeFileName(name_) + "-";
    std::set<std::string> taken;
    for (const Shape<T>* s : shapes_) {
        if (!s) continue;
        const std::string ext = extensionOf(s->getShapeType());
        const std::string dotExt = ext.empty() ? std::string() : "." + ext;
        // The stem without the extension that the file name carries or gets.
        std::string stem = setPart + FileInfo::safeFileName(s->getName());
        // If safeFileName leaves the names as they are, set s and shape a.cv of extension cv give
        // the stem s-a, hence s-a.cv and not s-a.cv.cv.
        if (!dotExt.empty() && endsWith(stem, dotExt)) stem.resize(stem.size() - dotExt.size());
        std::string file = stem + dotExt;
        // The insert fails for a name already used in this call, so a second s-a.cv becomes
        // s-a-2.cv and a third s-a-3.cv. Files already in the directory play no part in this
        // choice.
        for (int k = 2; !taken.insert(file).second; ++k) file = stem + "-" + std::to_string(k) + dotExt;
        s->save(prefix + file, overwrite);
    }
}

GEOMETRY_INSTANTIATE(ShapeSet)
