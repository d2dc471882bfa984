// Shape files of Shape<T>: the file frame around the bodies that each class reads
// and writes, and the factory that builds the class a file's type code names.

#include <fstream>
#include <locale>
#include <memory>

#include "foundation/atomicfile.h"
#include "foundation/exception.h"
#include "foundation/fileinfo.h"
#include "geometry/curve.h"
#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "geometry/shape.h"
#include "geometry/trimesh.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"

namespace {

// The file-name extension of each type code, without its dot; none outside 0 to 8.
const char* extensionOf(int type)
{
    // Indexed by the type code, so the order of the entries matters. Codes 0 and 1, 2 and 3, and 4
    // and 5 share an extension in pairs, hence the extension alone does not tell the code. The
    // bound 8 below must follow the length of this table.
    static const char* const extensions[] = {"cv", "cv", "cs", "cs", "qm", "qm", "vx", "vs", "tm"};
    return type >= 0 && type <= 8 ? extensions[type] : nullptr;
}

// A new shape of the class of a type code, read from the named file.
template <class T>
Shape<T>* newShape(int type, const std::string& name, const char* where)
{
    // Each constructor is handed the file name and does its own reading. The cases have to agree
    // with the table above and with the range test in loadFile; a code added to one needs adding
    // to the others.
    switch (type) {
    case 0:
    case 1:
        return new Curve<T>(name);
    case 2:
    case 3:
        return new CurveStack<T>(name);
    case 4:
    case 5:
        return new QuadMesh<T>(name);
    case 6:
        return new Vertices<T>(name);
    case 7:
        return new VertexStack<T>(name);
    case 8:
        return new TriMesh<T>(name);
    default:
        raiseFile<FileFormatError>(where, "Unsupported shape type", name);
    }
}

}  // namespace

template <class T>
void Shape<T>::save(const std::string& name, bool overwrite) const
{
    const char* where = "void Shape::save(const string&,const bool) const";
    std::string target = name;
    // For type code 8, "head" becomes "head.tm" and "head.tm" stays as it is, while "head.vx"
    // becomes "head.vx.tm" because a different suffix is kept and not replaced.
    if (const char* extension = extensionOf(getShapeType()))
        if (FileInfo::suffixName(name) != extension) target += std::string(".") + extension;
    // The test is on the completed name, as that is the file which would be replaced.
    if (!overwrite && FileInfo::fileExists(target)) raiseFile<FileWriteError>(where, "File already exists", target);

    AtomicFile file(target, where);
    try {
        write(file.stream());
    } catch (FileError& e) {
        // A file name already set by the body writer is kept; the target is filled in only where
        // none was given.
        if (e.getFile().empty()) e.setFile(target);
        e.addCall(where);
        throw;
    } catch (Exception& e) {
        e.addCall(where);
        throw;
    }
    // The commit comes after write has returned, so an exception from the body passes it by.
    file.commit();
}

// Opens the file and leaves its whole content to the virtual read of this class. The type code
// that read returns is not looked at here.
template <class T>
void Shape<T>::load(const std::string& name)
{
    const char* where = "Shape<T>::load(const string&)";
    FileInfo::requireRegularFile(name, where);
    std::ifstream in(name);
    if (!in.is_open()) raiseFile<FileReadError>(where, "Cannot open file for reading", name);
    // A new stream takes the program's global locale; the classic one makes the decimal sign a
    // point whatever that locale is.
    in.imbue(std::locale::classic());
    try {
        read(in);
    } catch (FileError& e) {
        if (e.getFile().empty()) e.setFile(name);
        e.addCall(where);
        throw;
    } catch (Exception& e) {
        // Whatever a body reader refuses, the file is refused, by name.
        FileFormatError refused;
        // Place and message of the first error are carried over, so the new exception still tells
        // where the reading failed.
        refused.setWhere(e.getWhere());
        refused.setWhat(e.getWhat());
        refused.setFile(name);
        refused.addCall(where);
        throw refused;
    }
}

// Reads the file twice: once here for the type code alone, then from the start in the constructor
// of the class that code selects. The inner block closes the first stream before the second
// reading begins.
template <class T>
Shape<T>* Shape<T>::loadFile(const std::string& name)
{
    const char* where = "Shape<T>* Shape<T>::loadFile(const string&)";
    int type = 0;
    FileInfo::requireRegularFile(name, where);
    {
        std::ifstream in(name);
        if (!in.is_open()) raiseFile<FileReadError>(where, "Cannot open file for reading", name);
        in.imbue(std::locale::classic());
        char marker = 0;
        // The extraction skips white space, so "#4" and "# 4" both give type 4.
        if (!(in >> marker) || marker != '#' || !(in >> type)) {
            // A failure of the device is told apart from text that does not match, as both make
            // the extraction fail.
            if (in.bad()) raiseFile<FileReadError>(where, "Cannot read the file", name);
            raiseFile<FileFormatError>(where, "Invalid shape description format", name);
        }
    }
    if (type < 0 || type > 8) raiseFile<FileFormatError>(where, "Unknown shape type", name);

    // Holds the new shape until the release at the end, so it is deleted if setting the name
    // throws.
    std::unique_ptr<Shape<T>> shape;
    try {
        shape.reset(newShape<T>(type, name, where));
    } catch (Exception& e) {
        // An error raised by newShape itself already bears this function's name, because where is
        // passed to it; adding the call again would list it twice.
        if (e.getWhere() != where) e.addCall(where);
        throw;
    }
    shape->setName(FileInfo::baseName(name));
    return shape.release();
}

GEOMETRY_INSTANTIATE(Shape)
