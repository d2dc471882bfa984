/*
 * Draws an image with OpenGL at a given zoom, origin and pair of grey levels, and converts between
 * canvas and image positions. The image comes from a proxy made on first use, whose signals refit
 * the view and request a redraw. A paint clears the canvas, draws the image as textured quads
 * through a small shader and then runs the extra painters on top. Textures are cached per image
 * until the proxy's version changes or the context goes away. The origin counts pixels of the
 * original image, and changes of zoom or size pass through rectifyViewOrigin to keep the view
 * inside it.
 */
#include "gui/views/svximagewidgetcanvas.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <GL/gl.h>
#include <GL/glu.h>

#include <QtCore/QMutexLocker>
#include <QtGui/QPainter>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>
#include <QtOpenGL/QOpenGLPaintDevice>
#include <QtOpenGL/QOpenGLShaderProgram>

#include "gui/framework/svximageproxy.h"
#include "gui/framework/svxpreferences.h"
#include "gui/views/svximagewidgetcanvasextrapainter.h"
#include "imaging/colormap.h"
#include "imaging/image.h"
#include "linalg/vorlaarithmetic.h"

const float SVXImageWidgetCanvas::maximumZoomFactor = 64.0f;
const float SVXImageWidgetCanvas::minimumZoomFactor = 0.05f;

namespace {

// The aspect ratio a (pixel height over width) of a calibration; a value that is not a
// finite positive number draws square pixels.
float aspectRatio(const SVXImageProxy& proxy)
{
    const float a = proxy.getPixelCalibration().getAspectRatio();
    return std::isfinite(a) && a > 0.0f ? a : 1.0f;
}

// Levels per fragment; grey says that the samples are in the red component.
const char* const levelsShader = R"(
uniform sampler2D image;
uniform float scale;
uniform float bias;
uniform float grey;
void main()
{
    vec4 texel = texture2D(image, gl_TexCoord[0].st);
    vec3 colour = mix(texel.rgb, texel.rrr, grey);
    gl_FragColor = vec4(clamp(colour * scale + bias, 0.0, 1.0), texel.a);
}
)";

// What a texture of the image is made from: grey samples in the red component where
// the context has such textures, luminance otherwise.
struct TexturePixels {
    GLenum format = GL_LUMINANCE;
    GLint internal = GL_LUMINANCE8;
    GLenum type = GL_UNSIGNED_BYTE;
    // Points into the image or into rgb below. Moving the struct keeps it valid, since a moved
    // vector keeps its buffer; a copy would still point into the source's buffer.
    const unsigned char* data = nullptr;
    // The colours of an indexed image.
    std::vector<unsigned char> rgb;
};

TexturePixels texturePixels(const Image& img, bool red)
{
    TexturePixels pixels;
    pixels.data = img.getData();
    if (red) {
        pixels.format = GL_RED;
        pixels.internal = GL_R8;
    }
    const Colormap* map = img.getColormap();
    // An identity map is left out, so such an image is drawn from its samples and follows the
    // levels.
    if (img.isIndexed() && map && !map->isIdentity()) {
        // Index maps have a power-of-two size, padded with black; an index wraps
        // around the padded table.
        const int n = map->getSize();
        // With 5 colours the table is padded to 8: index 9 wraps to entry 1, while 13 wraps to 5,
        // which is padding and stays black.
        int padded = 1;
        while (padded < n) padded *= 2;
        const std::size_t count = static_cast<std::size_t>(img.getWidth()) * static_cast<std::size_t>(img.getHeight());
        pixels.rgb.assign(3 * count, 0);
        for (std::size_t k = 0; k < count; ++k) {
            const int i = img.getData()[k] & (padded - 1);
            if (i >= n) continue;
            pixels.rgb[3 * k] = map->getRed()[i];
            pixels.rgb[3 * k + 1] = map->getGreen()[i];
            pixels.rgb[3 * k + 2] = map->getBlue()[i];
        }
        pixels.data = pixels.rgb.data();
        pixels.format = GL_RGB;
        pixels.internal = GL_RGB8;
    } else if (img.getDepth() == 16) {
        // The format stays red or luminance as chosen above; only the sample size changes.
        pixels.internal = red ? GL_R16 : GL_LUMINANCE16;
        pixels.type = GL_UNSIGNED_SHORT;
    } else if (img.getDepth() == 24) {
        pixels.format = GL_RGB;
        pixels.internal = GL_RGB8;
    } else if (img.getDepth() == 32) {
        pixels.format = GL_RGBA;
        pixels.internal = GL_RGBA8;
    }
    return pixels;
}

