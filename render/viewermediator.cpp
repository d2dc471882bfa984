/*
 * Connects a 3-D canvas, a pose panel, two motions, an animation and a video recorder, so that a
 * change made in one reaches the others through signals. The menu actions exist from construction
 * on, while canvas and panels come in later as pointers that are not owned. initialize() then
 * gives canvas and pose panel the same start values and makes the connections. Poses set from the
 * menu go another way: setPose() writes them to canvas and panel directly. Both motions share one
 * angle and one timeout, kept in the settings for the next mediator to read.
 */
#include "render/viewermediator.h"

#include <QtCore/QEvent>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include "render/shapeviewerpaintergl.h"
#include "render/svxrenderingvideo.h"
#include "render/vieweranimation.h"
#include "render/viewercanvasgl.h"
#include "render/viewerposepanel.h"
#include "render/viewerrandommotion.h"
#include "render/viewerscalebarpanel.h"
#include "render/viewerspinningmotion.h"
#include "stack/pose.h"

namespace {

// Read by the constructor and written by the two motion setters. Under a renamed key the stored
// value is no longer found, and the default given in the constructor applies.
const char* const angleKey = "viewer/motion/angle";
const char* const timeoutKey = "viewer/motion/timeout";

} // namespace

// Canvas and panels stay null until their setters run, so an action that uses them must not be
// triggered before that. Without stored settings both motions get 1 degree and 50 ms, the values
// ViewerMotion itself starts with.
ViewerMediator::ViewerMediator(QWidget* parent)
    : QObject(parent), canvas_(nullptr), posePanel_(nullptr), randomMotion_(new ViewerRandomMotion),
      spinningMotion_(new ViewerSpinningMotion), video_(new SVXRenderingVideo), animation_(new ViewerAnimation), scaleBarPanel_(nullptr)
{
    animation_->setCircular(true);
    animation_->setTimeout(1000);
    createActions();
    const QSettings settings;
    const int angle = settings.value(QLatin1String(angleKey), 1).toInt();
    const int timeout = settings.value(QLatin1String(timeoutKey), 50).toInt();
    // The two motions have different types; the casts to the common base let one list hold both.
    for (ViewerMotion* motion : {static_cast<ViewerMotion*>(randomMotion_), static_cast<ViewerMotion*>(spinningMotion_)}) {
        motion->setAngle(angle);
        motion->setTimeout(timeout);
    }
}

// The four helpers are created without a QObject parent, so nothing else deletes them here. The
// actions are children of the mediator and go with it; canvas and panels are left to their owners.
ViewerMediator::~ViewerMediator()
{
    delete randomMotion_;
    delete spinningMotion_;
    delete video_;
    delete animation_;
}

QWidget* ViewerMediator::parentWidget() const { return qobject_cast<QWidget*>(parent()); }

// Each action becomes a child of the mediator, so the menus only refer to it. The slots look up
// canvas_ when they run, which is why the actions can be made before there is a canvas.
void ViewerMediator::createActions()
{
    auto make = [this](const QString& text, void (ViewerMediator::*slot)()) {
        auto* action = new QAction(text, this);
        if (slot) connect(action, &QAction::triggered, this, slot);
        return action;
    };
    snapshotAction_ = make(tr("Snapshot"), &ViewerMediator::uncroppedSnapshot);
    // Made without a slot, because it is served by the canvas itself, which is not known yet;
    // initialize() connects it.
    croppedSnapshotAction_ = make(tr("Snapshot (cropped)"), nullptr);
    recordAction_ = make(tr("Record"), &ViewerMediator::videoStart);
    toggleRandomMotionAction_ = make(tr("Toggle random motion"), &ViewerMediator::toggleRandomMotion);
    toggleSpinningMotionAction_ = make(tr("Toggle spinning motion"), &ViewerMediator::toggleSpinningMotion);
    motionAngleAction_ = make(tr("Set motion angle..."), &ViewerMediator::runRandomMotionAngleDialog);
    motionTimeoutAction_ = make(tr("Set motion timeout..."), &ViewerMediator::runRandomMotionTimeoutDialog);
    toggleAnimationAction_ = make(tr("Toggle animation"), &ViewerMediator::toggleAnimation);
    standardPose1Action_ = make(tr("Standard pose 1"), &ViewerMediator::setStandardPose1);
    standardPose2Action_ = make(tr("Standard pose 2"), &ViewerMediator::setStandardPose2);
    standardPose3Action_ = make(tr("Standard pose 3"), &ViewerMediator::setStandardPose3);
    revStandardPose1Action_ = make(tr("Reverse standard pose 1"), &ViewerMediator::setRevStandardPose1);
    revStandardPose2Action_ = make(tr("Reverse standard pose 2"), &ViewerMediator::setRevStandardPose2);
    revStandardPose3Action_ = make(tr("Reverse standard pose 3"), &ViewerMediator::setRevStandardPose3);
}

