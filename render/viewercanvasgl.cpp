/*
 * Shows a list of painters in an OpenGL widget and lets the mouse turn, move and zoom the view.
 * The state is a rotation, a translation, a zoom and three light levels, which Pose objects carry
 * in and out. Setters store values and mark the projection or light as dirty, and paintGL sends
 * them to OpenGL, where the context is current. updateBoundingBox derives the view's centre and
 * radius from the painters, and projection and drawing are scaled by that radius. Snapshots grab
 * the finished frame and can trim its uniform border.
 */
#include "render/viewercanvasgl.h"

#include <algorithm>
#include <cmath>

#include <GL/gl.h>

#include <QtCore/QSaveFile>
#include <QtCore/QSettings>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QOpenGLContext>
#include <QtGui/QSurfaceFormat>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QMessageBox>

#include "gui/framework/savefilename.h"
#include "linalg/vorlaarithmetic.h"
#include "linalg/vorlamatrix.h"
#include "render/paintergl.h"
#include "render/viewerrotation.h"

namespace {

const char* const colorKey = "viewerCanvas/background/color";
const char* const gradientKey = "viewerCanvas/background/gradient";
// Mouse and wheel zooming stay between these limits. The lower one also keeps the zoom positive,
// as it is used as a divisor.
const float minimumZoom = 0.01f;
const float maximumZoom = 5.0f;

int nearest(double x)
{
    // Halves go up for both signs: 2.5 gives 3 and -2.5 gives -2.
    return vorla::truncToInt(std::floor(x + 0.5));
}

float component(const Vector<float>& v, int i)
{
    return i < v.getSize() ? v[i] : 0.0f;
}

Vector<float> zeros3()
{
    Vector<float> v(3);
    v.setZeros();
    return v;
}

// The first and last rows, then columns, holding a pixel other than the one at (0, 0),
// each scanned from its edge inwards; false when there is none.
bool contentRect(const QImage& image, int& top, int& bottom, int& left, int& right)
{
    // The image must not be null and must have 32 bits per pixel, since rows are read as whole
    // 32-bit values.
    const int w = image.width(), h = image.height();
    const auto row = [&](int y) { return reinterpret_cast<const quint32*>(image.constScanLine(y)); };
    const quint32 background = row(0)[0];
    const auto uniform = [&](int y) {
        const quint32* line = row(y);
        for (int x = 0; x < w; ++x)
            if (line[x] != background) return false;
        return true;
    };
    top = 0;
    while (top < h && uniform(top)) ++top;
    if (top == h) return false;
    // This scan needs no lower bound, because row top is known to differ and stops it.
    bottom = h - 1;
    while (uniform(bottom)) --bottom;
    // Every differing pixel lies in [0, w - 1]: each row only needs the part
    // outside the columns found so far.
    left = w - 1;
    // Starting at opposite edges lets each row only widen the range. In a 10 pixel row differing
    // at 3 and 6, left becomes 3 and right 6, and later rows scan just 0 to 2 and 9 down to 7. A
    // sole difference at column 9 leaves left at 9 and moves right there.
    right = 0;
    for (int y = top; y <= bottom; ++y) {
        const quint32* line = row(y);
        for (int x = 0; x < left; ++x)
            if (line[x] != background) {
                left = x;
                break;
            }
        for (int x = w - 1; x > right; --x)
            if (line[x] != background) {
                right = x;
                break;
            }
    }
    return true;
}

} // namespace

