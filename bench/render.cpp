// Frames of the OpenGL painters into a 512 x 512 offscreen buffer beside VTK's
// mappers on the same data: 10^4 sphere symbols and a 32^3 voxel field (glyphs of
// an 8 x 6 sphere), a 10^5-triangle mesh, and the vertex normals of a 256 x 512
// closed quadrangular mesh. Needs a display (run under xvfb-run); without one the
// benchmarks report an error and skip.

#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#ifdef SERIVO_HAVE_VTK
#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkGlyph3DMapper.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataNormals.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#endif

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>

#include "geometry/quadmesh.h"
#include "geometry/trimesh.h"
#include "geometry/vertices.h"
#include "imaging/voxelmatrix.h"
#include "render/quadmeshpaintergl.h"
#include "render/trimeshpaintergl.h"
#include "render/verticespaintergl.h"
#include "render/voxelmatrixpaintergl.h"

namespace {

// Each painter benchmark has a VTK counterpart fed from the same fixture, and a run times either
// whole frames or the computation of normals alone. The frame benchmarks first call start or
// startVtk, which marks the run as skipped when there is no display; the two normals benchmarks
// draw nothing and make no such check. On the painter side frames sets the camera and light, draws
// and waits for the GPU, while VtkScene does this for VTK, and both draw a first frame untimed.
// The voxel and mesh fixtures are built on first use and kept until the process ends.
constexpr int kSize = 512;
const double kPi = std::acos(-1.0);

// The painters' context: a pbuffer of the display, made current before each run.
struct Context {
    Display* display = nullptr;
    GLXPbuffer buffer = 0;
    GLXContext context = nullptr;

    // A failure at any step simply leaves context null, or unusable, and callers learn of it
    // through makeCurrent.
    Context()
    {
        if (!std::getenv("DISPLAY") || !(display = XOpenDisplay(nullptr))) return;
        // Name and value pairs closed by None. The colour and depth sizes are minimums, so the
        // chosen configuration may have more bits.
        const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
                                  GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 24, None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
        if (!configs || count == 0) return;
        const int bufferAttributes[] = {GLX_PBUFFER_WIDTH, kSize, GLX_PBUFFER_HEIGHT, kSize, None};
        buffer = glXCreatePbuffer(display, configs[0], bufferAttributes);
        // The context must come from the same configuration as the pbuffer, or the two could not
        // be made current together.
        context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
        XFree(configs);
    }

