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

using Point2 = std::array<double, 2>;
using Facet = std::array<unsigned int, 3>;

// Twice the signed area of the triangle a, b, c: positive when it turns anticlockwise.
double cross(const Point2& a, const Point2& b, const Point2& c)
{
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Whether the closed segments ab and cd have a point in common.
bool segmentsMeet(const Point2& a, const Point2& b, const Point2& c, const Point2& d)
{
    const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    auto within = [](const Point2& p, const Point2& q, const Point2& r) {
        return std::min(p[0], q[0]) <= r[0] && r[0] <= std::max(p[0], q[0]) && std::min(p[1], q[1]) <= r[1] &&
               r[1] <= std::max(p[1], q[1]);
    };
    return (d1 == 0 && within(a, b, c)) || (d2 == 0 && within(a, b, d)) || (d3 == 0 && within(c, d, a)) ||
           (d4 == 0 && within(c, d, b));
}

// Whether the closed polygon is simple: no edge of zero length, and no two edges
// meet but neighbours at their common corner.
bool isSimple(const std::vector<Point2>& p)
{
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] == p[(i + 1) % n]) return false;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (segmentsMeet(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
        }
    return true;
}

// Triangles of corners of a simple polygon that cover it exactly once, each turning
// as the polygon does, by ear clipping: among the corners whose triangle with its two
// neighbours holds no other corner, the one of the best shaped triangle is cut off
// first. Empty when the polygon has no area or is not simple.
std::vector<Facet> earClipping(const std::vector<Point2>& p)
{
    const std::size_t n = p.size();
    std::vector<Facet> out;
    if (n < 3 || !isSimple(p)) return out;
    double area = 0;
    for (std::size_t k = 1; k + 1 < n; ++k) area += cross(p[0], p[k], p[k + 1]);
    if (area == 0) return out;
    const double turn = area > 0 ? 1 : -1;

    std::vector<unsigned int> next(n), prev(n);
    for (std::size_t k = 0; k < n; ++k) {
        next[k] = static_cast<unsigned int>((k + 1) % n);
        prev[k] = static_cast<unsigned int>((k + n - 1) % n);
    }
    auto convex = [&](unsigned int v) { return turn * cross(p[prev[v]], p[v], p[next[v]]) > 0; };
    // Only corners that do not turn the polygon's way can lie in an ear; removing a
    // corner never puts one into another corner's triangle.
    std::vector<char> blocking(n);
    for (unsigned int v = 0; v < n; ++v) blocking[v] = !convex(v);
    // The shape of a corner's ear (area over the square of its longest side), or -1
    // when the corner is no ear.
    std::vector<double> shape(n, -1);
    auto measure = [&](unsigned int v) {
        shape[v] = -1;
        if (!convex(v)) return;
        const unsigned int a = prev[v], b = next[v];
        for (unsigned int r = next[b]; r != a; r = next[r])
            if (blocking[r] && turn * cross(p[a], p[v], p[r]) >= 0 && turn * cross(p[v], p[b], p[r]) >= 0 &&
                turn * cross(p[b], p[a], p[r]) >= 0)
                return;
        auto square = [&](unsigned int i, unsigned int j) {
            const double x = p[i][0] - p[j][0], y = p[i][1] - p[j][1];
            return x * x + y * y;
        };
        shape[v] = turn * cross(p[a], p[v], p[b]) / std::max({square(a, v), square(v, b), square(b, a)});
    };
    for (unsigned int v = 0; v < n; ++v) measure(v);

    out.reserve(n - 2);
    unsigned int start = 0;
    for (std::size_t left = n; left > 3; --left) {
        unsigned int best = n;
        for (int pass = 0; pass < 2 && best == n; ++pass) {
            // A corner may have become an ear when a blocking corner turned convex.
            if (pass == 1)
                for (unsigned int v = start, k = 0; k < left; v = next[v], ++k) measure(v);
            for (unsigned int v = start, k = 0; k < left; v = next[v], ++k)
                if (shape[v] >= 0 && (best == n || shape[v] > shape[best])) best = v;
        }
        if (best == n) return {};
        const unsigned int a = prev[best], b = next[best];
        out.push_back({a, best, b});
        next[a] = b;
        prev[b] = a;
        start = a;
        for (unsigned int v : {a, b}) blocking[v] = blocking[v] && !convex(v);
        measure(a);
        measure(b);
    }
    const unsigned int v = next[start];
    if (!convex(v)) return {};
    out.push_back({prev[v], v, next[v]});
    return out;
}

// The curve's points in its first two coordinates.
std::vector<Point2> plane(const Curve<float>& curve)
{
    std::vector<Point2> p(static_cast<std::size_t>(curve.getNumVertices()));
    for (int j = 0; j < curve.getNumVertices(); ++j)
        p[static_cast<std::size_t>(j)] = {curve.vertex(j)[0], curve.vertex(j)[1]};
    return p;
}

// The closed solid of a closed mesh of at least two curves: the side, then at each
// end a wall of half the distance to the neighbouring contour along z, shut by a
// triangulation of the end curve itself, so that each end contour stands for the slab
// it measures. Every edge is shared by two facets, which face outward. Empty when an
// end curve crosses itself or encloses no area.
std::optional<TriMesh<float>> closedSolid(const QuadMesh<float>& mesh, const CurveStack<float>& contours)
{
    const int height = mesh.getHeight();
    const int width = mesh.getWidth();
    const std::vector<Facet> beginCap = earClipping(plane(mesh[0]));
    const std::vector<Facet> endCap = earClipping(plane(mesh[height - 1]));
    if (beginCap.empty() || endCap.empty()) return std::nullopt;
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

    std::vector<Facet> facets;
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
    for (const Facet& f : beginCap) facets.push_back({f[2], f[1], f[0]});
    for (const Facet& f : endCap) facets.push_back({tail + f[0], tail + f[1], tail + f[2]});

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

    // What cannot make a surface between contours is passed over: a single contour, a
    // mesh of one curve or too few points, contours of too few distinct points.
    const bool closed = !contours->isOpen();
    const int corners = closed ? 3 : 2;
    if (contours->getHeight() < 2) return false;
    const int height = static_cast<int>(std::min<unsigned int>(properties.getQuadMeshHeight(), INT_MAX));
    const int width = static_cast<int>(std::min<unsigned int>(properties.getQuadMeshWidth(), INT_MAX));
    if (height < 2 || width < corners) return false;
    for (int i = 0; i < contours->getHeight(); ++i)
        if (!hasDistinctVertices((*contours)[i], corners)) return false;

    QuadMesh<float> mesh = contours->resample(height, width);
    std::optional<TriMesh<float>> solid;
    if (closed) {
        solid = closedSolid(mesh, *contours);
        if (!solid) return false;
    } else {
        solid = mesh.toTriMesh(false);
    }
    mesh.save(base + ".qm", overwrite);

    TriMesh<float>& triangles = *solid;
    triangles.setName(model.getName());
    const std::string text = stlText(triangles);
    if (overwrite)
        writeReplacing(stlName, text);
    else
        writeExclusive(stlName, text);
    return true;
}