// The levels program of the context's share group: linked once for every canvas whose
// context shares with it (the views of one window), and gone with the group.
QOpenGLShaderProgram& levelsProgram(QOpenGLContext& context)
{
    // The group owns the program as a child object, and the object name is the key by which later
    // calls find it.
    QOpenGLContextGroup* group = context.shareGroup();
    const QString name = QStringLiteral("levelsProgram");
    auto* program = group->findChild<QOpenGLShaderProgram*>(name, Qt::FindDirectChildrenOnly);
    if (!program) {
        program = new QOpenGLShaderProgram(group);
        program->setObjectName(name);
        // There is only a fragment shader: fixed-function processing still transforms the vertices
        // and supplies the texture coordinates. A program that fails stays in the group, so the
        // message appears once and paintImageGL skips drawing because it is not linked.
        if (!program->addShaderFromSourceCode(QOpenGLShader::Fragment, levelsShader) || !program->link())
            std::fprintf(stderr, "*** OpenGL error: %s\n", program->log().toLocal8Bit().constData());
    }
    return *program;
}

} // namespace

// One texture and the rectangle it covers, in pixels of the image it was made from.
struct SVXImageWidgetCanvas::Tile {
    GLuint texture;
    int x, y, width, height;
};

struct SVXImageWidgetCanvas::ImageTiles {
    // Serves as a key and is compared by address only.
    const Image* image = nullptr;
    bool grey = false;
    bool coloured = false;
    std::vector<Tile> tiles;
};

struct SVXImageWidgetCanvas::ImageTextures {
    unsigned long long version = 0;
    // Those of every image of the proxy drawn so far.
    std::vector<ImageTiles> images;

    // Needs the context of the textures to be current.
    void clear()
    {
        for (const ImageTiles& image : images)
            for (const Tile& tile : image.tiles) glDeleteTextures(1, &tile.texture);
        images.clear();
    }
};

SVXImageWidgetCanvas::SVXImageWidgetCanvas(QWidget* parent)
    : QOpenGLWidget(parent), proxy_(nullptr), origin_(0, 0), zoom_(1.0f), bestFit_(true), black_(0.0f), white_(1.0f)
{
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    // Move events arrive without a pressed button as well.
    setMouseTracking(true);
}

SVXImageWidgetCanvas::~SVXImageWidgetCanvas()
{
    // Has to happen here, while the widget can still make its context current.
    releaseTextures();
    // The context outlives this part of the widget.
    if (context()) disconnect(context(), nullptr, this, nullptr);
    delete proxy_;
}

// The size is in device pixels, 450 x 300 for a 300 x 200 widget at ratio 1.5, and is set on each
// call because the widget may have been resized or moved to another screen.
QPaintDevice* SVXImageWidgetCanvas::paintDevice()
{
    if (!device_) device_ = std::make_unique<QOpenGLPaintDevice>();
    const qreal ratio = devicePixelRatioF();
    device_->setSize(size() * ratio);
    device_->setDevicePixelRatio(ratio);
    return device_.get();
}

SVXImageProxy* SVXImageWidgetCanvas::newImageProxy() const
{
    return new SVXImageProxy;
}

SVXImageProxy& SVXImageWidgetCanvas::getImageProxy()
{
    return const_cast<SVXImageProxy&>(static_cast<const SVXImageWidgetCanvas*>(this)->getImageProxy());
}

