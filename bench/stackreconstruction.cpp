// The reconstruction of a 10^6-vertex contour model (100 slices of 10 contours of
// 1000 vertices, registered and calibrated) beside a plain loop that applies the same
// per-slice affine maps to the same pixels held in one contiguous int array, writing
// into one float array allocated per run; and, for the floor that the shared vertex
// storage sets (one vector object per vertex), making and releasing a storage of as
// many vertices alone.

#include <malloc.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "geometry/shape.h"
#include "geometry/vertexserver.h"
#include "geometry/vertices.h"
#include "imaging/imagesource.h"
#include "imaging/pixelcalibration.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/registration.h"
#include "stack/stack.h"
#include "stack/stackreconstruction.h"
#include "stack/stackslice.h"

namespace {

// Both sides free megabytes per run. Left to itself the heap gives freed memory back
// to the system or maps it afresh, so that a side would be timed on the page faults of
// its first touches as much as on its work: freed memory stays in the heap.
const bool keepFreedMemory = mallopt(M_MMAP_THRESHOLD, 1 << 30) == 1 && mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1;

constexpr int numSlices = 100;
constexpr int itemsPerSlice = 10;
constexpr int itemSize = 1000;
constexpr long long numVertices = static_cast<long long>(numSlices) * itemsPerSlice * itemSize;

class SizedSource : public ImageSource
{
public:
    SizedSource* clone() const override { return new SizedSource(*this); }
    int getType() const override { return 0; }
    bool isDefined() const override { return true; }
    int getSize1() const override { return 768; }
    int getSize2() const override { return 1024; }
    int getDepth() const override { return 8; }
    const Colormap* getColormap() const override { return nullptr; }
};

struct Fixture {
    Stack stack;
    Model* model;
    // The same pixels, slice by slice, as x, y pairs.
    std::vector<int> xy;
    Fixture()
    {
        std::mt19937 rng(5);
        model = new Model;
        stack.addModel(model);
        xy.reserve(2 * numVertices);
        for (int i = 0; i < numSlices; ++i) {
            auto* s = new StackSlice;
            s->setStack(&stack);
            s->setImageSource(SizedSource());
            PixelCalibration c;
            c.setPixelWidth(0.25f);
            c.setPixelHeight(0.3f);
            s->setPixelCalibration(c);
            s->setAbsolutePosition(static_cast<float>(i) * 0.7f);
            s->setRegistration(Registration(static_cast<int>(rng() % 9) - 4, static_cast<int>(rng() % 9) - 4,
                                            static_cast<float>(rng() % 360) * 0.1f));
            stack.addSlice(s);
            for (int j = 0; j < itemsPerSlice; ++j) {
                Vertices<int> vs(2, 0, itemSize, itemSize);
                Vector<int> p(2);
                for (int k = 0; k < itemSize; ++k) {
                    const double a = 2 * M_PI * k / itemSize;
                    p[0] = 100 * j + static_cast<int>(std::lround(40 * std::cos(a))) + 60;
                    p[1] = 384 + static_cast<int>(std::lround(300 * std::sin(a)));
                    vs.append(p);
                    xy.push_back(p[0]);
                    xy.push_back(p[1]);
                }
                auto* item = new ModelItem;
                item->setModel(model);
                item->setSlice(s);
                item->setVertices(vs);
                item->attach();
            }
        }
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void applyModel(benchmark::State& state)
{
    Fixture& f = fixture();
    const StackReconstruction<float> r(f.stack);
    for (auto _ : state) {
        std::unique_ptr<Shape<float>> shape(r.apply(*f.model));
        benchmark::DoNotOptimize(shape.get());
    }
    state.SetItemsProcessed(state.iterations() * numVertices);
}

void plainAffineLoop(benchmark::State& state)
{
    Fixture& f = fixture();
    // The maps of the reconstruction, read back once from two mapped pixels per slice.
    const StackReconstruction<float> r(f.stack);
    std::vector<float> rows(6 * numSlices), z(numSlices);
    {
        Model probe;
        for (int i = 0; i < numSlices; ++i) {
            ModelItem item;
            item.setModel(&probe);
            item.setSlice(f.stack.getSlice(i));
            Vertices<int> vs(2, 0, 3, 3);
            Vector<int> p(2);
            for (auto [x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
                p[0] = x;
                p[1] = y;
                vs.append(p);
            }
            item.setVertices(vs);
            Vertices<float> out;
            r.map(out, item);
            float* row = &rows[6 * static_cast<std::size_t>(i)];
            row[2] = out[0][0];
            row[5] = out[0][1];
            row[0] = out[1][0] - row[2];
            row[3] = out[1][1] - row[5];
            row[1] = out[2][0] - row[2];
            row[4] = out[2][1] - row[5];
            z[static_cast<std::size_t>(i)] = out[0][2];
        }
    }
    constexpr long long perSlice = static_cast<long long>(itemsPerSlice) * itemSize;
    for (auto _ : state) {
        std::vector<float> out(3 * numVertices);
        const int* p = f.xy.data();
        float* o = out.data();
        for (int i = 0; i < numSlices; ++i) {
            const float* m = &rows[6 * static_cast<std::size_t>(i)];
            const float zi = z[static_cast<std::size_t>(i)];
            for (long long k = 0; k < perSlice; ++k, p += 2, o += 3) {
                const float x = static_cast<float>(p[0]), y = static_cast<float>(p[1]);
                o[0] = m[0] * x + m[1] * y + m[2];
                o[1] = m[3] * x + m[4] * y + m[5];
                o[2] = zi;
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * numVertices);
}

void vertexStorageOnly(benchmark::State& state)
{
    for (auto _ : state) {
        auto server = std::make_unique<VertexServer<float>>(3, static_cast<int>(numVertices),
                                                            static_cast<int>(numVertices), 1);
        benchmark::DoNotOptimize(server.get());
    }
    state.SetItemsProcessed(state.iterations() * numVertices);
}

} // namespace

// Each side runs untimed first for a while, so that both are timed on memory the heap
// already holds rather than on the first touches of fresh pages.
constexpr double warmUp = 1.0;

BENCHMARK(applyModel)->MinWarmUpTime(warmUp)->Unit(benchmark::kMillisecond);
BENCHMARK(plainAffineLoop)->MinWarmUpTime(warmUp)->Unit(benchmark::kMillisecond);
BENCHMARK(vertexStorageOnly)->MinWarmUpTime(warmUp)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
