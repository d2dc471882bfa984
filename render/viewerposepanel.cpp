/*
 * Builds the column of controls for a 3-D view and translates between them and the view's values.
 * An edit by the user leaves as a signal that carries a complete value, such as all three angles,
 * even if one box changed. In the other direction the setters write values from outside into the
 * boxes. The background is kept as a member, so colour and type can be changed separately, while a
 * projection is built anew from the controls for each signal.
 */
#include "render/viewerposepanel.h"

#include <cmath>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/qinputbox.h"
#include "stack/pose.h"

namespace {

// A group box whose controls stand one below the other, tight.
QVBoxLayout* columnOf(QGroupBox* box)
{
    // Constructed with the box as parent, the layout is installed on it and owned by it.
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(0);
    layout->setContentsMargins(5, 5, 5, 5);
    return layout;
}

QLabel* fixedLabel(const QString& text, QWidget* parent)
{
    // The fixed size leaves any spare width of the row to the control beside the label.
    auto* label = new QLabel(text, parent);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

} // namespace

// Start values are set before the signals are connected, so building the panel reports no changes.
ViewerPosePanel::ViewerPosePanel(QWidget* parent) : QFrame(parent)
{
    auto* inner = new QFrame(this);
    auto* boxes = new QVBoxLayout(inner);
    boxes->setContentsMargins(5, 5, 5, 5);
    boxes->setSpacing(5);

    auto* rotationGroup = new QGroupBox(tr("Rotation"), inner);
    auto* rotationLayout = columnOf(rotationGroup);
    const char* axes[] = {"x ", "y ", "z "};
    for (int i = 0; i < 3; ++i) {
        rotation_[i] = new QInputBox(QString::fromLatin1(axes[i]), rotationGroup, -180, 180, tr(" deg."));
        // Must come before the connection: processRotationChange() reads all three boxes, and
        // during the first round the other two do not exist yet.
        rotation_[i]->setValue(0);
        rotationLayout->addWidget(rotation_[i]);
        connect(rotation_[i], &QInputBox::valueChanged, this, &ViewerPosePanel::processRotationChange);
    }

    auto* translationGroup = new QGroupBox(tr("Translation"), inner);
    auto* translationLayout = columnOf(translationGroup);
    // Only x and y, in the plane of the screen; the first two axis labels are used again.
    for (int i = 0; i < 2; ++i) {
        translation_[i] = new QInputBox(QString::fromLatin1(axes[i]), translationGroup, -100, 100, tr(" %"));
        translation_[i]->setValue(0);
        translationLayout->addWidget(translation_[i]);
        connect(translation_[i], &QInputBox::valueChanged, this, &ViewerPosePanel::processTranslationChange);
    }

    auto* zoomGroup = new QGroupBox(tr("Zoom"), inner);
    zoom_ = new QInputBox(QString(), zoomGroup, 5, 1000, tr(" %"));
    zoom_->setValue(100);
    columnOf(zoomGroup)->addWidget(zoom_);
    connect(zoom_, &QInputBox::valueChanged, this, &ViewerPosePanel::zoomChanged);

    auto* lightGroup = new QGroupBox(tr("Light"), inner);
    auto* lightLayout = columnOf(lightGroup);
    ambient_ = new QInputBox(tr("Ambient  "), lightGroup, 0, 255, QStringLiteral(" "));
    diffuse_ = new QInputBox(tr("Diffuse  "), lightGroup, 0, 255, QStringLiteral(" "));
    specular_ = new QInputBox(tr("Specular "), lightGroup, 0, 255, QStringLiteral(" "));
    // The lights start at 0 here; ViewerMediator::initialize() later puts in the levels that the
    // canvas gets as well.
    for (QInputBox* light : {ambient_, diffuse_, specular_}) {
        light->setValue(0);
        lightLayout->addWidget(light);
    }
    connect(ambient_, &QInputBox::valueChanged, this, &ViewerPosePanel::ambientLightChanged);
    connect(diffuse_, &QInputBox::valueChanged, this, &ViewerPosePanel::diffuseLightChanged);
    connect(specular_, &QInputBox::valueChanged, this, &ViewerPosePanel::specularLightChanged);

    auto* backgroundGroup = new QGroupBox(tr("Background"), inner);
    auto* backgroundLayout = new QGridLayout(backgroundGroup);
    colorButton_ = new QPushButton(tr("Select..."), backgroundGroup);
    backgroundType_ = new QComboBox(backgroundGroup);
    backgroundType_->addItems({tr("Gradient"), tr("Uniform")});
    backgroundLayout->addWidget(fixedLabel(tr("Color "), backgroundGroup), 0, 0);
    backgroundLayout->addWidget(colorButton_, 0, 1);
    backgroundLayout->addWidget(fixedLabel(tr("Type "), backgroundGroup), 1, 0);
    backgroundLayout->addWidget(backgroundType_, 1, 1);
    connect(colorButton_, &QPushButton::clicked, this, &ViewerPosePanel::runBackgroundColorDialog);
    // textActivated comes only from a choice by the user, not from a change made in code.
    connect(backgroundType_, &QComboBox::textActivated, this, &ViewerPosePanel::processBackgroundTypeChange);

    auto* projectionGroup = new QGroupBox(tr("Projection"), inner);
    auto* projectionLayout = new QGridLayout(projectionGroup);
    projectionType_ = new QComboBox(projectionGroup);
    projectionType_->addItems({tr("Perspective"), tr("Orthographic")});
    strength_ = new QInputBox(tr("Strength "), projectionGroup, 1, 5, QStringLiteral(" "));
    strength_->setValue(1);
    projectionLayout->addWidget(fixedLabel(tr("Type "), projectionGroup), 0, 0);
    projectionLayout->addWidget(projectionType_, 0, 1);
    projectionLayout->addWidget(strength_, 1, 0, 1, 2);
    connect(projectionType_, &QComboBox::textActivated, this, &ViewerPosePanel::processProjectionTypeChange);
    connect(strength_, &QInputBox::valueChanged, this, &ViewerPosePanel::processPerspectiveStrengthChange);

    auto* boundingBoxGroup = new QGroupBox(tr("Bounding box"), inner);
    auto* boundingBoxLayout = columnOf(boundingBoxGroup);
    boundingBoxShow_ = new QCheckBox(tr("Show bounding box"), boundingBoxGroup);
    boundingBoxShow_->setChecked(true);
    // The box takes 100 to 110 %; the mediator's start value of 110 is the upper end.
    scaling_ = new QInputBox(tr("Scaling"), boundingBoxGroup, 100, 110, QStringLiteral("%"));
    scaling_->setValue(100);
    boundingBoxLayout->addWidget(boundingBoxShow_);
    boundingBoxLayout->addWidget(scaling_);
    connect(boundingBoxShow_, &QCheckBox::toggled, this, &ViewerPosePanel::boundingBoxToggled);
    // The scaling can be edited only while the box is shown. Box checked and scaling enabled is
    // also the state both start in.
    connect(boundingBoxShow_, &QCheckBox::toggled, scaling_, &QWidget::setEnabled);
    connect(scaling_, &QInputBox::valueChanged, this, &ViewerPosePanel::boundingBoxScalingChanged);

    for (QGroupBox* group :
         {rotationGroup, translationGroup, zoomGroup, lightGroup, backgroundGroup, projectionGroup, boundingBoxGroup})
        boxes->addWidget(group);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(inner);
    // The stretch takes up spare height, which keeps the groups together at the top.
    layout->addStretch();
}

void ViewerPosePanel::setRotation(const Vector<float>& rotation)
{
    // Rounds to the nearest degree, with halves going up: 12.5 gives 13 and -12.5 gives -12. The
    // floor matters for negative angles: -12.7 becomes -12.2 and then -13, where the cast alone
    // would cut it to -12. The vector must have three elements.
    for (int i = 0; i < 3; ++i) rotation_[i]->setValue(static_cast<int>(std::floor(rotation[i] + 0.5f)));
}

void ViewerPosePanel::setTranslation(const Vector<int>& translation)
{
    for (int i = 0; i < 2; ++i) translation_[i]->setValue(translation[i]);
}

void ViewerPosePanel::setZoom(int zoom) { zoom_->setValue(zoom); }
void ViewerPosePanel::setBoundingBoxScaling(int percent) { scaling_->setValue(percent); }
void ViewerPosePanel::setAmbientLight(int level) { ambient_->setValue(level); }
void ViewerPosePanel::setDiffuseLight(int level) { diffuse_->setValue(level); }
void ViewerPosePanel::setSpecularLight(int level) { specular_->setValue(level); }

// Covers what a pose holds for this panel; bounding box scaling, background and projection stay as
// they are.
void ViewerPosePanel::setPose(const Pose& pose)
{
    setRotation(pose.getRotation());
    setTranslation(pose.getTranslation());
    setZoom(pose.getZoom());
    setAmbientLight(pose.getAmbientLight());
    setDiffuseLight(pose.getDiffuseLight());
    setSpecularLight(pose.getSpecularLight());
}

// The boxes hold whole degrees, so the rotation sent out does too. If the view stands at (12.25,
// 0, 0), the x box shows 12, and setting y to 5 sends (12, 5, 0).
void ViewerPosePanel::processRotationChange()
{
    Vector<float> rotation(3);
    for (int i = 0; i < 3; ++i) rotation[i] = static_cast<float>(rotation_[i]->getValue());
    emit rotationChanged(rotation);
}

void ViewerPosePanel::processTranslationChange()
{
    Vector<int> translation(2);
    for (int i = 0; i < 2; ++i) translation[i] = translation_[i]->getValue();
    emit translationChanged(translation);
}

void ViewerPosePanel::runBackgroundColorDialog()
{
    const Vector<int>& c = background_.getColor();
    const QColor chosen = QColorDialog::getColor(QColor(c[0], c[1], c[2]), nullptr);
    // A cancelled dialog returns an invalid colour; the background then stays and nothing is
    // emitted.
    if (!chosen.isValid()) return;
    Vector<int> rgb(3);
    rgb[0] = chosen.red();
    rgb[1] = chosen.green();
    rgb[2] = chosen.blue();
    background_.setColor(rgb);
    emit backgroundChanged(background_);
}

// Only the gradient flag changes; the colour chosen earlier is sent along with it.
void ViewerPosePanel::processBackgroundTypeChange(const QString& text)
{
    background_.setGradientEnabled(text == QLatin1String("Gradient"));
    emit backgroundChanged(background_);
}

void ViewerPosePanel::processProjectionTypeChange(const QString& text)
{
    ProjectionGL projection;
    const bool perspective = text == QLatin1String("Perspective");
    if (perspective) {
        projection.setPerspective();
        projection.setPerspectiveStrength(static_cast<float>(strength_->getValue()));
    } else {
        projection.setOrthographic();
    }
    // The strength has a meaning only for the perspective view. Disabling the box keeps the user
    // from changing it during an orthographic one, but its value remains and is used again on the
    // way back.
    strength_->setEnabled(perspective);
    emit projectionChanged(projection);
}

// Can set perspective without asking for the type, because the strength box is disabled while the
// projection is orthographic.
void ViewerPosePanel::processPerspectiveStrengthChange(int strength)
{
    ProjectionGL projection;
    projection.setPerspective();
    projection.setPerspectiveStrength(static_cast<float>(strength));
    emit projectionChanged(projection);
}
