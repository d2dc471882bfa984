#ifndef TESTS_RENDER_GLCONTEXT_H
#define TESTS_RENDER_GLCONTEXT_H

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// One compatibility-profile context of the display for the whole run, current on a
// 512 x 512 offscreen buffer; absent without a display.
namespace glcontext {

constexpr int size = 512;

bool available();

// A primitive of the feedback buffer: its token (GL_POINT_TOKEN, GL_LINE_TOKEN,
// GL_LINE_RESET_TOKEN, GL_POLYGON_TOKEN) and its vertices mapped back to object
// coordinates of the frame that reset() sets up.
struct Primitive {
    int token;
    std::vector<std::array<float, 3>> vertices;
};

// Known state: viewport the whole buffer, projection an orthographic cube of half
// width extent, model-view identity, lighting and culling off, default point size,
// line width, colour and material, no colour material.
void reset(float extent = 8.0f);

// What draw emits, read in feedback mode under the matrices of reset.
std::vector<Primitive> capture(const std::function<void()>& draw);

// The same with the colour of every vertex (red, green, blue, alpha).
struct ColoredVertex {
    std::array<float, 3> position;
    std::array<float, 4> color;
};
std::vector<std::vector<ColoredVertex>> captureColored(const std::function<void()>& draw);

// Renders draw into the buffer with a light and a perspective view of the box
// centre +- extent, saves it as <name>.png in the screenshot folder and returns
// the number of pixels that differ from the background.
int screenshot(const std::string& name, const std::function<void()>& draw, const std::array<float, 3>& centre,
               float extent);

} // namespace glcontext

// Cases that need the context skip without one.
class RenderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!glcontext::available()) GTEST_SKIP() << "no OpenGL context (no display)";
        glcontext::reset();
    }
};

#endif