const SVXImageProxy& SVXImageWidgetCanvas::getImageProxy() const
{
    // Even a const query may be the first use and create the proxy.
    if (!proxy_) {
        proxy_ = newImageProxy();
        auto* self = const_cast<SVXImageWidgetCanvas*>(this);
        connect(proxy_, &SVXImageProxy::imageChanged, self, &SVXImageWidgetCanvas::imageProxyChange);
        // A failed image is handled like a new one: the view is fitted again and redrawn.
        connect(proxy_, &SVXImageProxy::imageFailed, self, &SVXImageWidgetCanvas::imageProxyChange);
    }
    return *proxy_;
}

bool SVXImageWidgetCanvas::hasImageSize() const
{
    const QSize size = getImageProxy().getOriginalImageSize();
    return size.width() > 0 && size.height() > 0;
}

// betaWidth and betaHeight shrink one axis so that pixels appear in their true shape; the other
// factor stays 1. An aspect ratio of 2 gives 0.5 and 1, a ratio of 0.5 gives 1 and 0.5.
float SVXImageWidgetCanvas::betaWidth() const
{
    return std::min(1.0f, 1.0f / aspectRatio(getImageProxy()));
}

float SVXImageWidgetCanvas::betaHeight() const
{
    return std::min(1.0f, aspectRatio(getImageProxy()));
}

// How many image pixels fit on the canvas, at most the whole image. A canvas 300 wide at zoom 2
// with square pixels shows 150 columns; rounding up counts a column that is only partly visible.
QSize SVXImageWidgetCanvas::computeMaxViewSize() const
{
    const QSize size = getImageProxy().getOriginalImageSize();
    if (bestFit_) return size;
    const int w = vorla::truncToInt(std::ceil(static_cast<float>(width()) / (betaWidth() * zoom_)));
    const int h = vorla::truncToInt(std::ceil(static_cast<float>(height()) / (betaHeight() * zoom_)));
    return QSize(std::min(size.width(), w), std::min(size.height(), h));
}

// The furthest origin that still fills the view: 850 for an image 1000 wide and a view of 150. It
// is not negative, since the view is never larger than the image.
QPoint SVXImageWidgetCanvas::computeMaxViewOrigin() const
{
    if (bestFit_) return QPoint(0, 0);
    const QSize size = getImageProxy().getOriginalImageSize();
    const QSize view = computeMaxViewSize();
    return QPoint(size.width() - view.width(), size.height() - view.height());
}

void SVXImageWidgetCanvas::rectifyViewOrigin()
{
    if (!getImageProxy().hasOriginalImageSize()) return;
    const QPoint most = computeMaxViewOrigin();
    origin_.setX(std::max(0, std::min(origin_.x(), most.x())));
    origin_.setY(std::max(0, std::min(origin_.y(), most.y())));
}

void SVXImageWidgetCanvas::setViewOrigin(const QPoint& origin)
{
    origin_ = origin;
    rectifyViewOrigin();
}

QRect SVXImageWidgetCanvas::currentView() const
{
    const QSize view = computeMaxViewSize();
    // The second corner belongs to a QRect built from two points, hence the -1: 150 columns from
    // 10 end at 159.
    return QRect(origin_, origin_ + QPoint(view.width() - 1, view.height() - 1));
}

QPoint SVXImageWidgetCanvas::viewCenter() const
{
    const QSize view = computeMaxViewSize();
    return origin_ + QPoint(view.width() / 2, view.height() / 2);
}

// Halves the view just as viewCenter does, so a centre read there gives the same origin back
// unless the image border intervenes.
void SVXImageWidgetCanvas::setViewCenter(const QPoint& centre)
{
    const QSize view = computeMaxViewSize();
    setViewOrigin(centre - QPoint(view.width() / 2, view.height() / 2));
}

