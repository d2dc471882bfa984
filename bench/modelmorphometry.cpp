// The measurement of a closed model of 200 contours of 500 points on successive
// slices (reconstruction, principal axes, tiling of the closed stack and slab volume),
// reported on its own: no public library measures such a model.

#include <cmath>
#include <random>

#include <benchmark/benchmark.h>

#include "geometry/vertices.h"
#include "imaging/imagesource.h"
#include "imaging/pixelcalibration.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelmorphometry.h"
#include "stack/modelproperties.h"
#include "stack/registration.h"
#include "stack/stack.h"
#include "stack/stackslice.h"

namespace {

// Each contour carries 500 vertices, so one pass of the measurement works through 200 * 500 =
// 100000 of them.
constexpr int numContours = 200;
constexpr int contourSize = 500;

// Gives a slice an image size without any pixels. The contours must stay inside this 1024 x 1024
// frame: the largest radius is 400 * 1.05 = 420, so coordinates around the centre 512 run from 92
// to 932 at most.
class SizedSource : public ImageSource
{
public:
    SizedSource* clone() const override { return new SizedSource(*this); }
    int getType() const override { return 0; }
    bool isDefined() const override { return true; }
    int getSize1() const override { return 1024; }
    int getSize2() const override { return 1024; }
    int getDepth() const override { return 8; }
    const Colormap* getColormap() const override { return nullptr; }
};

// Wobbling ellipses whose radii and phase drift from slice to slice.
struct Fixture {
    Stack stack;
    Model* model;
    Fixture()
    {
        // The fixed seed makes the registration shifts, and with them the reported area and
        // volume, the same on every run of one build.
        std::mt19937 rng(11);
        model = new Model;
        stack.addModel(model);
        for (int i = 0; i < numContours; ++i) {
            auto* s = new StackSlice;
            s->setStack(&stack);
            s->setImageSource(SizedSource());
            PixelCalibration c;
            c.setPixelWidth(0.2f);
            c.setPixelHeight(0.2f);
            s->setPixelCalibration(c);
            s->setAbsolutePosition(static_cast<float>(i) * 0.5f);
            // Shifts of -2 to 2. The remainder is cast to int before 2 is taken off, because an
            // unsigned 0 - 2 would wrap to a huge value.
            s->setRegistration(Registration(static_cast<int>(rng() % 5) - 2, static_cast<int>(rng() % 5) - 2, 0.0f));
            stack.addSlice(s);
            Vertices<int> vs(2, 0, contourSize, contourSize);
            Vector<int> p(2);
            const double rx = 300 + 100 * std::sin(i * 0.05), ry = 200 + 80 * std::cos(i * 0.03);
            for (int k = 0; k < contourSize; ++k) {
                // The last vertex stops one step of 2 * pi / 500 short of the first, so no vertex
                // is repeated to close the contour. The term in i turns the starting point a
                // little from slice to slice.
                const double a = 2 * M_PI * k / contourSize + i * 0.01;
                const double wobble = 1 + 0.05 * std::sin(7 * a + i * 0.2);
                // Rounds to the nearest pixel. For i = 0 and k = 0 the angle is 0 and the wobble
                // 1, which gives the vertex (512 + 300, 512) = (812, 512).
                p[0] = 512 + static_cast<int>(std::lround(rx * wobble * std::cos(a)));
                p[1] = 512 + static_cast<int>(std::lround(ry * wobble * std::sin(a)));
                vs.append(p);
            }
            auto* item = new ModelItem;
            item->setModel(model);
            item->setSlice(s);
            item->setVertices(vs);
            item->attach();
        }
    }
};

void morphometryRun(benchmark::State& state)
{
    // Built on the first call and kept, since the library may call this function several times
    // while it settles the number of iterations.
    static Fixture f;
    ModelMorphometry m;
    m.setModel(*f.model);
    for (auto _ : state) {
        m.run();
        benchmark::DoNotOptimize(m.getArea());
    }
    state.counters["area"] = m.getArea();
    state.counters["volume"] = m.getVolume();
    state.SetItemsProcessed(state.iterations() * numContours * contourSize);
}

} // namespace

BENCHMARK(morphometryRun)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