void ViewerMediator::populateFileMenu(QMenu& menu)
{
    menu.addAction(snapshotAction_);
    menu.addAction(croppedSnapshotAction_);
    menu.addAction(recordAction_);
}

void ViewerMediator::populatePoseMenu(QMenu& menu)
{
    for (QAction* action : {standardPose1Action_, standardPose2Action_, standardPose3Action_, revStandardPose1Action_,
                            revStandardPose2Action_, revStandardPose3Action_})
        menu.addAction(action);
    menu.addSeparator();
    for (QAction* action : {toggleAnimationAction_, toggleRandomMotionAction_, toggleSpinningMotionAction_,
                            motionAngleAction_, motionTimeoutAction_})
        menu.addAction(action);
}

// The event filter routes the canvas's key presses through eventFilter() before the canvas sees
// them.
void ViewerMediator::setCanvas(ViewerCanvasGL& canvas)
{
    canvas_ = &canvas;
    canvas.installEventFilter(this);
}

void ViewerMediator::setPosePanel(ViewerPosePanel& panel) { posePanel_ = &panel; }

// The values are written to canvas and panel one by one before any connection exists, so setting
// them sets off no exchange between the two. A second call would double the connections, and each
// signal would then run its slot twice.
void ViewerMediator::initialize()
{
    ViewerCanvasGL* canvas = canvas_;
    ViewerPosePanel* panel = posePanel_;
    Vector<float> rotation(3);
    rotation.fill(0.0f);
    Vector<int> translation(2);
    translation.fill(0);
    canvas->setRotation(rotation);
    canvas->setTranslation(translation);
    canvas->setZoom(100);
    canvas->setBoundingBoxScaling(110);
    canvas->setAmbientLight(80);
    canvas->setDiffuseLight(128);
    canvas->setSpecularLight(128);
    panel->setRotation(rotation);
    panel->setTranslation(translation);
    panel->setZoom(100);
    panel->setBoundingBoxScaling(110);
    panel->setAmbientLight(80);
    panel->setDiffuseLight(128);
    panel->setSpecularLight(128);

    connect(panel, &ViewerPosePanel::rotationChanged, canvas, &ViewerCanvasGL::setRotation);
    connect(panel, &ViewerPosePanel::translationChanged, canvas, &ViewerCanvasGL::setTranslation);
    connect(panel, &ViewerPosePanel::zoomChanged, canvas, &ViewerCanvasGL::setZoom);
    connect(panel, &ViewerPosePanel::boundingBoxScalingChanged, canvas, &ViewerCanvasGL::setBoundingBoxScaling);
    connect(panel, &ViewerPosePanel::ambientLightChanged, canvas, &ViewerCanvasGL::setAmbientLight);
    connect(panel, &ViewerPosePanel::diffuseLightChanged, canvas, &ViewerCanvasGL::setDiffuseLight);
    connect(panel, &ViewerPosePanel::specularLightChanged, canvas, &ViewerCanvasGL::setSpecularLight);
    connect(panel, &ViewerPosePanel::backgroundChanged, canvas, &ViewerCanvasGL::setBackground);
    connect(panel, &ViewerPosePanel::projectionChanged, canvas, &ViewerCanvasGL::setProjection);
    connect(panel, &ViewerPosePanel::boundingBoxToggled, canvas, &ViewerCanvasGL::toggleBoundingBox);
    connect(canvas, &ViewerCanvasGL::rotationChanged, panel, &ViewerPosePanel::setRotation);
    connect(canvas, &ViewerCanvasGL::translationChanged, panel, &ViewerPosePanel::setTranslation);
    connect(canvas, &ViewerCanvasGL::zoomChanged, panel, &ViewerPosePanel::setZoom);
    connect(canvas, &ViewerCanvasGL::poseChanged, panel, &ViewerPosePanel::setPose);

    using VectorSlot = void (ViewerMotion::*)(const Vector<float>&);
    using PoseSlot = void (ViewerMotion::*)(const Pose&);
    // setRotation is overloaded for a vector and a pose; the casts pick the overload, which
    // connect() cannot deduce from the bare name.
    const auto byVector = static_cast<VectorSlot>(&ViewerMotion::setRotation);
    const auto byPose = static_cast<PoseSlot>(&ViewerMotion::setRotation);
    // Each motion takes in rotations reported by canvas and panel, so that its next step turns on
    // from there, and sends its own result to both.
    for (ViewerMotion* motion : {static_cast<ViewerMotion*>(randomMotion_), static_cast<ViewerMotion*>(spinningMotion_)}) {
        connect(canvas, &ViewerCanvasGL::rotationChanged, motion, byVector);
        connect(canvas, &ViewerCanvasGL::poseChanged, motion, byPose);
        connect(panel, &ViewerPosePanel::rotationChanged, motion, byVector);
        connect(motion, &ViewerMotion::rotationChanged, canvas, &ViewerCanvasGL::setRotation);
        connect(motion, &ViewerMotion::rotationChanged, panel, &ViewerPosePanel::setRotation);
    }
    // The motion that is idle follows the one that runs. When the user switches between them, the
    // new one goes on from the rotation the other reached instead of jumping back to an old one.
    connect(randomMotion_, &ViewerMotion::rotationChanged, spinningMotion_, byVector);
    connect(spinningMotion_, &ViewerMotion::rotationChanged, randomMotion_, byVector);
    // The canvas is also the context object, so the connection ends with it and the captured
    // pointer is not used afterwards.
    connect(animation_, &ViewerAnimation::currentIndexChanged, canvas, [canvas] { canvas->repaint(); });
    connect(croppedSnapshotAction_, &QAction::triggered, canvas, &ViewerCanvasGL::croppedSnapshot);
    // The scale bar panel is optional, but it must be set before initialize(): one that is set
    // later gets no connections.
    if (scaleBarPanel_) {
        connect(canvas, &ViewerCanvasGL::boundingBoxChanged, scaleBarPanel_, &ViewerScaleBarPanel::setBoundingBox);
        connect(scaleBarPanel_, &ViewerScaleBarPanel::scaleBarChanged, canvas, &ViewerCanvasGL::setScaleBar);
    }
}

