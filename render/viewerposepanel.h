/*
 * Groups the input widgets for a viewer's rotation, translation, zoom, light, background and
 * projection in one Qt frame and offers them to the outside as typed values. Data runs two ways:
 * the public slots bring values in from outside, and the private slots handle changes in the
 * controls, for which the signals carry whole values such as a vector of angles. The background is
 * kept as a value in the panel, while the other settings have no field besides their widgets.
 */
#ifndef RENDER_VIEWERPOSEPANEL_H
#define RENDER_VIEWERPOSEPANEL_H

#include <QtWidgets/QFrame>

#include "linalg/vorlavector.h"
#include "render/backgroundgl.h"
#include "render/projectiongl.h"

class Pose;
class QCheckBox;
class QComboBox;
class QInputBox;
class QPushButton;

// The column of controls beside a 3-D viewer: rotation, translation, zoom, lights,
// background, projection and bounding box. User changes are published through the
// signals; the setters change the controls silently.
class ViewerPosePanel : public QFrame
{
    Q_OBJECT

public:
    explicit ViewerPosePanel(QWidget* parent = nullptr);

    // The reference is to the panel's own member, so it follows later changes and must not outlive
    // the panel.
    const BackgroundGL& getBackground() const { return background_; }

    // The axis runs from 0 to 2 and is not checked. Const covers only the pointer, so the caller
    // gets a box it can change.
    QInputBox& rotationBox(int axis) const { return *rotation_[axis]; }
    // Just two axes here, 0 and 1: an index of 2 would read past the array.
    QInputBox& translationBox(int axis) const { return *translation_[axis]; }
    QInputBox& zoomBox() const { return *zoom_; }
    QInputBox& ambientBox() const { return *ambient_; }
    QInputBox& diffuseBox() const { return *diffuse_; }
    QInputBox& specularBox() const { return *specular_; }
    QPushButton& colorButton() const { return *colorButton_; }
    QComboBox& backgroundTypeBox() const { return *backgroundType_; }
    QComboBox& projectionTypeBox() const { return *projectionType_; }
    QInputBox& strengthBox() const { return *strength_; }
    QCheckBox& boundingBoxCheck() const { return *boundingBoxShow_; }
    QInputBox& scalingBox() const { return *scaling_; }

signals:
    void rotationChanged(const Vector<float>& rotation);
    void translationChanged(const Vector<int>& translation);
    void zoomChanged(int zoom);
    void boundingBoxScalingChanged(int percent);
    void ambientLightChanged(int level);
    void diffuseLightChanged(int level);
    void specularLightChanged(int level);
    void backgroundChanged(const BackgroundGL& background);
    void projectionChanged(const ProjectionGL& projection);
    void boundingBoxToggled(bool on);

public slots:
    void setRotation(const Vector<float>& rotation);
    void setTranslation(const Vector<int>& translation);
    void setZoom(int zoom);
    void setBoundingBoxScaling(int percent);
    void setAmbientLight(int level);
    void setDiffuseLight(int level);
    void setSpecularLight(int level);
    void setPose(const Pose& pose);

private slots:
    void processRotationChange();
    void processTranslationChange();
    void runBackgroundColorDialog();
    void processBackgroundTypeChange(const QString& text);
    void processProjectionTypeChange(const QString& text);
    void processPerspectiveStrengthChange(int strength);

private:
    BackgroundGL background_;
    // The accessors dereference these pointers unchecked, so each must point to a live widget
    // before its accessor is called.
    QInputBox* rotation_[3];
    QInputBox* translation_[2];
    QInputBox* zoom_;
    QInputBox* ambient_;
    QInputBox* diffuse_;
    QInputBox* specular_;
    QPushButton* colorButton_;
    QComboBox* backgroundType_;
    QComboBox* projectionType_;
    QInputBox* strength_;
    QCheckBox* boundingBoxShow_;
    QInputBox* scaling_;
};

#endif