ViewerCanvasGL::ViewerCanvasGL(QWidget* parent)
    : QOpenGLWidget(parent), center_(zeros3()), viewRadius_(1.0f), boundingBoxScaling_(110), projectionDirty_(true),
      lightDirty_(true), rotation_(zeros3()), translationX_(0.0f), translationY_(0.0f), zoom_(1.0f), moved_(false),
      ambient_(0.0f), diffuse_(0.0f), specular_(0.0f)
{
    // The format has to be set before the widget's context is created. The fixed-function calls
    // used for drawing need the compatibility profile.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSamples(4);
    setFormat(format);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);

    // Without a stored colour the background keeps its own defaults. An unreadable colour becomes
    // black, and a missing gradient entry counts as on.
    const QSettings settings;
    if (settings.contains(QLatin1String(colorKey))) {
        QColor color = settings.value(QLatin1String(colorKey)).value<QColor>();
        if (!color.isValid()) color = QColor(0, 0, 0);
        Vector<int> rgb(3);
        rgb[0] = color.red();
        rgb[1] = color.green();
        rgb[2] = color.blue();
        BackgroundGL background;
        background.setColor(rgb);
        background.setGradientEnabled(settings.value(QLatin1String(gradientKey), true).toBool());
        setBackground(background);
    }
    setVisible(true);
}

ViewerCanvasGL::~ViewerCanvasGL() = default;

void ViewerCanvasGL::setPainters(const std::vector<PainterGL<float>*>& painters)
{
    // The pointers are copied but the painters are not owned, so each must outlive its stay in the
    // list. Changing the list neither repaints nor recomputes the bounding box; updateBoundingBox
    // does the latter.
    painters_ = painters;
}

void ViewerCanvasGL::addPainter(PainterGL<float>& painter)
{
    painters_.push_back(&painter);
}

void ViewerCanvasGL::removePainter(PainterGL<float>& painter)
{
    // Drops every occurrence of the painter, and does nothing if it is not in the list.
    painters_.erase(std::remove(painters_.begin(), painters_.end(), &painter), painters_.end());
}

void ViewerCanvasGL::removePainters()
{
    painters_.clear();
}

void ViewerCanvasGL::initializeGL()
{
    updateBoundingBox();
    // Before the first show there is no context: Qt runs this again once it has one.
    QOpenGLContext* const ownContext = context();
    if (!ownContext) return;
    // A context that was already current stays so; otherwise it is made current just for this
    // setup.
    const bool wasCurrent = QOpenGLContext::currentContext() == ownContext;
    if (!wasCurrent) makeCurrent();
    glEnable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    // Lets the colours sent by the painters act as material colours, which lighting would
    // otherwise ignore.
    glEnable(GL_COLOR_MATERIAL);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // A fourth component of 0 makes the light directional, shining from the viewer's side. OpenGL
    // transforms the position by the current modelview matrix, so the identity fixes the light to
    // the viewer instead of the turning scene.
    const GLfloat position[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glPopMatrix();
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    // A new context starts with the default light colours.
    lightDirty_ = true;
    if (!wasCurrent) doneCurrent();
}

void ViewerCanvasGL::updateBoundingBox()
{
    // With no painters an empty default box is passed on, while centre and radius keep their last
    // values.
    BoundingBox<float> box;
    if (!painters_.empty()) {
        box = painters_.front()->boundingBox();
        for (std::size_t i = 1; i < painters_.size(); ++i) box = box.merge(painters_[i]->boundingBox());
        const Vector<float>& a = box.getVertex1();
        const Vector<float>& b = box.getVertex2();
        // Only the dimensions both corners have are used.
        const int d = std::min(a.getSize(), b.getSize());
        Vector<float> centre(static_cast<unsigned int>(d));
        double diagonal = 0.0;
        for (int i = 0; i < d; ++i) {
            centre[i] = (a[i] + b[i]) / 2.0f;
            const double e = static_cast<double>(b[i]) - static_cast<double>(a[i]);
            diagonal += e * e;
        }
        center_ = centre;
        // The radius comes from the box before scaling, so the scaling percentage changes the
        // drawn box but not the view. Corners (0, 0, 0) and (3, 4, 0) have a diagonal of 5 and
        // give a radius of 3.
        viewRadius_ = static_cast<float>(0.6 * std::sqrt(diagonal));
        const double f = (boundingBoxScaling_ - 100) * 0.01;
        Vector<float> first(a), second(b);
        for (int i = 0; i < d; ++i) {
            // The growth is applied on each side: at 110 percent an edge from 0 to 3 becomes -0.3
            // to 3.3.
            const double grow = f * (static_cast<double>(b[i]) - static_cast<double>(a[i]));
            first[i] = static_cast<float>(a[i] - grow);
            second[i] = static_cast<float>(b[i] + grow);
        }
        if (d > 0) box = BoundingBox<float>(first, second);
    }
    boundingBoxPainter_.setBoundingBox(box);
    emit boundingBoxChanged(box);
    if (center_.getSize() == 0) center_ = zeros3();
    projectionDirty_ = true;
}

double ViewerCanvasGL::projectionRadius() const
{
    // A box without extent, such as a single point, would give a projection of zero width, so 1
    // stands in.
    return viewRadius_ > 0.0f ? static_cast<double>(viewRadius_) : 1.0;
}

void ViewerCanvasGL::updateGLProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double r = projectionRadius();
    // Translation is measured in radii and zoom narrows the window: radius 3, zoom 2 and
    // translation 0.5 give a half width of 1.5 and a window from 0 to 3.
    const double d = r / zoom_;
    const double left = translationX_ * r - d, right = translationX_ * r + d;
    const double bottom = translationY_ * r - d, top = translationY_ * r + d;
    if (projection_.isOrthographic()) {
        glOrtho(left, right, bottom, top, -r, r);
    } else {
        // The depth range is one radius either side of this distance, which must match the shift
        // in paintGL. The near plane lies at (6 - strength) times the radius and glFrustum needs
        // it positive, so the strength must stay below 6.
        const double distance = (7.0 - projection_.getPerspectiveStrength()) * r;
        glFrustum(left, right, bottom, top, distance - r, distance + r);
    }
    projectionDirty_ = false;
}

