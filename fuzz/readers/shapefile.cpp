#include <algorithm>
#include <cstdio>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "foundation/exception.h"
#include "fuzz/fuzzreader.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shape.h"

namespace {

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

template <class T>
std::string textOf(const Shape<T>& shape)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    shape.write(out);
    return out.str();
}

// What every shape the factory returns must satisfy: each vertex it counts has
// the shape's dimension, and its text, read back, is the same text.
template <class T>
void checkShapeFile(const std::string& path)
{
    std::unique_ptr<Shape<T>> shape(Shape<T>::loadFile(path));
    if (!shape) throw std::logic_error("the factory returned no shape");
    const int space = shape->getSpace();
    const int n = shape->getNumVertices();
    if (n < 0 || space < 0) throw std::logic_error("negative size or dimension");
    int walked = 0;
    for (ConstVertexIterator<T> it(*shape); it.current(); it++, ++walked)
        if (it.current()->getSize() != space) throw std::logic_error("vertex of another dimension");
    if (walked != n) throw std::logic_error("the walk differs from the vertex count");
    // Read back through the factory: a mesh's clone is only its point list.
    std::string text = textOf(*shape);
    const std::string copy = path + ".again";
    writeText(copy, text);
    std::unique_ptr<Shape<T>> again;
    try {
        again.reset(Shape<T>::loadFile(copy));
    } catch (const Exception&) {
        std::remove(copy.c_str());
        throw std::logic_error("the written text is refused");
    }
    std::remove(copy.c_str());
    if (again->getShapeType() != shape->getShapeType()) throw std::logic_error("type code changed on reading back");
    std::string second = textOf(*again);
    if (shape->getShapeType() == 8) {
        // A mesh's normals are normalised as they are read, so their last printed digit
        // may move; the rest of the text, the flag line and the line count must not.
        auto lines = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n'); };
        if (lines(second) != lines(text)) throw std::logic_error("text differs once read back");
        const std::size_t a = text.rfind("\n# "), b = second.rfind("\n# ");
        const std::size_t ea = text.find('\n', a + 1), eb = second.find('\n', b + 1);
        if (a == std::string::npos || ea == std::string::npos) throw std::logic_error("no normal flag written");
        text.erase(ea);
        if (b == std::string::npos || eb == std::string::npos) throw std::logic_error("text differs once read back");
        second.erase(eb);
    }
    if (second != text) throw std::logic_error("text differs once read back");
}

void saveText(const std::string& folder, const std::string& name, const std::string& text)
{
    const std::string scratch = folder + "/" + name + ".in";
    writeText(scratch, text);
    // The seed itself is what the system's writer makes of the shape.
    std::unique_ptr<Shape<double>> shape(Shape<double>::loadFile(scratch));
    std::remove(scratch.c_str());
    shape->save(folder + "/" + name, true);
}

}  // namespace

// The outcome is that of the double instance; the others may refuse what it
// reads (an int shape refuses "1.5") but must not fail otherwise.
void readShapeFile(const std::string& path)
{
    for (auto check : {checkShapeFile<int>, checkShapeFile<float>}) {
        try {
            check(path);
        } catch (const Exception&) {
        }
    }
    checkShapeFile<double>(path);
}