// The random motion answers for both, since the setters below give the two the same value.
int ViewerMediator::getRandomMotionAngle() const { return randomMotion_->getAngle(); }
int ViewerMediator::getMotionTimeout() const { return randomMotion_->getTimeout(); }

void ViewerMediator::setRandomMotionAngle(int angle)
{
    randomMotion_->setAngle(angle);
    spinningMotion_->setAngle(angle);
    QSettings().setValue(QLatin1String(angleKey), angle);
}

void ViewerMediator::setMotionTimeout(int timeout)
{
    randomMotion_->setTimeout(timeout);
    spinningMotion_->setTimeout(timeout);
    QSettings().setValue(QLatin1String(timeoutKey), timeout);
}

// Returning true consumes the event. R toggles the random motion and goes no further; Delete is
// swallowed without any effect, so the canvas does not get it. Other keys and other events take
// the base class's path on to the canvas.
bool ViewerMediator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_R) {
            toggleRandomMotion();
            return true;
        }
        if (key == Qt::Key_Delete) return true;
    }
    return QObject::eventFilter(watched, event);
}

void ViewerMediator::resetPose() { setPose(Pose()); }

// The lights are copied from the canvas into the new pose first, so a standard pose or a reset
// changes the view but not the lighting. The canvas emits nothing from its setPose(), hence the
// panel has to be given the same pose explicitly.
void ViewerMediator::setPose(const Pose& pose)
{
    Pose copy = pose;
    const Pose current = canvas_->getPose();
    copy.setAmbientLight(current.getAmbientLight());
    copy.setDiffuseLight(current.getDiffuseLight());
    copy.setSpecularLight(current.getSpecularLight());
    canvas_->setPose(copy);
    posePanel_->setPose(copy);
}

