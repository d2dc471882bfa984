/*
 * Builds the form for the spot extraction settings and moves values between its widgets and a
 * configuration object. setConfig fills the widgets and remembers the volume size and resolution
 * it was given. Those two vectors are the reference from which sizeChange and resolutionChange
 * recompute the partner box when a size or a resolution is edited. getConfig reads the widgets
 * back into a fresh object. While code writes a size or resolution box its signals are blocked, so
 * that paired boxes do not drive each other in a loop.
 */
#include "gui/analysis/svxspotextractionconfigeditor.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include "linalg/maths.h"

namespace {

// The fixed size policy keeps the label from growing, which leaves spare width to the field beside
// it.
QLabel* fixedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// The range starts at 1, so a configured radius of 0 is shown, and later returned, as 1. A radius
// above the maximum is cut to it in the same way.
QSpinBox* radiusBox(int maximum, const QString& name, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(1, maximum);
    box->setSingleStep(1);
    box->setSuffix(QStringLiteral(" voxels"));
    box->setAlignment(Qt::AlignRight);
    return box;
}

// A checkable group starts out checked. Unchecking it disables the widgets inside but keeps their
// values, so getConfig still returns the radius of a step that is switched off.
QGroupBox* checkableGroup(const QString& title, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    group->setCheckable(true);
    return group;
}

// The position in this table is the axis index used for size_, resolution_, the remembered vectors
// and the change slots. The lower-case letter also starts the object names, such as "xSize".
const char* const axisNames[3] = {"X", "Y", "Z"};

} // namespace

SVXSpotExtractionConfigEditor::SVXSpotExtractionConfigEditor(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);

    resizeGroup_ = checkableGroup(QStringLiteral("Resizing volume"), this);
    auto* resizeGrid = new QGridLayout(resizeGroup_);
    resizeGrid->addWidget(new QLabel(QStringLiteral("Size (voxels)"), resizeGroup_), 0, 1, Qt::AlignLeft);
    resizeGrid->addWidget(new QLabel(QStringLiteral("Resolution (units)"), resizeGroup_), 0, 2, Qt::AlignLeft);
    for (int a = 0; a < 3; ++a) {
        const QString axis = QString::fromLatin1(axisNames[a]);
        QLabel* label = a == 0 ? fixedLabel(axis, resizeGroup_) : new QLabel(axis, resizeGroup_);
        label->setAlignment(Qt::AlignCenter);
        resizeGrid->addWidget(label, a + 1, 0);
        size_[a] = new QSpinBox(resizeGroup_);
        size_[a]->setObjectName(axis.toLower() + QStringLiteral("Size"));
        // Axes 0 and 1 accept 10 to 4096 voxels, axis 2 accepts 2 to 250. Values outside are
        // clamped by the box, so a volume of 5 slices fits but one of 300 is shown as 250.
        size_[a]->setRange(a == 2 ? 2 : 10, a == 2 ? 250 : 4096);
        size_[a]->setSingleStep(1);
        size_[a]->setAlignment(Qt::AlignRight);
        resizeGrid->addWidget(size_[a], a + 1, 1);
        resolution_[a] = new QDoubleSpinBox(resizeGroup_);
        resolution_[a]->setObjectName(axis.toLower() + QStringLiteral("Resolution"));
        resolution_[a]->setRange(0.01, 50.0);
        resolution_[a]->setSingleStep(0.01);
        resolution_[a]->setAlignment(Qt::AlignRight);
        resizeGrid->addWidget(resolution_[a], a + 1, 2);
    }
    layout->addWidget(resizeGroup_);

    smoothingGroup_ = checkableGroup(QStringLiteral("Smoothing filter"), this);
    auto* smoothingGrid = new QGridLayout(smoothingGroup_);
    // Radio buttons with the same parent exclude each other. The group box as parent therefore
    // makes these three one choice, independent of the two top-hat buttons.
    average_ = new QRadioButton(QStringLiteral("Average"), smoothingGroup_);
    median_ = new QRadioButton(QStringLiteral("Median"), smoothingGroup_);
    gaussian_ = new QRadioButton(QStringLiteral("Gaussian"), smoothingGroup_);
    smoothingGrid->addWidget(average_, 0, 0);
    smoothingGrid->addWidget(median_, 0, 1);
    smoothingGrid->addWidget(gaussian_, 0, 2);
    smoothingRadius_ = radiusBox(5, QStringLiteral("smoothingRadius"), smoothingGroup_);
    smoothingGrid->addWidget(fixedLabel(QStringLiteral("Radius"), smoothingGroup_), 1, 0);
    smoothingGrid->addWidget(smoothingRadius_, 1, 1, 1, 2);
    layout->addWidget(smoothingGroup_);

    tophatGroup_ = checkableGroup(QStringLiteral("Top-hat filter"), this);
    auto* tophatGrid = new QGridLayout(tophatGroup_);
    flat_ = new QRadioButton(QStringLiteral("Flat"), tophatGroup_);
    spherical_ = new QRadioButton(QStringLiteral("Spherical"), tophatGroup_);
    tophatGrid->addWidget(flat_, 0, 0);
    tophatGrid->addWidget(spherical_, 0, 1);
    tophatRadius_ = radiusBox(15, QStringLiteral("tophatRadius"), tophatGroup_);
    tophatGrid->addWidget(fixedLabel(QStringLiteral("Radius"), tophatGroup_), 1, 0);
    tophatGrid->addWidget(tophatRadius_, 1, 1);
    layout->addWidget(tophatGroup_);

    isotropyGroup_ = checkableGroup(QStringLiteral("Isotropy filter"), this);
    auto* isotropyRow = new QHBoxLayout(isotropyGroup_);
    isotropyRadius_ = radiusBox(15, QStringLiteral("isotropyRadius"), isotropyGroup_);
    isotropyRow->addWidget(fixedLabel(QStringLiteral("Radius"), isotropyGroup_));
    isotropyRow->addWidget(isotropyRadius_);
    layout->addWidget(isotropyGroup_);

    resultsGroup_ = new QGroupBox(QStringLiteral("Results"), this);
    auto* resultsGrid = new QGridLayout(resultsGroup_);
    separateModels_ = new QCheckBox(QStringLiteral("Create one model per spot"), resultsGroup_);
    equivalentSpheres_ = new QCheckBox(QStringLiteral("Represent spots using equivalent spheres"), resultsGroup_);
    resultsGrid->addWidget(separateModels_, 1, 0, 1, 2);
    resultsGrid->addWidget(equivalentSpheres_, 2, 0, 1, 2);
    // setConfig does not write this field, so a new editor offers this text whatever basename an
    // earlier run used.
    basename_ = new QLineEdit(QStringLiteral("spot"), resultsGroup_);
    basename_->setObjectName(QStringLiteral("basename"));
    resultsGrid->addWidget(fixedLabel(QStringLiteral("Model(s) basename"), resultsGroup_), 3, 0);
    resultsGrid->addWidget(basename_, 3, 1);
    layout->addWidget(resultsGroup_);

    // Connected after the ranges are set: setRange has already moved the boxes from 0 to their
    // minimum, and those changes should not reach the slots.
    connect(size_[0], &QSpinBox::valueChanged, this, &SVXSpotExtractionConfigEditor::xSizeChange);
    connect(size_[1], &QSpinBox::valueChanged, this, &SVXSpotExtractionConfigEditor::ySizeChange);
    connect(size_[2], &QSpinBox::valueChanged, this, &SVXSpotExtractionConfigEditor::zSizeChange);
    connect(resolution_[0], &QDoubleSpinBox::valueChanged, this, &SVXSpotExtractionConfigEditor::xResolutionChange);
    connect(resolution_[1], &QDoubleSpinBox::valueChanged, this, &SVXSpotExtractionConfigEditor::yResolutionChange);
    connect(resolution_[2], &QDoubleSpinBox::valueChanged, this, &SVXSpotExtractionConfigEditor::zResolutionChange);

    // Hidden but still live: setConfig sets its check mark and getConfig reads it, so the resize
    // state passes through the editor without the user being able to change it.
    resizeGroup_->hide();
}