void ViewerCanvasGL::updateGLLight()
{
    const GLfloat ambient[4] = {ambient_, ambient_, ambient_, 1.0f};
    const GLfloat diffuse[4] = {diffuse_, diffuse_, diffuse_, 1.0f};
    const GLfloat specular[4] = {specular_, specular_, specular_, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    lightDirty_ = false;
}

void ViewerCanvasGL::setSquareViewport(int w, int h)
{
    // A square on the longer side, centred, keeps proportions and lets the shorter side cut it:
    // 800 by 600 gives an 800 square starting at y = -100.
    if (w > h)
        glViewport(0, (h - w) / 2, w, w);
    else
        glViewport((w - h) / 2, 0, h, h);
}

void ViewerCanvasGL::resizeGL(int w, int h)
{
    // Qt passes sizes in logical pixels while glViewport takes device pixels.
    const qreal ratio = devicePixelRatioF();
    setSquareViewport(qRound(w * ratio), qRound(h * ratio));
}

void ViewerCanvasGL::paintGL()
{
    // Qt sets the viewport to the whole widget before each frame.
    const qreal ratio = devicePixelRatioF();
    setSquareViewport(qRound(width() * ratio), qRound(height() * ratio));
    // The background comes first so that the scene is drawn over it.
    background_.glDraw();
    if (projectionDirty_) updateGLProjection();
    if (lightDirty_) updateGLLight();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // OpenGL applies the last transformation to the points first: the centre moves to the origin,
    // the turns about z, y and x follow, and in perspective the scene is then pushed away from the
    // eye.
    if (projection_.isPerspective())
        glTranslated(0.0, 0.0, -(7.0 - projection_.getPerspectiveStrength()) * projectionRadius());
    glRotatef(rotation_[0], 1.0f, 0.0f, 0.0f);
    glRotatef(rotation_[1], 0.0f, 1.0f, 0.0f);
    glRotatef(rotation_[2], 0.0f, 0.0f, 1.0f);
    glTranslatef(-component(center_, 0), -component(center_, 1), -component(center_, 2));
    boundingBoxPainter_.glDraw();
    scaleBarPainter_.glDraw();
    for (const PainterGL<float>* painter : painters_)
        if (painter->isOpaque()) painter->glDraw();
    // Translucent painters follow the opaque ones. They are still tested against the depth of what
    // is in front, but do not write depth, so they cannot hide each other. They blend in list
    // order, without sorting.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const PainterGL<float>* painter : painters_)
        if (!painter->isOpaque()) painter->glDraw();
    glDisable(GL_BLEND);
    // Depth writes must be on again before the next frame, since clearing the depth buffer obeys
    // this mask too.
    glDepthMask(GL_TRUE);
}

void ViewerCanvasGL::setBoundingBoxScaling(int percent)
{
    boundingBoxScaling_ = percent;
    updateBoundingBox();
    repaint();
}

void ViewerCanvasGL::setAmbientLight(int level)
{
    // Levels from 0 to 255 map to 0 to 1. The value is only marked here, because the widget's
    // context need not be current in a setter.
    ambient_ = static_cast<float>(level) / 255.0f;
    lightDirty_ = true;
    repaint();
}

void ViewerCanvasGL::setDiffuseLight(int level)
{
    diffuse_ = static_cast<float>(level) / 255.0f;
    lightDirty_ = true;
    repaint();
}

void ViewerCanvasGL::setSpecularLight(int level)
{
    specular_ = static_cast<float>(level) / 255.0f;
    lightDirty_ = true;
    repaint();
}

void ViewerCanvasGL::setProjection(const ProjectionGL& projection)
{
    projection_ = projection;
    projectionDirty_ = true;
    repaint();
}

void ViewerCanvasGL::setBackground(const BackgroundGL& background)
{
    background_.setColor(background.getColor());
    background_.setGradientEnabled(background.isGradientEnabled());
    const Vector<int>& c = background_.getColor();
    // The brightest channel decides the box colour: a maximum of 126 gives a white box, 127 a
    // black one. The colour must have three components.
    const int brightest = std::max(c[0], std::max(c[1], c[2]));
    Vector<int> boxColor(3);
    boxColor.fill(brightest < 127 ? 255 : 0);
    boundingBoxPainter_.setColor(boxColor);
    // Every change is stored at once, including the one the constructor makes while restoring the
    // settings.
    QSettings settings;
    settings.setValue(QLatin1String(colorKey), QColor(c[0], c[1], c[2], 255));
    settings.setValue(QLatin1String(gradientKey), background_.isGradientEnabled());
    repaint();
}

void ViewerCanvasGL::toggleBoundingBox(bool on)
{
    boundingBoxPainter_.setActive(on);
    repaint();
}

void ViewerCanvasGL::toggleScaleBar(bool on)
{
    scaleBarPainter_.setActive(on);
    repaint();
}

void ViewerCanvasGL::setScaleBar(const BoundingBox<float>& box)
{
    scaleBarPainter_.setBoundingBox(box);
    repaint();
}

void ViewerCanvasGL::uncroppedSnapshot()
{
    snapshot(false);
}

void ViewerCanvasGL::croppedSnapshot()
{
    snapshot(true);
}

void ViewerCanvasGL::snapshot(bool crop)
{
    const QString name = chooseSaveFileName(this, QStringLiteral("Enter output filename"), QString(),
                                            QStringLiteral("Portable Network Graphics (*.png)"), QStringLiteral("png"));
    // An empty name ends the snapshot before anything is grabbed or written.
    if (name.isEmpty()) return;
    // This format has 32 bits per pixel, as the border scan needs, and drops the alpha of the
    // framebuffer.
    QImage frame = grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    if (crop) cropImage(frame);
    // Written beside the old file and renamed over it: a failed write keeps the old one.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || !frame.save(&file, "PNG") || !file.commit()) {
        QMessageBox box(QMessageBox::Critical, QString(), QStringLiteral("Could not write file\n\n") + name,
                        QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

void ViewerCanvasGL::cropImage(QImage& image) const
{
    if (image.isNull()) return;
    // Other depths are converted for scanning only; the crop is taken from the image in its own
    // format.
    const QImage scanned = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    int top = 0, bottom = 0, left = 0, right = 0;
    if (!contentRect(scanned, top, bottom, left, right)) return;
    // Both edges are inclusive, hence the + 1: columns 3 to 6 make a width of 4. An image of one
    // colour has already returned unchanged.
    image = image.copy(left, top, right - left + 1, bottom - top + 1);
}

// Navigation and poses.

void ViewerCanvasGL::mousePressEvent(QMouseEvent* event)
{
    // The first move after a press is measured from here.
    lastMousePosition_ = event->position().toPoint();
}

void ViewerCanvasGL::mouseReleaseEvent(QMouseEvent*)
{
    if (!moved_) return;
    moved_ = false;
    repaint();
}

void ViewerCanvasGL::mouseDoubleClickEvent(QMouseEvent*)
{
    resetPose();
}

void ViewerCanvasGL::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    const int dx = position.x() - lastMousePosition_.x();
    const int dy = position.y() - lastMousePosition_.y();
    // Stored before the button test, so movement that is ignored does not turn up as a jump in the
    // next drag.
    lastMousePosition_ = position;
    moved_ = true;
    if (event->buttons() != Qt::LeftButton) {
        repaint();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::NoModifier) {
        // Vertical movement turns about the x axis and horizontal movement about the y axis, hence
        // the swapped order.
        combineXYRotation(dy, dx);
    } else if (modifiers == Qt::ShiftModifier) {
        combineZRotation(dx);
    } else if (modifiers == Qt::ControlModifier) {
        // A drag across the full width changes the zoom by 3.
        changeZoom(3.0 * dx / width());
    } else if (modifiers == Qt::AltModifier) {
        // The translation moves the projection window, not the scene, so it decreases for a drag
        // to the right. Widget y grows downwards, which reverses the sign for the other axis.
        translationX_ -= static_cast<float>(dx) / static_cast<float>(width());
        translationY_ += static_cast<float>(dy) / static_cast<float>(height());
        projectionDirty_ = true;
    } else {
        repaint();
        return;
    }
    emit poseChanged(getPose());
    repaint();
}

void ViewerCanvasGL::wheelEvent(QWheelEvent* event)
{
    // A wheel delta of 120 lowers the zoom by 0.15, for example from 1 to 0.85.
    changeZoom(-event->angleDelta().y() / 800.0);
    emit poseChanged(getPose());
    repaint();
}

void ViewerCanvasGL::changeZoom(double change)
{
    const double zoom = static_cast<double>(zoom_) + change;
    zoom_ = static_cast<float>(std::clamp(zoom, static_cast<double>(minimumZoom), static_cast<double>(maximumZoom)));
    projectionDirty_ = true;
}

void ViewerCanvasGL::combineXYRotation(int a, int b)
{
    // A pixel turns by a quarter degree here, so 40 pixels make 10 degrees; combineZRotation turns
    // one degree per pixel.
    combineRotation(viewerrotation::matrix(a / 4.0f, b / 4.0f, 0.0f));
}

void ViewerCanvasGL::combineZRotation(int c)
{
    combineRotation(viewerrotation::matrix(0.0f, 0.0f, static_cast<float>(c)));
}

void ViewerCanvasGL::combineRotation(const Matrix<float>& turn)
{
    // The new turn is multiplied on the left of the present rotation. The order matters because
    // rotations do not commute, so adding the angles would not do.
    const Vector<float> angles =
        viewerrotation::angles(turn * viewerrotation::matrix(rotation_[0], rotation_[1], rotation_[2]));
    // Angles are rounded to quarter degrees: 10.1 becomes 10.0 and 10.2 becomes 10.25.
    for (int i = 0; i < 3; ++i)
        rotation_[i] = static_cast<float>(std::floor(static_cast<double>(angles[i]) / 0.25 + 0.5) * 0.25);
}

void ViewerCanvasGL::setRotation(const Vector<float>& rotation)
{
    // Components missing from a shorter vector become 0, so rotation_ keeps its three entries.
    for (int i = 0; i < 3; ++i) rotation_[i] = component(rotation, i);
    repaint();
}

void ViewerCanvasGL::setTranslation(const Vector<int>& translation)
{
    // The factor depends on the zoom, so the zoom has to be set first. A translation of 50 becomes
    // -1 at zoom 1, where the factor is 2, and -0.75 at zoom 2, where it is 1.5.
    const float k = static_cast<float>(1.0 + 1.0 / zoom_);
    translationX_ = -static_cast<float>(translation.getSize() > 0 ? translation[0] : 0) * k / 100.0f;
    translationY_ = -static_cast<float>(translation.getSize() > 1 ? translation[1] : 0) * k / 100.0f;
    projectionDirty_ = true;
    repaint();
}

void ViewerCanvasGL::setZoom(int percent)
{
    // The window and the pose conversions divide by the zoom.
    zoom_ = percent > 0 ? static_cast<float>(percent) / 100.0f : minimumZoom;
    projectionDirty_ = true;
    repaint();
}

Pose ViewerCanvasGL::getPose() const
{
    Pose pose;
    pose.setRotation(rotation_);
    // This undoes setTranslation with the same single precision factor: -1 at zoom 1 gives -50,
    // negated to 50. Fractions of a unit are lost in the rounding, so a dragged view may shift
    // slightly when its pose is set again.
    const double k = static_cast<float>(1.0 + 1.0 / zoom_);
    Vector<int> translation(2);
    translation[0] = -nearest(translationX_ * 100.0 / k);
    translation[1] = -nearest(translationY_ * 100.0 / k);
    pose.setTranslation(translation);
    pose.setZoom(nearest(zoom_ * 100.0));
    pose.setAmbientLight(nearest(ambient_ * 255.0));
    pose.setDiffuseLight(nearest(diffuse_ * 255.0));
    pose.setSpecularLight(nearest(specular_ * 255.0));
    return pose;
}

void ViewerCanvasGL::setPose(const Pose& pose)
{
    // Each setter below repaints; with updates off those calls draw nothing and the whole pose
    // appears at once.
    setUpdatesEnabled(false);
    setRotation(pose.getRotation());
    // Must come before the translation, which is converted with the current zoom.
    setZoom(pose.getZoom());
    setTranslation(pose.getTranslation());
    setAmbientLight(pose.getAmbientLight());
    setDiffuseLight(pose.getDiffuseLight());
    setSpecularLight(pose.getSpecularLight());
    setUpdatesEnabled(true);
    repaint();
}

void ViewerCanvasGL::resetPose()
{
    translationX_ = 0.0f;
    translationY_ = 0.0f;
    // The light levels are kept. Unlike setPose, this also emits poseChanged.
    rotation_.setZeros();
    zoom_ = 1.0f;
    projectionDirty_ = true;
    repaint();
    emit poseChanged(getPose());
}

void ViewerCanvasGL::setStandardPose1()
{
    // The preset goes through setPose, so it replaces the light levels too and emits no
    // poseChanged. The other presets work the same way.
    setPose(Pose::canonicalPose1());
}

void ViewerCanvasGL::setStandardPose2()
{
    setPose(Pose::canonicalPose2());
}

void ViewerCanvasGL::setStandardPose3()
{
    setPose(Pose::canonicalPose3());
}

void ViewerCanvasGL::setRevStandardPose1()
{
    setPose(Pose::reverseCanonicalPose1());
}

void ViewerCanvasGL::setRevStandardPose2()
{
    setPose(Pose::reverseCanonicalPose2());
}

void ViewerCanvasGL::setRevStandardPose3()
{
    setPose(Pose::reverseCanonicalPose3());
}