    // The pbuffer serves for drawing and reading. The call is repeated per benchmark because a VTK
    // window makes its own context current when it renders.
    bool makeCurrent() const { return context && glXMakeContextCurrent(display, buffer, buffer, context); }
};

const Context& context()
{
    // Never deleted, so the display connection and the context last until the process exits.
    static const Context* c = new Context;
    return *c;
}

// A lit perspective view of the cube [-1, 1]^3.
void beginFrame()
{
    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The eye is sqrt(27), about 5.2, from the origin and the cube's corners are 1.73 from it, so
    // distances from the eye lie between about 3.5 and 6.9, well inside the near and far planes at
    // 0.5 and 20.
    gluPerspective(30.0, 1.0, 0.5, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(3, -3, 3, 0, 0, 0, 0, 0, 1);
    const GLfloat position[4] = {1, -1, 2, 0};
    // OpenGL transforms the position by the modelview matrix current at this call, so it must
    // follow gluLookAt for the light to stay fixed in the scene. The last component 0 makes it a
    // directional light.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

// One frame first (the driver compiles its shaders for the state on first use),
// then the timed frames.
template <class Draw>
void frames(benchmark::State& state, Draw draw)
{
    beginFrame();
    draw();
    // Waits until the GPU is done. Without it the loop would time little more than the queueing of
    // commands, and work from this first frame could spill into the timed ones.
    glFinish();
    for (auto _ : state) {
        beginFrame();
        draw();
        glFinish();
    }
}

bool start(benchmark::State& state)
{
    if (context().makeCurrent()) return true;
    state.SkipWithError("no OpenGL context (no display)");
    return false;
}

// 10^4 random points in [-1, 1]^3.
std::vector<std::array<float, 3>> randomPoints(int n)
{
    // The fixed seed gives the painter and the VTK benchmark the same points.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<std::array<float, 3>> p(static_cast<std::size_t>(n));
    for (auto& v : p) v = {u(rng), u(rng), u(rng)};
    return p;
}

Vector<float> vec(double x, double y, double z)
{
    Vector<float> v(3);
    v[0] = static_cast<float>(x), v[1] = static_cast<float>(y), v[2] = static_cast<float>(z);
    return v;
}

const VoxelMatrix<float>& voxels()
{
    static const VoxelMatrix<float>* m = [] {
        auto* v = new VoxelMatrix<float>(32, 32, 32);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        for (int k = 0; k < 32; ++k)
            for (int i = 0; i < 32; ++i)
                for (int j = 0; j < 32; ++j) (*v)(i, j, k) = u(rng);
        return v;
    }();
    return *m;
}

// A sphere of about 10^5 triangles: a latitude-longitude grid.
const TriMesh<float>& sphereMesh()
{
    static const TriMesh<float>* mesh = [] {
        const int rings = 158, sectors = 316;  // 2 * 157 * 316 = 99224 triangles
        auto* m = new TriMesh<float>(3, rings * sectors, 0, 0);
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < sectors; ++s) {
                // The half step keeps every ring off the poles, where its vertices would coincide:
                // the first lies at kPi / 316 from the pole. The small caps beyond the first and
                // last rings stay open.
                const double t = kPi * (r + 0.5) / rings, p = 2 * kPi * s / sectors;
                m->vertex(r * sectors + s) = vec(std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t));
            }
        std::vector<unsigned int> corners;
        for (int r = 0; r + 1 < rings; ++r)
            for (int s = 0; s < sectors; ++s) {
                // The remainder closes the ring: for s = 315 the neighbour b is the ring's vertex
                // 0. c and d lie below a and b on the next ring.
                const unsigned int a = r * sectors + s, b = r * sectors + (s + 1) % sectors;
                const unsigned int c = a + sectors, d = b + sectors;
                // Both triangles share the edge from b to c and run counterclockwise seen from
                // outside, so their normals point the same way, outwards.
                corners.insert(corners.end(), {a, c, b, b, c, d});
            }
        m->setTriangles(corners.data(), corners.size() / 3);
        // Needs the triangles to be set already; polyData later hands these normals to VTK.
        m->computeNormals();
        return m;
    }();
    return *mesh;
}

// 256 closed levels of 512 vertices on a surface of revolution.
const QuadMesh<float>& quadMesh()
{
    static const QuadMesh<float>* mesh = [] {
        const int n = 256, w = 512;
        auto* m = new QuadMesh<float>(3, n, w, 0, 0, false);
        VertexStack<float>& levels = *m;
        for (int l = 0; l < n; ++l) {
            // z runs evenly from -1 to 1, while the radius swells from about 0.3 at the ends to
            // 0.9 in the middle, so the normals tilt from level to level.
            const double z = -1.0 + 2.0 * l / (n - 1), r = 0.3 + 0.6 * std::sin(kPi * (l + 0.5) / n);
            for (int j = 0; j < w; ++j) {
                const double a = 2 * kPi * j / w;
                levels[l].vertex(j) = vec(r * std::cos(a), r * std::sin(a), z);
            }
        }
        return m;
    }();
    return *mesh;
}

void BM_SphereSymbols_Painter(benchmark::State& state)
{
    // Comes before the painter is created, so that any OpenGL call it makes finds a current
    // context.
    if (!start(state)) return;
    const auto points = randomPoints(10000);
    Vertices<float> vertices(3, static_cast<int>(points.size()), 0, 0);
    for (std::size_t i = 0; i < points.size(); ++i) vertices[static_cast<int>(i)] = vec(points[i][0], points[i][1], points[i][2]);
    VerticesPainterGL<float> painter;
    // This is a copy of the painter's attributes; the changes reach the painter only through
    // setAttributes.
    ShapePainterAttributesGL a = painter.getAttributes();
    a.setVertexSymbol(SymbolSphere);
    a.setSymbolSize(0.01f);
    a.setColor(Vector<int>(3));
    painter.setAttributes(a);
    painter.setShape(vertices);
    frames(state, [&] { painter.glDraw(); });
}
BENCHMARK(BM_SphereSymbols_Painter)->Unit(benchmark::kMillisecond);

void BM_VoxelField_Painter(benchmark::State& state)
{
    if (!start(state)) return;
    VoxelMatrixPainterGL<float> painter;
    ShapePainterAttributesGL a;
    a.setVertexSymbol(SymbolSphere);
    a.setColor(Vector<int>(3));
    painter.setAttributes(a);
    painter.setVoxelMatrix(voxels());
    // The box spreads the 32 voxels of each axis over [-1, 1], 0.0625 per voxel, the spacing that
    // the VTK benchmark computes for its points.
    painter.setBoundingBox(BoundingBox<float>(vec(-1, -1, -1), vec(1, 1, 1)));
    frames(state, [&] { painter.glDraw(); });
}
BENCHMARK(BM_VoxelField_Painter)->Unit(benchmark::kMillisecond);

void BM_TriangleFrame_Painter(benchmark::State& state)
{
    if (!start(state)) return;
    TriMeshPainterGL<float> painter;
    painter.setShape(sphereMesh());
    frames(state, [&] { painter.glDraw(); });
    state.counters["triangles"] = sphereMesh().getNumTriangles();
}
BENCHMARK(BM_TriangleFrame_Painter)->Unit(benchmark::kMillisecond);

void BM_QuadMeshNormals_Painter(benchmark::State& state)
{
    const QuadMesh<float>& mesh = quadMesh();
    QuadMeshPainterGL<float> painter;
    for (auto _ : state) {
        // Only this call is timed, with no drawing, so no OpenGL context is requested. The clobber
        // afterwards makes the compiler treat the memory written as used.
        painter.setShape(mesh);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_QuadMeshNormals_Painter)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_VTK
// An offscreen window of the same size with one actor, the camera as above.
struct VtkScene {
    vtkNew<vtkRenderWindow> window;
    vtkNew<vtkRenderer> renderer;
    vtkNew<vtkActor> actor;

    explicit VtkScene(vtkMapper* mapper)
    {
        window->SetOffScreenRendering(1);
        window->SetSize(kSize, kSize);
        window->AddRenderer(renderer);
        actor->SetMapper(mapper);
        renderer->AddActor(actor);
        renderer->GetActiveCamera();
        renderer->ResetCamera(-1, 1, -1, 1, -1, 1);
        // A first frame in the constructor keeps VTK's set-up and uploads out of the timed loops,
        // as frames does for the painters.
        frame();
    }

    void frame()
    {
        window->Render();
        // The counterpart of glFinish: the frame counts as done only when the GPU has finished it.
        window->WaitForCompletion();
    }
};

// The radius of 1 makes a glyph's scale factor equal to its final radius.
vtkSmartPointer<vtkSphereSource> glyphSphere()
{
    auto sphere = vtkSmartPointer<vtkSphereSource>::New();
    sphere->SetThetaResolution(8);
    sphere->SetPhiResolution(6);
    sphere->SetRadius(1.0);
    return sphere;
}

bool startVtk(benchmark::State& state)
{
    if (std::getenv("DISPLAY")) return true;
    state.SkipWithError("no display");
    return false;
}

void BM_SphereSymbols_VTKGlyph3DMapper(benchmark::State& state)
{
    if (!startVtk(state)) return;
    const auto points = randomPoints(10000);
    vtkNew<vtkPoints> p;
    for (const auto& v : points) p->InsertNextPoint(v[0], v[1], v[2]);
    vtkNew<vtkPolyData> data;
    data->SetPoints(p);
    auto sphere = glyphSphere();
    // Replaces the unit radius by the symbol size given to the painter. Scaling is switched off
    // below, so this is the radius drawn.
    sphere->SetRadius(0.01);
    vtkNew<vtkGlyph3DMapper> mapper;
    mapper->SetInputData(data);
    mapper->SetSourceConnection(sphere->GetOutputPort());
    mapper->ScalingOff();
    VtkScene scene(mapper);
    for (auto _ : state) scene.frame();
}
BENCHMARK(BM_SphereSymbols_VTKGlyph3DMapper)->Unit(benchmark::kMillisecond);

void BM_VoxelField_VTKGlyph3DMapper(benchmark::State& state)
{
    if (!startVtk(state)) return;
    const VoxelMatrix<float>& v = voxels();
    vtkNew<vtkPoints> p;
    vtkNew<vtkFloatArray> scale;
    scale->SetName("size");
    // cell is 0.0625 and s0 about 0.028, so even a voxel of value 1 gets a radius below half a
    // cell (0.031) and neighbouring spheres do not touch.
    const double cell = 2.0 / 32, s0 = 0.45 * cell;
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j)
            for (int k = 0; k < 32; ++k) {
                // Points sit at voxel centres, from -0.96875 to 0.96875 on each axis. The size is
                // inserted in the same step, because VTK matches points and array values by index.
                p->InsertNextPoint(-1 + (i + 0.5) * cell, -1 + (j + 0.5) * cell, -1 + (k + 0.5) * cell);
                scale->InsertNextValue(static_cast<float>(s0 * v(i, j, k)));
            }
    vtkNew<vtkPolyData> data;
    data->SetPoints(p);
    data->GetPointData()->AddArray(scale);
    vtkNew<vtkGlyph3DMapper> mapper;
    mapper->SetInputData(data);
    mapper->SetSourceConnection(glyphSphere()->GetOutputPort());
    // Must be the name given to the array above; the mapper looks it up in the point data.
    mapper->SetScaleArray("size");
    mapper->SetScaleModeToScaleByMagnitude();
    mapper->ScalingOn();
    VtkScene scene(mapper);
    for (auto _ : state) scene.frame();
}
BENCHMARK(BM_VoxelField_VTKGlyph3DMapper)->Unit(benchmark::kMillisecond);

vtkSmartPointer<vtkPolyData> polyData(const TriMesh<float>& mesh)
{
    vtkNew<vtkPoints> p;
    vtkNew<vtkFloatArray> normals;
    // Has to be set before the tuples are inserted, as the array otherwise has one component per
    // tuple.
    normals->SetNumberOfComponents(3);
    for (int i = 0; i < mesh.getNumVertices(); ++i) {
        const Vector<float>& v = mesh.vertex(i);
        p->InsertNextPoint(v[0], v[1], v[2]);
        const Vector<float>& n = mesh.getNormal(static_cast<unsigned int>(i));
        normals->InsertNextTuple3(n[0], n[1], n[2]);
    }
    vtkNew<vtkCellArray> cells;
    for (unsigned int t = 0; t < mesh.getNumTriangles(); ++t) {
        const Vector<unsigned int>& c = mesh.getTriangleIndexes(t);
        const vtkIdType ids[3] = {c[0], c[1], c[2]};
        cells->InsertNextCell(3, ids);
    }
    auto data = vtkSmartPointer<vtkPolyData>::New();
    data->SetPoints(p);
    data->SetPolys(cells);
    // Passing the mesh's own normals gives VTK the same smooth shading data as the mesh holds.
    data->GetPointData()->SetNormals(normals);
    return data;
}

void BM_TriangleFrame_VTKPolyDataMapper(benchmark::State& state)
{
    if (!startVtk(state)) return;
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(polyData(sphereMesh()));
    VtkScene scene(mapper);
    for (auto _ : state) scene.frame();
}
BENCHMARK(BM_TriangleFrame_VTKPolyDataMapper)->Unit(benchmark::kMillisecond);

void BM_QuadMeshNormals_VTKPolyDataNormals(benchmark::State& state)
{
    const QuadMesh<float>& mesh = quadMesh();
    const VertexStack<float>& levels = mesh;
    const int n = mesh.getHeight(), w = mesh.getWidth();
    vtkNew<vtkPoints> p;
    for (int l = 0; l < n; ++l)
        for (int j = 0; j < w; ++j) {
            const Vector<float>& v = levels[l].vertex(j);
            p->InsertNextPoint(v[0], v[1], v[2]);
        }
    vtkNew<vtkCellArray> quads;
    for (int l = 0; l + 1 < n; ++l)
        for (int j = 0; j < w; ++j) {
            // The corners go round the quad, and the remainder closes the level: for l = 0 and j =
            // 511 they are 511, 0, 512 and 1023. There are 255 * 512 = 130560 quads.
            const vtkIdType ids[4] = {l * w + j, l * w + (j + 1) % w, (l + 1) * w + (j + 1) % w, (l + 1) * w + j};
            quads->InsertNextCell(4, ids);
        }
    vtkNew<vtkPolyData> data;
    data->SetPoints(p);
    data->SetPolys(quads);
    vtkNew<vtkPolyDataNormals> normals;
    normals->SetInputData(data);
    // With splitting off no points are duplicated at sharp edges, and with consistency off no
    // polygons are reordered, which leaves the point normals as the work to be timed.
    normals->SplittingOff();
    normals->ConsistencyOff();
    normals->ComputeCellNormalsOff();
    for (auto _ : state) {
        // The input does not change between iterations, so without marking the filter as modified
        // Update would find its output current and compute nothing.
        normals->Modified();
        normals->Update();
        benchmark::DoNotOptimize(normals->GetOutput());
    }
}
BENCHMARK(BM_QuadMeshNormals_VTKPolyDataNormals)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
