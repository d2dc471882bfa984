#ifndef TESTS_STACK_STLCHECK_H
#define TESTS_STACK_STLCHECK_H

#include <array>
#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Reads an ASCII STL solid and measures it without the library: its facets, how
// often each edge is used (points are told apart by their text), and the volume the
// facets enclose by the divergence theorem, positive for outward facets.
namespace stlcheck {

struct Solid {
    std::string name;
    std::size_t facets = 0;
    // Edges used by one facet, by more than two, and directed edges used twice
    // (two neighbours running an edge the same way: facets turned differently).
    std::size_t boundaryEdges = 0;
    std::size_t overusedEdges = 0;
    std::size_t sameWayEdges = 0;
    // Facets whose written normal points against their vertex order.
    std::size_t normalsAgainst = 0;
    double signedVolume = 0;
    // The facets' corners in their written order.
    std::vector<std::array<std::array<double, 3>, 3>> triangles;
    bool parsed = false;
};

inline Solid read(const std::string& path)
{
    Solid solid;
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line) || line.rfind("solid ", 0) != 0) return solid;
    solid.name = line.substr(6);
    std::map<std::string, int> ids;
    std::map<std::pair<int, int>, int> directed;
    std::map<std::pair<int, int>, int> undirected;
    for (;;) {
        if (!std::getline(in, line)) return solid;
        if (line == "endsolid " + solid.name) break;
        std::istringstream head(line);
        std::string facet, normal;
        std::array<double, 3> n{};
        head >> facet >> normal >> n[0] >> n[1] >> n[2];
        if (facet != "facet" || normal != "normal" || !head) return solid;
        if (!std::getline(in, line) || line != "    outer loop") return solid;
        std::array<int, 3> id{};
        std::array<std::array<double, 3>, 3> p{};
        for (int k = 0; k < 3; ++k) {
            if (!std::getline(in, line) || line.rfind("      vertex ", 0) != 0) return solid;
            const std::string key = line.substr(13);
            id[k] = ids.emplace(key, static_cast<int>(ids.size())).first->second;
            std::istringstream v(key);
            v >> p[k][0] >> p[k][1] >> p[k][2];
            if (!v) return solid;
        }
        if (!std::getline(in, line) || line != "    endloop") return solid;
        if (!std::getline(in, line) || line != "  endfacet") return solid;
        ++solid.facets;
        solid.triangles.push_back(p);
        for (int k = 0; k < 3; ++k) {
            const int a = id[k], b = id[(k + 1) % 3];
            ++directed[{a, b}];
            ++undirected[{a < b ? a : b, a < b ? b : a}];
        }
        const std::array<double, 3> u{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const std::array<double, 3> w{p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const std::array<double, 3> c{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        if (c[0] * n[0] + c[1] * n[1] + c[2] * n[2] <= 0) ++solid.normalsAgainst;
        // p0 . (p1 x p2) / 6: the tetrahedron from the origin.
        solid.signedVolume += (p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) -
                               p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                               p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0])) /
                              6;
    }
    for (const auto& [edge, uses] : undirected) {
        if (uses == 1) ++solid.boundaryEdges;
        if (uses > 2) ++solid.overusedEdges;
    }
    for (const auto& [edge, uses] : directed)
        if (uses > 1) ++solid.sameWayEdges;
    solid.parsed = true;
    return solid;
}

} // namespace stlcheck

#endif