void writeShapeFileSeeds(const std::string& folder)
{
    saveText(folder, "writer-points-2d", "# 6\n# 2\n# 3\n0 0\n1.5 2\n-3 4e-3\n");
    saveText(folder, "writer-points-3d", "# 6\n# 3\n# 2\n1 2 3\n4 5 6\n");
    saveText(folder, "writer-points-empty", "# 6\n# 3\n# 0\n");
    saveText(folder, "writer-stack-2d", "# 7\n# 2\n# 2\n\n\n# 2\n0 0\n1.5 2\n\n\n# 1\n3 4\n");
    saveText(folder, "writer-stack-empty-level", "# 7\n# 3\n# 2\n\n\n# 0\n\n\n# 1\n1 2 3\n");
    saveText(folder, "writer-stack-no-levels", "# 7\n# 3\n# 0\n");
    saveText(folder, "writer-curve-closed", "# 0\n# 2\n# 3\n0 0\n1 0\n0 1\n");
    saveText(folder, "writer-curve-open", "# 1\n# 2\n# 2\n0 0\n1 0\n");
    saveText(folder, "writer-curvestack-open", "# 3\n# 3\n# 1\n\n\n# 2\n0 0 0\n1 0 0\n");
    saveText(folder, "writer-quadmesh-closed", "# 4\n# 3\n# 2\n\n\n# 3\n0 0 0\n1 0 0\n0 1 0\n\n\n# 3\n0 0 1\n1 0 1\n0 1 1\n");
    saveText(folder, "writer-quadmesh-open", "# 5\n# 2\n# 2\n\n\n# 2\n0 0\n1.5 0\n\n\n# 2\n0 1\n1.5 1\n");
    saveText(folder, "writer-trimesh", "# 8\n# 3\n# 3\n0 0 0 \n1 0 0 \n0 1 0 \n# 1\n0 1 2\n# 1\n0 0 1 \n0 0 1 \n0 0 1 \n");
    saveText(folder, "writer-trimesh-no-normals", "# 8\n# 3\n# 4\n0 0 0 \n1 0 0 \n0 1 0 \n2 2 2 \n# 1\n0 1 2\n# 0\n");

    // Bodies of many levels: one vertex each, and empty ones written as tightly as
    // the reader takes them.
    std::string levels = "# 7\n# 1\n# 300\n", curves = "# 3\n# 2\n# 300\n", mesh = "# 4\n# 2\n# 300\n";
    for (int k = 0; k < 300; ++k) {
        levels += "\n\n# 1\n" + std::to_string(k) + "\n";
        curves += "\n\n# 1\n" + std::to_string(k) + " 1\n";
        mesh += "\n\n# 2\n0 " + std::to_string(k) + "\n1 " + std::to_string(k) + "\n";
    }
    saveText(folder, "writer-stack-many-levels", levels);
    saveText(folder, "writer-curvestack-many-levels", curves);
    saveText(folder, "writer-quadmesh-many-levels", mesh);
    std::string empty = "# 5\n# 3\n# 2000\n";
    for (int k = 0; k < 2000; ++k) empty += "#0";
    writeText(folder + "/hostile-empty-levels.qm", empty);

    // Refused files: absurd and negative counts, a truncated vertex, a foreign code.
    writeText(folder + "/hostile-count.vx", "# 6\n# 3\n# 2000000000\n1 2 3\n");
    writeText(folder + "/hostile-negative.vs", "# 7\n# 2\n# 1\n\n\n# -5\n1 2\n");
    writeText(folder + "/hostile-levels.vs", "# 7\n# 2\n# 99999999\n");
    writeText(folder + "/hostile-truncated.vx", "# 6\n# 3\n# 2\n1 2 3\n4 5\n");
    writeText(folder + "/hostile-code.vx", "# 9\n# 3\n# 1\n1 2 3\n");
    writeText(folder + "/hostile-space.vx", "# 6\n# -1\n# 1\n1\n");
    writeText(folder + "/hostile-ragged.qm", "# 4\n# 2\n# 2\n\n\n# 2\n0 0\n1 1\n\n\n# 1\n5 5\n");
    writeText(folder + "/hostile-vertex-number.tm", "# 8\n# 3\n# 3\n0 0 0\n1 0 0\n0 1 0\n# 1\n0 1 3\n# 0\n");
    writeText(folder + "/hostile-triangles.tm", "# 8\n# 3\n# 3\n0 0 0\n1 0 0\n0 1 0\n# 2000000000\n0 1 2\n# 0\n");
    writeText(folder + "/hostile-dimension.vx", "# 6\n# 2000000000\n# 0\n");
    writeText(folder + "/hostile-line.cv", "# 0\n# 1\n# 3\n0\n1\n2\n");
    writeText(folder + "/hostile-flat-mesh.tm", "# 8\n# 2\n# 3\n0 0\n1 0\n0 1\n# 1\n0 1 2\n# 0\n");
}