// Keeps the top-left corner, not the centre; to zoom about the middle, read viewCenter before and
// set it again afterwards. z must be positive, as view sizes and positions are divided by it.
void SVXImageWidgetCanvas::setZoomFactor(float z)
{
    zoom_ = z;
    rectifyViewOrigin();
}

// Leaving best fit moves the fitted zoom to a regular step, whole numbers from 1 upwards and
// powers of two below, in the direction the user is zooming.
void SVXImageWidgetCanvas::setBestFitMode(bool on, bool zoomingIn)
{
    if (on == bestFit_) return;
    bestFit_ = on;
    if (on) {
        setBestFitZoomFactor();
        return;
    }
    float z = zoom_;
    // Inwards 1.3 becomes 2, 0.7 becomes 1 and 0.2 becomes 0.25.
    if (zoomingIn) {
        if (z >= 0.5f) {
            z = std::ceil(z);
        } else {
            float p = 0.5f;
            while (p / 2 > z) p /= 2;
            z = p;
        }
    } else if (z > 1.0f) {
        // Outwards 2.7 becomes 2; below, 0.3 becomes 0.25.
        z = std::floor(z);
    } else {
        float p = 1.0f;
        while (p > z) p /= 2;
        z = p;
    }
    setZoomFactor(z);
}

void SVXImageWidgetCanvas::setBestFitZoomFactor()
{
    const QSize size = getImageProxy().getOriginalImageSize();
    // 64-bit, because the products of canvas and image sizes below can exceed an int.
    const long long cw = width();
    const long long ch = height();
    // Without an image or a canvas area there is nothing to fit.
    if (size.width() <= 0 || size.height() <= 0 || cw <= 0 || ch <= 0) return;
    // The image size in true pixel shape, at least 1 so that it can serve as a divisor.
    const long long bw = std::max(1, vorla::truncToInt(static_cast<float>(size.width()) * betaWidth()));
    const long long bh = std::max(1, vorla::truncToInt(static_cast<float>(size.height()) * betaHeight()));
    // True when the width is the limit. An image of 1000 x 500 on a canvas of 300 x 400 compares
    // 400000 with 150000; the drawn height is 150 and the zoom 150 / 500 = 0.3. Rounding r makes
    // that side a whole number of canvas pixels.
    if (ch * bw > cw * bh) {
        const float r = std::floor(static_cast<float>(cw * bh) / static_cast<float>(bw) + 0.5f);
        zoom_ = r / static_cast<float>(bh);
    } else {
        const float r = std::floor(static_cast<float>(ch * bw) / static_cast<float>(bh) + 0.5f);
        zoom_ = r / static_cast<float>(bw);
    }
    rectifyViewOrigin();
}

// At zoom 2 with square pixels and origin 10, canvas x 5 gives 2.5, cut to 2, so image column 12.
// The result is not limited to the image, so positions beyond its edge come out too.
QPoint SVXImageWidgetCanvas::convertToImagePosition(const QPoint& p) const
{
    const float x = static_cast<float>(p.x()) / (zoom_ * betaWidth());
    const float y = static_cast<float>(p.y()) / (zoom_ * betaHeight());
    return QPoint(vorla::truncToInt(x) + origin_.x(), vorla::truncToInt(y) + origin_.y());
}

// Gives the top-left corner of the image pixel: in the same setting, column 12 is at canvas x 4.
QPoint SVXImageWidgetCanvas::convertToCanvasPosition(const QPoint& q) const
{
    const float x = static_cast<float>(q.x() - origin_.x()) * zoom_ * betaWidth();
    const float y = static_cast<float>(q.y() - origin_.y()) * zoom_ * betaHeight();
    return QPoint(vorla::truncToInt(x), vorla::truncToInt(y));
}

Vector<int> SVXImageWidgetCanvas::convertToVectori(const QPoint& p)
{
    Vector<int> v(2);
    v[0] = p.x();
    v[1] = p.y();
    return v;
}

