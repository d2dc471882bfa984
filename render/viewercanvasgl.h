#ifndef RENDER_VIEWERCANVASGL_H
#define RENDER_VIEWERCANVASGL_H

#include <vector>

#include <QtOpenGLWidgets/QOpenGLWidget>

#include "geometry/boundingbox.h"
#include "linalg/vorlavector.h"
#include "render/backgroundgl.h"
#include "render/boundingboxpaintergl.h"
#include "render/projectiongl.h"
#include "stack/pose.h"

template <class T>
class PainterGL;
template <class T>
class Matrix;
class QImage;

// The OpenGL widget of the 3-D viewers. It draws a list of painters it does not own
// over a background, opaque ones first, in a view volume fitted to their boxes, lit
// by a light fixed to the viewer, together with the scene's box and a scale bar. The
// mouse and the wheel turn, zoom and shift the view; the view converts to and from
// poses and can be written as a PNG snapshot.
class ViewerCanvasGL : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit ViewerCanvasGL(QWidget* parent = nullptr);
    ~ViewerCanvasGL() override;

    // The list operations neither refit nor repaint: call initializeGL(), then repaint.
    const std::vector<PainterGL<float>*>& getPainters() const { return painters_; }
    void setPainters(const std::vector<PainterGL<float>*>& painters);
    void addPainter(PainterGL<float>& painter);
    // Every occurrence.
    void removePainter(PainterGL<float>& painter);
    void removePainters();

    // Refits the view; sets the GL state up too once the widget has its context.
    void initializeGL() override;
    void updateBoundingBox();
    void updateGLProjection();
    void updateGLLight();

    // Asks for a file name and writes the frame there as PNG, cut to what differs
    // from the background when crop is set.
    void snapshot(bool crop);
    // Cuts the image to the rectangle of the pixels whose colour differs from the
    // pixel at (0, 0); a uniform image stays as it is.
    void cropImage(QImage& image) const;

    Pose getPose() const;
    // Emits nothing.
    void setPose(const Pose& pose);

    const Vector<float>& getCenter() const { return center_; }
    float getViewRadius() const { return viewRadius_; }
    int getBoundingBoxScaling() const { return boundingBoxScaling_; }
    const Vector<float>& getRotation() const { return rotation_; }
    float getTranslationX() const { return translationX_; }
    float getTranslationY() const { return translationY_; }
    float getZoom() const { return zoom_; }
    float getAmbientLight() const { return ambient_; }
    float getDiffuseLight() const { return diffuse_; }
    float getSpecularLight() const { return specular_; }
    const BackgroundGL& getBackground() const { return background_; }
    const ProjectionGL& getProjection() const { return projection_; }
    const BoundingBoxPainterGL<float>& getBoundingBoxPainter() const { return boundingBoxPainter_; }
    const BoundingBoxPainterGL<float>& getScaleBarPainter() const { return scaleBarPainter_; }

signals:
    void boundingBoxChanged(const BoundingBox<float>& box);
    void rotationChanged(const Vector<float>& rotation);
    void translationChanged(const Vector<int>& translation);
    void zoomChanged(int zoom);
    void poseChanged(const Pose& pose);

public slots:
    void setRotation(const Vector<float>& rotation);
    // Percentages of the view radius, converted with the zoom in force.
    void setTranslation(const Vector<int>& translation);
    // Any percentage; 0 % or below is taken as 1 %.
    void setZoom(int percent);
    void setBoundingBoxScaling(int percent);
    void setAmbientLight(int level);
    void setDiffuseLight(int level);
    void setSpecularLight(int level);
    void resetPose();
    void setStandardPose1();
    void setStandardPose2();
    void setStandardPose3();
    void setRevStandardPose1();
    void setRevStandardPose2();
    void setRevStandardPose3();
    void setBackground(const BackgroundGL& background);
    void setProjection(const ProjectionGL& projection);
    void toggleBoundingBox(bool on);
    void toggleScaleBar(bool on);
    void setScaleBar(const BoundingBox<float>& box);
    void uncroppedSnapshot();
    void croppedSnapshot();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

    // Turns the view by a / 4 degrees about the screen's x axis and b / 4 about its y axis.
    void combineXYRotation(int a, int b);
    // Turns the view by c degrees about the screen's z axis.
    void combineZRotation(int c);

private:
    // The square viewport over a widget of w x h device pixels.
    static void setSquareViewport(int w, int h);
    // The view radius the projection uses: 1 for a scene without extent.
    double projectionRadius() const;
    // The turn applied on the screen's axes, the angles kept on a quarter-degree grid.
    void combineRotation(const Matrix<float>& turn);
    // The mouse's zoom change, kept in [0.01, 5].
    void changeZoom(double change);

    std::vector<PainterGL<float>*> painters_;
    Vector<float> center_;
    float viewRadius_;
    int boundingBoxScaling_;
    bool projectionDirty_;
    bool lightDirty_;
    BackgroundGL background_;
    ProjectionGL projection_;
    BoundingBoxPainterGL<float> boundingBoxPainter_;
    BoundingBoxPainterGL<float> scaleBarPainter_;
    Vector<float> rotation_;
    float translationX_;
    float translationY_;
    float zoom_;
    bool moved_;
    QPoint lastMousePosition_;
    float ambient_;
    float diffuse_;
    float specular_;
};

#endif
