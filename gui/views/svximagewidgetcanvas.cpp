#include "gui/views/svximagewidgetcanvas.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <GL/gl.h>
#include <GL/glu.h>

#include <QtCore/QMutexLocker>
#include <QtGui/QPainter>
#include <QtOpenGL/QOpenGLPaintDevice>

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

} // namespace

SVXImageWidgetCanvas::SVXImageWidgetCanvas(QWidget* parent)
    : QOpenGLWidget(parent), proxy_(nullptr), origin_(0, 0), zoom_(1.0f), bestFit_(true), black_(0.0f), white_(1.0f)
{
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

SVXImageWidgetCanvas::~SVXImageWidgetCanvas()
{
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

void SVXImageWidgetCanvas::initializeGL() {}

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

    glRasterPos2i(0, 0);
    glPixelZoom(zoom_ * betaWidth() / sx, -zoom_ * betaHeight() / sy);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, img.getWidth());
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, vorla::truncToInt(static_cast<float>(origin_.x()) * sx));
    glPixelStorei(GL_UNPACK_SKIP_ROWS, vorla::truncToInt(static_cast<float>(origin_.y()) * sy));
    const int drawnWidth = std::min(img.getWidth(), vorla::truncToInt(static_cast<float>(view.width()) * sx));
    const int drawnHeight = std::min(img.getHeight(), vorla::truncToInt(static_cast<float>(view.height()) * sy));

    const Colormap* map = img.getColormap();
    if (!img.isIndexed() || !map || map->isIdentity()) {
        GLenum format = GL_LUMINANCE;
        if (img.getDepth() == 24) format = GL_RGB;
        if (img.getDepth() == 32) format = GL_RGBA;
        const GLenum type = img.getDepth() == 16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE;
        const float scale = 1.0f / (white_ - black_);
        const float bias = -black_ / (white_ - black_);
        for (GLenum s : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE}) glPixelTransferf(s, scale);
        for (GLenum b : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS}) glPixelTransferf(b, bias);
        glDrawPixels(drawnWidth, drawnHeight, format, type, img.getData());
        for (GLenum s : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE}) glPixelTransferf(s, 1.0f);
        for (GLenum b : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS}) glPixelTransferf(b, 0.0f);
    } else {
        // Index maps must have a power-of-two size: the tables are padded with black.
        const int n = map->getSize();
        int padded = 1;
        while (padded < n) padded *= 2;
        std::vector<float> red(padded, 0.0f), green(padded, 0.0f), blue(padded, 0.0f);
        for (int i = 0; i < n; ++i) {
            red[i] = map->getRed()[i] / 255.0f;
            green[i] = map->getGreen()[i] / 255.0f;
            blue[i] = map->getBlue()[i] / 255.0f;
        }
        glPixelTransferi(GL_MAP_COLOR, GL_TRUE);
        glPixelMapfv(GL_PIXEL_MAP_I_TO_R, padded, red.data());
        glPixelMapfv(GL_PIXEL_MAP_I_TO_G, padded, green.data());
        glPixelMapfv(GL_PIXEL_MAP_I_TO_B, padded, blue.data());
        glDisable(GL_DITHER);
        glDrawPixels(drawnWidth, drawnHeight, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, img.getData());
        glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelZoom(1.0f, 1.0f);
}

void SVXImageWidgetCanvas::paintExtraPainters()
{
    for (SVXImageWidgetCanvasExtraPainter* painter : extraPainters_) painter->paint();
}
