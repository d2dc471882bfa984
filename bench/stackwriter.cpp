// Saving a stack of 10^3 slices and one model of 10^3 items of 10^3 vertices each
// with the stack file writer, beside a plain fprintf loop that writes the same
// statements (slice names, image names and sizes, item headers and vertex pairs);
// reading the saved file back with the reader (every slice's image header read
// too), beside a line loop that converts the same pairs with std::from_chars.
// Both write to a file in memory (/dev/shm) when the machine has it, so that the
// writer's sync before its rename costs what the page cache costs.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "geometry/vertices.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stack.h"
#include "stack/stackslice.h"
#include "stack/stackreader.h"
#include "stack/stackwriter.h"

namespace fs = std::filesystem;

namespace {

constexpr int numSlices = 1000;
constexpr int numItems = 1000;
constexpr int numVertices = 1000;

// A fresh directory for the files of the run, removed at exit.
class Directory
{
public:
    Directory()
    {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "serivo-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Directory()
    {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

struct Fixture {
    Directory dir;
    Stack stack;

    Fixture()
    {
        Image image(64, 48, 8);
        image.clear();
        const std::string tif = dir.file("slice.tif");
        ImageWriter().write(image, tif, true);
        ImageSourceFile source;
        source.setFilename(tif);
        for (int i = 0; i < numSlices; ++i) {
            auto* s = new StackSlice;
            s->setName("slice" + std::to_string(i));
            s->setImageSource(source);
            s->setPixelCalibration(stack.getDefaultPixelCalibration());
            s->setStack(&stack);
            stack.addSlice(s);
        }
        auto* model = new Model;
        model->setName("model");
        for (int k = 0; k < numItems; ++k) {
            auto* item = new ModelItem;
            item->setModel(model);
            item->setSlice(stack.getSlice(k % numSlices));
            Vertices<int> list(2, 0, numVertices, 0);
            Vector<int> v(2u);
            for (int j = 0; j < numVertices; ++j) {
                v[0] = (j * 37 + k) % 4096;
                v[1] = (j * 91 + 3 * k) % 4096;
                list.append(v);
            }
            item->setVertices(list);
            item->attachToModel();
        }
        stack.addModel(model);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void writeStack(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string file = f.dir.file("writer.sdf");
    StackWriter writer;
    for (auto _ : state)
        if (!writer.write(f.stack, file)) state.SkipWithError("write failed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file)));
}

// The same slice and item statements written with fprintf, straight from the stack.
void writeFprintf(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string file = f.dir.file("fprintf.sdf");
    for (auto _ : state) {
        std::FILE* out = std::fopen(file.c_str(), "w");
        if (!out) {
            state.SkipWithError("fopen failed");
            break;
        }
        for (int i = 0; i < f.stack.getNumSlices(); ++i) {
            const StackSlice& s = *f.stack.getSlice(i);
            const ImageSource& source = s.getImageSource();
            std::fprintf(out, "\nSLICE \"%s\" \"%s\";\nSliceSize1 %d;\nSliceSize2 %d;\n", s.getName().c_str(),
                         "slice.tif", source.getSize1(), source.getSize2());
        }
        const Model& model = *f.stack.getModel(0);
        for (int k = 0; k < model.getNumItems(); ++k) {
            const ModelItem& item = *model.getItem(k);
            std::fprintf(out, "\nMODELITEM \"%s\" \"%s\";\nMODELITEMDATA\n", model.getName().c_str(),
                         item.getSlice()->getName().c_str());
            const Vertices<int>& list = item.getVertices();
            const int n = list.getNumVertices();
            for (int j = 0; j < n; ++j) {
                const Vector<int>& v = list.vertex(j);
                std::fprintf(out, " %d,%d", v[0], v[1]);
                if ((j + 1) % 7 == 0 && j + 1 < n) std::fputc('\n', out);
            }
            std::fputs(";\n", out);
        }
        if (std::fclose(out) != 0) state.SkipWithError("fclose failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file)));
}

// The writer's file, written once.
const std::string& savedFile()
{
    static const std::string file = [] {
        Fixture& f = fixture();
        const std::string name = f.dir.file("saved.sdf");
        StackWriter().write(f.stack, name);
        return name;
    }();
    return file;
}

void readBack(benchmark::State& state)
{
    const std::string& file = savedFile();
    for (auto _ : state) {
        Stack stack;
        StackReader reader;
        if (!reader.read(stack, file) || !reader.getLog().empty() || stack.getNumSlices() != numSlices)
            state.SkipWithError("stack file not read back");
        benchmark::DoNotOptimize(stack.getNumModels());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numItems) * numVertices);
}

// The same file line by line: every " x,y" pair of the vertex lines into a vector.
void readBackFromChars(benchmark::State& state)
{
    const std::string& file = savedFile();
    for (auto _ : state) {
        std::ifstream in(file);
        std::string line;
        std::vector<int> coordinates;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] != ' ') continue;
            const char* p = line.data();
            const char* end = p + line.size();
            while (p < end) {
                while (p < end && *p == ' ') ++p;
                int x = 0;
                int y = 0;
                auto r = std::from_chars(p, end, x);
                if (r.ptr < end && *r.ptr == ',') r = std::from_chars(r.ptr + 1, end, y);
                coordinates.push_back(x);
                coordinates.push_back(y);
                p = r.ptr;
                while (p < end && *p != ' ') ++p;
            }
        }
        if (coordinates.size() != 2u * numItems * numVertices) state.SkipWithError("pairs not read");
        benchmark::DoNotOptimize(coordinates.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numItems) * numVertices);
}

}  // namespace

BENCHMARK(readBack)->Unit(benchmark::kMillisecond);
BENCHMARK(readBackFromChars)->Unit(benchmark::kMillisecond);
BENCHMARK(writeStack)->Unit(benchmark::kMillisecond);
BENCHMARK(writeFprintf)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
