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

// Levels per fragment; grey samples are stored in the red component.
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

} // namespace

struct SVXImageWidgetCanvas::Tile {
    GLuint texture;
    int x, y, width, height;
};

struct SVXImageWidgetCanvas::ImageTextures {
    std::unique_ptr<QOpenGLShaderProgram> program;
    unsigned long long version = 0;
    const Image* image = nullptr;
    bool coloured = false;
    bool grey = false;
    std::vector<Tile> tiles;

    void clear()
    {
        for (const Tile& tile : tiles) glDeleteTextures(1, &tile.texture);
        tiles.clear();
        image = nullptr;
        coloured = false;
        grey = false;
    }
};

SVXImageWidgetCanvas::SVXImageWidgetCanvas(QWidget* parent)
    : QOpenGLWidget(parent), proxy_(nullptr), origin_(0, 0), zoom_(1.0f), bestFit_(true), black_(0.0f), white_(1.0f)
{
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

SVXImageWidgetCanvas::~SVXImageWidgetCanvas()
{
    releaseTextures();
    // The context outlives this part of the widget.
    if (context()) disconnect(context(), nullptr, this, nullptr);
    delete proxy_;
}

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
    if (!proxy_) {
        proxy_ = newImageProxy();
        auto* self = const_cast<SVXImageWidgetCanvas*>(this);
        connect(proxy_, &SVXImageProxy::imageChanged, self, &SVXImageWidgetCanvas::imageProxyChange);
    }
    return *proxy_;
}

bool SVXImageWidgetCanvas::hasImageSize() const
{
    const QSize size = getImageProxy().getOriginalImageSize();
    return size.width() > 0 && size.height() > 0;
}

float SVXImageWidgetCanvas::betaWidth() const
{
    return std::min(1.0f, 1.0f / aspectRatio(getImageProxy()));
}

float SVXImageWidgetCanvas::betaHeight() const
{
    return std::min(1.0f, aspectRatio(getImageProxy()));
}

QSize SVXImageWidgetCanvas::computeMaxViewSize() const
{
    const QSize size = getImageProxy().getOriginalImageSize();
    if (bestFit_) return size;
    const int w = vorla::truncToInt(std::ceil(static_cast<float>(width()) / (betaWidth() * zoom_)));
    const int h = vorla::truncToInt(std::ceil(static_cast<float>(height()) / (betaHeight() * zoom_)));
    return QSize(std::min(size.width(), w), std::min(size.height(), h));
}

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
    return QRect(origin_, origin_ + QPoint(view.width() - 1, view.height() - 1));
}

QPoint SVXImageWidgetCanvas::viewCenter() const
{
    const QSize view = computeMaxViewSize();
    return origin_ + QPoint(view.width() / 2, view.height() / 2);
}

void SVXImageWidgetCanvas::setViewCenter(const QPoint& centre)
{
    const QSize view = computeMaxViewSize();
    setViewOrigin(centre - QPoint(view.width() / 2, view.height() / 2));
}

void SVXImageWidgetCanvas::setZoomFactor(float z)
{
    zoom_ = z;
    rectifyViewOrigin();
}