SVXSpotExtractionConfigEditor::~SVXSpotExtractionConfigEditor() = default;

void SVXSpotExtractionConfigEditor::setConfig(const SVXSpotExtractionConfig& config)
{
    smoothingRadius_->setValue(config.getSmoothingFilterRadius());
    tophatRadius_->setValue(config.getTophatFilterRadius());
    isotropyRadius_->setValue(config.getIsotropyFilterRadius());

    // Keeps the size as given, not as the box shows it after clamping, so later conversions start
    // from the true extent. The loop bound also accepts a configuration whose vectors are still
    // empty.
    volumeSize_ = config.getVolumeSize();
    for (int a = 0; a < 3 && a < volumeSize_.getSize(); ++a) {
        const QSignalBlocker blocker(size_[a]);
        size_[a]->setValue(volumeSize_[a]);
    }
    volumeResolution_ = config.getResolution();
    for (int a = 0; a < 3 && a < volumeResolution_.getSize(); ++a) {
        // Without the blocker the rounding of the box would alter the size. With 512 voxels at
        // 0.104 the box shows 0.10, and resolutionChange would then set the size to about 532.
        const QSignalBlocker blocker(resolution_[a]);
        resolution_[a]->setValue(volumeResolution_[a]);
    }

    resizeGroup_->setChecked(config.getResizeState());
    smoothingGroup_->setChecked(config.isSmoothingFilterEnabled());
    tophatGroup_->setChecked(config.isTophatFilterEnabled());
    isotropyGroup_->setChecked(config.isIsotropyFilterEnabled());

    switch (config.getSmoothingFilterType()) {
    case SpotAverageSmoothing:
        // Checking one button unchecks its siblings, so the others need no call.
        average_->setChecked(true);
        break;
    case SpotMedianSmoothing:
        median_->setChecked(true);
        break;
    case SpotGaussianSmoothing:
        gaussian_->setChecked(true);
        break;
    }
    switch (config.getTophatFilterType()) {
    case SpotFlatTopHat:
        flat_->setChecked(true);
        break;
    case SpotSphericalTopHat:
        spherical_->setChecked(true);
        break;
    }

    separateModels_->setChecked(config.isSeparateModelsEnabled());
    equivalentSpheres_->setChecked(config.isEquivalentSpheresEnabled());
}

