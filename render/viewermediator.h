#ifndef RENDER_VIEWERMEDIATOR_H
#define RENDER_VIEWERMEDIATOR_H

#include <QtCore/QObject>

class Pose;
class QAction;
class QMenu;
class QWidget;
class SVXRenderingVideo;
class ViewerAnimation;
class ViewerCanvasGL;
class ViewerPosePanel;
class ViewerRandomMotion;
class ViewerScaleBarPanel;
class ViewerSpinningMotion;

// Wires a 3-D viewer together: the canvas, its pose panel and the motions show what
// the others change, with no change coming back. Offers the viewer's menu actions and
// filters the canvas's keys. A window sets canvas and panel, fills its menus and then
// calls initialize() once.
class ViewerMediator : public QObject
{
    Q_OBJECT

public:
    explicit ViewerMediator(QWidget* parent);
    ~ViewerMediator() override;

    QWidget* parentWidget() const;

    void populateFileMenu(QMenu& menu);
    void populatePoseMenu(QMenu& menu);

    void setCanvas(ViewerCanvasGL& canvas);
    ViewerCanvasGL* getCanvas() const { return canvas_; }
    void setPosePanel(ViewerPosePanel& panel);
    ViewerPosePanel* getPosePanel() const { return posePanel_; }
    void setScaleBarPanel(ViewerScaleBarPanel& panel) { scaleBarPanel_ = &panel; }

    // The start values and the connections; canvas and panel must be set.
    virtual void initialize();

    int getRandomMotionAngle() const;
    int getMotionTimeout() const;
    // Both motions; stored in the settings.
    void setRandomMotionAngle(int angle);
    void setMotionTimeout(int timeout);

    ViewerRandomMotion& randomMotion() const { return *randomMotion_; }
    ViewerSpinningMotion& spinningMotion() const { return *spinningMotion_; }
    ViewerAnimation& animation() const { return *animation_; }
    SVXRenderingVideo& video() const { return *video_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void resetPose();
    // Keeps the lights in force.
    void setPose(const Pose& pose);
    void setStandardPose1();
    void setStandardPose2();
    void setStandardPose3();
    void setRevStandardPose1();
    void setRevStandardPose2();
    void setRevStandardPose3();
    void uncroppedSnapshot();
    void videoStart();
    void toggleRandomMotion();
    void toggleSpinningMotion();
    void runRandomMotionAngleDialog();
    void runRandomMotionTimeoutDialog();
    void toggleAnimation();

protected:
    void createActions();

private:
    ViewerCanvasGL* canvas_;
    ViewerPosePanel* posePanel_;
    ViewerRandomMotion* randomMotion_;
    ViewerSpinningMotion* spinningMotion_;
    SVXRenderingVideo* video_;
    ViewerAnimation* animation_;
    ViewerScaleBarPanel* scaleBarPanel_;
    QAction* snapshotAction_;
    QAction* croppedSnapshotAction_;
    QAction* recordAction_;
    QAction* toggleRandomMotionAction_;
    QAction* toggleSpinningMotionAction_;
    QAction* motionAngleAction_;
    QAction* motionTimeoutAction_;
    QAction* toggleAnimationAction_;
    QAction* standardPose1Action_;
    QAction* standardPose2Action_;
    QAction* standardPose3Action_;
    QAction* revStandardPose1Action_;
    QAction* revStandardPose2Action_;
    QAction* revStandardPose3Action_;
};

#endif
