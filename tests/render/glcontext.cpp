/*
 * Gives the render tests one offscreen GLX context and turns OpenGL feedback output into vertices
 * that can be compared. context() creates the context on first use, reset() sets the known state,
 * and capture() and captureColored() run the draw callback through feedback() and split the
 * returned values with parse(). Positions pass through toObject(), which inverts the projection of
 * the last reset(), so extent_ has to match the projection in force. screenshot() renders pixels
 * under a perspective of its own and goes back to the known state through reset().
 */
#include "glcontext.h"

#include <cmath>
#include <cstdlib>
#include <memory>

// Qt before the X headers, whose macros clash with its names.
#ifdef SERIVO_HAVE_QTGUI
#include <QtCore/QDir>
#include <QtGui/QImage>
#endif

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>

namespace glcontext {

namespace {

// Half width of the cube set by the last reset(); toObject() scales by it and screenshot()
// restores it.
float extent_ = 8.0f;

struct Context {
    Display* display = nullptr;
    GLXPbuffer buffer = 0;
    GLXContext context = nullptr;

    // Each early return leaves context null, which is what available() reports as no context.
    Context()
    {
        if (!std::getenv("DISPLAY")) return;
        display = XOpenDisplay(nullptr);
        if (!display) return;
        // No alpha: a buffer of the screen's depth.
        const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
                                  GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 24, None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
        if (!configs || count == 0) {
            if (configs) XFree(configs);
            return;
        }
        const int bufferAttributes[] = {GLX_PBUFFER_WIDTH, size, GLX_PBUFFER_HEIGHT, size, None};
        buffer = glXCreatePbuffer(display, configs[0], bufferAttributes);
        context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
        XFree(configs);
        if (!buffer || !context || !glXMakeContextCurrent(display, buffer, buffer, context)) {
            // A context that cannot be made current counts as none, so it is destroyed and nulled
            // for available().
            if (context) glXDestroyContext(display, context);
            context = nullptr;
        }
    }

};

// Kept to the end of the process: closing the display would unload the driver
// before the leak check could name the driver's own allocations.
Context& context()
{
    static Context* c = new Context;
    return *c;
}

// Undoes viewport and projection, but not the model-view matrix: a rotation set by the caller
// stays in the result. With e = 8, window x = 384 gives (384 / 256 - 1) * 8 = 4. Depth is negated
// because glOrtho maps larger z to smaller depth: 0.25 gives -(0.5 - 1) * 8 = 4.
std::array<float, 3> toObject(const GLfloat* w)
{
    const float e = extent_;
    return {(w[0] / (size / 2.0f) - 1.0f) * e, (w[1] / (size / 2.0f) - 1.0f) * e, -(2.0f * w[2] - 1.0f) * e};
}

// Walks the records of a feedback buffer, calling read with the token, the first value and the
// vertex count. A polygon stores its count after the token: with 7 values per vertex, a triangle
// at index 0 has its data at 2 to 22, and the next token is at 23. A negative used, as after an
// overflow, reads nothing.
template <class Read>
void parse(const std::vector<GLfloat>& buffer, int used, int perVertex, Read read)
{
    int i = 0;
    while (i < used) {
        const int token = static_cast<int>(buffer[static_cast<std::size_t>(i++)]);
        int count = 0;
        switch (token) {
        case GL_POINT_TOKEN:
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN: count = 1; break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN: count = 2; break;
        case GL_POLYGON_TOKEN: count = static_cast<int>(buffer[static_cast<std::size_t>(i++)]); break;
        // A pass-through record holds one value and no vertices, so it is stepped over.
        case GL_PASS_THROUGH_TOKEN: ++i; continue;
        default: ADD_FAILURE() << "unknown feedback token " << token; return;
        }
        read(token, &buffer[static_cast<std::size_t>(i)], count);
        i += count * perVertex;
    }
}

std::vector<GLfloat> feedback(GLenum type, const std::function<void()>& draw, int& used)
{
    std::vector<GLfloat> buffer(1 << 22);
    // The buffer has to be named before feedback mode is entered, and it must outlive the drawing.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), type, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative number if they did
    // not fit.
    used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return buffer;
}

} // namespace

bool available()
{
    return context().context != nullptr;
}

void reset(float extent)
{
    extent_ = extent;
    // Drains errors left by earlier calls, so that the check in feedback() sees those raised since
    // this reset.
    while (glGetError() != GL_NO_ERROR) {
    }
    glViewport(0, 0, size, size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-extent, extent, -extent, extent, -extent, extent);
    // Model-view stays the current matrix, so a test's glRotatef after reset() turns the model.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glCullFace(GL_BACK);
    glPointSize(1);
    glLineWidth(1);
    glColor4f(1, 1, 1, 1);
    const GLfloat black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
}

std::vector<Primitive> capture(const std::function<void()>& draw)
{
    int used = 0;
    const std::vector<GLfloat> buffer = feedback(GL_3D, draw, used);
    std::vector<Primitive> out;
    parse(buffer, used, 3, [&](int token, const GLfloat* data, int count) {
        Primitive p{token, {}};
        for (int k = 0; k < count; ++k) p.vertices.push_back(toObject(data + 3 * k));
        out.push_back(p);
    });
    return out;
}

std::vector<std::vector<ColoredVertex>> captureColored(const std::function<void()>& draw)
{
    int used = 0;
    const std::vector<GLfloat> buffer = feedback(GL_3D_COLOR, draw, used);
    std::vector<std::vector<ColoredVertex>> out;
    // Seven floats per vertex: x, y, z, then red, green, blue, alpha.
    parse(buffer, used, 7, [&](int, const GLfloat* data, int count) {
        std::vector<ColoredVertex> p;
        for (int k = 0; k < count; ++k) {
            const GLfloat* v = data + 7 * k;
            p.push_back({toObject(v), {v[3], v[4], v[5], v[6]}});
        }
        out.push_back(p);
    });
    return out;
}

int screenshot(const std::string& name, const std::function<void()>& draw, const std::array<float, 3>& centre,
               float extent)
{
    glViewport(0, 0, size, size);
    glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40.0, 1.0, 0.1 * extent, 10.0 * extent);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The eye stands about 2.95 * extent from the centre, and the box's corners are about 1.73 *
    // extent from it, so the box fits between the near plane at 0.1 and the far plane at 10 times
    // extent.
    const float d = 3.0f * extent;
    gluLookAt(centre[0] + 0.6f * d, centre[1] - 0.5f * d, centre[2] + 0.6f * d, centre[0], centre[1], centre[2], 0, 0,
              1);
    const GLfloat position[4] = {1, -1, 2, 0};
    // The position is transformed by the model-view matrix of this moment, so it is set after
    // gluLookAt to stay fixed relative to the scene. The zero w makes the light directional.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    draw();
    glFinish();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * size * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_NORMALIZE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    int changed = 0;
    // Background is the lower left pixel as read back, which avoids rounding the clear colour by
    // hand; the drawing has to leave that corner free.
    const unsigned char background[3] = {pixels[0], pixels[1], pixels[2]};
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        if (pixels[i] != background[0] || pixels[i + 1] != background[1] || pixels[i + 2] != background[2]) ++changed;
#ifdef SERIVO_HAVE_QTGUI
    QImage image(pixels.data(), size, size, size * 4, QImage::Format_RGBA8888);
    QDir().mkpath(SERIVO_SCREENSHOT_DIR);
    // glReadPixels returns the bottom row first and QImage expects the top row first, hence the
    // mirroring.
    EXPECT_TRUE(image.mirrored().save(QString::fromStdString(std::string(SERIVO_SCREENSHOT_DIR) + "/" + name + ".png")));
#endif
    // Uses the stored extent_, not the parameter, so that later captures keep the frame they had.
    reset(extent_);
    return changed;
}

} // namespace glcontext