// Starts from a default configuration and overwrites what the widgets hold. The size and
// resolution come from the boxes, clamped and rounded to the two decimals a double spin box has by
// default, not from the remembered vectors.
SVXSpotExtractionConfig SVXSpotExtractionConfigEditor::getConfig() const
{
    SVXSpotExtractionConfig config;
    config.setSmoothingFilterRadius(smoothingRadius_->value());
    config.setTophatFilterRadius(tophatRadius_->value());
    config.setIsotropyFilterRadius(isotropyRadius_->value());
    Vector<int> size(3);
    Vector<double> resolution(3);
    for (int a = 0; a < 3; ++a) {
        size[a] = size_[a]->value();
        resolution[a] = resolution_[a]->value();
    }
    config.setNewSize(size);
    config.setNewResolution(resolution);
    config.setBasename(basename_->text().toStdString());
    config.setSeparateModelsEnabled(separateModels_->isChecked());
    config.setEquivalentSpheresEnabled(equivalentSpheres_->isChecked());
    config.setResizeState(resizeGroup_->isChecked());
    config.setSmoothingFilterEnabled(smoothingGroup_->isChecked());
    config.setTophatFilterEnabled(tophatGroup_->isChecked());
    config.setIsotropyFilterEnabled(isotropyGroup_->isChecked());
    // Gaussian is what remains when neither of the other two is checked, which is also the case
    // before setConfig has been called. Spherical plays the same part for the top-hat below.
    config.setSmoothingFilterType(average_->isChecked()  ? SpotAverageSmoothing
                                  : median_->isChecked() ? SpotMedianSmoothing
                                                         : SpotGaussianSmoothing);
    config.setTophatFilterType(flat_->isChecked() ? SpotFlatTopHat : SpotSphericalTopHat);
    return config;
}

void SVXSpotExtractionConfigEditor::xSizeChange(int n) { sizeChange(0, n); }
void SVXSpotExtractionConfigEditor::ySizeChange(int n) { sizeChange(1, n); }
void SVXSpotExtractionConfigEditor::zSizeChange(int n) { sizeChange(2, n); }
void SVXSpotExtractionConfigEditor::xResolutionChange(double v) { resolutionChange(0, v); }
void SVXSpotExtractionConfigEditor::yResolutionChange(double v) { resolutionChange(1, v); }
void SVXSpotExtractionConfigEditor::zResolutionChange(double v) { resolutionChange(2, v); }

// The extent S[a] x R[a] of the axis stays; without shown settings nothing follows.
void SVXSpotExtractionConfigEditor::sizeChange(int axis, int n)
{
    // The vectors are empty until setConfig has supplied them, so the length tests must come
    // before the indexing. The last test prevents a division by zero.
    if (axis >= volumeSize_.getSize() || axis >= volumeResolution_.getSize() || n == 0) return;
    // With 512 voxels at 0.2 the extent is 102.4; a new size of 256 gives a resolution of 0.4. The
    // remembered values are used, not the current boxes, so rounding errors do not build up over
    // several edits.
    const float resolution = static_cast<float>(volumeSize_[axis] * volumeResolution_[axis] / n);
    // Otherwise the new resolution, rounded by its box, would come back through resolutionChange
    // and overwrite the size being typed.
    const QSignalBlocker blocker(resolution_[axis]);
    resolution_[axis]->setValue(resolution);
}

// The inverse of sizeChange, with the same reference extent and the same guards.
void SVXSpotExtractionConfigEditor::resolutionChange(int axis, double v)
{
    if (axis >= volumeSize_.getSize() || axis >= volumeResolution_.getSize() || v == 0.0) return;
    // Returning to the original resolution restores the original size exactly. Otherwise the
    // extent is divided and rounded: 512 voxels at 0.2 with a new resolution of 0.3 give 341.33,
    // so 341. The size box may still clamp the result to its own range.
    const int size = v == volumeResolution_[axis] ? volumeSize_[axis]
                                                  : Maths::fround(volumeResolution_[axis] * volumeSize_[axis] / v);
    const QSignalBlocker blocker(size_[axis]);
    size_[axis]->setValue(size);
}
