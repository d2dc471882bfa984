/*
 * Lays out the preference controls in a framed column and moves values between them and the static
 * accessors of SVXPreferences. The editor keeps no values of its own beyond what its widgets show.
 * Changes of all controls are merged into the one signal preferencesChanged(), which does not tell
 * which control changed or whether the user or setPreferences() changed it.
 */
#include "gui/framework/svxpreferenceseditor.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/colorselector.h"

namespace {

// The range also clamps values set by code: with 1 to 50, a stored 60 is shown as 50, and 50 is
// what getPreferences() then stores.
QSpinBox* spinBox(QWidget* parent, int minimum, int maximum)
{
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setSingleStep(1);
    return box;
}

// A label and its control in one row; the label, for its tool tip.
QLabel* addRow(QVBoxLayout& layout, const QString& text, QWidget* control)
{
    // The control must already have its parent, because the label is created under the same one.
    // The layouts only place the two widgets; addLayout() hands the row over to the column.
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(text, control->parentWidget());
    row->addWidget(label);
    row->addWidget(control);
    layout.addLayout(row);
    return label;
}

} // namespace

// Each control is created with the editor as parent, which deletes it, so the plain pointers need
// no cleanup.
SVXPreferencesEditor::SVXPreferencesEditor(QWidget* parent)
    : QFrame(parent),
      backups_(spinBox(this, 0, 10)),
      autoDecimation_(new QCheckBox(QStringLiteral("Automatic contour decimation"), this)),
      panoramaLabels_(new QCheckBox(QStringLiteral("Display image labels in panoramas"), this)),
      clickTolerance_(spinBox(this, 1, 50)),
      backgroundColor_(new ColorSelector(this)),
      selectionColor_(new ColorSelector(this)),
      highlight_(new QCheckBox(QStringLiteral("Highlight selected items"), this))
{
    setFrameStyle(QFrame::WinPanel | QFrame::Raised);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(autoDecimation_);
    layout->addWidget(panoramaLabels_);
    addRow(*layout, QStringLiteral("Maximum number of backup files"), backups_);
    addRow(*layout, QStringLiteral("Mouse click tolerance"), clickTolerance_);
    addRow(*layout, QStringLiteral("Background color"), backgroundColor_);
    const QString selectionTip = QStringLiteral("Sets the color used when drawing selection rectangles and lines");
    addRow(*layout, QStringLiteral("Selection color"), selectionColor_)->setToolTip(selectionTip);
    selectionColor_->setToolTip(selectionTip);
    layout->addWidget(highlight_);
    highlight_->setToolTip(QStringLiteral("Selected items (contours or points) are drawn using thicker lines") +
                           QStringLiteral(" when this option is checked."));

    // Signal connected straight to signal: the new value that each control passes is dropped,
    // since preferencesChanged() takes no argument.
    for (QSpinBox* box : {backups_, clickTolerance_})
        connect(box, &QSpinBox::valueChanged, this, &SVXPreferencesEditor::preferencesChanged);
    for (QCheckBox* box : {autoDecimation_, panoramaLabels_, highlight_})
        connect(box, &QCheckBox::stateChanged, this, &SVXPreferencesEditor::preferencesChanged);
    for (ColorSelector* selector : {backgroundColor_, selectionColor_})
        connect(selector, &ColorSelector::valueChanged, this, &SVXPreferencesEditor::preferencesChanged);
}

// Each control whose value differs emits preferencesChanged() at once, so one load can emit it
// several times while later controls still show old values. A listener that called
// getPreferences() in between would store those old values over the preferences being loaded.
void SVXPreferencesEditor::setPreferences(const SVXPreferences&)
{
    backups_->setValue(SVXPreferences::getMaxNumBackups());
    autoDecimation_->setChecked(SVXPreferences::autoDecimationEnabled());
    panoramaLabels_->setChecked(SVXPreferences::isPanoramaLabelEnabled());
    clickTolerance_->setValue(SVXPreferences::getClickTolerance());
    backgroundColor_->setValue(SVXPreferences::getImageCanvasBackgroundColor());
    selectionColor_->setValue(SVXPreferences::getSelectionColor());
    highlight_->setChecked(SVXPreferences::getHighlightSelectedItems());
}

SVXPreferences SVXPreferencesEditor::getPreferences() const
{
    // Const only towards the widgets: the call overwrites process-wide state, so it is not a plain
    // query and belongs where edits are meant to take effect.
    SVXPreferences::enableAutoDecimation(autoDecimation_->isChecked());
    SVXPreferences::setPanoramaLabelEnabled(panoramaLabels_->isChecked());
    SVXPreferences::setMaxNumBackups(backups_->value());
    SVXPreferences::setClickTolerance(clickTolerance_->value());
    SVXPreferences::setImageCanvasBackgroundColor(backgroundColor_->value());
    SVXPreferences::setSelectionColor(selectionColor_->value());
    SVXPreferences::setHighlightSelectedItems(highlight_->isChecked());
    // A copy: building a new set would put the numbers and flags back to their defaults.
    return SVXPreferences::__preferences;
}
