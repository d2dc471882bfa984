#ifndef GUI_VIEWS_SVXIMAGEWIDGETCANVAS_H
#define GUI_VIEWS_SVXIMAGEWIDGETCANVAS_H

#include <memory>

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtOpenGLWidgets/QOpenGLWidget>

#include "linalg/vorlavector.h"

class QOpenGLPaintDevice;
class QPainter;
class SVXImageProxy;
class SVXImageWidgetCanvasExtraPainter;

// The drawing surface of an image view and its geometry: zoom factor, best-fit mode
// and view origin, all in image coordinates of the original image (origin at its
// top-left pixel, y downwards). One image pixel is drawn z * betaWidth() canvas
// pixels wide and z * betaHeight() high.
class SVXImageWidgetCanvas : public QOpenGLWidget
{
    Q_OBJECT

public:
    static const float maximumZoomFactor;
    static const float minimumZoomFactor;

    explicit SVXImageWidgetCanvas(QWidget* parent);
    ~SVXImageWidgetCanvas() override;

    // Origin back to (0, 0); zoom and mode stay.
    virtual void clear();
    virtual SVXImageProxy* newImageProxy() const;
    virtual void paintImageGL();

    // Created on first request.
    SVXImageProxy& getImageProxy();
    const SVXImageProxy& getImageProxy() const;
    // Whether the proxy knows an original size with both sides above 0.
    bool hasImageSize() const;

    float betaWidth() const;
    float betaHeight() const;

    QSize computeMaxViewSize() const;
    QPoint computeMaxViewOrigin() const;
    void rectifyViewOrigin();
    void setViewOrigin(const QPoint& origin);
    QPoint getViewOrigin() const { return origin_; }
    QRect currentView() const;
    QPoint viewCenter() const;
    void setViewCenter(const QPoint& centre);

    void setZoomFactor(float z);
    float getZoomFactor() const { return zoom_; }
    bool isBestFitMode() const { return bestFit_; }
    void setBestFitMode(bool on, bool zoomingIn);
    void setBestFitZoomFactor();

    QPoint convertToImagePosition(const QPoint& p) const;
    QPoint convertToCanvasPosition(const QPoint& q) const;
    static Vector<int> convertToVectori(const QPoint& p);
    void initPainterTransform(QPainter& painter) const;

    float getBlackLevel() const { return black_; }
    float getWhiteLevel() const { return white_; }

    void addExtraPainter(SVXImageWidgetCanvasExtraPainter& painter);
    void removeExtraPainter(SVXImageWidgetCanvasExtraPainter& painter);

    // What painters draw on while the canvas paints: its own framebuffer, whatever
    // device a grab of the window redirects the widget to.
    QPaintDevice* paintDevice();

    // Schedules a repaint.
    void updateGL() { update(); }
    // The zoom or origin that the canvas size asks for (best-fit zoom, rectified origin).
    void followSize();

public slots:
    void setBlackAndWhite(float black, float white);
    void imageProxyChange();

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

    // Background and projection: GL y = 0 is the top edge.
    void beforePaintGL();
    void paintImageGL(const SVXImageProxy& proxy);
    void paintExtraPainters();

private:
    QMutex mutex_;
    std::unique_ptr<QOpenGLPaintDevice> device_;
    QList<SVXImageWidgetCanvasExtraPainter*> extraPainters_;
    mutable SVXImageProxy* proxy_;
    QPoint origin_;
    float zoom_;
    bool bestFit_;
    float black_;
    float white_;
};

#endif