void SVXImageWidgetCanvas::setBestFitMode(bool on, bool zoomingIn)
{
    if (on == bestFit_) return;
    bestFit_ = on;
    if (on) {
        setBestFitZoomFactor();
        return;
    }
    float z = zoom_;
    if (zoomingIn) {
        if (z >= 0.5f) {
            z = std::ceil(z);
        } else {
            float p = 0.5f;
            while (p / 2 > z) p /= 2;
            z = p;
        }
    } else if (z > 1.0f) {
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
    const long long cw = width();
    const long long ch = height();
    // Without an image or a canvas area there is nothing to fit.
    if (size.width() <= 0 || size.height() <= 0 || cw <= 0 || ch <= 0) return;
    const long long bw = std::max(1, vorla::truncToInt(static_cast<float>(size.width()) * betaWidth()));
    const long long bh = std::max(1, vorla::truncToInt(static_cast<float>(size.height()) * betaHeight()));
    if (ch * bw > cw * bh) {
        const float r = std::floor(static_cast<float>(cw * bh) / static_cast<float>(bw) + 0.5f);
        zoom_ = r / static_cast<float>(bh);
    } else {
        const float r = std::floor(static_cast<float>(ch * bw) / static_cast<float>(bh) + 0.5f);
        zoom_ = r / static_cast<float>(bw);
    }
    rectifyViewOrigin();
}

QPoint SVXImageWidgetCanvas::convertToImagePosition(const QPoint& p) const
{
    const float x = static_cast<float>(p.x()) / (zoom_ * betaWidth());
    const float y = static_cast<float>(p.y()) / (zoom_ * betaHeight());
    return QPoint(vorla::truncToInt(x) + origin_.x(), vorla::truncToInt(y) + origin_.y());
}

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
    painter.translate(-origin_.x() + 0.5, -origin_.y() + 0.5);
}

void SVXImageWidgetCanvas::setBlackAndWhite(float black, float white)
{
    black_ = black;
    white_ = white;
    repaint();
}

void SVXImageWidgetCanvas::addExtraPainter(SVXImageWidgetCanvasExtraPainter& painter)
{
    extraPainters_.append(&painter);
}

void SVXImageWidgetCanvas::removeExtraPainter(SVXImageWidgetCanvasExtraPainter& painter)
{
    extraPainters_.removeAll(&painter);
}

void SVXImageWidgetCanvas::clear()
{
    origin_ = QPoint(0, 0);
}

