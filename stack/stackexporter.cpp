#include "stack/stackexporter.h"

#include <cerrno>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <fstream>
#include <locale>
#include <memory>
#include <optional>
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
#include "geometry/curvetriangulation.h"
#include "geometry/quadmesh.h"
#include "geometry/trimesh.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stack.h"
#include "stack/stackreconstruction.h"
#include "stack/stackslice.h"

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

using Facet = CurveTriangulation::Triangle;

// The closed solid of a closed mesh of at least two curves: the side, then at each
// end a wall of half the distance to the neighbouring contour along z, shut by the
// caps, triangulations of the end curves themselves, so that each end contour stands
// for the slab it measures. Every edge is shared by two facets, which face outward.
TriMesh<float> closedSolid(const QuadMesh<float>& mesh, const CurveStack<float>& contours,
                           const std::vector<Facet>& beginCap, const std::vector<Facet>& endCap)
{
    const int height = mesh.getHeight();
    const int width = mesh.getWidth();
    const int last = contours.getHeight() - 1;
    const float beginShift = (contours[0].vertex(0)[2] - contours[1].vertex(0)[2]) / 2;
    const float endShift = (contours[last].vertex(0)[2] - contours[last - 1].vertex(0)[2]) / 2;

    // The end curves moved out, around the mesh's curves.
    struct Ring {
        const Curve<float>* curve;
        float shift;
    };
    std::vector<Ring> rings;
    rings.push_back({&mesh[0], beginShift});
    for (int i = 0; i < height; ++i) rings.push_back({&mesh[i], 0.0f});
    rings.push_back({&mesh[height - 1], endShift});

    const auto count = static_cast<unsigned int>(rings.size());
    const auto w = static_cast<unsigned int>(width);
    TriMesh<float> solid(3, static_cast<int>(count * w), 0, 0);
    unsigned int k = 0;
    for (const Ring& ring : rings)
        for (int j = 0; j < width; ++j, ++k) {
            Vector<float>& v = solid.vertex(static_cast<int>(k));
            v = ring.curve->vertex(j);
            v[2] += ring.shift;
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
    // The side runs the first ring along its points and the last against them; each
    // cap runs its ring the other way.
    const unsigned int tail = (count - 1) * w;
    for (const Facet& f : beginCap)
        facets.push_back({static_cast<unsigned int>(f[2]), static_cast<unsigned int>(f[1]), static_cast<unsigned int>(f[0])});
    for (const Facet& f : endCap)
        facets.push_back({tail + static_cast<unsigned int>(f[0]), tail + static_cast<unsigned int>(f[1]),
                          tail + static_cast<unsigned int>(f[2])});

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
    return solid;
}

// Whether the contour has at least count distinct vertices.
bool hasDistinctVertices(const Curve<float>& contour, int count)
{
    std::vector<const Vector<float>*> seen;
    for (int k = 0; k < contour.getNumVertices() && static_cast<int>(seen.size()) < count; ++k) {
        const Vector<float>& v = contour.vertex(k);
        bool known = false;
        for (const Vector<float>* s : seen)
            if (*s == v) known = true;
        if (!known) seen.push_back(&v);
    }
    return static_cast<int>(seen.size()) >= count;
}

// "n things", or "1 thing".
std::string count(long long n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The contour without points repeated one after the other (nor a last point
// repeating the first).
Curve<float> withoutRepeats(const Curve<float>& contour)
{
    std::vector<int> kept;
    const int n = contour.getNumVertices();
    for (int k = 0; k < n; ++k)
        if (kept.empty() || !(contour.vertex(k) == contour.vertex(kept.back()))) kept.push_back(k);
    while (kept.size() > 1 && contour.vertex(kept.back()) == contour.vertex(kept.front())) kept.pop_back();
    Curve<float> out(contour.getSpace(), static_cast<int>(kept.size()), 0, 0, false);
    for (std::size_t k = 0; k < kept.size(); ++k) out.vertex(static_cast<int>(k)) = contour.vertex(kept[k]);
    return out;
}

// The contour of the slice of this number in the stack, counted from 1.
std::string sliceContour(int number) { return "contour of slice " + std::to_string(number); }

const char* const crossesItself = " crosses itself";

// Whether the closed contour of at least three distinct points, as drawn (a point
// repeated at once counts once), crosses or touches itself.
bool drawnCrossing(const Curve<float>& contour)
{
    return hasDistinctVertices(contour, 3) && !CurveTriangulation::isSimple(withoutRepeats(contour));
}

// How the user finds level i of the model's contours: by its slice's number in the
// stack, counted from 1, when the model's items account for the levels.
class ContourNames
{
public:
    ContourNames(const Model& model, int levels)
    {
        for (int k = 0; k < model.getNumItems(); ++k) {
            const StackSlice* slice = model.getItem(k)->getSlice();
            const Stack* stack = slice ? slice->getStack() : nullptr;
            const int index = stack ? stack->findSlice(slice) : -1;
            if (index < 0) break;
            slices_.push_back(index + 1);
        }
        std::sort(slices_.begin(), slices_.end());
        if (static_cast<int>(slices_.size()) != levels) slices_.clear();
    }

    std::string operator()(int level) const
    {
        if (slices_.empty()) return "contour " + std::to_string(level + 1);
        return sliceContour(slices_[static_cast<std::size_t>(level)]);
    }

private:
    std::vector<int> slices_;
};

// Why a surface cannot be made of the contours into a mesh of the given size, or
// empty when it can; for closed contours the caps are made on the way.
std::string reasonLeftOut(const Model& model, const CurveStack<float>& contours, int height, int width,
                          std::vector<Facet>& beginCap, std::vector<Facet>& endCap, std::optional<QuadMesh<float>>& mesh)
{
    const int levels = contours.getHeight();
    const ContourNames name(model, levels);
    if (levels == 0) return "no contours";
    for (int i = 0; i < levels; ++i)
        if (contours[i].getNumVertices() == 0) return name(i) + " has no points";
    if (contours.isBranching()) return "two contours at one depth";
    const bool closed = !contours.isOpen();
    const int corners = closed ? 3 : 2;
    if (levels < 2) return "one contour";
    if (height < 2) return "quad mesh of " + count(height, "curve", "curves");
    if (width < corners) return "quad mesh of " + count(width, "point", "points") + " a curve";
    for (int i = 0; i < levels; ++i)
        if (!hasDistinctVertices(contours[i], corners))
            return name(i) + " has fewer than " + std::to_string(corners) + " distinct points";
    // The mesh first: it refuses a size too large before the contours are resampled.
    mesh.emplace(contours.resample(height, width));
    if (!closed) return {};
    // A closed side goes through itself where a contour crosses itself, as drawn or
    // resampled to the mesh's width.
    for (int i = 0; i < levels; ++i) {
        if (drawnCrossing(contours[i])) return name(i) + crossesItself;
        if (CurveTriangulation::triangulate(withoutRepeats(contours[i])).empty()) return name(i) + " encloses no area";
        if (!CurveTriangulation::isSimple(contours[i].resample(width)))
            return name(i) + crossesItself + " at " + count(width, "point", "points") + " a curve";
    }
    const int ends[2] = {0, levels - 1};
    std::vector<Facet>* caps[2] = {&beginCap, &endCap};
    for (int e = 0; e < 2; ++e) {
        const Curve<float>& curve = (*mesh)[e == 0 ? 0 : height - 1];
        *caps[e] = CurveTriangulation::triangulate(curve);
        if (caps[e]->empty())
            return name(ends[e]) + (CurveTriangulation::isSimple(curve)
                                        ? " encloses no area"
                                        : crossesItself + (" at " + count(width, "point", "points")) + " a curve");
    }
    return {};
}

} // namespace

std::vector<StackExporter::LeftOut> StackExporter::export2AsciiSTL(const Stack& stack, const std::string& directory,
                                                                   bool overwrite) const
{
    const StackReconstruction<float> reconstruction(stack);
    std::vector<LeftOut> passedOver;
    try {
        for (int i = 0; i < stack.getNumModels(); ++i) {
            const Model& model = *stack.getModel(i);
            const ModelProperties& properties = model.getProperties();
            const bool points = properties.definesGeometry() && properties.getGeometry() == Polypoint;
            std::string reason;
            if (!export2AsciiSTL(model, reconstruction, directory, stack.getName(), overwrite, &reason) && !points)
                passedOver.push_back({model.getName(), reason});
        }
    } catch (Exception& e) {
        e.addCall("void StackExporter::export2AsciiSTL(const Stack&,const string&,bool) const");
        throw;
    }
    return passedOver;
}

bool StackExporter::export2AsciiSTL(const Model& model, const StackReconstruction<float>& reconstruction,
                                    const std::string& directory, const std::string& prefix, bool overwrite,
                                    std::string* reason) const
{
    std::string base;
    if (!directory.empty()) base = directory + "/";
    if (!prefix.empty()) base += FileInfo::safeFileName(prefix) + "-";
    base += FileInfo::safeFileName(model.getName());

    const auto leftOut = [reason](std::string why) {
        if (reason) *reason = std::move(why);
        return false;
    };
    const ModelProperties& properties = model.getProperties();
    if (properties.definesGeometry() && properties.getGeometry() == Polypoint) return leftOut("point model");

    const std::string stlName = base + ".stl";
    if (!overwrite && FileInfo::fileExists(stlName)) fileExists(stlName);

    const std::unique_ptr<Shape<float>> shape(reconstruction.apply(model));
    const auto* contours = dynamic_cast<const CurveStack<float>*>(shape.get());
    if (!contours) return leftOut("no contours");

    const int height = static_cast<int>(std::min<unsigned int>(properties.getQuadMeshHeight(), INT_MAX));
    const int width = static_cast<int>(std::min<unsigned int>(properties.getQuadMeshWidth(), INT_MAX));
    std::vector<Facet> beginCap, endCap;
    std::optional<QuadMesh<float>> mesh;
    const std::string why = reasonLeftOut(model, *contours, height, width, beginCap, endCap, mesh);
    if (!why.empty()) return leftOut(why);

    TriMesh<float> triangles =
        contours->isOpen() ? mesh->toTriMesh(false) : closedSolid(*mesh, *contours, beginCap, endCap);
    mesh->save(base + ".qm", overwrite);

    triangles.setName(model.getName());
    const std::string text = stlText(triangles);
    if (overwrite)
        writeReplacing(stlName, text);
    else
        writeExclusive(stlName, text);
    return true;
}

std::string StackExporter::crossing(const ModelItem& item, const StackReconstruction<float>& reconstruction)
{
    const StackSlice* slice = item.getSlice();
    const Stack* stack = slice ? slice->getStack() : nullptr;
    const int index = stack ? stack->findSlice(slice) : -1;
    if (index < 0) return {};
    const std::unique_ptr<Shape<float>> shape(reconstruction.apply(item));
    const auto* contour = dynamic_cast<const Curve<float>*>(shape.get());
    if (!contour || contour->isOpen() || !drawnCrossing(*contour)) return {};
    return sliceContour(index + 1) + crossesItself;
}