void SVXImageWidgetCanvas::initPainterTransform(QPainter& painter) const
{
    painter.scale(zoom_ * betaWidth(), zoom_ * betaHeight());
    // Half a pixel more puts whole coordinates at pixel centres: at zoom 4 with square pixels and
    // origin 10, x 12 is drawn at 10, the middle of its span from 8 to 12.
    painter.translate(-origin_.x() + 0.5, -origin_.y() + 0.5);
}

// The two must differ, since paintImageGL divides by white - black. Repaints at once instead of
// waiting for the event loop.
void SVXImageWidgetCanvas::setBlackAndWhite(float black, float white)
{
    black_ = black;
    white_ = white;
    repaint();
}

// Painters are not owned: remove one before it is destroyed. One added twice paints twice, and a
// single removal takes out both entries.
void SVXImageWidgetCanvas::addExtraPainter(SVXImageWidgetCanvasExtraPainter& painter)
{
    extraPainters_.append(&painter);
}

void SVXImageWidgetCanvas::removeExtraPainter(SVXImageWidgetCanvasExtraPainter& painter)
{
    extraPainters_.removeAll(&painter);
}

// Resets the origin only; zoom, levels and proxy stay, and no redraw is requested.
void SVXImageWidgetCanvas::clear()
{
    origin_ = QPoint(0, 0);
}

void SVXImageWidgetCanvas::imageProxyChange()
{
    // The zoom comes first, because the range allowed for the origin depends on it.
    if (bestFit_) setBestFitZoomFactor();
    rectifyViewOrigin();
    updateGL();
}

// With a fixed zoom a larger canvas shows more of the image, so an origin near the right or bottom
// edge may have to move back.
void SVXImageWidgetCanvas::followSize()
{
    if (bestFit_)
        setBestFitZoomFactor();
    else
        rectifyViewOrigin();
}

void SVXImageWidgetCanvas::initializeGL()
{
    // A new context (the widget moved to another window) has none of the old textures.
    if (textures_) textures_->images.clear();
    // The names are forgotten, not deleted: in the new context the same numbers could belong to
    // other textures.
    textures_.reset();
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &SVXImageWidgetCanvas::releaseTextures,
            Qt::UniqueConnection);
}

void SVXImageWidgetCanvas::resizeGL(int width, int height)
{
    glViewport(0, 0, width, height);
    followSize();
}

void SVXImageWidgetCanvas::paintGL()
{
    beforePaintGL();
    paintImageGL();
    paintExtraPainters();
}