void SVXImageWidgetCanvas::imageProxyChange()
{
    if (bestFit_) setBestFitZoomFactor();
    rectifyViewOrigin();
    updateGL();
}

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
    if (textures_) textures_->tiles.clear();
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
    glOrtho(0, width(), -height(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void SVXImageWidgetCanvas::paintImageGL()
{
    QMutexLocker lock(&mutex_);
    const SVXImageProxy& proxy = getImageProxy();
    if (!isVisible() || !proxy.hasImage() || !hasImageSize()) return;
    QPainter painter(paintDevice());
    painter.beginNativePainting();
    paintImageGL(proxy);
    painter.endNativePainting();
    painter.end();
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        std::fprintf(stderr, "*** OpenGL error: %s\n", reinterpret_cast<const char*>(gluErrorString(error)));
}

void SVXImageWidgetCanvas::paintImageGL(const SVXImageProxy& proxy)
{
    const QSize size = proxy.getOriginalImageSize();
    const double W = size.width();
    const double H = size.height();
    const QSize requested(static_cast<int>(std::floor(W * zoom_ + 0.5)), static_cast<int>(std::floor(H * zoom_ + 0.5)));
    const Image& img = proxy.getImage(requested);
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

    const ImageTextures& textures = texturesOf(img);
    if (!textures.program || !textures.program->isLinked()) return;
    QOpenGLShaderProgram& program = *textures.program;
    program.bind();
    program.setUniformValue("image", 0);
    // An indexed image shows its colours; the levels map black to 0 and white to full
    // intensity, as fractions of the full range of the sample type.
    const bool levels = !textures.coloured;
    program.setUniformValue("scale", levels ? 1.0f / (white_ - black_) : 1.0f);
    program.setUniformValue("bias", levels ? -black_ / (white_ - black_) : 0.0f);
    program.setUniformValue("grey", textures.grey ? 1.0f : 0.0f);
    QOpenGLContext::currentContext()->functions()->glActiveTexture(GL_TEXTURE0);
    for (const Tile& tile : textures.tiles) {
        const int c0 = std::max(tile.x, skipX);
        const int c1 = std::min(tile.x + tile.width, skipX + drawnWidth);
        const int r0 = std::max(tile.y, skipY);
        const int r1 = std::min(tile.y + tile.height, skipY + drawnHeight);
        if (c0 >= c1 || r0 >= r1) continue;
        const auto x0 = static_cast<GLfloat>((c0 - skipX) * zx);
        const auto x1 = static_cast<GLfloat>((c1 - skipX) * zx);
        const auto y0 = static_cast<GLfloat>(-(r0 - skipY) * zy);
        const auto y1 = static_cast<GLfloat>(-(r1 - skipY) * zy);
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
    glBindTexture(GL_TEXTURE_2D, 0);
    program.release();
}

const SVXImageWidgetCanvas::ImageTextures& SVXImageWidgetCanvas::texturesOf(const Image& img)
{
    if (!textures_) textures_ = std::make_unique<ImageTextures>();
    ImageTextures& all = *textures_;
    if (!all.program) {
        all.program = std::make_unique<QOpenGLShaderProgram>();
        if (!all.program->addShaderFromSourceCode(QOpenGLShader::Fragment, levelsShader) || !all.program->link())
            std::fprintf(stderr, "*** OpenGL error: %s\n", all.program->log().toLocal8Bit().constData());
    }
    // Images left the proxy or were handed again: their textures may show other pixels.
    const unsigned long long version = getImageProxy().getImagesVersion();
    if (version != all.version) {
        all.clear();
        all.version = version;
    }
    if (all.image == &img) return all;
    all.clear();
    all.image = &img;

    // Indexed colours are looked up here: index maps have a power-of-two size, padded
    // with black, and an index wraps around the padded table.
    const int w = img.getWidth();
    const int h = img.getHeight();
    const unsigned char* data = img.getData();
    std::vector<unsigned char> rgb;
    GLenum format = GL_RED;
    GLint internal = GL_R8;
    GLenum type = GL_UNSIGNED_BYTE;
    const Colormap* map = img.getColormap();
    if (img.isIndexed() && map && !map->isIdentity()) {
        const int n = map->getSize();
        int padded = 1;
        while (padded < n) padded *= 2;
        rgb.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0);
        for (std::size_t k = 0; k < static_cast<std::size_t>(w) * static_cast<std::size_t>(h); ++k) {
            const int i = data[k] & (padded - 1);
            if (i >= n) continue;
            rgb[3 * k] = map->getRed()[i];
            rgb[3 * k + 1] = map->getGreen()[i];
            rgb[3 * k + 2] = map->getBlue()[i];
        }
        data = rgb.data();
        format = GL_RGB;
        internal = GL_RGB8;
        all.coloured = true;
    } else if (img.getDepth() == 16) {
        internal = GL_R16;
        type = GL_UNSIGNED_SHORT;
    } else if (img.getDepth() == 24) {
        format = GL_RGB;
        internal = GL_RGB8;
    } else if (img.getDepth() == 32) {
        format = GL_RGBA;
        internal = GL_RGBA8;
    }
    all.grey = format == GL_RED;

    const int side = std::max(1, textureSizeLimit());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
    for (int y = 0; y < h; y += side) {
        for (int x = 0; x < w; x += side) {
            Tile tile{0, x, y, std::min(side, w - x), std::min(side, h - y)};
            glGenTextures(1, &tile.texture);
            glBindTexture(GL_TEXTURE_2D, tile.texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, x);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, y);
            glTexImage2D(GL_TEXTURE_2D, 0, internal, tile.width, tile.height, 0, format, type, data);
            all.tiles.push_back(tile);
        }
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return all;
}

void SVXImageWidgetCanvas::releaseTextures()
{
    if (!textures_ || !context()) return;
    makeCurrent();
    textures_->clear();
    textures_->program.reset();
    doneCurrent();
}

int SVXImageWidgetCanvas::textureSizeLimit() const
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

void SVXImageWidgetCanvas::paintExtraPainters()
{
    for (SVXImageWidgetCanvasExtraPainter* painter : extraPainters_) painter->paint();
}
