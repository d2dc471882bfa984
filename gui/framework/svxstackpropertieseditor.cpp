/*
 * Builds a form of input widgets and translates between their contents and plain values. The
 * widgets are the storage: a setter writes into them and a getter reads them back at the time of
 * the call. Name and spacing are free text, so the matching valid function tells whether the
 * getter's result can be used. The length unit lives in its own combo box and is merged into the
 * pixel calibration when that is read. Edits in the single fields are gathered into one modified()
 * signal.
 */
#include "gui/framework/svxstackpropertieseditor.h"

#include <algorithm>
#include <vector>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxpixelcalibrationeditor.h"

SVXStackPropertiesEditor::SVXStackPropertiesEditor(QWidget* parent, bool sliceMode) : QFrame(parent)
{
    auto* group = new QGroupBox(sliceMode ? QStringLiteral("Slice properties") : QStringLiteral("Stack properties"), this);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);

    // Created in the order of the form, which is the order the focus follows.
    name_ = new QLineEdit(group);
    unit_ = new QComboBox(group);
    std::vector<int> scales = LengthUnit::availableScales();
    // Ascending powers of ten, so the list runs from the smallest unit to the largest whatever
    // order the scales arrive in.
    std::sort(scales.begin(), scales.end());
    // The scale is stored as the item's data, so that later lookups depend neither on the position
    // nor on the displayed text.
    for (int scale : scales) {
        LengthUnit unit;
        unit.setScale(scale);
        unit_->addItem(QString::fromStdString(unit.name()) + QStringLiteral(" (") +
                           QString::fromStdString(unit.symbol()) + QStringLiteral(")"),
                       scale);
    }
    // Scale -6 means 10^-6 m. findData() gives -1 when no entry has it, and the box then stays on
    // its first entry.
    const int micrometre = unit_->findData(-6);
    if (micrometre >= 0)
        unit_->setCurrentIndex(micrometre);
    spacing_ = new QLineEdit(QStringLiteral("1.0"), group);
    invertZ_ = new QCheckBox(QStringLiteral("Invert Z axis"), group);
    calibration_ = new SVXPixelCalibrationEditor(group);
    absolutePath_ = new QCheckBox(QStringLiteral("Store absolute path to images"), group);

    grid->addWidget(new QLabel(sliceMode ? QStringLiteral("Slice name") : QStringLiteral("Stack name"), group), 0, 0);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Length unit"), group), 1, 0);
    grid->addWidget(unit_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Slice spacing"), group), 2, 0);
    grid->addWidget(spacing_, 2, 1);
    grid->addWidget(invertZ_, 3, 0, 1, 2);
    grid->addWidget(calibration_, 4, 0, 1, 2);
    grid->addWidget(absolutePath_, 5, 0, 1, 2);

    // Disabling stops only the user: the setters still change these widgets and the getters still
    // read them in slice mode.
    if (sliceMode) {
        unit_->setEnabled(false);
        invertZ_->setEnabled(false);
        absolutePath_->setEnabled(false);
    }

    // textEdited and clicked report user actions only, so setText() and setChecked() stay silent.
    // currentIndexChanged also fires when code changes the selection, hence connecting after the
    // micrometre default was chosen keeps construction silent.
    connect(name_, &QLineEdit::textEdited, this, &SVXStackPropertiesEditor::modified);
    connect(spacing_, &QLineEdit::textEdited, this, &SVXStackPropertiesEditor::modified);
    connect(unit_, &QComboBox::currentIndexChanged, this, &SVXStackPropertiesEditor::modified);
    connect(invertZ_, &QCheckBox::clicked, this, &SVXStackPropertiesEditor::modified);
    connect(absolutePath_, &QCheckBox::clicked, this, &SVXStackPropertiesEditor::modified);
    connect(calibration_, &SVXPixelCalibrationEditor::modified, this, &SVXStackPropertiesEditor::modified);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
}

void SVXStackPropertiesEditor::setName(const std::string& name, bool select)
{
    name_->setText(QString::fromStdString(name));
    if (select) {
        // Typing replaces the proposed name.
        name_->selectAll();
        name_->setFocus(Qt::OtherFocusReason);
    }
}

std::string SVXStackPropertiesEditor::getName() const
{
    return name_->text().toStdString();
}

// A call that really changes the selection emits modified(), unlike setName() or
// setSliceSpacing(); a caller that loads values has to expect it.
void SVXStackPropertiesEditor::setLengthUnit(const LengthUnit& unit)
{
    const int index = unit_->findData(unit.getScale());
    if (index >= 0)
        unit_->setCurrentIndex(index);
}

// Rebuilt from the scale in the item's data. With nothing selected the data is invalid and toInt()
// gives 0, which is the scale of the metre.
LengthUnit SVXStackPropertiesEditor::getLengthUnit() const
{
    LengthUnit unit;
    unit.setScale(unit_->currentData().toInt());
    return unit;
}

// Six significant digits: 0.1234567 is shown, and read back, as 0.123457. Number and parser both
// use the C locale, so the decimal separator is a point whatever the system's language.
void SVXStackPropertiesEditor::setSliceSpacing(float spacing)
{
    spacing_->setText(QString::number(spacing, 'g', 6));
}

float SVXStackPropertiesEditor::getSliceSpacing() const
{
    return spacing_->text().toFloat();
}

// The unit box is not set here; a caller that wants the calibration's unit selected calls
// setLengthUnit() as well.
void SVXStackPropertiesEditor::setPixelCalibration(const PixelCalibration& calibration)
{
    calibration_->setPixelCalibration(calibration);
}

PixelCalibration SVXStackPropertiesEditor::getPixelCalibration() const
{
    PixelCalibration calibration = calibration_->getPixelCalibration();
    // Overrides whatever unit the calibration carried, so that the result agrees with the unit
    // shown in the form.
    calibration.setLengthUnit(getLengthUnit());
    return calibration;
}

void SVXStackPropertiesEditor::setInvertedZAxis(bool inverted)
{
    invertZ_->setChecked(inverted);
}

bool SVXStackPropertiesEditor::getInvertedZAxis() const
{
    return invertZ_->isChecked();
}

void SVXStackPropertiesEditor::setAbsoluteImagesPathPolicy(bool absolute)
{
    absolutePath_->setChecked(absolute);
}

bool SVXStackPropertiesEditor::getAbsoluteImagesPathPolicy() const
{
    return absolutePath_->isChecked();
}

// A name of blanks alone is refused, because simplified() reduces it to nothing. " a " passes, and
// getName() returns it with its blanks.
bool SVXStackPropertiesEditor::validName() const
{
    return !name_->text().simplified().isEmpty();
}

// Tests the parse alone, which separates a typed 0 from unreadable text, both 0 in
// getSliceSpacing(). "2.5" passes, an empty field does not; no range is checked.
bool SVXStackPropertiesEditor::validSliceSpacing() const
{
    bool ok = false;
    spacing_->text().toFloat(&ok);
    return ok;
}

bool SVXStackPropertiesEditor::validPixelCalibration() const
{
    return calibration_->validPixelCalibration();
}
