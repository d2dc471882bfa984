#include "stack/stackexporter.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <locale>
#include <memory>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/atomicfile.h"
#include "foundation/exception.h"
#include "foundation/fileinfo.h"
#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "geometry/trimesh.h"
#include "stack/model.h"
#include "stack/modelproperties.h"
#include "stack/stack.h"
#include "stack/stackreconstruction.h"

namespace {

const char* const modelWhere = "void StackExporter::export2AsciiSTL(...)";

[[noreturn]] void cannotWrite(const std::string& file)
{
    raiseFile<FileWriteError>(modelWhere, "Cannot open file for writing", file);
}

[[noreturn]] void fileExists(const std::string& file)
{
    raiseFile<FileWriteError>(modelWhere, file + " : file exists", file);
}

// The text of the solid, written in full before any file is touched.
std::string stlText(const TriMesh<float>& mesh)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    mesh.export2AsciiSTL(out);
    return out.str();
}

// Writes the text to a new temporary file beside the target and links it in under
// the target's name, which must not exist (a dangling link counts as existing).
void writeExclusive(const std::string& file, const std::string& text)
{
    std::random_device seed;
    std::mt19937 random(seed());
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string name = file + ".tmp-";
        for (int k = 0; k < 6; ++k) name += letters[random() % (sizeof(letters) - 1)];
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            temp = name;
        else if (errno != EEXIST)
            break;
    }
    if (fd < 0) cannotWrite(file);
    bool written = true;
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            written = false;
        else
            done += static_cast<std::size_t>(n);
    }
    written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    if (!written) {
        ::unlink(temp.c_str());
        cannotWrite(file);
    }
    // link never replaces; a file system without hard links may still rename
    // without replacing.
    if (::link(temp.c_str(), file.c_str()) == 0) {
        ::unlink(temp.c_str());
        return;
    }
    int error = errno;
    if (error != EEXIST) {
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0) return;
        error = errno;
    }
    ::unlink(temp.c_str());
    if (error == EEXIST) fileExists(file);
    cannotWrite(file);
}

// Replaces the file whole, through a temporary file renamed over it.
void writeReplacing(const std::string& file, const std::string& text)
{
    try {
        AtomicFile out(file, modelWhere);
        out.stream() << text;
        out.commit();
    } catch (const FileError&) {
        cannotWrite(file);
    }
}

} // namespace

void StackExporter::export2AsciiSTL(const Stack& stack, const std::string& directory, bool overwrite) const
{
    const StackReconstruction<float> reconstruction(stack);
    try {
        for (int i = 0; i < stack.getNumModels(); ++i)
            export2AsciiSTL(*stack.getModel(i), reconstruction, directory, stack.getName(), overwrite);
    } catch (Exception& e) {
        e.addCall("void StackExporter::export2AsciiSTL(const Stack&,const string&,bool) const");
        throw;
    }
}

void StackExporter::export2AsciiSTL(const Model& model, const StackReconstruction<float>& reconstruction,
                                    const std::string& directory, const std::string& prefix, bool overwrite) const
{
    std::string base;
    if (!directory.empty()) base = directory + "/";
    if (!prefix.empty()) base += FileInfo::safeFileName(prefix) + "-";
    base += FileInfo::safeFileName(model.getName());

    const ModelProperties& properties = model.getProperties();
    if (properties.definesGeometry() && properties.getGeometry() == Polypoint) return;

    const std::string stlName = base + ".stl";
    if (!overwrite && FileInfo::fileExists(stlName)) fileExists(stlName);

    const std::unique_ptr<Shape<float>> shape(reconstruction.apply(model));
    const auto* contours = dynamic_cast<const CurveStack<float>*>(shape.get());
    if (!contours || contours->getHeight() == 0) return;
    for (int i = 0; i < contours->getHeight(); ++i)
        if ((*contours)[i].getNumVertices() == 0) return;
    if (contours->isBranching()) return;

    const int height = contours->getHeight() < 2 ? 1 : static_cast<int>(properties.getQuadMeshHeight());
    const int width = static_cast<int>(properties.getQuadMeshWidth());
    QuadMesh<float> mesh = contours->resample(height, width);
    mesh.save(base + ".qm", overwrite);

    TriMesh<float> triangles = mesh.toTriMesh(false);
    triangles.setName(model.getName());
    const std::string text = stlText(triangles);
    if (overwrite)
        writeReplacing(stlName, text);
    else
        writeExclusive(stlName, text);
}