void SVXImageWidgetCanvas::beforePaintGL()
{
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
    const QColor& background = SVXPreferences::getImageCanvasBackgroundColor();
    glClearColor(background.redF(), background.greenF(), background.blueF(), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit per canvas pixel, with y from 0 at the top down to -height; canvas rows are
    // therefore passed negated.
    glOrtho(0, width(), -height(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void SVXImageWidgetCanvas::paintImageGL()
{
    // Held until the image is drawn and released before the extra painters run.
    QMutexLocker lock(&mutex_);
    const SVXImageProxy& proxy = getImageProxy();
    if (!isVisible() || !proxy.hasImage() || !hasImageSize()) return;
    QPainter painter(paintDevice());
    // The native painting calls bracket the raw OpenGL commands, so the painter can put its own
    // state back afterwards.
    painter.beginNativePainting();
    paintImageGL(proxy);
    painter.endNativePainting();
    painter.end();
    // glGetError hands out one recorded error per call, so it is read until none is left.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        std::fprintf(stderr, "*** OpenGL error: %s\n", reinterpret_cast<const char*>(gluErrorString(error)));
}

void SVXImageWidgetCanvas::paintImageGL(const SVXImageProxy& proxy)
{
    const QSize size = proxy.getOriginalImageSize();
    const double W = size.width();
    const double H = size.height();
    // The size at the current zoom. The proxy's image may have another size, so all that follows
    // uses its actual one.
    const QSize requested(static_cast<int>(std::floor(W * zoom_ + 0.5)), static_cast<int>(std::floor(H * zoom_ + 0.5)));
    const Image& img = proxy.getImage(requested);
    // Drawn pixels per original pixel. If 4000 columns come back as 1000, sx is 0.25 and an origin
    // of 400 skips 100 drawn columns; at zoom 0.25 with square pixels each of them is one canvas
    // pixel wide.
    const float sx = static_cast<float>(img.getWidth()) / static_cast<float>(W);
    const float sy = static_cast<float>(img.getHeight()) / static_cast<float>(H);
    const QSize view = computeMaxViewSize();

    // The painter's native mode sets matrices of its own: the canvas projection again.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width(), -height(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // The pixel-zoom mapping: drawn pixel (i, j) covers canvas pixels [i zx, (i + 1) zx)
    // by [j zy, (j + 1) zy) from the top-left corner.
    const double zx = zoom_ * betaWidth() / sx;
    const double zy = zoom_ * betaHeight() / sy;
    const int skipX = vorla::truncToInt(static_cast<float>(origin_.x()) * sx);
    const int skipY = vorla::truncToInt(static_cast<float>(origin_.y()) * sy);
    const int drawnWidth = std::min(img.getWidth(), vorla::truncToInt(static_cast<float>(view.width()) * sx));
    const int drawnHeight = std::min(img.getHeight(), vorla::truncToInt(static_cast<float>(view.height()) * sy));
    if (drawnWidth <= 0 || drawnHeight <= 0) return;

    QOpenGLShaderProgram& program = levelsProgram(*QOpenGLContext::currentContext());
    if (!program.isLinked()) return;
    const ImageTiles& textures = texturesOf(img);
    program.bind();
    program.setUniformValue("image", 0);
    // An indexed image shows its colours; the levels map black to 0 and white to full
    // intensity, as fractions of the full range of the sample type.
    const bool levels = !textures.coloured;
    // Black 0.25 and white 0.75 give scale 2 and bias -0.5: 0.25 becomes 0, 0.5 stays 0.5 and 0.75
    // becomes 1.
    program.setUniformValue("scale", levels ? 1.0f / (white_ - black_) : 1.0f);
    program.setUniformValue("bias", levels ? -black_ / (white_ - black_) : 0.0f);
    program.setUniformValue("grey", textures.grey ? 1.0f : 0.0f);
    // Unit 0 is the one the sampler was set to above.
    QOpenGLContext::currentContext()->functions()->glActiveTexture(GL_TEXTURE0);
    for (const Tile& tile : textures.tiles) {
        // The part of the tile inside the visible window, in drawn pixels; a tile wholly outside
        // leaves an empty range and is skipped.
        const int c0 = std::max(tile.x, skipX);
        const int c1 = std::min(tile.x + tile.width, skipX + drawnWidth);
        const int r0 = std::max(tile.y, skipY);
        const int r1 = std::min(tile.y + tile.height, skipY + drawnHeight);
        if (c0 >= c1 || r0 >= r1) continue;
        const auto x0 = static_cast<GLfloat>((c0 - skipX) * zx);
        const auto x1 = static_cast<GLfloat>((c1 - skipX) * zx);
        const auto y0 = static_cast<GLfloat>(-(r0 - skipY) * zy);
        const auto y1 = static_cast<GLfloat>(-(r1 - skipY) * zy);
        // Fractions of the tile: column 1280 of a tile that starts at 1024 and is 1024 wide gives
        // 0.25.
        const auto s0 = static_cast<GLfloat>(c0 - tile.x) / static_cast<GLfloat>(tile.width);
        const auto s1 = static_cast<GLfloat>(c1 - tile.x) / static_cast<GLfloat>(tile.width);
        const auto t0 = static_cast<GLfloat>(r0 - tile.y) / static_cast<GLfloat>(tile.height);
        const auto t1 = static_cast<GLfloat>(r1 - tile.y) / static_cast<GLfloat>(tile.height);
        glBindTexture(GL_TEXTURE_2D, tile.texture);
        glBegin(GL_QUADS);
        glTexCoord2f(s0, t0);
        glVertex2f(x0, y0);
        glTexCoord2f(s1, t0);
        glVertex2f(x1, y0);
        glTexCoord2f(s1, t1);
        glVertex2f(x1, y1);
        glTexCoord2f(s0, t1);
        glVertex2f(x0, y1);
        glEnd();
    }
    // Unbound again, so that the extra painters do not draw with this texture or shader.
    glBindTexture(GL_TEXTURE_2D, 0);
    program.release();
}

// Finds the image by address or uploads it. The address is enough only because the version changes
// when images are replaced. The reference holds until the next upload or clearing, either of which
// may move or remove the entries. A current context is required.
const SVXImageWidgetCanvas::ImageTiles& SVXImageWidgetCanvas::texturesOf(const Image& img)
{
    if (!textures_) textures_ = std::make_unique<ImageTextures>();
    ImageTextures& all = *textures_;
    // Images left the proxy or were handed again: their textures may show other pixels.
    const unsigned long long version = getImageProxy().getImagesVersion();
    if (version != all.version) {
        all.clear();
        all.version = version;
    }
    for (const ImageTiles& made : all.images)
        if (made.image == &img) return made;

    QOpenGLContext* context = QOpenGLContext::currentContext();
    // Red textures are part of OpenGL 3.0; older contexts offer them through the extension.
    const bool red = context->format().version() >= qMakePair(3, 0) || context->hasExtension("GL_ARB_texture_rg");
    const TexturePixels pixels = texturePixels(img, red);
    ImageTiles& made = all.images.emplace_back();
    made.image = &img;
    // Luminance already fills all three components when sampled, so only red textures need the
    // shader to spread them.
    made.grey = pixels.format == GL_RED;
    made.coloured = !pixels.rgb.empty();
    const int w = img.getWidth();
    const int h = img.getHeight();
    // At least 1, or the loops below would not advance if the limit reads as 0.
    const int side = std::max(1, textureSizeLimit());
    // Rows follow each other without padding. With the default alignment of 4, a row of 5 one-byte
    // pixels would be read as 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The row length is that of the whole image, so together with the skips set per tile each
    // upload cuts its rectangle out of the one buffer. With a limit of 2048, a width of 5000 makes
    // tiles of 2048, 2048 and 904.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
    for (int y = 0; y < h; y += side) {
        for (int x = 0; x < w; x += side) {
            Tile tile{0, x, y, std::min(side, w - x), std::min(side, h - y)};
            glGenTextures(1, &tile.texture);
            glBindTexture(GL_TEXTURE_2D, tile.texture);
            // No blending between texels, so enlarged pixels keep hard edges and tile borders do
            // not show.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, x);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, y);
            glTexImage2D(GL_TEXTURE_2D, 0, pixels.internal, tile.width, tile.height, 0, pixels.format, pixels.type,
                         pixels.data);
            made.tiles.push_back(tile);
        }
    }
    // Back to the OpenGL defaults: these settings belong to the context and would distort later
    // uploads by others.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return made;
}

// Runs on destruction of the widget or of its context, when another context may be current. It
// leaves none current, so it must not be called in the middle of a paint. The cache is only
// emptied, so a later paint uploads again.
void SVXImageWidgetCanvas::releaseTextures()
{
    if (!textures_ || !context()) return;
    makeCurrent();
    textures_->clear();
    doneCurrent();
}

int SVXImageWidgetCanvas::textureSizeLimit() const
{
    // Stays 0 if the query sets nothing.
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

// In the order they were added, so later ones cover earlier ones.
void SVXImageWidgetCanvas::paintExtraPainters()
{
    for (SVXImageWidgetCanvasExtraPainter* painter : extraPainters_) painter->paint();
}
