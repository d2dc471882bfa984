/*
 * Lets the user type two of three calibration values and leaves the third to
 * PixelCalibration::compute(). The index of the configuration box decides which field is disabled
 * and which text is skipped on reading. Reading does not check the texts, so
 * validPixelCalibration() has to be asked before getPixelCalibration().
 */
#include "gui/framework/svxpixelcalibrationeditor.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace {

// QString::toFloat reads in the C locale: "1.5" passes, "1,5" and an empty text fail. Zero and
// negative numbers pass.
bool readsAsNumber(const QLineEdit& field)
{
    bool ok = false;
    field.text().toFloat(&ok);
    return ok;
}

// Gives 0 for a text that is no number.
float number(const QLineEdit& field)
{
    return field.text().toFloat();
}

} // namespace

SVXPixelCalibrationEditor::SVXPixelCalibrationEditor(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(5);
    config_ = new QComboBox(this);
    config_->addItem(QStringLiteral("Aspect ratio & Pixel width "));
    config_->addItem(QStringLiteral("Aspect ratio & Pixel height"));
    config_->addItem(QStringLiteral("Pixel width  & Pixel height"));
    config_->setCurrentIndex(0);
    grid->addWidget(config_, 0, 0, 1, 2);
    const char* texts[3] = {"Aspect ratio", "Pixel width ", "Pixel height"};
    for (int i = 0; i < 3; ++i) {
        labels_[i] = new QLabel(QString::fromLatin1(texts[i]), this);
        fields_[i] = new QLineEdit(QStringLiteral("1.0"), this);
        grid->addWidget(labels_[i], i + 1, 0);
        grid->addWidget(fields_[i], i + 1, 1);
        // textEdited comes only from the user's typing, so setPixelCalibration does not emit
        // modified().
        connect(fields_[i], &QLineEdit::textEdited, this, &SVXPixelCalibrationEditor::modified);
    }
    connect(config_, &QComboBox::activated, this, &SVXPixelCalibrationEditor::setCalibrationConfig);
    // activated is emitted only for the user's choice, so the initial state is set by hand.
    setCalibrationConfig(0);
}

void SVXPixelCalibrationEditor::setCalibrationConfig(int index)
{
    for (int i = 0; i < 3; ++i) {
        labels_[i]->setEnabled(true);
        fields_[i]->setEnabled(true);
    }
    // Must agree with computedField(): index 0 disables field 2, index 1 field 1, index 2 field 0.
    const int computed[3] = {2, 1, 0};
    if (index >= 0 && index < 3) {
        labels_[computed[index]]->setEnabled(false);
        fields_[computed[index]]->setEnabled(false);
    }
}

int SVXPixelCalibrationEditor::computedField() const
{
    switch (config_->currentIndex()) {
    case 1:
        return 1;
    case 2:
        return 0;
    default:
        return 2;
    }
}

void SVXPixelCalibrationEditor::setPixelCalibration(const PixelCalibration& calibration)
{
    // The fields hold rounded texts, and these are read back: 0.12345678 returns as 0.123457.
    fields_[0]->setText(QString::number(calibration.getAspectRatio(), 'g', 6));
    fields_[1]->setText(QString::number(calibration.getPixelWidth(), 'g', 6));
    fields_[2]->setText(QString::number(calibration.getPixelHeight(), 'g', 6));
}

PixelCalibration SVXPixelCalibrationEditor::getPixelCalibration() const
{
    PixelCalibration calibration;
    const int computed = computedField();
    if (computed != 0)
        calibration.setAspectRatio(number(*fields_[0]));
    if (computed != 1)
        calibration.setPixelWidth(number(*fields_[1]));
    if (computed != 2)
        calibration.setPixelHeight(number(*fields_[2]));
    // Has to follow the setters, as it works from the two entered values.
    calibration.compute();
    return calibration;
}

bool SVXPixelCalibrationEditor::validPixelCalibration() const
{
    const int computed = computedField();
    for (int i = 0; i < 3; ++i)
        if (i != computed && !readsAsNumber(*fields_[i]))
            return false;
    return true;
}
