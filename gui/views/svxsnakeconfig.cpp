/*
 * Builds the form that edits the snake settings and the modal dialog around it. Settings travel by
 * value: setConfig spreads a configuration over the controls and getConfig assembles a new one
 * from what they show, so the controls are the only store. The box for running on every slice also
 * decides whether the propagation box can be used.
 */
#include "gui/views/svxsnakeconfig.h"

#include <algorithm>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace {

// The box rounds its value to one decimal, so finer settings do not survive being shown.
QDoubleSpinBox* doubleBox(QWidget* parent, double minimum, double maximum, double step)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setDecimals(1);
    box->setFixedSize(50, 25);
    return box;
}

} // namespace

SVXSnakeConfigEditor::SVXSnakeConfigEditor(QWidget* parent)
    : QFrame(parent), alpha_(doubleBox(this, 0.5, 5.0, 0.5)), threshold_(doubleBox(this, 1.0, 50.0, 0.5)),
      regMax_(doubleBox(this, 0.1, 10.0, 0.1)), adaptive_(new QCheckBox(QStringLiteral("Adaptive snake"), this)),
      allSlices_(new QCheckBox(QStringLiteral("Run on every slice"), this)),
      propagation_(new QCheckBox(QStringLiteral("Use propagation"), this)), scale_(new QSpinBox(this))
{
    scale_->setRange(1, 10);
    scale_->setSingleStep(1);
    scale_->setFixedSize(50, 25);
    allSlices_->setToolTip(QStringLiteral("Check this option to run the snake on every slice of the stack."));
    propagation_->setToolTip(
        QStringLiteral("This option is relevant only when running the snake on every slice of the stack.\n"
                       "- If this option is checked, the snake will be propagated from the current slice to the "
                       "next/previous one and so on.\n"
                       "- Otherwise, the snake will be run independently on each slice, taking the current contour "
                       "for initialization."));
    // Matches allSlices_, which starts unchecked. The signal connected below fires only on a
    // change, so the first state has to be set by hand.
    propagation_->setEnabled(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Alpha"), this), 0, 0);
    grid->addWidget(alpha_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Threshold"), this), 1, 0);
    grid->addWidget(threshold_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Reg. max"), this), 2, 0);
    grid->addWidget(regMax_, 2, 1);
    grid->addWidget(adaptive_, 3, 0, 1, 2);
    grid->addWidget(allSlices_, 4, 0, 1, 2);
    grid->addWidget(propagation_, 5, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Scale"), this), 6, 0);
    grid->addWidget(scale_, 6, 1);
    connect(allSlices_, &QCheckBox::stateChanged, this, &SVXSnakeConfigEditor::allSliceBoxChanged);
}

void SVXSnakeConfigEditor::setConfig(const SVXSnakeConfig& config)
{
    alpha_->setValue(config.getAlpha());
    threshold_->setValue(config.getGradThreshold());
    regMax_->setValue(config.getRegMax());
    // Clamping while still unsigned keeps a huge scale from turning negative in the cast, which
    // the box would then raise to 1: 4000000000 gives 10. A scale of 0 becomes 1 through the range
    // of the box.
    scale_->setValue(static_cast<int>(std::min(config.getScale(), 10u)));
    adaptive_->setChecked(config.isAdaptive());
    allSlices_->setChecked(config.getRunOverStack());
    propagation_->setChecked(config.isPropagationEnabled());
}

// Values outside the ranges of the boxes come back as the nearest limit: an alpha of 7 passed to
// setConfig returns as 5.
SVXSnakeConfig SVXSnakeConfigEditor::getConfig() const
{
    SVXSnakeConfig config;
    config.setAlpha(static_cast<float>(alpha_->value()));
    config.setGradThreshold(static_cast<float>(threshold_->value()));
    config.setRegMax(static_cast<float>(regMax_->value()));
    config.setScale(static_cast<unsigned int>(scale_->value()));
    config.setAdaptive(adaptive_->isChecked());
    config.setRunOverStack(allSlices_->isChecked());
    // A disabled box keeps its check mark, so this flag can be on while running over the stack is
    // off.
    config.setPropagationEnabled(propagation_->isChecked());
    return config;
}

// Only the enabled state follows allSlices_; the check mark of propagation_ survives switching it
// off and on again.
void SVXSnakeConfigEditor::allSliceBoxChanged(int) { propagation_->setEnabled(allSlices_->isChecked()); }

SVXSnakeConfigDialog::SVXSnakeConfigDialog() : QDialog(nullptr), editor_(nullptr)
{
    setModal(true);
    setWindowTitle(QStringLiteral("Snake parameters"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    auto* frame = new QFrame(this);
    frame->setFrameStyle(35);
    auto* centre = new QHBoxLayout(frame);
    centre->setContentsMargins(5, 5, 5, 5);
    centre->setSpacing(5);
    editor_ = new SVXSnakeConfigEditor(frame);
    centre->addStretch();
    centre->addWidget(editor_);
    centre->addStretch();
    layout->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    buttons->addStretch();
    layout->addLayout(buttons);
    // Neither button touches the editor: after Cancel getConfig still returns the edited values,
    // so a caller has to go by the result of the dialog.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Without this the number boxes would start at the lower ends of their ranges.
    editor_->setConfig(SVXSnakeConfig());
}