void ViewerMediator::setStandardPose1() { setPose(Pose::canonicalPose1()); }
void ViewerMediator::setStandardPose2() { setPose(Pose::canonicalPose2()); }
void ViewerMediator::setStandardPose3() { setPose(Pose::canonicalPose3()); }
void ViewerMediator::setRevStandardPose1() { setPose(Pose::reverseCanonicalPose1()); }
void ViewerMediator::setRevStandardPose2() { setPose(Pose::reverseCanonicalPose2()); }
void ViewerMediator::setRevStandardPose3() { setPose(Pose::reverseCanonicalPose3()); }

void ViewerMediator::uncroppedSnapshot() { canvas_->uncroppedSnapshot(); }

void ViewerMediator::videoStart()
{
    // The encoder is looked up once on the search path; the check runs it directly.
    const QString program = videoEncoderProgram();
    bool available = false;
    if (!program.isEmpty()) {
        // waitForFinished(-1) waits without a time limit and returns false when the program could
        // not be started. Only a normal exit with code 0 counts as available; otherwise the
        // recorder is not initialized.
        QProcess check;
        check.start(program, {QStringLiteral("-L")});
        available = check.waitForFinished(-1) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
    }
    if (!available) {
        QMessageBox::critical(canvas_, QStringLiteral("QMessageBox::critical()"),
                              tr("Please install ffmpeg software  https://ffmpeg.org/download.html"),
                              QMessageBox::Abort);
        return;
    }
    video_->initialize(*canvas_);
}

// Both motions drive the same view rotation, so the other one is stopped before this one starts.
// If this one is already running, the call just stops it and leaves the other alone.
void ViewerMediator::toggleRandomMotion()
{
    if (!randomMotion_->isActive()) spinningMotion_->setActive(false);
    randomMotion_->toggle();
}

void ViewerMediator::toggleSpinningMotion()
{
    if (!spinningMotion_->isActive()) randomMotion_->setActive(false);
    spinningMotion_->toggle();
}

void ViewerMediator::runRandomMotionAngleDialog()
{
    bool ok = false;
    const int value = QInputDialog::getInt(parentWidget(), QString(), tr("Enter motion angle (in degrees):"),
                                           getRandomMotionAngle(), -180, 180, 1, &ok);
    if (ok) setRandomMotionAngle(value);
}

// An interval of 0 is allowed: the timer then fires each time the event loop has nothing else to
// do. Cancelling leaves the interval and the stored setting as they are.
void ViewerMediator::runRandomMotionTimeoutDialog()
{
    bool ok = false;
    const int value = QInputDialog::getInt(parentWidget(), QString(), tr("Enter motion interval (msec):"),
                                           getMotionTimeout(), 0, 10000, 1, &ok);
    if (ok) setMotionTimeout(value);
}

// A running animation is stopped without questions; the dialogs come up only before a start. A
// cancelled dialog returns the value it was opened with, so the step size or timeout in force is
// kept.
void ViewerMediator::toggleAnimation()
{
    if (animation_->isRunning()) {
        animation_->toggle();
        return;
    }
    const int stepSize = QInputDialog::getInt(canvas_, tr("Animation step size"), tr("Enter animation step size"),
                                              animation_->getStepSize(), -2147483647, 2147483647, 1);
    const int timeout = QInputDialog::getInt(canvas_, tr("Animation timeout"), tr("Enter animation timeout"),
                                             animation_->getTimeout(), -2147483647, 2147483647, 1);
    // Only selected shapes are animated; the cast gives null for painters of another kind. With a
    // selected shape, an unselected shape and some other painter on the canvas, the list gets one
    // entry. If it stays empty, the animation keeps its earlier painters, timeout and step size.
    std::vector<PainterGL<float>*> selected;
    for (PainterGL<float>* painter : canvas_->getPainters()) {
        auto* shape = dynamic_cast<ShapeViewerPainterGL*>(painter);
        if (shape && shape->isSelected()) selected.push_back(painter);
    }
    if (!selected.empty()) {
        animation_->setPainters(selected);
        animation_->setTimeout(timeout);
        animation_->setStepSize(stepSize);
    }
    animation_->toggle();
}
