#include "stack/stackexporter.h"

#include <cerrno>
#include <array>
#include <cstdio>
#include <fstream>
#include <locale>
#include <memory>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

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

// The closed solid of a closed mesh of at least two curves: the side, then at each
// end a wall of half the distance to the neighbouring contour along z and the mesh's
// cap there, shut by a fan around the cap's centre, so that each end contour stands
// for the slab it measures. Every edge is shared by two facets, which face outward.
TriMesh<float> closedSolid(QuadMesh<float>& mesh, const CurveStack<float>& contours)
{
    mesh.buildCaps();
    const int height = mesh.getHeight();
    const int width = mesh.getWidth();
    const QuadMesh<float>& begin = *mesh.getBeginCap();
    const QuadMesh<float>& end = *mesh.getEndCap();
    const int last = contours.getHeight() - 1;
    const float beginShift = (contours[0].vertex(0)[2] - contours[1].vertex(0)[2]) / 2;
    const float endShift = (contours[last].vertex(0)[2] - contours[last - 1].vertex(0)[2]) / 2;

    // Rings from the tip of the first cap to the tip of the last one.
    struct Ring {
        const Curve<float>* curve;
        float shift;
    };
    std::vector<Ring> rings;
    for (int l = begin.getHeight() - 1; l >= 0; --l) rings.push_back({&begin[l], beginShift});
    for (int i = 0; i < height; ++i) rings.push_back({&mesh[i], 0.0f});
    for (int l = 0; l < end.getHeight(); ++l) rings.push_back({&end[l], endShift});

    const auto count = static_cast<unsigned int>(rings.size());
    const auto w = static_cast<unsigned int>(width);
    TriMesh<float> solid(3, static_cast<int>(count * w + 2), 0, 0);
    unsigned int k = 0;
    for (const Ring& ring : rings)
        for (int j = 0; j < width; ++j, ++k) {
            Vector<float>& v = solid.vertex(static_cast<int>(k));
            v = ring.curve->vertex(j);
            v[2] += ring.shift;
        }
    const unsigned int firstTip = k;
    const unsigned int lastTip = k + 1;
    for (const auto& [tip, centre] : {std::pair{rings.front(), firstTip}, std::pair{rings.back(), lastTip}}) {
        Vector<float>& c = solid.vertex(static_cast<int>(centre));
        c = tip.curve->cog();
        c[2] = tip.curve->vertex(0)[2] + tip.shift;
    }

    std::vector<std::array<unsigned int, 3>> facets;
    facets.reserve(2 * static_cast<std::size_t>(count) * w);
    for (unsigned int i = 1; i < count; ++i) {
        const unsigned int a = (i - 1) * w;
        const unsigned int b = a + w;
        for (unsigned int j = 0; j < w; ++j) {
            const unsigned int n = (j + 1) % w;
            facets.push_back({a + j, a + n, b + j});
            facets.push_back({b + j, a + n, b + n});
        }
    }
    // The fans run each tip ring against the side's direction along it.
    const unsigned int tail = (count - 1) * w;
    for (unsigned int j = 0; j < w; ++j) {
        const unsigned int n = (j + 1) % w;
        facets.push_back({n, j, firstTip});
        facets.push_back({tail + j, tail + n, lastTip});
    }

    // Outward when the enclosed volume comes out positive.
    double volume = 0;
    for (const auto& f : facets) {
        const Vector<float>& p = solid.vertex(static_cast<int>(f[0]));
        const Vector<float>& q = solid.vertex(static_cast<int>(f[1]));
        const Vector<float>& r = solid.vertex(static_cast<int>(f[2]));
        volume += double(p[0]) * (double(q[1]) * r[2] - double(q[2]) * r[1]) -
                  double(p[1]) * (double(q[0]) * r[2] - double(q[2]) * r[0]) +
                  double(p[2]) * (double(q[0]) * r[1] - double(q[1]) * r[0]);
    }
    solid.reserveTriangles(facets.size());
    for (const auto& f : facets) {
        if (volume < 0)
            solid.addTriangle(f[0], f[2], f[1]);
        else
            solid.addTriangle(f[0], f[1], f[2]);
    }
    mesh.destroyCaps();
    return solid;
}

} // namespace

std::vector<std::string> StackExporter::export2AsciiSTL(const Stack& stack, const std::string& directory,
                                                        bool overwrite) const
{
    const StackReconstruction<float> reconstruction(stack);
    std::vector<std::string> passedOver;
    try {
        for (int i = 0; i < stack.getNumModels(); ++i) {
            const Model& model = *stack.getModel(i);
            const ModelProperties& properties = model.getProperties();
            const bool points = properties.definesGeometry() && properties.getGeometry() == Polypoint;
            if (!export2AsciiSTL(model, reconstruction, directory, stack.getName(), overwrite) && !points)
                passedOver.push_back(model.getName());
        }
    } catch (Exception& e) {
        e.addCall("void StackExporter::export2AsciiSTL(const Stack&,const string&,bool) const");
        throw;
    }
    return passedOver;
}

bool StackExporter::export2AsciiSTL(const Model& model, const StackReconstruction<float>& reconstruction,
                                    const std::string& directory, const std::string& prefix, bool overwrite) const
{
    std::string base;
    if (!directory.empty()) base = directory + "/";
    if (!prefix.empty()) base += FileInfo::safeFileName(prefix) + "-";
    base += FileInfo::safeFileName(model.getName());

    const ModelProperties& properties = model.getProperties();
    if (properties.definesGeometry() && properties.getGeometry() == Polypoint) return false;

    const std::string stlName = base + ".stl";
    if (!overwrite && FileInfo::fileExists(stlName)) fileExists(stlName);

    const std::unique_ptr<Shape<float>> shape(reconstruction.apply(model));
    const auto* contours = dynamic_cast<const CurveStack<float>*>(shape.get());
    if (!contours || contours->getHeight() == 0) return false;
    for (int i = 0; i < contours->getHeight(); ++i)
        if ((*contours)[i].getNumVertices() == 0) return false;
    if (contours->isBranching()) return false;

    const int height = contours->getHeight() < 2 ? 1 : static_cast<int>(properties.getQuadMeshHeight());
    const int width = static_cast<int>(properties.getQuadMeshWidth());
    QuadMesh<float> mesh = contours->resample(height, width);
    mesh.save(base + ".qm", overwrite);

    TriMesh<float> triangles = !mesh.isOpen() && mesh.getHeight() >= 2 && mesh.getWidth() >= 3 ? closedSolid(mesh, *contours)
                                                                          : mesh.toTriMesh(false);
    triangles.setName(model.getName());
    const std::string text = stlText(triangles);
    if (overwrite)
        writeReplacing(stlName, text);
    else
        writeExclusive(stlName, text);
    return true;
}
