/*
 * Turns a configuration into form fields and back: setConfig fills the widgets, and getConfig
 * builds a new configuration from their current state. Each combo box entry carries its model's
 * pointer as item data, so models that share a name stay distinct. Stack and models are not owned,
 * so setConfig must be called with another configuration before they are destroyed.
 */
#include "gui/analysis/svxspatialanalysispluginconfigeditor.h"

#include <QtCore/QVariant>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

#include "gui/analysis/svxmeasurementtext.h"
#include "gui/analysis/svxspatialanalysispluginconfig.h"
#include "gui/framework/svxstack.h"
#include "stack/modelproperties.h"

namespace {

QLabel* label(const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    // Keeps Qt from guessing whether a text is rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QCheckBox* compute(QWidget* parent) { return new QCheckBox(QStringLiteral("Compute"), parent); }

const Model* modelOf(const QComboBox& box)
{
    // An empty box has index -1 and yields no model.
    return box.currentIndex() < 0 ? nullptr : box.currentData().value<const Model*>();
}

} // namespace

SVXSpatialAnalysisPluginConfigEditor::SVXSpatialAnalysisPluginConfigEditor(QWidget* parent)
    : QFrame(parent), stack_(nullptr)
{
    qRegisterMetaType<const Model*>("const Model*");
    boundary_ = new QComboBox(this);
    objects_ = new QComboBox(this);
    diameter_ = new QDoubleSpinBox(this);
    samples_ = new QSpinBox(this);
    // Values outside the range are clamped by the spin box: 5 becomes 9.
    samples_->setRange(9, 9999);
    b_ = compute(this);
    f_ = compute(this);
    g_ = compute(this);
    h_ = compute(this);
    density_ = new QDoubleSpinBox(this);
    densityLabel_ = label("Evaluation density", this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label("Boundary", this), 0, 0);
    grid->addWidget(boundary_, 0, 1);
    grid->addWidget(label("Objects", this), 1, 0);
    grid->addWidget(objects_, 1, 1);
    grid->addWidget(label("Object diameter", this), 2, 0);
    grid->addWidget(diameter_, 2, 1);
    grid->addWidget(label("Monte Carlo samples", this), 3, 0);
    grid->addWidget(samples_, 3, 1);
    grid->addWidget(label("B-function index", this), 4, 0);
    grid->addWidget(b_, 4, 1);
    grid->addWidget(label("F-function index", this), 5, 0);
    grid->addWidget(f_, 5, 1);
    grid->addWidget(densityLabel_, 6, 0, Qt::AlignRight);
    grid->addWidget(density_, 6, 1);
    grid->addWidget(label("G-function index", this), 7, 0);
    grid->addWidget(g_, 7, 1);
    grid->addWidget(label("H-function index", this), 8, 0);
    grid->addWidget(h_, 8, 1);

    // clicked comes from the user and not from setChecked, which is why setConfig calls
    // showDensity itself.
    connect(f_, &QAbstractButton::clicked, this, [this](bool on) { showDensity(on); });
    // Starts from the defaults: no stack, empty model boxes, 99 samples and the density hidden.
    setConfig(SVXSpatialAnalysisPluginConfig());
}

SVXSpatialAnalysisPluginConfigEditor::~SVXSpatialAnalysisPluginConfigEditor() = default;

void SVXSpatialAnalysisPluginConfigEditor::populateComboBox(QComboBox& box, const std::vector<const Model*>& models)
{
    // Appends only, so the caller clears the box first. The stored type must be exactly the const
    // Model* that modelOf asks for.
    for (const Model* model : models)
        box.addItem(SVXMeasurementText::name(model->getName()), QVariant::fromValue(model));
}

void SVXSpatialAnalysisPluginConfigEditor::setConfig(const SVXSpatialAnalysisPluginConfig& config)
{
    // No widget shows the stack, so it is kept here for getConfig to return.
    stack_ = config.getStack();
    // Cleared even without a stack, so that no entry of a former one remains.
    boundary_->clear();
    objects_->clear();
    if (stack_) {
        // Qt makes the first entry added to an empty box current, so a model is chosen as soon as
        // one of the right geometry exists.
        populateComboBox(*boundary_, stack_->listGeometryModels(Polygon));
        populateComboBox(*objects_, stack_->listGeometryModels(Polypoint));
    }
    diameter_->setValue(config.getHardcoreDistance());
    samples_->setValue(config.getNumMonteCarloSamples());
    b_->setChecked(config.isBFunctionEnabled());
    f_->setChecked(config.isFFunctionEnabled());
    g_->setChecked(config.isGFunctionEnabled());
    h_->setChecked(config.isHFunctionEnabled());
    density_->setValue(config.getFFunctionEvaluationDensity());
    showDensity(config.isFFunctionEnabled());
}

SVXSpatialAnalysisPluginConfig SVXSpatialAnalysisPluginConfigEditor::getConfig() const
{
    SVXSpatialAnalysisPluginConfig config;
    if (stack_) config.setStack(*stack_);
    // The setters take references, so a missing choice is left at its null default, which the
    // plug-in tests before a run.
    if (const Model* model = modelOf(*boundary_)) config.setBoundaryModel(*model);
    if (const Model* model = modelOf(*objects_)) config.setObjectModel(*model);
    config.setHardcoreDistance(static_cast<float>(diameter_->value()));
    config.setNumMonteCarloSamples(samples_->value());
    config.setBFunctionEnabled(b_->isChecked());
    config.setFFunctionEnabled(f_->isChecked());
    config.setGFunctionEnabled(g_->isChecked());
    config.setHFunctionEnabled(h_->isChecked());
    // Read even while the field is hidden, so the density survives switching F off and on.
    config.setFFunctionEvaluationDensity(static_cast<float>(density_->value()));
    return config;
}

void SVXSpatialAnalysisPluginConfigEditor::showDensity(bool on)
{
    densityLabel_->setVisible(on);
    density_->setVisible(on);
}
